// The interrupt axis of the pairing matrix: each cycle-timed library routine
// with an interrupt running beside it (ON TIMER at its shortest period, or a
// timer-0 SUB on a fast timer) on each device class. A cell is built and run
// on the simulator; the routine's model judges what it did, and the
// interrupt's count shows that its events were served meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;

const Chip kChips[] = {
    {"16F84A", "PORTB", "RB", 1},  {"16F628A", "PORTB", "RB", 1}, {"12F675", "GPIO", "GP", 0},
    {"16F877A", "PORTB", "RB", 1}, {"18F452", "PORTB", "RB", 1},
};

// An interrupt beside the routine: lines before it, lines after the
// program's end, its settings, and the cycles between its events.
struct Beside {
  const char* name;
  Lines head;
  Lines tail;
  Configure configure;
  double period;
};

Beside OnTimer(const Chip&) {
  return {"on_timer", {"DIM ticks AS WORD", "ticks = .0", "ON TIMER 1 INC ticks", "TIMER ON"}, {}, nullptr, 1000};
}

// Timer 0 through a prescaler of 4: an overflow every 1024 cycles.
Beside TimerSub(const Chip& chip) {
  const std::string flag = Is(chip, {"18F452"}) ? "TMR0IF" : "T0IF";
  return {"timer_sub", {"DIM ticks AS WORD", "ticks = .0"}, {"SUB " + flag, "INC ticks", "END SUB"},
          [flag](ProjectModel& m) {
            m.InterruptFlagBits[0] = flag;
            m.InterruptEnabled[0] = 1;
            m.AnyInterruptEnabled = true;
            m.TimerSettings[0].Enable = 1;
            m.TimerSettings[0].LBit = 1;
            m.TimerSettings[0].Pre = 1;
          },
          1024};
}

const std::map<std::string, Variants>& Runs() {
  static const std::map<std::string, Variants> runs = [] {
    std::map<std::string, Variants> all;
    for (const auto& part : {FlowRuns(), UsartRuns(), OneWireRuns(), OnChipRuns(), PortDeviceRuns()})
      all.insert(part.begin(), part.end());
    return all;
  }();
  return runs;
}

struct Pairing {
  std::string form;
  Beside (*beside)(const Chip&);
};

void PrintTo(const Pairing& p, std::ostream* os) { *os << p.form << " / " << p.beside(kChips[0]).name; }

class InterruptPairing : public ::testing::TestWithParam<Pairing> {};

TEST_P(InterruptPairing, RoutineRunsRightAndTheInterruptIsServed) {
  const Pairing p = GetParam();
  const auto found = Runs().find(p.form);
  ASSERT_NE(found, Runs().end()) << p.form;
  int runs = 0;
  for (const Chip& chip : kChips) {
    const Beside beside = p.beside(chip);
    for (const Variant& v : found->second(chip)) {
      // A variant of a chip without the module or the pins is no cell.
      if (!v.run || v.name.starts_with("no_")) continue;
      const std::string cell = p.form + " / " + beside.name + " on " + chip.name + (v.name.empty() ? "" : " (" + v.name + ")");
      SCOPED_TRACE(cell);
      Lines program = beside.head;
      for (std::string line : v.program) {
        if (!line.empty() && line[0] == '>') line.erase(0, 1);
        program.push_back(line);
      }
      program.insert(program.end(), {"done:", "GOTO done"});
      program.insert(program.end(), beside.tail.begin(), beside.tail.end());
      std::string folder = cell;
      std::replace_if(folder.begin(), folder.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      const Configure wire = v.wire, more = beside.configure;
      CellBuild b = BuildCell(program, chip.name, std::filesystem::path(VELDRANO_BINARY_DIR) / "pairing_interrupt" / folder,
                              [wire, more](ProjectModel& m) {
                                if (wire) wire(m);
                                if (more) more(m);
                              });
      if (b.Refused() && v.refusedOn.contains(chip.name)) continue;
      ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
      ASSERT_EQ(b.assemblerErrors, "");
      if (b.sim->Device().core == qorsim::CoreKind::k14Bit && b.sim->Registers().count("OSCCAL"))
        b.sim->LoadWords(b.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
      Cell c{chip, b};
      v.run(c);
      // Every event of the interrupt served: none lost while the routine ran.
      const double events = static_cast<double>(c.sim().Cycles()) / beside.period;
      EXPECT_GE(static_cast<double>(c.Var("ticks", 2)), events * 0.9 - 2) << "after " << c.sim().Cycles() << " cycles";
      ++runs;
    }
  }
  EXPECT_GT(runs, 0);
}

std::vector<Pairing> Pairings() {
  std::vector<Pairing> all;
  for (const char* form : {"DS1820IN", "OWRESET", "OWOUT", "OWIN", "USART SEND", "USART RECEIVE", "PWM", "SOUND",
                           "PULSEIN", "PULSEOUT", "COUNT", "RC5IN"})
    for (auto beside : {&OnTimer, &TimerSub}) all.push_back({form, beside});
  return all;
}

std::string TestName(const ::testing::TestParamInfo<Pairing>& info) {
  std::string name;
  for (char ch : info.param.form) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name + "_" + info.param.beside(kChips[0]).name;
}

INSTANTIATE_TEST_SUITE_P(Routines, InterruptPairing, ::testing::ValuesIn(Pairings()), TestName);

}  // namespace
