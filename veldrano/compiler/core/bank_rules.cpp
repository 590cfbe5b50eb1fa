/*
 * Works out from the device's register map when an access needs another data bank, and which
 * instructions change that bank. BankSelectCost carries TrackedBank from call to call, so it must
 * be called in program order. RegisterPlaces answers for a bank given by the caller and remembers
 * the names it looked up. Both go through the shared FoundRegister of the device records, which
 * holds one result at a time.
 */
#include "veldrano/compiler/core/bank_rules.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_lines.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/symbol_places.h"
#include "veldrano/project/device/device_family.h"

namespace veldrano::compiler {
namespace {

// The 18 series' bank of the special registers, whose upper part the access bank reaches.
constexpr int kQor18SpecialBank = 15;

}  // namespace

bool IsFlowInstruction(std::string_view mnemonic) {
  if (mnemonic.find_first_of(" \t") != std::string_view::npos) return false;  // a line, no mnemonic
  const std::optional<InstructionKind> kind = KindOf(mnemonic);
  return kind && (kind->flow == Flow::Jump || kind->flow == Flow::Call || kind->flow == Flow::Return);
}

bool IsFileRegisterInstruction(std::string_view deviceName, std::string_view mnemonic) {
  return ReachesBankedFile(IsQor18Device(deviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14, mnemonic);
}

int16_t BankSelectCost(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  FindRegisterSymbol(lookup, name);
  DeviceRecords& device = c.model.device;
  const FoundRegister found = device.FoundRegister;
  // With TrackedBank 0, a plain register in bank 1 of a 14-bit device costs 2 and sets it to 1;
  // the next one in bank 1 costs 0.
  int16_t& tracked = c.records.TrackedBank;
  if (found.Bank == tracked) return 0;
  if (!RegisterMap::InRange(found.Bank, found.Address)) return 0;
  if (IsQor18Device(c.model.DeviceName)) {
    // Access RAM is reached without the bank register, so the tracked bank stays as it was.
    if (device.RegisterMap(found.Bank, found.Address, 0).CellKind == kCellAccessRam) return 0;
    tracked = found.Bank;
    return 1;
  }
  if (RegisterMap::InRange(tracked, found.Address) &&
      device.RegisterMap(tracked, found.Address, 0).RegisterName == name) {
    return 0;
  }
  tracked = found.Bank;
  return 2;
}

RegisterPlaces::RegisterPlaces(Compiler& c) : c_(c), lookup_(c.Lookup()) {}

std::optional<RegisterPlaces::Place> RegisterPlaces::Find(const std::string& name) {
  // Names not found are remembered too, as nullopt, so a name missing at the first call stays
  // missing for the life of the object.
  auto it = known_.find(name);
  if (it == known_.end()) {
    std::optional<Place> place;
    if (FindRegisterSymbol(lookup_, name)) {
      const FoundRegister& found = c_.model.device.FoundRegister;
      place = Place{found.Bank, found.Address};
    }
    it = known_.emplace(name, place).first;
  }
  // A remembered answer skips the lookup, so bank and address are written back for code that reads
  // FoundRegister after the call; its other fields are left alone.
  if (it->second) {
    c_.model.device.FoundRegister.Bank = it->second->bank;
    c_.model.device.FoundRegister.Address = it->second->address;
  }
  return it->second;
}

bool RegisterPlaces::NeedsBankSwitch(int bank, const std::string& name) {
  const std::optional<Place> place = Find(name);
  if (!place) return true;
  const int B = place->bank;
  const int A = place->address;
  if (!RegisterMap::InRange(B, A)) return true;
  const RegisterMap& map = c_.model.device.RegisterMap;
  const RegisterMapCell& cell = map(B, A, 0);
  const uint8_t kind = cell.CellKind;
  if (kind != kCellMirrorFirst && kind != kCellAccessRam && kind != kCellMirror) return bank != B;
  if (kind == kCellAccessRam) return false;
  const int bytes = cell.IsLong ? 3 : (cell.IsWord ? 2 : 1);
  // A mirrored variable is reached only if all its bytes are: a WORD at 112 must have the same
  // names at 112 and 113 in both banks.
  for (int k = 0; k < bytes; ++k) {
    if (!RegisterMap::InRange(bank, A + k) || !RegisterMap::InRange(B, A + k)) return true;
    if (map(bank, A + k, 0).RegisterName != map(B, A + k, 0).RegisterName) return true;
  }
  return false;
}

bool RegisterPlaces::InAccessRam(const std::string& name) {
  const std::optional<Place> place = Find(name);
  if (!place || !RegisterMap::InRange(place->bank, place->address)) return false;
  return c_.model.device.RegisterMap(place->bank, place->address, 0).CellKind == kCellAccessRam;
}

bool RegisterPlaces::ReachedFromEveryBank(const std::string& name) {
  const std::optional<Place> place = Find(name);
  if (!place || !RegisterMap::InRange(place->bank, place->address)) return false;
  const DeviceRecords& device = c_.model.device;
  if (device.AccessBankSplit > 0) {
    if (InAccessRam(name)) return true;
    const int split = device.AccessBankSplit;
    // With a split of 96, address 95 of bank 0 and address 96 of bank 15 are reached; address 96
    // of bank 0 is not.
    return (place->bank == 0 && place->address < split) || (place->bank == kQor18SpecialBank && place->address >= split);
  }
  for (int bank = 0; bank <= device.BankCount; ++bank)
    if (NeedsBankSwitch(bank, name)) return false;
  return true;
}

bool BitsInSeparateBanks(Compiler& c, const std::string& a, const std::string& b) {
  if (c.model.device.BankSelectInstructions == 0) return false;
  const std::optional<FoundRegister> pa = FindBitPlace(c, a);
  const std::optional<FoundRegister> pb = FindBitPlace(c, b);
  if (!pa || !pb || !RegisterMap::InRange(pa->Bank, pa->Address) || !RegisterMap::InRange(pb->Bank, pb->Address))
    return false;
  const RegisterMap& map = c.model.device.RegisterMap;
  const std::string holderA = map(pa->Bank, pa->Address, 0).RegisterName;
  const std::string holderB = map(pb->Bank, pb->Address, 0).RegisterName;
  if (holderA.empty() || holderB.empty()) return false;
  RegisterPlaces places(c);
  // One reachable direction is enough for false: with `a` in bank 0 and `b` mirrored in banks 0
  // and 1, no bank change is needed between them.
  return places.NeedsBankSwitch(pa->Bank, holderB) && places.NeedsBankSwitch(pb->Bank, holderA);
}

bool ChangesDataBank(std::string_view deviceName, std::string_view mnemonic, const std::vector<std::string>& operands) {
  const std::string m = vb::UCase(TrimBlanks(mnemonic));
  if (m == "BANKSEL") return true;
  const bool qor18 = IsQor18Device(deviceName);
  const RegisterWrite w = WrittenRegister(qor18 ? CoreWidth::Bits16 : CoreWidth::Bits14, m, operands);
  if (w.kind == WriteKind::None || w.name != (qor18 ? "BSR" : "STATUS")) return false;
  // On the 14-bit core BSF STATUS,5 gives true and BSF STATUS,2 false; a write of the whole of
  // STATUS gives true, since it takes the bank bits with it.
  if (w.kind == WriteKind::Whole || qor18) return true;
  // A bit of STATUS: RP0, RP1, or one the rule cannot read.
  return w.bit == 5 || w.bit == 6 || w.bit < 0;
}

bool FromAsmStatement(Compiler& c, std::size_t programLine) { return c.asmOrigins.UserText(programLine); }

AssemblerLayout UserLinesLayout(Compiler& c) {
  AssemblerLayout layout;
  // The lambda holds `c` by reference, so the layout must not outlive it.
  layout.userText = [&c](std::size_t line) { return FromAsmStatement(c, line); };
  return layout;
}

}  // namespace veldrano::compiler
