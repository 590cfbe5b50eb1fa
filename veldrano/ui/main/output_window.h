#pragma once
// The output window. Three collapsible panels under a caption strip:
// the compiler's diagnostics, the lines of the assembler's error file and the
// programmer log. A double click on a diagnostic moves the editor concerned
// to its line.
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;
class QSizeGrip;

namespace veldrano {
class MessageBox;
struct ProjectModel;
}  // namespace veldrano
namespace veldrano::controls {
class cLogo;
class xFrame;
}  // namespace veldrano::controls

namespace veldrano::ui {

class ClickImage;
class EditorNavigator;

inline constexpr int kCompilerPanel = 0;
inline constexpr int kAssemblerPanel = 1;
inline constexpr int kProgrammerPanel = 2;

class OutputForm : public QWidget {
  Q_OBJECT
 public:
  OutputForm(EditorNavigator& editors, MessageBox& messages, QWidget* parent = nullptr);
  ~OutputForm() override;

  // Lays the panels out in the window (also on every resize).
  void LayOut();
  // Empties the compiler and assembler lists.
  void ClearLists();
  // A double click on line `row` of list `index` (0 compiler, 1 assembler).
  void GoToListLine(int index, int row);
  // A click on the header of panel `index`: the accordion.
  void PanelClicked(int index);
  // Appends to the programmer log, caret at the end.
  void AppendLog(const std::string& text);
  // The log as appended, line breaks as the tool wrote them.
  const std::string& LogText() const { return log_; }

  QWidget* captionStrip = nullptr;
  QLabel* captionLabel = nullptr;      // "Output"; dragging it moves the window
  ClickImage* closeImage = nullptr;
  QLabel* noticeIcon = nullptr;
  std::array<controls::xFrame*, 3> panels{};
  std::array<QListWidget*, 2> lists{};  // compiler, assembler
  QPlainTextEdit* logView = nullptr;  // txtOutputs: the programmer log
  QSizeGrip* sizeGrip = nullptr;  // stands in for the sizable border

 signals:
  // The window is closing (its close image, or the MDI area closing all).
  void Unloaded();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // `number`: the line number the compiler diagnostic carries, when it does.
  void GoToLine(int index, const std::string& line, std::optional<long> number);

  EditorNavigator& editors_;
  MessageBox& messages_;
  std::unique_ptr<controls::cLogo> painter_;
  std::string log_;
  QPoint dragOffset_;
  bool dragging_ = false;
};

// The window's life in the MDI area: created on first use, not shown until
// asked; ToolOpenFlags(11) is set while it exists.
class OutputWindow {
 public:
  OutputWindow(QMdiArea& area, ProjectModel& model, EditorNavigator& editors, MessageBox& messages);
  ~OutputWindow();

  bool Loaded() const { return !sub_.isNull(); }
  // Creates the window when needed, without showing it.
  OutputForm& Form();
  void Show();
  void BringToFront();
  void Unload();

  // The fill method: empties both lists while the window is loaded.
  void ClearLists();
  // `number`: the source line the diagnostic concerns; a double click goes there.
  void AddCompilerLine(const std::string& line, std::optional<long> number = std::nullopt);
  void ClearCompilerList();
  void AddAssemblerLine(const std::string& line);
  // Shows the window with its log panel open (closing the two lists' panels
  // when the log panel was closed).
  void OpenLogPanel();
  // Brings the window to the front with panel `panel` open and the other
  // unpinned panels closed.
  void ShowPanel(int panel);

 private:
  QMdiArea& area_;
  ProjectModel& model_;
  EditorNavigator& editors_;
  MessageBox& messages_;
  QPointer<QMdiSubWindow> sub_;
  QPointer<OutputForm> form_;
};

}  // namespace veldrano::ui
