// LABEL_USB_Receive and LABEL_USB_Send: one report between the endpoint-1
// buffers and REGUSB_Buffer_IO, the buffer handed back to the module with
// the other data toggle.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/usb/usb_routines.h"

namespace veldrano::compiler {
namespace {

using usb_lines::CopyLoop;
using usb_lines::Label;
using usb_lines::Move;
using usb_lines::Op;

// FSR0 at the buffer of descriptor `prefix` ("BD1O"), FSR1 at the report.
void PointAtBuffers(Compiler& c, const std::string& prefix) {
  Move(c, "FSR0H", prefix + "AH");
  Move(c, "FSR0L", prefix + "AL");
  Op(c, "LFSR", "FSR1,REGUSB_Buffer_IO");
}

// The descriptor's status: owned by the module, toggle synchronised, the
// data toggle it had inverted.
void HandOverWithOtherToggle(Compiler& c, const std::string& status) {
  EmitLoadW(c, NamedOperand(c, status), 0);
  Op(c, "andlw", "0x40");
  Op(c, "xorlw", "0x40");
  Op(c, "iorlw", "0x88");
  Op(c, "movwf", status);
}

}  // namespace

void EmitUsbReceive(Compiler& c) {
  const std::string size = AsmNumber(c.model.UsbSettings.ReportBufferOutput, AsmForm::Hex);
  Label(c, "LABEL_USB_Receive");
  Op(c, "BTFSC", "BD1OST,0x07");
  Op(c, "Return");
  Move(c, "WREG2", c.model.UsbSettings.ReportBufferOutput);
  PointAtBuffers(c, "BD1O");
  CopyLoop(c, "LABEL_USB_Receive_1", "POSTINC1", "POSTINC0");
  HandOverWithOtherToggle(c, "BD1OST");
  Op(c, "movlw", size);
  Op(c, "movwf", "BD1OBC");
  EmitBitOp(c, BitOp::Set, "HID_Receive_R");
  Op(c, "Return");
}

// Runs with the USB interrupt masked: the service routine is not entered
// twice and LABEL_USB_Receive does not write the report being copied.
void EmitUsbSend(Compiler& c) {
  Label(c, "LABEL_USB_Send");
  usb_lines::MaskUsbInterrupt(c, usb_lines::kSendKeepsUsbie);
  Op(c, "call", "LABEL_USB_Service");
  Op(c, "BTFSC", "BD1IST,0x07");
  Op(c, "GoTo", "LABEL_USB_Send_2");
  Move(c, "WREG2", c.model.UsbSettings.ReportBufferInput);
  PointAtBuffers(c, "BD1I");
  CopyLoop(c, "LABEL_USB_Send_1", "POSTINC0", "POSTINC1");
  Move(c, "BD1IBC", c.model.UsbSettings.ReportBufferInput);
  HandOverWithOtherToggle(c, "BD1IST");
  EmitBitOp(c, BitOp::Set, "HID_Send_R");
  Label(c, "LABEL_USB_Send_2");
  usb_lines::RestoreUsbInterrupt(c, usb_lines::kSendKeepsUsbie);
  Op(c, "Return");
}

}  // namespace veldrano::compiler
