// Sources the editors hold byte for byte or refuse: a NUL byte in a comment
// is kept through Open, Build all and Save; a UTF-16 source is refused by
// Open, ReOpen and the start-up with its name, and no build or save writes
// over it.
#include <gtest/gtest.h>

#include <fstream>

#include "common/profile_file.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tests/app_test_support.h"

namespace veldrano::ui {
namespace {

using namespace std::string_literals;
using testing::AppFixture;

constexpr const char* kProgram = "DIM n AS BYTE\r\nn = .1\r\n";
// A source with a stray NUL byte in a comment, and lines after it.
const std::string kWithNul = "DIM n AS BYTE\r\n' a stray \0 byte\r\nn = .5\r\nPORTB = n\r\n"s;

// `text` in UTF-16 (little-endian) with its byte order mark.
std::string Utf16(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) bytes += std::string{c, '\0'};
  return bytes;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Bytes(const std::filesystem::path& path) { return common::ReadFileBytes(path).value_or("(unreadable)"); }

// A built 16F628A project FIRST.MPT whose source is then replaced on disk by `bytes`.
void BuiltProjectWithSource(AppFixture& f, const std::string& bytes) {
  f.window->Load();
  f.PickProcessor("16F628A");
  f.SaveNewProject("FIRST.MPT", kProgram);
  f.window->ToolbarClick(7);  // Build all
  ASSERT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
  Write(f.folder / "FIRST.MPT", bytes);
}

TEST(SourceBytesTest, ANulByteIsHeldThroughOpenAndBuildAllAndTheFileKeepsEveryByte) {
  AppFixture f("source_nul");
  BuiltProjectWithSource(f, kWithNul);
  const std::filesystem::path source = f.folder / "FIRST.MPT";
  f.nextFile = source.string();
  f.window->OpenProject();
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  EXPECT_EQ(basic->editor->EditorLineCount(), 5);
  EXPECT_EQ(basic->editor->EditorGetLine(3), "PORTB = n");

  f.window->ToolbarClick(7);  // Build all, nothing edited
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(Bytes(source), kWithNul);
  // The lines after the NUL byte were compiled and assembled.
  const std::string program = f.editors->OpenAsmEditorWindow()->editor->Text();
  EXPECT_NE(program.find("PORTB = n"), std::string::npos);
  EXPECT_EQ(f.window->Summary()->Cell(1, 5), "0");
  EXPECT_TRUE(std::filesystem::exists(f.folder / "FIRST.HEX"));

  f.model->DocumentSaved = false;
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  EXPECT_EQ(Bytes(source), kWithNul);
}

TEST(SourceBytesTest, AUtf16SourceIsRefusedByOpenAndReOpenAndNeverWrittenOver) {
  AppFixture f("source_utf16");
  const std::string wide = Utf16("' wide\r\nDIM n AS BYTE\r\nn = .1\r\n");
  BuiltProjectWithSource(f, kProgram);
  const std::filesystem::path first = f.folder / "FIRST.MPT";
  const std::filesystem::path other = f.folder / "WIDE.MPT";
  Write(other, wide);
  const std::string refusal = " - the file is UTF-16 (little-endian) text, which the editor does not read: save it "
                              "as plain text and open it again.";
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();

  // Open: refused with its reason, the open project stays as it was.
  f.nextFile = other.string();
  f.window->OpenProject();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, other.string() + refusal);
  EXPECT_EQ(f.model->ProjectPath, first.string());
  EXPECT_EQ(basic->PathLabel(), first.string());
  EXPECT_EQ(basic->editor->EditorGetLine(1), "n = .1");
  f.window->ToolbarClick(7);  // Build all
  EXPECT_EQ(Bytes(other), wide);

  // ReOpen of a source that became UTF-16 on disk: refused, the editor keeps its text.
  Write(first, wide);
  f.messages.shown.clear();
  f.window->ReopenProject();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, first.string() + refusal);
  EXPECT_EQ(f.editors->OpenBasicEditorWindow(), basic);
  EXPECT_EQ(basic->editor->EditorGetLine(1), "n = .1");
  EXPECT_EQ(Bytes(first), wide);
}

TEST(SourceBytesTest, AUtf16SourceGivenAtStartUpIsRefusedAndNotWrittenByBuildAll) {
  const std::filesystem::path folder = common::testing::ScratchFolder("source_utf16_start");
  const std::filesystem::path source = folder / "WIDE.MPT";
  const std::string wide = Utf16("DIM n AS BYTE\r\n");
  Write(source, wide);
  AppFixture f("source_utf16_start", source.string());
  f.window->Load();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_NE(f.messages.shown[0].text.find("UTF-16 (little-endian)"), std::string::npos) << f.messages.shown[0].text;
  EXPECT_EQ(f.model->ProjectPath.find("WIDE.MPT"), std::string::npos);
  const editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  EXPECT_TRUE(basic == nullptr || basic->PathLabel().empty());
  f.window->ToolbarClick(7);  // Build all
  EXPECT_EQ(Bytes(source), wide);
}

}  // namespace
}  // namespace veldrano::ui
