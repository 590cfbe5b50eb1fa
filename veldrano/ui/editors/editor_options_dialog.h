#pragma once
// EditorOptionsDialog (frmOptions): the options of one source editor, the
// colours and font styles of its display elements on "Color Settings" and
// its view switches on "General Options". OK writes them to the editor's
// settings file and applies them to the editor; Cancel leaves both alone.
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "veldrano/editors/editor_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace veldrano {
struct ProjectModel;
class MessageBox;
}  // namespace veldrano
namespace veldrano::controls {
class cFlatControl;
}

namespace veldrano::editors {

class CodeEditor;
class ColorPicker;
class ImageButton;
class ToolWindowFrame;

inline constexpr int kGeneralOptionsTab = 1;
inline constexpr int kColorSettingsTab = 2;

struct EditorOptionsServices {
  // Where the settings files are installed (empty: the running program's folder).
  std::filesystem::path programFolder;
  // Reports a settings file that could not be written.
  MessageBox* messages = nullptr;
  // The target's code editor while its window is open, else null.
  std::function<CodeEditor*(EditorTarget)> editorOf;
};

class EditorOptionsDialog : public QWidget {
  Q_OBJECT
 public:
  EditorOptionsDialog(ProjectModel& model, EditorOptionsServices services, QWidget* parent = nullptr);
  ~EditorOptionsDialog() override;

  // Fixes the editor served (from the editor kind) and reads its
  // settings file into the shared tables and the check boxes.
  void Load(const std::string& editorKind);
  // Tab 1 "General Options" or 2 "Color Settings" (which selects "Bookmarks").
  void SelectTab(int tab);
  EditorTarget Target() const { return target_; }
  // The OK and Cancel buttons.
  void Ok();
  void Cancel();
  // The window is closing and waits for its deletion.
  bool Unloaded() const { return unloaded_; }

  ToolWindowFrame* Frame() const { return frame_; }
  ImageButton* Icon() const { return icon_; }
  QTabWidget* tabs = nullptr;
  QWidget* colorsPage = nullptr;
  QWidget* generalPage = nullptr;
  QListWidget* entryList = nullptr;
  QLabel* colorLabel = nullptr;
  QLabel* backColorLabel = nullptr;
  QLabel* fontLabel = nullptr;
  ColorPicker* foreColour = nullptr;
  ColorPicker* backColour = nullptr;
  QComboBox* fontList = nullptr;
  QCheckBox* highlightLine = nullptr;
  QCheckBox* lineNumbers = nullptr;
  QCheckBox* leftMargin = nullptr;
  QCheckBox* whiteSpaces = nullptr;
  QCheckBox* selectionBounds = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void TabSelected(int index);
  void EntrySelected(int row);
  // The selected entry of the shared table, or null without one.
  EditorColorEntry* SelectedEntry();
  EditorViewOptions CheckedOptions() const;

  ProjectModel& model_;
  EditorOptionsServices services_;
  EditorTarget target_ = EditorTarget::Basic;
  ToolWindowFrame* frame_ = nullptr;
  ImageButton* icon_ = nullptr;
  std::unique_ptr<controls::cFlatControl> flat_;
  bool unloaded_ = false;
};

}  // namespace veldrano::editors
