// Shows an assembly in a RunObserver and runs it under the run
// guard of the silent start.
#include "observed_run.h"

#include "halvoren/run/assembler.h"
#include "halvoren/run/run_shell.h"

namespace halvoren::gui {
namespace {

constexpr const char* kPassOneText = "Building symbol table...";
constexpr const char* kPassTwoText = "Assembling...";
constexpr const char* kClosingText = "Building files...";

// The operation follows the pass, shown at a pass's first line (a run
// stopped while its options are read shows none); the closing pass shows
// once pass 2 has met END.
class WindowWatch final : public AssemblyObserver {
 public:
  WindowWatch(RunObserver& window, AssemblerState& state) : window_(window), state_(state) {}

  void LineDone() override {
    Show(state_.PassOne ? kPassOneText : state_.EndSeen ? kClosingText : kPassTwoText);
    if (window_.ProcessEvents()) {
      state_.UserAbort = true;
      state_.FatalStop = true;
    }
  }
  void FileProgress(const std::string& name, int percent) override {
    window_.SetCurrentFile(name);
    window_.SetProgress(percent);
  }

 private:
  void Show(const char* text) {
    if (shown_ == text) return;
    shown_ = text;
    window_.SetOperation(text);
  }

  RunObserver& window_;
  AssemblerState& state_;
  const char* shown_ = nullptr;
};

}  // namespace

ObservedRunResult RunObservedAssembly(const std::string& commandLine, const std::string& sourceName,
                                      MessageBoxes& boxes, RunObserver& observer) {
  ObservedRunResult out;
  Assembler assembler(boxes);
  AssemblerState& s = assembler.state;

  WindowWatch watch(observer, s);
  assembler.observer = &watch;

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
