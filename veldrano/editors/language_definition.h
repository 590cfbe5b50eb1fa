#pragma once
// The language definitions of the two editors: what the code editor colours
// and how, built afresh from the project's word lists at every registration.
#include <cstdint>
#include <string>

namespace veldrano::editors {

// What a piece of text is drawn as; the numbers are the code editor's token
// classes (EditorSetFontStyle) and its style numbers.
enum class TokenClass : int {
  Text = 0,
  Number = 1,
  Keyword = 2,
  Operator = 3,
  ScopeKeyword = 4,
  Comment = 5,
  String = 6,
  TagText = 7,
  WorkRegister = 8,
  SpecialRegister = 9,
  ReservedRegister = 10,
  LineNumber = 11,
};
inline constexpr int kTokenClassCount = 12;

// A language as the code editor takes it, members in the control's order.
// Lists are entries joined by line feeds.
struct LanguageDefinition {
  int16_t caseSensitive = 0;  // 0: case is ignored
  std::string keywords;
  std::string operators;
  std::string lineCommentStart;
  std::string blockCommentStart;
  std::string blockCommentEnd;
  std::string scopeWords1;
  std::string scopeWords2;
  std::string stringDelimiters;
  std::string escapeCharacter;
  std::string statementTerminator;
  std::string specialWords;   // first extra list: device registers and pin names
  std::string reservedWords;  // second extra list: the compiler's work-register names
  std::string workWords;      // third extra list: the program's own names
  int16_t style = 0;
  // A quote that begins one of the compiler's character constants ('A', ';')
  // begins no comment.
  bool characterConstants = false;
};

// The BASIC editor's language over the device's symbol list, the reserved
// names and the names that CollectUserIdentifiers found.
LanguageDefinition BasicLanguageDefinition(const std::string& deviceSymbols, const std::string& reservedNames,
                                           const std::string& userIdentifiers);

// The assembler editor's language; its work words are every allocated variable.
LanguageDefinition AsmLanguageDefinition(const std::string& deviceSymbols, const std::string& reservedNames,
                                         const std::string& variableSymbols);

}  // namespace veldrano::editors
