// ROTATE, REVERSE, TOGGLE and the pin and port direction writers.
#include "veldrano/compiler/statements/pin_statements.h"

#include <set>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/work_registers.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The direction registers of a port that the device has, in writing order.
std::vector<std::string> DirectionRegisters(Compiler& c, std::string_view port) {
  std::vector<std::string> out;
  const std::string tris = DirectionRegisterOf(port);
  // DirectionRegisterOf may itself answer TRISIO. It is passed over here because the next test
  // adds it whatever the port, and a second entry would repeat the write.
  if (!tris.empty() && tris != "TRISIO" && HasRegister(c, tris)) out.push_back(tris);
  if (HasRegister(c, "TRISIO")) out.push_back("TRISIO");
  return out;
}

// The rotate lines: the byte suffixes in shifting order.
std::vector<std::string> RotateBytes(int bytes, bool left) {
  static const char* const kSuffix[] = {",1", "+1,1", "+2,1"};
  std::vector<std::string> out;
  // Each suffix carries the byte offset and the destination 1, which stores the result back in the
  // variable. Two bytes give ",1" then "+1,1" to the left, and "+1,1" then ",1" to the right. The
  // table covers three bytes at most.
  for (int i = 0; i < bytes; ++i) out.emplace_back(kSuffix[left ? i : bytes - 1 - i]);
  return out;
}

}  // namespace

void EmitPinDirection(Compiler& c, std::string_view port, int bit, PortDirection direction) {
  for (const std::string& line : PinDirectionLines(c, port, bit, direction)) c.out.Line(line);
}

std::vector<std::string> PinDirectionLines(Compiler& c, std::string_view port, int bit, PortDirection direction) {
  // A set direction bit makes the pin an input, a clear one an output.
  const char* mnemonic = direction == PortDirection::Input ? "bsf" : "bcf";
  std::vector<std::string> lines;
  for (const std::string& tris : DirectionRegisters(c, port))
    lines.push_back(AsmInstruction(mnemonic, tris + "," + std::to_string(bit)));
  return lines;
}

void EmitPortDirection(Compiler& c, std::string_view port, PortDirection direction) {
  EmitLoadW(c, ConstantOperand(direction == PortDirection::Input ? 0xFFFF : 0), 0);
  // movwf leaves W unchanged, so one load serves every register in the list.
  for (const std::string& tris : DirectionRegisters(c, port)) c.out.Line(AsmInstruction("movwf", tris));
}

void EmitRotate(Compiler& c, const std::string& target, std::optional<int64_t> direction) {
  const bool known = direction == 0 || direction == kShiftLeft;
  SymbolLookupContext lookup = c.Lookup();
  if (FindBitSymbol(lookup, target, "")) throw GeneratorDefect("ROTATE of a bit: " + target);
  if (IsArrayRef(target)) EmitClear(c, "StatusA");
  const int bytes = VariableBytes(c, target);
  // An absent direction compares unequal to both values, so it ends here like any unknown one.
  if (!known) return;
  const bool left = direction == kShiftLeft;
  // The cleared carry puts a zero into the first byte; after that it hands each byte's outgoing
  // bit to the next, so no line between the shifts may change it. A two-byte 0x0180 becomes 0x0300
  // to the left and 0x00C0 to the right.
  c.out.Line(AsmInstruction("bcf", "STATUS,C"));
  for (const std::string& suffix : RotateBytes(bytes, left))
    c.out.Line(AsmInstruction(left ? "rlf" : "rrf", target + suffix));
}

// Ports are met in register-map order. A port register mapped into several
// banks is met once per copy; only its first meeting writes, since a second
// XOR would put the directions back.
void EmitReverse(Compiler& c, const std::vector<std::string>& pins) {
  c.out.Line(AsmInstruction("clrf", "WREG1"));
  const DeviceRecords& d = c.model.device;
  std::set<std::string> done;
  for (int bank = 0; bank <= d.BankCount; ++bank) {
    for (int address = 0; address <= d.BankTopAddress; ++address) {
      // Both loops include their upper bound, so positions outside the map are dropped before it
      // is read.
      if (!RegisterMap::InRange(bank, address)) continue;
      const std::string port = vb::UCase(d.RegisterMap(bank, address, 0).RegisterName);
      if (!IsPortRegisterName(port)) continue;
      if (done.count(port)) continue;
      bool matched = false;
      for (const std::string& pin : pins) {
        if (pin.empty()) continue;
        for (int n = 0; n < 8; ++n) {
          if (!BitCalled(d.RegisterMap(bank, address, n), pin)) continue;
          // WREG1 collects one mask bit per named pin. Setting a bit twice changes nothing, so a
          // pin listed twice is still inverted once.
          c.out.Line(AsmInstruction("bsf", "WREG1," + std::to_string(n)));
          matched = true;
        }
      }
      if (!matched) continue;
      // Only a port that had a match is recorded; a copy without one leaves later copies open to
      // be searched.
      done.insert(port);
      const std::string tris = DirectionRegisterOf(port);
      if (tris != "TRISIO" && HasRegister(c, tris)) {
        // The mask goes to W and the XOR stores its result in the direction register: mask 0x05
        // flips bits 0 and 2 and keeps the other six.
        c.out.Line(AsmInstruction("movf", "WREG1,0"));
        c.out.Line(AsmInstruction("XORWF", tris + ",1"));
        // The next port's mask must start empty, or this port's bits would flip there too.
        c.out.Line(AsmInstruction("clrf", "WREG1"));
      } else if (HasRegister(c, "TRISIO")) {
        c.out.Line(AsmInstruction("movf", "WREG1,0"));
        c.out.Line(AsmInstruction("XORWF", "TRISIO,1"));
      }
    }
  }
}

void EmitToggle(Compiler& c, const std::string& bit) {
  // A set bit does not skip the goto, which jumps over the set and the second test to the final
  // clear. A clear bit skips the goto and is set; the second test then finds it set and skips the
  // clear. The offset $+3 depends on exactly this sequence.
  EmitBitOp(c, BitOp::SkipIfClear, bit);
  c.out.Line(AsmInstruction("goto", "$+3"));
  EmitBitOp(c, BitOp::Set, bit);
  EmitBitOp(c, BitOp::SkipIfSet, bit);
  EmitBitOp(c, BitOp::Clear, bit);
}

}  // namespace veldrano::compiler
