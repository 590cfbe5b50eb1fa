#pragma once
// The line writers the firmware routines share.
#include <cstdint>
#include <string>
#include <string_view>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"

namespace veldrano::compiler::usb_lines {

// One instruction in the program's column layout.
inline void Op(Compiler& c, std::string_view mnemonic, std::string_view operands = {}) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

inline void Label(Compiler& c, const std::string& label) { c.out.Line(label); }

// dst := a constant byte.
inline void Move(Compiler& c, const std::string& dst, int64_t value) {
  EmitMove(c, NamedOperand(c, dst), ConstantOperand(value), 0);
}
// dst := a register, one byte (movff).
inline void Move(Compiler& c, const std::string& dst, const std::string& src) {
  EmitMove(c, NamedOperand(c, dst), NamedOperand(c, src), 0);
}

// W := value; on to `elseLabel` unless `reg` holds it.
inline void TestRegister(Compiler& c, int64_t value, const std::string& reg, const std::string& elseLabel) {
  EmitLoadW(c, ConstantOperand(value), 0);
  Op(c, "CPFSEQ", reg);
  Op(c, "GoTo", elseLabel);
}
inline void TestWreg1(Compiler& c, int64_t value, const std::string& elseLabel) {
  TestRegister(c, value, "WREG1", elseLabel);
}

// WREG1 := the endpoint bits of the finished transaction (0x00 endpoint 0,
// 0x08 endpoint 1).
inline void LoadEndpointBits(Compiler& c) {
  EmitLoadW(c, NamedOperand(c, "REGUSB_USTAT"), 0);
  Op(c, "andlw", "0x18");
  Op(c, "movwf", "WREG1");
}

// A copy loop at `label`: dst := src (POSTINCn registers), WREG2 times.
inline void CopyLoop(Compiler& c, const std::string& label, const std::string& dst, const std::string& src) {
  Label(c, label);
  EmitByteMove(c, dst, src);
  Op(c, "decfsz", "WREG2");
  Op(c, "goto", label);
}

// Endpoint 0 answers STALL until the next SETUP.
inline void StallEndpoint0(Compiler& c) { EmitBitOp(c, BitOp::Set, "EPSTALL"); }

// FSR0 at the endpoint-0 IN buffer.
inline void PointFsr0AtIn(Compiler& c) {
  Move(c, "FSR0H", "BD0IAH");
  Move(c, "FSR0L", "BD0IAL");
}

// Endpoint-0 IN handed to the module with `count` bytes as DATA1: a one-packet
// reply, or the status stage of a request without data.
inline void ArmIn(Compiler& c, int64_t count) {
  Move(c, "BD0IBC", count);
  Move(c, "BD0IST", 0xC8);
}
inline void ArmEmptyIn(Compiler& c) {
  Op(c, "clrf", "BD0IBC");
  Move(c, "BD0IST", 0xC8);
}

// The buffer address of descriptor `prefix` ("BD0I": BD0IAL and BD0IAH) at
// REGUSB_Buffer + `offset` (a literal text; empty for the area's start).
inline void PointDescriptorAt(Compiler& c, const std::string& prefix, const std::string& offset) {
  const std::string address = offset.empty() ? "REGUSB_Buffer" : "(REGUSB_Buffer+" + offset + ")";
  Op(c, "movlw", "low " + address);
  Op(c, "movwf", prefix + "AL");
  Op(c, "movlw", "high " + address);
  Op(c, "movwf", prefix + "AH");
}

// Where a masked stretch keeps USBIE: bits of REGUSB_Flags, one for the
// HID statement and one for LABEL_USB_Send, which the statement calls.
inline constexpr const char* kStatementKeepsUsbie = "REGUSB_Flags,3";
inline constexpr const char* kSendKeepsUsbie = "REGUSB_Flags,4";

// The USB interrupt off, its enable kept in `keep`; and back as it was.
inline void MaskUsbInterrupt(Compiler& c, const char* keep) {
  Op(c, "bcf", keep);
  EmitBitOp(c, BitOp::SkipIfClear, "USBIE");
  Op(c, "bsf", keep);
  EmitBitOp(c, BitOp::Clear, "USBIE");
}
inline void RestoreUsbInterrupt(Compiler& c, const char* keep) {
  Op(c, "btfsc", keep);
  EmitBitOp(c, BitOp::Set, "USBIE");
}

}  // namespace veldrano::compiler::usb_lines
