#pragma once
// Statement hints: the string-table text (300 to 399) that shows the syntax
// of the statement word just typed.
#include <optional>
#include <string>

namespace veldrano::editors {

// The hint for `word` (the word before the caret) typed on `line`; the PWM
// hint of the CCP module when the device has CCP1CON. None when no text
// starts with the word.
std::optional<int> StatementHint(const std::string& word, const std::string& line, bool hasCcp1Con);

}  // namespace veldrano::editors
