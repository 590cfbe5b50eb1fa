// Conditional assembly (IF, IFDEF, IFNDEF, ELSE, ENDIF) and WHILE loops:
// recording of a loop body and the closing ENDW.
#include "halvoren/run/assembler.h"
#include "halvoren/directives/gate.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

constexpr std::size_t kMaxWhileBody = 100;

// Whether the first word of a raw line is `word` or "." + `word`, ending where
// the statement splitter ends an opcode (ENDW;comment is ENDW).
bool FirstWordIs(std::string_view line, std::string_view upperWord) {
  std::size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  if (p < line.size() && line[p] == '.') ++p;
  std::string_view rest = line.substr(p);
  if (!StartsWithUpper(rest, upperWord)) return false;
  return rest.size() == upperWord.size() || !IsIdentChar(static_cast<unsigned char>(rest[upperWord.size()]));
}

}  // namespace

// An IF past the deepest level is refused with Error[142] (an IF inside a
// refused one adds none) and still opens a level, skipped as a whole, so
// that its ELSE and ENDIF close it and nothing else.
bool Assembler::RefusedTooDeep() {
  if (state.IfDepth < kMaxIfDepth) return false;
  if (state.IfDepth == kMaxIfDepth) diag.Report(142);
  ++state.IfDepth;
  state.LevelKinds.push_back(LevelKind::If);
  return true;
}

void Assembler::OpenIfLevel(bool active) {
  ++state.IfDepth;
  state.LevelKinds.push_back(LevelKind::If);
  state.ElseAllowed[state.IfDepth] = true;
  state.IfActive[state.IfDepth] = active;
  state.IfRefused[state.IfDepth] = false;
}

void Assembler::KeepBlockOfRefusedLine(std::string_view statement) {
  // The directive is the first word, or the second after a label.
  std::string_view rest = statement;
  std::string_view words[2];
  for (std::string_view& word : words) {
    std::size_t p = 0;
    while (p < rest.size() && (rest[p] == ' ' || rest[p] == '\t')) ++p;
    std::size_t e = p;
    while (e < rest.size() && rest[e] != ' ' && rest[e] != '\t' && rest[e] != ';') ++e;
    word = rest.substr(p, e - p);
    rest = rest.substr(e);
  }
  for (std::string_view word : words) {
    if (!word.empty() && (word[0] == '#' || word[0] == '.')) word.remove_prefix(1);
    if (SameUpper(word, "IF") || SameUpper(word, "IFDEF") || SameUpper(word, "IFNDEF")) {
      if (RefusedTooDeep()) return;
      OpenIfLevel(false);
      state.ElseAllowed[state.IfDepth] = false;
      state.IfRefused[state.IfDepth] = true;
      return;
    }
    if (SameUpper(word, "WHILE")) {
      if (GateOpen(state)) DirectiveWhile("0");
      return;
    }
  }
}

void Assembler::DirectiveIf(const std::string& operand) {
  if (RefusedTooDeep()) return;
  const std::int32_t value = GateOpen(state) ? Evaluate(operand) : 0;
  OpenIfLevel(value != 0);
}

void Assembler::DirectiveIfdef(const std::string& operand, bool negate) {
  const std::string name(TrimBlanks(operand));
  if (!symbols.IsLegalSymbolName(name, false)) {
    diag.Report(121, name);
    return;
  }
  if (RefusedTooDeep()) return;
  bool condition = false;
  if (GateOpen(state)) condition = symbols.SymbolDefined(name) != negate;
  OpenIfLevel(condition);
}

void Assembler::DirectiveElse(const std::string& operand) {
  if (!operand.empty()) diag.Report(127, operand);
  const int d = state.IfDepth;
  if (d > kMaxIfDepth || (d > 0 && state.IfRefused[d])) return;
  if (d == 0 || !state.ElseAllowed[d]) {
    diag.Report(125);
    return;
  }
  state.ElseAllowed[d] = false;
  state.IfActive[d] = !state.IfActive[d];
}

void Assembler::DirectiveEndif(const std::string& operand) {
  if (!operand.empty()) diag.Report(127, operand);
  if (state.IfDepth == 0) {
    diag.Report(125, "ENDIF");
    return;
  }
  --state.IfDepth;
  auto& stack = state.LevelKinds;
  if (stack.empty() || stack.back() != LevelKind::If) {
    diag.Report(143, "ENDIF");
    reader.UnwindNesting(LevelKind::If);
  }
  // An IF opened outside an include file is closed from inside it too.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (*it == LevelKind::If) {
      stack.erase(std::next(it).base());
      break;
    }
}

void Assembler::DirectiveWhile(const std::string& operand) {
  if (state.WhileDepth >= kMaxWhileDepth) {
    diag.Report(141);
    return;
  }
  WhileLevel& w = state.WhileLevels[state.WhileDepth + 1];
  w = WhileLevel{};
  w.condition = operand.substr(0, LineLimit(state));
  w.whileLineNumber = state.ListingLineNumber;
  w.fileNumber = state.CurrentFileNumber;

  state.WhileRecording = true;
  int nesting = 1;
  bool tooLong = false, matched = false;
  std::string line;
  for (;;) {
    reader.ReadRawLine(line);
    if (state.FatalStop) {
      state.WhileRecording = false;
      return;
    }
    if (state.SourceEnded) break;
    if (!tooLong && FirstWordIs(line, "WHILE")) {
      ++nesting;
    } else if (FirstWordIs(line, "ENDW")) {
      --nesting;
    }
    if (nesting == 0) {
      matched = true;
      break;
    }
    if (tooLong) continue;
    if (w.body.size() >= kMaxWhileBody) {
      tooLong = true;
      diag.Report(139);
      w.condition = "0";
      continue;
    }
    w.body.push_back(reader.Recorded(line));
  }
  state.WhileRecording = false;
  if (!matched) {
    diag.Report(129, "ENDW");
    w = WhileLevel{};
    return;
  }
  w.endwLine = reader.Recorded(line);
  ++state.WhileDepth;
  state.LevelKinds.push_back(LevelKind::While);
  state.ListingLineNumber = w.whileLineNumber;
  state.CurrentFileNumber = w.fileNumber;
}

void Assembler::DirectiveEndw(const std::string& operand) {
  if (!operand.empty()) diag.Report(127, operand);
  if (state.WhileDepth == 0) {
    diag.Report(125, "ENDW");
    return;
  }
  CloseWhileLevel();
}

void Assembler::CloseWhileLevel() {
  WhileLevel& w = state.WhileLevels[state.WhileDepth];
  if (w.iterations == 0) {
    for (std::size_t i = 0; i < w.body.size(); ++i)
      streams.SkippedLine(w.body[i].text, w.whileLineNumber + 1 + static_cast<int>(i));
    state.ListingLineNumber = w.whileLineNumber + static_cast<int>(w.body.size()) + 1;
  }
  w = WhileLevel{};
  --state.WhileDepth;
  auto& stack = state.LevelKinds;
  if (stack.empty() || stack.back() != LevelKind::While) {
    diag.Report(143, "ENDW");
    reader.UnwindNesting(LevelKind::While);
  }
  if (!stack.empty() && stack.back() == LevelKind::While) stack.pop_back();
}

// The ENDW line of the innermost loop was handed out but did not reach its
// directive (an IF left open in the body closed the gate): close the loop
// here, so that it is never replayed again.
void Assembler::CloseUnrunWhileLevel() {
  if (state.WhileDepth == 0 || !state.WhileLevels[state.WhileDepth].endwDelivered) return;
  reader.UnwindNesting(LevelKind::While);
  CloseWhileLevel();
  diag.Report(143, "ENDW");
}

}  // namespace halvoren
