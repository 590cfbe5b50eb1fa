/*
 * Drives the converter window inside an MDI area with synthetic mouse, focus and key events, and
 * reads the results back from its line edits. The fixture supplies a shown area, and Open fetches
 * the window, which may be one already loaded. The first tests cover size, reuse, closing and
 * dragging; the later ones check that an edit in one box reaches the others and that typing
 * replaces a zero or a clicked number. Focus order matters, because leaving a box is what converts
 * a text set without keys.
 */
#include "veldrano/ui/tools/converter_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <cstdlib>
#include <filesystem>

#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/tests/editor_test_app.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/tools/tests/tool_window_test_support.h"

namespace veldrano::tools {
namespace {

using controls::TwipsToPixels;
using editors::FramePicture;
using testing::Picture;
using testing::Type;

// Sends one event straight to the widget, which handles it before the call returns. The position
// is local to the target and is mapped to the screen at the time of the call, which matters once a
// drag has moved the window.
void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint pos) {
  QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Bases are constructed before members, so AppFirst is in place before area, a widget, which Qt
// allows only once a QApplication exists.
class ConverterWindowTest : public ::testing::Test, editors::testing::AppFirst {
 protected:
  ConverterWindowTest() {
    area.resize(700, 500);
    area.show();
    // Focus changes need the active window (a real display may take a moment).
    area.activateWindow();
    // Waits at most 100 rounds of 5 ms, about half a second, then goes on even if the area has not
    // become active.
    for (int i = 0; i < 100 && !area.isActiveWindow(); ++i) {
      QApplication::processEvents();
      QThread::msleep(5);
    }
  }
  ConverterWindow* Open() {
    ConverterWindow* window = ShowNumberConverter(area, messages);
    QApplication::processEvents();
    return window;
  }
  QMdiArea area;
  MemoryMessageBox messages;
};

TEST_F(ConverterWindowTest, TheLinkShowsOneWindowOfFixedSize) {
  ConverterWindow* window = Open();
  QWidget* host = window->parentWidget();
  const QSize fixed(TwipsToPixels(4740), TwipsToPixels(2100));
  EXPECT_EQ(host->size(), fixed);
  host->resize(600, 400);
  QApplication::processEvents();
  EXPECT_EQ(host->size(), fixed);
  EXPECT_EQ(window->size(), fixed);
  EXPECT_EQ(Open(), window);
  EXPECT_EQ(area.subWindowList().size(), 1);
  EXPECT_EQ(area.activeSubWindow(), host);
  // The strip spans the window; the close image sits at its right end.
  editors::ToolWindowFrame* frame = window->Frame();
  EXPECT_EQ(frame->Caption(), "Converter");
  EXPECT_EQ(frame->width(), fixed.width());
  EXPECT_EQ(frame->CaptionLabel()->width(), fixed.width());
  EXPECT_LT(frame->CloseImage()->geometry().right(), fixed.width());
  EXPECT_GT(frame->CloseImage()->x(), fixed.width() - TwipsToPixels(255 + 60));
  // The rows run Bin, Dec, Hex, Asc from the top.
  EXPECT_LT(window->Box(ConverterBox::Bin)->y(), window->Box(ConverterBox::Dec)->y());
  EXPECT_LT(window->Box(ConverterBox::Dec)->y(), window->Box(ConverterBox::Hex)->y());
  EXPECT_LT(window->Box(ConverterBox::Hex)->y(), window->Box(ConverterBox::Asc)->y());
  EXPECT_EQ(window->BoxLabel(ConverterBox::Asc)->text(), "Asc");
  EXPECT_EQ(window->Box(ConverterBox::Bin)->maxLength(), 32);
}

TEST_F(ConverterWindowTest, TheCloseImageClosesOnlyOnAReleaseOverIt) {
  ConverterWindow* window = Open();
  QPointer<QWidget> host = window->parentWidget();
  editors::ToolWindowFrame* frame = window->Frame();
  QWidget* image = frame->CloseImage();
  Mouse(image, QEvent::MouseButtonPress, Qt::LeftButton, {3, 3});
  EXPECT_EQ(frame->ClosePicture(), FramePicture::ClosePressed);
  // The point lies 30 pixels past the right edge, so this release is off the image: the picture
  // springs back but the window stays.
  Mouse(image, QEvent::MouseButtonRelease, Qt::LeftButton, {image->width() + 30, 3});
  EXPECT_EQ(frame->ClosePicture(), FramePicture::CloseReleased);
  QApplication::processEvents();
  ASSERT_FALSE(host.isNull());
  EXPECT_TRUE(host->isVisible());
  EXPECT_FALSE(window->Unloaded());

  Mouse(image, QEvent::MouseButtonPress, Qt::RightButton, {3, 3});
  Mouse(image, QEvent::MouseButtonRelease, Qt::RightButton, {3, 3});
  // The window counts as unloaded at once, while host is deleted later; LoadedToolWindow passes
  // over a window in that state.
  EXPECT_TRUE(window->Unloaded());
  QApplication::processEvents();
  // With no event loop running, processEvents leaves deferred deletions waiting, so they are
  // delivered explicitly before the QPointer is checked for null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(host.isNull());
  // The link loads a new one.
  ConverterWindow* again = Open();
  EXPECT_FALSE(again->Unloaded());
  EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_F(ConverterWindowTest, AnyButtonOnTheCaptionDragsTheWindow) {
  ConverterWindow* window = Open();
  QWidget* host = window->parentWidget();
  const QPoint start = host->pos();
  QLabel* caption = window->Frame()->CaptionLabel();
  Mouse(caption, QEvent::MouseButtonPress, Qt::RightButton, {5, 5});
  Mouse(caption, QEvent::MouseMove, Qt::RightButton, {45, 25});
  // The caption has already moved by (40, 20), so the same local point now maps that much further
  // across the screen; the release must not move the window again.
  Mouse(caption, QEvent::MouseButtonRelease, Qt::RightButton, {45, 25});
  EXPECT_EQ(host->pos(), start + QPoint(40, 20));
  EXPECT_EQ(host->size(), QSize(TwipsToPixels(4740), TwipsToPixels(2100)));
}

TEST_F(ConverterWindowTest, TypingKeepsTheViewsInStep) {
  ConverterWindow* window = Open();
  QLineEdit* hex = window->Box(ConverterBox::Hex);
  QLineEdit* bin = window->Box(ConverterBox::Bin);
  QLineEdit* asc = window->Box(ConverterBox::Asc);
  QLineEdit* dec = window->Box(ConverterBox::Dec);
  hex->setFocus();
  QApplication::processEvents();
  hex->clear();
  // HexKey takes only lower-case letters, so the capital A is refused and abc is then rewritten in
  // upper case. ABC is 10 * 256 + 11 * 16 + 12 = 2748, and its pairs AB and C give two characters.
  Type(hex, "Aabc");
  EXPECT_EQ(hex->text(), "ABC");
  EXPECT_EQ(dec->text(), "2748");
  EXPECT_EQ(bin->text(), "101010111100");
  EXPECT_EQ(asc->text(), QString::fromLatin1("\xAB\x0C"));
  // Rewriting d as D replaces the whole text, and setText puts a QLineEdit's caret at the end, so
  // the window has to restore the caret behind the new digit.
  hex->setCursorPosition(1);
  Type(hex, "d");
  EXPECT_EQ(hex->text(), "ADBC");
  EXPECT_EQ(hex->cursorPosition(), 2);

  // A character of Windows-1252 beyond Latin-1.
  asc->clear();
  // The euro sign is byte 0x80 in Windows-1252, so the views must show that byte and not the
  // Unicode value 20AC.
  Type(asc, QString(QChar(0x20AC)));
  EXPECT_EQ(hex->text(), "80");
  EXPECT_EQ(dec->text(), "128");
  EXPECT_EQ(bin->text(), "10000000");
  Picture(area, "converter.png");

  // A key that would pass 32 bits is refused.
  bin->clear();
  // A 1 and 31 zeros make 2147483648, one above the largest value, so the last zero is dropped and
  // 2 to the power 30 remains.
  Type(bin, "1" + QString(31, '0'));
  EXPECT_EQ(bin->text(), "1" + QString(30, '0'));
  EXPECT_EQ(dec->text(), "1073741824");
  dec->clear();
  // Eleven digits fit the box's limit of 12, so it is the value and not the length that stops the
  // final 9.
  Type(dec, "21474836479");
  EXPECT_EQ(dec->text(), "2147483647");
  EXPECT_EQ(hex->text(), "7FFFFFFF");

  // A text that comes without a key press waits until the box is left.
  hex->setFocus();
  QApplication::processEvents();
  // Without a key press there is no typed mark, so Change returns early; moving the focus to Asc
  // then brings Validate and the recomputation.
  hex->setText("10");
  EXPECT_EQ(dec->text(), "2147483647");
  asc->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(dec->text(), "16");
  EXPECT_EQ(bin->text(), "00010000");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ConverterWindowTest, TypingOverTheZeroOfAClickedBoxReplacesIt) {
  ConverterWindow* window = Open();
  const QString e8 = QString(QChar(0xC8));  // character 200 of Windows-1252
  const struct {
    ConverterBox from;  // left empty: the converter writes its zero into the others
    ConverterBox into;
    QString keys;
    std::array<QString, kConverterBoxCount> views;  // Hex, Bin, Asc, Dec
  } rows[] = {
      {ConverterBox::Bin, ConverterBox::Dec, "200", {"C8", "11001000", e8, "200"}},
      {ConverterBox::Bin, ConverterBox::Hex, "c8", {"C8", "11001000", e8, "200"}},
      // Capitals are refused in Hex; the 8 still replaces the zero.
      {ConverterBox::Bin, ConverterBox::Hex, "C8", {"8", "1000", "\x08", "8"}},
      {ConverterBox::Asc, ConverterBox::Bin, "11001000", {"C8", "11001000", e8, "200"}},
      {ConverterBox::Bin, ConverterBox::Asc, "A", {"41", "01000001", "A", "65"}},
  };
  for (const auto& row : rows) {
    const QString what = row.keys + " into box " + QString::number(static_cast<int>(row.into));
    for (int i = 0; i < kConverterBoxCount; ++i) window->Box(static_cast<ConverterBox>(i))->setText("");
    window->Box(row.from)->setFocus();
    QApplication::processEvents();
    // A click at the box's left end: the caret falls before the zero.
    QLineEdit* box = window->Box(row.into);
    // Taking the focus makes the row's from box validate its empty text. An empty Bin writes 0 to
    // Hex and Dec and a character of code 0 to Asc; an empty Asc writes 0 to Dec and 0000 to Bin.
    box->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_FALSE(box->text().isEmpty()) << what.toStdString();
    Mouse(box, QEvent::MouseButtonPress, Qt::LeftButton, {3, box->height() / 2});
    Mouse(box, QEvent::MouseButtonRelease, Qt::LeftButton, {3, box->height() / 2});
    EXPECT_EQ(box->selectedText().toStdString(), box->text().toStdString()) << what.toStdString();
    // If the zero stayed, 200 typed in front of it would read 2000 in Dec, and Hex would show 7D0.
    Type(box, row.keys);
    for (int i = 0; i < kConverterBoxCount; ++i)
      EXPECT_EQ(window->Box(static_cast<ConverterBox>(i))->text().toStdString(),
                row.views[static_cast<std::size_t>(i)].toStdString())
          << what.toStdString() << ", box " << i;
    EXPECT_EQ(box->cursorPosition(), box->text().size()) << what.toStdString();
  }
  Picture(area, "converter-typed.png");
  EXPECT_TRUE(messages.shown.empty());
}


// A box showing a number, entered with a click anywhere in it: the click
// selects the number, and what is typed is what the box then shows.
TEST_F(ConverterWindowTest, TypingIntoAClickedBoxReplacesItsNumber) {
  ConverterWindow* window = Open();
  const struct {
    ConverterBox into;
    int at;  // the click's x, in pixels from the box's left end
    QString keys;
    QString hex, dec;
  } rows[] = {
      {ConverterBox::Hex, 3, "c8", "C8", "200"},
      {ConverterBox::Dec, 3, "200", "C8", "200"},
      {ConverterBox::Dec, -3, "17", "11", "17"},  // at the right end, past the number
      {ConverterBox::Bin, -3, "101", "5", "5"},
  };
  for (const auto& row : rows) {
    const std::string what = row.keys.toStdString() + " into box " + std::to_string(static_cast<int>(row.into));
    QLineEdit* dec = window->Box(ConverterBox::Dec);
    // Focus by Tab selects the whole text of a QLineEdit, so the 200 typed next replaces what the
    // previous row left in Dec.
    dec->setFocus(Qt::TabFocusReason);
    Type(dec, "200");
    window->Box(ConverterBox::Asc)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QLineEdit* box = window->Box(row.into);
    // A converter zero would be replaced through TypingReplaces; a real number has no such mark,
    // so here the selection made by the click has to do it.
    ASSERT_NE(box->text(), "0") << what;
    const QPoint at(row.at >= 0 ? row.at : box->width() + row.at, box->height() / 2);
    box->setFocus(Qt::MouseFocusReason);
    Mouse(box, QEvent::MouseButtonPress, Qt::LeftButton, at);
    Mouse(box, QEvent::MouseButtonRelease, Qt::LeftButton, at);
    EXPECT_EQ(box->selectedText().toStdString(), box->text().toStdString()) << what;
    Type(box, row.keys);
    EXPECT_EQ(window->Box(ConverterBox::Hex)->text().toStdString(), row.hex.toStdString()) << what;
    EXPECT_EQ(window->Box(ConverterBox::Dec)->text().toStdString(), row.dec.toStdString()) << what;
    // A second click in the box only places the caret: the number can be edited.
    Mouse(box, QEvent::MouseButtonPress, Qt::LeftButton, {3, box->height() / 2});
    Mouse(box, QEvent::MouseButtonRelease, Qt::LeftButton, {3, box->height() / 2});
    EXPECT_FALSE(box->hasSelectedText()) << what;
  }
  Picture(area, "converter-clicked.png");
  EXPECT_TRUE(messages.shown.empty());
}


// From the keyboard: a box entered with Tab, the caret moved past the zero
// with End or Right, a paste; the zero goes however the typing reaches it.
TEST_F(ConverterWindowTest, TypingOverTheZeroFromTheKeyboardReplacesIt) {
  ConverterWindow* window = Open();
  const struct {
    ConverterBox into;
    Qt::Key move;  // pressed after the box is entered; Qt::Key_unknown: none
    QString keys;
    QString hex, dec;
  } rows[] = {
      {ConverterBox::Dec, Qt::Key_End, "200", "C8", "200"},
      {ConverterBox::Dec, Qt::Key_Right, "200", "C8", "200"},
      {ConverterBox::Hex, Qt::Key_End, "c8", "C8", "200"},
      {ConverterBox::Hex, Qt::Key_Home, "c8", "C8", "200"},
  };
  for (const auto& row : rows) {
    const std::string what = row.keys.toStdString() + " after key " + std::to_string(row.move);
    for (int i = 0; i < kConverterBoxCount; ++i) window->Box(static_cast<ConverterBox>(i))->setText("");
    window->Box(ConverterBox::Bin)->setFocus();
    QApplication::processEvents();
    QLineEdit* box = window->Box(row.into);
    box->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_FALSE(box->text().isEmpty()) << what;
    // End and Right drop the selection and put the caret behind the zero, Home puts it in front,
    // so the selection cannot do the replacing. Joined texts would be 0200 in Dec, and in Hex 0C8
    // after End or C80 (3200) after Home.
    QKeyEvent press(QEvent::KeyPress, row.move, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    Type(box, row.keys);
    // Both boxes are compared because a leading zero left in place keeps the value: 0C8 still
    // gives 200 in Dec, and only the Hex text shows the difference.
    EXPECT_EQ(window->Box(ConverterBox::Hex)->text().toStdString(), row.hex.toStdString()) << what;
    EXPECT_EQ(window->Box(ConverterBox::Dec)->text().toStdString(), row.dec.toStdString()) << what;
  }
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace veldrano::tools
