// A project's name is its files together, whatever the case of their
// letters: Save As and the first Save ask before taking a name whose files
// are another project's or the user's, and No or Esc leave every file as it
// was. A source's characters that its Windows-1252 file cannot hold are
// named before a save, and the rest comes back as it was typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/main/tests/app_test_support.h"
#include "veldrano/ui/main/tests/folder_sums.h"

namespace veldrano::ui {
namespace {

namespace fs = std::filesystem;
using testing::AppFixture;
using testing::Checksums;

constexpr const char* kOpenSource = "DIM mine AS BYTE\r\n";

std::string Bytes(const fs::path& file) { return common::ReadFileBytes(file).value_or("<missing>"); }

std::string Texts(const MemoryMessageBox& messages) {
  std::string texts;
  for (const auto& box : messages.shown) texts += "[" + box.text + "] ";
  return texts;
}

// The question that names `files` as they are on disk.
std::string ReplaceQuestion(const std::vector<std::string>& files) {
  std::string text;
  for (const std::string& file : files) text += file + " already exists.\r\n";
  return text + "Do you want to replace it?";
}

enum class Save { As, First };

struct NameCase {
  const char* what;
  std::vector<const char*> there;  // files in the folder before, written by someone else
  Save command;
  const char* typed;
  std::vector<std::string> named;  // the files the question names; none: no question
};

// The open project P.MPT (or, for the first Save, a new one) takes the typed
// name in a folder that holds `there`.
TEST(ProjectNamesTest, ANameWhoseFilesAreNotThisProjectsIsAskedAboutAndNoKeepsEveryFile) {
  const NameCase cases[] = {
      {"a project whose source differs in case", {"X.MPT", "X.MPT.vdk", "X.ASM", "X.HEX", "X.inc"}, Save::As,
       "x.mpt", {"X.ASM", "X.HEX", "X.MPT", "X.MPT.vdk", "X.inc"}},
      {"a hand-written program and no project", {"X.ASM"}, Save::As, "X", {"X.ASM"}},
      {"an image of another program", {"X.HEX", "X.LST"}, Save::As, "x.MPT", {"X.HEX", "X.LST"}},
      {"an include of the user's", {"X.inc"}, Save::As, "X.MPT", {"X.inc"}},
      {"a macro file and an error file", {"x_macro.inc", "X.ERR", "X.COD"}, Save::As, "X.MPT",
       {"X.COD", "X.ERR", "x_macro.inc"}},
      {"New's first save over a project", {"X.MPT", "X.MPT.vdk"}, Save::First, "x", {"X.MPT", "X.MPT.vdk"}},
      {"New's first save over a program", {"x.asm"}, Save::First, "X.MPT", {"x.asm"}},
      {"names that only begin like it", {"XY.ASM", "X.MPT.txt", "X.old.ASM", "notes.X"}, Save::As, "X", {}},
      {"the open project's own files", {}, Save::As, "p.mpt", {}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    AppFixture f(std::string("names_") + std::to_string(&c - cases));
    f.window->Load();
    f.PickProcessor("16F877A");
    f.SaveNewProject("P.MPT", kOpenSource);
    // The open project built: its own files are there too.
    for (const char* own : {"P.ASM", "P.HEX", "P.inc"}) std::ofstream(f.folder / own) << "; P's own\r\n";
    for (const char* file : c.there) std::ofstream(f.folder / file, std::ios::binary) << "kept: " << file << "\r\n";
    if (c.command == Save::First) {
      f.window->LoadNewDoc();
      f.editors->OpenBasicEditorWindow()->editor->SetText("DIM other AS BYTE\r\n");
    }
    const std::string label = f.editors->BasicPathLabel();
    const auto save = [&] {
      f.nextFile = (f.folder / c.typed).string();
      if (c.command == Save::As) {
        f.window->SaveDocumentAs();
      } else {
        f.window->SaveDocument();
      }
    };
    f.messages.shown.clear();
    const auto before = Checksums(f.folder);
    if (!c.named.empty()) {
      for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Cancel}) {
        f.messages.shown.clear();
        f.messages.answers = {answer};
        save();
        ASSERT_EQ(f.messages.shown.size(), 1u) << Texts(f.messages);
        EXPECT_EQ(f.messages.shown[0].text, ReplaceQuestion(c.named));
        EXPECT_EQ(f.messages.shown[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(Checksums(f.folder), before) << "answered " << static_cast<int>(answer);
        EXPECT_EQ(f.editors->BasicPathLabel(), label);
      }
      f.messages.shown.clear();
      f.messages.answers = {MessageAnswer::Yes};
    }
    save();
    EXPECT_EQ(f.messages.shown.size(), c.named.empty() ? 0u : 1u) << Texts(f.messages);
    fs::path saved = f.folder / c.typed;
    if (saved.extension().empty()) saved += ".MPT";
    EXPECT_EQ(f.editors->BasicPathLabel(), saved.string());
    EXPECT_EQ(Bytes(saved), c.command == Save::First ? "DIM other AS BYTE\r\n" : kOpenSource);
  }
}

// Build all of a new project whose first save is refused a name (No at the
// question about the files that are there): nothing is written, and the
// status row and the output say that the build did not run and why.
TEST(ProjectNamesTest, BuildAllOfANewProjectWhoseNameIsRefusedSaysItDidNotRun) {
  AppFixture f("names_build_all");
  f.window->Load();
  f.PickProcessor("16F877A");
  std::ofstream(f.folder / "X.ASM", std::ios::binary) << "; the user's program\r\n";
  f.window->LoadNewDoc();
  f.editors->OpenBasicEditorWindow()->editor->SetText("DIM n AS BYTE\r\n");
  f.model->OscillatorHz = "4000000";
  const auto before = Checksums(f.folder);
  f.messages.answers = {MessageAnswer::No};
  f.nextFile = (f.folder / "x").string();
  f.window->BuildAll();
  ASSERT_EQ(f.messages.shown.size(), 1u) << Texts(f.messages);
  EXPECT_EQ(f.messages.shown[0].text, ReplaceQuestion({"X.ASM"}));
  EXPECT_EQ(Checksums(f.folder), before);
  EXPECT_EQ(f.editors->BasicPathLabel(), "");
  EXPECT_EQ(f.window->ActivityCell().rfind("Build all did not run at ", 0), 0u) << f.window->ActivityCell();
  QListWidget* list = f.window->Tools().Output().Form().lists[0];
  std::vector<std::string> lines;
  for (int row = 0; row < list->count(); ++row) lines.push_back(list->item(row)->text().toStdString());
  EXPECT_EQ(lines, std::vector<std::string>{"Build all did not run: " + (f.folder / "x.MPT").string() +
                                            " was not taken; the files of that name stay as they were."});
}

// A comment in Cyrillic, Chinese, a sign beyond the basic plane, a euro sign
// and a u umlaut: the save
// names what the file cannot hold before anything is written, No and Esc
// write nothing, Yes writes each of them as one "?", and the euro sign and
// the umlaut come back exactly.
TEST(ProjectNamesTest, CharactersTheSourceCannotHoldAreNamedBeforeTheSaveAndTheRestComesBack) {
  AppFixture f("source_characters");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.window->LoadNewDoc();
  f.model->OscillatorHz = "4000000";
  editors::CodeEditor& editor = *f.editors->OpenBasicEditorWindow()->editor;
  const QString typed = QString::fromUtf8("DIM x AS BYTE\n' привет € ü\n' 中文 😀 ü\n");
  editor.setText(typed);
  const fs::path source = f.folder / "WORDS.MPT";
  // The line is named as the editor's gutter counts it, from 0.
  const std::string question = source.string() +
                               "\r\nThe source is a Windows-1252 file, which cannot hold these characters of the "
                               "text: U+043F U+0440 U+0438 U+0432 U+0435 U+0442 U+4E2D U+6587 U+1F600 (the first on line 1)."
                               "\r\nYes: save, each of them as \"?\".\r\nNo: save nothing.";
  const std::string written = "DIM x AS BYTE\r\n' ?????? \x80 \xFC\r\n' ?? ? \xFC\r\n";

  // New's first save.
  const auto before = Checksums(f.folder);
  for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Cancel}) {
    f.messages.shown.clear();
    f.messages.answers = {answer};
    f.nextFile = source.string();
    EXPECT_EQ(f.window->SaveDocument(), SaveResult::Cancelled);
    ASSERT_EQ(f.messages.shown.size(), 1u) << Texts(f.messages);
    EXPECT_EQ(f.messages.shown[0].text, question);
    EXPECT_EQ(Checksums(f.folder), before);
    EXPECT_EQ(f.editors->BasicPathLabel(), "");
    EXPECT_EQ(editor.text(), typed);
  }
  f.messages.shown.clear();
  f.messages.answers = {MessageAnswer::Yes};
  EXPECT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  EXPECT_EQ(f.messages.shown.size(), 1u) << Texts(f.messages);
  EXPECT_EQ(Bytes(source), written);

  // Reopened: what the file held, the euro sign and the umlaut as typed.
  f.window->ReopenProject();
  editors::CodeEditor& reopened = *f.editors->OpenBasicEditorWindow()->editor;
  EXPECT_EQ(reopened.text(), QString::fromUtf8("DIM x AS BYTE\n' ?????? € ü\n' ?? ? ü\n"));

  // A titled save and Build all ask the same before they write anything.
  reopened.insertAt(QString::fromUtf8("' Ω\n"), 0, 0);
  const auto saved = Checksums(f.folder);
  const std::string again = source.string() +
                            "\r\nThe source is a Windows-1252 file, which cannot hold these characters of the text: "
                            "U+03A9 (the first on line 0).\r\nYes: save, each of them as \"?\".\r\nNo: save nothing.";
  f.messages.shown.clear();
  f.messages.answers = {MessageAnswer::No};
  EXPECT_EQ(f.window->SaveDocument(), SaveResult::Cancelled);
  f.messages.answers = {MessageAnswer::No};
  f.window->BuildAll();
  ASSERT_EQ(f.messages.shown.size(), 2u) << Texts(f.messages);
  EXPECT_EQ(f.messages.shown[0].text, again);
  EXPECT_EQ(f.messages.shown[1].text, again);
  EXPECT_EQ(Checksums(f.folder), saved);

  // A text the file holds whole is saved without a word.
  reopened.setText(QString::fromUtf8("' € ü é\n"));
  f.messages.shown.clear();
  EXPECT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  EXPECT_TRUE(f.messages.shown.empty()) << Texts(f.messages);
  EXPECT_EQ(Bytes(source), "' \x80 \xFC \xE9\r\n");
}

}  // namespace
}  // namespace veldrano::ui
