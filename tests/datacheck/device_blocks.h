#pragma once
// Reads the device database into blocks of "@"-separated records and works out
// what the loader derives from them (bank size, free data memory, select counts).
#include <map>
#include <string>
#include <vector>

namespace datacheck {

using Record = std::vector<std::string>;  // field 0 is the kind, in lower case

struct DeviceBlock {
  std::string name;
  std::vector<std::string> lines;  // the block's lines after the head, as read
  std::vector<Record> records;     // the same, split at "@"
};

// Splits the database text into blocks; every line that starts with
// "MicroProc@" opens a block.
std::vector<DeviceBlock> SplitDeviceBlocks(const std::string& text);

Record SplitRecord(const std::string& line);

// Facts the loader derives from one block.
struct DerivedFacts {
  int bankTop = 0;          // highest offset in a bank after the range records
  int bankCount = 0;        // highest bank index
  long freeCells = 0;       // unnamed cells of kind 0, 1 or 3
  int bankSelect = 0;       // instructions per bank selection
  int pageSelect = 0;       // instructions per page selection
  std::vector<std::string> outOfRange;  // register records outside bank 0..30 / offset 0..255
};

DerivedFacts DeriveFacts(const DeviceBlock& block);

// The sections of the include collection by device name (lower case).
std::map<std::string, std::vector<std::string>> SplitIncludeSections(const std::string& text);

}  // namespace datacheck
