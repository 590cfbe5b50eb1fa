#pragma once
// The routines of the USB HID firmware, one emitter each, in the order the
// firmware generator writes them. Each appends its routine, label first and
// a return last.
namespace veldrano::compiler {

struct Compiler;

// LABEL_HIDinit: switches the USB module on and sets the work registers'
// start values; without the USB interrupt it services the bus until the host
// has configured the device.
void EmitHidInit(Compiler& c);
// LABEL_USB_Service: handles the first pending USB event.
void EmitUsbService(Compiler& c);
// LABEL_USB_SetupToken: copies a SETUP packet, re-arms endpoint 0 and
// dispatches on the request type.
void EmitSetupToken(Compiler& c);
// LABEL_USB_StandardReq, LABEL_USB_ClassReq and VendorRequests.
void EmitStandardRequests(Compiler& c);
void EmitClassRequests(Compiler& c);
void EmitVendorRequests(Compiler& c);
// LABEL_USB_InToken and LABEL_USB_OutToken.
void EmitInToken(Compiler& c);
void EmitOutToken(Compiler& c);
// LABEL_USB_SendDescriptor.
void EmitSendDescriptor(Compiler& c);
// LABEL_USB_Receive and LABEL_USB_Send.
void EmitUsbReceive(Compiler& c);
void EmitUsbSend(Compiler& c);

}  // namespace veldrano::compiler
