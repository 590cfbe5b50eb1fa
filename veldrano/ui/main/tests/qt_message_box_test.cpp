// The core's message box shown as a Qt message box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <functional>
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
    // Copied now, while `Show` still waits on the box; the test reads the copy after `Show` has
    // returned.
    seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
    if (press == QMessageBox::NoButton) {
      box->reject();
    } else {
      // `press` must be one of the buttons the box was opened with; for another one `button` gives
      // null.
      box->button(press)->click();
    }
  });
}

TEST(QtMessageBox, ShowsTextTitleIconAndButtonsAndReturnsThePressedOne) {
  // Widgets need the application object, so it comes before the first box.
  testing::App();
  QtMessageBox messages(nullptr, "Veldrano");
  Seen seen;
  AnswerNextBox(QMessageBox::No, seen);
  // The space after \xE9 matters: a hex escape takes in every hex digit that follows it. The byte
  // E9 is é in Windows-1252 but not valid UTF-8 here, so a box that read the text as UTF-8 would
  // fail the comparison below.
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

// Yes and No are answers the user gives: Escape and the close box give neither.
TEST(QtMessageBox, AYesNoBoxClosedWithoutAnAnswerAnswersCancel) {
  testing::App();
  QtMessageBox messages(nullptr, "Veldrano");
  const std::function<void(QMessageBox&)> closes[] = {
      [](QMessageBox& box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
      },
      [](QMessageBox& box) { box.close(); },
  };
  for (const auto& close : closes) {
    QList<QAbstractButton*> shown;
    // Set before `Show`, which blocks until the box is closed; `shown` and `close`, held by
    // reference, still exist when the timer fires.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* button : box->buttons()) {
        // `buttons` can list hidden buttons as well, so only those the user can see are counted.
        if (button->isVisibleTo(box)) shown.push_back(button);
      }
      close(*box);
    });
    // Cancel isn't on offer in the box, yet it is the answer: a caller can then tell a closed box
    // from a No, which may mean dropping edits.
    EXPECT_EQ(messages.Show("save now?", "", MessageIcon::None, MessageButtons::YesNo), MessageAnswer::Cancel);
    EXPECT_EQ(shown.size(), 2) << "the box shows Yes and No alone";
  }
  Seen seen;
  AnswerNextBox(QMessageBox::No, seen);
  EXPECT_EQ(messages.Show("save now?", "", MessageIcon::None, MessageButtons::YesNo), MessageAnswer::No);
}

}  // namespace
}  // namespace veldrano::ui
