#include "veldrano/compiler/core/line_tokenizers.h"

#include <algorithm>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/character_constants.h"

namespace veldrano::compiler {

const char* const kAsmOperatorList =
    "/\n*\n-\n+\n**\n=>\n&\n<=\n<>\nAND\n=\nOR\nXOR\n<\n>\n b\n0x";

namespace {

void TrimBlanks(std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) {
    s.clear();
    return;
  }
  std::size_t e = s.find_last_not_of(' ');
  s = s.substr(b, e - b + 1);
}

std::size_t SkipBlanks(std::string_view s, std::size_t at) {
  while (at < s.size() && s[at] == ' ') ++at;
  return at;
}

void TrimBlanks(std::string_view& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) {
    s = {};
    return;
  }
  s = s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Empties every token, keeping the strings' storage for the next line.
void ClearTokens(LineTokenList& tokens) {
  tokens.resize(kLineTokenCount);
  for (std::string& token : tokens) token.clear();
}

}  // namespace

bool StartsComment(std::string_view word) {
  return !word.empty() && word[0] == '\'' && (word.size() < 2 || word.back() != '\'');
}

namespace {

// Where a constant may begin: at the start of a word, after a bracket or an
// operator character.
bool BeginsOperand(std::string_view text, std::size_t at) {
  if (at == 0) return true;
  return std::string_view(" \t,(&=+-*/<>").find(text[at - 1]) != std::string_view::npos;
}

// Characters that a constant of two or three characters holds only where an
// operand has to follow: elsewhere they end a word or open a text.
bool PlainConstantCharacter(char ch) { return ch != ' ' && ch != ',' && ch != '\'' && ch != '"'; }

// Words of the dialect that a value always follows: the statements whose
// first operand is a value, and the words inside a statement before one.
constexpr std::string_view kWordsBeforeValue[] = {
    "TO",     "STEP",   "PRINT",      "SEND",      "POKE",       "PEEK",  "IF",     "AND",   "OR",
    "XOR",    "IOR",    "UNTIL",      "WHILE",     "CASE",       "PAUSE", "SLEEP",  "OWOUT", "RC5OUT",
    "COD53200", "DISPLAYEX", "DISPLAYBCD", "GET",  "PUT",        "LOCATE", "VOUT",  "COUNT"};

bool IsWordBeforeValue(std::string_view word) {
  const std::string upper = vb::UCase(std::string(word));
  return std::find(std::begin(kWordsBeforeValue), std::end(kWordsBeforeValue), upper) != std::end(kWordsBeforeValue);
}

// An operand has to follow at `at`: the last character before it, blanks and
// tabs aside, is an operator, a bracket or a comma, or ends a word that a
// value follows.
bool OperandFollows(std::string_view text, std::size_t at) {
  const std::size_t before = text.substr(0, at).find_last_not_of(" \t");
  if (before == std::string_view::npos) return false;
  if (std::string_view(",(&=+-*/<>").find(text[before]) != std::string_view::npos) return true;
  const std::size_t start = text.substr(0, before).find_last_of(" \t,(") + 1;  // npos + 1 is 0
  return IsWordBeforeValue(text.substr(start, before + 1 - start));
}

// The one rule for where a character constant ends. The length, quotes
// included, of the constant at `at`, or 0: one character of any kind
// (' ', ',', '"', ''', a tab), none (''), or two or three characters. Where
// an operand has to follow (x = 'A,', IF x < '"q' THEN, TO 'A ') the two or
// three may hold a blank, a comma or a double quote, and past three
// characters, which no constant holds, the quotes make a constant too
// (x = 'ABCD', PRINT 'ABCD'); elsewhere such quotes begin a comment
// (x = .1 'note', x = .1 'a b').
std::size_t ConstantLengthAt(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '\'' || !BeginsOperand(text, at)) return 0;
  if (at + 2 < text.size() && text[at + 2] == '\'') return 3;
  if (at + 1 < text.size() && text[at + 1] == '\'') return 2;
  bool plain = true;
  for (std::size_t k = at + 1; k < text.size(); ++k) {
    if (text[k] == '\'') return (plain && k <= at + 4) || OperandFollows(text, at) ? k - at + 1 : 0;
    if (!PlainConstantCharacter(text[k])) {
      if (k > at + 3) return 0;
      plain = false;
    }
  }
  return 0;
}

// A binary constant opens here: the word so far is "b" and a quote follows.
bool OpensBinary(std::string_view text, std::size_t at) {
  return at >= 1 && text[at] == '\'' && (text[at - 1] == 'b' || text[at - 1] == 'B') &&
         BeginsOperand(text, at - 1);
}

// Where the word that starts at `at` ends: at a blank outside a character
// constant, or at the end of the text. `line` is the text as written, whose
// characters say where a constant ends (`text` may have blanks for commas).
std::size_t WordEnd(std::string_view text, std::size_t at, std::string_view line) {
  while (at < text.size() && text[at] != ' ') {
    const std::size_t constant = ConstantLengthAt(line, at);
    at += constant > 0 ? constant : 1;
  }
  return std::min(at, text.size());
}

// Where the first word of a statement ends: a label's colon ends it
// (lbl:x = .5 is the label and its statement), one after a quote, a double
// quote or an operator belongs to the operand it stands in (x=':').
std::size_t FirstWordEnd(std::string_view text) {
  const std::size_t end = WordEnd(text, 0, text);
  const std::size_t colon = text.substr(0, end).find_first_of(":'\"=");
  return colon != std::string_view::npos && text[colon] == ':' ? colon + 1 : end;
}

}  // namespace

std::string_view LabelOfFirstWord(std::string_view word) {
  const std::size_t end = FirstWordEnd(word);
  return end > 0 && word[end - 1] == ':' ? word.substr(0, end) : std::string_view();
}

std::size_t CharacterConstantLength(std::string_view text, std::size_t at) { return ConstantLengthAt(text, at); }

std::size_t StatementCommentStart(std::string_view line) {
  if (line.empty() || line[0] == '\'') return std::string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (ch == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      i = close;
    } else if (ch == '\'') {
      if (const std::size_t constant = ConstantLengthAt(line, i)) {
        i += constant - 1;
      } else if (OpensBinary(line, i)) {
        const std::size_t close = line.find('\'', i + 1);
        if (close == std::string_view::npos) return std::string_view::npos;
        i = close;
      } else {
        return i;
      }
    }
  }
  return std::string_view::npos;
}

std::string TabsAsBlanks(std::string_view line) {
  std::string out(line);
  bool inText = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    char& ch = out[i];
    if (ch == '"') {
      inText = !inText;
    } else if (inText) {
      continue;
    } else if (ch == '\t') {
      ch = ' ';
    } else if (const std::size_t constant = ConstantLengthAt(out, i)) {
      i += constant - 1;  // a tab inside a character constant is its character
    }
  }
  return out;
}

void SplitLine(std::string& line, LineTokenList& tokens) {
  std::string text;
  text.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (const std::size_t constant = ConstantLengthAt(line, i)) {
      text.append(line, i, constant);  // a tab inside is the constant's character
      i += constant - 1;
    } else if (line[i] == '\t') {
      text += "    ";
    } else {
      text += line[i];
    }
  }
  TrimBlanks(text);
  line = text;
  TokenizeStatementLine(line, tokens);
}

void TokenizeStatementLine(const std::string& line, LineTokenList& tokens) {
  ClearTokens(tokens);
  std::string_view text = line;
  text = text.substr(0, StatementCommentStart(text));
  TrimBlanks(text);
  const std::size_t first = FirstWordEnd(text);
  tokens[0] = text.substr(0, first);
  if (first >= text.size()) return;

  // Commas outside texts and character constants become blanks; where a
  // constant ends is read in the statement as written, its first word too.
  std::string work(text);
  for (std::size_t i = SkipBlanks(text, first); i < work.size(); ++i) {
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close != std::string_view::npos) i = close;
    } else if (const std::size_t constant = ConstantLengthAt(text, i)) {
      i += constant - 1;
    } else if (text[i] == ',') {
      work[i] = ' ';
    }
  }

  std::string_view rest = std::string_view(work).substr(SkipBlanks(text, first));
  for (std::size_t t = 1; t < static_cast<std::size_t>(kLineTokenCount); ++t) {
    std::size_t p;
    if (!rest.empty() && rest[0] == '"') {
      std::size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) {
        tokens[t] = rest;
        return;
      }
      tokens[t] = rest.substr(0, close + 1);
      p = close;
    } else {
      TrimBlanks(rest);
      if (rest.empty()) return;
      // The word ends where the line around it says: a constant's quotes
      // depend on what stands before them.
      const std::size_t from = static_cast<std::size_t>(rest.data() - work.data());
      const std::size_t end = WordEnd(work, from, text) - from;
      const std::string_view word = rest.substr(0, end);
      if (StartsComment(word)) return;
      tokens[t] = word;
      if (end >= rest.size()) return;
      p = end;
    }
    rest = rest.substr(SkipBlanks(rest, p + 1));
  }
}

bool SplitLineOperators(std::string& line, LineTokenList& tokens, const std::string& operatorList) {
  ClearTokens(tokens);
  TrimBlanks(line);
  const std::string& s = line;
  auto isOperator = [&](char c) {
    if (operatorList.empty()) return false;
    const char probe[4] = {'\n', c, '\n', '\0'};
    return operatorList.find(probe) != std::string::npos;
  };
  std::size_t j = 0;
  std::size_t i = 0;
  // Moves on to the next token; at the last one the scan ends, complete when
  // nothing but blanks is left from `from`.
  bool full = false;
  auto advance = [&](std::size_t from) {
    if (++j < static_cast<std::size_t>(kLineTokenCount)) return true;
    full = SkipBlanks(s, from) >= s.size();
    return false;
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ') {
      if (!tokens[j].empty() && !advance(i)) return full;
      i = SkipBlanks(s, i);
      continue;
    }
    if (c == '"') {
      if (!tokens[j].empty() && !advance(i)) return full;
      std::size_t close = s.find('"', i + 1);
      if (close == std::string::npos) {
        tokens[j] += s.substr(i);
        return true;
      }
      tokens[j] += s.substr(i, close - i + 1);
      i = close + 1;
      if (!advance(i)) return full;
      continue;
    }
    // A character constant is a word of its own and a binary constant stays
    // with its "b", as the compiler reads them: their characters are no
    // operators.
    if (const std::size_t constant = ConstantLengthAt(s, i)) {
      if (!tokens[j].empty() && !advance(i)) return full;
      tokens[j] = s.substr(i, constant);
      i += constant;
      if (!advance(i)) return full;
      continue;
    }
    if (OpensBinary(s, i)) {
      const std::size_t close = std::min(s.find('\'', i + 1), s.size() - 1);
      tokens[j] += s.substr(i, close - i + 1);
      i = close + 1;
      continue;
    }
    if (isOperator(c)) {
      if (!tokens[j].empty() && !advance(i)) return full;
      tokens[j] = std::string(1, c);
      auto pairAt = [&](char a, char b) {
        return i + 1 < s.size() && ((s[i] == a && s[i + 1] == b) || (s[i] == b && s[i + 1] == a));
      };
      if (pairAt('<', '>')) { tokens[j] = "<>"; ++i; }
      if (pairAt('<', '=')) { tokens[j] = "<="; ++i; }
      if (pairAt('=', '>')) { tokens[j] = ">="; ++i; }
      if (i + 1 < s.size() && s[i] == '*' && s[i + 1] == '*') { tokens[j] = "**"; ++i; }
      ++i;
      if (!advance(i)) return full;
      continue;
    }
    tokens[j] += c;
    ++i;
  }
  return true;
}

namespace {

// The length of the assembler's character constant at `at` ('A', '\n'), or 0.
std::size_t AsmCharacterLengthAt(std::string_view text, std::size_t at) {
  if (text[at] != '\'' || !BeginsOperand(text, at)) return 0;
  if (at + 3 < text.size() && text[at + 1] == '\\' && text[at + 3] == '\'') return 4;
  return at + 2 < text.size() && text[at + 2] == '\'' ? 3 : 0;
}

// A quoted constant with a radix letter opens here: b'101', D'10', H'0A',
// O'17', A'x'.
bool OpensAsmRadixConstant(std::string_view text, std::size_t at) {
  return at >= 1 && text[at] == '\'' && std::string_view("aAbBdDhHoO").find(text[at - 1]) != std::string_view::npos &&
         BeginsOperand(text, at - 1);
}

std::string TrimBlanksAndTabs(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

}  // namespace

std::size_t AsmCommentStart(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      i = close;
    } else if (ch == ';') {
      return std::string_view::npos;  // the assembler's comment runs to the end
    } else if (ch == '\'') {
      if (const std::size_t constant = AsmCharacterLengthAt(text, i)) {
        i += constant - 1;
      } else if (const std::size_t close = text.find('\'', i + 1);
                 OpensAsmRadixConstant(text, i) && close != std::string_view::npos) {
        i = close;
      } else {
        return i;
      }
    }
  }
  return std::string_view::npos;
}

void SplitAsmStatement(const std::string& text, LineTokenList& tokens) {
  if (tokens.size() < 3) tokens.resize(kLineTokenCount);
  const std::string rest = TrimBlanksAndTabs(text.substr(0, AsmCommentStart(text)));
  const std::size_t blank = rest.find_first_of(" \t");
  tokens[1] = blank == std::string::npos ? std::string() : rest.substr(0, blank);
  tokens[2] = blank == std::string::npos ? rest : TrimBlanksAndTabs(rest.substr(blank));
  tokens[0] = rest;
}

}  // namespace veldrano::compiler
