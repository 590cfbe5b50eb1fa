#include "veldrano/compiler/peripherals/rc5.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/emitted_lines.h"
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
  // The pins' operands, read by the pin reader; the plan refused a pin it cannot read.
  const std::string tx = Rc5PinOperand(c.model.Rc5.Tx_port).value_or(std::string());
  const std::string rx = Rc5PinOperand(c.model.Rc5.Rx_port).value_or(std::string());

  const Rc5Settings& Settings() const { return c.model.Rc5; }
  void Line(const std::string& text) { c.out.Line(text); }
  void Op(std::string_view mnemonic, const std::string& operands) { Line(AsmInstruction(mnemonic, operands)); }
  // The plan passed each wait.
  void Pause(int64_t microseconds) { EmitPause(c, SureDelay(c, PlanPause(c, std::to_string(microseconds)))); }
  void Carry(BitOp op) { EmitBitOp(c, op, "C"); }
  int BitCount() const { return static_cast<uint8_t>(Settings().Addr_len + Settings().Code_len); }
  bool TwoStartBits() const { return Settings().StartBit == 2; }

  std::string LoopLabel(const std::string& stem) {
    std::string label;
    WriteStretch(c, [&](StretchSink& s) { label = LoopLabel(s, stem); });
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

  // Parts of a burst sender, for the selections the passes put into them.
  enum Part : int { kHead, kCarryWait, kLowWait, kLoopTop, kHigh, kLow, kCarry, kTail, kParts };

  void Op(StretchSink& s, std::string_view mnemonic, const std::string& operands) {
    s.Line(AsmInstruction(mnemonic, operands));
  }
  void Carry(StretchSink& s, BitOp op) {
    if (const std::optional<std::string> line = BitOpLine(c, op, "C")) s.Line(*line);
  }
  // A loop's label: its number is kept in entry 0 of the library flags.
  std::string LoopLabel(StretchSink& s, const std::string& stem) {
    s.LoopLabelTaken();
    const std::string label = stem + std::to_string(s.LabelNumber());
    s.Line(label);
    return label;
  }
  // The count into the counter's two low bytes, whatever the work registers' width.
  std::vector<std::string> CountLoad() {
    OperandValue counter = NamedOperand(c, kBurstCounter);
    counter.bytes = std::min(counter.bytes, 2);
    return ConstantMoveLines(c, counter, ConstantOperand(Rc5BurstCount(t)), -1);
  }

  // K carrier pulses on the transmit pin: a quarter period high, the rest low.
  // Past 255 pulses the count runs up to 0 in sixteen bits: the low byte's
  // test jumps back through the low wait; the pass where it carries steps
  // the high byte and takes the shorter wait, so that every period is as
  // long as the others, or without room for that wait jumps straight back.
  void Burst(StretchSink& s, const std::string& stem, const Rc5SenderWaits& waits) {
    const bool wide = t.pulses > 255;
    s.Lines(CountLoad());
    const int32_t number = s.LabelNumber();
    s.LoopLabelTaken();
    const std::string loop = stem + std::to_string(number);
    const std::string lowWait = stem + std::to_string(number + 1);
    const std::string carryWait = stem + std::to_string(number + 2);
    s.NextLabel();
    if (wide) {
      s.NextLabel();
      s.NextLabel();
      Op(s, "goto", loop);
      s.Part(kCarryWait);
      if (waits.carryWaits) {
        s.Line(carryWait);
        s.Delay(waits.carry);
        Op(s, "goto", loop);
      }
      s.Part(kLowWait);
      s.Line(lowWait);
      s.Delay(waits.low);
    }
    s.Part(kLoopTop);
    s.Line(loop);
    Op(s, "clrwdt", "");
    Op(s, "bsf", tx);
    s.Part(kHigh);
    // bsf, the wait and bcf: the pin is high from the end of bsf to the end of bcf.
    s.Delay(waits.high);
    Op(s, "bcf", tx);
    s.Part(kLow);
    if (wide) {
      Op(s, "incfsz", std::string(kBurstCounter) + ",1");
      Op(s, "goto", lowWait);
      s.Part(kCarry);
      Op(s, "incfsz", High(kBurstCounter) + ",1");
      Op(s, "goto", waits.carryWaits ? carryWait : loop);
    } else {
      s.Delay(waits.low);
      Op(s, "decfsz", std::string(kBurstCounter) + ",1");
      Op(s, "goto", loop);
    }
    s.Part(kTail);
  }

  // The first sender loads its count before its silent half, the second
  // after it.
  void BurstSender(StretchSink& s, Rc5Sender sender, const Rc5SenderWaits& waits) {
    if (sender == Rc5Sender::Bit0) {
      s.Line("LABEL_RC5_Bit0");
      Burst(s, "LABEL_RC5_Bit0_", waits);
      s.Delay(waits.silent);
      Carry(s, BitOp::Clear);
    } else {
      s.Line("LABEL_RC5_Bit1");
      s.Delay(waits.silent);
      Burst(s, "LABEL_RC5_Bit1_", waits);
    }
    Op(s, "return", "");
  }

  // One bit time a pass: the wait, then bcf, btfsc and bsf, two rlf, decfsz and goto.
  void ReceiveLoop(StretchSink& s, int64_t wait) {
    const std::string loop = LoopLabel(s, "LABEL_RC5_Rx_");
    s.NextLabel();
    s.Delay(wait);
    Carry(s, BitOp::Clear);
    Op(s, "btfsc", rx);
    Carry(s, BitOp::Set);
    Op(s, "rlf", std::string(kBuffer) + ",1");
    Op(s, "rlf", High(kBuffer) + ",1");
    Op(s, "decfsz", std::string(kBitCounter) + ",1");
    Op(s, "goto", loop);
  }

  // The selections around the timed routines' waits, and the count's load.
  // The waits' lengths do not change them (see StretchSelections).
  void Measure(Rc5Machine& m) {
    if (!tx.empty()) {
      for (const Rc5Sender sender : {Rc5Sender::Bit0, Rc5Sender::Bit1}) {
        const std::vector<int> found =
            StretchSelections(c, kParts, [&](StretchSink& s) { BurstSender(s, sender, Rc5SenderWaits{}); });
        m.senders[static_cast<std::size_t>(sender)] = {found[kHigh],
                                                        found[kLow] + found[kLoopTop] + found[kLowWait],
                                                        found[kLowWait],
                                                        found[kCarry],
                                                        found[kCarryWait],
                                                        found[kHead] + found[kTail]};
      }
      for (const int above : SelectionCyclesAbove(c, TransmitLoopLines())) m.transmitLoopSelections += above;
      m.countLoad = static_cast<int64_t>(CountLoad().size());
    }
    if (!rx.empty()) m.receiveLoopSelections = StretchSelections(c, 1, [&](StretchSink& s) { ReceiveLoop(s, 0); })[0];
  }

  void BurstSenders() {
    for (const Rc5Sender sender : {Rc5Sender::Bit0, Rc5Sender::Bit1})
      WriteStretch(c, [&](StretchSink& s) { BurstSender(s, sender, plan.senderWaits[static_cast<std::size_t>(sender)]); });
  }

  void LoadBitCounter() { MoveConst(kBitCounter, BitCount()); }

  // The hold's cycles with their selections; 0 without a hold.
  int64_t HoldInterrupts() {
    const std::optional<InterruptHold> hold = TransmitterHold();
    if (!hold) return 0;
    const int64_t cycles = HoldCyclesAtEntry(c, *hold);
    EmitHoldInterrupts(c, *hold);
    return cycles;
  }
  void RestoreInterrupts() {
    if (const auto hold = TransmitterHold()) EmitRestoreInterrupts(c, *hold);
  }
  // Where each RC5OUT holds interrupts itself, the transmitter holds none.
  std::optional<InterruptHold> TransmitterHold() const {
    return c.handlerContext.rc5Sends ? std::nullopt : PlanInterruptHold(c, kHoldCopy);
  }

  void Receiver() {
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
    WriteStretch(c, [&](StretchSink& s) { ReceiveLoop(s, plan.receiveBitWait); });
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
  const CycleCounter count = CyclesOf(c);
  m.jumpCycles = count.Through("goto");
  m.skippedJump = count.SkippedCycles("goto");
  if (const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy)) m.holdCycles = HoldCyclesAtEntry(c, *hold);
  const std::variant<Rc5Timing, Rc5Refusal> settings = PlanRc5Settings(c.model);
  if (const Rc5Timing* timing = std::get_if<Rc5Timing>(&settings)) {
    Rc5Plan measured;
    measured.timing = *timing;
    Rc5Writer{c, measured}.Measure(m);
  }
  return m;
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

// Where a handler sends too, the statement holds interrupts from its first
// move to the frame's end: a frame sent between the moves and the bits would
// take this one's address, command and buffer.
void EmitRc5Send(Compiler& c, const Rc5SendOperands& s) {
  if (!Rc5SettingsFit(c.model) || c.rc5Refused) return;  // the project's check refused the routines
  const std::optional<InterruptHold> hold =
      c.handlerContext.rc5Sends ? PlanInterruptHold(c, kHoldCopy) : std::nullopt;
  if (hold) EmitHoldInterrupts(c, *hold);
  EmitMove(c, NamedOperand(c, kCode), s.code, MoveByteIndex(s.byteIndex));
  EmitMove(c, NamedOperand(c, kAddr), s.address, MoveByteIndex(s.byteIndex));
  c.out.Line(AsmInstruction("call", "LABEL_RC5_Buffer_in"));
  c.out.Line(AsmInstruction("call", "LABEL_RC5_Tx"));
  if (hold) EmitRestoreInterrupts(c, *hold);
}

// The library writer's entry: modes 2, 5 and 6 write the routines.
void EmitRc5(Compiler& c, int16_t mode, const Rc5Plan& plan) {
  Rc5Writer w{c, plan};
  const bool tx = plan.sends;
  const bool rx = plan.receives;
  switch (static_cast<Rc5Mode>(mode)) {
    case Rc5Mode::Routines:
      if (tx) w.BurstSenders();
      if (rx) w.Receiver();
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
