#pragma once
// Posting compile diagnostics. Each one goes to the compiler list as a value:
// the source line it concerns, as a number, and the text shown.
#include <string>

#include "veldrano/base/diagnostics_sink.h"

namespace veldrano::compiler {

struct Compiler;

// Posts the diagnostic, counts an error, shows the count in the build
// summary's compiler Errors cell and sets StatementErrorFlag. While a check
// runs, only its first error is posted.
void AddError(Compiler& c, const CompilerDiagnostic& d);
// A diagnostic of no source line, shown as `text`.
void AddError(Compiler& c, const std::string& text);
// A diagnostic of source line `line`, shown as line & " - " & text.
void AddError(Compiler& c, long line, const std::string& text);

// An error of a routine that checks and generators share: posted at the
// line while a check runs; inside a generator the form is one its check
// passed, so the routine met a defect, thrown as GeneratorDefect.
void AddErrorOrDefect(Compiler& c, const std::string& text);
// The same with the diagnostic as the routine lays it out.
void AddErrorOrDefect(Compiler& c, const CompilerDiagnostic& d);

// The closing "Total errors = " line: posted and counted as AddError does
// (a compile without errors ends with ErrorCount 1), while the Errors cell
// shows the errors the compile found, without this line.
void AddErrorTotal(Compiler& c, const std::string& text);

// The same, counted as messages.
void AddMessage(Compiler& c, const CompilerDiagnostic& d);
void AddMessage(Compiler& c, const std::string& text);
void AddMessage(Compiler& c, long line, const std::string& text);

// Build summary cells of the compiler row.
inline constexpr int kSummaryCompilerRow = 2;
inline constexpr int kSummaryErrorsColumn = 5;
inline constexpr int kSummaryStatusColumn = 8;

}  // namespace veldrano::compiler
