/*
 * Writes the RAM layout of the program as assembler text. WriteRegisterDefinitions walks the
 * register map bank by bank and opens a new CBLOCK after each gap, so that the assembler's
 * counting inside a block agrees with the addresses in the map. WriteBitAliases turns BIT
 * variables into defines of register and bit, then adds the fixed register aliases that the device
 * calls for. Both read the device records and write through c.out.
 */
#include "veldrano/compiler/skeleton/register_definitions.h"

#include <algorithm>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {
namespace {

bool IsNamed(const std::string& name) { return !name.empty() && name != "NON"; }

bool IsListed(const RegisterMapCell& cell) { return IsNamed(cell.RegisterName) && !cell.BitDefined; }

// ArrayLength is the highest index, not the count: a WORD array up to index 3 takes (3 + 1) * 2 =
// 8 bytes. A LONG takes three bytes per element.
int32_t ByteCount(const RegisterMapCell& cell) {
  const int32_t elements = int32_t{cell.ArrayLength} + 1;
  if (cell.IsWord) return elements * 2;
  if (cell.IsLong) return elements * 3;
  return elements;
}

std::string BlockLine(int32_t address) { return " CBLOCK        " + AsmNumber(address, AsmForm::TableHex); }

}  // namespace

void WriteRegisterDefinitions(Compiler& c) {
  const DeviceRecords& d = c.model.device;
  // The smaller of the two limits keeps the walk inside the map when the device record gives a
  // larger top.
  const int top = std::min<int>(d.BankTopAddress, kOffsetLimit - 1);
  const int32_t bankSize = int32_t{d.BankTopAddress} + 1;
  for (int b = 0; b <= d.BankCount && b < kBankLimit; ++b) {
    const BankRange& range = d.BankTable[static_cast<std::size_t>(b)];
    if (range.First == range.Last) continue;
    // Opened even when no variable sits at the first offset; the walk then closes it empty and
    // opens another at the variable.
    c.out.Line(BlockLine(b * bankSize + range.First));
    int a = std::max<int>(range.First, 0);
    while (a <= top) {
      const RegisterMapCell& cell = d.RegisterMap(b, a, 0);
      if (IsListed(cell)) {
        const int32_t count = ByteCount(cell);
        c.out.Line(cell.RegisterName + ":" + AsmNumber(count, AsmForm::Decimal) + "\t\t; " + AsmNumber(cell.Address, AsmForm::Digits));
        // At least one step: an ArrayLength of -1 gives a count of 0, and the loop would stay on
        // the same cell for good.
        a += std::max<int32_t>(count, 1);
        continue;
      }
      int n = a + 1;
      while (n <= top && !IsListed(d.RegisterMap(b, n, 0))) ++n;
      // The block that is still open here gets its ENDC after the loop.
      if (n > top) break;  // no further variable in this bank
      c.out.Line(" ENDC");
      c.out.Line(BlockLine(b * bankSize + n));
      a = n;
    }
    c.out.Line(" ENDC");
  }
}

void WriteBitAliases(Compiler& c) {
  const DeviceRecords& d = c.model.device;
  const int top = std::min<int>(d.BankTopAddress, kOffsetLimit - 1);
  for (int b = 0; b <= d.BankCount && b < kBankLimit; ++b) {
    for (int a = 0; a <= top; ++a) {
      const RegisterMapCell& byte = d.RegisterMap(b, a, 0);
      if (!byte.HoldsBitVariables) continue;
      for (int i = 0; i < kBitLimit; ++i) {
        const RegisterMapCell& bit = d.RegisterMap(b, a, i);
        if (!IsNamed(bit.BitName) || bit.BitDefined) continue;
        // Pin aliases name the same register and bit as the variable and come before its own name.
        for (const std::string& alias : bit.PinAliases)
          c.out.Line("#Define    " + alias + "    " + byte.RegisterName + "," + std::to_string(i));
        c.out.Line("#Define    " + bit.BitName + "    " + byte.RegisterName + "," + std::to_string(i));
      }
    }
  }

  const std::string family = c.model.DeviceName.substr(0, 2);
  if (family == "10" || family == "12") {
    c.out.Line("#Define TRISB   TRISIO");
    c.out.Line("#Define TRISO   TRISIO");
  }
  SymbolLookupContext lookup = c.Lookup();
  if (FindRegisterSymbol(lookup, "CM1CON0")) {
    c.out.Line("#Define CM1CON0    CMCON0");
    c.out.Line("#Define CM1CON1    CMCON1");
  }
}

}  // namespace veldrano::compiler
