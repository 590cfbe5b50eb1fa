// The longest pass through an interrupt routine, read from its lines.
#include "veldrano/compiler/compile/interrupt_service.h"
#include "veldrano/compiler/core/read_written_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using veldrano::compiler::CoreWidth;
using veldrano::compiler::CycleCounter;
using veldrano::compiler::LongestInterruptService;
using veldrano::compiler::ReadWrittenProgram;

// The 14-bit core: two cycles for jumps, calls and returns, one for the
// rest; the hardware's entry adds 4.
const CycleCounter Cycles(CoreWidth::Bits14, {2, 1});

TEST(InterruptService, LongestPassFromTheMarker) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int cycles;
  };
  const Case cases[] = {
      {"straight", {"mark", "        movwf   w_temp", "        retfie"}, 4 + 1 + 2},
      {"a skip takes the longer way: the call",
       {"mark", "        btfsc   INTCON,2", "        call    LABEL_T0IF", "        retfie", "LABEL_T0IF",
        "        nop", "        nop", "        return"},
       4 + 1 + 2 + 4 + 2},
      {"a skip over a jump away",
       {"mark", "        btfss   INTCON,2", "        goto    LABEL_out", "        nop", "        nop",
        "        nop", "LABEL_out", "        retfie"},
       4 + 1 + 1 + 3 + 2},
      // with no count, the pass that jumps back and the last
      {"a loop of no count: two passes",
       {"mark", "LABEL_loop", "        decfsz  WREG1,1", "        goto    LABEL_loop", "        retfie"},
       4 + 3 + 2 + 2},
      {"nothing before the marker, comments and labels free",
       {"        nop", "mark", "; saved", "High_Int", "        retfie"}, 4 + 2},
  };
  for (const Case& k : cases)
    EXPECT_EQ(LongestInterruptService(k.lines, "mark", Cycles).cycles, k.cycles) << k.what;
}

// A macro that calls a routine: the routine is reached and its time counts.
TEST(InterruptService, TheRoutineAMacroCallsIsReachedAndTimed) {
  const std::vector<std::string> lines = {"keep MACRO",   "        call    LABEL_keep", "        ENDM",
                                          "mark",         "        keep",               "        retfie",
                                          "LABEL_keep",   "        nop",                "        movwf   PRODL",
                                          "        return"};
  const CycleCounter count(CoreWidth::Bits14, {2, 1}, ReadWrittenProgram(lines, {})->Macros());
  const auto service = LongestInterruptService(lines, "mark", count);
  EXPECT_EQ(service.cycles, 4 + 2 + (1 + 1 + 2) + 2);
  EXPECT_TRUE(service.reached.contains(8));
}

// Loops whose passes the judge knows count every pass, nested ones too, up
// to a cycle per pass over the time they take (the last pass's skip); a
// loop whose count is not known leaves the service unbounded.
TEST(InterruptService, LoopsCountEveryPass) {
  using veldrano::compiler::LoopPasses;
  const std::vector<std::string> one = {"mark",   "LABELFOR1", "        nop", "        decfsz  a,1",
                                        "        goto    LABELFOR1", "        retfie"};
  const std::vector<std::string> nested = {"mark",
                                           "LABELFOR1",
                                           "LABELFOR2",
                                           "        nop",
                                           "        decfsz  a,1",
                                           "        goto    LABELFOR2",
                                           "        decfsz  b,1",
                                           "        goto    LABELFOR1",
                                           "        retfie"};
  // As FOR ... NEXT builds them: the test at NEXT skips to the end, the
  // step and the jump back follow it.
  const std::vector<std::string> forNext = {"mark",
                                            "LABELFOR1",
                                            "LABELFOR2",
                                            "        nop",
                                            "        btfsc   STATUS,2",
                                            "        goto    LABELNEXT2",
                                            "        incf    a,1",
                                            "        goto    LABELFOR2",
                                            "LABELNEXT2",
                                            "        btfsc   STATUS,2",
                                            "        goto    LABELNEXT1",
                                            "        incf    b,1",
                                            "        goto    LABELFOR1",
                                            "LABELNEXT1",
                                            "        retfie"};
  // An inline line's jump: a tab between the word and its operand.
  const std::vector<std::string> tabbed = {"mark",   "LABEL_again", "        nop", "        decfsz\ta,1",
                                           "        goto\tLABEL_again", "        retfie"};
  const LoopPasses five = [](std::size_t, std::string_view) { return std::optional<int64_t>(5); };
  const LoopPasses threeByFour = [](std::size_t, std::string_view label) {
    return std::optional<int64_t>(label == "LABELFOR1" ? 3 : 4);
  };
  const LoopPasses unknown = [](std::size_t, std::string_view) { return std::optional<int64_t>(); };
  struct Case {
    const char* what;
    const std::vector<std::string>& lines;
    LoopPasses passes;
    int runs;   // the cycles the pass takes, with the entry
    int slack;  // the cycles over them the walk may count
  };
  const Case cases[] = {
      // four passes of 4 cycles, the last of 3 (its skip), the retfie, the entry
      {"five passes", one, five, 4 * 4 + 3 + 2 + 4, 5},
      // an outer pass: four inner passes (3 x 4 + 3) and 3 of its own
      {"three passes of four", nested, threeByFour, 3 * 15 + 2 * 3 + 2 + 2 + 4, 3 * 5},
      // inner loop: three passes of 6 and a last of 4; outer: two of 27, a last of 25
      {"three passes of four, as FOR builds them", forNext, threeByFour, 2 * 27 + 25 + 2 + 4, 3 * 5},
      {"five passes, tabs", tabbed, five, 4 * 4 + 3 + 2 + 4, 5},
  };
  for (const Case& k : cases) {
    const auto service = LongestInterruptService(k.lines, "mark", Cycles, k.passes);
    EXPECT_TRUE(service.bounded) << k.what;
    EXPECT_GE(service.cycles, k.runs) << k.what;
    EXPECT_LE(service.cycles, k.runs + k.slack) << k.what;
  }
  EXPECT_FALSE(LongestInterruptService(one, "mark", Cycles, unknown).bounded);
  EXPECT_FALSE(LongestInterruptService(nested, "mark", Cycles, unknown).bounded);
  EXPECT_FALSE(LongestInterruptService(tabbed, "mark", Cycles, unknown).bounded);
  // A jump back by an offset from its own line, of no label.
  const std::vector<std::string> relative = {"mark", "        decfsz  a,1", "        goto    $-1", "        retfie"};
  EXPECT_FALSE(LongestInterruptService(relative, "mark", Cycles, unknown).bounded);
  EXPECT_TRUE(LongestInterruptService(one, "mark", Cycles).bounded);
}

// The compiler's routines' loops, each with its count: nested countdowns
// with their counts loaded inside (as a delay writes them), a loop left by a
// return from its middle (as the division writes it: the lines below its
// jump back are never run), a branch back (its jump costs one more); a
// macro of the program that calls is a routine the walk cannot follow.
TEST(InterruptService, RoutineLoopsCountTheirPasses) {
  using veldrano::compiler::LoopPasses;
  const std::vector<std::string> delay = {"mark",
                                          "        movlw   .3",
                                          "        movwf   WREG2",
                                          "LABEL_1",
                                          "        movlw   .10",
                                          "        movwf   WREG1",
                                          "LABEL_2",
                                          "        clrwdt",
                                          "        decfsz  WREG1,1",
                                          "        goto    LABEL_2",
                                          "        clrwdt",
                                          "        decfsz  WREG2,1",
                                          "        goto    LABEL_1",
                                          "        clrwdt",
                                          "        retfie"};
  std::vector<std::string> division = {"mark",        "        call    LABEL_DIV0", "        retfie",
                                       "LABEL_DIV0",  "LABEL_DIV1",                 "        nop",
                                       "        btfsc   STATUS,C",                  "        goto    LABEL_DIV2",
                                       "        return", "LABEL_DIV2",               "        nop",
                                       "        goto    LABEL_DIV1",                "LABELDIV3"};
  for (int i = 0; i < 50; ++i) division.push_back("        nop");
  division.push_back("        return");
  const std::vector<std::string> branch = {"mark",          "LABEL_b", "        nop", "        decf    a,1",
                                           "        bnz     LABEL_b", "        retfie"};
  const LoopPasses counts = [](std::size_t, std::string_view label) {
    if (label == "LABEL_1") return std::optional<int64_t>(3);
    if (label == "LABEL_2") return std::optional<int64_t>(10);
    if (label == "LABEL_DIV1") return std::optional<int64_t>(5);
    if (label == "LABEL_b") return std::optional<int64_t>(3);
    return std::optional<int64_t>();
  };
  const CycleCounter cycles18(CoreWidth::Bits16, {1, 0});
  struct Case {
    const char* what;
    const std::vector<std::string>& lines;
    const CycleCounter& count;
    int cycles;
  };
  const Case cases[] = {
      // inner loop 9 x 4 + 3; outer passes of 2 + 39 + 4, the last of 2 + 39 + 3
      {"delay of 3 by 10", delay, Cycles, 4 + 2 + 2 * 45 + 44 + 1 + 2},
      // four passes of 7, the last of 5 to its return
      {"left by a return", division, Cycles, 4 + 2 + 4 * 7 + 5 + 2},
      // two passes of 4 (the branch taken), the last of 3
      {"branch back", branch, cycles18, 4 + 2 * 4 + 3 + 2},
  };
  for (const Case& k : cases) {
    const auto service = LongestInterruptService(k.lines, "mark", k.count, counts);
    EXPECT_TRUE(service.bounded) << k.what;
    EXPECT_EQ(service.cycles, k.cycles) << k.what;
  }
  const std::vector<std::string> macros = {"Mov@L   macro   Table,OffSet", "        call    LABEL_x", "        ENDM",
                                           "Rot     MACRO   OffSet", "        rlf     OffSet,1", "        ENDM",
                                           "mark", "        Rot     a", "        retfie", "LABEL_x",
                                           "        return"};
  const CycleCounter defined(CoreWidth::Bits14, {2, 1}, ReadWrittenProgram(macros, {})->Macros());
  EXPECT_TRUE(LongestInterruptService(macros, "mark", defined, counts).bounded);
  std::vector<std::string> calling = macros;
  calling[7] = "        Mov@L   1,a";
  EXPECT_FALSE(LongestInterruptService(calling, "mark", defined, counts).bounded);
}

// A macro of the program takes the cycles of its definition, the bank
// selection in it too; a skip over a two-word 18-series instruction takes
// two cycles more, one over a one-word instruction one.
TEST(InterruptService, MacrosAndSkipsCountAsTheDataSheetsGive) {
  const std::vector<std::string> macro = {"Tab     MACRO   OffSet",   "        BANKSEL OffSet",
                                          "        movf    OffSet,0", "        addwf   OffSet,1",
                                          "        ENDM",             "mark",
                                          "        Tab     a",        "        retfie"};
  const std::vector<std::string> skipTwoWords = {"mark",        "        btfss   INTCON,2", "        goto    LABEL_out",
                                                 "        nop", "        nop",              "        nop",
                                                 "LABEL_out",   "        retfie"};
  const std::vector<std::string> skipOneWord = {"mark",        "        btfss   INTCON,2", "        bra     LABEL_out",
                                                "        nop", "        nop",              "        nop",
                                                "LABEL_out",   "        retfie"};
  struct Case {
    const char* what;
    const std::vector<std::string>& lines;
    CoreWidth core;
    int cycles;
  };
  const Case cases[] = {
      // the definition's bank selection (two words), movf and addwf
      {"a macro by its definition", macro, CoreWidth::Bits14, 4 + (2 + 1 + 1) + 2},
      {"a skip over a two-word goto", skipTwoWords, CoreWidth::Bits16, 4 + 1 + 2 + 3 + 2},
      {"a skip over a one-word branch", skipOneWord, CoreWidth::Bits16, 4 + 1 + 1 + 3 + 2},
      {"a skip over a 14-bit goto", skipTwoWords, CoreWidth::Bits14, 4 + 1 + 1 + 3 + 2},
  };
  for (const Case& k : cases) {
    const CycleCounter count(k.core, {2, 1}, ReadWrittenProgram(k.lines, {})->Macros());
    EXPECT_EQ(LongestInterruptService(k.lines, "mark", count).cycles, k.cycles) << k.what;
  }
}

using veldrano::compiler::LoopPasses;
using Lines = std::vector<std::string>;

const LoopPasses kFive = [](std::size_t, std::string_view) { return std::optional<int64_t>(5); };

// Loops inside loops, loops entered by a skip over the jump that passes
// them, two jumps back to one label: each pass of each loop counted, the
// inner loops' passes in every pass of the outer.
TEST(InterruptService, NestedLoopsCountEveryPassOfEach) {
  // IF ... THEN / DO / ... / LOOP UNTIL as they are built: the skip passes
  // the jump over the loop and enters it at its label.
  const Lines ifDo = {"mark",        "        btfss   STATUS,2", "        goto    LABEL1",
                      "LABELDO0",    "        incf    x,1",      "        btfss   STATUS,2",
                      "        goto    LABELDO0", "LABEL1",      "        retfie"};
  // Countdowns of 3, 4 and 5 passes, each loading the next one's count.
  const Lines threeDeep = {"mark",           "LABEL_a",       "        movlw   .4", "        movwf   b",
                           "LABEL_b",        "        movlw   .5", "        movwf   c", "LABEL_c",
                           "        decfsz  c,1", "        goto    LABEL_c", "        decfsz  b,1",
                           "        goto    LABEL_b", "        decfsz  a,1", "        goto    LABEL_a",
                           "        retfie"};
  // Two jumps back to one label, of 3 and 2 passes: the second's passes
  // each run the first's loop.
  const Lines oneLabel = {"mark",        "LABEL_t",       "        nop", "        btfsc   a,0",
                          "        goto    LABEL_t", "        nop", "        btfsc   a,1", "        goto    LABEL_t",
                          "        retfie"};
  const LoopPasses counts = [](std::size_t jump, std::string_view label) {
    if (label == "LABEL_a") return std::optional<int64_t>(3);
    if (label == "LABEL_b") return std::optional<int64_t>(4);
    if (label == "LABEL_c") return std::optional<int64_t>(5);
    if (label == "LABEL_t") return std::optional<int64_t>(jump == 4 ? 3 : 2);
    return std::optional<int64_t>(5);
  };
  struct Case {
    const char* what;
    const Lines& lines;
    int cycles;
  };
  const Case cases[] = {
      // the skip over the goto (1), four passes of 4, the last of 3, the retfie
      {"IF then DO", ifDo, 4 + 1 + 1 + 4 * 4 + 3 + 2},
      // inner: 4 x 3 + 2 = 14; middle: 3 x 19 + 18 = 75; outer: 2 x 80 + 79
      {"three deep", threeDeep, 4 + 239 + 2},
      // the first loop's 2 passes of 4; the second's pass of 15 (the first's
      // loop and its own 4); the last of 8
      {"two jumps to one label", oneLabel, 4 + 8 + 15 + 8},
  };
  for (const Case& k : cases) {
    const auto service = LongestInterruptService(k.lines, "mark", Cycles, counts);
    EXPECT_TRUE(service.bounded) << k.what;
    EXPECT_EQ(service.cycles, k.cycles) << k.what;
  }
}

// Many loops are measured at once, each line found once: 300 of the IF ...
// DO blocks one after the other, and 24 loops one inside the other (each of
// two passes: a loop doubles the one inside it, 12 x 2^23 cycles and more).
TEST(InterruptService, LongChainsAndDeepNestsAreMeasuredWhole) {
  Lines blocks = {"mark"};
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    blocks.insert(blocks.end(), {"        btfss   STATUS,2", "        goto    LABEL_e" + n, "LABEL_d" + n,
                                 "        incf    x,1", "        btfss   STATUS,2", "        goto    LABEL_d" + n,
                                 "LABEL_e" + n});
  }
  blocks.push_back("        retfie");
  const auto chain = LongestInterruptService(blocks, "mark", Cycles, kFive);
  EXPECT_TRUE(chain.bounded);
  EXPECT_EQ(chain.cycles, 4 + 300 * (1 + 1 + 4 * 4 + 3) + 2);

  constexpr int kDepth = 24;
  Lines nest = {"mark"};
  for (int i = 0; i < kDepth; ++i) nest.push_back("LABEL_n" + std::to_string(i));
  nest.push_back("        incf    x,1");
  for (int i = kDepth; i-- > 0;)
    nest.insert(nest.end(), {"        btfss   STATUS,2", "        goto    LABEL_n" + std::to_string(i)});
  nest.push_back("        retfie");
  const auto deep = LongestInterruptService(nest, "mark", Cycles);
  EXPECT_TRUE(deep.bounded);
  // the innermost loop takes 7; each one around it twice its inner's and 5
  EXPECT_EQ(deep.cycles, 4 + (12 * (1 << (kDepth - 1)) - 5) + 2);
}

// Loops that do not nest, or a jump into a loop's body past its label: the
// walk cannot tell how often the body runs, so the service is unbounded.
TEST(InterruptService, LoopsThatDoNotNestAreUnbounded) {
  const Lines crossing = {"mark",        "LABEL_p",       "        nop", "LABEL_q", "        nop",
                          "        btfsc   a,0", "        goto    LABEL_p", "        nop", "        btfsc   a,1",
                          "        goto    LABEL_q", "        retfie"};
  const Lines intoBody = {"mark",       "        btfsc   a,0", "        goto    LABEL_in", "LABEL_h",
                          "        nop", "LABEL_in",          "        nop", "        decfsz  b,1",
                          "        goto    LABEL_h", "        retfie"};
  EXPECT_FALSE(LongestInterruptService(crossing, "mark", Cycles, kFive).bounded);
  EXPECT_FALSE(LongestInterruptService(intoBody, "mark", Cycles, kFive).bounded);
}

// The program's own macros: one whose lines jump (after a label too) runs a
// flow the walk does not follow, so the service is unbounded; a label before
// an instruction on a line of the definition leaves the instruction counted;
// a word that is no instruction, directive or macro the program defines is a
// label, as the assembler reads it, and takes nothing.
TEST(InterruptService, MacrosThatLoopAreUnboundedAndAWordNoneDefinesIsALabel) {
  const Lines head = {"Spin    MACRO",         "        decfsz  c,1",          "        goto    $-1",
                      "        ENDM",          "Hidden  MACRO",                "        movlw   .3",
                      "        again: decfsz c,1", "        back goto again",   "        ENDM",
                      "Labeled MACRO",         "        movlw   .3",           "        here: movwf c",
                      "        there nop",     "        ENDM",                 "Carry   MACRO",
                      "        btfsc   STATUS,C", "        incf    c,1",        "        ENDM"};
  struct Case {
    const char* call;
    bool bounded;
    int cycles;  // when bounded
  };
  const Case cases[] = {
      {"        Spin", false, 0},
      {"        Hidden", false, 0},
      {"        Labeled", true, 4 + 3 + 2},
      {"        Carry", true, 4 + 2 + 2},
      {"        Unread", true, 4 + 2},
      {"        ERRORLEVEL -302", true, 4 + 2},
  };
  for (const Case& k : cases) {
    Lines lines = head;
    lines.insert(lines.end(), {"mark", k.call, "        retfie"});
    const CycleCounter count(CoreWidth::Bits14, {2, 1}, ReadWrittenProgram(lines, {})->Macros());
    const auto service = LongestInterruptService(lines, "mark", count, kFive);
    EXPECT_EQ(service.bounded, k.bounded) << k.call;
    if (k.bounded) {
      EXPECT_EQ(service.cycles, k.cycles) << k.call;
    }
  }
}

// Skips inside loops: a skip over a two-word 18-series goto out of the loop
// takes two, over a macro its first instruction's words.
TEST(InterruptService, SkipsInsideLoopsTakeWhatTheyPass) {
  const Lines out = {"mark",          "LABEL_l",       "        incf    x,1", "        btfss   STATUS,2",
                     "        goto    LABEL_o", "        goto    LABEL_l", "LABEL_o", "        retfie"};
  // A pass: incf, btfss skipping the goto out, the goto back.
  const CycleCounter cycles16(CoreWidth::Bits16, {1, 0});
  // 14-bit: pass 1 + 1 + 1 + 2 = 5, four of them, the last 1 + 1 + 2 out, retfie
  EXPECT_EQ(LongestInterruptService(out, "mark", Cycles, kFive).cycles, 4 + 4 * 5 + 4 + 2);
  // 18 series: the skipped goto is two words, so each pass is 6
  EXPECT_EQ(LongestInterruptService(out, "mark", cycles16, kFive).cycles, 4 + 4 * 6 + 4 + 2);
}


}  // namespace

namespace {

// A macro whose body jumps out of it: the walk goes on at the program's
// label with the cycles up to the jump, and counts the loops there; a jump
// out back to a label above closes a loop whose passes count the body up to
// that jump. A plain jump back that closes no loop is followed too.
TEST(InterruptService, JumpsOutOfAMacroAndBackToSharedLinesAreFollowedAndTimed) {
  const Lines away = {"leave MACRO",   "        btfsc   STATUS,Z", "        goto    LABEL_away", "        ENDM",
                      "mark",          "        leave",            "        retfie",             "LABEL_away",
                      "LABEL_l",       "        movwf   PRODL",    "        decfsz  c,1",        "        goto    LABEL_l",
                      "        retfie"};
  const Lines back = {"back MACRO", "        decfsz  c,1", "        goto    LABEL_top", "        ENDM",
                      "mark",       "LABEL_top",            "        nop",                "        back",
                      "        retfie"};
  const auto passes = [](int64_t n) {
    return [n](std::size_t, std::string_view) -> std::optional<int64_t> { return n; };
  };
  const CycleCounter awayCount(CoreWidth::Bits14, {2, 1}, ReadWrittenProgram(away, {})->Macros());
  const CycleCounter backCount(CoreWidth::Bits14, {2, 1}, ReadWrittenProgram(back, {})->Macros());
  for (const int64_t n : {5, 10}) {
    SCOPED_TRACE(n);
    // btfsc and the goto out (3), n - 1 passes of 4, the last 1 + 2, retfie.
    const auto out = LongestInterruptService(away, "mark", awayCount, passes(n));
    EXPECT_TRUE(out.bounded);
    EXPECT_EQ(out.cycles, 4 + 3 + (n - 1) * 4 + 3 + 2);
    EXPECT_TRUE(out.reached.contains(9));
    // nop and the macro's decfsz and goto back (4) n - 1 times; the last
    // pass's nop, decfsz over the goto (2), retfie.
    const auto loop = LongestInterruptService(back, "mark", backCount, passes(n));
    EXPECT_TRUE(loop.bounded);
    EXPECT_EQ(loop.cycles, 4 + (n - 1) * 4 + 1 + 2 + 2);
  }
  // A jump back to lines above that do not come back to it (code shared
  // with the main program, which jumps on below) is a way on, not a loop:
  // nop, goto, movwf, goto, retfie.
  const Lines shared = {"shared", "        movwf   PRODL", "        goto    back", "mark", "        nop",
                        "        goto    shared", "back", "        retfie"};
  const auto up = LongestInterruptService(shared, "mark", Cycles, kFive);
  EXPECT_TRUE(up.bounded);
  EXPECT_EQ(up.cycles, 4 + 1 + 2 + 1 + 2 + 2);
  EXPECT_TRUE(up.reached.contains(1));
  // A loop of no count there leaves the pass unbounded.
  EXPECT_FALSE(LongestInterruptService(away, "mark", awayCount, [](std::size_t, std::string_view) {
                 return std::optional<int64_t>();
               }).bounded);
}

// Which jumps back close a loop. A loop around a jump back that closes none
// (its label's lines leave past it): the outer loop's lines run down to its
// jump by the way out of the inner stretch, and it counts as a loop with its
// passes, nested deep too.
TEST(InterruptService, ALoopRoundAStretchThatLeavesPastItsJumpBack) {
  const Lines lines = {"mark",      "LABEL_o",           "        nop",        "LABEL_s",
                       "        movwf   PRODL",            "        goto    LABEL_x", "LABEL_j",
                       "        goto    LABEL_s",          "LABEL_x",           "        decfsz  c,1",
                       "        goto    LABEL_o",          "        retfie"};
  const auto service = LongestInterruptService(lines, "mark", Cycles, kFive);
  EXPECT_TRUE(service.bounded);
  // Four passes of nop, movwf, goto, decfsz, goto back (7); the last with
  // decfsz skipping (6); retfie.
  EXPECT_EQ(service.cycles, 4 + 4 * 7 + 6 + 2);
  // Ten such loops one inside the other, each a pass of its own.
  Lines nested = {"mark"};
  for (int k = 0; k < 10; ++k) {
    const std::string n = std::to_string(k);
    nested.insert(nested.end(), {"LABEL_o" + n, "        movwf   PRODL", "        goto    LABEL_x" + n, "LABEL_j" + n,
                                 "        goto    LABEL_o" + n, "LABEL_x" + n});
  }
  for (int k = 9; k >= 0; --k) nested.insert(nested.end(), {"        decfsz  c,1", "        goto    LABEL_o" + std::to_string(k)});
  nested.push_back("        retfie");
  EXPECT_TRUE(LongestInterruptService(nested, "mark", Cycles, kFive).bounded);
  // A label right below a skip: its lines leave at the jump the skip may
  // pass over, so the jump back to it closes no loop and is followed:
  // decfsz skipping (2), movwf, goto back, goto out, retfie.
  const Lines belowSkip = {"mark",      "        decfsz  c,1", "LABEL_b", "        goto    LABEL_x",
                           "        movwf   PRODL", "        goto    LABEL_b", "LABEL_x", "        retfie"};
  const auto once = LongestInterruptService(belowSkip, "mark", Cycles, kFive);
  EXPECT_TRUE(once.bounded);
  EXPECT_EQ(once.cycles, 4 + 2 + 1 + 2 + 2 + 2);
}

}  // namespace
