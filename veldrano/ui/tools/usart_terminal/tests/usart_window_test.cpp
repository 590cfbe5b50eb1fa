/*
 * Runs the USART terminal window in an MDI area against a real pair of pseudo-terminals and checks
 * what it shows, sends and reports. The fixture sets up the scratch folder, the socat pair and the
 * area; Open or OpenOnPair shows the window on one end, while Peer opens the other. Tests act
 * through menu items, buttons and focus changes, then read the boxes, the status panels, the port
 * and the collected messages. Serial traffic and focus changes need events to run, so steps that
 * depend on them pump events or wait with Await.
 */
#include "veldrano/ui/tools/usart_terminal/usart_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>
#include <QPushButton>
#include <QSerialPort>
#include <cstdlib>
#include <filesystem>

#include "common/scratch_test_support.h"
#include "veldrano/ui/controls/test_app.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/tools/tests/tool_window_test_support.h"
#include "veldrano/ui/tools/usart_terminal/tests/pty_pair.h"
#include "veldrano/ui/tools/usart_terminal/serial_port.h"

// Lets GoogleTest print a QString as readable text in failures. It has to be in QString's own
// namespace, where argument-dependent lookup finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace veldrano::tools {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::Await;
using testing::Picture;
using testing::PtyPair;

// The other end of the line: what the board would be.
class Peer {
 public:
  // A constructor cannot return a failure, so open's result is kept and tests assert Opened()
  // before using the peer.
  explicit Peer(const fs::path& device) {
    port_.setPortName(QString::fromStdString(device.string()));
    opened_ = port_.open(QIODevice::ReadWrite);
  }
  bool Opened() const { return opened_; }
  void Write(const std::string& bytes) {
    // write only queues the bytes; they leave while Await runs events. Await's result is not
    // checked here, so a stalled line shows up later, when the test waits for the received text.
    port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // The terminal reads meanwhile, so that the line's buffers drain.
    Await([&] { return port_.bytesToWrite() == 0; });
  }
  // The bytes that arrive within the wait, up to `count`.
  std::string Read(std::size_t count) {
    std::string got;
    const QDeadlineTimer deadline(2000);
    // The window under test lives in this same thread, so its events must run here or its own
    // queued bytes would never be written.
    while (got.size() < count && !deadline.hasExpired()) {
      QApplication::processEvents();
      // readAll takes whatever has arrived, so surplus bytes that come with the wanted ones are
      // returned too and make the callers' equality checks fail.
      if (port_.bytesAvailable() > 0 || port_.waitForReadyRead(20)) got += port_.readAll().toStdString();
    }
    return got;
  }

 private:
  QSerialPort port_;
  bool opened_ = false;
};

// AppFirst is a base rather than a member because bases are constructed before members, and the
// QMdiArea below needs an existing QApplication.
class UsartTerminalTest : public ::testing::Test, controls::testing::AppFirst {
 protected:
  UsartTerminalTest() : folder(common::testing::ScratchFolder("usart")), pair(folder) {
    area.resize(760, 420);
    area.show();
    // Focus changes need the active window (a real display may take a moment).
    area.activateWindow();
    Await([&] { return area.isActiveWindow(); });
  }
  // This body runs before the members are destroyed: the folder with its links goes first, and
  // socat is ended afterwards by the destructor of `pair`.
  ~UsartTerminalTest() override { fs::remove_all(folder); }

  UsartTerminalWindow* Open(const ComSlots& comSlots) {
    UsartTerminalWindow* window = ShowUsartTerminal(area, messages, comSlots);
    QApplication::processEvents();
    return window;
  }
  // The terminal with Com1 on the pair; null when socat did not start.
  UsartTerminalWindow* OpenOnPair() {
    if (!pair.Started()) {
      // The ASSERT macros cannot be used in a function that returns a value, so the failure is
      // added by hand and callers stop on the null pointer.
      ADD_FAILURE() << "socat did not start";
      return nullptr;
    }
    return Open({pair.a.string(), "", "", ""});
  }
  void Trigger(QAction* item) {
    // The check matters because trigger() does nothing on a disabled action. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
    item->trigger();
    QApplication::processEvents();
  }
  // The panels in order: connection state, port, settings text and view.
  static std::vector<QString> Status(const UsartTerminalWindow& w) {
    return {w.StatusPanel(1), w.StatusPanel(2), w.StatusPanel(3), w.StatusPanel(4)};
  }
  // The window prepares the send box's text when the box loses focus, so tests use this to start
  // that step and not merely to place the cursor.
  void Focus(QWidget* widget) {
    widget->setFocus();
    Await([&] { return widget->hasFocus(); });
  }

  // Members are constructed in this order, and `pair` needs `folder` to exist because socat
  // creates its links there.
  fs::path folder;
  PtyPair pair;
  QMdiArea area;
  MemoryMessageBox messages;
};

TEST_F(UsartTerminalTest, LoadsDisconnectedAndConnectsToAPseudoTerminal) {
  UsartTerminalWindow* w = OpenOnPair();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(Status(*w), (std::vector<QString>{"Disconnected", "COM1", "9600,N,8,1", "ASCII"}));
  EXPECT_EQ(w->ConnectItem()->text(), "&Connect");
  EXPECT_FALSE(w->SendButton()->isEnabled());
  EXPECT_FALSE(w->Port().PortOpen());
  EXPECT_EQ(w->Frame()->Caption(), "USART Terminal");
  // Speed, parity, stop bits and view items are numbered by menu position, so 5 is 9600 and parity
  // 2 is N, while data bits items are numbered by the bit count itself.
  EXPECT_TRUE(w->SpeedItem(5)->isChecked());
  EXPECT_TRUE(w->ParityItem(2)->isChecked());
  EXPECT_TRUE(w->DataBitsItem(8)->isChecked());
  EXPECT_TRUE(w->StopBitsItem(0)->isChecked());
  EXPECT_TRUE(w->ViewItem(0)->isChecked());

  Trigger(w->ConnectItem());
  EXPECT_TRUE(w->Port().PortOpen());
  EXPECT_EQ(w->StatusPanel(1), "Connected");
  EXPECT_EQ(w->ConnectItem()->text(), "Dis&connect");
  EXPECT_TRUE(w->SendButton()->isEnabled());

  // A second click on the link shows the same window.
  EXPECT_EQ(Open({}), w);
  EXPECT_EQ(area.subWindowList().size(), 1);

  Trigger(w->ConnectItem());
  EXPECT_FALSE(w->Port().PortOpen());
  EXPECT_EQ(Status(*w)[0], "Disconnected");
  EXPECT_EQ(w->ConnectItem()->text(), "&Connect");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UsartTerminalTest, ReceivedBytesShowInBothViewsAndTypedTextGoesOut) {
  UsartTerminalWindow* w = OpenOnPair();
  ASSERT_NE(w, nullptr);
  Trigger(w->ConnectItem());
  Peer peer(pair.b);
  ASSERT_TRUE(peer.Opened());

  peer.Write("Hi\r\n");
  // The history keeps all four raw bytes. The box shows two characters, since CR and LF have no
  // ASCII rendering.
  ASSERT_TRUE(Await([&] { return w->ReceivedText().size() == 4; }));
  EXPECT_EQ(w->ReceivedText(), "Hi\r\n");
  EXPECT_EQ(w->ReceiveBox()->toPlainText(), "Hi");
  EXPECT_EQ(w->ReceiveBox()->textCursor().position(), 2);

  // ASCII view: an escape gives its byte once the box is left.
  Focus(w->SendBox());
  w->SendBox()->insertPlainText("A\\x42C");
  Focus(w->SendButton());
  EXPECT_EQ(w->SendBox()->toPlainText(), "ABC");
  EXPECT_EQ(w->SendBuffer(), "ABC");
  // click() does not move the focus, so in the ASCII view the box must have been left before this
  // for the buffer to hold the new text.
  w->SendButton()->click();
  EXPECT_EQ(peer.Read(3), "ABC");
  // Entering the box selects its text, so typing replaces it.
  Focus(w->SendBox());
  EXPECT_EQ(w->SendBox()->textCursor().selectedText(), "ABC");
  // A line break is sent as the CR LF of a text box, and not shown.
  w->SendBox()->setPlainText("a\nb");
  Focus(w->SendButton());
  EXPECT_EQ(w->SendBuffer(), "a\r\nb");
  EXPECT_EQ(w->SendBox()->toPlainText(), "ab");
  w->SendButton()->click();
  EXPECT_EQ(peer.Read(4), "a\r\nb");
  w->SendBox()->setPlainText("ABC");
  // The button already has the focus here, so the box has to be entered and left again for "ABC"
  // to be prepared.
  Focus(w->SendBox());
  Focus(w->SendButton());

  // The hex view redraws both sides from what was received and prepared.
  Trigger(w->ViewItem(1));
  EXPECT_EQ(w->ReceiveBox()->toPlainText(), " 48 69 0D 0A");
  EXPECT_EQ(w->SendBox()->toPlainText(), " 41 42 43");
  EXPECT_EQ(w->StatusPanel(4), "HEX");
  EXPECT_TRUE(w->ViewItem(1)->isChecked());
  EXPECT_FALSE(w->ViewItem(0)->isChecked());
  // The backslash shows as 5C in the hex view but vanishes in the ASCII view, which is why the box
  // later reads "Hiz".
  peer.Write("\\z");
  ASSERT_TRUE(Await([&] { return w->ReceivedText().size() == 6; }));
  EXPECT_EQ(w->ReceiveBox()->toPlainText(), " 48 69 0D 0A 5C 7A");
  Picture(area, "usart_terminal.png");

  // The view's own text sends its pairs in the order shown.
  w->SendButton()->click();
  EXPECT_EQ(peer.Read(3), "ABC");
  // A single digit is a pair with its "0".
  w->SendBox()->setPlainText("A");
  // No focus change comes before this click: the hex view converts the box's text when Send is
  // pressed and writes the padded text back.
  w->SendButton()->click();
  EXPECT_EQ(peer.Read(1), "\x0A");
  EXPECT_EQ(w->SendBox()->toPlainText(), "0A");
  EXPECT_TRUE(messages.shown.empty());

  // Back in the ASCII view: a switch made in the hex view leaves the send box empty.
  Trigger(w->ViewItem(0));
  EXPECT_EQ(w->ReceiveBox()->toPlainText(), "Hiz");
  EXPECT_EQ(w->SendBox()->toPlainText(), "");
  EXPECT_EQ(w->StatusPanel(4), "ASCII");
  Picture(area, "usart_terminal_ascii.png");

  // Clearing one side leaves the other.
  Focus(w->SendBox());
  w->SendBox()->setPlainText("keep");
  Focus(w->SendButton());
  // Button 2 clears the receive side, both box and history; button 1 clears the send side, both
  // box and buffer.
  w->ClearButton(2)->click();
  EXPECT_EQ(w->ReceiveBox()->toPlainText(), "");
  EXPECT_EQ(w->ReceivedText(), "");
  EXPECT_EQ(w->SendBox()->toPlainText(), "keep");
  EXPECT_EQ(w->SendBuffer(), "keep");
  w->ClearButton(1)->click();
  EXPECT_EQ(w->SendBox()->toPlainText(), "");
  EXPECT_EQ(w->SendBuffer(), "");
  peer.Write("x");
  ASSERT_TRUE(Await([&] { return w->ReceivedText() == "x"; }));
  EXPECT_EQ(w->ReceiveBox()->toPlainText(), "x");
}

TEST_F(UsartTerminalTest, TheHexViewBreaksLinesBetweenBytes) {
  UsartTerminalWindow* w = OpenOnPair();
  ASSERT_NE(w, nullptr);
  Trigger(w->ConnectItem());
  Peer peer(pair.b);
  ASSERT_TRUE(peer.Opened());
  Trigger(w->ViewItem(1));
  // Eighty bytes make 80 * 3 = 240 characters in the hex view, enough to wrap in this area.
  const std::string bytes(80, 'C');
  peer.Write(bytes);
  ASSERT_TRUE(Await([&] { return w->ReceivedText().size() == bytes.size(); }));
  QApplication::processEvents();
  const QTextBlock block = w->ReceiveBox()->document()->firstBlock();
  // With a single line the loop below would prove nothing about where lines break.
  ASSERT_GT(block.layout()->lineCount(), 1) << "the text wraps";
  for (int i = 0; i < block.layout()->lineCount(); ++i) {
    const QTextLine line = block.layout()->lineAt(i);
    const QString text = block.text().mid(line.textStart(), line.textLength()).trimmed();
    // A break inside a byte would leave a lone "4" at the end of one line and a "3" at the start
    // of the next, and both differ from "43".
    for (const QString& byte : text.split(' ', Qt::SkipEmptyParts)) EXPECT_EQ(byte, "43") << "line " << i;
  }
}

TEST_F(UsartTerminalTest, ALongReceiveKeepsItsNewestText) {
  UsartTerminalWindow* w = OpenOnPair();
  ASSERT_NE(w, nullptr);
  Trigger(w->ConnectItem());
  Peer peer(pair.b);
  ASSERT_TRUE(peer.Opened());
  std::string line = std::string(1000, '.') + "\r\n";
  // Seventy lines of 1002 bytes and the "END" make 70143 bytes, past the limit of 65536, so the
  // oldest text must be dropped. A cut leaves 49152 bytes, still above the lower bound checked
  // below.
  for (int i = 0; i < 70; ++i) peer.Write(line);
  peer.Write("END");
  ASSERT_TRUE(Await([&] { return w->ReceivedText().ends_with("END"); }));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_LE(w->ReceivedText().size(), ReceiveHistory::kDefaultLimit);
  EXPECT_GT(w->ReceivedText().size(), 32767u);
  const QString shown = w->ReceiveBox()->toPlainText();
  EXPECT_TRUE(shown.endsWith("...END"));
  // Equal lengths show that the box was redrawn after the cut; had new text only been appended,
  // the dropped characters would still be in it.
  EXPECT_EQ(shown.size(), static_cast<qsizetype>(RenderText(w->ReceivedText(), TerminalView::Ascii).size()));
}

TEST_F(UsartTerminalTest, SettingsChangeTheTextAndKeepTheConnection) {
  UsartTerminalWindow* w = OpenOnPair();
  ASSERT_NE(w, nullptr);
  // Disconnected: only the text changes.
  Trigger(w->ParityItem(0));
  EXPECT_EQ(w->StatusPanel(3), "9600,E,8,1");
  EXPECT_TRUE(w->ParityItem(0)->isChecked());
  EXPECT_FALSE(w->ParityItem(2)->isChecked());
  // Parity goes back to N first, so the next check sees the speed as the only change.
  Trigger(w->ParityItem(2));
  Trigger(w->SpeedItem(7));
  EXPECT_EQ(w->StatusPanel(3), "19200,N,8,1");
  EXPECT_TRUE(w->SpeedItem(7)->isChecked());
  EXPECT_FALSE(w->SpeedItem(5)->isChecked());
  EXPECT_FALSE(w->Port().PortOpen());

  // Connected: the port closes for the change and opens again.
  Trigger(w->ConnectItem());
  Trigger(w->SpeedItem(9));
  EXPECT_EQ(Status(*w), (std::vector<QString>{"Connected", "COM1", "38400,N,8,1", "ASCII"}));
  EXPECT_TRUE(w->Port().PortOpen());
  EXPECT_TRUE(messages.shown.empty());

  // A setting this system refuses: the mark moves, the port closes, and the
  // status keeps the state from before until the next refresh.
  Trigger(w->DataBitsItem(4));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "Unexpected error - 380\r\n\r\n4 data bits are not supported by the serial ports of this system");
  EXPECT_EQ(messages.shown[0].title, "Veldrano - SetPor");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Exclamation);
  EXPECT_TRUE(w->DataBitsItem(4)->isChecked());
  EXPECT_FALSE(w->DataBitsItem(8)->isChecked());
  EXPECT_FALSE(w->Port().PortOpen());
  // The refused text is not kept: the port still holds the last settings it accepted, although the
  // menu mark has moved to 4 data bits.
  EXPECT_EQ(w->Port().Settings(), "38400,N,8,1");
  EXPECT_EQ(Status(*w), (std::vector<QString>{"Connected", "COM1", "38400,N,8,1", "ASCII"}));
  EXPECT_EQ(w->ConnectItem()->text(), "Dis&connect");
  // Send does nothing on the closed port; the connect item opens it again.
  w->SendButton()->click();
  // The item still reads "Dis&connect", yet it opens the port: the action follows the port's real
  // state and not the label.
  Trigger(w->ConnectItem());
  EXPECT_TRUE(w->Port().PortOpen());
  EXPECT_EQ(w->StatusPanel(1), "Connected");

  Trigger(w->StopBitsItem(1));
  ASSERT_EQ(messages.shown.size(), 2u);
  // The message names the stop bits and not the 4 data bits refused earlier, because the new
  // fragment was merged into the accepted "38400,N,8,1".
  EXPECT_EQ(messages.shown[1].text,
            "Unexpected error - 380\r\n\r\n1.5 stop bits are not supported by the serial ports of this system");
  EXPECT_FALSE(w->Port().PortOpen());
}

TEST_F(UsartTerminalTest, TheProbeDisablesSlotsThatCannotOpen) {
  ASSERT_TRUE(pair.Started());
  UsartTerminalWindow* w = Open({"", "", pair.a.string(), ""});
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->ComItem(1)->isEnabled());
  EXPECT_FALSE(w->ComItem(2)->isEnabled());
  EXPECT_TRUE(w->ComItem(3)->isEnabled());
  EXPECT_FALSE(w->ComItem(4)->isEnabled());
  // COM1 stays the chosen port even though its item is disabled, so Connect below still tries it
  // and reports the empty slot.
  EXPECT_TRUE(w->ComItem(1)->isChecked());
  EXPECT_EQ(Status(*w), (std::vector<QString>{"Disconnected", "COM1", "9600,N,8,1", "ASCII"}));

  Trigger(w->ConnectItem());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Com1 is not available.\r\nNo serial device is assigned to COM1");
  EXPECT_EQ(messages.shown[0].title, "Veldrano");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  EXPECT_EQ(w->StatusPanel(1), "Disconnected");

  // Choosing a port while disconnected opens nothing.
  Trigger(w->ComItem(3));
  EXPECT_FALSE(w->Port().PortOpen());
  EXPECT_TRUE(w->ComItem(3)->isChecked());
  EXPECT_FALSE(w->ComItem(1)->isChecked());
  EXPECT_EQ(Status(*w)[1], "COM3");
  Trigger(w->ConnectItem());
  EXPECT_EQ(Status(*w), (std::vector<QString>{"Connected", "COM3", "9600,N,8,1", "ASCII"}));
  EXPECT_TRUE(w->SendButton()->isEnabled());
  // The current port again, while connected: closed and opened again.
  Trigger(w->ComItem(3));
  EXPECT_TRUE(w->Port().PortOpen());
  EXPECT_TRUE(w->ComItem(3)->isChecked());
  // The count is still the one from the failed COM1 attempt, so choosing and reopening COM3 showed
  // no message.
  EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(UsartTerminalTest, AMissingSlotChosenWhileConnectedKeepsTheOldPort) {
  ASSERT_TRUE(pair.Started());
  const fs::path vanishing = folder / "com3";
  // The third slot is a second link to the same device as the first, so it passes the probe when
  // the window opens.
  fs::create_symlink(fs::read_symlink(pair.a), vanishing);
  UsartTerminalWindow* w = Open({pair.a.string(), "", vanishing.string(), ""});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->ComItem(3)->isEnabled());
  // Removed only after the probe: the item stays enabled, and the failure comes when the port is
  // chosen.
  fs::remove(vanishing);
  Trigger(w->ConnectItem());
  ASSERT_TRUE(w->Port().PortOpen());

  Trigger(w->ComItem(3));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].text.starts_with("Com3 is not available.\r\n")) << messages.shown[0].text;
  // The text after the line break comes from the failed open, so the test asks only that there is
  // some.
  EXPECT_GT(messages.shown[0].text.size(), std::string("Com3 is not available.\r\n").size());
  EXPECT_EQ(messages.shown[0].title, "Veldrano");
  // Only the choice falls back to COM1. The connection itself is not restored, and the user has to
  // connect again.
  EXPECT_FALSE(w->Port().PortOpen());
  EXPECT_EQ(w->Port().CommPort(), 1);
  EXPECT_TRUE(w->ComItem(1)->isChecked());
  EXPECT_FALSE(w->ComItem(3)->isChecked());
  EXPECT_EQ(Status(*w), (std::vector<QString>{"Disconnected", "COM1", "9600,N,8,1", "ASCII"}));
}

TEST_F(UsartTerminalTest, ADeviceThatGoesAwayLeavesTheTerminalDisconnected) {
  UsartTerminalWindow* w = OpenOnPair();
  ASSERT_NE(w, nullptr);
  Trigger(w->ConnectItem());
  ASSERT_TRUE(w->Port().PortOpen());
  pair.Stop();
  // Nothing is clicked here; the window has to notice the loss itself while events run.
  EXPECT_TRUE(Await([&] { return !w->Port().PortOpen(); }));
  EXPECT_EQ(w->StatusPanel(1), "Disconnected");
  EXPECT_FALSE(w->SendButton()->isEnabled());
  EXPECT_EQ(w->ConnectItem()->text(), "&Connect");
}

TEST_F(UsartTerminalTest, WithoutAnyPortOnlyTheTerminalCloses) {
  // One slot names a path that does not exist and the others are empty, so no slot can be opened
  // and no window is returned.
  EXPECT_EQ(Open({"", folder.string() + "/none", "", ""}), nullptr);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "There are no available comm ports on this computer.");
  EXPECT_EQ(messages.shown[0].title, "Commx");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  QApplication::processEvents();
  // A plain processEvents() call outside a running event loop leaves deleteLater requests pending,
  // so they are delivered explicitly before the area is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(area.subWindowList().isEmpty());
  EXPECT_TRUE(area.isVisible());
}

TEST_F(UsartTerminalTest, ClosingTheWindowClosesThePortAndReopeningStartsAfresh) {
  UsartTerminalWindow* w = OpenOnPair();
  ASSERT_NE(w, nullptr);
  Trigger(w->ConnectItem());
  // Parity, view and send text are all moved off their defaults, so state surviving the close
  // would show in the reopened window.
  Trigger(w->ParityItem(3));
  Trigger(w->ViewItem(1));
  w->SendBox()->setPlainText("41");
  // QPointer becomes null when the widget is destroyed, which tells a deleted window from one that
  // is merely hidden.
  QPointer<QWidget> host = w->parentWidget();
  host->close();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(host.isNull());
  {
    // The device is free again.
    Peer other(pair.a);
    EXPECT_TRUE(other.Opened());
  }
  // `other` went out of scope with the block above and closed the device. QSerialPort opens with
  // exclusive access, so the window could not connect while it was held.
  w = OpenOnPair();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Status(*w), (std::vector<QString>{"Disconnected", "COM1", "9600,N,8,1", "ASCII"}));
  EXPECT_TRUE(w->ParityItem(2)->isChecked());
  EXPECT_FALSE(w->ParityItem(3)->isChecked());
  EXPECT_TRUE(w->ViewItem(0)->isChecked());
  EXPECT_EQ(w->SendBox()->toPlainText(), "");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UsartTerminalTest, TheLayoutFollowsTheWindowsSize) {
  UsartTerminalWindow* w = OpenOnPair();
  ASSERT_NE(w, nullptr);
  QWidget* host = w->parentWidget();
  host->resize(700, 300);
  QApplication::processEvents();
  // The terminal fills the window inside its sizing border.
  const int border = (host->width() - w->width()) / 2;
  // The border is half the difference in width and is taken off both sides: a border of 4 would
  // give 692 by 292.
  EXPECT_EQ(w->size(), QSize(700 - 2 * border, 300 - 2 * border));
  // Both Clear buttons share a left edge; the boxes keep clear of the buttons.
  EXPECT_EQ(w->ClearButton(1)->x(), w->ClearButton(2)->x());
  EXPECT_LT(w->SendBox()->geometry().right(), w->SendButton()->x());
  EXPECT_LT(w->ReceiveBox()->geometry().right(), w->ClearButton(2)->x());
  EXPECT_GT(w->ReceiveBox()->y(), w->SendBox()->geometry().bottom());
  EXPECT_LE(w->ClearButton(1)->geometry().right(), w->width());
  EXPECT_EQ(w->Frame()->width(), w->width());
  // Too small for the boxes: what cannot be placed stays, the rest goes on.
  host->resize(60, 60);
  QApplication::processEvents();
  EXPECT_EQ(w->Frame()->width(), w->width());
}

}  // namespace
}  // namespace veldrano::tools
