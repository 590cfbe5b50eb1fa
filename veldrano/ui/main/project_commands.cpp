// The File menu's project commands: New, Open, ReOpen, Save and Save As.
#include <QApplication>
#include <QFileDialog>

#include "veldrano/base/message_box.h"
#include "veldrano/editors/editor_file.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/model/settings_values.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/toolchain/assembler_outputs.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/interrupt_window_access.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/settings_store.h"
#include "veldrano/ui/main/status_line.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/main/window_placement.h"

namespace veldrano::ui {

namespace {

// The dialogs list sources in either case of the extension.
const char* const kProjectFilter = "File Veldrano (*.MPT *.mpt);;File of text (*.txt);;all the files (*)";

bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// A name typed without an extension is a project source: the Open dialog
// lists sources by their extension.
std::string WithProjectExtension(const std::string& path) {
  return std::filesystem::path(path).extension().empty() ? path + ".MPT" : path;
}

// The folder a stored project path stands for (the path itself when it names one).
std::string FolderOf(const std::string& path) {
  std::error_code error;
  if (path.empty() || std::filesystem::is_directory(path, error)) return path;
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

bool MainWindow::SourceLoadable(const std::string& path) {
  const editors::EditorFileRead read = editors::ReadEditorFile(path);
  if (!read.bytes) messages_->Show(read.problem, "", MessageIcon::Critical, MessageButtons::Ok);
  return read.bytes.has_value();
}

std::string MainWindow::ChooseFile(const std::string& title, const std::string& folder) {
  if (services_.fileDialog) return services_.fileDialog(title, folder);
  const QString dir = FromCp1252(folder);
  const QString chosen = title == "Open" ? QFileDialog::getOpenFileName(this, "Open", dir, kProjectFilter)
                                         : QFileDialog::getSaveFileName(this, FromCp1252(title), dir, kProjectFilter);
  return ToCp1252(chosen);
}

void MainWindow::LoadNewDoc() {
  if (!Editors().CloseBasicEditor()) return;
  tools_->Output().Unload();
  model_.ProjectPath.clear();
  // ReOpen has no project to name until one is saved or opened.
  mnuFileReOpen_->setText("&ReOpen Project...");
  mnuFileReOpen_->setEnabled(false);
  // The new project's settings come before its editor, whose handler list
  // follows the interrupts ticked.
  ClearProjectSettings(model_);
  Editors().ShowBasicEditor();
  Editors().SetBasicPathLabel("");
  // The new project's interrupt records hold no list: an open interrupt
  // window builds it again, with nothing ticked.
  model_.InterruptListDevice.clear();
  if (services_.interrupts) services_.interrupts->RefreshInterruptWindow();
  model_.DocumentSaved = true;
  // No figure or colour of the last project's build stays in the summary.
  ClearBuildFigures(model_);
  tools_->LoadBuildSummary();
  tools_->ColourCountCells();
  SettingsInStep();
}

bool MainWindow::ProjectSettingsChanged() { return !(SettingsValues(model_) == settingsInStep_); }

void MainWindow::SettingsInStep() { settingsInStep_ = SettingsValues(model_); }

void MainWindow::OpenProject() {
  const std::string title = LoadText(259);
  const std::string last = ReadLastProjectPath(title, "");
  const std::string folder = FolderOf(last.empty() ? services_.programFolder.string() : last);
  if (Editors().BasicEditorLoaded() && (!model_.DocumentSaved || ProjectSettingsChanged())) {
    const MessageAnswer answer = messages_->Show(Editors().BasicPathLabel() + " not saved, to save now? ", "",
                                                 MessageIcon::None, MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Cancel) return;
    // A save that did not happen keeps the source: nothing is opened over it.
    if (answer == MessageAnswer::Yes && SaveDocument() != SaveResult::Saved) return;
  }
  // A cancel, or a name without a file, changes nothing: the open windows stay.
  const std::string chosen = ChooseFile("Open", folder);
  if (!FileExists(chosen) || !SourceLoadable(chosen)) return;
  model_.ProjectPath = chosen;
  try {
    SaveLastProjectPath(title, chosen);
  } catch (const SettingsStoreError&) {
  }
  LoadChosenProject(chosen, true);
}

void MainWindow::ReopenProject() {
  if (!FileExists(model_.ProjectPath)) {
    messages_->Show(model_.ProjectPath + "  NOT FOUND    ", "", MessageIcon::Critical, MessageButtons::Ok);
    return;
  }
  if (!SourceLoadable(model_.ProjectPath) || !Editors().CloseBasicEditor()) return;
  LoadChosenProject(model_.ProjectPath, false);
}

void MainWindow::LoadChosenProject(const std::string& path, bool clearAsmWhenMissing) {
  ClosePeripheralSheet();
  if (services_.interrupts) services_.interrupts->CloseInterruptWindow();
  // The whole settings file is read before the device: a device that does
  // not load leaves no settings of the previous project behind. A setting
  // the file lacks (or a project without one) has its new-project value.
  ResetDeviceAndCompilerState(model_, *this);
  ClearProjectSettings(model_);
  LoadProjectSettings(model_, false, *this);
  ShowProcessorStatus(ProcessorStatusText(model_));
  ShowProcessorName(model_.DeviceName);
  Editors().ShowBasicEditor();
  QApplication::processEvents();
  if (!Editors().OpenBasicFile(path)) {
    messages_->Show(path + " - the file could not be read.", "", MessageIcon::Critical, MessageButtons::Ok);
    return;
  }
  QApplication::processEvents();
  model_.InterruptListDevice.clear();
  model_.DocumentSaved = true;
  Editors().SetBasicPathLabel(path);

  const std::optional<std::filesystem::path> asmPath = AsmPathOfSource(path);
  Editors().SetAsmPathLabel(asmPath ? asmPath->string() : std::string());
  std::error_code error;
  if (asmPath && std::filesystem::exists(*asmPath, error)) {
    Editors().ShowAsmEditor();
    QApplication::processEvents();
    Editors().OpenAsmFile(*asmPath);
    Editors().ReloadAsmIncludes();
    QApplication::processEvents();
  } else if (clearAsmWhenMissing && Editors().AsmEditorLoaded()) {
    Editors().ClearAsmText();
    Editors().ReloadAsmIncludes();
  }
  Editors().ShowBasicEditor();

  if (!LoadProjectDevice(model_, DeviceServices())) {
    SetBusy(false);
    tools_->ColourCountCells();
    SettingsInStep();
    return;
  }
  LoadProjectDeviceOrigins(model_, services_.programFolder);
  LoadProjectSettings(model_, false, *this);
  RefreshProjectWindows();
  tools_->LoadBuildSummary();
  tools_->ColourCountCells();
  SettingsInStep();
}

SaveResult MainWindow::SaveDocument() {
  if (!Editors().BasicEditorLoaded()) return SaveResult::Cancelled;
  std::string path = Editors().BasicPathLabel();
  const bool untitled = path.empty();
  if (untitled) {
    path = ChooseFile("Save", model_.ProjectPath);
    if (path.empty()) return SaveResult::Cancelled;
    path = WithProjectExtension(path);
  }
  if (!Editors().SaveBasicText(path)) {
    messages_->Show(path + " - the file could not be written.", "", MessageIcon::Critical, MessageButtons::Ok);
    return SaveResult::Cancelled;
  }
  model_.ProjectPath = path;
  if (untitled) Editors().SetBasicPathLabel(path);
  const SettingsSaveResult settings = SaveProjectSettings(model_, *messages_);
  if (!settings.ok()) {
    if (settings.status == SaveStatus::WriteFailed) {
      messages_->Show(settings.message, "", MessageIcon::Critical, MessageButtons::Ok);
    }
    model_.DocumentSaved = false;
    return SaveResult::Cancelled;
  }
  model_.DocumentSaved = true;
  SettingsInStep();
  RefreshProjectWindows();
  // No program, no .ASM: an empty file would replace the last one built.
  if (!untitled && Editors().HasAsmText()) {
    // A source whose .ASM would be the source itself gets none written.
    if (const auto asmPath = AsmPathOfSource(path)) {
      if (!Editors().SaveAsmText(*asmPath)) {
        messages_->Show(asmPath->string() + " - the file could not be written.", "", MessageIcon::Critical,
                        MessageButtons::Ok);
      }
    }
  }
  return SaveResult::Saved;
}

void MainWindow::SaveDocumentAs() {
  if (!Editors().BasicEditorLoaded()) return;
  const std::string chosen = ChooseFile("Save As", model_.ProjectPath);
  if (chosen.empty()) return;
  const std::string path = WithProjectExtension(chosen);
  if (!Editors().SaveBasicText(path)) {
    messages_->Show(path + " - the file could not be written.", "", MessageIcon::Critical, MessageButtons::Ok);
    return;
  }
  model_.ProjectPath = path;
  Editors().SetBasicPathLabel(path);
  const SettingsSaveResult settings = SaveProjectSettings(model_, *messages_);
  if (!settings.ok()) {
    if (settings.status == SaveStatus::WriteFailed) {
      messages_->Show(settings.message, "", MessageIcon::Critical, MessageButtons::Ok);
    }
    model_.DocumentSaved = false;
    return;
  }
  model_.DocumentSaved = true;
  SettingsInStep();
  RefreshProjectWindows();
}

}  // namespace veldrano::ui
