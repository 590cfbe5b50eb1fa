/*
 * Parses the device database into blocks and replays the loader's arithmetic on them, so that
 * tests can compare the results with known figures. SplitDeviceBlocks cuts the text at the head
 * records and SplitRecord cuts each line at "@". DeriveFacts then walks one block in record order,
 * filling a map of cells keyed by bank and offset, and finally counts the free ones. The order
 * matters, because range records settle the bank size by which later registers are placed.
 * SplitIncludeSections groups the include collection by device in the same spirit.
 */
#include "tests/datacheck/device_blocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "common/profile_file.h"

namespace datacheck {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

long Hex(const std::string& s) { return std::stol(s, nullptr, 16); }

// Rounds halves to the even neighbour, as the loader does.
long RoundHalfEven(double x) { return std::lrint(x); }

// DeriveFacts passes the highest bank index or the number of whole 2048-word pages. An n of 3
// gives 2 and an n of 4 gives 3; anything above 16 falls back to 0.
int SelectInstructions(long n) {
  if (n == 0) return 0;
  if (n == 1) return 1;
  if (n <= 3) return 2;
  if (n <= 8) return 3;
  if (n <= 16) return 4;
  return 0;
}

// Kinds as DeriveFacts sets them: 0 untouched, 1 source of a mirror record's first group, 2
// unused, 3 inside the access split, 4 other mirrored cells.
struct Cell {
  int kind = 0;
  std::string name;
  long slot0 = 0;
  bool slotUsed = false;
};

}  // namespace

// Empty fields are kept, so "a@b@" gives three fields, the last one empty. Even an empty line
// gives one field, which is why callers may read r[0] unchecked.
Record SplitRecord(const std::string& line) {
  Record r;
  std::size_t start = 0;
  while (true) {
    std::size_t at = line.find('@', start);
    r.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  if (!r.empty()) r[0] = Lower(r[0]);
  return r;
}

std::vector<DeviceBlock> SplitDeviceBlocks(const std::string& text) {
  std::vector<DeviceBlock> blocks;
  for (const std::string& line : common::SplitLines(text)) {
    Record r = SplitRecord(line);
    if (r.size() >= 2 && r[0] == "microproc") {
      blocks.push_back(DeviceBlock{r[1], {}, {}});
    } else if (!blocks.empty() && !line.empty()) {
      // Lines and records grow together, so one index serves both. Lines ahead of the first head
      // are dropped.
      blocks.back().lines.push_back(line);
      blocks.back().records.push_back(std::move(r));
    }
  }
  return blocks;
}

DerivedFacts DeriveFacts(const DeviceBlock& block) {
  DerivedFacts f;
  long words = 0, mask = 0, split = 0;
  std::map<std::pair<int, int>, Cell> cells;
  for (const Record& r : block.records) {
    const std::string& k = r[0];
    const int u = static_cast<int>(r.size()) - 1;
    if (k == "gpr") f.bankTop = std::stoi(r[1]);
    if (k == "numbanks") f.bankCount = std::stoi(r[1]);
    if (k == "pgmmem") words = std::stol(r[2]);
    if (k == "unusedbankmask") mask = std::stol(r[1]);
    if (k == "accessbanksplitoffset") split = std::stol(r[1]);
    if (k == "unusedregs" || k == "mirrorregs") {
      for (int i = 2; i <= u - 1; i += 2) {
        // The even fields hold the range ends. With bankCount 3, an end of 1FF gives 511 / 4 =
        // 127.75, which rounds to 128 and is then settled as 127 below.
        double q = static_cast<double>(Hex(r[i])) / (f.bankCount + 1);
        if (q > f.bankTop) f.bankTop = static_cast<int>(RoundHalfEven(q));
        if (f.bankTop > 128) f.bankTop = 255;
      }
      if (f.bankTop == 0 || f.bankTop == 128) f.bankTop = 127;
      else if (f.bankTop >= 1 && f.bankTop <= 31) f.bankTop = 31;
      else if (f.bankTop >= 32 && f.bankTop <= 126) f.bankTop = 127;
      const bool mirror = k == "mirrorregs";
      if (mirror && u <= 4) continue;
      // Since j steps by two, m visits 1, 5, 9 and so on, four fields per group. With u = 9 the
      // count is 3.5, rounded to 4, so j = 1 and j = 3 reach both groups.
      long groups = std::max(1L, RoundHalfEven(u / 2.0 - 1));
      const int size = f.bankTop + 1;
      for (int j = 1; j <= groups; j += 2) {
        const int m = 2 * j - 1;
        long step = 0;
        for (long a = Hex(r[m]); a <= Hex(r[m + 1]); ++a, ++step) {
          Cell& c = cells[{static_cast<int>(a / size), static_cast<int>(a % size)}];
          if (!mirror) {
            c.kind = 2;
            continue;
          }
          const long partner = Hex(r[m + 2]) + step;
          if (!c.slotUsed) c.slot0 = partner;
          c.slotUsed = true;
          Cell& p = cells[{static_cast<int>(partner / size), static_cast<int>(a % size)}];
          if (!p.slotUsed) p.slot0 = a;
          p.slotUsed = true;
          p.kind = 4;
          // Source cells of the first group stay countable as free memory; their partners, and the
          // cells of later groups, do not.
          c.kind = m == 1 ? 1 : 4;
        }
      }
    }
    if (k == "sfr") {
      const long a = Hex(r[2]);
      const int size = f.bankTop + 1;
      const long bank = a / size, offset = a % size;
      if (bank > 30 || offset > 255) {
        f.outOfRange.push_back(r[1]);
        continue;
      }
      Cell& c = cells[{static_cast<int>(bank), static_cast<int>(offset)}];
      // The first register at an address gives the cell its name; later ones leave it alone.
      if (c.name.empty()) c.name = r[1];
    }
  }
  for (int bank = 0; bank <= f.bankCount && bank < 16; ++bank) {
    if ((mask >> bank) & 1) {
      for (int o = 0; o <= f.bankTop; ++o) cells[{bank, o}].kind = 2;
    }
  }
  if (split > 0) {
    for (int o = 0; o < split; ++o) {
      Cell& c = cells[{0, o}];
      if (c.kind != 2) c.kind = 3;
    }
    // From the split upwards, the last bank keeps only its named cells; the unnamed ones become
    // unused. This needs all the names, so it runs after the record loop.
    for (int o = static_cast<int>(split); o <= f.bankTop; ++o) {
      Cell& c = cells[{f.bankCount, o}];
      c.kind = (c.name.empty() || c.kind == 2) ? 2 : 3;
    }
  }
  for (int bank = 0; bank <= f.bankCount; ++bank) {
    for (int o = 0; o <= f.bankTop; ++o) {
      const Cell& c = cells[{bank, o}];
      if (c.name.empty() && (c.kind == 0 || c.kind == 1 || c.kind == 3)) ++f.freeCells;
    }
  }
  f.bankSelect = SelectInstructions(f.bankCount);
  f.pageSelect = SelectInstructions(words / 2048);
  // Names starting with "18" override both counts, whatever the banks and words gave.
  if (block.name.rfind("18", 0) == 0) {
    f.bankSelect = 1;
    f.pageSelect = 0;
  }
  return f;
}

std::map<std::string, std::vector<std::string>> SplitIncludeSections(const std::string& text) {
  std::map<std::string, std::vector<std::string>> sections;
  std::vector<std::string>* current = nullptr;
  for (const std::string& line : common::SplitLines(text)) {
    const std::string low = Lower(line);
    if (low.find("microproc@") != std::string::npos) {
      // The key is what follows the ten characters of "microproc@". A line with that text further
      // in closes the section, and lines are dropped until the next head. The pointer stays valid
      // because a map does not move its elements on insertion.
      current = low.rfind("microproc@", 0) == 0 ? &sections[low.substr(10)] : nullptr;
      continue;
    }
    if (current) current->push_back(line);
  }
  // The file's closing line break leaves no empty last line to compare.
  return sections;
}

}  // namespace datacheck
