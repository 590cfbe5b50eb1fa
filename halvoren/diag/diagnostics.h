#pragma once
// Numbered diagnostics: filtering by pass, gate, warning level and disabled
// numbers; counting; the error file line and the listing line.
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "halvoren/run/assembler_state.h"
#include "halvoren/run/message_boxes.h"
#include "halvoren/diag/diagnostic_reporter.h"
#include "halvoren/diag/message_table.h"
#include "halvoren/output/output_budget.h"
#include "halvoren/output/output_streamer.h"
#include "halvoren/source/source_files.h"

namespace halvoren {

class Diagnostics : public DiagnosticReporter {
 public:
  // Each shown diagnostic goes to `streams` as a listing line; the error
  // file's lines are charged to `budget`, and those it refuses left out.
  Diagnostics(AssemblerState& state, SourceFileList& files, MessageBoxes& boxes, OutputStreamer& streams,
              OutputBudget& budget);
  ~Diagnostics();

  // By full number: 1xx errors, 2xx warnings, 3xx messages (Error[131] is
  // Report(131)).
  void Report(int number, std::string_view text = {});
  void Report(int number, const std::string& text) override { Report(number, std::string_view(text)); }
  void Report(int number, const char* text) { Report(number, std::string_view(text)); }
  // A diagnostic of the whole run rather than of a source line: a skipped
  // conditional block where the source ends does not mute it.
  void ReportForRun(int number, std::string_view text);
  // A cause that ends the run where it is found, pass 1 too: written at
  // once, whatever the line gave before.
  void ReportStop(int number, std::string_view text);

  // Pass start: the counts begin at zero.
  void StartPass() {
    static_cast<DiagnosticCounts&>(state_) = {};
    shownByCause_.clear();
  }

  void DisableMessage(int code);
  void EnableMessage(int code);
  void EnableAllMessages();

  // Creates the error file; on failure reports Error[105], shows the box and
  // sets FatalStop. "CON"/"CON:" or an empty name mean no file.
  bool OpenErrorFile(const std::string& name) { return OpenErrorFile(name, name); }
  // Writes the error file named `name` into `file` (empty: it cannot be created).
  bool OpenErrorFile(const std::string& name, const std::string& file);
  void CloseErrorFile();
  bool ErrorFileActive() const { return errorFile_ != nullptr; }

  // The composed line of the last diagnostic that was shown (for tests).
  const std::string& LastShown() const { return lastShown_; }

 private:
  AssemblerState& state_;
  SourceFileList& files_;
  MessageBoxes& boxes_;
  OutputStreamer& streams_;
  OutputBudget& budget_;
  MessageSwitches switches_;
  // A line's diagnostic is muted in a skipped conditional block and cut per
  // cause; the run's is not muted; a stop's is neither muted nor cut.
  enum class Scope { Line, Run, Stop };
  void Emit(int number, std::string_view text, Scope scope);

  std::FILE* errorFile_ = nullptr;
  std::string lastShown_;
  // One cause, a number at one line of a source file (a loop or a macro
  // passes it again and again, a directive may give it for every word), is
  // written this often in a pass; one more line says that the rest are not
  // shown, and they are only counted. Within a macro, the line that called
  // the outermost expansion is part of the cause: each call is a cause.
  static constexpr int kCauseLimit = 20;
  std::map<std::tuple<int, int, long, int, long>, int> shownByCause_;
};

}  // namespace halvoren
