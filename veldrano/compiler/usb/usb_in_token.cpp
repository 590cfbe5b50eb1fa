// LABEL_USB_InToken: after an IN on endpoint 0, the address of SET_ADDRESS
// takes effect (its status stage has gone out), or the next packet of a
// running GET_DESCRIPTOR is prepared. An IN on endpoint 1 needs nothing.
#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/usb/usb_routines.h"

namespace veldrano::compiler {

using usb_lines::Label;
using usb_lines::Move;
using usb_lines::Op;

void EmitInToken(Compiler& c) {
  Label(c, "LABEL_USB_InToken");
  usb_lines::LoadEndpointBits(c);
  Op(c, "MOVLW", "0x00<<3");
  Op(c, "CPFSEQ", "WREG1");
  Op(c, "Return");

  Move(c, "WREG1", "REGUSB_Req");
  usb_lines::TestWreg1(c, 0x05, "LABEL_USB_PIT_3");
  Move(c, "UADDR", "REGUSB_Address");
  EmitLoadW(c, ConstantOperand(0x0), 0);
  Op(c, "CPFSEQ", "UADDR");
  Op(c, "GoTo", "LABEL_USB_PIT_5");
  Move(c, "REGUSB_USWSTAT", 0x01);
  Op(c, "Return");
  Label(c, "LABEL_USB_PIT_5");
  Move(c, "REGUSB_USWSTAT", 0x02);
  Op(c, "Return");

  Label(c, "LABEL_USB_PIT_3");
  EmitLoadW(c, ConstantOperand(0x6), 0);
  Op(c, "CPFSEQ", "WREG1");
  Op(c, "Return");
  Op(c, "Call", "LABEL_USB_SendDescriptor");
  Op(c, "Return");
}

}  // namespace veldrano::compiler
