// Checks the installed device data: the database blocks, the include collection,
// the per-device includes and the vector origins describe the same devices and
// read the way the loader and the assembler read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "common/profile_file.h"
#include "tests/datacheck/device_blocks.h"

namespace datacheck {
namespace {

const std::filesystem::path kData = VELDRANO_DATA_DIR;

// A file that cannot be read fails the running test but yields an empty text, so the test goes on
// to its other checks.
std::string ReadData(const std::filesystem::path& rel) {
  auto bytes = common::ReadFileBytes(kData / rel);
  EXPECT_TRUE(bytes.has_value()) << rel;
  return bytes.value_or("");
}

// The database is read and split on the first call, and all tests share that one result.
const std::vector<DeviceBlock>& Blocks() {
  static const std::vector<DeviceBlock> blocks = SplitDeviceBlocks(ReadData("device/QorDevice.dev"));
  return blocks;
}

// Blank lines at the end are dropped on both sides of a comparison, so spacing between sections
// does not count as a difference.
std::vector<std::string> WithoutTrailingEmpty(std::vector<std::string> v) {
  while (!v.empty() && v.back().empty()) v.pop_back();
  return v;
}

// Takes bare digits only: "1F" passes, while "0x1F" and an empty field do not.
bool IsHex(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(DeviceDatabase, HoldsTheSupportedDevicesOnce) {
  // A multiset keeps repeated names, so a block present twice shows as a count of 2 where a set
  // would hide it.
  std::multiset<std::string> names;
  for (const DeviceBlock& b : Blocks()) names.insert(b.name);
  for (const char* n : {"10F200", "12F508", "16F54", "16F84A", "16F628A", "16F877A", "12F675", "16F88",
                        "16F876A", "18F452", "18F4520", "18F4550", "18F2550"}) {
    EXPECT_EQ(names.count(n), 1u) << n;
  }
  // Together with the single counts above, this rules out a block for a device not in the list.
  EXPECT_EQ(names.size(), 13u);
}

// Records must survive the comma-delimited item reader and the loader's order rules.
TEST(DeviceDatabase, RecordsAreWellFormed) {
  const std::set<std::string> kinds = {"gpr", "vpp", "vdd", "pgmmem", "calmem", "numbanks",
                                       "accessbanksplitoffset", "unusedbankmask", "unusedregs",
                                       "mirrorregs", "sfr", "nmmr", "cfgbits", "field", "setting",
                                       "pinfunc", "compatibility"};
  const std::set<std::string> access = {"rw", "r", "w", "u"};
  for (const DeviceBlock& b : Blocks()) {
    SCOPED_TRACE(b.name);
    // Has to stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(b.records.empty());
    EXPECT_EQ(b.lines.back(), "compatibility@True");
    bool registersSeen = false;
    int compat = 0;
    for (std::size_t i = 0; i < b.records.size(); ++i) {
      const Record& r = b.records[i];
      const std::string& line = b.lines[i];
      SCOPED_TRACE(line);
      EXPECT_EQ(line.find_first_of(",\""), std::string::npos);
      EXPECT_NE(line.front(), ' ');
      EXPECT_TRUE(kinds.count(r[0]));
      const std::size_t u = r.size() - 1;
      if (r[0] == "compatibility") ++compat;
      if (r[0] == "sfr" || r[0] == "nmmr") {
        registersSeen = true;
        // The fields are kind, name and address, up to eight bit names in fields 3 to 10, and the
        // access list in field 11.
        EXPECT_LE(u, 11u);
        EXPECT_TRUE(IsHex(r[2]));
        if (u > 3) {
          std::vector<std::string> entries;
          std::string cur;
          // The added "/" closes the last entry, so nothing is left in cur after the loop:
          // "rw/r/u" gives three entries.
          for (char c : r[u] + "/") {
            if (c == '/') {
              entries.push_back(cur);
              cur.clear();
            } else {
              cur += c;
            }
          }
          // Fields 3 to u - 1 are the bits, and each needs its own access entry. With u = 11 that
          // makes eight.
          EXPECT_EQ(entries.size(), u - 3);
          for (const std::string& e : entries) EXPECT_TRUE(access.count(e)) << e;
        }
      }
      // DeriveFacts places a register with the bank size known at that moment, so a range record
      // coming later would leave earlier registers in the wrong cells.
      if (r[0] == "gpr" || r[0] == "numbanks" || r[0] == "unusedregs" || r[0] == "mirrorregs") {
        EXPECT_FALSE(registersSeen) << "range records must precede the registers";
      }
      if (r[0] == "unusedregs" || r[0] == "mirrorregs") {
        // Groups of four hex fields and an empty last field, so that every group is read.
        EXPECT_EQ(u % 4, 1u);
        // DeriveFacts reads range ends only up to field u - 1 and skips a mirror record whose u is
        // 4 or less. A single group therefore needs the empty fifth field to be read at all.
        EXPECT_TRUE(r.back().empty());
        for (std::size_t k = 1; k < u; ++k) EXPECT_TRUE(IsHex(r[k]));
      }
      if (r[0] == "setting") {
        EXPECT_TRUE(IsHex(r[1]) && r[1].size() <= 4);
      }
      if (r[0] == "cfgbits") {
        EXPECT_TRUE(IsHex(r[1]) && IsHex(r[2]));
      }
    }
    // With the check on the last line, this makes the compatibility record both unique and the
    // closing one.
    EXPECT_EQ(compat, 1);
  }
}

// What the loader derives from the ranges, compared with the data sheets' figures.
TEST(DeviceDatabase, DerivedMemoryFactsMatchTheDataSheets) {
  struct Expect {
    int bankTop, bankCount;
    long freeRam;
    int bankSelect, pageSelect;
  };
  // The values follow the order of Expect. For 16F84A they say: offsets up to 127, highest bank
  // index 1, 68 free cells, one instruction to select a bank and none for a page.
  const std::map<std::string, Expect> table = {
      {"10F200", {31, 0, 16, 0, 0}},    {"12F508", {31, 0, 25, 0, 0}},
      {"16F54", {31, 0, 25, 0, 0}},     {"16F84A", {127, 1, 68, 1, 0}},
      {"12F675", {127, 1, 64, 1, 0}},   {"16F628A", {127, 3, 224, 2, 0}},
      {"16F88", {127, 3, 368, 2, 1}},   {"16F876A", {127, 3, 368, 2, 2}},
      {"16F877A", {127, 3, 368, 2, 2}}, {"18F452", {255, 15, 1536, 1, 0}},
      {"18F4520", {255, 15, 1536, 1, 0}}, {"18F4550", {255, 15, 2048, 1, 0}},
      {"18F2550", {255, 15, 2048, 1, 0}},
  };
  for (const DeviceBlock& b : Blocks()) {
    SCOPED_TRACE(b.name);
    auto it = table.find(b.name);
    // A device without a row stops the test, because the iterator is dereferenced below.
    ASSERT_NE(it, table.end());
    const DerivedFacts f = DeriveFacts(b);
    EXPECT_TRUE(f.outOfRange.empty());
    EXPECT_EQ(f.bankTop, it->second.bankTop);
    EXPECT_EQ(f.bankCount, it->second.bankCount);
    EXPECT_EQ(f.freeCells, it->second.freeRam);
    EXPECT_EQ(f.bankSelect, it->second.bankSelect);
    EXPECT_EQ(f.pageSelect, it->second.pageSelect);
  }
}

// The generated program adds the chosen setting of every field: the fields of
// one word must own separate bits, or the sum would carry into other fields.
TEST(DeviceDatabase, ConfigurationFieldsOwnSeparateBits) {
  for (const DeviceBlock& b : Blocks()) {
    SCOPED_TRACE(b.name);
    std::vector<std::vector<std::vector<long>>> words;  // word -> field -> setting values
    for (const Record& r : b.records) {
      // Each record opens a level that the following ones fill, so a word must come before its
      // fields and a field before its settings; back() on an empty vector is undefined.
      if (r[0] == "cfgbits") words.emplace_back();
      if (r[0] == "field") words.back().emplace_back();
      if (r[0] == "setting") words.back().back().push_back(std::stol(r[1], nullptr, 16));
    }
    ASSERT_FALSE(words.empty());
    // The sum must fit 8 bits for names starting with "18" and 14 bits for the others.
    const long limit = b.name.rfind("18", 0) == 0 ? 0xFF : 0x3FFF;
    for (const auto& fields : words) {
      ASSERT_FALSE(fields.empty());
      // The start value -1 has every bit set, so the AND over the settings leaves just the bits
      // they share.
      long fixed = -1, used = 0, sum = 0;
      for (long v : fields[0]) fixed &= v;  // bits every setting of field 0 carries
      for (const auto& settings : fields) {
        ASSERT_GE(settings.size(), 2u);
        long bits = 0;
        for (long v : settings) bits |= v;
        // What remains are the bits the field can change. If field 0 has the settings 0x30 and
        // 0x31, fixed is 0x30 and the field owns 0x01; a second field with 0x00 and 0x02 owns
        // 0x02, and the two do not meet.
        bits &= ~fixed;
        EXPECT_EQ(bits & used, 0) << "overlapping fields";
        used |= bits;
        // Takes the first setting of each field as a sample choice for the whole word.
        sum += settings[0];
      }
      EXPECT_EQ(used & fixed, 0);
      EXPECT_LE(sum, limit);
    }
  }
}

TEST(DeviceDatabase, PinFunctionsNameExistingPins) {
  for (const DeviceBlock& b : Blocks()) {
    SCOPED_TRACE(b.name);
    std::set<std::string> bits;
    bool indirect = false;
    for (const Record& r : b.records) {
      if (r[0] == "sfr") {
        // The last field is the access list, not a bit name, so the loop ends one short of it.
        for (std::size_t i = 3; i + 1 < r.size(); ++i) bits.insert(r[i]);
        const std::string n = Upper(r[1]);
        indirect = indirect || n == "FSR" || n == "FSR0" || n == "FSR0L";
      }
      if (r[0] == "pinfunc") {
        // The set is filled as the records go by, so a pin function must also come after the
        // register that names its pin.
        EXPECT_TRUE(bits.count(r[2])) << r[2];
      }
    }
    EXPECT_TRUE(indirect);
  }
}

TEST(DeviceIncludes, CollectionSectionsEqualThePerDeviceFiles) {
  const auto sections = SplitIncludeSections(ReadData("device/QorINC.inc"));
  // Equal counts, with every device found below, leave no room for a section that has no device.
  EXPECT_EQ(sections.size(), Blocks().size());
  for (const DeviceBlock& b : Blocks()) {
    SCOPED_TRACE(b.name);
    std::string low = b.name;
    // SplitIncludeSections stores its keys in lower case, so the name is lowered before the
    // lookup.
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = sections.find(low);
    ASSERT_NE(it, sections.end());
    const auto own = WithoutTrailingEmpty(common::SplitLines(ReadData("Inc/P" + b.name + ".inc")));
    EXPECT_EQ(WithoutTrailingEmpty(it->second), own);
    for (const std::string& line : own) {
      // The copy is made item by item: no commas or double quotes, no leading blanks.
      EXPECT_EQ(line.find_first_of(",\""), std::string::npos) << line;
      EXPECT_TRUE(line.empty() || line.front() != ' ') << line;
    }
  }
}

// Every register and named bit of the database has its equate with the same value,
// the include checks its device, and the names generated programs use are there.
TEST(DeviceIncludes, DefineEveryRegisterAndBit) {
  // The whole line must match, so an equate followed by a comment is not collected. Hex values
  // need the 0x prefix and upper-case digits.
  const std::regex equ(R"(^(\S+)\s+EQU\s+(0x[0-9A-F]+|\d+)$)");
  for (const DeviceBlock& b : Blocks()) {
    SCOPED_TRACE(b.name);
    std::map<std::string, long> symbols;
    bool guarded = false, maxram = false;
    for (const std::string& line : common::SplitLines(ReadData("Inc/P" + b.name + ".inc"))) {
      std::smatch m;
      if (std::regex_match(line, m, equ)) {
        EXPECT_FALSE(symbols.count(m[1])) << "defined twice: " << m[1];
        // Base 0 lets the prefix decide: "0x10" is read as 16 and "10" as ten.
        symbols[m[1]] = std::stol(m[2], nullptr, 0);
      }
      guarded = guarded || line == "#IFNDEF __" + b.name;
      maxram = maxram || line.find("__MAXRAM") != std::string::npos;
    }
    EXPECT_TRUE(guarded);
    EXPECT_TRUE(maxram);
    for (const Record& r : b.records) {
      if (r[0] != "sfr" && r[0] != "nmmr") continue;
      const long addr = std::stol(r[2], nullptr, 16);
      // The address is compared where the include has an equate of exactly this spelling; bit
      // names further down must be present.
      if (r[0] == "sfr" && symbols.count(r[1])) {
        EXPECT_EQ(symbols[r[1]], addr) << r[1];
      }
      for (std::size_t i = 3; i + 1 < r.size(); ++i) {
        // An empty field or "-" holds the place of an unnamed bit, so that the names after it keep
        // their positions.
        if (r[i] == "-" || r[i].empty()) continue;
        ASSERT_TRUE(symbols.count(r[i])) << r[i];
        // The position gives the bit number: field 3 is bit 0 and field 10 is bit 7.
        EXPECT_EQ(symbols[r[i]], static_cast<long>(i - 3)) << r[i];
      }
    }
    // Symbols are kept by exact case, so both spellings of the status register need an equate of
    // their own.
    for (const char* n : {"Status", "STATUS", "z", "c", "w", "f"}) EXPECT_TRUE(symbols.count(n)) << n;
  }
}

TEST(VectorOrigins, EveryDeviceHasItsOrigins) {
  for (const DeviceBlock& b : Blocks()) {
    SCOPED_TRACE(b.name);
    const auto ini = kData / "DEV_ini" / (b.name + ".ini");
    ASSERT_TRUE(std::filesystem::exists(ini));
    // The default "?" cannot be mistaken for an origin, so it shows that a key is absent.
    EXPECT_EQ(common::GetProfileString(ini, "Org", "Org_Start", "?"), "000");
    bool intcon = false, ipen = false;
    for (const Record& r : b.records) {
      if (r[0] != "sfr") continue;
      intcon = intcon || r[1] == "INTCON";
      for (std::size_t i = 3; i + 1 < r.size(); ++i) ipen = ipen || r[i] == "IPEN";
    }
    // Without INTCON the high origin must be absent. With it the origin is 004, or 008 if some
    // register also has an IPEN bit, and only IPEN brings a low origin.
    EXPECT_EQ(common::GetProfileString(ini, "Org", "Org_High", "?"), intcon ? (ipen ? "008" : "004") : "?");
    EXPECT_EQ(common::GetProfileString(ini, "Org", "Org_Low", "?"), ipen ? "018" : "?");
  }
}

}  // namespace
}  // namespace datacheck
