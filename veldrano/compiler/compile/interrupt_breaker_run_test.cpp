// Interrupt programs written as users write them, ticked through the
// Interrupt window's rules and run on the simulator: several handlers at
// once, handler names in any case, WORD and LONG arithmetic on both sides,
// edge interrupts on either edge, both priorities of the 18 series, a
// second handler of one flag, handlers whose flag is not ticked (beside ON
// TIMER too), the 12F675's selected change pins, and POKE and the USART
// beside handlers of their flags on each class.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data_eeprom.h"
#include "hardware_usart.h"
#include "pin_waveform.h"
#include "pins.h"
#include "tests/support/test_folder.h"
#include "veldrano/compiler/compile/handler_tally_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/core/compile_device.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/ui/setup/interrupt_list.h"
#include "veldrano/ui/setup/interrupt_selection.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::CompileFixture;
using veldrano::compiler::testing::WireUsart;
using Lines = std::vector<std::string>;

// The Interrupt window's list of a chip.
std::vector<setup::InterruptItem> ListOf(const std::string& chip) {
  CompileFixture f({}, -1, chip);
  EXPECT_TRUE(LoadCompileDevice(*f.compiler));
  return setup::BuildInterruptList([&](std::string_view name) {
    SymbolLookupContext lookup = f.compiler->Lookup();
    return FindBitSymbol(lookup, name, "");
  });
}

// A tick as the window takes it: a flag, its second list entry with "/2"
// (the falling edge of INT), low priority with a leading "-".
struct Tick {
  std::string flag;
  bool second = false;
  bool low = false;
};

Tick T(const std::string& text) {
  Tick t;
  t.flag = text;
  if (!t.flag.empty() && t.flag[0] == '-') {
    t.low = true;
    t.flag.erase(0, 1);
  }
  if (t.flag.size() > 2 && t.flag.substr(t.flag.size() - 2) == "/2") {
    t.second = true;
    t.flag.resize(t.flag.size() - 2);
  }
  return t;
}

CellBuild Build(const std::string& chip, const Lines& source, const std::vector<std::string>& ticks,
                const std::string& cell, const std::function<void(ProjectModel&)>& more = {}) {
  const std::vector<setup::InterruptItem> items = ListOf(chip);
  return BuildCell(source, chip, veldrano::compiler::testing::TestFolder("interrupt_breaker") / cell,
                   [&](ProjectModel& m) {
                     setup::StoreInterruptList(m, items);
                     for (const std::string& text : ticks) {
                       const Tick t = T(text);
                       int found = -1;
                       for (std::size_t k = 0; k < items.size(); ++k) {
                         if (items[k].flag != t.flag) continue;
                         if (t.second && (k == 0 || items[k - 1].flag != t.flag)) continue;
                         found = static_cast<int>(k);
                         break;
                       }
                       ASSERT_GE(found, 0) << chip << " lists no " << text;
                       setup::CheckInterrupt(m, items, found, true);
                       if (t.low) setup::CheckPriority(m, items, found, true);
                     }
                     m.TimerSettings[0].Enable = 1;
                     m.TimerSettings[1].Enable = 1;
                     if (more) more(m);
                   });
}

using veldrano::compiler::testing::Dump;

// Every pin an input: the tests drive them.
void AllInputs(ProjectModel& m) {
  for (auto& port : m.PinDirection) port.fill(1);
}

// A pin toggled every `period` cycles from `from` on.
struct Toggler {
  std::string pin;
  uint64_t period;
  uint64_t from;
  int changes = 0;
  int rises = 0;
  bool level = false;
};

// Runs with the pins toggling until `label` is reached outside an interrupt
// and `reached` (if given) answers false, or for `limit` cycles; false when
// the label ended no run.
bool RunToggling(qorsim::Simulator& sim, const std::string& label, std::vector<Toggler>& pins, uint64_t limit,
                 const std::function<bool()>& reached = {}) {
  for (Toggler& t : pins) sim.Pins().SetInput(t.pin, false);
  const uint32_t end = label.empty() ? ~0u : sim.LabelAddress("LABEL_" + label);
  const uint64_t start = sim.Cycles();
  while (sim.Cycles() - start < limit) {
    if (sim.Pc() == end && sim.Stack().empty() && !(reached && reached())) return true;
    const uint64_t at = sim.Cycles() - start;
    for (Toggler& t : pins) {
      if (at >= t.from && (at - t.from) / t.period + 1 > static_cast<uint64_t>(t.changes)) {
        t.level = !t.level;
        ++t.changes;
        if (t.level) ++t.rises;
        sim.Pins().SetInput(t.pin, t.level);
      }
    }
    sim.Step();
  }
  return false;
}

// Timer 0, the port change, INT and timer 1 handled at once, their names in
// any case and their lines with tabs and comments, while the main program
// adds, multiplies and divides WORD and LONG values and checks each result.
struct Multi {
  const char* chip;
  std::vector<std::string> ticks;
  const char* timer0;  // the handler's name as the user writes it
  const char* change;  // "" when not ticked
  const char* changePin;
  const char* edge;
  const char* edgePin;
  const char* timer1;
};

void PrintTo(const Multi& m, std::ostream* os) { *os << m.chip; }

class SeveralHandlers : public ::testing::TestWithParam<Multi> {};

TEST_P(SeveralHandlers, EachCountsItsEventsWhileTheMainProgramComputes) {
  const Multi& p = GetParam();
  Lines src = {
      "DIM up AS LONG", "DIM down AS LONG", "DIM total AS LONG", "DIM prod AS WORD", "DIM quot AS WORD",
      "DIM bad AS BYTE", "DIM loops AS WORD", "DIM t0 AS WORD", "DIM hw AS WORD", "DIM rb AS BYTE", "DIM it AS BYTE",
      "DIM t1 AS BYTE",
      "up = .100000", "down = .5000000", "bad = .0", "loops = .0",
      "t0 = .0", "rb = 0x0", "it = b'0'", "t1 = .0",
      "top:",
      "\tup = up + .7",
      "\tdown = down - .7 ' down",
      "\ttotal = up + down",
      "\tIF total <> .5100000 THEN INC bad",
      "\tprod = loops * .3",
      "\tquot = prod / .3",
      "\tIF quot <> loops THEN INC bad",
      "\tINC loops",
      "\tIF loops < .300 THEN GOTO top",
      "done:",
      "GOTO done",
      std::string("SUB ") + p.timer0 + " ' tick",
      "\tt0 = t0 + .1",
      "\thw = t0 + t0",
      "END SUB",
  };
  if (*p.change) src.insert(src.end(), {std::string("sub ") + p.change, "  INC rb", "end sub"});
  if (*p.edge) src.insert(src.end(), {std::string("Sub ") + p.edge, "  it = it + 0x1", "End Sub"});
  if (*p.timer1) src.insert(src.end(), {std::string("SUB\t") + p.timer1, "INC t1", "END SUB"});
  CellBuild b = Build(p.chip, src, p.ticks, std::string("several_") + p.chip, [&](ProjectModel& m) {
    AllInputs(m);
    if (std::string(p.chip).rfind("18", 0) == 0) m.TimerSettings[0].Psa = 1;
  });
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  qorsim::Simulator& sim = *b.sim;
  std::vector<Toggler> pins;
  if (*p.change) pins.push_back({p.changePin, 3001, 2000});
  if (*p.edge) pins.push_back({p.edgePin, 4999, 2500});
  const uint64_t start = sim.Cycles();
  ASSERT_TRUE(RunToggling(sim, "done", pins, 5000000)) << "loops " << b.Value("loops", 2);
  const uint64_t ran = sim.Cycles() - start;
  EXPECT_EQ(b.Value("bad"), 0u);
  EXPECT_EQ(b.Value("loops", 2), 300u);
  const uint32_t t0 = b.Value("t0", 2);
  EXPECT_EQ(b.Value("hw", 2), (t0 * 2) & 0xFFFF);
  if (*p.change) EXPECT_EQ(b.Value("rb"), static_cast<uint32_t>(pins[0].changes & 0xFF));
  if (*p.edge) EXPECT_EQ(b.Value("it"), static_cast<uint32_t>(pins.back().rises & 0xFF));
  // Timer 0 overflows every 512 cycles (65,536 on the 18 series without its
  // prescaler), timer 1 every 65,536.
  const double overflows = static_cast<double>(ran) / (std::string(p.chip).rfind("18", 0) == 0 ? 65536 : 512);
  EXPECT_NEAR(t0, overflows, 2.0);
  if (*p.timer1) EXPECT_NEAR(b.Value("t1"), static_cast<double>(ran) / 65536, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Chips, SeveralHandlers,
    ::testing::Values(
        Multi{"16F877A", {"TMR0IF", "RBIF", "INTF", "TMR1IF"}, "T0IF", "RBIF", "RB4", "INTF", "RB0", "TMR1IF"},
        Multi{"16F628A", {"TMR0IF", "RBIF", "INTF", "TMR1IF"}, "t0if", "rbif", "RB7", "intf", "RB0", "tmr1if"},
        Multi{"16F84A", {"TMR0IF", "RBIF", "INTF"}, "TMR0IF", "RBIF", "RB5", "INTF", "RB0", ""},
        Multi{"12F675", {"TMR0IF", "IOC3", "IOC4", "INTF", "TMR1IF"}, "T0IF", "Gpif", "GP3", "INTF", "GP2", "TMR1IF"},
        Multi{"18F452", {"TMR0IF", "RBIF", "INT0IF", "-TMR1IF"}, "TMR0IF", "RBIF", "RB6", "INT0IF", "RB0", "TMR1IF"}),
    [](const auto& info) { return std::string("D") + info.param.chip; });

// A second handler of one flag, by another name or in another case, or
// beside the ON TIMER that handles timer 0: one error 77 at its line, where
// the second handler used to be taken and never run.
TEST(InterruptBreaker, ASecondHandlerOfOneFlagIsRefusedAtItsLine) {
  struct Case {
    const char* chip;
    Lines source;
    long line;  // 0-based, of the second handler
  };
  const Lines onTimer = {"DIM x AS BYTE", "DIM y AS BYTE", "ON TIMER 10 INC x", "TIMER ON", "top:", "GOTO top"};
  auto with = [](Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const Lines twice = {"DIM x AS BYTE", "top:", "GOTO top", "SUB T0IF", "INC x", "END SUB"};
  const std::vector<Case> cases = {
      {"16F877A", with(onTimer, {"SUB T0IF ' tick", "INC y", "END SUB"}), 6},
      {"18F452", with(onTimer, {"Sub T0IF", "INC y", "End Sub"}), 6},
      {"16F628A", with(onTimer, {"SUB tmr0if", "INC y", "END SUB"}), 6},
      {"16F877A", with(twice, {"sub t0if", "INC x", "end sub"}), 6},
      {"16F84A", with(twice, {"SUB\tTMR0IF", "INC x", "END SUB"}), 6},
      {"12F675", {"DIM x AS BYTE", "top:", "GOTO top", "SUB GPIF", "END SUB", "SUB gpif", "END SUB"}, 5},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.chip + (" line " + k.source[static_cast<std::size_t>(k.line)]));
    const CellBuild b = Build(k.chip, k.source, {"TMR0IF", k.chip == std::string("12F675") ? "IOC1" : "TMR0IF"},
                              "second_handler_" + std::to_string(n++));
    EXPECT_EQ(b.errors, 1) << Dump(b);
    EXPECT_EQ(veldrano::compiler::testing::RefusalFault(b, {k.line}, 77), "") << Dump(b);
  }
  // ON TIMER beside the handler of another timer builds.
  const CellBuild b = Build("16F877A", with(onTimer, {"SUB TMR1IF", "INC y", "END SUB"}), {"TMR1IF"}, "on_timer_tmr1");
  EXPECT_FALSE(b.Refused()) << Dump(b);
  EXPECT_EQ(b.assemblerErrors, "");
}

// Edge interrupts on either edge and, on the 18F452, handlers of both
// priorities, each counting its pin's edges into a WORD while the main
// program adds to a LONG that is checked on every pass.
struct EdgeRun {
  const char* name;
  const char* chip;
  std::vector<std::string> ticks;
  struct Handler {
    std::string sub;  // as written after SUB
    std::string pin;  // "" for a timer: entries counted, not compared
    bool rising;
  };
  std::vector<Handler> handlers;
  bool together = false;  // the pins change at the same cycles
};

void PrintTo(const EdgeRun& r, std::ostream* os) { *os << r.name; }

class EdgesAndPriorities : public ::testing::TestWithParam<EdgeRun> {};

TEST_P(EdgesAndPriorities, EachHandlerCountsItsEdgesAndTheMainLongSurvives) {
  const EdgeRun& r = GetParam();
  Lines src;
  for (std::size_t i = 0; i < r.handlers.size(); ++i) src.push_back("DIM c" + std::to_string(i) + " AS WORD");
  src.insert(src.end(), {"DIM loops AS LONG", "DIM big AS LONG", "loops = .0", "big = .0", "top:", "\tINC loops",
                         "\tbig = big + .1000", "check:", "GOTO top"});
  for (std::size_t i = 0; i < r.handlers.size(); ++i) {
    const std::string c = "c" + std::to_string(i);
    src.insert(src.end(), {"SUB " + r.handlers[i].sub, "\t" + c + " = " + c + " + .1", "END SUB"});
  }
  CellBuild b = Build(r.chip, src, r.ticks, std::string("edges_") + r.name, AllInputs);
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  std::vector<Toggler> pins;
  for (std::size_t i = 0; i < r.handlers.size(); ++i)
    if (!r.handlers[i].pin.empty())
      pins.push_back({r.handlers[i].pin, r.together ? 2000 : 2000 + 777 * i, r.together ? 1000 : 1000 + 300 * i});
  int checks = 0;
  int bad = 0;
  RunToggling(*b.sim, "check", pins, 300000, [&] {
    ++checks;
    if (b.Value("big", 3) != (b.Value("loops", 3) * 1000) % 0x1000000) ++bad;
    return true;
  });
  EXPECT_GT(checks, 5000) << "the main program starved";
  EXPECT_EQ(bad, 0) << "of " << checks << " passes";
  std::size_t pin = 0;
  for (std::size_t i = 0; i < r.handlers.size(); ++i) {
    SCOPED_TRACE(r.handlers[i].sub);
    const uint32_t count = b.Value("c" + std::to_string(i), 2);
    if (r.handlers[i].pin.empty()) {
      EXPECT_GE(count, 2u);
      continue;
    }
    const Toggler& t = pins[pin++];
    EXPECT_EQ(count, static_cast<uint32_t>(r.handlers[i].rising ? t.rises : t.changes - t.rises));
  }
}

// "/2": the falling edge's entry; "-": low priority.
INSTANTIATE_TEST_SUITE_P(
    Runs, EdgesAndPriorities,
    ::testing::Values(
        EdgeRun{"P16F877A_falling", "16F877A", {"INTF/2"}, {{"INTF", "RB0", false}}},
        EdgeRun{"P16F628A_rising", "16F628A", {"INTF"}, {{"intf", "RB0", true}}},
        EdgeRun{"P12F675_falling", "12F675", {"INTF/2", "TMR1IF"}, {{"INTF", "GP2", false}, {"TMR1IF", "", true}}},
        // Low-priority handlers beside high ones: one of them written in lower
        // case, one on its falling edge.
        EdgeRun{"P18F452_both",
                "18F452",
                {"INT0IF/2", "-INT1IF", "-INT2IF/2", "TMR0IF"},
                {{"INT0IF", "RB0", false}, {"INT1IF", "RB1", true}, {"int2if", "RB2", false}, {"TMR0IF", "", true}}},
        // Only edge interrupts at low priority: the start-up enables them.
        EdgeRun{"P18F452_low_edge", "18F452", {"INT0IF", "-INT1IF"},
                {{"INT0IF", "RB0", true}, {"INT1IF", "RB1", true}}},
        // The falling edge's entry at low priority sets the pin's priority bit low.
        EdgeRun{"P18F452_low_falling", "18F452", {"INT0IF", "-INT2IF/2"},
                {{"INT0IF", "RB0", true}, {"INT2IF", "RB2", false}}},
        // A low-priority handler named in lower case is called from the low routine.
        EdgeRun{"P18F452_low_lower_case", "18F452", {"-INT1IF", "-TMR1IF"},
                {{"int1if", "RB1", true}, {"TMR1IF", "", true}}},
        // Two low-priority flags raised at once: the first handler's end does
        // not let the second enter the low routine again from inside it.
        EdgeRun{"P18F452_lows_together",
                "18F452",
                {"-INT1IF", "-INT2IF", "-TMR1IF", "TMR0IF"},
                {{"INT1IF", "RB1", true}, {"INT2IF", "RB2", true}, {"TMR1IF", "", true}, {"TMR0IF", "", true}},
                true},
        // Timer 0 at low priority under the name the help's examples use.
        EdgeRun{"P18F452_low_t0if", "18F452", {"-TMR0IF"}, {{"T0IF", "", true}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The help promises that a SUB whose interrupt is not ticked is never called;
// the interrupt routine used to test the flag of every SUB, so with timer 1
// running and only timer 0 ticked, SUB TMR1IF ran at the next timer-0
// interrupt after each timer-1 overflow. Handlers in any case.
TEST(InterruptBreaker, ASubOfAnUntickedFlagIsNeverCalled) {
  struct Case {
    const char* chip;
    const char* timer0;
    const char* timer1;
  };
  const Case cases[] = {{"16F877A", "SUB T0IF", "SUB TMR1IF"},
                        {"12F675", "sub t0if", "Sub Tmr1if"},
                        {"18F452", "SUB TMR0IF", "sub tmr1if"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.chip);
    CellBuild b = Build(k.chip,
                        {"DIM x AS BYTE", "DIM y AS BYTE", "x = .0", "y = .0", "top:", "GOTO top", k.timer0, "INC x",
                         "END SUB", k.timer1, "INC y", "END SUB"},
                        {"TMR0IF"}, std::string("unticked_sub_") + k.chip);
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    // Timer 0 overflows every 512 cycles, every 131,072 on the 18 series;
    // timer 1 every 65,536.
    b.sim->RunUntilCycle(400000);
    EXPECT_GT(b.Value("x"), 0u);
    EXPECT_EQ(b.Value("y"), 0u);
  }
}

// POKE leaves EEIF set only for a handler that is called: beside an unticked
// SUB EEIF it clears the flag itself, or the next POKE would not wait for
// its write; a ticked one named in lower case gets the flag of every write,
// where POKE used to clear it before the handler could run.
TEST(InterruptBreaker, PokeLeavesTheWriteFlagToACalledHandlerOnly) {
  struct Case {
    const char* chip;
    const char* sub;
    std::vector<std::string> ticks;
    uint32_t served;
  };
  const Case cases[] = {{"16F877A", "SUB EEIF", {"TMR0IF"}, 0},
                        {"16F877A", "sub eeif", {"TMR0IF", "EEIF"}, 3},
                        // Every class with a data EEPROM, the handler alone ticked.
                        {"16F84A", "SUB EEIF\t' served", {"EEIF"}, 3},
                        {"16F628A", "SUB EEIF", {"EEIF"}, 3},
                        {"12F675", "Sub Eeif", {"EEIF"}, 3},
                        {"18F452", "SUB EEIF", {"EEIF"}, 3}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.chip + (" " + std::string(k.sub)) + (k.served ? " ticked" : " not ticked"));
    CellBuild b = Build(k.chip,
                        {"DIM served AS BYTE", "served = .0", "POKE 0x1 .17 ' one", "POKE b'10' ','", "POKE .3 0x33",
                         "done:", "GOTO done", "SUB T0IF", "END SUB", k.sub, "INC served", "END SUB"},
                        k.ticks, "poke_eeif_" + std::to_string(n++));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    qorsim::DataEeprom eeprom;
    b.sim->Attach(eeprom);
    std::vector<Toggler> none;
    ASSERT_TRUE(RunToggling(*b.sim, "done", none, 100000));
    b.sim->RunUntilCycle(b.sim->Cycles() + 2000);
    EXPECT_EQ(eeprom.Data(1), 17);
    EXPECT_EQ(eeprom.Data(2), ',');
    EXPECT_EQ(eeprom.Data(3), 51);
    EXPECT_EQ(eeprom.Writes().size(), 3u);
    EXPECT_EQ(b.Value("served"), k.served);
  }
}

// A 16F877A program with the USART wired and RCIF ticked, built and run to
// "done" with `usart` attached; no simulator when it was refused.
CellBuild RunUsartProgram(const Lines& source, const std::string& cell, qorsim::HardwareUsart& usart) {
  CellBuild b =
      Build("16F877A", source, {"RCIF"}, cell, [](ProjectModel& m) { WireUsart(m, "PORTC,6", "PORTC,7", 2); });
  EXPECT_FALSE(b.Refused()) << Dump(b);
  EXPECT_EQ(b.assemblerErrors, "");
  if (b.Refused() || !b.assemblerErrors.empty()) b.sim.reset();
  if (!b.sim) return b;
  b.sim->Attach(usart);
  std::vector<Toggler> none;
  EXPECT_TRUE(RunToggling(*b.sim, "done", none, 200000));
  return b;
}

// Of `steps` steps, those run outside the interrupt routine.
int StepsInMain(qorsim::Simulator& sim, int steps) {
  int inMain = 0;
  for (int i = 0; i < steps; ++i) {
    sim.Step();
    if (sim.Stack().empty()) ++inMain;
  }
  return inMain;
}

// The send routine enables the transmit interrupt only for a transmit
// handler that is called: beside an unticked SUB TXIF, with the receive
// interrupt ticked (PEIE set), TXIE set by USART SEND would enter the
// interrupt routine for ever with nothing to end it.
TEST(InterruptBreaker, SendEnablesTheTransmitInterruptOnlyForACalledHandler) {
  qorsim::HardwareUsart usart;
  CellBuild b = RunUsartProgram({"DIM y AS BYTE", "DIM t AS BYTE", "DIM r AS BYTE", "y = 0x5A", "t = .0",
                                 "USART SEND y", "done:", "GOTO done", "SUB TXIF", "INC t", "END SUB", "SUB RCIF",
                                 "INC r", "END SUB"},
                                "send_unticked_txif", usart);
  ASSERT_TRUE(b.sim);
  EXPECT_EQ(usart.Sent(), (std::vector<uint8_t>{0x5A}));
  // The main loop goes on running, outside the interrupt routine.
  EXPECT_GT(StepsInMain(*b.sim, 2000), 1000);
  EXPECT_EQ(b.Value("t"), 0u);
}

// The receive handler named in another case: the interrupt routine reads the
// received byte after it as after SUB RCIF, so a handler that leaves RCREG
// unread runs once per byte and not for ever.
TEST(InterruptBreaker, AReceiveHandlerInAnyCaseRunsOncePerByte) {
  for (const char* sub : {"SUB RCIF", "sub rcif"}) {
    SCOPED_TRACE(sub);
    qorsim::HardwareUsart usart;
    CellBuild b = RunUsartProgram({"DIM r AS BYTE", "r = .0", "done:", "GOTO done", sub, "INC r", "END SUB"},
                                  std::string("receive_") + (sub[0] == 's' ? "lower" : "upper"), usart);
    ASSERT_TRUE(b.sim);
    for (const int byte : {0x41, 0x42}) {
      usart.Receive(static_cast<uint8_t>(byte));
      b.sim->RunUntilCycle(b.sim->Cycles() + 3000);
    }
    EXPECT_EQ(b.Value("r"), 2u);
  }
}

// A second handler of one flag (77) ends the scan of the handlers: every SUB
// below it is then refused with 67, which the diagnostics page says is not
// given; one error for the one fault is expected.
TEST(InterruptBreaker, HandlersBelowASecondHandlerOfOneFlagAreKnown) {
  const CellBuild b = Build("16F877A",
                            {"DIM x AS BYTE", "top:", "GOTO top", "SUB T0IF", "INC x", "END SUB", "SUB T0IF", "INC x",
                             "END SUB", "SUB RBIF", "END SUB"},
                            {"TMR0IF", "RBIF"}, "below_second_handler");
  EXPECT_EQ(b.errors, 1) << Dump(b);
  EXPECT_EQ(veldrano::compiler::testing::RefusalFault(b, {6}, 77), "") << Dump(b);
}

// ON TIMER at its shortest beside a ticked timer-1 handler: both run.
TEST(InterruptBreaker, OnTimerBesideATimerOneHandlerBothRun) {
  for (const char* chip : {"16F877A", "16F628A", "12F675", "18F452"}) {
    SCOPED_TRACE(chip);
    CellBuild b = Build(chip,
                        {"DIM x AS WORD", "DIM y AS BYTE", "x = .0", "y = .0", "ON TIMER 1 INC x", "TIMER ON", "top:",
                         "GOTO top", "SUB tmr1if ' timer 1", "INC y", "END SUB"},
                        {"TMR1IF"}, std::string("on_timer_t1_") + chip);
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    b.sim->RunUntilCycle(400000);
    EXPECT_GT(b.Value("x", 2), 0u);
    EXPECT_NEAR(b.Value("y"), 400000.0 / 65536, 1.5);
  }
}

// USART SEND beside a ticked transmit handler: one entry per byte sent, the
// bytes right, the main program goes on.
TEST(InterruptBreaker, SendBesideATickedTransmitHandler) {
  struct Case {
    const char* chip;
    const char* rx;
    const char* tx;
    std::size_t port;
  };
  const Case cases[] = {{"16F877A", "PORTC,7", "PORTC,6", 2}, {"16F628A", "PORTB,1", "PORTB,2", 1},
                        {"18F452", "PORTC,7", "PORTC,6", 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.chip);
    qorsim::HardwareUsart usart;
    CellBuild b = Build(k.chip,
                        {"DIM t AS BYTE", "DIM y AS BYTE", "t = .0", "y = ' '", "USART SEND y", "y = 0x5A",
                         "USART SEND y", "done:", "GOTO done", "SUB TXIF", "INC t", "END SUB"},
                        {"TXIF"}, std::string("send_ticked_txif_") + k.chip,
                        [&](ProjectModel& m) { WireUsart(m, k.rx, k.tx, k.port); });
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    b.sim->Attach(usart);
    std::vector<Toggler> none;
    ASSERT_TRUE(RunToggling(*b.sim, "done", none, 200000));
    EXPECT_EQ(usart.Sent(), (std::vector<uint8_t>{' ', 0x5A}));
    EXPECT_GT(StepsInMain(*b.sim, 2000), 1000);
    // One entry per byte sent, and one at the start (TXIE ticked, TXREG
    // empty) that the program's first line may overwrite.
    EXPECT_GE(b.Value("t"), 2u);
    EXPECT_LE(b.Value("t"), 3u);
  }
}

// 12F675: only the ticked pins' changes reach SUB GPIF.
TEST(InterruptBreaker, PortChangeOnTheTwelveSeriesCountsTheTickedPinsOnly) {
  CellBuild b = Build("12F675", {"DIM n AS BYTE", "n = .0", "top:", "GOTO top", "SUB gpif", "INC n", "END SUB"},
                      {"IOC0", "IOC5"}, "ioc_selected", AllInputs);
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  std::vector<Toggler> pins = {{"GP0", 3001, 2000}, {"GP4", 2503, 1500}, {"GP5", 4001, 2600}};
  RunToggling(*b.sim, "", pins, 200000);
  EXPECT_EQ(b.Value("n"), static_cast<uint32_t>((pins[0].changes + pins[2].changes) & 0xFF));
}

// Timer handlers ticked or not, at either priority, beside ON TIMER: the
// ticked one counts, the unticked one never runs.
TEST(InterruptBreaker, TimerHandlersRunOnlyWhenTicked) {
  struct Case {
    const char* chip;
    std::vector<std::string> ticks;
    Lines handlers;  // the handler of ca, then that of cb
    bool aRuns;
    bool bRuns;
  };
  const std::vector<Case> cases = {
      {"18F452", {"-TMR1IF"}, {"SUB tmr1if", "INC ca", "END SUB", "SUB T0IF", "INC cb", "END SUB"}, true, false},
      {"18F452", {"-TMR0IF"}, {"ON TIMER 1 INC ca", "TIMER ON", "SUB TMR1IF", "INC cb", "END SUB"}, true,
       false},
      {"18F452", {"TMR0IF", "-TMR1IF"}, {"IF ca = .0 THEN ON TIMER 1 INC ca", "TIMER ON", "SUB TMR1IF", "INC cb", "END SUB"},
       true, true},
      {"16F628A", {"TMR1IF"}, {"SUB Tmr1If", "INC ca", "END SUB", "SUB tmr0if", "INC cb", "END SUB"}, true, false},
      {"12F675", {}, {"ON TIMER 1 INC ca", "TIMER ON", "SUB TMR1IF", "INC cb", "END SUB"}, true, false},
      {"16F84A", {"RBIF"}, {"ON TIMER 1 INC ca", "TIMER ON", "SUB RBIF", "INC cb", "END SUB"}, true, false},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.chip) + " " + k.handlers[0] + " case " + std::to_string(n));
    Lines src = {"DIM ca AS WORD", "DIM cb AS WORD", "ca = .0", "cb = .0"};
    const bool onTimer = k.handlers[0].find("ON TIMER") != std::string::npos;
    if (onTimer) src.insert(src.end(), k.handlers.begin(), k.handlers.begin() + 2);
    src.insert(src.end(), {"top:", "GOTO top"});
    src.insert(src.end(), k.handlers.begin() + (onTimer ? 2 : 0), k.handlers.end());
    CellBuild b = Build(k.chip, src, k.ticks, "timer_ticks_" + std::to_string(n++), AllInputs);
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    b.sim->RunUntilCycle(600000);
    EXPECT_EQ(b.Value("ca", 2) > 0, k.aRuns) << b.Value("ca", 2);
    EXPECT_EQ(b.Value("cb", 2) > 0, k.bRuns) << b.Value("cb", 2);
  }
}

// A SUB of an unticked flag is never called, and the compile says so at the
// SUB with message 78: a program that enables that interrupt itself (PIE1
// and INTCON written in BASIC) has nothing to clear its flag and stops in
// the interrupt routine, so the message is its only warning.
TEST(InterruptBreaker, ASubOfAnUntickedFlagIsToldAtItsLine) {
  CellBuild b = Build("16F877A",
                      {"DIM x AS BYTE", "DIM y AS BYTE", "DIM m AS WORD", "x = .0", "y = .0", "m = .0", "PIE1 = .1",
                       "INTCON = 0xE0", "top:", "INC m", "GOTO top", "SUB T0IF", "INC x", "END SUB", "SUB TMR1IF",
                       "INC y", "END SUB"},
                      {"TMR0IF"}, "self_enabled");
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  std::vector<long> told;
  for (std::size_t i = 0; i < b.diagnostics.size(); ++i)
    if (b.diagnostics[i].find("Interrupt not trained") != std::string::npos)
      told.push_back(b.diagnosticLines[i].value_or(-1));
  EXPECT_EQ(told, std::vector<long>{14}) << Dump(b);
}

// Four counters on RB4 to RB7 (or GP0 to GP3), each width and both edges,
// their edges all at once or a few cycles apart, while the main program
// computes LONGs, reads an array and writes PORTB; alone, beside a timer-0
// or timer-1 handler, and on the 18 series beside a low-priority handler
// whose LONG work the counters' high routine interrupts. Every counter ends
// at its pulses (wrapped at its width, from a value near the wrap), and the
// main program's values and the low handler's are right.
struct FourCounters {
  const char* chip;
  std::vector<std::string> ticks;
};

TEST(InterruptBreaker, FourCountersBesideHandlersAndTheMainProgram) {
  const FourCounters runs[] = {
      {"16F84A", {}},          {"16F628A", {}},         {"12F675", {}},           {"16F877A", {}},
      {"18F452", {}},          {"16F877A", {"TMR0IF"}}, {"18F452", {"TMR0IF"}},   {"18F452", {"TMR0IF", "-TMR1IF"}},
      {"16F628A", {"TMR0IF"}}, {"12F675", {"TMR0IF"}},  {"18F452", {"-TMR1IF"}},  {"18F452", {"-TMR0IF"}},
      {"16F877A", {"TMR1IF"}}, {"18F4550", {}},         {"18F4550", {"-TMR1IF"}},
  };
  const int widths[4] = {0, 1, 2, 0};
  const bool rising[4] = {true, false, true, false};
  for (const qorsim::ChangeFlag flag : {qorsim::ChangeFlag::WhileMismatch, qorsim::ChangeFlag::AtChange})
    for (const FourCounters& r : runs) {
      const bool gpio = std::string(r.chip) == "12F675";
      std::string name = std::string(r.chip);
      for (const std::string& t : r.ticks) name += " " + t;
      SCOPED_TRACE(name + (flag == qorsim::ChangeFlag::AtChange ? ", at change" : ""));
      Lines src = {"DIM mn AS LONG", "DIM ml AS LONG", "DIM mq AS LONG", "DIM ar(3) AS BYTE",
                   "DIM i AS BYTE",  "DIM mv AS BYTE", "DIM t0 AS BYTE", "DIM t1 AS BYTE"};
      for (const std::string& t : r.ticks) {
        const std::string f = t[0] == '-' ? t.substr(1) : t;
        if (f == "TMR0IF")
          src.insert(src.end(), {"SUB " + f, "INC t0", "END SUB"});
        else if (t[0] != '-')
          src.insert(src.end(), {"SUB " + f, "INC t1", "END SUB"});
        // A low handler's long work is interrupted by the counters' high one.
        else
          src.insert(src.end(), {"DIM hl AS LONG", "SUB " + f, "INC t1", "hl = hl * .3", "END SUB"});
      }
      const bool low = std::find(src.begin(), src.end(), "DIM hl AS LONG") != src.end();
      if (low) src.push_back("hl = .1");
      src.insert(src.end(), {"ar(0) = .5", "ar(1) = .6", "ar(2) = .7", "ar(3) = .8", "mn = .0", "i = .0"});
      for (int n = 0; n < 4; ++n) src.push_back("COUNT " + std::to_string(n) + " RESET");
      src.insert(src.end(), {"COUNT1 = .65530", "COUNT2 = .16777210"});
      for (int n = 0; n < 4; ++n) src.push_back("COUNT " + std::to_string(n) + " ON");
      src.insert(src.end(), {"a:", "top:", "mn = mn + .1", "ml = mn * .7", "mq = ml / .7", "i = i + .1", "i = i AND .3",
                             "mv = ar(i)", gpio ? "TOGGLE GP4" : "TOGGLE RB0", gpio ? "GPIO = GPIO" : "PORTB = PORTB",
                             "check:", "GOTO top"});
      CellBuild b = Build(r.chip, src, r.ticks, "four_counters_" + name, [&](ProjectModel& m) {
        if (std::string(r.chip).rfind("18", 0) == 0) m.TimerSettings[0].Psa = 1;
        const std::size_t port = gpio ? 0 : 1;
        for (int n = 0; n < 4; ++n) {
          m.CounterSettings[static_cast<std::size_t>(n)] = {1, static_cast<int16_t>(widths[n]),
                                                            static_cast<int16_t>(rising[n] ? 1 : 0)};
          m.PinDirection[port][static_cast<std::size_t>(gpio ? n : 4 + n)] = 1;
        }
        m.PinDirection[port][gpio ? 4 : 0] = 0;
      });
      ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
      ASSERT_EQ(b.assemblerErrors, "");
      b.sim->SetChangeFlag(flag);
      std::vector<std::string> pins;
      for (int n = 0; n < 4; ++n) pins.push_back(gpio ? "GP" + std::to_string(n) : "RB" + std::to_string(4 + n));
      for (int n = 0; n < 4; ++n) b.sim->Pins().SetInput(pins[n], !rising[n]);
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 200000), qorsim::StopReason::kReached);
      constexpr int kPulses = 300;
      constexpr uint64_t kPeriod = 900;
      const uint64_t t = b.sim->Cycles() + 500;
      std::vector<std::unique_ptr<qorsim::PinWaveform>> waves;
      for (int n = 0; n < 4; ++n) {
        std::vector<std::pair<uint64_t, bool>> steps = {{0, !rising[n]}};
        for (int p = 0; p < kPulses; ++p) {
          // Together on even pulses, a few cycles apart on odd ones.
          const uint64_t lag = p % 2 == 0 ? 0 : static_cast<uint64_t>(n * (1 + p % 13));
          const uint64_t at = t + kPeriod * static_cast<uint64_t>(p) + lag;
          steps.emplace_back(at, rising[n]);
          steps.emplace_back(at + 300 + lag, !rising[n]);
        }
        waves.push_back(std::make_unique<qorsim::PinWaveform>(pins[n], steps));
        b.sim->Attach(*waves.back());
      }
      int passes = 0, wrong = 0;
      while (b.sim->Cycles() < t + kPeriod * kPulses + 3000) {
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_check", 400000), qorsim::StopReason::kReached);
        const uint32_t mn = b.Value("mn", 3);
        if (b.Value("ml", 3) != (mn * 7) % 0x1000000 || b.Value("mq", 3) != ((mn * 7) % 0x1000000) / 7 ||
            b.Value("mv") != 5 + b.Value("i"))
          ++wrong;
        ++passes;
        b.sim->Step();
      }
      EXPECT_EQ(wrong, 0) << "of " << passes << " passes";
      if (low) {
        uint32_t power = 1;
        for (uint32_t k = 0; k < b.Value("t1"); ++k) power = power * 3 % 0x1000000;
        EXPECT_EQ(b.Value("hl", 3), power) << "the low handler's product";
      }
      EXPECT_EQ(b.Value("COUNT0", 1), static_cast<uint32_t>(kPulses % 256));
      EXPECT_EQ(b.Value("COUNT1", 2), static_cast<uint32_t>((65530 + kPulses) % 65536));
      EXPECT_EQ(b.Value("COUNT2", 3), static_cast<uint32_t>((16777210 + kPulses) % 16777216));
      EXPECT_EQ(b.Value("COUNT3", 1), static_cast<uint32_t>(kPulses % 256));
    }
}

}  // namespace
