/*
 * Builds a strip with a caption frame on top and a row of buttons with a combo box below it.
 * Measures are kept in twips and turned into pixels when widgets are placed. Button positions and
 * widths come from the kButtons table, while the frame and the combo box follow the strip's width.
 * Each resize runs Layout, which also recolours the last button from its neighbour.
 */
#include "veldrano/ui/editors/editor_toolbar.h"

#include <QListView>

#include "veldrano/ui/controls/twips.h"

namespace veldrano::editors {

using controls::PixelsToTwips;
using controls::TwipsToPixels;

namespace {

// Left and width are in twips. A null caption stands for the constructor's lastCaption.
struct ButtonDesign {
  const char* caption;
  controls::OleColor border, button, highlight;
  int left, width;
};

// Each button starts where the one before it ends: 50 + 1200 = 1250, and so on. The last ends at
// 5250, 50 twips before the combo box, so changing a width means moving everything to its right.
constexpr std::array<ButtonDesign, kToolbarButtonCount> kButtons = {{
    {"Property", 0xFFFFFF, 0x000000, 0xAFAFAF, 50, 1200},
    {"Bookmark", 0xFFFFFF, 0x000000, 0xAFAFAF, 1250, 1200},
    {"Back", 0xFFFFFF, 0x000000, 0xAFAFAF, 2450, 800},
    {"Next", 0xFFFFFF, 0x000000, 0xAFAFAF, 3250, 800},
    {nullptr, 0x80A7BF, 0x759797, 0xCFCFCF, 4050, 1200},
}};

constexpr int kComboLeftTwips = 5300;
// The combo box's left edge plus a right margin of 50 twips. In a strip of 10350 twips the box is
// 5000 wide and ends at 10300.
constexpr int kComboRoomTwips = 5350;

}  // namespace

EditorToolbar::EditorToolbar(const QString& lastCaption, bool copyAllColorsToLast, QWidget* body, QWidget* parent)
    : QWidget(parent), copyAllColors_(copyAllColorsToLast) {
  // Needed for SetBackColor, which changes only the palette's Window colour; Qt fills the
  // background with it because of this flag.
  setAutoFillBackground(true);
  frame = new ToolWindowFrame(FrameVariant::Editor, body, this);
  QFont buttonFont("DejaVu Sans", 8);
  for (int i = 0; i < kToolbarButtonCount; ++i) {
    const ButtonDesign& d = kButtons[static_cast<std::size_t>(i)];
    auto* button = new controls::xFrameMod(QStringLiteral("xFrameMod1_%1").arg(i), this);
    button->SetCaption(d.caption ? QString::fromLatin1(d.caption) : lastCaption);
    button->SetBackColor(0xC0C0C0);
    button->SetGradientBottom(0xEFEFEF);
    button->SetHeaderGradientTop(0xF8F8F8);
    button->SetHeaderGradientBottom(0xC0C0C0);
    button->SetFont(buttonFont);
    button->SetColorScheme(0);
    button->SetBorderColor(d.border);
    button->SetButtonColor(d.button);
    button->SetButtonHighlightColor(d.highlight);
    button->SetExpanded(false);
    button->SetHeight(kToolbarButtonTwips);
    // The index is captured by value, so each button reports its own number after the loop has
    // ended.
    connect(button, &controls::PanelFrame::Click, this, [this, i] { emit ButtonClicked(i); });
    buttons[static_cast<std::size_t>(i)] = button;
  }
  handlerList = new QComboBox(this);
  handlerList->setEditable(false);  // nothing can be typed into the list
  // One line of text each: the list is not measured entry by entry.
  if (auto* view = qobject_cast<QListView*>(handlerList->view())) view->setUniformItemSizes(true);
  QPalette pal = handlerList->palette();
  pal.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
  pal.setColor(QPalette::Button, QColor(0xE0, 0xE0, 0xE0));
  pal.setColor(QPalette::Text, QColor(0x40, 0x40, 0x40));
  pal.setColor(QPalette::ButtonText, QColor(0x40, 0x40, 0x40));
  handlerList->setPalette(pal);
  setFixedHeight(TwipsToPixels(StripHeightTwips()));
}

void EditorToolbar::SetBackColor(const QColor& color) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color);
  setPalette(pal);
}

void EditorToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void EditorToolbar::Layout() {
  const double stripWidth = PixelsToTwips(width());
  const double buttonHeight = buttons[0]->Height();
  // In a strip of 100 twips or less the frame's width would not be positive, so it keeps its
  // former geometry.
  if (stripWidth > 100) {
    frame->setGeometry(TwipsToPixels(50), TwipsToPixels(50), TwipsToPixels(stripWidth - 100),
                          TwipsToPixels(buttonHeight - 55));
  }
  // With a button height of 350 the frame is 295 twips high and the buttons start at about 395,
  // give or take pixel rounding.
  const double buttonTop = PixelsToTwips(frame->height()) + 100;
  for (int i = 0; i < kToolbarButtonCount; ++i) {
    const ButtonDesign& d = kButtons[static_cast<std::size_t>(i)];
    buttons[static_cast<std::size_t>(i)]->Move(d.left, buttonTop, d.width, buttonHeight);
  }
  controls::xFrameMod* last = buttons[4];
  const controls::xFrameMod* model = buttons[3];
  // The border colour is copied in either mode and replaces the one from kButtons. The other
  // colours follow button 3 only with copyAllColors_.
  last->SetBorderColor(model->BorderColor());
  if (copyAllColors_) {
    last->SetBackColor(model->BackColor());
    last->SetButtonColor(model->ButtonColor());
    last->SetButtonHighlightColor(model->ButtonHighlightColor());
  }
  if (stripWidth > kComboRoomTwips) {
    const double top = PixelsToTwips(frame->y() + frame->height()) + 65;
    handlerList->setGeometry(TwipsToPixels(kComboLeftTwips), TwipsToPixels(top),
                          TwipsToPixels(stripWidth - kComboRoomTwips), handlerList->sizeHint().height());
  }
  // The list ends each Layout visible, so hiding it from outside lasts only until the next one.
  handlerList->setVisible(false);
  handlerList->setVisible(true);
}

}  // namespace veldrano::editors
