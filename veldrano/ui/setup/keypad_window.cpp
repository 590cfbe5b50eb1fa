#include "veldrano/ui/setup/keypad_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/ole_color.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/windows_1252.h"

namespace veldrano::setup {

using controls::ToQColor;
using controls::TwipsRect;
using controls::TwipsToPixels;

namespace {

constexpr double kDesignWidth = 5475;
constexpr double kDesignHeight = 3960;
constexpr controls::OleColor kBackColour = 0xC0C0C0;
constexpr controls::OleColor kComboColour = 14737632;
constexpr std::array<double, kKeypadLines> kLineTops = {240, 600, 960, 1320, 1800, 2160, 2520, 2880};
constexpr double kKeySize = 375;

struct Wire {
  double x1, y1, x2, y2;
};

// The 14 wire lines in twips: the column wires (vertical from the keys' top, then
// across to the output combos), the row wires to the input combos, and the
// brackets of the input and output groups.
std::array<Wire, 14> Wires() {
  std::array<Wire, 14> wires{};
  for (int c = 0; c < 4; ++c) {
    const double at = 360.0 * (c + 1);
    wires[static_cast<std::size_t>(11 - c)] = {at, 1680, at, at};
    wires[static_cast<std::size_t>(3 - c)] = {at, at, 2520, at};
  }
  for (int r = 0; r < 4; ++r) {
    const double y = 1920 + 360.0 * r;
    wires[static_cast<std::size_t>(7 - r)] = {1680, y, 2520, y};
  }
  wires[12] = {3840, 1800, 3840, 3120};
  wires[13] = {3840, 240, 3840, 1680};
  return wires;
}

void Colour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette pal = widget->palette();
  pal.setColor(role, colour);
  widget->setPalette(pal);
}

}  // namespace

void KeypadFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const std::array<Wire, 14> wires = Wires();
  for (std::size_t i = 0; i < wires.size(); ++i) {
    const int width = i >= 12 ? 3 : 1;
    p.setPen(QPen(i >= 12 ? QColor(Qt::black) : wireColours[i], width));
    p.drawLine(TwipsToPixels(wires[i].x1), TwipsToPixels(wires[i].y1), TwipsToPixels(wires[i].x2),
               TwipsToPixels(wires[i].y2));
  }
}

KeypadWindow::KeypadWindow(ProjectModel& model, KeypadWindowServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
  setObjectName("Form5");
  resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
  setAutoFillBackground(true);
  Colour(this, QPalette::Window, ToQColor(kBackColour));
  keypadArea = new KeypadFrame(this);
  keypadArea->setGeometry(rect());
  keypadArea->wireColours.fill(palette().color(QPalette::WindowText));

  for (int i = 0; i < kKeypadLines; ++i) {
    auto* toggle = new QPushButton("ab", keypadArea);
    toggle->setCheckable(true);
    toggle->setChecked(true);
    toggle->setFocusPolicy(Qt::NoFocus);
    toggle->setGeometry(TwipsRect(1800, kLineTops[static_cast<std::size_t>(i)], 615, 255));
    connect(toggle, &QPushButton::clicked, this, [this, i] { LineClicked(i); });
    lineToggles[static_cast<std::size_t>(i)] = toggle;

    auto* combo = new QComboBox(keypadArea);
    combo->setEditable(true);
    combo->lineEdit()->setReadOnly(true);  // a pin is chosen from the list only
    combo->setInsertPolicy(QComboBox::NoInsert);
    Colour(combo, QPalette::Base, ToQColor(kComboColour));
    combo->setGeometry(TwipsRect(2520, kLineTops[static_cast<std::size_t>(i)], 1215, 315));
    connect(combo, &QComboBox::activated, this, [this, i, combo] {
      model_.PinAssignment[static_cast<std::size_t>(kFirstKeypadPin + i)] =
          editors::EncodeWindows1252(combo->currentText());
    });
    linePins[static_cast<std::size_t>(i)] = combo;
  }
  for (int k = 0; k <= kKeypadKeys; ++k) {
    auto* key = new QPushButton(kKeyCaptions[static_cast<std::size_t>(k)], keypadArea);
    key->setFocusPolicy(Qt::StrongFocus);
    const double left = k == kNoKeyButton ? 240 : 240 + 360.0 * (k % 4);
    const double top = k == kNoKeyButton ? 3240 : 1680 + 360.0 * (k / 4);
    key->setGeometry(TwipsRect(left, top, kKeySize, kKeySize));
    key->setEnabled(k == kNoKeyButton);
    key->installEventFilter(this);
    keyButtons[static_cast<std::size_t>(k)] = key;
  }
  asciiHint = new QLabel("ASCI code to return without eny events", keypadArea);
  asciiHint->setFont(controls::MakeFont("Courier New", 8.25));
  asciiHint->setWordWrap(true);
  asciiHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  asciiHint->setGeometry(TwipsRect(960, 3240, 2895, 615));
  const std::array<const char*, 2> groups = {"OUTPUT", "INPUT"};
  const std::array<double, 2> groupTops = {840, 2400};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    auto* label = new QLabel(groups[g], keypadArea);
    label->setFont(controls::MakeFont("Arial", 9));
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment(Qt::AlignCenter);
    if (g == 0) {
      label->setAutoFillBackground(true);
      Colour(label, QPalette::Window, ToQColor(0x808080));
      Colour(label, QPalette::WindowText, Qt::white);
    }
    label->adjustSize();
    label->move(TwipsToPixels(3840), TwipsToPixels(groupTops[g]));
    directionLabels[g] = label;
  }
}

void KeypadWindow::Load() {
  FillWindow();
  model_.ToolOpenFlags[kKeypadWindow] = true;
}

void KeypadWindow::Activate() {
  if (!filledFlag_) FillWindow();
}

void KeypadWindow::FillWindow() {
  if (services_.sheetColour) {
    if (const QColor sheet = services_.sheetColour(); sheet.isValid()) Colour(this, QPalette::Window, sheet);
  }
  filledFlag_ = true;
  if (NoProcessorChosen(model_)) {
    services_.messages->Show(LoadTextPlus100(36), "", MessageIcon::None, MessageButtons::Ok);
    return;
  }
  KeypadSettings& keypad = model_.KeypadSettings;
  for (std::size_t i = 0; i < lineToggles.size(); ++i) {
    const bool on = keypad.Cek6[i] != 0;
    lineToggles[i]->setChecked(on);
    lineToggles[i]->setText(on ? "ab" : "di");
    lineToggles[i]->raise();
  }
  QStringList choices;
  for (const std::string& pin : KeypadPinChoices(model_)) choices << QString::fromStdString(pin);
  for (std::size_t i = 0; i < linePins.size(); ++i) {
    linePins[i]->addItems(choices);
    linePins[i]->setEditText(editors::DecodeWindows1252(model_.PinAssignment[kFirstKeypadPin + i]));
  }
  const auto captions = FillKeyCodes(keypad);
  for (std::size_t k = 0; k < captions.size(); ++k) keyButtons[k]->setText(editors::DecodeWindows1252(captions[k]));
  EnableKeys();
}

KeypadLines KeypadWindow::Lines() const {
  KeypadLines lines{};
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = lineToggles[i]->isChecked();
  return lines;
}

void KeypadWindow::EnableKeys() {
  const KeypadLines lines = Lines();
  for (int k = 0; k < kKeypadKeys; ++k) keyButtons[static_cast<std::size_t>(k)]->setEnabled(KeyEnabled(lines, k));
}

void KeypadWindow::LineClicked(int line) {
  QPushButton* toggle = lineToggles[static_cast<std::size_t>(line)];
  toggle->setText(toggle->isChecked() ? "ab" : "di");
  model_.KeypadSettings.Cek6[static_cast<std::size_t>(line)] = toggle->isChecked() ? 1 : 0;
  EnableKeys();
}

void KeypadWindow::KeyFocused(int key) {
  const FocusWires wires = FocusKey(*services_.focusKey, key);
  for (int line : wires.reset) keypadArea->wireColours[static_cast<std::size_t>(line)] = palette().color(QPalette::WindowText);
  for (int line : wires.light) keypadArea->wireColours[static_cast<std::size_t>(line)] = ToQColor(kFocusWireColour);
  keypadArea->update();
}

void KeypadWindow::KeyTyped(int key, const QString& text) {
  const std::string code = editors::EncodeWindows1252(text);
  // One character that the project's code page holds, else nothing.
  if (code.size() != 1 || editors::DecodeWindows1252(code) != text) return;
  if (const std::optional<std::string> caption =
          TypeKeyCode(model_.KeypadSettings, key, static_cast<unsigned char>(code[0]))) {
    keyButtons[static_cast<std::size_t>(key)]->setText(editors::DecodeWindows1252(*caption));
  }
}

bool KeypadWindow::eventFilter(QObject* watched, QEvent* event) {
  for (int k = 0; k <= kKeypadKeys; ++k) {
    if (watched != keyButtons[static_cast<std::size_t>(k)]) continue;
    if (event->type() == QEvent::FocusIn) KeyFocused(k);
    if (event->type() == QEvent::KeyPress) {
      // Printable characters become the key's code; Tab, Enter and the like
      // keep their usual work.
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->text().isEmpty() && key->text()[0].isPrint()) {
        KeyTyped(k, key->text());
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void KeypadWindow::closeEvent(QCloseEvent* event) {
  if (!unloaded_) {
    model_.ToolOpenFlags[kKeypadWindow] = false;
    unloaded_ = true;
  }
  QWidget::closeEvent(event);
}

void KeypadWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  keypadArea->setGeometry(0, 0, width(), height());
}

}  // namespace veldrano::setup
