#pragma once
// The errors of a whole compile, by source line, for the tests that compile
// programs of refused lines.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler::testing {

// The texts posted as messages: they count no error.
inline bool IsMessage(const std::string& text) {
  for (int n : {28, 78, 523, 524})
    if (text.find(LoadText(n)) != std::string::npos) return true;
  return false;
}

// The errors of a compile: those of a source line by its number, and the
// others (the project's, the balance checks') without the totals.
struct Errors {
  std::map<long, std::vector<std::string>> at;
  std::vector<std::string> elsewhere;
  long count = 0;  // as the compile counted them
};

// Whether the compile reads the settings back from a file saved first, as a
// user's Build all does, or finds no file and keeps the model as it stands.
enum class SettingsFile { Saved, Unsaved };

// Compiles the source. The compile starts with the keypad lines and the pin
// directions cleared and reads them, with every other setting, back from the
// settings file. Every error a generator posts is a failure of the test.
inline Errors CompileErrors(const std::vector<std::string>& source, const std::string& device,
                            const std::function<void(ProjectModel&)>& configure,
                            SettingsFile file = SettingsFile::Saved) {
  CompileFixture f(source, -1, device);
  if (configure) configure(*f.model);
  MemoryMessageBox refused;
  if (file == SettingsFile::Saved) {
    EXPECT_TRUE(SaveProjectSettings(*f.model, refused).ok()) << device;
  }
  EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed) << device;
  for (const CompilerDiagnostic& d : f.compiler->generatorPosts) {
    const long line = d.line.value_or(-1);
    const std::string form = line >= 0 && line < static_cast<long>(source.size()) ? source[static_cast<std::size_t>(line)] : "";
    ADD_FAILURE() << device << " [" << form << "], posted by its generator: " << d.text;
  }
  Errors errors;
  errors.count = f.compiler->records.ErrorCount - 1;  // less the total's own line
  const std::regex numbered(R"(^(\d+) )");
  const MemoryDiagnostics& d = f.diagnostics;
  for (std::size_t i = 0; i < d.lines.size(); ++i) {
    const std::string& text = d.lines[i];
    if (IsMessage(text) || text.rfind("Total ", 0) == 0) continue;
    std::optional<long> line = d.lineNumbers[i];
    std::smatch m;
    if (!line && std::regex_search(text, m, numbered)) line = std::stol(m[1]);
    if (line) errors.at[*line].push_back(text);
    else errors.elsewhere.push_back(text);
  }
  return errors;
}

// The errors one a line each, for a failure's message.
inline std::string ListedErrors(const Errors& c) {
  std::string out;
  for (const auto& [line, texts] : c.at)
    for (const std::string& t : texts) out += "\n    " + t;
  for (const std::string& t : c.elsewhere) out += "\n    " + t;
  return out;
}

// The compile's one error is at `line` and holds `text`.
inline void ExpectOneErrorAt(const Errors& c, long line, const std::string& text) {
  EXPECT_EQ(c.count, 1) << ListedErrors(c);
  ASSERT_EQ(c.at.size(), 1u) << ListedErrors(c);
  ASSERT_TRUE(c.at.contains(line)) << ListedErrors(c);
  EXPECT_NE(c.at.at(line).front().find(text), std::string::npos) << ListedErrors(c);
}

// How a user writes the line of a cause: as it is, after a tab, before a
// comment, in lower case, after THEN, or as it is with the program's lines
// after the head inside a SUB.
struct Wrapping {
  std::string what;
  std::function<std::string(const std::string&)> line;
  bool afterThen = false;
  bool inSub = false;
};

inline const std::vector<Wrapping>& Wrappings() {
  static const std::vector<Wrapping> wrappings = {
      {"as it is", [](const std::string& l) { return l; }},
      {"after a tab", [](const std::string& l) { return "\t" + l; }},
      {"before a comment", [](const std::string& l) { return l + " ' the cause"; }},
      {"in lower case", [](const std::string& l) { return vb::LCase(l); }},
      {"after THEN", [](const std::string& l) { return "IF bv = .1 THEN " + l; }, true},
      {"in a SUB", [](const std::string& l) { return l; }, false, true},
  };
  return wrappings;
}

// `head`, then `lines` with lines[cause] written as `w` says (none when
// `cause` is below 0), inside SUB RBIF when it says so; and the line of the
// cause in the program.
struct WrappedProgram {
  std::vector<std::string> lines;
  long cause = -1;
};
inline WrappedProgram Wrapped(const std::vector<std::string>& head, const std::vector<std::string>& lines, int cause,
                              const Wrapping& w) {
  WrappedProgram p{head};
  if (w.inSub) p.lines.push_back("SUB RBIF");
  if (cause >= 0) p.cause = static_cast<long>(p.lines.size()) + cause;
  for (std::size_t n = 0; n < lines.size(); ++n)
    p.lines.push_back(static_cast<int>(n) == cause ? w.line(lines[n]) : lines[n]);
  if (w.inSub) p.lines.push_back("END SUB");
  return p;
}

// `head` and then `lines`, compiled on each device: with `cause` below 0 it
// builds with no error, else its one error is at lines[cause] and holds `text`.
inline void ExpectLinesOnDevices(const std::vector<std::string>& head, const std::vector<std::string>& lines,
                                 int cause, const std::string& text, const std::vector<std::string>& devices,
                                 const std::function<void(ProjectModel&)>& configure) {
  std::vector<std::string> program = head;
  program.insert(program.end(), lines.begin(), lines.end());
  for (const std::string& device : devices) {
    SCOPED_TRACE(device + " [" + (cause >= 0 ? lines[static_cast<std::size_t>(cause)] : lines.back()) + "]");
    const Errors c = CompileErrors(program, device, configure);
    if (cause < 0) EXPECT_EQ(c.count, 0) << ListedErrors(c);
    else ExpectOneErrorAt(c, static_cast<long>(head.size()) + cause, text);
  }
}

}  // namespace veldrano::compiler::testing
