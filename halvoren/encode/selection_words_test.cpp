/*
 * Runs the selection functions on a fake context set up as one device after another and compares
 * the complete list of emitted words, and in places the report numbers. Some tests go through the
 * Select functions, which take the counts from the context; others call the Emit functions
 * directly to try a bank or page count of their own. The context is cleared between steps so that
 * each comparison sees only the latest words.
 */
#include "halvoren/encode/selection_words.h"

#include <gtest/gtest.h>

#include "halvoren/encode/fake_encode_context_test.h"

namespace halvoren::encode {
namespace {

using Words = std::vector<int32_t>;

class EncodeSelectionWordsTest : public ::testing::Test {
 protected:
  test::FakeEncodeContext ctx;  // preset per test
};

TEST_F(EncodeSelectionWordsTest, MidrangePartWithFourBanksAnd8KWords) {
  ctx.Core14();
  // 0x1A0 has bits 7 and 8 set, so both words are the setting form; 0x020 below has neither.
  SelectBank(ctx, 0x1A0);
  EXPECT_EQ(ctx.Words(), (Words{0x1683, 0x1703}));  // BSF STATUS,RP0 ; BSF STATUS,RP1
  EXPECT_EQ(ctx.ramChecks, (Words{0x1A0}));
  ctx.Clear();
  SelectBank(ctx, 0x020);
  EXPECT_EQ(ctx.Words(), (Words{0x1283, 0x1303}));
  ctx.Clear();
  SelectPage(ctx, 0x923, false);
  EXPECT_EQ(ctx.Words(), (Words{0x158A, 0x120A}));  // BSF PCLATH,3 ; BCF PCLATH,4
  ctx.Clear();
  SelectPage(ctx, 0x923, true);
  EXPECT_EQ(ctx.Words(), (Words{0x3009, 0x008A}));  // MOVLW 0x09 ; MOVWF PCLATH
  ctx.Clear();
  SelectIndirectBank(ctx, 0x1A0);
  // Bit 8 is clear in 0x0A0, so the second word is the clearing form; the list also fixes the
  // order of the two calls.
  SelectIndirectBank(ctx, 0x0A0);
  EXPECT_EQ(ctx.Words(), (Words{0x1783, 0x1383}));  // BSF/BCF STATUS,IRP
  EXPECT_TRUE(ctx.reports.empty());
}

TEST_F(EncodeSelectionWordsTest, TwoBankAndTwoPagePartsUseOneBit) {
  ctx.Core14();
  // The count of 2 is passed in, so the second word that four banks or pages would bring is left
  // out for the same addresses.
  EmitBankselWords(ctx, 0x1A0, 2);
  EmitPageselWords(ctx, 0x923, 2, false);
  EXPECT_EQ(ctx.Words(), (Words{0x1683, 0x158A}));
}

TEST_F(EncodeSelectionWordsTest, NoSelectionNeededGivesMessage312AndNoWord) {
  struct Case {
    const char* what;
    Core core;
    int32_t maxProgram;
    int banks;
    // Lambdas without captures convert to a plain function pointer, so each row carries its own
    // call.
    void (*select)(EncodeContext&);
  };
  const Case cases[] = {
      {"bank, one bank", Core::Bits14, 0x1FFF, 1, [](EncodeContext& c) { SelectBank(c, 0x20); }},
      {"page, 2K words", Core::Bits14, 0x7FF, 4, [](EncodeContext& c) { SelectPage(c, 0x100, false); }},
      {"indirect, two banks", Core::Bits14, 0x1FFF, 2, [](EncodeContext& c) { SelectIndirectBank(c, 0x100); }},
      {"indirect, 12-bit", Core::Bits12, 0x7FF, 4, [](EncodeContext& c) { SelectIndirectBank(c, 0x40); }},
      {"page, QOR18", Core::Qor18, 0xFFFF, 16, [](EncodeContext& c) { SelectPage(c, 0x100, false); }},
      {"page with W, 12-bit one page", Core::Bits12, 0x1FF, 1, [](EncodeContext& c) { SelectPage(c, 0x100, true); }},
  };
  for (const Case& c : cases) {
    // A fresh context per row keeps one device's words and reports out of the next row's result.
    test::FakeEncodeContext f;
    f.core = c.core;
    f.maxProgram = c.maxProgram;
    f.banks = c.banks;
    c.select(f);
    EXPECT_TRUE(f.emitted.empty()) << c.what;
    EXPECT_EQ(f.Numbers(), (std::vector<int>{312})) << c.what;
  }
}

TEST_F(EncodeSelectionWordsTest, BaselineCoreUsesFsrAndStatusBits) {
  ctx.Core12();
  SelectBank(ctx, 0x25);
  EXPECT_EQ(ctx.Words(), (Words{0x5A4, 0x4C4}));  // BSF FSR,5 ; BCF FSR,6
  ctx.Clear();
  EmitBankselWords(ctx, 0xB0, 8);                  // a part with 8 banks sets FSR bit 7 too
  EXPECT_EQ(ctx.Words(), (Words{0x5A4, 0x4C4, 0x5E4}));
  ctx.Clear();
  // Bits 5, 6 and 7 are the reverse of those in 0xB0, so each of the three words is seen in both
  // forms.
  EmitBankselWords(ctx, 0x50, 8);
  EXPECT_EQ(ctx.Words(), (Words{0x4A4, 0x5C4, 0x4E4}));
  ctx.Clear();
  SelectPage(ctx, 0x600, false);
  EXPECT_EQ(ctx.Words(), (Words{0x5A3, 0x5C3}));  // BSF STATUS,5 ; BSF STATUS,6
  ctx.Clear();
  SelectPage(ctx, 0x200, true);                   // bit form in place of W
  EXPECT_EQ(ctx.Words(), (Words{0x5A3, 0x4C3}));
  EXPECT_EQ(ctx.Numbers(), (std::vector<int>{317}));
  ctx.Clear();
  // Same address as before, but with two pages only bit 9 is written.
  EmitPageselWords(ctx, 0x200, 2, false);
  EXPECT_EQ(ctx.Words(), (Words{0x5A3}));
}

TEST_F(EncodeSelectionWordsTest, Qor17And18Words) {
  ctx.Core17(Core::Qor17b);
  SelectBank(ctx, 0x0345);  // bits 4..7 = 4: MOVLR
  SelectBank(ctx, 0x0315);  // bits 4..7 = 1: MOVLB
  // On this core the indirect bank uses the same words as the direct one.
  SelectIndirectBank(ctx, 0x0345);
  EXPECT_EQ(ctx.Words(), (Words{0xBA30, 0xB803, 0xBA30}));
  ctx.Clear();
  // 0x4000 / 8192 is 2; with one page SelectPage would report 312 and emit nothing.
  ctx.maxProgram = 0x3FFF;  // two 8K pages
  SelectPage(ctx, 0x2345, false);
  EXPECT_EQ(ctx.Words(), (Words{0xB023, 0x0103}));  // MOVLW high ; MOVWF PCLATH
  EXPECT_EQ(ctx.Numbers(), (std::vector<int>{316}));
  ctx.Clear();
  ctx.Core17(Core::Qor17a);
  // This variant has no MOVLR, so the address that gave 0xBA30 above gives 0xB803 here.
  SelectBank(ctx, 0x0345);
  EXPECT_EQ(ctx.Words(), (Words{0xB803}));
  ctx.Clear();
  ctx.Core18();
  SelectBank(ctx, 0x1A0);
  SelectBank(ctx, 0xF80);
  // The W form skips the page count test, so not even message 312 appears, unlike the QOR18 row
  // without W in the table above.
  SelectPage(ctx, 0x1234, true);  // nothing on QOR18
  EXPECT_EQ(ctx.Words(), (Words{0x0101, 0x010F}));  // MOVLB 1 ; MOVLB 15
  EXPECT_TRUE(ctx.reports.empty());
}

TEST_F(EncodeSelectionWordsTest, PageAboveProgramMemoryIsMaskedAfterError126) {
  ctx.Core14();
  // Masked by 0x1FFF this is 0x0923, which gives the same words as that address does in range.
  SelectPage(ctx, 0x2923, false);
  EXPECT_EQ(ctx.Words(), (Words{0x158A, 0x120A}));
  EXPECT_EQ(ctx.Numbers(), (std::vector<int>{126}));
}

TEST_F(EncodeSelectionWordsTest, PageCountsByCore) {
  const std::tuple<Core, int32_t, int> cases[] = {
      {Core::Bits12, 0x7FF, 4}, {Core::Bits12, 0x1FF, 1}, {Core::Bits14, 0x1FFF, 4}, {Core::Bits14, 0xFFF, 2},
      {Core::Qor17a, 0x3FFF, 2}, {Core::Qor18, 0xFFFF, 1},  {Core::Data8, 0x7FF, 0}};
  for (auto [core, maxProgram, pages] : cases) {
    // Only the core and the program limit are set, as ProgramPageCount reads nothing else.
    ctx.core = core;
    ctx.maxProgram = maxProgram;
    EXPECT_EQ(ProgramPageCount(ctx), pages) << static_cast<int>(core) << " " << maxProgram;
  }
}

}  // namespace
}  // namespace halvoren::encode
