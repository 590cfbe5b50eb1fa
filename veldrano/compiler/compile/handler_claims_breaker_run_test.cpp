// Interrupt programs written as users write them, tried against what a
// handler claims and where it runs: both priorities of the 18F452 beside a
// main program that uses the same scratch, EEPROM and table pointer; SUBs
// that the program enables itself in the forms users write; and the
// statements that use timer 0 beside ON TIMER on each class.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "adc_converter.h"
#include "data_eeprom.h"
#include "hardware_usart.h"
#include "pin_waveform.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing;
using namespace veldrano::compiler::testing::matrix;

// Segment patterns of 1, 3 and 9, as DECBCD writes 139.
constexpr uint32_t kOne = 0x06, kThree = 0x4F, kNine = 0x6F;

// A row of the Interrupt window, ticked; low priority when `low`.
struct Tick {
  std::string flag;
  bool low = false;
};

// The ticks, timer 0 in 8 bits at 1:16 (an overflow every 4096 cycles) and
// timer 1 on.
Configure Ticks(const std::vector<Tick>& ticks, Configure more = nullptr) {
  return [ticks, more](ProjectModel& m) {
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      m.InterruptFlagBits[i] = ticks[i].flag;
      m.InterruptEnabled[i] = 1;
      m.AnyInterruptEnabled = true;
      if (ticks[i].low) {
        m.InterruptLowPriority[i] = 1;
        m.AnyLowPriority = true;
      }
    }
    m.TimerSettings[0].Enable = 1;
    m.TimerSettings[0].LBit = 1;
    m.TimerSettings[0].Pre = 3;
    m.TimerSettings[1].Enable = 1;
    if (more) more(m);
  };
}

// ---- Both priorities of the 18F452

// Each handler does LONG arithmetic, reads the EEPROM and (the low one) a
// table, and counts the results it finds wrong; the main program does the
// same and is checked on every pass. The handlers take about 1,800 and
// 2,100 cycles; timer 0 overflows every 4,096, timer 1 about every 14,300.
struct PriorityCase {
  const char* name;
  std::vector<Tick> ticks;
  Lines head;  // lines before the main loop (ON TIMER, enables)
  const char* high;  // the high handler's SUB line, "" for none
  const char* low;   // the low handler's SUB line
};

void PrintTo(const PriorityCase& k, std::ostream* os) { *os << k.name; }

class Priorities : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(Priorities, EachHandlerRunsAndTheMainProgramGetsItsValuesBack) {
  const PriorityCase& k = GetParam();
  Lines program = {"DIM mn AS LONG", "DIM ml AS LONG", "DIM mq AS LONG", "DIM mv AS BYTE", "DIM num AS BYTE",
                   "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE",
                   "DIM hn AS LONG", "DIM hl AS LONG", "DIM hq AS LONG", "DIM hbad AS BYTE", "DIM hv AS BYTE",
                   "DIM hruns AS WORD",
                   "DIM ln AS LONG", "DIM ll AS LONG", "DIM lq AS LONG", "DIM lbad AS BYTE", "DIM lv AS BYTE",
                   "DIM l1 AS BYTE", "DIM l2 AS BYTE", "DIM l3 AS BYTE", "DIM lruns AS WORD",
                   "num = .139", "mn = .0", "hn = .0", "ln = .0", "hbad = .0", "lbad = .0", "hruns = .0",
                   "lruns = .0"};
  program.insert(program.end(), k.head.begin(), k.head.end());
  program.insert(program.end(), {"top:", "\tmn = mn + .1", "\tml = mn * .7", "\tmq = ml / .7 ' back to mn",
                                 "\tPEEK .5 mv", "\tDECBCD num a1 a2 a3", "check:", "GOTO top"});
  // Timer 1's handler brings its next overflow nearer.
  const auto reload = [](const char* sub) { return vb::UCase(sub).find("TMR1") != std::string::npos ? "\tTMR1H = .200" : "\t' timer 0"; };
  if (*k.high)
    program.insert(program.end(), {k.high, reload(k.high), "\thn = hn + .1", "\thl = hn * .3", "\thq = hl / .3",
                                   "\tIF hq <> hn THEN INC hbad", "\tPEEK .6 hv", "\tINC hruns", "END SUB"});
  program.insert(program.end(), {k.low, reload(k.low), "\tln = ln + .1", "\tll = ln * .5", "\tlq = ll / .5",
                                 "\tIF lq <> ln THEN INC lbad", "\tPEEK .7 lv", "\tDECBCD num l1 l2 l3",
                                 "\tINC lruns", "END SUB"});
  const Chip& chip = kChips[4];  // 18F452
  CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_priorities", k.name), Ticks(k.ticks));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  qorsim::DataEeprom eeprom;
  b.sim->Attach(eeprom);
  eeprom.SetData(5, 0xA5);
  eeprom.SetData(6, 0x5A);
  eeprom.SetData(7, 0x3C);
  Cell c{chip, b};
  int passes = 0, wrong = 0;
  std::string first;
  for (; passes < 400; ++passes) {
    if (!c.RunTo("check", 400000)) break;
    const uint32_t mn = c.Var("mn", 3);
    std::string fault;
    if (c.Var("ml", 3) != (mn * 7) % 0x1000000) fault += " ml";
    if (c.Var("mq", 3) != ((mn * 7) % 0x1000000) / 7) fault += " mq";
    if (c.Var("mv") != 0xA5) fault += " mv";
    if (c.Var("a1") != kOne || c.Var("a2") != kThree || c.Var("a3") != kNine) fault += " digits";
    if (!fault.empty() && wrong++ == 0) first = "pass " + std::to_string(passes) + ":" + fault;
    c.sim().Step();
  }
  EXPECT_EQ(passes, 400) << "stopped at " << std::hex << b.sim->Pc() << std::dec << " stack " << b.sim->Stack().size()
                         << " low runs " << c.Var("lruns", 2) << " high runs " << c.Var("hruns", 2) << " at cycle "
                         << b.sim->Cycles();
  EXPECT_EQ(wrong, 0) << "first " << first;
  if (*k.high) {
    EXPECT_GT(c.Var("hruns", 2), 10u) << "the high handler";
    EXPECT_EQ(c.Var("hbad"), 0u);
    EXPECT_EQ(c.Var("hv"), 0x5Au);
  }
  EXPECT_GT(c.Var("lruns", 2), 10u) << "the low handler";
  EXPECT_EQ(c.Var("lbad"), 0u);
  EXPECT_EQ(c.Var("lv"), 0x3Cu);
  EXPECT_EQ(c.Var("l1"), kOne);
  EXPECT_EQ(c.Var("l3"), kNine);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Priorities,
    ::testing::Values(
        PriorityCase{"timer0_high_timer1_low_lower_case", {{"TMR0IF"}, {"TMR1IF", true}}, {}, "SUB T0IF",
                     "sub tmr1if"},
        // Timer 0 at low priority under the name the examples use, in lower case.
        PriorityCase{"timer1_high_timer0_low_other_name", {{"TMR1IF"}, {"TMR0IF", true}}, {}, "SUB TMR1IF ' high",
                     "Sub t0if"},
        // The high handler's interrupt enabled by the program, not ticked.
        PriorityCase{"timer1_enabled_by_program", {{"TMR0IF", true}}, {"TMR1IE = .1"}, "SUB\tTMR1IF",
                     "SUB TMR0IF"},
        // Timer 0's interrupt enabled by the program under its other name,
        // beside a low handler: the start-up leaves timer 0 at low priority.
        PriorityCase{"timer0_enabled_by_program", {{"TMR1IF", true}}, {"tmr0ie = .1"}, "SUB T0IF", "sub tmr1if"},
        // Both timers low: no high handler of the window's.
        PriorityCase{"both_low", {{"TMR0IF", true}, {"TMR1IF", true}}, {}, "sub t0if", "SUB Tmr1If"}),
    [](const auto& info) { return std::string(info.param.name); });

// ON TIMER's handler is the high routine's beside a low timer-1 handler that
// does LONG arithmetic and reads the EEPROM and a table while the main
// program does too.
TEST(PrioritiesBreaker, OnTimerBesideALowHandlerWithLongArithmetic) {
  const Chip& chip = kChips[4];  // 18F452
  const Lines program = {"DIM mn AS LONG", "DIM ml AS LONG", "DIM mq AS LONG", "DIM mv AS BYTE", "DIM ticks AS WORD",
                         "DIM ln AS LONG", "DIM ll AS LONG", "DIM lq AS LONG", "DIM lbad AS BYTE", "DIM lv AS BYTE",
                         "DIM lruns AS WORD", "mn = .0", "ln = .0", "lbad = .0", "lruns = .0", "ticks = .0",
                         "on timer 1 inc ticks ' every ms", "TIMER ON", "top:", "\tmn = mn + .1", "\tml = mn * .7",
                         "\tmq = ml / .7", "\tPEEK .5 mv", "check:", "GOTO top", "SUB tmr1if", "\tTMR1H = .240",
                         "\tln = ln + .1", "\tll = ln * .5", "\tlq = ll / .5", "\tIF lq <> ln THEN INC lbad",
                         "\tPEEK .7 lv", "\tINC lruns", "END SUB"};
  CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_priorities", "on_timer_low_long"),
                          Ticks({{"TMR1IF", true}}));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  qorsim::DataEeprom eeprom;
  b.sim->Attach(eeprom);
  eeprom.SetData(5, 0xA5);
  eeprom.SetData(7, 0x3C);
  Cell c{chip, b};
  int wrong = 0;
  const uint64_t start = b.sim->Cycles();
  for (int pass = 0; pass < 300; ++pass) {
    if (!c.RunTo("check", 400000)) break;
    const uint32_t mn = c.Var("mn", 3);
    wrong += c.Var("mq", 3) != ((mn * 7) % 0x1000000) / 7 || c.Var("mv") != 0xA5;
    c.sim().Step();
  }
  const double ms = static_cast<double>(b.sim->Cycles() - start) / 1000;
  EXPECT_EQ(wrong, 0);
  EXPECT_NEAR(c.Var("ticks", 2), ms, ms * 0.1 + 2) << "ON TIMER's count";
  EXPECT_GT(c.Var("lruns", 2), 10u);
  EXPECT_EQ(c.Var("lbad"), 0u);
  EXPECT_EQ(c.Var("lv"), 0x3Cu);
}

// The A/D converter in the main program and in handlers of both priorities:
// each READ gives its own channel.
TEST(PrioritiesBreaker, ReadsOfBothPrioritiesAndTheMainProgramGiveTheirOwnChannels) {
  const Chip& chip = kChips[4];  // 18F452
  const Lines program = {"DIM v AS WORD", "DIM lv AS WORD", "DIM hv AS WORD", "DIM lbad AS WORD", "DIM hbad AS WORD",
                         "DIM lruns AS WORD", "DIM hruns AS WORD", "lbad = .0", "hbad = .0", "lruns = .0",
                         "hruns = .0", "top:", "\tREAD 0, v", "check:", "GOTO top", "sub tmr1if ' low",
                         "\tTMR1H = .240", "\tread 1, lv", "\tIF lv <> 0x155 THEN INC lbad", "\tINC lruns",
                         "END SUB", "SUB T0IF", "\tREAD 1, hv", "\tIF hv <> 0x155 THEN INC hbad", "\tINC hruns",
                         "END SUB"};
  CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_priorities", "adc"),
                          Ticks({{"TMR0IF"}, {"TMR1IF", true}}, [](ProjectModel& m) {
                            m.PinoutSettings.Adfm = 1;
                            m.PinoutSettings.AppAnsel = "0000000000000011";
                            m.PinoutSettings.IndOLDopt = 0b0100;
                            m.PinDirection[0][0] = 1;
                            m.PinDirection[0][1] = 1;
                          }));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  qorsim::AdcConverter adc;
  adc.SetValue(0, 0x2C7);
  adc.SetValue(1, 0x155);
  b.sim->Attach(adc);
  Cell c{chip, b};
  int wrong = 0, passes = 0;
  // Timer 1's first overflow comes after 65,536 cycles, then every 4,096.
  for (; b.sim->Cycles() < 600000; ++passes) {
    if (!c.RunTo("check", 100000)) break;
    wrong += c.Var("v", 2) != 0x2C7;
    c.sim().Step();
  }
  EXPECT_GT(passes, 1000);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(c.Var("lruns", 2), 10u);
  EXPECT_GT(c.Var("hruns", 2), 10u);
  EXPECT_EQ(c.Var("lbad", 2), 0u);
  EXPECT_EQ(c.Var("hbad", 2), 0u);
}

// The receive handler at low priority, in lower case, reads each byte while
// a high timer-0 handler does LONG arithmetic and the main program reads
// tables and the EEPROM.
TEST(PrioritiesBreaker, ALowReceiveHandlerReadsEachByteBesideAHighHandler) {
  const Chip& chip = kChips[4];  // 18F452
  const Lines program = {"DIM got AS BYTE", "DIM r AS BYTE", "DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE",
                         "DIM a3 AS BYTE", "DIM mv AS BYTE", "DIM hn AS LONG", "DIM hq AS LONG", "DIM hbad AS BYTE",
                         "r = .0", "num = .139", "hn = .0", "hbad = .0", "top:", "\tDECBCD num a1 a2 a3",
                         "\tPEEK .5 mv", "check:", "GOTO top", "sub rcif", "\tUSART RECEIVE got", "\tINC r",
                         "END SUB", "SUB TMR0IF", "\thn = hn + .1", "\thq = hn * .3", "\thq = hq / .3",
                         "\tIF hq <> hn THEN INC hbad", "END SUB"};
  CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_priorities", "receive_low"),
                          Ticks({{"TMR0IF"}, {"RCIF", true}},
                                [](ProjectModel& m) { WireUsart(m, "PORTC,7", "PORTC,6", 2); }));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  qorsim::HardwareUsart usart;
  qorsim::DataEeprom eeprom;
  b.sim->Attach(usart);
  b.sim->Attach(eeprom);
  eeprom.SetData(5, 0xA5);
  Cell c{chip, b};
  ASSERT_TRUE(c.RunTo("check"));
  int wrong = 0;
  for (int n = 0; n < 20; ++n) {
    const uint8_t byte = static_cast<uint8_t>(0x30 + n * 7);
    usart.Receive(byte);
    for (int pass = 0; pass < 5; ++pass) {
      c.sim().Step();
      if (!c.RunTo("check", 100000)) break;
      wrong += c.Var("a1") != kOne || c.Var("a3") != kNine || c.Var("mv") != 0xA5;
    }
    b.sim->RunUntilCycle(b.sim->Cycles() + 3000);
    EXPECT_EQ(c.Var("got"), byte) << "byte " << n;
  }
  EXPECT_EQ(c.Var("r"), 20u);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(c.Var("hbad"), 0u);
}

// COUNT's handler is the high routine's beside a low handler doing LONG
// arithmetic: every pulse counted, while the main program's LONG and EEPROM
// values stay right.
TEST(PrioritiesBreaker, CountBesideALowHandlerCountsEveryPulse) {
  const Chip& chip = kChips[4];  // 18F452
  for (const char* low : {"tmr1if", "t0if"}) {
    SCOPED_TRACE(low);
    const bool timer1 = std::string(low) == "tmr1if";
    const Lines program = {"DIM mn AS LONG", "DIM mq AS LONG", "DIM mv AS BYTE", "DIM ln AS LONG", "DIM lq AS LONG",
                           "DIM lbad AS BYTE", "DIM lruns AS WORD", "mn = .0", "ln = .0", "lbad = .0", "lruns = .0",
                           "COUNT 0 RESET", "COUNT 0 ON", "top:", "\tmn = mn + .1", "\tmq = mn * .7",
                           "\tmq = mq / .7", "\tPEEK .5 mv", "check:", "GOTO top", std::string("sub ") + low,
                           timer1 ? "\tTMR1H = .240" : "\t' timer 0", "\tln = ln + .1", "\tlq = ln * .5",
                           "\tlq = lq / .5", "\tIF lq <> ln THEN INC lbad", "\tINC lruns", "END SUB"};
    CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_priorities", std::string("count_") + low),
                            Ticks({{timer1 ? "TMR1IF" : "TMR0IF", true}}, [](ProjectModel& m) {
                              m.CounterSettings[0] = {1, 0, 1};
                              m.PinDirection[1][4] = 1;
                            }));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    qorsim::DataEeprom eeprom;
    b.sim->Attach(eeprom);
    eeprom.SetData(5, 0xA5);
    b.sim->Pins().SetInput("RB4", false);
    Cell c{chip, b};
    ASSERT_TRUE(c.RunTo("check"));
    const uint64_t t = b.sim->Cycles() + 500;
    std::vector<std::pair<uint64_t, bool>> steps = {{0, false}};
    for (int p = 0; p < 40; ++p) steps.insert(steps.end(), {{t + 3000 * p, true}, {t + 3000 * p + 500, false}});
    qorsim::PinWaveform wave("RB4", steps);
    b.sim->Attach(wave);
    int wrong = 0;
    while (b.sim->Cycles() < t + 3000 * 40 + 2000) {
      c.sim().Step();
      if (!c.RunTo("check", 100000)) break;
      const uint32_t mn = c.Var("mn", 3);
      wrong += c.Var("mq", 3) != mn || c.Var("mv") != 0xA5;
    }
    EXPECT_EQ(b.Value("COUNT0", 1), 40u);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(c.Var("lruns", 2), 5u);
    EXPECT_EQ(c.Var("lbad"), 0u);
  }
}

// POKE in the main program or in the low handler, PEEK in the others: every
// write goes to its own address with its own value, and every read gives its
// own byte.
TEST(PrioritiesBreaker, PokeOnEitherSideOfBothPrioritiesWritesWhereItMeans) {
  const Chip& chip = kChips[4];  // 18F452
  struct Case {
    const char* name;
    Lines main;
    Lines low;
  };
  const Case cases[] = {
      {"poke_in_main",
       {"\tadr = i AND .15", "\tadr = adr + .16", "\tPOKE adr i", "\tPEEK .5 mv"},
       {"\tPEEK .7 lv"}},
      {"poke_in_low",
       {"\tPEEK .5 mv"},
       {"\tPEEK .7 lv", "\tINC i", "\tadr = i AND .15", "\tadr = adr + .16", "\tPOKE adr i"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Lines program = {"DIM i AS BYTE", "DIM adr AS BYTE", "DIM mv AS BYTE", "DIM lv AS BYTE", "DIM hv AS BYTE",
                     "DIM lruns AS WORD", "DIM hruns AS WORD", "i = .0", "lruns = .0", "hruns = .0", "top:"};
    program.insert(program.end(), k.main.begin(), k.main.end());
    program.insert(program.end(), {"check:", "GOTO top", "SUB TMR1IF", "\tTMR1H = .230"});
    program.insert(program.end(), k.low.begin(), k.low.end());
    program.insert(program.end(), {"\tINC lruns", "END SUB", "sub t0if", "\tPEEK .6 hv", "\tINC hruns", "END SUB"});
    CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_priorities", k.name),
                            Ticks({{"TMR0IF"}, {"TMR1IF", true}}));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    qorsim::DataEeprom eeprom;
    b.sim->Attach(eeprom);
    eeprom.SetData(5, 0xA5);
    eeprom.SetData(6, 0x5A);
    eeprom.SetData(7, 0x3C);
    eeprom.SetWriteCycles(40);
    Cell c{chip, b};
    int wrong = 0;
    while (b.sim->Cycles() < 1500000) {
      if (!c.RunTo("check", 200000)) break;
      wrong += c.Var("mv") != 0xA5;
      c.sim().Step();
    }
    EXPECT_EQ(wrong, 0) << "main PEEK";
    ASSERT_GT(eeprom.Writes().size(), 20u);
    int misplaced = 0;
    for (const qorsim::DataEeprom::Write& w : eeprom.Writes()) misplaced += w.address != 16 + (w.value & 15);
    EXPECT_EQ(misplaced, 0) << "of " << eeprom.Writes().size() << " writes";
    EXPECT_EQ(eeprom.Refused(), 0);
    EXPECT_GT(c.Var("lruns", 2), 10u);
    EXPECT_GT(c.Var("hruns", 2), 10u);
    EXPECT_EQ(c.Var("lv"), 0x3Cu);
    EXPECT_EQ(c.Var("hv"), 0x5Au);
  }
}

// A text sent by table reads in the main program while handlers of both
// priorities read tables too: every character goes out right.
TEST(PrioritiesBreaker, ATextSentBesideTableReadsOfBothPrioritiesIsSentRight) {
  const Chip& chip = kChips[4];  // 18F452
  const Lines program = {"DIM num AS BYTE", "DIM l1 AS BYTE", "DIM l2 AS BYTE", "DIM l3 AS BYTE", "DIM h1 AS BYTE",
                         "DIM h2 AS BYTE", "DIM h3 AS BYTE", "DIM sent AS BYTE", "num = .139", "sent = .0", "top:",
                         "\tUSART SEND \"0123456789ABCDEFghijklmnopqrstuv\" & .13", "\tINC sent",
                         "\tIF sent < .5 THEN GOTO top", "done:", "GOTO done", "sub tmr1if", "\tTMR1H = .250",
                         "\tDECBCD num l1 l2 l3", "END SUB", "SUB T0IF", "\tDECBCD num h3 h2 h1", "END SUB"};
  CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_priorities", "usart_text"),
                          Ticks({{"TMR0IF"}, {"TMR1IF", true}},
                                [](ProjectModel& m) { WireUsart(m, "PORTC,7", "PORTC,6", 2); }));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  qorsim::HardwareUsart usart;
  b.sim->Attach(usart);
  Cell c{chip, b};
  ASSERT_TRUE(c.RunTo("done", 3000000));
  b.sim->RunUntilCycle(b.sim->Cycles() + 5000);
  std::string want;
  for (int k = 0; k < 5; ++k) want += "0123456789ABCDEFghijklmnopqrstuv\r";
  EXPECT_EQ(std::string(usart.Sent().begin(), usart.Sent().end()), want);
  EXPECT_EQ(c.Var("l1"), kOne);
  EXPECT_EQ(c.Var("l3"), kNine);
  EXPECT_EQ(c.Var("h3"), kOne);
  EXPECT_EQ(c.Var("h1"), kNine);
}

// ON TIMER's statement reads the EEPROM or a table while the main program
// does the same: the main program's values stay right on each class.
TEST(OnTimerSharesBreaker, OnTimersStatementBesideTheMainProgramsOwnReads) {
  struct Case {
    const char* statement;
    const char* main;
  };
  const Case cases[] = {{"PEEK .6, hv", "PEEK .5 v"},
                        {"DECBCD num h1 h2 h3", "DECBCD num a1 a2 a3"},
                        {"peek 0x06 hv", "DECBCD num a1 a2 a3"}};
  for (const Chip& chip : kChips)
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(chip.name) + ": " + k.statement + " / " + k.main);
      const Lines program = {"DIM v AS BYTE", "DIM hv AS BYTE", "DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE",
                             "DIM a3 AS BYTE", "DIM h1 AS BYTE", "DIM h2 AS BYTE", "DIM h3 AS BYTE", "num = .139",
                             std::string("ON TIMER 1 ") + k.statement, "TIMER ON", "top:", std::string("\t") + k.main,
                             "check:", "GOTO top"};
      const std::string folder = std::string(chip.name) + k.statement;
      CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_on_timer_shares", folder), nullptr);
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      qorsim::DataEeprom eeprom;
      b.sim->Attach(eeprom);
      eeprom.SetData(5, 0xA5);
      eeprom.SetData(6, 0x5A);
      Cell c{chip, b};
      const bool peek = std::string(k.main).starts_with("PEEK");
      int wrong = 0, passes = 0;
      for (; b.sim->Cycles() < 400000; ++passes) {
        if (!c.RunTo("check", 100000)) break;
        wrong += peek ? c.Var("v") != 0xA5
                      : c.Var("a1") != kOne || c.Var("a2") != kThree || c.Var("a3") != kNine;
        c.sim().Step();
      }
      EXPECT_GT(passes, 100);
      EXPECT_EQ(wrong, 0) << "of " << passes;
      if (std::string(k.statement).starts_with("DECBCD")) {
        EXPECT_EQ(c.Var("h1"), kOne);
        EXPECT_EQ(c.Var("h3"), kNine);
      } else {
        EXPECT_EQ(c.Var("hv"), 0x5Au);
      }
    }
}

// Products and quotients of BYTE and WORD variables on all three sides of
// the 18F452's two priorities, each checked where it is computed.
TEST(PrioritiesBreaker, ProductsOfVariablesOnEverySideStayRight) {
  const Chip& chip = kChips[4];  // 18F452
  for (const bool priorities : {true, false}) {
    SCOPED_TRACE(priorities ? "two priorities" : "one priority");
    const Lines program = {"DIM fa AS BYTE", "DIM fb AS BYTE", "DIM prod AS WORD", "DIM quot AS BYTE", "DIM wide AS WORD",
                           "DIM big AS LONG", "DIM la AS BYTE", "DIM lp AS WORD", "DIM lbad AS BYTE", "DIM ha AS BYTE",
                           "DIM hp AS WORD", "DIM hbad AS BYTE", "DIM bad AS WORD", "DIM runs AS WORD", "fa = .0",
                           "fb = .201", "wide = .300", "la = .0", "ha = .0", "lbad = .0", "hbad = .0", "bad = .0",
                           "runs = .0", "top:", "\tINC fa", "\tprod = fa * fb", "\tquot = prod / fb",
                           "\tIF quot <> fa THEN INC bad", "\tbig = wide * prod", "check:", "\tINC runs", "GOTO top",
                           "SUB TMR1IF", "\tTMR1H = .250", "\tINC la", "\tlp = la * la",
                           "\tIF lp < la THEN INC lbad", "END SUB", "SUB T0IF", "\tINC ha", "\thp = ha * .3",
                           "\thp = hp / .3", "\tIF hp <> ha THEN INC hbad", "END SUB"};
    CellBuild b = BuildCell(program, chip.name,
                            CellFolder("handler_claims_priorities", priorities ? "products_two" : "products_one"),
                            Ticks({{"TMR0IF"}, {"TMR1IF", priorities}}));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    Cell c{chip, b};
    int wrong = 0, passes = 0;
    for (; b.sim->Cycles() < 1500000; ++passes) {
      if (!c.RunTo("check", 100000)) break;
      const uint32_t prod = c.Var("fa") * 201;
      wrong += c.Var("prod", 2) != prod || c.Var("big", 3) != (prod * 300) % 0x1000000;
      c.sim().Step();
    }
    EXPECT_GT(passes, 50);
    EXPECT_EQ(wrong, 0) << "of " << passes;
    EXPECT_EQ(c.Var("bad", 2), 0u);
    EXPECT_EQ(c.Var("lbad"), 0u);
    EXPECT_EQ(c.Var("hbad"), 0u);
    EXPECT_GT(c.Var("la"), 0u);
    EXPECT_GT(c.Var("ha"), 0u);
  }
}

// The EEPROM and tables read in both handlers and not in the main program:
// the high routine gives the low handler its registers back.
TEST(PrioritiesBreaker, AHighHandlerGivesALowHandlersEepromAndTableBack) {
  const Chip& chip = kChips[4];  // 18F452
  const Lines program = {"DIM k AS BYTE", "DIM lv AS BYTE", "DIM lbad AS WORD", "DIM lreads AS WORD", "DIM hv AS BYTE",
                         "DIM num AS BYTE", "DIM l1 AS BYTE", "DIM l2 AS BYTE", "DIM l3 AS BYTE", "DIM h1 AS BYTE",
                         "DIM h2 AS BYTE", "DIM h3 AS BYTE", "num = .139", "lbad = .0", "lreads = .0", "idle:",
                         "GOTO idle", "Sub Tmr1If", "\tFOR k = .1 TO .40", "\t\tPEEK .5 lv",
                         "\t\tIF lv <> 0xA5 THEN INC lbad", "\t\tDECBCD num l1 l2 l3",
                         "\t\tIF l3 <> 0x6F THEN INC lbad", "\t\tINC lreads", "\tNEXT k", "END SUB", "SUB TMR0IF",
                         "\tPEEK .6 hv", "\tDECBCD num h3 h2 h1", "END SUB"};
  CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_priorities", "low_high_eeprom"),
                          Ticks({{"TMR0IF"}, {"TMR1IF", true}}, [](ProjectModel& m) { m.TimerSettings[0].Pre = 0; }));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  qorsim::DataEeprom eeprom;
  b.sim->Attach(eeprom);
  eeprom.SetData(5, 0xA5);
  eeprom.SetData(6, 0x5A);
  b.sim->RunUntilCycle(2000000);
  // Read outside the interrupt routine.
  while (!b.sim->Stack().empty()) b.sim->Step();
  EXPECT_GT(b.Value("lreads", 2), 500u);
  EXPECT_EQ(b.Value("lbad", 2), 0u) << "of " << b.Value("lreads", 2);
  EXPECT_EQ(b.Value("hv"), 0x5Au);
  EXPECT_EQ(b.Value("h1"), kNine);
}

// The port change at low priority, its SUB in lower case, beside a high
// timer-0 handler doing LONG arithmetic: every change counted.
TEST(PrioritiesBreaker, ALowPortChangeHandlerCountsEveryChange) {
  const Chip& chip = kChips[4];  // 18F452
  const Lines program = {"DIM changes AS WORD", "DIM seen AS BYTE", "DIM mn AS LONG", "DIM mq AS LONG",
                         "DIM hn AS LONG", "DIM hq AS LONG", "DIM hbad AS BYTE", "changes = .0", "mn = .0", "hn = .0",
                         "hbad = .0", "top:", "\tmn = mn + .1", "\tmq = mn * .7", "\tmq = mq / .7", "check:",
                         "GOTO top", "sub rbif ' RB4 to RB7", "\tINC changes", "\tseen = PORTB", "END SUB",
                         "SUB T0IF", "\thn = hn + .1", "\thq = hn * .3", "\thq = hq / .3",
                         "\tIF hq <> hn THEN INC hbad", "END SUB"};
  CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_priorities", "port_change_low"),
                          Ticks({{"TMR0IF"}, {"RBIF", true}}, [](ProjectModel& m) { m.PinDirection[1][4] = 1; }));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  b.sim->Pins().SetInput("RB4", false);
  Cell c{chip, b};
  ASSERT_TRUE(c.RunTo("check"));
  const uint64_t t = b.sim->Cycles() + 500;
  std::vector<std::pair<uint64_t, bool>> steps = {{0, false}};
  for (int p = 0; p < 30; ++p) steps.insert(steps.end(), {{t + 10000 * p, true}, {t + 10000 * p + 5000, false}});
  qorsim::PinWaveform wave("RB4", steps);
  b.sim->Attach(wave);
  int wrong = 0;
  while (b.sim->Cycles() < t + 10000 * 30 + 5000) {
    c.sim().Step();
    if (!c.RunTo("check", 100000)) break;
    wrong += c.Var("mq", 3) != c.Var("mn", 3);
  }
  EXPECT_EQ(c.Var("changes", 2), 60u);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(c.Var("hbad"), 0u);
}

// INT0 has no priority bit and always enters the high vector: marked low
// in a settings file (the Interrupt window clears the mark), its SUB is the
// high routine's, alone or beside a handler that is low.
TEST(PrioritiesBreaker, IntZeroMarkedLowInASettingsFileIsServed) {
  const Chip& chip = kChips[4];  // 18F452
  struct Case {
    const char* name;
    std::vector<Tick> ticks;
    Lines subs;
  };
  const Case cases[] = {
      {"alone", {{"INT0IF", true}}, {}},
      {"beside_a_low_timer", {{"INT0IF", true}, {"TMR1IF", true}}, {"SUB TMR1IF", "	INC lows", "END SUB"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Lines program = {"DIM edges AS BYTE", "DIM lows AS BYTE", "DIM passes AS WORD", "edges = .0", "lows = .0",
                     "passes = .0", "top:", "	INC passes", "check:", "GOTO top", "SUB INT0IF", "	INC edges",
                     "END SUB"};
    program.insert(program.end(), k.subs.begin(), k.subs.end());
    CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_priorities", std::string("int0_") + k.name),
                            Ticks(k.ticks, [](ProjectModel& m) { m.PinDirection[1][0] = 1; }));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    b.sim->Pins().SetInput("RB0", false);
    Cell c{chip, b};
    ASSERT_TRUE(c.RunTo("check"));
    const uint64_t t = b.sim->Cycles() + 500;
    std::vector<std::pair<uint64_t, bool>> steps = {{0, false}};
    for (int p = 0; p < 20; ++p) steps.insert(steps.end(), {{t + 5000 * p, true}, {t + 5000 * p + 2500, false}});
    qorsim::PinWaveform wave("RB0", steps);
    b.sim->Attach(wave);
    b.sim->RunUntilCycle(t + 5000 * 20);
    // The main program goes on after the last edge.
    ASSERT_TRUE(c.RunTo("check", 20000));
    const uint32_t passes = c.Var("passes", 2);
    c.sim().Step();
    ASSERT_TRUE(c.RunTo("check", 20000));
    EXPECT_NE(c.Var("passes", 2), passes);
    EXPECT_EQ(c.Var("edges"), 20u) << "rising edges served";
    if (!k.subs.empty()) EXPECT_GT(c.Var("lows"), 0u) << "the low handler";
  }
}

// INT0 marked low in a settings file beside the COUNT counters, whose
// port-change handler the compiler adds: every INT0 edge and every counted
// edge is served, with priorities on or not.
TEST(PrioritiesBreaker, IntZeroMarkedLowBesideCount) {
  const Chip& chip = kChips[4];  // 18F452
  struct Case {
    const char* name;
    std::vector<Tick> ticks;
    Lines subs;
  };
  const Case cases[] = {
      {"alone", {{"INT0IF", true}}, {}},
      {"beside_a_low_timer", {{"INT0IF", true}, {"TMR1IF", true}}, {"SUB TMR1IF", "	INC lows", "END SUB"}},
      {"beside_a_high_timer", {{"INT0IF", true}, {"TMR1IF"}}, {"SUB TMR1IF", "	INC lows", "END SUB"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Lines program = {"DIM edges AS BYTE", "DIM lows AS BYTE", "DIM passes AS WORD", "edges = .0", "lows = .0",
                     "passes = .0", "COUNT 1 RESET", "COUNT 1 ON", "top:", "	INC passes", "check:", "GOTO top",
                     "SUB INT0IF", "	INC edges", "END SUB"};
    program.insert(program.end(), k.subs.begin(), k.subs.end());
    CellBuild b = BuildCell(program, chip.name,
                            CellFolder("handler_claims_priorities", std::string("int0_count_") + k.name),
                            Ticks(k.ticks, [](ProjectModel& m) {
                              m.PinDirection[1][0] = 1;
                              m.PinDirection[1][5] = 1;
                              m.CounterSettings[1] = {1, 0, 1};
                            }));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    b.sim->Pins().SetInput("RB0", false);
    b.sim->Pins().SetInput("RB5", false);
    Cell c{chip, b};
    ASSERT_TRUE(c.RunTo("check"));
    const uint64_t t = b.sim->Cycles() + 500;
    std::vector<std::pair<uint64_t, bool>> steps = {{0, false}};
    for (int p = 0; p < 20; ++p) steps.insert(steps.end(), {{t + 5000 * p, true}, {t + 5000 * p + 2500, false}});
    qorsim::PinWaveform wave("RB0", steps);
    b.sim->Attach(wave);
    // Counted edges at another period, now and then at the same cycle.
    std::vector<std::pair<uint64_t, bool>> counted = {{0, false}};
    for (int p = 0; p < 25; ++p) counted.insert(counted.end(), {{t + 4000 * p, true}, {t + 4000 * p + 2000, false}});
    qorsim::PinWaveform pulses("RB5", counted);
    b.sim->Attach(pulses);
    b.sim->RunUntilCycle(t + 5000 * 20 + 1000);
    ASSERT_TRUE(c.RunTo("check", 20000));
    const uint32_t passes = c.Var("passes", 2);
    c.sim().Step();
    ASSERT_TRUE(c.RunTo("check", 20000));
    EXPECT_NE(c.Var("passes", 2), passes) << "the main program stopped";
    EXPECT_EQ(c.Var("edges"), 20u) << "INT0 edges served";
    EXPECT_EQ(b.Value("COUNT1"), 25u) << "edges counted";
    if (!k.subs.empty()) EXPECT_GT(c.Var("lows"), 0u) << "the timer handler";
  }
}

// ---- The program enables a SUB itself

// Builds `lines`, then `statement` in a loop beside the unticked `sub`, on a
// chip, the USART wired where a line uses it. When the program may enable the
// SUB's interrupt, the statement and the SUB are one error 77; else it builds.
void CheckSubBeside(const char* chip, const Lines& lines, const std::string& statement, const std::string& sub,
                    bool enables, const std::string& folder) {
  Lines program = {"DIM x AS BYTE", "DIM ch AS BYTE", "x = .0"};
  program.insert(program.end(), lines.begin(), lines.end());
  const long at = static_cast<long>(program.size()) + 1;
  program.insert(program.end(), {"top:", statement, "GOTO top", sub, "INC x", "END SUB"});
  bool usart = false;
  for (const std::string& line : program) usart = usart || line.starts_with("USART");
  const bool b628 = std::string(chip) == "16F628A";
  const CellBuild b = BuildCell(program, chip, CellFolder("handler_claims_enables", folder), [&](ProjectModel& m) {
    if (usart) WireUsart(m, b628 ? "PORTB,1" : "PORTC,7", b628 ? "PORTB,2" : "PORTC,6", b628 ? 1 : 2);
  });
  if (enables) {
    EXPECT_EQ(b.errors, 1) << Dump(b);
    EXPECT_EQ(RefusalFault(b, {at, at + 2}, 77), "") << Dump(b);
  } else {
    EXPECT_FALSE(b.Refused()) << Dump(b);
  }
}

// SLEEP beside a SUB of timer 0 that is not ticked, with a line that may set
// its enable bit (refused: SLEEP and the SUB, one error 77) or one that
// cannot (built).
TEST(EnableSearchBreaker, SleepBesideAnUntickedTimerSubTheProgramEnables) {
  struct Case {
    const char* chip;
    std::string line;
    bool enables;
  };
  const std::vector<Case> cases = {
      {"16F877A", "T0IE = .1", true},
      {"16F877A", "t0ie = .1", true},
      {"16F877A", "TMR0IE = 0x1", true},
      {"16F877A", "T0IE = b'1' ' on", true},
      {"16F877A", "INTCON = 0xA0", true},
      {"16F877A", "intcon = b'10100000'", true},
      {"16F877A", "IF x = .0 THEN T0IE = .1", true},
      {"16F877A", "IF x = .0 THEN INTCON = .160", true},
      {"16F877A", "ASM bsf INTCON,5", true},
      {"16F877A", "ASM bsf INTCON, T0IE", true},
      {"16F877A", "asm\tbsf\tintcon,5", true},
      {"16F877A", "ASM bsf INTCON,.5", true},
      {"16F877A", "ASM bsf INTCON,0x05", true},
      {"16F877A", "ASM bsf INTCON,b'101'", true},
      {"16F877A", "ASM bsf INTCON,D'5'", true},
      {"16F877A", "ASM movwf INTCON", true},
      {"18F452", "ASM bsf INTCON,TMR0IE,0", true},
      {"18F452", "TMR0IE = .1", true},
      {"18F452", "T0IE = .1", true},
      {"12F675", "ASM bsf INTCON,T0IE", true},
      {"12F675", "t0ie = .1", true},
      {"16F628A", "intcon = 0x20", true},
      // A labelled ASM line is assembled with its label.
      {"16F877A", "ASM lbl: bsf INTCON,5", true},
      {"16F877A", "ASM lbl bsf INTCON,5", true},
      {"16F84A", "ASM on:\tbsf\tINTCON,T0IE", true},
      {"12F675", "ASM on: movwf INTCON", true},
      {"18F452", "ASM on: bsf INTCON,TMR0IE,ACCESS", true},
      // The assembler ends a label at its colon, a blank after it or not.
      {"16F877A", "ASM on:bsf INTCON,5", true},
      // Lines that set no enable bit of timer 0.
      {"16F877A", "GIE = .1", false},
      {"16F877A", "ASM bsf INTCON,7", false},
      {"16F877A", "ASM bsf INTCON,GIE", false},
      {"16F877A", "T0IF = .0", false},
      {"16F877A", "' T0IE = .1", false},
      {"16F877A", "x = .1 ' T0IE = .1", false},
      {"16F877A", "x = .1 'T0IE", false},
      {"16F877A", "\t' INTCON = 0xA0", false},
      {"16F877A", "IF x = .9 THEN x = .1 ' then T0IE = .1", false},
      {"16F877A", "USART SEND \"T0IE = .1\" & .13", false},
      {"16F877A", "USART SEND \"INTCON = 0xA0, bsf INTCON,5\"", false},
      {"16F877A", "ASM bsf INTCON,7 ' not T0IE", false},
      {"18F452", "ASM btg INTCON,7", false},
      // An ASM statement after THEN is assembled as on a line of its own.
      {"16F877A", "IF x = .0 THEN ASM bcf INTCON,5", false},
      {"16F877A", "IF x = .0 THEN ASM btfsc INTCON,5", false},
      {"16F628A", "IF x = .0 THEN ASM bsf INTCON,5", true},
      {"16F877A", "if x = .0 then asm lbl:bsf intcon,5", true},
      {"16F877A", "IF x = .0 THEN ASM lbl: bcf INTCON,5", false},
      {"16F877A", "IF x = .0 THEN ASM movwf INTCON", true},
      {"16F877A", "IF x = .0 THEN ASM movwf x", false},
      {"16F877A", "IF x = .0 THEN ASM clrf INTCON", false},
      {"16F877A", "IF x = .0 THEN ASM bsf 0x0B,5", true},
      // The register's name as a literal loads no pointer.
      {"16F877A", "IF x = .0 THEN ASM movlw INTCON", false},
      {"16F877A", "IF x = .0 THEN ASM nop ; bsf INTCON,5", false},
      {"18F452", "IF x = .0 THEN ASM btg INTCON,TMR0IE", true},
      {"18F452", "IF x = .0 THEN ASM btg INTCON,7", false},
      // A BASIC statement after THEN.
      {"16F877A", "IF x = .0 THEN TOGGLE T0IE", true},
      {"16F877A", "IF x = .0 THEN intcon = b'00100000'", true},
      {"16F877A", "IF x = .0 THEN T0IE = .0", false},
      {"16F877A", "IF x = .0 THEN INTCON = .128", false},
      // A label ended by its colon; a colon in a character constant ends none.
      {"16F877A", "ASM movlw ':'", false},
      {"16F877A", "ASM lbl:bcf INTCON,5", false},
      {"16F877A", "ASM bsf INTCON,5 ; ':'", true},
      // An ASM statement after a BASIC label is passed over, with a message:
      // nothing of it is assembled.
      {"16F877A", "lbl2: ASM bcf INTCON,5", false},
      {"16F877A", "lbl2: ASM bsf INTCON,5", false},
      {"16F877A", "lbl2: T0IE = .1", true},
      {"16F877A", "\tlbl2:T0IE = .1", true},
      {"16F877A", "lbl2: IF x = .0 THEN T0IE = .1", false},
      {"16F877A", "lbl2: lbl3: T0IE = .1", false},
      {"16F877A", "lbl2: ' T0IE = .1", false},
      {"16F877A", "lbl2: ; T0IE = .1", false},
      {"16F877A", "lbl2:\tT0IE = .1", true},
      {"16F877A", "LBL2: if x = .0 then T0IE = .1", false},
      {"16F877A", "lbl2: toggle t0ie", false},
      {"16F877A", "lbl2: Intcon = b'00100000'", true},
      {"16F877A", "lbl2: INTCON = 0x80", false},
      {"16F877A", "lbl2: x = ':' ' T0IE = .1", false},
      // ':' is 0x3A, with bit 5 set; 'A' is 0x41.
      {"16F877A", "lbl2: INTCON = ':'", true},
      {"16F877A", "lbl2: INTCON = 'A'", false},
      {"16F877A", "IF x = ':' THEN T0IE = .1", true},
      {"16F877A", "5: T0IE = .1", true},
      {"16F877A", "Sleep: T0IE = .1", true},
      // A label named as the bit or its register names neither.
      {"16F877A", "T0IE:", false},
      {"16F877A", "T0IE: x = .1", false},
      {"16F877A", "intcon: x = 0x20", false},
      // A label of the longest name, and one after a label.
      {"16F877A", std::string(80, 'a') + ": T0IE = .1", true},
      {"16F877A", "lbl2: " + std::string(80, 'a') + ": T0IE = .1", false},
      // ASM writes of the program's own variable.
      {"16F877A", "ASM movwf x", false},
      {"16F628A", "ASM movwf x", false},
      {"16F84A", "ASM incf x,f", false},
      {"12F675", "ASM bsf x,5", false},
      {"18F452", "ASM clrf x", false},
      // A clear of the whole register.
      {"18F452", "ASM clrf INTCON", false},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.chip) + ": " + k.line);
    CheckSubBeside(k.chip, {k.line}, "SLEEP 200", "SUB " + Timer0Flag(k.chip), k.enables,
                   "sleep_" + std::to_string(n++));
  }
}

// The ASM page shows registers written by their address (bsf 3,5, movwf
// 0x83). INTCON or PIE1 written so enables the SUB's interrupt as surely as
// by name, yet the SUB claims nothing and SLEEP or USART RECEIVE beside it
// builds, where ASM bsf INTCON,5 is refused.
TEST(EnableSearchBreaker, AnEnableBitSetByTheRegistersAddressIsFoundToo) {
  struct Case {
    const char* chip;
    Lines lines;
    const char* statement;
  };
  const std::vector<Case> cases = {
      {"16F877A", {"ASM bsf 0x0B,5"}, "SLEEP 200"},
      {"16F84A", {"ASM bsf 0x0B,5"}, "SLEEP 200"},
      {"18F452", {"ASM bsf 0xFF2,5"}, "SLEEP 200"},
      {"16F877A", {"ASM bsf 0x8C,5"}, "USART RECEIVE x"},
      {"18F452", {"ASM bsf 0xF9D,5"}, "USART RECEIVE x"},
      // The bank-less address in the bank selected before it.
      {"16F877A", {"ASM banksel PIE1", "ASM bsf 0x0C,5"}, "USART RECEIVE x"},
      {"16F628A", {"ASM banksel PIE1", "ASM bsf 0x0C,5"}, "USART RECEIVE x"},
      {"16F877A", {"ASM bsf STATUS,RP0", "ASM bsf 0x0C,5", "ASM bcf STATUS,RP0"}, "USART RECEIVE x"},
      {"16F628A", {"ASM bsf STATUS,RP0", "ASM bsf 0x0C,5", "ASM bcf STATUS,RP0"}, "USART RECEIVE x"},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.chip) + ": " + k.lines.back());
    const bool receive = std::string(k.statement).starts_with("USART");
    CheckSubBeside(k.chip, k.lines, k.statement, receive ? "SUB RCIF" : "SUB " + Timer0Flag(k.chip), true,
                   "address_" + std::to_string(n++));
  }
}

// The enable bit set through the indirect register, its register's address
// loaded into the file pointer first: the interrupt is enabled as surely as
// by name, so SLEEP or USART RECEIVE beside the SUB is refused.
TEST(EnableSearchBreaker, AnEnableBitSetThroughTheFilePointerIsFoundToo) {
  struct Case {
    const char* chip;
    Lines lines;
    const char* statement;
  };
  const std::vector<Case> cases = {
      {"16F877A", {"ASM movlw INTCON", "ASM movwf FSR", "ASM bsf INDF,5"}, "SLEEP 200"},
      {"18F452", {"ASM lfsr 0,INTCON", "ASM bsf INDF0,5"}, "SLEEP 200"},
      {"16F877A", {"ASM movlw PIE1", "ASM movwf FSR", "ASM bsf INDF,5"}, "USART RECEIVE x"},
      // The pointer loaded by number.
      {"16F84A", {"ASM movlw 0x0B", "ASM movwf FSR", "ASM bsf INDF,5"}, "SLEEP 200"},
      {"16F628A", {"ASM movlw 0x0B", "ASM movwf FSR", "ASM bsf INDF,5"}, "SLEEP 200"},
      {"12F675", {"ASM movlw 0x0B", "ASM movwf FSR", "ASM bsf INDF,5"}, "SLEEP 200"},
      {"16F877A", {"ASM movlw 0x0B", "ASM movwf FSR", "ASM bsf INDF,5"}, "SLEEP 200"},
      {"16F877A", {"ASM movlw 0x8C", "ASM movwf FSR", "ASM bsf INDF,5"}, "USART RECEIVE x"},
      {"18F452", {"ASM lfsr 0,0xFF2", "ASM bsf INDF0,5"}, "SLEEP 200"},
      {"18F452", {"ASM movlw 0xF2", "ASM movwf FSR1L", "ASM movlw 0x0F", "ASM movwf FSR1H", "ASM bsf INDF1,5"},
       "SLEEP 200"},
      // A mirror's address loaded, the bit set after a label; the pointer
      // moved by a read through POSTINC0.
      {"16F84A", {"ASM movlw 0x8B", "ASM movwf FSR", "here:", "ASM bsf INDF,5"}, "SLEEP 200"},
      {"16F877A", {"ASM movlw 0x8B", "ASM movwf FSR", "here:", "ASM bsf INDF,5"}, "SLEEP 200"},
      {"18F452", {"ASM lfsr 0,0xFF1", "ASM movf POSTINC0,w", "ASM bsf INDF0,5"}, "SLEEP 200"},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.chip) + ": " + k.lines.front() + " / " + k.statement);
    const bool receive = std::string(k.statement).starts_with("USART");
    CheckSubBeside(k.chip, k.lines, k.statement, receive ? "SUB RCIF" : "SUB " + Timer0Flag(k.chip), true,
                   "pointer_" + std::to_string(n++));
  }
}

// Lines that read the enable bit or its register, or clear the bit, set
// nothing: the SUB never runs and SLEEP beside it builds.
TEST(EnableSearchBreaker, AReadOrAClearOfTheEnableBitEnablesNothing) {
  const std::vector<Lines> cases = {{"IF T0IE = .1 THEN x = .2"},
                                    {"x = INTCON"},
                                    {"T0IE = .0"},
                                    {"ASM bcf INTCON,5"},
                                    {"ASM btfsc INTCON,T0IE"},
                                    {"ASM clrf INTCON"},
                                    {"DIM g AS INTCON 7", "IF g = .1 THEN x = .3"},
                                    {"USART SEND INTCON"},
                                    {"ASM movlw 0x0B", "ASM movwf x"}};
  int n = 0;
  for (const Lines& lines : cases) {
    SCOPED_TRACE(lines.front());
    CheckSubBeside("16F877A", lines, "SLEEP 200", "SUB T0IF", false, "read_" + std::to_string(n++));
  }
}

// A jump to a label named as the enable bit or its register sets nothing:
// SLEEP beside the SUB builds on each class, and the jumps land.
TEST(EnableSearchBreaker, AJumpToALabelNamedAsTheEnableBitEnablesNothing) {
  struct Case {
    Lines lines;
    uint32_t x;  // x at check
  };
  const std::vector<Case> cases = {
      {{"GOTO T0IE", "x = .9", "T0IE:"}, 0},
      {{"IF x = .0 THEN GOTO t0ie", "x = .9", "t0ie: x = .5"}, 5},
      {{"Call INTCON", "GOTO check", "INTCON: x = .3", "RETURN"}, 3},
  };
  for (const Chip& chip : kChips)
    for (std::size_t n = 0; n < cases.size(); ++n) {
      const Case& k = cases[n];
      SCOPED_TRACE(std::string(chip.name) + ": " + k.lines.front());
      Lines program = {"DIM x AS BYTE", "x = .0"};
      program.insert(program.end(), k.lines.begin(), k.lines.end());
      program.insert(program.end(), {"check:", "SLEEP 20", "GOTO check", "SUB " + Timer0Flag(chip.name), "INC x",
                                     "END SUB"});
      CellBuild b = BuildCell(program, chip.name,
                              CellFolder("handler_claims_enables", std::string(chip.name) + "_jump_" +
                                                                       std::to_string(n)),
                              nullptr);
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      Cell c{chip, b};
      ASSERT_TRUE(c.RunTo("check"));
      EXPECT_EQ(c.Var("x"), k.x);
      // The SUB never runs.
      b.sim->RunUntilCycle(b.sim->Cycles() + 100000);
      EXPECT_EQ(c.Var("x"), k.x);
    }
}

// An ASM line of a bit instruction without its bit, or with a blank for its
// comma, beside a SUB whose enable bit the search looks for: the compile
// runs to its totals and leaves the mistake to the assembler.
TEST(EnableSearchBreaker, ABitInstructionWithoutItsBitDoesNotStopTheCompile) {
  struct Case {
    const char* chip;
    std::string line;
    const char* sub;
  };
  const std::vector<Case> cases = {
      {"16F877A", "ASM bsf INTCON", "SUB T0IF"},   {"16F84A", "ASM bsf 0x0B", "SUB T0IF"},
      {"12F675", "ASM bsf INTCON 5", "SUB T0IF"},  {"18F452", "ASM bsf INTCON", "SUB TMR0IF"},
      {"16F877A", "ASM bsf PIE1", "SUB RCIF"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.chip) + ": " + k.line);
    const Lines program = {"DIM x AS BYTE", k.line, "top:", "SLEEP 200", "GOTO top", k.sub, "INC x", "END SUB"};
    veldrano::compiler::testing::CompileFixture f(program, -1, k.chip);
    const veldrano::compiler::CompileResult result = veldrano::compiler::CompileProject(*f.compiler);
    EXPECT_EQ(result.outcome, veldrano::compiler::CompileOutcome::Completed)
        << ::testing::PrintToString(f.diagnostics.lines);
  }
}

// The forms the reader follows to the enable bit, on the five classes: an
// operand written as an expression (LOW, &, brackets, HIGH and LOW into
// FSR0H and FSR0L), a label between the pointer's load and the bit set,
// incf on the pointer, PLUSW with W known, the 18 series' bank register
// set by movlb, the program's own macro with a parameter. Each finds the
// SUB enabled: one error 77. A write the reader cannot place (the pointer
// from a variable, PLUSW with W not known, a banked address with BSR not
// known) may enable every SUB: one error 77, which names that line. A clear
// there, or a pointer loaded with a variable's address, enables nothing.
TEST(EnableSearchBreaker, EveryFormOfTheEnableIsFoundAndAnUnplacedWriteIsNamed) {
  struct Case {
    std::set<std::string> chips;
    Lines lines;  // R stands for the enable bit's register
    int unplaced = -1;  // the line the reader cannot place, in `lines`
    bool enables = true;
  };
  const std::set<std::string> mid = {"16F84A", "16F628A", "12F675", "16F877A"};
  const std::set<std::string> wide = {"18F452"};
  const std::vector<Case> cases = {
      {mid, {"ASM movlw LOW R", "ASM movwf FSR", "ASM bsf INDF,5"}},
      {mid, {"ASM movlw R & 0xFF", "ASM movwf FSR", "ASM bsf INDF,5"}},
      {mid, {"ASM movlw (R)", "ASM movwf FSR", "ASM bsf INDF,5"}},
      {mid, {"ASM movlw R", "ASM movwf FSR", "ASM there:", "ASM bsf INDF,5"}},
      {mid, {"ASM movlw R-1", "ASM movwf FSR", "ASM incf FSR,f", "ASM bsf INDF,5"}},
      {mid, {"ASM movlw x", "ASM movwf FSR", "ASM bsf INDF,5"}, -1, false},
      {mid, {"ASM movf ch,w", "ASM movwf FSR", "ASM bcf INDF,5"}, -1, false},
      {mid, {"ASM movf ch,w", "ASM movwf FSR", "ASM bsf INDF,5"}, 2},
      {wide, {"ASM movlw LOW R", "ASM movwf FSR0L", "ASM movlw HIGH R", "ASM movwf FSR0H", "ASM bsf INDF0,5"}},
      {wide, {"ASM lfsr 0,R", "ASM there:", "ASM bsf INDF0,5"}},
      {wide, {"ASM lfsr 0,R-1", "ASM movlw 1", "ASM bsf PLUSW0,5"}},
      {wide, {"ASM movlb HIGH R", "ASM bsf LOW R,5,1"}},
      {wide, {"ASM lfsr 0,x", "ASM movf ch,w", "ASM bsf PLUSW0,5"}, 2},
      {wide, {"ASM bsf LOW R,5,1"}, 0},
      {wide, {"ASM movf ch,w", "ASM movwf FSR0L", "ASM bcf INDF0,5"}, -1, false},
      {{"16F84A", "16F628A", "12F675", "16F877A", "18F452"}, {"ASM seton MACRO reg", "ASM bsf reg,5", "ASM ENDM", "ASM seton R"}},
      // The bank's offset of the register in the bank selected before it.
      {mid, {"ASM banksel R", "ASM bsf R & 0x7F,5", "ASM bcf STATUS,RP0"}},
      // The macro's lines after an EXITM its condition passes over; an IF
      // the reader cannot decide leaves the call unknown.
      {{"16F84A", "16F628A", "12F675", "16F877A", "18F452"},
       {"ASM en MACRO reg, b", "ASM IF b > 7", "ASM EXITM", "ASM ENDIF", "ASM bsf reg,b", "ASM ENDM", "ASM en R, 5"}},
      {{"16F84A", "16F628A", "12F675", "16F877A", "18F452"},
       {"ASM en MACRO reg", "ASM IF $ > 0", "ASM bsf reg,5", "ASM ENDIF", "ASM ENDM", "ASM en R"}, 5},
  };
  int n = 0;
  for (const Case& k : cases)
    for (const Chip& chip : kChips) {
      if (!k.chips.contains(chip.name)) continue;
      const bool usart = !Is(chip, {"16F84A", "12F675"});
      const std::string reg = usart ? "PIE1" : "INTCON";
      Lines lines;
      for (std::string line : k.lines) {
        for (std::size_t at = line.find('R'); at != std::string::npos; at = line.find('R', at + 1)) {
          const bool word = (at == 0 || !std::isalnum(static_cast<unsigned char>(line[at - 1]))) &&
                            (at + 1 >= line.size() || !std::isalnum(static_cast<unsigned char>(line[at + 1])));
          if (word) line.replace(at, 1, reg);
        }
        lines.push_back(line);
      }
      SCOPED_TRACE(std::string(chip.name) + ": " + lines.back());
      const std::string sub = usart ? "SUB RCIF" : "SUB " + Timer0Flag(chip.name);
      const std::string statement = usart ? "USART RECEIVE ch" : "SLEEP 200";
      CheckSubBeside(chip.name, lines, statement, sub, k.enables, "forms_" + std::to_string(n++));
      if (k.unplaced < 0) continue;
      // The one 77 names the line the reader could not place.
      Lines program = {"DIM x AS BYTE", "DIM ch AS BYTE", "x = .0"};
      program.insert(program.end(), lines.begin(), lines.end());
      program.insert(program.end(), {"top:", statement, "GOTO top", sub, "INC x", "END SUB"});
      const bool b628 = std::string(chip.name) == "16F628A";
      const CellBuild b = BuildCell(program, chip.name, CellFolder("handler_claims_enables", "named_" + std::to_string(n)),
                                    [&](ProjectModel& m) {
                                      if (usart)
                                        WireUsart(m, b628 ? "PORTB,1" : "PORTC,7", b628 ? "PORTB,2" : "PORTC,6",
                                                  b628 ? 1 : 2);
                                    });
      const std::string cause = "(line " + std::to_string(3 + k.unplaced) + " may enable " + sub + ": " +
                                lines[static_cast<std::size_t>(k.unplaced)] + ")";
      int named = 0;
      for (const std::string& d : b.diagnostics) named += d.find(cause) != std::string::npos;
      EXPECT_EQ(named, 1) << cause << "\n" << Dump(b);
    }
}

// USART RECEIVE beside a SUB RCIF that is not ticked: the same search for
// the receive interrupt's enable bit.
TEST(EnableSearchBreaker, ReceiveBesideAnUntickedReceiveSubTheProgramEnables) {
  struct Case {
    const char* chip;
    std::string line;
    bool enables;
  };
  const std::vector<Case> cases = {
      {"16F877A", "RCIE = .1", true},
      {"16F877A", "rcie = .1", true},
      {"16F877A", "PIE1 = 0x20", true},
      {"16F877A", "ASM bsf PIE1,RCIE", true},
      {"16F877A", "ASM bsf PIE1,5", true},
      {"16F628A", "RCIE = .1", true},
      {"16F877A", "ASM bsf PIE1,1", false},
      {"16F877A", "TXIE = .1", false},
      {"16F877A", "' RCIE = .1", false},
      {"16F877A", "ASM on: bsf PIE1,RCIE", true},
      {"16F877A", "ASM movwf ch", false},
      {"16F877A", "ASM clrf PIE1", false},
      {"16F877A", "rx:\trcie = .1", true},
      {"16F877A", "rcie: x = .1", false},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.chip) + ": " + k.line);
    CheckSubBeside(k.chip, {k.line}, "USART RECEIVE ch", "SUB RCIF", k.enables, "receive_" + std::to_string(n++));
  }
}

// READ and GP2IN wait for the end of their conversion by ADIF: beside a SUB
// ADIF that runs (ticked, or enabled by the program) they are one error 77
// with it, since its handler would clear the flag first; beside one that
// never runs they build.
TEST(EnableSearchBreaker, AConversionBesideAConversionSubThatRuns) {
  struct Case {
    const char* chip;
    Lines lines;
    bool runs;
  };
  const std::vector<Case> cases = {
      {"16F877A", {"ADIE = .1"}, true},        {"16F877A", {}, false},
      {"16F877A", {"ASM bsf PIE1,6"}, true},   {"16F877A", {"IF ADIE = .1 THEN x = .1"}, false},
      {"12F675", {"ADIE = .1"}, true},         {"12F675", {}, false},
      {"18F452", {"ASM bsf 0xF9D,6"}, true},   {"18F452", {}, false},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.chip) + ": " + (k.lines.empty() ? "" : k.lines.front()));
    Lines program = {"DIM x AS BYTE", "DIM v AS WORD", "x = .0"};
    program.insert(program.end(), k.lines.begin(), k.lines.end());
    const long at = static_cast<long>(program.size()) + 1;
    program.insert(program.end(), {"top:", "READ 0, v", "GOTO top", "SUB ADIF", "INC x", "END SUB"});
    const CellBuild b = BuildCell(program, k.chip, CellFolder("handler_claims_enables", "adif_" + std::to_string(n++)),
                                  [](ProjectModel& m) {
                                    m.PinoutSettings.Adfm = 1;
                                    m.PinoutSettings.AppAnsel = "0000000000000011";
                                    m.PinoutSettings.IndOLDopt = 0b0100;
                                    m.PinDirection[0][0] = 1;
                                  });
    if (k.runs) {
      EXPECT_EQ(b.errors, 1) << Dump(b);
      EXPECT_EQ(RefusalFault(b, {at, at + 2}, 77), "") << Dump(b);
    } else {
      EXPECT_FALSE(b.Refused()) << Dump(b);
    }
  }
}

// ---- ON TIMER beside the statements that use timer 0

TEST(OnTimerOwnersBreaker, ASleepBesideOnTimerIsOneErrorOnEachClass) {
  struct Case {
    const char* name;
    Lines program;
    std::set<long> at;  // where the one 77 may be
  };
  const std::vector<Case> cases = {
      {"sleep_below", {"DIM t AS BYTE", "ON TIMER 5 INC t", "TIMER ON", "top:", "SLEEP 100", "GOTO top"}, {4}},
      {"lower_case_tabs_comments",
       {"DIM t AS BYTE", "on\ttimer\t5\tinc t ' tick", "timer on", "top:", "\tsleep 0x64 ' wait", "goto top"},
       {4}},
      {"two_sleeps",
       {"DIM t AS BYTE", "ON TIMER 5 INC t", "TIMER ON", "top:", "SLEEP .100", "SLEEP b'1100100'", "GOTO top"},
       {4, 5}},
      {"after_then",
       {"DIM t AS BYTE", "ON TIMER 5 INC t", "TIMER ON", "top:", "IF t > .3 THEN SLEEP 100", "GOTO top"},
       {4}},
      {"as_its_statement", {"DIM t AS BYTE", "ON TIMER 5 SLEEP 10", "TIMER ON", "top:", "GOTO top"}, {1}},
      {"after_then_of_on_timer", {"DIM t AS BYTE", "IF t = .0 THEN ON TIMER 5 INC t", "TIMER ON", "top:", "SLEEP 100",
                                  "GOTO top"}, {1, 4}},
      {"in_a_subroutine",
       {"DIM t AS BYTE", "ON TIMER 5 INC t", "TIMER ON", "top:", "CALL nap", "GOTO top", "nap:", "SLEEP 100",
        "RETURN"},
       {7}},
  };
  for (const Chip& chip : kChips)
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(chip.name) + " " + k.name);
      const CellBuild b = BuildCell(k.program, chip.name,
                                    CellFolder("handler_claims_on_timer", std::string(chip.name) + k.name), nullptr);
      EXPECT_EQ(b.errors, 1) << Dump(b);
      EXPECT_EQ(RefusalFault(b, k.at, 77), "") << Dump(b);
      // The refused SLEEP lines write nothing but their line as a comment.
      veldrano::compiler::testing::CompileFixture f(k.program, -1, chip.name);
      veldrano::compiler::CompileProject(*f.compiler);
      std::set<long> sleeps;
      for (std::size_t i = 0; i < k.program.size(); ++i)
        if (vb::UCase(k.program[i]).find("SLEEP") != std::string::npos &&
            vb::UCase(k.program[i]).find("ON TIMER") == std::string::npos && k.at.contains(static_cast<long>(i)))
          sleeps.insert(static_cast<long>(i));
      const std::vector<std::string> written = f.compiler->io.asmText.CopyAll();
      for (std::size_t n = 0; n < written.size(); ++n) {
        if (written[n].starts_with(";")) continue;
        EXPECT_FALSE(sleeps.contains(f.compiler->asmOrigins.At(n))) << "written: " << written[n];
      }
    }
}

// The RC5 page with its time-out at timer 0.
Configure RcFiveTimeOutAtTimerZero(const Chip& chip) {
  return [gpio = Is(chip, {"12F675"})](ProjectModel& m) {
    m.Rc5.Enabled = true;
    m.Rc5.TimeOut = 1;  // TMR0
    m.Rc5.Rx_port = gpio ? "GPIO,0" : "PORTB,0";
    m.Rc5.Tx_port = gpio ? "GPIO,1" : "PORTB,1";
    m.Rc5.Freq = "1778";
    m.Rc5.Carrier = "36000";
  };
}

// The RC5 page's time-out at timer 0 owns the timer: SLEEP beside RC5IN is
// one error 77, whichever comes first.
TEST(OnTimerOwnersBreaker, TheRcFiveTimeOutAtTimerZeroIsOneOwnerBesideEach) {
  struct Case {
    const char* name;
    Lines program;
    std::set<long> at;
  };
  const std::vector<Case> cases = {
      {"sleep", {"DIM a AS BYTE", "DIM cmd AS BYTE", "top:", "RC5IN a, cmd", "sleep\t0x64 ' nap", "GOTO top"}, {3, 4}},
      {"sleep_first", {"DIM a AS BYTE", "DIM cmd AS BYTE", "SLEEP b'1100100'", "top:", "RC5IN a cmd", "GOTO top"},
       {2, 4}},
  };
  for (const Chip& chip : kChips)
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(chip.name) + " " + k.name);
      const CellBuild b = BuildCell(k.program, chip.name,
                                    CellFolder("handler_claims_rc5", std::string(chip.name) + k.name),
                                    RcFiveTimeOutAtTimerZero(chip));
      EXPECT_EQ(b.errors, 1) << Dump(b);
      EXPECT_EQ(RefusalFault(b, k.at, 77), "") << Dump(b);
    }
}

// ON TIMER below an owner of timer 0 (a SLEEP above it, or the RC5 page's
// time-out at TMR0) is told at ON TIMER; TIMER ON, ON TIMER's own
// statement, tells the same pair a second time (TIMER OFF adds none).
// With SLEEP below ON TIMER the pair is one error, as the help's table has it.
TEST(OnTimerOwnersBreaker, OnTimerBelowAnOwnerOfTimerZeroIsOneErrorWithItsTimerOn) {
  struct Case {
    const char* name;
    Lines program;
    bool rc5;
  };
  const std::vector<Case> cases = {
      {"sleep_above", {"DIM t AS BYTE", "SLEEP 100", "ON TIMER 5 INC t", "TIMER ON", "top:", "GOTO top"}, false},
      {"sleep_above_timer_off",
       {"DIM t AS BYTE", "SLEEP 100", "ON TIMER 5 INC t", "TIMER ON", "top:", "IF t > .9 THEN TIMER OFF", "GOTO top"},
       false},
      {"rc5_time_out",
       {"DIM a AS BYTE", "DIM cmd AS BYTE", "ON TIMER 5 INC a", "TIMER ON", "top:", "RC5IN a, cmd", "GOTO top"},
       true},
      {"lower_case_after_then",
       {"DIM t AS BYTE", "sleep 100 ' settle", "IF t = .0 THEN on timer 5 inc t", "timer on", "top:", "GOTO top"},
       false},
      {"sleeps_above_and_below",
       {"DIM t AS BYTE", "SLEEP 100", "ON TIMER 5 INC t", "TIMER ON", "top:", "SLEEP 100", "GOTO top"}, false},
  };
  for (const Chip& chip : kChips)
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(chip.name) + " " + k.name);
      const CellBuild b = BuildCell(k.program, chip.name,
                                    CellFolder("handler_claims_on_timer_below", std::string(chip.name) + k.name),
                                    k.rc5 ? RcFiveTimeOutAtTimerZero(chip) : nullptr);
      EXPECT_EQ(b.errors, 1) << Dump(b);
      EXPECT_EQ(RefusalFault(b, {2}, 77), "") << Dump(b);
    }
}

// A ticked timer-0 SUB below a SLEEP: one error, at the SUB.
TEST(OnTimerOwnersBreaker, ATimerSubBelowASleepIsOneError) {
  for (const Chip& chip : kChips) {
    SCOPED_TRACE(chip.name);
    const std::string flag = Timer0Flag(chip.name);
    const CellBuild b = BuildCell({"DIM t AS BYTE", "SLEEP 100", "top:", "SLEEP 50", "GOTO top", "sub " + flag,
                                   "INC t", "END SUB"},
                                  chip.name, CellFolder("handler_claims_on_timer", std::string(chip.name) + "sub_below"),
                                  [flag](ProjectModel& m) {
                                    m.InterruptFlagBits[0] = flag;
                                    m.InterruptEnabled[0] = 1;
                                    m.AnyInterruptEnabled = true;
                                  });
    EXPECT_EQ(b.errors, 1) << Dump(b);
    EXPECT_EQ(RefusalFault(b, {5}, 77), "") << Dump(b);
  }
}

// SLEEP in a SUB below a SLEEP of the main program is told at the SUB's
// SLEEP; ON TIMER with its TIMER ON below both is another owner of timer 0
// beside them and is told too, at one of its two lines.
TEST(OnTimerOwnersBreaker, OnTimerBelowTwoToldSleepsIsToldToo) {
  for (const Chip& chip : kChips) {
    SCOPED_TRACE(chip.name);
    const std::string sub = Is(chip, {"18F452"}) ? "SUB INT0IF" : "SUB INTF";
    const CellBuild b = BuildCell({"DIM t AS BYTE", "SLEEP 100", "GOTO top", sub, "SLEEP 5", "END SUB", "top:",
                                   "TIMER ON", "ON TIMER 5 INC t", "GOTO top"},
                                  chip.name,
                                  CellFolder("handler_claims_on_timer", std::string(chip.name) + "two_sleeps_then"),
                                  nullptr);
    EXPECT_EQ(b.errors, 2) << Dump(b);
    EXPECT_EQ(RefusalFault(b, {4}, 77), "") << Dump(b);
    EXPECT_EQ(RefusalFault(b, {7, 8}, 77), "") << Dump(b);
  }
}

// The statements that do not use timer 0 build beside ON TIMER.
TEST(OnTimerOwnersBreaker, PauseAndCountBesideOnTimerBuild) {
  for (const Chip& chip : kChips) {
    SCOPED_TRACE(chip.name);
    const CellBuild b =
        BuildCell({"DIM t AS BYTE", "ON TIMER 5 INC t", "TIMER ON", "COUNT 0 ON", "top:", "PAUSE 100", "GOTO top"},
                  chip.name, CellFolder("handler_claims_on_timer", std::string(chip.name) + "pause_count"),
                  [&chip](ProjectModel& m) {
                    m.CounterSettings[0] = {1, 1, 1};
                    m.PinDirection[static_cast<std::size_t>(chip.portIndex)][Is(chip, {"12F675"}) ? 0 : 4] = 1;
                  });
    EXPECT_FALSE(b.Refused()) << Dump(b);
    EXPECT_EQ(b.assemblerErrors, "");
  }
}

}  // namespace
