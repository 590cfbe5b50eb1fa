#include "core12.h"

#include "alu.h"
#include "decode_table.h"
#include "sim_error.h"

namespace qorsim {

namespace {

enum class Op12 {
  kNop, kOption, kSleep, kClrwdt, kTris, kMovwf, kClrw, kClrf, kSubwf, kDecf, kIorwf,
  kAndwf, kXorwf, kAddwf, kMovf, kComf, kIncf, kDecfsz, kRrf, kRlf, kSwapf, kIncfsz,
  kBcf, kBsf, kBtfsc, kBtfss, kRetlw, kCall, kGoto, kMovlw, kIorlw, kAndlw, kXorlw
};

const std::vector<OpEntry<Op12>> kTable = {
    {0xFFF, 0x000, Op12::kNop, 1, 1},    {0xFFF, 0x002, Op12::kOption, 1, 1},
    {0xFFF, 0x003, Op12::kSleep, 1, 1},  {0xFFF, 0x004, Op12::kClrwdt, 1, 1},
    {0xFFC, 0x004, Op12::kTris, 1, 1},   {0xFE0, 0x020, Op12::kMovwf, 1, 1},
    {0xFFF, 0x040, Op12::kClrw, 1, 1},   {0xFE0, 0x060, Op12::kClrf, 1, 1},
    {0xFC0, 0x080, Op12::kSubwf, 1, 1},  {0xFC0, 0x0C0, Op12::kDecf, 1, 1},
    {0xFC0, 0x100, Op12::kIorwf, 1, 1},  {0xFC0, 0x140, Op12::kAndwf, 1, 1},
    {0xFC0, 0x180, Op12::kXorwf, 1, 1},  {0xFC0, 0x1C0, Op12::kAddwf, 1, 1},
    {0xFC0, 0x200, Op12::kMovf, 1, 1},   {0xFC0, 0x240, Op12::kComf, 1, 1},
    {0xFC0, 0x280, Op12::kIncf, 1, 1},   {0xFC0, 0x2C0, Op12::kDecfsz, 1, 1},
    {0xFC0, 0x300, Op12::kRrf, 1, 1},    {0xFC0, 0x340, Op12::kRlf, 1, 1},
    {0xFC0, 0x380, Op12::kSwapf, 1, 1},  {0xFC0, 0x3C0, Op12::kIncfsz, 1, 1},
    {0xF00, 0x400, Op12::kBcf, 1, 1},    {0xF00, 0x500, Op12::kBsf, 1, 1},
    {0xF00, 0x600, Op12::kBtfsc, 1, 1},  {0xF00, 0x700, Op12::kBtfss, 1, 1},
    {0xF00, 0x800, Op12::kRetlw, 2, 1},  {0xF00, 0x900, Op12::kCall, 2, 1},
    {0xE00, 0xA00, Op12::kGoto, 2, 1},   {0xF00, 0xC00, Op12::kMovlw, 1, 1},
    {0xF00, 0xD00, Op12::kIorlw, 1, 1},  {0xF00, 0xE00, Op12::kAndlw, 1, 1},
    {0xF00, 0xF00, Op12::kXorlw, 1, 1},
};

const std::vector<int16_t>& DecodeIndex() {
  static const std::vector<int16_t> index = BuildDecodeIndex(kTable, 12);
  return index;
}

constexpr uint8_t kC = 0x01, kDC = 0x02, kZ = 0x04, kPD = 0x08, kTO = 0x10;
constexpr uint8_t kTmr0 = 1, kPcl = 2, kStatus = 3, kFsr = 4;

}  // namespace

Core12::Core12(const SimDevice& device)
    : Simulator(device, device.banks * 32, 0x0FFF, 2) {
  if (device.banks != 1 && device.banks != 2 && device.banks != 4)
    throw SimError("the 12-bit core has 1, 2 or 4 banks");
  BuildMap([](uint32_t a) { return (a & 0x1F) < 0x10 ? (a & 0x1F) : a; }, {0, 1, 2, 3, 4});
  static const std::pair<const char*, uint32_t> kNames[] = {
      {"INDF", 0}, {"TMR0", 1}, {"PCL", 2}, {"STATUS", 3}, {"FSR", 4}, {"W", kRegW},
      {"OPTION", kRegOption}, {"TRISA", kRegTris + 5}, {"TRISB", kRegTris + 6},
      {"TRISC", kRegTris + 7}, {"TRISGPIO", kRegTris + 6}, {"TRISIO", kRegTris + 6},
      {"OPTION_REG", kRegOption}};
  for (const auto& [name, address] : kNames)
    if (!registers_.count(name)) DefineRegister(name, address);
  InstallModels({});
  Reset();
}

void Core12::ResetCore() {
  ClearData();
  w_ = 0;
  option_ = 0xFF;
  tris_.fill(0xFF);
  timer_.Reset();
  Mem(kStatus) = kTO | kPD;
  Mem(kFsr) = static_cast<uint8_t>(~device_.fsrImplemented);
  pc_ = device_.programWords - 1;  // the last word holds the oscillator calibration MOVLW
  SyncPcl();
}

uint8_t Core12::ReadSpecial(uint32_t address) const {
  if (address == kRegW) return w_;
  if (address == kRegOption) return option_;
  if (address >= kRegTris && address < kRegTris + tris_.size()) return tris_[address - kRegTris];
  return Simulator::ReadSpecial(address);
}

void Core12::WriteSpecial(uint32_t address, uint8_t value) {
  if (address == kRegW) w_ = value;
  else if (address == kRegOption) option_ = value;
  else if (address >= kRegTris && address < kRegTris + tris_.size()) {
    tris_[address - kRegTris] = value;
    DirectionsChanged(false);
  } else {
    Simulator::WriteSpecial(address, value);
  }
}

int32_t Core12::Target(uint8_t f) const {
  if (f == 0) {
    int32_t c = Cell(Mem(kFsr) & (DataSize() - 1));
    return c == 0 ? -1 : c;  // INDF addressed through FSR reads 0
  }
  uint32_t bank = (Mem(kFsr) >> 5) & (device_.banks - 1);
  return Cell(bank * 32 + f);
}

uint8_t Core12::ReadF(uint8_t f) {
  int32_t c = Target(f);
  return c < 0 ? 0 : LoadCell(c);
}

void Core12::WriteF(uint8_t f, uint8_t value) {
  int32_t c = Target(f);
  if (c < 0) return;
  switch (c) {
    case kTmr0:
      Mem(c) = value;
      timer_.Written();
      break;
    case kPcl:
      pc_ = ((PageBits() << 9) | value) & (device_.programWords - 1);
      pcWritten_ = true;
      SyncPcl();
      break;
    case kStatus:
      Mem(c) = (value & ~(kTO | kPD)) | (Mem(c) & (kTO | kPD));
      break;
    case kFsr:
      Mem(c) = value | static_cast<uint8_t>(~device_.fsrImplemented);
      break;
    default:
      StoreCell(c, value);
  }
}

void Core12::SetFlags(uint8_t mask, uint8_t values) {
  Mem(kStatus) = (Mem(kStatus) & ~mask) | (values & mask);
}

int Core12::Execute() {
  const uint32_t mask = device_.programWords - 1;
  const uint32_t at = pc_ & mask;
  const uint16_t op = program_[at];
  const int16_t index = DecodeIndex()[op & 0xFFF];
  if (index < 0) Invalid(op, at);
  const OpEntry<Op12>& e = kTable[index];
  pc_ = (at + 1) & mask;
  SyncPcl();
  pcWritten_ = false;
  int cycles = e.cycles;

  const uint8_t f = op & 0x1F;
  const bool toFile = (op & 0x20) != 0;
  const uint8_t k = op & 0xFF;
  const uint8_t bit = 1u << ((op >> 5) & 7);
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

  switch (e.kind) {
    case Op12::kNop: break;
    case Op12::kOption: option_ = w_; break;
    case Op12::kSleep:
      SetFlags(kTO | kPD, kTO);
      sleeping_ = true;
      break;
    case Op12::kClrwdt:
      SetFlags(kTO | kPD, kTO | kPD);
      if (option_ & 0x08) timer_.ClearPrescaler();
      break;
    case Op12::kTris: {
      uint8_t port = op & 7;
      bool known = false;
      for (uint32_t p : device_.trisPorts) known = known || p == port;
      if (!known) Invalid(op, at);
      tris_[port] = w_;
      DirectionsChanged(true);
      break;
    }
    case Op12::kMovwf: WriteF(f, w_); break;
    case Op12::kClrw: w_ = 0; SetFlags(kZ, kZ); break;
    case Op12::kClrf: WriteF(f, 0); SetFlags(kZ, kZ); break;
    case Op12::kSubwf: { AluResult r = Sub(ReadF(f), w_); store(r.value); SetFlags(kC | kDC | kZ, arith(r)); break; }
    case Op12::kAddwf: { AluResult r = Add(ReadF(f), w_); store(r.value); SetFlags(kC | kDC | kZ, arith(r)); break; }
    case Op12::kDecf: { uint8_t v = ReadF(f) - 1; store(v); SetFlags(kZ, zero(v)); break; }
    case Op12::kIncf: { uint8_t v = ReadF(f) + 1; store(v); SetFlags(kZ, zero(v)); break; }
    case Op12::kIorwf: { uint8_t v = ReadF(f) | w_; store(v); SetFlags(kZ, zero(v)); break; }
    case Op12::kAndwf: { uint8_t v = ReadF(f) & w_; store(v); SetFlags(kZ, zero(v)); break; }
    case Op12::kXorwf: { uint8_t v = ReadF(f) ^ w_; store(v); SetFlags(kZ, zero(v)); break; }
    case Op12::kMovf: { uint8_t v = ReadF(f); store(v); SetFlags(kZ, zero(v)); break; }
    case Op12::kComf: { uint8_t v = ~ReadF(f); store(v); SetFlags(kZ, zero(v)); break; }
    case Op12::kDecfsz: { uint8_t v = ReadF(f) - 1; store(v); skipIf(v == 0); break; }
    case Op12::kIncfsz: { uint8_t v = ReadF(f) + 1; store(v); skipIf(v == 0); break; }
    case Op12::kRrf: {
      uint8_t old = ReadF(f);
      store(static_cast<uint8_t>((old >> 1) | ((Mem(kStatus) & kC) << 7)));
      SetFlags(kC, old & 1);
      break;
    }
    case Op12::kRlf: {
      uint8_t old = ReadF(f);
      store(static_cast<uint8_t>((old << 1) | (Mem(kStatus) & kC)));
      SetFlags(kC, old >> 7);
      break;
    }
    case Op12::kSwapf: { uint8_t v = ReadF(f); store(static_cast<uint8_t>((v << 4) | (v >> 4))); break; }
    case Op12::kBcf: WriteF(f, ReadF(f) & ~bit); break;
    case Op12::kBsf: WriteF(f, ReadF(f) | bit); break;
    case Op12::kBtfsc: skipIf((ReadF(f) & bit) == 0); break;
    case Op12::kBtfss: skipIf((ReadF(f) & bit) != 0); break;
    case Op12::kRetlw:
      w_ = k;
      pc_ = Pop() & mask;
      SyncPcl();
      break;
    case Op12::kCall:
      Push(pc_);
      pc_ = ((PageBits() << 9) | k) & mask;
      SyncPcl();
      break;
    case Op12::kGoto:
      pc_ = ((PageBits() << 9) | (op & 0x1FF)) & mask;
      SyncPcl();
      break;
    case Op12::kMovlw: w_ = k; break;
    case Op12::kIorlw: w_ |= k; SetFlags(kZ, zero(w_)); break;
    case Op12::kAndlw: w_ &= k; SetFlags(kZ, zero(w_)); break;
    case Op12::kXorlw: w_ ^= k; SetFlags(kZ, zero(w_)); break;
  }
  if (pcWritten_) cycles = 2;
  return cycles;
}

void Core12::Tick(int cycles) {
  uint32_t value = Mem(kTmr0);
  const uint8_t option = timerSetup_;
  timer_.Count(cycles, (option & 0x20) == 0, (option & 0x08) == 0, 2u << (option & 7), value, 0xFF);
  Mem(kTmr0) = static_cast<uint8_t>(value);
}

}  // namespace qorsim
