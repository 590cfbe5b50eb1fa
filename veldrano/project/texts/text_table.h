#pragma once
// The numbered user-interface texts in English and Italian. Texts are bytes in
// Windows-1252 and keep their own leading and trailing blanks.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace veldrano {

enum class TextLanguage { English, Italian };

// VELDRANO_LANG when set, else the locale of LC_ALL, LC_MESSAGES or LANG:
// any Italian locale ("it", "it_IT", "it_CH.UTF-8", ...) gives Italian.
TextLanguage CurrentTextLanguage();

// Asking for a number that holds no text.
class MissingTextError : public std::runtime_error {
 public:
  explicit MissingTextError(int32_t number);
  int32_t number() const { return number_; }

 private:
  int32_t number_;
};

// Text n in the language the environment selects; MissingTextError when the
// number holds no text.
std::string LoadText(int32_t n);
std::string LoadText(int32_t n, TextLanguage language);

// Text n + 100: the sum is formed first and rounded to a 32-bit integer.
std::string LoadTextPlus100(double n);

bool HasText(int32_t n);

}  // namespace veldrano
