/*
 * Runs 16-bit instructions on a core whose pc_ is a byte address while program_ is indexed by
 * words. Execute decodes through kTable, and file operands go from FileAddress to Target to ReadT
 * or WriteT, where reading or writing some registers has side effects. W, STATUS, BSR and the FSRs
 * live in data memory; the stack lives in stack_, with STKPTR and TOS as a view that SyncStack
 * refreshes. PendingLevel decides whether an interrupt is due and at which priority, and
 * EnterInterrupt asks it again to pick the vector. Tick advances TMR0 under the T0CON copy that
 * BeginCycle took.
 */
#include "core18.h"

#include "alu.h"
#include "decode_table.h"
#include "sim_error.h"

namespace qorsim {

namespace {

enum class Op18 {
  kNop, kSleep, kClrwdt, kPush, kPop, kDaw, kTblrd, kTblwt, kRetfie, kReturn, kReset,
  kMovlb, kMulwf, kDecf, kSublw, kIorlw, kXorlw, kAndlw, kRetlw, kMullw, kMovlw, kAddlw,
  kIorwf, kAndwf, kXorwf, kComf, kAddwfc, kAddwf, kIncf, kDecfsz, kRrcf, kRlcf, kSwapf,
  kIncfsz, kRrncf, kRlncf, kInfsnz, kDcfsnz, kMovf, kSubfwb, kSubwfb, kSubwf, kCpfslt,
  kCpfseq, kCpfsgt, kTstfsz, kSetf, kClrf, kNegf, kMovwf, kBtg, kBsf, kBcf, kBtfss, kBtfsc,
  kMovff, kBra, kRcall, kBz, kBnz, kBc, kBnc, kBov, kBnov, kBn, kBnn, kCall, kLfsr, kGoto
};

// A row holds mask, match value, kind, base cycles and words. Conditional branches and skips carry
// the cost of not being taken. LFSR has three rows, one for each FSR, so 0xEE30 stays invalid. The
// last row makes the second word of a two-word instruction a NOP when it is executed by itself.
const std::vector<OpEntry<Op18>> kTable = {
    {0xFFFF, 0x0000, Op18::kNop, 1, 1},     {0xFFFF, 0x0003, Op18::kSleep, 1, 1},
    {0xFFFF, 0x0004, Op18::kClrwdt, 1, 1},  {0xFFFF, 0x0005, Op18::kPush, 1, 1},
    {0xFFFF, 0x0006, Op18::kPop, 1, 1},     {0xFFFF, 0x0007, Op18::kDaw, 1, 1},
    {0xFFFC, 0x0008, Op18::kTblrd, 2, 1},   {0xFFFC, 0x000C, Op18::kTblwt, 2, 1},
    {0xFFFE, 0x0010, Op18::kRetfie, 2, 1},  {0xFFFE, 0x0012, Op18::kReturn, 2, 1},
    {0xFFFF, 0x00FF, Op18::kReset, 1, 1},   {0xFFF0, 0x0100, Op18::kMovlb, 1, 1},
    {0xFE00, 0x0200, Op18::kMulwf, 1, 1},   {0xFC00, 0x0400, Op18::kDecf, 1, 1},
    {0xFF00, 0x0800, Op18::kSublw, 1, 1},   {0xFF00, 0x0900, Op18::kIorlw, 1, 1},
    {0xFF00, 0x0A00, Op18::kXorlw, 1, 1},   {0xFF00, 0x0B00, Op18::kAndlw, 1, 1},
    {0xFF00, 0x0C00, Op18::kRetlw, 2, 1},   {0xFF00, 0x0D00, Op18::kMullw, 1, 1},
    {0xFF00, 0x0E00, Op18::kMovlw, 1, 1},   {0xFF00, 0x0F00, Op18::kAddlw, 1, 1},
    {0xFC00, 0x1000, Op18::kIorwf, 1, 1},   {0xFC00, 0x1400, Op18::kAndwf, 1, 1},
    {0xFC00, 0x1800, Op18::kXorwf, 1, 1},   {0xFC00, 0x1C00, Op18::kComf, 1, 1},
    {0xFC00, 0x2000, Op18::kAddwfc, 1, 1},  {0xFC00, 0x2400, Op18::kAddwf, 1, 1},
    {0xFC00, 0x2800, Op18::kIncf, 1, 1},    {0xFC00, 0x2C00, Op18::kDecfsz, 1, 1},
    {0xFC00, 0x3000, Op18::kRrcf, 1, 1},    {0xFC00, 0x3400, Op18::kRlcf, 1, 1},
    {0xFC00, 0x3800, Op18::kSwapf, 1, 1},   {0xFC00, 0x3C00, Op18::kIncfsz, 1, 1},
    {0xFC00, 0x4000, Op18::kRrncf, 1, 1},   {0xFC00, 0x4400, Op18::kRlncf, 1, 1},
    {0xFC00, 0x4800, Op18::kInfsnz, 1, 1},  {0xFC00, 0x4C00, Op18::kDcfsnz, 1, 1},
    {0xFC00, 0x5000, Op18::kMovf, 1, 1},    {0xFC00, 0x5400, Op18::kSubfwb, 1, 1},
    {0xFC00, 0x5800, Op18::kSubwfb, 1, 1},  {0xFC00, 0x5C00, Op18::kSubwf, 1, 1},
    {0xFE00, 0x6000, Op18::kCpfslt, 1, 1},  {0xFE00, 0x6200, Op18::kCpfseq, 1, 1},
    {0xFE00, 0x6400, Op18::kCpfsgt, 1, 1},  {0xFE00, 0x6600, Op18::kTstfsz, 1, 1},
    {0xFE00, 0x6800, Op18::kSetf, 1, 1},    {0xFE00, 0x6A00, Op18::kClrf, 1, 1},
    {0xFE00, 0x6C00, Op18::kNegf, 1, 1},    {0xFE00, 0x6E00, Op18::kMovwf, 1, 1},
    {0xF000, 0x7000, Op18::kBtg, 1, 1},     {0xF000, 0x8000, Op18::kBsf, 1, 1},
    {0xF000, 0x9000, Op18::kBcf, 1, 1},     {0xF000, 0xA000, Op18::kBtfss, 1, 1},
    {0xF000, 0xB000, Op18::kBtfsc, 1, 1},   {0xF000, 0xC000, Op18::kMovff, 2, 2},
    {0xF800, 0xD000, Op18::kBra, 2, 1},     {0xF800, 0xD800, Op18::kRcall, 2, 1},
    {0xFF00, 0xE000, Op18::kBz, 1, 1},      {0xFF00, 0xE100, Op18::kBnz, 1, 1},
    {0xFF00, 0xE200, Op18::kBc, 1, 1},      {0xFF00, 0xE300, Op18::kBnc, 1, 1},
    {0xFF00, 0xE400, Op18::kBov, 1, 1},     {0xFF00, 0xE500, Op18::kBnov, 1, 1},
    {0xFF00, 0xE600, Op18::kBn, 1, 1},      {0xFF00, 0xE700, Op18::kBnn, 1, 1},
    {0xFE00, 0xEC00, Op18::kCall, 2, 2},    {0xFFF0, 0xEE00, Op18::kLfsr, 2, 2},
    {0xFFF0, 0xEE10, Op18::kLfsr, 2, 2},    {0xFFF0, 0xEE20, Op18::kLfsr, 2, 2},
    {0xFF00, 0xEF00, Op18::kGoto, 2, 2},    {0xF000, 0xF000, Op18::kNop, 1, 1},
};

// Gives the kTable position for a 16-bit opcode, negative when no row matches. Built on the first
// call and shared by later ones.
const std::vector<int16_t>& DecodeIndex() {
  static const std::vector<int16_t> index = BuildDecodeIndex(kTable, 16);
  return index;
}

constexpr uint8_t kC = 0x01, kDC = 0x02, kZ = 0x04, kOV = 0x08, kN = 0x10;
constexpr uint8_t kAll = kC | kDC | kZ | kOV | kN;
constexpr uint32_t kTrisStart = 0xF92;
constexpr uint32_t kRcon = 0xFD0, kT0con = 0xFD5, kTmr0l = 0xFD6, kTmr0h = 0xFD7,
                   kStatus = 0xFD8, kBsr = 0xFE0, kWreg = 0xFE8, kIntcon3 = 0xFF0,
                   kIntcon2 = 0xFF1, kIntcon = 0xFF2, kProdl = 0xFF3, kProdh = 0xFF4,
                   kTablat = 0xFF5, kTblptrl = 0xFF6, kTblptrh = 0xFF7, kTblptru = 0xFF8,
                   kPcl = 0xFF9, kPclath = 0xFFA, kPclatu = 0xFFB, kStkptr = 0xFFC,
                   kTosl = 0xFFD, kTosh = 0xFFE, kTosu = 0xFFF;
constexpr uint32_t kIndf[3] = {0xFEF, 0xFE7, 0xFDF};  // INDFn; POSTINC, POSTDEC, PREINC, PLUSW below
// The PC has 21 bits and counts bytes; bit 0 is cleared because instructions start on even
// addresses.
constexpr uint32_t kPcMask = 0x1FFFFE;

// True for the five addresses from base - 4 to base of each FSR, such as 0xFEB to 0xFEF for FSR0.
bool IsIndirect(uint32_t address) {
  for (uint32_t base : kIndf)
    if (address <= base && address + 4 >= base) return true;
  return false;
}

uint8_t ZeroNeg(uint8_t v) { return (v == 0 ? kZ : 0) | (v & 0x80 ? kN : 0); }

uint8_t AllFlags(const AluResult& r) {
  return (r.c ? kC : 0) | (r.dc ? kDC : 0) | (r.z ? kZ : 0) | (r.ov ? kOV : 0) | (r.n ? kN : 0);
}

}  // namespace

Core18::Core18(const SimDevice& device) : Simulator(device, 4096, 0xFFFF, 31) {
  if (device.banks != 16 || device.bankSize != 256)
    throw SimError("the 18-series core has 16 banks of 256 bytes");
  std::vector<uint32_t> core;
  for (uint32_t a = 0xFD0; a <= 0xFFF; ++a)
    if (a != 0xFD4) core.push_back(a);  // 0xFD4 is unimplemented on every part
  BuildMap([](uint32_t a) { return a; }, core);
  static const std::pair<const char*, uint32_t> kNames[] = {
      {"PORTA", 0xF80},  {"PORTB", 0xF81},    {"PORTC", 0xF82},    {"PORTD", 0xF83},
      {"PORTE", 0xF84},  {"LATA", 0xF89},     {"LATB", 0xF8A},     {"LATC", 0xF8B},
      {"LATD", 0xF8C},   {"LATE", 0xF8D},     {"TRISA", 0xF92},    {"TRISB", 0xF93},
      {"TRISC", 0xF94},  {"TRISD", 0xF95},    {"TRISE", 0xF96},    {"PIE1", 0xF9D},
      {"PIR1", 0xF9E},   {"IPR1", 0xF9F},     {"PIE2", 0xFA0},     {"PIR2", 0xFA1},
      {"IPR2", 0xFA2},   {"RCON", kRcon},     {"T0CON", kT0con},   {"TMR0L", kTmr0l},
      {"TMR0H", kTmr0h}, {"STATUS", kStatus}, {"FSR2L", 0xFD9},    {"FSR2H", 0xFDA},
      {"PLUSW2", 0xFDB}, {"PREINC2", 0xFDC},  {"POSTDEC2", 0xFDD}, {"POSTINC2", 0xFDE},
      {"INDF2", 0xFDF},  {"BSR", kBsr},       {"FSR1L", 0xFE1},    {"FSR1H", 0xFE2},
      {"PLUSW1", 0xFE3}, {"PREINC1", 0xFE4},  {"POSTDEC1", 0xFE5}, {"POSTINC1", 0xFE6},
      {"INDF1", 0xFE7},  {"WREG", kWreg},     {"W", kWreg},        {"FSR0L", 0xFE9},
      {"FSR0H", 0xFEA},  {"PLUSW0", 0xFEB},   {"PREINC0", 0xFEC},  {"POSTDEC0", 0xFED},
      {"POSTINC0", 0xFEE}, {"INDF0", 0xFEF},  {"INTCON3", kIntcon3}, {"INTCON2", kIntcon2},
      {"INTCON", kIntcon}, {"PRODL", kProdl}, {"PRODH", kProdh},   {"TABLAT", kTablat},
      {"TBLPTRL", kTblptrl}, {"TBLPTRH", kTblptrh}, {"TBLPTRU", kTblptru}, {"PCL", kPcl},
      {"PCLATH", kPclath}, {"PCLATU", kPclatu}, {"STKPTR", kStkptr}, {"TOSL", kTosl},
      {"TOSH", kTosh},   {"TOSU", kTosu}};
  for (const auto& [name, address] : kNames)
    if (!registers_.count(name)) DefineRegister(name, address);
  // INT0 sets bit 1 of INTCON, with the edge chosen by bit 6 of INTCON2.
  InstallModels({{"", kIntcon, 0x02, kIntcon2, 0x40}});
  // Needs the map and the names in place, and has to run in this constructor for the virtual calls
  // to reach Core18.
  Reset();
}

void Core18::ResetCore() {
  ClearData();
  timer_.Reset();
  tmr0High_ = 0;
  shadowW_ = shadowStatus_ = shadowBsr_ = 0;
  for (uint32_t a = kTrisStart; a < kTrisStart + 5; ++a) Write(a, 0xFF);
  // T0CS is among the bits set, so TMR0 does not count instruction cycles until the program writes
  // T0CON.
  Write(kT0con, 0xFF);
  Write(kIntcon2, 0xF5);
  Write(kIntcon3, 0xC0);
  Write(kRcon, 0x1C);
  for (const PeripheralInterrupt& p : device_.peripheralInterrupts)
    if (p.priorities) Write(p.priorities, 0xFF);
  pc_ = 0;
  SyncPcl();
  // ClearData has wiped the stack registers, so their view of stack_ is rebuilt here.
  SyncStack();
}

uint8_t Core18::W() const { return Mem(kWreg); }
void Core18::SetW(uint8_t value) { Mem(kWreg) = value; }

// Copies depth and top entry from stack_ into STKPTR and TOS; an empty stack shows 0. Bits 7:6 of
// STKPTR are fault bits and stay. Code that changes stack_ has to be followed by this call, or the
// program would read old values; Execute does it once at its end.
void Core18::SyncStack() {
  const uint32_t top = stack_.empty() ? 0 : stack_.back();
  Mem(kStkptr) = static_cast<uint8_t>((Mem(kStkptr) & 0xC0) | stack_.size());
  Mem(kTosl) = static_cast<uint8_t>(top);
  Mem(kTosh) = static_cast<uint8_t>(top >> 8);
  Mem(kTosu) = static_cast<uint8_t>(top >> 16);
}

// With the access bit clear, f below accessSplit is in bank 0 and the rest in bank 15: for a split
// of 0x80, f = 0xD8 gives 0xFD8, STATUS. With it set, BSR supplies the bank.
uint32_t Core18::FileAddress(uint8_t f, bool banked) const {
  if (banked) return ((Mem(kBsr) & 0x0F) << 8) | f;
  return f < device_.accessSplit ? f : 0xF00 | f;
}

// The cell an instruction reaches through `address`; an indirect register
// moves its FSR here, once per instruction. -1: nothing (reads 0).
int32_t Core18::Target(uint32_t address) {
  // Because the FSR moves here, an instruction that reads and writes the same operand has to call
  // this once and keep the cell. With FSR0 = 0x123, POSTINC0 reaches 0x123 and PREINC0 reaches
  // 0x124, and both leave 0x124 in FSR0.
  for (int n = 0; n < 3; ++n) {
    const uint32_t base = kIndf[n];
    if (address > base || address + 4 < base) continue;
    // FSRnL and FSRnH lie 6 and 5 below INDFn: 0xFEF gives 0xFE9 and 0xFEA.
    const uint32_t low = base - 6, high = base - 5;
    uint32_t fsr = ((Mem(high) & 0x0F) << 8) | Mem(low);
    uint32_t target = fsr;
    switch (base - address) {
      case 1: ++fsr; break;                                        // POSTINC
      case 2: --fsr; break;                                        // POSTDEC
      case 3: target = ++fsr; break;                               // PREINC
      // W is a signed offset and the FSR stays put: W = 0xFE reaches two below it.
      case 4: target = fsr + static_cast<int8_t>(Mem(kWreg)); break;  // PLUSW
    }
    // FSRs are 12 bits wide, so incrementing 0xFFF wraps to 0x000. The new value is stored even
    // when the target turns out to be unreachable.
    fsr &= 0xFFF;
    Mem(low) = static_cast<uint8_t>(fsr);
    Mem(high) = static_cast<uint8_t>(fsr >> 8);
    target &= 0xFFF;
    if (IsIndirect(target)) return -1;  // an indirect register through an FSR reads 0
    return Cell(target);
  }
  return Cell(address);
}

// Reading has side effects for two registers. PCL copies the upper PC bits into PCLATH and PCLATU,
// and TMR0L copies the timer's high byte into TMR0H, so a program that reads the low byte first
// gets a matching pair.
uint8_t Core18::ReadT(int32_t cell) {
  if (cell < 0) return 0;
  switch (cell) {
    case kPcl:
      Mem(kPclath) = static_cast<uint8_t>(pc_ >> 8);
      Mem(kPclatu) = static_cast<uint8_t>((pc_ >> 16) & 0x1F);
      break;
    case kTmr0l:
      Mem(kTmr0h) = tmr0High_;
      break;
  }
  return LoadCell(cell);
}

void Core18::WriteT(int32_t cell, uint8_t value) {
  if (cell < 0) return;
  switch (cell) {
    case kPcl:
      // The three bytes form the target: PCLATU 0x01, PCLATH 0x23 and value 0x45 give 0x12344, as
      // bit 0 is dropped.
      pc_ = ((Mem(kPclatu) << 16) | (Mem(kPclath) << 8) | value) & kPcMask;
      pcWritten_ = true;
      SyncPcl();
      return;
    case kTmr0l:
      // TMR0H is only a buffer; its value reaches the timer's high byte here, together with the
      // low byte.
      tmr0High_ = Mem(kTmr0h);
      Mem(cell) = value;
      timer_.Written();
      return;
    case kStatus: Mem(cell) = value & 0x1F; return;
    case kBsr: Mem(cell) = value & 0x0F; return;
    case kPclatu: Mem(cell) = value & 0x1F; return;
    case kTblptru: Mem(cell) = value & 0x3F; return;
    case 0xFEA: case 0xFE2: case 0xFDA: Mem(cell) = value & 0x0F; return;  // FSRnH
    case kStkptr: {
      uint32_t depth = value & 0x1F;
      if (depth > stackDepth_) depth = static_cast<uint32_t>(stackDepth_);
      // The program can move the stack pointer itself. A smaller depth drops the top entries, a
      // larger one adds entries of 0.
      stack_.resize(depth, 0);
      // Has to precede SyncStack, which keeps bits 7:6 as it finds them and fills in the depth.
      Mem(cell) = (Mem(cell) & value & 0xC0);  // the fault bits can only be cleared
      SyncStack();
      return;
    }
    case kTosl: case kTosh: case kTosu: {
      // With no entry there is nothing to replace, so the write is ignored.
      if (stack_.empty()) return;
      const int shift = (cell - kTosl) * 8;
      uint32_t& top = stack_.back();
      // Replaces one byte of the top entry: 0x001234 with 0x56 written to TOSH becomes 0x005634.
      // The mask keeps the return address even.
      top = ((top & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift)) & kPcMask;
      SyncStack();
      return;
    }
    default: StoreCell(cell, value);
  }
}

void Core18::SetFlags(uint8_t mask, uint8_t values) {
  Mem(kStatus) = (Mem(kStatus) & ~mask) | (values & mask);
}

// Program words are stored low byte first: for the word 0xABCD the even address gives 0xCD and the
// odd one 0xAB.
uint8_t Core18::ProgramByte(uint32_t address) const {
  if (address / 2 < program_.size()) {
    uint16_t w = program_[address / 2];
    return static_cast<uint8_t>(address & 1 ? w >> 8 : w);
  }
  return 0;  // configuration and ID space are not simulated
}

// Lets a skip pass over a two-word instruction whole. An invalid opcode counts as one word and is
// reported only if it is executed.
uint32_t Core18::WordsAt(uint32_t address) const {
  int16_t index = DecodeIndex()[ProgramWord((address & kPcMask) / 2)];
  return index < 0 ? 1 : kTable[index].words;
}

void Core18::ReturnTo(uint32_t address, bool fast) {
  pc_ = address & kPcMask;
  SyncPcl();
  // The shadows are one single set, filled by CALL with its fast bit and by every interrupt, so a
  // fast return restores whatever was saved last.
  if (fast) {
    Mem(kWreg) = shadowW_;
    Mem(kStatus) = shadowStatus_;
    Mem(kBsr) = shadowBsr_;
  }
}

int Core18::Execute() {
  const uint32_t at = pc_ & kPcMask;
  const uint16_t op = ProgramWord(at / 2);
  const int16_t index = DecodeIndex()[op];
  // Reported before pc_ moves off the opcode.
  if (index < 0) Invalid(op, at);
  const OpEntry<Op18>& e = kTable[index];
  const uint16_t second = e.words == 2 ? ProgramWord((at + 2) / 2) : 0;
  // Already past both words of a two-word instruction, so CALL and RCALL push the return address,
  // and skip and branch distances count from the next instruction.
  pc_ = (at + 2 * e.words) & kPcMask;
  SyncPcl();
  pcWritten_ = false;
  int cycles = e.cycles;

  const uint8_t f = op & 0xFF;
  const bool banked = (op & 0x100) != 0;
  const bool toFile = (op & 0x200) != 0;
  const uint8_t k = op & 0xFF;
  const uint8_t bit = 1u << ((op >> 9) & 7);
  const bool fast = (op & 1) != 0;
  const uint8_t w = Mem(kWreg);
  const uint8_t carry = Mem(kStatus) & kC;
  int32_t t = -1;
  // operand leaves the cell in t for store and the bit operations. Calling Target again for the
  // write would move the FSR twice.
  auto operand = [&]() {
    t = Target(FileAddress(f, banked));
    return ReadT(t);
  };
  auto store = [&](uint8_t value) {
    if (toFile) WriteT(t, value);
    else Mem(kWreg) = value;
  };
  auto skipIf = [&](bool skip) {
    if (!skip) return;
    // Costs one cycle for each word passed over: a taken skip before GOTO adds 4 to pc_ and takes
    // 3 cycles in all.
    const uint32_t words = WordsAt(pc_);
    pc_ = (pc_ + 2 * words) & kPcMask;
    SyncPcl();
    cycles += static_cast<int>(words);
  };
  auto branchIf = [&](bool taken, int32_t offset) {
    if (!taken) return;
    // Offsets count words and pc_ counts bytes, hence the factor 2.
    pc_ = (pc_ + 2 * offset) & kPcMask;
    SyncPcl();
    cycles = 2;
  };
  const int32_t n8 = static_cast<int8_t>(op & 0xFF);
  // Sign-extends 11 bits: 0xD7FF holds 0x7FF, which becomes -1, so that BRA jumps to itself.
  const int32_t n11 = (op & 0x400) ? static_cast<int32_t>(op & 0x7FF) - 0x800 : (op & 0x7FF);
  const uint8_t status = Mem(kStatus);

  switch (e.kind) {
    case Op18::kNop: break;
    case Op18::kSleep:
      Mem(kRcon) = (Mem(kRcon) & ~0x0C) | 0x08;  // TO = 1, PD = 0
      sleeping_ = true;
      break;
    case Op18::kClrwdt:
      Mem(kRcon) |= 0x0C;
      break;
    case Op18::kPush: Push(pc_); break;
    case Op18::kPop: Pop(); break;
    case Op18::kDaw: {
      unsigned v = w;
      // Corrects the low digit before the high one, as its carry can push the high digit past 9.
      // 0x7D becomes 0x83 with C clear; 0x9A becomes 0xA0, then 0x100, which stores 0x00 and sets
      // C.
      if ((v & 0x0F) > 9 || (status & kDC)) v += 0x06;
      bool high = ((v >> 4) & 0x0F) > 9 || (status & kC) || v > 0xFF;
      if (high) v += 0x60;
      Mem(kWreg) = static_cast<uint8_t>(v);
      SetFlags(kC, high ? kC : 0);
      break;
    }
    case Op18::kTblrd:
    case Op18::kTblwt: {
      uint32_t ptr = (Mem(kTblptru) << 16) | (Mem(kTblptrh) << 8) | Mem(kTblptrl);
      // Mode 0 leaves the pointer alone, 1 increments and 2 decrements it after the access, 3
      // increments it before. The pointer has 22 bits and wraps from 0x3FFFFF to 0.
      const int mode = op & 3;
      if (mode == 3) ptr = (ptr + 1) & 0x3FFFFF;
      if (e.kind == Op18::kTblrd) Mem(kTablat) = ProgramByte(ptr);
      if (mode == 1) ptr = (ptr + 1) & 0x3FFFFF;
      if (mode == 2) ptr = (ptr - 1) & 0x3FFFFF;
      Mem(kTblptrl) = static_cast<uint8_t>(ptr);
      Mem(kTblptrh) = static_cast<uint8_t>(ptr >> 8);
      Mem(kTblptru) = static_cast<uint8_t>(ptr >> 16);
      break;
    }
    case Op18::kRetfie: {
      ReturnTo(Pop(), fast);
      uint8_t& intcon = Mem(kIntcon);
      // Sets back the enable bit that EnterInterrupt cleared. With priorities on, bit 7 still set
      // means a low-priority handler is returning, so bit 6 is the one to restore.
      if (!(Mem(kRcon) & 0x80) || !(intcon & 0x80)) intcon |= 0x80;
      else intcon |= 0x40;
      break;
    }
    case Op18::kReturn: ReturnTo(Pop(), fast); break;
    case Op18::kReset: {
      // The cycle count is carried over, so elapsed time goes on across the RESET instruction.
      const uint64_t keep = cycles_;
      Reset();
      cycles_ = keep;
      break;
    }
    case Op18::kMovlb: Mem(kBsr) = op & 0x0F; break;
    case Op18::kMulwf: {
      // The largest product, 0xFF * 0xFF = 0xFE01, still fits the two bytes. STATUS is not
      // touched.
      unsigned p = w * operand();
      Mem(kProdl) = static_cast<uint8_t>(p);
      Mem(kProdh) = static_cast<uint8_t>(p >> 8);
      break;
    }
    case Op18::kMullw: {
      unsigned p = w * k;
      Mem(kProdl) = static_cast<uint8_t>(p);
      Mem(kProdh) = static_cast<uint8_t>(p >> 8);
      break;
    }
    // As in the other cases, the flags come after the store, so they win if the result went to
    // STATUS.
    case Op18::kDecf: { AluResult r = Sub(operand(), 1); store(r.value); SetFlags(kAll, AllFlags(r)); break; }
    case Op18::kIncf: { AluResult r = Add(operand(), 1); store(r.value); SetFlags(kAll, AllFlags(r)); break; }
    case Op18::kAddwf: { AluResult r = Add(operand(), w); store(r.value); SetFlags(kAll, AllFlags(r)); break; }
    case Op18::kAddwfc: { AluResult r = Add(operand(), w, carry); store(r.value); SetFlags(kAll, AllFlags(r)); break; }
    case Op18::kSubwf: { AluResult r = Sub(operand(), w); store(r.value); SetFlags(kAll, AllFlags(r)); break; }
    case Op18::kSubwfb: { AluResult r = Sub(operand(), w, carry); store(r.value); SetFlags(kAll, AllFlags(r)); break; }
    case Op18::kSubfwb: { AluResult r = Sub(w, operand(), carry); store(r.value); SetFlags(kAll, AllFlags(r)); break; }
    case Op18::kNegf: {
      t = Target(FileAddress(f, banked));
      AluResult r = Sub(0, ReadT(t));
      WriteT(t, r.value);
      SetFlags(kAll, AllFlags(r));
      break;
    }
    case Op18::kSublw: { AluResult r = Sub(k, w); Mem(kWreg) = r.value; SetFlags(kAll, AllFlags(r)); break; }
    case Op18::kAddlw: { AluResult r = Add(k, w); Mem(kWreg) = r.value; SetFlags(kAll, AllFlags(r)); break; }
    case Op18::kIorlw: Mem(kWreg) = w | k; SetFlags(kZ | kN, ZeroNeg(w | k)); break;
    case Op18::kXorlw: Mem(kWreg) = w ^ k; SetFlags(kZ | kN, ZeroNeg(w ^ k)); break;
    case Op18::kAndlw: Mem(kWreg) = w & k; SetFlags(kZ | kN, ZeroNeg(w & k)); break;
    case Op18::kRetlw: Mem(kWreg) = k; ReturnTo(Pop(), false); break;
    case Op18::kMovlw: Mem(kWreg) = k; break;
    case Op18::kIorwf: { uint8_t v = operand() | w; store(v); SetFlags(kZ | kN, ZeroNeg(v)); break; }
    case Op18::kAndwf: { uint8_t v = operand() & w; store(v); SetFlags(kZ | kN, ZeroNeg(v)); break; }
    case Op18::kXorwf: { uint8_t v = operand() ^ w; store(v); SetFlags(kZ | kN, ZeroNeg(v)); break; }
    case Op18::kComf: { uint8_t v = ~operand(); store(v); SetFlags(kZ | kN, ZeroNeg(v)); break; }
    case Op18::kMovf: { uint8_t v = operand(); store(v); SetFlags(kZ | kN, ZeroNeg(v)); break; }
    case Op18::kDecfsz: { uint8_t v = operand() - 1; store(v); skipIf(v == 0); break; }
    case Op18::kIncfsz: { uint8_t v = operand() + 1; store(v); skipIf(v == 0); break; }
    case Op18::kDcfsnz: { uint8_t v = operand() - 1; store(v); skipIf(v != 0); break; }
    case Op18::kInfsnz: { uint8_t v = operand() + 1; store(v); skipIf(v != 0); break; }
    case Op18::kRrcf: {
      uint8_t old = operand();
      // carry was read before anything changed, so the old C enters at bit 7 while the old bit 0
      // becomes the new C: 0x02 with C set gives 0x81 and clears C.
      uint8_t v = static_cast<uint8_t>((old >> 1) | (carry << 7));
      store(v);
      SetFlags(kC | kZ | kN, ZeroNeg(v) | (old & 1));
      break;
    }
    case Op18::kRlcf: {
      uint8_t old = operand();
      uint8_t v = static_cast<uint8_t>((old << 1) | carry);
      store(v);
      SetFlags(kC | kZ | kN, ZeroNeg(v) | (old >> 7));
      break;
    }
    case Op18::kRrncf: {
      uint8_t old = operand();
      uint8_t v = static_cast<uint8_t>((old >> 1) | (old << 7));
      store(v);
      SetFlags(kZ | kN, ZeroNeg(v));
      break;
    }
    case Op18::kRlncf: {
      uint8_t old = operand();
      uint8_t v = static_cast<uint8_t>((old << 1) | (old >> 7));
      store(v);
      SetFlags(kZ | kN, ZeroNeg(v));
      break;
    }
    case Op18::kSwapf: { uint8_t v = operand(); store(static_cast<uint8_t>((v << 4) | (v >> 4))); break; }
    case Op18::kCpfslt: skipIf(operand() < w); break;
    case Op18::kCpfseq: skipIf(operand() == w); break;
    case Op18::kCpfsgt: skipIf(operand() > w); break;
    case Op18::kTstfsz: skipIf(operand() == 0); break;
    // SETF, CLRF and MOVWF write without reading first. That matters for PCL and TMR0L, where
    // ReadT would overwrite PCLATH and PCLATU, or TMR0H, just before WriteT uses them.
    case Op18::kSetf: WriteT(Target(FileAddress(f, banked)), 0xFF); break;
    case Op18::kClrf: WriteT(Target(FileAddress(f, banked)), 0); SetFlags(kZ, kZ); break;
    case Op18::kMovwf: WriteT(Target(FileAddress(f, banked)), w); break;
    case Op18::kBtg: { uint8_t v = operand(); WriteT(t, v ^ bit); break; }
    case Op18::kBsf: { uint8_t v = operand(); WriteT(t, v | bit); break; }
    case Op18::kBcf: { uint8_t v = operand(); WriteT(t, v & ~bit); break; }
    case Op18::kBtfss: skipIf((operand() & bit) != 0); break;
    case Op18::kBtfsc: skipIf((operand() & bit) == 0); break;
    case Op18::kMovff: {
      // The source is resolved and read completely before the destination. With FSR0 = 0x100,
      // MOVFF POSTINC0, POSTINC0 copies 0x100 to 0x101 and leaves FSR0 at 0x102.
      uint8_t v = ReadT(Target(op & 0xFFF));
      WriteT(Target(second & 0xFFF), v);
      break;
    }
    case Op18::kBra: branchIf(true, n11); break;
    case Op18::kRcall: Push(pc_); branchIf(true, n11); break;
    // The branches test the STATUS value taken before the switch.
    case Op18::kBz: branchIf(status & kZ, n8); break;
    case Op18::kBnz: branchIf(!(status & kZ), n8); break;
    case Op18::kBc: branchIf(status & kC, n8); break;
    case Op18::kBnc: branchIf(!(status & kC), n8); break;
    case Op18::kBov: branchIf(status & kOV, n8); break;
    case Op18::kBnov: branchIf(!(status & kOV), n8); break;
    case Op18::kBn: branchIf(status & kN, n8); break;
    case Op18::kBnn: branchIf(!(status & kN), n8); break;
    case Op18::kCall:
      Push(pc_);
      // CALL has its fast bit at bit 8; bit 0, used by RETURN and RETFIE, belongs to the address
      // here.
      if (op & 0x100) {
        shadowW_ = w;
        shadowStatus_ = status;
        shadowBsr_ = Mem(kBsr);
      }
      // The second word holds the upper 12 bits of the word address and k the lower 8; the shift
      // turns it into bytes. 0xEF12, 0xF034 gives 0x3412, so the jump goes to 0x6824.
      pc_ = ((((second & 0xFFF) << 8) | k) << 1) & kPcMask;
      SyncPcl();
      break;
    case Op18::kGoto:
      pc_ = ((((second & 0xFFF) << 8) | k) << 1) & kPcMask;
      SyncPcl();
      break;
    case Op18::kLfsr: {
      // The table lets only FSR numbers 0 to 2 through, which keeps the index within kIndf. LFSR
      // 1, 0x234 puts 0x34 at 0xFE1 and 0x02 at 0xFE2.
      const uint32_t low = kIndf[(op >> 4) & 3] - 6;
      Mem(low) = static_cast<uint8_t>(second);
      Mem(low + 1) = op & 0x0F;
      break;
    }
  }
  // A store to PCL is a jump and takes 2 cycles, whatever the table says.
  if (pcWritten_) cycles = 2;
  SyncStack();
  return cycles;
}

// Tells whether an enabled flag is pending at the wanted level. It ignores the global enables,
// which are up to the caller. With prioritiesOn false every source counts as high, so asking for
// low then finds nothing.
bool Core18::AnySource(bool wantHigh, bool prioritiesOn, bool peripheralsOn) const {
  struct Source {
    uint32_t flagReg; uint8_t flag; uint32_t enableReg; uint8_t enable; uint32_t prioReg; uint8_t prio;
  };
  static const Source kSources[] = {
      {kIntcon, 0x04, kIntcon, 0x20, kIntcon2, 0x04},  // TMR0
      {kIntcon, 0x02, kIntcon, 0x10, 0, 0},            // INT0: always high
      {kIntcon, 0x01, kIntcon, 0x08, kIntcon2, 0x01},  // RB change
      {kIntcon3, 0x01, kIntcon3, 0x08, kIntcon3, 0x40},  // INT1
      {kIntcon3, 0x02, kIntcon3, 0x10, kIntcon3, 0x80},  // INT2
  };
  // Register 0 stands for no priority bit, which makes the source high.
  auto isHigh = [&](uint32_t reg, uint8_t mask) { return !prioritiesOn || reg == 0 || (Mem(reg) & mask); };
  for (const Source& s : kSources)
    if ((Mem(s.flagReg) & s.flag) && (Mem(s.enableReg) & s.enable) && isHigh(s.prioReg, s.prio) == wantHigh)
      return true;
  if (!peripheralsOn) return false;
  for (const PeripheralInterrupt& p : device_.peripheralInterrupts) {
    uint8_t active = Read(p.flags) & Read(p.enables);
    if (!active) continue;
    if (!prioritiesOn) {
      if (wantHigh) return true;
      continue;
    }
    uint8_t high = p.priorities ? Read(p.priorities) : 0xFF;
    // One register can hold sources of both levels, so the active bits are split by the priority
    // bits: active 0x03 with priorities 0x01 is pending at both.
    if (wantHigh ? (active & high) : (active & ~high)) return true;
  }
  return false;
}

Core18::Level Core18::PendingLevel() const {
  const uint8_t intcon = Mem(kIntcon);
  // With RCON bit 7 clear there is one level: INTCON bit 7 enables it, bit 6 adds the peripherals,
  // and the high vector is used. With it set, bit 7 gates both levels and bit 6 the low one, and
  // high is tested first so that it wins when both are pending.
  if (!(Mem(kRcon) & 0x80)) {
    if ((intcon & 0x80) && AnySource(true, false, (intcon & 0x40) != 0)) return Level::kHigh;
    return Level::kNone;
  }
  if (!(intcon & 0x80)) return Level::kNone;
  if (AnySource(true, true, true)) return Level::kHigh;
  if ((intcon & 0x40) && AnySource(false, true, true)) return Level::kLow;
  return Level::kNone;
}

bool Core18::InterruptRequested() const { return PendingLevel() != Level::kNone; }

// Looks past both INTCON enables, so a flag with its own enable bit set ends sleep even when no
// interrupt can follow.
bool Core18::WakeRequested() const {
  const bool priorities = (Mem(kRcon) & 0x80) != 0;
  return AnySource(true, priorities, true) || (priorities && AnySource(false, true, true));
}

int Core18::EnterInterrupt() {
  // Has to be asked before INTCON changes, since clearing an enable bit would change the answer.
  const Level level = PendingLevel();
  Push(pc_);
  shadowW_ = Mem(kWreg);
  shadowStatus_ = Mem(kStatus);
  shadowBsr_ = Mem(kBsr);
  if (level == Level::kLow) {
    // Only the low enable is cleared, so a high-priority source can still interrupt the handler.
    Mem(kIntcon) &= ~0x40;
    pc_ = 0x18;
  } else {
    Mem(kIntcon) &= ~0x80;
    pc_ = 0x08;
  }
  SyncPcl();
  SyncStack();
  return 2;
}

// Tick uses this copy, so a T0CON write made in between takes effect from the next BeginCycle.
void Core18::BeginCycle() { timerSetup_ = Mem(kT0con); }

void Core18::Tick(int cycles) {
  const uint8_t t0con = timerSetup_;
  const bool eightBit = (t0con & 0x40) != 0;
  // In 16-bit mode the high byte comes from tmr0High_, not from the TMR0H register, which may hold
  // a value waiting for a TMR0L write.
  uint32_t value = eightBit ? Mem(kTmr0l) : (tmr0High_ << 8) | Mem(kTmr0l);
  const bool running = (t0con & 0x80) && !(t0con & 0x20);
  // T0CON bit 3 clear puts the prescaler in front, with ratio 2 << bits 2:0, so 7 gives 1:256.
  // Overflow comes after 0xFF or 0xFFFF, depending on the mode, and sets the TMR0 flag.
  if (timer_.Count(cycles, running, (t0con & 0x08) == 0, 2u << (t0con & 7), value,
                   eightBit ? 0xFF : 0xFFFF))
    Mem(kIntcon) |= 0x04;
  Mem(kTmr0l) = static_cast<uint8_t>(value);
  if (!eightBit) tmr0High_ = static_cast<uint8_t>(value >> 8);
}

}  // namespace qorsim
