#include "veldrano/compiler/checks/prepasses.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/checks/handler_routines.h"
#include "veldrano/compiler/checks/owners_check.h"
#include "veldrano/compiler/core/timer0_names.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/dim_statement.h"
#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

bool HasBit(Compiler& c, const char* name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindBitSymbol(lookup, name, "");
}

DeclarationScan ScanOfType(const std::string& upper) {
  if (upper == "LONG") return DeclarationScan::Long;
  if (upper == "WORD") return DeclarationScan::Word;
  return DeclarationScan::Other;
}

// A DIM line: its scan by token 3. A FUNCTION heading: the widest of the
// types it names, LONG, WORD, then BYTE or BIT, each looked for from the
// last token down; a heading that names none declares nothing.
SourceDeclaration DeclarationOf(const std::vector<std::string>& t) {
  SourceDeclaration d;
  const std::string t0 = vb::UCase(t[0]);
  if (t0 == "DIM") {
    d.kind = DeclarationKind::Dim;
    d.scan = ScanOfType(vb::UCase(t[3]));
    return d;
  }
  if (t0 != "FUNCTION") return d;
  d.kind = DeclarationKind::Function;
  const std::pair<DeclarationScan, std::vector<std::string>> wanted[] = {
      {DeclarationScan::Long, {"LONG"}}, {DeclarationScan::Word, {"WORD"}}, {DeclarationScan::Other, {"BYTE", "BIT"}}};
  for (const auto& [scan, words] : wanted) {
    for (int i = static_cast<int>(t.size()) - 1; i >= 0; --i) {
      const std::string word = vb::UCase(t[static_cast<std::size_t>(i)]);
      if (std::find(words.begin(), words.end(), word) == words.end()) continue;
      d.scan = scan;
      d.typeToken = i;
      return d;
    }
  }
  return d;
}

// The statement that a statement holds: the one after THEN of a one-line IF,
// the one ON TIMER ms runs; empty when none.
std::vector<std::string> InnerStatement(const std::vector<std::string>& t) {
  const std::string t0 = vb::UCase(t[0]);
  std::size_t from = 0;
  if (t0 == "IF") {
    for (std::size_t k = 4; k + 1 < t.size(); k += 4) {
      const std::string connector = vb::UCase(t[k]);
      if (connector == "THEN") from = k + 1;
      if (connector != "AND" && connector != "OR") break;
    }
  } else if (t0 == "ON" && t.size() > 3 && vb::UCase(t[1]) == "TIMER") {
    from = 3;
  }
  if (from == 0 || t[from].empty()) return {};
  std::vector<std::string> inner(t.begin() + static_cast<std::ptrdiff_t>(from), t.end());
  inner.resize(t.size());
  return inner;
}

// What a statement, and the statements it holds, use.
void NoteUses(SourceDeclarations& d, std::vector<std::string> t) {
  while (!t.empty()) {
    const std::string t0 = vb::UCase(t[0]);
    if (t0 == "DECASC") d.decAsc = true;
    if (t0 == "DECBCD") d.decBcd = true;
    t = InnerStatement(t);
  }
}

// Takes what the statements that `statement` runs declare, for the handler
// `runsFor`, at the current line. An ON TIMER or a SUB there handles nothing:
// its check refuses it.
void TakeRunStatements(Compiler& c, LineOwner declare, OwnersCheck& owners, const LineTokenList& statement,
                       const std::string& runsFor) {
  for (std::vector<std::string> inner = InnerStatement(statement); !inner.empty(); inner = InnerStatement(inner)) {
    const std::string word = vb::UCase(inner[0]);
    if (word == "SUB" || (word == "ON" && vb::UCase(inner[1]) == "TIMER")) return;
    std::optional<ResourceOwner> owner = declare(c, inner);
    if (!owner) continue;
    owner->line = c.CurrentLine;
    owner->runsFor = runsFor;
    owners.Take(*owner);
  }
}

enum class ByteRead { None, Statement, Register };

// How a line of the SUB of `flag` reads the USART module's received byte:
// the flag is the receive flag, and the line claims the receiver (USART
// RECEIVE) or names the receive register as a word of its own.
ByteRead ReadsReceivedByte(Compiler& c, const std::string& flag, const std::optional<ResourceOwner>& owner,
                           const LineTokenList& statement) {
  if (!SameHandlerFlag(c, flag, "RCIF") && !SameHandlerFlag(c, flag, "RC1IF")) return ByteRead::None;
  if (owner)
    for (const ResourceClaim& claim : owner->claims)
      if (claim.resource.kind == ResourceKind::UsartReceiver) return ByteRead::Statement;
  for (const std::string& token : statement) {
    std::string word;
    for (const char ch : token + " ") {
      if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') {
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        continue;
      }
      if (word == "RCREG" || word == "RCREG1") return ByteRead::Register;
      word.clear();
    }
  }
  return ByteRead::None;
}

}  // namespace

LineTokenList SplitCurrentLine(Compiler& c) {
  LineTokenList t(kLineTokenCount);
  SplitLine(c.SourceLine(c.CurrentLine), t);
  c.SetLineTokens(t);
  return t;
}

std::string SecondOwnerCause(long line) { return "a second owner at line " + std::to_string(line); }

std::string RefusedOwnerCause(long line) { return "an owner refused at line " + std::to_string(line); }

void BuildInterruptTable(Compiler& c, LineOwner declare) {
  auto& table = c.records.InterruptTable;
  c.onTimerSlot = -1;
  std::size_t next = 1;
  bool anyCounter = false;
  for (const CounterConfig& counter : c.model.CounterSettings) anyCounter = anyCounter || counter.ENABLE == 1;
  if (anyCounter) {
    table[0] = HasBit(c, "GPIF") ? "GPIF" : "RBIF";
    c.model.AnyInterruptEnabled = true;
  }
  if (c.model.UsbSettings.Interrupt && c.model.UsbSettings.Enabled) table[next++] = "USB_Service";
  // What the pages take, then each line in source order.
  c.sharedBySides.clear();
  OwnersCheck owners(c);
  const std::vector<LineSides> sides = SidesOfLines(c);

  // The lines of a FUNCTION block are left out of the compile: a SUB or ON
  // TIMER there handles nothing. A FUNCTION inside a SUB ends at END SUB.
  bool inFunction = false;
  bool functionInSub = false;
  int subDepth = 0;
  std::string inSub;
  for (c.CurrentLine = 0; c.CurrentLine < c.EditorLineCount(); ++c.CurrentLine) {
    // The words of the statement, without a comment after it.
    LineTokenList t = SplitCurrentLine(c);
    c.DropSourceLines();
    // A misspelled block word (END FUNCTIONN) closes the block it meant.
    const auto [w0, w1] = MeantLineWords(t);
    const bool endSub = w0 == "END" && w1 == "SUB";
    if (inFunction) {
      if (endSub && functionInSub) --subDepth;
      if ((endSub && functionInSub) || (w0 == "END" && w1 == "FUNCTION")) inFunction = false;
      continue;
    }
    if (w0 == "FUNCTION") {
      inFunction = true;
      functionInSub = subDepth > 0;
      continue;
    }
    if (w0 == "SUB") ++subDepth;
    if (endSub && subDepth > 0) --subDepth;
    // The lines of a SUB run for it.
    if (w0 == "SUB" && subDepth == 1) inSub = "SUB " + t[1];
    if (subDepth == 0) inSub.clear();
    // A statement after THEN takes what it takes on a line of its own; ON
    // TIMER there is a handler.
    LineTokenList statement = t;
    if (vb::UCase(t[0]) == "IF") {
      std::vector<std::string> inner = InnerStatement(t);
      if (!inner.empty()) statement.assign(inner.begin(), inner.end());
      statement.resize(std::max(statement.size(), t.size()));
      if (!inner.empty() && vb::UCase(inner[0]) == "ON" && vb::UCase(inner[1]) == "TIMER") t = std::move(inner);
    }
    // ON TIMER inside a SUB is refused by its check: it handles nothing.
    const bool timerInSub = subDepth > 0 && vb::UCase(statement[0]) == "ON" && vb::UCase(statement[1]) == "TIMER";
    // A SUB after THEN is refused at its line: it heads no handler.
    const bool subAfterThen = vb::UCase(t[0]) == "IF" && vb::UCase(statement[0]) == "SUB";
    std::optional<ResourceOwner> owner = timerInSub || subAfterThen ? std::nullopt : declare(c, statement);
    if (owner) owner->line = c.CurrentLine;
    // A line of a routine that handlers call runs for each of them, and for
    // the main program too where it reaches it; ON TIMER there heads its own.
    const std::vector<std::string> noHandlers;
    const bool headsOnTimer = vb::UCase(statement[0]) == "ON" && vb::UCase(statement[1]) == "TIMER";
    const std::vector<std::string>& callers =
        inSub.empty() && w0 != "SUB" && !headsOnTimer && static_cast<std::size_t>(c.CurrentLine) < sides.size()
            ? sides[static_cast<std::size_t>(c.CurrentLine)].handlers
            : noHandlers;
    std::vector<std::string> runsFor = callers;
    if (callers.empty() || sides[static_cast<std::size_t>(c.CurrentLine)].main) runsFor.insert(runsFor.begin(), inSub);
    for (const std::string& side : runsFor) {
      if (side.empty() || w0 == "SUB" || side.rfind("SUB ", 0) != 0) continue;
      const ByteRead read = ReadsReceivedByte(c, side.substr(4), owner, statement);
      if (read != ByteRead::None) c.receiveHandlerReads = true;
      if (read == ByteRead::Register) c.receiveHandlerNamesRegister = true;
    }
    bool taken = true;
    for (const std::string& side : runsFor) {
      if (!owner) break;
      ResourceOwner mine = *owner;
      if (w0 != "SUB") mine.runsFor = side;
      taken = owners.Take(mine) && taken;
    }
    if (!taken) c.causesPosted.insert(SecondOwnerCause(c.CurrentLine));
    // The statement ON TIMER runs is a line of its handler.
    const bool runsStatement = vb::UCase(statement[0]) == "ON" && vb::UCase(statement[1]) == "TIMER";
    if (owner && taken && runsStatement) TakeRunStatements(c, declare, owners, statement, owner->name);
    if (owners.Refused(c.CurrentLine) && w0 != "SUB" && !runsStatement) c.causesPosted.insert(RefusedOwnerCause(c.CurrentLine));
    // A line with the word END (END SUB, END IF) heads no handler; END
    // inside a word (spend, legend) is no such word. The statement ON TIMER
    // runs is its check's to refuse: the line still heads timer 0's handler.
    std::string upper;
    bool endWord = false;
    const std::size_t heading = runsStatement ? 3 : t.size();
    for (std::size_t i = 0; i < t.size(); ++i) {
      upper += vb::UCase(t[i]) + " ";
      endWord = endWord || (i < heading && vb::UCase(t[i]) == "END");
    }
    if ((upper.find("SUB") == std::string::npos && upper.find("TIMER") == std::string::npos) || endWord) continue;
    const std::string t0 = vb::UCase(t[0]);
    const bool timer = vb::UCase(t[1]) == "TIMER";
    if (t0 != "SUB" && !(timer && !t[0].empty() && t[0][0] != '\'')) continue;
    // The handler's flag: the SUB's name, or timer 0's flag for ON TIMER.
    std::string handler = t[1];
    bool onTimer = false;
    if (timer && t0 == "ON") {
      // Inside a SUB its check refuses it: it handles nothing.
      if (subDepth > 0) continue;
      const std::string flag = Timer0FlagName(c);
      if (!flag.empty()) {
        handler = flag;
        onTimer = true;
        c.model.AnyInterruptEnabled = true;
      }
    }
    if (handler.empty()) continue;
    // A second handler of one flag is refused; the scan goes on, so the
    // handlers below it stay known.
    if (!taken) continue;
    if (onTimer) c.onTimerSlot = static_cast<long>(next);
    // Handlers past the table's fixed size are kept, not dropped.
    if (next < table.size()) {
      table[next] = handler;
    } else {
      table.push_back(handler);
    }
    ++next;
    // ON TIMER as the statement of ON TIMER is the timer's handler a second time.
    if (timer && t0 == "ON" && vb::UCase(t[3]) == "ON" && vb::UCase(t[4]) == "TIMER") {
      AddError(c, c.CurrentLine, handler + LoadText(77));
      return;
    }
    // A SUB of an interrupt that the program may enable itself is served:
    // the program has an interrupt routine.
    if (HandlerIsServed(c, next - 1)) c.model.AnyInterruptEnabled = true;
  }
}

bool SourceDeclarations::Declares(long line) const {
  return std::binary_search(lines.begin(), lines.end(), SourceDeclaration{line},
                            [](const SourceDeclaration& a, const SourceDeclaration& b) { return a.line < b.line; });
}

SourceDeclarations ReadDeclarations(Compiler& c) {
  const long count = c.EditorLineCount();
  c.DropSourceLines();
  SourceDeclarations d;
  for (c.CurrentLine = 0; c.CurrentLine < count; ++c.CurrentLine) {
    const LineTokenList t = SplitCurrentLine(c);
    c.DropSourceLines();
    SourceDeclaration line = DeclarationOf(t);
    if (line.kind == DeclarationKind::None) {
      NoteUses(d, t);
      continue;
    }
    line.line = c.CurrentLine;
    d.lines.push_back(line);
    d.longs = d.longs || line.scan == DeclarationScan::Long;
    d.words = d.words || line.scan == DeclarationScan::Word;
    d.arrays = d.arrays || (line.kind == DeclarationKind::Dim && IsArrayRef(t[1]));
  }
  return d;
}

void NoteDeclarations(Compiler& c, const SourceDeclarations& d) {
  FeatureUse& use = c.records.FeatureUse;
  use.UsesWordVariables = use.UsesWordVariables || d.words;
  use.UsesLongVariables = use.UsesLongVariables || d.longs;
  use.UsesArrays = use.UsesArrays || d.arrays;
  use.DeclaresWideVariables = d.words || d.longs;
  use.DecAscUsed = use.DecAscUsed || d.decAsc;
  use.DecBcdUsed = use.DecBcdUsed || d.decBcd;
}

}  // namespace veldrano::compiler
