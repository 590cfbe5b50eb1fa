// DISPLAYEX and DISPLAYBCD: each byte goes through WREG_Display to the shared
// driver routines, written once per build behind a jump that skips them.
#include "veldrano/compiler/statements/seven_segment_display.h"

#include <cmath>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/statements/decimal_conversion.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kFrameDigits = 4;
constexpr int kCycleDelayLimit = 5;  // longer half periods call LABEL_DELAYDISP

struct DisplayPins {
  std::string enable, data, clock;
};

// Exactly `cycles` (1 to 5) instruction cycles; "goto $+1" spends two in one
// instruction unless a page selection would come in front of it.
void EmitCycleDelay(Compiler& c, int32_t cycles) {
  if (cycles < 1 || cycles > kCycleDelayLimit) return;
  c.out.Line("        clrwdt");
  int32_t left = cycles - 1;
  if (c.model.device.PageSelectInstructions == 0) {
    if (left % 2 == 1) c.out.Line("        nop");
    for (int32_t i = 0; i < left / 2; ++i) c.out.Line("        goto    $+1");
  } else {
    for (int32_t i = 0; i < left; ++i) c.out.Line("        nop");
  }
}

void EmitHalfPeriod(Compiler& c, int32_t h) {
  if (h <= kCycleDelayLimit)
    EmitCycleDelay(c, h);
  else
    c.out.Line("        call    LABEL_DELAYDISP");
}

void EmitClockPulse(Compiler& c, const DisplayPins& pins, int32_t h) {
  c.out.Line("        bsf     " + pins.clock);
  EmitHalfPeriod(c, h);
  c.out.Line("        bcf     " + pins.clock);
  EmitHalfPeriod(c, h);
}

// Data enable low and the start bit.
void EmitStartPulse(Compiler& c, const DisplayPins& pins, int32_t h) {
  c.out.Line("        bcf     " + pins.enable);
  c.out.Line("        bsf     " + pins.data);
  EmitClockPulse(c, pins, h);
}

// Disp0/DispBCD0 start a frame, Disp1 sends a byte as two hexadecimal digits,
// DispBCD1 as one digit's segments, DispBCD2 the eight bits of W (bit 7
// first), DISPLoop3 the three closing bits.
void EmitDriverRoutines(Compiler& c, const DisplayPins& pins, int32_t h) {
  int32_t& skip = c.records.SkipLabelNumber;
  skip = c.records.LabelCounter;
  c.out.Line("        goto    LABEL_" + std::to_string(skip));
  c.out.Line("LABEL_Disp0");
  EmitStartPulse(c, pins, h);
  c.out.Line("LABEL_Disp1");
  c.out.Line("        swapf   WREG_Display,0");
  c.out.Line("        call    LABEL_Disp2");
  c.out.Line("        movf    WREG_Display,0");
  c.out.Line("        call    LABEL_Disp2");
  c.out.Line("        return");
  c.out.Line("LABEL_DispBCD0");
  EmitStartPulse(c, pins, h);
  c.out.Line("LABEL_DispBCD1");
  c.out.Line("        movf    WREG_Display,0");
  c.out.Line("        call    LABEL_DispBCD2");
  c.out.Line("        return");
  WriteSegmentTableOnce(c);
  c.out.Line("LABEL_Disp2");
  c.out.Line("        andlw   0x0F");
  c.out.Line("        movwf   WREG4");
  c.out.Line("        incf    WREG4,1");
  c.out.Line("        Get@Tab LABEL_decdisp,WREG4");
  c.out.Line("        nop");
  c.out.Line("LABEL_DispBCD2");
  c.out.Line("        movwf   WREG3");
  c.out.Line("        bcf     " + pins.clock);
  c.out.Line("        movlw   .8");
  c.out.Line("        movwf   WREG4");
  c.out.Line("LABEL_DISPLoop");
  c.out.Line("        clrwdt");
  c.out.Line("        rlf     WREG3,1");
  c.out.Line("        btfsc   STATUS,0");
  c.out.Line("        bsf     " + pins.data);
  c.out.Line("        btfss   STATUS,0");
  c.out.Line("        bcf     " + pins.data);
  EmitClockPulse(c, pins, h);
  c.out.Line("        decfsz  WREG4,1");
  c.out.Line("        GOTO    LABEL_DISPLoop");
  c.out.Line("        return");
  ++c.records.LabelCounter;
  if (h > kCycleDelayLimit) {
    c.out.Line("LABEL_DELAYDISP");
    EmitDelay(c, SureDelay(c, h), true);  // DisplayRefusal refused a half period no loop counts
  }
  c.out.Line("LABEL_DISPLoop3");
  c.out.Line("        movlw   .3");
  c.out.Line("        movwf   WREG4");
  c.out.Line("        bsf     " + pins.data);
  c.out.Line("LABEL_DISPLoop4");
  EmitClockPulse(c, pins, h);
  c.out.Line("        decfsz  WREG4,1");
  c.out.Line("        GOTO    LABEL_DISPLoop4");
  c.out.Line("        return");
  c.out.Line("LABEL_" + std::to_string(skip));
}

// The load lines of a literal's bytes, in the order they are sent: the high
// byte only when it is not zero.
std::vector<std::string> ValueLoads(int64_t value) {
  const int64_t high = (value >> 8) & 0xFF;
  const std::string low = "        movlw   " + AsmNumber(value & 0xFF, AsmForm::TableHex);
  if (high == 0) return {low};
  return {"        movlw   " + AsmNumber(high, AsmForm::TableHex), low};
}

// The load lines of a group: a text's characters, a literal's bytes, a
// variable's bytes; nullopt for a text without its closing quote or with no
// character.
std::optional<std::vector<std::string>> GroupLoads(Compiler& c, const OperandValue& group) {
  if (group.IsText()) {
    if (!group.accepted || group.text.empty()) return std::nullopt;
    std::vector<std::string> loads;
    for (char ch : group.text) loads.push_back("        movlw   " + AsmCharacter(ch));
    return loads;
  }
  if (group.IsNumber()) return ValueLoads(*group.number);
  const std::string& item = group.name;
  SymbolLookupContext lookup = c.Lookup();
  if (IsWordVariable(lookup, item)) return std::vector<std::string>{"        movf    " + item + "+1,0", "        movf    " + item + ",0"};
  return std::vector<std::string>{"        movf    " + item + ",0"};
}

}  // namespace

std::optional<int32_t> DisplayHalfPeriod(double clockHz, double oscillatorHz) {
  if (!(clockHz > 0) || !(oscillatorHz > 0)) return std::nullopt;
  const std::optional<int32_t> h = vb::CLng(oscillatorHz / (8 * clockHz));
  if (!h) return std::nullopt;
  return *h == 0 ? 1 : *h;
}

std::optional<std::string> DisplayRefusal(Compiler& c, const DisplayStatement& statement) {
  const bool hex = statement.form == DisplayForm::Hex;
  const ProjectModel& m = c.model;
  const std::string keyword = hex ? "DISPLAYEX" : "DISPLAYBCD";
  const std::optional<int32_t> h =
      DisplayHalfPeriod(SettingNumber(m.DisplaySettings.TEXT5), SettingNumber(m.OscillatorHz));
  if (!h) return keyword + LoadText(19);
  // A half period past the cycle fillers is a delay routine's.
  if (*h > kCycleDelayLimit && !DelayFits(c, *h)) return keyword + LoadText(35);
  std::size_t bytes = 0;
  for (const OperandValue& group : statement.groups) {
    if (group.name.empty()) break;
    const std::optional<std::vector<std::string>> loads = GroupLoads(c, group);
    if (!loads) return group.name + LoadText(8);
    bytes += loads->size();
  }
  // DISPLAYEX sends two bytes per frame, DISPLAYBCD four.
  if (bytes > (hex ? 2u : 4u)) return LoadText(89);
  return std::nullopt;
}

void EmitDisplayStatement(Compiler& c, const DisplayStatement& statement) {
  if (const std::optional<std::string> refused = DisplayRefusal(c, statement)) return AddErrorOrDefect(c, *refused);
  const ProjectModel& m = c.model;
  const int32_t h = *DisplayHalfPeriod(SettingNumber(m.DisplaySettings.TEXT5), SettingNumber(m.OscillatorHz));
  const DisplayPins pins{m.DisplaySettings.COB6[0], m.DisplaySettings.COB6[1], m.DisplaySettings.COB6[2]};
  const bool hex = statement.form == DisplayForm::Hex;
  int budget = kFrameDigits;

  for (const OperandValue& group : statement.groups) {
    if (group.name.empty()) break;
    const std::vector<std::string> loads = *GroupLoads(c, group);
    bool& routines = c.records.LibraryEmittedFlags[kDisplayRoutinesFlag];
    if (!routines) {
      routines = true;
      EmitDriverRoutines(c, pins, h);
    }
    for (const std::string& load : loads) {
      c.out.Line(load);
      c.out.Line("        movwf   WREG_Display");
      --budget;
      const bool first = budget == kFrameDigits - 1;
      c.out.Line(std::string("        call    LABEL_") + (hex ? "Disp" : "DispBCD") + (first ? "0" : "1"));
    }
  }

  if (statement.fillUp) {
    if (hex && budget == kFrameDigits - 1) {
      c.out.Line("        clrf    WREG_Display");
      c.out.Line("        call    LABEL_Disp1");
    } else if (!hex && budget >= 1 && budget <= kFrameDigits - 1) {
      c.out.Line("        clrf    WREG_Display");
      for (int i = 0; i < budget; ++i) c.out.Line("        call    LABEL_DispBCD1");
    }
  }
  c.out.Line("        call    LABEL_DISPLoop3");
}

namespace {

}  // namespace

DisplayStatement DisplayStatementRead(Compiler& c, DisplayForm form) {
  DisplayStatement statement;
  statement.form = form;
  for (const OperandValue* item : c.operands.From(1)) statement.groups.push_back(*item);
  return statement;
}

void EmitDisplayHex(Compiler& c) { EmitDisplayStatement(c, DisplayStatementRead(c, DisplayForm::Hex)); }

void EmitDisplaySegments(Compiler& c) { EmitDisplayStatement(c, DisplayStatementRead(c, DisplayForm::Segments)); }

}  // namespace veldrano::compiler
