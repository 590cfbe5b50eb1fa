#pragma once
// The help window: seven pages of text chosen by a tab set.
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

namespace halvoren::gui {

class TFormHelpDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TFormHelpDlg(QWidget* parent = nullptr);

  // Shows the page and selects its tab.
  void ShowPage(int page);
  void TabSetClick(int tab);

  QStackedWidget* Notebook;
  QTabBar* TabSet;
  QPushButton* OKBtn;
  QPushButton* About;

 signals:
  void aboutRequested();
};

}  // namespace halvoren::gui
