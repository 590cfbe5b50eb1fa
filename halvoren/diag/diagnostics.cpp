/*
 * Turns a numbered diagnostic into counts, a listing line and, when a file is open, an error file
 * line. The reporting calls hand a scope to one common routine, which filters in a fixed order:
 * skipped source, pass 1, warning level and disabled numbers, then a limit per cause. Counting
 * comes before that limit, so the counts include what is cut from the output.
 */
#include "halvoren/diag/diagnostics.h"

#include "halvoren/directives/gate.h"
#include "halvoren/output/temporaries.h"
#include "halvoren/run/run_errors.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

constexpr std::string_view kMoreNotShown = "more at this line are not shown";

}  // namespace

Diagnostics::Diagnostics(AssemblerState& state, SourceFileList& files, MessageBoxes& boxes,
                         OutputStreamer& streams, OutputBudget& budget)
    : state_(state), files_(files), boxes_(boxes), streams_(streams), budget_(budget) {}

Diagnostics::~Diagnostics() {
  // The result is not looked at, as a destructor must not throw; a caller that has to learn of a
  // failed write calls CloseErrorFile first.
  if (errorFile_) std::fclose(errorFile_);
}

void Diagnostics::Report(int number, std::string_view text) { Emit(number, text, Scope::Line); }

void Diagnostics::ReportForRun(int number, std::string_view text) { Emit(number, text, Scope::Run); }

void Diagnostics::ReportStop(int number, std::string_view text) {
  // The listing writes in pass 2 only: the stop is written as in pass 2.
  const bool passOne = state_.PassOne;
  state_.PassOne = false;
  Emit(number, text, Scope::Stop);
  state_.PassOne = passOne;
}

void Diagnostics::Emit(int number, std::string_view text, Scope scope) {
  // Error[142] is reported even where assembly is switched off.
  if (scope == Scope::Line && !GateOpen(state_) && number != 142) return;
  // Integer division splits the number: 118 gives kind 1 and slot 18. A slot outside the table
  // becomes the last one, so 199 is shown as 179.
  const auto kind = static_cast<MessageKind>(number / 100);
  int index = number % 100;  // the slot of its kind's message table
  const int count = SlotCount(kind);
  if (index < 1 || index > count) index = count;

  // Errors are not even counted in pass 1, while warnings and messages count as suppressed.
  if (state_.PassOne) {
    if (kind == MessageKind::Warning) ++state_.WarningsSuppressed;
    if (kind == MessageKind::Message) ++state_.MessagesSuppressed;
    return;
  }
  if (IsSuppressed(kind, index, state_.WarningLevel, switches_)) {
    if (kind == MessageKind::Warning) ++state_.WarningsSuppressed;
    if (kind == MessageKind::Message) ++state_.MessagesSuppressed;
    return;
  }
  switch (kind) {
    case MessageKind::Error: ++state_.ErrorsReported; break;
    case MessageKind::Warning: ++state_.WarningsReported; break;
    case MessageKind::Message: ++state_.MessagesReported; break;
  }
  if (state_.LineSerial != 0 && scope != Scope::Stop) {
    const MacroLevel& call = state_.MacroLevels[state_.MacroDepth > 0 ? 1 : 0];
    // The count stays at the limit plus one, however often the cause recurs.
    int& shown = shownByCause_[{number, state_.CurrentFileNumber, state_.ListingLineNumber, call.callFileNumber,
                                call.callLineNumber}];
    // Reports 1 to 20 keep their text, the 21st raises the count to 21 and shows the note, and
    // later ones return here. Returning before the increment also keeps the int from overflowing.
    if (shown > kCauseLimit) return;
    if (++shown > kCauseLimit) text = kMoreNotShown;
  }
  lastShown_ = ShownText(kind, index, text);
  const std::string listingText = ListingDiagnosticLine(kind, index, lastShown_);
  if (errorFile_) {
    std::string line = ErrorFileLine(kind, index, files_.FileName(state_.CurrentFileNumber),
                                     state_.ListingLineNumber, lastShown_);
    line += "\r\n";
    // A line refused by the budget is left out without an error; only a short write of an accepted
    // line throws.
    if (budget_.Charge(line.size()) && std::fwrite(line.data(), 1, line.size(), errorFile_) != line.size())
      throw IoError(101);
  }
  streams_.DiagnosticLine(listingText);
}

void Diagnostics::DisableMessage(int code) {
  switch (switches_.Disable(code)) {
    case MessageSwitches::Outcome::ErrorsCannotBeDisabled: Report(222); break;
    case MessageSwitches::Outcome::InvalidNumber: Report(221, std::to_string(code)); break;
    case MessageSwitches::Outcome::Done: break;
  }
}

void Diagnostics::EnableMessage(int code) {
  if (switches_.Enable(code) != MessageSwitches::Outcome::Done) Report(221, std::to_string(code));
}

void Diagnostics::EnableAllMessages() { switches_.EnableAll(); }

bool Diagnostics::OpenErrorFile(const std::string& name, const std::string& file) {
  CloseErrorFile();
  if (name.empty() || IsConsoleName(name)) return true;
  errorFile_ = file.empty() ? nullptr : OpenTemporaryFile(file, "wb");
  if (errorFile_) return true;
  std::string detail = "error file \"" + name + "\"";
  Report(105, detail);
  boxes_.ShowErrorBox("Couldn't open " + detail + ".");
  state_.FatalStop = true;
  return false;
}

void Diagnostics::CloseErrorFile() {
  if (!errorFile_) return;
  // A failed write may show only in the stream's error flag.
  bool failed = std::ferror(errorFile_) != 0;
  // fclose stands first in the condition: the other way round, a failure already seen would skip
  // it and leave the file open.
  failed = std::fclose(errorFile_) != 0 || failed;
  // Cleared before the throw, so that the destructor does not close the stream a second time.
  errorFile_ = nullptr;
  if (failed) throw IoError(101);
}

}  // namespace halvoren
