/*
 * Builds the lookup tables of the generated program and appends them to the project's .inc file.
 * AddDataTable picks the form from the data text: system fonts, a bitmap, a fixed table, a db row
 * or single characters as retlw lines. The lines gather in an IncludeText first and go to disk in
 * one append at the end, so a bitmap refused for its size leaves the file as it was. Without a
 * project path nothing is written.
 */
#include "veldrano/compiler/skeleton/project_include.h"

#include <fstream>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/skeleton/fixed_data_tables.h"
#include "veldrano/project/helpers/shared_routines.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// Appends the lines with CR LF; a file that cannot be written is a counted error.
void AppendToInclude(Compiler& c, const IncludeText& text) {
  const std::filesystem::path path = ProjectIncludePath(c);
  // Append mode creates the file on the first write and keeps the earlier tables; binary mode
  // stops Windows from turning CR LF into CR CR LF.
  std::ofstream file(path, std::ios::binary | std::ios::app);
  if (file) {
    for (const std::string& line : text.Lines()) file << line << "\r\n";
    file.close();
  }
  // Tested after the close, so one check catches a failed open, a failed write and a failed final
  // flush.
  if (!file) {
    AddError(c, " (file " + path.string() + ") " + LoadText(137));
  }
}

// A character with an entry in CharacterAsNumber is written as that number, any other between
// quotes: B gives 'B', an apostrophe gives 0x27.
std::string CharacterEntry(char ch) {
  if (const char* number = CharacterAsNumber(ch)) return AsmInstruction("retlw", number);
  return std::string("        retlw   '") + ch + "'";
}

// The items ''' and '\' of a "db" row as numbers; every other text unchanged.
std::string DbRowItems(const std::string& data) {
  std::string row;
  row.reserve(data.size());
  for (std::size_t i = 0; i < data.size();) {
    // The bound on i + 2 keeps the look ahead inside the text. An item needs its closing quote
    // right after one character, so the comma in ',' stays part of its item.
    if (data[i] == '\'' && i + 2 < data.size() && data[i + 2] == '\'') {
      if (const char* number = CharacterAsNumber(data[i + 1])) row += number;
      else row.append(data, i, 3);
      i += 3;
    } else {
      row += data[i++];
    }
  }
  return row;
}

void WriteBitmap(Compiler& c, IncludeText& out) {
  std::string& picture = c.Token(2);  // FileNameOfPath unquotes the token in place
  std::string name = FileNameOfPath(picture);
  const auto lines = vb::CInt(vb::Val(c.Token(3)));
  const auto columns = vb::CInt(vb::Val(c.Token(4)));
  if (!lines || !columns) throw StatementFailure("bitmap size outside 16 bits");
  int16_t height = *lines;
  int16_t width = *columns;
  CaricaBMP(c, out, picture, name, height, width);
}

void WriteLabel(Compiler& c, IncludeText& out, const std::string& data, const std::string& label, bool isDb,
                const std::string& heading) {
  if (!FixedTableEntries(data).empty()) {
    out.Line(data);
  } else if (label.empty() && !isDb) {
    // The counter is only read here; a caller that wants distinct labels must advance it between
    // tables.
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
  // The caller's own string loses its quotes. Text with a quote at one end only stays as it is,
  // and a lone quote becomes empty.
  if (!data.empty() && data.front() == '"' && data.back() == '"') {
    data = data.size() >= 2 ? data.substr(1, data.size() - 2) : std::string();
  }
  // Written last character first, so "AB" gives the row of B before the row of A.
  for (std::size_t i = data.size(); i > 0; --i) out.Line(CharacterEntry(data[i - 1]));
}

}  // namespace

std::filesystem::path ProjectIncludePath(const Compiler& c) {
  return DerivedProjectPath(c.model.ProjectPath, ".inc");
}

void AddDataTable(Compiler& c, std::string& data, const std::string& label, bool isDb) {
  AddDataTable(c, data, label, isDb, c.Token(0) + " " + c.Token(1));
}

void AddDataTable(Compiler& c, std::string& data, const std::string& label, bool isDb,
                  const std::string& heading) {
  if (data.empty() || c.model.ProjectPath.empty()) return;
  IncludeText out;
  if (data == "LABEL_GlcdFont") {
    WriteGlcdSystemFonts(c, out);
  } else if (data.rfind("LABEL_GlcdBMP", 0) == 0) {
    WriteBitmap(c, out);
  } else {
    WriteLabel(c, out, data, label, isDb, heading);
    // Outside the 18 family the jump through PCL must stand between the label and the entries, so
    // that W selects the retlw row.
    if (!IsQor18Device(c.model.DeviceName)) out.Line("        movwf   PCL");
    WriteEntries(out, data, isDb);
  }
  AppendToInclude(c, out);
}

void WriteProjectInclude(Compiler& c, const std::string& text) {
  if (text.empty() || c.model.ProjectPath.empty()) return;
  IncludeText out;
  out.Line(text);
  AppendToInclude(c, out);
}

}  // namespace veldrano::compiler
