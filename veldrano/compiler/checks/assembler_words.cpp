/*
 * Tells whether a name is taken by the assembler language, asking the instruction table first and
 * then a sorted list of the remaining words.
 */
#include "veldrano/compiler/checks/assembler_words.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/instruction_table.h"

namespace veldrano::compiler {
namespace {

// Directives, operators and operand words, sorted, upper case; the
// instructions are the instruction table's.
constexpr std::string_view kWords[] = {
    "#DEFINE", "#ELSE", "#ENDIF", "#IF", "#IFDEF", "#IFNDEF", "#INCLUDE", "#UNDEFINE", "ACCESS", "ACCESS_OVR",
    "BANKED", "CBLOCK", "CODE", "CODE_PACK", "CONFIG", "CONSTANT", "DA", "DATA", "DB", "DE", "DT", "DW", "ELSE",
    "EMULDIS", "EMULEN", "END", "ENDC", "ENDIF", "ENDM", "ENDW", "EQU", "ERROR", "ERRORLEVEL", "EXITM", "EXPAND",
    "EXTERN", "F", "FILL", "GLOBAL", "HIGH", "IDATA", "IDATA_ACS", "IF", "IFDEF", "IFNDEF", "INCLUDE", "LIST",
    "LOCAL", "LOW", "MACRO", "MESSG", "MOVFX", "NOEXPAND", "NOLIST", "ORG", "PAGE", "PAGESELW", "PROCESSOR",
    "RADIX", "RES", "SCNEND_LFSR", "SCNSTART_LFSR", "SET", "SPAC", "SPACE", "STITLE", "SUBTITL", "SUBTITLE",
    "TITLE", "UDATA", "UDATA_ACS", "UDATA_OVR", "UDATA_SHR", "UPPER", "VARIABLE", "W", "WHILE", "ZUDIRECT",
    "__BADRAM", "__BADROM", "__CONFIG", "__FUSES", "__IDLOCS", "__MAXRAM", "__MAXROM",
};

}  // namespace

bool IsAssemblerWord(std::string_view name) {
  // The binary search below needs the list in character-code order, and a word added out of place
  // stops the build here. In that order '#' comes before the letters and '_' after them, so the
  // "__" words stand last.
  static_assert(std::is_sorted(std::begin(kWords), std::end(kWords)));
  // The list is compared exactly, so the name is raised to upper case first: "equ" is found as
  // "EQU".
  return KindOf(name).has_value() ||
         std::binary_search(std::begin(kWords), std::end(kWords), vb::UCase(std::string(name)));
}

}  // namespace veldrano::compiler
