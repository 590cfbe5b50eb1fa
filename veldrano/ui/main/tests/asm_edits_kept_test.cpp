// The assembler editor's text and the program on disk through the windows:
// what Exit, Build all, the assembler-only compile and Save do with edits in
// the assembler editor, and with a program another program changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/profile_file.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/panel_links.h"
#include "veldrano/ui/main/tests/app_test_support.h"

namespace veldrano::ui {
namespace {

namespace fs = std::filesystem;
using testing::AppFixture;

constexpr const char* kProgram = "DIM n AS BYTE\r\nn = .3\r\n";

std::string Bytes(const fs::path& file) { return common::ReadFileBytes(file).value_or("<missing>"); }

int Asked(const MemoryMessageBox& messages, const std::string& text) {
  int count = 0;
  for (const auto& box : messages.shown) count += box.text.find(text) != std::string::npos;
  return count;
}

// A project P.MPT for the 16F877A, built once.
struct Built {
  explicit Built(const std::string& name) : f(name) {
    f.window->Load();
    f.PickProcessor("16F877A");
    f.SaveNewProject("P.MPT", kProgram);
    f.window->BuildAll();
    for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
    f.messages.shown.clear();
  }
  editors::CodeEditor& Asm() { return *f.editors->OpenAsmEditorWindow()->editor; }
  AppFixture f;
  const fs::path asmFile = f.folder / "P.ASM";
};

// Edits typed into the assembler editor are asked about before the window
// that holds them goes, whichever command closes it and whatever was
// answered about the BASIC source.
TEST(AsmEditsKeptTest, ClosingTheProgramAsksAboutTheAssemblerEditorsEdits) {
  const struct {
    const char* name;
    bool sourceEdited;
  } cases[] = {{"only the assembler edited", false}, {"both edited, No on the source", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Built p(std::string("exit_asm_") + (c.sourceEdited ? "both" : "asm"));
    const std::string program = Bytes(p.asmFile);
    p.Asm().insertAt("; typed\n", 0, 0);
    if (c.sourceEdited) {
      p.f.editors->OpenBasicEditorWindow()->editor->SetText("DIM n AS BYTE\nn = .4\n");
      p.f.model->DocumentSaved = false;
    }
    // No to the source, Cancel to anything after it: nothing is lost unasked.
    p.f.messages.answers = {c.sourceEdited ? MessageAnswer::No : MessageAnswer::Cancel, MessageAnswer::Cancel};
    p.f.window->close();
    QApplication::processEvents();
    EXPECT_EQ(Asked(p.f.messages, p.asmFile.string()), 1);
    if (!p.f.editors->OpenAsmEditorWindow()) {
      ADD_FAILURE() << "the edits went unasked";
      continue;
    }
    EXPECT_EQ(p.Asm().Text().rfind("; typed\n", 0), 0u);
    EXPECT_EQ(Bytes(p.asmFile), program);
  }
}

// What a failed build left in the assembler editor is no edit of the user's:
// closing the window asks nothing and writes no program.
TEST(AsmEditsKeptTest, TheTextOfAFailedBuildIsClosedWithoutAQuestion) {
  Built p("failed_close");
  p.f.editors->OpenBasicEditorWindow()->editor->SetText("DIM n AS BYTE\nn = nothere\n");
  p.f.model->DocumentSaved = false;
  p.f.window->BuildAll();
  ASSERT_FALSE(fs::exists(p.asmFile));
  p.f.messages.shown.clear();
  ASSERT_NE(p.f.editors->OpenAsmEditorWindow(), nullptr);
  p.f.editors->OpenAsmEditorWindow()->parentWidget()->close();
  QApplication::processEvents();
  for (const auto& box : p.f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(p.f.editors->OpenAsmEditorWindow(), nullptr);
  EXPECT_FALSE(fs::exists(p.asmFile));
}

// Another program changed the program on disk while the assembler editor
// shows the text it read: Save asks before writing over it.
TEST(AsmEditsKeptTest, AProgramChangedOnDiskIsAskedAboutBeforeSave) {
  Built p("asm_changed_save");
  std::ofstream(p.asmFile, std::ios::binary | std::ios::app) << "; from elsewhere\r\n";
  const std::string changed = Bytes(p.asmFile);
  p.f.messages.answers = {MessageAnswer::Cancel};
  EXPECT_EQ(p.f.window->SaveDocument(), SaveResult::Cancelled);
  EXPECT_EQ(Asked(p.f.messages, "changed on disk"), 1);
  EXPECT_EQ(Bytes(p.asmFile), changed);
}

// Another program changed the program on disk while the assembler editor
// shows the text it read: the assembler-only compile asks, as Save does.
// Cancel writes and assembles nothing, No assembles the file on disk, Yes
// writes the editor's text over it.
TEST(AsmEditsKeptTest, TheAssemblerOnlyCompileAsksAboutAProgramChangedOnDisk) {
  const struct {
    MessageAnswer answer;
    bool changedKept, assembled;
  } cases[] = {{MessageAnswer::Cancel, true, false}, {MessageAnswer::No, true, true}, {MessageAnswer::Yes, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    Built p("asm_changed_assemble_" + std::to_string(static_cast<int>(c.answer)));
    const fs::path hex = p.f.folder / "P.HEX";
    fs::remove(hex);
    std::ofstream(p.asmFile, std::ios::binary | std::ios::app) << "; from elsewhere\r\n";
    const std::string changed = Bytes(p.asmFile);
    p.f.messages.answers = {c.answer};
    p.f.window->LinkClick(kAssembleLink);
    EXPECT_EQ(Asked(p.f.messages, "changed on disk"), 1);
    EXPECT_EQ(p.f.messages.shown.size(), 1u) << p.f.messages.shown.back().text;
    EXPECT_EQ(Bytes(p.asmFile) == changed, c.changedKept);
    EXPECT_EQ(fs::exists(hex), c.assembled);
    EXPECT_EQ(p.Asm().Text().find("; from elsewhere") != std::string::npos, c.answer == MessageAnswer::No);
  }
}

// Build all writes the program anew: unsaved edits in the assembler editor
// are asked about first, as closing the editor asks; Esc builds nothing.
TEST(AsmEditsKeptTest, BuildAllAsksAboutEditsInTheAssemblerEditor) {
  Built p("asm_edits_build");
  const std::string program = Bytes(p.asmFile);
  fs::remove(p.f.folder / "P.HEX");
  p.Asm().insertAt("; typed\n", 0, 0);
  p.f.messages.answers = {MessageAnswer::Cancel};
  p.f.window->BuildAll();
  EXPECT_EQ(Asked(p.f.messages, p.asmFile.string()), 1);
  EXPECT_EQ(p.Asm().Text().rfind("; typed\n", 0), 0u);
  EXPECT_EQ(Bytes(p.asmFile), program);
  EXPECT_FALSE(fs::exists(p.f.folder / "P.HEX"));
}

// Save As gives the program the new name; the assembler-only compile then
// writes and assembles that one and leaves the old project's files alone.
TEST(AsmEditsKeptTest, AfterSaveAsTheAssemblerOnlyCompileUsesTheNewName) {
  Built p("asm_save_as");
  const std::string oldProgram = Bytes(p.asmFile);
  p.Asm().insertAt("; under Q\n", 0, 0);
  p.f.nextFile = (p.f.folder / "Q.MPT").string();
  p.f.window->SaveDocumentAs();
  ASSERT_EQ(p.f.model->ProjectPath, (p.f.folder / "Q.MPT").string());
  p.f.window->LinkClick(kAssembleLink);
  for (const auto& box : p.f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(Bytes(p.f.folder / "Q.ASM").rfind("; under Q\r\n", 0), 0u);
  EXPECT_TRUE(fs::exists(p.f.folder / "Q.HEX"));
  EXPECT_EQ(Bytes(p.asmFile), oldProgram);
}

// The program removed by another program between builds: the next Build
// all writes it again without a question.
TEST(AsmEditsKeptTest, AProgramRemovedBetweenBuildsIsWrittenAgain) {
  Built p("asm_removed");
  fs::remove(p.asmFile);
  fs::remove(p.f.folder / "P.HEX");
  p.f.editors->OpenBasicEditorWindow()->editor->SetText("DIM n AS BYTE\nn = .6\n");
  p.f.model->DocumentSaved = false;
  p.f.window->BuildAll();
  for (const auto& box : p.f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_NE(Bytes(p.asmFile), "<missing>");
  EXPECT_TRUE(fs::exists(p.f.folder / "P.HEX"));
}

// New Project with a source open, saved, and a setting changed after it.
TEST(AsmEditsKeptTest, NewProjectAsksAboutASettingChangedWithTheSourceOpen) {
  Built p("new_with_settings");
  p.f.model->TimerSettings[1].Enable = 1;
  p.f.messages.answers = {MessageAnswer::Cancel};
  p.f.window->LoadNewDoc();
  ASSERT_EQ(p.f.messages.shown.size(), 1u);
  EXPECT_EQ(p.f.model->TimerSettings[1].Enable, 1);
  EXPECT_EQ(p.f.model->ProjectPath, (p.f.folder / "P.MPT").string());
  ASSERT_NE(p.f.editors->OpenBasicEditorWindow(), nullptr);
}

}  // namespace
}  // namespace veldrano::ui
