#pragma once
// Instruction-set simulator of the family's three main cores. A Simulator runs
// one device: program memory (words), data memory (by full address), W, the
// program counter, the hardware stack and a cycle counter. Program addresses
// are in the units of the core's program counter: words on the 12- and 14-bit
// cores, bytes on the 18-series (as in listings and HEX files).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hex_image.h"
#include "interrupt_latency.h"
#include "peripheral.h"
#include "sim_device.h"

namespace qorsim {

enum class StopReason { kReached, kCycleLimit };

class PinModel;
class PinInterrupts;
class Timer1;

class Simulator {
 public:
  static std::unique_ptr<Simulator> Create(const SimDevice& device);
  virtual ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  const SimDevice& Device() const { return device_; }

  // Program memory. LoadImage erases it first; words beyond the device's
  // memory (configuration, ID, EEPROM data) are ignored.
  void LoadImage(const HexImage& image);
  void LoadWords(uint32_t address, const std::vector<uint16_t>& words);
  uint16_t ProgramWord(uint32_t wordIndex) const;

  // Power-on reset; the cycle counter starts again at 0, the pin trace is
  // emptied and every input level is 0 again.
  void Reset();

  // Runs one instruction (or the entry into an interrupt, or one idle cycle
  // while asleep) and returns its cycles. Throws SimError on an invalid
  // opcode or a stack fault; the program counter then stays on the culprit.
  int Step();
  // Runs until the program counter is `address` at an instruction boundary
  // or `maxCycles` more cycles have passed.
  StopReason RunUntilAddress(uint32_t address, uint64_t maxCycles);
  StopReason RunUntilLabel(const std::string& label, uint64_t maxCycles);
  // Runs until the cycle counter is at least `cycle` (instruction boundary).
  StopReason RunUntilCycle(uint64_t cycle);

  uint64_t Cycles() const { return cycles_; }
  uint32_t Pc() const { return pc_; }
  void SetPc(uint32_t address);
  virtual uint8_t W() const = 0;
  virtual void SetW(uint8_t value) = 0;
  bool Sleeping() const { return sleeping_; }

  // Data memory by full address (bank * bank size + offset), mirrors
  // resolved; unimplemented cells read 0 and ignore writes. No side effects,
  // but for one: a write to a port register (PORTx, LATx) sets the latch and
  // the input levels of its pins together, with neither trace nor interrupt,
  // so a test can set a port as a plain register. A read gives the latch.
  uint8_t Read(uint32_t address) const;
  void Write(uint32_t address, uint8_t value);
  uint32_t DataSize() const { return static_cast<uint32_t>(map_.size()); }
  // The cell behind a full address (mirrors resolved), -1 where none is implemented.
  int32_t CellOf(uint32_t address) const { return Cell(address); }

  // Registers by name (case-blind): the core's standard registers, the
  // device's and those a test adds. Unknown names throw SimError.
  void DefineRegister(const std::string& name, uint32_t address);
  uint32_t RegisterAddress(const std::string& name) const;
  uint8_t ReadRegister(const std::string& name) const;
  void WriteRegister(const std::string& name, uint8_t value);
  bool Bit(const std::string& name, int bit) const { return (ReadRegister(name) >> bit) & 1; }
  const std::map<std::string, uint32_t>& Registers() const { return registers_; }  // upper-case names

  // Labels of the program (exact names); unknown labels throw SimError.
  void SetLabel(const std::string& name, uint32_t address);
  uint32_t LabelAddress(const std::string& name) const;
  const std::map<std::string, uint32_t>& Labels() const { return labels_; }

  // Return addresses, oldest first.
  const std::vector<uint32_t>& Stack() const { return stack_; }

  // Level of the external interrupt pin (INT, INT0; on a device with ports
  // the input level of its pin); an edge of the kind the edge-select bit asks
  // for sets the flag.
  void DriveIntPin(bool high);
  // How the port-change interrupt sets its flag; WhileMismatch unless set.
  void SetChangeFlag(ChangeFlag kind);

  // The port pins; SimError on a device without ports.
  bool HasPins() const { return pins_ != nullptr; }
  PinModel& Pins();
  const PinModel& Pins() const;

  // Attaches a model outside the core (not owned). A model detaches itself
  // when it goes: its hooks and its claimed registers are dropped.
  void Attach(Peripheral& model);
  void Detach(Peripheral& model);
  // Routes the program's reads and writes of `address` through `model`.
  void ClaimRegister(uint32_t address, Peripheral& model);

 protected:
  Simulator(const SimDevice& device, uint32_t dataSize, uint16_t erasedWord,
            std::size_t stackDepth);

  // Builds the address map: `coreMirror` gives the cell of a full address
  // before the device's mirrors apply; `coreCells` always exist.
  template <class F>
  void BuildMap(F coreMirror, const std::vector<uint32_t>& coreCells);

  int StepAt();
  // Runs one instruction (or the interrupt entry) with the timers around it.
  int Finish(bool interrupt);
  InterruptLatency latency_;
  virtual void ResetCore() = 0;
  // Sets up the pins, their interrupts (`defaultEdges` when the device lists
  // none) and timer 1; the cores call it once their address map is built.
  void InstallModels(const std::vector<EdgeInterrupt>& defaultEdges);
  // The program's access to a cell; claimed cells go through their model.
  uint8_t LoadCell(int32_t cell) {
    Peripheral* p = hooks_[cell];
    return p ? p->RegisterRead(*this, static_cast<uint32_t>(cell), cells_[cell]) : cells_[cell];
  }
  void StoreCell(int32_t cell, uint8_t value) {
    cells_[cell] = value;
    if (Peripheral* p = hooks_[cell]) p->RegisterWritten(*this, static_cast<uint32_t>(cell), value);
  }
  // The 12-bit TRIS latches changed: by the program, or set by a test.
  void DirectionsChanged(bool byProgram);
  // Called before each instruction or interrupt entry: timers count with the
  // setup in force when it began.
  virtual void BeginCycle() {}
  virtual int Execute() = 0;
  virtual bool InterruptRequested() const = 0;
  virtual bool WakeRequested() const = 0;
  // Pushes the return address and jumps to the vector; returns the forced
  // call's cycles.
  virtual int EnterInterrupt() = 0;
  virtual void Tick(int cycles) = 0;
  // Cycles of the last instruction that came after a flag it set (timer 0).
  virtual int RequestAge() const { return 0; }
  virtual uint8_t ReadSpecial(uint32_t address) const;
  virtual void WriteSpecial(uint32_t address, uint8_t value);

  int32_t Cell(uint32_t address) const { return address < map_.size() ? map_[address] : -1; }
  uint8_t& Mem(uint32_t cell) { return cells_[cell]; }
  uint8_t Mem(uint32_t cell) const { return cells_[cell]; }
  void ClearData();

  void Push(uint32_t address);
  uint32_t Pop();
  [[noreturn]] void Invalid(uint16_t word, uint32_t at) const;

  SimDevice device_;
  std::vector<uint16_t> program_;
  uint16_t erasedWord_;
  std::vector<int32_t> map_;
  std::vector<uint8_t> cells_;
  std::vector<uint32_t> stack_;
  std::size_t stackDepth_;
  std::map<std::string, uint32_t> registers_;  // upper-case name -> address
  std::map<std::string, uint32_t> labels_;
  uint32_t pc_ = 0;
  uint64_t cycles_ = 0;
  bool sleeping_ = false;

 private:
  friend class PinModel;
  friend class PinInterrupts;
  friend class Timer1;
  void NotifyPinChanged(PinId pin, bool level);

  std::vector<Peripheral*> hooks_;  // per cell: the model behind it, or null
  std::vector<Peripheral*> attached_;
  bool changeMismatch_ = false;  // a change interrupt keeps setting its flag
  std::unique_ptr<PinModel> pins_;
  std::unique_ptr<PinInterrupts> pinInterrupts_;
  std::unique_ptr<Timer1> timer1_;
};

template <class F>
void Simulator::BuildMap(F coreMirror, const std::vector<uint32_t>& coreCells) {
  const bool all = device_.ram.empty() && device_.sfr.empty();
  std::vector<bool> exists(map_.size(), all);
  auto mark = [&](const std::vector<AddressRange>& ranges) {
    for (const AddressRange& r : ranges)
      for (uint32_t a = r.first; a <= r.last && a < exists.size(); ++a) exists[a] = true;
  };
  mark(device_.ram);
  mark(device_.sfr);
  for (uint32_t a : coreCells)
    if (a < exists.size()) exists[a] = true;
  for (uint32_t a = 0; a < map_.size(); ++a) {
    uint32_t c = coreMirror(a);
    for (const MirrorRange& m : device_.mirrors)
      if (c >= m.first && c <= m.last) {
        c = m.target + (c - m.first);
        break;
      }
    map_[a] = (c < exists.size() && exists[c]) ? static_cast<int32_t>(c) : -1;
  }
}

}  // namespace qorsim
