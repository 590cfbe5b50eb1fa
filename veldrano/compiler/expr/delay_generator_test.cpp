/*
 * Checks the delay planner, the lines written from its plans, and the conversion of microseconds
 * to cycles. The fixture builds a device with chosen selection costs and one known last line, then
 * compares everything written after it with lines put together by hand. The planner tests need no
 * device: they pass costs directly and look at the counts, the gaps between possible waits and the
 * longest wait.
 */
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/device_memory_tables.h"

#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

// Compared as a whole with the exception's text, so the two blanks and the spelling must stay as
// they are.
const std::string kImpossible = "PAUSE  Impossible to define a routin of delay";

// A device with the given selection costs; the program so far ends with `last`.
class DelayTest : public ::testing::Test {
 protected:
  // Takes bank before page, while DelayCosts lists page before bank. Each call builds a new
  // device, so a test can call it again and start with fresh labels and settings.
  void On(const std::string& device, int bank, int page, const std::string& last = "        clrwdt") {
    x_ = std::make_unique<ExprDevice>(device);
    x_->d().BankSelectInstructions = static_cast<int16_t>(bank);
    x_->d().PageSelectInstructions = static_cast<int16_t>(page);
    Compiler& c = x_->c();
    LineKeyForTests::Words(c).at(0) = "PAUSE";
    // Fixes the label numbers that Loops expects: 40 for the delay label, 41 for the outer loop
    // and 42 for the inner one.
    c.records.LabelCounter = 40;
    x_->ClearOutput();
    // WriteLoops looks at the last line to decide on its delay label, and Written skips this line.
    c.out.Line(last);
  }
  // The lines written after the first one.
  Lines Written() const { return Lines(x_->Asm().begin() + 1, x_->Asm().end()); }
  Compiler& c() { return x_->c(); }

  std::unique_ptr<ExprDevice> x_;
};

// The loop lines for outer count j and inner count n with labels from 40.
Lines Loops(int j, int n, const Lines& pinTest = {}, bool delayLabel = true) {
  Lines out;
  // Left out when the line before the delay already serves as a label or is a flow instruction.
  if (delayLabel) out.push_back("LABEL_Delay_40");
  out.push_back("        movlw   ." + std::to_string(j));
  out.push_back("        movwf   WREG2");
  out.push_back("LABEL_41");
  out.insert(out.end(), pinTest.begin(), pinTest.end());
  out.push_back("        movlw   ." + std::to_string(n));
  out.push_back("        movwf   WREG1");
  out.push_back("LABEL_42");
  out.insert(out.end(), pinTest.begin(), pinTest.end());
  for (const char* line : {"        clrwdt", "        decfsz  WREG1,1", "        goto    LABEL_42", "        clrwdt",
                           "        decfsz  WREG2,1", "        goto    LABEL_41", "        clrwdt"})
    out.push_back(line);
  return out;
}

Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Covers loops alone, loops with filler, an 18F device and filler alone, with the exact lines for
// each.
TEST_F(DelayTest, WorkedExamples) {
  On("16F877A", 2, 1);
  EmitDelay(c(), SureDelay(c(), 1000), true);
  // With these costs an inner pass takes 7 cycles: 1 for clrwdt, 3 for decfsz with its bank
  // selection and 3 for goto with its page selection. The whole is 4 + 3 * (7 * 46 + 10) = 1000,
  // and the return comes on top of it.
  EXPECT_EQ(Written(), Concat(Loops(3, 46), {"        return"}));
  EXPECT_EQ(c().records.LabelCounter, 43);

  On("16F877A", 2, 0);
  EmitDelay(c(), SureDelay(c(), 1002), false);
  // Without page selections an inner pass takes 6 cycles, so the loops give 4 + 4 * (6 * 40 + 9) =
  // 1000 and the filler adds the last 2.
  EXPECT_EQ(Written(), Concat(Loops(4, 40), {"        clrwdt", "        nop"}));

  On("18F452", 1, 0);
  EmitDelay(c(), SureDelay(c(), 1000), false);
  EXPECT_EQ(Written(), Loops(2, 98));

  On("16F877A", 0, 0);
  EmitDelay(c(), SureDelay(c(), 7), false);
  // One clrwdt and three jumps of 2 cycles make 7.
  EXPECT_EQ(Written(), (Lines{"        clrwdt", "        goto    $+1", "        goto    $+1", "        goto    $+1"}));
  // Filler needs no labels, so the counter stays.
  EXPECT_EQ(c().records.LabelCounter, 40);
  EXPECT_TRUE(x_->Diagnostics().empty());
}

TEST_F(DelayTest, ResyncTestInsideEveryPass) {
  On("16F877A", 2, 1);
  c().model.Mm53200Settings.Port53200 = "PORTB,2";
  c().model.Mm53200Settings.Sinc53200 = 0;
  bool flag = true;
  EmitDelay(c(), *PlanDelay(1000, DelayCostsOf(c(), flag)), false, DelayResync{flag, 17});
  const Lines pin{"        btfsc   PORTB,2", "        goto    LABEL_17"};
  // The pin test makes the passes longer, so 1000 cycles now need 2 by 40 passes for 994, and a
  // filler of 6: clrwdt 1, a jump with its page selection 3, two nops.
  EXPECT_EQ(Written(), Concat(Loops(2, 40, pin),
                              {"        clrwdt", "        goto    $+1", "        nop", "        nop"}));
  EXPECT_FALSE(flag);

  On("16F877A", 2, 1);
  c().model.Mm53200Settings.Port53200 = "PORTB,2";
  c().model.Mm53200Settings.Sinc53200 = 1;
  // The first delay cleared the flag, so it has to be set again.
  flag = true;
  EmitDelay(c(), *PlanDelay(1000, DelayCostsOf(c(), flag)), false, DelayResync{flag, 17});
  // Index 4 is the line after LABEL_41, behind the delay label and the two lines that load WREG2.
  EXPECT_EQ(Written()[4], "        btfss   PORTB,2");

  // A flag of 0 asks for no test.
  On("16F877A", 2, 1);
  // The flag is still false from the delay above, so the plan has no pin test and the resync
  // passed along is ignored.
  EmitDelay(c(), *PlanDelay(1000, DelayCostsOf(c(), flag)), false, DelayResync{flag, 17});
  EXPECT_EQ(Written(), Loops(3, 46));
}

// No plan fits them: a generator given none meets a defect and writes nothing.
TEST_F(DelayTest, RequestsThatFitNoLoopWriteNothing) {
  struct Case {
    int bank, page;
    int32_t cycles;
    bool resync;
  };
  // Resync: 29 would be filler only, 30 is below the shortest loop pair (31).
  for (const Case& k : {Case{0, 0, 37146, false}, Case{0, 0, 261393, false}, Case{2, 1, 29, true},
                        Case{2, 1, 30, true}, Case{0, 0, 2000000000, false}}) {
    On("16F877A", k.bank, k.page);
    bool flag = k.resync;
    const std::optional<DelayPlan> plan = PlanDelay(k.cycles, DelayCostsOf(c(), flag));
    EXPECT_FALSE(plan) << k.cycles;
    try {
      // SureDelay throws while the arguments are evaluated, before EmitDelay can write a line,
      // clear the flag or take a label number.
      EmitDelay(c(), SureDelay(c(), plan), true, DelayResync{flag, 3});
      ADD_FAILURE() << "written without a plan: " << k.cycles;
    } catch (const GeneratorDefect& e) {
      EXPECT_EQ(e.what(), kImpossible) << k.cycles;
    }
    EXPECT_TRUE(Written().empty()) << k.cycles;
    EXPECT_TRUE(x_->Diagnostics().empty()) << k.cycles;
    EXPECT_EQ(flag, k.resync);
    EXPECT_EQ(c().records.LabelCounter, 40);
  }
}

// Pairs of neighbouring requests show where filler gives way to loops and where the loops run out.
TEST(DelayPlan, BoundariesOfTheLoopSearch) {
  // With no selection costs a loop pair takes 2 + j * (4 * n + 5) cycles, so 1 by 2 gives 15 and
  // 255 by 255 gives 261377.
  const DelayCosts plain{0, 0, false, false};
  struct Case {
    DelayCosts costs;
    int32_t cycles;
    DelayPlan plan;
  };
  // The costs read page, bank, 18F class, resync. A filler may be as long as the smallest loop
  // delay, 15 in the plain class: 104 by 88 takes 37130 and reaches 37145 with it. A negative
  // request passes through as a negative filler.
  const Case cases[] = {
      {plain, 14, {0, 0, 14}},
      {plain, 15, {1, 2, 0}},
      {{1, 2, false, false}, 24, {0, 0, 24}},
      {{1, 2, false, false}, 25, {1, 1, 4}},
      {{0, 1, true, false}, 18, {0, 0, 18}},
      {{0, 1, true, false}, 19, {1, 1, 2}},
      {plain, 37145, {104, 88, 15}},
      {plain, 37147, {85, 108, 0}},
      {plain, 261377, {255, 255, 0}},
      {plain, 261392, {255, 255, 15}},
      {{1, 2, false, false}, 1000, {3, 46, 0}},
      {{0, 2, false, false}, 1002, {4, 40, 2}},
      {{1, 2, false, true}, 1000, {2, 40, 6}},
      {{0, 0, false, false}, -5, {0, 0, -5}},
  };
  for (const Case& k : cases) {
    const std::optional<DelayPlan> plan = PlanDelay(k.cycles, k.costs);
    ASSERT_TRUE(plan) << k.cycles;
    EXPECT_EQ(plan->outer, k.plan.outer) << k.cycles;
    EXPECT_EQ(plan->inner, k.plan.inner) << k.cycles;
    EXPECT_EQ(plan->filler, k.plan.filler) << k.cycles;
    if (plan->outer > 0) {
      // Ties the search to the cost model: loops and filler must add up to the request exactly.
      EXPECT_EQ(LoopCycles(k.costs, plan->outer, plan->inner) + plan->filler, k.cycles);
    }
  }
  // One cycle above a fit that already uses the longest filler, 15, and no other loop pair comes
  // close enough.
  EXPECT_FALSE(PlanDelay(37146, plain));
  EXPECT_FALSE(PlanDelay(261393, plain));
}

// The libraries' fixed waits (a few microseconds for the graphic LCD and the
// A/D acquisition, a quarter bit of the I2C bus, the 1-wire slots' 400 us at
// most, a pass of PULSEIN or PULSEOUT under a millisecond) are planned where
// they are written: every wait up to a millisecond at 64 MHz fits the loops
// on each device class, where longer ones may not.
TEST(DelayPlan, EveryWaitUpToAMillisecondAt64MHzFits) {
  // 64 MHz makes 16 million instruction cycles a second, so 16000 in a millisecond.
  constexpr int32_t kMillisecondAt64MHz = 16000;
  const DelayCosts classes[] = {
      {0, 0, false, false}, {1, 1, false, false}, {2, 2, false, false}, {0, 1, true, false}, {1, 1, true, false}};
  for (const DelayCosts& costs : classes) {
    int32_t first = 0;
    while (PlanDelay(first, costs)) ++first;
    EXPECT_GT(first, kMillisecondAt64MHz) << costs.pageSelect << costs.bankSelect << costs.qor18;
    // The first gap comes before the longest wait: in the plain class 37146 has no plan, though
    // 261392 has one.
    EXPECT_LT(first, LongestDelayCycles(costs)) << costs.pageSelect << costs.bankSelect << costs.qor18;
  }
}

// The longest wait the sheet shows is the longest the planner builds.
TEST(DelayPlan, LongestWaitOfTheSheetIsTheLongestPlanned) {
  // The page cost stands before the bank cost here, as in DelayCosts.
  const struct {
    const char* device;
    int16_t page, bank;
  } devices[] = {{"16F84A", 0, 0}, {"16F877A", 1, 1}, {"16F877A", 2, 2}, {"18F452", 0, 1}};
  for (const auto& d : devices) {
    const int32_t longest = MaxWaitLoopCycles(d.device, d.page, d.bank);
    const DelayCosts costs{d.page, d.bank, IsQor18Device(d.device), false};
    EXPECT_TRUE(PlanDelay(longest, costs)) << d.device << " " << d.page << d.bank;
    // One cycle more must fail, or the table would promise less than the planner can build. With
    // no selection costs the planner ends at 261392, which is 255 by 255 passes and a filler of
    // 15.
    EXPECT_FALSE(PlanDelay(longest + 1, costs)) << d.device << " " << d.page << d.bank;
  }
}

TEST_F(DelayTest, DelayLabelOnlyAfterAnInstruction) {
  struct Case {
    const char* last;
    bool label;
  };
  // Only the first five letters count for a label, so "LABELmain" qualifies. A bare "goto"
  // suppresses the delay label, while the indented goto with its operand does not, and neither
  // does an empty line.
  for (const Case& k : {Case{"LABEL_Delay_12", false}, Case{"LABELmain", false}, Case{"return", false},
                        Case{"goto", false}, Case{"        goto    LABEL_9", true}, Case{"", true}}) {
    On("16F877A", 0, 0, k.last);
    // 15 is the smallest request that gets loops without selection costs; a shorter one would
    // write no label at all.
    EmitDelay(c(), SureDelay(c(), 15), false);
    EXPECT_EQ(Written().front() == "LABEL_Delay_40", k.label) << k.last;
    EXPECT_EQ(c().records.LabelCounter, 43) << k.last;
  }
}

TEST_F(DelayTest, FillerCountsPageSelectionsOfItsJumps) {
  struct Case {
    int page;
    int32_t cycles;
    Lines lines;
  };
  // At page cost 2 a jump takes 4 cycles, so 9 is clrwdt and two jumps. At page cost 1 the 3
  // cycles left of 4 become nops, since jumps start only at 4 remaining.
  const Case cases[] = {
      {1, 6, {"        clrwdt", "        goto    $+1", "        nop", "        nop"}},
      {2, 9, {"        clrwdt", "        goto    $+1", "        goto    $+1"}},
      {1, 4, {"        clrwdt", "        nop", "        nop", "        nop"}},
      {0, 0, {}},
      {0, 1, {"        clrwdt"}},
  };
  for (const Case& k : cases) {
    On("16F877A", 0, k.page);
    EmitDelay(c(), SureDelay(c(), k.cycles), false);
    EXPECT_EQ(Written(), k.lines) << k.cycles;
  }
  On("16F877A", 0, 0);
  EmitDelay(c(), SureDelay(c(), 0), true);
  // A wait of 0 still writes the return asked for.
  EXPECT_EQ(Written(), Lines{"        return"});
}

// Microseconds to cycles, exactly: a floating-point cycle length loses a
// cycle at 12 MHz (every time) and at 3 MHz (4 us gives 2 in place of 3).
TEST(CycleTime, MicrosecondsBecomeWholeCyclesExactly) {
  struct Case {
    const char* microseconds;
    int64_t hz;
    int64_t prescaler;
    int64_t floor, nearest;
  };
  // Columns are text, hertz, prescaler, floor and nearest. "3" at 3579545 Hz is 2.68 cycles, so 2
  // and 3; "1000" with prescaler 256 is 3.9 ticks, so 3 and 4. "1.5" and "2.5" both round to 2,
  // since a half goes to the even neighbour. "fast" has no digits and reads as 0.
  const Case cases[] = {
      {"1", 4000000, 1, 1, 1},          {" 100", 4000000, 1, 100, 100},    {".5", 4000000, 1, 0, 0},
      {"562.5", 4000000, 1, 562, 562},  {"1.5", 4000000, 1, 1, 2},         {"2.5", 4000000, 1, 2, 2},
      {"10", 20000000, 1, 50, 50},      {"1", 12000000, 1, 3, 3},          {"7", 12000000, 1, 21, 21},
      {"1000", 12000000, 1, 3000, 3000}, {"4", 3000000, 1, 3, 3},          {"3", 3000000, 1, 2, 2},
      {"3", 3579545, 1, 2, 3},          {"1000", 3579545, 1, 894, 895},    {"1E3", 4000000, 1, 1000, 1000},
      {"1000", 4000000, 256, 3, 4},     {"100000", 4000000, 256, 390, 391}, {"20000", 20000000, 256, 390, 391},
      {"-3", 4000000, 1, -3, -3},       {"fast", 4000000, 1, 0, 0},        {"0.000001", 4000000, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.microseconds) + " at " + std::to_string(k.hz));
    const std::optional<CycleCount> n = MicrosecondsToCycles(k.microseconds, k.hz, k.prescaler);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->Floor(), k.floor);
    EXPECT_EQ(n->Nearest(), k.nearest);
  }
  EXPECT_FALSE(MicrosecondsToCycles("100", 0).has_value());
  EXPECT_FALSE(MicrosecondsToCycles("100", 4000000, 0).has_value());
  // Refused for its exponent, which is above 30.
  EXPECT_FALSE(MicrosecondsToCycles("1E40", 4000000).has_value());
  EXPECT_EQ(WholeHertz("3579545"), 3579545);
  // A half goes to the even neighbour, and 3579545 is odd.
  EXPECT_EQ(WholeHertz("3579545.5"), 3579546);
  EXPECT_FALSE(WholeHertz("0").has_value());
  EXPECT_FALSE(WholeHertz("fast").has_value());
}

}  // namespace
