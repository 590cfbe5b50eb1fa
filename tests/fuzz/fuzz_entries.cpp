/*
 * Turns raw fuzz bytes into runs of the assembler, the compiler, the settings readers and the
 * device loader. EntryByName picks one of the four entry functions; each cuts its input at the
 * first line break or form feed and writes the parts into an InputFolder. The code under test then
 * works on those files, and what it reports is dropped, since only a crash or an exception
 * matters. Scratch folders carry the process id, so parallel processes keep apart, and the first
 * use also clears folders of processes that have ended.
 */
#include "tests/fuzz/fuzz_entries.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_shell.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/device_include.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/settings_file.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// The prefix of every process's scratch folder in the temporary folder.
constexpr const char* kScratchPrefix = "veldrano_fuzz_";

// Folders of fuzzing processes that ended without removing theirs (killed by
// a time-out or a crash in a forked run).
void RemoveFoldersOfEndedProcesses(const fs::path& temp) {
  std::error_code ec;
  // The error_code forms make an unreadable folder end the scan instead of throwing into the fuzz
  // run.
  for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    const std::string digits = name.substr(std::string(kScratchPrefix).size());
    // Only a name that is the prefix plus digits is considered, so a folder that merely starts
    // alike is left alone.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means that it
    // is gone; a process of another user gives EPERM, and its folder stays.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    // A separate error code, because a failed removal in ec would end the loop.
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

void RemoveProcessScratch() {
  std::error_code ec;
  fs::remove_all(ProcessScratchFolder(), ec);
}

// A folder of its own for one input below the process folder; both go, with
// everything the run wrote, when the input is done (libFuzzer may end the
// process without running the exit handlers).
class InputFolder {
 public:
  explicit InputFolder(const std::string& name) : path_(ProcessScratchFolder() / name) {
    std::error_code ec;
    // Leftovers of an earlier run under the same name go first, so each input starts with an empty
    // folder.
    fs::remove_all(path_, ec);
    fs::create_directories(path_);
  }
  // Removes the folder of the whole process, not just path_. Two objects alive at once would lose
  // each other's files, so an entry function holds just one.
  ~InputFolder() { RemoveProcessScratch(); }
  InputFolder(const InputFolder&) = delete;
  InputFolder& operator=(const InputFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// A plain write: the inputs need no flush to disk, and fuzzing runs faster.
void Write(const fs::path& file, const std::string& bytes) {
  // Makes the parent folders too, which lets an entry write straight to device/QorDevice.dev.
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The text before the first form feed, and what follows it.
std::pair<std::string, std::string> SplitAtFormFeed(const std::string& text) {
  const std::size_t ff = text.find('\f');
  // Without a form feed the second part is empty, which the callers take as no second file.
  if (ff == std::string::npos) return {text, std::string()};
  return {text.substr(0, ff), text.substr(ff + 1)};
}

// A text without a line break is all first line. A carriage return before the break stays in that
// line, but the callers read it word by word and skip it as white space.
std::pair<std::string, std::string> SplitFirstLine(const std::string& text) {
  const std::size_t nl = text.find('\n');
  if (nl == std::string::npos) return {text, std::string()};
  return {text.substr(0, nl), text.substr(nl + 1)};
}

// Options that name no file: a file option only in its switch forms, and no
// include-first file. Anything else could read or write outside the folder.
std::string SafeOptions(const std::string& line) {
  std::istringstream in(line);
  std::string token, out;
  int kept = 0;
  while (in >> token && kept < 24) {
    // A second slash drops the token, since it could begin a path or another option: "/L/tmp/x"
    // does not pass.
    if (token.size() < 2 || (token[0] != '/' && token[0] != '-') || token.find('/', 1) != std::string::npos) continue;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(token[1])));
    if (letter == 'I') continue;
    // These letters pass with at most one character after them: "/L+" is kept, "/Lout" is dropped.
    if ((letter == 'E' || letter == 'L' || letter == 'O' || letter == 'X') && token.size() > 3) continue;
    out += ' ' + token;
    ++kept;
  }
  return out;
}

// Holds the program in memory; Save reports success without writing anything.
class FileSourceDocument final : public veldrano::SourceDocument {
 public:
  explicit FileSourceDocument(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::vector<std::string> Lines() const override { return lines_; }
  veldrano::SaveResult Save() override { return veldrano::SaveResult::Saved; }

 private:
  std::vector<std::string> lines_;
};

// The program folder with the device data of the source tree.
fs::path DataFolder() {
  // The environment variable wins over the folder fixed at build time.
  if (const char* home = std::getenv("VELDRANO_FUZZ_DATA")) return home;
  return VELDRANO_DATA_DIR;
}

}  // namespace

// The path is worked out once, on the first call, and the sweep of old folders runs with it. The
// folder itself is not created here; InputFolder does that.
const fs::path& ProcessScratchFolder() {
  static const fs::path folder = [] {
    const fs::path temp = fs::temp_directory_path();
    RemoveFoldersOfEndedProcesses(temp);
    return temp / (kScratchPrefix + std::to_string(::getpid()));
  }();
  return folder;
}

// Input layout: the first line holds options, then comes the source up to a form feed, then the
// text of I.INC. Without that last part no include file is written.
void AssembleInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto [options, rest] = SplitFirstLine(text);
  const auto [source, include] = SplitAtFormFeed(rest);
  const InputFolder input("halvoren");
  const fs::path& folder = input.Path();
  Write(folder / "T.ASM", source);
  if (!include.empty()) Write(folder / "I.INC", include);
  halvoren::RecordingMessageBoxes boxes;
  std::string line = "halvoren /q" + SafeOptions(options) + " " + (folder / "T.ASM").string();
  if (line.size() > 255) line.resize(255);
  halvoren::RunAssembler(line, "", boxes);
}

// Input layout: the first line names the device and the oscillator, then comes the program up to a
// form feed, then the project settings. Missing parts leave the defaults in place.
void CompileInput(const std::uint8_t* data, std::size_t size) {
  using namespace veldrano;
  using namespace veldrano::compiler;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto [head, rest] = SplitFirstLine(text);
  const auto [program, settings] = SplitAtFormFeed(rest);
  const InputFolder input("compile");
  const fs::path& folder = input.Path();
  std::istringstream words(head);
  std::string device, oscillator;
  words >> device >> oscillator;

  ProjectModel model;
  SetProjectDefaults(model);
  model.ProjectPath = (folder / "prog.MPT").string();
  if (!settings.empty()) Write(folder / "prog.MPT.vdk", settings);
  NullProjectObserver observer;
  if (!settings.empty()) LoadProjectSettings(model, 0, observer);
  // Set after the settings are loaded, so the first line overrides them. The cut to 16 characters
  // keeps the names short.
  if (!device.empty()) model.DeviceName = device.substr(0, 16);
  if (!oscillator.empty()) model.OscillatorHz = oscillator.substr(0, 16);

  MemoryLineBuffer asmText;
  MemoryDiagnostics diagnostics;
  MemoryProgress progress;
  MemoryMessageBox messages;
  FileSourceDocument document(common::SplitLines(program));
  // A fixed time keeps a replay of the same input identical.
  FixedClock clock(DateTime{2024, 5, 6, 7, 8, 9, 1});
  CompileWindows windows;
  Compiler compiler(model, CompilerIo{asmText, diagnostics, progress, messages, document, clock, observer, windows,
                                      DataFolder()});
  CompileProject(compiler);
}

// The same bytes serve in turn as the project settings, the old project settings and a profile
// file, so one input reaches all the readers.
void SettingsInput(const std::uint8_t* data, std::size_t size) {
  using namespace veldrano;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const InputFolder input("settings");
  const fs::path& folder = input.Path();
  NullProjectObserver observer;
  ProjectModel model;
  SetProjectDefaults(model);
  model.ProjectPath = (folder / "prog.MPT").string();
  Write(ProjectSettingsPath(model), bytes);
  LoadProjectSettings(model, 0, observer);
  // The current settings file goes before the old form is tried, so that only the old one is there
  // to be found.
  fs::remove(ProjectSettingsPath(model));
  Write(OldProjectSettingsPath(model), bytes);
  LoadOldProjectSettings(model, observer);

  const fs::path ini = folder / "x.ini";
  Write(ini, bytes);
  const common::ProfileSnapshot snapshot = common::ProfileSnapshot::Load(ini);
  snapshot.GetString("HALVOREN", "Processor", "Default");
  common::GetProfileInt(ini, "Settings", "TabSize", 8);
  // Asks for the keys the input itself holds, since fixed names alone would seldom match.
  for (const std::string& key : common::GetProfileKeys(ini, "HALVOREN")) common::GetProfileString(ini, "HALVOREN", key, "");
  // The edits come last, so that the reads above see the bytes as they were given.
  common::WriteProfileString(ini, "HALVOREN", "TabSize", "4");
  common::DeleteProfileKey(ini, "HALVOREN", "Top");
}

// Input layout: the device database up to a form feed, then the include collection, which may be
// absent.
void DeviceDataInput(const std::uint8_t* data, std::size_t size) {
  using namespace veldrano;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto [database, includes] = SplitAtFormFeed(text);
  const InputFolder input("device_data");
  const fs::path& folder = input.Path();
  Write(folder / "device" / "QorDevice.dev", database);
  if (!includes.empty()) Write(folder / "device" / "QorINC.inc", includes);
  std::string name = "16F877A";
  const std::size_t at = database.find("MicroProc@");
  if (at != std::string::npos) {
    const std::size_t start = at + 10;
    // Takes the first device named in the input, so that the load looks for a block that is there.
    // The length ends at the line break or at 16 characters; without a break the difference is
    // huge and 16 wins.
    name = database.substr(start, std::min<std::size_t>(database.find_first_of("\r\n", start) - start, 16));
  }
  ProjectModel model;
  SetProjectDefaults(model);
  model.DeviceName = name;
  model.ProjectPath = (folder / "prog.MPT").string();
  MemoryMessageBox messages;
  MemoryDiagnostics diagnostics;
  NullProjectObserver observer;
  DeviceLoadServices services;
  // The program folder is the input's own folder, where the device files were just written, and
  // not the one from DataFolder.
  services.programFolder = folder;
  services.messageBox = &messages;
  services.diagnostics = &diagnostics;
  ResetDeviceAndCompilerState(model, observer);
  LoadProjectDevice(model, services);
  MakeDeviceInclude(model.ProjectPath, name, folder);
}

// An unknown name gives a null pointer, which the caller must check before the call.
Entry EntryByName(const std::string& name) {
  if (name == "halvoren") return AssembleInput;
  if (name == "compile") return CompileInput;
  if (name == "settings") return SettingsInput;
  if (name == "device_data") return DeviceDataInput;
  return nullptr;
}

}  // namespace fuzz
