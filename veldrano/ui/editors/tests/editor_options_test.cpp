/*
 * Checks how the BASIC and assembler editors take their colours, font, switches and key bindings
 * from an INI file, and how the options dialog edits those settings. A test writes a file into the
 * scratch program folder, opens an editor or the dialog through EditorChildWindows, drives the
 * dialog's widgets directly and then looks at the editor, the model and the files. Defaults come
 * from the program folder, while OK writes to the user's folder, so the two paths are compared
 * separately. The model is shared by the editors and the dialog, which is why a file has to be
 * written before the window that loads it is opened.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <cstdlib>

#include "common/profile_file.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/color_picker.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/editors/editor_key_bindings.h"
#include "veldrano/ui/editors/editor_toolbar.h"
#include "veldrano/ui/editors/tests/editor_test_app.h"

namespace veldrano::editors {
namespace {

using controls::TwipsToPixels;
using testing::ScratchFolder;

// The settings files hold colours as decimal integers, so this one is stored as 255 and the
// 0x00FFFF chosen further down as 65535.
constexpr int32_t kRed = 255;
constexpr int32_t kWhite = 0xFFFFFF;

// Base classes are constructed before members, so AppFirst has run by the time the QMdiArea member
// is built; Qt needs its application object before the first widget.
class EditorOptionsTest : public ::testing::Test, testing::AppFirst {
 protected:
  // Redirects the user's configuration folder into the scratch folder, so the dialog's writes stay
  // out of the real one and User() can find them. The environment variable is process-wide, which
  // is why the destructor removes it again. The program folder is filled in before Attach receives
  // the hooks.
  EditorOptionsTest() {
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    model.DeviceName = "16F877A";
    area.resize(1000, 700);
    hooks.programFolder = folder;
    children.Attach(&area, &messages, hooks);
    area.show();
  }
  ~EditorOptionsTest() override { ::unsetenv("XDG_CONFIG_HOME"); }

  // The user's copy, which the dialog writes; the program folder's is a default.
  std::filesystem::path User(const char* name) const { return folder / "config" / "veldrano" / name; }
  // The fallback "<absent>" is returned for a missing file or key, so a key that was not written
  // cannot pass for an empty or zero value.
  std::string Ini(const char* name, const char* section, const std::string& key) {
    return common::GetProfileString(User(name), section, key, "<absent>");
  }
  void Activate(QWidget* body) {
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(body->parentWidget()));
    QApplication::processEvents();
  }
  // What a settings file gives an editor after a fresh load of its window.
  BasicEditorWindow* FreshBasicEditor() {
    // The model outlives an editor window, so its tables go back to the defaults first. Values the
    // file lacks then show the built-in scheme and not something left by an earlier load.
    model.EditorColorTable = DefaultEditorColors();
    model.EditorViewOptions = kDefaultEditorViewOptions;
    return children.BasicEditor();
  }
  // Reports foreground, background and font list in that order, "y" for shown and "-" for hidden.
  // isVisibleTo asks whether a field would show if the dialog did, so the answer does not depend
  // on the dialog being on screen.
  std::vector<std::string> ShownFields(EditorOptionsDialog& d) {
    std::vector<std::string> shown;
    for (QWidget* w : {static_cast<QWidget*>(d.foreColour), static_cast<QWidget*>(d.backColour),
                       static_cast<QWidget*>(d.fontList)}) {
      shown.push_back(w->isVisibleTo(&d) ? "y" : "-");
    }
    return shown;
  }

  // Members are destroyed in reverse order, so children goes before the area, message box and
  // model it works with. The folder comes first because the constructor and the path helpers build
  // on it.
  std::filesystem::path folder = ScratchFolder("editor_options");
  ProjectModel model;
  MemoryMessageBox messages;
  EditorWindowHooks hooks;
  QMdiArea area;
  EditorChildWindows children{model};
};

// ---- Loading a settings file ----

TEST_F(EditorOptionsTest, ALoadAppliesColoursStylesFontAndSwitchesFromTheFile) {
  // The number in a key is the entry's row: 5 is Keywords, 16 is Text and 17 is Window. The file
  // mixes good values with ones that are not taken as written: style 7 for row 16 reads as 0, size
  // 12.5 gives 12 points, and Italic=yes stays off while Bold=TRUE counts as on.
  common::testing::WriteText(folder / "BasicEDIT.ini",
                             "[Colors]\r\nclr5fr=255\r\nclr5fnt=1\r\nclr16fnt=7\r\nclr17fr=12345\r\n"
                             "[Options]\r\nlinenumber=0\r\nwhitespace=1\r\nleftmargin=2\r\n"
                             "[Font]\r\nName=DejaVu Sans Mono\r\nSize=12.5\r\nBold=TRUE\r\nItalic=yes\r\n");
  BasicEditorWindow* w = FreshBasicEditor();
  CodeEditor& e = *w->editor;
  EXPECT_EQ(e.EditorGetColor(color::OfToken(TokenClass::Keyword)), kRed);
  EXPECT_EQ(e.EditorGetColor(color::kWindow), 12345);
  EXPECT_EQ(e.EditorGetFontStyle(static_cast<int>(TokenClass::Keyword)), 1);
  EXPECT_EQ(e.EditorGetFontStyle(static_cast<int>(TokenClass::Text)), 0);
  // Keys the file lacks keep the built-in scheme.
  EXPECT_EQ(e.EditorGetColor(color::OfToken(TokenClass::Comment)), 0x008000);
  EXPECT_EQ(e.EditorGetColor(color::BackOfToken(TokenClass::Text)), kWhite);
  EXPECT_EQ(e.EditorFont().family(), "DejaVu Sans Mono");
  EXPECT_EQ(e.EditorFont().pointSize(), 12);
  EXPECT_TRUE(e.EditorFont().bold());
  EXPECT_FALSE(e.EditorFont().italic());
  EXPECT_EQ(e.marginWidth(0), 0);  // line numbering off
  EXPECT_EQ(e.whitespaceVisibility(), QsciScintilla::WsVisible);
  // Margin 1 needs only a width above zero here, while the stored 2 must reach the model
  // unchanged; the last check covers that half.
  EXPECT_GT(e.marginWidth(1), 0);  // left margin 2 leaves it on
  EXPECT_EQ(model.EditorViewOptions.leftmargin, 2);
}

TEST_F(EditorOptionsTest, WithoutAFileTheEditorsKeepTheBuiltInSchemeAndLoseTheSevenKeyBindings) {
  BasicEditorWindow* basic = FreshBasicEditor();
  AsmEditorWindow* assembler = children.AsmEditor();
  ASSERT_NE(assembler, nullptr);
  for (CodeEditor* e : {basic->editor, assembler->editor}) {
    EXPECT_EQ(e->EditorGetColor(color::kWindow), kWhite);
    EXPECT_EQ(e->EditorGetColor(color::OfToken(TokenClass::Keyword)), 0xFF0000);
    EXPECT_EQ(e->EditorFont().family(), "DejaVu Sans Mono");
    EXPECT_GT(e->marginWidth(0), 0);  // line numbering stays on
  }
  // Bindings are counted on EditorGlobals and not on one editor. The removal is therefore shared,
  // and an editor constructed afterwards has to lack them too.
  for (int command : {197, 140, 198, 161, 129, 139, 160}) {
    EXPECT_EQ(EditorGlobals::EditorKeyBindingCount(command), 0) << command;
  }
  // Ctrl+T no longer swaps lines, in either editor nor in one made later.
  CodeEditor later;
  for (CodeEditor* e : {basic->editor, assembler->editor, &later}) {
    e->SetText("one\ntwo\n");
    e->EditorSetCaret(1, 0);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
    QApplication::sendEvent(e, &key);
    EXPECT_EQ(e->EditorGetLine(0), "one");
  }
}

// ---- Opening the dialog ----

TEST_F(EditorOptionsTest, ColorOpensOnBookmarksWithoutFontOptionsAndEachEntryShowsItsFields) {
  FreshBasicEditor();
  // The second argument picks the page: the colour page is tab 1 and the general page tab 0.
  EditorOptionsDialog* d = children.ShowOptions("BAS", kColorSettingsTab);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Target(), EditorTarget::Basic);
  EXPECT_EQ(d->tabs->currentIndex(), 1);
  EXPECT_TRUE(d->colorsPage->isVisibleTo(d));
  EXPECT_FALSE(d->generalPage->isVisibleTo(d));
  EXPECT_EQ(d->entryList->currentItem()->text(), "Bookmarks");
  EXPECT_EQ(ShownFields(*d), (std::vector<std::string>{"y", "y", "-"}));
  // "Bookmarks" is row 0 of the list, so its two colour fields must match element 0 of the default
  // table. List rows and table indexes run in step, and the later tests rely on that when they
  // select by row.
  EXPECT_EQ(d->foreColour->Value(), DefaultEditorColors()[0].fr);
  EXPECT_EQ(d->backColour->Value(), DefaultEditorColors()[0].bg);

  struct Case { const char* entry; std::vector<std::string> shown; };
  // Three patterns are covered: entries with a foreground only, entries with all three fields, and
  // "Bookmarks" above with two colours but no font. A field left visible from the previous entry
  // would show up as a mismatch, since the loop moves through one dialog.
  const Case cases[] = {{"Window", {"y", "-", "-"}},         {"Left Margin", {"y", "-", "-"}},
                        {"Highlighted Line", {"y", "-", "-"}}, {"Vertical Divider Lines", {"y", "-", "-"}},
                        {"Horizontal Divider Lines", {"y", "-", "-"}}, {"Keywords", {"y", "y", "y"}},
                        {"Line Numbers", {"y", "y", "y"}}};
  for (const Case& c : cases) {
    // An exact match is needed because front() on an empty result would be invalid; renaming an
    // entry means changing this table as well.
    d->entryList->setCurrentItem(d->entryList->findItems(c.entry, Qt::MatchExactly).front());
    EXPECT_EQ(ShownFields(*d), c.shown) << c.entry;
  }
  // Back from the other page, "Bookmarks" is selected again.
  d->SelectTab(kGeneralOptionsTab);
  EXPECT_TRUE(d->generalPage->isVisibleTo(d));
  EXPECT_FALSE(d->colorsPage->isVisibleTo(d));
  // The loop left "Line Numbers" selected, so row 0 here proves that switching to the colour page
  // resets the selection.
  d->SelectTab(kColorSettingsTab);
  EXPECT_EQ(d->entryList->currentRow(), 0);
}

TEST_F(EditorOptionsTest, ThePropertyButtonsOpenTheGeneralPageForTheirEditor) {
  BasicEditorWindow* basic = FreshBasicEditor();
  AsmEditorWindow* assembler = children.AsmEditor();
  // Emitting the toolbar's signal stands in for a click on button 0. The dialog is looked up
  // straight afterwards, without running the event loop in between.
  emit assembler->toolbar->ButtonClicked(0);
  EditorOptionsDialog* d = children.OpenOptionsDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Target(), EditorTarget::Asm);
  EXPECT_EQ(d->tabs->currentIndex(), 0);
  EXPECT_TRUE(d->generalPage->isVisibleTo(d));
  EXPECT_EQ(d->Frame()->Caption(), "Options");
  // A second opener brings the same dialog forward; it keeps its editor.
  emit basic->toolbar->ButtonClicked(0);
  EXPECT_EQ(children.OpenOptionsDialog(), d);
  // Two pieces of state part ways here: the editor kind follows the latest opener and becomes
  // "BAS", while the dialog's target stays Asm. Code that saves settings has to go by the target.
  EXPECT_EQ(children.EditorKind(), "BAS");
  EXPECT_EQ(d->Target(), EditorTarget::Asm);
  EXPECT_EQ(area.activeSubWindow()->widget(), d);
}

TEST_F(EditorOptionsTest, TheDialogSnapsBackToItsFixedSize) {
  // An empty editor kind falls back to the BASIC editor.
  EditorOptionsDialog* d = children.ShowOptions("", kGeneralOptionsTab);
  EXPECT_EQ(d->Target(), EditorTarget::Basic);
  QWidget* host = d->parentWidget();
  host->resize(800, 600);
  QApplication::processEvents();
  // Twips are 1/1440 inch, so at 96 dots per inch this would be 321 by 255 pixels. The size is
  // read after events have run, which gives the dialog its chance to undo the resize.
  EXPECT_EQ(host->size(), QSize(TwipsToPixels(4815), TwipsToPixels(3825)));
}

// ---- OK and Cancel ----

TEST_F(EditorOptionsTest, OkWritesEveryKeyAndAppliesColoursStylesAndSwitches) {
  // Kept in a variable so that the program folder's copy can be compared byte for byte after OK.
  // Its style 7 for entry 3 lies in a field the dialog does not show.
  const std::string installed = "[Colors]\r\nclr3fnt=7\r\n[Font]\r\nName=DejaVu Sans Mono\r\n";
  common::testing::WriteText(folder / "BasicEDIT.ini", installed);
  BasicEditorWindow* basic = FreshBasicEditor();
  basic->editor->SetText("a\nb\nc\n");
  basic->editor->SetHighlightedLine(1);
  EditorOptionsDialog* d = children.ShowOptions("BAS", kColorSettingsTab);
  d->entryList->setCurrentRow(5);  // Keywords
  d->foreColour->Choose(kRed);
  d->backColour->Choose(0x00FFFF);
  d->fontList->setCurrentIndex(3);
  // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the signal is
  // emitted by hand to make the dialog take the new style.
  emit d->fontList->activated(3);
  // The colour changes must survive the move to the other page, because a single OK stores both
  // pages.
  d->SelectTab(kGeneralOptionsTab);
  d->whiteSpaces->setChecked(true);
  d->lineNumbers->setChecked(false);
  d->highlightLine->setChecked(true);
  d->Ok();
  QApplication::processEvents();
  EXPECT_EQ(children.OpenOptionsDialog(), nullptr);

  EXPECT_EQ(common::ReadFileBytes(folder / "BasicEDIT.ini").value(), installed);  // a read-only default
  // 54 keys are 18 entries, clr0 to clr17, with fr, bg and fnt for each. The installed file had
  // just one of them, so OK writes the full set and not only the changes.
  EXPECT_EQ(common::GetProfileKeys(User("BasicEDIT.ini"), "Colors").size(), 54u);
  EXPECT_EQ(Ini("BasicEDIT.ini", "Colors", "clr5fr"), "255");
  EXPECT_EQ(Ini("BasicEDIT.ini", "Colors", "clr5bg"), "65535");
  EXPECT_EQ(Ini("BasicEDIT.ini", "Colors", "clr5fnt"), "3");
  EXPECT_EQ(Ini("BasicEDIT.ini", "Colors", "clr3fnt"), "7");  // an unshown field goes back as it was
  EXPECT_EQ(Ini("BasicEDIT.ini", "Options", "whitespace"), "1");
  EXPECT_EQ(Ini("BasicEDIT.ini", "Options", "linenumber"), "0");
  // The five switches are linenumber, whitespace, leftmargin, selbounds and highlight.
  EXPECT_EQ(common::GetProfileKeys(User("BasicEDIT.ini"), "Options").size(), 5u);
  EXPECT_EQ(Ini("BasicEDIT.ini", "Font", "Name"), "DejaVu Sans Mono");
  // Only the target editor's file may appear; the assembler editor was not the one being
  // configured.
  EXPECT_FALSE(std::filesystem::exists(User("AsmEDIT.ini")));

  CodeEditor& e = *basic->editor;
  EXPECT_EQ(e.EditorGetColor(color::OfToken(TokenClass::Keyword)), kRed);
  EXPECT_EQ(e.EditorGetColor(color::BackOfToken(TokenClass::Keyword)), 0x00FFFF);
  EXPECT_EQ(e.EditorGetFontStyle(static_cast<int>(TokenClass::Keyword)), 3);
  EXPECT_EQ(e.whitespaceVisibility(), QsciScintilla::WsVisible);
  EXPECT_EQ(e.marginWidth(0), 0);
  EXPECT_EQ(e.HighlightedLine(), 1);  // "Highlight Line" on keeps it

  // With "Highlight Line" off, OK clears the highlighted line.
  d = children.ShowOptions("BAS", kGeneralOptionsTab);
  EXPECT_FALSE(d->lineNumbers->isChecked());  // read back from the file
  d->highlightLine->setChecked(false);
  d->Ok();
  EXPECT_EQ(e.HighlightedLine(), -1);
  EXPECT_EQ(Ini("BasicEDIT.ini", "Options", "highlight"), "0");
}

TEST_F(EditorOptionsTest, CancelWritesNothingAndTheNextOpeningReadsTheFileAgain) {
  common::testing::WriteText(folder / "AsmEDIT.ini", "[Colors]\r\nclr16fr=4210752\r\n");
  children.AsmEditor();
  AsmEditorWindow* assembler = children.OpenAsmEditorWindow();
  const int32_t before = assembler->editor->EditorGetColor(color::kText);
  // 4210752 is 0x404040, a value different from the default, so it also proves that the file was
  // read.
  EXPECT_EQ(before, 4210752);
  EditorOptionsDialog* d = children.ShowOptions("ASM", kColorSettingsTab);
  d->entryList->setCurrentRow(16);  // Text
  d->foreColour->Choose(kRed);
  // Choosing a colour changes the shared model at once, before OK. Cancel therefore has to do
  // without OK's write and apply steps, and the next opening must reload the file, or the
  // discarded red would come back.
  EXPECT_EQ(model.EditorColorTable[16].fr, kRed);
  d->cancelButton->click();
  QApplication::processEvents();
  EXPECT_EQ(children.OpenOptionsDialog(), nullptr);
  EXPECT_EQ(common::ReadFileBytes(folder / "AsmEDIT.ini").value(), "[Colors]\r\nclr16fr=4210752\r\n");
  EXPECT_FALSE(std::filesystem::exists(User("AsmEDIT.ini")));
  EXPECT_EQ(assembler->editor->EditorGetColor(color::kText), before);
  d = children.ShowOptions("ASM", kColorSettingsTab);
  d->entryList->setCurrentRow(16);
  EXPECT_EQ(d->foreColour->Value(), 4210752);
  // The close image does what Cancel does.
  d->foreColour->Choose(kRed);
  // Red is chosen again before this way out is tried, since an unchanged dialog could not show
  // that the colour was dropped.
  emit d->Frame()->CloseImage()->Clicked();
  QApplication::processEvents();
  EXPECT_EQ(children.OpenOptionsDialog(), nullptr);
  EXPECT_EQ(assembler->editor->EditorGetColor(color::kText), before);
  // And so does Esc.
  d = children.ShowOptions("ASM", kGeneralOptionsTab);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(d, &esc);
  QApplication::processEvents();
  EXPECT_EQ(children.OpenOptionsDialog(), nullptr);
  EXPECT_EQ(common::ReadFileBytes(folder / "AsmEDIT.ini").value(), "[Colors]\r\nclr16fr=4210752\r\n");
}

TEST_F(EditorOptionsTest, AGreyedOptionStaysGreyedAndAnOptionABoxCannotTakeReadsAsOff) {
  // The stored numbers are Qt check states: 0 is off, 1 would be partial in no other sense than
  // Qt's enum, and 2 is not checked here as "on" but kept as greyed.
  common::testing::WriteText(folder / "BasicEDIT.ini", "[Options]\r\nselbounds=2\r\nwhitespace=5\r\n");
  EditorOptionsDialog* d = children.ShowOptions("BAS", kGeneralOptionsTab);
  EXPECT_EQ(d->selectionBounds->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(d->whiteSpaces->checkState(), Qt::Unchecked);
  d->Ok();
  EXPECT_EQ(Ini("BasicEDIT.ini", "Options", "selbounds"), "2");
  EXPECT_EQ(Ini("BasicEDIT.ini", "Options", "whitespace"), "0");
}

TEST_F(EditorOptionsTest, OkServesTheEditorTheDialogOpenedForEvenAfterItClosed) {
  BasicEditorWindow* basic = FreshBasicEditor();
  AsmEditorWindow* assembler = children.AsmEditor();
  EditorOptionsDialog* d = children.ShowOptions("ASM", kColorSettingsTab);
  d->entryList->setCurrentRow(17);
  d->foreColour->Choose(kRed);
  // This call must not retarget the dialog that is already open, or the red below would land in
  // the BASIC file.
  children.ShowOptions("BAS", kColorSettingsTab);  // another opener meanwhile
  assembler->parentWidget()->close();
  QApplication::processEvents();
  ASSERT_EQ(children.OpenAsmEditorWindow(), nullptr);
  // The assembler window is gone by now, so OK has to store the settings without an editor to
  // apply them to.
  d->Ok();
  EXPECT_EQ(Ini("AsmEDIT.ini", "Colors", "clr17fr"), "255");
  EXPECT_FALSE(std::filesystem::exists(User("BasicEDIT.ini")));
  EXPECT_EQ(basic->editor->EditorGetColor(color::kWindow), kWhite);
}

TEST_F(EditorOptionsTest, AFailedWriteIsReported) {
  // The user's folder cannot take the file.
  common::testing::WriteText(folder / "config", "a file, not a folder");
  hooks.programFolder = folder / "absent";
  // The hooks have changed since the fixture attached its own windows, so a second set is attached
  // with the new program folder.
  EditorChildWindows other(model);
  other.Attach(&area, &messages, hooks);
  EditorOptionsDialog* d = other.ShowOptions("BAS", kGeneralOptionsTab);
  d->Ok();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find("BasicEDIT.ini - the editor settings could not be stored."), std::string::npos)
      << messages.shown[0].text;
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
}

// A PNG of the dialog for a look by eye, when VELDRANO_SCREENSHOTS names a
// folder (VELDRANO_SCREENSHOTS=<dir> QT_QPA_PLATFORM=xcb xvfb-run -a <this test>).
TEST_F(EditorOptionsTest, Screenshot) {
  // getenv returns null when the variable is unset, and the path below cannot be built from null,
  // so the test leaves first.
  const char* shots = std::getenv("VELDRANO_SCREENSHOTS");
  if (!shots) GTEST_SKIP() << "VELDRANO_SCREENSHOTS not set";
  FreshBasicEditor();
  EditorOptionsDialog* d = children.ShowOptions("BAS", kColorSettingsTab);
  d->entryList->setCurrentRow(5);
  // Several passes are made because handling one event can post more, such as layout and paint
  // requests, and the picture should show the settled dialog.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  d->parentWidget()->grab().save(QString::fromStdString((std::filesystem::path(shots) / "options_colors.png").string()));
  d->SelectTab(kGeneralOptionsTab);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  d->parentWidget()->grab().save(
      QString::fromStdString((std::filesystem::path(shots) / "options_general.png").string()));
}

}  // namespace
}  // namespace veldrano::editors
