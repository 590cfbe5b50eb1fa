#pragma once
// Labels for run-until from text: the symbol table of an assembler listing
// ("name" then the value as hexadecimal digits) or "name EQU value" lines.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qorsim {

class Simulator;

// Reads "name value" and "name EQU value" lines. When the text holds a
// "SYMBOL TABLE" heading only the lines after it count. Values: plain digits
// are hexadecimal (the assembler's default radix and the listing's form);
// 0x.., ..h, H'..', D'..', .decimal and B'..' are accepted too. Lines of any
// other shape are skipped.
std::map<std::string, uint32_t> ParseSymbols(const std::string& text);

// Adds every symbol of `text` to the simulator's labels.
void LoadLabels(Simulator& sim, const std::string& text);

// The same from a file (a listing, say); throws SimError when it cannot be read.
void LoadLabelsFromFile(Simulator& sim, const std::filesystem::path& file);

// Labels of a listing's source lines: a name in column 1 after the address
// and the five-digit line number (local labels of generated programs too).
void LoadListingLineLabels(Simulator& sim, const std::filesystem::path& listing);

// Names compared without regard to case, as the generated programs use them.
struct CaseBlindLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using NameAddresses = std::map<std::string, uint32_t, CaseBlindLess>;

// Variable addresses from a generated program's CBLOCK blocks: each "name:.n"
// takes n bytes from its block's start address on.
NameAddresses CblockAddresses(const std::vector<std::string>& program);

// A variable's value, `bytes` bytes low byte first from `offset` bytes past
// its address; throws SimError when `addresses` holds no such name.
uint32_t VariableValue(const Simulator& sim, const NameAddresses& addresses, const std::string& name, int bytes = 1,
                       int offset = 0);

// A BIT variable's place, from the program's "#Define name holder,bit" line
// and the holder's CBLOCK address; nullopt when the program defines no such bit.
struct BitPlace {
  uint32_t address = 0;
  int bit = 0;
};
std::optional<BitPlace> DefinedBit(const std::vector<std::string>& program, const std::string& name);

}  // namespace qorsim
