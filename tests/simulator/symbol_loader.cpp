#include "symbol_loader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

#include "common/profile_file.h"
#include "sim_error.h"
#include "simulator.h"

namespace qorsim {

namespace {

std::optional<uint32_t> Digits(const std::string& s, int radix) {
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    if (d >= radix) return std::nullopt;
    v = v * radix + d;
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

std::optional<uint32_t> Number(const std::string& s) {
  if (s.size() > 3 && s[1] == '\'' && s.back() == '\'') {
    std::string body = s.substr(2, s.size() - 3);
    switch (std::toupper(static_cast<unsigned char>(s[0]))) {
      case 'H': return Digits(body, 16);
      case 'D': return Digits(body, 10);
      case 'B': return Digits(body, 2);
      case 'O': return Digits(body, 8);
      default: return std::nullopt;
    }
  }
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return Digits(s.substr(2), 16);
  if (s.size() > 1 && s[0] == '.') return Digits(s.substr(1), 10);
  if (s.size() > 1 && (s.back() == 'h' || s.back() == 'H')) return Digits(s.substr(0, s.size() - 1), 16);
  return Digits(s, 16);
}

bool IsName(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '?' && c != '.') return false;
  return true;
}

}  // namespace

std::map<std::string, uint32_t> ParseSymbols(const std::string& text) {
  std::vector<std::string> lines = common::SplitLines(text);
  std::size_t start = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("SYMBOL TABLE") != std::string::npos) start = i + 1;
  std::map<std::string, uint32_t> symbols;
  for (std::size_t i = start; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    std::optional<uint32_t> value;
    if (tokens.size() == 2) value = Number(tokens[1]);
    else if (tokens.size() == 3) {
      std::string op = tokens[1];
      for (char& c : op) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (op == "EQU") value = Number(tokens[2]);
    }
    if (value && IsName(tokens[0])) symbols[tokens[0]] = *value;
  }
  return symbols;
}

void LoadLabels(Simulator& sim, const std::string& text) {
  for (const auto& [name, value] : ParseSymbols(text)) sim.SetLabel(name, value);
}

void LoadLabelsFromFile(Simulator& sim, const std::filesystem::path& file) {
  auto text = common::ReadFileBytes(file);
  if (!text) throw SimError("cannot read " + file.string());
  LoadLabels(sim, *text);
}

void LoadListingLineLabels(Simulator& sim, const std::filesystem::path& listing) {
  std::ifstream in(listing, std::ios::binary);
  static const std::regex kLine(R"(^([0-9A-F]+) .*? (\d{5}) ([A-Za-z_][A-Za-z0-9_]*):?\s*$)");
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_match(line, m, kLine)) sim.SetLabel(m[3], static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)));
  }
}

bool CaseBlindLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

NameAddresses CblockAddresses(const std::vector<std::string>& program) {
  NameAddresses addresses;
  static const std::regex kStart(R"(^\s*CBLOCK\s+0[Xx]([0-9A-Fa-f]+)\s*$)");
  static const std::regex kEntry(R"(^([A-Za-z_][A-Za-z0-9_]*):\.(\d+).*$)");
  static const std::regex kEnd(R"(^\s*[Ee][Nn][Dd][Cc]\s*$)");
  bool inBlock = false;
  uint32_t next = 0;
  std::smatch m;
  for (const std::string& line : program) {
    if (std::regex_match(line, m, kStart)) {
      inBlock = true;
      next = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
    } else if (std::regex_match(line, kEnd)) {
      inBlock = false;
    } else if (inBlock && std::regex_match(line, m, kEntry)) {
      addresses[m[1].str()] = next;
      next += static_cast<uint32_t>(std::stoul(m[2]));
    }
  }
  return addresses;
}

std::optional<BitPlace> DefinedBit(const std::vector<std::string>& program, const std::string& name) {
  for (const std::string& line : program) {
    std::istringstream in(line);
    std::string directive, bit, place;
    in >> directive >> bit >> place;
    if (directive != "#Define" || bit != name) continue;
    const std::size_t comma = place.find(',');
    const NameAddresses at = CblockAddresses(program);
    const auto holder = at.find(place.substr(0, comma));
    if (comma == std::string::npos || holder == at.end()) return std::nullopt;
    return BitPlace{holder->second, std::stoi(place.substr(comma + 1))};
  }
  return std::nullopt;
}

uint32_t VariableValue(const Simulator& sim, const NameAddresses& addresses, const std::string& name, int bytes,
                       int offset) {
  const auto it = addresses.find(name);
  if (it == addresses.end()) throw SimError("no address for " + name);
  const uint32_t address = it->second + static_cast<uint32_t>(offset);
  uint32_t value = 0;
  for (int k = bytes - 1; k >= 0; --k) value = value << 8 | sim.Read(address + static_cast<uint32_t>(k));
  return value;
}

}  // namespace qorsim
