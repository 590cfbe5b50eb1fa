#include "veldrano/compiler/peripherals/rc5.h"

#include <cmath>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/expr/rc5_timer.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/plans/rc5_plan.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/project/device/device_family.h"

namespace veldrano::compiler {
namespace {

// The names the start-up code declares, in its spelling.
constexpr const char* kBuffer = "RC5_Buffer";
constexpr const char* kCode = "RC5_Code";
constexpr const char* kAddr = "RC5_Addr";
constexpr const char* kCodeLen = "RC5_Code_len";
constexpr const char* kAddrLen = "RC5_Addr_len";
constexpr const char* kToggleSent = "RC5BitT";
constexpr const char* kToggleReceived = "RC5BitR";
constexpr const char* kBitCounter = "WREG3";
constexpr const char* kBurstCounter = "WREG4";
// The copy of GIE's register while a frame holds interrupts off: the
// receiver samples and the transmitter sends by counted cycles, and an
// interrupt inside the frame would shift every bit after it.
constexpr const char* kHoldCopy = "TABREG";

enum class Rc5Mode : int16_t {
  Routines = 2,  // burst senders, receiver, transmitter
  Pack = 5,      // LABEL_RC5_Buffer_in
  Unpack = 6,    // LABEL_RC5_Buffer_out
};

using Lines = std::vector<std::string>;

std::string High(const char* name) { return std::string(name) + "+1"; }

struct Rc5Writer {
  Compiler& c;
  const Rc5Plan& plan;
  const Rc5Timing& t = plan.timing;

  const Rc5Settings& Settings() const { return c.model.Rc5; }
  void Line(const std::string& text) { c.out.Line(text); }
  void Op(std::string_view mnemonic, const std::string& operands) { Line(AsmInstruction(mnemonic, operands)); }
  // The plan passed each wait.
  void Pause(int64_t microseconds) { EmitPause(c, SureDelay(c, PlanPause(c, std::to_string(microseconds)))); }
  void Carry(BitOp op) { EmitBitOp(c, op, "C"); }
  int BitCount() const { return static_cast<uint8_t>(Settings().Addr_len + Settings().Code_len); }
  bool TwoStartBits() const { return Settings().StartBit == 2; }
  double Cycle() const { return t.cycle; }
  double BitTime() const { return plan.bitTime; }

  // The loop label: its number is kept in entry 0 of the library flags.
  std::string LoopLabel(const std::string& stem) {
    c.records.SkipLabelNumber = c.records.LabelCounter;
    const std::string label = stem + std::to_string(c.records.LabelCounter);
    Line(label);
    return label;
  }
  void NextLabel() { c.records.LabelCounter += 1; }

  void MoveConst(const std::string& dst, int64_t value) {
    EmitMoveConstToByte(c, MoveOperands{NamedOperand(c, dst), ConstantOperand(value)});
  }
  void TimerReset() { EmitRc5TimerLines(c, Settings().TimeOut, Rc5TimerLines::Reset); }
  void TimerTest() {
    if (Settings().TimeOut == 0) return;
    Line(";Test timeOut");
    EmitRc5TimerLines(c, Settings().TimeOut, Rc5TimerLines::Test);
    Op("return", "");
  }

  // Instruction cycles of a time in microseconds.
  int64_t Cycles(double microseconds) const {
    return static_cast<int64_t>(vb::RoundHalfEven(microseconds / Cycle()));
  }
  int64_t PeriodCycles() const { return Cycles(static_cast<double>(t.carrierPeriod)); }
  int64_t HighCycles() const { return Cycles(static_cast<double>(t.quarter)); }
  // The burst's loop runs K whole periods, but for the skipped jump of the last.
  int64_t BurstCycles() const { return t.pulses * PeriodCycles() - 1; }

  // Parts of a burst sender, for the selections the passes put into them.
  enum Part : int { kHead, kLoopTop, kHigh, kLow, kTail, kParts };

  // K carrier pulses on the transmit pin: a quarter period high, the rest low.
  // The delays take the selections the passes put into the loop into account.
  void Burst(TimedStretch& s, const std::string& stem, const std::string& tx) {
    const bool wide = t.pulses > 255;
    const std::size_t before = c.io.asmText.Count();
    EmitMove(c, NamedOperand(c, kBurstCounter), ConstantOperand(Rc5BurstCount(t)), 0);
    countLoad = static_cast<int64_t>(c.io.asmText.Count() - before);
    s.Part(kLoopTop);
    const std::string loop = LoopLabel(stem);
    Op("clrwdt", "");
    NextLabel();
    Op("bsf", tx);
    s.Part(kHigh);
    // bsf, the delay and bcf: the pin is high from the end of bsf to the end of bcf.
    s.Delay(HighCycles() - 1 - s.Selections(kHigh));
    Op("bcf", tx);
    s.Part(kLow);
    // The delay, decfsz, goto, clrwdt and bsf fill the period.
    s.Delay(PeriodCycles() - HighCycles() - 5 - s.Selections(kLow) - s.Selections(kLoopTop));
    if (wide) {
      Op("incfsz", std::string(kBurstCounter) + ",1");
      Op("goto", loop);
      // Once in 256 periods: its selections are no part of a period.
      s.Part(kTail);
      Op("incfsz", High(kBurstCounter) + ",1");
    } else {
      Op("decfsz", std::string(kBurstCounter) + ",1");
    }
    Op("goto", loop);
    s.Part(kTail);
  }

  // Cycles of the transmitter's bit loop around a call of a burst sender:
  // the two bit tests, the loop's end and its shifts, and every selection the
  // passes put there (each runs once a bit).
  int64_t TransmitLoopCycles() {
    const int rotate = InstructionCycles(c, "rlf");
    int64_t cycles = 8 + 2 * rotate;  // the call, the two tests (one skips), decfsz, goto, two rlf
    for (const int above : SelectionCyclesAbove(c, TransmitLoopLines())) cycles += above;
    return cycles;
  }

  // The silent half fills the bit up to two half bits: the caller's loop,
  // the burst sender's own code and its burst are counted from the code.
  int64_t SilentCycles(const TimedStretch& s, int64_t routineCycles) {
    const int64_t bit = Cycles(2 * t.halfBit);
    int64_t selections = 0;
    for (int part = 0; part < kParts; ++part)
      if (part != kLoopTop && part != kHigh && part != kLow) selections += s.Selections(part);
    return bit - TransmitLoopCycles() - routineCycles - BurstCycles() - selections;
  }

  // The instructions (one cycle each) that load the burst count, as the
  // last burst sender wrote them.
  int64_t countLoad = 0;

  // The first sender loads its count before its silent half, the second
  // after it: that takes the first one's load.
  void BurstSenders(const std::string& tx) {
    WriteTimedStretch(c, kParts, [&](TimedStretch& s) {
      Line("LABEL_RC5_Bit0");
      Burst(s, "LABEL_RC5_Bit0_", tx);
      // The count's load, bcf C and return.
      s.Delay(SilentCycles(s, countLoad + 3));
      Carry(BitOp::Clear);
      Op("return", "");
    });
    WriteTimedStretch(c, kParts, [&](TimedStretch& s) {
      Line("LABEL_RC5_Bit1");
      // The count's load and return.
      s.Delay(SilentCycles(s, countLoad + 2));
      Burst(s, "LABEL_RC5_Bit1_", tx);
      Op("return", "");
    });
  }

  void LoadBitCounter() { MoveConst(kBitCounter, BitCount()); }

  // The hold's cycles with their selections; 0 without a hold.
  int64_t HoldInterrupts() {
    const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy);
    if (!hold) return 0;
    const int64_t cycles = HoldCyclesAtEntry(c, *hold);
    EmitHoldInterrupts(c, *hold);
    return cycles;
  }
  void RestoreInterrupts() {
    if (const auto hold = PlanInterruptHold(c, kHoldCopy)) EmitRestoreInterrupts(c, *hold);
  }

  void Receiver(const std::string& rx) {
    Line("LABEL_RC5_Rx");
    TimerTest();
    LoadBitCounter();
    Op("clrwdt", "");
    Op("clrf", kBuffer);
    Op("clrf", High(kBuffer));
    // Idle: the line stays high for one and a half bit times.
    for (int k = 0; k < 4; ++k) {
      Op("btfss", rx);
      Op("goto", "LABEL_RC5_Rx");
      if (k < 3) Pause(plan.idleWait);
    }
    TimerReset();
    const std::string edge = "LABEL_RC5_Rx_" + std::to_string(c.records.LabelCounter);
    Line(edge);
    TimerTest();
    Op("clrwdt", "");
    Op("btfsc", rx);
    Op("goto", edge);
    NextLabel();
    // From the first fall to the last sample the frame holds interrupts off;
    // the hold's cycles come out of the first wait.
    const bool holds = HoldInterrupts() > 0;
    // A fall that is no start bit (a glitch) sends the receiver back to its
    // idle check: through the hold's restore when there is one.
    const std::string again = holds ? "LABEL_RC5_Rx_again" : "LABEL_RC5_Rx";
    // The first fall is the middle of the first start bit; the checks and
    // samples fall in the first half of each bit (the level of a 1).
    Pause(plan.startWait);
    Op("btfsc", rx);
    Op("goto", again);
    Pause(plan.toggleWait);
    Op("bsf", kToggleReceived);
    Op("btfss", rx);
    Op("bcf", kToggleReceived);
    // One bit time a pass: the delay, then bcf, btfsc and bsf (three cycles
    // either way), two rlf, decfsz and goto.
    WriteTimedStretch(c, 1, [&](TimedStretch& s) {
      const std::string loop = LoopLabel("LABEL_RC5_Rx_");
      NextLabel();
      s.Delay(Cycles(BitTime()) - 6 - 2 * InstructionCycles(c, "rlf") - s.Selections(0));
      Carry(BitOp::Clear);
      Op("btfsc", rx);
      Carry(BitOp::Set);
      Op("rlf", std::string(kBuffer) + ",1");
      Op("rlf", High(kBuffer) + ",1");
      Op("decfsz", std::string(kBitCounter) + ",1");
      Op("goto", loop);
    });
    RestoreInterrupts();
    Op("return", "");
    if (holds) {
      Line(again);
      RestoreInterrupts();
      Op("goto", "LABEL_RC5_Rx");
    }
  }

  // The transmitter's bit loop, from its label to its jump back.
  Lines TransmitLoopLines() const {
    const std::string loop = "LABEL_RC5_Tx_" + std::to_string(c.records.LabelCounter);
    const int n = BitCount();
    const std::string bit = n <= 8 ? std::string(kBuffer) + "," + std::to_string(n - 1)
                                   : High(kBuffer) + "," + std::to_string(n - 9);
    return {loop,
            AsmInstruction("rlf", std::string(kBuffer) + ",1"),
            AsmInstruction("rlf", High(kBuffer) + ",1"),
            AsmInstruction("BTFSS", bit),
            AsmInstruction("call", "LABEL_RC5_Bit0"),
            AsmInstruction("BTFSC", bit),
            AsmInstruction("call", "LABEL_RC5_Bit1"),
            AsmInstruction("decfsz", std::string(kBitCounter) + ",1"),
            AsmInstruction("goto", loop)};
  }

  void Transmitter() {
    Line("LABEL_RC5_Tx");
    HoldInterrupts();
    LoadBitCounter();
    Op("call", "LABEL_RC5_Bit1");
    if (TwoStartBits()) Op("call", "LABEL_RC5_Bit1");
    Op("btfss", kToggleSent);
    Op("call", "LABEL_RC5_Bit0");
    Op("btfsc", kToggleSent);
    Op("call", "LABEL_RC5_Bit1");
    Op("rrf", High(kBuffer) + ",1");
    Op("rrf", std::string(kBuffer) + ",1");
    c.records.SkipLabelNumber = c.records.LabelCounter;
    for (const std::string& line : TransmitLoopLines()) Line(line);
    NextLabel();
    RestoreInterrupts();
    Op("return", "");
  }

  void LoadLengths() {
    MoveConst(kAddrLen, Settings().Addr_len);
    MoveConst(kCodeLen, Settings().Code_len);
  }

  // Shifts the top used bit of `source` into bit 0 of the buffer, `count` times.
  void PackField(const char* source, const char* count, int bits, bool clearWatchdog) {
    const std::string loop = LoopLabel("LABEL_RC5_Buffer_in_");
    if (clearWatchdog) Op("clrwdt", "");
    NextLabel();
    Carry(BitOp::Clear);
    Op("rlf", std::string(kBuffer) + ",1");
    Op("rlf", High(kBuffer) + ",1");
    Op("btfsc", std::string(source) + "," + std::to_string(bits - 1));
    Op("bsf", std::string(kBuffer) + ",0");
    Op("rlf", std::string(source) + ",1");
    Op("decfsz", std::string(count) + ",1");
    Op("goto", loop);
  }

  void Packer() {
    Line("LABEL_RC5_Buffer_in");
    LoadLengths();
    Op("clrwdt", "");
    Op("clrf", kBuffer);
    Op("clrf", High(kBuffer));
    PackField(kAddr, kAddrLen, Settings().Addr_len, false);
    PackField(kCode, kCodeLen, Settings().Code_len, true);
    Op("return", "");
  }

  // Takes bit 0 of the buffer into the top used bit of `target`, `count` times.
  void UnpackField(const char* target, const char* count, int bits, bool clearCarryFirst) {
    const std::string loop = LoopLabel("LABEL_RC5_Buffer_out_");
    if (clearCarryFirst) Carry(BitOp::Clear);
    Op("rrf", std::string(target) + ",1");
    Op("clrwdt", "");
    NextLabel();
    Op("btfsc", std::string(kBuffer) + ",0");
    Op("bsf", std::string(target) + "," + std::to_string(bits - 1));
    Op("rrf", High(kBuffer) + ",1");
    Op("rrf", std::string(kBuffer) + ",1");
    Carry(BitOp::Clear);
    Op("decfsz", std::string(count) + ",1");
    Op("goto", loop);
  }

  void Unpacker() {
    Line("LABEL_RC5_Buffer_out");
    LoadLengths();
    Op("clrf", kCode);
    Op("clrf", kAddr);
    UnpackField(kCode, kCodeLen, Settings().Code_len, true);
    UnpackField(kAddr, kAddrLen, Settings().Addr_len, false);
    Op("return", "");
  }
};

void ResetTimeOut(Compiler& c) { EmitRc5TimerLines(c, c.model.Rc5.TimeOut, Rc5TimerLines::Reset); }

}  // namespace

Rc5Machine Rc5MachineOf(Compiler& c) {
  Rc5Machine m;
  m.costs = DelayCostsOf(c, false);
  m.rotateCycles = InstructionCycles(c, "rlf");
  if (const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy)) m.holdCycles = HoldCyclesAtEntry(c, *hold);
  return m;
}

int64_t Rc5BurstCount(const Rc5Timing& t) {
  if (t.pulses > 255) return static_cast<int64_t>(std::trunc(65535 - t.halfBit / static_cast<double>(t.carrierPeriod)));
  return t.pulses;
}

std::string Rc5BurstCountLiteral(const Rc5Timing& t) { return AsmNumber(Rc5BurstCount(t), AsmForm::Hex); }

void EmitRc5Receive(Compiler& c, const Rc5Operands& s) {
  if (!Rc5SettingsFit(c.model) || c.rc5Refused) return;  // the project's check refused the routines
  ResetTimeOut(c);
  c.out.Line(AsmInstruction("call", "LABEL_RC5_Rx"));
  c.out.Line(AsmInstruction("call", "LABEL_RC5_Buffer_out"));
  EmitMove(c, NamedOperand(c, s.code), NamedOperand(c, kCode), MoveByteIndex(s.byteIndex));
  EmitMove(c, NamedOperand(c, s.address), NamedOperand(c, kAddr), MoveByteIndex(s.byteIndex));
}

void EmitRc5Send(Compiler& c, const Rc5SendOperands& s) {
  if (!Rc5SettingsFit(c.model) || c.rc5Refused) return;  // the project's check refused the routines
  EmitMove(c, NamedOperand(c, kCode), s.code, MoveByteIndex(s.byteIndex));
  EmitMove(c, NamedOperand(c, kAddr), s.address, MoveByteIndex(s.byteIndex));
  c.out.Line(AsmInstruction("call", "LABEL_RC5_Buffer_in"));
  c.out.Line(AsmInstruction("call", "LABEL_RC5_Tx"));
}

// The library writer's entry: modes 2, 5 and 6 write the routines.
void EmitRc5(Compiler& c, int16_t mode, const Rc5Plan& plan) {
  Rc5Writer w{c, plan};
  const Rc5Settings& rc5 = c.model.Rc5;
  const bool tx = plan.sends;
  const bool rx = plan.receives;
  switch (static_cast<Rc5Mode>(mode)) {
    case Rc5Mode::Routines:
      if (tx) w.BurstSenders(rc5.Tx_port);
      if (rx) w.Receiver(rc5.Rx_port);
      if (tx) w.Transmitter();
      return;
    case Rc5Mode::Pack:
      if (tx) w.Packer();
      return;
    case Rc5Mode::Unpack:
      if (rx) w.Unpacker();
      return;
  }
}

}  // namespace veldrano::compiler
