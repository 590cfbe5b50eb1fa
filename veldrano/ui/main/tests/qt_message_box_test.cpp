// The core's message box shown as a Qt message box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "veldrano/ui/main/qt_message_box.h"
#include "veldrano/ui/main/tests/test_support.h"

namespace veldrano::ui {
namespace {

struct Seen {
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Answers the next modal box by pressing `press` (Escape when NoButton).
void AnswerNextBox(QMessageBox::StandardButton press, Seen& seen) {
  QTimer::singleShot(0, [press, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
    if (press == QMessageBox::NoButton) {
      box->reject();
    } else {
      box->button(press)->click();
    }
  });
}

TEST(QtMessageBox, ShowsTextTitleIconAndButtonsAndReturnsThePressedOne) {
  testing::App();
  QtMessageBox messages(nullptr, "Veldrano");
  Seen seen;
  AnswerNextBox(QMessageBox::No, seen);
  EXPECT_EQ(messages.Show("caf\xE9 not saved", "Save", MessageIcon::Question, MessageButtons::YesNoCancel),
            MessageAnswer::No);
  EXPECT_EQ(seen.text, QString::fromUtf8("café not saved")) << "Windows-1252 text";
  EXPECT_EQ(seen.title, "Save");
  EXPECT_EQ(seen.icon, QMessageBox::Question);
  EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

  AnswerNextBox(QMessageBox::Ok, seen);
  EXPECT_EQ(messages.Show("16F999 not available", "", MessageIcon::Critical, MessageButtons::Ok), MessageAnswer::Ok);
  EXPECT_EQ(seen.title, "Veldrano") << "a box without a title shows the program's";
  EXPECT_EQ(seen.icon, QMessageBox::Critical);

  AnswerNextBox(QMessageBox::NoButton, seen);
  EXPECT_EQ(messages.Show("Retry?", "", MessageIcon::Exclamation, MessageButtons::RetryCancel), MessageAnswer::Cancel)
      << "closing the box answers Cancel";
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
}

}  // namespace
}  // namespace veldrano::ui
