/*
 * Tells whether a name is a word of the assembler language, such as a mnemonic, a directive or a
 * preprocessor word. The words stand in one fixed table that is searched by halving, so the lookup
 * depends on the table staying in byte order and in upper case. The name is raised to upper case
 * before the search, which makes the test blind to case.
 */
#include "veldrano/compiler/driver/assembler_words.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "veldrano/base/runtime_text.h"

namespace veldrano::compiler {
namespace {

// Sorted, upper case.
constexpr std::string_view kWords[] = {
    "#DEFINE", "#ELSE", "#ENDIF", "#IF", "#IFDEF", "#IFNDEF", "#INCLUDE", "#UNDEFINE", "ACCESS",
    "ACCESS_OVR", "ADDCF", "ADDDCF", "ADDFSR", "ADDLW", "ADDULNK", "ADDWF", "ADDWFC", "ANDLW", "ANDWF", "B",
    "BANKED", "BANKISEL", "BANKSEL", "BC", "BCF", "BDC", "BN", "BNC", "BNDC", "BNN", "BNOV", "BNZ", "BOV",
    "BRA", "BSF", "BTFSC", "BTFSS", "BTG", "BZ", "CALL", "CALLW", "CBLOCK", "CLRC", "CLRDC", "CLRF", "CLRW",
    "CLRWDT", "CLRZ", "CODE", "CODE_PACK", "COMF", "CONFIG", "CONSTANT", "CPFSEQ", "CPFSGT", "CPFSLT", "DA",
    "DATA", "DAW", "DB", "DCFSNZ", "DE", "DECF", "DECFSZ", "DT", "DW", "ELSE", "EMULDIS", "EMULEN", "END",
    "ENDC", "ENDIF", "ENDM", "ENDW", "EQU", "ERROR", "ERRORLEVEL", "EXITM", "EXPAND", "EXTERN", "F", "FILL",
    "GLOBAL", "GOTO", "HALT", "HIGH", "IDATA", "IDATA_ACS", "IF", "IFDEF", "IFNDEF", "INCF", "INCFSZ",
    "INCLUDE", "INFSNZ", "IORLW", "IORWF", "LCALL", "LFSR", "LGOTO", "LIST", "LOCAL", "LOW", "MACRO", "MESSG",
    "MOVF", "MOVFF", "MOVFW", "MOVFX", "MOVLB", "MOVLW", "MOVSF", "MOVSS", "MOVWF", "MULLW", "MULWF", "NEGF",
    "NOEXPAND", "NOLIST", "NOP", "OPTION", "ORG", "PAGE", "PAGESEL", "PAGESELW", "POP", "PROCESSOR", "PUSH",
    "PUSHL", "RADIX", "RCALL", "RES", "RESET", "RETFIE", "RETLW", "RETURN", "RLCF", "RLF", "RLNCF", "RRCF",
    "RRF", "RRNCF", "SCNEND_LFSR", "SCNSTART_LFSR", "SET", "SETC", "SETDC", "SETF", "SETLAT", "SETZ", "SKPC",
    "SKPDC", "SKPNC", "SKPNDC", "SKPNZ", "SKPZ", "SLEEP", "SPAC", "SPACE", "STITLE", "SUBCF", "SUBDCF",
    "SUBFSR", "SUBFWB", "SUBLW", "SUBTITL", "SUBTITLE", "SUBULNK", "SUBWF", "SUBWFB", "SWAPF", "TBLRD",
    "TBLWT", "TITLE", "TRAP", "TRET", "TRIS", "TSTF", "TSTFSZ", "UDATA", "UDATA_ACS", "UDATA_OVR",
    "UDATA_SHR", "UPPER", "VARIABLE", "W", "WHILE", "XORLW", "XORWF", "ZUDIRECT", "__BADRAM", "__BADROM",
    "__CONFIG", "__FUSES", "__IDLOCS", "__MAXRAM", "__MAXROM",
};

}  // namespace

bool IsAssemblerWord(std::string_view name) {
  // A word inserted out of place stops the build here. Byte order puts # before the letters and
  // the underscore after Z, so __BADRAM follows ZUDIRECT.
  static_assert(std::is_sorted(std::begin(kWords), std::end(kWords)));
  // Only whole words match: movlw becomes MOVLW and is found, while movl or an empty name is not.
  return std::binary_search(std::begin(kWords), std::end(kWords), vb::UCase(std::string(name)));
}

}  // namespace veldrano::compiler
