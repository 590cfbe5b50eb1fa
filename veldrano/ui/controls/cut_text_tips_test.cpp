// A hover shows the whole text of a cell or header only when it is cut.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QHelpEvent>
#include <QTableWidget>
#include <QToolTip>

#include "veldrano/ui/controls/cut_text_tips.h"
#include "veldrano/ui/controls/test_app.h"

namespace veldrano::controls {
namespace {

struct TipsFixture : testing::AppFirst {
  TipsFixture() {
    table.setColumnCount(2);
    table.setRowCount(1);
    table.setHorizontalHeaderLabels({"Name of a setting that is long", "V"});
    table.setItem(0, 0, new QTableWidgetItem("Max size of an array (byte/word/long)"));
    table.setItem(0, 1, new QTableWidgetItem("8"));
    table.setColumnWidth(0, 60);
    table.setColumnWidth(1, 60);
    table.resize(200, 120);
    ShowCutTextsOnHover(table);
    table.show();
    QApplication::processEvents();
  }
  // The tip that a hover at `at` of `target` shows; empty for none.
  QString Hover(QWidget* target, QPoint at) {
    // A tip put up before, which a hover without a tip of its own leaves.
    QToolTip::showText(target->mapToGlobal(at), "-", target);
    QHelpEvent event(QEvent::ToolTip, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return QToolTip::isVisible() && QToolTip::text() != "-" ? QToolTip::text() : QString();
  }
  QTableWidget table;
};

TEST(CutTextTipsTest, OnlyACutTextShowsWhole) {
  TipsFixture f;
  QWidget* cells = f.table.viewport();
  const QPoint longCell = f.table.visualItemRect(f.table.item(0, 0)).center();
  const QPoint shortCell = f.table.visualItemRect(f.table.item(0, 1)).center();
  EXPECT_EQ(f.Hover(cells, longCell), "Max size of an array (byte/word/long)");
  EXPECT_EQ(f.Hover(cells, shortCell), "");
  QHeaderView* header = f.table.horizontalHeader();
  EXPECT_EQ(f.Hover(header->viewport(), QPoint(30, header->height() / 2)), "Name of a setting that is long");
  EXPECT_EQ(f.Hover(header->viewport(), QPoint(90, header->height() / 2)), "");
}

}  // namespace
}  // namespace veldrano::controls
