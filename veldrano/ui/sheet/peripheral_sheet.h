#pragma once
// The peripheral sheet, a child of the main window's MDI area
// that shows one page of settings as a two-column grid. A click on a row marks
// it and places the editor of its key over the Value cell: the text editor,
// the tuning slider beside a read-only text, the choice button and its list,
// or (right click on a pin row) the Input/Output toggle. The editors' logic
// lives in the sheet's core; this window places and drives the widgets.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "veldrano/sheet/lists/choice_list.h"
#include "veldrano/sheet/sheet_row.h"
#include "veldrano/sheet/wizard_context.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace veldrano::controls {
class cLogo;
}

namespace veldrano::ui {

class ClickImage;

// The keypad set-up window as the sheet sees it: docked under the sheet and
// closed with it. The set-up windows provide it.
class KeypadDock {
 public:
  virtual ~KeypadDock() = default;
  // Places the window's top left corner at `topLeft` (coordinates of the MDI
  // area's viewport), makes it `width` wide and brings it to the front.
  virtual void DockAt(const QPoint& topLeft, int width) = 0;
  virtual void Close() = 0;
};

// What the sheet asks of the main window; an empty entry does nothing.
struct SheetWindowServices {
  MessageBox* messages = nullptr;                           // required
  std::function<void(const std::string&)> selectProcessor;  // the processor box and its selection
  std::function<void(int)> showNotice;                      // the notice window with a text number
  std::function<void()> refreshBuildSummary;
  std::function<void()> refreshProjectWindows;
  std::function<void()> refreshPinWindow;
  std::function<void()> showKeypadWindow;                        // the keypad window, shown and brought to the front
  std::function<void(const std::string&)> showPeripheralPicture;  // ShowPeripheralPicture with a caption
  KeypadDock* keypad = nullptr;
};

class PeripheralSheet : public QWidget, public sheet::SheetHost {
  Q_OBJECT
 public:
  PeripheralSheet(ProjectModel& model, const sheet::PageCatalogue& pages, const std::filesystem::path& programFolder,
                  SheetWindowServices services, QWidget* parent = nullptr);
  ~PeripheralSheet() override;

  // Builds page `pageKey` under the title `caption`.
  void ShowPage(const std::string& pageKey, const std::string& caption);
  // The page shown, built again for a new processor.
  void Reload();
  // On activation the keypad window docks under the sheet again.
  void Activated();

  sheet::WizardContext& Context() { return context_; }
  const sheet::SheetPage& Page() const { return page_; }
  std::string Title() const;

  // Widgets, for the window's tests.
  QTableWidget* Grid() const { return grid_; }
  QLineEdit* TextEditor() const { return textEditor_; }
  QScrollBar* TuningSlider() const { return tuningSlider_; }
  QToolButton* ChoiceButton() const { return choiceButton_; }
  QTreeWidget* ChoiceList() const { return choiceList_; }
  QPushButton* PinToggle() const { return pinToggle_; }
  ClickImage* CloseImage() const { return closeImage_; }
  QLabel* RowName() const { return rowName_; }
  QLabel* RowDescription() const { return rowDescription_; }
  QTableWidget* ConfigGrid() const { return configGrid_; }
  QListWidget* ConfigList() const { return configList_; }
  // The grid row (1 = the page's first row) whose Name is bold; 0 for none.
  int MarkedRow() const { return markedRow_; }
  // Where an editor over the Value cell of grid row `row` goes, in the sheet's coordinates.
  QRect ValueCellRect(int row) const;

  // The grid's events, by grid row (1 = the page's first row).
  void RowClicked(int row);
  void RowDoubleClicked(int row);
  void RowRightClicked(int row);
  // The choice list of the current row's key.
  void OpenChoiceList();
  // A click on the configuration grid, by grid row (1 = the first field).
  void ConfigRowClicked(int row);
  // The overlay button of a button row (grid row).
  void OverlayButtonClicked(int row);

  // SheetHost
  void SetValueCell(int row, const std::string& text) override;
  void RebuildPage() override;
  void RefreshBuildSummary() override;
  void RefreshProjectWindows() override;
  void MarkBasicEditorFilled() override;
  void RefreshPinWindow() override;
  double BaudErrorPercent(long baud) override;
  void WriteBackAnalogPins(const std::string& rowName) override;
  void SelectProcessor(const std::string& designation) override;
  void ShowNotice(int textNumber) override;
  void CloseKeypadWindow() override;
  MessageBox& Messages() override { return *services_.messages; }

 signals:
  // A button row's overlay button was pressed (grid row).
  void ButtonRowPressed(int row);
  // The close image was clicked.
  void CloseRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  QSize minimumSizeHint() const override;

 private:
  static constexpr double kChoiceButtonWidth = 495;  // twips, the choice button beside a value
  static constexpr double kListHeight = 1000;        // twips, the open choice list
  int leastGridHeight_ = 0;  // the grid's height with three rows shown (all, when fewer)

  void BuildWidgets();
  void FillGrid();
  // Hides the editors, places the button rows, fits the height
  // (after a resize, keeps the height the window was given where it can).
  void Relayout(bool keepHeight = false);
  void PlaceButtonRows();
  void FitHeight(bool keepHeight);
  // Widens the window, within the work area, until the page's texts fit
  // their columns; it never narrows it.
  void WidenForTexts();
  // The widest text of a grid's column, with the cell's margins.
  static int ColumnTextWidth(const QTableWidget& grid, int column);
  // A column's share of the width, or more where its widest text needs it
  // (a window that a small screen keeps narrow), up to half the width.
  static int ShareOrText(const QTableWidget& grid, int column, double share, int width);
  void DockKeypad();
  void HideEditors();
  void SetMarkedRow(int row);
  int CurrentRow() const;
  // The text editor's, the list's and the toggle's events.
  void OpenTextEditor(int row, const QString& text, const QRect& geometry);
  bool TextEditorKey(QKeyEvent* event);
  void TextEditorChanged();
  void CloseTextEditor();
  void ShowChoiceList();
  void ChoiceItemClicked(QTreeWidgetItem* item);
  void ChoiceItemChanged(QTreeWidgetItem* item);
  bool ChoiceListKey(QKeyEvent* event);
  void ShowTyped();
  // What was typed into the list goes with the list's head.
  void DropTyped();
  void CloseChoiceList();
  void PinTogglePressed();
  void SliderChanged(int value);
  void SliderDragged(int position);
  void DragCaption(QMouseEvent* event);
  // Fills the list of the configuration words of the device.
  void FillConfigGrid();
  void PlaceConfigGrid();
  bool ConfigListKey(QKeyEvent* event);
  void ConfigListClicked();
  void CommitConfigChoice();
  void CloseConfigList();
  void ConfigListPointer(const QPoint& position);

  SheetWindowServices services_;
  sheet::WizardContext context_;
  sheet::SheetPage page_;
  sheet::ChoiceList list_;  // the items the choice list shows

  QWidget* captionStrip_ = nullptr;
  QLabel* title_ = nullptr;
  ClickImage* closeImage_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* rowName_ = nullptr;
  QLabel* rowDescription_ = nullptr;
  QLineEdit* textEditor_ = nullptr;
  QScrollBar* tuningSlider_ = nullptr;
  QToolButton* choiceButton_ = nullptr;
  QTreeWidget* choiceList_ = nullptr;
  QPushButton* pinToggle_ = nullptr;
  QTableWidget* configGrid_ = nullptr;
  QListWidget* configList_ = nullptr;

  bool editorOpen_ = false;  // text editor, slider or pin toggle shown
  int markedRow_ = 0;        // the grid row marked as current
  int editedRow_ = 0;        // the row the open editor works on
  bool filling_ = false;     // the list is being filled or closed: its signals are not the user's
  bool refusing_ = false;    // a typed choice is being refused: the list keeps its place
  QString typed_;            // typed into the open single-choice list
  bool configListOpen_ = false;  // the configuration option list is shown
  int lastListKey_ = 0;          // key code of the last key pressed in the option list
  bool configKeyInList_ = false;  // the option list is handling a key passed on to it
  QPoint dragOffset_;  // where the caption strip was grabbed, in the sub-window
  std::unique_ptr<controls::cLogo> captionPainter_;
};

}  // namespace veldrano::ui
