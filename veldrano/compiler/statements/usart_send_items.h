#pragma once
// The items of a SEND statement, common to the software and the hardware
// USART: each byte is moved into the send register and the send routine
// LABEL_USART_Send is called; strings go out through a retlw table.
#include <string>

#include "veldrano/compiler/statements/usart_statements.h"

namespace veldrano::compiler {

struct Compiler;

// What differs between the two forms.
struct UsartSendForm {
  std::string sendRegister;       // REG232, or the transmit register
  std::string constantCall;       // the call line after a constant
  int nopsAfterTableRead = 0;     // nops between the table read and the move
  bool tableHeadingNamesItem = false;  // the table's comment names the item, else the sub-keyword
};

void EmitUsartSendItems(Compiler& c, const UsartSendStatement& s, const UsartSendForm& form);

}  // namespace veldrano::compiler
