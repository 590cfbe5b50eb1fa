// The dot-matrix display's run-time routines and the MATRIX statements.
#include "veldrano/compiler/peripherals/dot_matrix.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/compiler/statements/pin_statements.h"

namespace veldrano::compiler {
namespace {

constexpr std::string_view kBusEnding = "0/7";
constexpr int kCells = 8;

// Control words.
constexpr int kClear = 128;
constexpr int kTest = 64;
constexpr int kBlink = 32;
constexpr int kAttributeOn = 16;
constexpr int kAttributeShift = 2;

void Set(Compiler& c, const PortPin& p) { c.out.Line(AsmInstruction("bsf", p.text)); }
void Clear(Compiler& c, const PortPin& p) { c.out.Line(AsmInstruction("bcf", p.text)); }
void SetTo(Compiler& c, const PortPin& p, bool high) { high ? Set(c, p) : Clear(c, p); }
void Move(Compiler& c, const std::string& dst, const OperandValue& src) {
  EmitMove(c, NamedOperand(c, dst), src, 0);
}
void Call(Compiler& c, std::string_view mnemonic, const char* routine) {
  c.out.Line(AsmInstruction(mnemonic, routine));
}
// The byte onto the bus, then one write strobe.
void WriteBus(Compiler& c, const std::string& bus, const OperandValue& source) {
  Move(c, bus, source);
  Call(c, "call", "LABEL_MatrixCLK");
}

// The statements run only after the check found the wiring good.
MatrixWiring Wiring(Compiler& c) { return MatrixWiringOf(c).value_or(MatrixWiring{}); }

bool TwoChips(const Compiler& c) { return c.model.Matrix.Qta == 2; }

// A control word into MatrixByte3, then LABEL_MatrixCommand.
void Command(Compiler& c, int word) {
  Move(c, "MatrixByte3", ConstantOperand(word));
  Call(c, "CALL", "LABEL_MatrixCommand");
}

// The four character registers of one chip, digit address 3 first; an empty
// cell leaves its register as it was.
void WriteChip(Compiler& c, const std::array<std::optional<OperandValue>, kCells>& cells, int first) {
  static constexpr std::array<const char*, 4> kRegisters = {"MatrixByte3", "MatrixByte2", "MatrixByte1", "MatrixByte0"};
  for (int k = 0; k < 4; ++k) {
    const std::optional<OperandValue>& cell = cells[static_cast<std::size_t>(first + k)];
    if (cell) Move(c, kRegisters[static_cast<std::size_t>(k)], *cell);
  }
  Call(c, "CALL", "LABEL_MatrixWrite");
}

// The cells of the items: a text gives one character a cell, a literal its
// value, a variable its name; what passes the last cell is dropped.
std::array<std::optional<OperandValue>, kCells> MatrixCells(Compiler& c, const std::vector<OperandValue>& items) {
  std::vector<OperandValue> cells;
  for (const OperandValue& item : items) {
    if (item.IsText()) {
      for (char ch : item.text) cells.push_back(CharacterOperand(ch));
    } else if (item.IsNumber()) {
      cells.push_back(ConstantOperand(*item.number));
    } else {
      cells.push_back(NamedOperand(c, item.name));
    }
  }
  std::array<std::optional<OperandValue>, kCells> fixed;
  for (std::size_t i = 0; i < fixed.size() && i < cells.size(); ++i) fixed[i] = cells[i];
  return fixed;
}

}  // namespace

std::optional<MatrixWiring> MatrixWiringOf(Compiler& c) {
  const MatrixSettings& m = c.model.Matrix;
  if (m.Bus.size() <= kBusEnding.size() || !m.Bus.ends_with(kBusEnding)) return std::nullopt;
  MatrixWiring w;
  w.bus = m.Bus.substr(0, m.Bus.size() - kBusEnding.size());
  if (!HasRegister(c, w.bus)) return std::nullopt;
  const std::array<std::pair<const std::string*, PortPin*>, 6> pins = {
      {{&m.A0, &w.a0}, {&m.A1, &w.a1}, {&m.A2, &w.a2}, {&m.Ce1, &w.ce1}, {&m.Rd, &w.rd}, {&m.Wr, &w.wr}}};
  for (const auto& [text, pin] : pins) {
    const std::optional<PortPin> p = ReadPortPin(c, *text);
    if (!p) return std::nullopt;
    *pin = *p;
  }
  return w;
}

void EmitMatrixLibrary(Compiler& c) {
  const std::optional<MatrixWiring> found = MatrixWiringOf(c);
  if (!found) return;
  const MatrixWiring& w = *found;
  const std::string& bus = w.bus;

  c.out.Line("LABEL_MatrixWrite");
  for (const PortPin* p : {&w.wr, &w.a0, &w.a1, &w.a2}) Set(c, *p);
  WriteBus(c, bus, NamedOperand(c, "MatrixByte3"));
  Clear(c, w.a0);
  WriteBus(c, bus, NamedOperand(c, "MatrixByte2"));
  Set(c, w.a0);
  Clear(c, w.a1);
  WriteBus(c, bus, NamedOperand(c, "MatrixByte1"));
  Clear(c, w.a0);
  Clear(c, w.a1);
  WriteBus(c, bus, NamedOperand(c, "MatrixByte0"));
  c.out.Line(AsmInstruction("return", ""));

  c.out.Line("LABEL_MatrixCommand");
  Set(c, w.wr);
  Set(c, w.ce1);
  Clear(c, w.a2);
  WriteBus(c, bus, NamedOperand(c, "MatrixByte3"));
  if (TwoChips(c)) {
    Clear(c, w.ce1);
    Clear(c, w.a2);
    WriteBus(c, bus, NamedOperand(c, "MatrixByte3"));
  }
  c.out.Line(AsmInstruction("return", ""));

  c.out.Line("LABEL_MatrixCLK");
  Set(c, w.rd);
  Clear(c, w.wr);
  c.out.Line(AsmInstruction("nop", ""));
  Set(c, w.wr);
  Clear(c, w.rd);
  c.out.Line(AsmInstruction("return", ""));
}

// MATRIX PRINT: items 1 to 4 go to the first chip, digit address 3 down to
// 0, items 5 to 8 to the second; a string takes one cell per character.
void EmitMatrixPrint(Compiler& c, const std::vector<OperandValue>& items) {
  const MatrixWiring w = Wiring(c);
  const std::array<std::optional<OperandValue>, kCells> cells = MatrixCells(c, items);
  Set(c, w.ce1);
  WriteChip(c, cells, 0);
  if (!TwoChips(c)) return;
  Clear(c, w.ce1);
  WriteChip(c, cells, 4);
}

void EmitMatrixBrght(Compiler& c, uint8_t& level) {
  Command(c, level);
  c.records.MatrixBrightness = level;
}

void EmitMatrixBlink(Compiler& c, uint8_t& flag) { Command(c, (flag * kBlink) | c.records.MatrixBrightness); }

void EmitMatrixClear(Compiler& c) { Command(c, kClear); }

void EmitMatrixTest(Compiler& c) { Command(c, kTest); }

// MATRIX ATTRIB chip, digit, attribute, on: reads the character at the
// digit address, sets or clears its attribute bit (bit 7) and writes it
// back; with on = 1 the control word then switches the attribute on.
void EmitMatrixAttrib(Compiler& c, std::array<uint8_t, 4>& values) {
  const MatrixWiring w = Wiring(c);
  const auto [chip, digit, attribute, on] = values;
  // A character address: a control word before it left A2 low.
  Set(c, w.a2);
  SetTo(c, w.ce1, chip == 0);
  if (digit <= 3) {
    SetTo(c, w.a0, (digit & 1) != 0);
    SetTo(c, w.a1, (digit & 2) != 0);
  }
  EmitPortDirection(c, w.bus, PortDirection::Input);
  Set(c, w.rd);
  Set(c, w.wr);
  c.out.Line(AsmInstruction("nop", ""));
  Clear(c, w.rd);
  c.out.Line(AsmInstruction("nop", ""));
  Set(c, w.rd);
  Move(c, "MatrixByte3", NamedOperand(c, w.bus));
  Clear(c, w.wr);
  c.out.Line(AsmInstruction(on == 1 ? "bsf" : "bcf", "MatrixByte3,7"));
  EmitPortDirection(c, w.bus, PortDirection::Output);
  Set(c, w.wr);
  WriteBus(c, w.bus, NamedOperand(c, "MatrixByte3"));
  if (on != 1) return;
  Clear(c, w.a2);
  WriteBus(c, w.bus, ConstantOperand(kAttributeOn | c.records.MatrixBrightness | (attribute << kAttributeShift)));
  Set(c, w.a2);
}

}  // namespace veldrano::compiler
