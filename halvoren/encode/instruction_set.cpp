#include "halvoren/encode/instruction_set.h"

#include <algorithm>
#include <string>

#include "halvoren/encode/core_tables.h"
#include "halvoren/source/text_utils.h"

namespace halvoren::encode {

namespace {

// Plain byte order, as the tables are sorted (string_view compares bytes
// unsigned, as memcmp does).
template <typename Row, typename Key>
int BisectUpper(std::span<const Row> table, std::string_view upper, Key key) {
  const auto it = std::lower_bound(table.begin(), table.end(), upper,
                                   [&](const Row& row, std::string_view n) { return std::string_view(key(row)) < n; });
  if (it == table.end() || key(*it) != upper) return 0;
  return static_cast<int>(it - table.begin()) + 1;
}

template <typename Row, typename Key>
int Bisect(std::span<const Row> table, std::string_view name, Key key) {
  // Every statement looks its opcode up: short names are upper-cased on the
  // stack.
  constexpr std::size_t kShort = 32;
  char buffer[kShort];
  std::string longName;
  std::string_view upper;
  if (name.size() <= kShort) {
    for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = UpperChar(name[i]);
    upper = std::string_view(buffer, name.size());
  } else {
    longName.assign(name);
    for (char& c : longName) c = UpperChar(c);
    upper = longName;
  }
  return BisectUpper(table, upper, key);
}

constexpr int kNoProcessor = 131;
constexpr size_t kMaxOperand = 200;

}  // namespace

std::optional<CoreTables> SelectCoreTables(Core core) {
  switch (core) {
    case Core::Bits12: return CoreTables{Instructions12(), Specials12(), 1};
    case Core::Bits14: return CoreTables{Instructions14(), Specials14(), 1};
    case Core::Qor17a: return CoreTables{Instructions17(Core::Qor17a), {}, 1};
    case Core::Qor17b: return CoreTables{Instructions17(Core::Qor17b), {}, 1};
    case Core::Data8:
    case Core::Data16: return CoreTables{{}, {}, 0};
    case Core::Qor18: return CoreTables{Instructions18(), {}, 2};
    default: return std::nullopt;
  }
}

int FindInstruction(std::span<const InstructionDef> table, std::string_view name, ExtendedMode extended) {
  const int index = Bisect(table, name, [](const InstructionDef& r) { return r.mnemonic; });
  if (index == 0) return 0;
  if ((table[index - 1].flags & kExtendedOnly) && extended != ExtendedMode::On) return 0;
  return index;
}

int FindSpecialMnemonic(std::span<const SpecialMnemonicDef> table, std::string_view name) {
  return Bisect(table, name, [](const SpecialMnemonicDef& r) { return r.name; });
}

void EncodeInstruction(EncodeContext& ctx, const InstructionDef& row, std::string_view operands) {
  if (ctx.CoreCode() == Core::None) {
    ctx.Report(kNoProcessor, {});
    return;
  }
  row.encoder(ctx, row.opcode, operands.substr(0, kMaxOperand));
}

void EmitSpecialMnemonic(EncodeContext& ctx, const SpecialMnemonicDef& row, std::string_view operands) {
  if (ctx.CoreCode() == Core::None) {
    ctx.Report(kNoProcessor, {});
    return;
  }
  if (row.prefix != -1) {
    ctx.SetRelocRecorded(false);  // a complete word, nothing for the linker
    ctx.EmitWord(row.prefix);
  }
  row.encoder(ctx, static_cast<uint16_t>(row.opcode), operands.substr(0, kMaxOperand));
}

}  // namespace halvoren::encode
