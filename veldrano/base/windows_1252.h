#pragma once
// Windows-1252, the character set of the program's texts and files, one
// character at a time.
#include <string>

namespace veldrano {

// The character of a byte; the five bytes Windows-1252 leaves unassigned
// stand for the control characters of their own value.
char32_t Windows1252Char(unsigned char byte);
// The byte of a character; "?" for a character Windows-1252 cannot hold.
char Windows1252Byte(char32_t c);
bool HasWindows1252Byte(char32_t c);

// How a text of the program names a character it cannot show: "U+043F".
std::string CharacterName(char32_t c);

// The characters that have no byte, each once in the order met, named and
// separated by blanks; `Add` takes one character at a time.
class CharactersWithoutByte {
 public:
  void Add(char32_t c);
  const std::string& Names() const { return names_; }
  bool empty() const { return names_.empty(); }

 private:
  std::u32string seen_;
  std::string names_;
};

}  // namespace veldrano
