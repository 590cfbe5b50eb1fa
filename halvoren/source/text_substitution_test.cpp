// #define and macro-argument substitution into source lines.
#include <gtest/gtest.h>

#include <deque>

#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

// Sets up the defines through ProcessLine, as a source file would. X and Y name each other to
// force endless rescans, and LONG is 40 characters so that a few uses pass the line limit.
struct SubstFixture : testing::AssemblerFixture {
  SubstFixture() {
    a.state.CurrentRadix = 0;
    for (const char* d : {"#define N 10", "#define F(a,b) a-b", "#define G(a,b) a+b", "#define X Y",
                          "#define Y X", "#define A 1", "#define LONG 0123456789012345678901234567890123456789"})
      a.ProcessLine(d, d);
  }
  std::string Full(const std::string& text) { return a.substitution.SubstituteText(text, TextSubstitution::kNoLimit, true); }
  // Opens a macro expansion with these parameters and arguments.
  void Expand(std::vector<std::string> params, std::vector<std::string> args) {
    params_.push_back(std::move(params));
    ++a.state.MacroDepth;
    MacroLevel& level = a.state.MacroLevels[a.state.MacroDepth];
    // The level only points at the parameter names but takes over the arguments.
    level.parameters = &params_.back();
    level.arguments = std::move(args);
    // IsMacroParameter reads this stack as well as MacroDepth, so both must grow together.
    a.state.LevelKinds.push_back(LevelKind::Macro);
  }
  // A deque, because push_back leaves references to its elements valid; a vector could move the
  // lists that open levels point to.
  std::deque<std::vector<std::string>> params_;
};

TEST(AsmTextSubstitutionTest, DefinesAndTheirArguments) {
  SubstFixture f;
  EXPECT_TRUE(f.lines.empty());
  struct Case {
    const char* in;
    const char* out;
  };
  // G(b,1) shows that a value put in for `a` is itself searched for `b`. The last two rows show
  // that quoted text and longer words holding N stay as they are.
  const Case cases[] = {
      {" MOVLW N+1", " MOVLW 10+1"},
      {" movlw F(3,1)", " movlw 3-1"},
      {" movlw F 3,1", " movlw 3-1"},
      {" movlw G(b,1)", " movlw 1+1"},
      {" dw \"A N\", 'A'", " dw \"A N\", 'A'"},
      {" movlw NN+N1", " movlw NN+N1"},
  };
  for (const auto& c : cases) EXPECT_EQ(f.Full(c.in), c.out) << c.in;
  EXPECT_TRUE(f.lines.empty());

  // From here messages pile up in `lines` in call order and are compared together at the end; the
  // unmatched "(" adds two, 109 and then 128.
  EXPECT_EQ(f.Full(" movlw F(3)"), " movlw a-b");
  EXPECT_EQ(f.Full(" movlw F(1,2,3)"), " movlw a-b");
  EXPECT_EQ(f.Full(" movlw X"), " movlw ");
  EXPECT_EQ(f.Full(" movlw F(1"), " movlw a-b");
  EXPECT_EQ(f.lines, (std::vector<std::string>{"Error[128]  : Missing argument(s)", "Error[127]  : Too many arguments",
                                               "Error[106]  : String substitution too complex",
                                               "Error[109]  : Unmatched (", "Error[128]  : Missing argument(s)"}));
}

TEST(AsmTextSubstitutionTest, AnyPieceMayBeADefineName) {
  SubstFixture f;
  f.a.ProcessLine("#define + -", "#define + -");
  EXPECT_EQ(f.Full(" movlw 1+2"), " movlw 1-2");
  EXPECT_EQ(f.Full(" movlw '+'"), " movlw '+'");
}

TEST(AsmTextSubstitutionTest, SelfReferringDefinesEnd) {
  SubstFixture f;
  for (const char* d : {"#define R(x) R(x)", "#define S(x) S(S(x))", "#define T(x) T(x) T(x) T(x)"})
    f.a.ProcessLine(d, d);
  // The nesting bounds and the activation budget all report 106, so the test holds whichever stops
  // the define first.
  for (const char* line : {" dw R(1)", " dw S(1)", " dw T(1)"}) {
    f.lines.clear();
    f.Full(line);
    EXPECT_FALSE(f.lines.empty()) << line;
    EXPECT_EQ(f.lines.front(), "Error[106]  : String substitution too complex") << line;
  }
}

TEST(AsmTextSubstitutionTest, LinesGrowingPastTheLimitAreCut) {
  SubstFixture f;
  std::string line = " dw";
  // The text before the fifth LONG takes 3 + 4 * 41 + 1 = 168 characters, so its 40 more make 208
  // and pass the limit.
  for (int i = 0; i < 6; ++i) line += " LONG";
  const std::string out = f.Full(line);
  EXPECT_EQ(out.size(), kLineLimit);
  EXPECT_EQ(f.lines, std::vector<std::string>{"Error[148]  : Expanded source line exceeded 200 characters."});
}

TEST(AsmTextSubstitutionTest, MacroArgumentsAndTheNumberedNameForm) {
  SubstFixture f;
  f.Expand({"n", "VALUE_NAME"}, {"3", "5"});
  EXPECT_EQ(f.Full("lab#v(n+1) nop"), "lab4 nop");
  // A #define line keeps the form, with the argument put in.
  EXPECT_EQ(f.a.substitution.SubstituteText("#define Q lab#v(n+1)", 200, false), "#define Q lab#v(3+1)");
  // In the listing form the comment keeps its column.
  EXPECT_EQ(f.a.substitution.SubstituteText(" MOVLW VALUE_NAME ", 18, true), " MOVLW 5          ");
  // Index 9 is the ";", so the `n` in the comment is not replaced.
  EXPECT_EQ(f.a.substitution.SubstituteText(" MOVLW n ;n", 9, true), " MOVLW 3 ;n");
  EXPECT_TRUE(f.a.substitution.IsMacroParameter("n"));
  EXPECT_FALSE(f.a.substitution.IsMacroParameter("N"));
}

TEST(AsmTextSubstitutionTest, EachExpansionKeepsItsOwnArguments) {
  SubstFixture f;
  f.Expand({"a", "b"}, {"outerA", "outerB"});
  f.Expand({"a"}, {"innerA"});
  EXPECT_EQ(f.Full("a b"), "innerA outerB");
  // An inner expansion of the same parameter without arguments never takes
  // the outer call's.
  f.Expand({"a"}, {});
  EXPECT_EQ(f.Full("a b"), "a outerB");
  // Two pops leave the first expansion alone, so `a` finds its argument again.
  f.a.PopMacroLevel();
  f.a.PopMacroLevel();
  EXPECT_EQ(f.Full("a b"), "outerA outerB");
}

}  // namespace
}  // namespace halvoren
