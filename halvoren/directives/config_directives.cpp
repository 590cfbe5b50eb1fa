/*
 * Carries out the directives that set configuration and ID words and those that declare the limits
 * and bad ranges of RAM and ROM. Run picks the method; operands are evaluated through host_, the
 * location counter is moved to the target address, and the words or bytes go out through host_
 * again, inside a fixed section in object mode. The work spans two passes: values collected in
 * pass one stay in the buffers and setting lists, and pass two emits from them, so both passes
 * must see the same directives. UConfig and Config exclude each other through two flags that are
 * set in pass two only.
 */
#include "halvoren/directives/config_directives.h"

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/directives/statement_host.h"
#include "halvoren/directives/sections.h"
#include "halvoren/output/listing_file.h"
#include "halvoren/output/memory_maps.h"
#include "halvoren/output/object_file.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {


// Restores the location counter and clears the emission flag when a
// directive ends, however it ends.
struct LineScope {
  AssemblerState& s;
  // The counter before the directive moved it. UConfig, Idlocs and Config also pass it to the
  // section calls as the remembered location.
  std::uint32_t location;
  explicit LineScope(AssemblerState& state) : s(state), location(state.LocationCounter) {}
  ~LineScope() {
    s.ConfigEmission = false;
    s.LocationCounter = location;
  }
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// False means the directive is not handled here; a handled directive gives true even when it
// reported an error.
bool ConfigDirectives::Run(DirectiveId id, const std::string& operand) {
  switch (id) {
    case DirectiveId::UConfig: UConfig(operand); return true;
    case DirectiveId::Config: Config(operand); return true;
    case DirectiveId::Idlocs: Idlocs(operand); return true;
    case DirectiveId::Maxram: Maxram(operand); return true;
    case DirectiveId::Badram: Badram(operand); return true;
    case DirectiveId::Maxrom: Maxrom(operand); return true;
    case DirectiveId::Badrom: Badrom(operand); return true;
    default: return false;
  }
}

// Evaluates the address before the value, so diagnostics from the two expressions come in operand
// order.
void ConfigDirectives::AddressAndValue(const std::string& operand, std::int32_t& address, std::int32_t& value) {
  std::string first, rest;
  SplitFirstOperand(operand, first, rest);
  address = host_.Evaluate(first);
  value = host_.Evaluate(rest);
}

// Pairs single bytes into words. Pass one only records each byte under the low four bits of its
// address; pass two counts the bytes off again and emits a word once neither of its halves is
// still awaited. With 0x12 for 0x300001 and then 0x34 for 0x300000, the first statement of pass
// two returns early and the second emits 0x1234. The caller must have set the location counter to
// the address.
void ConfigDirectives::StoreQor18Byte(ByteBuffer& b, std::uint32_t address, std::uint8_t value,
                                      const char* sectionName, int orderError, std::uint32_t remembered) {
  AssemblerState& s = state_;
  const int index = static_cast<int>(address & 0xF);
  auto openSection = [&] {
    sections_.OpenFixedSection(sectionName, remembered, address & ~1u, section::kCode | section::kAbsolute);
  };
  if (s.PassOne) {
    // No byte recorded yet means this is the first statement, whose even address starts the
    // section; pass two opens it at its own first statement.
    if (s.ObjectMode && b.pendingCount == 0) openSection();
    b.value[index] = value;
    // A byte given twice counts once, and its last value wins. Counting it twice would keep
    // pendingCount above zero in pass two, and the section would never be closed.
    if (!b.pending[index]) {
      b.pending[index] = true;
      ++b.pendingCount;
    }
    return;
  }
  if (s.ObjectMode && !b.sectionOpened) {
    b.sectionOpened = true;
    openSection();
  }
  if (b.pending[index]) {
    b.pending[index] = false;
    --b.pendingCount;
  }
  // e is the even index of the pair: indexes 2 and 3 both give 2.
  const int e = index & ~1;
  if (b.pendingCount != 0 && (b.pending[e] || b.pending[e + 1])) return;
  // The odd address holds the high byte, the even one the low byte.
  const std::int32_t word = b.value[e + 1] * 256 + b.value[e];
  s.LocationCounter &= ~1u;
  s.ConfigEmission = true;
  listing_.SetLocationText();
  // lastIndex is -1 until the first word is out, so the first word needs no filler and no order
  // check.
  if (s.ObjectMode && b.lastIndex != -1) {
    if (e > b.lastIndex) {
      // The object section holds the words in order: gaps are filled.
      const std::uint32_t location = s.LocationCounter;
      // One filler word goes out for each skipped pair: with lastIndex 2 and e 8, indexes 4 and 6
      // are filled. The counter is then put back so that the real word keeps its own address.
      for (; e - b.lastIndex > 2; b.lastIndex += 2) host_.EmitWord(0xFFFF);
      s.LocationCounter = location;
    } else {
      // A word at or below the last one cannot be placed in order; it is reported but still
      // emitted.
      diag_.Report(orderError);
    }
  }
  host_.EmitWord(word);
  b.lastIndex = e;
  // The last awaited byte has arrived, so no later statement is expected to add to the section.
  if (s.ObjectMode && b.pendingCount == 0) sections_.CloseFixedSection();
}

// Gives one configuration byte its own section, named after its address and the object file. Pass
// two emits the byte at its first mention, which works because pass one has already merged the
// settings of later lines into it.
void ConfigDirectives::ConfigByteSection(std::uint32_t address, std::uint32_t remembered) {
  AssemblerState& s = state_;
  const int index = static_cast<int>((address - base_) & 0xF);
  const int pass = s.PassOne ? 1 : 2;
  // Storing the pass number rather than a flag lets a byte open once per pass with no reset
  // between passes; a second setting for the same byte returns here.
  if (byteSectionPass_[index] == pass) return;
  byteSectionPass_[index] = pass;
  const std::string name = ".config_" + HexDigits(address & 0xFFFFFF, 6) + "_" + objectName_;
  sections_.OpenFixedSection(name, remembered, address, section::kProgramData | section::kAbsolute);
  if (s.PassOne) return;
  s.ConfigEmission = true;
  host_.EmitByte(ConfigByteValue(index));
  s.ConfigEmission = false;
  sections_.CloseFixedSection();
  s.LocationCounter = address;
}

void ConfigDirectives::UConfig(const std::string& operand) {
  AssemblerState& s = state_;
  // Set before the checks below, so even a refused __CONFIG makes a later CONFIG in pass two
  // report Error[177].
  if (!s.PassOne) uconfigUsed_ = true;
  if (s.CoreCode == Core::None) {
    diag_.Report(131);
    return;
  }
  if (configUsed_) {
    diag_.Report(177);
    return;
  }
  if (s.Device.configNotSupported) {
    diag_.Report(178, "__CONFIG is not supported for the " + Quoted(s.Device.name) + ".  Use CONFIG directive.");
    return;
  }
  // Only absolute output depends on the hex format; in object mode the check is skipped.
  if ((s.CoreCode == Core::Qor17a || s.CoreCode == Core::Qor17b) && !s.ObjectMode) {
    const int f = s.HexFormat;
    if (f != 1 && f != 3 && f != 5 && f != 9) {
      diag_.Report(133);
      return;
    }
  }
  LineScope scope(s);
  // With two operands the first is the address; otherwise the core alone decides where the word
  // goes.
  const bool twoOperands = s.Device.severalConfigWords || s.CoreCode == Core::Qor18;
  std::int32_t address = 0, value = 0;
  if (twoOperands)
    AddressAndValue(operand, address, value);
  else
    value = host_.Evaluate(operand);

  if (s.CoreCode == Core::Qor18) {
    diag_.Report(230);
    // Only 0x300000..0x30000F reach the 16-byte buffer without aliasing.
    if (address < 0x300000 || address > 0x30000F) {
      diag_.Report(126, "not a valid config register address");
      return;
    }
    s.LocationCounter = static_cast<std::uint32_t>(address);
    StoreQor18Byte(configBuffer_, static_cast<std::uint32_t>(address), static_cast<std::uint8_t>(value), ".config",
                   174, scope.location);
    return;
  }
  std::int32_t wordAddress = 0;
  switch (s.CoreCode) {
    case Core::Bits12: wordAddress = 0xFFF; break;
    case Core::Bits14:
      wordAddress = twoOperands ? address : 0x2007;
      if (wordAddress != 0x2007 && wordAddress != 0x2008) {
        diag_.Report(126, "not a valid config register address");
        return;
      }
      break;
    case Core::Qor17a: case Core::Qor17b: wordAddress = 0xFE00; break;
    default: wordAddress = -1; break;  // the current location
  }
  // The counter runs in bytes while wordAddress counts words: 0x2007 becomes 0x400E. A wordAddress
  // of -1 leaves the counter where it is.
  if (wordAddress >= 0) s.LocationCounter = static_cast<std::uint32_t>(wordAddress) * 2;
  s.ConfigEmission = true;
  listing_.SetLocationText();
  if (s.ObjectMode) {
    const char* name = !twoOperands ? ".config" : wordAddress == 0x2008 ? ".config2" : ".config1";
    // Sections take a word address here, so the byte counter is halved again.
    sections_.OpenFixedSection(name, scope.location, s.LocationCounter / 2, section::kCode | section::kAbsolute);
  }
  host_.EmitWord(value);
  if (s.ObjectMode) sections_.CloseFixedSection();
}

// Builds, for each configuration byte, the list of its settings with their default bits. The
// descriptor must have at least one entry, since the first one gives base_.
void ConfigDirectives::LookUpDescriptor() {
  // Set before the search, so a failed search is not repeated; noDescriptor_ then makes each later
  // Config call report the error.
  lookedUp_ = true;
  descriptor_ = FindConfigDescriptor("QOR" + state_.Device.name);
  if (!descriptor_) {
    noDescriptor_ = true;
    return;
  }
  base_ = descriptor_->entries.front().address;
  if (state_.ObjectMode) {
    std::string name = objectFile_.FileName();
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // The object name without its path, in upper case and at most 32 characters, becomes the tail
    // of the byte section names: "out/test.o" gives "TEST.O".
    name = UpperCase(name);
    objectName_ = name.substr(0, std::min<std::size_t>(name.size(), 32));
  }
  for (const ConfigByteEntry& entry : descriptor_->entries) {
    const std::uint32_t index = entry.address - base_;
    // The difference is unsigned, so an entry below base_ wraps to a large index and is skipped
    // like one beyond the sixteenth byte.
    if (index >= 16) continue;
    auto& list = lists_[index];
    list.clear();
    std::uint32_t covered = 0;
    for (const ConfigSetting& setting : entry.settings) {
      list.push_back({setting.name, entry.implemented & setting.mask & 0xFF, false});
      covered |= setting.mask;
    }
    // The nameless last entry keeps the implemented bits that no setting covers. With implemented
    // 0xCF and a single mask 0x0F, the setting starts at 0x0F and this entry holds 0xC0; together
    // they restore 0xCF.
    list.push_back({std::string(), entry.implemented & ~covered & 0xFF, false});
    hasList_[index] = true;
  }
}

// ORs the bits of the byte's settings, chosen or default; -1 means the byte has no list.
std::int32_t ConfigDirectives::ConfigByteValue(int index) const {
  if (index < 0 || index >= 16 || !hasList_[index]) return -1;
  std::uint32_t value = 0;
  for (const SettingEntry& e : lists_[index]) value |= e.bits;
  return static_cast<std::int32_t>(value);
}

// Applies one "NAME=VALUE" item, which must contain "=" and no blanks, and returns the address of
// its byte or -1 after reporting an error. The 64-bit result keeps -1 apart from any 32-bit
// address.
std::int64_t ConfigDirectives::ApplyConfigSetting(const std::string& item) {
  // Pass two meets the same items again, so the chosen marks are cleared once; otherwise each
  // would be reported as a multiple definition. The bits stay, because pass two may emit a byte
  // before it reaches all of its settings.
  if (!state_.PassOne && !chosenClearedInPassTwo_) {
    chosenClearedInPassTwo_ = true;
    for (auto& list : lists_)
      for (SettingEntry& e : list) e.chosen = false;
  }
  const std::string upper = UpperCase(item);
  const std::size_t eq = upper.find('=');
  const std::string name = upper.substr(0, eq);
  std::string valueName = upper.substr(eq + 1);
  valueName = valueName.substr(0, valueName.find(','));
  if (name.empty()) {
    diag_.Report(128, "configuration byte setting is missing");
    return -1;
  }
  // An empty value is reported but the search goes on, so the setting name is still checked.
  if (valueName.empty()) diag_.Report(128, "value for configuration byte setting " + Quoted(name));
  for (const ConfigByteEntry& entry : descriptor_->entries) {
    for (const ConfigSetting& setting : entry.settings) {
      if (setting.name != name) continue;
      const ConfigValue* chosen = nullptr;
      for (const ConfigValue& v : setting.values)
        if (v.name == valueName) {
          chosen = &v;
          break;
        }
      if (!chosen) {
        diag_.Report(176, "value " + Quoted(valueName) + " not valid for setting " + Quoted(name));
        return -1;
      }
      const std::uint32_t index = entry.address - base_;
      if (index >= 16) return entry.address;
      for (SettingEntry& e : lists_[index]) {
        if (e.name != name) continue;
        // A second choice for a setting within one pass is an error, even if it names the same
        // value.
        if (e.chosen) {
          diag_.Report(176, "multiple definitions found for setting " + Quoted(name));
          return -1;
        }
        e.bits = chosen->value & 0xFF;
        e.chosen = true;
        break;
      }
      return entry.address;
    }
  }
  diag_.Report(176, "setting " + Quoted(name) + " not found for the processor " + state_.Device.name);
  return -1;
}

void ConfigDirectives::Config(const std::string& operand) {
  AssemblerState& s = state_;
  if (s.CoreCode != Core::None && s.Device.generic18) {
    diag_.Report(176, "directives must be used for a specific device");
    return;
  }
  if (!s.PassOne) configUsed_ = true;
  if (uconfigUsed_) {
    diag_.Report(177);
    return;
  }
  if (s.CoreCode == Core::None) return;
  if (!lookedUp_) LookUpDescriptor();
  if (noDescriptor_) {
    diag_.Report(176, "processor " + Quoted(s.Device.name) + " is invalid for CONFIG directive");
    return;
  }
  LineScope scope(s);
  bool emptyItem = false;
  std::size_t pos = 0;
  // Items are applied from left to right and the loop stops at the first bad one; settings before
  // it stay applied.
  while (pos < operand.size()) {
    std::size_t end = operand.find(',', pos);
    if (end == std::string::npos) end = operand.size();
    const std::string_view raw = TrimBlanks(std::string_view(operand).substr(pos, end - pos));
    pos = end + 1;
    if (raw.empty()) {
      emptyItem = true;
      break;
    }
    if (raw.find('=') == std::string_view::npos) {
      diag_.Report(176, "missing \"=\" in parameter " + Quoted(std::string(raw)));
      failedItem_ = true;
      break;
    }
    std::string item;
    // Blanks around "=" are dropped too: "FOO = ON" becomes "FOO=ON".
    for (char c : raw)
      if (c != ' ' && c != '\t') item += c;
    const std::int64_t address = ApplyConfigSetting(item);
    if (address < 0) {
      failedItem_ = true;
      break;
    }
    s.LocationCounter = static_cast<std::uint32_t>(address);
    if (s.ObjectMode) ConfigByteSection(static_cast<std::uint32_t>(address), scope.location);
  }
  // A trailing comma ends the loop without producing an empty item, so it is tested separately.
  // The message is held back once an item has failed.
  if ((emptyItem || (!operand.empty() && operand.back() == ',')) && !failedItem_)
    diag_.Report(176, "missing setting=value pair in parameter list");
  // Without object mode the first CONFIG to get this far in pass two places the whole block of
  // bytes. Settings from later lines are already in the lists from pass one.
  if (!s.ObjectMode && !s.PassOne && !bytesPlaced_) {
    bytesPlaced_ = true;
    s.ConfigEmission = true;
    s.LocationCounter = base_;
    listing_.SetLocationText();
    for (int index = 0; index < 16; ++index) {
      if (!hasList_[index]) continue;
      // Bytes without a list leave holes, so the counter is set anew for each byte instead of
      // being left to run on.
      s.LocationCounter = base_ + static_cast<std::uint32_t>(index);
      host_.EmitByte(ConfigByteValue(index));
    }
  }
}

void ConfigDirectives::Idlocs(const std::string& operand) {
  AssemblerState& s = state_;
  if (s.CoreCode == Core::None) {
    diag_.Report(131);
    return;
  }
  if (s.CoreCode == Core::Qor17a || s.CoreCode == Core::Qor17b) {
    diag_.Report(123, "Not valid for this processor");
    return;
  }
  LineScope scope(s);
  if (s.CoreCode == Core::Qor18) {
    std::int32_t address = 0, value = 0;
    AddressAndValue(operand, address, value);
    if (address < 0x200000 || address > 0x200007) {
      diag_.Report(126, "not a valid ID location");
      return;
    }
    if (value < 0 || value > 0xFF) {
      // The message shows the value actually used: 0x1FF is reported and stored as 0xFF.
      diag_.Report(304, HexWord(static_cast<std::uint32_t>(value) & 0xFF));
      value &= 0xFF;
    }
    s.LocationCounter = static_cast<std::uint32_t>(address);
    StoreQor18Byte(idBuffer_, static_cast<std::uint32_t>(address), static_cast<std::uint8_t>(value), ".idlocs", 175,
                   scope.location);
    return;
  }
  std::int32_t value = host_.Evaluate(operand);
  if (value < 0 || value > 0xFFFF) {
    diag_.Report(304, HexWord(static_cast<std::uint32_t>(value) & 0xFFFF));
    value &= 0xFFFF;
  }
  // The words go right after the last program address: with 0x1FF the counter becomes 0x200 * 2 =
  // 0x400. A preceding __MAXROM moves this place, as Maxrom changes MaxProgramAddress.
  if (s.CoreCode == Core::Bits12)
    s.LocationCounter = static_cast<std::uint32_t>(s.MaxProgramAddress + 1) * 2;
  else if (s.CoreCode == Core::Bits14)
    s.LocationCounter = 0x2000 * 2;
  s.ConfigEmission = true;
  listing_.SetLocationText();
  if (s.ObjectMode)
    sections_.OpenFixedSection(".idlocs", scope.location, s.LocationCounter / 2, section::kCode | section::kAbsolute);
  // One word per hex digit, highest first: 0x1234 gives the words 1, 2, 3 and 4.
  for (int shift : {12, 8, 4, 0}) host_.EmitWord((value >> shift) & 0xF);
  if (s.ObjectMode) sections_.CloseFixedSection();
}

void ConfigDirectives::Maxram(const std::string& operand) {
  AssemblerState& s = state_;
  const std::int32_t value = host_.Evaluate(operand);
  // The limit can only be raised above what the device has, never lowered.
  if (value < s.MaxFileRegister) {
    diag_.Report(126, "must be greater than or equal to " + DecimalText(s.MaxFileRegister));
    return;
  }
  if (value >= 4096) {
    diag_.Report(126, "must be less than 4096");
    return;
  }
  // A negative maxRam means no limit was given yet. Repeating the directive is reported, but the
  // new limit still takes effect.
  if (maps_.maxRam >= 0) diag_.Report(310);
  maps_.maxRam = value;
  maps_.ResetRamMap();
  s.ListingField = "  " + HexLong(static_cast<std::uint32_t>(value));
}

void ConfigDirectives::Maxrom(const std::string& operand) {
  AssemblerState& s = state_;
  const std::int32_t value = host_.Evaluate(operand);
  // Compared with the device's own limit, not the current one, so a second __MAXROM may be lower
  // than the first.
  if (value < s.Device.maxProgramAddress) {
    diag_.Report(126, "must be greater than or equal to " + DecimalText(s.Device.maxProgramAddress));
    return;
  }
  if (value > 0x1FFFFF) {
    diag_.Report(126, "must be less than 2097152");
    return;
  }
  if (maps_.maxRom >= 0) diag_.Report(318);
  maps_.maxRom = value;
  s.MaxProgramAddress = value;
  maps_.ClearBadRom();
  s.ListingField = "  " + HexLong(static_cast<std::uint32_t>(value));
}

void ConfigDirectives::Badram(const std::string& operand) { BadRange(operand, false); }
void ConfigDirectives::Badrom(const std::string& operand) { BadRange(operand, true); }

// Handles a list of addresses and "first-last" ranges. Each item is checked on its own, so a bad
// one does not keep the others from being marked.
void ConfigDirectives::BadRange(const std::string& operand, bool rom) {
  const std::int32_t limit = rom ? maps_.maxRom : maps_.maxRam;
  // The trailing comma is cut off first, so that it is reported once at the end instead of as an
  // empty item in the loop.
  const bool trailingComma = !operand.empty() && operand.back() == ',';
  const std::string_view text = std::string_view(operand).substr(0, operand.size() - (trailingComma ? 1 : 0));
  std::size_t pos = 0;
  // With "<=" an empty operand still makes one round and is reported as a missing argument.
  while (pos <= text.size()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    if (item.empty()) {
      diag_.Report(128);
      continue;
    }
    // The first "-" always separates a range: "3-1" means from 3 to 1 and is refused as reversed,
    // not computed as 2.
    const std::size_t dash = item.find('-');
    const std::int32_t first = host_.Evaluate(item.substr(0, dash));
    // A single address is a range of one, and so is an item whose part after "-" is missing, once
    // that has been reported.
    std::int32_t last = first;
    if (dash != std::string_view::npos) {
      const std::string_view second = TrimBlanks(item.substr(dash + 1));
      if (second.empty())
        diag_.Report(128);
      else
        last = host_.Evaluate(second);
    }
    // The operands are evaluated even when no limit is set, so errors in them are still found. The
    // limit is tested first because a negative one would make the next comparison give the wrong
    // message.
    if (limit < 0) {
      diag_.Report(126, rom ? "__MAXROM must be used first" : "__MAXRAM must be used first");
    } else if (first > limit || last > limit) {
      diag_.Report(126, rom ? "greater than maximum ROM" : "greater than maximum RAM");
    } else if (last < first) {
      diag_.Report(126, "first address greater than last");
    } else if (rom) {
      maps_.AddBadRom(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
    } else {
      for (std::int32_t r = first; r <= last; ++r) maps_.MarkBadRam(static_cast<std::uint32_t>(r));
    }
  }
  if (trailingComma) diag_.Report(128);
}

}  // namespace halvoren
