// The help window's side bar: contents from the main page, a keyword index
// that filters as one types, and a search over the pages' words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <algorithm>
#include <cstdlib>

#include "veldrano/ui/main/help_window.h"

namespace {

using veldrano::ui::HelpWindow;

const std::filesystem::path kHelp = std::filesystem::path(VELDRANO_SOURCE_DIR) / "data" / "help";

QListWidgetItem* FirstShown(QListWidget* list) {
  for (int i = 0; i < list->count(); ++i)
    if (!list->item(i)->isHidden()) return list->item(i);
  return nullptr;
}

// Saves what the window shows when a folder for pictures is given.
void Picture(HelpWindow& help, const char* name) {
  if (const char* folder = std::getenv("VELDRANO_HELP_SHOTS"))
    help.grab().save(QString(folder) + "/" + name + ".png");
}

TEST(HelpWindowTest, ContentsIndexAndSearchLeadToPages) {
  static int argc = 1;
  static char name[] = "help_window_test";
  static char* argv[] = {name, nullptr};
  if (!qApp) new QApplication(argc, argv);
  HelpWindow help;
  help.ShowPage(kHelp / "Veldrano.html");
  QApplication::processEvents();
  EXPECT_EQ(help.windowTitle(), "Veldrano help");
  // Its opening size where the screen has room; within the screen where not.
  const QRect desk = help.screen()->availableGeometry();
  EXPECT_TRUE(desk.contains(help.frameGeometry()));
  EXPECT_GE(help.width(), std::min(900, desk.width() - 40));
  ASSERT_EQ(help.SideTabs()->count(), 3);
  EXPECT_EQ(help.SideTabs()->tabText(1), "Index");

  // Contents: the main page's headings, then its links.
  QListWidget* contents = help.ContentsList();
  ASSERT_GT(contents->count(), 40);
  EXPECT_EQ(contents->item(0)->text(), "Getting started");
  EXPECT_FALSE(contents->item(0)->flags() & Qt::ItemIsSelectable);
  emit contents->itemClicked(contents->item(1));
  EXPECT_EQ(help.windowTitle(), "Your first program");

  // Index: typing narrows the list to the entries that start with the text.
  help.SideTabs()->setCurrentIndex(1);
  help.IndexFilter()->setText("paus");
  QListWidgetItem* pause = FirstShown(help.IndexList());
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->text().startsWith("PAUSE"));
  for (int i = 0; i < help.IndexList()->count(); ++i)
    if (!help.IndexList()->item(i)->isHidden()) EXPECT_TRUE(help.IndexList()->item(i)->text().startsWith("PAUSE", Qt::CaseInsensitive));
  emit help.IndexFilter()->returnPressed();
  EXPECT_EQ(help.windowTitle(), "PAUSE");
  EXPECT_TRUE(help.Browser()->toPlainText().contains("microseconds"));
  help.IndexFilter()->setText("TOGG");
  emit help.IndexList()->itemClicked(FirstShown(help.IndexList()));
  EXPECT_EQ(help.windowTitle(), "ON, OFF, TOGGLE and REVERSE");
  Picture(help, "index_statement");

  // Search: pages holding every word, case-blind; a miss says so.
  help.SideTabs()->setCurrentIndex(2);
  help.SearchBox()->setText("Interrupt FLAG");
  emit help.SearchBox()->returnPressed();
  ASSERT_GT(help.SearchResults()->count(), 0);
  EXPECT_EQ(help.SearchResults()->item(0)->text(), "Interrupts");
  emit help.SearchResults()->itemClicked(help.SearchResults()->item(0));
  EXPECT_EQ(help.windowTitle(), "Interrupts");
  Picture(help, "search");
  // The words next to each other, as typed, come before pages that only hold them apart.
  help.SearchBox()->setText("one operator");
  emit help.SearchBox()->returnPressed();
  ASSERT_GT(help.SearchResults()->count(), 1);
  EXPECT_EQ(help.SearchResults()->item(0)->text(), "Assignment and arithmetic");
  help.SearchBox()->setText("qqzzxx nothing");
  emit help.SearchBox()->returnPressed();
  ASSERT_EQ(help.SearchResults()->count(), 1);
  EXPECT_EQ(help.SearchResults()->item(0)->text(), "Nothing found");
  emit help.SearchResults()->itemClicked(help.SearchResults()->item(0));
  EXPECT_EQ(help.windowTitle(), "Interrupts");

  // Esc closes the window, whichever part has the focus.
  help.activateWindow();
  help.SearchBox()->setFocus();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(help.SearchBox(), &escape);
  QApplication::processEvents();
  EXPECT_FALSE(help.isVisible());
}

}  // namespace
