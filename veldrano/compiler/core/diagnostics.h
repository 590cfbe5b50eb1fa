#pragma once
// Posting compile diagnostics: the caller builds MessageText, then calls one.
namespace veldrano::compiler {

struct Compiler;

// Posts MessageText to the compiler list, counts an error, shows the count in
// the build summary's compiler Errors cell and sets StatementErrorFlag.
void AddError(Compiler& c);

// Posts MessageText and counts a message.
void AddMessage(Compiler& c);

// Build summary cells of the compiler row.
inline constexpr int kSummaryCompilerRow = 2;
inline constexpr int kSummaryErrorsColumn = 5;
inline constexpr int kSummaryStatusColumn = 8;

}  // namespace veldrano::compiler
