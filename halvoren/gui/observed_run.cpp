// Connects the assembler's hooks to a RunObserver and runs it under the run
// guard of the silent start.
#include "observed_run.h"

#include "halvoren/run/assembler.h"
#include "halvoren/run/run_shell.h"

namespace halvoren::gui {
namespace {

constexpr const char* kPassOneText = "Building symbol table...";
constexpr const char* kPassTwoText = "Assembling...";
constexpr const char* kClosingText = "Building files...";

}  // namespace

ObservedRunResult RunObservedAssembly(const std::string& commandLine, const std::string& sourceName,
                                      MessageBoxes& boxes, RunObserver& observer) {
  ObservedRunResult out;
  Assembler assembler(boxes);
  AssemblerState& s = assembler.state;

  // The operation follows the pass, shown at a pass's first line (a run
  // stopped while its options are read shows none); the closing pass shows
  // once pass 2 has met END.
  const char* shown = nullptr;
  auto show = [&](const char* text) {
    if (shown == text) return;
    shown = text;
    observer.SetOperation(text);
  };
  assembler.processEvents = [&] {
    show(s.PassOne ? kPassOneText : s.EndSeen ? kClosingText : kPassTwoText);
    if (observer.ProcessEvents()) {
      s.UserAbort = true;
      s.FatalStop = true;
    }
  };
  assembler.reader.progress = [&](const std::string& name, int percent) {
    observer.SetCurrentFile(name);
    observer.SetProgress(percent);
  };

  out.result = GuardedAssembly(assembler, commandLine, sourceName);
  out.quiet = s.Quiet;
  out.userAbort = s.UserAbort;
  if (assembler.exitNow) {
    out.endedAtOnce = true;
    out.exitCode = 1;
    return out;
  }
  if (!s.FatalStop && out.result >= 0) {
    observer.ShowCounts({s.ErrorsReported, s.WarningsReported, s.WarningsSuppressed, s.MessagesReported,
                         s.MessagesSuppressed, assembler.files.TotalLines()});
  }
  out.exitCode = (s.ExitCode != 0 || out.result != 0) ? 1 : 0;
  return out;
}

}  // namespace halvoren::gui
