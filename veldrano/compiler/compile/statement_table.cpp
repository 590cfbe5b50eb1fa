// The statement table: keywords, checks and emitters.
#include "veldrano/compiler/compile/statement_table.h"

#include <functional>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/inner_statements.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/core/timer0_names.h"
#include "veldrano/base/token_literal.h"
#include "veldrano/project/device/register_names.h"
#include "veldrano/compiler/peripherals/ccp_timers.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/assignment.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/expr/rnd_count.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/glcd/glcd_subcommands.h"
#include "veldrano/compiler/peripherals/ccp_statements.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/peripherals/mm53200.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/peripherals/rc5.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/dim_statement.h"
#include "veldrano/compiler/plans/motor_step_plan.h"
#include "veldrano/compiler/statements/motor_statements.h"
#include "veldrano/compiler/statements/item_lists.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/compiler/statements/onchip_statements.h"
#include "veldrano/compiler/statements/pin_statements.h"
#include "veldrano/compiler/statements/pulse_statements.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/compiler/statements/usart_statements.h"
#include "veldrano/compiler/usb/hid_statement.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The operand the statement's row read at `token`; a place it did not read
// fails the statement.
const OperandValue& Read(Compiler& c, int token) {
  const OperandValue* v = c.operands.At(token);
  if (!v) throw StatementFailure("operand not read at token " + std::to_string(token));
  return *v;
}
// A variable, bit or pin the row read, as declared.
std::string Name(Compiler& c, int token) { return Read(c, token).name; }

// The value of a number operand that the statement's row has read and kept within a byte.
uint8_t NumberArgument(Compiler& c, int token) {
  const std::optional<int64_t> v = Read(c, token).number;
  if (!v) throw StatementFailure("number operand not read at token " + std::to_string(token));
  return static_cast<uint8_t>(*v);
}

// MATRIX PRINT item & item ...: up to eight cells, at tokens 2, 4 ... 16.
constexpr int kMatrixCells = 8;

void MatrixPrint(Compiler& c) { EmitMatrixPrint(c, ListItems(c, 2)); }
void MatrixBrght(Compiler& c) {
  uint8_t level = NumberArgument(c, 2);
  EmitMatrixBrght(c, level);
}
void MatrixBlink(Compiler& c) {
  uint8_t flag = NumberArgument(c, 2);
  EmitMatrixBlink(c, flag);
}
void MatrixAttrib(Compiler& c) {
  std::array<uint8_t, 4> values{};
  for (int i = 0; i < 4; ++i) values[static_cast<std::size_t>(i)] = NumberArgument(c, 2 + i);
  EmitMatrixAttrib(c, values);
}
// A byte index for the move generators; "" where the place is empty.
std::string ByteIndexArgument(Compiler& c, int token) {
  const std::optional<int64_t> v = c.operands.NumberAt(token);
  return v ? std::to_string(*v) : std::string();
}
void Rc5In(Compiler& c) { EmitRc5Receive(c, {Name(c, 1), Name(c, 2), ByteIndexArgument(c, 3)}); }
void Rc5Out(Compiler& c) {
  EmitRc5Send(c, {MoveOperandOf(c, ValueArgument(c, 1)), MoveOperandOf(c, ValueArgument(c, 2)), ByteIndexArgument(c, 3)});
}
void Inc(Compiler& c) { EmitInc(c, Name(c, 1)); }
// ON x and OFF x on a bit.
void BitOn(Compiler& c) { EmitBitOp(c, BitOp::Set, Name(c, 1)); }
void BitOff(Compiler& c) { EmitBitOp(c, BitOp::Clear, Name(c, 1)); }
void Dec(Compiler& c) { EmitDec(c, Name(c, 1)); }
void For(Compiler& c) { EmitFor(c, false); }
// The resting level of a pulse: 1 is high.
bool HighLevel(Compiler& c) { return OperandNumberOr(c, 2, 0) != 0; }
void PulseIn(Compiler& c) { EmitPulseIn(c, Name(c, 1), HighLevel(c), Name(c, 3)); }
void PulseOut(Compiler& c) { EmitPulseOut(c, Name(c, 1), HighLevel(c), MoveOperandOf(c, ValueArgument(c, 3))); }
void Count(Compiler& c) { EmitCount(c, static_cast<int>(OperandNumberOr(c, 1, 0)), OperandName(c, 2)); }
void Dec53200(Compiler& c) { EmitDec53200(c, Name(c, 1), ByteIndexArgument(c, 2)); }
void Cod53200(Compiler& c) { EmitCod53200(c, MoveOperandOf(c, ValueArgument(c, 1))); }
void MotorOn(Compiler& c) { EmitMotorOn(c, OperandNumberOr(c, 1, 0)); }
void MotorOff(Compiler& c) { EmitMotorOff(c, OperandNumberOr(c, 1, 0)); }
void MotorStep(Compiler& c) {
  EmitMotorStep(c, OperandNumberOr(c, 1, 0), OperandChoice(c, 2, kShiftWords) == kShiftLeft,
                OperandChoice(c, 3, kStepModeWords),
                c.operands.At(4) ? std::optional(MoveOperandOf(c, ValueArgument(c, 4))) : std::nullopt);
}
// The check refused a wait its plan cannot build.
void Pause(Compiler& c) { EmitPause(c, SureDelay(c, PlanPause(c, std::to_string(c.operands.Number(1, 0))))); }
void Sleep(Compiler& c) { EmitSleep(c, std::to_string(c.operands.Number(1, 0))); }
void Ds1820In(Compiler& c) { EmitDs1820In(c, Name(c, 1), Name(c, 2)); }
void Sound(Compiler& c) { EmitSound(c, OperandName(c, 1), OperandNumber(c, 2), OperandNumber(c, 3)); }
// ON TIMER ms statement: the statement begins at token 3.
constexpr int kTimedStatement = 3;
void OnTimer(Compiler& c) {
  std::vector<std::string> statement;
  for (const OperandValue* word : c.operands.From(kTimedStatement)) {
    const auto at = static_cast<std::size_t>(word->token - kTimedStatement);
    if (statement.size() <= at) statement.resize(at + 1);
    statement[at] = word->name;
  }
  statement.resize(kLineTokenCount - kTimedStatement);
  CompileOnTimer(c, OperandNumber(c, 2), std::move(statement));
}
void UsartSend(Compiler& c) {
  const UsartSendStatement s{OperandName(c, 0), OperandName(c, 1), ListItems(c, 2)};
  if (!c.model.device.Features.HasUsart) EmitSoftUsartSend(c, s);
  else EmitHardwareUsartSend(c, s);
}
void UsartReceive(Compiler& c) {
  const std::string target = Name(c, 2);
  if (!c.model.device.Features.HasUsart) EmitSoftUsartReceive(c, target);
  else EmitHardwareUsartReceive(c, target);
}
// RX and TX were replaced by USART: a message, no code.
void ChangedCommand(Compiler& c) {
  AddMessage(c, c.CurrentLine, OperandName(c, 0) + " " + LoadText(523));
}
// NOT x is compiled as x = x XOR 0XFFFFFF.
void Not(Compiler& c) {
  const OperandValue target = NamedOperand(c, Name(c, 1));
  EmitBitwiseLogic(c, target, target, "XOR", ConstantOperand(0xFFFFFF));
}
void Rotate(Compiler& c) { EmitRotate(c, Name(c, 1), OperandChoice(c, 2, kShiftWords)); }
// REVERSE pin & pin ...
void Reverse(Compiler& c) {
  std::vector<std::string> pins;
  for (const OperandValue* pin : c.operands.From(1)) pins.push_back(pin->name);
  EmitReverse(c, pins);
}
void Toggle(Compiler& c) { EmitToggle(c, Name(c, 1)); }
void Peek(Compiler& c) { EmitPeek(c, MoveOperandRead(c, 1), Name(c, 2)); }
void Poke(Compiler& c) { EmitPoke(c, MoveOperandRead(c, 1), MoveOperandRead(c, 2)); }
void AdcRead(Compiler& c) {
  EmitRead(c, static_cast<int>(c.operands.Number(1, 0)), Name(c, 2), c.operands.Number(3, 0) != 0);
}
void Vout(Compiler& c) {
  const ValueOperand level = ValueArgument(c, 1);
  EmitVout(c, level.written, level.literal, static_cast<int>(OperandNumberOr(c, 2, 0)));
}
void VoutOn(Compiler& c) { EmitVoutOutput(c, true); }
void VoutOff(Compiler& c) { EmitVoutOutput(c, false); }
// The CCP module number of token 1; a place that holds no number fails the statement.
int ChannelArgument(Compiler& c) {
  const std::optional<int64_t> v = OperandNumber(c, 1);
  if (!v || *v > INT16_MAX) throw StatementFailure("module number is not a number: " + OperandName(c, 1));
  return static_cast<int>(*v);
}

// A number operand that must fit `T`; a name or a larger value fails the statement.
template <class T>
T FittingArgument(Compiler& c, int token, int64_t fallback) {
  const int64_t v = OperandNumberOr(c, token, fallback);
  if (v > std::numeric_limits<T>::max()) throw StatementFailure("argument out of range: " + OperandName(c, token));
  return static_cast<T>(v);
}

bool EnhancedKeyword(Compiler& c) { return vb::LCase(OperandName(c, 0)).starts_with("e"); }

// PWM module FWD | RW sets the direction; the other forms set the module up.
bool DirectionForm(Compiler& c) {
  const std::string direction = vb::LCase(OperandName(c, 2));
  return direction == "fwd" || direction == "rw";
}
bool HardwarePwmKeyword(Compiler& c) { return c.model.device.Features.HasCcp1 || EnhancedKeyword(c); }
PwmSetup PwmSetupArguments(Compiler& c) {
  return {ChannelArgument(c), EnhancedKeyword(c), FittingArgument<int32_t>(c, 2, 0), ValueArgument(c, 3),
          FittingArgument<int16_t>(c, 4, 0)};
}
void HardwarePwm(Compiler& c) {
  if (DirectionForm(c)) {
    EmitPwmDirection(c, ChannelArgument(c), EnhancedKeyword(c), vb::LCase(OperandName(c, 2)) == "fwd");
    return;
  }
  EmitPwmSetup(c, PwmSetupArguments(c));
}
// The module's registers written with interrupts held where statements of
// another side write them too.
void HeldForSides(Compiler& c, const std::function<void()>& write) {
  const std::optional<InterruptHold> hold =
      PlanSidesHold(c, "TABREG", static_cast<int>(ResourceKind::Ccp), ChannelArgument(c));
  if (hold) EmitHoldInterrupts(c, *hold);
  write();
  if (hold) EmitRestoreInterrupts(c, *hold);
}
void Pwm(Compiler& c) {
  if (HardwarePwmKeyword(c)) HeldForSides(c, [&c] { HardwarePwm(c); });
  else EmitSoftPwm(c);
}
void PwmDuty(Compiler& c) {
  HeldForSides(c, [&c] {
    EmitPwmDuty(c, ChannelArgument(c), ValueArgument(c, 2), FittingArgument<int16_t>(c, 3, 0));
  });
}
// What the PWM module can build: the set-up's frequency and duty, a duty in
// the resolution of the last set-up.
void CheckPwmBuilds(StatementCheck& k) {
  Compiler& c = k.compiler();
  if (!HardwarePwmKeyword(c) || DirectionForm(c)) return;
  if (const std::optional<std::string> refused = PwmSetupRefusal(c, PwmSetupArguments(c))) k.Post(*refused);
}
void CheckPwmDutyBuilds(StatementCheck& k) {
  if (const std::optional<std::string> refused = PwmDutyRefusal(k.compiler(), ValueArgument(k.compiler(), 2)))
    k.Post(*refused);
}
void CcpCapture(Compiler& c) { EmitCcpCapture(c, NumberArgument(c, 1), Name(c, 2)); }
void CcpCompare(Compiler& c) { EmitCcpCompare(c, NumberArgument(c, 1), ValueArgument(c, 2)); }
void CaptureOn(Compiler& c) { EmitCcpModeOn(c, ChannelArgument(c), EnhancedKeyword(c), CcpTimerUse::Capture); }
void CompareOn(Compiler& c) { EmitCcpModeOn(c, ChannelArgument(c), EnhancedKeyword(c), CcpTimerUse::Compare); }
void PwmOn(Compiler& c) { EmitPwmOn(c, ChannelArgument(c)); }
void CcpOff(Compiler& c) { EmitCcpOff(c, ChannelArgument(c)); }

// The tokens read by the forms whose count depends on their tokens.
// A statement that ends in an optional number at `slot`: a name there is not read.
template <int slot>
int OptionalNumberReads(StatementCheck& k) {
  return OptionalNumberSlot(k, slot) ? slot + 1 : slot;
}
// NEXT [counter]: a name that is not the counter of the FOR it closes is not read.
int NextReads(StatementCheck& k) {
  BlockStacks& blocks = k.records().BlockStacks;
  if (blocks.ForOpenCount <= 0 || k.Empty(1)) return 2;
  return vb::UCase(k.Tok(1)) == vb::UCase(OpenForCounter(blocks)) ? 2 : 1;
}
// What a refused block line still does to its block.
// An IF line with nothing after THEN, wherever THEN stands, or with nothing
// after its conditions, opens a block.
void RefusedIf(StatementCheck& k) {
  bool nested = false;
  for (int i = 1; i < kLineTokenCount; ++i) {
    if (k.Upper(i) != "THEN") continue;
    if (i + 1 >= kLineTokenCount || k.Empty(i + 1)) return KeepBlockOfRefusedIf(k.compiler());
    // A FOR or an IF after THEN is refused there and still opens its block,
    // as it would on its own line.
    const std::string after = k.Upper(i + 1);
    if (after == "IF") {
      nested = true;
      continue;
    }
    if (after == "FOR") KeepBlockOfRefusedFor(k.compiler(), i + 2 < kLineTokenCount ? k.Tok(i + 2) : std::string());
    // One word after THEN that is no statement (IF x <> .5 THEN x) is a
    // block IF's line with a slip: it opens the block.
    if (BareWordAfterThen(k, i + 1)) KeepBlockOfRefusedIf(k.compiler());
    return;
  }
  if (nested) return;
  for (int i = 4; i < kLineTokenCount; i += 4) {
    const std::string word = k.Upper(i);
    if (word == "AND" || word == "OR") continue;
    if (word.empty()) KeepBlockOfRefusedIf(k.compiler());
    return;
  }
}
// A closing line refused still closes its own block, the innermost of its
// kind; the blocks it crosses inside that one are said at its line.
const OpenBlock* SayCrossedInside(StatementCheck& k, const OpenBlock* own) {
  if (own) SayBlocksInside(k.records().BlockStacks, *own);
  return own;
}
const OpenBlock* SayCrossedInside(StatementCheck& k, BlockKind kind) {
  return SayCrossedInside(k, InnermostOpenHere(k.records().BlockStacks, kind));
}
void RefusedEndIf(StatementCheck& k) {
  SayCrossedInside(k, BlockKind::If);
  KeepBlockOfRefusedEndIf(k.compiler());
}
void RefusedFor(StatementCheck& k) { KeepBlockOfRefusedFor(k.compiler(), k.Tok(1)); }
// A NEXT that names the counter of a FOR around the innermost one closes that
// FOR; one that names no counter of an open FOR closes none, and leaves the
// innermost open for the NEXT below it.
void RefusedNext(StatementCheck& k) {
  if (const OpenBlock* named = SayCrossedInside(k, NamedOuterFor(k)))
    return KeepBlockOfRefusedNext(k.compiler(), named->number);
  BlockStacks& b = k.records().BlockStacks;
  const OpenBlock* own = SayCrossedInside(k, BlockKind::For);
  if (own && !k.Empty(1) && !OpenForCounting(b, k.Tok(1))) return SayLeftOpen(b, *own, BlockKind::For);
  KeepBlockOfRefusedNext(k.compiler());
}
void RefusedDo(StatementCheck& k) { KeepBlockOfRefusedDo(k.compiler()); }
void RefusedLoop(StatementCheck& k) {
  SayCrossedInside(k, BlockKind::Do);
  KeepBlockOfRefusedLoop(k.compiler());
}
// The check counts the SELECT blocks: END SELECT closes one when one was open.
void RefusedSelectCase(StatementCheck& k) {
  const std::string word = k.Upper(0);
  // A misspelled SELECT or END SELECT counts as the check counts the others.
  int16_t& depth = k.records().SelectOpenCount;
  if (k.compiler().checked.rowCheckSkipped && word == "SELECT" && depth < std::numeric_limits<int16_t>::max()) ++depth;
  if (k.compiler().checked.rowCheckSkipped && word == "END" && depth > std::numeric_limits<int16_t>::min()) --depth;
  if (word == "SELECT") KeepBlockOfRefusedSelect(k.compiler());
  // A CASE after CASE ELSE stands for a SELECT CASE line missing: it opens
  // that SELECT's block. Its line may as well be the missing END SELECT of
  // the SELECT whose case it ends: the SELECTs around it are guesses too.
  else if (word == "CASE" && k.compiler().checked.caseOpensSelect) {
    BlockStacks& b = k.records().BlockStacks;
    for (const OpenBlock& around : b.Nesting.open)
      if (around.sub == b.Nesting.sub && around.kind == BlockKind::Select) MarkBlockSaid(b, around);
    KeepBlockOfRefusedSelect(k.compiler());
  }
  // A CASE inside a block opened in its case closes nothing, and says that block.
  else if (word == "CASE") {
    MeetCase(k.records().BlockStacks);
    SayCrossedInside(k, BlockKind::Select);
  }
  else if (word == "END" && k.records().SelectOpenCount >= 0) {
    SayCrossedInside(k, BlockKind::Select);
    KeepBlockOfRefusedEndSelect(k.compiler());
  }
}

int DecAscReads(StatementCheck& k) { return DecAscLastDigit(k) + 1; }
int ForReads(StatementCheck& k) { return k.Upper(6) == "STEP" ? 8 : 6; }
// DIM name AS type, and a pin number after a port or a register.
int DimReads(StatementCheck& k) {
  const std::string type = k.Upper(3);
  return type == "BIT" || type == "BYTE" || type == "WORD" || type == "LONG" ? 4 : 5;
}
// SELECT CASE x, CASE ELSE, CASE IS op value, END SELECT.
int SelectCaseReads(StatementCheck& k) {
  const std::string word = k.Upper(0);
  if (word == "SELECT") return 3;
  if (word == "CASE") return k.Upper(1) == "ELSE" ? 2 : 4;
  return 2;
}
// PWM module frequency duty [justification] or PWM module FWD | RW; without a
// CCP module PWM pin cycles duty.
bool CcpPwm(StatementCheck& k) { return k.device().Features.HasCcp1 || k.Lower(0) == "epwm"; }
int PwmReads(StatementCheck& k) {
  const std::string direction = k.Lower(2);
  if (direction == "fwd" || direction == "rw") return 3;
  return CcpPwm(k) ? 5 : 4;
}
// A row whose emitter builds only some of the forms the operands allow:
// `builds` refuses the others.
StatementRow Built(StatementRow row, Checker builds) {
  for (StatementCase& sub : row.cases) sub.builds = builds;
  return row;
}

// GLCD sub-command operands: one case per sub-command of the GLCD table.
StatementRow GlcdRow() {
  StatementRow row{{"glcd"}, {}};
  for (const GlcdSubCommand& command : GlcdSubCommands()) {
    std::vector<Operand> places = {WordAt(1)};
    places.insert(places.end(), command.operands.begin(), command.operands.end());
    std::vector<OperandForm> operands = {{nullptr, std::move(places)}};
    row.cases.push_back({command.name, CheckGlcd, CompileGlcdStatement, command.reads, std::move(operands)});
  }
  row.cases.push_back({"", CheckGlcd, nullptr, kReadsAll});
  return Built(std::move(row), CheckGlcdBuilds);
}

// PAUSE and SLEEP: microseconds above 0, as plain decimal digits.
constexpr int kValueNotManaged = 54;
const Operand kMicroseconds = AmountAt(1, 1, std::numeric_limits<int64_t>::max(), kValueNotManaged);

// The largest literals of the places whose width the project sets.
// OWOUT sends one byte: of a wider literal only with the byte's number.
int64_t OneWireLargest(StatementCheck& k) { return LargestInBytes(k.Empty(2) ? 1 : 3); }
// PULSEOUT counts the length down in WREG3.
int64_t PulseLengthLargest(StatementCheck& k) { return LargestInBytes(k.VariableBytes("WREG3")); }
// COD53200 sends what REG53200 holds.
int64_t CodecLargest(StatementCheck& k) { return LargestInBytes(k.VariableBytes("REG53200")); }
// An I2C address goes through WREG_I2C_ADDR, a byte or a WORD.
int64_t I2cAddressLargest(StatementCheck& k) { return LargestInBytes(k.VariableBytes("WREG_I2C_ADDR")); }
// An SPI address goes out in as many bytes as the M.S.S.P. page sets.
int64_t SpiAddressLargest(StatementCheck& k) { return LargestInBytes(SpiAddressBytes(k.model().SSp)); }
// A PWM duty has ten bits at most; the emitter refuses more than the
// resolution of the set-up gives.
constexpr int64_t kLargestDuty = 1023;
// VOUT takes the low four bits of any literal.
constexpr int64_t kLargestLiteral = 0xFFFFFF;
constexpr int64_t kLargestFrequency = INT32_MAX;
constexpr int kNoValidNumber = 7;
constexpr int kNotZeroOrOne = 9;
constexpr int kLineNotSupported = 20;
constexpr int kLineNotValid = 60;
constexpr int kColumnNotValid = 61;
// DS1820IN's sign is no bit.
constexpr int kSignNotBit = 43;

Operand CcpModuleAt(int token) {
  Operand o = NumberUpTo(token, 1, CcpModuleLargest, kNoValidNumber);
  o.wordText = kNoValidNumber;
  return o;
}
// CAPTURE module variable; the check refuses a literal in the variable's place.
bool CaptureIntoLiteral(StatementCheck& k) { return k.Literal(2).IsConstant(); }
const std::vector<OperandForm> kCaptureOperands = {{CaptureIntoLiteral, {CcpModuleAt(1)}},
                                                   {nullptr, {CcpModuleAt(1), WrittenAt(2)}}};

// The A/D channels are those the device names AN0, AN1 ...; a device
// without them leaves the check of READ to say so.
constexpr int64_t kLargestChannelSelect = 15;
int64_t AdcChannelLargest(StatementCheck& k) {
  for (int64_t channel = kLargestChannelSelect; channel >= 0; --channel)
    if (k.IsBit("AN" + std::to_string(channel))) return channel;
  return kLargestChannelSelect;
}

// GET reads into a variable: a constant there is a value the statement cannot take.
const Operand kGetTarget = WrittenAt(2, kValueNotManaged);

// The forms of a statement whose places depend on the module or its settings.
bool PwmSetupForm(StatementCheck& k) { return PwmReads(k) == 5; }
bool I2cForm(StatementCheck& k) { return k.model().SSp.SSPmode > 5; }
// Over SPI the address goes out when the page gives it bytes.
bool SpiAddressForm(StatementCheck& k) { return SpiAddressBytes(k.model().SSp) > 0; }

// READ on a chip without the converter is refused by its check alone.
bool HasAdc(StatementCheck& k) { return k.device().Features.HasAdc; }

// Operands that are the same in every form.
std::vector<OperandForm> Always(std::vector<Operand> operands) { return {{nullptr, std::move(operands)}}; }

// A row whose every sub-case has the same check.
StatementRow Row(std::vector<std::string_view> keywords, Checker check, StatementEmitter emit,
                 TokenReads reads = {}, std::vector<OperandForm> operands = {}) {
  return {std::move(keywords), {{"", check, emit, reads, std::move(operands)}}};
}

// A row whose emitter is followed by the label and assignment tests.
StatementRow ThenFallBack(std::vector<std::string_view> keywords, Checker check, StatementEmitter emit,
                          TokenReads reads = {}, std::vector<OperandForm> operands = {}) {
  StatementRow row = Row(std::move(keywords), check, emit, reads, std::move(operands));
  row.thenFallBack = true;
  return row;
}

// A row of a block statement: `refused` keeps the block of a refused line.
StatementRow Block(StatementRow row, Checker refused) {
  for (StatementCase& sub : row.cases) sub.refused = refused;
  return row;
}

StatementRow OnToken1(std::vector<std::string_view> keywords, std::vector<StatementCase> cases) {
  return {std::move(keywords), std::move(cases)};
}

// PWM module frequency duty [byte]: the frequency and the duty by their
// values. FWD and RW, and the pin form of a device without CCP (PWM pin
// period duty), are read by their check: the module or pin, the word or the
// period and the duty as the check took them.
const std::vector<OperandForm> kPwmOperands = {
    {PwmSetupForm,
     {WordAt(1), NumberAt(2, 1, kLargestFrequency, kNoValidNumber), ValueAt(3, kLargestDuty), ByteOfAt(4, 3)}},
    {nullptr, {WordAt(1), WordAt(2), WordAt(3)}}};
// The CCP module of the statements that name only the module, as their check read it.
const std::vector<OperandForm> kCcpModuleOperand = {{nullptr, {WordAt(1)}}};

// ON TIMER ms statement: the statement after the time as written.
std::vector<OperandForm> OnTimerOperands() {
  std::vector<Operand> operands = {WordAt(2)};
  for (const Operand& word : WordsFrom(3)) operands.push_back(word);
  return {{nullptr, std::move(operands)}};
}
const std::vector<OperandForm> kOnTimerOperands = OnTimerOperands();

// VOUT level [byte]: the byte's number as the row's reads take it.
bool VoutByteForm(StatementCheck& k) { return OptionalNumberReads<2>(k) == 3; }
const std::vector<OperandForm> kVoutOperands = {{VoutByteForm, {ValueAt(1, kLargestLiteral), WordAt(2)}},
                                                {nullptr, {ValueAt(1, kLargestLiteral)}}};

// MOTORSTEP motor direction mode [count]: the count is a value, no bit,
// a constant up to what the step counter holds.
Operand StepCountAt(int token) {
  Operand o = ValueAt(token, [](StatementCheck& k) { return MotorStepCountLargest(k.compiler()); });
  o.optional = true;
  o.bitText = 26;
  return o;
}

// MATRIX PRINT: byte values and texts joined by "&"; the check says when there is none.
bool HasMatrixItems(StatementCheck& k) { return !k.Empty(2); }
const std::vector<OperandForm> kMatrixPrintOperands = {{HasMatrixItems, {ValuesFrom(2, 255)}}};

std::vector<StatementRow> BuildTable() {
  return {
      OnToken1({"hid"},
               {{"SEND", CheckHid, TranslateHidStatement, kReadsAll, Always({WordAt(1), ValueListFrom(2, 255)})},
                {"RECEIVE", CheckHid, TranslateHidStatement, kReadsAll, Always({WordAt(1), WrittenFrom(2)})},
                {"", CheckHid, TranslateHidStatement, 2, Always({WordAt(1)})}}),
      ThenFallBack({"rnd"}, nullptr, EmitRnd, 2, Always({WrittenAt(1)})),
      GlcdRow(),
      Row({"pset", "npset"}, CheckGlcd, CompileGlcdStatement, 3, Always({GlcdColumnAt(1), GlcdLineAt(2)})),
      OnToken1({"matrix"},
               {{"PRINT", CheckMatrix, MatrixPrint, 1 + 2 * kMatrixCells, kMatrixPrintOperands},
                {"BRGHT", CheckMatrix, MatrixBrght, 3, Always({NumberAt(2, 0, 3, kNoValidNumber, kNoValidNumber)})},
                {"BLINK", CheckMatrix, MatrixBlink, 3, Always({NumberAt(2, 0, 1)})},
                {"CLEAR", CheckMatrix, EmitMatrixClear, 2},
                {"TEST", CheckMatrix, EmitMatrixTest, 2},
                {"ATTRIB", CheckMatrix, MatrixAttrib, 6,
                 Always({NumberAt(2, 0, 1), NumberAt(3, 0, 3), NumberAt(4, 0, 3), NumberAt(5, 0, 1)})},
                {"", CheckMatrix, nullptr, kReadsAll}}),
      Row({"owreset"}, nullptr, EmitOwReset, 1),
      Row({"owin"}, nullptr, EmitOwIn, kReadsAll, Always({WrittenFrom(1)})),
      Row({"owout"}, nullptr, EmitOwOut, 3, Always({ValueAt(1, OneWireLargest), ByteOfAt(2, 1)})),
      Row({"ds1820in"}, nullptr, Ds1820In, 3, Always({WrittenAt(1), BitAt(2, kSignNotBit)})),
      Row({"gp2in"}, CheckGp2In, EmitGp2In, 4, Always({WordAt(1), WordAt(2), WordAt(3)})),
      Row({"rc5in"}, nullptr, Rc5In, 4, Always({WrittenAt(1), WrittenAt(2), ByteOfAt(3, 1)})),
      Row({"rc5out"}, nullptr, Rc5Out, 4, Always({ValueAt(1, 31), ValueAt(2, 63), ByteOfAt(3, 1)})),
      Row({"inc"}, nullptr, Inc, 2, Always({WrittenAt(1)})),
      Row({"dec"}, nullptr, Dec, 2, Always({WrittenAt(1)})),
      Block(Row({"select", "case"}, CheckSelectCase, EmitSelectCase, SelectCaseReads), RefusedSelectCase),
      Row({"pause"}, CheckPause, Pause, 2, Always({kMicroseconds})),
      Built(Row({"input"}, nullptr, EmitKeyboardInput, 3, Always({WrittenAt(1), ByteOfAt(2, 1)})), CheckKeypadBuilds),
      Row({"reverse"}, nullptr, Reverse, kReadsAll, Always({PinsFrom(1)})),
      Row({"dim"}, CheckDim, CompileDim, DimReads),
      OnToken1({"on"},
               {{"LCD", nullptr, EmitLcdStatement, 2},
                {"TIMER", CheckTimer, OnTimer, kReadsAll, kOnTimerOperands},
                {"GLCD", CheckGlcd, EmitGlcdStatement, 2},
                {"", nullptr, BitOn, 2, Always({BitAt(1)})}}),
      OnToken1({"off"},
               {{"LCD", nullptr, EmitLcdStatement, 2},
                {"GLCD", CheckGlcd, EmitGlcdStatement, 2},
                {"", nullptr, BitOff, 2, Always({BitAt(1)})}}),
      OnToken1({"rotate"},
               {{"LCD", CheckLcdRotate, EmitLcdStatement, 3, Always({WordAt(1), WordAt(2)})},
                {"CURSOR", CheckLcdRotate, EmitLcdStatement, 3, Always({WordAt(1), WordAt(2)})},
                {"", CheckRotate, Rotate, 3, Always({WrittenAt(1), WordAt(2)})}}),
      Row({"print"}, nullptr, EmitLcdStatement, kReadsAll, Always({ValuesFrom(1, 255)})),
      Built(Row({"locate"}, nullptr, EmitLcdStatement, 3,
                Always({NumberAt(1, 1, 4, kLineNotValid, kLineNotSupported), NumberAt(2, 0, 255, kColumnNotValid)})),
            CheckLocateBuilds),
      Row({"cls", "reset"}, nullptr, EmitLcdStatement, 1),
      Row({"cursor"}, CheckCursor, EmitLcdStatement, 3, Always({WordAt(1), WordAt(2)})),
      Row({"goto"}, nullptr, EmitGoto, 2, Always({LabelAt(1)})),
      Row({"sub"}, CheckSub, EmitSub, 2),
      Row({"call"}, nullptr, EmitCall, 2, Always({LabelAt(1)})),
      Row({"return"}, nullptr, EmitReturn, 1),
      Block(Row({"if"}, CheckIf, CompileIf), RefusedIf),
      OnToken1({"end"},
               {{"IF", CheckEndIf, EmitEndIf, 2, {}, SetUpNeed::None, RefusedEndIf},
                {"SUB", CheckSub, EmitEndSub, 2},
                {"SELECT", CheckSelectCase, EmitSelectCase, 2, {}, SetUpNeed::None, RefusedSelectCase},
                {"FUNCTION", CheckEndFunction, EmitEndFunction, 2},
                {"", nullptr, nullptr, 1}}),
      Block(Row({"for"}, CheckFor, For, ForReads), RefusedFor),
      Block(Row({"next"}, CheckNext, EmitNext, NextReads), RefusedNext),
      Block(Row({"do"}, CheckDo, EmitDo), RefusedDo),
      Block(Row({"loop"}, CheckLoop, EmitLoop), RefusedLoop),
      Row({"exit"}, CheckExit, EmitExit, 2),
      Row({"sleep"}, CheckSleep, Sleep, 2, Always({kMicroseconds})),
      Row({"peek"}, nullptr, Peek, 3, Always({ValueAt(1, 255), WrittenAt(2)})),
      Row({"poke"}, nullptr, Poke, 3, Always({ValueAt(1, 255), ValueAt(2, 255)})),
      // Lines that begin with ASM are not checked.
      Row({"asm"}, nullptr, EmitAsmLine),
      OnToken1({"usart"},
               {{"SEND", CheckUsart, UsartSend, kReadsAll, Always({WordAt(1), ValuesFrom(2, 255)})},
                {"RECEIVE", CheckUsart, UsartReceive, 3, Always({WrittenAt(2)})},
                {"", CheckUsart, nullptr, kReadsAll}}),
      Row({"rx", "tx"}, nullptr, ChangedCommand),
      Row({"decasc", "decbcd"}, CheckDecAsc, EmitDecAsc, DecAscReads),
      ThenFallBack({"not"}, nullptr, Not, 2, Always({WrittenAt(1)})),
      Built(Row({"displayex"}, nullptr, EmitDisplayHex, kReadsAll, Always({ValuesFrom(1, 65535)})), CheckDisplayBuilds),
      Built(Row({"pwm"}, CheckPwm, Pwm, PwmReads, kPwmOperands), CheckPwmBuilds),
      Built(Row({"epwm"}, CheckPwm, Pwm, PwmReads, kPwmOperands), CheckPwmBuilds),
      Row({"capture", "ecapture"}, CheckCaptureCompare, CcpCapture, 3, kCaptureOperands),
      Row({"captureon", "ecaptureon"}, CheckCaptureCompare, CaptureOn, 2, kCcpModuleOperand),
      Row({"compare", "ecompare"}, CheckCaptureCompare, CcpCompare, 3,
          Always({CcpModuleAt(1), ValueAt(2, 65535)})),
      Row({"compareon", "ecompareon"}, CheckCaptureCompare, CompareOn, 2, kCcpModuleOperand),
      Built(Row({"sound"}, CheckSound, Sound, 4, Always({PinAt(1), WordAt(2), WordAt(3)})), CheckSoundBuilds),
      Row({"dec53200"}, nullptr, Dec53200, 3,
          Always({WrittenAt(1), OptionalNumberAt(2, 0, 2, kValueOutOfRange)})),
      Row({"cod53200"}, nullptr, Cod53200, 2, Always({ValueAt(1, CodecLargest)})),
      Row({"read"}, CheckRead, AdcRead, 4,
          {{HasAdc, {NumberUpTo(1, 0, AdcChannelLargest), WrittenAt(2), OptionalNumberAt(3, 0, 1, kNotZeroOrOne)}},
           {nullptr, {WordAt(1), WordAt(2), WordAt(3)}}}),
      OnToken1({"timer"},
               {{"ON", CheckTimer, EmitTimerOn, 2}, {"OFF", CheckTimer, EmitTimerOff, 2}, {"", CheckTimer, nullptr, kReadsAll}}),
      Row({"pwmon", "epwmon"}, CheckPwm, PwmOn, 2, kCcpModuleOperand),
      Row({"pwmoff", "epwmoff"}, CheckPwm, CcpOff, 2, kCcpModuleOperand),
      Row({"captureoff", "compareoff", "ecaptureoff", "ecompareoff"}, CheckCaptureCompare, CcpOff, 2,
          kCcpModuleOperand),
      Built(Row({"pwmduty", "epwmduty"}, CheckPwm, PwmDuty, 4,
                Always({WordAt(1), ValueAt(2, kLargestDuty), ByteOfAt(3, 2)})),
            CheckPwmDutyBuilds),
      Row({"pulsein"}, CheckPulse, PulseIn, 4, Always({PinAt(1), WordAt(2), WrittenAt(3)})),
      Row({"pulseout"}, CheckPulse, PulseOut, 4, Always({PinAt(1), WordAt(2), ValueAt(3, PulseLengthLargest)})),
      Row({"count"}, CheckCount, Count, 3, Always({NumberAt(1, 0, 3, kNoValidNumber), WordAt(2)})),
      Row({"get"}, CheckGetPut, EmitGetPut, 4,
          {{I2cForm, {ValueAt(1, I2cAddressLargest), kGetTarget, ByteOfAt(3, 2)}},
           {SpiAddressForm, {ValueAt(1, SpiAddressLargest), kGetTarget, WordAt(3)}},
           {nullptr, {WordAt(1), kGetTarget, WordAt(3)}}}),
      Row({"put"}, CheckGetPut, EmitGetPut, 4,
          {{I2cForm, {ValueAt(1, I2cAddressLargest), ValueAt(2, 255), ByteOfAt(3, 2)}},
           {SpiAddressForm, {ValueAt(1, SpiAddressLargest), ValueAt(2, 255), WordAt(3)}},
           {nullptr, {WordAt(1), ValueAt(2, 255), WordAt(3)}}}),
      Row({"vout"}, CheckVout, Vout, OptionalNumberReads<2>, kVoutOperands),
      Row({"vouton"}, CheckVout, VoutOn, 1),
      Row({"voutoff"}, CheckVout, VoutOff, 1),
      Built(Row({"displaybcd"}, nullptr, EmitDisplaySegments, kReadsAll, Always({ValuesFrom(1, 65535)})),
            CheckDisplayBuilds),
      Row({"toggle"}, nullptr, Toggle, 2, Always({BitAt(1)})),
      Row({"motoron"}, CheckMotor, MotorOn, 2, Always({WordAt(1)})),
      Row({"motoroff"}, CheckMotor, MotorOff, 2, Always({WordAt(1)})),
      Row({"motorstep"}, CheckMotor, MotorStep, 5, Always({WordAt(1), WordAt(2), WordAt(3), StepCountAt(4)})),
  };
}

// What a statement needs of the project, by keyword and token 1: "" for
// every case of the row.
struct StatementNeed {
  std::string_view keyword;
  std::string_view token1;
  SetUpNeed need;
};
constexpr StatementNeed kSetUpNeeds[] = {
    {"print", "", SetUpNeed::Lcd},
    {"locate", "", SetUpNeed::Lcd},
    {"cls", "", SetUpNeed::Lcd},
    {"cursor", "", SetUpNeed::Lcd},
    {"on", "LCD", SetUpNeed::Lcd},
    {"off", "LCD", SetUpNeed::Lcd},
    {"rotate", "LCD", SetUpNeed::Lcd},
    {"rotate", "CURSOR", SetUpNeed::Lcd},
    {"glcd", "", SetUpNeed::Glcd},
    {"pset", "", SetUpNeed::Glcd},
    {"on", "GLCD", SetUpNeed::Glcd},
    {"off", "GLCD", SetUpNeed::Glcd},
    {"usart", "", SetUpNeed::Usart},
    {"get", "", SetUpNeed::Mssp},
    {"put", "", SetUpNeed::Mssp},
    {"owreset", "", SetUpNeed::OneWire},
    {"owin", "", SetUpNeed::OneWire},
    {"owout", "", SetUpNeed::OneWire},
    {"ds1820in", "", SetUpNeed::OneWire},
    {"rc5in", "", SetUpNeed::Rc5},
    {"rc5out", "", SetUpNeed::Rc5},
    {"input", "", SetUpNeed::Keypad},
    {"dec53200", "", SetUpNeed::Codec},
    {"cod53200", "", SetUpNeed::Codec},
    {"displayex", "", SetUpNeed::SerialDisplay},
    {"displaybcd", "", SetUpNeed::SerialDisplay},
    {"matrix", "", SetUpNeed::Matrix},
    {"motoron", "", SetUpNeed::Motor},
    {"motoroff", "", SetUpNeed::Motor},
    {"motorstep", "", SetUpNeed::Motor},
    {"hid", "", SetUpNeed::Hid},
    {"pwm", "", SetUpNeed::Ccp},
    {"epwm", "", SetUpNeed::Ccp},
    {"pwmon", "", SetUpNeed::Ccp},
    {"pwmoff", "", SetUpNeed::Ccp},
    {"pwmduty", "", SetUpNeed::Ccp},
    {"capture", "", SetUpNeed::Ccp},
    {"captureon", "", SetUpNeed::Ccp},
    {"compare", "", SetUpNeed::Ccp},
    {"compareon", "", SetUpNeed::Ccp},
    {"captureoff", "", SetUpNeed::Ccp},
    {"vout", "", SetUpNeed::VoltageReference},
    {"peek", "", SetUpNeed::DataEeprom},
    {"poke", "", SetUpNeed::DataEeprom},
    {"vouton", "", SetUpNeed::VoltageReferenceOutput},
    {"voutoff", "", SetUpNeed::VoltageReferenceOutput},
};

// The table with the need of each case.
std::vector<StatementRow> WithSetUpNeeds(std::vector<StatementRow> table) {
  for (StatementRow& row : table)
    for (const StatementNeed& n : kSetUpNeeds) {
      if (row.keywords.front() != n.keyword) continue;
      for (StatementCase& sub : row.cases)
        if (n.token1.empty() || sub.token1 == n.token1) sub.need = n.need;
    }
  return table;
}

// What a statement takes of the chip, where its tokens, the device or the
// pages decide.
constexpr ResourceKind kTimer = ResourceKind::TimerCount;

// A module number in any number form; nullopt for anything else.
std::optional<int> ModuleOf(const LineTokenList& t) {
  const std::optional<int64_t> n = ReadLiteral(t[1]).Number();
  if (!n || *n < 1 || *n > 9) return std::nullopt;
  return static_cast<int>(*n);
}
bool HasModule(Compiler& c, int module) {
  const std::string n = std::to_string(module);
  return NamesRegister(c.model.device, "CCPR" + n + "L") || NamesRegister(c.model.device, "ECCPR" + n + "L");
}
// A CCP statement: its module, and the timer its mode counts on.
void CcpClaims(Compiler& c, const LineTokenList& t, std::vector<ResourceClaim>& claims, bool enhanced,
               std::optional<CcpTimerUse> use) {
  const std::optional<int> module = ModuleOf(t);
  if (!module || !HasModule(c, *module)) return;
  claims.push_back(Shares(ResourceKind::Ccp, *module));
  if (!use) return;
  if (const int timer = CcpTimer(c, *module, enhanced, *use); timer > 0) claims.push_back(Shares(kTimer, timer));
}
bool EnhancedWord(const LineTokenList& t) { return vb::UCase(t[0]).starts_with("E"); }
bool EnhancedModule(Compiler& c, const LineTokenList& t) {
  const std::optional<int> module = ModuleOf(t);
  return module && NamesRegister(c.model.device, "ECCP" + std::to_string(*module) + "CON");
}
// PWM module frequency duty starts the PWM timer; FWD and RW, and PWM on a
// pin of a chip without CCP, take no timer.
void PwmClaims(Compiler& c, const LineTokenList& t, std::vector<ResourceClaim>& claims) {
  const std::string direction = vb::LCase(t[2]);
  if (!c.model.device.Features.HasCcp1 && !EnhancedWord(t)) return;
  const bool setUp = direction != "fwd" && direction != "rw";
  CcpClaims(c, t, claims, EnhancedWord(t), setUp ? std::optional(CcpTimerUse::Pwm) : std::nullopt);
}
void PwmOnClaims(Compiler& c, const LineTokenList& t, std::vector<ResourceClaim>& claims) {
  CcpClaims(c, t, claims, EnhancedModule(c, t), CcpTimerUse::Pwm);
}
void CaptureClaims(Compiler& c, const LineTokenList& t, std::vector<ResourceClaim>& claims) {
  CcpClaims(c, t, claims, EnhancedWord(t), CcpTimerUse::CaptureClear);
}
void CaptureOnClaims(Compiler& c, const LineTokenList& t, std::vector<ResourceClaim>& claims) {
  CcpClaims(c, t, claims, EnhancedWord(t), CcpTimerUse::Capture);
}
void CompareOnClaims(Compiler& c, const LineTokenList& t, std::vector<ResourceClaim>& claims) {
  CcpClaims(c, t, claims, EnhancedWord(t), CcpTimerUse::Compare);
}
void ModuleClaims(Compiler& c, const LineTokenList& t, std::vector<ResourceClaim>& claims) {
  CcpClaims(c, t, claims, false, std::nullopt);
}

// ON TIMER serves timer 0's flag and sets the timer's count and prescaler,
// which the statement it runs may not change either.
void OnTimerClaims(Compiler& c, const LineTokenList&, std::vector<ResourceClaim>& claims) {
  const std::string flag = Timer0FlagName(c);
  if (flag.empty()) return;
  claims.push_back(HandlesFlag(flag));
  claims.push_back(Keeps(kTimer, 0));
}

// A SUB serves the flag it names, and, when it runs, uses the peripheral
// the flag belongs to: a timer's handler ticks with its count, a receive
// handler reads the received byte itself, a conversion's handler takes the
// end of each conversion.
struct FlagPeripheral {
  std::string_view flag;
  ResourceKind kind;
  int unit;
  Claim claim;
};
constexpr FlagPeripheral kFlagPeripherals[] = {
    {"T0IF", kTimer, 0, Claim::Shares},     {"TMR0IF", kTimer, 0, Claim::Shares},
    {"TMRIF", kTimer, 0, Claim::Shares},    {"TMR1IF", kTimer, 1, Claim::Shares},
    {"TMR2IF", kTimer, 2, Claim::Shares},   {"TMR3IF", kTimer, 3, Claim::Shares},
    {"RCIF", ResourceKind::UsartReceiver, 0, Claim::Takes},
    {"RC1IF", ResourceKind::UsartReceiver, 0, Claim::Takes},
    // READ and GP2IN wait for the end of their conversion by the flag, which
    // the handler would clear first.
    {"ADIF", ResourceKind::Adc, 0, Claim::Takes},
};
void SubClaims(Compiler& c, const LineTokenList& t, std::vector<ResourceClaim>& claims) {
  if (t[1].empty()) return;
  claims.push_back(HandlesFlag(t[1]));
  for (const FlagPeripheral& p : kFlagPeripherals)
    if (vb::UCase(t[1]) == p.flag && SubOfFlagRuns(c, t[1])) claims.push_back({{p.kind, p.unit, {}}, p.claim});
}

// The RC5 page's time-out timer, reloaded by RC5IN. RC5IN fills the frame
// registers while it waits for a frame, with interrupts let in: a frame is
// one side's, and another side's RC5IN or RC5OUT would overwrite it.
void Rc5InClaims(Compiler& c, const LineTokenList&, std::vector<ResourceClaim>& claims) {
  claims.push_back(OneSide(ResourceKind::Rc5Frame));
  if (c.model.Rc5.Enabled && c.model.Rc5.TimeOut > 0) claims.push_back(Takes(kTimer, c.model.Rc5.TimeOut - 1));
}

// The USART statements: the module where the chip has one, else the
// software line's pins. A received byte reaches one reader: the lines of
// one side may read the receiver, another side's may not.
void UsartClaims(Compiler& c, const LineTokenList& t, std::vector<ResourceClaim>& claims) {
  const bool receive = vb::UCase(t[1]) == "RECEIVE";
  if (receive) claims.push_back(OneSide(ResourceKind::UsartReceiver));
  if (!c.model.device.Features.HasUsart) {
    claims.push_back(Shares(ResourceKind::BusPins, static_cast<int>(SoftBus::Usart)));
    return;
  }
  if (!receive) claims.push_back(Shares(ResourceKind::UsartSender));
}

// GET and PUT drive the software I2C line's pins where the chip has no
// master module.
void MsspClaims(Compiler&, const LineTokenList&, std::vector<ResourceClaim>& claims) {
  claims.push_back(Shares(ResourceKind::BusPins, static_cast<int>(SoftBus::I2c)));
}

// A motor's phase is read, stepped and written back: one side's steps.
void MotorClaims(Compiler&, const LineTokenList& t, std::vector<ResourceClaim>& claims) {
  const std::optional<int64_t> n = ReadLiteral(t[1]).Number();
  if (n && *n >= 1 && *n <= 3) claims.push_back(OneSide(ResourceKind::Motor, static_cast<int>(*n)));
}

// COUNT n ON and OFF set the counter's state: whether it counts, and the
// level its handler judges the next edge against.
void CounterBits(const LineTokenList& t, std::vector<LibraryBit>& bits) {
  const std::optional<int64_t> n = ReadLiteral(t[1]).Number();
  if (!n || *n < 0 || *n > 3) return;
  const std::string k = std::to_string(*n);
  const std::string word = vb::UCase(t[2]);
  if (word == "ON" || word == "OFF") bits.push_back({"CnT_" + k, BitRole::State});
  if (word == "ON") bits.push_back({"CnT_Old" + k, BitRole::State});
}

// A transfer's error bit, and the presence that a 1-Wire reset found.
const LibraryBit kI2cError = {"I2C_Error", BitRole::Result};
const LibraryBit kPresence = {"OW_IOBit", BitRole::Result};

const ResourceClaim kOneWirePins = Shares(ResourceKind::BusPins, static_cast<int>(SoftBus::OneWire));
// A reset may run on both sides; the bytes after it are one side's exchange
// with the devices, which another side's reset or slots would break.
const ResourceClaim kOneWireReset = Shares(ResourceKind::OneWireTalk);
const ResourceClaim kOneWireBytes = OneSide(ResourceKind::OneWireTalk);
// The character LCD keeps its place between statements: one side's.
const ResourceClaim kLcd = OneSide(ResourceKind::Lcd);
const ResourceClaim kTableRead = Shares(ResourceKind::TablePointer);
// The graphic LCD keeps its place and its drawing between moves: one side's.
const ResourceClaim kGlcd = OneSide(ResourceKind::Glcd);

// What each statement takes, by keyword and token 1 ("" for every case of
// the row).
struct StatementResources {
  std::string_view keyword;
  std::string_view token1;
  ResourceDeclaration resources;
};
std::vector<StatementResources> ResourceNeeds() {
  return {
      {"on", "TIMER", {{}, OnTimerClaims, "ON TIMER"}},
      {"timer", "", {{Shares(kTimer, 0)}, nullptr, "ON TIMER"}},
      {"sub", "", {{}, SubClaims}},
      // SLEEP reloads timer 0 and waits for it at the Timer page's prescaler.
      {"sleep", "", {{Takes(kTimer, 0)}}},
      // RND seeds from timer 0's count, which it starts where it stands still.
      {"rnd", "", {{Reads(kTimer, 0)}}},
      {"peek", "", {{Shares(ResourceKind::Eeprom)}}},
      {"poke", "", {{Shares(ResourceKind::Eeprom)}}},
      {"read", "", {{Shares(ResourceKind::Adc)}}},
      {"gp2in", "", {{Shares(ResourceKind::Adc)}}},
      {"usart", "SEND", {{kTableRead}, UsartClaims}},
      {"usart", "RECEIVE", {{}, UsartClaims}},
      {"rc5in", "", {{}, Rc5InClaims}},
      {"rc5out", "", {{Shares(ResourceKind::Rc5Frame)}}},
      {"owreset", "", {{kOneWirePins, kOneWireReset}, nullptr, {}, {kPresence}}},
      {"owin", "", {{kOneWirePins, kOneWireBytes}}},
      {"owout", "", {{kOneWirePins, kOneWireBytes}}},
      {"ds1820in", "", {{kOneWirePins, kOneWireBytes}, nullptr, {}, {kPresence}}},
      {"get", "", {{}, MsspClaims, {}, {kI2cError}}},
      {"put", "", {{}, MsspClaims, {}, {kI2cError}}},
      {"count", "", {{}, nullptr, {}, {}, CounterBits}},
      {"pwm", "", {{}, PwmClaims}},
      {"epwm", "", {{}, PwmClaims}},
      {"pwmon", "", {{}, PwmOnClaims}},
      {"pwmoff", "", {{}, ModuleClaims}},
      {"pwmduty", "", {{}, ModuleClaims}},
      {"capture", "", {{}, CaptureClaims}},
      {"compare", "", {{}, ModuleClaims}},
      {"captureon", "", {{}, CaptureOnClaims}},
      {"compareon", "", {{}, CompareOnClaims}},
      {"captureoff", "", {{}, ModuleClaims}},
      {"print", "", {{kTableRead, kLcd}}},
      {"locate", "", {{kLcd}}},
      {"cls", "", {{kLcd}}},
      {"cursor", "", {{kLcd}}},
      {"on", "LCD", {{kLcd}, nullptr, "ON LCD"}},
      {"off", "LCD", {{kLcd}, nullptr, "OFF LCD"}},
      {"rotate", "LCD", {{kLcd}, nullptr, "ROTATE LCD"}},
      {"rotate", "CURSOR", {{kLcd}, nullptr, "ROTATE CURSOR"}},
      {"decasc", "", {{kTableRead}}},
      {"displayex", "", {{kTableRead}}},
      {"displaybcd", "", {{kTableRead}}},
      {"motorstep", "", {{kTableRead}, MotorClaims}},
      {"glcd", "", {{kTableRead, kGlcd}, nullptr, "GLCD"}},
      {"pset", "", {{kGlcd}}},
      {"on", "GLCD", {{kGlcd}, nullptr, "ON GLCD"}},
      {"off", "GLCD", {{kGlcd}, nullptr, "OFF GLCD"}},
      {"input", "", {{kTableRead, Shares(ResourceKind::Keypad)}}},
      {"matrix", "", {{kTableRead}}},
  };
}

// The table with the need and the resources of each case.
std::vector<StatementRow> WithResources(std::vector<StatementRow> table) {
  for (StatementRow& row : table)
    for (const StatementResources& n : ResourceNeeds()) {
      if (row.keywords.front() != n.keyword) continue;
      for (StatementCase& sub : row.cases)
        if (n.token1.empty() || sub.token1 == n.token1) sub.resources = n.resources;
    }
  return table;
}

}  // namespace

std::optional<ResourceOwner> StatementOwner(Compiler& c, const LineTokenList& t) {
  if (t.size() < static_cast<std::size_t>(kLineTokenCount)) return std::nullopt;
  const StatementRow* row = FindStatementRow(vb::LCase(t[0]));
  if (!row) return std::nullopt;
  const StatementCase& sub = FindStatementCase(*row, t[1]);
  ResourceOwner owner;
  owner.claims = sub.resources.claims;
  if (sub.resources.rule) sub.resources.rule(c, t, owner.claims);
  if (owner.claims.empty()) return std::nullopt;
  owner.name = std::string(sub.resources.owner);
  if (vb::LCase(t[0]) == "sub") {
    owner.name = "SUB " + t[1];
    owner.subFlag = t[1];
  } else if (owner.name.empty()) {
    owner.name = vb::UCase(t[0]) + (sub.token1.empty() ? "" : " " + std::string(sub.token1));
  }
  return owner;
}

std::vector<LibraryBit> StatementBits(const LineTokenList& t) {
  if (t.size() < static_cast<std::size_t>(kLineTokenCount)) return {};
  const StatementRow* row = FindStatementRow(vb::LCase(t[0]));
  if (!row) return {};
  const ResourceDeclaration& declared = FindStatementCase(*row, t[1]).resources;
  std::vector<LibraryBit> bits = declared.bits;
  if (declared.bitRule) declared.bitRule(t, bits);
  return bits;
}

std::vector<std::string> DeclaredResultBits() {
  std::vector<std::string> names;
  for (const StatementRow& row : StatementTable())
    for (const StatementCase& sub : row.cases)
      for (const LibraryBit& bit : sub.resources.bits)
        if (bit.role == BitRole::Result && std::find(names.begin(), names.end(), bit.name) == names.end())
          names.push_back(bit.name);
  return names;
}

const std::vector<StatementRow>& StatementTable() {
  static const std::vector<StatementRow> table = WithResources(WithSetUpNeeds(BuildTable()));
  return table;
}

const StatementRow* FindStatementRow(std::string_view keyword) {
  static const std::unordered_map<std::string_view, const StatementRow*> index = [] {
    std::unordered_map<std::string_view, const StatementRow*> map;
    for (const StatementRow& row : StatementTable())
      for (std::string_view k : row.keywords) map.emplace(k, &row);
    return map;
  }();
  auto it = index.find(keyword);
  return it == index.end() ? nullptr : it->second;
}

const StatementCase& FindStatementCase(const StatementRow& row, const std::string& token1) {
  const std::string upper = vb::UCase(token1);
  for (const StatementCase& sub : row.cases)
    if (sub.token1.empty() || sub.token1 == upper) return sub;
  return row.cases.back();
}

}  // namespace veldrano::compiler
