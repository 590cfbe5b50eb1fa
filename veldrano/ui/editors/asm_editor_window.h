#pragma once
// AsmEditorWindow: the generated assembler program on tab 0 and,
// read-only, the include files it pulls in on tabs 1 to 3.
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "veldrano/base/line_buffer.h"
#include "veldrano/base/message_box.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/editor_toolbar.h"
#include "veldrano/ui/editors/editor_window_hooks.h"

namespace veldrano {
class MessageBox;
struct ProjectModel;
}
namespace veldrano::controls {
class cFlatControl;
}

namespace veldrano::editors {

inline constexpr int kAsmEditorWindow = 12;  // window number of the assembler editor
inline constexpr int kIncludeViewCount = 3;

// What a rebuild of the include tabs did.
struct IncludeRefresh {
  bool windowClosed = false;                       // no processor chosen
  std::vector<std::filesystem::path> failedLoads;  // files that exist but could not be read
};

class AsmEditorWindow : public QWidget {
  Q_OBJECT
 public:
  // `messages` asks before a close drops edits; none asked when null.
  AsmEditorWindow(ProjectModel& model, MessageBox* messages, EditorWindowHooks hooks, QWidget* parent = nullptr);
  ~AsmEditorWindow() override;

  // The load sequence; its result is the first rebuild of the include tabs.
  IncludeRefresh Load();
  void LayOut();
  void Unload();
  // Edits typed since the program was read, written or built (never while
  // no message box can ask about them).
  bool HoldsEdits() const;
  // The question about those edits: the program's path followed by text 148,
  // Yes and No; Cancel when the box was closed without either.
  MessageAnswer AskAboutEdits();
  // The user's close: with edits not saved, asks whether to save them to the
  // path label's file first; false when the window stays (the question closed
  // without an answer, or the save failed).
  bool AskToClose();
  // Unloaded: the window is closing and waits for its deletion.
  bool Unloaded() const { return unloaded_; }
  // Applies the editor settings, then rebuilds the include tabs on tab 0.
  IncludeRefresh FillWindow();
  // Rebuilds the include tabs and the caption label from the project on disk
  // and brings the window to the front.
  IncludeRefresh RefreshIncludeTabs();
  // The same rebuild, the window left where it is: after the project's
  // device or path changed.
  IncludeRefresh ShowProjectFiles();

  // The compiler's output after a compile.
  void ShowLineBuffer(const LineBuffer& buffer);
  // Loads a program from disk (list of compiled lines emptied); false when unreadable.
  bool OpenFile(const std::filesystem::path& path);
  void SetPathLabel(const std::string& path);
  std::string PathLabel() const;

  // The list of compiled BASIC lines.
  void ClearStatementList();
  void AddStatementListEntry(const std::string& text);
  // Many entries in one step.
  void AddStatementListEntries(const std::vector<std::string>& texts);
  // Jumps to the first line holding the list's current text.
  void JumpToStatement();

  // Loads a file into include view 0..2 (read-only; "" empties the view);
  // false when the file cannot be read. Tabs keep their caption and visibility.
  bool LoadIncludeView(int index, const std::filesystem::path& path);

  void SetActive(bool active);
  bool WindowActiveFlag() const { return activeFlag_; }
  bool WindowFilledFlag() const { return filledFlag_; }

  CodeEditor* editor = nullptr;
  EditorToolbar* toolbar = nullptr;
  QTabWidget* includeTabs = nullptr;
  std::array<QPlainTextEdit*, kIncludeViewCount> includeViews{};
  QStatusBar* statusBar = nullptr;
  std::array<QLabel*, 3> panels{};

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ToolbarClick(int index);
  void ShowCaret();
  void TabSwitched(int index);
  void SetTabShown(int tab, bool shown);

  ProjectModel& model_;
  MessageBox* messages_ = nullptr;
  EditorWindowHooks hooks_;
  std::unique_ptr<controls::cFlatControl> flat_;
  std::filesystem::path deviceIncludePath_;
  bool activeFlag_ = false;
  bool filledFlag_ = false;
  bool unloaded_ = false;
};

}  // namespace veldrano::editors
