// Runs that must fail safely: outputs over inputs, hex files of failed runs,
// folders given as files, and work that a source could make unbounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/profile_file.h"
#include "halvoren/run/run_shell.h"
#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kProgram = " processor 16F84A\n nop\n end\n";

struct Trial {
  TempDir dir;
  RecordingMessageBoxes boxes;
  std::string src;
  explicit Trial(const std::string& text = kProgram) { src = dir.Write("T.ASM", text); }
  RunResult Go(const std::string& options) { return RunAssembler("halvoren /q " + options + " " + src, "", boxes); }
  bool Exists(const std::string& name) const { return fs::exists(dir.path / name); }
  std::string Text(const std::string& name) const {
    auto bytes = common::ReadFileBytes(dir.path / name);
    return bytes ? *bytes : std::string();
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(RunFailures, OutputOptionNamingAnInputIsRefusedAndNothingIsWritten) {
  // Each output option pointed at the source, directly or through a link.
  for (const char* option : {"/e=", "/l=", "/x=", "/o="}) {
    for (const bool throughLink : {false, true}) {
      Trial r;
      std::string target = r.src;
      if (throughLink) {
        fs::create_symlink(r.src, r.dir.path / "LINK.ERR");
        target = (r.dir.path / "LINK.ERR").string();
      }
      const RunResult result = r.Go(std::string(option) + target);
      EXPECT_EQ(result.exitCode, 1) << option;
      EXPECT_EQ(result.resultText, "Assembler Error.") << option;
      ASSERT_FALSE(r.boxes.errors.empty()) << option;
      EXPECT_EQ(r.boxes.errors[0], "Error in parameter \"" + std::string(option) + target + "\".");
      EXPECT_EQ(r.Text("T.ASM"), kProgram) << option;
      const std::vector<std::string> expected =
          throughLink ? std::vector<std::string>{"LINK.ERR", "T.ASM"} : std::vector<std::string>{"T.ASM"};
      EXPECT_EQ(r.Files(), expected) << option;
    }
  }
  // The /i file is an input as well.
  Trial r;
  const std::string first = r.dir.Write("FIRST.INC", " nop\n");
  const RunResult result = r.Go("/i=" + first + " /l=" + first);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(r.Text("FIRST.INC"), " nop\n");
}

TEST(RunFailures, FailedRunsLeaveNoHexFile) {
  const std::string oldHex = ":00000001FF\r\n";
  const struct {
    const char* name;
    const char* source;
    const char* options;
    const char* resultText;
  } rows[] = {
      {"errors", " processor 16F84A\n movlw UNDEF\n end\n", "", "Errors Found."},
      {"fatal stop", kProgram, "/p16F999", "Assembler Error."},
      {"listing onto a device", kProgram, "/l=/dev/full", "Errors Found."},
      {"object file", " processor 16F84A\n code\n nop\n end\n", "/o", "Assembly Successful."},
  };
  for (const auto& row : rows) {
    Trial r(row.source);
    r.dir.Write("T.HEX", oldHex);
    const RunResult result = r.Go(row.options);
    EXPECT_EQ(result.resultText, row.resultText) << row.name;
    EXPECT_FALSE(r.Exists("T.HEX")) << row.name;
  }
}

TEST(RunFailures, HexFileThatCannotBeWrittenIsErrorsFound) {
  Trial r;
  fs::create_directories(r.dir.path / "T.HEX" / "inside");  // the name is taken by a folder
  const RunResult result = r.Go("");
  EXPECT_EQ(result.resultText, "Errors Found.");
  EXPECT_EQ(result.exitCode, 1);
  ASSERT_EQ(r.boxes.errors.size(), 1u);
  EXPECT_EQ(r.boxes.errors[0], "Couldn't open hex file \"" + (r.dir.path / "T.HEX").string() + "\".");
  for (const auto& name : r.Files()) EXPECT_EQ(name.find(".T.HEX."), std::string::npos) << name;

  // A hex file whose name is the source's is never written.
  Trial s;
  s.src = s.dir.Write("T.ASC", kProgram);
  EXPECT_EQ(s.Go("/aASCII").resultText, "Errors Found.");
  EXPECT_EQ(s.Text("T.ASC"), kProgram);
}

TEST(RunFailures, FolderGivenAsAFileCannotBeOpened) {
  Trial r(" processor 16F84A\n include \"SUB.INC\"\n end\n");
  fs::create_directories(r.dir.path / "SUB.INC");
  const RunResult result = r.Go("");
  EXPECT_EQ(result.resultText, "Errors Found.");
  EXPECT_NE(r.Text("T.ERR").find("Error[105]"), std::string::npos);
  EXPECT_NE(r.Text("T.ERR").find("Cannot open file (Include File \"SUB.INC\")"), std::string::npos);

  Trial s;
  fs::create_directories(s.dir.path / "D.ASM");
  const RunResult folder = RunAssembler("halvoren /q " + (s.dir.path / "D.ASM").string(), "", s.boxes);
  EXPECT_EQ(folder.resultText, "Assembler Error.");
  EXPECT_EQ(s.boxes.errors.at(0), "DOS Error: Access denied.");
}

TEST(RunFailures, RunawayWorkIsBounded) {
  // Three calls per level: 3^16 expansions within the depth limit.
  Trial macro(" processor 16F84A\nm macro\n nop\n m\n m\n m\n endm\n m\n end\n");
  const RunResult expansion = macro.Go("/l-");
  EXPECT_EQ(expansion.resultText, "Assembler Error.");
  ASSERT_EQ(macro.boxes.errors.size(), 1u);
  EXPECT_EQ(macro.boxes.errors[0], "Expansion limit exceeded: more than 1000000 lines from macros and WHILE loops.");

  // RES in an object-mode code section is capped as FILL is; outside a
  // section the largest count only moves the location counter.
  for (const char* options : {"/o", ""}) {
    Trial res(" processor 16F84A\n code\n res 0x7FFFFFFF\n end\n");
    const RunResult result = res.Go(std::string("/l- ") + options);
    EXPECT_EQ(result.resultText, "Errors Found.") << options;  // the words pass the device's memory
  }

  // One line's identical diagnostics: written up to a limit, all counted.
  // (3000 words on a device of 1024: each word a message, those past the
  // end a warning as well.)
  Trial fill(" processor 16F84A\n fill 0xFFFF, d'3000'\n end\n");
  fill.Go("");
  const std::vector<std::string> errLines = common::SplitLines(fill.Text("T.ERR"));
  EXPECT_EQ(errLines.size(), 40u);
  EXPECT_NE(fill.Text("T.LST").find("Messages :  3000 reported"), std::string::npos);
  EXPECT_NE(fill.Text("T.LST").find("Warnings :  1976 reported"), std::string::npos);
}

}  // namespace
}  // namespace halvoren
