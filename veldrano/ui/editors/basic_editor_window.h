#pragma once
// BasicEditorWindow: the window holding the project's BASIC program.
// The core reads it through the SourceDocument interface.
#include <QLabel>
#include <QStatusBar>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "veldrano/base/message_box.h"
#include "veldrano/base/source_document.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/editor_toolbar.h"
#include "veldrano/ui/editors/editor_window_hooks.h"

namespace veldrano {
struct ProjectModel;
}
namespace veldrano::controls {
class cFlatControl;
}

namespace veldrano::editors {

inline constexpr int kBasicEditorWindow = 1;  // window number of the BASIC editor

class BasicEditorWindow : public QWidget, public SourceDocument {
  Q_OBJECT
 public:
  BasicEditorWindow(ProjectModel& model, MessageBox& messages, EditorWindowHooks hooks, QWidget* parent = nullptr);
  ~BasicEditorWindow() override;

  // The load sequence (flags, layout, settings, flat list, colours).
  void Load();
  void LayOut();
  // Asks about an edited document; false when the user closed the question
  // without an answer, or chose to save and the save did not happen: the
  // window, its text and the flags then stay.
  bool AskToClose();
  // Unloaded: the window is closing and waits for its deletion.
  bool Unloaded() const { return unloaded_; }
  // Applies the editor settings; marks the window filled.
  void FillWindow();
  // Refills the interrupt handler list (the toolbar's handlerList) from the interrupt records.
  void FillInterruptSubList();

  // Loads the source file (not an edit); false when it cannot be read.
  bool OpenFile(const std::filesystem::path& path);
  // The caption label: the source path, or "" while the document has no file.
  void SetPathLabel(const std::string& path);
  std::string PathLabel() const;

  // Activation as the main window's MDI area reports it.
  void SetActive(bool active);
  bool WindowActiveFlag() const { return activeFlag_; }
  bool WindowFilledFlag() const { return filledFlag_; }

  // SourceDocument
  std::vector<std::string> Lines() const override;
  void ReadLines(const std::function<void(std::string_view)>& take) const override;
  SaveResult Save() override;

  CodeEditor* editor = nullptr;
  EditorToolbar* toolbar = nullptr;
  QStatusBar* statusBar = nullptr;
  std::array<QLabel*, 4> panels{};  // status panels 1..4

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ToolbarClick(int index);
  void ShowCaret();
  // Line handling of the key-down and key-up notifications of the editor.
  void EditKeyDown(int keyCode, int shift);
  void EditKeyUp(int keyCode, int shift);
  // Up and Down, and Enter at the end of the line, tidy the line.
  void TidyLine(int keyCode, long line, long column);
  // Dividers under the line that ends a SUB and above the line that opens one.
  void DrawSubDividers(long line, const std::string& text);
  // Enter at column 0 of a line with a divider: the divider moves down with the text.
  void MoveDividerWithText();
  // Status panel 4: the hint, or hidden.
  void ShowHint(const std::optional<std::string>& hint);

  ProjectModel& model_;
  MessageBox& messages_;
  EditorWindowHooks hooks_;
  std::unique_ptr<controls::cFlatControl> flat_;
  bool activeFlag_ = false;
  bool filledFlag_ = false;
  bool keyReleased_ = false;  // set once a key came up since the last key-down
  bool unloaded_ = false;
};

}  // namespace veldrano::editors
