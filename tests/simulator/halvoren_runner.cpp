#include "halvoren_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/profile_file.h"
#include "sim_error.h"

namespace qorsim {

std::filesystem::path DefaultHalvorenPath() { return QORSIM_HALVOREN_PATH; }

namespace {

std::filesystem::path Output(const std::filesystem::path& asmFile, const char* extension) {
  std::string name = asmFile.filename().string();
  return asmFile.parent_path() / (name.substr(0, name.find('.')) + extension);
}

}  // namespace

Assembly RunHalvoren(const std::filesystem::path& asmFile, const std::vector<std::string>& options,
                     const std::filesystem::path& halvoren) {
  const std::filesystem::path source = std::filesystem::absolute(asmFile);
  if (!std::filesystem::exists(source)) throw SimError("no such file " + source.string());
  const std::filesystem::path program = std::filesystem::absolute(halvoren);

  std::vector<std::string> args = {program.filename().string()};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(source.filename().string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw SimError("cannot create a pipe");
  const std::string folder = source.parent_path().string();
  const std::string path = program.string();
  pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    throw SimError("cannot start " + path);
  }
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  Assembly result;
  char buf[4096];
  for (;;) {
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n > 0) result.output.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (result.exitCode == 127) throw SimError("cannot run " + path);
  result.hexFile = Output(source, ".HEX");
  result.listingFile = Output(source, ".LST");
  result.errorFile = Output(source, ".ERR");
  return result;
}

HexImage AssembleAndLoad(const std::filesystem::path& asmFile, const std::vector<std::string>& options,
                         const std::filesystem::path& halvoren) {
  // A HEX file left from an earlier run must not pass for this one.
  std::error_code ignored;
  std::filesystem::remove(Output(std::filesystem::absolute(asmFile), ".HEX"), ignored);
  Assembly a = RunHalvoren(asmFile, options, halvoren);
  if (a.exitCode != 0 || !std::filesystem::exists(a.hexFile)) {
    std::string why = "assembling " + asmFile.string() + " failed (exit code " +
                      std::to_string(a.exitCode) + ")";
    if (!a.output.empty()) why += "\n" + a.output;
    if (auto err = common::ReadFileBytes(a.errorFile)) why += "\n" + *err;
    throw SimError(why);
  }
  return LoadHexFile(a.hexFile);
}

std::string ReadOutputText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qorsim
