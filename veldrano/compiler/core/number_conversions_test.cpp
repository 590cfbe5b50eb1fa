// The compiler reads a literal once, in the tokenizer. This search of the
// compiler's sources finds every call that turns text into a number outside
// it and allows only those whose text is no operand: values of the project's
// settings, device names and generated assembler lines.
#include <gtest/gtest.h>

#include <regex>

#include "veldrano/compiler/core/source_search_test_support.h"

namespace veldrano::compiler {
namespace {

using testing::AllowedLine;

// Calls that convert text to a number.
const std::regex kConversion(
    R"(vb::(Val|CInt|CLng|CDbl)\b|\bLenient\w*\(|\bStrict(Int|Long|Number)\(|\bParseLiteralValue\(|)"
    R"(\bModuleText\(|\bNumberOperandValue\(|\bByteArgument\(|std::sto(i|l|ll|ul|d)\b|\bstrto(l|ll|ul|d)\b)");

const AllowedLine kAllowed[] = {
    {"peripherals/lcd_pins.cpp", "LcdLineAddress", "the LCD page's line address, already read"},
    {"peripherals/pwm_timer2.cpp", "*oscillator", "the oscillator, already read"},
    {"skeleton/usart_setup.cpp", "name.substr(start)", "the bit number in a device pin's name"},
    {"peripherals/soft_pwm.cpp", "periodMicroseconds", "the period already read, in steps"},
    {"peripherals/soft_pwm.cpp", "*step", "the period already read, in steps"},
    {"core/setting_numbers.cpp", "vb::Val(text)", "the settings' texts, read as the sheet reads them"},
    {"core/setting_numbers.cpp", "vb::CDbl(text)", "the settings' texts, whole numbers only"},
    {"expr/cycle_time.cpp", "vb::CLng(value)", "a frequency already read"},
    {"statements/seven_segment_display.cpp", "oscillatorHz", "the oscillator of the settings"},
};

TEST(NumberConversions, OnlyTheTokenizerConvertsOperandText) {
  const testing::SourceSearch search =
      testing::SearchCompilerSources(kConversion, kAllowed, {"core/token_literals.cpp"});
  EXPECT_TRUE(search.found.empty()) << "text converted to a number outside the tokenizer:\n" << search.Listed();
  // An entry that no longer matches is gone from the code: take it out here.
  for (const AllowedLine& a : kAllowed) EXPECT_TRUE(search.used.contains(&a)) << a.file << ": " << a.fragment;
}

}  // namespace
}  // namespace veldrano::compiler
