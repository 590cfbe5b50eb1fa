#pragma once
// Entry points of the instruction encoders: the per-core instruction and
// special-mnemonic tables, their look-up, and the encoding of one statement.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "halvoren/encode/encode_context.h"
#include "halvoren/source/case_blind_index.h"

namespace halvoren::encode {

// Parses the operand text, checks it and emits the finished word(s).
using EncoderFn = void (*)(EncodeContext& ctx, uint16_t opcode, std::string_view operands);

// Low 8 bits of InstructionDef::flags: how the operand field is taken.
inline constexpr uint16_t kOperandRequired = 0;
inline constexpr uint16_t kNoOperand = 1;
inline constexpr uint16_t kOperandOptional = 2;
// The row exists only while the extended mode is on (QOR18).
inline constexpr uint16_t kExtendedOnly = 0x100;

struct InstructionDef {
  std::string_view mnemonic;  // upper case, up to 13 characters
  uint16_t opcode;            // base word, every operand field zero
  EncoderFn encoder;
  uint16_t flags;
};

struct SpecialMnemonicDef {
  std::string_view name;  // upper case, up to 6 characters
  int32_t prefix;         // word emitted before the encoder runs, -1 none
  int32_t opcode;         // base word for the encoder, -1 where it builds every word
  EncoderFn encoder;
  uint8_t operandRequired;  // 1 an operand must be given, 0 none
};

struct CoreTables {
  std::span<const InstructionDef> instructions;    // sorted by mnemonic, byte order
  std::span<const SpecialMnemonicDef> specials;    // sorted by name, byte order
  int addressUnit;  // 1 word-addressed, 2 byte-addressed (QOR18), 0 no program words
  // Case-blind indexes of the two tables.
  const CaseBlindIndex* instructionNames = nullptr;
  const CaseBlindIndex* specialNames = nullptr;
};

// Tables and address unit of a core (low 7 bits of the core code). Any value
// other than 1..7 gives nullopt: the caller changes nothing. For core 7 the
// caller also sets AccessHighStart = AccessHighStartFor(AccessSplit).
std::optional<CoreTables> SelectCoreTables(Core core);
constexpr int32_t AccessHighStartFor(int32_t accessSplit) { return accessSplit + 0xF01; }

// The row of a name in any case: 1-based row index, or 0 when absent.
// Rows flagged kExtendedOnly count as absent unless the extended mode is on.
int FindInstruction(const CoreTables& tables, std::string_view name, ExtendedMode extended);
int FindSpecialMnemonic(const CoreTables& tables, std::string_view name);

// Runs the row's encoder on the operand text (trimmed; the line's reader
// bounds it at 200 characters as written, a tab counting one).
// With no processor selected (Core::None) reports Error[131] instead.
void EncodeInstruction(EncodeContext& ctx, const InstructionDef& row, std::string_view operands);
// Emits the row's prefix word (unless -1), then runs its encoder with its
// opcode; Error[131] with no processor selected.
void EmitSpecialMnemonic(EncodeContext& ctx, const SpecialMnemonicDef& row, std::string_view operands);

}  // namespace halvoren::encode
