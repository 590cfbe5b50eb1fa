/*
 * Builds the progress window and keeps it up to date while an assembly occupies the event loop's
 * thread. The setters paint at once instead of waiting for the loop, and the file name and
 * percentage are remembered so that a repeated value costs no painting. ClearCounts readies the
 * window for a run, and ShowFinishButtons turns it into the result window. Button clicks and the
 * close box only become signals; what they do is up to the owner.
 */
#include "progress_form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "logo_picture.h"
#include "product_texts.h"

namespace halvoren::gui {
namespace {

constexpr int kClientWidth = 205;
constexpr int kClientHeight = 255;

// setText alone only schedules a paint, which would wait for the next event pump; repaint draws
// the text now.
void Repaint(QLabel* label, const QString& text) {
  label->setText(text);
  label->repaint();
}

}  // namespace

TFormProgress::TFormProgress(QWidget* parent) : QWidget(parent, Qt::Dialog) {
  setObjectName("FormProgress");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowIcon(ProgramIcon());
  setWindowTitle(QString::fromLatin1(VersionCaption().c_str()));
  setFixedSize(kClientWidth, kClientHeight);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(4, 4, 4, 4);
  page->setSpacing(4);

  auto* upper = new QFrame(this);
  upper->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* upperLayout = new QVBoxLayout(upper);
  upperLayout->setContentsMargins(6, 4, 6, 6);
  upperLayout->setSpacing(2);
  CurrentOperation = new QLabel(upper);
  CurrentFile = new QLabel(upper);
  for (QLabel* label : {CurrentOperation, CurrentFile}) {
    label->setAlignment(Qt::AlignCenter);
    upperLayout->addWidget(label);
  }
  ProgressBar = new BarGauge(upper);
  ProgressBar->setFixedHeight(14);
  upperLayout->addWidget(ProgressBar);
  page->addWidget(upper);

  auto* lower = new QFrame(this);
  lower->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* grid = new QGridLayout(lower);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setVerticalSpacing(1);
  grid->setHorizontalSpacing(4);
  // Captions use columns 0 and 1 and numbers column 2. "Lines Assembled:" has no second caption,
  // so it spans both caption columns.
  auto caption = [&](const char* text, int row, int column, int span = 1) {
    auto* label = new QLabel(QString::fromLatin1(text), lower);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, column, 1, span);
  };
  auto number = [&](int row) {
    auto* label = new QLabel(lower);
    // Keeps the column from shrinking to nothing while the numbers are blank.
    label->setMinimumWidth(30);
    grid->addWidget(label, row, 2);
    return label;
  };
  caption("Errors:", 0, 0);
  NumErrors = number(0);
  caption("Warnings:", 1, 0);
  caption("Reported:", 1, 1);
  NumWarnings = number(1);
  caption("Suppressed:", 2, 1);
  NumWarnMask = number(2);
  caption("Messages:", 3, 0);
  caption("Reported:", 3, 1);
  NumMessages = number(3);
  caption("Suppressed:", 4, 1);
  NumMessMask = number(4);
  caption("Lines Assembled:", 5, 0, 2);
  NumLines = number(5);
  // The stretch of 1 gives the spare height of the fixed-size window to the counts.
  page->addWidget(lower, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  OK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "&OK", this);
  Help = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), "&Help", this);
  Cancel = new QPushButton("&Cancel", this);
  buttons->addStretch(1);
  for (QPushButton* button : {OK, Cancel, Help}) buttons->addWidget(button);
  buttons->addStretch(1);
  page->addLayout(buttons);
  // Hidden explicitly, as children are otherwise shown along with their parent; ShowFinishButtons
  // brings both back.
  OK->hide();
  Help->hide();

  connect(Cancel, &QPushButton::clicked, this, &TFormProgress::cancelClicked);
  connect(OK, &QPushButton::clicked, this, &TFormProgress::okClicked);
  connect(Help, &QPushButton::clicked, this, &TFormProgress::helpClicked);
  Cancel->setFocus();
}

void TFormProgress::ClearCounts() {
  for (QLabel* label : {CurrentOperation, CurrentFile, NumErrors, NumWarnings, NumWarnMask, NumMessages,
                        NumMessMask, NumLines})
    label->clear();
  // Must be cleared with the label: if the next run began with the same file, SetCurrentFile would
  // take the name as already shown and leave the label blank.
  lastFile_.clear();
  ProgressBar->SetProgress(0);
  // Matches the 0 just given to the bar, so a following SetProgress(0) has nothing to do.
  lastProgress_ = 0;
}

void TFormProgress::SetBarColor(const QColor& color) { ProgressBar->SetForeColor(color); }

void TFormProgress::SetOperation(const std::string& text) {
  Repaint(CurrentOperation, QString::fromLatin1(text.c_str()));
}

void TFormProgress::SetCurrentFile(const std::string& name) {
  std::string upper = name;
  // Changes ASCII letters only, so "t.asm" becomes "T.ASM" and other bytes stay as they are for
  // fromLocal8Bit.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Compared after upper-casing, so "Main.Asm" following "MAIN.ASM" counts as the same file.
  if (upper == lastFile_) return;
  lastFile_ = upper;
  Repaint(CurrentFile, QString::fromLocal8Bit(upper.c_str()));
}

void TFormProgress::SetProgress(int percent) {
  // lastProgress_ starts at -1, so even a first position of 0 gets through to the bar.
  if (percent == lastProgress_) return;
  lastProgress_ = percent;
  ProgressBar->SetProgress(percent);
  ProgressBar->repaint();
}

void TFormProgress::ShowCounts(const RunCounts& c) {
  // The line count is 32 bits wide and is widened here, so one loop can serve all six labels.
  const std::pair<QLabel*, std::int64_t> numbers[] = {{NumErrors, c.errors},
                                                      {NumWarnings, c.warningsReported},
                                                      {NumWarnMask, c.warningsSuppressed},
                                                      {NumMessages, c.messagesReported},
                                                      {NumMessMask, c.messagesSuppressed},
                                                      {NumLines, c.lines}};
  for (const auto& [label, value] : numbers) Repaint(label, QString::number(value));
}

void TFormProgress::ShowFinishButtons() {
  Cancel->hide();
  Help->show();
  OK->show();
  OK->setDefault(true);
  // Hiding Cancel takes the focus from it, so OK gets it and can be pressed from the keyboard.
  OK->setFocus();
}

void TFormProgress::closeEvent(QCloseEvent* event) {
  // Keeps the window open whatever the owner does with the signal; during a run the result still
  // has to appear in it.
  event->ignore();
  emit closeRequested();
}

}  // namespace halvoren::gui
