#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/device/register_names.h"

#include <algorithm>
#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/base/token_literal.h"
#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano {

namespace {

struct StartPosition {
  int bank = 0;
  int address = 0;
};

void IndexNewLines(SymbolListIndex& index) {
  const std::string& text = index.upper;
  for (std::size_t i = text.find('\n', index.resumeAt); i != std::string::npos;) {
    const std::size_t end = text.find('\n', i + 1);
    if (end == std::string::npos) {
      index.resumeAt = i;  // an open last line: indexed once it is closed
      return;
    }
    if (end > i + 1) index.firstLine.try_emplace(text.substr(i + 1, end - i - 1), i);
    i = end;
  }
  index.resumeAt = text.size();
}

// Brings the copy up to date with the list: under the same stamp only the
// appended tail is upper-cased and indexed; a new stamp rebuilds the copy.
void Refresh(SymbolListIndex& index, const SymbolListText& list) {
  if (index.stamp != list.stamp() || list.size() < index.upper.size()) {
    index.stamp = list.stamp();
    index.upper.clear();
    index.firstLine.clear();
    index.resumeAt = 0;
  }
  const std::size_t known = index.upper.size();
  if (list.size() == known) return;
  index.upper += vb::UCase(std::string_view(list.str()).substr(known));
  IndexNewLines(index);
}

// DeviceSymbolList followed directly by VariableSymbolList, upper-cased.
class SearchText {
 public:
  explicit SearchText(DeviceRecords& device) : cache_(device.SearchCache) {
    Refresh(cache_.device, device.DeviceSymbolList);
    Refresh(cache_.variable, device.VariableSymbolList);
  }
  std::size_t size() const { return a().size() + b().size(); }
  char At(std::size_t i) const { return i < a().size() ? a()[i] : b()[i - a().size()]; }

  // 0-based index of the first line feed of the first LF name LF, compared
  // case-blind; nullopt when absent.
  std::optional<std::size_t> FindFramed(std::string_view name) const {
    if (name.empty() || name.find('\n') != std::string_view::npos) return std::nullopt;
    const std::string key = vb::UCase(name);
    if (!a().empty() && a().back() != '\n') {
      // A name may run across the join: search the joined text.
      std::string joined = a() + b();
      if (auto p = FindIn(joined, key + "\n")) return *p - 1;
      return std::nullopt;
    }
    // Every name is a whole line; the second list's first line follows the
    // first list's closing line feed.
    if (auto it = cache_.device.firstLine.find(std::string_view(key)); it != cache_.device.firstLine.end()) {
      return it->second;
    }
    if (!a().empty() && b().find('\n') == key.size() && b().compare(0, key.size(), key) == 0) {
      return a().size() - 1;
    }
    if (auto it = cache_.variable.firstLine.find(std::string_view(key)); it != cache_.variable.firstLine.end()) {
      return a().size() + it->second;
    }
    return std::nullopt;
  }

 private:
  const std::string& a() const { return cache_.device.upper; }
  const std::string& b() const { return cache_.variable.upper; }

  // Position of the name (with its closing line feed) that follows a line feed.
  static std::optional<std::size_t> FindIn(std::string_view s, std::string_view key) {
    for (std::size_t pos = s.find(key); pos != std::string_view::npos; pos = s.find(key, pos + 1)) {
      if (pos != 0 && s[pos - 1] == '\n') return pos;
    }
    return std::nullopt;
  }

  SymbolSearchCache& cache_;
};

int ClampIndex(double value, int limit) {
  if (!(value >= 0)) return 0;
  if (value >= limit) return limit - 1;
  return static_cast<int>(value);
}

// The bank and offset written on the line before the name's line.
std::optional<StartPosition> LocateStart(DeviceRecords& device, std::string_view name) {
  SearchText text(device);
  std::optional<std::size_t> found = text.FindFramed(name);
  if (!found) return std::nullopt;
  const std::size_t p = *found;
  std::size_t q = p == 0 ? 0 : p - 1;
  while (q > 0 && text.At(q) != '\n') --q;
  StartPosition start;
  if (q == 0) return start;  // first entry: scanned from bank 0, address 0
  std::string line;
  for (std::size_t i = q + 1; i < p; ++i) line.push_back(text.At(i));
  std::size_t slash = line.find('/');
  if (slash == std::string::npos) return start;
  start.bank = ClampIndex(vb::Val(std::string_view(line).substr(0, slash)), kBankLimit);
  start.address = ClampIndex(vb::Val(std::string_view(line).substr(slash + 1)), kOffsetLimit);
  return start;
}

int LastBank(const DeviceRecords& device) { return std::min<int>(device.BankCount, kBankLimit - 1); }
int LastOffset(const DeviceRecords& device) { return std::min<int>(device.BankTopAddress, kOffsetLimit - 1); }

// Visits (bank, address) from the start: banks rising to BankCount, addresses
// rising from the start address to BankTopAddress in every bank. The visitor
// returns true to stop; the result tells whether it stopped.
template <typename Visit>
bool ScanCells(const DeviceRecords& device, StartPosition start, Visit visit) {
  const int lastBank = LastBank(device);
  const int lastOffset = LastOffset(device);
  for (int bank = start.bank; bank <= lastBank; ++bank) {
    for (int address = start.address; address <= lastOffset; ++address) {
      if (visit(bank, address)) return true;
    }
  }
  return false;
}

std::string CutBeforeBracket(std::string_view name) {
  if (!IsArrayRef(name)) return std::string(name);
  return std::string(name.substr(0, name.find('(')));
}

// The "dim" test and the element resolution shared by the register and bit look-ups.
std::string PrepareName(SymbolLookupContext& context, std::string_view name) {
  if (vb::LCase(context.statementKeyword) != "dim" && IsArrayRef(name)) {
    return ResolveIndexedName(context, name);
  }
  return std::string(name);
}

void SetFound(FoundRegister& found, int bank, int address) {
  found.Bank = static_cast<int16_t>(bank);
  found.Address = static_cast<int16_t>(address);
}

void PostElementError(SymbolLookupContext& context, const std::string& shown, int32_t text) {
  if (context.addError) {
    context.addError(vb::CStr(static_cast<double>(context.currentLine)) + " - " + shown + " " + LoadText(text));
  }
}

bool FirstCellFlag(SymbolLookupContext& context, std::string_view name, bool wantLong) {
  if (name.empty()) return false;
  std::string cut = CutBeforeBracket(name);
  std::size_t plus = cut.find('+');
  if (plus != std::string::npos) cut.erase(plus);
  if (cut.empty()) return false;
  std::optional<StartPosition> start = LocateStart(context.device, cut);
  if (!start) return false;
  const RegisterMap& map = context.device.RegisterMap;
  bool result = false;
  ScanCells(context.device, *start, [&](int bank, int address) {
    const RegisterMapCell& cell = map(bank, address, 0);
    if (!vb::SameText(cell.RegisterName, cut)) return false;
    result = wantLong ? cell.IsLong : cell.IsWord;
    return true;
  });
  return result;
}

}  // namespace

namespace {

// Scans from the name's place in the symbol lists for a cell whose `field`
// reads `key`; the place found is left in FoundRegister.
// The cell whose field holds the key, scanned from the start.
std::optional<StartPosition> RegisterCell(const DeviceRecords& device, StartPosition start, const std::string& key,
                                          std::string RegisterMapCell::*field) {
  const RegisterMap& map = device.RegisterMap;
  std::optional<StartPosition> cell;
  ScanCells(device, start, [&](int bank, int address) {
    if (!vb::SameText(map(bank, address, 0).*field, key)) return false;
    cell = StartPosition{bank, address};
    return true;
  });
  return cell;
}

bool FindRegisterCell(SymbolLookupContext& context, const std::string& key,
                         std::string RegisterMapCell::*field) {
  std::optional<StartPosition> start = LocateStart(context.device, key);
  if (!start) return false;
  const std::optional<StartPosition> cell = RegisterCell(context.device, *start, key, field);
  const StartPosition at = cell.value_or(*start);
  SetFound(context.device.FoundRegister, at.bank, at.address);
  return cell.has_value();
}

}  // namespace

bool FindRegisterSymbol(SymbolLookupContext& context, std::string_view name) {
  if (name.empty()) return false;
  std::string prepared = PrepareName(context, name);
  if (prepared.empty()) return false;
  return FindRegisterCell(context, prepared, &RegisterMapCell::RegisterName);
}

bool NamesRegister(DeviceRecords& device, std::string_view name) {
  if (name.empty()) return false;
  const std::string key(name);
  const std::optional<StartPosition> start = LocateStart(device, key);
  return start && RegisterCell(device, *start, key, &RegisterMapCell::RegisterName);
}

bool FindRegisterSymbolBase(SymbolLookupContext& context, std::string_view name) {
  if (name.empty()) return false;
  std::string cut = CutBeforeBracket(name);
  if (cut.empty()) return false;
  return FindRegisterCell(context, cut, &RegisterMapCell::SecondName);
}

namespace {

// The further names of each bit (pin functions) count only with `pinFunctions`.
bool FindBit(SymbolLookupContext& context, std::string_view name, std::string_view owner, bool pinFunctions) {
  if (name.empty()) return false;
  std::string prepared = PrepareName(context, name);
  if (prepared.empty()) return false;
  std::optional<StartPosition> start = LocateStart(context.device, prepared);
  if (!start) return false;
  DeviceRecords& device = context.device;
  FoundRegister& found = device.FoundRegister;
  SetFound(found, start->bank, start->address);
  found.Bit = 0;
  const RegisterMap& map = device.RegisterMap;

  // First pass: a register of that name met first ends the look-up with 0.
  bool registerFirst = false;
  int matchBank = -1, matchAddress = 0, matchBit = 0;
  ScanCells(device, *start, [&](int bank, int address) {
    if (vb::SameText(map(bank, address, 0).RegisterName, prepared)) {
      registerFirst = true;
      return true;
    }
    for (int bit = 0; bit < kBitLimit; ++bit) {
      if (BitCalled(map(bank, address, bit), prepared)) {
        matchBank = bank;
        matchAddress = address;
        matchBit = bit;
        return true;
      }
    }
    return false;
  });
  if (registerFirst) return false;

  // Second pass: the further names of each bit, in the same scan order.
  if (matchBank < 0 && pinFunctions) {
    const int lastBank = LastBank(device);
    const int lastOffset = LastOffset(device);
    const auto& entries = device.PinFunctionTable.Entries();
    for (auto it = entries.lower_bound(PinFunctionTable::Key(start->bank, start->address, 0));
         it != entries.end() && matchBank < 0; ++it) {
      const int bank = static_cast<int>(it->first / (kOffsetLimit * kBitLimit));
      const int address = static_cast<int>(it->first / kBitLimit % kOffsetLimit);
      const int bit = static_cast<int>(it->first % kBitLimit);
      if (bank > lastBank) break;
      if (address < start->address || address > lastOffset) continue;
      for (const std::string& slot : it->second) {
        if (vb::SameText(slot, prepared)) {
          matchBank = bank;
          matchAddress = address;
          matchBit = bit;
          break;
        }
      }
    }
  }
  if (matchBank < 0) return false;

  SetFound(found, matchBank, matchAddress);
  found.Bit = static_cast<int16_t>(matchBit);
  if (!owner.empty() && vb::UCase(map(matchBank, matchAddress, matchBit).RegisterName) != vb::UCase(owner)) return false;
  return true;
}

}  // namespace

bool BitCalled(const RegisterMapCell& cell, std::string_view name) {
  if (vb::SameText(cell.BitName, name) || (!cell.DeviceBitName.empty() && vb::SameText(cell.DeviceBitName, name)))
    return true;
  return std::any_of(cell.PinAliases.begin(), cell.PinAliases.end(),
                     [&](const std::string& alias) { return vb::SameText(alias, name); });
}

bool FindBitSymbol(SymbolLookupContext& context, std::string_view name, std::string_view owner) {
  return FindBit(context, name, owner, true);
}

bool FindRegisterBitSymbol(SymbolLookupContext& context, std::string_view name) {
  return FindBit(context, name, "", false);
}

bool FindBitSymbolBase(SymbolLookupContext& context, std::string_view name) {
  if (name.empty()) return false;
  std::string cut = CutBeforeBracket(name);
  if (cut.empty()) return false;
  std::optional<StartPosition> start = LocateStart(context.device, cut);
  if (!start) return false;
  FoundRegister& found = context.device.FoundRegister;
  SetFound(found, start->bank, start->address);
  found.Bit = 0;
  const RegisterMap& map = context.device.RegisterMap;
  bool result = false;
  ScanCells(context.device, *start, [&](int bank, int address) {
    if (vb::SameText(map(bank, address, 0).RegisterName, cut)) result = 0;
    for (int bit = 0; bit < kBitLimit; ++bit) {
      if (vb::SameText(map(bank, address, bit).BitText2, cut)) {
        SetFound(found, bank, address);
        found.Bit = static_cast<int16_t>(bit);
        result = true;
      }
    }
    return false;
  });
  return result;
}

namespace {

bool ListsLine(SymbolListIndex& index, const SymbolListText& list, std::string_view name) {
  if (name.empty()) return list.str().find("\n\n") != std::string::npos;
  Refresh(index, list);
  return index.firstLine.contains(std::string_view(vb::UCase(name)));
}

}  // namespace

bool ListsPinFunction(DeviceRecords& device, std::string_view name) {
  return ListsLine(device.SearchCache.pinFunction, device.PinFunctionNameList, name);
}

bool ListsVariable(DeviceRecords& device, std::string_view name) {
  return ListsLine(device.SearchCache.variable, device.VariableSymbolList, name);
}

bool ListsDeviceSymbol(DeviceRecords& device, std::string_view name) {
  return ListsLine(device.SearchCache.device, device.DeviceSymbolList, name);
}

std::string ListedSpelling(DeviceRecords& device, std::string_view name) {
  std::optional<std::size_t> lineFeed = SearchText(device).FindFramed(name);
  if (!lineFeed) return std::string();
  // Upper-casing keeps every position: the name stands at the same place of
  // the lists as written.
  const std::string& first = device.DeviceSymbolList.str();
  const std::string& second = device.VariableSymbolList.str();
  const std::size_t at = *lineFeed + 1;
  if (at + name.size() <= first.size()) return first.substr(at, name.size());
  if (at >= first.size()) return second.substr(at - first.size(), name.size());
  return (first + second).substr(at, name.size());  // a name across the join
}

bool FindConfigField(DeviceRecords& device, std::string_view name) {
  device.FoundRegister = {};
  for (int word = 0; word < kConfigWordLimit; ++word) {
    for (int field = 0; field < kConfigFieldLimit; ++field) {
      if (vb::SameText(device.ConfigBitTable(word, field, 0).FieldName, name)) {
        device.FoundRegister = {static_cast<int16_t>(word), static_cast<int16_t>(field), 0};
        return true;
      }
    }
  }
  return false;
}

std::string ResolveIndexedName(SymbolLookupContext& context, std::string_view elementName) {
  const std::string s(elementName);
  if (!IsArrayRef(s)) return s;
  const std::string index = ElementIndexText(s);
  const bool judge = !context.judgedElements || context.judgedElements->insert(s).second;
  const auto refuse = [&](const std::string& shown, int32_t text) {
    if (judge) PostElementError(context, shown, text);
  };

  // Each level looks up its index and its base, each shorter than the name.
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(++d) {}
    ~Level() { --depth; }
  } level(context.elementDepth);
  if (IsArrayRef(index) && (!IsQor18Device(context.deviceName) || level.depth >= kElementNestingLimit)) {
    refuse(index, 90);
    if (level.depth >= kElementNestingLimit) return s.substr(0, s.find('('));
  }
  const std::string base = StripArrayIndex(s);
  const TokenLiteral literal = ReadLiteral(index);
  if (!literal.IsIndex()) {
    // One fault an element: an index that is no variable, a bit as the index
    // (no byte to count with), a bit array's variable index.
    const bool registerIndex = index.empty() || FindRegisterSymbol(context, index);
    if (!registerIndex && !FindBitSymbol(context, index, "")) refuse(index, 6);
    else if (!registerIndex || FindBitSymbol(context, base, "")) refuse(s, 90);
  } else {
    // A literal index beyond the declared bound is an overflow.
    std::optional<long> bound;
    const RegisterMap& map = context.device.RegisterMap;
    const FoundRegister& found = context.device.FoundRegister;
    if (FindRegisterSymbol(context, base)) {
      const RegisterMapCell& cell = map(found.Bank, found.Address, 0);
      // A declared variable that is no array is one element, index 0.
      if (cell.ArrayLength != 0 || cell.ArrayFlag || ListsVariable(context.device, base)) bound = cell.ArrayLength;
    } else if (FindBitSymbol(context, base, "")) {
      const RegisterMapCell& cell = map(found.Bank, found.Address, 0);
      // ArrayLength counts the holder bytes after the first; each holds 8 bits.
      if (cell.ArrayLength != 0) bound = (static_cast<long>(cell.ArrayLength) + 1) * 8 - 1;
    }
    // An array's index must read as one number within its bound: the
    // assembler would take any other text as an offset past the array.
    if (bound) {
      const std::optional<int64_t> value = literal.Number();
      if (!value) {
        refuse(index, 21);
      } else if (*value > *bound) {
        // Plain digits are shown as the program takes them, in hexadecimal.
        refuse(literal.form == LiteralForm::Decimal ? "0x" + vb::Hex(*value) : index, 62);
      }
    }
  }
  return s.substr(0, s.find('('));
}

bool IsWordVariable(SymbolLookupContext& context, std::string_view name) {
  return FirstCellFlag(context, name, false);
}

bool IsLongVariable(SymbolLookupContext& context, std::string_view name) {
  return FirstCellFlag(context, name, true);
}

bool IsDeviceRegister(SymbolLookupContext& context, std::string_view name) {
  if (name.empty()) return false;
  std::string prepared = PrepareName(context, name);
  if (prepared.empty() || ReadLiteral(prepared).IsConstant()) return false;
  std::optional<StartPosition> start = LocateStart(context.device, prepared);
  if (!start) return false;
  SetFound(context.device.FoundRegister, start->bank, start->address);
  const RegisterMap& map = context.device.RegisterMap;
  bool hit = ScanCells(context.device, *start,
                       [&](int bank, int address) { return map(bank, address, 0).RegisterName == prepared; });
  return hit;
}

bool IsLowPriorityInterrupt(std::string_view name, std::span<const std::string> flagBits,
                               std::span<const int16_t> lowPriority) {
  const std::size_t count = std::min({flagBits.size(), lowPriority.size(), std::size_t{46}});
  for (std::size_t i = 0; i < count; ++i) {
    if (flagBits[i] == name && lowPriority[i] == 1) return true;
  }
  return false;
}

bool HasInterruptHandler(std::string_view name, std::span<const std::string> interruptTable) {
  const std::size_t count = std::min(interruptTable.size(), std::size_t{101});
  for (std::size_t i = 0; i < count; ++i) {
    if (vb::SameText(interruptTable[i], name)) return true;
  }
  return false;
}

}  // namespace veldrano
