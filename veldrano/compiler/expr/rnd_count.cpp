// RND: a pseudo-random byte from timer 0. The COUNT routine: the port-change
// interrupt handler that counts edges for the enabled counters.
#include <array>
#include <string>

#include "veldrano/compiler/driver/compiler_state.h"
#include "veldrano/compiler/driver/outside_emitters.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

// The scramble on the variable's first byte; "%" stands for the variable.
constexpr std::array<const char*, 9> kRndScramble = {
    "        rlf     %,1", "        swapf   %,0", "        andlw   0xE0",
    "        rrf     %,1", "        addwf   %,0", "        addwf   %,0",
    "        addwf   %,0", "        sublw   0x35", "        movwf   %",
};

std::string Fill(const char* pattern, const std::string& v) {
  std::string line(pattern);
  const std::size_t at = line.find('%');
  if (at != std::string::npos) line.replace(at, 1, v);
  return line;
}

// The counters' port: PORTB when the device has one, else GPIO; false for a
// device with neither.
bool FindCounterPort(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  const int16_t hasGpio = FindRegisterSymbol(lookup, "GPIO");
  const FoundRegister gpio = c.model.device.FoundRegister;
  const int16_t hasPortB = FindRegisterSymbol(lookup, "PORTB");
  if (hasPortB != -1 && hasGpio != -1) return false;
  if (hasPortB != -1) c.model.device.FoundRegister = gpio;
  return true;
}

// The name RegisterMap holds for the pin of counter `counter`.
std::string CounterPin(Compiler& c, int bit) {
  FindCounterPort(c);
  const FoundRegister port = c.model.device.FoundRegister;
  return c.model.device.RegisterMap(port.Bank, port.Address, bit).BitName;
}

// One bit instruction on the bit named `name`, through LineTokens(1).
void BitOnToken(Compiler& c, void (*emit)(Compiler&), const std::string& name) {
  c.Token(1) = name;
  emit(c);
}

}  // namespace

void EmitRnd(Compiler& c) {
  const std::string variable = c.Token(1);
  SymbolLookupContext lookup = c.Lookup();
  if (FindBitSymbol(lookup, "tmr0on", "") == -1 && c.model.TimerSettings[0].Enable == 0) EmitBsf(c, "tmr0on");
  const std::string timer = FindRegisterSymbol(lookup, "TMR0L") == -1 ? "tmr0L" : "tmr0";
  EmitMove(c, variable, timer, "");
  EmitBcf(c, "c", -1);
  for (const char* line : kRndScramble) c.out.Line(Fill(line, variable));
}

void EmitCountRoutine(Compiler& c) {
  const ProjectModel& m = c.model;
  const int offset = m.DeviceName.rfind("12", 0) == 0 ? 0 : 4;
  SymbolLookupContext lookup = c.Lookup();
  std::string flag;
  if (FindBitSymbol(lookup, "RBIF", "") == -1) flag = "RBIF";
  else if (FindBitSymbol(lookup, "GPIF", "") == -1) flag = "GPIF";
  else return;
  // Without a port to count on there is no handler either.
  if (!FindCounterPort(c)) return;

  c.Token(0) = "SUB";
  c.Token(1) = flag;
  EmitSub(c);
  c.out.Line("        clrwdt");
  for (int i = 0; i < 4; ++i) {
    const CounterConfig& counter = m.CounterSettings[static_cast<std::size_t>(i)];
    if (counter.ENABLE != 1) continue;
    const bool rising = counter.EDGE == 1;
    const std::string n = std::to_string(c.records.LabelCounter);
    const std::string on = "CnT_" + std::to_string(i);
    const std::string old = "CnT_Old" + std::to_string(i);
    std::string count = "COUNT" + std::to_string(i);
    BitOnToken(c, EmitBtfscOnToken, on);
    BitOnToken(c, rising ? EmitBtfssOnToken : EmitBtfscOnToken, CounterPin(c, offset + i));
    c.out.Line("        goto    LABEL_" + n);
    BitOnToken(c, rising ? EmitBtfscOnToken : EmitBtfssOnToken, old);
    c.out.Line("        goto    LABEL_" + n);
    BitOnToken(c, rising ? EmitBsfOnToken : EmitBcfOnToken, old);
    EmitInc(c, count);
    c.out.Line("LABEL_" + n);
    c.out.Line("        clrwdt");
    BitOnToken(c, rising ? EmitBtfssOnToken : EmitBtfscOnToken, CounterPin(c, offset + i));
    BitOnToken(c, rising ? EmitBcfOnToken : EmitBsfOnToken, old);
    ++c.records.LabelCounter;
  }
  c.Token(0) = "END";
  c.Token(1) = "SUB";
  EmitSub(c);
}

}  // namespace veldrano::compiler
