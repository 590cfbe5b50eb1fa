// PAUSE, SLEEP, SOUND, the timer-0 statements and the RC5 time-out timer:
// the lines, the plans and the diagnostics.
#include <gtest/gtest.h>

#include "veldrano/compiler/compile/inner_statements.h"
#include "veldrano/compiler/core/token_literals.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/scratch_test_support.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/rc5_timer.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;


// Fixture for the timing statements. It builds a device project, declares the byte variables the
// generated lines name, and compares generated lines with expected ones as plain text. Column
// padding and operand spelling (0X64, .155) therefore count in each comparison.
class TimingTest : public ::testing::Test {
 protected:
  explicit TimingTest(const char* device = "16F877A") : x_(device) {
    for (const char* b : {"WREG1", "WREG2", "WREG3", "WREG4", "T0REG", "ticks"}) x_.Byte(b);
    // Messages tied to a source line start with this number, which is why the expected diagnostics
    // below begin with "7 -".
    c().CurrentLine = 7;
  }
  Compiler& c() { return x_.c(); }
  // Returns the lines that `emit` writes. The tests also rely on Diagnostics() holding only the
  // messages of the latest run: a second statement's message is compared without the first one's.
  template <class Emit>
  Lines Run(Emit emit) {
    return x_.Capture(emit);
  }
  // The lines a generator writes with the label counter as it is now; the
  // counter is left unchanged.
  template <class Gen>
  Lines Expected(Gen gen) {
    return x_.Preview(gen);
  }
  // The expected wait comes from the delay generator itself, so these tests pin the number of
  // cycles asked for and not the instructions chosen. Labels are numbered from the current
  // counter, so this must be called before the run it is compared with, or after setting the
  // counter back.
  Lines Delay(int32_t cycles, bool withReturn = false) {
    return Expected([&](Compiler& k) { EmitDelay(k, SureDelay(k, cycles), withReturn); });
  }
  const Lines& Diagnostics() const { return x_.Diagnostics(); }
  void Clock(const char* hz) { c().model.OscillatorHz = hz; }

  ExprDevice x_;
};

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ---- PAUSE

TEST_F(TimingTest, PauseWritesTheExactCyclesInline) {
  LineKeyForTests::Words(c()).at(0) = "PAUSE";
  struct Case {
    const char* hz;
    const char* microseconds;
    int32_t cycles;
  };
  // An instruction cycle is four oscillator clocks, so cycles = microseconds * hz / 4000000 with
  // the fraction dropped: 3 us at 3579545 Hz is 2.68 cycles and gives 2, and 562.5 us at 4 MHz
  // gives 562.
  const Case cases[] = {
      {"4000000", "1", 1},     {"20000000", "10", 50}, {"3579545", "3", 2}, {"4000000", "562.5", 562},
      {"12000000", "1", 3},    {"12000000", "1000", 3000}, {"3000000", "4", 3}, {"4000000", "100000", 100000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.microseconds) + " us at " + k.hz);
    Clock(k.hz);
    const Lines expected = Delay(k.cycles);
    EXPECT_EQ(Run([&](Compiler& m) { EmitPause(m, SureDelay(m, PlanPause(m, k.microseconds))); }), expected);
    // The wait runs in line with the program, so a return at its end would leave the surrounding
    // code.
    EXPECT_NE(expected.back(), "        return");
    EXPECT_TRUE(Diagnostics().empty());
  }
  Clock("4000000");
  EXPECT_EQ(Run([](Compiler& m) { EmitPause(m, SureDelay(m, PlanPause(m, "1"))); }), Lines{"        clrwdt"});
}

// Less than one cycle, a negative time from a generator, or a wait too long
// for the loops: no plan. A generator given no plan meets a defect and
// writes nothing.
TEST_F(TimingTest, PauseRefusesWaitsItCannotBuild) {
  LineKeyForTests::Words(c()).at(0) = "PAUSE";
  for (const char* time : {".5", "-5", "0", "10000000"}) {
    EXPECT_FALSE(PlanPause(c(), time)) << time;
    EXPECT_FALSE(PauseFits(c(), time)) << time;
    EXPECT_THROW(Run([&](Compiler& m) { EmitPause(m, SureDelay(m, PlanPause(m, time))); }), GeneratorDefect) << time;
  }
  // The planner and PauseFits only answer; they post nothing and count no error, since the message
  // belongs to the statement's check.
  EXPECT_EQ(c().records.ErrorCount, 0);
}

// ---- ON TIMER, TIMER ON, TIMER OFF

TEST(OnTimerPlanTest, SearchFindsPrescalerPostscalerAndTicks) {
  struct Case {
    int64_t cycles;
    int latency;
    int p, s, r;
  };
  // Each row can be checked with (latency + 2 + r * p) * s. The first gives (22 + 156 * 2) * 3 =
  // 1002, within 2 of 1000. The third gives (22 + 188 * 16) * 33 = 99990, within 16 of 100000.
  const Case cases[] = {
      {1000, 20, 2, 3, 156},        // ON TIMER 1 at 4 MHz
      {10000, 20, 2, 40, 114},      // ON TIMER 10 at 4 MHz
      {100000, 20, 16, 33, 188},    // ON TIMER 100 at 4 MHz
      {5000000, 20, 256, 122, 160}, // ON TIMER 1000 at 20 MHz
  };
  for (const Case& k : cases) {
    const std::optional<OnTimerPlan> plan = PlanOnTimer(k.cycles, k.latency);
    ASSERT_TRUE(plan.has_value()) << k.cycles;
    EXPECT_EQ(plan->prescaler, k.p) << k.cycles;
    EXPECT_EQ(plan->postscale, k.s) << k.cycles;
    EXPECT_EQ(plan->ticks, k.r) << k.cycles;
  }
  // This period is not too long as such: the largest combination gives (22 + 254 * 256) * 255 =
  // 16586730 cycles. Only the factor 256 gets as far as 10000000, and none of its products lands
  // within 256 cycles of it.
  EXPECT_FALSE(PlanOnTimer(10000000, 20).has_value());  // ON TIMER 2000 at 20 MHz
  // The ticks must start at latency + 2 = 256 but may not pass 254, so the range is empty.
  EXPECT_FALSE(PlanOnTimer(1000, 254).has_value());     // no tick count left
}

// Adds what ON TIMER needs from the interrupt set-up: the name of the flag, from which the
// handler's label is made, and the handler's latency. The timer loads expected below hold only for
// a latency of 20 cycles.
class OnTimerTest : public TimingTest {
 protected:
  explicit OnTimerTest(const char* device = "16F877A") : TimingTest(device) {
    c().records.InterruptTable[1] = "TMR0IF";
    c().records.HandlerLatencyCycles = 20;
  }
  // Compiles the whole statement: the handler's head, the inner statement INC ticks, and the tail.
  // The plan it chooses stays in the records, where EmitTimerOn and EmitTimerOff find it, so tests
  // of those two call this first.
  Lines OnTimer(const char* ms) {
    return Run([&](Compiler& k) { CompileOnTimer(k, ReadLiteral(ms).Number(), {"INC", "ticks"}); });
  }
};

// The load is 256 - 156 = 100 (0X64), written before the postscale test so that the statement's
// own run time does not shift the next overflow. T0REG skips two overflows out of three. Both
// paths meet at LABEL_T0IF1, because the flag must be cleared at each overflow or the interrupt
// would fire again at once.
TEST_F(OnTimerTest, HandlerReloadsTheTimerAndRunsTheStatementEveryPostscale) {
  const Lines lines = OnTimer("1");
  const Lines expected = {"        goto    LABEL_TIMER",  "LABEL_TMR0IF",          "        clrwdt",
                          "        movlw   0X64",         "        movwf   TMR0",  "        decfsz  T0REG,1",
                          "        goto    LABEL_T0IF1",  "        INCF    ticks,1", "        movlw   0X3",
                          "        movwf   T0REG",        "LABEL_T0IF1",           "        bcf     INTCON,2",
                          "        return",               "LABEL_TIMER"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(Diagnostics(), Lines{"7 - (+10) Microseconds of error on ON TIMER"});
  // The deviation is a notice: it does not count as an error.
  EXPECT_EQ(c().records.ErrorCount, 0);
  EXPECT_EQ(c().records.OnTimerPrescaler, 2);
  EXPECT_EQ(c().records.OnTimerReload, 100);
  EXPECT_EQ(c().records.OnTimerPostscale, 3);
}

TEST_F(OnTimerTest, DeviationMessagesAndOddLatency) {
  OnTimer("10");
  // The plan formula meets this period exactly, (22 + 114 * 2) * 40 = 10000, so the reported
  // deviation is more than the remainder of the search.
  EXPECT_EQ(Diagnostics(), Lines{"7 - (+82) Microseconds of error on ON TIMER"});
  // The search needs an even latency, so an odd one is lowered by one and stored back: 21 becomes
  // 20. The load that follows is 256 - 188 = 68, the same as for a latency of 20.
  c().records.HandlerLatencyCycles = 21;
  OnTimer("100");
  EXPECT_EQ(c().records.HandlerLatencyCycles, 20);
  EXPECT_EQ(c().records.OnTimerPrescaler, 16);
  EXPECT_EQ(c().records.OnTimerReload, 68);
}

TEST_F(OnTimerTest, PeriodOutOfReachPostsText72AloneAndKeepsTheState) {
  OnTimer("1");
  Clock("20000000");
  EXPECT_EQ(OnTimer("2000"), Lines{});
  // The refusal comes without the line number that the deviation message carries, and no deviation
  // message goes with it.
  EXPECT_EQ(Diagnostics(), Lines{" Number of milliseconds not possible for TIMER"});
  // The plan of the earlier ON TIMER 1 must survive the refusal, so a statement that fails leaves
  // the records as they were.
  EXPECT_EQ(c().records.OnTimerPrescaler, 2);
  EXPECT_EQ(c().records.OnTimerReload, 100);
  Clock("20000000");
  OnTimer("1000");
  EXPECT_EQ(c().records.OnTimerPrescaler, 256);
  EXPECT_EQ(c().records.OnTimerReload, 96);
}

TEST_F(OnTimerTest, TimerOnWritesTheChosenPrescalerAndEnablesTheInterrupt) {
  OnTimer("1");
  const Lines lines = Run([](Compiler& k) { EmitTimerOn(k); });
  // Read after the run, so that it holds the prescaler bits TIMER ON chose. Only the low four bits
  // are fixed here; the upper ones are taken as they are.
  const int16_t option = RegisterValueByName(c(), "OPTION_REG");
  EXPECT_EQ(option & 0x0F, 0);  // PS2..PS0 = 000, PSA = 0
  // The order matters: the timer and the postscale count are loaded before INTCON,5 (timer 0) and
  // INTCON,7 (global) are set, so the first interrupt finds a valid count in T0REG.
  const Lines expected = {"        clrwdt",        "        movlw   ." + std::to_string(option),
                          "        movwf   OPTION_REG", "        movlw   0X64",
                          "        movwf   TMR0",  "        movlw   0X3",
                          "        movwf   T0REG", "        bsf     INTCON,5",
                          "        bsf     INTCON,7"};
  EXPECT_EQ(lines, expected);
}

TEST_F(OnTimerTest, TimerOffPutsTheProjectPrescalerBackOnlyWhenItDiffers) {
  OnTimer("1");
  // With no other interrupt in the project, TIMER OFF also clears the global enable bit INTCON,7.
  // When the project uses interrupts, as in the second half, that bit must stay set or the others
  // would stop too.
  c().model.AnyInterruptEnabled = false;
  c().model.TimerSettings[0].Pre = 0;  // the project's factor is 2, as chosen
  EXPECT_EQ(Run([](Compiler& k) { EmitTimerOff(k); }), (Lines{"        bcf     INTCON,5", "        bcf     INTCON,7"}));
  c().model.AnyInterruptEnabled = true;
  // Pre is the index of the factor, 2 << Pre, so 3 means 16. That differs from the factor 2 chosen
  // by ON TIMER, and the option register has to be written again.
  c().model.TimerSettings[0].Pre = 3;
  const Lines lines = Run([](Compiler& k) { EmitTimerOff(k); });
  const int16_t option = RegisterValueByName(c(), "OPTION_REG");
  EXPECT_EQ(option & 0x0F, 3);
  EXPECT_EQ(lines, (Lines{"        clrwdt", "        movlw   ." + std::to_string(option), "        movwf   OPTION_REG",
                          "        bcf     INTCON,5"}));
}

// The same set-up on an 18F device, where timer 0 has its own control register T0CON and a low
// byte named TMR0L.
class OnTimer18Test : public OnTimerTest {
 protected:
  OnTimer18Test() : OnTimerTest("18F452") {}
};

TEST_F(OnTimer18Test, TimerOnSwitchesTimerZeroOnInEightBitMode) {
  OnTimer("1");
  const Lines lines = Run([](Compiler& k) { EmitTimerOn(k); });
  const int16_t t0con = RegisterValueByName(c(), "T0CON");
  // The mask leaves out bits 4 and 5, the clock edge and clock source, which are not part of what
  // this test fixes.
  EXPECT_EQ(t0con & 0xCF, 0xC0);  // TMR0ON, T08BIT, PSA = 0, T0PS = 000
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], "        movwf   T0CON");
  EXPECT_EQ(lines[4], "        movwf   TMR0L");
}

// A device whose timer-0 flag is TMRIF: a copy of the device data with the
// 16F84A's flag renamed. The handler, its dispatch and its closing all name
// TMRIF.
TEST(OnTimerFlagTest, TmrifDeviceGetsOneRealFlagName) {
  const std::filesystem::path data = common::testing::ScratchFolder("tmrif_data");
  std::filesystem::copy(VELDRANO_DATA_DIR, data, std::filesystem::copy_options::recursive);
  const std::filesystem::path dev = data / "device" / "QorDevice.dev";
  std::stringstream text;
  text << std::ifstream(dev, std::ios::binary).rdbuf();
  std::string s = text.str();
  const std::size_t at = s.find("MicroProc@16F84A");
  ASSERT_NE(at, std::string::npos);
  // The search starts at the 16F84A entry, so devices listed before it keep their names. T0IF
  // becomes TMRIF and TMR0IF becomes "-", which leaves the device a single timer-0 flag name.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"@T0IF@", "@TMRIF@"}, {"@TMR0IF@", "@-@"}}) {
    const std::size_t p = s.find(from, at);
    ASSERT_NE(p, std::string::npos) << from;
    s.replace(p, from.size(), to);
  }
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the fixture reads the folder.
  std::ofstream(dev, std::ios::binary) << s;

  veldrano::compiler::testing::CompileFixture f({"DIM ticks AS BYTE", "ON TIMER 10 INC ticks", "TIMER ON"}, -1, "16F84A", data);
  CompileProject(*f.compiler);
  const Lines& out = f.Asm();
  auto has = [&](const std::string& line) { return std::find(out.begin(), out.end(), line) != out.end(); };
  EXPECT_TRUE(has("LABEL_TMRIF"));
  EXPECT_TRUE(has("        call    LABEL_TMRIF"));
  // LABEL_TIMER is where the main program lands after jumping over the handler; the dispatch must
  // call the handler's own label.
  EXPECT_FALSE(has("        call    LABEL_TIMER"));
  // One clear only, as one flag name is left. A device with both names can get a clear for each,
  // as the RC5 reset lines show.
  EXPECT_EQ(std::count(out.begin(), out.end(), "        bcf     INTCON,2"), 1);
  EXPECT_TRUE(std::find(f.diagnostics.lines.begin(), f.diagnostics.lines.end(), "Total errors = 0") !=
              f.diagnostics.lines.end())
      << ::testing::PrintToString(f.diagnostics.lines);
  std::filesystem::remove_all(data);
}

// ---- SLEEP

TEST_F(TimingTest, SleepShortAndLongFormsWaitForTheWrap) {
  c().model.TimerSettings[0].Psa = 1;  // prescaler on the watchdog: one tick per cycle
  c().records.LabelCounter = 10;
  // The preload is 255 - 100 = 155. Its bit 7 is already set, so one loop that waits for the bit
  // to clear catches the wrap to 0.
  EXPECT_EQ(Run([](Compiler& k) { EmitSleep(k, "100"); }),
            (Lines{"LABEL_SL10", "        movlw   .155", "        movwf   TMR0", "LABEL_11", "        clrwdt",
                   "        btfsc   TMR0,7", "        goto    LABEL_11"}));
  c().records.LabelCounter = 20;
  // 1000 counts are 3 runs of 256 and a rest of 232, loaded as 255 - 232 = 23. Loads of 1 and 23
  // start with bit 7 clear, so each run first waits for the bit to set and then for it to clear.
  // The second loop alone would end at once.
  EXPECT_EQ(Run([](Compiler& k) { EmitSleep(k, "1000"); }),
            (Lines{"LABEL_SL20",           "        movlw   .3",    "        movwf   WREG1  ", "LABEL_21",
                   "        movlw   .1",   "        movwf   TMR0",  "LABEL_23",                "        clrwdt",
                   "        btfss   TMR0,7", "        goto    LABEL_23", "LABEL_22",          "        clrwdt",
                   "        btfsc   TMR0,7", "        goto    LABEL_22", "        decfsz  WREG1,1",
                   "        goto    LABEL_21", "        movlw   .23",  "        movwf   TMR0",  "LABEL_25",
                   "        clrwdt",       "        btfss   TMR0,7", "        goto    LABEL_25", "LABEL_24",
                   "        clrwdt",       "        btfsc   TMR0,7", "        goto    LABEL_24"}));
  EXPECT_TRUE(Diagnostics().empty());
}

// The times the timer runs do not reach are refused by SLEEP's check.
TEST_F(TimingTest, SleepOutOfRangeIsRefusedByTheCheck) {
  c().model.TimerSettings[0].Psa = 1;
  EXPECT_FALSE(SleepFits(c(), "255"));  // preload 0
  // One count past the limit of 65535. The time 254 below is still accepted, because it leaves a
  // preload of exactly 1.
  EXPECT_FALSE(SleepFits(c(), "65536"));
  EXPECT_TRUE(SleepFits(c(), "254"));
  // The generator does not repeat the check's message; called with a time the check refuses, it
  // throws.
  EXPECT_THROW(EmitSleep(c(), "255"), GeneratorDefect);
  c().model.TimerSettings[0].Psa = 0;
  c().model.TimerSettings[0].Pre = 7;  // 256: 100 us is no tick
  EXPECT_FALSE(SleepFits(c(), "100"));
  EXPECT_FALSE(SleepFits(c(), " "));
  EXPECT_TRUE(Diagnostics().empty());
}

TEST(SleepPlanTest, CountsAreExactAtEveryClock) {
  struct Case {
    const char* microseconds;
    int64_t hz;
    int prescaler;
    int64_t counts;
    int full, preload;
  };
  // Counts are cycles divided by the prescaler, rounded down: 100 us at 12 MHz is 300 cycles, and
  // 150 counts at a factor of 2. The last row has 100 / 256 = 0 counts and still yields a plan,
  // since testing the ranges is the caller's part.
  const Case cases[] = {
      {"100", 4000000, 1, 100, 0, 155}, {"1000", 4000000, 1, 1000, 3, 23}, {"100", 12000000, 2, 150, 0, 105},
      {"4", 3000000, 1, 3, 0, 252},     {"100", 4000000, 256, 0, 0, 255},
  };
  for (const Case& k : cases) {
    const std::optional<SleepPlan> plan = PlanSleep(k.microseconds, k.hz, k.prescaler);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->counts, k.counts) << k.microseconds;
    EXPECT_EQ(plan->fullRuns, k.full) << k.microseconds;
    EXPECT_EQ(plan->preload, k.preload) << k.microseconds;
  }
}

class Sleep18Test : public TimingTest {
 protected:
  Sleep18Test() : TimingTest("18F452") {}
};

TEST_F(Sleep18Test, TimerLowRegisterAndTheTimerOnLine) {
  c().model.TimerSettings[0].Psa = 1;
  // A timer the project leaves off would never wrap and the wait would not end, so SLEEP switches
  // it on before loading it. With Enable at 1 that line is left out and seven lines remain.
  c().model.TimerSettings[0].Enable = 0;
  const Lines lines = Run([](Compiler& k) { EmitSleep(k, "100"); });
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "        bsf     T0CON,7");
  EXPECT_EQ(lines[3], "        movwf   TMR0L");
  EXPECT_EQ(lines[6], "        btfsc   TMR0L,7");
  c().model.TimerSettings[0].Enable = 1;
  EXPECT_EQ(Run([](Compiler& k) { EmitSleep(k, "100"); }).size(), 7u);
}

// ---- SOUND

TEST_F(TimingTest, SoundShortFormWritesItsToneRoutineAndPeriodLoop) {
  LineKeyForTests::Words(c()).at(0) = "SOUND";
  c().records.LabelCounter = 30;
  // 1000 Hz for 100000 us is 100 periods, the 0X64 loaded into WREG3. Labels 30 and 31 go to the
  // jump over the tone routine and to the routine itself.
  const Lines lines = Run([](Compiler& k) { EmitSound(k, "RB0", 1000, 100000); });
  const int32_t after = c().records.LabelCounter;
  // Puts the counter where it stood when the delay was generated, so the expected labels match.
  // The final value is saved first, because it is tested at the end. The half period is 500 cycles
  // at 4 MHz, less half of the 26: 487.
  c().records.LabelCounter = 32;
  // A period of 1000 cycles less the loop's 26: 14 of its instructions and
  // returns, 12 of the selections the passes put into it.
  Lines delay = Delay(487, true);
  delay.erase(delay.begin());  // no "LABEL_Delay_" right after the routine's label
  const int32_t l = 32 + 3;    // the delay's three labels
  const Lines expected = Join({{"        goto    LABEL_30", "LABEL_SO31"},
                               delay,
                               {"LABEL_30", "        movlw   0X64", "        movwf   WREG3", "LABEL_" + std::to_string(l + 1),
                                "        bsf     PORTB,0", "        call    LABEL_SO31", "        bcf     PORTB,0",
                                "        call    LABEL_SO31", "        clrwdt", "        decfsz  WREG3,1",
                                "        goto    LABEL_" + std::to_string(l + 1)}});
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(after, l + 2);
}

TEST_F(TimingTest, SoundLongFormAndFailures) {
  LineKeyForTests::Words(c()).at(0) = "SOUND";
  // 1000 periods: a run of 232 (0XE8), then three of 256.
  const Lines lines = Run([](Compiler& k) { EmitSound(k, "RB0", 1000, 1000000); });
  const auto at = std::find(lines.begin(), lines.end(), "        movlw   0X4");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "        movwf   WREG4");
  EXPECT_EQ(*(at + 2), "        movlw   0XE8");
  EXPECT_EQ(*(at + 3), "        movwf   WREG3");
  // The count of runs steps inside the period loop, in as many cycles at the
  // end of a run as at any other period: the count in the high half, the
  // test of both counts in the low one.
  const Lines loop(at + 4, lines.end());
  ASSERT_GE(loop.size(), 13u);
  EXPECT_EQ(Lines(loop.begin() + 2, loop.begin() + 6),
            (Lines{"        call    " + lines[1], "        decf    WREG3,1", "        skpnz",
                   "        decf    WREG4,1"}));
  // The OR of both counts is zero only after the last period. WREG3 alone passes zero at the end
  // of every run, so testing it alone would stop the tone after the first 232 periods.
  EXPECT_EQ(Lines(loop.end() - 4, loop.end()),
            (Lines{"        movf    WREG3,0", "        iorwf   WREG4,0", "        skpz",
                   "        goto    " + loop[0]}));
  // 65536 periods, the longest: 256 runs of 256.
  const Lines longest = Run([](Compiler& k) { EmitSound(k, "RB0", 1000, 65536999); });
  const auto cleared = std::find(longest.begin(), longest.end(), "        clrf    WREG4");
  ASSERT_NE(cleared, longest.end());
  EXPECT_EQ(*(cleared + 1), "        clrf    WREG3");

  // Two statements, two tone routines.
  const Lines again = Run([](Compiler& k) { EmitSound(k, "RB0", 1000, 1000000); });
  EXPECT_NE(again[1], lines[1]);

  const std::string text34 = "7 -  Frequency or lasted not you plan or you plan with error";
  // At 4 MHz, 100000 Hz leaves a half period of 5 cycles, fewer than the 13 the loop itself takes
  // for each half. The last row asks for a million periods, with a duration that does not fit in
  // 32 bits.
  for (const auto& [f, t] : {std::pair<const char*, const char*>{"1000", "500"},  // shorter than a period
                             {"1000000", "1000000"},                              // no half period left
                             {"100000", "2000"},  // half periods shorter than the loop
                             {"900000", "2000"},
                             {"1000", "65537000"},                                // more than 65536 periods
                             {"1", "1000000000000"}}) {
    // The init captures are there because a lambda cannot capture structured bindings by default
    // before C++20.
    EXPECT_EQ(Run([&, f = f, t = t](Compiler& k) { EmitSound(k, "RB0", ReadLiteral(f).Number(), ReadLiteral(t).Number()); }), Lines{}) << f << " " << t;
    EXPECT_EQ(Diagnostics(), Lines{text34}) << f << " " << t;
  }
}

// ---- RC5 time-out timer

TEST_F(TimingTest, Rc5TimerCheckComparesThreeFramesWithTheOverflowTime) {
  ProjectModel& m = c().model;
  m.Rc5.Freq = "562";
  m.Rc5.Addr_len = 5;
  m.Rc5.Code_len = 6;  // three frames: about 58719 us
  TimerConfig& t1 = m.TimerSettings[1];
  t1.Source = 0;
  t1.Enable = 1;
  t1.Pre = 0;
  // The second argument is the timer's number plus one, with 0 for no timer. Timer 1 at 1 us a
  // tick overflows after about 65536 us, longer than the three frames. The check also stores the
  // tick frequency it worked out, 4000000 / 4, in the timer's settings.
  EXPECT_TRUE(CheckRc5Timer(m, 2));
  EXPECT_EQ(t1.Hz, "1000000");
  t1.Enable = 0;  // the device has tmr1on: a timer never switched on cannot serve
  EXPECT_FALSE(CheckRc5Timer(m, 2));
  m.TimerSettings[2].Enable = 1;
  EXPECT_FALSE(CheckRc5Timer(m, 3));  // timer 2, factor 1: 255 ticks
  m.TimerSettings[2].Pre = 2;
  m.TimerSettings[2].Source = 1;
  m.TimerSettings[2].Hz = "62500";  // 16 us ticks, factor 16: 65280 us
  EXPECT_TRUE(CheckRc5Timer(m, 3));
  m.TimerSettings[2].Hz = "0";
  EXPECT_FALSE(CheckRc5Timer(m, 3));
  // Timer 1 is made valid again, so the refusal that follows can come only from the frequency of
  // 0.
  t1.Enable = 1;
  m.Rc5.Freq = "0";
  EXPECT_FALSE(CheckRc5Timer(m, 2));
  // With no timer chosen there is nothing to compare, so a frequency of 0 does not matter here. An
  // oscillator of 0 is refused even then, as the last check shows.
  EXPECT_TRUE(CheckRc5Timer(m, 0));
  EXPECT_FALSE(CheckRc5Timer(m, 6));
  m.OscillatorHz = "0";
  EXPECT_FALSE(CheckRc5Timer(m, 0));
}

TEST_F(TimingTest, Rc5TimerResetAndTestLines) {
  auto lines = [&](uint8_t timer, Rc5TimerLines which) {
    // The return value is true just for the choice of no timer, for which no lines are written.
    return Run([&](Compiler& k) { EXPECT_EQ(EmitRc5TimerLines(k, timer, which), timer == 0); });
  };
  EXPECT_EQ(lines(0, Rc5TimerLines::Reset), Lines{});
  EXPECT_EQ(lines(2, Rc5TimerLines::Reset),
            (Lines{"        Bcf     PIR1,0", "        CLRF    TMR1H", "        CLRF    TMR1L"}));
  EXPECT_EQ(lines(2, Rc5TimerLines::Test), Lines{"        BTFSC   PIR1,0"});
  EXPECT_EQ(lines(3, Rc5TimerLines::Reset), (Lines{"        Bcf     PIR1,1", "        CLRF    TMR2"}));
  // Timer 0's flag has both names here: a clear for each, one test.
  EXPECT_EQ(lines(1, Rc5TimerLines::Reset),
            (Lines{"        Bcf     INTCON,2", "        Bcf     INTCON,2", "        CLRF    TMR0"}));
  // BTFSC skips the next instruction, so a second test for the flag's other name would itself be
  // the instruction skipped.
  EXPECT_EQ(lines(1, Rc5TimerLines::Test), Lines{"        BTFSC   INTCON,2"});
}

class Rc5Timer18Test : public TimingTest {
 protected:
  Rc5Timer18Test() : TimingTest("18F452") {}
};

TEST_F(Rc5Timer18Test, TimerZeroInEightBitModeCountsOnly256Steps) {
  ProjectModel& m = c().model;
  m.Rc5.Freq = "562";
  m.Rc5.Addr_len = 5;
  m.Rc5.Code_len = 6;
  TimerConfig& t0 = m.TimerSettings[0];
  t0.Enable = 1;
  t0.LBit = 1;
  t0.Pre = 7;  // 256 * 65535 / 256 us
  // The factor 256 gives about 65535 us, above the 58719 us of the three frames. One step lower,
  // 128, gives about 32767 us and is refused.
  EXPECT_TRUE(CheckRc5Timer(m, 1));
  t0.Pre = 6;
  EXPECT_FALSE(CheckRc5Timer(m, 1));
  // LBit at 0 selects the 16-bit count, so even the smallest factor, 2, reaches 131070 us.
  t0.LBit = 0;
  t0.Pre = 0;  // 16 bits: 2 * 65535 us
  EXPECT_TRUE(CheckRc5Timer(m, 1));
}

}  // namespace
