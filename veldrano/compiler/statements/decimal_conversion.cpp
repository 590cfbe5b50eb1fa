// DECASC and DECBCD: repeated subtraction of the powers of ten through the
// shared routine LABEL_DecAsc, one Mov@ macro step per digit.
#include "veldrano/compiler/statements/decimal_conversion.h"

#include <span>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/project/device/array_operand.h"

namespace veldrano::compiler {
namespace {

// The powers of ten of a long source; a narrower source takes the last ones.
constexpr int64_t kPowers[] = {10000000, 1000000, 100000, 10000, 1000, 100, 10};

int DigitCount(int sourceBytes) { return sourceBytes == 3 ? 8 : sourceBytes == 2 ? 5 : 3; }

// The Mov@ macro for a source of that width, padded to its operands.
std::string StepMacro(Compiler& c, int sourceBytes) {
  const FeatureUse& use = c.records.FeatureUse;
  if (sourceBytes == 3 || use.UsesLongVariables) return "        Mov@LHU ";
  if (sourceBytes == 2 || use.UsesWordVariables) return "        Mov@LH ";
  return "        Mov@L ";
}

// WREG1 := WREG1 - WREG3 over the work-register width; a negative result
// restores WREG1 from WREG2 and returns with the carry clear, any other
// commits it to WREG2 and returns with the carry set.
void EmitSubtractRoutine(Compiler& c) {
  const FeatureUse& use = c.records.FeatureUse;
  const bool wide = use.UsesWordVariables || use.UsesLongVariables;
  const bool longs = use.UsesLongVariables;
  const std::string skip = "LABEL_" + std::to_string(c.records.LabelCounter);
  const std::string commit = "LABEL_" + std::to_string(c.records.LabelCounter + 1);
  auto copy = [&](const char* from, const char* to, const char* suffix) {
    c.out.Line(std::string("        MOVF    ") + from + suffix + ",0");
    c.out.Line(std::string("        MOVWF   ") + to + suffix);
  };
  c.out.Line("        GoTo    " + skip);
  c.out.Line("LABEL_DecAsc");
  c.out.Line("        Movf    WREG3,0");
  c.out.Line("        Subwf   WREG1,1");
  // A borrow from the byte below subtracts one more; WREG3's byte 0xFF plus
  // one skips the subtraction and passes the borrow on.
  auto subtractWithBorrow = [&](const char* suffix) {
    c.out.Line(std::string("        Movf    WREG3") + suffix + ",0");
    c.out.Line("        Btfss   Status,0");
    c.out.Line(std::string("        Incfsz  WREG3") + suffix + ",0");
    c.out.Line(std::string("        Subwf   WREG1") + suffix + ",1");
  };
  if (wide) subtractWithBorrow("+1");
  if (longs) subtractWithBorrow("+2");
  c.out.Line("        BtfsC   Status,0");
  c.out.Line("        GoTo    " + commit);
  if (longs) copy("WREG2", "WREG1", "+2");
  if (wide) copy("WREG2", "WREG1", "+1");
  copy("WREG2", "WREG1", "");
  c.out.Line("        Return");
  c.out.Line(commit);
  if (longs) copy("WREG1", "WREG2", "+2");
  if (wide) copy("WREG1", "WREG2", "+1");
  copy("WREG1", "WREG2", "");
  c.out.Line("        Return");
  c.out.Line(skip);
  c.records.LabelCounter += 2;
}

}  // namespace

void WriteSegmentTableOnce(Compiler& c) {
  bool& written = c.records.LibraryEmittedFlags[kSegmentTableFlag];
  if (written) return;
  std::string table = "LABEL_decdisp";
  AddDataTable(c, table, "", false);
  written = true;
}

void EmitDecimalConversion(Compiler& c, const DecimalConversion& conversion) {
  const int sourceBytes = conversion.sourceBytes;
  const int count = DigitCount(sourceBytes);
  if (static_cast<int>(conversion.digits.size()) < count)
    throw StatementFailure("DECASC: " + std::to_string(count) + " digit variables needed");
  const std::span<const std::string> digits(conversion.digits.data(), static_cast<std::size_t>(count));
  const bool segments = conversion.form == DigitForm::Segments;

  if (segments) WriteSegmentTableOnce(c);
  bool& routine = c.records.LibraryEmittedFlags[kDecAscRoutineFlag];
  if (!routine) {
    routine = true;
    EmitSubtractRoutine(c);
  }
  c.out.Line("        CLRWDT");
  // The source is read before any digit is cleared: a digit may be the source.
  EmitMove(c, NamedOperand(c, "WREG2"), NamedOperand(c, conversion.source));
  EmitMove(c, NamedOperand(c, "WREG1"), NamedOperand(c, conversion.source));
  for (const std::string& digit : conversion.digits) EmitClear(c, digit);

  // One step per digit but the units, which is the remainder left in WREG1.
  const std::string macro = StepMacro(c, sourceBytes);
  const std::span<const int64_t> powers = std::span(kPowers).last(static_cast<std::size_t>(count - 1));
  const int32_t first = c.records.LabelCounter;
  for (std::size_t k = 0; k < powers.size(); ++k) {
    const std::string power = AsmNumber(powers[k], AsmForm::TableHex);
    const std::string serial = "," + AsmNumber(first + static_cast<int32_t>(k), AsmForm::Decimal);
    const std::string& digit = digits[k];
    if (IsArrayRef(digit)) {
      c.out.Line("        CLRF    WREG4");
      c.out.Line(macro + power + ", WREG3, WREG4" + serial);
      EmitMove(c, NamedOperand(c, digit), NamedOperand(c, "WREG4"), 0);
    } else {
      c.out.Line(macro + power + ", WREG3," + (powers[k] == 10 ? "" : " ") + digit + serial);
    }
  }
  c.out.Line("        MOVF    WREG1, 0");
  c.out.Line("        MOVWF   " + digits.back());

  // ASCII adds the code of "0"; segments add 1, the table offset of the digit.
  c.out.Line(segments ? "        MOVLW   .1" : "        MOVLW   .48");
  for (const std::string& digit : digits) c.out.Line("        ADDWF   " + digit + ",1");
  if (segments) {
    for (const std::string& digit : digits) {
      if (IsArrayRef(digit)) {
        EmitMove(c, NamedOperand(c, "WREG4"), NamedOperand(c, digit), 0);
        c.out.Line("        Get@Tab LABEL_decdisp,WREG4");
      } else {
        c.out.Line("        Get@Tab LABEL_decdisp," + digit);
      }
      c.out.Line("        nop");
      c.out.Line("        MOVWF   " + digit);
    }
  }
  c.records.LabelCounter += count - 1;
}

void EmitDecAsc(Compiler& c) {
  const DigitLine& line = c.checked.digits;
  EmitDecimalConversion(c, {line.segments ? DigitForm::Segments : DigitForm::Ascii, line.source, line.sourceBytes,
                            line.digits});
}

}  // namespace veldrano::compiler
