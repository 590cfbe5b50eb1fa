// LABEL_USB_SetupToken: copies the SETUP packet into REGUSB_Buffer_data,
// re-arms endpoint 0 (DATA1 expected after a class request to the interface,
// whose data stage follows), lets the module go on and hands the request to
// the standard, class or vendor routine; the reserved type stalls endpoint 0.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/usb/usb_routines.h"

namespace veldrano::compiler {
namespace {

using usb_lines::Move;
using usb_lines::Op;

// One request-type test: call `routine` when WREG1 holds `type`, else go to `next`.
void TypeTest(Compiler& c, const char* type, const char* next, const char* routine) {
  Op(c, "MOVLW", type);
  Op(c, "CPFSEQ", "WREG1");
  Op(c, "GoTo", next);
  Op(c, "Call", routine);
  Op(c, "GoTo", "LABEL_USB_PROC_4");
}

}  // namespace

void EmitSetupToken(Compiler& c) {
  const int64_t ep0Size = c.model.UsbSettings.Ep0_size;
  c.out.Line("LABEL_USB_SetupToken");

  Move(c, "WREG2", ep0Size);
  Move(c, "FSR0H", "REGUSB_Buffer_desc+0x03");
  Move(c, "FSR0L", "REGUSB_Buffer_desc+0x02");
  Op(c, "LFSR", "FSR1,REGUSB_Buffer_data");
  c.out.Line("LABEL_USB_PROC");
  Move(c, "POSTINC1", "POSTINC0");
  Op(c, "decfsz", "WREG2");
  Op(c, "goto", "LABEL_USB_PROC");

  Move(c, "BD0OBC", ep0Size);
  Op(c, "movlw", "0x08");
  Op(c, "movwf", "BD0IST");
  Move(c, "BD0OST", 0x88);

  EmitLoadW(c, ConstantOperand(0x21), 0);
  Op(c, "CPFSEQ", "REGUSB_Buffer_data + 0x00");
  c.out.Line("        GoTo   LABEL_USB_PROC_1");
  Move(c, "BD0OST", 0xC8);
  c.out.Line("LABEL_USB_PROC_1");

  EmitBitOp(c, BitOp::Clear, "PKTDIS");
  Move(c, "REGUSB_Req", 0xFF);

  EmitLoadW(c, NamedOperand(c, "REGUSB_Buffer_data + 0x00"), 0);
  Op(c, "andlw", "0x60");
  Op(c, "MOVWF", "WREG1");
  TypeTest(c, "0x00<<5", "LABEL_USB_PROC_2", "LABEL_USB_StandardReq");
  c.out.Line("LABEL_USB_PROC_2");
  TypeTest(c, "0x01<<5", "LABEL_USB_PROC_3", "LABEL_USB_ClassReq");
  c.out.Line("LABEL_USB_PROC_3");
  TypeTest(c, "0x02<<5", "LABEL_USB_PROC_5", "VendorRequests");
  c.out.Line("LABEL_USB_PROC_5");
  EmitBitOp(c, BitOp::Set, "EPSTALL");

  c.out.Line("LABEL_USB_PROC_4");
  Op(c, "MOVF", "WREG1, 0");
  Op(c, "Return");
}

}  // namespace veldrano::compiler
