/*
 * Builds the help window in its constructor: a stack of read-only text pages with a tab bar below,
 * and a column with the logo and two buttons on the right. The pages come from HelpPages, and a
 * tab and its page share one index, which ties the tab bar to the stack. A request for the About
 * box leaves as a signal, so whoever owns the window has to answer it.
 */
#include "help_form.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "help_pages.h"
#include "logo_picture.h"
#include "product_texts.h"

namespace halvoren::gui {
namespace {

constexpr int kClientWidth = 600;
constexpr int kClientHeight = 400;

}  // namespace

TFormHelpDlg::TFormHelpDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("FormHelpDlg");
  setWindowTitle(QString::fromLatin1(CompanyCaption().c_str()));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);

  auto* page = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  Notebook = new QStackedWidget(this);
  TabSet = new QTabBar(this);
  TabSet->setShape(QTabBar::RoundedSouth);
  TabSet->setExpanding(false);
  // Without scroll buttons the tabs have to fit into the width beside the button column; the small
  // padding set below helps with that.
  TabSet->setUsesScrollButtons(false);
  TabSet->setStyleSheet("QTabBar::tab { padding: 2px 4px; }");
  // Page and tab are added in the same turn, which keeps their indexes equal; adding one without
  // the other would make later tabs show the wrong page.
  for (const HelpPage& p : HelpPages()) {
    auto* text = new QPlainTextEdit(QString::fromLatin1(p.text), Notebook);
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setObjectName(QString::fromLatin1(p.name));
    Notebook->addWidget(text);
    TabSet->addTab(QString::fromLatin1(p.name));
  }
  left->addWidget(Notebook, 1);
  left->addWidget(TabSet);
  page->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  right->addWidget(new LogoPicture(64, this), 0, Qt::AlignHCenter);
  right->addStretch(1);
  OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "&OK", this);
  About = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), "&About", this);
  OKBtn->setDefault(true);
  // Keeps About from becoming the default button when it gets the focus.
  About->setAutoDefault(false);
  right->addWidget(OKBtn);
  right->addWidget(About);
  page->addLayout(right);

  // The tab signal is not connected yet, so this call relies on ShowPage setting the stack as well
  // as the tab.
  ShowPage(kFaqPage);
  connect(TabSet, &QTabBar::currentChanged, this, [this](int tab) { TabSetClick(tab); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(About, &QPushButton::clicked, this, &TFormHelpDlg::aboutRequested);
  OKBtn->setFocus();
}

void TFormHelpDlg::ShowPage(int page) {
  TabSet->setCurrentIndex(page);
  Notebook->setCurrentIndex(page);
}

void TFormHelpDlg::TabSetClick(int tab) {
  // QTabBar reports -1 when it has no current tab, and there is no page to show then.
  if (tab >= 0) Notebook->setCurrentIndex(tab);
}

}  // namespace halvoren::gui
