#include "veldrano/compiler/postpass/array_macro_file.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/array_operand.h"

namespace veldrano::compiler {
namespace {

// Body lines; OPV, OPI and IRP are built from the mnemonic and the device.
enum Body : uint8_t {
  T1, T1b, T2, T3, T3b, T4, T5, T6, T6b, T7, T8, T9, T10, T10b, T11, T12, T13, T14, T15, T16,
  T8Repeat,  // T8 written width - 1 times
  OPV, OPI, IRP,
};

constexpr std::array<std::string_view, T8Repeat> kBodyText = {
    "        banksel  WGlobal", "        banksel WGlobal", "        movwf   WGlobal", "        banksel  Nome",
    "        banksel Nome",     "        movlw   Nome",    "        movwf   FSR",     "        banksel  Index",
    "        banksel Index",    "        movf    Index,0", "        addwf   Index,0", "        addwf   FSR,1",
    "        bankisel  Nome",   "        bankisel Nome",   "        movf    WGlobal, 0", "        movf    STATUS,0",
    "        movwf   StatusA",  "        movf    StatusA,0", "        movwf   STATUS",  "        movwf   INDF",
};

// When a body line is written.
enum When : uint8_t { Always, BankSelect, ManyBanks, Rotate };

struct Step {
  Body body;
  When when = Always;
};

struct GroupDef {
  std::vector<std::string_view> mnemonics;  // lower case
  std::string_view parameters;
  std::vector<Step> narrow;  // width 1
  std::vector<Step> wide;    // widths 2 and 3
};

const std::vector<GroupDef>& Groups() {
  static const std::vector<GroupDef> groups = [] {
    const When B = BankSelect, M = ManyBanks, R = Rotate;
    const std::vector<Step> aBody = {{T1, B}, {T2},  {T3, B},  {T4},      {T5},  {T6, B},  {T7},
                                     {T8Repeat}, {T9}, {T1, B}, {T10, M}, {T11}, {OPV}};
    return std::vector<GroupDef>{
        {{"addwf", "subwf", "andwf", "iorwf", "xorwf"}, "Nome,Index,Value", aBody, aBody},
        {{"movf", "rrf", "rlf", "decf", "incf", "decfsz", "incfsz", "swapf"},
         "Nome,Index,Value",
         {{T3, B}, {T4}, {T6, B}, {T8}, {T5}, {T10b, M}, {OPV}, {T12, R}, {T13, R}, {IRP}},
         {{T3, B}, {T4}, {T5}, {T6, B}, {T7}, {T8Repeat}, {T9}, {T10b, M}, {T14, R}, {T15, R}, {OPV}, {T12, R},
          {T13, R}, {IRP}}},
        {{"clrf"},
         "Nome,Index",
         {{T3, B}, {T4}, {T6, B}, {T8}, {T5}, {T10b, M}, {OPI}, {IRP}},
         {{T3, B}, {T4}, {T5}, {T6, B}, {T7}, {T8Repeat}, {T9}, {T10b, M}, {OPI}, {IRP}}},
        {{"movwf"},
         "Nome,Index",
         {{T1, B}, {T2}, {T3b, B}, {T4}, {T6b, B}, {T8}, {T5}, {T1b, B}, {T10b, M}, {T11}, {T16}, {IRP}},
         {{T1, B}, {T2}, {T3b, B}, {T4}, {T5}, {T6b, B}, {T7}, {T8Repeat}, {T9}, {T1, B}, {T10b, M}, {T11}, {T16},
          {IRP}}},
    };
  }();
  return groups;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

const GroupDef* GroupOf(const std::string& mnemonic) {
  const std::string lower = LowerAscii(mnemonic);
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
  if (FindBitSymbol(lookup, "IRP", "") != -1) return {};
  const FoundRegister& found = c.model.device.FoundRegister;
  if (!RegisterMap::InRange(found.Bank, found.Address)) return {};
  const std::string& reg = c.model.device.RegisterMap(found.Bank, found.Address, 0).RegisterName;
  if (reg.empty()) return {};
  return "        bcf     " + reg + "," + std::to_string(found.Bit);
}

struct WriteContext {
  int bankSelectWords;
  bool rotate;
  std::string operandPrefix;  // eight blanks and the padded mnemonic
  std::string irp;
};

void WriteMacro(std::vector<std::string>& out, const GroupDef& g, const std::string& mnemonic, int width,
                const WriteContext& w) {
  out.push_back(PadMnemonic(ArrayMacroName(mnemonic, width), 8) + "macro   " + std::string(g.parameters));
  for (const Step& step : width == 1 ? g.narrow : g.wide) {
    if (step.when == BankSelect && w.bankSelectWords <= 0) continue;
    if (step.when == ManyBanks && w.bankSelectWords <= 1) continue;
    if (step.when == Rotate && !w.rotate) continue;
    switch (step.body) {
      case T8Repeat:
        for (int k = 1; k < width; ++k) out.emplace_back(kBodyText[T8]);
        break;
      case OPV: out.push_back(w.operandPrefix + "INDF, Value "); break;
      case OPI: out.push_back(w.operandPrefix + "INDF"); break;
      case IRP:
        if (!w.irp.empty()) out.push_back(w.irp);
        break;
      default: out.emplace_back(kBodyText[step.body]); break;
    }
  }
  out.emplace_back("        endm");
}

}  // namespace

std::filesystem::path ArrayMacroFilePath(const std::string& projectPath) {
  const std::filesystem::path source(projectPath);
  std::filesystem::path macro = source.parent_path() / (source.stem().string() + "_macro.inc");
  if (macro == source) macro = source.parent_path() / (source.filename().string() + "_macro.inc");
  return macro;
}

std::string ArrayMacroName(const std::string& mnemonic, int width) {
  const std::size_t n = std::min(mnemonic.size(), static_cast<std::size_t>(width));
  return mnemonic.substr(0, n) + "@" + mnemonic.substr(n);
}

MacroGroup WriteArrayMacros(Compiler& c, const std::filesystem::path& file, const std::string& mnemonic) {
  if (mnemonic.empty()) return MacroGroup::NotNeeded;
  if (LowerAscii(mnemonic) == "movff") return MacroGroup::NotNeeded;
  const GroupDef* group = GroupOf(mnemonic);
  if (group == nullptr) return MacroGroup::Unsupported;

  std::vector<std::string> lines;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    lines = {"        LOCAL   Nome", "        LOCAL   Index", "        LOCAL   Value"};
  }
  const std::string lower = LowerAscii(mnemonic);
  const WriteContext w{c.model.device.BankSelectInstructions, lower == "rrf" || lower == "rlf",
                       "        " + PadMnemonic(mnemonic, 8), IrpLine(c)};
  for (int width = 1; width <= 3; ++width) WriteMacro(lines, *group, mnemonic, width, w);

  std::ofstream out(file, std::ios::binary | std::ios::app);
  for (const std::string& line : lines) out << line << "\r\n";
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return MacroGroup::Written;
}

}  // namespace veldrano::compiler
