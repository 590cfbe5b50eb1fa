// The sheet on a desktop with a window manager: a pin typed into a pin list
// and refused with the program's own message box, whose focus the list
// gets back. Runs under tests/framed_screen_run.sh.
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/ui/main/qt_message_box.h"
#include "veldrano/ui/main/tests/framed_test_support.h"
#include "veldrano/ui/sheet/tests/sheet_window_test_support.h"

namespace veldrano::ui {
namespace {

using testing::PressKey;
using testing::RunEventsFor;
using testing::SheetRowOf;
using testing::SheetValueOf;
using testing::WaitForFrame;

// Answers each message box of the program's own with Enter once it is
// framed, keeping its text; the screen is shot as `shot` first, when set.
class AnsweringBoxes {
 public:
  AnsweringBoxes() {
    poll_.setInterval(50);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box == answered_.data()) return;
      answered_ = box;
      WaitForFrame(*box);
      texts.push_back(box->text().toStdString());
      if (!shot.empty()) {
        const QSize size = QGuiApplication::primaryScreen()->size();
        testing::SaveScreen(QString("sheet-%1-%2x%3")
                                .arg(QString::fromStdString(std::exchange(shot, {})))
                                .arg(size.width())
                                .arg(size.height()));
      }
      QApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
    });
    poll_.start();
  }
  std::vector<std::string> texts;
  std::string shot;

 private:
  QTimer poll_;
  QPointer<QMessageBox> answered_;
};

struct FramedSheet : ::testing::Test, testing::SheetInArea {
  FramedSheet() : qtBoxes(&area, "Veldrano") {}
  QtMessageBox qtBoxes;
};

// A pin the chip lacks typed into the LCD's RS list: the message box says
// so, and once it is answered the list is open again, with the focus and
// the typed text, so that Backspace mends it and Enter takes the pin.
TEST_F(FramedSheet, ARefusedPinLeavesTheListOpenToMendIt) {
  AnsweringBoxes answers;
  model = sheet::testing::ProjectWith("16F84A");
  SheetWindowServices given = services;
  given.messages = &qtBoxes;
  windows = std::make_unique<SheetWindows>(model, VELDRANO_DATA_DIR, sheet::SheetPages());
  windows->Attach(area, given);
  area.showMaximized();
  windows->OpenPage("lcd", "LCD");
  WaitForFrame(area);
  PeripheralSheet& shown = *windows->Sheet();
  QTreeWidget* list = shown.ChoiceList();
  shown.RowClicked(SheetRowOf(shown, "RS"));
  shown.OpenChoiceList();
  RunEventsFor(200);
  ASSERT_TRUE(list->isVisible());
  const std::string before = model.PinAssignment[0];

  answers.shot = "pin_refused";
  for (QChar ch : QString("PORTC,1")) PressKey(list, 0, QString(ch));
  PressKey(list, Qt::Key_Return, "\r");
  RunEventsFor(1500);
  ASSERT_EQ(answers.texts, std::vector<std::string>{"PORTC,1 is no pin of the 16F84A: pick one from the list."});
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->headerItem()->text(0), "PORTC,1");
  EXPECT_EQ(model.PinAssignment[0], before);

  // Keys go to the list again: the text is mended and taken.
  ASSERT_EQ(QApplication::focusWidget(), list);
  for (int n = 0; n < 3; ++n) PressKey(list, Qt::Key_Backspace);
  for (QChar ch : QString("B,1")) PressKey(list, 0, QString(ch));
  PressKey(list, Qt::Key_Return, "\r");
  RunEventsFor(300);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(model.PinAssignment[0], "PORTB,1");
  EXPECT_EQ(SheetValueOf(shown, "RS"), "PORTB,1");

  // Typed in capitals, Shift pressed for each letter as on a keyboard: the
  // whole text heads the list and Enter takes the pin.
  shown.RowClicked(SheetRowOf(shown, "RS"));
  shown.OpenChoiceList();
  RunEventsFor(200);
  ASSERT_TRUE(list->isVisible());
  for (QChar ch : QString("PORTA,1")) {
    const bool capital = ch.isUpper();
    if (capital) PressKey(list, Qt::Key_Shift);
    QKeyEvent press(QEvent::KeyPress, capital ? Qt::Key_A + (ch.unicode() - 'A') : ch.unicode(),
                    capital ? Qt::ShiftModifier : Qt::NoModifier, QString(ch));
    QApplication::sendEvent(list, &press);
  }
  RunEventsFor(300);
  EXPECT_EQ(list->headerItem()->text(0), "PORTA,1");
  const QSize size = QGuiApplication::primaryScreen()->size();
  testing::SaveScreen(QString("sheet-pin_typed_in_capitals-%1x%2").arg(size.width()).arg(size.height()));
  PressKey(list, Qt::Key_Return, "\r");
  RunEventsFor(300);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(model.PinAssignment[0], "PORTA,1");
  EXPECT_EQ(answers.texts.size(), 1u) << "no box after the capitals";
}

}  // namespace
}  // namespace veldrano::ui
