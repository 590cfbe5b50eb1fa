// Data directives DB, DW/DATA, DA, DE, DT, FILL and RES, and the data-list
// engine that packs bytes into program words per core.
#include "halvoren/run/assembler.h"
#include "halvoren/encode/instruction_backend.h"
#include "halvoren/output/program_image.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// Turns data directives into program words or object-section bytes and moves the location counter
// past them. DirectiveData picks a mode and a base, EmitDataList splits the operand, and items and
// string characters reach PackDataByte or EmitDataUnit, which ends in EmitWord or
// EmitObjectDataByte. A DataList carries an unpaired byte between items of one line. Relocation
// flags and DataWordText travel through the shared state, so they must be set just before the emit
// they describe. FILL and RES loop over a count and ask StopsAtAddressEnd before each stored unit.
constexpr int kSectionCode = 0x20;
// Both constants are tested as bits of state.SectionFlags.
constexpr int kSectionInitialisedData = 0x40;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct SimpleEscape {
  char letter;
  int value;
};
// Letters are matched after lowering, so \N and \n are the same. The values are character codes.
constexpr SimpleEscape kEscapes[] = {{'a', 7}, {'b', 8}, {'f', 12}, {'n', 10}, {'r', 13}, {'t', 9}, {'v', 11},
                                     {'"', '"'}, {'\'', '\''}, {'?', '?'}, {'\\', '\\'}};

}  // namespace

// State of one data-list line.
struct Assembler::DataList {
  DataMode mode = DataMode::Byte;
  std::int32_t base = 0;
  // Two characters share one 14-bit word, seven bits each: "AB" gives 65 * 128 + 66 = 0x20C2.
  bool pack7 = false;
  // When set, each byte is emitted at once and nothing is ever held for pairing.
  bool byteUnit = false;
  bool holding = false;
  // Meaningful only while holding is true, as are heldText and heldReloc.
  std::int32_t held = 0;
  std::string heldText;  // for the object writer
  bool heldReloc = false;
};

void Assembler::DirectiveData(const std::string& label, const std::string& operand, DirectiveId id) {
  // The label is defined before anything is emitted, so it names the first datum, and it exists
  // even when the missing core is reported.
  if (!label.empty()) symbols.DefineLabelHere(label);
  if (state.CoreCode == Core::None) {
    diag.Report(131);
    return;
  }
  const Core core = state.CoreCode;
  switch (id) {
    case DirectiveId::Db: EmitDataList(operand, DataMode::Byte, 0, false); break;
    case DirectiveId::Data:
      EmitDataList(operand, core == Core::Data8 ? DataMode::Byte : DataMode::Word, 0, false);
      break;
    case DirectiveId::Da:
      EmitDataList(operand, core == Core::Data8 ? DataMode::Byte : DataMode::Word, 0, core == Core::Bits14);
      break;
    case DirectiveId::De:
      EmitDataList(operand, core == Core::Qor18 ? DataMode::Byte : DataMode::FullWord, 0, false);
      break;
    case DirectiveId::Dt: {
      // DT stores one RETLW per value, with the opcode as base: an opcode of 0x3400 and "A" make
      // 0x3441. A negative opcode means the core has no such instruction.
      const std::int32_t retlw = backend_->InstructionOpcode("RETLW");
      if (retlw < 0) {
        diag.Report(122, "DT");
        return;
      }
      EmitDataList(operand, DataMode::FullWord, retlw, false);
      break;
    }
    default: break;
  }
}

void Assembler::EmitDataList(const std::string& operand, DataMode mode, std::int32_t base, bool pack7) {
  DataList list;
  list.mode = mode;
  list.base = base;
  list.pack7 = pack7;
  // Section flags count only in object mode; otherwise they are taken as 0 and bytes are paired
  // unless the core is Data8.
  const int flags = state.ObjectMode ? state.SectionFlags : 0;
  list.byteUnit = state.CoreCode == Core::Data8 || (flags & kSectionInitialisedData) ||
                  ((flags & kSectionCode) && state.SectionPacked);
  state.PackedBytes = mode == DataMode::Byte && (flags & kSectionCode);
  // PackDataByte counts this up once per byte, while LocationCounter moves only when a unit is
  // emitted. The two differ while a byte is held.
  state.DataByteAddress = state.LocationCounter;
  const bool wordRange = mode == DataMode::Word && state.CoreCode != Core::Data8;
  // Signed and unsigned values are both accepted. FullWord keeps the byte range because its upper
  // bits come from base.
  const std::int32_t low = wordRange ? -32768 : -128, high = wordRange ? 65535 : 255;

  const std::string_view text = operand;
  std::size_t pos = 0;
  for (;;) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= text.size()) break;
    // Reset for every item, so that RelocRecorded after Evaluate speaks of this item alone.
    state.PendingReloc = mode == DataMode::Byte ? RelocKind::Low : RelocKind::DataWord;
    state.RelocRecorded = false;
    if (text[pos] == '"') {
      // A string in Word mode starts a new word. The zero pad of a preceding even-length string
      // may still be held here and must not become the first half.
      if (mode == DataMode::Word) list.holding = false;
      std::size_t close = ClosingQuote(text, pos);
      if (close >= text.size()) diag.Report(209);
      // Without a closing quote the string runs to the end of the operand; the min keeps the
      // length and the next position within the text.
      EmitDataString(list, text.substr(pos + 1, std::min(close, text.size()) - pos - 1));
      pos = std::min(close + 1, text.size());
      while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
      if (pos < text.size() && text[pos] == ',') ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && text[end] != ',') {
      // Jumps over quoted text, so the comma in ',' does not end the item.
      if (text[end] == '"' || text[end] == '\'') end = ClosingQuote(text, end);
      if (end < text.size()) ++end;
    }
    const std::string item(TrimBlanks(text.substr(pos, end - pos)));
    pos = end < text.size() ? end + 1 : end;
    std::int32_t value = Evaluate(item, true);
    // A relocated value is not final yet, so its range is not checked. Otherwise an overflow is
    // reported and cut: DB 300 stores 44.
    if (!state.RelocRecorded && (value < low || value > high)) {
      diag.Report(202);
      value &= wordRange ? 0xFFFF : 0xFF;
    }
    if (mode == DataMode::Byte) {
      PackDataByte(list, value, item);
    } else {
      // Keeps a negative value from borrowing out of base: with base 0x3400, -1 gives 0x34FF, not
      // 0x33FF.
      if (mode == DataMode::FullWord) value &= 0xFF;
      state.DataWordText = "(" + item + ") + 0x" + HexWord(static_cast<std::uint32_t>(list.base));
      EmitDataUnit(list, value + list.base);
    }
  }
  // An odd number of bytes is completed with zero: DB 1,2,3 ends in 0x0003 on Qor18 and 0x0300 on
  // other pairing cores without pack7. In Word mode a held byte is only a leftover pad and is
  // dropped.
  if (mode == DataMode::Byte && !list.byteUnit && list.holding) {
    state.RelocRecorded = false;
    PackDataByte(list, 0);
  }
  if (!TrimBlanks(text).empty() && TrimBlanks(text).back() == ',') diag.Report(210);
  state.PackedBytes = false;
}

void Assembler::EmitDataString(DataList& list, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::int32_t value = static_cast<unsigned char>(s[i]);
    if (s[i] == '\\') {
      if (i + 1 >= s.size()) {
        diag.Report(107, "\\");
        value = 0;
      } else {
        const char c = s[++i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        // Stays -1 if no escape matches, which the table branch reports.
        value = -1;
        if (lower == 'x') {
          value = 0;
          // Both digits are required. In "\x4G" the G is reported and the value becomes 0, but G
          // is not consumed and follows as an ordinary character.
          for (int k = 0; k < 2; ++k) {
            const char d = i + 1 < s.size() ? s[i + 1] : ' ';
            const int h = HexValue(d);
            if (h < 0) {
              diag.Report(107, std::string(1, d) + " in hexidecimal");
              value = 0;
              break;
            }
            value = value * 16 + h;
            ++i;
          }
        } else if (c >= '0' && c <= '7') {
          value = c - '0';
          // Octal escapes need all three digits: \101 is 65, while a lone \0 is reported.
          for (int k = 0; k < 2; ++k) {
            const char d = i + 1 < s.size() ? s[i + 1] : ' ';
            if (d < '0' || d > '7') {
              diag.Report(107, std::string(1, d) + " in octal");
              value = 0;
              break;
            }
            value = value * 8 + (d - '0');
            ++i;
          }
        } else {
          for (const auto& e : kEscapes)
            if (e.letter == lower) value = e.value;
          if (value < 0) {
            diag.Report(107, std::string(1, c));
            value = 0;
          }
        }
      }
    }
    // Only an octal escape can get here: \777 is 511 and is cut to 255.
    if (value > 255) {
      diag.Report(202);
      value &= 0xFF;
    }
    if (list.mode == DataMode::FullWord) {
      state.DataWordText = "0x" + HexWord(static_cast<std::uint32_t>(list.base + (value & 0xFF)));
      EmitDataUnit(list, list.base + (value & 0xFF));
    } else
      PackDataByte(list, value);
  }
  // Pads every string to a whole word. After "ABC" the zero completes the word with C; after "AB"
  // it is merely held, and never emitted.
  if (list.mode == DataMode::Word) {
    state.RelocRecorded = false;
    PackDataByte(list, 0);
  }
}

// A literal byte (string character or pad byte) has no item text.
void Assembler::PackDataByte(DataList& list, std::int32_t value, const std::string& itemText) {
  const std::string text =
      itemText.empty() ? "0x" + HexWord(static_cast<std::uint32_t>(value) & 0xFF) : itemText;
  ++state.DataByteAddress;
  if (list.byteUnit) {
    state.DataWordText = text;
    EmitDataUnit(list, value);
    return;
  }
  if (!list.holding) {
    list.held = value;
    list.holding = true;
    list.heldText = text;
    // Must be saved now, because the next item resets RelocRecorded before the pair is emitted.
    list.heldReloc = !itemText.empty() && state.RelocRecorded;
    return;
  }
  list.holding = false;
  state.DataWordText = "(" + list.heldText + ") << 0x08 + " + (itemText.empty() ? text : "(" + itemText + ")");
  // Valid only during the emit below: it tells of the first byte's relocation, while RelocRecorded
  // tells of the second's.
  state.PackedOtherReloc = list.heldReloc;
  // The first byte goes low on Qor18 and high elsewhere: 0x12, 0x34 become 0x3412 or 0x1234.
  std::int32_t word;
  if (list.pack7)
    word = list.held * 128 + (value & 0x7F);
  else if (state.CoreCode == Core::Qor18)
    word = value * 256 + (list.held & 0xFF);
  else
    word = list.held * 256 + (value & 0xFF);
  EmitDataUnit(list, word);
  state.PackedOtherReloc = false;
}

void Assembler::EmitDataUnit(DataList& list, std::int32_t value) {
  // Values with a base, FullWord values, Data8 data and paired bytes go out as one word. What
  // remains is byte-unit data, written low byte first.
  if (list.base != 0 || list.mode == DataMode::FullWord || state.CoreCode == Core::Data8 || !list.byteUnit) {
    EmitWord(value);
    return;
  }
  EmitObjectDataByte(value & 0xFF);
  if (list.mode == DataMode::Word) EmitObjectDataByte((value >> 8) & 0xFF);
}

void Assembler::EmitObjectDataByte(std::int32_t value) {
  // A byte takes one data address. Past the last one it is refused as a code
  // word is: Error[117], which ends the pass, where pass 1 goes on from 0.
  if (state.AddressEndPassed) return;
  const std::uint32_t step = CountStep(state.CoreCode);
  if (state.LocationCounter + step > ProgramAddressEnd(state.CoreCode)) {
    state.AddressEndMet = true;
    // Pass 1 wraps to 0 and keeps counting; pass 2 sets AddressEndPassed, so later bytes return at
    // the top without repeating the error.
    if (state.PassOne) {
      state.LocationCounter = 0;
    } else {
      state.AddressEndPassed = true;
      diag.Report(117);
      return;
    }
  }
  ++placedBytes_;
  if (!state.PassOne) streams.ContentByte(static_cast<std::uint8_t>(value));
  state.ListingField += state.RelocRecorded ? std::string("??") : HexByte(static_cast<std::uint32_t>(value) & 0xFF);
  state.ListingField += ' ';
  state.LocationCounter += step;
}

void Assembler::ListCurrentAddress() {
  listing.SetLocationText();
}

void Assembler::DirectiveFill(const std::string& label, const std::string& operand) {
  if (!label.empty()) symbols.DefineLabelHere(label);
  if (state.CoreCode == Core::None) {
    diag.Report(131);
    return;
  }
  ListCurrentAddress();
  const std::string_view text = operand;
  std::size_t comma = 0;
  int depth = 0;
  // Looks for the comma that separates fill from count, outside parentheses: in (addwf 5,1),4 the
  // first comma belongs to the instruction.
  while (comma < text.size() && !(text[comma] == ',' && depth == 0)) {
    if (text[comma] == '(') ++depth;
    if (text[comma] == ')' && depth > 0) --depth;
    ++comma;
  }
  // With unbalanced parentheses no such comma is found, so the first one of any depth is used. If
  // there is none, the count is empty and 128 is reported.
  if (comma >= text.size()) comma = std::min(text.find(','), text.size());
  const std::string fill(TrimBlanks(text.substr(0, comma)));
  const std::string countText(comma < text.size() ? TrimBlanks(text.substr(comma + 1)) : std::string_view());
  if (fill.empty() || countText.empty()) {
    diag.Report(128);
    return;
  }
  std::int32_t count = Evaluate(countText);
  if (count < 0) {
    diag.Report(161, countText);
    return;
  }
  // Kept in the unit the source used, since count is halved on Qor18. FILL 0x1234,6 there stores
  // three words, and progress is reported as bytes through perRound.
  const std::int32_t asked = count;
  const std::string_view unit = CountUnitName(state.CoreCode);
  std::int64_t perRound = 1;  // of the count, for each word or instruction
  if (state.CoreCode == Core::Qor18) {
    if (count & 1) {
      diag.Report(159);
      return;
    }
    count /= 2;
    perRound = 2;
  }
  // The end of the core's addresses bounds the loops below.
  const std::uint32_t word = WordBytes(state.CoreCode);
  if (fill[0] != '(') {
    for (std::int32_t i = 0; i < count && !StopsAtAddressEnd("FILL", i * perRound, asked, unit, word); ++i) {
      state.PendingReloc = RelocKind::DataWord;
      // Evaluated anew for each word, because the location counter has moved and the relocation
      // request must be fresh.
      const std::int32_t value = Evaluate(fill, true);
      if (i == 0)
        EmitWord(value);
      else
        StoreWord(static_cast<std::uint16_t>(CheckWordRange(value)));
    }
    return;
  }
  // The last parenthesis closes the instruction, as its operands may contain their own. If it is
  // missing, the error is reported and the rest of the text is still used.
  std::size_t close = fill.rfind(')');
  std::string inner;
  if (close == std::string::npos || close == 0) {
    diag.Report(214);
    inner = fill.substr(1);
  } else {
    inner = fill.substr(1, close - 1);
  }
  inner = std::string(TrimBlanks(inner));
  const std::size_t blank = inner.find(' ');
  const std::string mnemonic = inner.substr(0, blank);
  const std::string operands(blank == std::string::npos ? std::string_view() : TrimBlanks(std::string_view(inner).substr(blank)));
  int flag = 0;
  const int row = catalog->FindInstruction(UpperCase(mnemonic), state.Extended, flag);
  if (row == 0) {
    diag.Report(122, mnemonic);
    return;
  }
  // Flag 1 marks an instruction without operands and flag 0 one that needs them; other values pass
  // both checks.
  if (flag == 1 && !operands.empty()) {
    diag.Report(127);
    return;
  }
  if (flag == 0 && operands.empty()) {
    diag.Report(128);
    return;
  }
  for (std::int32_t i = 0; i < count && !StopsAtAddressEnd("FILL", i * perRound, asked, unit, word); ++i) {
    backend_->Encode(row, operands);
    // Each Encode may add to the listing field; cutting it to nine characters stops it growing
    // with the count.
    if (state.ListingField.size() > 9) state.ListingField.resize(9);
  }
}

void Assembler::DirectiveRes(const std::string& label, const std::string& operand) {
  ListCurrentAddress();
  if (!label.empty()) symbols.DefineLabelHere(label);
  if (TrimBlanks(operand).empty()) {
    diag.Report(128);
    return;
  }
  // Compared at the end to report a RES that moved nothing, such as a count of 0, or of 1 in a
  // Qor18 code section, where halving gives 0.
  const std::uint32_t before = state.LocationCounter;
  std::int32_t count = Evaluate(operand);
  if (count < 0) {
    // The count's own error is the one diagnostic: nothing was asked to reserve.
    diag.Report(161, operand);
    return;
  }
  if (state.ObjectMode && state.SectionFlags != 0) {
    // Reserved code and data are stored one by one, up to the end of the
    // core's addresses as FILL is.
    const std::int32_t asked = count;
    if (state.SectionFlags & kSectionCode) {
      std::int64_t perWord = 1;
      if (state.CoreCode == Core::Qor18) {
        if (state.LocationCounter & 1) diag.Report(158);
        // The count is in bytes here and rounds down: 5 reserves two words.
        count /= 2;
        perWord = 2;
      }
      // All ones in the core's word width, the erased state of program memory.
      const std::int32_t erased = state.CoreCode == Core::Bits12 ? 0x0FFF
                                  : state.CoreCode == Core::Bits14 ? 0x3FFF
                                  : state.CoreCode == Core::Data8 ? 0xFF
                                                        : 0xFFFF;
      const std::string_view unit = CountUnitName(state.CoreCode);
      const std::uint32_t word = WordBytes(state.CoreCode);
      for (std::int32_t i = 0; i < count && !StopsAtAddressEnd("RES", i * perWord, asked, unit, word); ++i)
        EmitWord(erased);
    } else if (state.SectionFlags & kSectionInitialisedData) {
      const std::uint32_t step = CountStep(state.CoreCode);
      for (std::int32_t i = 0; i < count && !StopsAtAddressEnd("RES", i, asked, "bytes", step); ++i)
        EmitObjectDataByte(0);
    } else {
      // Other sections store no content; only the counter moves.
      state.LocationCounter += static_cast<std::uint32_t>(count) * CountStep(state.CoreCode);
    }
  } else {
    const std::uint32_t step = CountStep(state.CoreCode);
    const std::uint32_t end = ProgramAddressEnd(state.CoreCode);
    // The units left before the end; the comparison keeps the unsigned subtraction from wrapping.
    // With step 1, end 0x2000 and counter 0x1FF0, a count of 32 reserves 16 and reports the
    // shortfall.
    const std::int64_t room = state.LocationCounter < end ? (end - state.LocationCounter) / step : 0;
    const std::int64_t reserved = std::min<std::int64_t>(count, room);
    state.LocationCounter += static_cast<std::uint32_t>(reserved) * step;
    if (reserved < count) ReportRanPastEnd("RES", reserved, count, CountUnitName(state.CoreCode));
  }
  if (state.LocationCounter == before) diag.Report(231);
}

bool Assembler::StopsAtAddressEnd(std::string_view directive, std::int64_t done, std::int64_t count,
                                  std::string_view unit, std::uint32_t bytes) {
  // Stops silently, because the end has already been reported in this pass.
  if (state.AddressEndPassed) return true;  // a word of it already met the end
  if (state.LocationCounter + bytes <= ProgramAddressEnd(state.CoreCode)) return false;
  ReportRanPastEnd(directive, done, count, unit);
  return true;
}

void Assembler::ReportRanPastEnd(std::string_view directive, std::int64_t done, std::int64_t count,
                                 std::string_view unit) {
  // Set only in pass 2, where it makes later emits and loops stop; AddressEndMet is set in both
  // passes.
  if (!state.PassOne) state.AddressEndPassed = true;
  state.AddressEndMet = true;
  diag.Report(117, std::string(directive) + " stopped at the last address after " + std::to_string(done) + " of " +
                       std::to_string(count) + " " + std::string(unit));
}

}  // namespace halvoren
