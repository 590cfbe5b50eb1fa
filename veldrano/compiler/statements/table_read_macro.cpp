/*
 * Builds the text of the Get@Tab macro for the compiled device. The 18-series gets one fixed list
 * that reads program memory through TBLPTR; other devices get a macro put together from pieces,
 * with the PCLATH pieces only where that register exists. TableReadBody cuts the first and last
 * line off the result, so each variant must begin with its MACRO line and end with ENDM.
 */
#include "veldrano/compiler/statements/table_read_macro.h"

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {
namespace {

using Lines = std::vector<const char*>;

// OffSet counts from 1 and entries lie two bytes apart: 3 becomes 2, then 4 is added to the
// table's address. INCF sets the carry on this core, so the second BTFSC sees the overflow of
// TBLPTRH. OffSet is restored before TABLAT goes to W.
const Lines kGetTab18 = {
    "Get@Tab MACRO   Table,OffSet",
    "        BANKSEL OffSet",
    "        decf    OffSet, 1",
    "        rlncf   OffSet, 1",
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
    "        rrncf   OffSet, 1",
    "        incf    OffSet, 1",
    "        MOVF    TABLAT, 0",
    "        ENDM",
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
// Must directly follow the ADDWF, whose carry it tests: LOW 0xF0 plus OffSet 0x20 crosses into the
// next 256-word page.
const Lines kGetTab16Carry = {
    "        BTFSC   STATUS,C",
    "        INCF    PCLATH,1",
};
const Lines kGetTab16Tail = {
    "        Call    Table",
    "        ENDM",
};

bool HasPclath(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbol(lookup, "PCLATH");
}

}  // namespace

std::vector<std::string> TableReadMacro(Compiler& c) {
  if (IsQor18Device(c.model.DeviceName)) return {kGetTab18.begin(), kGetTab18.end()};
  std::vector<std::string> lines = {kGetTab16Head};
  const auto add = [&](const Lines& part) { lines.insert(lines.end(), part.begin(), part.end()); };
  if (HasPclath(c)) add(kGetTab16HighByte);
  add(kGetTab16Add);
  if (HasPclath(c)) add(kGetTab16Carry);
  add(kGetTab16Tail);
  return lines;
}

std::vector<std::string> TableReadBody(Compiler& c) {
  const std::vector<std::string> macro = TableReadMacro(c);
  return std::vector<std::string>(macro.begin() + 1, macro.end() - 1);
}

}  // namespace veldrano::compiler
