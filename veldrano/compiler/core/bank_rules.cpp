#include "veldrano/compiler/core/bank_rules.h"

#include <unordered_set>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/symbol_places.h"
#include "veldrano/project/device/device_family.h"

namespace veldrano::compiler {
namespace {

constexpr std::string_view kFlowWords = "CALL\nRETURN\nGOTO\nRETFIE\nRETLW\nRECALL\nRESET";
constexpr std::string_view kFileRegisterWords =
    "ADDWF\nADDWFC\nANDWF\nCLRF\nCOMF\nCPFSEQ\nCPFSGT\nCPFSLT\nDECF\nDECFSZ\nDCFSNZ\nINCF\nINCFSZ\nINFSNZ\n"
    "IORWF\nMOVF\nMOVWF\nMULWF\nNEGF\nRLCF\nRLNCF\nRRCF\nRRNCF\nSETF\nSUBFWB\nSUBWF\nSUBWFB\nSWAPF\nTSTFSZ\n"
    "XORWF\nBCF\nBSF\nBTFSC\nBTFSS\nBTG\nRLF\nRRF\nLFSR";

bool PartOfWords(std::string_view words, std::string_view token) {
  return !token.empty() && words.find(vb::UCase(token)) != std::string_view::npos;
}

// Instructions with a destination operand: the file unless it is W.
const std::unordered_set<std::string>& DestinationWords() {
  static const std::unordered_set<std::string> set = {
      "ADDWF", "ADDWFC", "ANDWF", "COMF",  "DECF", "DECFSZ", "DCFSNZ", "INCF",   "INCFSZ", "INFSNZ", "IORWF", "MOVF",
      "RLCF",  "RLF",    "RLNCF", "RRCF", "RRF",  "RRNCF",  "SUBFWB", "SUBWF", "SUBWFB", "SWAPF",  "XORWF"};
  return set;
}

// Instructions that write the whole register of their first operand.
const std::unordered_set<std::string>& WholeRegisterWrites() {
  static const std::unordered_set<std::string> set = {"MOVWF", "CLRF", "SETF", "NEGF"};
  return set;
}

const std::unordered_map<std::string, int>& StatusBits() {
  static const std::unordered_map<std::string, int> bits = {
      {"C", 0},      {"DC", 1}, {"Z", 2},   {"NOT_PD", 3}, {"PD", 3},
      {"NOT_TO", 4}, {"TO", 4}, {"RP0", 5}, {"RP1", 6},    {"IRP", 7}};
  return bits;
}

// The register name an operand starts with, upper case ("STATUS" of "STATUS+0").
std::string RegisterNameOf(std::string_view operand) {
  std::size_t k = 0;
  while (k < operand.size() && IsWordCharacter(operand[k])) ++k;
  return vb::UCase(operand.substr(0, k));
}

bool IsWorkingRegister(std::string_view destination) {
  const std::string d = vb::UCase(TrimBlanks(destination));
  return d == "0" || d == "W" || d == ".0" || d == "0X0" || d == "0X00";
}

}  // namespace

bool IsFlowInstruction(std::string_view token) { return PartOfWords(kFlowWords, token); }

bool IsFileRegisterInstruction(std::string_view deviceName, std::string_view mnemonic) {
  if (IsQor18Device(deviceName)) {
    const std::string upper = vb::UCase(mnemonic);
    if (upper == "RRF" || upper == "RLF") return false;
  }
  return PartOfWords(kFileRegisterWords, mnemonic);
}

int16_t BankSelectCost(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  FindRegisterSymbol(lookup, name);
  DeviceRecords& device = c.model.device;
  const FoundRegister found = device.FoundRegister;
  int16_t& tracked = c.records.TrackedBank;
  if (found.Bank == tracked) return 0;
  if (!RegisterMap::InRange(found.Bank, found.Address)) return 0;
  if (IsQor18Device(c.model.DeviceName)) {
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
  auto it = known_.find(name);
  if (it == known_.end()) {
    std::optional<Place> place;
    if (FindRegisterSymbol(lookup_, name)) {
      const FoundRegister& found = c_.model.device.FoundRegister;
      place = Place{found.Bank, found.Address};
    }
    it = known_.emplace(name, place).first;
  }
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
  return places.NeedsBankSwitch(pa->Bank, holderB) && places.NeedsBankSwitch(pb->Bank, holderA);
}

int StatusBankBit(std::string_view bitOperand) {
  const std::string u = vb::UCase(TrimBlanks(bitOperand));
  int bit = -1;
  if (auto it = StatusBits().find(u); it != StatusBits().end()) {
    bit = it->second;
  } else if (u.size() == 1 && u[0] >= '0' && u[0] <= '7') {
    bit = u[0] - '0';
  } else {
    return -2;
  }
  return bit == 5 || bit == 6 ? bit - 5 : -1;
}

bool ChangesDataBank(std::string_view deviceName, std::string_view mnemonic, std::string_view first,
                     std::string_view second) {
  const std::string m = vb::UCase(TrimBlanks(mnemonic));
  if (m == "BANKSEL" || m == "MOVLB") return true;
  const bool qor18 = IsQor18Device(deviceName);
  const std::string bankRegister = qor18 ? "BSR" : "STATUS";
  if (m == "MOVFF") return RegisterNameOf(TrimBlanks(second)) == bankRegister;
  if (RegisterNameOf(TrimBlanks(first)) != bankRegister) return false;
  if (WholeRegisterWrites().count(m) != 0) return true;
  if (DestinationWords().count(m) != 0) return !IsWorkingRegister(second);
  if (m == "BSF" || m == "BCF" || m == "BTG") return qor18 || StatusBankBit(second) != -1;
  return false;
}

bool FromAsmStatement(Compiler& c, std::size_t programLine) {
  const long basicLine = c.asmOrigins.At(programLine);
  if (basicLine < 0) return false;
  const std::string line = vb::UCase(vb::Trim(c.EditorLine(basicLine)));
  return line.rfind("ASM", 0) == 0 && (line.size() == 3 || line[3] == ' ' || line[3] == '\t');
}

}  // namespace veldrano::compiler
