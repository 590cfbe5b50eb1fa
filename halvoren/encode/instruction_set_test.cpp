/*
 * Checks the per-core tables, the name look-up and the refusal to encode without a processor. The
 * table tests walk kShapes, which pins each core's row counts and address unit, and then search
 * for every instruction and special by name. Other tests cover unknown cores, names that belong to
 * another core and rows that depend on the extended mode. The last one runs encoders through the
 * fake context and inspects its records.
 */
#include "halvoren/encode/instruction_set.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "halvoren/encode/fake_encode_context_test.h"

namespace halvoren::encode {
namespace {

// Expected table sizes of one core. The core is held as a number, so the tests also go through
// CoreOfCode.
struct CoreShape {
  int core;
  size_t instructions;
  size_t specials;
  int addressUnit;
};

// Columns are core code, instruction rows, special rows and address unit. Adding or removing a
// table row means changing its count here.
const CoreShape kShapes[] = {{1, 33, 30, 1}, {2, 37, 30, 1}, {3, 56, 0, 1}, {4, 59, 0, 1},
                             {5, 0, 0, 0},   {6, 0, 0, 0},   {7, 85, 0, 2}};

// Compares bytes as unsigned. Where char is signed, a plain comparison would put bytes above 0x7F
// before the letters.
bool ByteOrder(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

TEST(EncodeTablesTest, EachCoreHasItsRowCountAddressUnitAndStrictByteOrder) {
  for (const CoreShape& s : kShapes) {
    const auto t = SelectCoreTables(CoreOfCode(s.core));
    ASSERT_TRUE(t) << s.core;
    EXPECT_EQ(t->instructions.size(), s.instructions) << s.core;
    EXPECT_EQ(t->specials.size(), s.specials) << s.core;
    EXPECT_EQ(t->addressUnit, s.addressUnit) << s.core;
    // Comparing neighbours strictly also catches duplicates, since two equal names are not in
    // order.
    for (size_t i = 1; i < t->instructions.size(); ++i)
      EXPECT_TRUE(ByteOrder(t->instructions[i - 1].mnemonic, t->instructions[i].mnemonic))
          << t->instructions[i].mnemonic;
    for (size_t i = 1; i < t->specials.size(); ++i)
      EXPECT_TRUE(ByteOrder(t->specials[i - 1].name, t->specials[i].name)) << t->specials[i].name;
  }
}

TEST(EncodeTablesTest, EveryRowIsFoundByItsNameInAnyCase) {
  for (const CoreShape& s : kShapes) {
    const auto t = SelectCoreTables(CoreOfCode(s.core));
    for (size_t i = 0; i < t->instructions.size(); ++i) {
      std::string lower(t->instructions[i].mnemonic);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The mode is On because core 7's extended-only rows would otherwise give 0. The expected
      // row is i + 1 because look-ups count from 1.
      EXPECT_EQ(FindInstruction(*t, lower, ExtendedMode::On), static_cast<int>(i + 1)) << lower;
    }
    for (size_t i = 0; i < t->specials.size(); ++i)
      EXPECT_EQ(FindSpecialMnemonic(*t, t->specials[i].name), static_cast<int>(i + 1));
  }
}

TEST(EncodeTablesTest, SelectorUsesTheLowSevenBitsAndIgnoresOtherCodes) {
  // 0x81 has bit 7 set and 1 in its low seven bits, so it must select the 33 instructions of core
  // 1.
  EXPECT_EQ(SelectCoreTables(CoreOfCode(0x81))->instructions.size(), 33u);
  EXPECT_FALSE(SelectCoreTables(CoreOfCode(0)));
  EXPECT_FALSE(SelectCoreTables(CoreOfCode(8)));
  // 0x5F + 0xF01 = 0xF60, the first address of the upper part for that split.
  EXPECT_EQ(AccessHighStartFor(0x5F), 0xF60);
  EXPECT_EQ(AccessHighStartFor(0x7F), 0xF80);
}

// Looking up one core's names in another's tables shows that each core has its own index. MOVLR
// separates the two 17-series cores, which share one table function.
TEST(EncodeTablesTest, UnknownAndForeignNamesAreAbsent) {
  const auto t12 = SelectCoreTables(Core::Bits12);
  const auto t14 = SelectCoreTables(Core::Bits14);
  EXPECT_EQ(FindInstruction(*t12, "ADDLW", ExtendedMode::NotRequested), 0);  // 14-bit only
  EXPECT_EQ(FindInstruction(*t12, "", ExtendedMode::NotRequested), 0);
  EXPECT_EQ(FindInstruction(*t12, "ZZZ", ExtendedMode::NotRequested), 0);
  EXPECT_NE(FindSpecialMnemonic(*t12, "RETURN"), 0);
  EXPECT_EQ(FindSpecialMnemonic(*t12, "SETLAT"), 0);
  EXPECT_EQ(FindSpecialMnemonic(*t14, "RETURN"), 0);
  EXPECT_NE(FindSpecialMnemonic(*t14, "SETLAT"), 0);
  EXPECT_EQ(FindInstruction(*SelectCoreTables(Core::Qor17a), "MOVLR", ExtendedMode::NotRequested), 0);
  EXPECT_NE(FindInstruction(*SelectCoreTables(Core::Qor17b), "MOVLR", ExtendedMode::NotRequested), 0);
}

// NotRequested and Off must hide these rows alike; only On reveals them.
TEST(EncodeTablesTest, ExtendedRowsExistOnlyInExtendedMode) {
  const CoreTables tables = *SelectCoreTables(Core::Qor18);
  const auto t = tables.instructions;
  for (std::string_view name : {"ADDFSR", "ADDULNK", "CALLW", "EMULDIS", "EMULEN", "MOVFX", "MOVSF", "MOVSS",
                                "PUSHL", "SUBFSR", "SUBULNK"}) {
    EXPECT_EQ(FindInstruction(tables, name, ExtendedMode::NotRequested), 0) << name;
    EXPECT_EQ(FindInstruction(tables, name, ExtendedMode::Off), 0) << name;
    EXPECT_NE(FindInstruction(tables, name, ExtendedMode::On), 0) << name;
  }
  // The mask removes the extended-only bit, so a row flagged 0x101 compares equal to kNoOperand.
  EXPECT_EQ(t[FindInstruction(tables, "CALLW", ExtendedMode::On) - 1].flags & 0xFF, kNoOperand);
  EXPECT_EQ(t[FindInstruction(tables, "RETURN", ExtendedMode::NotRequested) - 1].flags & 0xFF, kOperandOptional);
}

// A new fake context has Core::None, while the rows come from the 14-bit tables, so the check must
// look at the context and not at the row. It must also run before any prefix word is emitted.
TEST(EncodeInstructionTest, NoProcessorSelectedReportsError131AndEmitsNothing) {
  test::FakeEncodeContext ctx;
  const auto t = SelectCoreTables(Core::Bits14);
  EncodeInstruction(ctx, t->instructions[FindInstruction(*t, "NOP", ExtendedMode::NotRequested) - 1], "");
  EmitSpecialMnemonic(ctx, t->specials[FindSpecialMnemonic(*t, "BZ") - 1], "5");
  EXPECT_EQ(ctx.Numbers(), (std::vector<int>{131, 131}));
  EXPECT_TRUE(ctx.emitted.empty());
}

}  // namespace
}  // namespace halvoren::encode
