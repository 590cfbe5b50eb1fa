/*
 * Decides whether the first word of a line is an opcode or a label, then leaves the parsing to
 * ParseAsmStatement. AssembledStatement cuts out the word and asks IsOpcodeWord, which tries the
 * core's instructions, the directives, names with @ and last the caller's macros. A label is taken
 * off before the parse and put into the result afterwards.
 */
#include "veldrano/compiler/core/assembled_statement.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "veldrano/base/runtime_text.h"

namespace veldrano::compiler {
namespace {

// The assembler's directives, sorted.
constexpr std::string_view kDirectives[] = {
    "#DEFINE",  "#ELSE",     "#ENDIF",     "#IF",       "#IFDEF",     "#IFNDEF",   "#INCLUDE",  "#UNDEFINE",
    ".ELSE",    ".ENDIF",    ".ENDW",      ".FI",       ".IF",        ".LOCAL",    ".SET",      ".WHILE",
    "=",        "ACCESS_OVR", "BANKISEL",  "BANKSEL",   "CBLOCK",     "CODE",      "CODE_PACK", "CONFIG",
    "CONSTANT", "DA",        "DATA",       "DB",        "DE",         "DT",        "DW",        "ELSE",
    "END",      "ENDC",      "ENDIF",      "ENDM",      "ENDW",       "EQU",       "ERROR",     "ERRORLEVEL",
    "EXITM",    "EXPAND",    "EXTERN",     "FILL",      "GLOBAL",     "IDATA",     "IDATA_ACS", "IF",
    "IFDEF",    "IFNDEF",    "INCLUDE",    "LIST",      "LOCAL",      "MACRO",     "MESSG",     "NOEXPAND",
    "NOLIST",   "ORG",       "PAGE",       "PAGESEL",   "PAGESELW",   "PROCESSOR", "RADIX",     "RES",
    "SET",      "SPAC",      "SPACE",      "STITLE",    "SUBTITL",    "SUBTITLE",  "TITLE",     "UDATA",
    "UDATA_ACS", "UDATA_OVR", "UDATA_SHR", "VARIABLE",  "WHILE",      "ZUDIRECT",  "__BADRAM",  "__BADROM",
    "__CONFIG", "__FUSES",   "__IDLOCS",   "__MAXRAM",  "__MAXROM",
};

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

bool IsAssemblerDirective(std::string_view upper) {
  // The binary search needs the table in character order, with "_" after the letters; an entry out
  // of place stops the build.
  static_assert(std::is_sorted(std::begin(kDirectives), std::end(kDirectives)));
  return std::binary_search(std::begin(kDirectives), std::end(kDirectives), upper);
}

bool IsOpcodeWord(CoreWidth core, const std::string& upper, const MacroNameTest& isMacro) {
  if (upper.empty()) return false;
  if (KindOf(core, upper) || IsAssemblerDirective(upper)) return true;
  if (upper.find('@') != std::string::npos) return true;
  // An empty std::function throws when called, so it is tested first; without one, no name counts
  // as a macro.
  return isMacro && isMacro(upper);
}

namespace {

// The second word of the code, upper case.
std::string SecondWord(std::string_view code, std::size_t from) {
  while (from < code.size() && IsBlank(code[from])) ++from;
  std::size_t end = from;
  while (end < code.size() && !IsBlank(code[end])) ++end;
  return vb::UCase(std::string(code.substr(from, end - from)));
}

}  // namespace

AsmStatement AssembledStatement(std::string_view line, CoreWidth core, const MacroNameTest& isMacro) {
  // The comment is cut off only for finding the words; the parse below gets the text with it.
  const std::string_view code = line.substr(0, AsmCodeEnd(line));
  std::size_t start = 0;
  while (start < code.size() && IsBlank(code[start])) ++start;
  if (start == code.size() || code[start] == '#') return ParseAsmStatement(line);
  std::size_t end = start;
  while (end < code.size() && !IsBlank(code[end]) && code[end] != ':') ++end;
  const std::string word(code.substr(start, end - start));
  // A colon makes the word a label even if it is an opcode's name, and needs no blank after it:
  // "there:movlw .5" splits into "there" and "movlw .5".
  const bool colon = end < code.size() && code[end] == ':';
  // The compiler's macros are defined in files the program includes; a
  // name of theirs before a directive (Get@Tab MACRO) is a label.
  const std::string upper = vb::UCase(word);
  const bool named = upper.find('@') != std::string::npos && IsAssemblerDirective(SecondWord(code, end));
  // The @ rule alone would take Get@Tab for an opcode here. "setbk macro" has no @, so a known
  // macro SETBK is still read as a call.
  if (!colon && !named && IsOpcodeWord(core, upper, isMacro)) {
    // The tab keeps the opcode out of the first column, where it could be taken for a label.
    AsmStatement s = ParseAsmStatement("\t" + std::string(line.substr(start)));
    return s;
  }
  // A label: the rest of the line is its statement.
  const std::size_t rest = colon ? end + 1 : end;
  AsmStatement s = ParseAsmStatement("\t" + std::string(line.substr(rest)));
  s.label = word;
  return s;
}

}  // namespace veldrano::compiler
