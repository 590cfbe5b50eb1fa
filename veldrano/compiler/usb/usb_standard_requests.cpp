// LABEL_USB_StandardReq: the standard requests of the default pipe, one block
// per request code, each falling through to the next block's test. A request
// the device does not serve, or refuses in its state, stalls endpoint 0.
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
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

std::string L(const char* n) { return StandardRequestLabel(n); }

// WREG1 := the recipient (bits 4..0 of bmRequestType).
void LoadRecipient(Compiler& c) {
  EmitLoadW(c, NamedOperand(c, setup_field::kRequestType), 0);
  Op(c, "andlw", "0x1F");
  Op(c, "movwf", "WREG1");
}

// On to the refusal unless wIndex names interface 0.
void InterfaceZeroOnly(Compiler& c) {
  EmitLoadW(c, ConstantOperand(0x1), 0);
  Op(c, "CPFSLT", setup_field::kIndexLow);
  Op(c, "GoTo", kStandardRefusal);
}

// W := the endpoint number of wIndex.
void LoadEndpointNumber(Compiler& c) {
  EmitLoadW(c, NamedOperand(c, setup_field::kIndexLow), 0);
  Op(c, "andlw", "0x0F");
}

// An endpoint recipient: in the address state only endpoint 0 is served
// (and what follows is its case); the configured state goes on at
// `configured`; any other state, or another recipient, is refused.
void EndpointZeroInAddressState(Compiler& c, const char* configured) {
  TestWreg1(c, 0x02, kStandardRefusal);
  Move(c, "WREG1", "REGUSB_USWSTAT");
  TestWreg1(c, 0x02, L(configured));
  LoadEndpointNumber(c);
  EmitBitOp(c, BitOp::SkipIfSet, "z");
  Op(c, "GoTo", kStandardRefusal);
}

// The control register of endpoint n is UEP0 + n.
void PointAtUep0(Compiler& c, const char* high, const char* low) {
  Op(c, "movlw", "high UEP0");
  Op(c, "movwf", high);
  Op(c, "movlw", "low UEP0");
  Op(c, "movwf", low);
}

// WREG1 := 0x01; the next line runs only for CLEAR_FEATURE (bRequest 1).
void SkipUnlessClearFeature(Compiler& c) {
  Move(c, "WREG1", 0x01);
  EmitLoadW(c, NamedOperand(c, setup_field::kRequest), 0);
  Op(c, "CPFSEQ", "WREG1");
}

// The reply: the device status byte and 0; for interface 0 two zero bytes;
// for an endpoint its halt bit and 0.
void GetStatus(Compiler& c) {
  Op(c, "movlw", "0x00");
  Op(c, "CPFSEQ", "WREG1");
  Op(c, "GoTo", L("38"));
  LoadRecipient(c);
  TestWreg1(c, 0x00, L("47"));
  PointFsr0AtIn(c);
  Move(c, "POSTINC0", "REGUSB_Status");
  Op(c, "clrf", "INDF0");
  ArmIn(c, 0x02);
  Op(c, "Return");

  // Interface: refused in the address state, unanswered before it.
  Label(c, L("47"));
  TestWreg1(c, 0x01, L("48"));
  Move(c, "WREG1", "REGUSB_USWSTAT");
  TestWreg1(c, 0x02, L("3"));
  StallEndpoint0(c);
  Op(c, "GoTo", L("4"));
  Label(c, L("3"));
  TestWreg1(c, 0x03, L("4"));
  InterfaceZeroOnly(c);
  PointFsr0AtIn(c);
  Op(c, "clrf", "POSTINC0");
  Op(c, "clrf", "INDF0");
  ArmIn(c, 0x02);
  Op(c, "GoTo", L("4"));
  Label(c, L("4"));
  Op(c, "Return");

  // Endpoint: endpoint 0 in the address state, any enabled one when configured.
  Label(c, L("48"));
  EndpointZeroInAddressState(c, "51");
  PointFsr0AtIn(c);
  EmitBitOp(c, BitOp::SkipIfClear, "EPSTALL");
  EmitLoadW(c, ConstantOperand(0x1), 0);
  EmitBitOp(c, BitOp::SkipIfSet, "EPSTALL");
  EmitLoadW(c, ConstantOperand(0x0), 0);
  Op(c, "movwf", "POSTINC0");
  Op(c, "clrf", "INDF0");
  ArmIn(c, 0x02);
  Op(c, "GoTo", L("6"));
  Label(c, L("6"));
  Op(c, "Return");

  Label(c, L("51"));
  TestWreg1(c, 0x03, kStandardRefusal);
  PointFsr0AtIn(c);
  PointAtUep0(c, "FSR1H", "FSR1L");
  LoadEndpointNumber(c);
  Op(c, "BTFSC", "PLUSW1,EPOUTEN");
  Op(c, "GoTo", L("7"));
  Op(c, "BTFSC", "PLUSW1,EPINEN");
  Op(c, "GoTo", L("7"));
  StallEndpoint0(c);
  Op(c, "GoTo", L("8"));
  // W := 1 when the halt bit of endpoint n is set, else 0, read in one go
  // (W is the index of PLUSW1 until then).
  Label(c, L("7"));
  Op(c, "movf", "PLUSW1,0");
  Op(c, "andlw", "(1<<EPSTALL)");
  EmitBitOp(c, BitOp::SkipIfSet, "z");
  Op(c, "movlw", "0x01");
  Op(c, "movwf", "POSTINC0");
  c.out.Line("        clrf INDF0");
  ArmIn(c, 0x02);
  Label(c, L("8"));
  Op(c, "Return");
}

// CLEAR_FEATURE (1) and SET_FEATURE (3): remote wake-up of the device, the
// halt bit of an endpoint.
void Features(Compiler& c) {
  Label(c, L("38"));
  // bRequest 1 or 3: the two differ in bit 1 only.
  EmitLoadW(c, NamedOperand(c, "WREG1"), 0);
  Op(c, "andlw", "0xFD");
  Op(c, "xorlw", "0x01");
  EmitBitOp(c, BitOp::SkipIfSet, "z");
  Op(c, "GoTo", L("39"));
  LoadRecipient(c);
  TestWreg1(c, 0x00, L("54"));
  Move(c, "WREG1", setup_field::kValueLow);
  TestWreg1(c, 0x01, kStandardRefusal);
  Op(c, "bcf", "REGUSB_Status,1");
  SkipUnlessClearFeature(c);
  Op(c, "bsf", "REGUSB_Status,1");
  ArmEmptyIn(c);
  Op(c, "Return");

  Label(c, L("54"));
  EndpointZeroInAddressState(c, "59");
  SkipUnlessClearFeature(c);
  Op(c, "GoTo", L("9"));
  EmitBitOp(c, BitOp::Clear, "EPSTALL");
  Op(c, "GoTo", L("10"));
  Label(c, L("9"));
  StallEndpoint0(c);
  Label(c, L("10"));
  ArmEmptyIn(c);
  Op(c, "GoTo", L("12"));
  Label(c, L("12"));
  Op(c, "Return");

  Label(c, L("59"));
  TestWreg1(c, 0x03, kStandardRefusal);
  PointAtUep0(c, "FSR0H", "FSR0L");
  LoadEndpointNumber(c);
  Op(c, "addwf", "FSR0L,F");
  EmitBitOp(c, BitOp::SkipIfClear, "c");
  Op(c, "incf", "FSR0H,1");
  Op(c, "BTFSC", "INDF0,EPOUTEN");
  Op(c, "GoTo", L("15"));
  Op(c, "BTFSC", "INDF0,EPINEN");
  Op(c, "GoTo", L("15"));
  StallEndpoint0(c);
  Op(c, "Return");
  Label(c, L("15"));
  SkipUnlessClearFeature(c);
  Op(c, "GoTo", L("13"));
  Op(c, "bcf", "INDF0,EPSTALL");
  c.out.Line("        GoTo LABEL_USB_STDR_14");
  Label(c, L("13"));
  Op(c, "bsf", "INDF0,EPSTALL");
  Label(c, L("14"));
  ArmEmptyIn(c);
  Op(c, "Return");
}

// The address takes effect after the status stage (LABEL_USB_InToken).
void SetAddress(Compiler& c) {
  Label(c, L("39"));
  TestWreg1(c, 0x05, L("40"));
  Op(c, "btfss", std::string(setup_field::kValueLow) + ",7");
  Op(c, "GoTo", L("17"));
  StallEndpoint0(c);
  Op(c, "GoTo", L("18"));
  Label(c, L("17"));
  Move(c, "REGUSB_Req", 0x05);
  Move(c, "REGUSB_Address", setup_field::kValueLow);
  ArmEmptyIn(c);
  Label(c, L("18"));
  Op(c, "Return");
}

void GetConfiguration(Compiler& c) {
  Label(c, L("41"));
  TestWreg1(c, 0x08, L("42"));
  PointFsr0AtIn(c);
  Move(c, "INDF0", "REGUSB_Config");
  ArmIn(c, 0x01);
  Op(c, "Return");
}

// Configuration 1 arms endpoint 1: OUT behind the two endpoint-0 buffers,
// handed to the module; IN behind it, kept with DATA1 so that the first
// report goes out as DATA0.
void SetConfiguration(Compiler& c) {
  const UsbSettings& usb = c.model.UsbSettings;
  const int32_t ep0 = usb.Ep0_size;
  const int32_t out = usb.BufferOutput[1];
  const int32_t in = usb.BufferInput[1];
  Label(c, L("42"));
  TestWreg1(c, 0x09, L("43"));
  EmitLoadW(c, NamedOperand(c, setup_field::kValueLow), 0);
  Op(c, "sublw", "0x01");
  EmitBitOp(c, BitOp::SkipIfSet, "c");
  Op(c, "GoTo", kStandardRefusal);
  Move(c, "REGUSB_Config", setup_field::kValueLow);
  EmitLoadW(c, ConstantOperand(0x0), 0);
  Op(c, "CPFSEQ", "REGUSB_Config");
  Op(c, "GoTo", L("76"));
  Move(c, "REGUSB_USWSTAT", 0x02);
  Op(c, "GoTo", L("77"));
  Label(c, L("76"));
  Move(c, "REGUSB_USWSTAT", 0x03);
  Move(c, "BD1OBC", out);
  usb_lines::PointDescriptorAt(c, "BD1O", AsmNumber(2 * ep0, AsmForm::Hex));
  Move(c, "BD1OST", 0x88);
  Move(c, "BD1IBC", in);
  usb_lines::PointDescriptorAt(c, "BD1I", AsmNumber(2 * ep0 + out, AsmForm::Hex));
  Move(c, "BD1IST", 0x48);
  Move(c, "UEP1", 0x1E);
  Label(c, L("77"));
  ArmEmptyIn(c);
  Op(c, "Return");
}

// GET_INTERFACE and SET_INTERFACE: interface 0, alternate setting 0, once configured.
void Interfaces(Compiler& c) {
  Label(c, L("43"));
  TestWreg1(c, 0x0A, L("44"));
  Move(c, "WREG1", "REGUSB_USWSTAT");
  TestWreg1(c, 0x03, kStandardRefusal);
  InterfaceZeroOnly(c);
  PointFsr0AtIn(c);
  Op(c, "clrf", "INDF0");
  ArmIn(c, 0x01);
  Op(c, "Return");

  Label(c, L("44"));
  TestWreg1(c, 0x0B, kStandardRefusal);
  Move(c, "WREG1", "REGUSB_USWSTAT");
  TestWreg1(c, 0x03, kStandardRefusal);
  InterfaceZeroOnly(c);
  Move(c, "WREG1", setup_field::kValueLow);
  TestWreg1(c, 0x0, kStandardRefusal);
  ArmEmptyIn(c);
  Op(c, "Return");
}

}  // namespace

void EmitStandardRequests(Compiler& c) {
  Label(c, "LABEL_USB_StandardReq");
  Move(c, "WREG1", setup_field::kRequest);
  GetStatus(c);
  Features(c);
  SetAddress(c);
  EmitGetDescriptorBlock(c);
  GetConfiguration(c);
  SetConfiguration(c);
  Interfaces(c);
  Label(c, kStandardRefusal);
  StallEndpoint0(c);
  Op(c, "Return");
}

}  // namespace veldrano::compiler
