/*
 * Takes the program's lines out, writes them back together with their BASIC origins, paces
 * progress reports, and runs a pass so that a throw inside it ends as one counted error. A pass
 * works on its own copy, so until StoreProgramLines runs, the line buffer and `asmOrigins` still
 * describe the old program, which AddProgramLineError depends on.
 */
#include "veldrano/compiler/postpass/pass_frame.h"

#include <exception>
#include <utility>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/core/stop_check.h"

namespace veldrano::compiler {

ProgramLines TakeProgramLines(Compiler& c) { return c.io.asmText.CopyAll(); }

void StoreProgramLines(Compiler& c, ProgramLines&& lines) {
  LookAtStop(c);
  const ProgramLines before = c.io.asmText.CopyAll();
  LookAtStop(c);
  // Realign compares the old lines with the new ones, so it has to run before the move below gives
  // `lines` away.
  c.asmOrigins.Realign(before, lines);
  ForgetWrittenProgram(c);
  c.io.asmText.ReplaceAll(std::move(lines));
}

void AddProgramLineError(Compiler& c, std::size_t programLine, const std::string& text) {
  const long line = c.asmOrigins.At(programLine);
  if (line < 0) AddError(c, text);
  else AddError(c, line, text);
}

void PassProgress::Report(long index, long count) {
  c_.io.progress.Report(index == 0 ? 1 : index, count, caption_);
  c_.io.progress.ProcessEvents();
  sinceReport_ = 0;
}

void PassProgress::CountThenReport(long index, long count) {
  ++sinceReport_;
  // With 250 lines the quotient is 2.5, so a report falls due at the third line counted.
  if (static_cast<double>(sinceReport_) >= static_cast<double>(count) / 100.0) Report(index, count);
}

void PassProgress::ReportThenCount(long index, long count) {
  if (index < count && static_cast<double>(sinceReport_) >= static_cast<double>(count) / 100.0) {
    Report(index, count);
  }
  ++sinceReport_;
}

void RunGuardedPass(Compiler& c, const char* passName, const std::function<void()>& pass) {
  std::string failure;
  try {
    pass();
    return;
  } catch (const CompileStopped&) {
    throw;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unexpected failure";
  }
  AddError(c, std::string(passName) + ": " + failure);
}

}  // namespace veldrano::compiler
