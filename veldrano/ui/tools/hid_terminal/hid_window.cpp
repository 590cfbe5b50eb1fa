/*
 * Builds the terminal window, lists the HID layer's devices and moves bytes between the current
 * one, the 64 boxes and the log. deviceHandle_ names the current device; MakeCurrent changes it
 * and ShowDeviceInfo derives lengths, buffers and enabled boxes from it, so sending and reading
 * rely on both having run. Notifications come from the HidHost that Load connects the window to,
 * until a disconnect or close. Creation goes in steps: constructor, optional height fit, placing
 * in the area, then Load, which needs the host window.
 */
#include "veldrano/ui/tools/hid_terminal/hid_window.h"

#include <QCloseEvent>

#include <algorithm>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/editors/windows_1252.h"
#include "veldrano/ui/tools/loaded_tool_window.h"

namespace veldrano::tools {

using controls::MakeFont;
using controls::TwipsRect;
using controls::TwipsToPixels;
using editors::DecodeWindows1252;
using editors::EncodeWindows1252;

namespace {

constexpr long kFixedWidth = 6105;
constexpr long kFixedHeight = 7395;
constexpr int kStripHeight = 255;
constexpr int kLogTop = 5880;
constexpr int kLogHeight = 1335;
constexpr int kLeastLogHeight = 615;  // three lines and the scroll bar
constexpr int kValuesTop = 1680;
// Less than the 255 of a label's height, so rows overlap by 15: eight of them end at 1680 + 7 *
// 240 + 255 = 3615, the lower edge of the rectangle around them (1680 + 1935).
constexpr int kRowPitch = 240;
constexpr int kBoxesPerRow = 16;

struct ButtonPlace {
  const char* caption;
  int left, top, width;
};
// By button index.
constexpr std::array<ButtonPlace, 4> kButtons = {{{"Disconnect", 1560, 360, 1335},
                                                  {"Connect", 120, 360, 1335},
                                                  {"Send", 120, 3720, 1335},
                                                  {"Clear", 4680, 360, 1215}}};
constexpr std::array<const char*, kHidValueCount> kValueNames = {
    "Vendor Name",         "Product Name",         "Serial Number",  "Version",
    "Input Report Length", "Output Report Length", "VendorID (hex)", "ProductID (hex)"};
struct OptionPlace {
  const char* caption;
  int left, width;
};
constexpr std::array<OptionPlace, 3> kOptions = {{{"(hex)", 120, 855}, {"(asci)", 1080, 975}, {"(dec)", 2160, 855}}};

constexpr const char* kSendDone = "Last send has been successful";
constexpr const char* kSendFailed = "Last send has NOT been successful";

void SetBackground(QWidget* widget, QColor color) {
  widget->setAutoFillBackground(true);
  QPalette pal = widget->palette();
  pal.setColor(QPalette::Window, color);
  pal.setColor(QPalette::Base, color);
  widget->setPalette(pal);
}

}  // namespace

HidTerminalWindow::HidTerminalWindow(std::unique_ptr<HidBackend> backend, ProjectModel& model, MessageBox& messages,
                                     QWidget* parent)
    : QWidget(parent),
      model_(model),
      messages_(messages),
      host_(new HidHost(std::move(backend), this)),
      heightTwips_(kFixedHeight) {
  resize(TwipsToPixels(kFixedWidth), TwipsToPixels(kFixedHeight));
  frame_ = new editors::ToolWindowFrame(editors::FrameVariant::Top, this, this);
  frame_->SetCaption("Veldrano HID Terminal");
  frame_->setGeometry(0, 0, width(), TwipsToPixels(kStripHeight));

  const QFont sans = MakeFont("MS Sans Serif", 8.25);
  const QFont mono = MakeFont("Courier New", 8.25);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const ButtonPlace& place = kButtons[i];
    buttons_[i] = new QPushButton(place.caption, this);
    buttons_[i]->setGeometry(TwipsRect(place.left, place.top, place.width, 375));
    // The index is the enum value, so kButtons must keep the order of HidButton.
    const auto button = static_cast<HidButton>(i);
    connect(buttons_[i], &QPushButton::clicked, this, [this, button] { ButtonClick(button); });
  }
  Button(HidButton::Connect)->setEnabled(false);
  Button(HidButton::Send)->setEnabled(false);

  list_ = new QListWidget(this);
  list_->setGeometry(TwipsRect(120, 840, 5775, 735));
  list_->setFont(sans);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ListBoxClick(list_->row(item)); });

  auto* shape = new QFrame(this);  // the rectangle around the values
  shape->setGeometry(TwipsRect(2040, kValuesTop, 3855, 1935));
  shape->setStyleSheet("QFrame { border: 1px solid #0000C0; }");
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const int top = kValuesTop + kRowPitch * static_cast<int>(i);
    names_[i] = new QLabel(kValueNames[i], this);
    names_[i]->setGeometry(TwipsRect(120, top, 1815, 255));
    names_[i]->setFont(MakeFont("MS Sans Serif", 8.25, false, false, true));
    QPalette pal = names_[i]->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    names_[i]->setPalette(pal);
    values_[i] = new QLabel(this);
    values_[i]->setGeometry(TwipsRect(2040, top, 3855, 255));
    values_[i]->setFont(mono);
    SetBackground(values_[i], QColor(0xE0, 0xE0, 0xE0));
  }
  // The rectangle is drawn over the value labels it frames.
  shape->setAttribute(Qt::WA_TransparentForMouseEvents);
  shape->raise();

  sendResult_ = new QLabel("Last send", this);
  sendResult_->setGeometry(TwipsRect(1560, 3840, 4335, 255));
  auto* heading = new QLabel("(Hex)", this);  // over the data boxes
  heading->setGeometry(TwipsRect(120, 4200, 1335, 255));

  for (int k = 0; k < kByteBoxCount; ++k) {
    const int row = k / kBoxesPerRow;
    const int column = k % kBoxesPerRow;
    auto* box = new QLineEdit("00", this);
    // Box 17 is row 1, column 1, at left 480 and top 4680; boxes are 15 wider than their pitch, so
    // neighbours overlap.
    box->setGeometry(TwipsRect(120 + 360 * column, 4440 + 240 * row, 375, 285));
    box->setAlignment(Qt::AlignCenter);
    box->setFrame(false);
    box->setFont(sans);
    // Two hexadecimal digits at most, so a value never exceeds FF and fits the one byte
    // ByteBoxValue returns.
    box->setMaxLength(2);
    box->setEnabled(false);
    box->setTextMargins(0, 0, 0, 0);
    box->setStyleSheet("QLineEdit { background: white; border: 1px solid #808080; padding: 0px; }"
                       "QLineEdit:disabled { background: #F0F0F0; }");
    box->installEventFilter(this);
    boxes_[static_cast<std::size_t>(k)] = box;
  }

  for (std::size_t i = 0; i < views_.size(); ++i) {
    views_[i] = new QRadioButton(kOptions[i].caption, this);
    views_[i]->setGeometry(TwipsRect(kOptions[i].left, 5520, kOptions[i].width, 255));
  }
  views_[0]->setChecked(true);

  log_ = new QPlainTextEdit(this);
  log_->setGeometry(TwipsRect(120, kLogTop, 5775, kLogHeight));
  log_->setFont(mono);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

HidTerminalWindow::~HidTerminalWindow() {
  // The boxes are children that QWidget's destructor deletes later, when this class's part is
  // gone; the filter comes off while the object is still whole.
  for (QLineEdit* box : boxes_) box->removeEventFilter(this);
}

void HidTerminalWindow::Load() {
  // Connecting renews the device list without notifications, so OnChanged does not run for it and
  // the list is filled by hand below.
  host_->ConnectToHID(*this);
  frame_->FixHostSize(kFixedWidth, heightTwips_);
  DisplayDevices();
  model_.ToolOpenFlags[kHidTerminalWindow] = true;
}

void HidTerminalWindow::FitHeight(int available) {
  // 6675 twips: the full height with the log cut from 1335 to 615. For 6900 available, the log
  // gets 1335 - (7395 - 6900) = 840.
  const long least = kFixedHeight - kLogHeight + kLeastLogHeight;
  const auto fits = static_cast<long>(controls::PixelsToTwips(available));
  heightTwips_ = std::clamp(fits, least, kFixedHeight);
  log_->setGeometry(TwipsRect(120, kLogTop, 5775, kLogHeight - (kFixedHeight - heightTwips_)));
  resize(TwipsToPixels(kFixedWidth), TwipsToPixels(heightTwips_));
  frame_->FixHostSize(kFixedWidth, heightTwips_);
}

void HidTerminalWindow::DisplayDevices() {
  list_->clear();
  const std::int32_t count = host_->GetItemCount();
  listsDevices_ = count > 0;
  if (!listsDevices_) list_->addItem(kNoHidDevices);
  // Row i holds item i; ListBoxClick relies on this when it turns a row back into a handle.
  for (std::int32_t i = 0; i < count; ++i) {
    const HidHandle handle = host_->GetItem(i);
    list_->addItem(DecodeWindows1252(DeviceEntry(host_->GetVendorName(handle), host_->GetProductName(handle))));
  }
}

void HidTerminalWindow::ListBoxClick(int row) {
  // The placeholder names no device.
  if (!listsDevices_ || row < 0) return;
  MakeCurrent(host_->GetItem(row));
}

void HidTerminalWindow::MakeCurrent(HidHandle handle) {
  // The old device is switched off first, which closes it and drops its unread reports, also when
  // the same device is chosen again. Handle 0 names no device, so both calls do nothing for it.
  host_->SetReadNotify(deviceHandle_, false);
  deviceHandle_ = handle;
  host_->SetReadNotify(deviceHandle_, true);
  ShowDeviceInfo();
}

// Handle 0 makes the getters give 0 and empty texts, so with no device the boxes and Send are
// disabled here as well. An output report length of 9 gives outputLength_ 8, boxes 0 to 7 enabled
// and 9 bytes in bufferOut_.
void HidTerminalWindow::ShowDeviceInfo() {
  vendorId_ = host_->GetVendorID(deviceHandle_);
  productId_ = host_->GetProductID(deviceHandle_);
  inputLength_ = DataLength(host_->GetInputReportLength(deviceHandle_));
  outputLength_ = DataLength(host_->GetOutputReportLength(deviceHandle_));
  if (deviceHandle_ == 0) {
    // No device left: as before the first choice.
    for (QLabel* value : values_) value->clear();
  } else {
    const std::array<std::string, kHidValueCount> texts = {
        tools::ValueLabel(host_->GetVendorName(deviceHandle_)),
        tools::ValueLabel(host_->GetProductName(deviceHandle_)),
        tools::ValueLabel(host_->GetSerialNumber(deviceHandle_)),
        " " + std::to_string(host_->GetVersion(deviceHandle_)),
        " " + std::to_string(inputLength_),
        " " + std::to_string(outputLength_),
        " " + HexNumber(vendorId_),
        " " + HexNumber(productId_)};
    for (std::size_t i = 0; i < values_.size(); ++i) values_[i]->setText(DecodeWindows1252(texts[i]));
  }
  for (int k = 0; k < kByteBoxCount; ++k) boxes_[static_cast<std::size_t>(k)]->setEnabled(k < outputLength_);
  // One more than the data length, for the report identifier in byte 0; a length of 0 still leaves
  // room for that byte.
  bufferIn_.assign(static_cast<std::size_t>(std::max(inputLength_, 0) + 1), 0);
  bufferOut_.assign(static_cast<std::size_t>(std::max(outputLength_, 0) + 1), 0);
  Button(HidButton::Send)->setEnabled(outputLength_ >= 1);
}

HidLogView HidTerminalWindow::View() const {
  if (views_[static_cast<std::size_t>(HidLogView::Ascii)]->isChecked()) return HidLogView::Ascii;
  if (views_[static_cast<std::size_t>(HidLogView::Dec)]->isChecked()) return HidLogView::Dec;
  return HidLogView::Hex;
}

bool HidTerminalWindow::AppendToLog(const std::string& line) {
  const QString text = DecodeWindows1252(line) + "\n";
  // characterCount includes the document's closing paragraph mark, so an empty log counts 1 and
  // gives 0.
  const auto current = static_cast<std::size_t>(log_->document()->characterCount() - 1);
  if (!LogTakes(current, static_cast<std::size_t>(text.size()))) {
    log_->setPlainText("Overflow");
    return false;
  }
  // Text goes in at the cursor, which the user may have moved by clicking into the log.
  log_->moveCursor(QTextCursor::End);
  log_->insertPlainText(text);
  return true;
}

// Nothing to do: a Changed notification follows each arrival and rebuilds the list.
void HidTerminalWindow::OnPlugged(HidHandle) {}

// The host dropped the device from its list before this runs, so the last item is another device.
// The Changed notification that follows redraws the list.
void HidTerminalWindow::OnUnplugged(HidHandle handle) {
  if (handle != deviceHandle_) return;
  // The last device listed now becomes current (none when the list is empty).
  MakeCurrent(host_->GetItem(host_->GetItemCount() - 1));
}

void HidTerminalWindow::OnChanged() { DisplayDevices(); }

void HidTerminalWindow::OnRead(HidHandle handle) {
  // Takes one report per notification; false when the report was dropped from a full queue or the
  // device was switched off meanwhile.
  if (!host_->Read(handle, bufferIn_)) return;
  AppendToLog(LogLine("RD", bufferIn_, host_->GetInputReportLength(deviceHandle_) - 1, View()));
}

void HidTerminalWindow::WriteSomeData() {
  if (outputLength_ < 1) return;
  // Byte 0 is the report identifier, so box i - 1 fills byte i.
  bufferOut_[0] = 0;
  for (std::int32_t i = 1; i <= outputLength_; ++i) {
    // Data bytes past the 64 boxes are sent as 0 and logged in full.
    bufferOut_[static_cast<std::size_t>(i)] =
        i <= kByteBoxCount ? ByteBoxValue(EncodeWindows1252(ByteBox(i - 1)->text()), messages_) : 0;
  }
  // Logged before it is sent: when the line overflows the log, the call ends with nothing sent and
  // the result label unchanged.
  if (!AppendToLog(LogLine("WR", bufferOut_, outputLength_, HidLogView::Hex))) return;
  const bool sent = host_->WriteEx(vendorId_, productId_, bufferOut_);
  sendResult_->setText(sent ? kSendDone : kSendFailed);
}

void HidTerminalWindow::ButtonClick(HidButton button) {
  switch (button) {
    case HidButton::Disconnect:
      host_->DisconnectFromHID();
      DisplayDevices();
      Button(HidButton::Connect)->setEnabled(true);
      break;
    case HidButton::Connect:
      host_->ConnectToHID(*this);
      DisplayDevices();
      Button(HidButton::Connect)->setEnabled(false);
      break;
    case HidButton::Send:
      WriteSomeData();
      break;
    case HidButton::Clear:
      log_->clear();
      break;
  }
}

void HidTerminalWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  frame_->FixHostSize(kFixedWidth, heightTwips_);
  frame_->setGeometry(0, 0, width(), TwipsToPixels(kStripHeight));
  frame_->LayoutTopStrip();
}

void HidTerminalWindow::closeEvent(QCloseEvent* event) {
  unloaded_ = true;
  model_.ToolOpenFlags[kHidTerminalWindow] = false;
  // From here no handler runs on the window while it waits for its deletion.
  host_->DisconnectFromHID();
  QWidget::closeEvent(event);
}

// Lets through digits, capitals A to F and keys that type nothing, and stops other characters. 'a'
// (97) gives 65, so "A" is inserted in its place; 'g' gives 0 and is swallowed.
bool HidTerminalWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys that type no character (arrows, Delete, Tab) and shortcuts pass.
    const bool typesCharacter = !key->text().isEmpty() && key->key() != Qt::Key_Tab &&
                                key->key() != Qt::Key_Backtab &&
                                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Backspace carries a text of its own in Qt, so it is tested apart from the keys that type
    // nothing.
    if (key->key() == Qt::Key_Backspace || !typesCharacter) return QWidget::eventFilter(watched, event);
    const int code = static_cast<unsigned char>(EncodeWindows1252(key->text().left(1))[0]);
    const int accepted = ByteBoxKey(code);
    if (accepted == code) return QWidget::eventFilter(watched, event);
    if (accepted != 0) box->insert(QString(QChar(accepted)));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

HidTerminalWindow* ShowHidTerminal(QMdiArea& area, MessageBox& messages, ProjectModel& model,
                                   const HidBackendFactory& makeBackend) {
  HidTerminalWindow* window = LoadedToolWindow<HidTerminalWindow>(area);
  // A loaded terminal is only brought to the front; the backend is made just for a new one.
  if (!window) {
    window = new HidTerminalWindow(makeBackend(), model, messages);
    // Fitted before the window is placed, so that it enters the area at its final height; in a
    // hidden area it keeps the full 7395.
    if (area.isVisible()) window->FitHeight(area.viewport()->height());
    controls::AddChildWindow(area, window, {60, 60}, controls::ChildFrame::Fixed);
    // After AddChildWindow, since Load fixes the size of the host that the window has only now.
    window->Load();
  }
  auto* host = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  controls::BringToFront(*host);
  return window;
}

void DisconnectHidTerminal(QMdiArea& area) {
  auto* terminal = LoadedToolWindow<HidTerminalWindow>(area);
  // Goes through the button's action, so the list and the Connect button follow as after a click;
  // without a terminal nothing happens.
  if (terminal) terminal->ButtonClick(HidButton::Disconnect);
}

}  // namespace veldrano::tools
