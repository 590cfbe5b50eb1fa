/*
 * Builds the main window's frame, routes menu, toolbar and processor list input to commands, and
 * writes the status cells and the ReOpen caption. The constructor settles the message box and
 * clock first, because the tool chain is built on them. BuildMenus fills actions_ and
 * mnuFileReOpen_, so it has to run before ConnectMenuCommands, ShowReOpen or
 * RefreshProjectWindows. A processor is chosen by Enter in the combo or by a pick in its list;
 * eventFilter marks the pick in listPick_ and the combo's activated handler uses it up. Closing
 * goes through closeEvent, which can refuse, while the destructor only takes the parts down in
 * order.
 */
#include "veldrano/ui/main/main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "veldrano/base/clock.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/device/device_loader.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/flat_control.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/controls/mdi_split.h"
#include "veldrano/ui/editors/system_path.h"
#include "veldrano/ui/main/child_windows.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/assembler_runner.h"
#include "veldrano/ui/main/drawn_pictures.h"
#include "veldrano/ui/main/help_window.h"
#include "veldrano/ui/main/left_panel.h"
#include "veldrano/ui/main/menu_icons.h"
#include "veldrano/ui/main/menu_table.h"
#include "veldrano/ui/main/notice_window.h"
#include "veldrano/ui/main/pin_chart_window.h"
#include "veldrano/ui/main/progress_window.h"
#include "veldrano/ui/main/qt_message_box.h"
#include "veldrano/ui/main/show_peripheral_picture.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/pin_window_access.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/main/window_routines.h"

namespace veldrano::ui {

MainWindow::MainWindow(ProjectModel& model, MainWindowServices services, QWidget* parent)
    : QMainWindow(parent), model_(model), services_(std::move(services)) {
  setObjectName("frmMain");
  setWindowIcon(ProgramIcon());
  // A message box, clock or child window set handed in stays the caller's and must outlive this
  // window. Where none came, the own... pointer holds a default, so messages_, clock_ and
  // children_ are non-null from here on.
  if (services_.messages) {
    messages_ = services_.messages;
  } else {
    ownMessages_ = std::make_unique<QtMessageBox>(this, LoadText(259));
    messages_ = ownMessages_.get();
  }
  if (services_.clock) {
    clock_ = services_.clock;
  } else {
    ownClock_ = std::make_unique<SystemClock>();
    clock_ = ownClock_.get();
  }
  if (services_.children) {
    children_ = services_.children;
  } else {
    ownChildren_ = std::make_unique<ChildWindows>();
    children_ = ownChildren_.get();
  }

  // The central widget stacks two rows: the body, with the left panel beside the MDI area, and the
  // summary bar under it. Only the MDI area and the body have stretch 1, so they take up the space
  // when the window is resized.
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* body = new QWidget(central);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  panel_ = new LeftPanel(body);
  mdi_ = new QMdiArea(body);
  mdi_->setMinimumWidth(1);  // the splitter keeps the MDI area's last pixels itself
  mdi_->setBackground(QColor(0x80, 0x80, 0x80));
  controls::WatchWorkArea(*mdi_);
  row->addWidget(panel_);
  row->addWidget(mdi_, 1);
  summary_ = new SummaryBar(central);
  column->addWidget(body, 1);
  column->addWidget(summary_);
  setCentralWidget(central);

  panel_->processorList->installEventFilter(this);
  // lineEdit() is null for a combo that is not editable, so LeftPanel has to make the list
  // editable in its constructor.
  panel_->processorList->lineEdit()->installEventFilter(this);
  // Only a pick from the list selects: the combo also reports an activation
  // when its text loses the focus, which must not load a processor.
  panel_->processorList->view()->installEventFilter(this);
  // An item view gets its keys itself but its mouse events through its viewport, so both are
  // watched to catch either way of picking.
  panel_->processorList->view()->viewport()->installEventFilter(this);
  connect(panel_, &LeftPanel::ButtonClicked, this, [this](int index) { ToolbarClick(index); });
  connect(panel_, &LeftPanel::LinkClicked, this, [this](int index) { LinkClick(index); });
  connect(panel_->processorList, &QComboBox::activated, this, [this] {
    // The flag is cleared before the load, so one pick loads once even if ChooseProcessor opens a
    // message and the combo, losing the focus, reports another activation.
    if (!listPick_) return;
    listPick_ = false;
    ChooseProcessor();
  });

  // The tool chain comes before the progress window, which is then handed to the assembler runner.
  // The progress window's callback looks tools_ up when it is called, so tools_ must still exist
  // for as long as progress_ does.
  tools_ = std::make_unique<ToolChain>(model_, *mdi_, *summary_, *messages_, *clock_, services_.programFolder);
  progress_ = std::make_unique<ProgressWindow>(*mdi_, model_, [this] { tools_->Output().BringToFront(); });
  tools_->Assembler().SetProgressWindow(progress_.get());
  notices_ = std::make_unique<NoticeWindow>(*mdi_);
  pinChart_ = std::make_unique<PinChartWindow>(*mdi_, model_);

  // The status clock runs from the window's creation to its unload.
  clockTimer_ = new QTimer(this);
  // Two ticks a second, delivered only while an event loop runs; none can arrive inside this
  // constructor.
  clockTimer_->setInterval(500);
  connect(clockTimer_, &QTimer::timeout, this, [this] { ClockTick(); });
  clockTimer_->start();
}

MainWindow::~MainWindow() {
  // Qt deletes the left panel in the base class destructor, after this class's members are gone.
  // An activation or filtered event from the combo at that point must not reach them, so the
  // signal and the filters are cut first.
  panel_->processorList->disconnect(this);
  for (QObject* watched : {static_cast<QObject*>(panel_->processorList), static_cast<QObject*>(panel_->processorList->lineEdit()),
                           static_cast<QObject*>(panel_->processorList->view()),
                           static_cast<QObject*>(panel_->processorList->view()->viewport())}) {
    watched->removeEventFilter(this);
  }
  // The child windows go before the MDI area that holds them.
  pinChart_.reset();
  // Left to themselves the members would go in reverse order of declaration, tools_ first. The
  // explicit order lets the progress window go while the tool chain its callback uses is still
  // there, and takes the pointer to it from the assembler runner beforehand.
  notices_.reset();
  tools_->Assembler().SetProgressWindow(nullptr);
  progress_.reset();
  tools_.reset();
  // The override cursor belongs to the whole application, so a wait cursor still set would outlive
  // the window.
  SetBusy(false);
}

// Turns the menu table into Qt menus in one pass. A row with an empty menu field makes a top-level
// entry, and any other row is added to the menu it names. That menu's own row must therefore come
// earlier in the table, or menus.at throws std::out_of_range.
void MainWindow::BuildMenus() {
  std::map<std::string, QMenu*> menus;
  for (const MenuItemSpec& item : MainMenuItems()) {
    const QString caption = QString::fromLatin1(item.caption);
    QAction* action = nullptr;
    if (*item.menu == '\0') {
      // The web site entry is a plain command on the menu bar with no drop-down, so it is not put
      // in menus and no row can name it as its parent.
      if (item.name == std::string("website")) {
        action = menuBar()->addAction(caption);
      } else {
        QMenu* menu = menuBar()->addMenu(caption);
        menus[item.name] = menu;
        // A menu is stored through its menuAction, so visibility, enabling and Action() work alike
        // for menus and items.
        action = menu->menuAction();
      }
    } else {
      QMenu* menu = menus.at(item.menu);
      // A caption of "-" makes a separator and its icon key is ignored. Separators are stored by
      // name too, and if two rows shared a name, the later one would be the one found.
      action = caption == "-" ? menu->addSeparator() : menu->addAction(MenuIcon(item.iconKey), caption);
      if (*item.shortcut != '\0') action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
    }
    action->setObjectName(item.name);
    action->setVisible(item.visible);
    action->setEnabled(item.enabled);
    actions_[item.name] = action;
  }
  editMenu_ = menus.at("edit");
  mnuFileReOpen_ = actions_.at("mnuFileReOpen");
  tools_->AddProgrammerMenu(*menuBar(), nullptr);
  // Last, because it looks its actions up in the map filled above.
  ConnectMenuCommands();
}

QAction* MainWindow::Action(const std::string& name) const {
  const auto found = actions_.find(name);
  return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::ConnectMenuCommands() {
  // Each name here must be a row of the menu table, or the lookup below throws std::out_of_range.
  // A new command needs both the row and an entry here.
  const std::pair<const char*, std::function<void()>> commands[] = {
      // New and Open run as their toolbar buttons do: the activity cell tells
      // the work, then the pause; ReOpen ends with the pause too.
      {"mnuFileNew", [this] { ToolbarClick(0); }},
      {"mnuFileOpen", [this] { ToolbarClick(1); }},
      {"mnuFileReOpen",
       [this] {
         ReopenProject();
         SetStatus(149);
       }},
      {"mnuFileSave", [this] { SaveDocument(); }},
      {"mnuFileSaveAs", [this] { SaveDocumentAs(); }},
      {"mnuFilePageSetup", [this] { PageSetupCommand(); }},
      {"mnuFilePrint", [this] { PrintCommand(); }},
      {"clearclip", [this] { ClearClipboard(); }},
      {"mnuFileExit", [this] { ExitProgram(); }},
      {"undo", [this] { EditCommand(EditOperation::Undo); }},
      {"redo", [this] { EditCommand(EditOperation::Redo); }},
      {"cut", [this] { EditCommand(EditOperation::Cut); }},
      {"copy", [this] { EditCommand(EditOperation::Copy); }},
      {"paste", [this] { EditCommand(EditOperation::Paste); }},
      {"delete", [this] { EditCommand(EditOperation::Delete); }},
      {"finf", [this] { EditCommand(EditOperation::Find); }},
      {"findnext", [this] { EditCommand(EditOperation::FindNext); }},
      {"gotoo", [this] { EditCommand(EditOperation::GoTo); }},
      {"selectall", [this] { EditCommand(EditOperation::SelectAll); }},
      {"wordcont", [this] { WordCount(); }},
      {"mainoptions", [this] { Editors().ShowEditorOptions(false); }},
      {"color", [this] { Editors().ShowEditorOptions(true); }},
      {"fontt", [this] { FontCommand(); }},
      {"website", [this] { OpenWebSite(); }},
      {"mnuHelpContents", [this] { ShowHelpContents(); }},
      {"mnuHelpAbout", [this] { ShowAbout(); }},
  };
  for (const auto& [name, run] : commands) {
    // connect keeps its own copy of the function, so the local array may go when this method
    // returns.
    connect(actions_.at(name), &QAction::triggered, this, run);
  }
}

QComboBox* MainWindow::ProcessorList() const { return panel_->processorList; }

std::string MainWindow::StatusCell() const { return summary_->Cell(kStatusRow, kStatusColumn); }

std::string MainWindow::ActivityCell() const { return summary_->Cell(kActivityRow, kStatusColumn); }

void MainWindow::ShowProcessorStatus(const std::string& text) { summary_->SetCell(kStatusRow, kStatusColumn, text); }

// Puts the name in the combo's edit field without choosing it: the combo's signals are blocked
// meanwhile, and the name is converted from Windows-1252 to Qt's text.
void MainWindow::ShowProcessorName(const std::string& name) {
  const QSignalBlocker quiet(panel_->processorList);
  panel_->processorList->setEditText(FromCp1252(name));
}

void MainWindow::ReloadOutputWindow() {
  if (model_.ToolOpenFlags[kOutputWindow]) tools_->Output().ClearLists();
}

void MainWindow::SetActivity(int textNumber) {
  // Idle, the cell goes on telling how the last build ended.
  const std::string note = tools_ ? tools_->BuildNote() : std::string();
  // Text 149 is the idle text. With a build note present, SetActivity(149) shows the note; with an
  // empty note, or for another number, the cell shows the numbered text itself.
  summary_->SetCell(kActivityRow, kStatusColumn, textNumber == 149 && !note.empty() ? note : LoadText(textNumber));
}

// Qt stacks override cursors, so each set needs exactly one restore. The early return keeps them
// paired: SetBusy(true) twice pushes one cursor, and a single SetBusy(false) takes it off again.
void MainWindow::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

// The message box and observer are passed as plain pointers owned elsewhere, so the result must
// not be used after this window is gone.
DeviceLoadServices MainWindow::DeviceServices() {
  DeviceLoadServices services;
  services.programFolder = services_.programFolder;
  services.messageBox = messages_;
  services.programTitle = LoadText(259);
  services.observer = children_;
  return services;
}

void MainWindow::RefreshProjectWindows() {
  tools_->RefreshBuildSummary();
  children_->RefreshProjectViews();
  RefreshPinWindow();
  RefreshDeviceView();
  // A new project has no path: ReOpen keeps the project open before it.
  ShowReOpen("&ReOpen Project...", model_.ProjectPath.empty() ? reopenPath_ : model_.ProjectPath);
}

void MainWindow::ShowReOpen(const char* prefix, const std::string& path) {
  // After New, `path` can be reopenPath_ itself, passed in by RefreshProjectWindows; the
  // assignment then changes nothing. With an empty path the item stays in the menu but is
  // disabled.
  reopenPath_ = path;
  mnuFileReOpen_->setText(prefix + editors::PathToQt(path));
  mnuFileReOpen_->setEnabled(!path.empty());
}

void MainWindow::RefreshPinWindow() {
  if (services_.pins) services_.pins->RefreshPinWindow();
}

// close() sends a close event, so Exit asks the same questions as the window's close button, and
// the window stays open when the user declines.
void MainWindow::ExitProgram() { close(); }

void MainWindow::ShowHint(int16_t number, const std::string& text) { notices_->ShowHint(number, text); }

void MainWindow::ShowPeripheralPicture(const std::string& caption) {
  // The qualifier is needed: inside the class the plain name finds this member, which hides the
  // free function.
  ui::ShowPeripheralPicture(caption, model_, *pinChart_, *messages_, services_.programFolder);
}

HelpWindow* MainWindow::HelpPages() const { return helpPages_; }

// Tries the help file outside the program first, then in a window of its own, and shows a message
// when no help file is set. That window is made once and reused; helpPages_ is a QPointer, so it
// turns null if the window is deleted and the next call makes a new one.
void MainWindow::ShowHelpContents() {
  if (!helpFile_.empty()) {
    if (ShowHelpFile(helpFile_)) return;
    // No browser: the pages show in a window of the program.
    if (!helpPages_) helpPages_ = new HelpWindow(this);
    helpPages_->setWindowIcon(windowIcon());
    helpPages_->ShowPage(helpFile_);
    return;
  }
  messages_->Show("Impossibile visualizzare il Sommario della Guida. Nessun file della Guida associato al progetto.",
                  ToCp1252(windowTitle()), MessageIcon::Information, MessageButtons::Ok);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  QAbstractItemView* list = panel_->processorList->view();
  const bool listRelease = watched == list->viewport() && event->type() == QEvent::MouseButtonRelease;
  const bool listEnter = watched == list && event->type() == QEvent::KeyPress &&
                         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
  if (listRelease || listEnter) {
    // The list reports the pick while this event is handled; a release that
    // picked nothing must not count later.
    listPick_ = true;
    QTimer::singleShot(0, this, [this] { listPick_ = false; });
    // The event must still reach the list, which makes the pick from it; returning true here would
    // swallow the pick.
    return false;
  }
  const bool fromCombo = watched == panel_->processorList || watched == panel_->processorList->lineEdit();
  if (fromCombo && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ChooseProcessor();
      // Enter is consumed here, so the combo does not handle the same key press as well and report
      // an activation of its own.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) Popup();
  QMainWindow::mousePressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // CloseSource is asked before anything is shut down, so a refusal leaves the window fully
  // working. Unload runs only once the close is certain.
  if (!CloseSource()) {
    event->ignore();
    return;
  }
  Unload();
  event->accept();
}

}  // namespace veldrano::ui
