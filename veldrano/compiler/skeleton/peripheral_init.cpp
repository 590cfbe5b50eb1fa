/*
 * Emits the start-up code that brings a device's peripherals into their project settings, one
 * section after another, as the tail of the main block. Register sections work in two stages:
 * settings are stored as bit values in the compiler's register state, then each register the
 * device has is loaded with its whole byte. The port direction bits are stored by a separate entry
 * point that the main block calls much earlier, and the loads here rely on it. Library sections
 * put their routines into the same instruction stream, so the 1-Wire, matrix, motor and RC5 parts
 * emit a goto around them. Interrupt control is loaded last, after the set-up it depends on.
 */
#include "veldrano/compiler/skeleton/peripheral_init.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/plans/setup_pages.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/glcd/glcd_wiring.h"
#include "veldrano/compiler/glcd_fonts/font_registry.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/statements/motor_full_step.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/peripherals/dot_matrix.h"
#include "veldrano/compiler/peripherals/one_wire.h"
#include "veldrano/compiler/peripherals/rc5.h"
#include "veldrano/compiler/plans/motor_step_plan.h"
#include "veldrano/compiler/plans/rc5_plan.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/skeleton/usart_setup.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {


char PortLetter(int p) { return static_cast<char>('A' + p); }
// Bit 0 is the lowest: BitOf(10, 1) and BitOf(10, 3) give 1, BitOf(10, 0) and BitOf(10, 2) give 0.
int BitOf(int value, int k) { return (value >> k) & 1; }

// "movlw .<byte>" and "movwf <name>" for a register just found.
void LoadFound(Compiler& c, const std::string& name) {
  // RegisterValue takes no name: it reads the register that the last successful lookup left in the
  // compiler state. Another lookup between HasRegister and this call could load a different
  // register's byte.
  c.out.Line(AsmInstruction("movlw", AsmNumber(RegisterValue(c), AsmForm::Decimal)));
  c.out.Line(AsmInstruction("movwf", name));
}

// Loads the register when the device has it; true when it has.
bool WriteRegister(Compiler& c, const std::string& name) {
  if (!HasRegister(c, name)) return false;
  LoadFound(c, name);
  return true;
}

// The first of two names of one bit that the device has := v.
void SetEither(Compiler& c, const char* first, const char* second, int v) {
  if (!SetBitValue(c, first, v)) SetBitValue(c, second, v);
}

void WriteVoltageReference(Compiler& c) {
  // The answer is kept because it also picks the register name at the end; the lookups in between
  // may move the found register, so WriteRegister looks it up afresh.
  const bool vrcon = HasRegister(c, "VRCON");
  if (!vrcon && !HasRegister(c, "CVRCON")) return;
  const VrefSettings& v = c.model.VrefSettings;
  struct Row {
    const char* name;
    const char* other;
    int value;
  };
  // SOURCE 1 is the supply; the source bit set takes the span from the reference pins.
  const int external = v.SOURCE == 0 ? 1 : 0;
  // Each row carries both spellings of one bit, and the second is tried only when the first is not
  // a bit of the register. INTER is spread over the four lowest rows: 10 sets VR1 and VR3 and
  // clears VR0 and VR2.
  const Row rows[] = {{"VR0", "CVR0", BitOf(v.INTER, 0)}, {"VR1", "CVR1", BitOf(v.INTER, 1)},
                      {"VR2", "CVR2", BitOf(v.INTER, 2)}, {"VR3", "CVR3", BitOf(v.INTER, 3)},
                      {"CVREF", "CVRSS", external},       {"VRR", "CVRR", v.STEP},
                      {"VROE", "CVROE", 0},               {"VREN", "CVREN", v.ENABLE}};
  // CVREF is also a pin's function: only the register's bits count.
  for (const Row& r : rows)
    if (!SetRegisterBitValue(c, r.name, r.value)) SetRegisterBitValue(c, r.other, r.value);
  // Loaded only after all rows are stored, so one movlw and movwf pair carries the complete byte,
  // enable bit included.
  WriteRegister(c, vrcon ? "VRCON" : "CVRCON");
}

void SetComparatorBits(Compiler& c) {
  const ComparatorSettings& s = c.model.ComparatorSettings;
  const ComparatorConfig& p10 = s.P10;
  const ComparatorConfig& c1 = s.p12[0];
  const ComparatorConfig& c2 = s.p12[1];
  // CONF is a three-bit mode number: 5 gives CM0 = 1, CM1 = 0, CM2 = 1.
  for (int k = 0; k < 3; ++k) SetBitValue(c, "CM" + std::to_string(k), BitOf(s.CONF, k));
  SetBitValue(c, "CIS", s.CIS);
  SetEither(c, "C1INV", "CINV", s.C1INV);
  SetBitValue(c, "C2INV", s.C2INV);
  // Gate is one higher than the bit it selects: 1 stores 0 in T1GSS, 2 stores 1, and 0 leaves the
  // bit as it was.
  const int gate = c.model.TimerSettings[1].Gate;
  if (gate > 0) SetBitValue(c, "T1GSS", gate - 1);
  SetBitValue(c, "C2SYNC", s.C2SYNC);
  struct Row {
    const char* name;
    int value;
  };
  const Row rows[] = {{"COUTEN", p10.Couten}, {"POL", p10.Pol},         {"CMPT0CS", p10.Cmpt0cs},
                      {"CMPON", p10.Cmpon},   {"CNREF", p10.Cnref},     {"CPREF", p10.Cpref},
                      {"CWU", p10.Cwu},       {"C1OUTEN", c1.Couten},   {"C2OUTEN", c2.Couten},
                      {"C1POL", c1.Pol},      {"C2POL", c2.Pol},        {"C1T0CS", c1.Cmpt0cs},
                      {"C2T0CS", c2.Cmpt0cs}, {"C1ON", c1.Cmpon},       {"C2ON", c2.Cmpon},
                      {"C1NREF", c1.Cnref},   {"C2NREF", c2.Cnref},     {"C1PREF", c1.Cpref},
                      {"C2PREF1", c2.Cpref},  {"C1WU", c1.Cwu},         {"C2WU", c2.Cwu},
                      {"C2PREF2", c2.Cpref2}};
  for (const Row& r : rows) SetBitValue(c, r.name, r.value);
}

void WriteComparators(Compiler& c) {
  // The single | makes all four lookups run, in no fixed order, so nothing below may rely on which
  // register was found last; WriteRegister repeats its own lookup. CMCON1 alone does not count as
  // having comparators.
  const bool any = HasRegister(c, "CMCON") | HasRegister(c, "CMCON0") | HasRegister(c, "CM1CON0") |
                   HasRegister(c, "CM2CON0");
  if (!any) return;
  SetComparatorBits(c);
  for (const char* r : {"CMCON", "CMCON0", "CMCON1", "CM1CON0", "CM2CON0"}) WriteRegister(c, r);
  const int waits = c.model.device.PageSelectInstructions == 0 ? 2 : 1;
  for (int k = 0; k < waits; ++k) c.out.Line(AsmInstruction("GOTO", "$+1"));
  // Moving a register onto itself is a real read, which ends the comparator's mismatch condition.
  // It has to come before the flags are cleared, since a pending mismatch would set them again.
  for (const char* r : {"CMCON", "CMCON0", "CM1CON0", "CM2CON0"})
    if (HasRegister(c, r)) c.out.Line(AsmInstruction("movf", std::string(r) + ",1"));
  for (const char* flag : {"CMIF", "C1IF", "C2IF", "C3IF", "C4IF"}) {
    if (!HasBit(c, flag)) continue;
    EmitBitOp(c, BitOp::Clear, flag);
  }
}

// The direction bits of port `p` as the pin directions give them.
int DirectionByte(const PinDirectionTable& dir, int p) {
  // Any non-zero entry makes the pin an input, which is a 1 in the direction byte. Inputs on pins
  // 0 and 3 give 1 + 8 = 9.
  int byte = 0;
  for (int n = 0; n < kBitLimit; ++n)
    if (dir[static_cast<std::size_t>(p)][static_cast<std::size_t>(n)] != 0) byte |= 1 << n;
  return byte;
}

// Devices with direction registers in memory get ordinary loads from the bits SetPortDirectionBits
// stored. Those known only through the base lookup get the byte computed straight from the pin
// table and handed over in W by the TRIS instruction.
void WritePortDirections(Compiler& c) {
  const PinDirectionTable& dir = c.model.PinDirection;
  WriteRegister(c, "TRISIO");
  for (int p = 0; p < kPortLimit; ++p) WriteRegister(c, std::string("TRIS") + PortLetter(p));
  if (HasRegisterBase(c, "TRISIO") || HasRegisterBase(c, "TRIS")) {
    c.out.Line(AsmInstruction("movlw", AsmNumber(DirectionByte(dir, 0), AsmForm::Bits)));
    c.out.Line(AsmInstruction("TRIS", "GPIO"));
    return;
  }
  // 12-bit parts with lettered ports: one TRIS instruction per port.
  for (int p = 0; p < kPortLimit; ++p) {
    const std::string letter(1, PortLetter(p));
    // Ports with a real direction register were already loaded by the loop above, so only the
    // remaining ones use the instruction.
    if (HasRegister(c, "TRIS" + letter) || !HasRegisterBase(c, "TRIS" + letter)) continue;
    c.out.Line(AsmInstruction("movlw", AsmNumber(DirectionByte(dir, p), AsmForm::Bits)));
    c.out.Line(AsmInstruction("TRIS", "PORT" + letter));
  }
}

void WriteOneWire(Compiler& c) {
  if (!OneWireBusPin(c)) return;
  // The routines sit in the middle of the start-up stream and are meant to be called; without the
  // jump, execution would run into them.
  c.out.Line(AsmInstruction("goto", "LABEL_OWire_end_init"));
  EmitOwWaitRoutines(c);
  EmitOwResetRoutine(c);
  EmitOwInRoutine(c);
  EmitOwOutRoutine(c);
  c.out.Line("LABEL_OWire_end_init");
}

void WriteMatrix(Compiler& c) {
  if (!c.model.Matrix.Enable) return;
  if (!MatrixWiringOf(c)) return;  // refused by the project's check
  c.out.Line(AsmInstruction("goto", "LABEL_Matrix_end_init"));
  EmitMatrixLibrary(c);
  c.out.Line("LABEL_Matrix_end_init");
}

void WriteLcdReset(Compiler& c) {
  if (c.model.LcdSettings.Cek5[4] != 1 || LackedPortOf(c, SetUpNeed::Lcd)) return;
  for (const char* pin : {"RS", "RW", "E"}) EmitLcdPinClear(c, pin);
  EmitLcdReset(c);
}

void WriteUsart(Compiler& c) {
  const Rs232Settings& rs = c.model.Rs232Settings;
  // Needs a hardware USART; on devices without one, the main block's WriteSoftUsartIdle raises the
  // transmit pin instead.
  if (c.model.device.Features.HasUsart && rs.Cek232 && !rs.Cob3.empty()) EmitUsartSetup(c);
}

// Only the WREG_Motor loads run at start-up. They are emitted before the goto, while the delay
// routines, step routines and tables after it are jumped over. With no motor in use nothing is
// emitted and no label number is spent.
void WriteMotors(Compiler& c) {
  auto& mot = c.model.Mot;
  bool any = false;
  for (int k = 0; k < 3; ++k) {
    if (!mot[k].InUse()) continue;
    any = true;
    c.out.Line(AsmInstruction("movlw", "0X8"));
    c.out.Line(AsmInstruction("movwf", "WREG_Motor" + std::to_string(k + 1)));
  }
  if (!any) return;
  auto& labels = c.records;
  labels.LabelCounter += 1;
  // The number is saved so that the closing label matches the goto even if the emitters in between
  // advance LabelCounter. From a counter of 41, both use LABEL42.
  labels.SkipLabelNumber = labels.LabelCounter;
  c.out.Line(AsmInstruction("goto", "LABEL" + std::to_string(labels.LabelCounter)));
  for (int k = 0; k < 3; ++k) {
    const std::optional<DelayPlan> delay = MotorStepDelay(c, k);
    if (!delay) continue;  // none, or refused by the project's check
    c.out.Line("LABEL_MOTOR" + std::to_string(k + 1) + "_Freq");
    EmitDelay(c, *delay, true);
  }
  WriteMotorFullStep(c, true);
  WriteMotorFullStep(c, false);
  for (const char* table : {"LABEL_rrf_MOTOR_Half", "LABEL_rlf_MOTOR_Half"}) {
    std::string data = table;
    AddDataTable(c, data, "", false);
  }
  c.out.Line("LABEL" + std::to_string(labels.SkipLabelNumber));
  labels.LabelCounter += 1;
}

// The routines' waits follow from the bit rate, the interrupt hold and the
// chip's loops: the plan decides them before a line is written.
void WriteRc5(Compiler& c) {
  if (!c.model.Rc5.Enabled || !Rc5SettingsFit(c.model) || c.rc5Refused) return;  // refused by the project's check
  const std::variant<Rc5Plan, Rc5Refusal> plan = PlanRc5(c.model, Rc5MachineOf(c));
  // The settings have already passed the fit test, so a refusal here means that test and the plan
  // disagree; it is raised as a generator defect, not reported as a user's mistake.
  if (const auto* refused = std::get_if<Rc5Refusal>(&plan)) throw GeneratorDefect("RC5 refused after its check: " + refused->text);
  StageScope generating(c, StatementStage::Generate);
  c.out.Line(AsmInstruction("goto", "LABEL_R5_Ini"));
  for (const int16_t mode : {2, 5, 6}) EmitRc5(c, mode, std::get<Rc5Plan>(plan));
  c.out.Line("LABEL_R5_Ini");
}

// A bus without a port or a control pin left empty: no library.
void WriteGraphicLcd(Compiler& c) {
  if (!c.model.GLcd.Enable) return;
  if (!GlcdWiringOf(c)) return;  // refused by the project's check
  // The font tables are written only if at least one of the four font slots is chosen; the library
  // and its reset call do not depend on them.
  bool fonts = false;
  for (int k = 0; k < 4; ++k) fonts = fonts || c.model.GLcd.font[k];
  if (fonts) WriteGlcdFontTables(c);
  EmitGlcdLibrary(c);
  c.out.Line(AsmInstruction("call", "LABEL_Glcd_Reset"));
}

// The GET/PUT library lands here, once per build; no statement code. A mode
// the chip does not support is refused at each GET and PUT.
void WriteMssp(Compiler& c) {
  if (StartupWritesMsspLibrary(c)) EmitMsspLibrary(c);
}

// INTCON, which holds the global enable on many of these chips, comes last, so the priority and
// individual enable registers are in place before interrupts can fire.
void WriteInterruptControl(Compiler& c) {
  for (const char* r : {"RCON", "IPR2", "IPR1", "IPR0", "IPR", "PIE2", "PIE1", "PIE0", "PIE", "IOC", "INTCON3",
                        "INTCON2", "INTCON1", "INTCON0", "INTCON"})
    WriteRegister(c, r);
}

}  // namespace

// Stores bit values and emits no code. It must run after the main block has forced the I2C and
// 1-Wire pins to inputs in PinDirection, and before WritePortDirections loads the bytes. Port 0 is
// stored under two names, so its pin 3 goes to both TRISA3 and TRISIO3, for devices that name
// their only port's register TRISIO.
void SetPortDirectionBits(Compiler& c) {
  SetBitValue(c, "PSPMODE", 0);
  const PinDirectionTable& dir = c.model.PinDirection;
  for (int p = 0; p < kPortLimit; ++p) {
    for (int n = kBitLimit - 1; n >= 0; --n) {
      SetBitValue(c, std::string("TRIS") + PortLetter(p) + std::to_string(n), dir[p][n]);
      if (p == 0) SetBitValue(c, "TRISIO" + std::to_string(n), dir[0][n]);
    }
  }
}

void WritePeripheralInit(Compiler& c) {
  WriteVoltageReference(c);
  WriteComparators(c);
  // Zero keeps the segment LCD driver switched off, so it does not hold pins that the following
  // sections set up.
  if (HasRegister(c, "LCDCON")) c.out.Line(AsmInstruction("CLRF", "LCDCON"));
  WritePortDirections(c);
  WriteOneWire(c);
  // A page on a port the chip lacks was refused before the statements: no set-up of it.
  if (!LackedPortOf(c, SetUpNeed::Matrix)) WriteMatrix(c);
  WriteLcdReset(c);
  WriteUsart(c);
  WriteMotors(c);
  WriteRc5(c);
  if (!LackedPortOf(c, SetUpNeed::Glcd)) WriteGraphicLcd(c);
  WriteMssp(c);
  WriteInterruptControl(c);
}

}  // namespace veldrano::compiler
