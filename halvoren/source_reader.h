#pragma once
// The source line reader: the next line from the innermost macro expansion,
// WHILE loop, include file or the main source, as a listing line and a
// statement (tabs expanded, comment cut, upper-cased when case-blind,
// substituted).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler_state.h"
#include "diagnostics.h"
#include "source_files.h"

namespace halvoren {

class SourceReader {
 public:
  SourceReader(AssemblerState& state, SourceFileList& files, Diagnostics& diag);

  // Hooks filled by the macro, WHILE and substitution modules. A macro hook
  // returns false once the body is finished (after popping its level).
  std::function<bool(std::string& line)> readMacroLine;
  std::function<void(std::string& line)> readWhileLine;
  // SubstituteText(text, limit, evaluate); absent: no substitution.
  std::function<std::string(const std::string& text, int limit, int evaluate)> substitute;
  std::function<bool(std::string_view word)> isMacroParameter;
  // Progress of the current file (name without directory, percent).
  std::function<void(const std::string& name, int percent)> progress;

  void ReadSourceLine(std::string& listLine, std::string& statement);
  void ReadRawLine(std::string& line);

  // Rewinds the main source for a new pass and empties the include levels.
  void StartPass();
  // Opens an include file as the new innermost level (the INCLUDE directive).
  void PushInclude(const std::string& operand);

  void ExpandTabs(std::string& line) const;

 private:
  bool ReadIncludeLine(std::string& line, SourceFileRecord*& from);
  void AfterFileLine(std::string& line, SourceFileRecord& rec);
  std::string FindIncludeFile(const std::string& name) const;

  AssemblerState& state_;
  SourceFileList& files_;
  Diagnostics& diag_;
  std::vector<SourceFileRecord*> includes_;  // innermost last
  mutable std::string tabScratch_;
};

}  // namespace halvoren
