#pragma once
// The project include file "<name>.inc": the constant tables of the generated
// program. The compile deletes it at its start; the first write creates it and
// every later write of the build appends to it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// The lines of one write, appended to the file when the write ends. The
// graphic-LCD font and bitmap writers add their rows to it.
class IncludeText {
 public:
  void Line(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// Appends one table, or one "db" row (isDb). A data text enclosed in
// double quotes loses its quotes in the caller's variable as well. A label
// left empty makes the table "LABEL_" and LabelCounter, which the caller
// advances afterwards.
void AddDataTable(Compiler& c, std::string& data, const std::string& label, bool isDb);
// The same with the comment line of an unlabelled table given: ";" & heading
// (the form above writes an empty one).
void AddDataTable(Compiler& c, std::string& data, const std::string& label, bool isDb,
                  const std::string& heading);

// Appends the lines of one write with CR LF; a file that cannot be written
// is a counted error.
void AppendToInclude(Compiler& c, const IncludeText& text);

// Appends one line unchanged.
void WriteProjectInclude(Compiler& c, const std::string& text);

// The include file of the open project.
std::filesystem::path ProjectIncludePath(const Compiler& c);

}  // namespace veldrano::compiler
