/*
 * Drives the terminal window inside a real QMdiArea while the devices come from a FakeHidBus. A
 * test fills the bus, calls Open, chooses a device and then polls the host by hand instead of
 * waiting for its timers. Polled events reach the window through the Qt event queue, so each poll
 * is followed by Pump before the list, labels or log are checked. The last test runs the same
 * window over hidapi and accepts whatever devices the machine has.
 */
#include "veldrano/ui/tools/hid_terminal/hid_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QMouseEvent>
#include <cstdlib>
#include <filesystem>

#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/tests/editor_test_app.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/tools/hid_terminal/hidapi_backend.h"
#include "veldrano/ui/tools/hid_terminal/tests/fake_hid_backend.h"
#include "veldrano/ui/tools/tests/tool_window_test_support.h"

namespace veldrano::tools {
namespace {

using testing::FakeHidBus;
using testing::MakeFake;
using testing::Picture;
using testing::Type;
using Bytes = std::vector<std::uint8_t>;

// Several rounds, because handling one event may post another that a single round could leave
// waiting.
void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// AppFirst is a base because bases are constructed before members: it runs before area, a widget,
// which needs a QApplication to exist.
class HidWindowTest : public ::testing::Test, editors::testing::AppFirst {
 protected:
  HidWindowTest() {
    area.resize(560, 620);
    area.show();
  }
  HidTerminalWindow* Open() {
    // The backend refers to bus and copies nothing at opening, so a test can plug devices and
    // queue reports while the window is open.
    window = ShowHidTerminal(area, messages, model, [this] { return MakeFake(bus); });
    Pump();
    return window;
  }
  // The 500 ms comparison and the read poll, then their queued notifications.
  void PollDevices() {
    window->Host().PollDevices();
    Pump();
  }
  void PollReads() {
    window->Host().PollReads();
    Pump();
  }
  QStringList Entries() const {
    QStringList entries;
    for (int i = 0; i < window->DeviceList()->count(); ++i) entries << window->DeviceList()->item(i)->text();
    return entries;
  }
  QString LogText() const { return window->Log()->toPlainText(); }
  // The full state without a device: only the placeholder in the list, sending and the byte boxes
  // disabled, and the value labels empty.
  void ExpectNoDevice() {
    EXPECT_EQ(Entries(), QStringList{"No HID devices are connected"});
    EXPECT_FALSE(window->Button(HidButton::Send)->isEnabled());
    for (int k = 0; k < kByteBoxCount; ++k) EXPECT_FALSE(window->ByteBox(k)->isEnabled()) << k;
    for (int i = 0; i < kHidValueCount; ++i) EXPECT_EQ(window->ValueLabel(i)->text(), "") << i;
  }

  // The window keeps these: they go after the area.
  MemoryMessageBox messages;
  ProjectModel model;
  FakeHidBus bus;
  // Members are destroyed in reverse order, so the area and its window go first, while the
  // messages, model and bus they refer to still exist.
  QMdiArea area;
  HidTerminalWindow* window = nullptr;
};

TEST_F(HidWindowTest, WithoutADeviceTheListShowsThePlaceholderAndNothingCanBeSent) {
  Open();
  EXPECT_EQ(window->Frame()->Caption(), "Veldrano HID Terminal");
  // The size is that of the sub-window around the terminal, frame included.
  EXPECT_EQ(window->parentWidget()->size(),
            QSize(controls::TwipsToPixels(6105), controls::TwipsToPixels(7395)));
  EXPECT_TRUE(model.ToolOpenFlags[kHidTerminalWindow]);
  // Opening already connects, so only Disconnect is on offer.
  EXPECT_FALSE(window->Button(HidButton::Connect)->isEnabled());
  EXPECT_TRUE(window->Button(HidButton::Disconnect)->isEnabled());
  ExpectNoDevice();
  // A click on the placeholder does nothing.
  window->ListBoxClick(0);
  EXPECT_EQ(window->DeviceHandle(), 0);
  ExpectNoDevice();
  // Called directly, past the disabled Send button: without a device it must leave no log line and
  // show no message.
  window->WriteSomeData();
  EXPECT_EQ(LogText(), "");
  EXPECT_TRUE(messages.shown.empty());

  // The link again shows the same window; closing clears the window's flag.
  EXPECT_EQ(ShowHidTerminal(area, messages, model, [this] { return MakeFake(bus); }), window);
  // Closing the sub-window closes the terminal in it.
  window->parentWidget()->close();
  Pump();
  EXPECT_FALSE(model.ToolOpenFlags[kHidTerminalWindow]);
}

TEST_F(HidWindowTest, ChoosingABoardShowsItsIdentityAndSixtyFourByteReports) {
  bus.devices = {FakeHidBus::Board("/dev/hidraw0", "Other"), FakeHidBus::Board("/dev/hidraw1")};
  bus.devices[0].outputReportLength = 1;  // the identifier byte only
  Open();
  EXPECT_EQ(Entries(), (QStringList{"Veldrano - Other", "Veldrano - Board"}));
  // A click on the entry.
  QListWidget* list = window->DeviceList();
  // The item's rectangle is in viewport coordinates and an item view takes its mouse events at the
  // viewport, so the events below are sent there. This tests the whole way from the mouse to the
  // choice, which ListBoxClick would skip.
  const QPoint at = list->visualItemRect(list->item(1)).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                      Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
  }
  // The version 0x100 is shown in decimal as 256, the lengths as 65 - 1 = 64 data bytes, and the
  // vendor and product numbers in hexadecimal. Each text starts with the space that ValueLabel
  // puts in front.
  const QStringList values = {" Veldrano", " Board", " S1", " 256", " 64", " 64", " 1234", " 5A6B"};
  for (int i = 0; i < kHidValueCount; ++i) EXPECT_EQ(window->ValueLabel(i)->text(), values[i]) << i;
  for (int k = 0; k < kByteBoxCount; ++k) EXPECT_TRUE(window->ByteBox(k)->isEnabled()) << k;
  EXPECT_TRUE(window->Button(HidButton::Send)->isEnabled());
  // The buffers hold whole reports, so they keep the identifier byte that the labels leave out.
  EXPECT_EQ(window->BufferIn().size(), 65u);
  EXPECT_EQ(window->BufferOut().size(), 65u);
  EXPECT_EQ(window->DeviceList()->currentRow(), 1) << "the user's own choice stays selected";

  // Output length 1: no data byte, nothing to send.
  window->ListBoxClick(0);
  EXPECT_EQ(window->ValueLabel(5)->text(), " 0");
  EXPECT_FALSE(window->Button(HidButton::Send)->isEnabled());
  EXPECT_FALSE(window->ByteBox(0)->isEnabled());
}

TEST_F(HidWindowTest, SendWritesTheBoxesAndLogsTheLineWhateverTheOutcome) {
  HidDeviceInfo board = FakeHidBus::Board("/dev/hidraw0");
  // One identifier byte and three data bytes: boxes 0 to 2 can be used, box 3 cannot.
  board.outputReportLength = 4;
  bus.devices = {board};
  Open();
  window->ListBoxClick(0);
  EXPECT_TRUE(window->ByteBox(2)->isEnabled());
  EXPECT_FALSE(window->ByteBox(3)->isEnabled());
  window->ByteBox(0)->setText("01");
  window->ByteBox(1)->setText("A");
  window->ByteBox(2)->setText("");
  window->ButtonClick(HidButton::Send);
  ASSERT_EQ(bus.written.size(), 1u);
  // Box k fills byte k + 1 behind the identifier 0: "01" gives 1, "A" gives 10 and the empty box
  // gives 0.
  EXPECT_EQ(bus.written[0].second, (Bytes{0, 1, 10, 0}));
  EXPECT_EQ(LogText(), "WR 1 A 0\n");
  EXPECT_EQ(window->SendResult()->text(), "Last send has been successful");

  // Two failures at once: the text is no number and the write is refused.
  bus.writeFails = true;
  window->ByteBox(0)->setText("G1");  // only pasted text gets here
  window->ButtonClick(HidButton::Send);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "G1 is not a valid hexadecimal number");
  // The invalid box counts as 0 after its message, and the line is logged even though the write
  // fails.
  EXPECT_EQ(LogText(), "WR 1 A 0\nWR 0 A 0\n");
  EXPECT_EQ(window->SendResult()->text(), "Last send has NOT been successful");
}

TEST_F(HidWindowTest, ReportsLongerThanTheBoxesAreSentAndLoggedInFull) {
  HidDeviceInfo board = FakeHidBus::Board("/dev/hidraw0");
  board.inputReportLength = 71;
  board.outputReportLength = 71;
  bus.devices = {board};
  Open();
  window->ListBoxClick(0);
  EXPECT_EQ(window->ValueLabel(5)->text(), " 70");
  window->ByteBox(63)->setText("7F");
  window->WriteSomeData();
  ASSERT_EQ(bus.written.size(), 1u);
  // Box 63 lands in byte 64; bytes 65 to 70 must still be sent, as zeros.
  Bytes expected(71, 0);
  expected[64] = 0x7F;
  EXPECT_EQ(bus.written[0].second, expected);
  // Every data byte is logged with one space before it, so 71 - 1 = 70 spaces show that none was
  // left out.
  EXPECT_EQ(LogText().count(' '), 70);

  Bytes in(71, 0);
  // The last byte of the report, which a log cut at the number of boxes would lose.
  in[70] = 0xAB;
  bus.input["/dev/hidraw0"] = {in};
  // Removes the WR line, so that the count of spaces below covers the RD line alone.
  window->Log()->clear();
  PollReads();
  EXPECT_TRUE(LogText().endsWith(" 0 AB\n")) << LogText().toStdString();
  EXPECT_EQ(LogText().count(' '), 70);
}

TEST_F(HidWindowTest, InputReportsAreLoggedInTheChosenViewAndClearStartsAfresh) {
  bus.devices = {FakeHidBus::Board("/dev/hidraw0")};
  Open();
  window->ListBoxClick(0);
  Bytes report(65, 0);
  // Index 0 is the identifier, which is not logged, so the line begins with the 5 from index 1.
  report[1] = 5;
  report[2] = 255;
  bus.input["/dev/hidraw0"] = {report};
  PollReads();
  EXPECT_TRUE(LogText().startsWith("RD 5 FF 0 0")) << LogText().toStdString();
  window->ViewOption(HidLogView::Dec)->setChecked(true);
  bus.input["/dev/hidraw0"] = {report};
  PollReads();
  // Section 1 is the second line: a new view applies to the reports logged after it is chosen.
  EXPECT_TRUE(LogText().section('\n', 1, 1).startsWith("RD 5 255 0")) << LogText().toStdString();
  window->ViewOption(HidLogView::Ascii)->setChecked(true);
  bus.input["/dev/hidraw0"] = {report};
  PollReads();
  EXPECT_TRUE(LogText().section('\n', 2, 2).startsWith(QString("RD ") + QChar(5) + " " + QChar(0xFF)));

  window->ButtonClick(HidButton::Clear);
  EXPECT_EQ(LogText(), "");
  window->ViewOption(HidLogView::Hex)->setChecked(true);
  bus.input["/dev/hidraw0"] = {report};
  PollReads();
  EXPECT_TRUE(LogText().startsWith("RD 5 FF"));
  // One line break means one line: nothing from before Clear comes back.
  EXPECT_EQ(LogText().count('\n'), 1);
}

TEST_F(HidWindowTest, ALogThatCannotTakeTheLineReadsOverflowAndTheReportIsNotSent) {
  bus.devices = {FakeHidBus::Board("/dev/hidraw0")};
  Open();
  window->ListBoxClick(0);
  // Leaves room for 10 characters, while a line of 64 data bytes needs at least 2 + 64 * 2 = 130.
  window->Log()->setPlainText(QString(kLogCapacity - 10, 'x'));
  window->WriteSomeData();
  EXPECT_EQ(LogText(), "Overflow");
  // The line is logged before the report is written, and a line that does not fit stops the
  // sending. Changing that order would send a report the log does not show.
  EXPECT_TRUE(bus.written.empty());
  bus.input["/dev/hidraw0"] = {Bytes(65, 1)};
  // The log is filled again because the overflow replaced its whole text with one word.
  window->Log()->setPlainText(QString(kLogCapacity - 10, 'x'));
  PollReads();
  EXPECT_EQ(LogText(), "Overflow");
}

TEST_F(HidWindowTest, NotificationsReachTheWindowOnlyWhileConnected) {
  bus.devices = {FakeHidBus::Board("/dev/hidraw0")};
  Open();
  window->ListBoxClick(0);
  bus.input["/dev/hidraw0"] = {Bytes(65, 1)};
  // Posted while connected, delivered after the disconnection: dropped.
  window->Host().PollReads();
  // The read event is still in the queue here, as Pump has not run since the poll.
  window->ButtonClick(HidButton::Disconnect);
  Pump();
  EXPECT_EQ(LogText(), "");
  EXPECT_TRUE(window->Button(HidButton::Connect)->isEnabled());
  // The list shows what is there now, and no notification comes.
  bus.devices.push_back(FakeHidBus::Board("/dev/hidraw1", "Second"));
  window->ButtonClick(HidButton::Disconnect);  // again: harmless
  EXPECT_EQ(Entries().size(), 2);
  bus.devices.push_back(FakeHidBus::Board("/dev/hidraw2", "Third"));
  PollDevices();
  // The third device is on the bus, but a poll while disconnected neither reports it nor changes
  // the list.
  EXPECT_EQ(Entries().size(), 2);
  bus.input["/dev/hidraw0"] = {Bytes(65, 2)};
  PollReads();
  EXPECT_EQ(LogText(), "");

  window->ButtonClick(HidButton::Connect);
  EXPECT_FALSE(window->Button(HidButton::Connect)->isEnabled());
  // Connecting lists the devices afresh, so the third one appears without a poll.
  EXPECT_EQ(Entries().size(), 3);
  // Reading was turned off by the disconnection: the device is chosen again.
  window->ListBoxClick(0);
  // The assignment replaces whatever the queue still holds, so the log must start with the 3s and
  // not the earlier 2s.
  bus.input["/dev/hidraw0"] = {Bytes(65, 3)};
  PollReads();
  EXPECT_TRUE(LogText().startsWith("RD 3 3"));
  bus.devices.push_back(FakeHidBus::Board("/dev/hidraw3", "Fourth"));
  PollDevices();
  EXPECT_EQ(Entries().size(), 4);
}

TEST_F(HidWindowTest, UnpluggingTheCurrentDeviceMakesTheLastListedOneCurrent) {
  bus.devices = {FakeHidBus::Board("/dev/hidraw0", "A"), FakeHidBus::Board("/dev/hidraw1", "B"),
                 FakeHidBus::Board("/dev/hidraw2", "C")};
  Open();
  window->ListBoxClick(0);
  // Kept to show that the current device stays the same one when the list around it changes.
  const HidHandle a = window->DeviceHandle();
  // Another device leaves: only the list changes.
  bus.Unplug("/dev/hidraw1");
  PollDevices();
  EXPECT_EQ(Entries(), (QStringList{"Veldrano - A", "Veldrano - C"}));
  EXPECT_EQ(window->DeviceHandle(), a);
  // The current one leaves: the last one listed becomes current, unselected.
  bus.Unplug("/dev/hidraw0");
  PollDevices();
  EXPECT_EQ(Entries(), QStringList{"Veldrano - C"});
  // After A and B have left, C is the only entry, so it is both the first and the last.
  EXPECT_EQ(window->DeviceHandle(), window->Host().GetItem(0));
  EXPECT_EQ(window->ValueLabel(1)->text(), " C");
  // A device made current by the window is not highlighted, unlike one the user clicked.
  EXPECT_TRUE(window->DeviceList()->selectedItems().isEmpty());
  bus.input["/dev/hidraw2"] = {Bytes(65, 7)};
  // C was not clicked, yet its report is logged: becoming current is enough to turn its reading
  // on.
  PollReads();
  EXPECT_TRUE(LogText().startsWith("RD 7 7"));
  // The last one leaves: no device, nothing to send.
  bus.Unplug("/dev/hidraw2");
  PollDevices();
  // 0 is the handle for no device, the same value as before a first choice.
  EXPECT_EQ(window->DeviceHandle(), 0);
  ExpectNoDevice();
}

TEST_F(HidWindowTest, TheByteBoxesTakeHexadecimalDigitsInUpperCase) {
  bus.devices = {FakeHidBus::Board("/dev/hidraw0")};
  Open();
  window->ListBoxClick(0);
  QLineEdit* box = window->ByteBox(5);
  box->clear();
  // Typed rather than set with setText, which lets other characters in, as the G1 of the send test
  // shows.
  Type(box, "b");
  EXPECT_EQ(box->text(), "B");
  Type(box, "g ");
  EXPECT_EQ(box->text(), "B");
  // The backspace takes the B away, leaving room for both characters of "f1".
  Type(box, QString(QChar(8)) + "f1");
  EXPECT_EQ(box->text(), "F1");
  Type(box, "2");
  EXPECT_EQ(box->text(), "F1") << "two characters at most";
}

TEST_F(HidWindowTest, ACompileDisconnectsTheOpenTerminal) {
  bus.devices = {FakeHidBus::Board("/dev/hidraw0")};
  DisconnectHidTerminal(area);  // none open: nothing
  Open();
  DisconnectHidTerminal(area);
  EXPECT_TRUE(window->Button(HidButton::Connect)->isEnabled());
  // The host itself must be disconnected, not just the buttons changed.
  EXPECT_FALSE(window->Host().Connected());
  DisconnectHidTerminal(area);  // already disconnected: harmless
  EXPECT_TRUE(window->Button(HidButton::Connect)->isEnabled());
  // Disconnecting keeps the devices in the list; it does not bring back the placeholder.
  EXPECT_EQ(Entries(), QStringList{"Veldrano - Board"});
  // Disconnect, then close: the window goes without trouble.
  window->parentWidget()->close();
  Pump();
  EXPECT_FALSE(model.ToolOpenFlags[kHidTerminalWindow]);
}

// Fills the window with one sent and one received line for the picture. The bus accepts the write,
// so the send result reads as successful.
TEST_F(HidWindowTest, ConnectedBoardPicture) {
  bus.devices = {FakeHidBus::Board("/dev/hidraw0", "HID Demo Board"), FakeHidBus::Board("/dev/hidraw1", "Keypad")};
  Open();
  window->ListBoxClick(0);
  window->ByteBox(0)->setText("01");
  window->ByteBox(1)->setText("A5");
  window->WriteSomeData();
  Bytes report(65, 0);
  report[1] = 5;
  report[2] = 255;
  bus.input["/dev/hidraw0"] = {report};
  PollReads();
  Picture(area, "hid_terminal.png");
  EXPECT_EQ(window->SendResult()->text(), "Last send has been successful");
}

// The machine's own HID devices, through hidapi: none here, and no root.
TEST(HidapiBackendTest, EnumeratesWithoutADeviceAndShowsNoError) {
  // The application must exist before the QMdiArea below is built.
  editors::testing::App();
  HidapiBackend backend;
  const std::vector<HidDeviceInfo> devices = backend.Enumerate();
  // On a machine without devices this loop does nothing; with some, it relies on Enumerate
  // skipping entries that have no path.
  for (const HidDeviceInfo& device : devices) EXPECT_FALSE(device.path.empty());
  // The path cannot be opened, so the read gives no value and the write below gives false, without
  // a message.
  EXPECT_FALSE(backend.ReadReport("/dev/no-such-hidraw"));
  EXPECT_FALSE(backend.WriteReport("/dev/no-such-hidraw", {0, 1}));
  MemoryMessageBox messages;
  ProjectModel model;
  QMdiArea area;
  HidTerminalWindow* window =
      ShowHidTerminal(area, messages, model, [] { return std::make_unique<HidapiBackend>(); });
  window->Host().PollDevices();
  Pump();
  EXPECT_TRUE(messages.shown.empty());
  // The placeholder is expected only when hidapi found nothing, so the test also holds on a
  // machine that has HID devices.
  if (devices.empty()) {
    ASSERT_EQ(window->DeviceList()->count(), 1);
    EXPECT_EQ(window->DeviceList()->item(0)->text(), "No HID devices are connected");
  }
}

}  // namespace
}  // namespace veldrano::tools
