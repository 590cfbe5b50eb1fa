/*
 * Runs a serial terminal window: the constructor builds menus, text boxes, buttons and status
 * panels around a SerialPort, and Load then tests the slots and fills the panels. Menu choices
 * change the port or the view and refresh the panels through UpdateStatus when they succeed.
 * Arriving bytes pass from the port through Receive into history_ and on to the receive box, while
 * typed text passes through sendBuffer_, or straight from the box in Hex view, to the port. The
 * boxes are only renderings of stored bytes, so a view change redraws them from history_ and
 * sendBuffer_. ShowUsartTerminal keeps one loaded window per MDI area and must place it in its
 * host before calling Load.
 */
#include "veldrano/ui/tools/usart_terminal/usart_window.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/editors/windows_1252.h"
#include "veldrano/ui/tools/loaded_tool_window.h"
#include "veldrano/ui/tools/usart_terminal/serial_port.h"

namespace veldrano::tools {

using controls::PixelsToTwips;
using controls::TwipsToPixels;

namespace {

// Sizes are in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so the design width of 7035
// is 469 pixels and a button is 73 by 25.
constexpr int kDesignWidth = 7035;
constexpr int kDesignHeight = 2850;
constexpr int kStripHeight = 255;
constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;
constexpr unsigned kBackColor = 0xE0E0E0;

// Port data and buffers stay as bytes; they become Unicode only here, on the way into a box.
QString ToBox(const std::string& bytes) { return editors::DecodeWindows1252(bytes); }
// The box's text as bytes; a line break is the CR LF a text box holds.
std::string FromBox(const QPlainTextEdit* box) { return editors::EditorTextToFileBytes(box->toPlainText()); }

void SetCaret(QPlainTextEdit* box) { box->moveCursor(QTextCursor::End); }

}  // namespace

// Opens no port and leaves the status panels blank, since Load does both once a host exists. The
// messages reference is kept, so that object must outlive the window.
UsartTerminalWindow::UsartTerminalWindow(const ComSlots& comSlots, MessageBox& messages, QWidget* parent)
    : QWidget(parent), messages_(messages), port_(new SerialPort(comSlots, this)) {
  // Without this a child widget does not paint its own Window colour, and the palette set below
  // would not show.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(kBackColor));
  setPalette(pal);

  frame_ = new editors::ToolWindowFrame(editors::FrameVariant::Top, this, this);
  frame_->SetCaption("USART Terminal");

  menuBar_ = new QMenuBar(this);
  // Keeps the menu bar inside the window even on platforms such as macOS, which would otherwise
  // move it to the top of the screen.
  menuBar_->setNativeMenuBar(false);
  QMenu* settings = menuBar_->addMenu("&Settings");  // mnuSettings
  QMenu* portMenu = settings->addMenu("&Port");      // mnuPort
  for (int n = 1; n <= kComSlotCount; ++n) {
    QAction* item = portMenu->addAction(QString("Com &%1").arg(n));
    item->setCheckable(true);
    // Com 1 starts checked because ProbeComPorts finishes with slot 1 selected.
    item->setChecked(n == 1);
    connect(item, &QAction::triggered, this, [this, n] { ChoosePort(n); });
    comItems_[static_cast<std::size_t>(n - 1)] = item;
  }
  speedItems_ = AddSettingsMenu(settings->addMenu("&Speed"), kSpeedItems);           // mnuSpeed
  dataBitsItems_ = AddSettingsMenu(settings->addMenu("&Data Bits"), kDataBitsItems);  // mnuDataB
  parityItems_ = AddSettingsMenu(settings->addMenu("&Parity"), kParityItems);        // mnuParity
  stopItems_ = AddSettingsMenu(settings->addMenu("&Stop Bits"), kStopBitsItems);     // mnuStop
  QMenu* view = menuBar_->addMenu("&View");  // mnuView
  const char* viewCaptions[2] = {"&Ascii", "&Hex"};
  for (int i = 0; i < 2; ++i) {
    QAction* item = view->addAction(viewCaptions[i]);
    item->setCheckable(true);
    item->setChecked(i == 0);
    connect(item, &QAction::triggered, this, [this, i] { ChooseView(i); });
    viewItems_[static_cast<std::size_t>(i)] = item;
  }
  connectItem_ = menuBar_->addAction("&Connect");
  connect(connectItem_, &QAction::triggered, this, &UsartTerminalWindow::Connect);

  const QFont boxFont = controls::MakeFont("Courier New", 8.25);
  sendBox_ = new QPlainTextEdit(this);
  receiveBox_ = new QPlainTextEdit(this);
  for (QPlainTextEdit* box : {sendBox_, receiveBox_}) {
    box->setFont(boxFont);
    box->setWordWrapMode(QTextOption::WrapAnywhere);
  }
  receiveBox_->setReadOnly(true);
  // Routes the send box's focus changes to eventFilter, which fills sendBuffer_ when the user
  // leaves the box.
  sendBox_->installEventFilter(this);
  sendButton_ = new QPushButton("Send", this);
  clearSend_ = new QPushButton("Clear", this);
  clearReceive_ = new QPushButton("Clear", this);
  for (QPushButton* button : {sendButton_, clearSend_, clearReceive_}) {
    button->resize(TwipsToPixels(kButtonWidth), TwipsToPixels(kButtonHeight));
  }
  connect(sendButton_, &QPushButton::clicked, this, &UsartTerminalWindow::Send);
  connect(clearSend_, &QPushButton::clicked, this, [this] { Clear(1); });
  connect(clearReceive_, &QPushButton::clicked, this, [this] { Clear(2); });

  statusBar_ = new QStatusBar(this);
  const int panelWidths[4] = {1500, 900, 1500, 900};
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    panels_[i] = new QLabel(statusBar_);
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[i]->setMinimumWidth(TwipsToPixels(panelWidths[i]));
    // Only the third panel, the settings text, has a stretch factor, so it takes the spare width.
    statusBar_->addWidget(panels_[i], i == 2 ? 1 : 0);
  }

  connect(port_, &SerialPort::Received, this, &UsartTerminalWindow::Receive);
  connect(port_, &SerialPort::Lost, this, [this] { UpdateStatus(); });

  // The menu bar lies inside the widget's own area, so its height is added to the design height.
  resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight) + menuBar_->sizeHint().height());
}

UsartTerminalWindow::~UsartTerminalWindow() {
  // Child widgets are destroyed by the base class, after members such as history_ and sendBuffer_
  // are gone. Cutting the filter and the port's signals first keeps Receive and the other handlers
  // from running on a half-destroyed window.
  sendBox_->removeEventFilter(this);
  disconnect(port_, nullptr, this, nullptr);
}

template <std::size_t N>
std::array<QAction*, N> UsartTerminalWindow::AddSettingsMenu(QMenu* menu, const std::array<SettingsItem, N>& items) {
  std::array<QAction*, N> actions{};
  for (std::size_t i = 0; i < N; ++i) {
    actions[i] = menu->addAction(items[i].caption);
    actions[i]->setCheckable(true);
    actions[i]->setChecked(items[i].checked);
  }
  // A second loop is needed because each lambda copies the whole actions array, which must be
  // complete by then. The items table is captured by reference, so it must outlive the menu; a
  // temporary table would leave the lambdas dangling.
  for (std::size_t i = 0; i < N; ++i) {
    connect(actions[i], &QAction::triggered, this, [this, actions, &items, i] { ChooseSetting(actions, items, i); });
  }
  return actions;
}

bool UsartTerminalWindow::Load() {
  view_ = TerminalView::Ascii;
  Clear(1);
  Clear(2);
  if (!ProbeComPorts()) {
    // Only the terminal closes; the program goes on.
    messages_.Show("There are no available comm ports on this computer.", "Commx", MessageIcon::None,
                   MessageButtons::Ok);
    // Set before the close request, so the window already counts as unloaded while its host
    // handles the close.
    unloaded_ = true;
    if (QWidget* host = parentWidget()) {
      host->close();
    } else {
      close();
    }
    return false;
  }
  UpdateStatus();
  return true;
}

bool UsartTerminalWindow::ProbeComPorts() {
  bool found = false;
  // Counts down so that the last slot selected is Com 1, matching the mark set in the constructor.
  // A slot that opens is closed again at once; one that fails has its menu item disabled. One
  // success is enough for a true result.
  for (int n = kComSlotCount; n >= 1; --n) {
    port_->SetCommPort(n);
    if (port_->SetPortOpen(true)) {
      comItems_[static_cast<std::size_t>(n - 1)]->setEnabled(false);
    } else {
      found = true;
      port_->SetPortOpen(false);
    }
  }
  return found;
}

// Panels are numbered from 1, so StatusPanel(1) reads panels_[0], the connection state.
QString UsartTerminalWindow::StatusPanel(int panel) const { return panels_[static_cast<std::size_t>(panel - 1)]->text(); }

void UsartTerminalWindow::UpdateStatus() {
  // The state is read from the port each time, not remembered here, so this can be called after
  // any change, including a Lost signal.
  const bool open = port_->PortOpen();
  panels_[0]->setText(open ? "Connected" : "Disconnected");
  connectItem_->setText(open ? "Dis&connect" : "&Connect");
  sendButton_->setEnabled(open);
  panels_[1]->setText(QString("COM%1").arg(port_->CommPort()));
  panels_[2]->setText(QString::fromStdString(port_->Settings()));
  panels_[3]->setText(view_ == TerminalView::Ascii ? "ASCII" : "HEX");
}

void UsartTerminalWindow::ShowTrap(const SerialFailure& failure, const char* operation) {
  // The operation becomes part of the title: a failure in Send is headed "Veldrano - Sen".
  messages_.Show("Unexpected error - " + std::to_string(failure.number) + "\r\n\r\n" + failure.description,
                 std::string("Veldrano - ") + operation, MessageIcon::Exclamation, MessageButtons::Ok);
}

void UsartTerminalWindow::ShowNotAvailable(int number, const SerialFailure& failure) {
  messages_.Show("Com" + std::to_string(number) + " is not available.\r\n" + failure.description, "Veldrano",
                 MessageIcon::None, MessageButtons::Ok);
}

void UsartTerminalWindow::ChoosePort(int number) {
  const int old = port_->CommPort();
  const auto check = [this, number] {
    for (int n = 1; n <= kComSlotCount; ++n) ComItem(n)->setChecked(n == number);
  };
  if (port_->PortOpen()) {
    // All three steps run even if one fails, and the first failure is the one reported. A set
    // SerialResult means failure, so an empty one is success.
    SerialResult failure = port_->SetPortOpen(false);
    if (SerialResult next = port_->SetCommPort(number); !failure) failure = next;
    if (SerialResult next = port_->SetPortOpen(true); !failure) failure = next;
    if (failure) {
      ShowNotAvailable(number, *failure);
      port_->SetCommPort(old);
      // The item checked or unchecked itself when triggered: the old marks stay.
      ComItem(number)->setChecked(!ComItem(number)->isChecked());
    } else {
      check();
    }
  } else {
    port_->SetCommPort(number);
    check();
  }
  UpdateStatus();
}

void UsartTerminalWindow::Connect() {
  if (port_->PortOpen()) {
    port_->SetPortOpen(false);
  } else if (SerialResult failure = port_->SetPortOpen(true)) {
    ShowNotAvailable(port_->CommPort(), *failure);
  }
  UpdateStatus();
}

template <std::size_t N>
void UsartTerminalWindow::ChooseSetting(const std::array<QAction*, N>& actions,
                                        const std::array<SettingsItem, N>& items, std::size_t chosen) {
  // Triggering a checkable action has already flipped its own mark. Setting all the marks again
  // keeps exactly one checked, even when the user picks the item already in force. setChecked does
  // not emit triggered, so this does not call itself again.
  for (std::size_t i = 0; i < N; ++i) actions[i]->setChecked(i == chosen);
  SetPort(items[chosen].fragment);
}

// Closes an open port around the change and reopens it afterwards; a closed port stays closed. The
// fragment is merged into the current settings, so a menu supplies only its own part.
void UsartTerminalWindow::SetPort(const std::string& fragment) {
  const bool wasOpen = port_->PortOpen();
  if (wasOpen) port_->SetPortOpen(false);
  if (SerialResult failure = port_->SetSettings(MergeSettings(port_->Settings(), fragment))) {
    ShowTrap(*failure, "SetPor");
    return;
  }
  if (wasOpen) {
    if (SerialResult failure = port_->SetPortOpen(true)) {
      ShowTrap(*failure, "SetPor");
      return;
    }
  }
  UpdateStatus();
}

void UsartTerminalWindow::ChooseView(int index) {
  // Must come before view_ changes, because it uses the old view to decide whether the box holds
  // text to convert.
  PrepareSendBuffer();
  for (int i = 0; i < 2; ++i) viewItems_[static_cast<std::size_t>(i)]->setChecked(i == index);
  view_ = index == 0 ? TerminalView::Ascii : TerminalView::Hex;
  // Hex bytes stand apart, so a line breaks between two bytes, never inside one.
  for (QPlainTextEdit* box : {sendBox_, receiveBox_})
    box->setWordWrapMode(view_ == TerminalView::Hex ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WrapAnywhere);
  receiveBox_->setPlainText(ToBox(RenderText(history_.Text(), view_)));
  sendBox_->setPlainText(ToBox(RenderText(sendBuffer_, view_)));
  // setPlainText puts the cursor back at the start, so both carets are moved to the end again.
  SetCaret(receiveBox_);
  SetCaret(sendBox_);
  UpdateStatus();
}

void UsartTerminalWindow::PrepareSendBuffer() {
  sendBuffer_.clear();
  // In Hex view the buffer stays empty, as Send parses the box itself.
  if (view_ == TerminalView::Hex) return;
  // The tools:: prefix is required: the member of the same name hides the free function that does
  // the conversion.
  sendBuffer_ = tools::PrepareSendBuffer(FromBox(sendBox_));
  sendBox_->setPlainText(ToBox(RenderText(sendBuffer_, TerminalView::Ascii)));
}

// In Ascii view this sends sendBuffer_, not the box's present text, so typing counts only once a
// focus change or ChooseView has refilled the buffer. In Hex view the box is parsed on each call,
// and rewritten only if parsing changed its text, which otherwise spares the caret and undo
// history.
void UsartTerminalWindow::Send() {
  if (!port_->PortOpen()) return;
  std::string bytes = sendBuffer_;
  if (view_ == TerminalView::Hex) {
    const std::string text = FromBox(sendBox_);
    HexSend send = PrepareHexSend(text, messages_);
    if (send.boxText != text) sendBox_->setPlainText(ToBox(send.boxText));
    bytes = std::move(send.bytes);
  }
  if (SerialResult failure = port_->Output(bytes)) ShowTrap(*failure, "Sen");
}

// Index 1 is the send side and 2 the receive side; other values do nothing. The stored bytes go
// along with the box, or the next ChooseView would bring the text back.
void UsartTerminalWindow::Clear(int index) {
  if (index == 1) {
    sendBox_->clear();
    sendBuffer_.clear();
  } else if (index == 2) {
    receiveBox_->clear();
    history_.Clear();
  }
}

void UsartTerminalWindow::Receive() {
  const std::string input = port_->Input();
  // A true result from Append calls for redrawing the box from the whole history; otherwise only
  // the new bytes are rendered and added.
  if (history_.Append(input)) {
    receiveBox_->setPlainText(ToBox(RenderText(history_.Text(), view_)));
  } else {
    ShowAtEnd(receiveBox_, RenderText(input, view_));
  }
  SetCaret(receiveBox_);
}

void UsartTerminalWindow::ShowAtEnd(QPlainTextEdit* box, const std::string& bytes) {
  if (bytes.empty()) return;
  // insertPlainText writes at the cursor and replaces a selection, and the user may have clicked
  // or selected in the box. Moving to the end first drops the selection and keeps the data in
  // order.
  SetCaret(box);
  box->insertPlainText(ToBox(bytes));
}

void UsartTerminalWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int inner = width();
  const int strip = TwipsToPixels(kStripHeight);
  frame_->setGeometry(0, 0, inner, strip);
  frame_->LayoutTopStrip();
  const int menu = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, strip, inner, menu);
  const int status = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, height() - status, inner, status);
  // Places in twips from here, below the caption strip and the menu bar.
  const double w = PixelsToTwips(inner);
  const double top = PixelsToTwips(strip + menu) + 50;
  const auto place = [](QWidget* widget, double left, double y, double width, double height) {
    if (width < 0 || height < 0) return;  // a window too small keeps this control where it was
    widget->setGeometry(TwipsToPixels(left), TwipsToPixels(y), TwipsToPixels(width), TwipsToPixels(height));
  };
  const double sendWidth = PixelsToTwips(sendButton_->width());
  const double clearWidth = PixelsToTwips(clearSend_->width());
  const double buttonHeight = PixelsToTwips(clearSend_->height());
  // At the design width, before pixel rounding, the send box is 7035 - 1095 - 1095 - 300 = 4545
  // wide. Send then starts at 4545 + 150 = 4695 and Clear at 4695 + 1095 + 100 = 5890, ending at
  // 6985 with a margin of 50. Each control is placed from the geometry of the one before, so the
  // order of these calls matters.
  place(sendBox_, 50, top, w - sendWidth - clearWidth - 300, buttonHeight);
  const double responseTop = PixelsToTwips(sendBox_->y() + sendBox_->height()) + 50;
  // The width is 7035 - 1095 - 200 = 5740 in the same example, which puts the lower Clear button
  // at 5890, directly under the upper one.
  place(receiveBox_, 50, responseTop, w - clearWidth - 200, PixelsToTwips(height() - status) - responseTop);
  place(sendButton_, PixelsToTwips(sendBox_->width()) + 150, top, sendWidth, buttonHeight);
  place(clearSend_, PixelsToTwips(sendButton_->x() + sendButton_->width()) + 100, top, sendWidth, buttonHeight);
  place(clearReceive_, PixelsToTwips(receiveBox_->width()) + 150, PixelsToTwips(receiveBox_->y()), clearWidth,
        buttonHeight);
}

void UsartTerminalWindow::closeEvent(QCloseEvent* event) {
  unloaded_ = true;
  // Frees the port on closing, without waiting for the window object to be destroyed.
  if (port_->PortOpen()) port_->SetPortOpen(false);
  QWidget::closeEvent(event);
}

bool UsartTerminalWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sendBox_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // A context menu or another program takes the focus without leaving the box.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      if (event->type() == QEvent::FocusIn) {
        // Entering the box selects everything, so typing replaces the old text. Doing this for a
        // popup would lose the selection that the context menu is meant to act on.
        sendBox_->selectAll();
      } else {
        PrepareSendBuffer();
      }
    }
  }
  // The event is passed on, so the box still does its own focus handling.
  return QWidget::eventFilter(watched, event);
}

UsartTerminalWindow* ShowUsartTerminal(QMdiArea& area, MessageBox& messages, const ComSlots& comSlots) {
  UsartTerminalWindow* window = LoadedToolWindow<UsartTerminalWindow>(area);
  // An already loaded window is reused with the slots it has, and comSlots is then ignored.
  if (!window) {
    window = new UsartTerminalWindow(comSlots, messages);
    controls::AddChildWindow(area, window, {60, 60}, controls::ChildFrame::Sizable);
    // Load comes after AddChildWindow because on failure it closes the parent host. The window is
    // not touched again after a false result.
    if (!window->Load()) return nullptr;
  }
  auto* host = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  controls::BringToFront(*host);
  return window;
}

UsartTerminalWindow* ShowUsartTerminal(QMdiArea& area, MessageBox& messages, const std::string& appTitle) {
  // Passing the open window's own slots avoids calling MachineComSlots when no new terminal is
  // needed.
  if (UsartTerminalWindow* open = LoadedToolWindow<UsartTerminalWindow>(area)) return ShowUsartTerminal(area, messages, open->Port().Slots());
  return ShowUsartTerminal(area, messages, MachineComSlots(appTitle));
}

}  // namespace veldrano::tools
