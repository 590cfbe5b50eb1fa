// Checks of USART, SOUND and the digit conversions.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/statements/usart_statements.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {
constexpr int kNoBitTime = 18;
}  // namespace

void CheckUsart(StatementCheck& k) {
  const std::string word = k.Upper(1);
  if (word != "SEND" && word != "RECEIVE") return k.TokenFirst(k.Tok(1), 8);
  // Without a USART of its own the chip times the bits in software.
  if (k.device().Features.HasUsart) return;
  const std::optional<SoftUsartRefused> refused =
      SoftUsartRefusal(k.compiler(), word == "SEND" ? UsartSide::Send : UsartSide::Receive);
  if (!refused) return;
  // A rate the routines cannot time is one error, at the first USART line,
  // naming the rate.
  k.PostOnce("soft USART rate", "USART " + vb::Trim(k.model().Rs232Settings.Cob3) + " - " + LoadText(kNoBitTime));
}

void CheckSound(StatementCheck& k) {
  // The pin is judged by its operand place, after this check.
  // The frequency and the duration: plain decimal numbers above 0.
  if (k.PlainDecimal(2).value_or(0) == 0 || k.PlainDecimal(3).value_or(0) == 0) k.TextOnly(55);
}

constexpr int kDigitNotUnique = 38;

int DecAscLastDigit(StatementCheck& k) { return k.IsWord(k.Tok(1)) ? 6 : k.IsLong(k.Tok(1)) ? 9 : 4; }

void CheckDecAsc(StatementCheck& k) {
  if (k.Empty(1)) {
    k.TextOnly(79);
    return;
  }
  if (!k.IsRegister(k.Tok(1))) {
    k.TokenFirst(k.Tok(1), 6);
    return;
  }
  const int last = DecAscLastDigit(k);
  for (int i = 2; i <= last; ++i) {
    if (k.Empty(i)) {
      k.TextOnly(79);  // once for the digits that are missing
      break;
    }
    if (!k.IsRegister(k.Tok(i))) {
      k.TokenFirst(k.Tok(i), 6);
      continue;
    }
    // Each digit needs a variable of its own.
    for (int j = 2; j < i; ++j)
      if (k.Upper(j) == k.Upper(i)) {
        k.TokenFirst(k.Tok(i), kDigitNotUnique);
        break;
      }
  }
  DigitLine& line = k.compiler().checked.digits;
  line = {k.Upper(0) == "DECBCD", k.Tok(1), last == 9 ? 3 : last == 6 ? 2 : 1, {}};
  for (int i = 2; i <= 9 && !k.Empty(i); ++i) line.digits.push_back(k.Tok(i));
}

}  // namespace veldrano::compiler
