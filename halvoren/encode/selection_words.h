#pragma once
// Words that select a data bank, the indirect bank or a program page for a
// known address, by the core of the selected processor.
#include <cstdint>

#include "halvoren/encode/encode_context.h"

namespace halvoren::encode {

// The word generators. Each starts with its check (CheckRamAddress, or
// Error[126] when the program address is above MaxProgramAddress, the words
// then coming from the masked address) and emits nothing on cores without
// selection words.
void EmitBankselWords(EncodeContext& ctx, int32_t address, int banks);
void EmitBankiselWords(EncodeContext& ctx, int32_t address);
void EmitPageselWords(EncodeContext& ctx, int32_t address, int pages, bool withW);

// Program pages of the device: (MaxProgramAddress + 1) / 512 on the 12-bit
// core, / 2048 on the 14-bit core, / 8192 on QOR17, 1 on QOR18, 0 otherwise.
int ProgramPageCount(const EncodeContext& ctx);

// Selection for a known address as BANKSEL, BANKISEL, PAGESEL (withW clear)
// and PAGESELW (withW set) make it outside object mode: where the device needs
// no selection Message[312] and no word; PAGESEL on QOR17 Message[316],
// PAGESELW on the 12-bit core Message[317]; then the words above.
void SelectBank(EncodeContext& ctx, int32_t address);
void SelectIndirectBank(EncodeContext& ctx, int32_t address);
void SelectPage(EncodeContext& ctx, int32_t address, bool withW);

}  // namespace halvoren::encode
