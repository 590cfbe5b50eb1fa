/*
 * Ties each core to its instruction and special-mnemonic tables, finds rows by name and runs their
 * encoders. SelectCoreTables returns the tables with pointers to name indexes that are built once
 * and live until the program ends, so a CoreTables value can be copied freely. The finders return
 * 1-based rows, and callers subtract 1 before they pass a row to an encode function.
 */
#include "halvoren/encode/instruction_set.h"

#include <array>

#include "halvoren/encode/core_tables.h"

namespace halvoren::encode {

namespace {

constexpr int kNoProcessor = 131;
std::optional<CoreTables> TablesOf(Core core) {
  switch (core) {
    case Core::Bits12: return CoreTables{Instructions12(), Specials12(), 1};
    case Core::Bits14: return CoreTables{Instructions14(), Specials14(), 1};
    case Core::Qor17a: return CoreTables{Instructions17(Core::Qor17a), {}, 1};
    case Core::Qor17b: return CoreTables{Instructions17(Core::Qor17b), {}, 1};
    case Core::Data8:
    // Empty tables are still a valid answer, which lets callers tell a data-only core from an
    // unknown one.
    case Core::Data16: return CoreTables{{}, {}, 0};
    case Core::Qor18: return CoreTables{Instructions18(), {}, 2};
    default: return std::nullopt;
  }
}

struct CoreIndexes {
  CaseBlindIndex instructions;
  CaseBlindIndex specials;
};

// Every core's indexes, built on the first selection.
const std::array<CoreIndexes, kCoreCount>& AllIndexes() {
  // A function-local static is initialised once, even with several threads, and its address never
  // changes. The slot is the core's numeric value, so kCoreCount must exceed the highest code
  // TablesOf accepts.
  static const std::array<CoreIndexes, kCoreCount> all = [] {
    std::array<CoreIndexes, kCoreCount> indexes;
    for (std::size_t c = 0; c < kCoreCount; ++c)
      if (const auto t = TablesOf(static_cast<Core>(c))) {
        indexes[c].instructions = CaseBlindIndex(t->instructions, [](const InstructionDef& r) { return r.mnemonic; });
        indexes[c].specials = CaseBlindIndex(t->specials, [](const SpecialMnemonicDef& r) { return r.name; });
      }
    return indexes;
  }();
  return all;
}

}  // namespace

std::optional<CoreTables> SelectCoreTables(Core core) {
  std::optional<CoreTables> tables = TablesOf(core);
  if (tables) {
    const CoreIndexes& indexes = AllIndexes()[static_cast<std::size_t>(core)];
    tables->instructionNames = &indexes.instructions;
    tables->specialNames = &indexes.specials;
  }
  return tables;
}

int FindInstruction(const CoreTables& tables, std::string_view name, ExtendedMode extended) {
  const int index = tables.instructionNames ? tables.instructionNames->Find(name) : 0;
  if (index == 0) return 0;
  // The name index covers extended-only rows too, so they are hidden here, after the search.
  if ((tables.instructions[index - 1].flags & kExtendedOnly) && extended != ExtendedMode::On) return 0;
  return index;
}

int FindSpecialMnemonic(const CoreTables& tables, std::string_view name) {
  return tables.specialNames ? tables.specialNames->Find(name) : 0;
}

void EncodeInstruction(EncodeContext& ctx, const InstructionDef& row, std::string_view operands) {
  if (ctx.CoreCode() == Core::None) {
    ctx.Report(kNoProcessor, {});
    return;
  }
  row.encoder(ctx, row.opcode, operands);
}

void EmitSpecialMnemonic(EncodeContext& ctx, const SpecialMnemonicDef& row, std::string_view operands) {
  if (ctx.CoreCode() == Core::None) {
    ctx.Report(kNoProcessor, {});
    return;
  }
  // The prefix goes out before the encoder runs, so any location the encoder reads already lies
  // past that word.
  if (row.prefix != -1) {
    ctx.SetRelocRecorded(false);  // a complete word, nothing for the linker
    ctx.EmitWord(row.prefix);
  }
  // An opcode of -1 becomes 0xFFFF here, so the encoder of such a row must not use it.
  row.encoder(ctx, static_cast<uint16_t>(row.opcode), operands);
}

}  // namespace halvoren::encode
