#include "veldrano/ui/tools/converter_window.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QValidator>
#include <utility>

#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/editors/windows_1252.h"
#include "veldrano/ui/tools/loaded_tool_window.h"

namespace veldrano::tools {

using controls::TwipsRect;
using controls::TwipsToPixels;
using editors::DecodeWindows1252;
using editors::EncodeWindows1252;

namespace {

constexpr long kFixedWidth = 4740;
constexpr long kFixedHeight = 2100;
constexpr long kLinkWidth = 4920;
constexpr long kLinkHeight = 2010;
constexpr int kStripHeight = 255;
constexpr unsigned kLabelBackColor = 0xE0E0E0;

struct BoxPlace {
  const char* caption;
  int top;  // twips
};
// By box index: Hex, Bin, Asc, Dec (on screen Bin, Dec, Hex, Asc from the top).
constexpr std::array<BoxPlace, kConverterBoxCount> kPlaces = {{{"Hex", 1200}, {"Bin", 480}, {"Asc", 1560}, {"Dec", 840}}};

// Refuses an edit that would leave the box's value out of the 32-bit range.
class RangeValidator final : public QValidator {
 public:
  RangeValidator(ConverterBox box, QObject* parent) : QValidator(parent), box_(box) {}
  State validate(QString& input, int&) const override {
    return WithinRange(box_, EncodeWindows1252(input)) ? Acceptable : Invalid;
  }

 private:
  ConverterBox box_;
};

// The character code a key types, as the box's key filter sees it; -1 for a
// key that types no character (arrows, Delete, Tab).
int TypedCode(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Backspace) return 8;
  if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) return -1;
  const Qt::KeyboardModifiers mods = key.modifiers();
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) {
    return key.key() - Qt::Key_A + 1;
  }
  if (key.text().isEmpty()) return -1;
  return static_cast<unsigned char>(EncodeWindows1252(key.text().left(1))[0]);
}

}  // namespace

ConverterWindow::ConverterWindow(MessageBox& messages, QWidget* parent)
    : QWidget(parent), converter_(*this, messages) {
  resize(TwipsToPixels(kFixedWidth), TwipsToPixels(kFixedHeight));
  frame_ = new editors::ToolWindowFrame(editors::FrameVariant::Top, this, this);
  frame_->SetCaption("Converter");
  frame_->setGeometry(0, 0, width(), TwipsToPixels(kStripHeight));
  for (int i = 0; i < kConverterBoxCount; ++i) {
    const auto box = static_cast<ConverterBox>(i);
    const BoxPlace& place = kPlaces[Index(box)];
    QLabel* label = new QLabel(place.caption, this);
    label->setGeometry(TwipsRect(0, place.top, 735, 375));
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(controls::MakeFont("Courier New", 9.75, true));
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kLabelBackColor));
    label->setPalette(pal);
    labels_[Index(box)] = label;

    QLineEdit* edit = new QLineEdit(this);
    edit->setGeometry(TwipsRect(720, place.top, 3855, 375));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFont(controls::MakeFont("Courier New", 9.75));
    edit->setValidator(new RangeValidator(box, edit));
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this, box] { converter_.Change(box); });
    boxes_[Index(box)] = edit;
  }
  // The rows in their order on screen.
  setTabOrder(Box(ConverterBox::Bin), Box(ConverterBox::Dec));
  setTabOrder(Box(ConverterBox::Dec), Box(ConverterBox::Hex));
  setTabOrder(Box(ConverterBox::Hex), Box(ConverterBox::Asc));
}

ConverterWindow::~ConverterWindow() {
  // The boxes go after this object: their last events must not reach it.
  for (QLineEdit* edit : boxes_) {
    edit->removeEventFilter(this);
    disconnect(edit, nullptr, this, nullptr);
  }
}

void ConverterWindow::Load() {
  for (int i = 0; i < kConverterBoxCount; ++i) {
    boxes_[static_cast<std::size_t>(i)]->setMaxLength(LongestText(static_cast<ConverterBox>(i)));
  }
  frame_->FixHostSize(kFixedWidth, kFixedHeight);
}

void ConverterWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  frame_->FixHostSize(kFixedWidth, kFixedHeight);
  frame_->setGeometry(0, 0, width(), TwipsToPixels(kStripHeight));
  frame_->LayoutTopStrip();
}

void ConverterWindow::closeEvent(QCloseEvent* event) {
  unloaded_ = true;
  QWidget::closeEvent(event);
}

int ConverterWindow::BoxIndex(QObject* widget) const {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    if (boxes_[i] == widget) return static_cast<int>(i);
  }
  return -1;
}

bool ConverterWindow::eventFilter(QObject* watched, QEvent* event) {
  const int index = BoxIndex(watched);
  if (index < 0) return QWidget::eventFilter(watched, event);
  const auto box = static_cast<ConverterBox>(index);
  if (event->type() == QEvent::KeyPress) {
    const int code = TypedCode(*static_cast<QKeyEvent*>(event));
    const bool replaces = converter_.TypingReplaces(box);
    if (code >= 0 && converter_.KeyPress(box, code) == 0) return true;
    // The first character typed over the converter's zero replaces it.
    if (code >= 32 && replaces) Box(box)->selectAll();
  } else if (event->type() == QEvent::FocusIn) {
    clickEntered_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
  } else if (event->type() == QEvent::MouseButtonRelease) {
    // The click that enters a box selects what it shows, and the converter's
    // zero stays selected under any click; a drag keeps its own selection.
    const bool selects = std::exchange(clickEntered_, false) || converter_.TypingReplaces(box);
    if (selects && !Box(box)->hasSelectedText()) Box(box)->selectAll();
  } else if (event->type() == QEvent::FocusOut) {
    // A context menu takes the focus without leaving the box.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) converter_.Validate(box);
  }
  return QWidget::eventFilter(watched, event);
}

std::string ConverterWindow::Text(ConverterBox box) const { return EncodeWindows1252(Box(box)->text()); }

void ConverterWindow::Write(ConverterBox box, const std::string& text) {
  QLineEdit* edit = Box(box);
  const QString value = DecodeWindows1252(text);
  if (edit->text() == value) return;
  const int caret = edit->cursorPosition();
  const bool sameLength = value.size() == edit->text().size();
  edit->setText(value);
  // Upper-casing the box being typed in keeps the caret in place.
  if (sameLength) edit->setCursorPosition(caret);
}

ConverterWindow* ShowNumberConverter(QMdiArea& area, MessageBox& messages) {
  ConverterWindow* window = LoadedToolWindow<ConverterWindow>(area);
  if (!window) {
    window = new ConverterWindow(messages);
    controls::AddChildWindow(area, window, {60, 60}, controls::ChildFrame::Fixed);
    window->Load();
  }
  auto* host = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  host->hide();
  host->resize(TwipsToPixels(kLinkWidth), TwipsToPixels(kLinkHeight));
  controls::BringToFront(*host);
  return window;
}

}  // namespace veldrano::tools
