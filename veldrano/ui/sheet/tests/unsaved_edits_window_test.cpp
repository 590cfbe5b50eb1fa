// Edits not yet saved, in the BASIC editor, the assembler editor or the
// sheet, before a command that would drop or replace them: New, Open,
// ReOpen, Exit, the BASIC editor's close box and Build all, each with each
// kind of edit, answered with Esc, Yes and No; with both editors edited each
// Yes writes only the file its question names.
#include <QApplication>
#include <QListWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/tests/folder_sums.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/sheet/tests/sheet_window_test_support.h"

namespace veldrano::ui {
namespace {

namespace fs = std::filesystem;
using testing::Checksums;
using testing::FolderBytes;
using testing::Written;

constexpr int kUsartLink = 0;
// Typed as the editors hold lines, written with CR LF.
constexpr const char* kSourceEdit = "' typed in the source\n";
constexpr const char* kSourceSaved = "' typed in the source\r\n";
constexpr const char* kAsmEdit = "; typed in the program\n";
constexpr const char* kAsmSaved = "; typed in the program\r\n";
constexpr const char* kBaudChosen = "19200";

std::string Bytes(const fs::path& file) { return common::ReadFileBytes(file).value_or("<missing>"); }


// The texts of the boxes shown, for a failure's report.
std::string Texts(const MemoryMessageBox& messages) {
  std::string texts;
  for (const auto& box : messages.shown) texts += "[" + box.text + "] ";
  return texts;
}

enum class Edit { Source, Program, Sheet };
enum class Command { New, Open, ReOpen, Exit, BuildAll, CloseBox };

// P.MPT on a 16F877A, built, with other.MPT beside it to open.
struct Project {
  explicit Project(const std::string& name) : app(name, true) {
    EXPECT_TRUE(app.NewSavedProject("16F877A", "P.MPT"));
    app.model->OscillatorHz = "4000000";
    app.BuildAllCleanly();
    fs::copy_file(source, other);
    fs::copy_file(fs::path(source.string() + ".vdk"), fs::path(other.string() + ".vdk"));
    app.messages.shown.clear();
  }

  void Make(Edit edit) {
    switch (edit) {
      case Edit::Source:
        app.editors->OpenBasicEditorWindow()->editor->insertAt(QString::fromLatin1(kSourceEdit), 0, 0);
        ASSERT_FALSE(app.model->DocumentSaved);
        break;
      case Edit::Program:
        app.editors->OpenAsmEditorWindow()->editor->insertAt(QString::fromLatin1(kAsmEdit), 0, 0);
        break;
      case Edit::Sheet: {
        app.window->LinkClick(kUsartLink);
        PeripheralSheet* sheet = app.sheets->Sheet();
        ASSERT_NE(sheet, nullptr);
        testing::Choose(*sheet, "Baud rate", kBaudChosen);
        ASSERT_TRUE(app.window->ProjectSettingsChanged());
        break;
      }
    }
    QApplication::processEvents();
  }

  void Run(Command command) {
    switch (command) {
      case Command::New: app.window->LoadNewDoc(); break;
      case Command::Open:
        app.nextFile = other.string();
        app.window->OpenProject();
        break;
      case Command::ReOpen: app.window->ReopenProject(); break;
      case Command::Exit: app.window->ExitProgram(); break;
      case Command::BuildAll: app.window->BuildAll(); break;
      case Command::CloseBox: app.editors->OpenBasicEditorWindow()->parentWidget()->close(); break;
    }
    QApplication::processEvents();
  }

  // Whether the edit is still where it was made.
  bool EditHeld(Edit edit) {
    switch (edit) {
      case Edit::Source: {
        editors::BasicEditorWindow* w = app.editors->OpenBasicEditorWindow();
        return w && w->editor->Text().rfind(kSourceEdit, 0) == 0;
      }
      case Edit::Program: {
        editors::AsmEditorWindow* w = app.editors->OpenAsmEditorWindow();
        return w && w->editor->Text().rfind(kAsmEdit, 0) == 0;
      }
      case Edit::Sheet: return app.model->Rs232Settings.Cob3 == kBaudChosen;
    }
    return false;
  }

  // Whether the edit reached the project's file.
  bool EditSaved(Edit edit) {
    switch (edit) {
      case Edit::Source: return Bytes(source).rfind(kSourceSaved, 0) == 0;
      case Edit::Program: return Bytes(program).rfind(kAsmSaved, 0) == 0;
      case Edit::Sheet: return Bytes(fs::path(source.string() + ".vdk")).find(kBaudChosen) != std::string::npos;
    }
    return false;
  }

  testing::SheetMainWindow app;
  const fs::path source = app.folder / "P.MPT";
  const fs::path program = app.folder / "P.ASM";
  const fs::path hex = app.folder / "P.HEX";
  const fs::path other = app.folder / "other.MPT";
};

struct Case {
  Command command;
  const char* name;
};
constexpr Case kCommands[] = {{Command::New, "New"},
                              {Command::Open, "Open"},
                              {Command::ReOpen, "ReOpen"},
                              {Command::Exit, "Exit"},
                              {Command::BuildAll, "Build all"}};
constexpr std::pair<Edit, const char*> kEdits[] = {
    {Edit::Source, "BASIC editor"}, {Edit::Program, "assembler editor"}, {Edit::Sheet, "sheet"}};

// Build all saves the source and the settings as part of the build (nothing
// of them is lost); only edits of the program, which it writes anew, are asked about.
bool Asks(Command command, Edit edit) { return command != Command::BuildAll || edit == Edit::Program; }

// The question: the file the edit belongs to (the source, also for the
// settings beside it, or the program), then Open's own question or the one
// New, ReOpen, Exit and the editors' close boxes ask.
std::string QuestionStart(Project& p, Command command, Edit edit) {
  const fs::path file = edit == Edit::Program ? p.program : p.source;
  if (command == Command::Open && edit != Edit::Program) return file.string() + " not saved, to save now? ";
  return file.string() + " " + LoadTextPlus100(48);
}

// Esc at the question: nothing is written or removed, the edit stays and
// the project stays open.
TEST(UnsavedEditsTest, EscAtTheQuestionWritesAndRemovesNothing) {
  for (const auto& [edit, editName] : kEdits) {
    for (const Case& c : kCommands) {
      if (!Asks(c.command, edit)) continue;
      SCOPED_TRACE(std::string(c.name) + " with the " + editName + " edited");
      Project p(std::string("esc_") + std::to_string(static_cast<int>(c.command)) + "_" +
                std::to_string(static_cast<int>(edit)));
      p.Make(edit);
      const std::map<std::string, std::string> files = FolderBytes(p.app.folder);
      p.app.messages.answers = {MessageAnswer::Cancel};
      p.Run(c.command);
      ASSERT_EQ(p.app.messages.shown.size(), 1u) << Texts(p.app.messages);
      EXPECT_EQ(p.app.messages.shown[0].text, QuestionStart(p, c.command, edit));
      EXPECT_EQ(FolderBytes(p.app.folder), files);
      EXPECT_TRUE(p.EditHeld(edit));
      EXPECT_EQ(p.app.model->ProjectPath, p.source.string());
      EXPECT_NE(p.app.editors->OpenBasicEditorWindow(), nullptr);
    }
  }
}

// Yes at the question saves the edit, then the command goes on; Build all,
// which writes the program anew, keeps edits of the program under the name
// chosen in its dialog. Build all saves the source and the settings
// without a question.
TEST(UnsavedEditsTest, YesSavesTheEditAndTheCommandGoesOn) {
  for (const auto& [edit, editName] : kEdits) {
    for (const Case& c : kCommands) {
      SCOPED_TRACE(std::string(c.name) + " with the " + editName + " edited");
      Project p(std::string("yes_") + std::to_string(static_cast<int>(c.command)) + "_" +
                std::to_string(static_cast<int>(edit)));
      p.Make(edit);
      const bool keptApart = c.command == Command::BuildAll && edit == Edit::Program;
      const fs::path kept = p.app.folder / "kept.ASM";
      p.app.messages.answers = {MessageAnswer::Yes};
      if (keptApart) p.app.nextFile = (p.app.folder / "kept").string();  // the extension comes with it
      fs::remove(p.hex);
      p.Run(c.command);
      if (Asks(c.command, edit)) {
        ASSERT_GE(p.app.messages.shown.size(), 1u);
        EXPECT_EQ(p.app.messages.shown[0].text, QuestionStart(p, c.command, edit));
      }
      EXPECT_EQ(p.app.messages.shown.size(), Asks(c.command, edit) ? 1u : 0u) << Texts(p.app.messages);
      if (keptApart) {
        EXPECT_EQ(Bytes(kept).rfind(kAsmSaved, 0), 0u) << Bytes(kept).substr(0, 100);
        EXPECT_FALSE(p.EditSaved(edit)) << "the build wrote its program";
      } else {
        EXPECT_TRUE(p.EditSaved(edit));
      }
      const bool built = c.command == Command::BuildAll;
      EXPECT_EQ(fs::exists(p.hex), built);
      if (c.command == Command::Open) {
        EXPECT_EQ(p.app.model->ProjectPath, p.other.string());
      } else if (c.command == Command::New) {
        EXPECT_EQ(p.app.model->ProjectPath, "");
      }
    }
  }
}

// No at Build all's question: the program is built and the edits are gone.
TEST(UnsavedEditsTest, NoAtBuildAllBuilds) {
  Project p("no_build_all");
  const std::string built = Bytes(p.program);
  p.Make(Edit::Program);
  fs::remove(p.hex);
  p.app.messages.answers = {MessageAnswer::No};
  p.Run(Command::BuildAll);
  ASSERT_EQ(p.app.messages.shown.size(), 1u);
  EXPECT_EQ(p.app.messages.shown[0].text, QuestionStart(p, Command::BuildAll, Edit::Program));
  EXPECT_TRUE(fs::exists(p.hex));
  EXPECT_FALSE(p.EditHeld(Edit::Program));
  EXPECT_EQ(Bytes(p.program), built);
}

// The compiler list of the output window, line by line.
std::vector<std::string> CompilerLines(testing::SheetMainWindow& app) {
  std::vector<std::string> lines;
  QListWidget* list = app.window->Tools().Output().Form().lists[0];
  for (int row = 0; row < list->count(); ++row) lines.push_back(list->item(row)->text().toStdString());
  return lines;
}

// Yes at Build all, and the name chosen for the edits is one the build
// writes itself, or one whose file the user does not let go: refused,
// nothing is built, the edits stay, and the status row and the output say
// that the build did not run. A name beside them that the build leaves
// alone keeps them.
TEST(UnsavedEditsTest, BuildAllRefusesToKeepTheEditsInAFileOfTheBuild) {
  const struct {
    const char* name;
    bool ownFile;  // a file of the user's there: Build all asks whether it may go, and the answer is No
    const char* why;
  } cases[] = {
      {"P.ASM", false, " is a file of the build; the edits of the program need a name of their own."},
      {"p.hex", false, " is a file of the build; the edits of the program need a name of their own."},
      {"P16F877A.inc", false, " is a file of the build; the edits of the program need a name of their own."},
      {"P_macro.inc", false, " is a file of the build; the edits of the program need a name of their own."},
      {"P.MPT.vdk", false, " is a file of the build; the edits of the program need a name of their own."},
      {"notes.ASM", true, " was not replaced; the edits of the program stay in the editor."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p(std::string("kept_in_build_") + c.name);
    const fs::path chosen = p.app.folder / c.name;
    if (c.ownFile) std::ofstream(chosen, std::ios::binary) << "; the user's notes\r\n";
    p.Make(Edit::Program);
    const std::map<std::string, std::string> files = FolderBytes(p.app.folder);
    p.app.messages.answers = {MessageAnswer::Yes, MessageAnswer::No};
    p.app.nextFile = chosen.string();
    p.Run(Command::BuildAll);
    ASSERT_EQ(p.app.messages.shown.size(), 2u);
    EXPECT_EQ(p.app.messages.shown[1].text,
              c.ownFile ? std::string(c.name) + " already exists.\r\nDo you want to replace it?"
                        : chosen.string() + "\r\nBuild all writes this file: the edits need a name of their own.");
    EXPECT_EQ(FolderBytes(p.app.folder), files);
    EXPECT_TRUE(p.EditHeld(Edit::Program));
    EXPECT_EQ(p.app.window->ActivityCell().rfind("Build all did not run at ", 0), 0u) << p.app.window->ActivityCell();
    EXPECT_EQ(CompilerLines(p.app), std::vector<std::string>{"Build all did not run: " + chosen.string() + c.why});
  }
  Project p("kept_beside_build");
  p.Make(Edit::Program);
  p.app.messages.answers = {MessageAnswer::Yes};
  p.app.nextFile = (p.app.folder / "P.old.ASM").string();
  p.Run(Command::BuildAll);
  EXPECT_EQ(p.app.messages.shown.size(), 1u) << Texts(p.app.messages);
  EXPECT_EQ(Bytes(p.app.folder / "P.old.ASM").rfind(kAsmSaved, 0), 0u);
  EXPECT_TRUE(fs::exists(p.hex));
}

constexpr Case kQuestioningCommands[] = {{Command::Exit, "Exit"},
                                         {Command::Open, "Open"},
                                         {Command::ReOpen, "ReOpen"},
                                         {Command::New, "New"},
                                         {Command::CloseBox, "close box"}};

// The program's edits still in their editor, not written.
bool ProgramEditsPending(Project& p) {
  editors::AsmEditorWindow* w = p.app.editors->OpenAsmEditorWindow();
  return w && w->HoldsEdits();
}

// The source and the program both edited: the source's question comes first
// and its Yes writes the source alone; the program's question, naming the
// .ASM, comes next whatever the first answer, and only its Yes writes the
// .ASM. Esc at either stops the command, the edits not written kept.
TEST(UnsavedEditsTest, BothEditorsEditedEachYesWritesOnlyTheFileItsQuestionNames) {
  using A = MessageAnswer;
  const struct {
    const char* name;
    std::vector<MessageAnswer> answers;  // at the source's question, then at the program's
  } rows[] = {
      {"Yes Yes", {A::Yes, A::Yes}}, {"No No", {A::No, A::No}},   {"Esc", {A::Cancel}},
      {"Yes No", {A::Yes, A::No}},   {"No Yes", {A::No, A::Yes}}, {"Yes Esc", {A::Yes, A::Cancel}},
      {"No Esc", {A::No, A::Cancel}},
  };
  for (const Case& c : kQuestioningCommands) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(c.name) + ", answers " + row.name);
      Project p(std::string("both_") + c.name + "_" + row.name);
      p.Make(Edit::Source);
      p.Make(Edit::Program);
      const std::map<std::string, std::uint64_t> before = Checksums(p.app.folder);
      p.app.messages.answers = {row.answers.begin(), row.answers.end()};
      p.Run(c.command);

      ASSERT_EQ(p.app.messages.shown.size(), row.answers.size()) << Texts(p.app.messages);
      EXPECT_EQ(p.app.messages.shown[0].text, QuestionStart(p, c.command, Edit::Source));
      if (row.answers.size() == 2) EXPECT_EQ(p.app.messages.shown[1].text, QuestionStart(p, c.command, Edit::Program));
      std::set<std::string> named;
      if (row.answers[0] == A::Yes) named.insert("P.MPT");
      if (row.answers.size() == 2 && row.answers[1] == A::Yes) named.insert("P.ASM");
      EXPECT_EQ(Written(before, Checksums(p.app.folder)), named);
      EXPECT_EQ(p.EditSaved(Edit::Source), named.contains("P.MPT"));
      EXPECT_EQ(p.EditSaved(Edit::Program), named.contains("P.ASM"));

      const bool done = row.answers.back() != A::Cancel;
      EXPECT_EQ(ProgramEditsPending(p), !done);
      if (!done) {
        EXPECT_TRUE(p.EditHeld(Edit::Source));
        EXPECT_EQ(p.app.model->ProjectPath, p.source.string());
      } else if (c.command == Command::Open) {
        EXPECT_EQ(p.app.model->ProjectPath, p.other.string());
      } else if (c.command == Command::New) {
        EXPECT_EQ(p.app.model->ProjectPath, "");
      }
    }
  }
}

// The source changed on disk by another program, then both editors edited:
// Yes at the source's question asks about the change on disk, naming the
// source, and only its Yes writes the source (No takes the file on disk, Esc
// stops the command); the program's question, naming the .ASM, comes after
// it, and only its Yes writes the .ASM.
TEST(UnsavedEditsTest, AfterTheChangedOnDiskQuestionEachFileIsWrittenOnlyByTheYesNamingIt) {
  using A = MessageAnswer;
  constexpr const char* kFromElsewhere = "' from elsewhere\r\n";
  const struct {
    const char* name;
    std::vector<MessageAnswer> answers;  // after Yes at the source's question: on disk, then the program's
  } rows[] = {
      {"disk Yes, Yes", {A::Yes, A::Yes}}, {"disk Yes, No", {A::Yes, A::No}}, {"disk Yes, Esc", {A::Yes, A::Cancel}},
      {"disk No, Yes", {A::No, A::Yes}},   {"disk No, No", {A::No, A::No}},   {"disk No, Esc", {A::No, A::Cancel}},
      {"disk Esc", {A::Cancel}},
  };
  for (const Case& c : kQuestioningCommands) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(c.name) + ", answers Yes, " + row.name);
      Project p(std::string("disk_") + c.name + "_" + row.name);
      std::ofstream(p.source, std::ios::binary | std::ios::app) << kFromElsewhere;
      const std::string outside = Bytes(p.source);
      p.Make(Edit::Source);
      p.Make(Edit::Program);
      const std::map<std::string, std::uint64_t> before = Checksums(p.app.folder);
      p.app.messages.answers = {A::Yes};
      p.app.messages.answers.insert(p.app.messages.answers.end(), row.answers.begin(), row.answers.end());
      p.Run(c.command);

      ASSERT_EQ(p.app.messages.shown.size(), 1 + row.answers.size()) << Texts(p.app.messages);
      EXPECT_EQ(p.app.messages.shown[0].text, QuestionStart(p, c.command, Edit::Source));
      EXPECT_EQ(p.app.messages.shown[1].text.rfind(p.source.string() + "\r\nhas been changed on disk", 0), 0u)
          << p.app.messages.shown[1].text;
      if (row.answers.size() == 2) EXPECT_EQ(p.app.messages.shown[2].text, QuestionStart(p, c.command, Edit::Program));
      std::set<std::string> named;
      if (row.answers[0] == A::Yes) named.insert("P.MPT");
      if (row.answers.size() == 2 && row.answers[1] == A::Yes) named.insert("P.ASM");
      EXPECT_EQ(Written(before, Checksums(p.app.folder)), named);
      EXPECT_EQ(p.EditSaved(Edit::Source), named.contains("P.MPT"));
      if (!named.contains("P.MPT")) EXPECT_EQ(Bytes(p.source), outside);
      EXPECT_EQ(p.EditSaved(Edit::Program), named.contains("P.ASM"));
      EXPECT_EQ(ProgramEditsPending(p), row.answers.back() == A::Cancel);
    }
  }
}

// The program changed on disk by another program, then edited in the
// assembler editor: Yes at the program's question asks about the change on
// disk, naming the .ASM, as Save does; its Yes writes the edits over the
// file, No keeps the file on disk and the command goes on, Esc writes nothing
// and stops the command.
TEST(UnsavedEditsTest, TheProgramsYesAsksAboutAProgramChangedOnDisk) {
  using A = MessageAnswer;
  constexpr const char* kFromElsewhere = "; from elsewhere\r\n";
  const struct {
    const char* name;
    MessageAnswer onDisk;
  } rows[] = {{"Yes", A::Yes}, {"No", A::No}, {"Esc", A::Cancel}};
  for (const Case& c : kQuestioningCommands) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(c.name) + ", Yes, then " + row.name + " at the change on disk");
      Project p(std::string("asm_disk_") + c.name + "_" + row.name);
      std::ofstream(p.program, std::ios::binary | std::ios::app) << kFromElsewhere;
      const std::string outside = Bytes(p.program);
      p.Make(Edit::Program);
      const std::map<std::string, std::uint64_t> before = Checksums(p.app.folder);
      p.app.messages.answers = {A::Yes, row.onDisk};
      p.Run(c.command);

      ASSERT_EQ(p.app.messages.shown.size(), 2u) << Texts(p.app.messages);
      EXPECT_EQ(p.app.messages.shown[0].text, QuestionStart(p, c.command, Edit::Program));
      EXPECT_EQ(p.app.messages.shown[1].text.rfind(p.program.string() + "\r\nhas been changed on disk", 0), 0u)
          << p.app.messages.shown[1].text;
      const bool written = row.onDisk == A::Yes;
      const std::set<std::string> named = written ? std::set<std::string>{"P.ASM"} : std::set<std::string>{};
      EXPECT_EQ(Written(before, Checksums(p.app.folder)), named);
      EXPECT_EQ(p.EditSaved(Edit::Program), written);
      if (!written) EXPECT_EQ(Bytes(p.program), outside);
      EXPECT_EQ(ProgramEditsPending(p), row.onDisk == A::Cancel);
      if (row.onDisk == A::Cancel) EXPECT_EQ(p.app.model->ProjectPath, p.source.string());
    }
  }
}

// The program changed on disk by another program: Build all, which writes
// the .ASM anew, saves the source and its settings alone before the compile
// and asks nothing about the .ASM, whether the editor's edits were let go at
// its question or there were none; the build's program replaces the file.
TEST(UnsavedEditsTest, BuildAllAsksNothingAboutAProgramChangedOnDisk) {
  for (const bool edited : {true, false}) {
    SCOPED_TRACE(edited ? "edits let go with No" : "no edits");
    Project p(std::string("build_asm_disk_") + (edited ? "edited" : "plain"));
    const std::string built = Bytes(p.program);
    std::ofstream(p.program, std::ios::binary | std::ios::app) << "; from elsewhere\r\n";
    p.Make(Edit::Source);
    if (edited) p.Make(Edit::Program);
    fs::remove(p.hex);
    p.app.messages.answers = {MessageAnswer::No, MessageAnswer::Cancel};
    p.Run(Command::BuildAll);
    ASSERT_EQ(p.app.messages.shown.size(), edited ? 1u : 0u) << Texts(p.app.messages);
    if (edited) EXPECT_EQ(p.app.messages.shown[0].text, QuestionStart(p, Command::BuildAll, Edit::Program));
    EXPECT_TRUE(p.EditSaved(Edit::Source));
    EXPECT_TRUE(fs::exists(p.hex));
    EXPECT_EQ(Bytes(p.program).find("from elsewhere"), std::string::npos);
    EXPECT_FALSE(p.EditSaved(Edit::Program));
    EXPECT_FALSE(ProgramEditsPending(p));
  }
}

// Yes at Build all and the dialog cancelled: nothing is written or built,
// the edits stay, and the next Build all asks again.
TEST(UnsavedEditsTest, CancelOfBuildAllsDialogBuildsNothing) {
  Project p("build_all_dialog_cancelled");
  p.Make(Edit::Program);
  fs::remove(p.hex);
  const std::map<std::string, std::string> files = FolderBytes(p.app.folder);
  p.app.messages.answers = {MessageAnswer::Yes};
  p.app.nextFile = "";
  p.Run(Command::BuildAll);
  EXPECT_EQ(p.app.messages.shown.size(), 1u) << Texts(p.app.messages);
  EXPECT_EQ(FolderBytes(p.app.folder), files);
  EXPECT_TRUE(p.EditHeld(Edit::Program));
  p.app.messages.answers = {MessageAnswer::Cancel};
  p.Run(Command::BuildAll);
  EXPECT_EQ(p.app.messages.shown.size(), 2u) << Texts(p.app.messages);
}

// The program a failed build leaves in the assembler editor is no edit of
// the user's: the next Build all asks nothing about it.
TEST(UnsavedEditsTest, BuildAllAfterAFailedBuildAsksNothing) {
  Project p("after_failed_build");
  editors::BasicEditorWindow* basic = p.app.editors->OpenBasicEditorWindow();
  basic->editor->SetText("DIM level AS BYTE\r\nlevel = nowhere\r\n");
  p.Run(Command::BuildAll);
  ASSERT_FALSE(fs::exists(p.hex)) << "the build did not fail";
  p.app.messages.shown.clear();
  basic->editor->SetText("DIM level AS BYTE\r\nlevel = .3\r\n");
  p.Run(Command::BuildAll);
  EXPECT_TRUE(p.app.messages.shown.empty()) << Texts(p.app.messages);
  EXPECT_TRUE(fs::exists(p.hex));
}

// A project in a folder whose name holds blanks and letters outside ASCII:
// Build all's dialog refuses the build's own names there, whatever their
// letter case, and keeps the edits under another.
TEST(UnsavedEditsTest, BuildAllKeepsTheEditsInAFolderWithBlanksAndAccents) {
  testing::SheetMainWindow app("kept_in_folder_ü é", true);
  const fs::path folder = app.folder / "Prøjekt mit Leer";
  fs::create_directories(folder);
  ASSERT_TRUE(app.NewSavedProject("16F877A", (fs::path("Prøjekt mit Leer") / "Mein Prög.MPT").string()));
  app.model->OscillatorHz = "4000000";
  app.BuildAllCleanly();
  app.messages.shown.clear();
  app.editors->OpenAsmEditorWindow()->editor->insertAt(QString::fromLatin1(kAsmEdit), 0, 0);
  for (const char* name : {"mein prög.asm", "Mein Prög.LST", "Mein Prög", "Mein Prög.MPT"}) {
    SCOPED_TRACE(name);
    const std::map<std::string, std::string> files = FolderBytes(folder);
    app.messages.shown.clear();
    app.messages.answers = {MessageAnswer::Yes};
    app.nextFile = (folder / name).string();
    app.window->BuildAll();
    ASSERT_EQ(app.messages.shown.size(), 2u) << Texts(app.messages);
    EXPECT_NE(app.messages.shown[1].text.find("Build all writes this file"), std::string::npos);
    EXPECT_EQ(FolderBytes(folder), files);
  }
  app.messages.shown.clear();
  app.messages.answers = {MessageAnswer::Yes};
  app.nextFile = (folder / "Mein Prög alt").string();
  app.window->BuildAll();
  EXPECT_EQ(app.messages.shown.size(), 1u) << Texts(app.messages);
  EXPECT_EQ(Bytes(folder / "Mein Prög alt.ASM").rfind(kAsmSaved, 0), 0u);
  EXPECT_TRUE(fs::exists(folder / "Mein Prög.HEX"));
}

}  // namespace
}  // namespace veldrano::ui
