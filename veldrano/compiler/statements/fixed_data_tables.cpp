/*
 * Holds ready-made assembler lines for three lookup tables and hands them out by label name. The
 * lines are constant data, so the returned spans stay valid for the whole run.
 */
#include "veldrano/compiler/statements/fixed_data_tables.h"

namespace veldrano::compiler {
namespace {

// The position is the digit's value, so the order must hold: index 10 is the line marked 'A'.
constexpr const char* kDecimalDisplay[] = {
    "        retlw   0x03F ;'0' ", "        retlw   0x006 ;'1' ", "        retlw   0x05B ;'2' ",
    "        retlw   0x04F ;'3' ", "        retlw   0x066 ;'4' ", "        retlw   0x06D ;'5' ",
    "        retlw   0x07D ;'6' ", "        retlw   0x007 ;'7' ", "        retlw   0x07F ;'8' ",
    "        retlw   0x06F ;'9' ", "        retlw   0x077 ;'A' ", "        retlw   0x07C ;'B' ",
    "        retlw   0x039 ;'C' ", "        retlw   0x05E ;'D' ", "        retlw   0x079 ;'E' ",
    "        retlw   0x071 ;'F' ",
};

// Entry p holds the pattern after pattern p; a nop runs on into the next entry.
constexpr const char* kMotorHalfRight[] = {
    "        retlw   0x09", "        retlw   0x03", "        retlw   0x01", "        retlw   0x06",
    "        nop",          "        retlw   0x02", "        nop",          "        retlw   0x0c",
    "        retlw   0x08", "        nop",          "        nop",          "        retlw   0x04",
};
// Counting entries from 1, pattern 0x01 leads to 0x03, 0x02, 0x06, 0x04, 0x0c, 0x08, 0x09 and back
// to 0x01, the reverse of the table above.
constexpr const char* kMotorHalfLeft[] = {
    "        retlw   0x03", "        retlw   0x06", "        retlw   0x02", "        retlw   0x0c",
    "        nop",          "        retlw   0x04", "        nop",          "        retlw   0x09",
    "        retlw   0x01", "        nop",          "        nop",          "        retlw   0x08",
};

struct FixedTable {
  std::string_view name;
  std::span<const char* const> entries;
};

constexpr FixedTable kTables[] = {
    {"LABEL_decdisp", kDecimalDisplay},
    {"LABEL_rrf_MOTOR_Half", kMotorHalfRight},
    {"LABEL_rlf_MOTOR_Half", kMotorHalfLeft},
};

}  // namespace

// The name must match exactly, including case and the LABEL_ prefix.
std::span<const char* const> FixedTableEntries(std::string_view name) {
  for (const FixedTable& t : kTables)
    if (t.name == name) return t.entries;
  return {};
}

}  // namespace veldrano::compiler
