// The progress window's operations, and the Help and About dialogs.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "halvoren/gui/about_form.h"
#include "halvoren/gui/gui_test_support.h"
#include "halvoren/gui/help_form.h"
#include "halvoren/gui/help_pages.h"
#include "halvoren/gui/progress_form.h"

namespace halvoren::gui {
namespace {

using testing::App;
using testing::PaintCounter;

struct ProgressFormTest : ::testing::Test, testing::AppFirst {
  TFormProgress form;
  // In the order of the fields of RunCounts, so the texts can be compared with the values given to
  // ShowCounts.
  std::vector<QLabel*> Numbers() {
    return {form.NumErrors, form.NumWarnings, form.NumWarnMask, form.NumMessages, form.NumMessMask, form.NumLines};
  }
};

TEST_F(ProgressFormTest, StartsWithCancelOnlyAndItsCaption) {
  form.show();
  EXPECT_EQ(form.windowTitle(), "Zelko v5.14");
  EXPECT_EQ(form.size(), QSize(205, 255));
  EXPECT_TRUE(form.Cancel->isVisible());
  EXPECT_FALSE(form.OK->isVisible());
  EXPECT_FALSE(form.Help->isVisible());
}

TEST_F(ProgressFormTest, CountsAreShownAndCleared) {
  // Six different values, so two swapped labels would show; 70000 also needs more than 16 bits.
  form.ShowCounts({1, 2, 3, 4, 5, 70000});
  std::vector<QString> shown;
  for (QLabel* label : Numbers()) shown.push_back(label->text());
  EXPECT_EQ(shown, (std::vector<QString>{"1", "2", "3", "4", "5", "70000"}));

  form.SetOperation("Assembling...");
  form.SetCurrentFile("t.asm");
  form.SetProgress(40);
  form.ClearCounts();
  for (QLabel* label : Numbers()) EXPECT_TRUE(label->text().isEmpty());
  EXPECT_TRUE(form.CurrentOperation->text().isEmpty());
  EXPECT_TRUE(form.CurrentFile->text().isEmpty());
  EXPECT_EQ(form.ProgressBar->Progress(), 0);
  // The same name as "t.asm" once upper-cased, so it shows only if ClearCounts also forgot the
  // remembered name.
  form.SetCurrentFile("T.ASM");
  EXPECT_EQ(form.CurrentFile->text(), "T.ASM") << "the name shows again after ClearCounts";
}

TEST_F(ProgressFormTest, SameFileOrPositionAgainDoesNotRepaint) {
  // A hidden widget isn't painted, not even by repaint(), so the window has to be on screen before
  // paints are counted.
  ASSERT_TRUE(testing::ShowExposed(form));
  PaintCounter filePaints(form.CurrentFile);
  PaintCounter barPaints(form.ProgressBar);
  form.SetCurrentFile("main.asm");
  EXPECT_EQ(form.CurrentFile->text(), "MAIN.ASM");
  // Taken as the base for the later checks instead of an exact number, since one change may paint
  // more than once.
  const int afterFirst = filePaints.count;
  EXPECT_GE(afterFirst, 1);
  form.SetCurrentFile("MAIN.ASM");
  // Both spellings become MAIN.ASM and return before any painting.
  form.SetCurrentFile("Main.Asm");
  EXPECT_EQ(filePaints.count, afterFirst);
  form.SetCurrentFile("P16F84A.INC");
  EXPECT_GT(filePaints.count, afterFirst);

  form.SetProgress(30);
  const int barAfterFirst = barPaints.count;
  EXPECT_EQ(form.ProgressBar->Progress(), 30);
  // Equal to the remembered position, so it returns before it touches the bar.
  form.SetProgress(30);
  EXPECT_EQ(barPaints.count, barAfterFirst);
}

TEST_F(ProgressFormTest, FinishButtonsReplaceCancel) {
  form.show();
  form.ShowFinishButtons();
  EXPECT_FALSE(form.Cancel->isVisible());
  EXPECT_TRUE(form.OK->isVisible());
  EXPECT_TRUE(form.Help->isVisible());
}

TEST_F(ProgressFormTest, CloseBoxIsLeftToTheOwner) {
  int closes = 0;
  QObject::connect(&form, &TFormProgress::closeRequested, [&] { ++closes; });
  form.show();
  // Sends a close event, which closeEvent ignores after the single signal; the window therefore
  // stays visible.
  form.close();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(form.isVisible());
}

TEST(HelpDialog, SevenPagesStartingOnTheFaq) {
  // Qt needs its application object before the first widget is built, and this test has no fixture
  // to see to that.
  App();
  TFormHelpDlg help;
  const std::vector<QString> names = {"Introduction", "Selecting a File", "Setting Options", "Extra Options",
                                      "Assemble",     "Exit",             "FAQ"};
  ASSERT_EQ(help.TabSet->count(), 7);
  ASSERT_EQ(help.Notebook->count(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(help.TabSet->tabText(i), names[i]);
    auto* text = qobject_cast<QPlainTextEdit*>(help.Notebook->widget(i));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_FALSE(text->toPlainText().isEmpty());
  }
  EXPECT_EQ(help.Notebook->currentIndex(), kFaqPage);
  EXPECT_EQ(help.TabSet->currentIndex(), kFaqPage);
  // Twelve characters, the last a space: the caption goes on after the version.
  EXPECT_EQ(help.windowTitle().left(12), "Zelko v5.14 ");

  // Choosing a tab has to turn the page as well, while ShowPage below must move both.
  help.TabSet->setCurrentIndex(2);
  EXPECT_EQ(help.Notebook->currentIndex(), 2);
  help.ShowPage(kFaqPage);
  EXPECT_EQ(help.Notebook->currentIndex(), kFaqPage);
  EXPECT_EQ(help.TabSet->currentIndex(), kFaqPage);
}

TEST(AboutDialog, NamesTheProductAndVersion) {
  App();
  TFormAbout about;
  EXPECT_EQ(about.Version->text(), "Version 5.14");
  EXPECT_EQ(about.ProductName->text(), "Zelko for Windows 9x");
  EXPECT_EQ(about.size(), QSize(373, 281));
}

}  // namespace
}  // namespace halvoren::gui
