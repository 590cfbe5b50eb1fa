/*
 * Checks the text number that StatementHint picks for a typed word, its line and the CCP1CON flag.
 */
#include "veldrano/editors/statement_hints.h"

#include <gtest/gtest.h>

namespace veldrano::editors {
namespace {

TEST(StatementHint, FindsTheTextThatStartsWithTheWord) {
  struct Case {
    std::string word;
    std::string line;
    bool ccp1;
    std::optional<int> hint;
  };
  // "epwmduty" loses its "e" and is sought as "PWMDUTY ". "print" takes the line before it along:
  // "Glcd print " gives "GLCD PRINT " and 383, "  Print " is trimmed to "PRINT " and gives 342.
  // The blank at the end of the sought text keeps "pau" from finding the hint of pause.
  const Case cases[] = {
      {"pause", "pause ", false, 309},
      {"PAUSE", "  PAUSE ", false, 309},
      {"pwm", "pwm ", false, 324},
      {"pwm", "pwm ", true, 325},
      {"EPwm", "EPwm ", true, 325},  // the enhanced forms share the plain hints
      {"epwmduty", "epwmduty ", false, 328},
      {"ecaptureoff", "ecaptureoff ", false, 331},
      {"print", "Glcd print ", false, 383},
      {"Print", "  Print ", false, 342},
      {"send", "HID Send ", false, 398},
      {"send", "usart  send ", false, std::nullopt},  // two blanks: no text has them
      {"receive", "Usart Receive ", false, 341},
      {"reverse", "Reverse ", false, 323},
      {"reverse", "Glcd Reverse ", false, 395},
      {"pwmon", "pwmon ", false, 326},  // not the PWM hint of 324
      {"x", "x ", false, std::nullopt},
      {"pau", "pau ", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatementHint(c.word, c.line, c.ccp1), c.hint) << c.line;
  }
}

}  // namespace
}  // namespace veldrano::editors
