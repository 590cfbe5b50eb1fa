#pragma once
// Labels for run-until from text: the symbol table of an assembler listing
// ("name" then the value as hexadecimal digits) or "name EQU value" lines.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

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

}  // namespace qorsim
