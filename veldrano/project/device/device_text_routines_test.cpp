// Binary number texts and array operand text routines.
#include <gtest/gtest.h>

#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/device/device_items.h"
#include "veldrano/project/device/number_text.h"

namespace veldrano {
namespace {

TEST(NumberText, BinaryTexts) {
  struct Case {
    double value;
    const char* bin8;
    const char* bin16;
  };
  const Case cases[] = {
      {0, "00000000", "0000000000000000"},
      {5, "00000101", "0000000000000101"},
      {255, "11111111", "0000000011111111"},
      {300, "100101100", "0000000100101100"},
      {65535, "1111111111111111", "1111111111111111"},
      {2147483647.0, "1111111111111111111111111111111", "1111111111111111111111111111111"},
      {2147483648.0, "Too big", "Too big"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueToBin8(c.value), c.bin8) << c.value;
    EXPECT_EQ(ValueToBin16(c.value), c.bin16) << c.value;
  }
  EXPECT_EQ(ValueToBin16(1), "0000000000000001");
  for (auto [text, value] : std::initializer_list<std::pair<const char*, double>>{
           {"101", 5}, {"0101", 5}, {"", 0}, {"12", 0}, {"10 1", 0}, {"11111111", 255}}) {
    EXPECT_EQ(BinStrToValue(text), value) << text;
  }
}

TEST(ArrayOperand, TakingElementsApart) {
  struct Case {
    const char* operand;
    bool isArray;
    const char* index;
    const char* stripped;
  };
  const Case cases[] = {
      {"x(i)", true, "i", "x"},           {"x(0)", true, "0", "x"},
      {"x(10)", true, "10", "x"},         {"x(3)+1", true, "3", "x+1"},
      {"y+(1)", true, "1", "y+"},         {"w(i)+1", true, "i", "w+1"},
      {"buf(idx(1))", true, "idx(1)", "buf"}, {"plain", false, "", "plain"},
      {"", false, "", ""},                {"x(", false, "", "x("},
      // A ")" before the "(" makes no element, whatever follows.
      {")(", false, "", ")("},            {"bb)(", false, "", "bb)("},
      {"x)a(", false, "", "x)a("},        {"a)(b)", true, "b", "a)"},
      {"t(')')", true, "')'", "t"},       {"t(' ')", true, "' '", "t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    EXPECT_EQ(IsArrayRef(c.operand), c.isArray);
    EXPECT_EQ(ElementIndexText(c.operand), c.index);
    EXPECT_EQ(StripArrayIndex(c.operand), c.stripped);
  }
  EXPECT_EQ(JoinArrayOperand("0"), ",0");
  EXPECT_EQ(JoinArrayOperand(" +1"), " +1");
  EXPECT_EQ(JoinArrayOperand(""), "");
  EXPECT_EQ(PadMnemonic("movwf", 8), "movwf   ");
}

TEST(DeviceItems, CommaDelimitedItems) {
  using Items = std::vector<std::string>;
  EXPECT_EQ(SplitItems("sfr@A@05@rw"), Items{"sfr@A@05@rw"});
  EXPECT_EQ(SplitItems("setting@ON@Enabled, with a comma"), (Items{"setting@ON@Enabled", "with a comma"}));
  EXPECT_EQ(SplitItems("  \"quoted, text\" ,next"), (Items{"quoted, text", "next"}));
  EXPECT_EQ(SplitItems(""), Items{""});
  EXPECT_EQ(SplitFields("a@@b@"), (Items{"a", "", "b", ""}));
}

}  // namespace
}  // namespace veldrano
