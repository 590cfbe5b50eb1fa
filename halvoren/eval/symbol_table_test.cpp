/*
 * Checks the symbol table through an AssemblerFixture, whose `lines` collect the reported messages
 * that the tests count or compare word for word. Each test starts from a fresh fixture, except the
 * probe-run test, which drives NameIndex alone with hashes chosen by hand. Steps within a test
 * build on the symbols left by earlier steps, so their order matters.
 */
#include "halvoren/eval/symbol_table.h"

#include <gtest/gtest.h>

#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::AssemblerFixture;

TEST(AsmSymbolTableTest, RedefinitionRulesByKind) {
  AssemblerFixture f;
  SymbolTable& t = f.a.symbols;
  t.DefineSymbol("X", sym::kConstant, 5);
  t.DefineSymbol("X", sym::kConstant, 5);
  EXPECT_TRUE(f.lines.empty());
  t.DefineSymbol("X", sym::kConstant, 6);
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0], "Error[115]  : Duplicate label (\"X\" or redefining symbol that cannot be redefined)");
  EXPECT_EQ(t.SymbolValue("X"), 5);
  t.DefineSymbol("X", sym::kVariable, 5);  // same value: becomes a variable
  EXPECT_EQ(t.SymbolType("X"), sym::kVariable);
  // As a variable, X may now take another value without a message.
  t.DefineSymbol("X", sym::kVariable, 9);
  EXPECT_EQ(t.SymbolValue("X"), 9);
  EXPECT_EQ(f.lines.size(), 1u);

  // The counter is halved for the label value, so 8 gives 4. Defining L again at the same address
  // is silent.
  f.a.state.LocationCounter = 8;
  t.DefineLabelHere("L");
  EXPECT_EQ(t.SymbolValue("L"), 4);
  t.DefineLabelHere("L");
  EXPECT_EQ(f.lines.size(), 1u);
  // 10 gives 5, which differs from the stored 4: the label is reported and keeps its first value.
  f.a.state.LocationCounter = 10;
  t.DefineLabelHere("L");
  EXPECT_EQ(f.lines.back(), "Error[116]  : Address label duplicated or different in second pass (L)");
  EXPECT_EQ(t.SymbolValue("L"), 4);
}

TEST(AsmSymbolTableTest, LegalNamesAndCaseSensitivity) {
  AssemblerFixture f;
  SymbolTable& t = f.a.symbols;
  t.DefineSymbol("LOW", sym::kConstant, 1);
  EXPECT_TRUE(f.Has("Error[121]  : Illegal label (LOW)"));
  f.lines.clear();
  // Defines skip the strict rule that refused LOW just above.
  t.DefineSymbol("LOW", sym::kDefine, 0);
  t.DefineSymbol("movlw", sym::kConstant, 1);  // no processor yet: no mnemonic clash
  EXPECT_TRUE(f.lines.empty());
  f.Select("16F84A");
  t.DefineSymbol("MOVWF", sym::kConstant, 1);
  t.DefineSymbol("ORG", sym::kConstant, 1);
  t.DefineSymbol("9X", sym::kConstant, 1);
  t.DefineSymbol("movwf", sym::kConstant, 1);  // mnemonics and directives in any case
  t.DefineSymbol("oRg", sym::kConstant, 1);
  // One message each for MOVWF, ORG, 9X, movwf and oRg; selecting the processor added none.
  EXPECT_EQ(f.lines.size(), 5u);
  t.DefineSymbol("abc", sym::kConstant, 1);
  t.DefineSymbol("ABC", sym::kConstant, 2);
  EXPECT_EQ(t.SymbolValue("abc"), 1);
  EXPECT_EQ(t.SymbolValue("ABC"), 2);
  auto sorted = t.Sorted();
  std::vector<std::string> names;
  for (auto& [n, node] : sorted) names.emplace_back(n);
  EXPECT_LT(std::find(names.begin(), names.end(), "ABC"), std::find(names.begin(), names.end(), "abc"));
}

TEST(AsmSymbolTableTest, PurgesKeepWhatPassTwoChecks) {
  AssemblerFixture f;
  SymbolTable& t = f.a.symbols;
  t.DefineSymbol("LBL", sym::kLabel, 1);
  t.DefineSymbol("CON", sym::kConstant, 2);
  t.DefineSymbol("VAR", sym::kVariable, 3);
  t.DefineSymbol("DEF", sym::kDefine, 0);
  t.DefineSymbol("MAC", sym::kMacro, 0);
  // This name and the next both have the local form, but the first purge goes by kind: the local
  // goes and the label stays.
  t.DefineSymbol("_12LOC", sym::kLocal, 0);
  t.DefineSymbol("_1abc", sym::kLabel, 0);
  t.PurgeForSecondPass();
  EXPECT_EQ(t.SymbolType("LBL"), sym::kLabel);
  EXPECT_EQ(t.SymbolType("CON"), sym::kConstant);
  EXPECT_EQ(t.SymbolType("VAR"), sym::kAbsent);
  EXPECT_EQ(t.SymbolType("DEF"), sym::kAbsent);
  EXPECT_EQ(t.SymbolType("MAC"), sym::kAbsent);
  EXPECT_EQ(t.FindSymbolExact("_12LOC"), nullptr);
  ASSERT_NE(t.FindSymbolExact("_1abc"), nullptr);
  t.DefineSymbol("_0L", sym::kLocal, 0);
  t.PurgeLocalNames();  // no macro expanded: only the "_0" names go
  EXPECT_EQ(t.FindSymbolExact("_0L"), nullptr);
  ASSERT_NE(t.FindSymbolExact("_1abc"), nullptr);
  // Now _1abc goes although it is a label, since its first digit 1 is not above 3. LBL lacks the
  // form and stays.
  f.a.state.MacroCallCounter = 3;
  t.PurgeLocalNames();
  EXPECT_EQ(t.FindSymbolExact("_1abc"), nullptr);
  EXPECT_NE(t.FindSymbolExact("LBL"), nullptr);
}

TEST(AsmSymbolTableTest, MacroLocalFormsAreFound) {
  AssemblerFixture f;
  SymbolTable& t = f.a.symbols;
  t.DefineSymbol("_12X", sym::kLocal, 4);
  t.DefineSymbol("_0Y", sym::kLocal, 5);
  f.a.state.MacroDepth = 1;
  f.a.state.ExpansionNumber[1] = 12;
  std::string_view name = "X";
  ASSERT_NE(t.FindSymbol(name), nullptr);
  EXPECT_EQ(name, "_12X");
  // _12Y does not exist, so the look-up falls back to _0Y.
  EXPECT_EQ(t.SymbolValue("Y"), 5);
  // Outside macros just _0X and X are tried, and neither is stored.
  f.a.state.MacroDepth = 0;
  EXPECT_EQ(t.SymbolType("X"), sym::kAbsent);
}

TEST(AsmSymbolTableTest, IndexKeepsCollidingNamesThroughRemovals) {
  // Names of one hash share a probe run: removing one from its middle must
  // leave every other findable, also across the end of the slot array.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("N" + std::to_string(i));
  // Hash 1023 starts at the last of the 1024 slots and hash 1024 wraps to slot 0, so that run
  // crosses the end. Every third entry takes the next hash, which mixes two home positions in one
  // run.
  for (std::uint32_t hash : {7u, 1023u}) {
    NameIndex index;
    auto nameOf = [&](std::uint32_t e) { return std::string_view(names[e]); };
    for (std::uint32_t e = 0; e < names.size(); ++e) index.Insert(e % 3 == 0 ? hash + 1 : hash, e);
    // With hash 7, entry 0 sits in slot 8 and entry 2 in slot 9, though its home is 7. Erasing
    // entry 0 must pull entry 2 back, or the empty slot would end its probe early.
    for (std::uint32_t e = 0; e < names.size(); e += 4) index.Erase(e % 3 == 0 ? hash + 1 : hash, e);
    for (std::uint32_t e = 0; e < names.size(); ++e)
      EXPECT_EQ(index.Find(names[e], e % 3 == 0 ? hash + 1 : hash, nameOf), e % 4 == 0 ? -1 : std::int32_t(e))
          << names[e];
  }
}

TEST(AsmSymbolTableTest, RemovedNamesLeaveTheRestAndComeBack) {
  AssemblerFixture f;
  SymbolTable& t = f.a.symbols;
  // 3000 names pass the two-thirds mark of 1024, 2048 and 4096 slots, so the index grows to 8192
  // on the way.
  for (int i = 0; i < 3000; ++i) t.DefineSymbol("S" + std::to_string(i), sym::kVariable, i);
  for (int i = 0; i < 3000; i += 2) t.RemoveSymbol("S" + std::to_string(i));
  EXPECT_EQ(t.Size(), 1500u);
  EXPECT_EQ(t.SymbolType("S10"), sym::kAbsent);
  EXPECT_EQ(t.SymbolValue("S11"), 11);
  // S10 gets a new entry while its removed one still waits for a purge, which makes 1501 live
  // names.
  t.DefineSymbol("S10", sym::kConstant, 99);
  EXPECT_EQ(t.SymbolValue("S10"), 99);
  ASSERT_EQ(t.Sorted().size(), 1501u);
  EXPECT_EQ(t.Sorted()[0].name, "S1");
  EXPECT_EQ(t.Sorted()[1].name, "S10");
  t.DefineSymbol("S1", sym::kVariable, 42);  // a new value shows in the next list
  EXPECT_EQ(t.Sorted()[0].node.value, 42);
  t.PurgeForSecondPass();  // variables go, the constant stays
  EXPECT_EQ(t.Size(), 1u);
  EXPECT_EQ(t.SymbolValue("S10"), 99);
}

TEST(AsmSymbolTableTest, ProcessorSymbolAndSelectionResults) {
  AssemblerFixture f;
  std::string a = "qor16f84a", b = "QOR16F84A", c = "16F84A", q = "QOR", longName = "16F877A12";
  // Select rewrites its argument: the qor prefix goes and the letters become upper case.
  EXPECT_EQ(f.a.processors.Select(a), 1);
  EXPECT_EQ(a, "16F84A");
  EXPECT_EQ(f.a.symbols.SymbolValue("__16F84A"), 1);
  EXPECT_EQ(static_cast<int>(f.a.state.CoreCode), 2);
  EXPECT_EQ(f.a.processors.Select(b), 1);
  EXPECT_TRUE(f.Has("Warning[223]: Redefining processor."));
  EXPECT_EQ(f.a.processors.Select(c), 1);
  EXPECT_EQ(f.a.processors.Select(q), 0);
  EXPECT_EQ(f.a.processors.Select(longName), 0);
  std::string qor18 = "18F452";
  EXPECT_EQ(f.a.processors.Select(qor18), -1);
  // The results 0 and -1 above have left the CoreCode of the earlier selection in place.
  EXPECT_EQ(static_cast<int>(f.a.state.CoreCode), 2);
}

}  // namespace
}  // namespace halvoren
