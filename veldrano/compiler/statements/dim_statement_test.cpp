/*
 * Feeds single DIM lines through ReadDimLine and CompileDim on a RamFixture, then reads back the
 * cells, the data memory count and the diagnostics. Positions are written as bank/address, and a
 * fixture keeps its cells between calls, so the order of Dim calls within a test decides the
 * expected addresses.
 */
#include "veldrano/compiler/statements/dim_statement.h"

#include <gtest/gtest.h>

#include "veldrano/compiler/core/variable_test_support.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::RamFixture;

namespace {

// CompileDim reads only checked.dim, so the line has to be read into it first, as a check would
// do.
void Dim(RamFixture& r, const std::vector<std::string>& words) {
  r.Tokens(words);
  StatementCheck k(r.c(), LineKeyForTests::Key());
  r.c().checked.dim = ReadDimLine(k);
  CompileDim(r.c());
}

}  // namespace

TEST(DimStatement, WordThenBytePlacedSideBySide) {
  RamFixture r;
  Dim(r, {"DIM", "a", "AS", "WORD"});
  Dim(r, {"DIM", "b", "AS", "BYTE"});
  // The WORD takes addresses 32 and 33, which leaves 34 for the BYTE; together they count 2 + 1 =
  // 3 bytes.
  EXPECT_EQ(r.FirstPosition("a"), "0/32");
  EXPECT_EQ(r.FirstPosition("b"), "0/34");
  EXPECT_EQ(r.c().records.DataMemoryUsed, 3);
  EXPECT_TRUE(r.f.diagnostics.lines.empty());
}

TEST(DimStatement, FormsCountTheirBytesAndChooseTheirType) {
  struct Case {
    std::vector<std::string> words;
    int32_t bytes;
    const char* name;  // the name declared
    int16_t arrayLength;
  };
  // Bytes are (bound + 1) times the element width: h(0x10) has bound 16 and counts 17, l(2) counts
  // 3 * 3 = 9.
  const Case cases[] = {
      {{"DIM", "buf(15)", "AS", "BYTE"}, 16, "buf", 15},
      {{"DIM", "h(0x10)", "AS", "byte"}, 17, "h", 16},
      {{"DIM", "w(3)", "AS", "WORD"}, 8, "w", 3},
      {{"DIM", "l(2)", "AS", "Long"}, 9, "l", 2},
      {{"DIM", "x(0)", "AS", "WORD"}, 2, "x", 0},
      {{"DIM", "flag", "AS", "BIT"}, 0, "flag", 0},
      {{"DIM", "flags(9)", "AS", "BIT"}, 0, "flags", 1},
      {{"DIM", "led", "AS", "PORTB", "3"}, 0, "led", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.words[1]);
    RamFixture r;
    Dim(r, k.words);
    EXPECT_EQ(r.c().records.DataMemoryUsed, k.bytes);
    EXPECT_EQ(LineKeyForTests::Words(r.c())[1], k.words[1]);  // the line stays as written
    EXPECT_TRUE(r.f.diagnostics.lines.empty());
    ASSERT_FALSE(r.FirstPosition(k.name).empty());
  }
  RamFixture r;
  Dim(r, {"DIM", "x(0)", "AS", "WORD"});
  EXPECT_TRUE(r.cell(0, 32).IsWord);
  EXPECT_FALSE(r.cell(0, 32).ArrayFlag);
  // x holds 32 and 33, so the ten bits start at 34 and need two registers; index 9 is bit 1 of the
  // second.
  Dim(r, {"DIM", "flags(9)", "AS", "BIT"});
  EXPECT_EQ(r.cell(0, 34).RegisterName, "flags_REG");
  EXPECT_EQ(r.cell(0, 35).RegisterName, "flags_REG");
  EXPECT_EQ(r.cell(0, 35, 1).BitName, "flags");
  // No bit is given, so the declaration takes bit 0.
  Dim(r, {"DIM", "led", "AS", "PORTB"});
  EXPECT_EQ(r.cell(0, 6, 0).BitName, "led");
}

TEST(DimStatement, SingleVariablesPreferSharedThenAccessRamArraysBankedRam) {
  RamFixture r;
  // One cell of each preferred kind is set up, so each can serve a single variable once and the
  // third falls back to banked RAM.
  r.cell(0, 100).CellKind = kCellAccessRam;
  r.cell(0, 120).CellKind = kCellMirrorFirst;
  Dim(r, {"DIM", "count", "AS", "BYTE"});
  Dim(r, {"DIM", "second", "AS", "BYTE"});
  Dim(r, {"DIM", "third", "AS", "BYTE"});
  Dim(r, {"DIM", "buf(3)", "AS", "BYTE"});
  EXPECT_EQ(r.FirstPosition("count"), "0/120");
  EXPECT_EQ(r.FirstPosition("second"), "0/100");
  EXPECT_EQ(r.FirstPosition("third"), "0/32");
  EXPECT_EQ(r.FirstPosition("buf"), "0/33");
}

// The check refuses a declaration the RAM or the chip has no place for: its
// allocation here is a defect, after the data memory is counted.
TEST(DimStatement, NoRoomIsADefectOfTheAllocation) {
  struct Case {
    std::vector<std::string> words;
    int32_t bytes;
  };
  const Case cases[] = {
      {{"DIM", "last", "AS", "BYTE"}, 1},
      {{"DIM", "buf(7)", "AS", "Byte"}, 8},
      {{"DIM", "f(30)", "AS", "BIT"}, 0},
      {{"DIM", "led", "AS", "NOPORT", "1"}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.words[1]);
    RamFixture r(1);
    for (int a = 32; a <= 125; ++a) r.cell(0, a).RegisterName = "TAKEN";  // two bytes left
    Dim(r, {"DIM", "w", "AS", "WORD"});  // takes them
    // Clears what the filling WORD counted, so the final figure is that of the failing line alone.
    r.c().records.DataMemoryUsed = 0;
    EXPECT_THROW(Dim(r, k.words), GeneratorDefect);
    EXPECT_TRUE(r.f.diagnostics.lines.empty());
    EXPECT_EQ(r.c().records.ErrorCount, 0);
    EXPECT_EQ(r.c().records.DataMemoryUsed, k.bytes);
  }
}
