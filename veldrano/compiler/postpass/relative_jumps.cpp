// First post-pass: "GOTO $+n" / "GOTO $-n" (and the "£" forms) become jumps
// to inserted labels, so later insertions cannot break them.
#include <array>
#include <string_view>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/postpass/post_passes.h"
#include "veldrano/project/device/device_family.h"

namespace veldrano::compiler {
namespace {

constexpr std::size_t kLastScannedColumn = 99;
constexpr char kPound = '\xA3';  // "£" in Windows-1252

// First words that count as one instruction between a jump and its target.
constexpr std::array<std::string_view, 61> kInstructionWords = {
    "ADDWFC", "CPFSEQ", "CPFSGT", "CPFSLT", "DCFSNZ", "INFSNZ", "MULWF",  "NEGF",   "RLCF",   "RLNCF",
    "RRCF",   "RRNCF",  "SETF",   "SUBFWB", "SUBWFB", "TSTFSZ", "BTG",    "BC",     "MOVFF",  "LFSR",
    "ADDWF",  "ANDWF",  "CLRF",   "CLRW",   "COMF",   "DECF",   "DECFSZ", "INCF",   "INCFSZ", "IORWF",
    "MOVF",   "MOVWF",  "NOP",    "RLF",    "RRF",    "SUBWF",  "SWAPF",  "XORWF",  "BCF",    "BSF",
    "BTFSC",  "BTFSS",  "ADDLW",  "ANDLW",  "CALL",   "CLRWDT", "GOTO",   "IORLW",  "MOVLW",  "RETFIE",
    "RETLW",  "RETURN", "SLEEP",  "SUBLW",  "XORLW",  "OPTION", "TRIS",   "SKPZ",   "SKPNZ",  "SKPC",
    "SKPNC"};

bool IsInstructionLine(std::string_view line) {
  const std::string first = FirstWordUpper(line);
  for (std::string_view w : kInstructionWords) {
    if (first == w) return true;
  }
  return false;
}

// Value of a word's leading decimal digits; 0 when it has none.
long LeadingNumber(std::string_view word) {
  long value = 0;
  for (char ch : word) {
    if (ch < '0' || ch > '9') break;
    if (value < 100000000) value = value * 10 + (ch - '0');
  }
  return value;
}

struct RelativeJump {
  char form = '$';  // '$' or the pound sign
  char sign = '+';
  long distance = 0;
};

bool ReadRelativeJump(std::string_view line, RelativeJump& jump) {
  if (line.find('$') == std::string_view::npos && line.find(kPound) == std::string_view::npos) return false;
  WordSpan w = NextWord(line, 0, kLastScannedColumn);
  if (w.length == 0 || vb::UCase(line.substr(w.start, w.length)) != "GOTO") return false;
  w = NextWord(line, w.start + w.length);
  if (w.length < 2) return false;
  const std::string_view operand = line.substr(w.start, w.length);
  if ((operand[0] != '$' && operand[0] != kPound) || (operand[1] != '+' && operand[1] != '-')) return false;
  jump.form = operand[0];
  jump.sign = operand[1];
  jump.distance = 0;
  for (w = NextWord(line, w.start + w.length, kLastScannedColumn); w.length > 0;
       w = NextWord(line, w.start + w.length, kLastScannedColumn)) {
    jump.distance = LeadingNumber(line.substr(w.start, w.length));
    if (jump.distance != 0) break;
  }
  return true;
}

// The n-th instruction line after (or before) the jump at L; lines that are
// no instructions are stepped over. Labels inserted by this pass are no
// instructions either, so the original lines give the same target.
std::size_t FindTarget(const ProgramLines& lines, std::size_t L, const RelativeJump& jump) {
  const long n = jump.distance;
  if (jump.sign == '+') {
    long j = static_cast<long>(L) + n;
    std::size_t k = L;
    for (;; ++k) {
      if (!IsInstructionLine(lines[k])) ++j;
      if (static_cast<long>(k) >= j || k + 1 >= lines.size()) return k;
    }
  }
  long j = static_cast<long>(L) - n;
  std::size_t k = L;
  for (;; --k) {
    if (!IsInstructionLine(lines[k])) --j;
    if (static_cast<long>(k) <= j || k == 0) return k;
  }
}

// The lines with their relative jumps resolved; the same lines when none is.
ProgramLines Resolved(Compiler& c, const ProgramLines& lines) {
  const bool qor18 = IsQor18Device(c.model.DeviceName);
  std::vector<std::vector<std::string>> labelsBefore(lines.size());
  std::vector<std::string> replaced(lines.size());
  std::vector<char> isReplaced(lines.size(), 0);
  bool changed = false;

  for (std::size_t L = 0; L < lines.size(); ++L) {
    RelativeJump jump;
    if (!ReadRelativeJump(lines[L], jump)) continue;
    if (jump.distance > 1) {
      const std::size_t target = FindTarget(lines, L, jump);
      const std::string prefix = jump.form == '$' ? "LABEL" : "LABEL_";
      const std::string label = prefix + std::to_string(c.records.LabelCounter);
      ++c.records.LabelCounter;
      labelsBefore[target].push_back(label);
      replaced[L] = "        GOTO    " + label;
      isReplaced[L] = 1;
      changed = true;
    } else if (jump.distance == 1 && qor18) {
      replaced[L] = std::string("        bra    $") + jump.sign + "2";
      isReplaced[L] = 1;
      changed = true;
    }
  }
  if (!changed) return lines;

  ProgramLines out;
  out.reserve(lines.size() + 64);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::string& label : labelsBefore[i]) out.push_back(std::move(label));
    out.push_back(isReplaced[i] ? replaced[i] : lines[i]);
  }
  return out;
}

}  // namespace

ProgramLines WithRelativeJumpsResolved(Compiler& c, const ProgramLines& stretch) {
  const int32_t labels = c.records.LabelCounter;
  ProgramLines out = Resolved(c, stretch);
  c.records.LabelCounter = labels;
  return out;
}

void ResolveRelativeJumps(Compiler& c) {
  RunGuardedPass(c, "Relative jumps", [&c] {
    const ProgramLines lines = TakeProgramLines(c);
    ProgramLines out = Resolved(c, lines);
    if (out != lines) StoreProgramLines(c, std::move(out));
  });
}

}  // namespace veldrano::compiler
