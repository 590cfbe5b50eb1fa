// Checks of USART, 1-Wire, RC5, SOUND and the digit conversions.
#include <string>

#include "veldrano/compiler/driver/statement_checkers.h"
#include "veldrano/compiler/peripherals/one_wire.h"
#include "veldrano/compiler/peripherals/rc5.h"

namespace veldrano::compiler {
namespace {

bool OneWireReady(StatementCheck& k) { return OneWireBusPin(k.compiler()).has_value(); }

}  // namespace

void CheckUsart(StatementCheck& k) {
  const Rs232Settings& s = k.model().Rs232Settings;
  if (!s.Cek232) k.TextOnly(56);
  // Without a USART in the device all three Cob settings must be filled; with one, only Cob3 is
  // required.
  if (!k.device().Features.HasUsart) {
    if (s.Cob1.empty() || s.Cob2.empty() || s.Cob3.empty()) k.TextOnly(56);
  } else if (s.Cob3.empty()) {
    k.TextOnly(56);
  }
  const std::string word = k.Upper(1);
  if (word != "SEND" && word != "RECEIVE") k.TokenFirst(k.Tok(1), 8);
}

void CheckOneWire(StatementCheck& k) {
  if (!OneWireReady(k)) k.TextOnly(99);
}

void CheckSound(StatementCheck& k) {
  CheckBitVariableOperand(k);
  // The frequency and the duration: plain decimal numbers above 0.
  if (k.PlainDecimal(2).value_or(0) == 0 || k.PlainDecimal(3).value_or(0) == 0) k.TextOnly(55);
}

// Digits begin at token 2, so the last index is the digit count plus one: three digits for a byte
// (255), five for a word (65535), eight for a long.
int DecAscLastDigit(StatementCheck& k) { return k.IsWord(k.Tok(1)) ? 6 : k.IsLong(k.Tok(1)) ? 9 : 4; }

void CheckDecAsc(StatementCheck& k) {
  if (!k.IsRegister(k.Tok(1))) k.TokenFirst(k.Tok(1), 6);
  if (k.Empty(1)) k.TokenFirst(k.Tok(1), 6);
  const int last = DecAscLastDigit(k);
  // Every digit place is checked, so one statement can report several missing or undefined
  // targets.
  for (int i = 2; i <= last; ++i) {
    if (k.Empty(i)) {
      k.TextOnly(79);
    } else if (!k.IsRegister(k.Tok(i))) {
      k.TokenFirst(k.Tok(i), 6);
    }
  }
}

void CheckRc5(StatementCheck& k) {
  const Rc5Settings& r = k.model().Rc5;
  const std::optional<double> carrier = vb::CDbl(r.Carrier);
  // A carrier or oscillator of 0 abandons the check by exception, before the pins are looked at.
  if (!carrier || *carrier == 0) throw CheckFailure("RC5 carrier of 0");
  if (vb::Val(k.model().OscillatorHz) == 0) throw CheckFailure("oscillator of 0");
  // The statement's own pin must be there; the other one only draws a notice.
  const bool receive = k.Lower(0) == "rc5in";
  const std::string& own = receive ? r.Rx_port : r.Tx_port;
  const std::string& other = receive ? r.Tx_port : r.Rx_port;
  // Both port settings must be non-empty, even the one this statement does not use. Rc5PinGiven is
  // then the stricter test, and failing it is an error only for the statement's own pin.
  if (r.Rx_port.empty() || r.Enabled == 0 || r.Tx_port.empty() || !Rc5PinGiven(own)) {
    k.TextOnly(93);
  } else if (!Rc5PinGiven(other)) {
    k.Notice(93);
  }
}

}  // namespace veldrano::compiler
