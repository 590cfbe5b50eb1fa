// The main block of the generated program: "LABELmain", then the register
// initialisation from the project's settings, then the peripheral start-up.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/peripherals/one_wire.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/skeleton/peripheral_init.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/statements/timer_osc_bits.h"
#include "veldrano/project/device/number_text.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kPinWindow = 3;  // ToolOpenFlags entry of the pin direction tree

void LoadFound(Compiler& c, const std::string& name) {
  c.out.Line(AsmInstruction("movlw", AsmNumber(RegisterValue(c), AsmForm::Decimal)));
  c.out.Line(AsmInstruction("movwf", name));
}

bool LoadRegister(Compiler& c, const std::string& lookup, const std::string& name) {
  if (!HasRegister(c, lookup)) return false;
  LoadFound(c, name);
  return true;
}

void MoveValue(Compiler& c, const std::string& name) {
  EmitMove(c, NamedOperand(c, name), ConstantOperand(RegisterValue(c)));
}

void WriteOscillator(Compiler& c) {
  if (HasRegister(c, "OSCCON")) MoveValue(c, "OSCCON");
  const DeviceRecords& d = c.model.device;
  if (c.model.Calibration.Enabled && d.CalibrationPresent) {
    // A 12-bit core starts with the calibration value in W (its reset word
    // is the MOVLW), and it cannot call into the upper half of a page.
    if (c.model.DeviceName.substr(0, 2) != "10" && !IsTwelveBitCore(c))
      c.out.Line(AsmInstruction("call", d.CalibrationAddress));
    if (HasRegister(c, "OSCCAL")) c.out.Line(AsmInstruction("movwf", "OSCCAL"));
    if (HasRegister(c, "OSCTUNE")) c.out.Line(AsmInstruction("movwf", "OSCTUNE"));
    return;
  }
  if (HasRegister(c, "OSCCAL")) MoveValue(c, "OSCCAL");
  if (HasRegister(c, "OSCTUNE")) {
    const FoundRegister tune = c.model.device.FoundRegister;
    if (!HasRegister(c, "OSCTUNE2")) {
      c.model.device.FoundRegister = tune;
      MoveValue(c, "OSCTUNE");
    }
  }
}

// The software I2C lines start as inputs: the bus idles released until the
// library pulls a line. In an SPI mode the module's own pins carry the bus
// and the page's I2C pin texts name nothing.
void ReleaseI2cPins(Compiler& c) {
  ProjectModel& m = c.model;
  if (HasRegister(c, "SSPCON2") || m.SSp.IC2Enable != 1 || m.SSp.SSPmode <= 5) return;
  // Texts that name no pins were refused by the project check.
  const std::optional<SoftI2cLines> lines = SoftI2cLinesOf(m.SSp);
  if (!lines) return;
  for (const SoftI2cPin& pin : {lines->scl, lines->sda})
    m.PinDirection[static_cast<std::size_t>(pin.port)][static_cast<std::size_t>(pin.bit)] = 1;
  if (m.ToolOpenFlags[kPinWindow]) c.io.windows.RefreshPinWindow();
}

// The 1-Wire bus pin starts as an input, whatever Pin Out holds: the bus
// idles released on its pull-up until the library pulls it low.
void ReleaseOneWirePin(Compiler& c) {
  const std::optional<OneWirePin> pin = OneWireBusPin(c);
  if (!pin) return;
  const std::optional<int> port = PortIndexOf(pin->port);
  if (!port) return;
  c.model.PinDirection[static_cast<std::size_t>(*port)][static_cast<std::size_t>(pin->bit)] = 1;
  if (c.model.ToolOpenFlags[kPinWindow]) c.io.windows.RefreshPinWindow();
}

void ClearTimers(Compiler& c) {
  for (const char* name : {"T0CON", "tmr0H", "tmr0L", "tmr0", "T1CON", "tmr1H", "tmr1L", "tmr1", "T2CON", "tmr2H",
                           "tmr2L", "tmr2", "T3CON", "tmr3H", "tmr3L", "tmr3", "intcon"})
    if (HasRegister(c, name)) c.out.Line(AsmInstruction("clrf", vb::UCase(name)));
}

void WriteOption(Compiler& c) {
  if (LoadRegister(c, "OPTION_REG", "OPTION_REG")) return;
  if (!HasRegisterBase(c, "OPTION_REG")) return;
  c.out.Line(AsmInstruction("movlw", AsmNumber(RegisterValueAlt(c), AsmForm::Decimal)));
  c.out.Line(AsmInstruction("OPTION", ""));
}

void WritePullUpsAndTimers(Compiler& c) {
  LoadRegister(c, "WPU", "WPU");
  for (int p = 0; p < kPortLimit; ++p) {
    const std::string name = std::string("WPU") + static_cast<char>('A' + p);
    LoadRegister(c, name, name);
  }
  for (const char* name : {"T0CON", "T1CON", "T2CON", "T3CON", "T4CON", "WDTCON"}) LoadRegister(c, name, name);
}

void WriteSoftUsartIdle(Compiler& c) {
  const Rs232Settings& rs = c.model.Rs232Settings;
  if (!rs.Cob2.empty() && !c.model.device.Features.HasUsart && rs.Cek232)
    c.out.Line(AsmInstruction("bsf", PinOperand(rs.Cob2)));
}

void SetAnalogPins(Compiler& c) {
  std::string& ansel = c.model.PinoutSettings.AppAnsel;
  if (ansel.size() < 16) ansel.insert(0, 16 - ansel.size(), '0');
  for (int n = 0; n < 16; ++n) {
    const std::string digit = ansel.substr(ansel.size() - 1 - static_cast<std::size_t>(n), 1);
    const int value = digit[0] >= '0' && digit[0] <= '9' ? static_cast<int>(SettingNumber(digit)) : 0;
    if (!SetBitValue(c, "ANS" + std::to_string(n), value)) SetBitValue(c, "AN" + std::to_string(n), value);
  }
}

void WriteAdc(Compiler& c) {
  const PinoutSettings& pins = c.model.PinoutSettings;
  SetBitValue(c, "adfm", pins.Adfm);
  SetAdcClockBits(c);
  SetAdcPortConfigBits(c);
  const bool ansel = HasRegister(c, "ansel");
  const bool ansel0 = HasRegister(c, "ansel0");
  const bool ansel1 = HasRegister(c, "ansel1");
  if (ansel || ansel0 || ansel1) SetAnalogPins(c);
  if (HasRegister(c, "ansel")) LoadFound(c, "ANSEL");
  if (HasRegister(c, "ANSEL0")) LoadFound(c, "ANSEL0");
  if (HasRegister(c, "ANSEL1")) LoadFound(c, "ANSEL1");

  SymbolLookupContext lookup = c.Lookup();
  if (FindBitSymbol(lookup, "ans0", "adcon0")) {
    const std::string t = ValueToBin8(pins.IndOLDopt);
    if (t.size() >= 8) {
      SetBitValue(c, "ans0", t[7] - '0');
      SetBitValue(c, "ans1", t[6] - '0');
    }
  }
  for (const char* name : {"ACONV", "ACSCH", "ADON", "FIFOEN", "BFEMT", "BFOVFL", "ADPNT1", "ADPNT0"})
    SetBitValue(c, name, 0);
  SetBitValue(c, "vcfg", pins.Vcfg);
  SetBitValue(c, "adfm", pins.Adfm);
  for (const char* name : {"ACQT1", "ACQT2", "ACQT3", "ADRS0", "ADRS1", "SSRC0", "SSRC1", "SSRC2", "SSRC3"})
    SetBitValue(c, name, 0);
  SetAdcClockBits(c);
  // The reference bits may sit outside ADCON0, which is all READ loads.
  SetBitValue(c, "vcfg0", pins.Vcfg & 1);
  SetBitValue(c, "vcfg1", (pins.Vcfg >> 1) & 1);
  for (int k = 0; k < 4; ++k) {
    const std::string name = "ADCON" + std::to_string(k);
    LoadRegister(c, name, name);
  }
}

}  // namespace

void WriteMainBlock(Compiler& c) {
  c.out.Line(kMainMarkerLine);
  c.out.Line("LABELmain");
  SetOscillatorBits(c);
  WriteOscillator(c);
  ReleaseI2cPins(c);
  ReleaseOneWirePin(c);
  SetPortDirectionBits(c);
  ClearTimers(c);
  SetInterruptBits(c);
  SetPullUpEnableBits(c);
  SetTimerBits(c);
  SetWeakPullUpBits(c);
  WriteOption(c);
  WritePullUpsAndTimers(c);
  WriteSoftUsartIdle(c);
  if (c.model.device.Features.HasAdc) WriteAdc(c);
  WritePeripheralInit(c);
}

}  // namespace veldrano::compiler
