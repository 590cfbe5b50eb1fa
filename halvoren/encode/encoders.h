/*
 * Declares one free function per instruction form, grouped by core, all with the same signature so
 * that a pointer to any of them fits one function type. Several instructions can share a routine:
 * the base opcode supplies the fixed bits, and the long-branch routines of the 12-bit and 14-bit
 * cores as well as EncodeBranch14 and EncodeBranch17 also compare it to tell a call from a goto.
 * Operand faults go to the context as diagnostics, since there is no return value. Every word
 * leaves through EmitWord, which advances the location counter, so a routine that emits several
 * words moves it several times.
 */
#pragma once
// The encoder routines bound by the instruction tables. Each takes the row's
// base opcode and the trimmed operand text and emits its word(s).
#include <cstdint>
#include <string_view>

#include "halvoren/encode/encode_context.h"

namespace halvoren::encode {

// The macro keeps the signatures identical and is undefined at the end of the header.
#define HALVOREN_ENCODER(name) void name(EncodeContext& ctx, uint16_t opcode, std::string_view operands)

// Shared by several cores.
HALVOREN_ENCODER(EncodeInherent);
HALVOREN_ENCODER(EncodeLiteral);
HALVOREN_ENCODER(EncodeFile);

// 12-bit core.
HALVOREN_ENCODER(EncodeTris12);
HALVOREN_ENCODER(EncodeFileDest12);
HALVOREN_ENCODER(EncodeTstf12);
HALVOREN_ENCODER(EncodeNegf12);
HALVOREN_ENCODER(EncodeBit12);
HALVOREN_ENCODER(EncodeGoto12);
HALVOREN_ENCODER(EncodeCall12);
HALVOREN_ENCODER(EncodeLongBranch12);
HALVOREN_ENCODER(EncodeReturn12);

// 14-bit core.
HALVOREN_ENCODER(EncodeInherent14);
HALVOREN_ENCODER(EncodeTris14);
HALVOREN_ENCODER(EncodeFileDest14);
HALVOREN_ENCODER(EncodeTstf14);
HALVOREN_ENCODER(EncodeNegf14);
HALVOREN_ENCODER(EncodeBit14);
HALVOREN_ENCODER(EncodeBranch14);
HALVOREN_ENCODER(EncodeLongBranch14);
HALVOREN_ENCODER(EncodeSetlat);

// QOR17 cores.
HALVOREN_ENCODER(EncodeFileDest17);
HALVOREN_ENCODER(EncodeMovwf17);
HALVOREN_ENCODER(EncodeBit17);
HALVOREN_ENCODER(EncodeBranch17);
HALVOREN_ENCODER(EncodeLcall17);
HALVOREN_ENCODER(EncodeMovlb17);
HALVOREN_ENCODER(EncodeMovlr17);
HALVOREN_ENCODER(EncodeTable17);
HALVOREN_ENCODER(EncodeTableLatch17);
HALVOREN_ENCODER(EncodeMovfp);
HALVOREN_ENCODER(EncodeMovpf);

// QOR18 core.
HALVOREN_ENCODER(EncodeFileDestAccess18);
HALVOREN_ENCODER(EncodeFileAccess18);
HALVOREN_ENCODER(EncodeBitAccess18);
HALVOREN_ENCODER(EncodeCondBranch18);
HALVOREN_ENCODER(EncodeRelBranch18);
HALVOREN_ENCODER(EncodeGoto18);
HALVOREN_ENCODER(EncodeCall18);
HALVOREN_ENCODER(EncodeFastReturn18);
HALVOREN_ENCODER(EncodeMovff18);
HALVOREN_ENCODER(EncodeMovlb18);
HALVOREN_ENCODER(EncodeTable18);
HALVOREN_ENCODER(EncodeLfsr18);
HALVOREN_ENCODER(EncodeScnEndLfsr18);
HALVOREN_ENCODER(EncodeScnStartLfsr18);
HALVOREN_ENCODER(EncodeFsrOffset18);
HALVOREN_ENCODER(EncodeUlnk18);
HALVOREN_ENCODER(EncodeMovsf18);
HALVOREN_ENCODER(EncodeMovss18);
HALVOREN_ENCODER(EncodeMovfx18);

#undef HALVOREN_ENCODER

}  // namespace halvoren::encode
