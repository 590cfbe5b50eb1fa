#pragma once
// The forms of the statement table that the tests compile: every form of a
// statement that acts, written with each literal form, a malformed literal,
// a bit, a pin alias, an element, an undeclared name, a missing and an extra
// operand in each operand place; the declarations they name and the add-ons
// they need.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler::testing {

using Lines = std::vector<std::string>;

// The lines that `write` appends, removed again so that the next case starts
// from the same program.
inline Lines LinesWrittenFor(Compiler& c, const std::function<void()>& write) {
  LineBuffer& text = c.io.asmText;
  const std::size_t before = text.Count();
  write();
  Lines lines;
  for (std::size_t i = before; i < text.Count(); ++i) lines.push_back(text.Get(i));
  while (text.Count() > before) text.DeleteAt(text.Count() - 1);
  return lines;
}

inline const Lines kDeclarations = {"DIM y AS BYTE",      "DIM wv AS WORD",    "DIM fl AS BIT",
                             "DIM led AS PORTB 1", "DIM arr(4) AS BYTE", "DIM flags(4) AS BIT"};

// What stands in an operand place in place of a fitting operand.
inline const Lines kPlaceForms = {"5", ".5", "0x5", "b'101'", "'A'", ".5x", "0x", "fl", "led", "arr(1)", "flags(1)", "zz", "y", "wv"};

// Statements that open or close blocks, name labels or SUBs, or only pass
// text on: their forms depend on other lines.
inline const std::set<std::string> kNotActing = {"if",   "end", "for",  "next", "do",  "loop",     "exit", "select",
                                          "case", "sub", "dim",  "asm",  "goto", "call", "return", "rx",
                                          "tx",   "function", "timer"};

// A fitting operand of each kind.
inline std::string FittingOperand(const Operand& o) {
  switch (o.kind) {
    case OperandKind::Number:
    case OperandKind::Choice:
      return "." + std::to_string(o.low);
    case OperandKind::Amount:
      return std::to_string(o.low);
    case OperandKind::ByteOf:
      return "";
    case OperandKind::Bit:
      return "fl";
    case OperandKind::Pin:
    case OperandKind::Pins:
      return "RB1";
    default:
      return "y";
  }
}

inline std::string Join(const Lines& words) {
  std::string line;
  for (const std::string& w : words) {
    if (w.empty()) continue;
    if (!line.empty()) line += ' ';
    line += w;
  }
  return line;
}

// The words of a case with a fitting operand in each place the row reads;
// none for a case that names a label.
inline Lines FittingWords(std::string_view keyword, const StatementCase& sub) {
  Lines words = {vb::UCase(std::string(keyword))};
  if (!sub.token1.empty()) words.push_back(std::string(sub.token1));
  std::vector<Operand> places;
  // A word place is read by the row's check: written as any other such place.
  for (const OperandForm& form : sub.operands)
    for (const Operand& o : form.operands)
      if (o.kind != OperandKind::Word) places.push_back(o);
  if (std::any_of(places.begin(), places.end(), [](const Operand& o) { return o.kind == OperandKind::Label; }))
    return {};
  const int first = static_cast<int>(words.size());
  int last = first - 1;
  for (const Operand& o : places) last = std::max(last, o.token);
  // Places that no row names (a check reads them) get a literal.
  words.resize(static_cast<std::size_t>(std::max(last + 1, first + 1)), ".1");
  if (places.empty()) words.resize(static_cast<std::size_t>(first));
  for (const Operand& o : places) words[static_cast<std::size_t>(o.token)] = FittingOperand(o);
  return words;
}

// Every form of every acting statement of the table.
inline Lines StatementForms() {
  std::set<std::string> seen;
  Lines forms;
  const auto add = [&](const std::string& line) {
    if (seen.insert(line).second) forms.push_back(line);
  };
  for (const StatementRow& row : StatementTable()) {
    for (const std::string_view keyword : row.keywords) {
      if (kNotActing.contains(std::string(keyword))) continue;
      for (const StatementCase& sub : row.cases) {
        const Lines words = FittingWords(keyword, sub);
        if (words.empty()) continue;
        const int first = sub.token1.empty() ? 1 : 2;
        add(Join(words));
        Lines extra = words;
        extra.push_back("y");
        add(Join(extra));
        if (words.size() > static_cast<std::size_t>(first)) add(Join(Lines(words.begin(), words.end() - 1)));
        for (int t = first; t < std::max(static_cast<int>(words.size()), first + 1); ++t) {
          for (const std::string& form : kPlaceForms) {
            Lines variant = words;
            if (variant.size() <= static_cast<std::size_t>(t)) variant.resize(static_cast<std::size_t>(t) + 1);
            variant[static_cast<std::size_t>(t)] = form;
            add(Join(variant));
          }
        }
      }
    }
  }
  return forms;
}

inline void WireAddOns(ProjectModel& m) {
  WireGlcd(m);
  m.GLcd.font[0] = true;
  m.Matrix = {"PORTA,0", "PORTA,1", "PORTA,2", "PORTB0/7", "PORTA,3", "PORTA,5", "PORTE,0", true, 2};
}

}  // namespace veldrano::compiler::testing
