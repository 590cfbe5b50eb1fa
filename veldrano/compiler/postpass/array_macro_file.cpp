#include "veldrano/compiler/postpass/array_macro_file.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/project/device/array_operand.h"

namespace veldrano::compiler {
namespace {

// What a macro does on INDF once FSR points at the element.
enum class Operation : uint8_t {
  WithValue,  // the mnemonic on "INDF, Value "
  NoValue,    // the mnemonic on "INDF"
  StoreW,     // "movwf   INDF"
};

struct GroupDef {
  std::vector<std::string_view> mnemonics;  // lower case
  std::string_view parameters;
  Operation operation;
};

const std::vector<GroupDef>& Groups() {
  static const std::vector<GroupDef> groups = {
      {{"addwf", "subwf", "andwf", "iorwf", "xorwf"}, "Nome,Index,Value", Operation::WithValue},
      {{"movf", "rrf", "rlf", "decf", "incf", "decfsz", "incfsz", "swapf"}, "Nome,Index,Value", Operation::WithValue},
      {{"clrf"}, "Nome,Index", Operation::NoValue},
      {{"movwf"}, "Nome,Index", Operation::StoreW},
  };
  return groups;
}

const GroupDef* GroupOf(const std::string& mnemonic) {
  const std::string lower = vb::LCase(mnemonic);
  for (const GroupDef& g : Groups()) {
    for (std::string_view m : g.mnemonics) {
      if (lower == m) return &g;
    }
  }
  return nullptr;
}

// "        bcf     <register>,<bit>" for the device's IRP bit; empty without one.
std::string IrpLine(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, "IRP", "")) return {};
  const FoundRegister& found = c.model.device.FoundRegister;
  if (!RegisterMap::InRange(found.Bank, found.Address)) return {};
  const std::string& reg = c.model.device.RegisterMap(found.Bank, found.Address, 0).RegisterName;
  if (reg.empty()) return {};
  return "        bcf     " + reg + "," + std::to_string(found.Bit);
}

struct WriteContext {
  int bankSelectWords;
  std::string operandPrefix;  // eight blanks and the padded mnemonic
  std::string irp;
  bool skips;  // DECFSZ, INCFSZ
};

// Every macro keeps W and STATUS's flags for the instruction: the address
// arithmetic runs between a save into WGlobal and StatusA and a restore by
// swapf and movwf, which change no flag. The restore of STATUS brings back
// the bank of WGlobal, where the macro ends.
void WriteMacro(std::vector<std::string>& out, const GroupDef& g, const std::string& mnemonic, int width,
                const WriteContext& w) {
  const bool banks = w.bankSelectWords > 0;
  auto select = [&](const char* name) {
    if (banks) out.push_back(std::string("        banksel ") + name);
  };
  out.push_back(PadMnemonic(ArrayMacroName(mnemonic, width), 8) + "macro   " + std::string(g.parameters));
  select("WGlobal");
  out.emplace_back("        movwf   WGlobal");
  out.emplace_back("        swapf   STATUS,0");
  select("StatusA");
  out.emplace_back("        movwf   StatusA");
  out.emplace_back("        movlw   Nome");
  out.emplace_back("        movwf   FSR");
  select("Index");
  out.emplace_back("        movf    Index,0");
  for (int k = 1; k < width; ++k) out.emplace_back("        addwf   Index,0");
  out.emplace_back("        addwf   FSR,1");
  select("StatusA");
  out.emplace_back("        swapf   StatusA,0");
  out.emplace_back("        movwf   STATUS");
  out.emplace_back("        swapf   WGlobal,1");
  out.emplace_back("        swapf   WGlobal,0");
  if (w.bankSelectWords > 1) out.emplace_back("        bankisel Nome");
  switch (g.operation) {
    case Operation::WithValue: out.push_back(w.operandPrefix + "INDF, Value "); break;
    case Operation::NoValue: out.push_back(w.operandPrefix + "INDF"); break;
    case Operation::StoreW: out.emplace_back("        movwf   INDF"); break;
  }
  // After a skip the next instruction must be the caller's, not the IRP clear.
  if (!w.irp.empty() && !w.skips) out.push_back(w.irp);
  out.emplace_back("        endm");
}

}  // namespace

bool IsArrayMacroName(std::string_view name) {
  const std::size_t at = name.find('@');
  if (at == 0 || at > 3 || at == std::string_view::npos) return false;
  const std::string mnemonic = std::string(name.substr(0, at)) + std::string(name.substr(at + 1));
  return GroupOf(mnemonic) != nullptr;
}

std::filesystem::path ArrayMacroFilePath(const std::string& projectPath) {
  return DerivedProjectPath(projectPath, "_macro.inc");
}

std::string ArrayMacroName(const std::string& mnemonic, int width) {
  const std::size_t n = std::min(mnemonic.size(), static_cast<std::size_t>(width));
  return mnemonic.substr(0, n) + "@" + mnemonic.substr(n);
}

MacroGroup WriteArrayMacros(Compiler& c, const std::filesystem::path& file, const std::string& mnemonic) {
  if (mnemonic.empty()) return MacroGroup::NotNeeded;
  if (vb::LCase(mnemonic) == "movff") return MacroGroup::NotNeeded;
  const GroupDef* group = GroupOf(mnemonic);
  if (group == nullptr) return MacroGroup::Unsupported;

  std::vector<std::string> lines;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    lines = {"        LOCAL   Nome", "        LOCAL   Index", "        LOCAL   Value"};
  }
  const std::string lower = vb::LCase(mnemonic);
  const WriteContext w{c.model.device.BankSelectInstructions, "        " + PadMnemonic(mnemonic, 8), IrpLine(c),
                       lower == "decfsz" || lower == "incfsz"};
  for (int width = 1; width <= 3; ++width) WriteMacro(lines, *group, mnemonic, width, w);

  std::ofstream out(file, std::ios::binary | std::ios::app);
  for (const std::string& line : lines) out << line << "\r\n";
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  c.writtenArrayMacros.insert(c.writtenArrayMacros.end(), lines.begin(), lines.end());
  return MacroGroup::Written;
}

}  // namespace veldrano::compiler
