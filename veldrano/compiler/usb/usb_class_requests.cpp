// LABEL_USB_ClassReq: the HID class requests of the default pipe, one block
// per request code, each falling through to the next block's test; what the
// device does not serve stalls endpoint 0. VendorRequests refuses them all.
#include <algorithm>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/usb/usb_request_fields.h"
#include "veldrano/compiler/usb/usb_routines.h"

namespace veldrano::compiler {
namespace {

using usb_lines::ArmEmptyIn;
using usb_lines::ArmIn;
using usb_lines::Label;
using usb_lines::Move;
using usb_lines::Op;
using usb_lines::PointFsr0AtIn;
using usb_lines::StallEndpoint0;
using usb_lines::TestWreg1;

constexpr const char* kRefusal = "LABEL_USB_CLR_9";

// GET_REPORT: the input report announces the control report in its first
// two bytes, at most one endpoint-0 packet; the feature report is copied
// whole.
void GetReport(Compiler& c) {
  const UsbSettings& usb = c.model.UsbSettings;
  const int32_t input = std::min(usb.ReportBufferInput, usb.Ep0_size);
  Move(c, "WREG1", setup_field::kClassValueHigh);
  TestWreg1(c, 0x01, "LABEL_USB_CLR_1");
  PointFsr0AtIn(c);
  EmitByteMove(c, "POSTINC0", "REGUSB_Buffer_Ctr");
  EmitByteMove(c, "INDF0", "REGUSB_Buffer_Ctr+1");
  ArmIn(c, input);
  Op(c, "Return");

  Label(c, "LABEL_USB_CLR_1");
  TestWreg1(c, 0x03, kRefusal);
  PointFsr0AtIn(c);
  Move(c, "WREG2", usb.ReportBufferFeature);
  Op(c, "LFSR", "FSR1,REGUSB_Buffer_Feature");
  usb_lines::CopyLoop(c, "LABEL_USB_CLR_9_1", "POSTINC0", "POSTINC1");
  ArmIn(c, usb.ReportBufferFeature);
  Op(c, "Return");
}

// SET_REPORT only records the request; LABEL_USB_OutToken takes the data
// stage. W still holds 0x09 from the test.
void SetReport(Compiler& c) {
  Label(c, "LABEL_USB_CLR_4");
  TestWreg1(c, 0x09, "LABEL_USB_CLR_5");
  Op(c, "movwf", "REGUSB_Req");
  Move(c, "REGUSB_RepType", setup_field::kClassValueHigh);
  Op(c, "Return");
}

// A one-byte reply: `reg`.
void ReplyWith(Compiler& c, const char* reg) {
  PointFsr0AtIn(c);
  Move(c, "INDF0", reg);
  ArmIn(c, 0x01);
  Op(c, "Return");
}

// `reg` := the setup field, then the status stage.
void StoreAndAcknowledge(Compiler& c, const char* reg, const char* field) {
  Move(c, reg, field);
  ArmEmptyIn(c);
  Op(c, "Return");
}

}  // namespace

void EmitClassRequests(Compiler& c) {
  Label(c, "LABEL_USB_ClassReq");
  Move(c, "WREG1", setup_field::kRequest);
  TestWreg1(c, 0x01, "LABEL_USB_CLR_4");
  GetReport(c);
  SetReport(c);
  Label(c, "LABEL_USB_CLR_5");
  TestWreg1(c, 0x03, "LABEL_USB_CLR_6");
  ReplyWith(c, "REGUSB_Protocol");
  Label(c, "LABEL_USB_CLR_6");
  TestWreg1(c, 0x0B, "LABEL_USB_CLR_7");
  StoreAndAcknowledge(c, "REGUSB_Protocol", setup_field::kValueLow);
  Label(c, "LABEL_USB_CLR_7");
  TestWreg1(c, 0x02, "LABEL_USB_CLR_8");
  ReplyWith(c, "REGUSB_Idle_rate");
  Label(c, "LABEL_USB_CLR_8");
  TestWreg1(c, 0x0A, kRefusal);
  StoreAndAcknowledge(c, "REGUSB_Idle_rate", setup_field::kClassValueHigh);
  Label(c, kRefusal);
  StallEndpoint0(c);
  Op(c, "Return");
}

void EmitVendorRequests(Compiler& c) {
  Label(c, "VendorRequests");
  StallEndpoint0(c);
  Op(c, "Return");
}

}  // namespace veldrano::compiler
