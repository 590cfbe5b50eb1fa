// Every number of the generated program is written by AsmNumber. This search
// of the compiler's sources finds a number glued to its radix's mark by hand
// ("." + n, "0x" + digits, a "%X" format, vb::Hex) and allows only the
// writers listed below, each with what it writes.
#include <gtest/gtest.h>

#include <regex>

#include "veldrano/compiler/core/source_search_test_support.h"

namespace veldrano::compiler {
namespace {

using testing::AllowedLine;

const std::regex kHandWritten(R"re("\."\s*\+|0[xX]"\s*\+|"[^"]*%[0-9]*[xXdu][^"]*"|vb::Hex\()re");

const AllowedLine kAllowed[] = {
    {"core/asm_numbers.cpp", "AsmForm::Decimal: return", "the writer itself"},
    {"core/asm_numbers.cpp", "vb::Hex(value)", "the writer itself"},
    {"core/asm_numbers.cpp", "3 - digits.size()", "the writer itself"},
    {"skeleton/interrupt_vectors.cpp", "AssemblerNumber(", "reads the origin's digits"},
    {"skeleton/skeleton_writer.cpp", "AssemblerNumber(", "reads the origin's digits"},
    {"skeleton/skeleton_writer.cpp", "%02d", "the date and time of the heading comment"},
    {"skeleton/config_words.cpp", "__CONFIG", "a configuration word and its address in their table's form"},
    {"skeleton/config_words.cpp", "does not fit in 16 bits", "a message, no program text"},
    {"skeleton/config_words.cpp", "vb::Hex(word.value & 0xFFFF)", "a configuration word in its table's form"},
    {"skeleton/register_definitions.cpp", "CBLOCK", "a register block's address"},
    {"skeleton/register_definitions.cpp", "vb::Hex(cell.Address)", "a register's address in a comment"},
    {"core/usb_buffer_symbols.cpp", "vb::Hex(base", "the USB buffers' addresses"},
    {"usb/hid_statement.cpp", "vb::Hex(", "a report's bytes and offsets"},
    {"glcd_fonts/builtin_fonts.cpp", "0x%02X", "a font table's rows"},
    {"peripherals/i2c_slave.cpp", "IC2devADDR", "the slave address, as a statement's operand"},
    {"expr/literal_constants.cpp", "vb::Hex(", "a constant's bytes in its own form"},
    {"expr/literal_constants.cpp", "\"0X\" + HexByte", "a constant's bytes in its own form"},
    {"statements/seven_segment_display.cpp", "vb::Hex(", "the display's segment bytes"},
};

TEST(NumberWriters, OnlyAsmNumberWritesANumberIntoTheProgram) {
  const testing::SourceSearch search = testing::SearchCompilerSources(kHandWritten, kAllowed);
  EXPECT_TRUE(search.found.empty()) << "numbers written outside AsmNumber:\n" << search.Listed();
  // An entry that no longer matches is gone from the code: take it out here.
  for (const AllowedLine& a : kAllowed) EXPECT_TRUE(search.used.contains(&a)) << a.file << ": " << a.fragment;
}

}  // namespace
}  // namespace veldrano::compiler
