/*
 * Splits a line of source text into runs of token classes, guided by the lists of a
 * LanguageDefinition. The constructor sorts list entries into whole words, found by lookup, and
 * phrases, filed by first character. ScanLine then walks the line from left to right and tries
 * character constants, comments, strings, list entries, numbers and plain text in that order.
 * Scanning changes nothing in the scanner; the state it returns has to be passed in with the next
 * line, because a block comment can stay open across lines.
 */
#include "veldrano/editors/language_scanner.h"

#include <algorithm>

#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/character_constants.h"

namespace veldrano::editors {
namespace {

using compiler::IsWordCharacter;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The position lines of the symbol lists: a bank, "/" and an address.
bool IsPositionLine(std::string_view entry) {
  const std::size_t slash = entry.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == entry.size()) return false;
  return std::all_of(entry.begin(), entry.end(), [](char c) { return IsDigit(c) || c == '/'; });
}

// Rank of each list between entries of the same length (lower wins).
constexpr int kKeywordRank = 0;
constexpr int kScopeRank = 1;
constexpr int kSpecialRank = 2;
constexpr int kReservedRank = 3;
constexpr int kWorkRank = 4;
constexpr int kOperatorRank = 5;

}  // namespace

// Folded reads caseSensitive_, so that member has to be declared ahead of the three comment marks:
// members are initialised in declaration order, not in the order of this list. Escape and string
// delimiters stay unfolded because they are compared with the original line.
LanguageScanner::LanguageScanner(const LanguageDefinition& d)
    : caseSensitive_(d.caseSensitive != 0),
      lineComment_(Folded(d.lineCommentStart)),
      blockStart_(Folded(d.blockCommentStart)),
      blockEnd_(Folded(d.blockCommentEnd)),
      escape_(d.escapeCharacter),
      characterConstants_(d.characterConstants) {
  std::size_t from = 0;
  while (from <= d.stringDelimiters.size()) {
    std::size_t end = d.stringDelimiters.find('\n', from);
    if (end == std::string::npos) end = d.stringDelimiters.size();
    std::string delimiter = d.stringDelimiters.substr(from, end - from);
    if (!delimiter.empty() && std::find(stringDelimiters_.begin(), stringDelimiters_.end(), delimiter) ==
                                  stringDelimiters_.end()) {
      stringDelimiters_.push_back(std::move(delimiter));
    }
    from = end + 1;
  }
  // The order of these calls counts: a word in two lists stays with the list added first, so the
  // calls follow the ranks. The rank itself decides between phrases, or between a phrase and a
  // word.
  AddList(d.keywords, TokenClass::Keyword, kKeywordRank, false);
  AddList(d.scopeWords1, TokenClass::ScopeKeyword, kScopeRank, false);
  AddList(d.scopeWords2, TokenClass::ScopeKeyword, kScopeRank, false);
  AddList(d.specialWords, TokenClass::SpecialRegister, kSpecialRank, true);
  AddList(d.reservedWords, TokenClass::ReservedRegister, kReservedRank, true);
  AddList(d.workWords, TokenClass::WorkRegister, kWorkRank, true);
  AddList(d.operators, TokenClass::Operator, kOperatorRank, false);
}

char LanguageScanner::Fold(char c) const {
  // Maps one character to one and touches only a..z, so positions in the folded text hold for the
  // original line.
  return !caseSensitive_ && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string LanguageScanner::Folded(std::string_view text) const {
  std::string folded(text);
  for (char& c : folded) c = Fold(c);
  return folded;
}

void LanguageScanner::AddList(const std::string& list, TokenClass tokenClass, int rank, bool namesOnly) {
  std::size_t from = 0;
  while (from < list.size()) {
    std::size_t end = list.find('\n', from);
    if (end == std::string::npos) end = list.size();
    std::string_view entry(list.data() + from, end - from);
    from = end + 1;
    if (!entry.empty() && entry.back() == '\r') entry.remove_suffix(1);
    if (entry.empty() || (namesOnly && IsPositionLine(entry))) continue;
    std::string folded = Folded(entry);
    // A name matches as a whole word; "0x" and the like are prefixes.
    if (!IsDigit(folded.front()) && std::all_of(folded.begin(), folded.end(), IsWordCharacter)) {
      words_.try_emplace(std::move(folded), Word{tokenClass, rank});
      continue;
    }
    const auto firstNonBlank = std::find_if_not(folded.begin(), folded.end(), IsBlank);
    // A phrase that ends in a word character must not run on into a longer word: "End Sub" is no
    // match in "End Subject". An entry whose first non-blank is a digit is exempt, so "0x" still
    // matches in "0x1F".
    Phrase phrase{folded, tokenClass, IsWordCharacter(folded.front()),
                  IsWordCharacter(folded.back()) && firstNonBlank != folded.end() && !IsDigit(*firstNonBlank)};
    if (IsBlank(folded.front())) {
      // A blank in an entry matches a tab too, so the entry is filed under both characters that
      // BestEntry may look up.
      phrases_[static_cast<unsigned char>(' ')].emplace_back(phrase, rank);
      phrases_[static_cast<unsigned char>('\t')].emplace_back(phrase, rank);
    } else {
      phrases_[static_cast<unsigned char>(folded.front())].emplace_back(std::move(phrase), rank);
    }
  }
}

std::size_t LanguageScanner::MatchPhrase(std::string_view folded, std::size_t at, bool atWordStart,
                                         const Phrase& p) const {
  if (p.startsWord && !atWordStart) return 0;
  std::size_t i = at;
  for (char c : p.text) {
    if (c == ' ') {
      // One blank in the entry needs at least one in the text and takes the whole stretch: "End
      // Sub" typed with three blanks matches with length 9, not 7.
      if (i >= folded.size() || !IsBlank(folded[i])) return 0;
      while (i < folded.size() && IsBlank(folded[i])) ++i;
    } else {
      if (i >= folded.size() || folded[i] != c) return 0;
      ++i;
    }
  }
  if (p.endsWord && i < folded.size() && IsWordCharacter(folded[i])) return 0;
  return i - at;
}

LanguageScanner::Match LanguageScanner::BestEntry(std::string_view folded, std::size_t at, bool atWordStart) const {
  Match best;
  auto consider = [&best](std::size_t length, TokenClass tokenClass, int rank) {
    // The longest match wins, so "Glcd Cls" (8) beats "Glcd" (4); at equal length the lower rank
    // does, so in BASIC "0x" is a keyword, not an operator. A phrase that fails reports 0 and
    // changes nothing.
    if (length > best.length || (length == best.length && length > 0 && rank < best.rank)) {
      best = {length, tokenClass, rank};
    }
  };
  if (atWordStart && IsWordCharacter(folded[at])) {
    std::size_t end = at;
    while (end < folded.size() && IsWordCharacter(folded[end])) ++end;
    const auto found = words_.find(std::string(folded.substr(at, end - at)));
    if (found != words_.end()) consider(end - at, found->second.tokenClass, found->second.rank);
  }
  // The cast keeps characters above 127 from becoming a negative index where char is signed.
  for (const auto& [phrase, rank] : phrases_[static_cast<unsigned char>(folded[at])]) {
    consider(MatchPhrase(folded, at, atWordStart, phrase), phrase.tokenClass, rank);
  }
  return best;
}

std::size_t LanguageScanner::StringEnd(std::string_view line, std::size_t at, std::size_t delimiterLength) const {
  const std::string_view delimiter = line.substr(at, delimiterLength);
  std::size_t j = at + delimiterLength;
  while (j < line.size()) {
    if (!escape_.empty() && line.substr(j, escape_.size()) == escape_) {
      // In "a\"b", quotes included, the backslash at 2 moves j to 4, past the inner quote, and the
      // result is 6. The min covers an escape at the very end of the line.
      j = std::min(line.size(), j + escape_.size() + 1);
      continue;
    }
    if (line.substr(j, delimiterLength) == delimiter) return j + delimiterLength;
    ++j;
  }
  return line.size();
}

LineState LanguageScanner::ScanLine(std::string_view line, LineState state, std::vector<StyledRun>& runs) const {
  runs.clear();
  auto push = [&runs](std::size_t length, TokenClass tokenClass) {
    if (length == 0) return;
    // Neighbours of one class merge into one run, and the run lengths add up to the line's length.
    if (!runs.empty() && runs.back().tokenClass == tokenClass) {
      runs.back().length += length;
    } else {
      runs.push_back({length, tokenClass});
    }
  };
  const std::string folded = Folded(line);
  const std::string_view text(folded);
  const std::size_t n = text.size();
  std::size_t i = 0;

  if (state == LineState::BlockComment) {
    // An empty end mark would be found at position 0, so it is treated as not found and the
    // comment stays open.
    const std::size_t close = blockEnd_.empty() ? std::string_view::npos : text.find(blockEnd_);
    if (close == std::string_view::npos) {
      push(n, TokenClass::Comment);
      return LineState::BlockComment;
    }
    i = close + blockEnd_.size();
    push(i, TokenClass::Comment);
  }

  std::size_t matchEnd = std::string_view::npos;  // where the last entry or number ended
  // A line that begins with a quote is a comment line, whatever follows.
  const std::size_t firstWord = line.find_first_not_of(" \t");
  while (i < n) {
    if (characterConstants_ && text[i] == '\'' && i != firstWord) {
      if (const std::size_t constant = compiler::CharacterConstantLength(line, i)) {
        push(constant, TokenClass::Number);
        i += constant;
        matchEnd = i;
        continue;
      }
    }
    const bool block = !blockStart_.empty() && text.substr(i, blockStart_.size()) == blockStart_;
    const bool lineComment = !lineComment_.empty() && text.substr(i, lineComment_.size()) == lineComment_;
    if (block && (!lineComment || blockStart_.size() >= lineComment_.size())) {
      // Searching behind the whole start mark keeps its slash from serving twice: in BASIC "'/'"
      // opens a block and does not close it.
      const std::size_t close = blockEnd_.empty() ? std::string_view::npos : text.find(blockEnd_, i + blockStart_.size());
      if (close == std::string_view::npos) {
        push(n - i, TokenClass::Comment);
        return LineState::BlockComment;
      }
      push(close + blockEnd_.size() - i, TokenClass::Comment);
      i = close + blockEnd_.size();
      continue;
    }
    if (lineComment) {
      push(n - i, TokenClass::Comment);
      return LineState::Code;
    }
    const auto delimiter = std::find_if(stringDelimiters_.begin(), stringDelimiters_.end(),
                                        [&](const std::string& d) { return line.substr(i, d.size()) == d; });
    if (delimiter != stringDelimiters_.end()) {
      const std::size_t end = StringEnd(line, i, delimiter->size());
      push(end - i, TokenClass::String);
      i = end;
      continue;
    }
    // After a prefix such as "0x" the previous character belongs to a word, yet a new token starts
    // there; matchEnd lets the "1F" of "0x1F" count as a number.
    const bool atWordStart = i == 0 || !IsWordCharacter(text[i - 1]) || i == matchEnd;
    const Match match = BestEntry(text, i, atWordStart);
    if (match.length > 0) {
      push(match.length, match.tokenClass);
      i += match.length;
      matchEnd = i;
      continue;
    }
    if (IsWordCharacter(text[i])) {
      // A word that matched nothing is taken whole, so the DIM inside MYDIM is not drawn as a
      // keyword.
      std::size_t end = i;
      while (end < n && IsWordCharacter(text[end])) ++end;
      if (atWordStart && IsDigit(text[i])) {
        push(end - i, TokenClass::Number);
        matchEnd = end;
      } else {
        push(end - i, TokenClass::Text);
      }
      i = end;
      continue;
    }
    push(1, TokenClass::Text);
    ++i;
  }
  return LineState::Code;
}

}  // namespace veldrano::editors
