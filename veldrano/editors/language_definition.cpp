/*
 * Builds the language definitions for BASIC and assembler text. Constant word tables are joined
 * into line-feed separated lists, while the caller's word lists are copied in as they come. Both
 * public functions start from CommonDefinition, which fills what the two languages share, then add
 * their own keywords, operators and comment marks; members left alone keep the defaults of
 * LanguageDefinition. Each call builds a new object, so a changed symbol list takes effect only
 * through another call.
 */
#include "veldrano/editors/language_definition.h"

#include <string_view>

#include "veldrano/compiler/core/line_tokenizers.h"

namespace veldrano::editors {
namespace {

// The statement words of the BASIC dialect, with the literal prefixes.
constexpr std::string_view kBasicKeywords[] = {
    "Asm", "Call", "Cls", "RC5in", "RC5out", "Inc", "Dec", "GP2in", "Cursor", "DecASC", "DecBCD", "Dim", "Do",
    "Loop", "While", "Until", "Exit", "End Sub", "For", "Next", "If", "Input", "Then", "End If", "GoTo",
    "DisplayEX", "DisplayBCD", "Locate", "Not", "Off", "On", "On Timer", "Pause", "Peek", "Poke", "Print",
    "Pwm", "PwmON", "PwmOFF", "PwmDUTY", "Reset", "Return", "Reverse", "Rotate", "Select Case", "Sleep",
    "Sound", "Sub", "Timer Off", "Timer On", "USART", "As", "To", "Case Else", "Step", "b'", "0x", ".",
    "End Select", "Case Is", "Byte", "Word", "Long", "Bit", "LCD", "Left", "Right", "Capture", "CaptureON",
    "CaptureOFF", "Compare", "CompareON", "CompareOFF", "Dec53200", "Cod53200", "ReAD", "PulseIN", "PulseOUT",
    "Count", "Get", "Put", "Vout", "VoutON", "VoutOFF", "Toggle", "MotorON", "MotorOFF", "MotorSTEP", "Half",
    "Full", "Fwd", "Rw", "EPwm", "ECapture", "ECompare", "EPwmON", "ECompareON", "ECaptureON", "EPwmDUTY",
    "EPwmOFF", "ECompareOFF", "ECaptureOFF", "OWreset", "OWin", "OWout", "DS1820in", "Matrix", "Clear",
    "Blink", "Test", "Brght", "Attrib", "Glcd", "Pset", "Rnd", "Glcd Fill", "Glcd Read", "Glcd Cls",
    "Glcd StartLine", "Glcd SetFont", "Glcd LoadFont", "nPset", "PrintASC", "Glcd Line", "Glcd Circle",
    "Glcd Rectangle", "Glcd V_Line", "Glcd H_Line", "Glcd LoadBMP", "Send", "Init", "Receive", "HID",
    "HID Attach", "HID Detach",
};

// The word operators carry one blank on each side.
constexpr std::string_view kBasicOperators[] = {
    "/", "**", "-", "+", "*", "=>", "&", "<=", "<>", " AND ", " = ", " OR ", " XOR ", " IOR ", "<", ">", " b",
    "0x",
};

// The instructions of the 14-bit and 16-bit cores, the directives and the
// macros of the generated program's library.
constexpr std::string_view kAsmKeywords[] = {
    "ADDWF", "ADDWFC", "ANDWF", "CLRF", "COMF", "CPFSEQ", "CPFSGT", "CPFSLT", "DECF", "DECFSZ", "DCFSNZ",
    "INCF", "INCFSZ", "INFSNZ", "IORWF", "MOVF", "MOVWF", "MULWF", "NEGF", "RLCF", "RLNCF", "RRCF", "RRNCF",
    "SETF", "SUBFWB", "SUBWF", "SUBWFB", "SWAPF", "TSTFSZ", "XORWF", "BCF", "BSF", "BTFSC", "BTFSS", "BTG",
    "BC", "BN", "BNC", "BNN", "BNOV", "BNZ", "BOV", "BRA", "BZ", "CLRWDT", "DAW", "NOP", "POP", "PUSH",
    "RCALL", "RESET", "RETFIE", "RETLW", "RETURN", "SLEEP", "ADDLW", "ANDLW", "IORLW", "MOVLB", "MOVLW",
    "MULLW", "SUBLW", "XORLW", "TBLRD*", "TBLRD*+", "TBLRD*-", "TBLRD+*", "TBLWT*", "TBLWT*+", "TBLWT*-",
    "TBLWT+*", "CLRW", "RLF", "RRF", "SKPZ", "SKPNZ", "SKPC", "SKPNC", "MOVFF", "CALL", "GOTO", "LFSR",
    "BANKSEL", "PAGESEL", "BANKISEL", "OPTION", "TRIS", "END", "ORG", "CBLOCK", "ENDC", "Get@Tab", "Gt@char",
    "MACRO", "ENDM", "LOCAL", "Mov@LHU", "Mov@LH", "Mov@L", "CAL@L", "BC@F", "BS@F", "SPI@WREN", "SPI@RDSR",
    "SPI@WRSR", "SPI@BUSY",
};

// N is deduced from the table, so adding a word needs no count here. The line feed goes before
// every entry but the first: "/" and "**" become "/\n**", with no empty entry at the end. Blanks
// inside entries such as " AND " are kept.
template <std::size_t N>
std::string JoinLines(const std::string_view (&entries)[N]) {
  std::string joined;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) joined.push_back('\n');
    joined.append(entries[i]);
  }
  return joined;
}

// What both definitions share.
LanguageDefinition CommonDefinition(const std::string& deviceSymbols, const std::string& reservedNames,
                                    const std::string& workWords) {
  LanguageDefinition d;
  d.caseSensitive = 0;
  d.style = 0;
  // Two entries, both the double quote; LanguageScanner drops the repeat.
  d.stringDelimiters = "\"\n\"";
  d.escapeCharacter = "\\";
  d.statementTerminator = "\r";
  // Bank and address lines such as "0/6" stay in the list here; LanguageScanner skips them when it
  // loads the words.
  d.specialWords = deviceSymbols;
  d.workWords = workWords;
  d.reservedWords = reservedNames;
  return d;
}

}  // namespace

LanguageDefinition BasicLanguageDefinition(const std::string& deviceSymbols, const std::string& reservedNames,
                                           const std::string& userIdentifiers) {
  LanguageDefinition d = CommonDefinition(deviceSymbols, reservedNames, userIdentifiers);
  d.keywords = JoinLines(kBasicKeywords);
  d.operators = JoinLines(kBasicOperators);
  // Both comment marks begin with the same quote. LanguageScanner takes the longer one where both
  // fit, so "'/ x" opens a block and "' x" is a line comment.
  d.lineCommentStart = "'";
  d.blockCommentStart = "'/";
  d.blockCommentEnd = "/'";
  d.characterConstants = true;
  return d;
}

LanguageDefinition AsmLanguageDefinition(const std::string& deviceSymbols, const std::string& reservedNames,
                                         const std::string& variableSymbols) {
  LanguageDefinition d = CommonDefinition(deviceSymbols, reservedNames, variableSymbols);
  d.keywords = JoinLines(kAsmKeywords);
  d.operators = compiler::kAsmOperatorList;
  d.lineCommentStart = ";";
  // One mark both opens and closes the block, so the search for the end has to start behind the
  // opening quote; a lone quote leaves the block open into the next line.
  d.blockCommentStart = "'";
  d.blockCommentEnd = "'";
  // LanguageScanner gives both scope lists the same token class.
  d.scopeWords1 = "#Define";
  d.scopeWords2 = "#Include";
  return d;
}

}  // namespace veldrano::editors
