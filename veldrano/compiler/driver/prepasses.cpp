#include "veldrano/compiler/driver/prepasses.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compile_statement.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/generated_names.h"
#include "veldrano/compiler/core/timer0_names.h"
#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

bool HasBit(Compiler& c, const char* name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindBitSymbol(lookup, name, "");
}

// A name the program declares from a family of the compiler's own names is
// refused at its line; the compiler's own declarations do not pass here.
bool RefusedAsCompilerName(Compiler& c, const std::string& name) {
  if (!InGeneratedNameFamily(StripArrayIndex(name))) return false;
  AddError(c, c.CurrentLine, name + LoadText(58));
  return true;
}

// Scan `kind` of AllocateVariablesByWidth over one line: 0 LONG, 1 WORD, 2 the rest.
void AllocateLine(Compiler& c, int kind) {
  auto& t = c.LineTokens();
  const std::string t0 = vb::UCase(t[0]);
  if (t0 == "DIM") {
    const std::string type = vb::UCase(t[3]);
    const bool wanted = kind == 0 ? type == "LONG" : kind == 1 ? type == "WORD" : (type != "WORD" && type != "LONG");
    if (wanted && !RefusedAsCompilerName(c, t[1])) CompileStatement(c);
    return;
  }
  if (t0 != "FUNCTION") return;
  for (int i = kLineTokenCount - 1; i >= 0; --i) {
    const std::string word = vb::UCase(t[static_cast<std::size_t>(i)]);
    const bool wanted = kind == 0 ? word == "LONG" : kind == 1 ? word == "WORD" : (word == "BYTE" || word == "BIT");
    if (!wanted) continue;
    // The heading as a declaration of its name: DIM name AS type; the
    // parameters are no part of it.
    if (RefusedAsCompilerName(c, t[1])) return;
    std::vector<std::string> dim = {"DIM", t[1], "AS", t[static_cast<std::size_t>(i)]};
    CompileStatementTokens(c, std::move(dim));
    return;
  }
}

}  // namespace

void BuildInterruptTable(Compiler& c) {
  auto& table = c.records.InterruptTable;
  std::size_t next = 1;
  bool anyCounter = false;
  for (const CounterConfig& counter : c.model.CounterSettings) anyCounter = anyCounter || counter.ENABLE == 1;
  if (anyCounter) {
    table[0] = HasBit(c, "GPIF") ? "GPIF" : "RBIF";
    c.model.AnyInterruptEnabled = true;
  }
  if (c.model.UsbSettings.Interrupt && c.model.UsbSettings.Enabled) table[next++] = "USB_Service";

  for (c.CurrentLine = 0; c.CurrentLine < c.EditorLineCount(); ++c.CurrentLine) {
    // The words of the statement, without a comment after it.
    SplitLine(c);
    const auto& t = c.LineTokens();
    std::string upper;
    for (const std::string& word : t) upper += vb::UCase(word) + " ";
    if ((upper.find("SUB") == std::string::npos && upper.find("TIMER") == std::string::npos) ||
        upper.find("END") != std::string::npos)
      continue;
    const std::string t0 = vb::UCase(t[0]);
    const bool timer = vb::UCase(t[1]) == "TIMER";
    if (t0 != "SUB" && !(timer && !t[0].empty() && t[0][0] != '\'')) continue;
    // The handler's flag: the SUB's name, or timer 0's flag for ON TIMER.
    std::string handler = t[1];
    if (timer && t0 == "ON") {
      const std::string flag = Timer0FlagName(c);
      if (!flag.empty()) {
        handler = flag;
        c.model.AnyInterruptEnabled = true;
      }
    }
    if (handler.empty()) continue;
    for (const std::string& entry : table) {
      if (entry == handler) {
        AddError(c, c.CurrentLine, handler + LoadText(77));
        return;
      }
    }
    // Handlers past the table's fixed size are kept, not dropped.
    if (next < table.size()) {
      table[next] = handler;
    } else {
      table.push_back(handler);
    }
    ++next;
  }
}

void AllocateVariablesByWidth(Compiler& c) {
  const long count = c.EditorLineCount();
  auto& lines = c.records.SourceLines;
  std::fill(lines.begin(), lines.end(), std::string());
  for (long i = 0; i < count; ++i) c.SourceLine(i) = c.EditorLine(i);
  // The first scan splits every line; the later ones only the declarations
  // it found (and the last line, whose tokens stay current afterwards).
  std::vector<char> declares(static_cast<std::size_t>(std::max(count, 0L)), 0);
  for (int kind = 0; kind < 3; ++kind) {
    for (c.CurrentLine = 0; c.CurrentLine < count; ++c.CurrentLine) {
      char& declaration = declares[static_cast<std::size_t>(c.CurrentLine)];
      if (kind > 0 && !declaration && c.CurrentLine != count - 1) continue;
      SplitLine(c);
      if (kind == 0) {
        const std::string t0 = vb::UCase(c.Token(0));
        if (t0 == "DECASC") c.records.FeatureUse.DecAscUsed = true;
        if (t0 == "DECBCD") c.records.FeatureUse.DecBcdUsed = true;
        declaration = t0 == "DIM" || t0 == "FUNCTION";
      }
      AllocateLine(c, kind);
    }
  }
}

}  // namespace veldrano::compiler
