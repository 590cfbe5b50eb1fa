// The editors as a build and the project commands leave them: the generated
// program and the source keep their language colours, the assembler window's
// include tab names and shows the project's own device, and its macro tab
// shows what the last compile wrote.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <fstream>
#include <functional>
#include <memory>
#include <QTabWidget>

#include "veldrano/editors/language_definition.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/tests/app_test_support.h"

namespace veldrano::ui {
namespace {

using editors::CodeEditor;
using editors::TokenClass;
using testing::AppFixture;

constexpr const char* kProgram =
    "' counts on port B\r\nDIM a AS BYTE\r\na = .5\r\nPORTB = a\r\n";

// A character of the text and the class whose colour it must be drawn in.
struct Sample {
  const char* what;
  const char* lineHolding;  // the first line that holds this text
  const char* word;         // the character looked at starts this word there
  TokenClass expected;
};

QColor FromOle(int32_t ole) {
  const auto c = static_cast<uint32_t>(ole);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Style number and drawn colour of the first character of `word` on the first
// line holding `lineHolding`.
void ExpectColoured(CodeEditor& editor, const Sample& s) {
  SCOPED_TRACE(s.what);
  long line = 0;
  const long count = editor.EditorLineCount();
  while (line < count && editor.EditorGetLine(line).find(s.lineHolding) == std::string::npos) ++line;
  ASSERT_LT(line, count) << "no line holds " << s.lineHolding;
  const std::size_t column = editor.EditorGetLine(line).find(s.word);
  ASSERT_NE(column, std::string::npos);
  const long position = editor.positionFromLineIndex(static_cast<int>(line), static_cast<int>(column));
  editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, position + 1);
  const long style = editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position));
  EXPECT_EQ(style, static_cast<long>(s.expected));
  const QColor drawn = FromOle(static_cast<int32_t>(
      editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, static_cast<unsigned long>(style))));
  const QColor wanted = FromOle(editor.EditorGetColor(editors::color::OfToken(s.expected)));
  EXPECT_EQ(drawn.name().toStdString(), wanted.name().toStdString());
  // Plain text colour would pass for a class drawn like text: none here is.
  EXPECT_NE(wanted, FromOle(editor.EditorGetColor(editors::color::kText)));
  const QColor back = FromOle(static_cast<int32_t>(
      editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, static_cast<unsigned long>(style))));
  EXPECT_EQ(back.name().toStdString(),
            FromOle(editor.EditorGetColor(editors::color::BackOfToken(s.expected))).name().toStdString());
}

const Sample kAsmSamples[] = {
    {"mnemonic", "movwf   T1CON", "movwf", TokenClass::Keyword},
    {"register", "movwf   T1CON", "T1CON", TokenClass::SpecialRegister},
    {"comment", ";PORTB = a", ";PORTB", TokenClass::Comment},
    {"number", "movlw   .64", "64", TokenClass::Number},
};

class GeneratedProgramColours : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratedProgramColours, StayAfterBuildAllASecondBuildAndAFailedBuild) {
  const std::string device = GetParam();
  AppFixture f("colours_" + device);
  f.window->Load();
  f.PickProcessor(device);
  f.SaveNewProject("COLOURS.MPT", kProgram);
  auto check = [&f](const char* after, int statements) {
    SCOPED_TRACE(after);
    editors::AsmEditorWindow* w = f.editors->OpenAsmEditorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->editor->isEnabled());
    for (const Sample& s : kAsmSamples) ExpectColoured(*w->editor, s);
    // The statement list: each compiled line once, the first build's too.
    QComboBox* list = w->toolbar->handlerList;
    EXPECT_EQ(list->count(), statements);
    EXPECT_GE(list->findText("a = .5"), 0);
    EXPECT_GE(list->findText("PORTB = a"), 0);
  };

  f.window->BuildAll();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  ASSERT_TRUE(std::filesystem::exists(f.folder / "COLOURS.HEX"));
  check("Build all", 2);
  f.window->BuildAll();
  check("a second Build all", 2);

  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  basic->editor->SetText(std::string(kProgram) + "a = nothere\r\n");
  f.model->DocumentSaved = false;
  f.window->BuildAll();
  EXPECT_FALSE(std::filesystem::exists(f.folder / "COLOURS.HEX"));
  check("a failed build", 3);
}

INSTANTIATE_TEST_SUITE_P(Devices, GeneratedProgramColours, ::testing::Values("16F877A", "18F452"));

TEST(SourceColours, StayAfterBuildAll) {
  AppFixture f("colours_source");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.SaveNewProject("SOURCE.MPT", kProgram);
  f.window->BuildAll();
  ASSERT_TRUE(std::filesystem::exists(f.folder / "SOURCE.HEX"));
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  const Sample samples[] = {
      {"keyword", "DIM a AS BYTE", "DIM", TokenClass::Keyword},
      {"comment", "' counts", "'", TokenClass::Comment},
      {"register", "PORTB = a", "PORTB", TokenClass::SpecialRegister},
      {"number", "a = .5", "5", TokenClass::Number},
  };
  for (const Sample& s : samples) ExpectColoured(*basic->editor, s);
}

// The captions of the shown tabs, joined by "|".
std::string ShownTabs(const editors::AsmEditorWindow& w) {
  QStringList texts;
  for (int i = 0; i < w.includeTabs->count(); ++i) {
    if (w.includeTabs->isTabVisible(i)) texts << w.includeTabs->tabText(i);
  }
  return texts.join('|').toStdString();
}

// A 16F877A project never built: DEMO.MPT with its settings, and DEMO.ASM
// when asked for, in a folder of its own.
std::filesystem::path UnbuiltProject(bool withAsm) {
  std::filesystem::path project;
  AppFixture maker(withAsm ? "ways_project_asm" : "ways_project");
  maker.window->Load();
  maker.PickProcessor("16F877A");
  maker.SaveNewProject("DEMO.MPT", kProgram);
  project = maker.folder / "DEMO.MPT";
  if (withAsm) {
    std::ofstream(maker.folder / "DEMO.ASM") << "        list P=16F877A\r\n        end\r\n";
  }
  return project;
}

TEST(DeviceIncludeTab, NamesAndShowsTheProjectsDeviceHoweverTheProjectCameUp) {
  struct Way {
    const char* name;
    bool withAsm;
    // Brings the project up in a session of its own.
    std::function<std::unique_ptr<AppFixture>(const std::filesystem::path& project)> bringUp;
    const char* device;  // the project's processor once it is up
    const char* tabs;
  };
  auto start = [](const char* name) {
    return [name](const std::filesystem::path& project) {
      auto f = std::make_unique<AppFixture>(name, project.string());
      f->window->Load();
      return f;
    };
  };
  // A session on another processor, the last of the device file's list.
  auto session = [](const char* name) {
    auto f = std::make_unique<AppFixture>(name);
    f->window->Load();
    EXPECT_NE(f->model->DeviceName, "16F877A");
    return f;
  };
  const Way ways[] = {
      {"start with .ASM", true, start("ways_start_asm"), "16F877A", "DEMO.ASM|P16f877a.inc"},
      {"start without .ASM", false, start("ways_start"), "16F877A", "DEMO.ASM|P16f877a.inc"},
      {"Open", false,
       [&](const std::filesystem::path& project) {
         auto f = session("ways_open");
         f->nextFile = project.string();
         f->window->OpenProject();
         return f;
       },
       "16F877A", "DEMO.ASM|P16f877a.inc"},
      {"ReOpen", true,
       [&](const std::filesystem::path& project) {
         auto f = session("ways_reopen");
         f->model->ProjectPath = project.string();  // the last project, as the ReOpen entry names it
         f->window->ReopenProject();
         return f;
       },
       "16F877A", "DEMO.ASM|P16f877a.inc"},
      {"New then a processor pick", false,
       [&](const std::filesystem::path& project) {
         auto f = start("ways_new")(project);
         f->window->LoadNewDoc();
         f->PickProcessor("18F452");
         // Nothing generated yet: no assembler window comes up by itself.
         EXPECT_EQ(f->editors->OpenAsmEditorWindow(), nullptr);
         return f;
       },
       "18F452", "*.asm|P18f452.inc"},
      {"Save As", true,
       [&](const std::filesystem::path& project) {
         auto f = session("ways_save_as");
         f->nextFile = project.string();
         f->window->OpenProject();
         std::filesystem::create_directories(f->folder / "elsewhere");
         f->nextFile = (f->folder / "elsewhere" / "OTHER.MPT").string();
         f->window->SaveDocumentAs();
         return f;
       },
       "16F877A", "OTHER.ASM|P16f877a.inc"},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::filesystem::path project = UnbuiltProject(way.withAsm);
    const std::unique_ptr<AppFixture> f = way.bringUp(project);
    QApplication::processEvents();
    EXPECT_EQ(f->model->DeviceName, way.device);
    for (const auto& box : f->messages.shown) ADD_FAILURE() << box.text;
    f->window->ShowAsmEditor();  // the toolbar's "ASM List"
    editors::AsmEditorWindow* w = f->editors->OpenAsmEditorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ShownTabs(*w), way.tabs);
    EXPECT_TRUE(w->includeViews[0]->toPlainText().startsWith(QString("; P%1.inc").arg(way.device)))
        << w->includeViews[0]->toPlainText().left(60).toStdString();
  }
}

TEST(MacroFileTab, ShowsTheMacrosACompileWroteAlsoWhenTheCompileEndsInErrors) {
  AppFixture f("macro_tab");
  f.window->Load();
  f.PickProcessor("16F877A");
  const std::string arrays = "DIM x(4) AS BYTE\r\nDIM i AS BYTE\r\nASM movwf x(i)\r\n";
  f.SaveNewProject("ARR.MPT", arrays);
  f.window->ToolbarClick(7);  // Build all
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  editors::AsmEditorWindow* w = f.editors->OpenAsmEditorWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(ShownTabs(*w), "ARR.ASM|P16f877a.inc|ARR_macro.inc");
  ASSERT_TRUE(w->includeViews[2]->toPlainText().contains("m@ovwf  macro"));

  // A second macro group, then a line the compile counts as an error: no assembly runs.
  f.editors->OpenBasicEditorWindow()->editor->SetText(arrays + "ASM addwf x(i),1\r\nASM comf x(i),1\r\n");
  f.model->DocumentSaved = false;
  f.window->ToolbarClick(7);
  EXPECT_EQ(ShownTabs(*w), "ARR.ASM|P16f877a.inc|ARR_macro.inc");
  const QString shown = w->includeViews[2]->toPlainText();
  EXPECT_TRUE(shown.contains("m@ovwf  macro")) << shown.left(200).toStdString();
  EXPECT_TRUE(shown.contains("a@ddwf  macro")) << shown.left(200).toStdString();
}

}  // namespace
}  // namespace veldrano::ui
