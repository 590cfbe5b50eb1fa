// The macro library of the program head: table reads, the 18-series rotate
// mnemonics, decimal digit extraction and the serial-EEPROM instructions.
#include <string>
#include <vector>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/table_read_macro.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"

namespace veldrano::compiler {
namespace {

using Lines = std::vector<const char*>;

// Code written with the midrange names RLF and RRF assembles on the 18-series through these
// wrappers, whose rotates through carry are RLCF and RRCF. Each expansion is two instructions
// long, so a skip instruction placed just before one jumps over the rotate only and the nop still
// runs.
const Lines kRotates18 = {
    "RLF     MACRO   OffSet,File",
    "        RLCF    OffSet,File",
    "        nop",
    "        ENDM",
    "RRF     MACRO   OffSet,File",
    "        RRCF    OffSet,File",
    "        nop",
    "        ENDM",
};

// A jump to Table + OffSet:OffSet1 whose retlw returns the byte. The
// 18-series counts program memory in bytes, two to an entry: its form jumps
// to Table + 2 * OffSet:OffSet1.
const Lines kGtChar = {
    "        Local   OffSet1",
    "Gt@char MACRO   Table,OffSet,OffSet1",
    "        BANKSEL HIGH OffSet",
    "        movlw   HIGH Table",
    "        addwf   OffSet,0",
    "        movwf   PCLATH",
    "        BANKSEL OffSet1",
    "        movf    OffSet1,0",
    "        addlw   LOW Table",
    "        btfsc   Status, c",
    "        incf    PCLATH,1",
    "        movwf   PCL",
    "        ENDM",
};
// Doubling the low byte and adding LOW Table can each carry, and each carry is tested right after
// its addition because the next addlw overwrites the flag. For OffSet:OffSet1 = 0x01:0x90 the high
// part is 2 + HIGH Table; 0x90 + 0x90 = 0x120 leaves 0x20 in W and raises PCLATH by one. The write
// to PCL stays last: it is the jump, and it takes up PCLATH and PCLATU.
const Lines kGtChar18 = {
    "        Local   OffSet1",
    "Gt@char MACRO   Table,OffSet,OffSet1",
    "        BANKSEL OffSet",
    "        movf    OffSet,0",
    "        addwf   OffSet,0",
    "        addlw   HIGH Table",
    "        movwf   PCLATH",
    "        movlw   UPPER(Table)",
    "        movwf   PCLATU",
    "        BANKSEL OffSet1",
    "        movf    OffSet1,0",
    "        addwf   OffSet1,0",
    "        btfsc   Status, c",
    "        incf    PCLATH,1",
    "        addlw   LOW Table",
    "        btfsc   Status, c",
    "        incf    PCLATH,1",
    "        movwf   PCL",
    "        ENDM",
};

// Written once ahead of the Mov@ macros, and for devices outside the 18-series only.
const Lines kDecimalLocals16 = {
    "        LOCAL   OffSet1",
    "        LOCAL   OffSet2",
};
// A head without its ENDM: kDecimalTail must follow to close the macro. Table is used here as a
// number, stored low byte first: 100000 = 0x0186A0 puts 0xA0, 0x86 and 0x01 into OffSet, OffSet+1
// and OffSet+2. One BANKSEL serves all three writes, so the three bytes must lie in the same bank.
const Lines kMovLHU = {
    "Mov@LHU macro   Table,OffSet,OffSet1,OffSet2",
    "        movlw   low Table",
    "        BANKSEL OffSet",
    "        movwf   OffSet",
    "        movlw   high Table",
    "        movwf   OffSet+1",
    "        movlw   upper Table",
    "        movwf   OffSet+2",
};
// The two-byte head, also left open for kDecimalTail: 10000 = 0x2710 stores 0x10, then 0x27.
const Lines kMovLH = {
    "Mov@LH  macro   Table,OffSet,OffSet1,OffSet2",
    "        movlw   low Table",
    "        BANKSEL OffSet",
    "        movwf   OffSet",
    "        movlw   high Table",
    "        movwf   OffSet+1",
};
// The one-byte head, for values up to 255; it too relies on kDecimalTail for its ENDM.
const Lines kMovL = {
    "Mov@L   macro   Table,OffSet,OffSet1,OffSet2",
    "        movlw   low Table",
    "        BANKSEL OffSet",
    "        movwf   OffSet",
};
// The loop shared by the three heads. As long as LABEL_DecAsc comes back with carry (STATUS bit 0)
// set, OffSet1 is counted up and the call repeated; a clear carry leaves the loop. Three returns
// with carry raise OffSet1 by 3. Nothing here clears OffSet1, so its start value is the caller's
// business. #v(OffSet2) puts the value of OffSet2 into the label names, so each expansion needs a
// value of its own or the labels clash.
const Lines kDecimalTail = {
    "Label#v(OffSet2)",
    "        Call    LABEL_DecAsc",
    "        Btfss   Status,0",
    "        GOTO    Label_F#v(OffSet2)",
    "        BANKSEL OffSet1",
    "        INCF    OffSet1,1",
    "        GOTO    Label#v(OffSet2)",
    "Label_F#v(OffSet2)",
    "        ENDM",
};

const Lines kSpiLocals = {
    "        Local   Port",
    "        Local   CS",
};
// BC@F and BS@F select the bank at every use, so a macro can switch between the chip select's port
// and the register of CKP without tracking the bank. Only the bank form calls these helpers; the
// plain form is written without them and must not name them.
const Lines kSpiBankHelpers = {
    "CAL@L   MACRO   OffSet",
    "        CALL    OffSet",
    "        ENDM",
    "BC@F    MACRO   Port,CS",
    "        BANKSEL Port",
    "        BCF     Port,CS",
    "        ENDM",
    "BS@F    MACRO   Port,CS",
    "        BANKSEL Port",
    "        BSF     Port,CS",
    "        ENDM",
};

// One line of a serial-EEPROM macro.
enum class SpiItem {
  Text,        // the text as given
  LoadWren,    // W := the write-enable code
  LoadRdsr,    // W := the read-status code
  LoadWrsr,    // W := the write-status code
  LoadFixed,   // W := the line's value
  FindCkp,     // look CKP up (bank form); writes nothing
  CkpClear,
  CkpSet,      // back to the configured idle level of the clock
};
// `text` counts for Text items and `value` for LoadFixed items only; the defaults let the other
// entries name just their kind.
struct SpiLine {
  SpiItem item;
  const char* text = "";
  int64_t value = 0;  // LoadFixed
};
using SpiLines = std::vector<SpiLine>;

// In this table a FindCkp has to stand before the CkpClear and CkpSet of the same macro, since
// these reuse the operand it found. WREN and WRSR clear CKP before the chip select rises and put
// it back afterwards. Each of the other three macros sends a second byte after its code: 0xFF in
// RDSR, 0x00 in WRSR and BUSY.
const SpiLines kSpiBankForm = {
    {SpiItem::Text, "SPI@WREN    MACRO   Port,CS"},
    {SpiItem::Text, "        BC@F    Port,CS"},
    {SpiItem::Text, "        nop"},
    {SpiItem::LoadWren},
    {SpiItem::Text, "        CAL@L   LABEL_SPI_TRASM"},
    {SpiItem::FindCkp},
    {SpiItem::CkpClear},
    {SpiItem::Text, "        nop"},
    {SpiItem::Text, "        BS@F    Port,CS"},
    {SpiItem::Text, "        nop"},
    {SpiItem::CkpSet},
    {SpiItem::Text, "        nop"},
    {SpiItem::Text, "        ENDM"},

    {SpiItem::Text, "SPI@RDSR    MACRO   Port,CS"},
    {SpiItem::LoadRdsr},
    {SpiItem::Text, "        CAL@L   LABEL_SPI_TRASM"},
    {SpiItem::LoadFixed, "", 0xFF},
    {SpiItem::Text, "        CAL@L   LABEL_SPI_TRASM"},
    {SpiItem::Text, "        BS@F    Port,CS"},
    {SpiItem::Text, "        nop"},
    {SpiItem::Text, "        ENDM"},

    {SpiItem::Text, "SPI@WRSR    MACRO   Port,CS"},
    {SpiItem::Text, "        BC@F    Port,CS"},
    {SpiItem::Text, "        nop"},
    {SpiItem::LoadWrsr},
    {SpiItem::Text, "        CAL@L   LABEL_SPI_TRASM"},
    {SpiItem::LoadFixed, "", 0x00},
    {SpiItem::Text, "        CAL@L   LABEL_SPI_TRASM"},
    {SpiItem::FindCkp},
    {SpiItem::CkpClear},
    {SpiItem::Text, "        nop"},
    {SpiItem::Text, "        BS@F    Port,CS"},
    {SpiItem::Text, "        nop"},
    {SpiItem::CkpSet},
    {SpiItem::Text, "        nop"},
    {SpiItem::Text, "        ENDM"},

    {SpiItem::Text, "SPI@BUSY    MACRO   Port,CS"},
    {SpiItem::Text, "        BC@F    Port,CS"},
    {SpiItem::Text, "        nop"},
    {SpiItem::LoadRdsr},
    {SpiItem::Text, "        CAL@L   LABEL_SPI_TRASM"},
    {SpiItem::LoadFixed, "", 0x00},
    {SpiItem::Text, "        CAL@L   LABEL_SPI_TRASM"},
    {SpiItem::Text, "        BS@F    Port,CS"},
    {SpiItem::Text, "        nop"},
    {SpiItem::Text, "        ENDM"},
};

// The same four macros with direct bcf, bsf and CALL, and without the nops. No FindCkp is needed,
// as PlainCkpLine passes the bit's name to EmitBitOp. A change to the byte sequence of one form
// has to be repeated in the other.
const SpiLines kSpiPlainForm = {
    {SpiItem::Text, "SPI@WREN    MACRO   Port,CS"},
    {SpiItem::Text, "        bcf     Port,CS"},
    {SpiItem::LoadWren},
    {SpiItem::Text, "        CALL    LABEL_SPI_TRASM"},
    {SpiItem::CkpClear},
    {SpiItem::Text, "        bsf     Port,CS"},
    {SpiItem::CkpSet},
    {SpiItem::Text, "        ENDM"},

    {SpiItem::Text, "SPI@RDSR    MACRO   Port,CS"},
    {SpiItem::LoadRdsr},
    {SpiItem::Text, "        CALL    LABEL_SPI_TRASM"},
    {SpiItem::LoadFixed, "", 0xFF},
    {SpiItem::Text, "        CALL    LABEL_SPI_TRASM"},
    {SpiItem::Text, "        bsf     Port,CS"},
    {SpiItem::Text, "        ENDM"},

    {SpiItem::Text, "SPI@WRSR    MACRO   Port,CS"},
    {SpiItem::Text, "        bcf     Port,CS"},
    {SpiItem::LoadWrsr},
    {SpiItem::Text, "        CALL    LABEL_SPI_TRASM"},
    {SpiItem::LoadFixed, "", 0x00},
    {SpiItem::Text, "        CALL    LABEL_SPI_TRASM"},
    {SpiItem::CkpClear},
    {SpiItem::Text, "        bsf     Port,CS"},
    {SpiItem::CkpSet},
    {SpiItem::Text, "        ENDM"},

    {SpiItem::Text, "SPI@BUSY    MACRO   Port,CS"},
    {SpiItem::Text, "        bcf     Port,CS"},
    {SpiItem::LoadRdsr},
    {SpiItem::Text, "        CALL    LABEL_SPI_TRASM"},
    {SpiItem::LoadFixed, "", 0x00},
    {SpiItem::Text, "        CALL    LABEL_SPI_TRASM"},
    {SpiItem::Text, "        bsf     Port,CS"},
    {SpiItem::Text, "        ENDM"},
};

void Write(Compiler& c, const Lines& lines) {
  for (const char* line : lines) c.out.Line(line);
}

bool HasRegister(Compiler& c, const char* name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbol(lookup, name);
}


// The rotate wrappers come after the table reads, whose number and shape TableReadMacros chooses
// for the device.
void WriteTableReads(Compiler& c) {
  for (const std::string& line : TableReadMacros(c)) c.out.Line(line);
  if (IsQor18Device(c.model.DeviceName)) Write(c, kRotates18);
}

// The one-byte macro is written whatever the widths in use; the wider ones are added in front of
// it. The two flags are independent: long variables without word variables give Mov@LHU and Mov@L
// but no Mov@LH.
void WriteDecimalConversions(Compiler& c) {
  const FeatureUse& use = c.records.FeatureUse;
  if (!IsQor18Device(c.model.DeviceName)) Write(c, kDecimalLocals16);
  if (use.UsesLongVariables) {
    Write(c, kMovLHU);
    Write(c, kDecimalTail);
  }
  if (use.UsesWordVariables) {
    Write(c, kMovLH);
    Write(c, kDecimalTail);
  }
  Write(c, kMovL);
  Write(c, kDecimalTail);
}

// All conditions must hold together. Only the lowest bit of IC2Enable is looked at, so 1, 3 or -1
// switch the macros on, while 2 does not.
bool SerialEepromWanted(Compiler& c) {
  const SspSettings& ssp = c.model.SSp;
  // Devices name the control register either way: the 16F877A has SSPCON, the 18F452 SSPCON1. One
  // of them is enough.
  if (!HasRegister(c, "SSPCON") && !HasRegister(c, "SSPCON1")) return false;
  return ssp.IstructionEnable && ssp.SSPmode != 4 && ssp.SSPmode != 5 && (ssp.IC2Enable & 1) != 0;
}

// The code reaches W as a literal: 159 becomes "movlw 0X9F", and 0 still gives a movlw.
void LoadCode(Compiler& c, int code) { EmitLoadW(c, ConstantOperand(code), 0); }

// The CKP line of the plain form.
void PlainCkpLine(Compiler& c, bool set) { EmitBitOp(c, set ? BitOp::Set : BitOp::Clear, "ckp"); }

// Walks the table of the chosen form and turns each item into at most one line. The texts are
// fixed; the three instruction codes and the idle level of the clock come from the project's SSP
// settings.
void WriteSerialEeprom(Compiler& c) {
  const SspSettings& ssp = c.model.SSp;
  // One and the same flag picks the table, the helpers and the way CKP is written, so the three
  // cannot get out of step.
  const bool bankForm = c.model.device.BankSelectInstructions >= 1;
  Write(c, kSpiLocals);
  if (bankForm) Write(c, kSpiBankHelpers);
  // The place of CKP for the bank form's two lines after each look-up; empty
  // when the device has no such bit (no line is written then).
  std::string ckpOperand;
  for (const SpiLine& line : bankForm ? kSpiBankForm : kSpiPlainForm) {
    switch (line.item) {
      case SpiItem::Text: c.out.Line(line.text); break;
      case SpiItem::LoadWren: LoadCode(c, ssp.WREN); break;
      case SpiItem::LoadRdsr: LoadCode(c, ssp.RDSR); break;
      case SpiItem::LoadWrsr: LoadCode(c, ssp.WRSR); break;
      case SpiItem::LoadFixed: EmitLoadW(c, ConstantOperand(line.value), 0); break;
      case SpiItem::FindCkp: {
        SymbolLookupContext lookup = c.Lookup();
        // Emptied before the look-up, so that a failed one does not leave the operand of an
        // earlier macro in use.
        ckpOperand.clear();
        if (FindBitSymbol(lookup, "CKP", "")) {
          // The look-up reports its hit through the device's FoundRegister, hence the reading
          // straight after it. On the 16F877A this gives "SSPCON,4".
          const FoundRegister& at = c.model.device.FoundRegister;
          const std::string& reg = c.model.device.RegisterMap(at.Bank, at.Address, 0).RegisterName;
          ckpOperand = reg + "," + std::to_string(at.Bit);
        }
        break;
      }
      case SpiItem::CkpClear:
      case SpiItem::CkpSet: {
        // CkpSet can clear the bit too: it sets CKP for polarity 1 and clears it for 0. When the
        // settings give no polarity, 1 is assumed. CkpClear gives false in any case.
        const bool set = line.item == SpiItem::CkpSet && SpiClockPolarity(ssp).value_or(1) == 1;
        if (!bankForm) PlainCkpLine(c, set);
        else if (!ckpOperand.empty()) c.out.Line((set ? "        BS@F    " : "        BC@F    ") + ckpOperand);
        break;
      }
    }
  }
}

}  // namespace

// Writes the groups in a fixed order, each under its own condition. The feature flags are read at
// the time of the call, so whatever sets them has to run first.
void EmitMacroLibrary(Compiler& c) {
  WriteTableReads(c);
  // Both character jumps write PCLATH, so a device without that register gets neither, even with
  // GLcd enabled.
  if (HasRegister(c, "PCLATH") && c.model.GLcd.Enable)
    Write(c, IsQor18Device(c.model.DeviceName) ? kGtChar18 : kGtChar);
  const FeatureUse& use = c.records.FeatureUse;
  // Either decimal flag brings in the whole group; the widths are sorted out inside.
  if (use.DecAscUsed || use.DecBcdUsed) WriteDecimalConversions(c);
  if (SerialEepromWanted(c)) WriteSerialEeprom(c);
}

}  // namespace veldrano::compiler
