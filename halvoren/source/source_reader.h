#pragma once
// The source line reader: the next line from the innermost macro expansion,
// WHILE loop, include file or the main source, as a listing line and a
// statement (tabs expanded, comment cut, upper-cased when case-blind,
// substituted).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/output/output_streamer.h"
#include "halvoren/source/reader_context.h"
#include "halvoren/source/source_files.h"

namespace halvoren {

class SourceReader {
 public:
  // Include files opened and ended go to `streams`.
  SourceReader(AssemblerState& state, SourceFileList& files, Diagnostics& diag, ReaderContext& context,
               OutputStreamer& streams);

  void ReadSourceLine(std::string& listLine, std::string& statement);
  void ReadRawLine(std::string& line);

  // Rewinds the main source for a new pass and empties the levels.
  void StartPass();
  // Lines handed out from macro and WHILE bodies in this pass.
  std::int64_t ExpandedLines() const { return expandedLines_; }
  // The last line read was cut at the line limit before its comment: part of
  // its statement is lost.
  bool StatementCut() const { return statementCut_; }
  // The statement of the last line read grew past the line limit when its
  // macro arguments and defines were put in (reported then): it is not
  // assembled.
  bool StatementOverflowed() const { return statementOverflowed_; }
  // The last line read as a macro or WHILE body keeps it.
  RecordedLine Recorded(const std::string& line) const;
  // Opens an include file as the new innermost level (the INCLUDE directive).
  void PushInclude(const std::string& operand);

  // Pops open levels above the innermost one of `kind`, lowering their
  // depth counters; include levels are never popped here.
  void UnwindNesting(LevelKind kind);

 private:
  bool ReadIncludeLine(std::string& line, SourceFileRecord*& from);
  void TakeFileLine(SourceFileRecord& rec, std::string& line);
  void TakeRecordedLine(const RecordedLine& rec, std::string& line);
  bool ReadMacroLine(std::string& line);
  void ReadWhileLine(std::string& line);
  void SetListingAddress();
  void AfterFileLine(SourceFileRecord& rec);
  std::size_t TabSize() const { return state_.TabSize > 0 ? static_cast<std::size_t>(state_.TabSize) : 8; }
  std::string FindIncludeFile(const std::string& name) const;

  AssemblerState& state_;
  SourceFileList& files_;
  Diagnostics& diag_;
  ReaderContext& context_;
  OutputStreamer& streams_;
  std::vector<SourceFileRecord*> includes_;  // innermost last
  std::string substituted_;  // substitution output, swapped with its input
  std::int64_t expandedLines_ = 0;
  bool statementCut_ = false;
  bool statementOverflowed_ = false;
};

}  // namespace halvoren
