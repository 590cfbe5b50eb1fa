#pragma once
// Colours lines of text by a language definition. Matching ignores case
// unless the definition asks for it; a blank inside a list entry ("End Sub",
// " AND ") matches a run of blanks and tabs. An entry that begins with a
// letter, digit or "_" matches only at the start of a word, and one that ends
// with such a character and begins with anything but a digit only at the end
// of a word, so "0x" and "b'" stay prefixes. At one place the longest entry
// wins; between entries of the same length keywords come first, then scope
// words, device names, reserved names, work names and operators.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "veldrano/editors/language_definition.h"

namespace veldrano::editors {

// What a line leaves open for the next one.
enum class LineState : int { Code = 0, BlockComment = 1 };

// A piece of a line and what it is drawn as.
struct StyledRun {
  std::size_t length = 0;
  TokenClass tokenClass = TokenClass::Text;
  bool operator==(const StyledRun&) const = default;
};

class LanguageScanner {
 public:
  LanguageScanner() = default;
  explicit LanguageScanner(const LanguageDefinition& definition);

  // Runs covering `line` (no line end in it) from its first byte to its
  // last, neighbours of one class joined; returns the state at its end.
  LineState ScanLine(std::string_view line, LineState state, std::vector<StyledRun>& runs) const;

 private:
  struct Phrase {
    std::string text;  // folded
    TokenClass tokenClass;
    bool startsWord;   // must begin at the start of a word
    bool endsWord;     // must end at the end of a word
  };
  struct Word {
    TokenClass tokenClass;
    int rank;
  };
  struct Match {
    std::size_t length = 0;
    TokenClass tokenClass = TokenClass::Text;
    int rank = 0;
  };

  void AddList(const std::string& list, TokenClass tokenClass, int rank, bool namesOnly);
  char Fold(char c) const;
  std::string Folded(std::string_view text) const;
  // Length of the phrase matched at `at`, 0 when none.
  std::size_t MatchPhrase(std::string_view folded, std::size_t at, bool atWordStart, const Phrase& p) const;
  Match BestEntry(std::string_view folded, std::size_t at, bool atWordStart) const;
  // End of the string that opens at `at`.
  std::size_t StringEnd(std::string_view line, std::size_t at, std::size_t delimiterLength) const;

  bool caseSensitive_ = false;
  std::string lineComment_, blockStart_, blockEnd_, escape_;
  bool characterConstants_ = false;
  std::vector<std::string> stringDelimiters_;
  std::unordered_map<std::string, Word> words_;                // entries made of word characters only
  std::array<std::vector<std::pair<Phrase, int>>, 256> phrases_;  // the others, by first byte, with their rank
};

}  // namespace veldrano::editors
