#include "veldrano/compiler/core/program_items.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/core/read_written_program.h"

namespace veldrano::compiler {

std::string OperandName(const std::string& operand) {
  std::size_t k = 0;
  while (k < operand.size() && (std::isalnum(static_cast<unsigned char>(operand[k])) || operand[k] == '_')) ++k;
  if (k == 0 || std::isdigit(static_cast<unsigned char>(operand[0]))) return {};
  return operand.substr(0, k);
}

ProgramTarget AssemblerTarget(Compiler& c) {
  ProgramTarget target;
  target.deviceName = c.model.DeviceName;
  target.core = IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  target.pageSelectWords = c.model.device.PageSelectInstructions;
  target.bankSelectWords = c.model.device.BankSelectInstructions;
  target.includedMacros = c.writtenArrayMacros;
  target.userLine = [&c](std::size_t line) { return FromAsmStatement(c, line); };
  target.read = [&c](const std::vector<std::string>& lines, int unknownMacroWords) {
    return ReadWrittenProgram(c, lines, unknownMacroWords);
  };
  return target;
}

namespace {

std::shared_ptr<const WrittenProgram> ReadFor(const std::vector<std::string>& lines, const ProgramTarget& target) {
  if (target.read) return target.read(lines, target.unknownMacroWords);
  const bool wide = target.core == CoreWidth::Bits16;
  WrittenProgramInputs inputs;
  inputs.core = target.core;
  inputs.layout.selection = SelectionWords{wide ? 1 : target.bankSelectWords, wide ? 0 : target.pageSelectWords};
  inputs.layout.includedMacros = target.includedMacros;
  inputs.layout.unknownMacroWords = target.unknownMacroWords;
  inputs.layout.userText = target.userLine;
  return ReadWrittenProgram(lines, std::move(inputs));
}

}  // namespace

ProgramItems ReadProgramItems(const std::vector<std::string>& lines, const ProgramTarget& target) {
  const long unit = target.core == CoreWidth::Bits16 ? 2 : 1;
  const std::shared_ptr<const WrittenProgram> reading = ReadFor(lines, target);
  const WrittenProgram& program = *reading;

  ProgramItems out;
  bool labelled = false;
  bool entry = true;
  long address = 0;
  std::size_t unsized = 0;
  out.namesOnly.assign(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TickNow(target, i);
    if (program.NamesOnly(i)) {
      out.namesOnly[i] = 1;
      continue;
    }
    const AsmStatement& s = program.At(i);
    const bool constant = s.mnemonic == "EQU" || s.mnemonic == "SET" || s.mnemonic == "=";
    if (!s.label.empty() && !constant) {
      out.labels[s.label] = out.items.size();
      if (unsized == 0) out.labelAddress[s.label] = address;
      labelled = true;
    }
    if (s.mnemonic == "ORG") {
      if (!s.operands.empty()) {
        if (const std::optional<long> v = AssemblerNumber(s.operands[0])) address = *v;
      }
      entry = true;
      continue;
    }
    const std::optional<PlacedCode> placed = program.Placed(i);
    if (!placed) continue;
    CodeItem item;
    item.line = i;
    item.mnemonic = s.mnemonic;
    item.operands = s.operands;
    item.words = static_cast<int>(placed->words);
    item.instructions = static_cast<int>(placed->instructions);
    item.macro = program.IsMacroCall(i) || s.mnemonic.find('@') != std::string::npos;
    item.sized = placed->known;
    for (const long start : placed->starts) item.innerStarts.push_back(start * unit);
    item.labelled = labelled;
    item.entry = entry;
    item.address = address;
    out.atAddress.emplace(address, out.items.size());
    for (const long inner : item.innerStarts)
      out.insideAt.emplace(std::min(address + inner, kAddressLimit), InnerStart{out.items.size(), inner});
    address = std::min(address + item.words * unit, kAddressLimit);
    labelled = false;
    entry = false;
    out.unsizedAbove.push_back(unsized);
    if (!item.sized) ++unsized;
    out.items.push_back(std::move(item));
  }
  out.unsizedAbove.push_back(unsized);
  return out;
}

std::optional<InnerStart> InstructionAt(const ProgramItems& p, std::size_t from, long offset) {
  if (from >= p.items.size()) return std::nullopt;
  const long address = p.items[from].address + offset;
  std::optional<InnerStart> found;
  if (const auto it = p.atAddress.find(address); it != p.atAddress.end()) found = InnerStart{it->second, 0};
  else if (const auto in = p.insideAt.find(address); in != p.insideAt.end()) found = in->second;
  if (!found) return std::nullopt;
  // Forward, the items from the jump's to the target's; back, from the
  // target's to the jump's: an item of a size not known among them, or the
  // target inside one, leaves the place not known.
  const std::size_t low = std::min(from, found->item);
  const std::size_t high = std::max(from, found->item);
  if (p.unsizedAbove[high] != p.unsizedAbove[low]) return std::nullopt;
  if (found->offset != 0 && !p.items[found->item].sized) return std::nullopt;
  return found;
}

}  // namespace veldrano::compiler
