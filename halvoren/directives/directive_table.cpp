/*
 * Answers which directive a word names and what its row says about it. The rows are constants
 * whose order is checked while compiling. A lookup by name yields a position counted from 1, which
 * leaves 0 free to mean that the word is no directive; the functions that take a position subtract
 * 1 to reach the row. The lookup therefore comes first, and only a nonzero result may go on to
 * DirectiveAt.
 */
#include "halvoren/directives/directive_table.h"

#include <array>

#include "halvoren/source/case_blind_index.h"

namespace halvoren {
namespace {

using R = OperandRule;
using D = DirectiveId;

// Spellings may share a handler: "#IF", ".IF" and "IF" all lead to D::If, and "DW" leads to
// D::Data. Byte order puts "#" and "." before the letters and "_" after "Z", and a name before its
// own extensions, as "IF" before "IFDEF". A row added without raising 84 does not compile; a count
// raised too far leaves empty names at the end, which fail the order check. A new row also moves
// the positions of those after it.
constexpr std::array<DirectiveDef, 84> kDirectives{{
    {"#DEFINE", R::Required, false, D::Define, false},
    {"#ELSE", R::None, false, D::Else, false},
    {"#ENDIF", R::None, false, D::Endif, false},
    {"#IF", R::Required, false, D::If, false},
    {"#IFDEF", R::Required, false, D::Ifdef, false},
    {"#IFNDEF", R::Required, false, D::Ifndef, false},
    {"#INCLUDE", R::Required, false, D::Include, false},
    {"#UNDEFINE", R::Required, false, D::Undefine, false},
    {".ELSE", R::None, false, D::Else, false},
    {".ENDIF", R::None, false, D::Endif, false},
    {".ENDW", R::None, false, D::Endw, false},
    {".FI", R::None, false, D::Endif, false},
    {".IF", R::Required, false, D::If, false},
    {".LOCAL", R::Required, false, D::Local, false},
    {".SET", R::Required, true, D::Set, false},
    {".WHILE", R::Required, false, D::While, false},
    {"ACCESS_OVR", R::Optional, true, D::AccessOvr, true},
    {"BANKISEL", R::Required, false, D::Bankisel, true},
    {"BANKSEL", R::Required, false, D::Banksel, true},
    {"CBLOCK", R::Optional, false, D::Cblock, false},
    {"CODE", R::Optional, true, D::Code, true},
    {"CODE_PACK", R::Optional, true, D::CodePack, true},
    {"CONFIG", R::Required, false, D::Config, true},
    {"CONSTANT", R::Required, false, D::Constant, false},
    {"DA", R::Required, true, D::Da, true},
    {"DATA", R::Required, true, D::Data, true},
    {"DB", R::Required, true, D::Db, true},
    {"DE", R::Required, true, D::De, true},
    {"DT", R::Required, true, D::Dt, true},
    {"DW", R::Required, true, D::Data, true},
    {"ELSE", R::None, false, D::Else, false},
    {"END", R::None, false, D::End, false},
    {"ENDC", R::None, false, D::Endc, false},
    {"ENDIF", R::None, false, D::Endif, false},
    {"ENDM", R::None, false, D::Endm, false},
    {"ENDW", R::None, false, D::Endw, false},
    {"EQU", R::Required, true, D::Equ, false},
    {"ERROR", R::Required, false, D::Error, false},
    {"ERRORLEVEL", R::Required, false, D::Errorlevel, false},
    {"EXITM", R::None, false, D::Exitm, false},
    {"EXPAND", R::None, false, D::Expand, false},
    {"EXTERN", R::Required, false, D::Extern, false},
    {"FILL", R::Required, true, D::Fill, true},
    {"GLOBAL", R::Required, false, D::Global, false},
    {"IDATA", R::Optional, true, D::Idata, true},
    {"IDATA_ACS", R::Optional, true, D::IdataAcs, true},
    {"IF", R::Required, false, D::If, false},
    {"IFDEF", R::Required, false, D::Ifdef, false},
    {"IFNDEF", R::Required, false, D::Ifndef, false},
    {"INCLUDE", R::Required, false, D::Include, false},
    {"LIST", R::Optional, false, D::List, false},
    {"LOCAL", R::Required, false, D::Local, false},
    {"MACRO", R::Optional, true, D::Macro, false},
    {"MESSG", R::Required, false, D::Messg, false},
    {"NOEXPAND", R::None, false, D::Noexpand, false},
    {"NOLIST", R::None, false, D::Nolist, false},
    {"ORG", R::Optional, true, D::Org, true},
    {"PAGE", R::None, false, D::Page, false},
    {"PAGESEL", R::Required, false, D::Pagesel, true},
    {"PAGESELW", R::Required, false, D::Pageselw, true},
    {"PROCESSOR", R::Required, false, D::Processor, false},
    {"RADIX", R::Required, false, D::Radix, false},
    {"RES", R::Required, true, D::Res, true},
    {"SET", R::Required, true, D::Set, false},
    {"SPAC", R::Optional, false, D::Space, false},
    {"SPACE", R::Optional, false, D::Space, false},
    {"STITLE", R::Required, false, D::Subtitle, false},
    {"SUBTITL", R::Required, false, D::Subtitle, false},
    {"SUBTITLE", R::Required, false, D::Subtitle, false},
    {"TITLE", R::Required, false, D::Title, false},
    {"UDATA", R::Optional, true, D::Udata, true},
    {"UDATA_ACS", R::Optional, true, D::UdataAcs, true},
    {"UDATA_OVR", R::Optional, true, D::UdataOvr, true},
    {"UDATA_SHR", R::Optional, true, D::UdataShr, true},
    {"VARIABLE", R::Required, false, D::Variable, false},
    {"WHILE", R::Required, false, D::While, false},
    {"ZUDIRECT", R::Required, false, D::Zudirect, true},
    {"__BADRAM", R::Required, false, D::Badram, false},
    {"__BADROM", R::Required, false, D::Badrom, false},
    {"__CONFIG", R::Required, false, D::UConfig, true},
    {"__FUSES", R::Required, false, D::UConfig, true},
    {"__IDLOCS", R::Required, false, D::Idlocs, true},
    {"__MAXRAM", R::Required, false, D::Maxram, false},
    {"__MAXROM", R::Required, false, D::Maxrom, false},
}};

constexpr bool SortedByBytes() {
  for (std::size_t i = 1; i < kDirectives.size(); ++i) {
    std::string_view a = kDirectives[i - 1].name, b = kDirectives[i].name;
    // The comparison is strict, so a spelling entered twice fails just as one out of place does.
    if (!(a < b)) return false;
  }
  return true;
}
// A misplaced row stops the build here instead of showing up in a lookup.
static_assert(SortedByBytes(), "directive table must be sorted");

}  // namespace

std::span<const DirectiveDef> DirectiveTable() { return kDirectives; }

int FindDirective(std::string_view name) {
  // Built from the rows on the first call and kept for all later ones.
  static const CaseBlindIndex index(kDirectives, [](const DirectiveDef& d) { return d.name; });
  // The longest spelling has 10 characters, so a word cut to 32 is still longer than any row's
  // name.
  return index.Find(name.substr(0, 32));
}

// The index is not checked: it must lie between 1 and the number of rows, so 0 from a failed
// lookup has to be sorted out before the call. Position 1 is "#DEFINE".
const DirectiveDef& DirectiveAt(int index) { return kDirectives[index - 1]; }

bool DirectiveGeneratesCode(int index) {
  // The range is tested before the row is read, so 0 and positions past the end give false; a
  // failed lookup can be passed straight in.
  return index >= 1 && index <= static_cast<int>(kDirectives.size()) && kDirectives[index - 1].generatesCode;
}

}  // namespace halvoren
