/*
 * Checks the post-passes one at a time on small programs whose output is spelled out, and in
 * sequence on a large one. A test builds a compiler for a device, puts generated lines into its
 * buffer, runs a pass in place and compares the lines, the error count and, for arrays, the macro
 * file. The device matters: its banks, pages and core width decide which rewrites happen. Calls on
 * one fixture go on from the state earlier calls left, such as the tracked bank or the error
 * count.
 */
#include "veldrano/compiler/core/stop_check.h"
#include "veldrano/compiler/postpass/post_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/postpass/array_macro_file.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/stop_check.h"
#include "veldrano/compiler/postpass/post_pass_test_support.h"
#include "veldrano/compiler/postpass/skip_chain.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;
using veldrano::compiler::testing::Lines;
using veldrano::compiler::testing::PassFixture;

namespace {

// Empty strings are dropped, so the expectations list only the words that carry text.
Lines Tokens(const std::string& line) {
  std::vector<std::string> t;
  TokenizeAsmLine(line, t);
  Lines out;
  for (const auto& s : t) {
    if (!s.empty()) out.push_back(s);
  }
  return out;
}

}  // namespace

TEST(AsmLineTokens, WordsCommasMacroNamesAndTheRestAfterAJump) {
  // After GOTO or `call` the rest of the line stays one token, in the second case with the comment
  // still attached. RCALL is split like other instructions, so `$+2` comes out as `$+` and `2`.
  // Commas separate tokens and disappear, while `+` and `*` are tokens of their own.
  EXPECT_EQ(Tokens("        GOTO    $+3"), (Lines{"GOTO", "$+3"}));
  EXPECT_EQ(Tokens("        call    LABEL_USART_Send  ; send"), (Lines{"call", "LABEL_USART_Send  ; send"}));
  EXPECT_EQ(Tokens("        btfss   STATUS,0"), (Lines{"btfss", "STATUS", "0"}));
  EXPECT_EQ(Tokens("        Get@Tab x,1"), (Lines{"Get@Tab", "x", "1"}));
  EXPECT_EQ(Tokens("        RCALL   $+2"), (Lines{"RCALL", "$+", "2"}));
  EXPECT_EQ(Tokens("        movf    w+0x3*2,0"), (Lines{"movf", "w", "+", "0x3", "*", "2", "0"}));
  std::vector<std::string> basic;
  TokenizeBasicEditorLine("DIM x(4) AS BYTE", basic);
  // This vector is read unfiltered: the first word must be at index 0, with no empty entry ahead
  // of it.
  EXPECT_EQ(basic[0], "DIM");
  EXPECT_EQ(basic[1], "x");
  EXPECT_EQ(basic[2], "(");
}

// ---- relative jumps -------------------------------------------------------

// A chain of skips read by the assembler's label rule: a label alone, with
// or without a colon, is passed over; a label before a skip does not hide
// it; a label before another instruction, or a macro's call, ends the chain.
TEST(SkipChain, LinesAreReadByTheAssemblersLabelRule) {
  struct Case {
    const char* name;
    Lines lines;  // the guarded line last
    bool preceded;
  };
  const Case cases[] = {
      {"label alone without a colon", {"\tbtfsc   STATUS,2", "there", "\tmovwf   x"}, true},
      {"label alone with a colon", {"\tbtfsc   STATUS,2", "there:", "\tmovwf   x"}, true},
      {"compiler's label", {"\tbtfsc   STATUS,2", "LABEL_a", "\tmovwf   x"}, true},
      {"label before the skip", {"there btfsc STATUS,2", "\tmovwf   x"}, true},
      {"label before the skip, a colon", {"there: btfsc STATUS,2", "\tmovwf   x"}, true},
      {"label before another instruction", {"\tbtfsc   STATUS,2", "there: nop", "\tmovwf   x"}, false},
      {"macro's call", {"mine MACRO", "\tnop", "\tENDM", "\tbtfsc   STATUS,2", "\tmine", "\tmovwf   x"}, false},
  };
  // The program writes `mine`, so the name has to reach this test in upper case. If the test did
  // not match, `mine` alone on its line would read as a label, be passed over, and the last line
  // would count as guarded.
  const MacroNameTest isMacro = [](const std::string& name) { return name == "MINE"; };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const CoreWidth core : {CoreWidth::Bits14, CoreWidth::Bits16}) {
      const long last = static_cast<long>(k.lines.size()) - 1;
      // The same question is asked in two ways: for one line, and from the table made for the
      // whole program, where a non-zero entry means that a skip stands above. Both must agree, on
      // either core width.
      EXPECT_EQ(PrecededBySkip(k.lines, last, core, isMacro), k.preceded);
      EXPECT_EQ(SkipsAbove(k.lines, core)[static_cast<std::size_t>(last)] != 0, k.preceded);
    }
  }
}

TEST(RelativeJumps, ForwardJumpGetsALabelAtTheThirdInstruction) {
  // The counter gives the number of the next label and grows by one for the label made: LABEL12 is
  // placed and 13 is left. Counting from the jump, `movwf a` is one, the comment takes no number,
  // `incf a,1` is two and `clrf b` three, so the label goes above `clrf b`.
  CompileFixture f;
  f.model->compiler.LabelCounter = 12;
  f.asmText.Append("        GOTO    $ +3 ; over");
  f.asmText.Append("        movwf   a");
  f.asmText.Append("; comment");
  f.asmText.Append("        incf    a,1");
  f.asmText.Append("        clrf    b");
  ResolveRelativeJumps(*f.compiler);
  EXPECT_EQ(f.Asm(), (Lines{"        GOTO    LABEL12 ; over", "        movwf   a", "; comment", "        incf    a,1",
                            "LABEL12", "        clrf    b"}));
  EXPECT_EQ(f.model->compiler.LabelCounter, 13);
}

TEST(RelativeJumps, BackwardPoundAndTwoJumpsToOneTarget) {
  CompileFixture f;
  // Numbered from 0, the instructions are movlw 0, movwf 1 and the two jumps 2 and 3. 2 - 2 and 3
  // - 3 both give 0, so each jump gets a label of its own above the movlw. The comment line must
  // not be counted, or both would fall one short.
  for (const char* l : {"        movlw   1", "        movwf   a", "; note", "        goto    \xA3-2",
                        "        goto    $-3"}) {
    f.asmText.Append(l);
  }
  ResolveRelativeJumps(*f.compiler);
  // Both reach back to the movlw over the comment line; labels keep their order.
  EXPECT_EQ(f.Asm(), (Lines{"LABEL_0", "LABEL1", "        movlw   1", "        movwf   a", "; note",
                            "        GOTO    LABEL_0", "        GOTO    LABEL1"}));
}

TEST(RelativeJumps, DistanceOneIsABranchOnlyOn18Series) {
  // 18-series program addresses count bytes and an instruction word takes two, so a distance of
  // one instruction is written as 2 there. On 16F877A the line stays as it is, comment included,
  // while the rewritten branch comes out without its comment.
  for (const auto& [device, expected] : {std::pair<std::string, std::string>{"16F877A", "        goto    $+1"},
                                         {"18F452", "        bra    $+2"}}) {
    CompileFixture f({}, -1, device);
    f.asmText.Append("        goto    $+1");
    f.asmText.Append("        goto    $-1 ; back");
    f.asmText.Append("LABEL3  goto    $+2");  // not the first word
    ResolveRelativeJumps(*f.compiler);
    EXPECT_EQ(f.Asm()[0], expected) << device;
    EXPECT_EQ(f.Asm()[1], device == "18F452" ? "        bra    $-2" : "        goto    $-1 ; back");
    EXPECT_EQ(f.Asm()[2], "LABEL3  goto    $+2");
  }
}

// A distance the compiler writes past 9 is read as the assembler reads it:
// both land on the twelfth instruction line.
TEST(RelativeJumps, DistancesPastNineInTheWrittenForms) {
  for (const char* distance : {"0xC", ".12"}) {
    CompileFixture f;
    f.asmText.Append(std::string("        goto    $+") + distance);
    // Thirteen instructions follow, so the target is not the last line and a distance read one too
    // long would show as a misplaced label. The 14 lines become 15: the jump, a1 to a11, the label
    // at index 12 and a12 at index 13.
    for (int k = 1; k <= 13; ++k) f.asmText.Append("        movwf   a" + std::to_string(k));
    ResolveRelativeJumps(*f.compiler);
    const Lines& out = f.Asm();
    ASSERT_EQ(out.size(), 15u) << distance;
    EXPECT_EQ(out[0], "        GOTO    LABEL0") << distance;
    EXPECT_EQ(out[12], "LABEL0") << distance;
    EXPECT_EQ(out[13], "        movwf   a12") << distance;
  }
}

// ---- bank selection -------------------------------------------------------

TEST(BankSelects, OneBankselAboveTheSkipForTwoAccessesInAnotherBank) {
  PassFixture p("16F877A");
  // The selection may not stand between the skip and the write it guards, since the skip would
  // then act on the selection's first word instead. Above the skip it runs on both paths, so the
  // second TRISB write needs none. `btfss STATUS,2` is not disturbed, as STATUS is found in every
  // bank.
  p.SetProgram({"        goto    LABELmain", "LABELlist", "        movwf   PORTB", "        btfss   STATUS,2",
                "; between", "        movwf   TRISB", "        movwf   TRISB"});
  InsertBankSelects(p.c());
  EXPECT_EQ(p.Program(), (Lines{"        goto    LABELmain", "LABELlist", "        movwf   PORTB",
                                "        BANKSEL TRISB", "        btfss   STATUS,2", "; between",
                                "        movwf   TRISB", "        movwf   TRISB"}));
  EXPECT_EQ(p.Errors(), 0);
}

TEST(BankSelects, SingleBankDeviceIsUnchanged) {
  PassFixture p("16F54");
  // With a single bank there is nothing to select, even behind a label, where the bank would
  // otherwise be unknown.
  const Lines program{"LABELlist", "        movwf   PORTB", "LABEL1", "        movwf   PORTA"};
  p.SetProgram(program);
  InsertBankSelects(p.c());
  EXPECT_EQ(p.Program(), program);
}

TEST(BankSelects, FlowLinesLabelsAndMacroCallsForgetTheBank) {
  PassFixture p("16F877A");
  // The called routine may return with another bank selected, so the PORTB write after `call` gets
  // a selection although the same register was written just before. The array macro does the same:
  // its body switches banks itself, so what was known before it no longer holds.
  p.SetProgram({"LABELlist", "        movwf   PORTB", "        call    LABEL_X", "        movwf   PORTB",
                "        BANKSEL TRISB", "        movwf   PORTB", "        A@DDWF  x,i,0", "        movwf   PORTB"});
  InsertBankSelects(p.c());
  EXPECT_EQ(p.Program(),
            (Lines{"LABELlist", "        movwf   PORTB", "        call    LABEL_X", "        BANKSEL PORTB",
                   "        movwf   PORTB", "        BANKSEL TRISB", "        movwf   PORTB", "        A@DDWF  x,i,0",
                   "        BANKSEL PORTB", "        movwf   PORTB"}));
}

TEST(BankSelects, WithInterruptsWorkStartsAfterTheHighPriorityJump) {
  PassFixture p("16F877A");
  p.c().model.AnyInterruptEnabled = true;
  // Both writes name a bank 1 register, yet only the second gets a selection: the lines up to the
  // jump to High_Int are passed through untouched.
  p.SetProgram({"LABELlist", "        movwf   TRISB", "        goto    High_Int", "        movwf   TRISB"});
  InsertBankSelects(p.c());
  EXPECT_EQ(p.Program(), (Lines{"LABELlist", "        movwf   TRISB", "        goto    High_Int",
                                "        BANKSEL TRISB", "        movwf   TRISB"}));
}

TEST(BankSelects, SkipThatWouldReadAnotherBankIsAnError) {
  PassFixture p("16F877A");
  // No place suits both lines: PORTB is in bank 0 and TRISB in bank 1. With the selection above
  // the skip, `btfss PORTB,0` would test TRISB, which has the same offset in bank 1; below the
  // skip it would be what is skipped. The selection is still written, and the counted error quotes
  // the skip line.
  p.SetProgram({"LABELlist", "        btfss   PORTB,0", "        movwf   TRISB"});
  InsertBankSelects(p.c());
  EXPECT_EQ(p.Program()[1], "        BANKSEL TRISB");
  EXPECT_EQ(p.Errors(), 1);
  EXPECT_NE(p.f.diagnostics.lines.back().find("btfss   PORTB,0"), std::string::npos);
}

TEST(BankSelects, AccessSplitMarksBankedOperandsBeforeTheComment) {
  PassFixture p("18F452");
  // The `,1` that asks for banked access goes right behind the operand, ahead of the blanks and
  // the comment; at the end of the line it would be part of the comment. In this program only the
  // access that directly follows an inserted BANKSEL gets it.
  p.SetProgram({"LABELlist", "        movwf   TRISB", "LABEL4", "        movwf   TRISB   ; set", "        movwf   TRISB",
                "LABEL5", "        movff   TRISB,PORTB"});  // MOVFF names full addresses
  InsertBankSelects(p.c());
  EXPECT_EQ(p.Program(),
            (Lines{"LABELlist", "        movwf   TRISB", "LABEL4", "        BANKSEL TRISB", "        movwf   TRISB,1   ; set",
                   "        movwf   TRISB", "LABEL5", "        movff   TRISB,PORTB"}));
}

TEST(BankSelects, AbortStopsThePassAndKeepsTheRest) {
  PassFixture p("16F877A");
  Lines program{"LABELlist"};
  // The writes alternate between bank 1 and bank 0, so a pass that ran to its end would insert
  // selections all along. An unchanged program therefore shows that nothing was stored before the
  // stop.
  for (int i = 0; i < 400; ++i) program.push_back(i % 2 ? "        movwf   TRISB" : "        movwf   PORTB");
  p.SetProgram(program);
  p.f.progress.aborted = true;
  EXPECT_THROW(InsertBankSelects(p.c()), CompileStopped);  // the build stops there
  EXPECT_EQ(p.Program(), program);
  EXPECT_TRUE(p.f.model->compiler.BuildCancelled);
}

TEST(BankSelects, ReportsProgressWithItsCaption) {
  PassFixture p("16F877A");
  Lines program{"LABELlist"};
  // With the label there are 401 lines, and a hundredth of them is 4.01, so a report falls due
  // after five lines: about 80 reports in all. The bounds leave room for the lines at the start
  // and end.
  for (int i = 0; i < 400; ++i) program.push_back("        movwf   PORTB");
  p.SetProgram(program);
  const long before = p.f.progress.reports;
  InsertBankSelects(p.c());
  EXPECT_GE(p.f.progress.reports - before, 75);  // about every hundredth of the lines
  EXPECT_LE(p.f.progress.reports - before, 101);
  EXPECT_EQ(p.f.progress.lastCaption, "Change bank for registers GPR and SFR");
}

TEST(BankSelectCost, CountsOnlyRealBankChanges) {
  PassFixture p("16F877A");
  // The calls build on each other, because the function moves the tracked bank along. TRISB costs
  // two words to go from bank 0 to 1, and nothing when asked again. STATUS neither costs anything
  // nor changes the tracked bank, so PORTB then costs two words for the way back.
  EXPECT_EQ(BankSelectCost(p.c(), "TRISB"), 2);
  EXPECT_EQ(p.f.model->compiler.TrackedBank, 1);
  EXPECT_EQ(BankSelectCost(p.c(), "TRISB"), 0);
  EXPECT_EQ(BankSelectCost(p.c(), "STATUS"), 0);  // mirrored in every bank
  EXPECT_EQ(BankSelectCost(p.c(), "PORTB"), 2);
  PassFixture q("18F452");
  EXPECT_EQ(BankSelectCost(q.c(), "TRISB"), 0);  // Access RAM
  EXPECT_EQ(q.f.model->compiler.TrackedBank, 0);
}

TEST(BankRules, FlowAndFileRegisterMnemonics) {
  // The mnemonic is matched in either case but must come bare: blanks around it are not trimmed,
  // so callers have to take it out of the line first.
  EXPECT_TRUE(IsFlowInstruction("goto"));
  EXPECT_TRUE(IsFlowInstruction("RETLW"));
  EXPECT_TRUE(IsFlowInstruction("rcall"));
  EXPECT_FALSE(IsFlowInstruction("        return  "));  // a line, no mnemonic
  EXPECT_FALSE(IsFlowInstruction(""));
  EXPECT_FALSE(IsFlowInstruction("BANKSEL"));
  // Whole mnemonics only: a part of one is none.
  EXPECT_FALSE(IsFlowInstruction("L"));
  EXPECT_FALSE(IsFlowInstruction("RET"));
  // The answer depends on the device as well as on the mnemonic. `movlw` and `lfsr` carry a
  // literal and no register operand subject to banking, so neither may lead to a bank selection.
  EXPECT_TRUE(IsFileRegisterInstruction("16F877A", "rrf"));
  EXPECT_TRUE(IsFileRegisterInstruction("18F452", "rrf"));  // the head's macro over RRCF
  EXPECT_TRUE(IsFileRegisterInstruction("16F877A", "movfw"));
  EXPECT_FALSE(IsFileRegisterInstruction("18F452", "TSTF"));
  EXPECT_FALSE(IsFileRegisterInstruction("16F877A", "movlw"));
  EXPECT_FALSE(IsFileRegisterInstruction("18F452", "lfsr"));
}

// ---- page selection -------------------------------------------------------

TEST(PageSelects, CallsAndJumpsButNotTheInterruptVectorJumps) {
  PassFixture p("16F877A");
  // Variables whose names begin with a jump's mnemonic are no jumps.
  p.SetProgram({"calls:.1\t\t; 20", "gotos:.1\t\t; 21", "        goto    High_Int", "        goto    LABELmain",
                "        call    LABEL_X", "        btfsc   STATUS,2", "; why", "        goto    LABEL7"});
  InsertPageSelects(p.c());
  EXPECT_EQ(p.Program(), (Lines{"calls:.1\t\t; 20", "gotos:.1\t\t; 21", "        goto    High_Int",
                                "        PAGESEL LABELmain", "        goto    LABELmain",
                                "        PAGESEL LABEL_X", "        call    LABEL_X", "        PAGESEL LABEL7",
                                "        btfsc   STATUS,2", "; why", "        goto    LABEL7"}));
}

TEST(PageSelects, BackwardJumpOfOneCountsThePageselWords) {
  // The inserted selection stands between the jump and its target, so the distance grows by its
  // words: two on 16F877A, giving 1 + 2 = 3, and one on 16F88, giving 1 + 1 = 2. `PAGESEL $-1`
  // keeps its distance because it now stands where the jump stood. The forward jump is not
  // rewritten, as nothing is inserted between it and its target.
  for (const auto& [device, jump] : {std::pair<std::string, std::string>{"16F877A", "        goto\t$-3"},
                                     {"16F88", "        goto\t$-2"}}) {
    PassFixture p(device);
    p.SetProgram({"        movf    PIR1,0", "        goto    $-1", "        goto    $+1"});
    InsertPageSelects(p.c());
    EXPECT_EQ(p.Program(), (Lines{"        movf    PIR1,0", "        PAGESEL $-1", jump, "        PAGESEL $+2",
                                  "        goto    $+1"}))
        << device;
  }
}

// A comment is no part of the target, a blank inside it none either; the
// rewritten jump keeps its comment.
TEST(PageSelects, JumpOfOneWithACommentOrABlank) {
  PassFixture p("16F877A");
  // The first jump has a tab behind the mnemonic and the second a blank inside the distance; both
  // must still be recognised as jumps of one.
  p.SetProgram({"        incf    cv,f", "        goto\t$-1 ; again", "        goto    $ +1 ;on"});
  InsertPageSelects(p.c());
  EXPECT_EQ(p.Program(), (Lines{"        incf    cv,f", "        PAGESEL $-1", "        goto\t$-3 ; again",
                                "        PAGESEL $+2", "        goto    $ +1 ;on"}));
}

TEST(PageSelects, JumpBehindTwoSkipsAndSinglePageDevice) {
  PassFixture p("16F877A");
  p.SetProgram({"        movf    PORTB,0", "        btfss   STATUS,2", "        btfsc   STATUS,0",
                "        goto    $+1"});
  InsertPageSelects(p.c());
  // The distance in the selection is 2 for a bare jump and grows by one for each skip it is lifted
  // over: two skips give 4, and the eight below give 10, written 0xA.
  EXPECT_EQ(p.Program()[1], "        PAGESEL $+4");
  // Past nine the distance says its radix: the assembler reads digits alone as hexadecimal.
  PassFixture r("16F877A");
  Lines chain(8, "        btfss   STATUS,2");
  chain.push_back("        goto    $+1");
  r.SetProgram(chain);
  InsertPageSelects(r.c());
  EXPECT_EQ(r.Program()[0], "        PAGESEL $+0xA");
  // The whole program memory of this device is one page, so a jump needs no selection.
  PassFixture q("16F628A");
  q.SetProgram({"        goto    LABEL1"});
  InsertPageSelects(q.c());
  EXPECT_EQ(q.Program(), (Lines{"        goto    LABEL1"}));
}

// A label between a skip and its jump would let jumps to it pass over the
// page selection above the skip: they take the guarded jump's target, before
// and after the label, and the label goes unless something else names it.
TEST(PageSelects, JumpsToALabelBehindASkipTakeTheGuardedJumpsTarget) {
  PassFixture p("16F877A");
  // LABEL2 is named by jumps alone: `goto LABEL2` becomes `goto LABEL0` and the label disappears.
  // LABEL5 is also named by a call, which is not redirected, so the label stays, while the `goto
  // LABEL5` further down takes LABEL0 like the others.
  p.SetProgram({"        skpz", "        goto    LABEL2", "        movf    PORTB,0", "        skpnc", "LABEL2",
                "        goto    LABEL0", "        call    LABEL5", "        skpc", "LABEL5", "        goto    LABEL0",
                "        goto    LABEL5", "LABEL0"});
  InsertPageSelects(p.c());
  EXPECT_EQ(p.Program(), (Lines{"        PAGESEL LABEL0", "        skpz", "        goto    LABEL0",
                                "        movf    PORTB,0", "        PAGESEL LABEL0", "        skpnc",
                                "        goto    LABEL0", "        PAGESEL LABEL5", "        call    LABEL5",
                                "        PAGESEL LABEL0", "        skpc", "LABEL5", "        goto    LABEL0",
                                "        PAGESEL LABEL0", "        goto    LABEL0", "LABEL0"}));
}

// The user's label is a label by the assembler's rule, with a colon or not:
// behind a skip it is bypassed as the compiler's are.
TEST(PageSelects, UsersLabelBehindASkipIsBypassedToo) {
  for (const char* label : {"there:", "there"}) {
    SCOPED_TRACE(label);
    PassFixture p("16F877A");
    // The jump comes before the label it names, so the bypass needs the whole program read first;
    // a single walk downwards would not yet know where `there` leads. Since that jump is the only
    // use of the label, the label is gone afterwards.
    p.SetProgram({"        goto    there", "        skpz", label, "        goto    LABEL0", "        nop", "LABEL0"});
    InsertPageSelects(p.c());
    EXPECT_EQ(p.Program(), (Lines{"        PAGESEL LABEL0", "        goto    LABEL0", "        PAGESEL LABEL0",
                                  "        skpz", "        goto    LABEL0", "        nop", "LABEL0"}));
  }
}

// A chain of guarded labels leads to its end; on a ring of them every jump
// keeps a label that is still there.
TEST(PageSelects, ChainsAndRingsOfGuardedLabels) {
  PassFixture p("16F877A");
  // LABEL1 leads to LABEL2 and that one to LABEL3, which stands behind no skip and ends the chain.
  // Stopping after one step would send the first jump to LABEL2, a label the pass takes out.
  p.SetProgram({"        goto    LABEL1", "        skpz", "LABEL1", "        goto    LABEL2", "        skpc", "LABEL2",
                "        goto    LABEL3", "        nop", "LABEL3"});
  InsertPageSelects(p.c());
  EXPECT_EQ(p.Program(), (Lines{"        PAGESEL LABEL3", "        goto    LABEL3", "        PAGESEL LABEL3",
                                "        skpz", "        goto    LABEL3", "        PAGESEL LABEL3", "        skpc",
                                "        goto    LABEL3", "        nop", "LABEL3"}));
  PassFixture q("16F877A");
  // Here LABEL1 leads to LABEL2 and back, so following the targets has no natural end and the pass
  // must notice the ring. Which label survives is left open; the loop below asks only that each
  // jump's target still exists as a line.
  q.SetProgram({"        skpz", "LABEL1", "        goto    LABEL2", "        skpc", "LABEL2", "        goto    LABEL1"});
  InsertPageSelects(q.c());
  const Lines ring = q.Program();
  for (const std::string& line : ring) {
    const std::size_t at = line.find("goto    ");
    if (at == std::string::npos) continue;
    // `goto` with its four blanks is eight characters long, so what follows it is the target:
    // `goto    LABEL2` yields LABEL2.
    EXPECT_NE(std::find(ring.begin(), ring.end(), line.substr(at + 8)), ring.end()) << line;
  }
}

// ---- 18-series rewrite ----------------------------------------------------

TEST(Qor18PseudoOps, SkipsAndClrwBecomeRealInstructions) {
  PassFixture p("18F452");
  // Bit 2 of STATUS is the zero flag and bit 0 the carry. SKPNZ skips when zero is clear, hence
  // `btfsc`, and skpc when carry is set, hence `btfss`. `skpz_done` only begins like a
  // pseudo-instruction and must stay, so whole words have to be compared.
  p.SetProgram({"        SKPNZ", "        skpc", "        clrw", "        CLRW", "skpz_done", "        skpnc"});
  ExpandQor18PseudoOps(p.c());
  EXPECT_EQ(p.Program(), (Lines{"        btfsc   STATUS,2", "        btfss   STATUS,0", "        clrf    WREG",
                                "        clrf    WREG", "skpz_done", "        btfsc   STATUS,0"}));
  EXPECT_EQ(p.Errors(), 0);
}

TEST(Qor18PseudoOps, RotatesCallTheHeadsMacros) {
  PassFixture p("18F452");
  // The 18 series has no RLF or RRF of its own, so these lines must match the macros' names. Only
  // the mnemonic changes to upper case; the tab and the operands stay, and `rlf_label` is left
  // alone.
  p.SetProgram({"        rlf     WREG1,1", "        Rrf\tWREG2,1", "        RLF     x,1", "rlf_label"});
  ExpandQor18PseudoOps(p.c());
  EXPECT_EQ(p.Program(), (Lines{"        RLF     WREG1,1", "        RRF\tWREG2,1", "        RLF     x,1", "rlf_label"}));
}

// ---- arrays ---------------------------------------------------------------

TEST(ArrayOperands, ConstantIndexBecomesAnOffset) {
  PassFixture p("16F877A", {"DIM wd(4) AS WORD", "DIM x(4) AS BYTE"});
  // An element of a WORD array takes two bytes, so index 3 becomes `0x3*2`, while a BYTE array
  // needs no factor. The index is read as decimal and written in hexadecimal with its prefix: 10
  // gives 0xA.
  p.SetProgram({"; head", "        MOVF    wd(3),0", "        movwf   x(10) ; keep", "        bsf     x(1),2"});
  ExpandArrayOperands(p.c());
  EXPECT_EQ(p.Program(), (Lines{"; head", "        MOVF    wd+0x3*2,0", "        movwf   x+0xA  ; keep",
                                "        bsf     x+0x1,2"}));
}

TEST(ArrayOperands, VariableIndexOn14BitIsAMacroCallWithTheMacroFile) {
  PassFixture p("16F877A", {"DIM x(4) AS BYTE", "DIM wd(4) AS WORD", "DIM i AS BYTE"});
  // In the calls a BYTE array has the `@` after the first letter of the mnemonic and a WORD array
  // after the second, which keeps the two macros apart. The include goes directly above LABELlist,
  // so the macros are defined before the code that calls them. COMF stays as written and is
  // counted as an error.
  p.SetProgram({"; head", "        list", "LABELlist", "        ADDWF   x(i),0", "        SWAPF   wd(i),1",
                "        ADDWF   x(i),1", "        COMF    x(i),1"});
  ExpandArrayOperands(p.c());
  EXPECT_EQ(p.Program(), (Lines{"; head", "        list", "#include \"prog_macro.inc\"", "LABELlist",
                                "        A@DDWF  x,i,0", "        SW@APF  wd,i,1", "        A@DDWF  x,i,1",
                                "        COMF    x(i),1"}));
  EXPECT_EQ(p.Errors(), 1);  // COMF has no array macro
  EXPECT_NE(p.f.diagnostics.lines.back().find("Error in Array Control COMF"), std::string::npos);
  const std::string file = p.ReadFile("prog_macro.inc");
  // W and the flags are kept across the address arithmetic.
  const std::string addwf1 =
      "A@DDWF  macro   Nome,Index,Value\r\n"
      "        banksel WGlobal\r\n        movwf   WGlobal\r\n        swapf   STATUS,0\r\n"
      "        banksel StatusA\r\n        movwf   StatusA\r\n        movlw   Nome\r\n        movwf   FSR\r\n"
      "        banksel Index\r\n        movf    Index,0\r\n        addwf   FSR,1\r\n"
      "        banksel StatusA\r\n        swapf   StatusA,0\r\n        movwf   STATUS\r\n"
      "        swapf   WGlobal,1\r\n        swapf   WGlobal,0\r\n        bankisel Nome\r\n"
      "        ADDWF   INDF, Value \r\n        bcf     STATUS,7\r\n        endm\r\n";
  // A result of 0 means the file begins with this text. The macro brings W back with two SWAPF
  // instructions because MOVF would change the zero flag, which has just been restored.
  EXPECT_EQ(file.rfind(addwf1, 0), 0u);
  EXPECT_NE(file.find("ADD@WF  macro"), std::string::npos);
  EXPECT_NE(file.find("SWA@PF  macro"), std::string::npos);
  EXPECT_EQ(file.find("LOCAL"), std::string::npos);
  EXPECT_EQ(file.find("A@DDWF  macro", 1), std::string::npos);  // one group per mnemonic
}

TEST(ArrayOperands, MovwfMacroOnFourBanksAndNoFileWithoutArrays) {
  PassFixture p("16F877A", {"DIM x(4) AS BYTE", "DIM i AS BYTE"});
  p.SetProgram({"; head", "LABELlist", "        movwf   x(i)"});
  ExpandArrayOperands(p.c());
  // MOVWF has no destination operand, so its macro takes two parameters where the others take
  // three. `bankisel` sets the bank bit used by indirect access for the array, and the last
  // instruction clears it again.
  const std::string expected =
      "m@ovwf  macro   Nome,Index\r\n"
      "        banksel WGlobal\r\n        movwf   WGlobal\r\n        swapf   STATUS,0\r\n"
      "        banksel StatusA\r\n        movwf   StatusA\r\n        movlw   Nome\r\n        movwf   FSR\r\n"
      "        banksel Index\r\n        movf    Index,0\r\n        addwf   FSR,1\r\n"
      "        banksel StatusA\r\n        swapf   StatusA,0\r\n        movwf   STATUS\r\n"
      "        swapf   WGlobal,1\r\n        swapf   WGlobal,0\r\n        bankisel Nome\r\n"
      "        movwf   INDF\r\n        bcf     STATUS,7\r\n        endm\r\n";
  EXPECT_EQ(p.ReadFile("prog_macro.inc").rfind(expected, 0), 0u);

  // DECF after DECFSZ has its own group; a second "LABELlist" no second include.
  p.SetProgram({"; head", "LABELlist", "        decfsz  x(i),1", "LABELlist", "        decf    x(i),1"});
  ExpandArrayOperands(p.c());
  EXPECT_EQ(p.Program(), (Lines{"; head", "#include \"prog_macro.inc\"", "LABELlist", "        d@ecfsz x,i,1",
                                "LABELlist", "        d@ecf   x,i,1"}));
  EXPECT_NE(p.ReadFile("prog_macro.inc").find("d@ecf   macro"), std::string::npos);
  // A skip must skip the caller's next instruction: no IRP clear after it.
  const std::string file = p.ReadFile("prog_macro.inc");
  const std::size_t decfsz = file.find("d@ecfsz macro");
  EXPECT_NE(file.find("decfsz  INDF, Value \r\n        endm", decfsz), std::string::npos);

  PassFixture q("16F877A", {"DIM i AS BYTE"});
  q.SetProgram({"; head", "LABELlist", "        movwf   i"});
  ExpandArrayOperands(q.c());
  EXPECT_EQ(q.Program(), (Lines{"; head", "LABELlist", "        movwf   i"}));
  EXPECT_FALSE(std::filesystem::exists(q.f.folder / "prog_macro.inc"));
}

TEST(ArrayOperands, FailureInsideThePassIsACountedErrorAndLeavesTheProgram) {
  PassFixture p("16F877A", {"DIM x(4) AS BYTE", "DIM i AS BYTE"});
  // The macro file is written before the program is stored, so the failure comes while the line
  // buffer still holds the old lines. The pass name in front of the message is the form
  // RunGuardedPass gives.
  p.c().model.ProjectPath.clear();  // no folder for the macro file
  const Lines program{"; head", "LABELlist", "        movwf   x(i)"};
  p.SetProgram(program);
  ExpandArrayOperands(p.c());
  EXPECT_EQ(p.Program(), program);
  EXPECT_EQ(p.Errors(), 1);
  EXPECT_EQ(p.f.diagnostics.lines.back().rfind("Array operands: ", 0), 0u);
}

TEST(ArrayOperands, MacroFilePathNeverNamesTheSource) {
  // The folder name contains an extension-like part too; only the ending of the file name itself
  // may be replaced.
  EXPECT_EQ(ArrayMacroFilePath("/p/a.MPT.d/prog.mpt"), std::filesystem::path("/p/a.MPT.d/prog_macro.inc"));
  EXPECT_EQ(ArrayMacroFilePath("/p/prog"), std::filesystem::path("/p/prog_macro.inc"));
  EXPECT_EQ(ArrayMacroName("ADDWF", 3), "ADD@WF");
}

TEST(ArrayOperands, VariableIndexOn18SeriesIsInlineCode) {
  PassFixture p("18F452", {"DIM x(4) AS BYTE", "DIM wd(4) AS WORD", "DIM i AS BYTE"});
  // On this core the code is written in place and no macro file is made. W and STATUS are saved
  // first and restored last with MOVFF, which changes no flags. For the WORD array `addwf i,0`
  // doubles the index in W, so i = 3 gives byte offset 6. COMF can be expanded here, whereas BTG
  // stays as written with a counted error.
  p.SetProgram({"; head", "LABELlist", "        MOVWF   x(i)", "        ADDWF   wd(i),1", "        COMF    x(i),1",
                "        BTG     x(i),1"});
  ExpandArrayOperands(p.c());
  EXPECT_EQ(p.Program(),
            (Lines{"; head", "LABELlist", "        MOVWF   WGlobal", "        movff   STATUS,StatusA",
                   "        movf    i,0", "        lfsr    FSR0,x", "        addwf   FSR0L,1",
                   "        movff   StatusA,STATUS", "        movff   WGlobal,WREG", "        MOVWF   INDF0",
                   "        MOVWF   WGlobal", "        movff   STATUS,StatusA", "        movf    i,0",
                   "        addwf   i,0", "        lfsr    FSR0,wd", "        addwf   FSR0L,1",
                   "        movff   StatusA,STATUS", "        movff   WGlobal,WREG", "        ADDWF   INDF0,1",
                   "        MOVWF   WGlobal", "        movff   STATUS,StatusA", "        movf    i,0",
                   "        lfsr    FSR0,x", "        addwf   FSR0L,1", "        movff   StatusA,STATUS",
                   "        movff   WGlobal,WREG", "        COMF    INDF0,1", "        BTG     x(i),1"}));
  EXPECT_EQ(p.Errors(), 1);
  EXPECT_FALSE(std::filesystem::exists(p.f.folder / "prog_macro.inc"));
}

TEST(ArrayOperands, NestedIndicesOn18Series) {
  PassFixture p("18F452", {"DIM x(4) AS BYTE", "DIM y(4) AS BYTE", "DIM z(4) AS BYTE", "DIM wd(4) AS WORD",
                           "DIM k AS BYTE"});
  // The innermost index is worked out first: z(k) is read through FSR2, its value indexes y
  // through FSR1, and that value indexes x through FSR0, where the instruction finally acts. MOVFF
  // with a constant index also goes through a pointer, with offset 0x2*2 = 4.
  p.SetProgram({"; head", "        movf    x(y(z(k))),0", "        MOVFF   k,wd(0x2)", "        movf    x(y(z(k(1)))),0"});
  ExpandArrayOperands(p.c());
  const Lines& a = p.Program();
  const Lines twoLevels{"        MOVWF   WGlobal",         "        movff   STATUS,StatusA",
                        "        movf    k,0",             "        lfsr    FSR2,z",
                        "        addwf   FSR2L,1",         "        movf    INDF2,0",
                        "        lfsr    FSR1,y",          "        addwf   FSR1L,1",
                        "        movf    INDF1,0",         "        lfsr    FSR0,x",
                        "        addwf   FSR0L,1",         "        movff   StatusA,STATUS",
                        "        movff   WGlobal,WREG",    "        movf    INDF0,0"};
  // Index 0 is the head line. The first expansion takes the next 14 lines, up to index 14, and the
  // MOVFF one the 8 after that, up to index 22.
  EXPECT_EQ(Lines(a.begin() + 1, a.begin() + 15), twoLevels);
  EXPECT_EQ(Lines(a.begin() + 15, a.begin() + 23),
            (Lines{"        MOVWF   WGlobal", "        movff   STATUS,StatusA", "        movlw   0x2*2",
                   "        lfsr    FSR2,wd", "        addwf   FSR2L,1", "        movff   StatusA,STATUS",
                   "        movff   WGlobal,WREG", "        MOVFF   k,INDF2"}));
  EXPECT_EQ(p.Errors(), 1);  // the third level
  EXPECT_NE(p.f.diagnostics.lines.back().find("Index of variable not admitted"), std::string::npos);
}

// ---- a large program ------------------------------------------------------

// Speed is measured by compile_benchmark; this checks a large program's result.
TEST(PostPasses, LargeProgramPassesWithoutErrors) {
  PassFixture p("16F877A", {"DIM x(4) AS BYTE", "DIM i AS BYTE"});
  Lines program{"; head", "LABELlist"};
  // The 25000 rounds of four lines give 100002 lines with the head. Each round has a guarded write
  // to bank 1 and a jump over its last line, so labels and selections must make the program grow
  // by at least half.
  for (int k = 0; k < 25000; ++k) {
    program.push_back("        btfss   STATUS,2");
    program.push_back("        movwf   TRISB");
    program.push_back("        goto    $+2");
    program.push_back(k % 2 ? "        movwf   x(i)" : "        movwf   PORTB");
  }
  p.SetProgram(program);
  ResolveRelativeJumps(p.c());
  ExpandArrayOperands(p.c());
  InsertBankSelects(p.c());
  InsertPageSelects(p.c());
  EXPECT_GT(p.Program().size(), 150000u);
  EXPECT_EQ(p.Errors(), 0);

  PassFixture q("18F452", {"DIM x(4) AS BYTE", "DIM i AS BYTE"});
  // The skips stand at index 2 and every fourth line after it. Turning them into `skpnz` gives the
  // 18-series rewrite something to do, and the bank pass before it has to recognise the
  // pseudo-instruction as a skip.
  for (std::size_t k = 2; k < program.size(); k += 4) program[k] = "        skpnz";
  q.SetProgram(program);
  ResolveRelativeJumps(q.c());
  ExpandArrayOperands(q.c());
  InsertBankSelects(q.c());
  ExpandQor18PseudoOps(q.c());
  EXPECT_GT(q.Program().size(), 150000u);
  EXPECT_EQ(q.Errors(), 0);
}
