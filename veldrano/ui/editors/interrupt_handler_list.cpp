/*
 * Turns the model's enabled interrupts into list entries, and a chosen entry into a place in the
 * source. An entry is plain text, and its flag and comment are cut out again by column. The source
 * is searched for the flag first, and a new block is appended when no line holds it.
 */
#include "veldrano/ui/editors/interrupt_handler_list.h"

#include <QKeyEvent>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/editors/code_editor.h"

namespace veldrano::editors {

std::vector<std::string> InterruptSubEntries(const ProjectModel& model) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < model.InterruptEnabled.size(); ++i) {
    if (model.InterruptEnabled[i] != 1) continue;
    if (vb::Left(vb::UCase(model.InterruptSubNames[i]), 3) == "IOC") continue;
    entries.push_back("Sub " + model.InterruptSubNames[i]);
  }
  return entries;
}

// Character 4 is the blank after "Sub", so a flag has room for six characters, 5 to 10. "Sub INTE
// External" gives "INTE".
std::string HandlerFlag(std::string_view entry) { return vb::Trim(vb::Mid(entry, 4, 7)); }

std::string HandlerComment(std::string_view entry) { return vb::Mid(entry, 11); }

std::optional<long> FindHandlerLine(const std::vector<std::string>& lines, std::string_view flag) {
  // Case-blind: the editor may show the keyword as "SUB" or "Sub".
  const std::string wanted = vb::UCase("Sub " + std::string(flag));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (vb::UCase(lines[i]).find(wanted) != std::string::npos) return static_cast<long>(i);
  }
  return std::nullopt;
}

std::vector<std::string> HandlerBlock(std::string_view flag, std::string_view comment) {
  return {"", "SUB " + std::string(flag) + "    '" + std::string(comment), "", "", "", "END SUB"};
}

void GotoOrInsertInterruptSub(CodeEditor& editor, std::string_view entry) {
  const std::string flag = HandlerFlag(entry);
  if (flag.empty()) return;
  std::vector<std::string> lines;
  for (long i = 0; i < editor.EditorLineCount(); ++i) lines.push_back(editor.EditorGetLine(i));
  long target = 0;
  if (const std::optional<long> found = FindHandlerLine(lines, flag)) {
    target = *found;
  } else {
    // Set before the append, while the last line is still the old text's, so the line is drawn
    // between that text and the new handler.
    editor.EditorSetDivider(editor.EditorLineCount() - 1, true);
    for (const std::string& line : HandlerBlock(flag, HandlerComment(entry))) editor.EditorAppendText("\r" + line);
    const long count = editor.EditorLineCount();
    editor.EditorSetDivider(count - 1, true);
    target = count - 6;
  }
  editor.EditorExecuteCommand(cmd::kGoToLine, target);
  editor.EditorExecuteCommand(cmd::kScrollToCaret, target);
}

namespace {

class CharacterFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Arrow keys carry no text, so they pass through and still move in the list.
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty()) return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

// The list is the filter's parent, so Qt deletes the filter with it.
void IgnoreTypedCharacters(QComboBox& list) { list.installEventFilter(new CharacterFilter(&list)); }

}  // namespace veldrano::editors
