// The hardware USART: SEND writes each byte to the transmit register and
// waits in LABEL_USART_Send until the shift register is empty; RECEIVE copies
// the receive register. The baud-rate generator is set up at start-up.
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/usart_send_items.h"
#include "veldrano/compiler/statements/usart_statements.h"

namespace veldrano::compiler {
namespace {

// LibraryEmittedFlags entry of the wait routine.
constexpr std::size_t kWaitWritten = 4;

// The register's plain name, else the name of the first USART's.
std::string UsartRegister(Compiler& c, const std::string& name) {
  return HasRegister(c, name) ? name : name + "1";
}

// The same for a bit.
std::string UsartBit(Compiler& c, const std::string& name) { return HasBit(c, name) ? name : name + "1"; }


// Written before the first USART statement's own code, of either kind.
void WriteWaitRoutine(Compiler& c) {
  bool& written = c.records.LibraryEmittedFlags[kWaitWritten];
  if (written) return;
  written = true;
  c.out.Line(AsmInstruction("goto", "LABEL_USART"));
  c.out.Line("LABEL_USART_Send");
  // Only a transmit handler that is called ends TXIE again.
  if (HasCalledHandler(c, "TXIF")) EmitBitOp(c, BitOp::Set, "TXIE");
  c.out.Line(AsmInstruction("clrwdt", ""));
  EmitBitOp(c, BitOp::SkipIfSet, "TRMT");
  c.out.Line(AsmInstruction("GOTO", "$-2"));
  c.out.Line(AsmInstruction("RETURN", ""));
  c.out.Line("LABEL_USART");
}

}  // namespace

void EmitHardwareUsartSend(Compiler& c, const UsartSendStatement& s) {
  WriteWaitRoutine(c);
  EmitUsartSendItems(c, s,
                     UsartSendForm{UsartRegister(c, "TXREG"), AsmInstruction("CALL", "LABEL_USART_Send"), 1, false});
}

// No flag is tested: the register's present value is copied. An overrun
// stops the receiver until CREN is cleared: clearing and setting it again
// lets the line go on receiving (the byte that overran is lost). While a
// byte still waits behind the one read the receiver is left as it is, so
// that the next RECEIVE takes that byte before the overrun is cleared.
void EmitHardwareUsartReceive(Compiler& c, const std::string& target) {
  WriteWaitRoutine(c);
  EmitMove(c, NamedOperand(c, target), NamedOperand(c, UsartRegister(c, "RCREG")));
  if (c.ReceiveReadMarked()) EmitBitOp(c, BitOp::Clear, kUnreadMark);
  const std::string receive = UsartBit(c, "CREN");
  EmitBitOp(c, BitOp::SkipIfSet, UsartBit(c, "OERR"));
  c.out.Line(AsmInstruction("GOTO", "$+5"));
  EmitBitOp(c, BitOp::SkipIfClear, UsartBit(c, "RCIF"));
  c.out.Line(AsmInstruction("GOTO", "$+3"));
  EmitBitOp(c, BitOp::Clear, receive);
  EmitBitOp(c, BitOp::Set, receive);
}

}  // namespace veldrano::compiler
