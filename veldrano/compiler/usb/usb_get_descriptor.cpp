// GET_DESCRIPTOR: the offset of the asked descriptor from
// LABEL_Descriptor_Start and its length (cut to wLength) for the descriptor
// sender, which prepares the first packet here. Device, configuration,
// string 0 to 3, HID and report descriptors; any other type or index stalls.
#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/usb/usb_request_fields.h"
#include "veldrano/compiler/usb/usb_routines.h"

namespace veldrano::compiler {
namespace {

using usb_lines::Label;
using usb_lines::Move;
using usb_lines::Op;
using usb_lines::TestWreg1;

std::string L(const char* n) { return StandardRequestLabel(n); }

std::string TableOffset(const char* low, const char* label) {
  return std::string(low) + "(" + label + " - LABEL_Descriptor_Start)";
}

// REGUSB_Byte_left := min(length, wLength), then the first packet.
enum class ShortMove { Literal, Moved };
void LimitAndSend(Compiler& c, const char* exit, ShortMove form) {
  Op(c, "movf", std::string(setup_field::kLengthHigh) + ",0");
  Op(c, "sublw", "0x0");
  EmitBitOp(c, BitOp::SkipIfSet, "z");
  Op(c, "GoTo", L(exit));
  Op(c, "movf", "REGUSB_Byte_left,0");
  Op(c, "CPFSLT", setup_field::kLengthLow);
  Op(c, "GoTo", L(exit));
  if (form == ShortMove::Literal) {
    Op(c, "movf", std::string(setup_field::kLengthLow) + ",0");
    Op(c, "movwf", "REGUSB_Byte_left");
  } else {
    Move(c, "REGUSB_Byte_left", setup_field::kLengthLow);
  }
  Label(c, L(exit));
  Op(c, "Call", "LABEL_USB_SendDescriptor");
  Op(c, "Return");
}

// Flag bit 0 set when no index matched; W keeps the offset across the test.
void RefuseWhenUnmatched(Compiler& c) {
  Op(c, "BTFSC", "REGUSB_Flags,0");
  Op(c, "GoTo", kStandardRefusal);
}

// The length from the descriptor's first byte, at offset W.
void LengthFromFirstByte(Compiler& c) {
  Op(c, "movwf", "REGUSB_Ptr");
  Op(c, "call", "Descriptor");
  Op(c, "movwf", "REGUSB_Byte_left");
}

// A descriptor type with index 0 only: W := the offset line's value (after
// REGUSB_Byte_left := `fixedLength` when one is given), or a stall.
void IndexZeroOnly(Compiler& c, int64_t zero, const char* unmatched, const char* matched,
                   const std::string& offsetLine, std::optional<int64_t> fixedLength = std::nullopt) {
  Op(c, "bcf", "REGUSB_Flags,0");
  Move(c, "WREG1", setup_field::kValueLow);
  TestWreg1(c, zero, L(unmatched));
  if (fixedLength) Move(c, "REGUSB_Byte_left", *fixedLength);
  c.out.Line(offsetLine);
  Op(c, "GoTo", L(matched));
  Label(c, L(unmatched));
  Op(c, "bsf", "REGUSB_Flags,0");
  Label(c, L(matched));
  RefuseWhenUnmatched(c);
}

void Device(Compiler& c) {
  TestWreg1(c, 0x01, L("62"));
  Op(c, "clrf", "REGUSB_Ptr");
  Op(c, "call", "Descriptor");
  Op(c, "movwf", "REGUSB_Byte_left");
  LimitAndSend(c, "19", ShortMove::Literal);
}

void Configuration(Compiler& c) {
  Label(c, L("62"));
  TestWreg1(c, 0x02, L("63"));
  IndexZeroOnly(c, 0, "68", "69", AsmInstruction("movlw", TableOffset("low", "LABEL_HID_Config")));
  // The total length is byte 2 of the configuration descriptor.
  c.out.Line("        addlw    0x02");
  LengthFromFirstByte(c);
  Op(c, "movlw", "0x02");
  Op(c, "subwf", "REGUSB_Ptr,1");
  LimitAndSend(c, "20", ShortMove::Moved);
}

void Strings(Compiler& c) {
  struct Index {
    int64_t value;
    const char* unmatched;
    const char* low;
    const char* table;
  };
  static constexpr Index kIndices[] = {{0x0, "70", "low", "LABEL_HID_String_0"},
                                       {0x01, "72", "low", "LABEL_HID_String_1"},
                                       {0x02, "72_1", "low", "LABEL_HID_String_2"},
                                       {0x03, "73", "Low", "LABEL_HID_String_3"}};
  Label(c, L("63"));
  TestWreg1(c, 0x03, L("64"));
  Op(c, "bcf", "REGUSB_Flags,0");
  Move(c, "WREG1", setup_field::kValueLow);
  for (const Index& index : kIndices) {
    if (&index != &kIndices[0]) Label(c, L((&index - 1)->unmatched));
    TestWreg1(c, index.value, L(index.unmatched));
    Op(c, "movlw", TableOffset(index.low, index.table));
    Op(c, "GoTo", L("71"));
  }
  Label(c, L("73"));
  Op(c, "bsf", "REGUSB_Flags,0");
  Label(c, L("71"));
  RefuseWhenUnmatched(c);
  LengthFromFirstByte(c);
  LimitAndSend(c, "23", ShortMove::Moved);
}

void HidDescriptor(Compiler& c) {
  Label(c, L("64"));
  TestWreg1(c, 0x21, L("65"));
  IndexZeroOnly(c, 0, "74", "75", "        movlw low(LABEL_HID_1 - LABEL_Descriptor_Start)");
  LengthFromFirstByte(c);
  LimitAndSend(c, "26", ShortMove::Moved);
}

// The report descriptor's length is the fixed 47 of its table.
void ReportDescriptor(Compiler& c) {
  Label(c, L("65"));
  TestWreg1(c, 0x22, kStandardRefusal);
  IndexZeroOnly(c, 0, "84", "85", AsmInstruction("movlw", TableOffset("low", "LABEL_HID_Report")), 0x2F);
  Op(c, "movwf", "REGUSB_Ptr");
  LimitAndSend(c, "29", ShortMove::Moved);
}

}  // namespace

void EmitGetDescriptorBlock(Compiler& c) {
  Label(c, L("40"));
  TestWreg1(c, 0x06, L("41"));
  Op(c, "movwf", "REGUSB_Req");
  Move(c, "WREG1", setup_field::kValueHigh);
  Device(c);
  Configuration(c);
  Strings(c);
  HidDescriptor(c);
  ReportDescriptor(c);
}

}  // namespace veldrano::compiler
