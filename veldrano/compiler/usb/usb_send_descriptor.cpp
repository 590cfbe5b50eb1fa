// LABEL_USB_SendDescriptor: the next packet of a GET_DESCRIPTOR data stage,
// at most 8 bytes from REGUSB_Ptr, handed to the module with the other data
// toggle. The packet shorter than 8 bytes (possibly empty) ends the stage.
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/usb/usb_routines.h"

namespace veldrano::compiler {

using usb_lines::Label;
using usb_lines::Move;
using usb_lines::Op;

void EmitSendDescriptor(Compiler& c) {
  Label(c, "LABEL_USB_SendDescriptor");
  EmitLoadW(c, ConstantOperand(0x8), 0);
  Op(c, "CPFSLT", "REGUSB_Byte_left");
  Op(c, "GoTo", "LABEL_USB_SDP_1");
  Move(c, "REGUSB_Req", 0xFF);
  EmitLoadW(c, NamedOperand(c, "REGUSB_Byte_left"), 0);

  Label(c, "LABEL_USB_SDP_1");
  Op(c, "SUBWF", "REGUSB_Byte_left");
  Op(c, "movwf", "REGUSB_packet");
  Op(c, "movwf", "BD0IBC");
  usb_lines::PointFsr0AtIn(c);
  EmitClear(c, "WREG2");

  // WREG2 counts 1 .. packet + 1: exactly the packet's bytes are copied.
  Label(c, "LABEL_USB_SDP_2");
  EmitInc(c, "WREG2");
  EmitLoadW(c, NamedOperand(c, "WREG2"), 0);
  Op(c, "SUBWF", "REGUSB_packet,0");
  EmitBitOp(c, BitOp::SkipIfSet, "c");
  Op(c, "GoTo", "LABEL_USB_SDP_3");
  Op(c, "call", "Descriptor");
  Op(c, "movwf", "POSTINC0");
  EmitInc(c, "REGUSB_Ptr");
  Op(c, "GoTo", "LABEL_USB_SDP_2");

  // The inverted toggle of the last packet, owned by the module, synchronised.
  Label(c, "LABEL_USB_SDP_3");
  EmitLoadW(c, ConstantOperand(0x40), 0);
  Op(c, "xorwf", "BD0IST,0");
  Op(c, "andlw", "0x40");
  Op(c, "iorlw", "0x88");
  Op(c, "movwf", "BD0IST");
  Op(c, "Return");
}

}  // namespace veldrano::compiler
