// LABEL_USB_Service: one USB event per call, the flags of UIR tested in a
// fixed order. A completed transaction is copied out of its buffer
// descriptor and handed to the routine of its token.
#include <optional>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/usb/usb_routines.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {
namespace {

using usb_lines::Move;
using usb_lines::Op;

void Bit(Compiler& c, BitOp op, const std::string& name) { EmitBitOp(c, op, name); }

// Goes on to `next` unless the flag is set.
void FlagTest(Compiler& c, const std::string& flag, const std::string& next) {
  Bit(c, BitOp::SkipIfSet, flag);
  Op(c, "GOTO", next);
}

// At `label`: when `flag` is set, clear it (and set or clear SUSPND when
// `suspend` is given) and return; else on to `next`.
void FlagEvent(Compiler& c, const std::string& label, const std::string& flag, const std::string& next,
               std::optional<BitOp> suspend = std::nullopt) {
  c.out.Line(label);
  FlagTest(c, flag, next);
  Bit(c, BitOp::Clear, flag);
  if (suspend) Bit(c, *suspend, "SUSPND");
  Op(c, "GOTO", "LABEL_USB_SER_F");
}

// Clears TRNIF until it stays clear: USTAT advances to the next queued
// transaction on every clear.
void DrainTransactions(Compiler& c, const std::string& label) {
  c.out.Line(label);
  Bit(c, BitOp::Clear, "TRNIF");
  Bit(c, BitOp::SkipIfClear, "TRNIF");
  Op(c, "goto", label);
}

// Endpoint 0 after a bus reset: OUT buffer handed to the module for the next
// SETUP, IN buffer kept, control transfers on; device in state 1.
void BusReset(Compiler& c, int64_t ep0Size) {
  Op(c, "clrf", "REGUSB_Config");
  DrainTransactions(c, "LABEL_USB_7");
  Op(c, "clrf", "UEP1");
  Move(c, "BD0OBC", ep0Size);
  usb_lines::PointDescriptorAt(c, "BD0O", "");
  Move(c, "BD0OST", 0X88);
  usb_lines::PointDescriptorAt(c, "BD0I", AsmNumber(ep0Size, AsmForm::Hex));
  Move(c, "BD0IST", 0X08);
  Op(c, "clrf", "UADDR");
  Op(c, "clrf", "UIR");
  Move(c, "UEP0", 0x16);
  Move(c, "UEIE", 0xFF);
  Move(c, "REGUSB_USWSTAT", 0x01);
  Move(c, "REGUSB_Status", 0x01);
  Op(c, "GOTO", "LABEL_USB_SER_F");
}

// One token test: call `routine` when WREG1 holds `token`, else go to `next`.
void TokenTest(Compiler& c, const char* token, const char* next, const char* routine) {
  Op(c, "MOVLW", token);
  Op(c, "CPFSEQ", "WREG1");
  Op(c, "GOTO", next);
  Op(c, "call", routine);
}

void TransactionComplete(Compiler& c) {
  Move(c, "FSR0H", 0x04);
  Op(c, "movf", "USTAT,0");
  Op(c, "andlw", "0x7C");
  Op(c, "movwf", "FSR0L, ACCESS");
  Move(c, "REGUSB_Buffer_desc", "POSTINC0");
  for (int k = 1; k <= 3; ++k) Move(c, AsmPlus("REGUSB_Buffer_desc", k), "POSTINC0");
  Move(c, "REGUSB_USTAT", "USTAT");
  DrainTransactions(c, "LABEL_USB_6");
  Op(c, "bcf", "REGUSB_Flags,0");
  EmitLoadW(c, NamedOperand(c, "REGUSB_Buffer_desc"), 0);
  Op(c, "andlw", "0x3C");
  Op(c, "MOVWF", "WREG1");
  TokenTest(c, "(0x0D<<2)", "LABEL_USB_2", "LABEL_USB_SetupToken");
  Op(c, "GOTO", "LABEL_USB_1");
  c.out.Line("LABEL_USB_2");
  TokenTest(c, "(0x09<<2)", "LABEL_USB_3", "LABEL_USB_InToken");
  Op(c, "GOTO", "LABEL_USB_1");
  c.out.Line("LABEL_USB_3");
  TokenTest(c, "(0x01<<2)", "LABEL_USB_1", "LABEL_USB_OutToken");
  c.out.Line("LABEL_USB_1");
  Op(c, "MOVF", "WREG1,0");
}

}  // namespace

void EmitUsbService(Compiler& c) {
  const UsbSettings& usb = c.model.UsbSettings;
  const std::string activity = HasBit(c, "ACTVIF") ? "ACTVIF" : "ACTIVIF";

  c.out.Line("LABEL_USB_Service");
  // A SUB of the USB flag, in any case, clears the flag itself.
  if (usb.Interrupt && !HasCalledHandler(c, "USBIF"))
    Bit(c, BitOp::Clear, "USBIF");

  FlagTest(c, "UERRIF", "LABEL_USB_SER_1");
  Op(c, "clrf", "UEIR");
  Op(c, "GOTO", "LABEL_USB_SER_F");

  FlagEvent(c, "LABEL_USB_SER_1", "SOFIF", "LABEL_USB_SER_2");
  FlagEvent(c, "LABEL_USB_SER_2", "IDLEIF", "LABEL_USB_SER_3", BitOp::Set);  // suspend
  FlagEvent(c, "LABEL_USB_SER_3", activity, "LABEL_USB_SER_4", BitOp::Clear);  // resume
  FlagEvent(c, "LABEL_USB_SER_4", "STALLIF", "LABEL_USB_SER_5");

  c.out.Line("LABEL_USB_SER_5");
  FlagTest(c, "URSTIF", "LABEL_USB_SER_6");
  BusReset(c, usb.Ep0_size);

  c.out.Line("LABEL_USB_SER_6");
  FlagTest(c, "TRNIF", "LABEL_USB_SER_7");
  TransactionComplete(c);

  c.out.Line("LABEL_USB_SER_7");
  c.out.Line("LABEL_USB_SER_F");
  Op(c, "return");
}

}  // namespace veldrano::compiler
