#include "veldrano/compiler/compile/interrupt_service.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"

namespace veldrano::compiler {
namespace {

// From the interrupt's arrival to the vector's first instruction, at most.
constexpr int kHardwareEntryCycles = 4;

constexpr std::array kSkips = {"BTFSC", "BTFSS", "DECFSZ", "INCFSZ", "DCFSNZ", "INFSNZ", "CPFSEQ", "CPFSGT", "CPFSLT",
                               "TSTFSZ"};
constexpr std::array kBranches = {"BC", "BNC", "BZ", "BNZ", "BN", "BNN", "BOV", "BNOV"};
constexpr std::array kEnds = {"RETURN", "RETFIE", "RETLW"};
constexpr std::array kDirectives = {"ORG", "END", "EQU", "CBLOCK", "ENDC", "LIST", "RADIX", "ERRORLEVEL"};

template <std::size_t N>
bool In(const std::array<const char*, N>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

class Walk {
 public:
  Walk(const std::vector<std::string>& lines, const std::function<int(std::string_view)>& cycles)
      : lines_(lines), cycles_(cycles) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != ';' && line[0] != '#')
        labels_.emplace(vb::UCase(FirstAsmToken(line)), i);
    }
  }

  // The longest run from line `at` to the first return or retfie.
  int From(std::size_t at) {
    if (at >= lines_.size()) return 0;
    if (const auto known = longest_.find(at); known != longest_.end()) return known->second.value_or(0);
    longest_[at] = std::nullopt;  // a call back into a run being measured counts nothing
    const int cycles = Measure(at);
    longest_[at] = cycles;
    return cycles;
  }

  std::set<std::size_t> reached;

 private:
  std::optional<std::size_t> Label(const std::string& operand) const {
    const auto it = labels_.find(vb::UCase(vb::Trim(operand)));
    if (it == labels_.end()) return std::nullopt;
    return it->second;
  }

  // A jump's target, or the line after it for a jump back or one not found.
  std::size_t Target(std::size_t at, const std::string& operand) const {
    const std::optional<std::size_t> to = Label(operand);
    return to && *to > at ? *to : at + 1;
  }

  // The next instruction below `at`.
  std::size_t NextInstruction(std::size_t at) const {
    std::size_t next = at + 1;
    while (next < lines_.size() && (lines_[next].empty() || (lines_[next][0] != ' ' && lines_[next][0] != '\t') ||
                                    vb::Trim(lines_[next]).starts_with(";")))
      ++next;
    return next;
  }

  // Plain instructions are summed in a loop; a jump, call, skip or branch
  // measures the ways on from it.
  int Measure(std::size_t at) {
    int sum = 0;
    for (; at < lines_.size(); ++at) {
      reached.insert(at);
      const std::string& line = lines_[at];
      const std::string body = vb::Trim(line);
      if (line.empty() || (line[0] != ' ' && line[0] != '\t') || body.empty() || body[0] == ';') continue;
      const std::string mnemonic = vb::UCase(FirstAsmToken(body));
      if (In(kDirectives, mnemonic)) continue;
      std::string operand = vb::Trim(body.substr(std::min(body.size(), mnemonic.size())));
      if (const std::size_t cut = operand.find_first_of(",;"); cut != std::string::npos) operand.resize(cut);
      const int own = cycles_(vb::LCase(mnemonic));
      sum += own;
      if (In(kEnds, mnemonic)) return sum;
      if (mnemonic == "GOTO" || mnemonic == "BRA") return sum + From(Target(at, operand));
      if (mnemonic == "CALL" || mnemonic == "RCALL") {
        const std::optional<std::size_t> to = Label(operand);
        return sum + (to ? From(*to) : 0) + From(at + 1);
      }
      if (In(kSkips, mnemonic)) return sum + std::max(From(at + 1), 1 + From(NextInstruction(NextInstruction(at))));
      if (In(kBranches, mnemonic)) return sum + std::max(From(at + 1), 1 + From(Target(at, operand)));
    }
    return sum;
  }

  const std::vector<std::string>& lines_;
  const std::function<int(std::string_view)>& cycles_;
  std::map<std::string, std::size_t> labels_;
  std::map<std::size_t, std::optional<int>> longest_;
};

}  // namespace

InterruptService LongestInterruptService(const std::vector<std::string>& lines, std::string_view marker,
                                         const std::function<int(std::string_view)>& cycles) {
  InterruptService service;
  const auto start = std::find(lines.begin(), lines.end(), marker);
  if (start == lines.end()) return service;
  Walk walk(lines, cycles);
  service.cycles = kHardwareEntryCycles + walk.From(static_cast<std::size_t>(start - lines.begin()) + 1);
  service.reached = std::move(walk.reached);
  return service;
}

}  // namespace veldrano::compiler
