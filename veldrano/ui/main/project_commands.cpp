// The File menu's project commands: New, Open, ReOpen, Save and Save As.
#include <QApplication>
#include <QFileDialog>

#include <algorithm>

#include "veldrano/base/message_box.h"
#include "veldrano/base/path_text.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/editors/editor_file.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/model/settings_values.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/toolchain/assembler_outputs.h"
#include "veldrano/ui/editors/include_paths.h"
#include "veldrano/ui/editors/system_path.h"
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

// The assembler editor's program kept under a name of the user's.
const char* const kProgramFilter = "Program (*.ASM *.asm);;all the files (*)";

// The files of the project whose source is `source`, by the names the
// program derives from it: the source and its settings file, the program,
// the project include and array macro files, and the assembler's outputs.
// The chip's include file beside them is every project's of the folder.
std::vector<std::filesystem::path> ProjectFiles(const std::string& source) {
  const editors::IncludePaths derived = editors::IncludePathsFor(source, "");
  std::vector<std::filesystem::path> files = {source, ProjectSettingsPath(source), derived.projectInclude,
                                              derived.macroFile};
  if (const std::optional<std::filesystem::path> program = AsmPathOfSource(source)) {
    files.push_back(*program);
    for (const std::filesystem::path& output : AssemblerOutputPaths(*program)) files.push_back(output);
  }
  return files;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const auto folder = std::filesystem::weakly_canonical(a.parent_path(), error);
  return !error && folder == std::filesystem::weakly_canonical(b.parent_path(), error) && !error;
}

bool NameAmong(const std::filesystem::path& file, const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& f : files)
    if (vb::SameText(f.filename().string(), file.filename().string())) return true;
  return false;
}

// Whether Build all of the project whose source is `source` writes `file`
// (letter case aside): a file of the project or the chip's include file.
bool BuildWrites(const std::filesystem::path& file, const std::filesystem::path& source, const std::string& device) {
  std::vector<std::filesystem::path> written = ProjectFiles(source.string());
  written.push_back(editors::IncludePathsFor(source.string(), device).deviceInclude);
  return SameFolder(file, source) && NameAmong(file, written);
}

// The files that a project named `source` would take over: those in its
// folder with a name of its files, whatever the case of their letters, that
// are not files of the project `open` (empty: none is open), sorted by name.
std::vector<std::string> FilesTakenOver(const std::string& source, const std::string& open) {
  const std::vector<std::filesystem::path> names = ProjectFiles(source);
  const std::vector<std::filesystem::path> own = open.empty() ? std::vector<std::filesystem::path>() : ProjectFiles(open);
  std::filesystem::path folder = std::filesystem::path(source).parent_path();
  if (folder.empty()) folder = ".";
  std::vector<std::string> taken;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!NameAmong(entry.path(), names)) continue;
    bool ours = false;
    for (const std::filesystem::path& file : own) {
      std::error_code same;
      ours = ours || std::filesystem::equivalent(entry.path(), file, same);
    }
    if (!ours) taken.push_back(entry.path().string());
  }
  std::sort(taken.begin(), taken.end());
  return taken;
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

std::string MainWindow::ChooseFile(const std::string& title, const std::string& folder, const char* filter) {
  if (services_.fileDialog) return services_.fileDialog(title, folder);
  if (filter == nullptr) filter = kProjectFilter;
  const QString dir = editors::PathToQt(folder);
  // The name gets its extension after the dialog: the replacement question
  // is the program's own (AllowedToReplace).
  const QString chosen =
      title == "Open" ? QFileDialog::getOpenFileName(this, "Open", dir, filter)
                      : QFileDialog::getSaveFileName(this, FromCp1252(title), dir, filter, nullptr,
                                                     QFileDialog::DontConfirmOverwrite);
  return editors::PathFromQt(chosen);
}

bool MainWindow::AllowedToTakeName(const std::string& source, const std::string& title) {
  return AllowedToReplace(FilesTakenOver(source, Editors().BasicPathLabel()), title);
}

bool MainWindow::AllowedToReplace(const std::vector<std::string>& files, const std::string& title) {
  std::string present;
  for (const std::string& file : files) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
      present += PathAsText(std::filesystem::path(file).filename().string()) + " already exists.\r\n";
    }
  }
  if (present.empty()) return true;
  return messages_->Show(present + "Do you want to replace it?", title, MessageIcon::Exclamation,
                         MessageButtons::YesNo) == MessageAnswer::Yes;
}

MainWindow::DiskChoice MainWindow::AskAboutChangeOnDisk(const std::filesystem::path& path) {
  // A file that is gone holds nothing to lose: it is written back.
  std::error_code error;
  if (!Editors().Files().ChangedOnDisk(path) || !std::filesystem::exists(path, error)) return DiskChoice::Write;
  const std::string question = PathAsText(path.string()) +
                               "\r\nhas been changed on disk by another program since it was read.\r\n"
                               "Yes: keep the text here and write it over the file.\r\n"
                               "No: take the file on disk instead (the text here is lost).\r\n"
                               "Cancel: write nothing.";
  switch (messages_->Show(question, "", MessageIcon::Exclamation, MessageButtons::YesNoCancel)) {
    case MessageAnswer::Yes: return DiskChoice::Write;
    case MessageAnswer::No: return DiskChoice::TakeFromDisk;
    default: return DiskChoice::Stop;
  }
}

bool MainWindow::CloseSource() {
  // Settings made while no source is open are dropped with the project as
  // well: the BASIC editor's question covers them first.
  if (!Editors().BasicEditorLoaded()) {
    ProjectModel fresh = model_;
    ClearProjectSettings(fresh);
    if (ChangeDroppedBy(settingsInStep_, SettingsValues(model_), SettingsValues(fresh))) Editors().ShowBasicEditor();
  }
  return Editors().CloseBasicEditor();
}

void MainWindow::LoadNewDoc() {
  if (!CloseSource()) return;
  tools_->Output().Unload();
  model_.ProjectPath.clear();
  // ReOpen keeps its caption: it opens the project that was open before.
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

void MainWindow::SettingsInStep() {
  settingsInStep_ = SettingsValues(model_);
  if (!model_.ProjectPath.empty()) Editors().Files().Remember(ProjectSettingsPath(model_));
}

void MainWindow::OpenProject() {
  const std::string title = LoadText(259);
  const std::string last = ReadLastProjectPath(title, "");
  const std::string folder = FolderOf(last.empty() ? services_.programFolder.string() : last);
  if (Editors().BasicEditorLoaded() && (!model_.DocumentSaved || ProjectSettingsChanged())) {
    const MessageAnswer answer =
        messages_->Show(editors::DocumentName(Editors().BasicPathLabel()) + " not saved, to save now? ", "",
                        MessageIcon::None, MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Cancel) return;
    // A save that did not happen keeps the source: nothing is opened over it.
    if (answer == MessageAnswer::Yes && SaveSource() != SaveResult::Saved) return;
  }
  // The program opened replaces the assembler editor's text as well: its
  // edits have their own question, naming the program's file.
  if (!Editors().AsmEditsMayGo()) return;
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

MainWindow::BuildStart MainWindow::AsmEditsKeptBeforeBuild() {
  const std::optional<MessageAnswer> answer = Editors().AskAboutAsmEdits();
  if (!answer || *answer == MessageAnswer::No) return {};
  if (*answer != MessageAnswer::Yes) return {false, ""};
  // The build writes the program's own file anew: the edits go under a name
  // of the user's, which no file of the build takes.
  const std::filesystem::path source = Editors().BasicPathLabel();
  const std::string chosen = ChooseFile("Save As", source.parent_path().string(), kProgramFilter);
  if (chosen.empty()) return {false, "no file was chosen for the edits of the program."};
  const std::string path = std::filesystem::path(chosen).extension().empty() ? chosen + ".ASM" : chosen;
  if (BuildWrites(path, source, model_.DeviceName)) {
    messages_->Show(PathAsText(path) + "\r\nBuild all writes this file: the edits need a name of their own.", "",
                    MessageIcon::Exclamation, MessageButtons::Ok);
    return {false, PathAsText(path) + " is a file of the build; the edits of the program need a name of their own."};
  }
  if (!AllowedToReplace(std::vector<std::string>{path}, "Save As"))
    return {false, PathAsText(path) + " was not replaced; the edits of the program stay in the editor."};
  if (!Editors().SaveAsmText(path)) {
    messages_->Show(PathAsText(path) + " - the file could not be written.", "", MessageIcon::Critical,
                    MessageButtons::Ok);
    return {false, PathAsText(path) + " could not be written; the edits of the program stay in the editor."};
  }
  return {};
}

void MainWindow::ReopenProject() {
  const std::string path = model_.ProjectPath.empty() ? reopenPath_ : model_.ProjectPath;
  if (!FileExists(path)) {
    messages_->Show(PathAsText(path) + "  NOT FOUND    ", "", MessageIcon::Critical, MessageButtons::Ok);
    return;
  }
  if (!SourceLoadable(path) || !CloseSource()) return;
  model_.ProjectPath = path;
  LoadChosenProject(path, false);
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
    messages_->Show(PathAsText(path) + " - the file could not be read.", "", MessageIcon::Critical, MessageButtons::Ok);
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

SaveResult MainWindow::SaveDocument() { return SaveProject(true); }

SaveResult MainWindow::SaveSource() { return SaveProject(false); }

SaveResult MainWindow::SaveProject(bool withProgram) {
  saveFailed_ = false;
  nameRefused_.clear();
  if (!Editors().BasicEditorLoaded()) return SaveResult::Cancelled;
  std::string path = Editors().BasicPathLabel();
  const bool untitled = path.empty();
  if (untitled) {
    path = ChooseFile("Save", model_.ProjectPath);
    if (path.empty()) return SaveResult::Cancelled;
    path = WithProjectExtension(path);
    if (!AllowedToTakeName(path, "Save")) {
      nameRefused_ = PathAsText(path) + " was not taken; the files of that name stay as they were.";
      return SaveResult::Cancelled;
    }
    return SaveUnder(path, true);
  }
  // Every question comes before the first write: a Cancel writes nothing.
  const DiskChoice source = AskAboutChangeOnDisk(path);
  if (source == DiskChoice::Stop) return SaveResult::Cancelled;
  model_.ProjectPath = path;
  const DiskChoice settings = AskAboutChangeOnDisk(ProjectSettingsPath(model_));
  if (settings == DiskChoice::Stop) return SaveResult::Cancelled;
  // No program, no .ASM (an empty file would replace the last one built), nor
  // the output of a failed build; a source whose .ASM would be the source
  // itself gets none written.
  const bool holdsProgram =
      withProgram && Editors().AsmEditorLoaded() && Editors().HasAsmText() && !Editors().AsmTextOfFailedBuild();
  const std::optional<std::filesystem::path> asmPath = holdsProgram ? AsmPathOfSource(path) : std::nullopt;
  const DiskChoice program = asmPath ? AskAboutChangeOnDisk(*asmPath) : DiskChoice::Write;
  if (program == DiskChoice::Stop) return SaveResult::Cancelled;

  if (source == DiskChoice::TakeFromDisk && !Editors().OpenBasicFile(path)) {
    messages_->Show(PathAsText(path) + " - the file could not be read.", "", MessageIcon::Critical,
                    MessageButtons::Ok);
    saveFailed_ = true;
    return SaveResult::Cancelled;
  }
  if (settings == DiskChoice::TakeFromDisk) TakeSettingsFromDisk();
  const SaveResult saved = SaveUnder(path, source == DiskChoice::Write, settings == DiskChoice::Write);
  if (saved != SaveResult::Saved || !asmPath) return saved;
  if (program == DiskChoice::TakeFromDisk) {
    Editors().OpenAsmFile(*asmPath);
  } else if (!Editors().SaveAsmText(*asmPath)) {
    messages_->Show(PathAsText(asmPath->string()) + " - the file could not be written.", "", MessageIcon::Critical,
                    MessageButtons::Ok);
  }
  return SaveResult::Saved;
}

SaveResult MainWindow::SaveProgram() {
  const std::filesystem::path path = Editors().AsmPathLabel();
  const DiskChoice program = path.empty() ? DiskChoice::Write : AskAboutChangeOnDisk(path);
  if (program == DiskChoice::Stop) return SaveResult::Cancelled;
  if (program == DiskChoice::TakeFromDisk) {
    Editors().OpenAsmFile(path);
    return SaveResult::Saved;
  }
  if (path.empty() || !Editors().SaveAsmText(path)) {
    messages_->Show(editors::DocumentName(path.string()) + " - the file could not be written.", "",
                    MessageIcon::Critical, MessageButtons::Ok);
    return SaveResult::Cancelled;
  }
  return SaveResult::Saved;
}

void MainWindow::TakeSettingsFromDisk() {
  // As Open reads them: the processor they name is loaded with them.
  ResetDeviceAndCompilerState(model_, *this);
  ClearProjectSettings(model_);
  LoadProjectSettings(model_, false, *this);
  ShowProcessorStatus(ProcessorStatusText(model_));
  ShowProcessorName(model_.DeviceName);
  if (LoadProjectDevice(model_, DeviceServices())) {
    LoadProjectDeviceOrigins(model_, services_.programFolder);
    LoadProjectSettings(model_, false, *this);
  }
  SettingsInStep();
}

bool MainWindow::SourceCharactersMayGo(const std::string& path) {
  const editors::TextLosses lost = Editors().BasicTextLosses();
  if (lost.names.empty()) return true;
  const std::string question = PathAsText(path) +
                               "\r\nThe source is a Windows-1252 file, which cannot hold these characters of the text: " +
                               lost.names + " (the first on line " + std::to_string(lost.firstLine) +
                               ").\r\nYes: save, each of them as \"?\".\r\nNo: save nothing.";
  return messages_->Show(question, "", MessageIcon::Exclamation, MessageButtons::YesNo) == MessageAnswer::Yes;
}

SaveResult MainWindow::SaveUnder(const std::string& path, bool writeSource, bool writeSettings) {
  if (writeSource && !SourceCharactersMayGo(path)) return SaveResult::Cancelled;
  if (writeSource && !Editors().SaveBasicText(path)) {
    messages_->Show(PathAsText(path) + " - the file could not be written.", "", MessageIcon::Critical,
                    MessageButtons::Ok);
    saveFailed_ = true;
    return SaveResult::Cancelled;
  }
  model_.ProjectPath = path;
  Editors().SetBasicPathLabel(path);
  if (writeSettings) {
    const SettingsSaveResult settings = SaveProjectSettings(model_, *messages_);
    if (!settings.ok()) {
      if (settings.status == SaveStatus::WriteFailed) {
        messages_->Show(settings.message, "", MessageIcon::Critical, MessageButtons::Ok);
        saveFailed_ = true;
      }
      model_.DocumentSaved = false;
      return SaveResult::Cancelled;
    }
  }
  model_.DocumentSaved = true;
  SettingsInStep();
  RefreshProjectWindows();
  return SaveResult::Saved;
}

void MainWindow::SaveDocumentAs() {
  if (!Editors().BasicEditorLoaded()) return;
  const std::string chosen = ChooseFile("Save As", model_.ProjectPath);
  if (chosen.empty()) return;
  const std::string path = WithProjectExtension(chosen);
  if (!AllowedToTakeName(path, "Save As")) return;
  SaveUnder(path, true);
}

}  // namespace veldrano::ui
