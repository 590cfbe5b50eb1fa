/*
 * Finds one device's block in a text file of records and turns it into the register, pin,
 * configuration and memory tables of DeviceRecords. Run clears the tables, finds the header and
 * passes each item to Apply, which picks a handler by the record's first field. The handlers write
 * straight into the shared device record, so the order of records counts: the bank size must
 * precede the registers split by it, a configuration word its fields, and a bit its pin functions.
 * Once a compatibility record has closed the block, FinishBlock derives the values that need all
 * of it.
 */
#include "veldrano/project/device/device_loader.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/profile_file.h"
#include "common/program_folder.h"
#include "veldrano/base/diagnostics_sink.h"
#include "veldrano/base/message_box.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/device_items.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/project/device/number_text.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano {

namespace {

using Fields = std::vector<std::string>;

// Accepts bare digits without sign or prefix, so a result is never negative, and the limit of
// eight digits keeps it at FFFFFFFF or below. "1F" gives 1 * 16 + 15 = 31.
std::optional<int64_t> ParseHex(std::string_view text) {
  std::string digits = vb::Trim(text);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    char u = vb::UpperChar(c);
    int d = u >= '0' && u <= '9' ? u - '0' : (u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1);
    if (d < 0) return std::nullopt;
    value = value * 16 + d;
  }
  return value;
}

// Tries the two words first and then a number, where anything but zero is true. No value is kept
// apart from false so that the caller can report unreadable text.
std::optional<bool> ParseTruth(std::string_view text) {
  std::string t = vb::LCase(vb::Trim(text));
  if (t == "true") return true;
  if (t == "false") return false;
  if (std::optional<double> n = vb::CDbl(text)) return *n != 0;
  return std::nullopt;
}

// Drops the fourth character of WREG0 to WREG7, whatever their case, so "WREG3" becomes "WRE3";
// other names pass unchanged.
std::string RenameBit(const std::string& name) {
  const std::string upper = vb::UCase(name);
  if (upper.size() == 5 && upper.compare(0, 4, "WREG") == 0 && upper[4] >= '0' && upper[4] <= '7') {
    return name.substr(0, 3) + name.substr(4, 1);
  }
  return name;
}

std::string Position(int bank, int offset) { return std::to_string(bank) + "/" + std::to_string(offset); }

// Continue goes on to the next record, EndBlock stops reading and lets Run finish the device, and
// Abort makes Run fail without FinishBlock.
enum class Outcome { Continue, EndBlock, Abort };

// Serves one load: the counters start at zero here and Run does not reset them. The name, the
// device and the services are held by reference and must outlive the loader.
class DeviceLoader {
 public:
  DeviceLoader(const std::string& deviceName, DeviceRecords& device, DevicePresetTargets presets,
               const DeviceLoadServices& services)
      : name_(deviceName),
        device_(device),
        presets_(presets),
        services_(services),
        lookup_{device, "", deviceName, 0, {}} {}

  bool Run();

 private:
  using Handler = Outcome (DeviceLoader::*)(const Fields&);
  struct Kind {
    const char* name;
    Handler handler;
  };
  // Names are in lower case because Apply lowers the record's first field before comparing. Where
  // two names share Ranges or Register, the handler looks at that field again to tell them apart.
  static const Kind kKinds[];

  Outcome Apply(const std::string& record);
  Outcome Gpr(const Fields& f);
  Outcome Vpp(const Fields& f);
  Outcome Vdd(const Fields& f);
  Outcome PgmMem(const Fields& f);
  Outcome CalMem(const Fields& f);
  Outcome NumBanks(const Fields& f);
  Outcome AccessSplit(const Fields& f);
  Outcome UnusedMask(const Fields& f);
  Outcome Ranges(const Fields& f);
  Outcome Register(const Fields& f);
  Outcome CfgBits(const Fields& f);
  Outcome Field(const Fields& f);
  Outcome Setting(const Fields& f);
  Outcome PinFunc(const Fields& f);
  Outcome Compatibility(const Fields& f);

  void FinishBlock();
  // Adds two lines per symbol, the position and then the name, for example "3/16" followed by the
  // register at bank 3, offset 16.
  void AddSymbol(int bank, int offset, const std::string& symbol) {
    device_.DeviceSymbolList += Position(bank, offset) + "\n" + symbol + "\n";
  }
  // Returns Continue, so a handler that returns this drops its own record and the load goes on.
  // The first skipped record is kept with its reason; later ones are just counted.
  Outcome Skip(const std::string& reason) {
    if (skipped_++ == 0) firstSkip_ = "\"" + record_ + "\" (" + reason + ")";
    return Outcome::Continue;
  }
  void ReportSkips();
  void ShowMessage(const std::string& text, MessageIcon icon) {
    if (services_.messageBox) services_.messageBox->Show(text, services_.programTitle, icon, MessageButtons::Ok);
  }
  // A hit also leaves the bit's position in device_.FoundRegister, which PinFunc reads afterwards.
  // Another lookup can therefore change what an earlier one found.
  bool BitFound(const std::string& symbol) { return FindBitSymbol(lookup_, symbol, ""); }
  bool RegisterFound(const std::string& symbol) { return FindRegisterSymbol(lookup_, symbol); }

  const std::string& name_;
  DeviceRecords& device_;
  DevicePresetTargets presets_;
  const DeviceLoadServices& services_;
  SymbolLookupContext lookup_;
  std::string record_;
  // The three counters give the next free index at each level, so the current word is wordCount_ -
  // 1. A new word restarts the fields and settings, a new field the settings.
  int wordCount_ = 0;
  int fieldCount_ = 0;
  int settingCount_ = 0;
  int skipped_ = 0;
  std::string firstSkip_;
};

const DeviceLoader::Kind DeviceLoader::kKinds[] = {
    {"gpr", &DeviceLoader::Gpr},
    {"vpp", &DeviceLoader::Vpp},
    {"vdd", &DeviceLoader::Vdd},
    {"pgmmem", &DeviceLoader::PgmMem},
    {"calmem", &DeviceLoader::CalMem},
    {"numbanks", &DeviceLoader::NumBanks},
    {"accessbanksplitoffset", &DeviceLoader::AccessSplit},
    {"unusedbankmask", &DeviceLoader::UnusedMask},
    {"unusedregs", &DeviceLoader::Ranges},
    {"mirrorregs", &DeviceLoader::Ranges},
    {"sfr", &DeviceLoader::Register},
    {"nmmr", &DeviceLoader::Register},
    {"cfgbits", &DeviceLoader::CfgBits},
    {"field", &DeviceLoader::Field},
    {"setting", &DeviceLoader::Setting},
    {"pinfunc", &DeviceLoader::PinFunc},
    {"iopin", &DeviceLoader::PinFunc},
    {"compatibility", &DeviceLoader::Compatibility},
};

bool DeviceLoader::Run() {
  // Preparation.
  device_.ConfigBitTable.Clear();
  // This first group is reset even if the data file proves missing. The symbol list, pin counts
  // and bank sizes are reset further down, once the file has been read.
  device_.RegisterMap.Clear();
  device_.UnusedBankMask = 0;
  device_.AccessBankSplit = 0;
  if (presets_.appAnsel) *presets_.appAnsel = "0";
  device_.CalibrationPresent = false;
  device_.DeviceCompatible = false;

  std::optional<std::filesystem::path> file =
      common::FindDataFile(services_.programFolder, "device/QorDevice.dev");
  std::optional<std::string> bytes = file ? common::ReadFileBytes(*file) : std::nullopt;
  if (!bytes) return false;

  // The leading line break makes every entry, the first included, stand between two line breaks.
  device_.DeviceSymbolList = "\n";
  device_.PortPinCount = {};
  device_.BankTopAddress = 0;
  device_.BankCount = 0;

  const std::vector<std::string> lines = common::SplitLines(*bytes);
  const std::string wanted = vb::LCase(name_);
  // If no header matches, this value keeps the read loop from running. DeviceCompatible then stays
  // false and the load ends with the same message as for an incompatible device.
  std::size_t next = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string lower = vb::LCase(lines[i]);
    // A quick test that spares splitting most lines. The exact comparison below decides, since a
    // name that is merely part of a longer one passes here too.
    if (lower.find(wanted) == std::string::npos) continue;
    Fields fields = SplitFields(lower);
    if (fields.size() >= 2 && fields[1] == wanted) {
      next = i + 1;
      break;
    }
  }

  Outcome outcome = Outcome::Continue;
  // The header of the next device is not recognised as an end, so each block has to close with its
  // compatibility record.
  for (std::size_t i = next; i < lines.size() && outcome == Outcome::Continue; ++i) {
    for (const std::string& item : SplitItems(lines[i])) {
      outcome = Apply(item);
      if (outcome != Outcome::Continue) break;
    }
  }
  if (outcome == Outcome::Abort) {
    ReportSkips();
    return false;
  }

  if (!device_.DeviceCompatible) {
    ReportSkips();
    ShowMessage(name_ + " " + LoadText(98), MessageIcon::Critical);
    return false;
  }
  FinishBlock();
  ReportSkips();
  // FinishBlock has run by now, so the tables are filled even when this gives false.
  return RegisterFound("fsr") || RegisterFound("fsr0") || RegisterFound("fsr0l");
}

// Keeps the record's text for the message that Skip builds. A kind that is not in the table is
// passed over without counting as skipped.
Outcome DeviceLoader::Apply(const std::string& record) {
  record_ = record;
  Fields fields = SplitFields(record);
  const std::string kind = vb::LCase(fields[0]);
  for (const Kind& k : kKinds) {
    if (kind == k.name) return (this->*k.handler)(fields);
  }
  return Outcome::Continue;
}

// The range matters to Register, which divides addresses by this value plus one: the divisor stays
// within 1 and 256, and offsets within the map.
Outcome DeviceLoader::Gpr(const Fields& f) {
  if (f.size() < 2) return Skip("too few fields");
  std::optional<int16_t> top = vb::CInt(f[1]);
  if (!top) return Skip("bank top address is no number");
  if (*top < 0 || *top > 255) return Skip("bank top address outside 0..255");
  device_.BankTopAddress = *top;
  return Outcome::Continue;
}

Outcome DeviceLoader::Vpp(const Fields& f) {
  if (f.size() < 3) return Skip("too few fields");
  device_.VppMin = f[1];
  device_.VppMax = f[2];
  return Outcome::Continue;
}

Outcome DeviceLoader::Vdd(const Fields& f) {
  if (f.size() < 3) return Skip("too few fields");
  device_.VddMin = f[1];
  device_.VddMax = f[2];
  return Outcome::Continue;
}

// Both sizes are parsed before the first assignment, so a bad record leaves the earlier values
// whole.
Outcome DeviceLoader::PgmMem(const Fields& f) {
  if (f.size() < 4) return Skip("too few fields");
  std::optional<int32_t> words = vb::CLng(f[2]);
  std::optional<int32_t> bytes = vb::CLng(f[3]);
  if (!words || !bytes) return Skip("program memory size is no number");
  device_.VectorOrigins.OrgStart = f[1];
  device_.ProgramMemoryWords = *words;
  device_.ProgramMemoryBytes = *bytes;
  return Outcome::Continue;
}

Outcome DeviceLoader::CalMem(const Fields& f) {
  if (f.size() < 2) return Skip("too few fields");
  device_.CalibrationPresent = true;
  device_.CalibrationAddress = f[1];
  return Outcome::Continue;
}

// The stored number acts as the highest bank number: Ranges divides by it plus one, and
// FinishBlock loops up to and including it. Negative values are let through here; Ranges skips its
// record on them and FinishBlock shows a message.
Outcome DeviceLoader::NumBanks(const Fields& f) {
  if (f.size() < 2) return Skip("too few fields");
  std::optional<int16_t> count = vb::CInt(f[1]);
  if (!count) return Skip("bank count is no number");
  if (*count > kBankLimit - 1) return Skip("bank count above 30");
  device_.BankCount = *count;
  return Outcome::Continue;
}

Outcome DeviceLoader::AccessSplit(const Fields& f) {
  if (f.size() < 2) return Skip("too few fields");
  std::optional<int16_t> split = vb::CInt(f[1]);
  if (!split) return Skip("access bank split is no number");
  // 256 is allowed because the split is an exclusive end: the access part of bank 0 covers the
  // offsets below it.
  if (*split < 0 || *split > kOffsetLimit) return Skip("access bank split outside 0..256");
  device_.AccessBankSplit = *split;
  return Outcome::Continue;
}

Outcome DeviceLoader::UnusedMask(const Fields& f) {
  if (f.size() < 2) return Skip("too few fields");
  std::optional<int16_t> mask = vb::CInt(f[1]);
  if (!mask) return Skip("unused bank mask is no number");
  device_.UnusedBankMask = *mask;
  return Outcome::Continue;
}

// Estimates the bank size from the range ends, then marks every address of the ranges as
// unimplemented or mirrored. The writes are first collected as steps, so a record skipped for a
// bad address changes neither the bank size nor a cell.
Outcome DeviceLoader::Ranges(const Fields& f) {
  const int u = static_cast<int>(f.size()) - 1;
  const bool mirror = vb::LCase(f[0]) == "mirrorregs";

  // Bank-size estimate from the range ends, then normalisation.
  int top = device_.BankTopAddress;
  // Visits the even fields, which hold range ends. With BankCount 3, an end of 1FF gives 511 / 4 =
  // 127.75, rounded to 128 and later normalised to 127; an end of 3FF gives 1023 / 4 = 255.75,
  // rounded to 256 and set to 255.
  for (int i = 2; i <= u - 1; i += 2) {
    // An empty field (the unused partner columns of an unusedregs record) reads as 0.
    const std::string& text = f[static_cast<std::size_t>(i)];
    std::optional<int64_t> a = text.empty() ? std::optional<int64_t>(0) : ParseHex(text);
    if (!a) return Skip("address is no hexadecimal number");
    // BankCount can be negative, and -1 would make the division below one by zero.
    if (device_.BankCount + 1 <= 0) return Skip("bank count below 0");
    const double quotient = static_cast<double>(*a) / (device_.BankCount + 1);
    // The cap keeps the conversion to int in range, as an eight-digit address may exceed it.
    // Values that large become 255 on the next line anyway.
    if (quotient > top) top = static_cast<int>(std::min(vb::RoundHalfEven(quotient), 1.0e6));
    if (top > 128) top = 255;
  }
  if (top == 0 || top == 128) {
    top = 127;
  } else if (top >= 1 && top <= 31) {
    top = 31;
  } else if (top >= 32 && top <= 126) {
    top = 127;
  }
  // A mirror record with at most four values after its kind serves just for the bank size; no cell
  // is marked.
  if (mirror && u <= 4) {
    device_.BankTopAddress = static_cast<int16_t>(top);
    return Outcome::Continue;
  }

  const int size = top + 1;
  // Each group takes four fields: first, last, and the partner's start and end. The loop below
  // steps j by 2, so with u = 8 groups is 3, j takes 1 and 3, and the groups start at fields 1 and
  // 5.
  int groups = static_cast<int>(vb::RoundHalfEven(u / 2.0 - 1));
  if (groups < 1) groups = 1;

  // One planned cell change. A partnerBank of -1 means no partner address was given, and slot is
  // used for mirrors alone.
  struct Step {
    int bank, offset, partnerBank;
    int32_t address, partner;
    int slot;
    uint8_t kind;
  };
  std::vector<Step> steps;
  // Bit s of a mask reserves mirror slot s of that cell. The map is still unchanged during the
  // check, so without these masks two steps of one record could choose the same slot.
  std::unordered_map<std::size_t, uint32_t> taken;  // slots written by this record
  auto cellKey = [](int bank, int offset) { return static_cast<std::size_t>(bank) * kOffsetLimit + offset; };

  // Every address is checked before any cell changes.
  for (int j = 1; j <= groups; j += 2) {
    const int m = 2 * j - 1;
    if (m + 1 > u || (mirror && m + 2 > u)) return Skip("too few fields");
    std::optional<int64_t> first = ParseHex(f[static_cast<std::size_t>(m)]);
    std::optional<int64_t> last = ParseHex(f[static_cast<std::size_t>(m + 1)]);
    if (!first || !last) return Skip("address is no hexadecimal number");
    const std::string& partnerText = mirror ? f[static_cast<std::size_t>(m + 2)] : std::string();
    std::optional<int64_t> partnerStart;
    if (!partnerText.empty()) {
      partnerStart = ParseHex(partnerText);
      if (!partnerStart) return Skip("address is no hexadecimal number");
    }
    int k = 0;
    for (int64_t a = *first; a <= *last; ++a) {
      const int64_t bank = a / size;
      // This also bounds the loop: however large the range's end is, it stops at the first address
      // past the last bank.
      if (bank >= kBankLimit) return Skip("address outside bank 0..30");
      Step step{static_cast<int>(bank), static_cast<int>(a - bank * size), -1, static_cast<int32_t>(a), 0, -1,
                kCellUnimplemented};
      if (mirror) {
        // The first group of the record gets its own kind, which tells its cells from those of
        // later groups.
        step.kind = m == 1 ? kCellMirrorFirst : kCellMirror;
        const RegisterMapCell& cell = device_.RegisterMap(step.bank, step.offset, 0);
        uint32_t& mask = taken[cellKey(step.bank, step.offset)];
        // Takes the first slot that is free both in the map and in this record's reservations.
        int s = 0;
        while (s < kMirrorSlotLimit && (cell.MirrorSlots[static_cast<std::size_t>(s)] != 0 || (mask >> s & 1U) != 0)) ++s;
        if (s >= kMirrorSlotLimit) return Skip("more than 17 mirror pairings on one address");
        step.slot = s;
        mask |= 1U << s;
        if (partnerStart) {
          // The partner address advances in step with the range: k counts the addresses done so
          // far. Only the partner's bank is taken from it; the offset is that of the first
          // address.
          const int64_t p = *partnerStart + k;
          if (p / size >= kBankLimit) return Skip("mirror address outside bank 0..30");
          step.partner = static_cast<int32_t>(p);
          step.partnerBank = static_cast<int>(p / size);
          taken[cellKey(step.partnerBank, step.offset)] |= 1U << s;
        }
        ++k;
      }
      steps.push_back(step);
    }
  }

  device_.BankTopAddress = static_cast<int16_t>(top);
  RegisterMap& map = device_.RegisterMap;
  // From here on nothing can fail. A mirrored pair is linked both ways, each cell holding the
  // other's address in the same slot; without a partner the cell holds its own address.
  for (const Step& step : steps) {
    RegisterMapCell& cell = map(step.bank, step.offset, 0);
    if (mirror) {
      const auto slot = static_cast<std::size_t>(step.slot);
      if (step.partnerBank >= 0) {
        cell.MirrorSlots[slot] = step.partner;
        RegisterMapCell& partner = map(step.partnerBank, step.offset, 0);
        partner.MirrorSlots[slot] = step.address;
        partner.CellKind = kCellMirror;
      } else {
        cell.MirrorSlots[slot] = step.address;
        cell.CellKind = kCellMirror;
      }
    }
    cell.CellKind = step.kind;
  }
  return Outcome::Continue;
}

// Fields are the kind, name, address, up to eight bit names and, last, the access list, hence the
// limit of 11 and the bit loops that stop at u - 1. Bit names start at bit 0. The first register
// at an address fills its cells; a later one mostly contributes bit names as pin functions.
Outcome DeviceLoader::Register(const Fields& f) {
  const int u = static_cast<int>(f.size()) - 1;
  const bool nmmr = vb::LCase(f[0]) == "nmmr";
  if (u > 11) return Skip("more than eight bits");
  if (u < 2) return Skip("too few fields");
  std::optional<int64_t> address = ParseHex(f[2]);
  if (!address) return Skip("address is no hexadecimal number");
  const int64_t size = device_.BankTopAddress + 1;
  // With a bank top of 127 the size is 128, so address 85 hex, which is 133, lies in bank 1 at
  // offset 5.
  const int64_t bank64 = *address / size;
  const int64_t offset64 = *address - bank64 * size;
  // Unlike other bad records, a register outside the map fails the whole load.
  if (bank64 > kBankLimit - 1 || offset64 > kOffsetLimit - 1) {
    ShowMessage(name_ + " " + LoadText(98) + " registro " + f[1] + " con indirizzo= " + f[2],
                MessageIcon::Critical);
    return Outcome::Abort;
  }
  const int bank = static_cast<int>(bank64);
  const int offset = static_cast<int>(offset64);
  RegisterMap& map = device_.RegisterMap;

  // These names go into SecondName and BitText2, beside the main register name, so both kinds of
  // register can share an address.
  if (nmmr) {
    AddSymbol(bank, offset, f[1]);
    map(bank, offset, 0).SecondName = f[1];
    for (int i = 3; i <= u - 1; ++i) {
      const std::string bitName = RenameBit(f[static_cast<std::size_t>(i)]);
      RegisterMapCell& cell = map(bank, offset, i - 3);
      cell.BitText2 = bitName;
      cell.SecondName = f[1];
      device_.PinFunctionNameList += bitName + "\n";
      AddSymbol(bank, offset, bitName);
    }
    return Outcome::Continue;
  }

  const std::string& held = map(bank, offset, 0).RegisterName;
  const std::string heldUpper = vb::UCase(held);
  const std::string nameUpper = vb::UCase(f[1]);
  // A DDRx that came first gives way to a TRISx at the same address, for example DDRB to TRISB,
  // instead of making it count as occupied.
  const bool replacesDdr = heldUpper.size() == 4 && heldUpper.compare(0, 3, "DDR") == 0 && nameUpper.size() == 5 &&
                           nameUpper.compare(0, 4, "TRIS") == 0;

  if (held.empty() || replacesDdr) {
    const std::vector<std::string> access = SplitFields(f[static_cast<std::size_t>(u)], '/');
    const int bits = u - 3;
    // A list with fewer than three entries means read and write for all bits. A longer one is
    // indexed by bit below and so must cover every bit.
    if (access.size() >= 3 && static_cast<int>(access.size()) < bits) return Skip("access list shorter than the bit list");
    int port = -1;
    if (f[1].rfind("PORT", 0) == 0) {
      // 65 is the code of "A", so PORTA gives 0 and PORTC gives 2.
      port = static_cast<unsigned char>(f[1].back()) - 65;
    } else if (f[1].rfind("GPIO", 0) == 0) {
      port = 0;
    }
    const bool isPort = f[1].rfind("PORT", 0) == 0 || f[1].rfind("GPIO", 0) == 0;
    // Checked before anything is written. A port outside the table is still accepted if none of
    // its bits names a pin, since then nothing has to be counted.
    if (isPort && (port < 0 || port >= kPortLimit)) {
      for (int i = 3; i <= u - 1; ++i) {
        const std::string& pin = f[static_cast<std::size_t>(i)];
        if (!pin.empty() && pin != "-") return Skip("port letter outside A..Q");
      }
    }

    std::string name = f[1];
    // The longer name is the one that reaches the symbol list and the cells.
    if (nameUpper == "OPTION") name += "_REG";
    AddSymbol(bank, offset, name);
    RegisterMapCell& head = map(bank, offset, 0);
    head.RegisterName = name;
    // The checks above leave at most 31 * 256 - 1 = 7935, so the address fits 16 bits.
    head.Address = static_cast<int16_t>(static_cast<uint16_t>(*address));
    head.IsWord = false;
    for (int i = 3; i <= u - 1; ++i) {
      const int b = i - 3;
      const std::string bitName = RenameBit(f[static_cast<std::size_t>(i)]);
      RegisterMapCell& cell = map(bank, offset, b);
      if (access.size() < 3) {
        cell.BitAccess = kBitReadWrite;
      } else {
        // Codes are compared exactly, in lower case; an unknown one leaves the cell's access as it
        // was.
        const std::string& code = access[static_cast<std::size_t>(b)];
        if (code == "rw") cell.BitAccess = kBitReadWrite;
        else if (code == "r") cell.BitAccess = kBitReadOnly;
        else if (code == "u") cell.BitAccess = kBitUnimplemented;
        else if (code == "w") cell.BitAccess = kBitWriteOnly;
      }
      cell.BitName = bitName;
      cell.DeviceBitName = bitName;
      cell.BitDefined = true;
      cell.RegisterName = name;
      device_.PinFunctionNameList += bitName + "\n";
      AddSymbol(bank, offset, bitName);
      // Empty and "-" bits are no pins and are not counted. A direction is preset just for pins
      // that work one way, 1 for read-only and 0 for write-only; the others keep their setting.
      if (isPort && !bitName.empty() && bitName != "-" && port >= 0 && port < kPortLimit) {
        device_.PortPinCount[static_cast<std::size_t>(port)] += 1;
        if (presets_.pinDirection) {
          int16_t& direction = (*presets_.pinDirection)[static_cast<std::size_t>(port)][static_cast<std::size_t>(b)];
          if (cell.BitAccess == kBitReadOnly) direction = 1;
          if (cell.BitAccess == kBitWriteOnly) direction = 0;
        }
      }
    }
    return Outcome::Continue;
  }

  // Occupied address: only bit names not yet known anywhere are added.
  for (int i = 3; i <= u - 1; ++i) {
    const int b = i - 3;
    const std::string bitName = RenameBit(f[static_cast<std::size_t>(i)]);
    int slot = 0;
    // Finds the first slot that is empty or holds "-". If all are taken, the name is dropped
    // without a skip note.
    while (slot < kPinSlotLimit) {
      const std::string& held_slot = device_.PinFunctionTable.Get(bank, offset, b, slot);
      if (held_slot.empty() || held_slot == "-") break;
      ++slot;
    }
    if (slot >= kPinSlotLimit) continue;
    if (BitFound(bitName)) continue;
    device_.PinFunctionTable.Set(bank, offset, b, slot, bitName);
    device_.PinFunctionNameList += bitName + "\n";
    AddSymbol(bank, offset, bitName);
  }
  return Outcome::Continue;
}

// Opens a new word and restarts the field and setting counters, so the Field and Setting records
// that follow belong to it.
Outcome DeviceLoader::CfgBits(const Fields& f) {
  if (f.size() < 3) return Skip("too few fields");
  if (wordCount_ >= kConfigWordLimit) return Skip("more than 21 configuration words");
  fieldCount_ = 0;
  settingCount_ = 0;
  ConfigBitCell& cell = device_.ConfigBitTable(wordCount_, 0, 0);
  cell.WordName = f[1];
  cell.WordValue = f[2];
  ++wordCount_;
  return Outcome::Continue;
}

Outcome DeviceLoader::Field(const Fields& f) {
  if (f.size() < 3) return Skip("too few fields");
  // Without this check the word index below would be -1. Setting guards its word and field the
  // same way.
  if (wordCount_ == 0) return Skip("field before its configuration word");
  if (fieldCount_ >= kConfigFieldLimit) return Skip("more than 17 fields in one word");
  settingCount_ = 0;
  ConfigBitCell& cell = device_.ConfigBitTable(wordCount_ - 1, fieldCount_, 0);
  cell.FieldName = f[1];
  cell.FieldText = f[2];
  ++fieldCount_;
  return Outcome::Continue;
}

Outcome DeviceLoader::Setting(const Fields& f) {
  if (f.size() < 3) return Skip("too few fields");
  if (wordCount_ == 0 || fieldCount_ == 0) return Skip("setting before its field");
  if (settingCount_ >= kConfigSettingLimit) return Skip("more than 17 settings in one field");
  ConfigBitCell& cell = device_.ConfigBitTable(wordCount_ - 1, fieldCount_ - 1, settingCount_);
  cell.SettingText = f[2];
  cell.SettingName = f[1];
  ++settingCount_;
  return Outcome::Continue;
}

// Gives the pin whose bit is named in the third field another function name, taken from the
// second. Nothing happens if the pin is unknown, the same register already has that name, or the
// pin's slots are full.
Outcome DeviceLoader::PinFunc(const Fields& f) {
  if (f.size() < 3) return Skip("too few fields");
  if (!BitFound(f[2])) return Outcome::Continue;
  const FoundRegister& found = device_.FoundRegister;
  // Copied, not referenced, because the next lookup can move FoundRegister, to which found refers.
  const std::string r0 = device_.RegisterMap(found.Bank, found.Address, 0).RegisterName;
  const bool known = BitFound(f[1]);
  const std::string r1 = device_.RegisterMap(found.Bank, found.Address, 0).RegisterName;
  if (r1 == r0 && known) return Outcome::Continue;

  // Looks the pin up again, since the lookup of the function name may have left FoundRegister at
  // another bit.
  BitFound(f[2]);
  int slot = 0;
  while (slot < kPinSlotLimit) {
    const std::string& held = device_.PinFunctionTable.Get(found.Bank, found.Address, found.Bit, slot);
    if (held.empty() || held == "-") break;
    ++slot;
  }
  if (slot >= kPinSlotLimit) return Outcome::Continue;
  device_.PinFunctionNameList += f[1] + "\n";
  device_.PinFunctionTable.Set(found.Bank, found.Address, found.Bit, slot, f[1]);
  AddSymbol(found.Bank, found.Address, f[1]);
  return Outcome::Continue;
}

// Ends the block in every case. An unreadable value is noted as skipped and counts as
// incompatible.
Outcome DeviceLoader::Compatibility(const Fields& f) {
  std::optional<bool> compatible = f.size() >= 2 ? ParseTruth(f[1]) : std::nullopt;
  if (!compatible) Skip("compatibility is no truth value");
  device_.DeviceCompatible = compatible.value_or(false);
  return Outcome::EndBlock;
}

// Derives what needs the whole block. The order matters: cell kinds are settled before the free
// RAM ranges are computed, and later steps use results of earlier ones.
void DeviceLoader::FinishBlock() {
  // Turns the number of pins into the last pin's index: 8 pins give 7, and a port without pins
  // gives -1.
  for (int16_t& count : device_.PortPinCount) count -= 1;

  device_.BankSelectInstructions = SelectInstructionsFor(device_.BankCount);
  // Whole pages of 2048 words: 8192 words are 4 pages and give 3 instructions, while fewer than
  // 2048 words give none.
  device_.PageSelectInstructions = SelectInstructionsFor(device_.ProgramMemoryWords / 2048);
  if (IsQor18Device(name_)) {
    device_.PageSelectInstructions = 0;
    device_.BankSelectInstructions = 1;
  }

  RegisterMap& map = device_.RegisterMap;
  const int lastBank = std::min<int>(device_.BankCount, kBankLimit - 1);
  const int lastOffset = std::min<int>(device_.BankTopAddress, kOffsetLimit - 1);
  const std::string bits = ValueToBin16(device_.UnusedBankMask);
  for (int bank = 0; bank <= lastBank; ++bank) {
    // The text has 16 digits with bank 0 last. A mask of 4 has its 1 at position 14, and 16 - 14 =
    // 2, so bank 2 is unimplemented. Banks above 15 have no digit and are passed over.
    const long position = 16 - bank;
    if (position < 1 || vb::Mid(bits, position, 1) != "1") continue;
    for (int offset = 0; offset <= lastOffset; ++offset) map(bank, offset, 0).CellKind = kCellUnimplemented;
  }

  // With a split of 96, offsets 0 to 95 of bank 0 become access RAM unless already unimplemented.
  // In the last bank, offsets from 96 up become access RAM where a register is named and
  // implemented, else unimplemented. This relies on the mask having been applied above.
  if (device_.AccessBankSplit > 0) {
    for (int offset = 0; offset < std::min<int>(device_.AccessBankSplit, kOffsetLimit); ++offset) {
      RegisterMapCell& cell = map(0, offset, 0);
      if (cell.CellKind != kCellUnimplemented) cell.CellKind = kCellAccessRam;
    }
    if (device_.BankCount >= 0 && device_.BankCount < kBankLimit) {
      for (int offset = device_.AccessBankSplit; offset <= lastOffset; ++offset) {
        RegisterMapCell& cell = map(device_.BankCount, offset, 0);
        cell.CellKind = (cell.RegisterName.empty() || cell.CellKind == kCellUnimplemented) ? kCellUnimplemented
                                                                                           : kCellAccessRam;
      }
    }
  }

  if (device_.BankCount < 0 && services_.messageBox) {
    services_.messageBox->Show(LoadText(98), services_.programTitle, MessageIcon::None,
                               MessageButtons::Ok);
  }
  device_.WorkRegisterCounter = 4;
  // The observer is told before the free RAM totals and feature flags are set and before the USB
  // names are entered, so it must not depend on them.
  if (services_.observer) services_.observer->DeviceLoaded(device_);

  if (presets_.indOldOpt) {
    *presets_.indOldOpt = (BitFound("an8") || BitFound("ans8")) ? 15 : 7;
    // Tested last so that it wins over the 15 or 7 chosen above.
    if (BitFound("pcfg4")) *presets_.indOldOpt = 255;
  }

  ComputeFreeRamRanges(device_);
  ResolveMirrorRegisters(device_);
  // Copies the count as it stands after the two calls above, so it has to stay behind them.
  device_.DataMemoryTotal = device_.FreeCellCount;
  device_.PwmMaxResolution = 10;

  DeviceFeatureFlags& features = device_.Features;
  features.HasCcp1 = RegisterFound("ccp1con");
  features.HasAdc = RegisterFound("ADCON0");
  // Both registers must come from the same set; TXSTA with RCSTA1 does not count.
  features.HasUsart = (RegisterFound("TXSTA") && RegisterFound("RCSTA")) ||
                      (RegisterFound("TXSTA1") && RegisterFound("RCSTA1"));
  // A timer counts as present under any of three names, for timer 1 TMR1, TMR1L or TMR1H.
  auto timer = [&](int n) {
    const std::string base = "TMR" + std::to_string(n);
    return RegisterFound(base) || RegisterFound(base + "L") || RegisterFound(base + "H");
  };
  features.HasTimer0 = timer(0);
  features.HasTimer1 = timer(1);
  features.HasTimer2 = timer(2);
  features.HasTimer3 = timer(3);
  features.HasTimer4 = timer(4);

  if (RegisterFound("ucfg") && services_.defineUsbBufferSymbols) services_.defineUsbBufferSymbols(device_);
}

// Sums up all skips in one line and is called on every way out once the block has been read. Three
// skips give the first record with its reason, then "and 2 more".
void DeviceLoader::ReportSkips() {
  if (skipped_ == 0 || services_.diagnostics == nullptr) return;
  std::string line = name_ + ": device record skipped " + firstSkip_;
  if (skipped_ > 1) line += " and " + std::to_string(skipped_ - 1) + " more";
  services_.diagnostics->AddCompilerLine(line);
}

}  // namespace

// Steps at 1, 2, 4 and 9: a count of 3 gives 2, 8 gives 3 and 9 gives 4. Negative counts and
// counts above 16 give 0, just as zero does.
int16_t SelectInstructionsFor(int32_t count) {
  if (count == 0) return 0;
  if (count == 1) return 1;
  if (count >= 2 && count <= 3) return 2;
  if (count >= 4 && count <= 8) return 3;
  if (count >= 9 && count <= 16) return 4;
  return 0;
}

bool LoadDevice(const std::string& deviceName, DeviceRecords& device, DevicePresetTargets presets,
                const DeviceLoadServices& services) {
  // A fresh loader for each call, so counters and skip notes never carry over from an earlier
  // device.
  DeviceLoader loader(deviceName, device, presets, services);
  return loader.Run();
}

}  // namespace veldrano
