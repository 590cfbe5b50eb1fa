// The interrupt matrix: every entry that the Interrupt window lists for every
// chip of the device data, ticked with its handler, on the simulator. After
// the start-up the entry's enable is set; its event, caused by a model where
// the simulator has one (timer overflows, INT edges, pin changes) and else
// by raising the flag as its peripheral would, enters the handler once per
// event, and the interrupt returns with the flag cleared.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pins.h"
#include "tests/support/test_folder.h"
#include "timer2.h"
#include "veldrano/compiler/compile/handler_tally_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/core/compile_device.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/setup/interrupt_list.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::CompileFixture;
using veldrano::compiler::testing::HandlerTally;
using veldrano::compiler::testing::SimBit;
using veldrano::compiler::testing::TallyFault;
using veldrano::compiler::testing::TallyHandler;
using Lines = std::vector<std::string>;

std::vector<std::string> DatabaseChips() {
  std::ifstream in(std::filesystem::path(VELDRANO_DATA_DIR) / "device" / "QorDevice.dev", std::ios::binary);
  std::vector<std::string> chips;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("MicroProc@", 0) != 0) continue;
    std::string name = line.substr(10);
    while (!name.empty() && (name.back() == '\r' || name.back() == '@')) name.pop_back();
    chips.push_back(name);
  }
  return chips;
}

// A chip as the Interrupt window sees it: the device loaded for a compile.
struct LoadedChip {
  CompileFixture f;
  explicit LoadedChip(const std::string& chip) : f({}, -1, chip) { EXPECT_TRUE(LoadCompileDevice(*f.compiler)); }
  bool IsBit(std::string_view name) {
    SymbolLookupContext lookup = f.compiler->Lookup();
    return FindBitSymbol(lookup, name, "");
  }
  // The register holding a bit of the device, and the bit's number.
  std::optional<std::pair<std::string, int>> Place(const std::string& name) {
    if (!IsBit(name)) return std::nullopt;
    const FoundRegister r = f.model->device.FoundRegister;
    return std::pair{f.model->device.RegisterMap(r.Bank, r.Address, 0).RegisterName, static_cast<int>(r.Bit)};
  }
};

// The pin selections of the port-change interrupt: "IOC" and a digit.
bool IsPinSelection(const std::string& flag) { return flag.size() == 4 && flag.rfind("IOC", 0) == 0; }

// The handler of an entry: its flag; a pin selection's is the port-change flag.
std::string HandlerFlag(const std::vector<setup::InterruptItem>& items, const std::string& flag) {
  if (!IsPinSelection(flag)) return flag;
  for (const setup::InterruptItem& item : items)
    if (item.flag == "GPIF" || item.flag == "RBIF") return item.flag;
  return "";
}

// The enable of a flag: the data sheets' names end in E where the flag ends in F.
std::string EnableOf(const std::string& flag) { return flag.substr(0, flag.size() - 1) + "E"; }

// One compile of a chip: the entries ticked by list position, a handler
// counting into its own variable for each flag they raise.
struct IrqBuild {
  CellBuild build;
  std::map<std::string, std::string> counters;  // handler flag -> variable
  std::unique_ptr<qorsim::Timer2> timer2;       // on the chips that have it
};

IrqBuild BuildTicked(const std::string& chip, const std::vector<setup::InterruptItem>& items,
                     const std::set<std::size_t>& ticked, const std::string& cell, const Lines& extra = {}) {
  IrqBuild b;
  Lines program;
  for (std::size_t k : ticked) {
    const std::string handler = HandlerFlag(items, items[k].flag);
    if (!b.counters.contains(handler)) b.counters[handler] = "h" + std::to_string(b.counters.size());
  }
  for (const auto& [flag, var] : b.counters) program.insert(program.end(), {"DIM " + var + " AS BYTE", var + " = .0"});
  program.insert(program.end(), extra.begin(), extra.end());
  program.insert(program.end(), {"top:", "GOTO top"});
  for (const auto& [flag, var] : b.counters) program.insert(program.end(), {"SUB " + flag, "INC " + var, "END SUB"});
  const bool qor18 = chip.rfind("18", 0) == 0;
  b.build = BuildCell(program, chip, veldrano::compiler::testing::TestFolder("interrupt_matrix") / cell,
                      [&](ProjectModel& m) {
                        for (std::size_t k = 0; k < items.size(); ++k) {
                          m.InterruptFlagBits[k] = items[k].flag;
                          m.InterruptEnabled[k] = ticked.contains(k) ? 1 : 0;
                        }
                        // Timer 0 counts instruction cycles, 8 bits after a prescaler of 2 on
                        // the mid-range parts, 16 bits on the 18 series; timers 1 and 2 run.
                        if (qor18) m.TimerSettings[0].Psa = 1;
                        // Every pin an input: the models drive them.
                        for (auto& port : m.PinDirection) port.fill(1);
                        m.TimerSettings[0].Enable = 1;
                        m.TimerSettings[1].Enable = 1;
                        m.TimerSettings[2].Enable = 1;
                      });
  if (!b.build.sim || !b.build.sim->Registers().contains("T2CON")) return b;
  b.timer2 = std::make_unique<qorsim::Timer2>();
  b.build.sim->Attach(*b.timer2);
  b.build.sim->WriteRegister("PR2", 0xFF);  // its value at power-on
  return b;
}

// The simulator's address of a register of the device data.
SimBit Bit(qorsim::Simulator& sim, LoadedChip& chip, const std::string& name) {
  const auto place = chip.Place(name);
  if (!place) return {};
  return {sim.RegisterAddress(place->first), place->second};
}

// The event a model causes for a flag, with what it must give.
struct Stimulus {
  std::function<void(uint64_t)> drive;
  uint64_t cycles = 4000;
  int entries = 1;  // -1: once per rise of the flag (a timer)
};

// Steps of a stimulus, each taken once its cycle is reached (an instruction
// may take two cycles).
using Schedule = std::vector<std::pair<uint64_t, std::function<void()>>>;
std::function<void(uint64_t)> Play(Schedule steps) {
  auto next = std::make_shared<std::size_t>(0);
  return [steps = std::move(steps), next](uint64_t at) {
    while (*next < steps.size() && at >= steps[*next].first) steps[(*next)++].second();
  };
}

uint64_t TimerCycles(const std::string& flag, bool qor18) {
  if (flag == "T0IF" || flag == "TMR0IF") return qor18 ? 3 * 65536 : 3 * 512;
  if (flag == "TMR2IF") return 3 * 256;
  return 3 * 65536;  // timer 1
}

// An input pin held low, and the changes it raised served, before the events.
void HoldLow(qorsim::Simulator& sim, const std::string& pin) {
  sim.Pins().SetInput(pin, false);
  sim.RunUntilCycle(sim.Cycles() + 1000);
}

std::optional<Stimulus> ModelEvent(qorsim::Simulator& sim, const setup::InterruptItem& item, bool second,
                                   SimBit flag, bool qor18) {
  static const std::set<std::string> kTimers = {"T0IF", "TMR0IF", "TMR1IF", "TMR2IF"};
  if (kTimers.contains(item.flag)) return Stimulus{[](uint64_t) {}, TimerCycles(item.flag, qor18), -1};
  const qorsim::SimDevice& d = sim.Device();
  for (const qorsim::EdgeInterrupt& e : d.edgeInterrupts) {
    if (e.flag != flag.address || e.flagMask != (1u << flag.bit)) continue;
    // High, low, high: two rising edges and one falling; the first entry of
    // a pin's pair asks for the rising edge, the second for the falling one.
    const std::string pin = e.pin;
    HoldLow(sim, pin);
    auto level = [&sim, pin](bool high) { return [&sim, pin, high] { sim.Pins().SetInput(pin, high); }; };
    return Stimulus{Play({{1000, level(true)}, {2000, level(false)}, {3000, level(true)}}), 4000, second ? 1 : 2};
  }
  for (const qorsim::ChangeInterrupt& c : d.changeInterrupts) {
    if (c.flag != flag.address || c.flagMask != (1u << flag.bit)) continue;
    int bit = 0;
    if (IsPinSelection(item.flag)) {
      bit = item.flag[3] - '0';
    } else {
      while (c.pins && !((c.pins >> bit) & 1)) ++bit;
    }
    const std::string pin = c.pinPrefix + std::to_string(bit);
    HoldLow(sim, pin);
    auto level = [&sim, pin](bool high) { return [&sim, pin, high] { sim.Pins().SetInput(pin, high); }; };
    // Two changes, each served once.
    return Stimulus{Play({{1000, level(true)}, {2500, level(false)}}), 4000, 2};
  }
  return std::nullopt;
}

void JudgeEntry(IrqBuild& b, LoadedChip& chip, const std::vector<setup::InterruptItem>& items, std::size_t k,
                bool second) {
  const setup::InterruptItem& item = items[k];
  SCOPED_TRACE(item.text);
  qorsim::Simulator& sim = *b.build.sim;
  const bool qor18 = sim.Device().core == qorsim::CoreKind::k18Series;
  const std::string handler = HandlerFlag(items, item.flag);
  ASSERT_FALSE(handler.empty()) << "a pin selection without a port-change flag";
  const SimBit flag = Bit(sim, chip, handler);
  ASSERT_TRUE(chip.IsBit(EnableOf(handler))) << "no enable bit " << EnableOf(handler);
  const SimBit enable = Bit(sim, chip, EnableOf(handler));
  if (IsPinSelection(item.flag)) EXPECT_TRUE(Bit(sim, chip, item.flag).Of(sim)) << "the pin is not selected";
  const uint32_t handlerAddress = sim.LabelAddress("LABEL_" + handler);
  const std::string& counter = b.counters.at(handler);
  EXPECT_TRUE(enable.Of(sim)) << "the start-up leaves " << EnableOf(handler) << " off";
  // The transmit handler serves an empty buffer once and ends its enable:
  // only writing the buffer clears the flag.
  const bool transmit = handler == "TXIF";
  std::optional<Stimulus> s = ModelEvent(sim, item, second, flag, qor18);
  // Without a model the flag is raised as its peripheral raises it.
  const bool raised = !s;
  if (raised)
    s = Stimulus{Play({{100, [&sim, flag] { sim.Write(flag.address, sim.Read(flag.address) | (1u << flag.bit)); }}})};
  const uint32_t before = b.build.Value(counter);
  const HandlerTally t = TallyHandler(sim, handlerAddress, flag, transmit ? enable : flag, s->cycles, s->drive);
  const uint32_t served = (b.build.Value(counter) - before) & 0xFF;
  if (transmit) {
    // Entered by every interrupt while the buffer stays empty, it runs its body once.
    EXPECT_EQ(served, 1u);
    EXPECT_EQ(t.leftRaised, 0);
  } else {
    EXPECT_EQ(TallyFault(t, s->entries), "") << (raised ? "flag raised" : "model event");
    EXPECT_EQ(served, static_cast<uint32_t>(t.entries));
  }
  EXPECT_NE(enable.Of(sim), transmit);
}

// The positions of the edge pairs' second entries.
std::set<std::size_t> SecondOfPairs(const std::vector<setup::InterruptItem>& items) {
  std::set<std::size_t> out;
  for (std::size_t k = 1; k < items.size(); ++k)
    if (items[k].flag == items[k - 1].flag && !out.contains(k - 1)) out.insert(k);
  return out;
}

void RunChip(const std::string& chipName) {
  SCOPED_TRACE(chipName);
  LoadedChip chip(chipName);
  const std::vector<setup::InterruptItem> items =
      setup::BuildInterruptList([&](std::string_view name) { return chip.IsBit(name); });
  if (items.empty()) return;
  const std::set<std::size_t> seconds = SecondOfPairs(items);
  std::set<std::size_t> firsts;
  for (std::size_t k = 0; k < items.size(); ++k)
    if (!seconds.contains(k)) firsts.insert(k);
  for (const auto& [round, ticked] : {std::pair{0, firsts}, std::pair{1, seconds}}) {
    if (ticked.empty()) continue;
    SCOPED_TRACE(round ? "second entries" : "first entries");
    IrqBuild b = BuildTicked(chipName, items, ticked, chipName + "_" + std::to_string(round));
    ASSERT_FALSE(b.build.Refused()) << ::testing::PrintToString(b.build.diagnostics);
    ASSERT_EQ(b.build.assemblerErrors, "");
    ASSERT_EQ(b.build.sim->RunUntilLabel("LABEL_top", 200000), qorsim::StopReason::kReached);
    EXPECT_TRUE(Bit(*b.build.sim, chip, chip.IsBit("GIE") ? "GIE" : "GIEH").Of(*b.build.sim));
    for (std::size_t k : ticked) JudgeEntry(b, chip, items, k, round == 1);
  }
}

class InterruptMatrix : public ::testing::TestWithParam<std::string> {};

TEST_P(InterruptMatrix, EveryListedEntryIsServedOnItsEvent) { RunChip(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Chips, InterruptMatrix, ::testing::ValuesIn(DatabaseChips()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return "P" + info.param; });

// A pin selection lets its own pin raise the port-change flag and no other,
// and it is no flag that a SUB can name.
TEST(InterruptMatrix, APinSelectionServesItsPinOnly) {
  const std::string chipName = "12F675";
  LoadedChip chip(chipName);
  const std::vector<setup::InterruptItem> items =
      setup::BuildInterruptList([&](std::string_view name) { return chip.IsBit(name); });
  int selections = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!IsPinSelection(items[k].flag)) continue;
    SCOPED_TRACE(items[k].flag);
    ++selections;
    IrqBuild b = BuildTicked(chipName, items, {k}, "pin_" + items[k].flag);
    ASSERT_FALSE(b.build.Refused()) << ::testing::PrintToString(b.build.diagnostics);
    ASSERT_EQ(b.build.assemblerErrors, "");
    qorsim::Simulator& sim = *b.build.sim;
    ASSERT_EQ(sim.RunUntilLabel("LABEL_top", 200000), qorsim::StopReason::kReached);
    const SimBit flag = Bit(sim, chip, "GPIF");
    const int own = items[k].flag[3] - '0';
    const std::string other = "GP" + std::to_string(own == 0 ? 1 : 0);
    sim.Pins().SetInput(other, true);
    const HandlerTally t = TallyHandler(sim, sim.LabelAddress("LABEL_GPIF"), flag, flag, 2000, {});
    EXPECT_EQ(t.entries, 0) << other << " raised the interrupt";
    JudgeEntry(b, chip, items, k, false);

    CompileFixture f({"SUB " + items[k].flag, "END SUB"}, -1, chipName);
    f.model->InterruptFlagBits[k] = items[k].flag;
    f.model->InterruptEnabled[k] = 1;
    CompileProject(*f.compiler);
    bool refused = false;
    for (std::size_t i = 0; i < f.diagnostics.lines.size(); ++i)
      refused = refused || (f.diagnostics.lineNumbers[i] == 0L &&
                            f.diagnostics.lines[i].find(LoadText(45)) != std::string::npos);
    EXPECT_TRUE(refused) << ::testing::PrintToString(f.diagnostics.lines);
  }
  EXPECT_EQ(selections, 6);
}

}  // namespace
