// LABEL_USB_OutToken: after an OUT on endpoint 0, the data stage of a
// pending SET_REPORT goes into the control or feature report and endpoint 0
// is armed again with the status stage; an output report on endpoint 1 goes
// to LABEL_USB_Receive when the USB interrupt serves the bus.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/usb/usb_routines.h"

namespace veldrano::compiler {

using usb_lines::Label;
using usb_lines::Move;
using usb_lines::Op;
using usb_lines::StallEndpoint0;
using usb_lines::TestRegister;

void EmitOutToken(Compiler& c) {
  const UsbSettings& usb = c.model.UsbSettings;
  Label(c, "LABEL_USB_OutToken");
  usb_lines::LoadEndpointBits(c);
  Op(c, "movlw", "0x00<<3");
  Op(c, "CPFSEQ", "WREG1");
  Op(c, "GoTo", "LABEL_USB_POT_1");

  // Endpoint 0: a SET_REPORT data stage of exactly two bytes.
  TestRegister(c, 0x09, "REGUSB_Req", "LABEL_USB_POT_3");
  Move(c, "REGUSB_Req", 0xFF);
  TestRegister(c, 0x02, "BD0OBC", "LABEL_USB_POT_4");
  Move(c, "FSR0H", "BD0OAH");
  Move(c, "FSR0L", "BD0OAL");
  TestRegister(c, 0x02, "REGUSB_RepType", "LABEL_USB_POT_5");
  EmitByteMove(c, "REGUSB_Buffer_Ctr", "POSTINC0");
  EmitByteMove(c, "REGUSB_Buffer_Ctr+1", "INDF0");
  Op(c, "GoTo", "LABEL_USB_POT_3");

  Label(c, "LABEL_USB_POT_5");
  TestRegister(c, 0x03, "REGUSB_RepType", "LABEL_USB_POT_7");
  Move(c, "WREG2", usb.ReportBufferFeature);
  Op(c, "LFSR", "FSR1,REGUSB_Buffer_Feature");
  usb_lines::CopyLoop(c, "LABEL_USB_POT_5_1", "POSTINC1", "POSTINC0");
  Op(c, "GoTo", "LABEL_USB_POT_3");

  // Another report type, another length: refused.
  Label(c, "LABEL_USB_POT_7");
  StallEndpoint0(c);
  Op(c, "GoTo", "LABEL_USB_POT_3");
  Label(c, "LABEL_USB_POT_4");
  StallEndpoint0(c);

  // Ready for the next SETUP or OUT; a zero-length DATA1 status stage.
  Label(c, "LABEL_USB_POT_3");
  Move(c, "BD0OBC", usb.Ep0_size);
  Move(c, "BD0OST", 0x88);
  usb_lines::ArmEmptyIn(c);
  Op(c, "GoTo", "LABEL_USB_POT_2");

  Label(c, "LABEL_USB_POT_1");
  if (usb.Interrupt) {
    Op(c, "movlw", "0x01<<3");
    Op(c, "CPFSEQ", "WREG1");
    Op(c, "Return");
    Op(c, "CALL", "LABEL_USB_Receive");
  }
  Label(c, "LABEL_USB_POT_2");
  Op(c, "Return");
}

}  // namespace veldrano::compiler
