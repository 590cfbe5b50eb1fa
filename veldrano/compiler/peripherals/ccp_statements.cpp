// Capture, compare, PWMON and the OFF forms; the CCP register names.
#include "veldrano/compiler/peripherals/ccp_statements.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/ccp_settings.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {
namespace {

constexpr int kCaptureModeBase = 4;  // 0100..0111
constexpr int kCompareModeBase = 8;  // 1000..1011

void Op(Compiler& c, std::string_view mnemonic, const std::string& operands = "") {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

bool IsEnhancedRegister(const std::string& control) { return control.rfind("ECCP", 0) == 0; }

bool IsWide(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  return IsWordVariable(lookup, name) || IsLongVariable(lookup, name);
}

}  // namespace

CcpChannelSettings ReadCcpChannelSettings(Compiler& c, int channel, bool enhanced) {
  if (channel < 0 || channel >= kCcpModules) throw StatementFailure("no CCP module " + std::to_string(channel));
  const auto n = static_cast<std::size_t>(channel);
  const PwmSettings& p = c.model.PwmSettings;
  if (enhanced) return {p.EPwmMode[n], p.EPwmOut[n], p.EPwmDelay[n], p.EIndCAPopt[n], p.EIndCOMPopt[n], p.EResTMR1[n]};
  return {p.PwmMode[n], p.PwmOut[n], p.PwmDelay[n], p.IndCAPopt[n], p.IndCOMPopt[n], p.ResTMR1[n]};
}

int PwmModeBits(const CcpChannelSettings& s) { return s.pwmMode + 12 + s.pwmOut * 64; }

std::string CcpControlRegister(Compiler& c, int channel) {
  const std::string n = std::to_string(channel);
  return HasRegister(c, "ECCP" + n + "CON") ? "ECCP" + n + "CON" : "CCP" + n + "CON";
}

std::string CcpDataPrefix(Compiler& c, int channel) {
  return HasRegister(c, "ECCPR" + std::to_string(channel) + "L") ? "ECCPR" : "CCPR";
}

void EmitCcpModeOn(Compiler& c, int channel, bool enhanced, CcpTimerUse use) {
  const std::string control = CcpControlRegister(c, channel);
  const CcpChannelSettings s = ReadCcpChannelSettings(c, channel, IsEnhancedRegister(control));
  const int mode = use == CcpTimerUse::Compare ? s.compareChoice + kCompareModeBase : s.captureChoice + kCaptureModeBase;
  Op(c, "CLRF", control);
  Op(c, "movlw", AsmNumber(mode, AsmForm::Decimal));
  Op(c, "IORWF", control + ",1");
  EmitCcpTimerStart(c, channel, enhanced, use);
}

void EmitPwmOn(Compiler& c, int channel) {
  const std::string control = CcpControlRegister(c, channel);
  const bool enhanced = IsEnhancedRegister(control);
  const CcpChannelSettings s = ReadCcpChannelSettings(c, channel, enhanced);
  Op(c, "movlw", AsmNumber(PwmModeBits(s), AsmForm::Hex));
  Op(c, "IORWF", control + ",1");
  // A module stopped by an auto-shutdown restarts.
  if (HasBit(c, "eccpase") && (enhanced || HasBit(c, "p" + std::to_string(channel) + "m1")))
    EmitBitOp(c, BitOp::Clear, "eccpase");
  // Without a PWM timer the channel number is reported as an unknown bit.
  if (!EmitPwmTimerOn(c, channel, enhanced)) EmitBitOp(c, BitOp::Set, std::to_string(channel));
}

void EmitCcpOff(Compiler& c, int channel) {
  const std::string control = CcpControlRegister(c, channel);
  Op(c, "movlw", "0XF0");
  Op(c, "ANDWF", control + ",1");
}

void EmitCcpCompare(Compiler& c, int channel, const ValueOperand& value) {
  const std::string pair = CcpDataPrefix(c, channel) + std::to_string(channel);
  if (value.literal) {
    EmitMove(c, NamedOperand(c, pair + "L"), ConstantOperand(*value.literal & 0xFF), 0);
    EmitMove(c, NamedOperand(c, pair + "H"), ConstantOperand((*value.literal >> 8) & 0xFF), 0);
    return;
  }
  const std::string& v = value.written;
  EmitMove(c, NamedOperand(c, pair + "L"), NamedOperand(c, v), 0);
  if (IsWide(c, v)) EmitMove(c, NamedOperand(c, pair + "H"), NamedOperand(c, v), 1);
}

void EmitCcpCapture(Compiler& c, int channel, const std::string& target) {
  const std::string t = target;
  const std::string prefix = CcpDataPrefix(c, channel);
  const std::string pair = prefix + std::to_string(channel);
  Op(c, "clrwdt");
  if (IsWide(c, t)) EmitMove(c, NamedOperand(c, t), NamedOperand(c, pair + "H"), 1);
  EmitMove(c, NamedOperand(c, t), NamedOperand(c, pair + "L"), 0);
  const bool enhanced = prefix == "ECCPR";
  if (ReadCcpChannelSettings(c, channel, enhanced).resetTimer == 1) EmitCaptureTimerClear(c, channel, enhanced);
}

}  // namespace veldrano::compiler
