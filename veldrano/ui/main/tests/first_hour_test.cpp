// What a new user meets in the first hour: a second New, Open over an open
// project, the Edit and Font dialogs, the summary after a processor pick,
// Save As without an extension, and a build that fails.
#include <gtest/gtest.h>

#include <QFontDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QTextBrowser>
#include <QClipboard>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "common/profile_file.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/free_link.h"
#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/main/font_dialog.h"
#include "veldrano/ui/main/help_window.h"
#include "veldrano/ui/main/left_panel.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/panel_links.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tests/app_test_support.h"
#include "veldrano/ui/main/tool_chain.h"

namespace veldrano::ui {
namespace {

using testing::AppFixture;
using testing::SaveScreen;

constexpr const char* kProgram = "DIM n AS BYTE\r\nn = .3\r\n";
constexpr const char* kProgramWithError = "DIM n AS BYTE\r\nn = nothere\r\n";

// The overload with an error code does not throw, so a path that cannot be looked at counts as not
// there instead of ending the test with an exception.
bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The number the gutter shows beside `line`.
std::string GutterText(editors::CodeEditor& editor, int line) {
  // Two calls are needed: with a null buffer the control only returns the length of the margin
  // text, and the second call writes into a string of that size. Both calls take the line counted
  // from 0.
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, static_cast<unsigned long>(line),
                                           static_cast<const char*>(nullptr));
  std::string text(static_cast<std::size_t>(length), '\0');
  editor.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, static_cast<unsigned long>(line), text.data());
  return text;
}

// Runs `answer` on the next modal dialog once it is up.
void AnswerNextDialog(std::function<void(QWidget*)> answer) {
  // Call this before the command that opens the dialog. A modal dialog blocks its caller but runs
  // an event loop of its own, and the timer fires inside that loop. `answer` has to close the
  // dialog, or the blocked command does not return. Anything it captures by reference must live
  // until then.
  QTimer::singleShot(10, [answer] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      answer(dialog);
    } else {
      // No dialog is up yet, so the wait starts again for another 10 ms. This goes on until one
      // appears, so the caller needs a flag such as `asked` or `seen` to prove that its answer
      // ran.
      AnswerNextDialog(answer);
    }
  });
}

// A PNG of the window for a look by eye, when VELDRANO_SCREENSHOTS names a folder
// (VELDRANO_SCREENSHOTS=<dir> QT_QPA_PLATFORM=xcb xvfb-run -a <this test>).
void Picture(QWidget& window, const char* name) {
  const char* folder = std::getenv("VELDRANO_SCREENSHOTS");
  if (!folder) return;
  // Layout and paint events can post further events, so several rounds run before the grab to let
  // the window settle.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  window.grab().save(QString::fromStdString((std::filesystem::path(folder) / name).string()));
}

// A build that leaves a HEX file is the proof that the editor left by each command is the one the
// project is built from. Each build is followed by a loop that turns every message box shown into
// a failure with its text.
TEST(FirstHourTest, TwoNewInARowAndOpenOverAProjectEachLeaveAnEditorThatBuilds) {
  AppFixture f("two_new");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.window->LoadNewDoc();
  f.SaveNewProject("FIRST.MPT", kProgram);  // the second New
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  EXPECT_TRUE(basic->parentWidget()->isVisible());
  f.window->BuildAll();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_TRUE(Exists(f.folder / "FIRST.HEX"));

  f.SaveNewProject("SECOND.MPT", kProgram);
  f.nextFile = (f.folder / "FIRST.MPT").string();
  f.window->OpenProject();  // over the open project SECOND
  QApplication::processEvents();
  basic = f.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  EXPECT_EQ(basic->PathLabel(), f.nextFile);
  // The first build left this file behind. Only after it is removed does finding it again show
  // that the build after Open wrote it.
  std::filesystem::remove(f.folder / "FIRST.HEX");
  f.window->BuildAll();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_TRUE(Exists(f.folder / "FIRST.HEX"));

  // The generated program's status bar counts its lines; the gutter numbers
  // them from 0, as the status bar does.
  editors::AsmEditorWindow* asmEditor = f.editors->OpenAsmEditorWindow();
  ASSERT_NE(asmEditor, nullptr);
  EXPECT_EQ(asmEditor->panels[2]->text(), QString("Total lines: %1").arg(asmEditor->editor->EditorLineCount()));
  EXPECT_GT(asmEditor->editor->EditorLineCount(), 20);
  EXPECT_EQ(GutterText(*asmEditor->editor, 0), "0");
  EXPECT_EQ(GutterText(*asmEditor->editor, 20), "20");
}

TEST(FirstHourTest, OpenThenCancelChangesNothing) {
  AppFixture f("open_cancel");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.SaveNewProject("KEEP.MPT", kProgram);
  f.window->ShowOutputWindow();
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  basic->editor->SetText("DIM edited AS BYTE\r\n");
  f.model->DocumentSaved = false;

  f.messages.answers.push_back(MessageAnswer::No);  // not saved: go on without saving
  f.nextFile.clear();                               // and cancel the dialog
  f.window->OpenProject();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, (f.folder / "KEEP.MPT").string() + " not saved, to save now? ");
  EXPECT_EQ(f.dialogTitles.back(), "Open");
  QApplication::processEvents();
  // The same pointer as before means that the editor window was kept, not closed and opened again.
  // The edited text, the unsaved flag and the loaded output window are checked for the same
  // reason.
  EXPECT_EQ(f.editors->OpenBasicEditorWindow(), basic);
  EXPECT_EQ(basic->editor->EditorGetLine(0), "DIM edited AS BYTE");
  EXPECT_FALSE(f.model->DocumentSaved);
  EXPECT_TRUE(f.window->Tools().Output().Loaded());

  // Cancel in the save offer ends the command before the dialog.
  f.messages.answers.push_back(MessageAnswer::Cancel);
  // The count of file dialogs is taken before the command, because the earlier part of the test
  // has already opened one. An unchanged count shows that Cancel stopped the command before the
  // dialog.
  const std::size_t dialogs = f.dialogTitles.size();
  f.window->OpenProject();
  EXPECT_EQ(f.dialogTitles.size(), dialogs);
  // The dialog starts in the folder of the last project opened.
  f.model->DocumentSaved = true;
  f.nextFile = (f.folder / "KEEP.MPT").string();
  f.window->OpenProject();
  f.nextFile.clear();
  f.window->OpenProject();
  EXPECT_EQ(f.dialogFolders.back(), f.folder.string());
}

TEST(FirstHourTest, GoToAsksForTheLineAndMovesThere) {
  AppFixture f("goto");
  f.window->Load();
  f.window->LoadNewDoc();
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  basic->editor->SetText("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n");
  f.Activate(basic);
  bool asked = false;
  // The answer is queued first because EditCommand does not return while the input dialog is open.
  AnswerNextDialog([&asked](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(input, nullptr);
    asked = true;
    input->setIntValue(7);
    input->accept();
  });
  f.window->EditCommand(EditOperation::GoTo);
  EXPECT_TRUE(asked);
  EXPECT_EQ(basic->editor->EditorSelection().StartLineNo, 7);
  EXPECT_EQ(basic->editor->EditorCurrentWord(), "h");

  // A search without a match says so.
  basic->editor->SetFindText("nowhere");
  f.window->EditCommand(EditOperation::FindNext);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, "Cannot find \"nowhere\".");
  basic->editor->SetFindText("c");
  f.window->EditCommand(EditOperation::FindNext);
  EXPECT_EQ(f.messages.shown.size(), 1u);
}

TEST(FirstHourTest, FontOkWithoutAChangeWritesTheFontItWasGiven) {
  AppFixture f("font_ok");
  f.window->Load();
  f.window->LoadNewDoc();
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  f.Activate(basic);
  // The fixture's chooser is replaced by one that opens the real font dialog and accepts it
  // untouched, so the font that comes back is whatever the dialog makes of the one it was given.
  f.fontChooser = [&f](const QFont& current) {
    AnswerNextDialog([](QWidget* dialog) {
      ASSERT_NE(qobject_cast<QFontDialog*>(dialog), nullptr);
      static_cast<QDialog*>(dialog)->accept();
    });
    return ChooseFont(current, f.window.get());
  };
  // The whole file is compared byte for byte, so the order of the keys, the CR LF line ends and
  // the spelling of False all count.
  const std::string expected =
      "[Font]\r\nBold=False\r\nItalic=False\r\nName=DejaVu Sans Mono\r\nSize=10\r\nStrikethrough=False\r\n"
      "Underline=False\r\n";
  const std::filesystem::path ini = f.UserSettingsFile("BasicEDIT.ini");
  // The second run catches a drift that one OK alone might hide: a style slipped in by the first
  // pass would be in the font that the next pass starts from.
  for (int run = 0; run < 2; ++run) {
    f.window->FontCommand();
    const auto text = common::ReadFileBytes(ini);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, expected) << "run " << run;
    EXPECT_FALSE(basic->editor->EditorFont().italic());
  }
  // A bold italic font is offered as that style, not as the family's first.
  QFont boldItalic("DejaVu Sans Mono", 10);
  boldItalic.setBold(true);
  boldItalic.setItalic(true);
  const QFont named = WithMatchingStyleName(boldItalic);
  EXPECT_TRUE(named.styleName().contains("Bold")) << named.styleName().toStdString();
  // Font families name their slanted style differently, DejaVu Sans Mono as "Oblique" and others
  // as "Italic", so either word will do.
  EXPECT_TRUE(named.styleName().contains("Oblique") || named.styleName().contains("Italic"));
}

TEST(FirstHourTest, AProcessorPickFillsTheFreeCellAndNewLeavesReOpenEmpty) {
  AppFixture f("free_cell");
  f.window->Load();
  f.PickProcessor("16F877A");
  EXPECT_EQ(f.window->Summary()->Cell(1, 1), "368");  // the 16F877A's general purpose RAM
  f.window->LoadNewDoc();
  // No project has been saved or opened in this test, so the caption ends without a path and the
  // action stays disabled.
  EXPECT_EQ(f.window->ReOpenAction()->text(), "&ReOpen Project...");
  EXPECT_FALSE(f.window->ReOpenAction()->isEnabled());
}

// Build all works out the 12F675's analog pins and writes them out in full:
// no change of the project, so New asks nothing. ReOpen then still names the
// project that was open, and opens it.
TEST(FirstHourTest, NewAfterBuildAllOnThe12F675AsksNothingAndReOpenOpensTheLastProject) {
  AppFixture f("new_after_build");
  f.window->Load();
  f.PickProcessor("12F675");
  f.SaveNewProject("PINS.MPT", kProgram);
  const std::filesystem::path settings = f.folder / "PINS.MPT.vdk";
  // The settings are kept as they were before the build. Comparing them again after New shows that
  // neither the build nor New wrote the pins it worked out into the file.
  const std::string stored = common::ReadFileBytes(settings).value_or("<missing>");
  ASSERT_NE(stored.find("PINOUT@AppAnsel@0\""), std::string::npos) << stored;
  f.window->BuildAll();
  ASSERT_TRUE(Exists(f.folder / "PINS.HEX"));
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  f.messages.shown.clear();
  // Yes is the answer that would do damage here: if New did ask, it would be told to save, and the
  // comparison of the settings file below would fail as well as the check for message boxes.
  f.messages.answers = {MessageAnswer::Yes};

  f.window->Action("mnuFileNew")->trigger();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << "New asked: " << box.text;
  EXPECT_EQ(common::ReadFileBytes(settings).value_or("<missing>"), stored);
  EXPECT_EQ(f.model->ProjectPath, "");
  // f.nextFile still holds the path of PINS.MPT from SaveNewProject, since nothing has changed it.
  // The model's path is empty by now, so the caption must come from what was remembered about the
  // last project.
  EXPECT_EQ(f.window->ReOpenAction()->text().toStdString(), "&ReOpen Project..." + f.nextFile);
  EXPECT_TRUE(f.window->ReOpenAction()->isEnabled());
  // A processor picked for the new project keeps the caption too.
  f.PickProcessor("16F877A");
  EXPECT_EQ(f.window->ReOpenAction()->text().toStdString(), "&ReOpen Project..." + f.nextFile);

  // No lets ReOpen go on without saving if the newly picked processor makes it ask. The device
  // must then change from 16F877A back to the project's own 12F675.
  f.messages.answers = {MessageAnswer::No};
  f.window->ReOpenAction()->trigger();
  EXPECT_EQ(f.model->ProjectPath, f.nextFile);
  EXPECT_EQ(f.model->DeviceName, "12F675");
  EXPECT_EQ(f.editors->BasicPathLabel(), f.nextFile);
  EXPECT_EQ(f.editors->OpenBasicEditorWindow()->editor->EditorGetLine(1), "n = .3");
  EXPECT_EQ(f.window->ReOpenAction()->text().toStdString(), "&ReOpen Project..." + f.nextFile);
}

// The status row says "Pause" once New, Open or ReOpen from the File menu
// is done, as the help says it does whenever the program is idle.
TEST(FirstHourTest, TheStatusRowShowsThePauseAfterTheFileMenusProjectCommands) {
  AppFixture f("status_row");
  f.window->Load();
  f.window->Action("mnuFileNew")->trigger();
  EXPECT_EQ(f.window->ActivityCell(), "Pause");
  f.PickProcessor("16F877A");
  f.SaveNewProject("FIRST.MPT", kProgram);
  f.window->Action("mnuFileNew")->trigger();
  // Each command is checked on its own, as a status left over from one would otherwise be hidden
  // by the next. New is tried both without a project and with one open.
  EXPECT_EQ(f.window->ActivityCell(), "Pause");
  f.nextFile = (f.folder / "FIRST.MPT").string();
  f.window->Action("mnuFileOpen")->trigger();
  ASSERT_EQ(f.model->ProjectPath, f.nextFile);
  EXPECT_EQ(f.window->ActivityCell(), "Pause");
  f.window->ReOpenAction()->trigger();
  EXPECT_EQ(f.window->ActivityCell(), "Pause");
}

// A program of 12,000 lines: the BASIC editor's gutter, in the font its
// settings give, holds the five-digit numbers whole (the control draws
// right-aligned margin text 3 pixels before the gutter's edge).
TEST(FirstHourTest, TheGutterOfALongProgramHoldsItsFiveDigitNumbersWhole) {
  AppFixture f("long_program");
  f.window->Load();
  f.PickProcessor("16F877A");
  std::string text = "DIM x AS BYTE\r\n";
  // Together with the DIM line this makes 12,000 lines, numbered 0 to 11999, so the last one has a
  // five-digit number in the gutter.
  for (int i = 1; i < 12000; ++i) text += "x = x + .1\r\n";
  f.SaveNewProject("LONG.MPT", text);
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  editors::CodeEditor& editor = *basic->editor;
  // Going near the end brings the last lines into view, so the saved picture shows the widest
  // numbers.
  editor.EditorExecuteCommand(editors::cmd::kGoToLine, 11990);
  // The width is measured in the style that the line numbers are drawn in, because the text font
  // may have other widths.
  const long number = editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_LINENUMBER,
                                           GutterText(editor, 11999).c_str());
  EXPECT_EQ(GutterText(editor, 11999), "11999");
  // The 3 pixels that the control leaves free at the edge are taken off first. With a margin of 43
  // pixels, for example, a number may be at most 40 wide.
  EXPECT_GE(editor.marginWidth(0) - 3, number);
  SaveScreen("long_program_gutter");
}

TEST(FirstHourTest, SaveAsWithoutAnExtensionWritesAProjectSource) {
  AppFixture f("save_as");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.window->LoadNewDoc();
  // The name comes back from the dialog without an extension. The checks want both the source and
  // its settings under demo.MPT, and nothing under the bare name.
  f.nextFile = (f.folder / "demo").string();
  f.window->SaveDocumentAs();
  EXPECT_TRUE(Exists(f.folder / "demo.MPT"));
  EXPECT_TRUE(Exists(f.folder / "demo.MPT.vdk"));
  EXPECT_FALSE(Exists(f.folder / "demo"));
  EXPECT_EQ(f.model->ProjectPath, (f.folder / "demo.MPT").string());
  EXPECT_TRUE(f.window->ReOpenAction()->isEnabled());
}

TEST(FirstHourTest, ABuildWithACompileErrorLeavesNoHexAndShowsTheErrors) {
  AppFixture f("compile_error");
  f.window->Load();
  f.window->resize(1280, 800);
  f.PickProcessor("16F877A");
  f.SaveNewProject("BAD.MPT", kProgram);
  // A good build comes first. Without its HEX file and program size, finding neither after the
  // failed build would prove nothing.
  f.window->BuildAll();
  ASSERT_TRUE(Exists(f.folder / "BAD.HEX"));
  ASSERT_GT(vb::Val(f.window->Summary()->Cell(2, 2)), 0);

  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  basic->editor->SetText(kProgramWithError);
  // The editors are put in front so that an output window found on top afterwards got there
  // through the failed build.
  f.window->ShowAsmEditor();  // the editors in front of the output window
  f.window->BuildAll();
  EXPECT_FALSE(Exists(f.folder / "BAD.HEX"));
  EXPECT_EQ(f.window->Summary()->Cell(2, 2), "");  // no program size of the old build
  OutputWindow& output = f.window->Tools().Output();
  ASSERT_TRUE(output.Loaded());
  OutputForm& form = output.Form();
  EXPECT_TRUE(form.panels[kCompilerPanel]->Expanded());
  EXPECT_EQ(f.window->MdiArea()->activeSubWindow(), form.parentWidget());
  // In stacking order the last window in the list is the topmost, so this checks what is seen,
  // while the line before checks which window is active.
  EXPECT_EQ(f.window->MdiArea()->subWindowList(QMdiArea::StackingOrder).back(), form.parentWidget());
  ASSERT_GT(form.lists[0]->count(), 0);
  // Row 0 has to be a diagnostic and not the line with the totals, because the jump below goes by
  // that row.
  EXPECT_FALSE(form.lists[0]->item(0)->text().contains("Total errors"));
  Picture(*f.window, "build_error.png");

  // A double click on the diagnostic selects the line it names.
  form.GoToListLine(kCompilerPanel, 0);
  const editors::EditorSelectionInfo s = basic->editor->EditorSelection();
  EXPECT_EQ(s.StartLineNo, 1);
  EXPECT_EQ(s.StartColNo, 0);
  EXPECT_EQ(s.EndLineNo, 1);
  EXPECT_EQ(s.EndColNo, 11);  // "n = nothere"
}

// The style the editor draws the character `offset` into the first `text` of its text in.
editors::TokenClass ClassOfWord(editors::CodeEditor& editor, const std::string& text, std::size_t offset = 0) {
  // Scintilla styles text only as it is needed, so the whole text, from 0 to the end (-1), is
  // styled here first. Otherwise the style read below could be that of text not yet styled.
  editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
  const std::size_t at = editor.Text().find(text);
  // LineNumber is a class that no check here expects, so a word missing from the text fails its
  // check instead of passing by chance.
  if (at == std::string::npos) return editors::TokenClass::LineNumber;  // not there
  return static_cast<editors::TokenClass>(
      editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at + offset)));
}

TEST(FirstHourTest, TheProgramAndTheCodeItGeneratesAreColouredByTheirLanguages) {
  AppFixture f("coloured");
  f.window->Load();
  f.window->resize(1280, 800);
  f.PickProcessor("16F877A");
  f.SaveNewProject("LEDS.MPT",
             "' count on the LEDs of PORTB\r\nDim counter As Byte\r\nTRISB = .0\r\nmain:\r\n"
             "  counter = counter + .1\r\n  PORTB = counter\r\n  GoTo main\r\n");
  f.window->BuildAll();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  f.window->ShowAsmEditor();
  editors::CodeEditor& basic = *f.editors->OpenBasicEditorWindow()->editor;
  editors::CodeEditor& generated = *f.editors->OpenAsmEditorWindow()->editor;
  // The build loaded the device: its registers and the declared name are
  // known to both languages.
  EXPECT_EQ(ClassOfWord(basic, "' count"), editors::TokenClass::Comment);
  EXPECT_EQ(ClassOfWord(basic, "Dim"), editors::TokenClass::Keyword);
  EXPECT_EQ(ClassOfWord(basic, "counter"), editors::TokenClass::WorkRegister);
  EXPECT_EQ(ClassOfWord(basic, "TRISB"), editors::TokenClass::SpecialRegister);
  // The newline ties the search to a 0 at the end of a line, which is the one in "TRISB = .0".
  EXPECT_EQ(ClassOfWord(basic, "0\n"), editors::TokenClass::Number);  // after the keyword "."
  EXPECT_EQ(ClassOfWord(generated, "movwf"), editors::TokenClass::Keyword);
  // "movwf" and the three spaces after it take 8 characters, so the offset lands on the P of
  // PORTB. The style read is that of the operand, not of the instruction.
  EXPECT_EQ(ClassOfWord(generated, "movwf   PORTB", 8), editors::TokenClass::SpecialRegister);
  EXPECT_EQ(ClassOfWord(generated, ";"), editors::TokenClass::Comment);
  EXPECT_EQ(ClassOfWord(generated, "WREG1"), editors::TokenClass::ReservedRegister);
  f.editors->OpenBasicEditorWindow()->parentWidget()->setGeometry(0, 0, 480, 520);
  f.editors->OpenAsmEditorWindow()->parentWidget()->setGeometry(485, 0, 620, 620);
  generated.setFirstVisibleLine(generated.lines() - 32);  // the code of the program's lines
  Picture(*f.window, "coloured_editors.png");
}

TEST(FirstHourTest, ARolledUpEditorShowsItsWholeStrip) {
  AppFixture f("roll_up");
  f.window->Load();
  f.window->resize(1000, 700);
  f.window->LoadNewDoc();
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  editors::ToolWindowFrame* strip = basic->toolbar->frame;
  strip->ToggleRollUp();
  QApplication::processEvents();
  // isHidden tells whether the bar itself was hidden. isVisible would also depend on the windows
  // around it being shown.
  EXPECT_TRUE(basic->statusBar->isHidden());
  Picture(*f.window, "rolled_up.png");
  strip->ToggleRollUp();
  QApplication::processEvents();
  EXPECT_FALSE(basic->statusBar->isHidden());
}

TEST(FirstHourTest, PanelLinksLookActiveOnlyWhenEnabledAndTheirCaptionsFit) {
  AppFixture f("links_look");
  f.window->Load();
  LeftPanel* panel = f.window->Panel();
  controls::FreeLink* link = panel->links[static_cast<std::size_t>(kBuildLink)];
  EXPECT_EQ(link->ForeColorActive(), 0x008080u);
  EXPECT_TRUE(link->FontActive().bold());
  EXPECT_TRUE(link->FontActive().underline());
  EXPECT_GE(panel->width(), panel->FittingWidth());
  for (int i = 0; i < kLinkCount; ++i) {
    if (!kPanelLinks[static_cast<std::size_t>(i)].enabled) continue;
    controls::FreeLink* l = panel->links[static_cast<std::size_t>(i)];
    // The text is measured in the font of the active state, which is bold and so the wider one. A
    // caption that only fits at rest would run into the picture when the pointer is over it.
    const int textWidth = QFontMetrics(l->FontActive()).horizontalAdvance(l->Label()->text());
    EXPECT_LE(l->x() + textWidth, panel->linkPictures[static_cast<std::size_t>(i)]->x()) << l->Caption().toStdString();
  }
  // The pointer resting on a link of the open "Setup" group.
  f.window->resize(1000, 700);
  f.window->show();
  controls::FreeLink* hovered = panel->links[21];
  // The pointer is moved as well as the event sent, so that code asking for the pointer's position
  // and code reading the event get the same place.
  QCursor::setPos(hovered->mapToGlobal(QPoint(3, 3)));
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), hovered->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(hovered->Label(), &move);
  QApplication::processEvents();
  EXPECT_TRUE(hovered->Active());
  EXPECT_TRUE(hovered->Label()->font().bold());
  Picture(*panel, "hovered_link.png");
}

TEST(FirstHourTest, ALinkAnswersAClickAnywhereOnItsRow) {
  AppFixture f("link_row");
  f.window->Load();
  f.window->resize(1000, 700);
  f.window->show();
  QApplication::processEvents();
  LeftPanel* panel = f.window->Panel();
  std::vector<int> clicked;
  QObject::connect(panel, &LeftPanel::LinkClicked, [&](int index) { clicked.push_back(index); });
  auto click = [](QWidget* target, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(target, &event);
    }
  };
  controls::FreeLink* link = panel->links[21];  // "Pin Chart", in the open "Setup" group
  QWidget* group = link->parentWidget();
  const int picture = panel->linkPictures[21]->x();
  // The clicks go to the group, not to the link, since these points lie outside the link's own
  // rectangle. This one is halfway between the end of the text and the picture: with the text
  // ending at 90 and the picture at 130, x is 110.
  click(group, QPoint((link->geometry().right() + picture) / 2, link->y() + link->height() / 2));  // beside the text
  click(group, QPoint(link->x() + 1, link->y() + link->height() + 1));  // the gap under the text
  click(group, QPoint(picture + 200, link->y() + 2));  // past the picture: not the row
  // Exactly two entries are expected: one for each click on the row, and none for the click past
  // the picture.
  EXPECT_EQ(clicked, (std::vector<int>{21, 21}));
}

TEST(FirstHourTest, AStartWithAProjectShowsTheIncludeOfItsOwnDevice) {
  std::filesystem::path project;
  {
    AppFixture first("start_first");
    first.window->Load();
    first.PickProcessor("16F84A");
    first.SaveNewProject("START.MPT", kProgram);
    // Building for two devices leaves two include files beside the project. The second start must
    // therefore choose by the project's device and cannot pass by taking the only file there is.
    first.window->BuildAll();  // P16F84A.inc beside the project
    first.PickProcessor("16F877A");
    first.window->BuildAll();  // and P16F877A.inc, the project's device now
    project = first.folder / "START.MPT";
    ASSERT_TRUE(Exists(first.folder / "P16F84A.inc"));
    ASSERT_TRUE(Exists(first.folder / "P16F877A.inc"));
  }
  // The first program is gone by now, as its scope has ended. This one is given the project's path
  // and has to learn the device from what was stored on disk.
  AppFixture f("start_second", project.string());
  f.window->Load();
  QApplication::processEvents();
  EXPECT_EQ(f.model->DeviceName, "16F877A");
  editors::AsmEditorWindow* asmEditor = f.editors->OpenAsmEditorWindow();
  ASSERT_NE(asmEditor, nullptr);
  EXPECT_EQ(asmEditor->includeTabs->tabText(1), "P16f877a.inc");
  // The tab at index 1 goes with the view at index 0, so the two numbers must not be brought into
  // line. The heading of the text shows that the right file was loaded, not just named.
  EXPECT_TRUE(asmEditor->includeViews[0]->toPlainText().startsWith("; P16F877A.inc"))
      << asmEditor->includeViews[0]->toPlainText().left(60).toStdString();
}

TEST(FirstHourTest, TheEditorsOpenAtTheSamePlacesFromOpenAndFromAStartWithTheProject) {
  std::filesystem::path project;
  {
    AppFixture first("places_first");
    first.window->Load();
    first.PickProcessor("16F84A");
    first.SaveNewProject("PLACES.MPT", kProgram);
    first.window->BuildAll();  // the .ASM beside the project
    project = first.folder / "PLACES.MPT";
  }
  // The places of the two editors' windows in the work area.
  auto places = [](AppFixture& f) {
    QApplication::processEvents();
    std::vector<QRect> found;
    // A missing editor gives a null rectangle instead of a crash, and the isNull checks below then
    // report it. The order is fixed: BASIC first, assembler second.
    for (QWidget* body : std::initializer_list<QWidget*>{f.editors->OpenBasicEditorWindow(), f.editors->OpenAsmEditorWindow()})
      found.push_back(body ? body->parentWidget()->geometry() : QRect());
    return found;
  };
  AppFixture started("places_started", project.string());
  started.window->Load();
  started.window->show();
  AppFixture opened("places_opened");
  opened.window->Load();
  opened.window->show();
  QApplication::processEvents();
  opened.nextFile = project.string();
  opened.window->OpenProject();
  const std::vector<QRect> expected = places(started);
  ASSERT_FALSE(expected[0].isNull());
  ASSERT_FALSE(expected[1].isNull());
  // Both programs are shown before their windows are measured, so the way the project came in is
  // the difference that this comparison tests.
  EXPECT_EQ(places(opened), expected);
  EXPECT_EQ(expected[0].topLeft(), QPoint(0, 0));  // the BASIC editor at the top left
  EXPECT_GT(expected[1].left(), 0);                 // the assembler editor beside it
}

TEST(FirstHourTest, HelpWithoutABrowserShowsInAWindowOfTheProgram) {
  AppFixture f("help");
  f.window->Load();
  // The value is copied into a string because setenv may make the pointer from getenv invalid. An
  // unset PATH is treated as empty.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "", 1);  // no browser to start
  f.window->ShowHelpContents();
  // PATH is put back before the first check, because an ASSERT that fails leaves the test at once
  // and later tests in the same process would run without it.
  setenv("PATH", path.c_str(), 1);
  HelpWindow* help = f.window->HelpPages();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_FALSE(help->Browser()->toPlainText().isEmpty());
  EXPECT_GT(help->ContentsList()->count(), 20);
  EXPECT_TRUE(f.messages.shown.empty());
  help->close();

  // The About box carries the program's icon and room for its title.
  EXPECT_FALSE(f.window->windowIcon().isNull());
  bool seen = false;
  // ShowAbout waits for the box to close, so the checks and the accept are queued beforehand.
  // `seen` proves that they ran at all.
  AnswerNextDialog([&seen](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->windowTitle(), "   Veldrano");
    EXPECT_FALSE(box->windowIcon().isNull());
    EXPECT_FALSE(box->iconPixmap().isNull());
    EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100);
    box->accept();
  });
  f.window->ShowAbout();
  EXPECT_TRUE(seen);
}

TEST(FirstHourTest, APasteFromTheEditMenuMakesTheCloseOfferToSave) {
  AppFixture f("paste");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.SaveNewProject("PASTE.MPT", kProgram);
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  f.Activate(basic);
  // The project has to count as saved before the paste, or the cleared flag afterwards would not
  // show that the paste was noticed.
  ASSERT_TRUE(f.model->DocumentSaved);
  QApplication::clipboard()->setText("n = 2\n");
  f.window->EditCommand(EditOperation::Paste);
  EXPECT_EQ(basic->editor->EditorGetLine(0), "n = 2");
  EXPECT_FALSE(f.model->DocumentSaved);
  // The close is answered with No, so it must succeed without saving. The count taken here lets
  // the test expect exactly one new message box, whose text names the project file.
  const std::size_t shown = f.messages.shown.size();
  f.messages.answers.push_back(MessageAnswer::No);
  EXPECT_TRUE(f.editors->CloseBasicEditor());
  ASSERT_EQ(f.messages.shown.size(), shown + 1);
  EXPECT_EQ(f.messages.shown.back().text, (f.folder / "PASTE.MPT").string() + " " + LoadTextPlus100(48));
}

}  // namespace
}  // namespace veldrano::ui
