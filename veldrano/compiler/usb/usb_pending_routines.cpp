// Stand-ins of the firmware routines that are not written yet: the label and
// a return, so the calls of the written routines assemble. A routine that
// gets its own file takes its line out of here.
#include <string>

#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/usb/usb_routines.h"

namespace veldrano::compiler {
namespace {

void LabelAndReturn(Compiler& c, const std::string& label) {
  usb_lines::Label(c, label);
  usb_lines::Op(c, "return");
}

}  // namespace

void EmitClassRequests(Compiler& c) { LabelAndReturn(c, "LABEL_USB_ClassReq"); }
void EmitVendorRequests(Compiler& c) { LabelAndReturn(c, "VendorRequests"); }
void EmitOutToken(Compiler& c) { LabelAndReturn(c, "LABEL_USB_OutToken"); }
void EmitUsbReceive(Compiler& c) { LabelAndReturn(c, "LABEL_USB_Receive"); }
void EmitUsbSend(Compiler& c) { LabelAndReturn(c, "LABEL_USB_Send"); }

}  // namespace veldrano::compiler
