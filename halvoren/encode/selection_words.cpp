/*
 * Emits the instruction words that make the bank or page of a known address current, chosen by
 * core. The Select functions decide whether the device needs a selection, report if it does not,
 * and otherwise call the Emit functions. Those check the address first and then choose words from
 * its bits, without asking whether a selection is needed, so a direct caller must supply a fitting
 * bank or page count.
 */
#include "halvoren/encode/selection_words.h"

#include "halvoren/encode/encoder_support.h"
#include "halvoren/encode/range_check.h"

namespace halvoren::encode {

namespace {

int32_t Bit(int32_t address, int n) { return (address >> n) & 1; }
int32_t H8(int32_t address) { return (address >> 8) & 0xF; }
int32_t HB(int32_t address) { return (address >> 8) & 0xFF; }

// Bank select on the second QOR17 variant: MOVLR for addresses above the
// first two 16-register groups, else MOVLB.
void BankWords17b(EncodeContext& ctx, int32_t a) {
  // Address 0x0345 has 4 in bits 4 to 7 and gives 0xBA00 + 16 * 3 = 0xBA30; 0x0315 has 1 there and
  // gives 0xB803.
  if (((a >> 4) & 0xF) > 1)
    ctx.EmitWord(0xBA00 + 16 * H8(a));
  else
    ctx.EmitWord(0xB800 + H8(a));
}

constexpr int kNotNeeded = 312;

}  // namespace

void EmitBankselWords(EncodeContext& ctx, int32_t address, int banks) {
  const int32_t a = address & 0xFFFF;
  ctx.CheckRamAddress(a);
  switch (ctx.CoreCode()) {
    case Core::Bits12:
      // A clear bit gets its own word too, since the bank selected before is not known here: 0x25
      // gives 0x5A4 for bit 5 and 0x4C4 for bit 6.
      ctx.EmitWord(Bit(a, 5) ? 0x5A4 : 0x4A4);
      ctx.EmitWord(Bit(a, 6) ? 0x5C4 : 0x4C4);
      if (banks > 4) ctx.EmitWord(Bit(a, 7) ? 0x5E4 : 0x4E4);  // FSR bit 7 on parts with 8 banks
      break;
    case Core::Bits14:
      ctx.EmitWord(Bit(a, 7) ? 0x1683 : 0x1283);
      if (banks > 2) ctx.EmitWord(Bit(a, 8) ? 0x1703 : 0x1303);
      break;
    case Core::Qor17a: ctx.EmitWord(0xB800 + H8(a)); break;
    case Core::Qor17b: BankWords17b(ctx, a); break;
    case Core::Qor18: ctx.EmitWord(0x0100 + H8(a)); break;
    default: break;
  }
}

void EmitBankiselWords(EncodeContext& ctx, int32_t address) {
  const int32_t a = address & 0xFFFF;
  ctx.CheckRamAddress(a);
  switch (ctx.CoreCode()) {
    case Core::Bits14: ctx.EmitWord(Bit(a, 8) ? 0x1783 : 0x1383); break;
    case Core::Qor17a: ctx.EmitWord(0xB800 + H8(a)); break;
    case Core::Qor17b: BankWords17b(ctx, a); break;
    default: break;
  }
}

void EmitPageselWords(EncodeContext& ctx, int32_t address, int pages, bool withW) {
  // A copy, because the check masks it in place: with a limit of 0x1FFF, 0x2923 becomes 0x0923 and
  // the words select that page. The check comes before the switch, so an address above the limit
  // is reported even on a core that gets no words.
  int32_t a = address;
  CheckRangeError(ctx, a, 0, ctx.MaxProgramAddress());
  switch (ctx.CoreCode()) {
    case Core::Bits12:
      ctx.EmitWord(Bit(a, 9) ? 0x5A3 : 0x4A3);
      if (pages > 2) ctx.EmitWord(Bit(a, 10) ? 0x5C3 : 0x4C3);
      break;
    case Core::Bits14:
      if (withW) {
        ctx.EmitWord(0x3000 + HB(a));  // MOVLW high byte
        ctx.EmitWord(0x008A);          // MOVWF PCLATH
      } else {
        ctx.EmitWord(Bit(a, 11) ? 0x158A : 0x118A);
        if (pages > 2) ctx.EmitWord(Bit(a, 12) ? 0x160A : 0x120A);
      }
      break;
    case Core::Qor17a:
    case Core::Qor17b:
      // Uses W whether or not withW is set, and does not look at pages.
      ctx.EmitWord(0xB000 + HB(a));
      ctx.EmitWord(0x0103);
      break;
    default: break;
  }
}

int ProgramPageCount(const EncodeContext& ctx) {
  // The limit is the last valid address, hence the + 1: 0x7FF on the 12-bit core gives 2048 / 512
  // = 4 pages.
  const int32_t size = ctx.MaxProgramAddress() + 1;
  switch (ctx.CoreCode()) {
    case Core::Bits12: return size / 512;
    case Core::Bits14: return size / 2048;
    case Core::Qor17a:
    case Core::Qor17b: return size / 8192;
    case Core::Qor18: return 1;
    default: return 0;
  }
}

void SelectBank(EncodeContext& ctx, int32_t address) {
  if (ctx.BankCount() <= 1) {
    ctx.Report(kNotNeeded, {});
    return;
  }
  EmitBankselWords(ctx, address, ctx.BankCount());
}

void SelectIndirectBank(EncodeContext& ctx, int32_t address) {
  const Core core = ctx.CoreCode();
  // The 14-bit word depends on address bit 8 alone, which is clear throughout the first two banks,
  // so fewer than three banks leave nothing to choose.
  if (core == Core::Bits12 || core == Core::Qor18 || (core == Core::Bits14 && ctx.BankCount() < 3)) {
    ctx.Report(kNotNeeded, {});
    return;
  }
  EmitBankiselWords(ctx, address);
}

void SelectPage(EncodeContext& ctx, int32_t address, bool withW) {
  const Core core = ctx.CoreCode();
  int pages = ProgramPageCount(ctx);
  if (withW) {
    if (core == Core::Bits12) {
      if (pages < 2) {
        ctx.Report(kNotNeeded, {});
        return;
      }
      // EmitPageselWords ignores withW on this core and emits the bit form.
      ctx.Report(317, {});
    } else {
      // The W form loads the whole high address byte, so even a 14-bit device with a single page
      // gets its two words.
      pages = 2;
    }
  } else {
    if (pages <= 1) {
      ctx.Report(kNotNeeded, {});
      return;
    }
    if (core == Core::Qor17a || core == Core::Qor17b) ctx.Report(316, {});
  }
  EmitPageselWords(ctx, address, pages, withW);
}

}  // namespace halvoren::encode
