/*
 * Runs one 14-bit instruction at a time: Execute finds the opcode through DecodeIndex and kTable,
 * moves pc_ to the next word, then works on W, a file register or the stack. File operands pass
 * through Target, which turns f into a cell, and then through ReadF or WriteF. Each change of pc_
 * is followed by SyncPcl, so PCL stays its low byte. BeginCycle copies OPTION_REG for Tick, which
 * advances TMR0 and raises T0IF; SourcePending serves both the interrupt and the wake test.
 */
#include "core14.h"

#include "alu.h"
#include "decode_table.h"
#include "sim_error.h"

namespace qorsim {

namespace {

enum class Op14 {
  kNop, kReturn, kRetfie, kSleep, kClrwdt, kMovwf, kClrw, kClrf, kSubwf, kDecf, kIorwf,
  kAndwf, kXorwf, kAddwf, kMovf, kComf, kIncf, kDecfsz, kRrf, kRlf, kSwapf, kIncfsz,
  kBcf, kBsf, kBtfsc, kBtfss, kCall, kGoto, kMovlw, kRetlw, kIorlw, kAndlw, kXorlw,
  kSublw, kAddlw
};

// A row holds mask, match value, kind, base cycles and words. 0x0782 & 0x3F00 is 0x0700, so that
// opcode is ADDWF. The NOP mask leaves out bits 5 and 6, so 0x0020, 0x0040 and 0x0060 are NOPs
// too.
const std::vector<OpEntry<Op14>> kTable = {
    {0x3F9F, 0x0000, Op14::kNop, 1, 1},    {0x3FFF, 0x0008, Op14::kReturn, 2, 1},
    {0x3FFF, 0x0009, Op14::kRetfie, 2, 1}, {0x3FFF, 0x0063, Op14::kSleep, 1, 1},
    {0x3FFF, 0x0064, Op14::kClrwdt, 1, 1}, {0x3F80, 0x0080, Op14::kMovwf, 1, 1},
    {0x3F80, 0x0100, Op14::kClrw, 1, 1},   {0x3F80, 0x0180, Op14::kClrf, 1, 1},
    {0x3F00, 0x0200, Op14::kSubwf, 1, 1},  {0x3F00, 0x0300, Op14::kDecf, 1, 1},
    {0x3F00, 0x0400, Op14::kIorwf, 1, 1},  {0x3F00, 0x0500, Op14::kAndwf, 1, 1},
    {0x3F00, 0x0600, Op14::kXorwf, 1, 1},  {0x3F00, 0x0700, Op14::kAddwf, 1, 1},
    {0x3F00, 0x0800, Op14::kMovf, 1, 1},   {0x3F00, 0x0900, Op14::kComf, 1, 1},
    {0x3F00, 0x0A00, Op14::kIncf, 1, 1},   {0x3F00, 0x0B00, Op14::kDecfsz, 1, 1},
    {0x3F00, 0x0C00, Op14::kRrf, 1, 1},    {0x3F00, 0x0D00, Op14::kRlf, 1, 1},
    {0x3F00, 0x0E00, Op14::kSwapf, 1, 1},  {0x3F00, 0x0F00, Op14::kIncfsz, 1, 1},
    {0x3C00, 0x1000, Op14::kBcf, 1, 1},    {0x3C00, 0x1400, Op14::kBsf, 1, 1},
    {0x3C00, 0x1800, Op14::kBtfsc, 1, 1},  {0x3C00, 0x1C00, Op14::kBtfss, 1, 1},
    {0x3800, 0x2000, Op14::kCall, 2, 1},   {0x3800, 0x2800, Op14::kGoto, 2, 1},
    {0x3C00, 0x3000, Op14::kMovlw, 1, 1},  {0x3C00, 0x3400, Op14::kRetlw, 2, 1},
    {0x3F00, 0x3800, Op14::kIorlw, 1, 1},  {0x3F00, 0x3900, Op14::kAndlw, 1, 1},
    {0x3F00, 0x3A00, Op14::kXorlw, 1, 1},  {0x3E00, 0x3C00, Op14::kSublw, 1, 1},
    {0x3E00, 0x3E00, Op14::kAddlw, 1, 1},
};

const std::vector<int16_t>& DecodeIndex() {
  static const std::vector<int16_t> index = BuildDecodeIndex(kTable, 14);
  return index;
}

constexpr uint8_t kC = 0x01, kDC = 0x02, kZ = 0x04, kPD = 0x08, kTO = 0x10;
constexpr uint32_t kTmr0 = 0x01, kPcl = 0x02, kStatus = 0x03, kFsr = 0x04, kPclath = 0x0A,
                   kIntcon = 0x0B, kOptionReg = 0x81;
constexpr uint8_t kGie = 0x80, kPeie = 0x40, kT0ie = 0x20, kInte = 0x10, kRbie = 0x08,
                  kT0if = 0x04, kIntf = 0x02, kRbif = 0x01;

}  // namespace

Core14::Core14(const SimDevice& device) : Simulator(device, device.banks * 128, 0x3FFF, 8) {
  if (device.banks < 1 || device.banks > 4) throw SimError("the 14-bit core has 1 to 4 banks");
  BuildMap(
      [](uint32_t a) {
        // Registers repeated in every bank fold onto their bank 0 address: 0x183 has offset 0x03,
        // so it is the same STATUS cell as 0x003.
        uint32_t off = a & 0x7F;
        bool shared = off == 0x00 || off == kPcl || off == kStatus || off == kFsr ||
                      off == kPclath || off == kIntcon;
        return shared ? off : a;
      },
      {0x00, kTmr0, kPcl, kStatus, kFsr, kPclath, kIntcon, kOptionReg});
  static const std::pair<const char*, uint32_t> kNames[] = {
      {"INDF", 0x00},     {"TMR0", 0x01},  {"PCL", 0x02},   {"STATUS", 0x03},
      {"FSR", 0x04},      {"PORTA", 0x05}, {"PORTB", 0x06}, {"PCLATH", 0x0A},
      {"INTCON", 0x0B},   {"OPTION_REG", 0x81}, {"TRISA", 0x85}, {"TRISB", 0x86},
      {"W", kRegW}};
  // A standard name stays out where the device names that address otherwise (GPIO, TRISIO).
  for (const auto& [name, address] : kNames) {
    bool named = false;
    for (const auto& r : device.registers) named = named || r.second == address;
    if (!registers_.count(name) && !named) DefineRegister(name, address);
  }
  // Bit 6 of OPTION_REG picks the pin edge that sets INTF: set means rising, as it is after reset.
  InstallModels({{"", kIntcon, kIntf, kOptionReg, 0x40}});
  // Has to come last: ResetCore walks registers_ and writes through the map, and a virtual call
  // from the base constructor would not reach this class's overrides.
  Reset();
}

void Core14::ResetCore() {
  ClearData();
  w_ = 0;
  timer_.Reset();
  Mem(kStatus) = kTO | kPD;
  if (Cell(kOptionReg) >= 0) Mem(Cell(kOptionReg)) = 0xFF;
  // rfind with position 0 is a starts-with test, so a device's own TRISIO is set to 0xFF as well.
  for (const auto& [name, address] : registers_)
    if (name.rfind("TRIS", 0) == 0 && address < DataSize()) Write(address, 0xFF);
  pc_ = 0;
  SyncPcl();
}

uint8_t Core14::ReadSpecial(uint32_t address) const {
  if (address == kRegW) return w_;
  return Simulator::ReadSpecial(address);
}

void Core14::WriteSpecial(uint32_t address, uint8_t value) {
  if (address == kRegW) w_ = value;
  else Simulator::WriteSpecial(address, value);
}

// Resolves f to a cell; a negative result reads 0 and ignores writes. f = 0 goes through FSR with
// IRP as bit 8: IRP set and FSR 0xA0 give 0x1A0. Otherwise RP1:RP0 become bits 8:7: RP0 set and f
// = 0x20 give 0xA0.
int32_t Core14::Target(uint8_t f) const {
  if (f == 0) {
    uint32_t full = ((Mem(kStatus) & 0x80) << 1) | Mem(kFsr);
    int32_t c = Cell(full);
    return c == 0 ? -1 : c;  // INDF addressed through FSR reads 0
  }
  return Cell(((Mem(kStatus) & 0x60) << 2) | f);
}

uint8_t Core14::ReadF(uint8_t f) {
  int32_t c = Target(f);
  return c < 0 ? 0 : LoadCell(c);
}

void Core14::WriteF(uint8_t f, uint8_t value) {
  int32_t c = Target(f);
  if (c < 0) return;
  switch (c) {
    case kTmr0:
      Mem(c) = value;
      // Makes the timer hold after the store: without a prescaler the next three reads still see
      // the written value, the fourth one more.
      timer_.Written();
      break;
    case kPcl:
      // PCLATH supplies the bits above PCL: PCLATH 0x03 and value 0xF3 jump to 0x3F3. The mask
      // relies on programWords being a power of two.
      pc_ = (((Mem(kPclath) & 0x1F) << 8) | value) & (device_.programWords - 1);
      pcWritten_ = true;
      SyncPcl();
      break;
    case kStatus:
      // TO and PD survive any store made here; SLEEP and CLRWDT change them through SetFlags,
      // which bypasses WriteF.
      Mem(c) = (value & ~(kTO | kPD)) | (Mem(c) & (kTO | kPD));
      break;
    case kPclath:
      Mem(c) = value & 0x1F;
      break;
    default:
      StoreCell(c, value);
  }
}

void Core14::SetFlags(uint8_t mask, uint8_t values) {
  Mem(kStatus) = (Mem(kStatus) & ~mask) | (values & mask);
}

// GIE plays no part here. InterruptRequested adds it and WakeRequested does not, so an enabled
// flag ends sleep even with GIE clear. Peripheral flags count only with PEIE set, and just in the
// bits of p.only.
bool Core14::SourcePending() const {
  const uint8_t intcon = Mem(kIntcon);
  if ((intcon & kT0ie) && (intcon & kT0if)) return true;
  if ((intcon & kInte) && (intcon & kIntf)) return true;
  if ((intcon & kRbie) && (intcon & kRbif)) return true;
  if (intcon & kPeie)
    for (const PeripheralInterrupt& p : device_.peripheralInterrupts)
      if (Read(p.flags) & Read(p.enables) & p.only) return true;
  return false;
}

bool Core14::InterruptRequested() const { return (Mem(kIntcon) & kGie) && SourcePending(); }

bool Core14::WakeRequested() const { return SourcePending(); }

int Core14::EnterInterrupt() {
  Push(pc_);
  // The flag is still set at this point, so without this the handler would be interrupted again at
  // once. RETFIE sets GIE back.
  Mem(kIntcon) &= ~kGie;
  pc_ = 0x0004 & (device_.programWords - 1);
  SyncPcl();
  return 2;
}

int Core14::Execute() {
  const uint32_t mask = device_.programWords - 1;
  const uint32_t at = pc_ & mask;
  const uint16_t op = program_[at];
  const int16_t index = DecodeIndex()[op & 0x3FFF];
  if (index < 0) Invalid(op, at);
  const OpEntry<Op14>& e = kTable[index];
  // Moves on before the instruction acts, so CALL pushes the return address and a read of PCL
  // gives the next address: 0xF1 for an instruction at 0x3F0.
  pc_ = (at + 1) & mask;
  SyncPcl();
  pcWritten_ = false;
  int cycles = e.cycles;

  const uint8_t f = op & 0x7F;
  const bool toFile = (op & 0x80) != 0;
  const uint8_t k = op & 0xFF;
  const uint8_t bit = 1u << ((op >> 7) & 7);
  auto store = [&](uint8_t value) {
    if (toFile) WriteF(f, value);
    else w_ = value;
  };
  auto zero = [](uint8_t v) -> uint8_t { return v == 0 ? kZ : 0; };
  auto arith = [](const AluResult& r) -> uint8_t {
    return (r.c ? kC : 0) | (r.dc ? kDC : 0) | (r.z ? kZ : 0);
  };
  auto skipIf = [&](bool skip) {
    if (skip) {
      pc_ = (pc_ + 1) & mask;
      SyncPcl();
      ++cycles;
    }
  };
  auto jump = [&]() {
    // The opcode has 11 address bits and PCLATH bits 4:3 become bits 12:11: CALL 0x234 with PCLATH
    // 0x18 goes to 0x1A34.
    pc_ = (((Mem(kPclath) & 0x18) << 8) | (op & 0x7FF)) & mask;
    SyncPcl();
  };
  auto ret = [&]() {
    pc_ = Pop() & mask;
    SyncPcl();
  };

  switch (e.kind) {
    case Op14::kNop: break;
    case Op14::kReturn: ret(); break;
    case Op14::kRetfie: ret(); Mem(kIntcon) |= kGie; break;
    case Op14::kSleep:
      SetFlags(kTO | kPD, kTO);
      sleeping_ = true;
      break;
    case Op14::kClrwdt:
      SetFlags(kTO | kPD, kTO | kPD);
      // With PSA set the prescaler belongs to the watchdog; otherwise TMR0's partial count must go
      // on undisturbed.
      if (Cell(kOptionReg) >= 0 && (Mem(Cell(kOptionReg)) & 0x08)) timer_.ClearPrescaler();
      break;
    case Op14::kMovwf: WriteF(f, w_); break;
    case Op14::kClrw: w_ = 0; SetFlags(kZ, kZ); break;
    // Flags are set after the store, here and in the cases below, so they win when the destination
    // is STATUS: CLRF STATUS on 0x1F leaves 0x1C.
    case Op14::kClrf: WriteF(f, 0); SetFlags(kZ, kZ); break;
    case Op14::kSubwf: { AluResult r = Sub(ReadF(f), w_); store(r.value); SetFlags(kC | kDC | kZ, arith(r)); break; }
    case Op14::kAddwf: { AluResult r = Add(ReadF(f), w_); store(r.value); SetFlags(kC | kDC | kZ, arith(r)); break; }
    case Op14::kDecf: { uint8_t v = ReadF(f) - 1; store(v); SetFlags(kZ, zero(v)); break; }
    case Op14::kIncf: { uint8_t v = ReadF(f) + 1; store(v); SetFlags(kZ, zero(v)); break; }
    case Op14::kIorwf: { uint8_t v = ReadF(f) | w_; store(v); SetFlags(kZ, zero(v)); break; }
    case Op14::kAndwf: { uint8_t v = ReadF(f) & w_; store(v); SetFlags(kZ, zero(v)); break; }
    case Op14::kXorwf: { uint8_t v = ReadF(f) ^ w_; store(v); SetFlags(kZ, zero(v)); break; }
    case Op14::kMovf: { uint8_t v = ReadF(f); store(v); SetFlags(kZ, zero(v)); break; }
    case Op14::kComf: { uint8_t v = ~ReadF(f); store(v); SetFlags(kZ, zero(v)); break; }
    case Op14::kDecfsz: { uint8_t v = ReadF(f) - 1; store(v); skipIf(v == 0); break; }
    case Op14::kIncfsz: { uint8_t v = ReadF(f) + 1; store(v); skipIf(v == 0); break; }
    case Op14::kRrf: {
      uint8_t old = ReadF(f);
      store(static_cast<uint8_t>((old >> 1) | ((Mem(kStatus) & kC) << 7)));
      SetFlags(kC, old & 1);
      break;
    }
    case Op14::kRlf: {
      uint8_t old = ReadF(f);
      store(static_cast<uint8_t>((old << 1) | (Mem(kStatus) & kC)));
      SetFlags(kC, old >> 7);
      break;
    }
    case Op14::kSwapf: { uint8_t v = ReadF(f); store(static_cast<uint8_t>((v << 4) | (v >> 4))); break; }
    case Op14::kBcf: WriteF(f, ReadF(f) & ~bit); break;
    case Op14::kBsf: WriteF(f, ReadF(f) | bit); break;
    case Op14::kBtfsc: skipIf((ReadF(f) & bit) == 0); break;
    case Op14::kBtfss: skipIf((ReadF(f) & bit) != 0); break;
    case Op14::kCall: Push(pc_); jump(); break;
    case Op14::kGoto: jump(); break;
    case Op14::kMovlw: w_ = k; break;
    case Op14::kRetlw: w_ = k; ret(); break;
    case Op14::kIorlw: w_ |= k; SetFlags(kZ, zero(w_)); break;
    case Op14::kAndlw: w_ &= k; SetFlags(kZ, zero(w_)); break;
    case Op14::kXorlw: w_ ^= k; SetFlags(kZ, zero(w_)); break;
    case Op14::kSublw: { AluResult r = Sub(k, w_); w_ = r.value; SetFlags(kC | kDC | kZ, arith(r)); break; }
    case Op14::kAddlw: { AluResult r = Add(k, w_); w_ = r.value; SetFlags(kC | kDC | kZ, arith(r)); break; }
  }
  // A store to PCL is a jump, whichever instruction made it.
  if (pcWritten_) cycles = 2;
  return cycles;
}

// Tick counts with this copy, so a change to OPTION_REG made in between waits for the next
// BeginCycle. Without an OPTION_REG cell, 0xFF has T0CS set and the timer stands still.
void Core14::BeginCycle() {
  const int32_t optionCell = Cell(kOptionReg);
  timerSetup_ = optionCell >= 0 ? Mem(optionCell) : 0xFF;
}

void Core14::Tick(int cycles) {
  const uint8_t option = timerSetup_;
  uint32_t value = Mem(kTmr0);
  // The timer runs with T0CS clear, and through the prescaler with PSA clear. The ratio is 2 <<
  // PS, so PS = 1 means one count every 4 cycles.
  if (timer_.Count(cycles, (option & 0x20) == 0, (option & 0x08) == 0, 2u << (option & 7), value,
                   0xFF))
    Mem(kIntcon) |= kT0if;
  Mem(kTmr0) = static_cast<uint8_t>(value);
}

}  // namespace qorsim
