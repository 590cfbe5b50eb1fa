/*
 * Turns a data text into a labelled lookup table or a "db" row and appends it to the project's
 * include file. AddDataTable gathers the label, the jump and the entries in one IncludeText, and
 * AppendToInclude then writes them in a single opening of the file. The label is chosen before the
 * entries are made, because making them may strip the quotes from the caller's text. LabelCounter
 * is only read here.
 */
#include "veldrano/compiler/statements/project_include.h"

#include <cstdint>
#include <fstream>

#include "veldrano/base/path_text.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/statements/fixed_data_tables.h"
#include "veldrano/project/helpers/shared_routines.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {


std::string CharacterEntry(char ch) { return AsmInstruction("retlw", AsmCharacter(ch)); }

// The character items of a "db" row that the assembler cannot take between
// apostrophes as numbers; every other text unchanged.
std::string DbRowItems(const std::string& data) {
  std::string row;
  row.reserve(data.size());
  for (std::size_t i = 0; i < data.size();) {
    // Exactly one character between two apostrophes is taken, so 'A',0 converts the first three
    // characters and copies ",0" as it stands. An apostrophe without its partner two places on is
    // copied too.
    if (data[i] == '\'' && i + 2 < data.size() && data[i + 2] == '\'') {
      row += AsmCharacter(data[i + 1]);
      i += 3;
    } else {
      row += data[i++];
    }
  }
  return row;
}

void WriteLabel(Compiler& c, IncludeText& out, const std::string& data, const std::string& label, bool isDb,
                const std::string& heading) {
  // For a text with fixed entries the text itself is the label line, and both label and heading
  // are ignored.
  if (!FixedTableEntries(data).empty()) {
    out.Line(data);
  } else if (label.empty() && !isDb) {
    out.Line(";" + heading);
    out.Line("LABEL_" + std::to_string(c.records.LabelCounter));
  } else if (!label.empty()) {
    out.Line(label);
  }
}

void WriteEntries(IncludeText& out, std::string& data, bool isDb) {
  const auto fixed = FixedTableEntries(data);
  if (!fixed.empty()) {
    for (const char* line : fixed) out.Line(line);
    return;
  }
  if (isDb) {
    out.Line("        db   " + DbRowItems(data));
    return;
  }
  if (!data.empty() && data.front() == '"' && data.back() == '"') {
    // A lone quote is its own front and back; the size test keeps size() - 2 from wrapping round.
    data = data.size() >= 2 ? data.substr(1, data.size() - 2) : std::string();
  }
  // Entries run from the last character to the first: AB gives B, then A. The index stays one
  // above the position because an unsigned count cannot go below zero.
  for (std::size_t i = data.size(); i > 0; --i) out.Line(CharacterEntry(data[i - 1]));
}

}  // namespace

void AppendToInclude(Compiler& c, const IncludeText& text) {
  const std::filesystem::path path = ProjectIncludePath(c);
  // Binary mode keeps the CR LF written below from being translated again.
  std::ofstream file(path, std::ios::binary | std::ios::app);
  if (file) {
    for (const std::string& line : text.Lines()) file << line << "\r\n";
    file.close();
  }
  // Tested after the close, so a failed open, write or final flush all end in the same error.
  if (!file) {
    AddError(c, " (file " + PathAsText(path.string()) + ") " + LoadText(137));
  }
}

std::filesystem::path ProjectIncludePath(const Compiler& c) {
  return DerivedProjectPath(c.model.ProjectPath, ".inc");
}

void AddDataTable(Compiler& c, std::string& data, const std::string& label, bool isDb) {
  AddDataTable(c, data, label, isDb, std::string());
}

void AddDataTable(Compiler& c, std::string& data, const std::string& label, bool isDb,
                  const std::string& heading) {
  // Without a project path there is no file name to derive, so nothing is written.
  if (data.empty() || c.model.ProjectPath.empty()) return;
  IncludeText out;
  WriteLabel(c, out, data, label, isDb, heading);
  if (!IsQor18Device(c.model.DeviceName)) out.Line("        movwf   PCL");
  WriteEntries(out, data, isDb);
  AppendToInclude(c, out);
}

void WriteProjectInclude(Compiler& c, const std::string& text) {
  if (text.empty() || c.model.ProjectPath.empty()) return;
  IncludeText out;
  out.Line(text);
  AppendToInclude(c, out);
}

}  // namespace veldrano::compiler
