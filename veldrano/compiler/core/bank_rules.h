#pragma once
// The bank rules of the bank-select pass and of the skeleton's cycle count.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "veldrano/compiler/core/written_program.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

struct Compiler;

// Whether a mnemonic (a whole word, case-blind) is a jump, a call or a
// return: the line after it is not reached from it with the bank it leaves.
bool IsFlowInstruction(std::string_view mnemonic);

// Mnemonics of the device's core whose first operand is a file register
// reached through the bank bits; on 18-series devices also RLF and RRF,
// the program head's macros over RLCF and RRCF.
bool IsFileRegisterInstruction(std::string_view deviceName, std::string_view mnemonic);

// Whether an instruction may change the data bank that register accesses
// use: BANKSEL, and any write of STATUS's bank bits on the 14-bit core
// or of BSR on the 18-series, by name or by address (a whole-register write,
// a write with the file as destination, a bit set or clear of a bank bit or
// of a bit not read; MOVLB writes BSR). The operands as written, split at their commas.
bool ChangesDataBank(std::string_view deviceName, std::string_view mnemonic, const std::vector<std::string>& operands);

// Whether line `programLine` of the generated program (as it stands before
// the running pass stores its lines) came from an ASM statement: the user's
// own line.
bool FromAsmStatement(Compiler& c, std::size_t programLine);
// A reader's layout of the generated program with the user's own lines in
// it: below an INCLUDE of theirs, a word of theirs that may be a macro of
// the file is not known.
AssemblerLayout UserLinesLayout(Compiler& c);

// The bank instructions that selecting the register's bank costs in the
// skeleton's cycle count; reads and updates TrackedBank.
int16_t BankSelectCost(Compiler& c, const std::string& name);

// Whether neither bit's register can be reached from the other's bank, so
// that an instruction on one cannot follow a skip on the other without a bank
// change between them. False when either name is not a bit of a known
// register, or the device has no banks to select.
bool BitsInSeparateBanks(Compiler& c, const std::string& a, const std::string& b);

// FindRegisterSymbol over one pass: the symbol tables do not change while a
// pass runs, so each name is looked up once.
class RegisterPlaces {
 public:
  struct Place {
    int16_t bank = 0;
    int16_t address = 0;
  };
  explicit RegisterPlaces(Compiler& c);
  std::optional<Place> Find(const std::string& name);
  // Whether the register cannot be reached from `bank` (true for unknown names).
  bool NeedsBankSwitch(int bank, const std::string& name);
  // An 18-series access-RAM register: reached without BSR from every bank.
  bool InAccessRam(const std::string& name);
  // A register that every bank reaches: the 14-bit core's registers that
  // each bank mirrors (INTCON, STATUS, FSR, PCLATH, shared RAM), the 18
  // series' access bank (its RAM and special registers). False for unknown names.
  bool ReachedFromEveryBank(const std::string& name);

 private:
  Compiler& c_;
  SymbolLookupContext lookup_;
  std::unordered_map<std::string, std::optional<Place>> known_;
};

}  // namespace veldrano::compiler
