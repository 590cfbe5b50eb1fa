// The main window's start-up and shut-down sequences.
#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QMdiArea>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "common/profile_file.h"
#include "veldrano/base/message_box.h"
#include "veldrano/base/path_text.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/flat_control.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/controls/mdi_split.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/toolchain/assembler_outputs.h"
#include "veldrano/ui/editors/system_path.h"
#include "veldrano/ui/main/child_windows.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/left_panel.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/screen_fit.h"
#include "veldrano/ui/main/settings_store.h"
#include "veldrano/ui/main/status_line.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/main/window_placement.h"
#include "veldrano/ui/main/window_routines.h"

#ifndef VELDRANO_REVISION
#define VELDRANO_REVISION 0
#endif

namespace veldrano::ui {

using controls::PixelsToTwips;
using controls::TwipsToPixels;

namespace {

// The smallest main window that holds the panel, an editor and the summary.
constexpr QSize kSmallestUsableSize(400, 300);

// The .ASM beside a source; none when it would name the source itself.
std::string AssemblerPathOf(const std::string& sourcePath) {
  const auto path = AsmPathOfSource(sourcePath);
  return path ? path->string() : std::string();
}

// A source that the BASIC editor could load.
bool ReadableFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::path file(path);
  return std::filesystem::is_regular_file(file, error) && common::ReadFileBytes(file).has_value();
}

}  // namespace

void MainWindow::Load() {
  // The command runner and the owner-drawn menus come with their own parts;
  // the menus are plain Qt menus.
  BuildMenus();
  panel_->ComputePanelGroupsTop();

  flatPainter_ = std::make_unique<controls::cFlatControl>();
  flatPainter_->Attach(panel_->processorList);
  flatPainter_->SetFlatStyle(2);

  splitter_ = std::make_unique<controls::cMDISplit>();
  // The panel opens wide enough for its captions in the substitute fonts,
  // and the splitter lets the user widen it further.
  const int panelWidth = std::max(TwipsToPixels(2250), panel_->FittingWidth());
  splitter_->SetMaxSize(2 * panelWidth);
  splitter_->SetMinSize(10);
  panel_->setFixedWidth(panelWidth);
  panel_->Restack();
  splitter_->Attach(panel_);

  panel_->LayoutGroups();
  panel_->groups[0]->SetExpanded(false);
  panel_->groups[0]->SetExpanded(true);
  for (int g = 1; g < 4; ++g) panel_->groups[static_cast<std::size_t>(g)]->SetExpanded(false);
  panel_->Restack();

  // The window's close button stays (the window manager keeps it): closing
  // runs the Exit command's sequence in closeEvent.
  tools_->LoadBuildSummary();
  model_.InterruptListChanged = false;
  SetProjectDefaults(model_);
  RestorePlacement();
  LoadProcessorList();
  helpFile_ = HelpFilePath(services_.programFolder);
  SetActivity(149);
  setWindowTitle(FromCp1252(LoadText(259) + LoadText(260)) + QString::number(VELDRANO_REVISION));
  model_.DocumentSaved = true;

  if (!services_.commandLine.empty()) model_.ProjectPath = services_.commandLine;
  bool projectOpened = false;
  if (!model_.ProjectPath.empty()) {
    if (!ReadableFile(model_.ProjectPath)) {
      // Nothing of the project is taken: the start-up goes on without it.
      messages_->Show(PathAsText(model_.ProjectPath) + "  NOT FOUND    ", "", MessageIcon::Critical,
                      MessageButtons::Ok);
      model_.ProjectPath.clear();
    } else if (!SourceLoadable(model_.ProjectPath)) {
      model_.ProjectPath.clear();
    } else {
      if (!OpenCommandLineProject()) {
        SettingsInStep();
        return;
      }
      projectOpened = true;
    }
  }

  QApplication::processEvents();
  show();
  // A window manager frames the window after it is shown; the title bar and
  // borders come on the screen once they are known.
  KeepFrameOnScreenWhenFramed(*this);

  if (!projectOpened) {
    // Without a stored project (a fresh profile) ReOpen has nothing to open.
    model_.ProjectPath = ReadLastProjectPath(LoadText(259), "");
    ShowReOpen("&ReOpen Document....", model_.ProjectPath);
    QComboBox* combo = panel_->processorList;
    {
      const QSignalBlocker quiet(combo);
      combo->setEditText(combo->count() > 0 ? combo->itemText(0) : QString());
    }
    ChooseProcessor();
  }
  SettingsInStep();
}

void MainWindow::RestorePlacement() {
  QSize screen(1024, 768);
  QRect desk(QPoint(0, 0), screen);
  if (const QScreen* s = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    screen = s->size();
    desk = s->availableGeometry();
  }
  const WindowPlacement p = ReadWindowPlacement(LoadText(259), static_cast<long>(PixelsToTwips(screen.width())),
                                                static_cast<long>(PixelsToTwips(screen.height())));
  // A place stored on a larger or another screen is brought onto this one; a
  // size too small to work in (a width of 0, a few pixels) is a first start's.
  QRect stored(TwipsToPixels(p.left), TwipsToPixels(p.top), TwipsToPixels(p.width), TwipsToPixels(p.height));
  const QSize smallest = kSmallestUsableSize.boundedTo(desk.size());
  if (stored.width() < smallest.width() || stored.height() < smallest.height()) {
    stored.setSize(screen - QSize(TwipsToPixels(kFirstStartMargin), TwipsToPixels(kFirstStartMargin)));
  }
  const QRect shown = controls::KeptInside(stored.translated(-desk.topLeft()), desk.size(), true).translated(desk.topLeft());
  move(shown.topLeft());
  resize(shown.size());
}

bool MainWindow::OpenCommandLineProject() {
  const std::string asmPath = AssemblerPathOf(model_.ProjectPath);
  children_->SetAsmPathLabel(asmPath);
  std::error_code error;
  const bool asmExists = !asmPath.empty() && std::filesystem::exists(asmPath, error);
  if (asmExists) children_->OpenAsmFile(asmPath);
  children_->OpenBasicFile(model_.ProjectPath);
  model_.DocumentSaved = true;
  children_->SetBasicPathLabel(model_.ProjectPath);

  // From here a failing step is skipped.
  auto step = [](auto&& action) {
    try {
      action();
    } catch (const std::exception&) {
    }
  };
  step([&] {
    ResetDeviceAndCompilerState(model_, *this);
    LoadProjectSettings(model_, false, *this);
  });
  if (asmExists) step([&] { children_->SetAsmIncludeTabCaption("P" + vb::LCase(model_.DeviceName) + ".inc"); });
  step([&] {
    ShowProcessorStatus(ProcessorStatusText(model_));
    ShowProcessorName(model_.DeviceName);
  });
  bool loaded = false;
  step([&] { loaded = LoadProjectDevice(model_, DeviceServices()); });
  if (!loaded) {
    SetBusy(false);
    return false;
  }
  step([&] { LoadProjectDeviceOrigins(model_, services_.programFolder); });
  step([&] { LoadProjectSettings(model_, false, *this); });
  // The last build's figures, as Open shows them.
  step([&] {
    tools_->LoadBuildSummary();
    tools_->ColourCountCells();
    SetActivity(149);
  });
  step([&] { RefreshProjectWindows(); });
  // The assembler window may have opened before the project's processor was
  // read: its include views are read again for the project's own device.
  if (asmExists) step([&] { Editors().ReloadAsmIncludes(); });
  step([&] { children_->ShowBasicEditor(); });
  return true;
}

void MainWindow::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  flatPainter_.reset();
  if (splitter_) splitter_->Detach();
  splitter_.reset();
  clockTimer_->stop();
  if (!isMinimized()) {
    // A store that refuses a value skips that step; the program still ends.
    const std::string title = LoadText(259);
    try {
      SaveWindowPlacement(title, {static_cast<long>(PixelsToTwips(x())), static_cast<long>(PixelsToTwips(y())),
                                  static_cast<long>(PixelsToTwips(width())),
                                  static_cast<long>(PixelsToTwips(height()))});
    } catch (const SettingsStoreError&) {
    }
    try {
      SaveLastProjectPath(title, model_.ProjectPath);
    } catch (const SettingsStoreError&) {
    }
  }
  mdi_->closeAllSubWindows();
  SetBusy(false);
  QCoreApplication::quit();
}

}  // namespace veldrano::ui
