/*
 * Puts together the text of the table read macros from fixed pieces, chosen by device. On the
 * 18-series Get@Tab and Get@Db share one pointer read, set between a head and a tail of their own.
 * Other devices get a Get@Tab that calls into the table with the low address in W, and the lines
 * for PCLATH where the chip has that register.
 */
#include "veldrano/compiler/expr/table_read_macro.h"

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {
namespace {

using Lines = std::vector<const char*>;

const Lines kLocals18 = {
    "        Local   Table",
    "        Local   OffSet",
    "        Local   File",
};

// The table pointer at Table + W + OffSet, the byte read into W.
const Lines kPointerRead18 = {
    "        movlw   UPPER(Table)",
    "        movwf   TBLPTRU",
    "        movlw   HIGH(Table)",
    "        movwf   TBLPTRH",
    "        movlw   LOW(Table)",
    "        ADDWF   OffSet, 0",
    "        movwf   TBLPTRL",
    "        BTFSC   Status, c",
    "        incf    TBLPTRH, 1",
    "        BTFSC   Status, c",
    "        incf    TBLPTRU, 1",
    "        TBLRD*",
};

// Get@Tab counts its entries from 1 and two bytes to an entry: the offset
// is doubled less one for the read and put back after it.
const Lines kGetTab18Head = {
    "Get@Tab MACRO   Table,OffSet",
    "        BANKSEL OffSet",
    "        decf    OffSet, 1",
    "        rlncf   OffSet, 1",
};
// Undoes the head's steps: entry 3 becomes 2, then 4 for the read, and goes back to 2 and 3. The
// rotates leave out the carry, so no bit is lost on the way.
const Lines kGetTab18Tail = {
    "        rrncf   OffSet, 1",
    "        incf    OffSet, 1",
    "        MOVF    TABLAT, 0",
    "        ENDM",
};

// The offset is used as it stands, in bytes from 0, so the tail has nothing to put back.
const Lines kGetDb18Head = {
    "Get@Db  MACRO   Table,OffSet",
    "        BANKSEL OffSet",
};
const Lines kGetDb18Tail = {
    "        MOVF    TABLAT, 0",
    "        ENDM",
};

const Lines kLocals16 = {
    "        Local   Table",
    "        Local   OffSet",
};
const char* const kGetTab16Head = "Get@Tab MACRO   Table,OffSet";
const Lines kGetTab16HighByte = {
    "        MOVLW   HIGH Table",
    "        MOVWF   PCLATH",
};
const Lines kGetTab16Add = {
    "        MOVLW   LOW Table",
    "        BANKSEL OffSet",
    "        ADDWF   OffSet,0",
};
// Tests the carry of the add just before it: a low byte of 0xF0 and an offset of 0x20 give 0x10 in
// W, and PCLATH must go up by one.
const Lines kGetTab16Carry = {
    "        BTFSC   STATUS,C",
    "        INCF    PCLATH,1",
};
const Lines kGetTab16Tail = {
    "        Call    Table",
    "        ENDM",
};

// Looks the register up by name instead of judging by family; without it the PCLATH lines would
// name an unknown symbol.
bool HasPclath(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbol(lookup, "PCLATH");
}

}  // namespace

std::vector<std::string> TableReadMacros(Compiler& c) {
  std::vector<std::string> lines;
  const auto add = [&](const Lines& part) { lines.insert(lines.end(), part.begin(), part.end()); };
  if (IsQor18Device(c.model.DeviceName)) {
    add(kLocals18);
    for (const Lines* part : {&kGetTab18Head, &kPointerRead18, &kGetTab18Tail}) add(*part);
    if (c.model.UsbSettings.Enabled)
      for (const Lines* part : {&kGetDb18Head, &kPointerRead18, &kGetDb18Tail}) add(*part);
    return lines;
  }
  add(kLocals16);
  lines.emplace_back(kGetTab16Head);
  // The high byte comes before the add because its MOVLW overwrites W, which must hold the sum at
  // the call. The carry lines leave W alone.
  if (HasPclath(c)) add(kGetTab16HighByte);
  add(kGetTab16Add);
  if (HasPclath(c)) add(kGetTab16Carry);
  add(kGetTab16Tail);
  return lines;
}

}  // namespace veldrano::compiler
