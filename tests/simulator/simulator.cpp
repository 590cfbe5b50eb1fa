/*
 * Common part of the three simulated cores: program words, data cells, register and label names,
 * the call stack and the cycle count. Create picks the core for a device, and InstallModels then
 * adds the pin, interrupt and Timer1 models. Step lets attached peripherals act, decides between
 * sleep, interrupt entry and the next instruction, and then advances the timers by the cycles
 * used. Data addresses go through map_ to cells, and hooks_ records which model has claimed a
 * cell.
 */
#include "simulator.h"

#include <algorithm>

#include "core12.h"
#include "core14.h"
#include "core18.h"
#include "pin_interrupts.h"
#include "pins.h"
#include "sim_error.h"
#include "timer1.h"

namespace qorsim {

std::unique_ptr<Simulator> Simulator::Create(const SimDevice& device) {
  // A power of two shares no bit with its predecessor: 1024 & 1023 is 0, but 1000 & 999 is 992.
  // Zero would pass that test, so it is checked separately.
  if (device.programWords == 0 || (device.programWords & (device.programWords - 1)) != 0)
    throw SimError("program memory size must be a power of two");
  switch (device.core) {
    case CoreKind::k12Bit: return std::make_unique<Core12>(device);
    case CoreKind::k14Bit: return std::make_unique<Core14>(device);
    case CoreKind::k18Series: return std::make_unique<Core18>(device);
  }
  throw SimError("unknown core");
}

// A map entry of -1 means no cell: reads give 0 and writes are dropped. erasedWord also serves as
// the mask for the program word width, so it must have every valid bit set.
Simulator::Simulator(const SimDevice& device, uint32_t dataSize, uint16_t erasedWord,
                     std::size_t stackDepth)
    : device_(device),
      program_(device.programWords, erasedWord),
      erasedWord_(erasedWord),
      map_(dataSize, -1),
      cells_(dataSize, 0),
      stackDepth_(stackDepth) {
  for (const auto& [name, address] : device.registers) DefineRegister(name, address);
}

Simulator::~Simulator() {
  // Peripherals are not owned and may outlive the simulator. Clearing the link keeps their
  // destructors from calling Detach on a dead object.
  for (Peripheral* p : attached_) p->attachedTo_ = nullptr;
}

Peripheral::~Peripheral() {
  if (attachedTo_) attachedTo_->Detach(*this);
}

void Simulator::InstallModels(const std::vector<EdgeInterrupt>& defaultEdges) {
  // Must come before any claim, since ClaimRegister indexes this table and the assignment wipes
  // earlier entries.
  hooks_.assign(cells_.size(), nullptr);
  if (!device_.ports.empty()) {
    pins_ = std::make_unique<PinModel>(*this, device_.ports);
    pins_->Install();
  }
  pinInterrupts_ = std::make_unique<PinInterrupts>(
      *this, device_.edgeInterrupts.empty() ? defaultEdges : device_.edgeInterrupts,
      device_.changeInterrupts);
  pinInterrupts_->Install(pins_.get());
  // Gives -1 for an unknown name or a register outside data memory. The name is looked up as
  // given, so it must be in upper case.
  auto cellOf = [&](const char* name) -> int32_t {
    auto it = registers_.find(name);
    return it == registers_.end() || it->second >= kRegW ? -1 : Cell(it->second);
  };
  const Timer1::Cells t{cellOf("T1CON"), cellOf("TMR1L"), cellOf("TMR1H"), cellOf("PIR1")};
  // Timer1 is modelled only if all four registers have cells.
  if (t.control >= 0 && t.low >= 0 && t.high >= 0 && t.flags >= 0) {
    timer1_ = std::make_unique<Timer1>(*this, t, device_.core == CoreKind::k18Series);
    timer1_->Install();
  }
}

void Simulator::Reset() {
  // The core goes first, so attached models find memory, pins and timer already reset.
  ResetCore();
  if (pins_) pins_->ResetState();
  if (timer1_) timer1_->ResetState();
  for (Peripheral* p : attached_) p->Reset(*this);
}

PinModel& Simulator::Pins() {
  if (!pins_) throw SimError("the device " + device_.name + " has no port pins");
  return *pins_;
}

const PinModel& Simulator::Pins() const {
  if (!pins_) throw SimError("the device " + device_.name + " has no port pins");
  return *pins_;
}

void Simulator::Attach(Peripheral& model) {
  model.Attached(*this);
  attached_.push_back(&model);
  model.attachedTo_ = this;
}

void Simulator::Detach(Peripheral& model) {
  std::erase(attached_, &model);
  // Frees the model's registers for another claim. The cast is needed because std::replace takes
  // the old and new value as one type.
  std::replace(hooks_.begin(), hooks_.end(), &model, static_cast<Peripheral*>(nullptr));
  model.attachedTo_ = nullptr;
}

// Claims are held per cell, not per address, so a register and its mirror cannot go to two models.
void Simulator::ClaimRegister(uint32_t address, Peripheral& model) {
  const int32_t c = address < kRegW ? Cell(address) : -1;
  if (c < 0) throw SimError("no register cell at " + HexText(address));
  if (hooks_[c]) throw SimError("the register at " + HexText(address) + " is claimed already");
  hooks_[c] = &model;
}

void Simulator::NotifyPinChanged(PinId pin, bool level) {
  for (Peripheral* p : attached_) p->PinChanged(*this, pin, level);
}

void Simulator::DirectionsChanged(bool byProgram) {
  if (!pins_) return;
  if (byProgram) pins_->DirectionsChanged();
  else pins_->Settle();
}

// Goes through the pin model where it can, so the port level changes too; otherwise the edge is
// fed straight to the interrupt logic.
void Simulator::DriveIntPin(bool high) {
  if (pins_ && pinInterrupts_->EdgeHasPin()) pins_->SetInput(pinInterrupts_->EdgePin(), high);
  else pinInterrupts_->DriveEdge(high);
}

void Simulator::SetChangeFlag(ChangeFlag kind) { pinInterrupts_->SetChangeFlag(kind); }

void Simulator::LoadImage(const HexImage& image) {
  std::fill(program_.begin(), program_.end(), erasedWord_);
  uint32_t lastWord = 0;
  bool any = false;
  for (const auto& [address, byte] : image.bytes) {
    uint32_t word = address / 2;
    if (word >= program_.size()) continue;
    // Both bytes of a word lead to the same index (0x20 and 0x21 give 0x10), so the second is
    // skipped. `any` keeps word 0 from being taken for a repeat at the start.
    if (any && word == lastWord) continue;
    any = true;
    lastWord = word;
    program_[word] = image.Word(word, erasedWord_) & erasedWord_;
  }
}

void Simulator::LoadWords(uint32_t address, const std::vector<uint16_t>& words) {
  // The 18-series counts program addresses in bytes, the others in words: 0x20 is word 0x10 or
  // word 0x20.
  uint32_t word = device_.core == CoreKind::k18Series ? address / 2 : address;
  for (uint16_t w : words) {
    if (word >= program_.size()) throw SimError("program word beyond memory at " + HexText(word));
    program_[word++] = w & erasedWord_;
  }
}

uint16_t Simulator::ProgramWord(uint32_t wordIndex) const {
  return wordIndex < program_.size() ? program_[wordIndex] : 0;
}

int Simulator::Step() {
  const uint32_t at = pc_;
  try {
    return StepAt();
  } catch (const SimError&) {
    // Leaves the program counter on the failing instruction. Other state is not rolled back.
    pc_ = at;
    throw;
  }
}

int Simulator::StepAt() {
  if (!attached_.empty() || changeMismatch_) {
    // Runs during sleep as well, so a peripheral can cause the wake-up.
    for (Peripheral* p : attached_) p->Step(*this);
    if (changeMismatch_) pinInterrupts_->Recheck();
  }
  if (sleeping_) {
    if (!WakeRequested()) {
      ++cycles_;  // the core clock is stopped: timers do not count
      return 1;
    }
    sleeping_ = false;
    // After SLEEP the next instruction runs before the interrupt is taken.
    latency_.SeenAt(cycles_);
  } else if (!InterruptRequested()) {
    latency_.Clear();
  } else if (latency_.EnterNow(cycles_, RequestAge())) {
    return Finish(true);
  }
  return Finish(false);
}

int Simulator::Finish(bool interrupt) {
  BeginCycle();
  // The timer is prepared before the instruction and counted after it, once its length is known.
  if (timer1_) timer1_->Begin();
  const int cycles = interrupt ? latency_.EntryCycles(cycles_, EnterInterrupt()) : Execute();
  cycles_ += cycles;
  Tick(cycles);
  if (timer1_) timer1_->Count(cycles);
  return cycles;
}

StopReason Simulator::RunUntilAddress(uint32_t address, uint64_t maxCycles) {
  const uint64_t limit = cycles_ + maxCycles;
  // Reaching the address while asleep does not count. The limit is tested between instructions, so
  // with one cycle left a two-cycle instruction overshoots by one.
  while (pc_ != address || sleeping_) {
    if (cycles_ >= limit) return StopReason::kCycleLimit;
    Step();
  }
  return StopReason::kReached;
}

StopReason Simulator::RunUntilLabel(const std::string& label, uint64_t maxCycles) {
  return RunUntilAddress(LabelAddress(label), maxCycles);
}

StopReason Simulator::RunUntilCycle(uint64_t cycle) {
  while (cycles_ < cycle) Step();
  return StopReason::kReached;
}

void Simulator::SetPc(uint32_t address) { pc_ = address; }

uint8_t Simulator::Read(uint32_t address) const {
  if (address >= kRegW) return ReadSpecial(address);
  if (address >= map_.size()) throw SimError("no data address " + HexText(address));
  int32_t c = map_[address];
  return c < 0 ? 0 : cells_[c];
}

// Stores directly without calling the claiming peripheral; only the pin model is told, so that a
// forced port value reaches the pins.
void Simulator::Write(uint32_t address, uint8_t value) {
  if (address >= kRegW) return WriteSpecial(address, value);
  if (address >= map_.size()) throw SimError("no data address " + HexText(address));
  int32_t c = map_[address];
  if (c < 0) return;
  cells_[c] = value;
  if (pins_ && hooks_[c] == pins_.get()) pins_->Forced(static_cast<uint32_t>(c), value);
}

uint8_t Simulator::ReadSpecial(uint32_t address) const {
  throw SimError("no register at " + HexText(address));
}

void Simulator::WriteSpecial(uint32_t address, uint8_t) {
  throw SimError("no register at " + HexText(address));
}

void Simulator::DefineRegister(const std::string& name, uint32_t address) {
  registers_[UpperName(name)] = address;
}

uint32_t Simulator::RegisterAddress(const std::string& name) const {
  auto it = registers_.find(UpperName(name));
  if (it == registers_.end()) throw SimError("unknown register " + name);
  return it->second;
}

uint8_t Simulator::ReadRegister(const std::string& name) const { return Read(RegisterAddress(name)); }

void Simulator::WriteRegister(const std::string& name, uint8_t value) {
  Write(RegisterAddress(name), value);
}

// Unlike register names, labels are case-sensitive.
void Simulator::SetLabel(const std::string& name, uint32_t address) { labels_[name] = address; }

uint32_t Simulator::LabelAddress(const std::string& name) const {
  auto it = labels_.find(name);
  if (it == labels_.end()) throw SimError("unknown label " + name);
  return it->second;
}

// Program memory, labels and the program counter are left alone.
void Simulator::ClearData() {
  std::fill(cells_.begin(), cells_.end(), 0);
  stack_.clear();
  cycles_ = 0;
  sleeping_ = false;
  latency_.Clear();
}

void Simulator::Push(uint32_t address) {
  // Checked before storing, so a failed call leaves the stack as it was.
  if (stack_.size() >= stackDepth_)
    throw SimError("stack overflow (" + std::to_string(stackDepth_) + " levels) at " + HexText(pc_));
  stack_.push_back(address);
}

uint32_t Simulator::Pop() {
  if (stack_.empty()) throw SimError("stack underflow at " + HexText(pc_));
  uint32_t a = stack_.back();
  stack_.pop_back();
  return a;
}

void Simulator::Invalid(uint16_t word, uint32_t at) const {
  throw SimError("invalid opcode " + HexText(word) + " at " + HexText(at));
}

}  // namespace qorsim
