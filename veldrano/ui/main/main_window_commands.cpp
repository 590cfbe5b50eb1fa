// The main window's toolbar, left panel links, Build all, and the Edit,
// Tools, Options and Help commands.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDate>
#include <QDesktopServices>
#include <QLocale>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTime>
#include <QUrl>

#include "common/profile_file.h"
#include "veldrano/base/clock.h"
#include "veldrano/base/message_box.h"
#include "veldrano/base/path_text.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/editors/editor_settings.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/toolchain/assembler_outputs.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/device_view_access.h"
#include "veldrano/ui/main/font_dialog.h"
#include "veldrano/ui/main/left_panel.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/panel_links.h"
#include "veldrano/ui/main/interrupt_window_access.h"
#include "veldrano/ui/main/peripheral_sheet_access.h"
#include "veldrano/ui/main/pin_window_access.h"
#include "veldrano/ui/main/programmer_runner.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/main/word_count.h"
#include "veldrano/ui/tools/converter_window.h"
#include "veldrano/ui/tools/hid_terminal/hid_window.h"
#include "veldrano/ui/tools/hid_terminal/hidapi_backend.h"
#include "veldrano/ui/tools/usart_terminal/usart_window.h"

namespace veldrano::ui {

namespace {

// The date and time of `now` in the system's short date and long time forms.
std::string DateAndTime(const DateTime& now) {
  const QLocale locale = QLocale::system();
  const QString date = locale.toString(QDate(now.year, now.month, now.day), QLocale::ShortFormat);
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  timeFormat.remove(QLatin1Char('t'));
  const QString time = locale.toString(QTime(now.hour, now.minute, now.second), timeFormat.trimmed());
  return ToCp1252(date + " " + time);
}

std::string TrueFalse(bool value) { return value ? "True" : "False"; }

constexpr int kPeripheralSheetWindow = 30;  // ToolOpenFlags entry of the sheet

}  // namespace

MainEditors& MainWindow::Editors() {
  static NoMainEditors none;
  return services_.editors ? *services_.editors : none;
}

void MainWindow::SetStatus(int textNumber) { SetActivity(textNumber); }

void MainWindow::ToolbarClick(int index) {
  switch (index) {
    case 0:
    case 1:
    case 2:
      SetStatus(150);
      QApplication::processEvents();
      if (index == 0) LoadNewDoc();
      if (index == 1) OpenProject();
      if (index == 2) SaveDocument();
      break;
    case 3:
      PrintCommand();
      break;
    case 4:
      if (Editors().BasicEditorLoaded()) Editors().ShowBasicEditor();
      break;
    case 5:
      ShowAsmEditor();
      break;
    case 6:
      ShowOutputWindow();
      break;
    case kBuildAllButton:
      BuildAll();
      return;
    case 8:
      tools_->Programmer().Run(kProgramDevice);
      break;
    case kRegisterMapButton:
      if (services_.deviceView) services_.deviceView->ShowRegisterMap();
      break;
    case 10:
      ShowHelpContents();
      break;
    default:
      break;
  }
  SetStatus(149);
}

void MainWindow::BuildAll() {
  QApplication::processEvents();
  if (tools_->Running()) return;
  if (!Editors().BasicEditorLoaded()) {
    SetStatus(149);
    return;
  }
  if (vb::Val(model_.OscillatorHz) == 0) {
    messages_->Show(LoadText(1), "", MessageIcon::None, MessageButtons::Ok);
    SetBusy(false);
    return;
  }
  if (const BuildStart start = AsmEditsKeptBeforeBuild(); !start.go) {
    // After the user's Yes, a build that does not start says why.
    if (!start.whyNot.empty()) ShowBuildNotRun(start.whyNot);
    SetStatus(149);
    return;
  }
  SetStatus(501);
  model_.compiler.BuildCancelled = false;
  saveFailed_ = false;
  nameRefused_.clear();
  // Once the source is saved, the output window's lists show this build's
  // diagnostics alone, also when it stops early.
  const compiler::CompileResult result = Editors().Compile();
  if (StoppedBeforeWriting(result)) {
    if (!saveFailed_) {
      // Declined (Cancel at a question, no processor): nothing was built,
      // and the last build's files and summary stay. A name refused for the
      // first save is told.
      if (!nameRefused_.empty()) ShowBuildNotRun(nameRefused_);
      SetStatus(149);
      return;
    }
    tools_->Output().ClearLists();  // a save that failed stops this build below
  }
  // A Stop that landed as the compile ended stops the build all the same.
  const bool compiled = result.outcome == compiler::CompileOutcome::Completed && !model_.compiler.BuildCancelled;
  bool finished = compiled;  // ran to its end, with or without errors
  if (compiled && result.errorCount < 2) {
    SetStatus(134);
    finished = tools_->AssembleProject() == AssemblyRun::Finished;
  } else {
    // What the editor holds now is no program of this source: no save or
    // assembly takes it for one.
    tools_->DiscardOutputs();
    Editors().MarkAsmTextOfFailedBuild();
  }
  if (!finished) {
    // A save that failed, an abort, no assembler: nothing of this build to
    // show but what a whole compile reported.
    if (compiled) {
      tools_->ShowStoppedAssembly();
    } else {
      tools_->ShowStoppedBuild();
    }
    tools_->ShowErrors();
    tools_->SetBuildNote("Build stopped at " + DateAndTime(clock_->Now()));
    SetStatus(149);
    return;
  }
  if (compiled && result.errorCount >= 2) {
    // The assembler did not run: the summary shows none of its figures.
    tools_->ShowStoppedAssembly();
  } else {
    tools_->LoadBuildSummary();
    tools_->ColourCountCells();
  }
  tools_->ShowErrors();
  tools_->SetBuildNote(LoadText(149) + " The last job at " + DateAndTime(clock_->Now()));
  SetStatus(149);
}

void MainWindow::ShowBuildNotRun(const std::string& why) {
  tools_->Output().ClearCompilerList();
  tools_->Output().AddCompilerLine("Build all did not run: " + why);
  tools_->Output().ShowPanel(kCompilerPanel);
  tools_->SetBuildNote("Build all did not run at " + DateAndTime(clock_->Now()));
}

void MainWindow::LinkClick(int index) {
  SetBusy(true);
  SetStatus(150);
  QApplication::processEvents();
  if (model_.DeviceName.empty() || model_.DeviceName == LoadText(500)) {
    messages_->Show(LoadText(136), "", MessageIcon::None, MessageButtons::Ok);
    SetBusy(false);
    return;
  }
  if (index == kBuildLink) {
    ToolbarClick(kBuildAllButton);
  } else if (index == kAssembleLink) {
    SetStatus(134);
    // A Stop of an earlier build is no Stop of this one.
    model_.compiler.BuildCancelled = false;
    // The editor's program goes over the file: a file another program
    // changed since it was read is asked about first, as Save asks.
    DiskChoice program = DiskChoice::Write;
    const auto asmPath = AsmPathOfSource(Editors().BasicPathLabel());
    if (asmPath && Editors().HasAsmText() && !Editors().AsmTextOfFailedBuild()) {
      program = AskAboutChangeOnDisk(*asmPath);
    }
    if (program == DiskChoice::TakeFromDisk) Editors().OpenAsmFile(*asmPath);
    switch (program == DiskChoice::Stop ? AssemblyRun::Refused : tools_->AssembleProject()) {
      case AssemblyRun::Finished:
        tools_->LoadBuildSummary();
        tools_->ColourCountCells();
        break;
      case AssemblyRun::Stopped:
        tools_->ShowStoppedBuild();
        break;
      case AssemblyRun::Refused:
        break;  // nothing was done: the summary of the last job stays
    }
  } else if (index == 29) {
    const std::filesystem::path assembler = services_.programFolder / "halvoren";
    std::error_code error;
    if (!std::filesystem::is_regular_file(assembler, error)) {
      messages_->Show(LoadText(139), "", MessageIcon::Critical, MessageButtons::Ok);
      SetBusy(false);
      return;
    }
    QProcess::startDetached(QString::fromStdString(assembler.string()), {});
  } else if (index == 21) {
    ShowPeripheralPicture(kPanelLinks[21].caption);
  } else if (index == kTerminalLink) {
    tools::ShowUsartTerminal(*mdi_, *messages_, LoadText(259));
  } else if (index == kPinLink) {
    if (services_.pins) services_.pins->ShowPinWindow();
  } else if (index == kInterruptLink) {
    if (services_.interrupts) services_.interrupts->ShowInterruptWindow();
  } else if (index == kConnectionsLink) {
    if (services_.deviceView) services_.deviceView->ShowDeviceView();
  } else if (index == kConverterLink) {
    tools::ShowNumberConverter(*mdi_, *messages_);
  } else if (index == kHidTerminalLink) {
    tools::ShowHidTerminal(*mdi_, *messages_, model_, [] { return std::make_unique<tools::HidapiBackend>(); });
  } else if (const std::string pageKey = PeripheralModuleName(index); !pageKey.empty() && services_.sheet) {
    services_.sheet->OpenPage(pageKey, kPanelLinks[static_cast<std::size_t>(index)].caption);
  }
  // The other links' windows are not part of the program yet: they are disabled.
  SetStatus(149);
  SetBusy(false);
}

void MainWindow::ClosePeripheralSheet() {
  if (model_.ToolOpenFlags[kPeripheralSheetWindow] && services_.sheet) services_.sheet->Close();
}

void MainWindow::DisconnectHidTerminal() { tools::DisconnectHidTerminal(*mdi_); }

void MainWindow::RefreshPeripheralSheet() {
  if (model_.ToolOpenFlags[kPeripheralSheetWindow] && services_.sheet) services_.sheet->Reload();
}

void MainWindow::RefreshDeviceView() {
  if (model_.ToolOpenFlags[kDeviceViewWindow] && services_.deviceView) {
    services_.deviceView->RefreshRegisterMap();
  }
}

void MainWindow::ShowAsmEditor() { Editors().ShowAsmEditor(); }

void MainWindow::ShowOutputWindow() {
  tools_->Output().Show();
  tools_->Output().BringToFront();
}

void MainWindow::EditCommand(EditOperation operation) {
  if (!Editors().ActiveEditorKind().empty()) Editors().RunEditOperation(operation);
}

void MainWindow::WordCount() {
  if (Editors().ActiveEditorKind().empty()) return;
  const std::string text = Editors().ActiveEditorText();
  messages_->Show(WordCountText(text), "Word Count", MessageIcon::Information, MessageButtons::Ok);
}

void MainWindow::PrintCommand() {
  QsciScintilla* editor = Editors().ActiveEditorControl();
  if (!editor) return;
  const std::string kind = Editors().ActiveEditorKind();
  printing_.Print(*editor, OfferedPdfFile(Editors().BasicPathLabel(), kind), this, services_.printDialog);
}

void MainWindow::PageSetupCommand() { EditorPrinting::PageSetup(this); }

void MainWindow::FontCommand() {
  const std::string kind = Editors().ActiveEditorKind();
  if (kind.empty()) return;
  const std::optional<QFont> current = Editors().ActiveEditorFont();
  std::optional<QFont> chosen;
  if (services_.fontDialog) {
    chosen = services_.fontDialog(current.value_or(QFont()));
  } else {
    chosen = ChooseFont(current.value_or(QFont()), this);
  }
  if (!chosen) return;
  Editors().SetActiveEditorFont(*chosen);
  const QFont font = Editors().ActiveEditorFont().value_or(*chosen);
  const std::filesystem::path file =
      editors::SettingsFileForWrite(services_.programFolder, editors::TargetOfKind(kind));
  const std::pair<const char*, std::string> keys[] = {
      {"Bold", TrueFalse(font.bold())},
      {"Italic", TrueFalse(font.italic())},
      {"Name", ToCp1252(font.family())},
      {"Size", vb::Trim(vb::Str(std::round(font.pointSizeF() * 10000) / 10000))},
      {"Strikethrough", TrueFalse(font.strikeOut())},
      {"Underline", TrueFalse(font.underline())},
  };
  for (const auto& [key, value] : keys) {
    if (!common::WriteProfileString(file, "Font", key, value)) {
      messages_->Show(PathAsText(file.string()) + " - the font could not be stored.", "", MessageIcon::Critical,
                      MessageButtons::Ok);
      return;
    }
  }
}

void MainWindow::ClearClipboard() {
  if (messages_->Show("Are you sure you wish to clear the clipboard?", "Clipboard", MessageIcon::Question,
                      MessageButtons::YesNo) == MessageAnswer::Yes) {
    QApplication::clipboard()->setText(QString());
  }
}

void MainWindow::OpenWebSite() { QDesktopServices::openUrl(QUrl(FromCp1252(LoadText(141)))); }

void MainWindow::ShowAbout() {
  QMessageBox box(this);
  box.setWindowTitle("   Veldrano");
  box.setWindowIcon(windowIcon());
  box.setIconPixmap(windowIcon().pixmap(48, 48));
  box.setText(QString("Veldrano  %1.%2.%3").arg(VELDRANO_MAJOR).arg(VELDRANO_MINOR).arg(VELDRANO_REVISION));
  box.setStandardButtons(QMessageBox::Ok);
  // The box is made at least as wide as its title with the frame's buttons.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160;
    grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0,
                  1, grid->columnCount());
  }
  box.exec();
}

void MainWindow::Popup() { editMenu_->popup(QCursor::pos()); }

}  // namespace veldrano::ui
