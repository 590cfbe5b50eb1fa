#include "veldrano/ui/main/left_panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/free_link.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/drawn_pictures.h"
#include "veldrano/ui/main/panel_layout.h"
#include "veldrano/ui/main/panel_links.h"

namespace veldrano::ui {

using controls::PixelsToTwips;
using controls::TwipsToPixels;
using controls::xFrame;

namespace {

constexpr const char* kGroupCaptions[4] = {"Setup", "Peripheral", "Build", "Tools"};
constexpr int kGroupLeft = 30;
constexpr int kGroupInset = 90;
constexpr int kContentInset = 100;  // the content is this much narrower than the frame
constexpr int kComboTop = 350;
constexpr int kScrollBarWidth = 200;
constexpr QRgb kBackColour = 0xE0E0E0;
constexpr QRgb kRuleColour = 0x7B7B53;  // one-pixel rule along the right edge

}  // namespace

LeftPanel::LeftPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("Pic2");
  content = new QWidget(this);
  content->setObjectName("picLeft");
  content->setAutoFillBackground(true);
  QPalette palette = content->palette();
  palette.setColor(QPalette::Window, QColor(kBackColour));
  content->setPalette(palette);
  for (int g = 0; g < 4; ++g) {
    auto* group = new xFrame(kGroupCaptions[g], content);
    group->SetCaption(kGroupCaptions[g]);
    group->SetBackColor(0xE0E0E0);
    group->SetBorderColor(0xFFFFFF);
    group->SetButton(true);
    group->SetButtonPin(true);
    group->SetButtonColor(0xC0C0C0);
    group->SetColorScheme(4);
    group->SetFont(controls::MakeFont("Comic Sans MS", 9));
    group->SetGradientTop(0xE0E0E0);
    group->SetGradientBottom(0xC0C0C0);
    group->SetHeaderGradientTop(0xE0E0E0);
    group->SetHeaderGradientBottom(0x004040);
    connect(group, &controls::PanelFrame::Click, this, [this, g] { GroupClicked(g); });
    group->installEventFilter(this);
    groups[static_cast<std::size_t>(g)] = group;
  }
  for (int b = 0; b < kToolbarButtonCount; ++b) {
    auto* button = new controls::xFrameMod(QString("xFrameMod1_%1").arg(b), content);
    button->SetCaption(kToolbarCaptions[static_cast<std::size_t>(b)]);
    button->SetBorderColor(0xCFCFCF);
    button->SetButtonColor(0);
    button->SetColorScheme(0);
    button->SetFont(controls::MakeFont("MS Sans Serif", 8.25));
    button->SetGradientBottom(0xEFEFEF);
    button->SetHeaderGradientTop(0xF8F8F8);
    button->SetHeaderGradientBottom(0xC0C0C0);
    button->SetButton(false);
    button->SetButtonPin(false);
    button->SetExpanded(false);
    connect(button, &controls::PanelFrame::Click, this, [this, b] { emit ButtonClicked(b); });
    toolbarButtons.push_back(button);
  }
  for (int i = 0; i < kLinkCount; ++i) {
    const PanelLink& entry = kPanelLinks[static_cast<std::size_t>(i)];
    auto* link = new controls::FreeLink(QString("Label1_%1").arg(i), groups[static_cast<std::size_t>(entry.group)]);
    link->SetCaption(entry.caption);
    link->setToolTip(entry.toolTip);
    link->SetBackColor(0xE0E0E0);
    link->SetForeColor(0x404040);
    link->SetFont(controls::MakeFont("MS Sans Serif", 8.25));
    link->SetBackColorActive(0xE0E0E0);
    link->SetForeColorActive(0x008080);
    link->SetFontActive(controls::MakeFont("MS Sans Serif", 8.25, true, false, true));
    link->SetAutoSize(true);
    link->SetEnabled(entry.enabled && LinkAvailable(i));
    link->setVisible(entry.enabled);
    connect(link, &controls::FreeLink::Click, this, [this, i] { emit LinkClicked(i); });
    links.push_back(link);
    auto* picture = new ClickImage(groups[static_cast<std::size_t>(entry.group)]);
    picture->setObjectName(QString("Image1_%1").arg(i));
    picture->setPixmap(LinkArrowPicture());
    picture->setFixedSize(TwipsToPixels(105), TwipsToPixels(120));
    picture->setVisible(entry.enabled);
    picture->setEnabled(link->Enabled());
    connect(picture, &ClickImage::Clicked, this, [this, i] { emit LinkClicked(i); });
    linkPictures.push_back(picture);
  }
  scrollBar = new QScrollBar(Qt::Vertical, this);
  scrollBar->setObjectName("VScroll1");
  scrollBar->hide();
  // An arrow click moves one link row.
  scrollBar->setSingleStep(TwipsToPixels(kLinkHeight + kLinkGap));
  connect(scrollBar, &QScrollBar::valueChanged, this, [this](int value) { content->move(0, -value); });
  processorList = new QComboBox(groups[0]);
  processorList->setObjectName("Combo1");
  processorList->setEditable(true);
  processorList->setInsertPolicy(QComboBox::NoInsert);
  processorList->setFixedHeight(TwipsToPixels(315));
  processorList->installEventFilter(this);
}

void LeftPanel::ComputePanelGroupsTop() {
  double top = 50;
  // Buttons shown disabled keep their place in the column.
  for (std::size_t b = 0; b < toolbarButtons.size(); ++b) top += toolbarButtons.front()->Height();
  panelGroupsTop_ = static_cast<int>(controls::RoundEven(top));
}

int LeftPanel::FittingWidth() const {
  double widest = 0;
  for (int i = 0; i < kLinkCount; ++i) {
    if (!kPanelLinks[static_cast<std::size_t>(i)].enabled) continue;
    const controls::FreeLink* link = links[static_cast<std::size_t>(i)];
    widest = std::max<double>(widest, QFontMetrics(link->FontActive()).horizontalAdvance(link->Label()->text()));
  }
  // The link is the group's width less its inset; the group is the content's
  // less its own; the content is the panel's less its inset and the bar.
  const double twips = PixelsToTwips(widest + 2) + kLinkInset + kGroupInset + kContentInset + kScrollBarWidth;
  return TwipsToPixels(twips);
}

void LeftPanel::LayoutGroups() {
  for (int g = 0; g < 4; ++g) {
    xFrame* group = groups[static_cast<std::size_t>(g)];
    const double width = PixelsToTwips(content->width()) - kGroupInset;
    double comboHeight = 0;
    if (g == 0) {
      processorList->setGeometry(TwipsToPixels(50), TwipsToPixels(kComboTop), TwipsToPixels(width - 100), processorList->height());
      comboHeight = PixelsToTwips(processorList->height());
    }
    const LinkRange range = LinksOfGroup(g);
    std::vector<bool> shown;
    for (int i = range.first; i <= range.last; ++i) shown.push_back(kPanelLinks[static_cast<std::size_t>(i)].enabled);
    const GroupLinkLayout layout = LayoutGroupLinks(shown, comboHeight);
    for (int i = range.first; i <= range.last; ++i) {
      controls::FreeLink* link = links[static_cast<std::size_t>(i)];
      const double top = layout.linkTops[static_cast<std::size_t>(i - range.first)];
      link->setGeometry(TwipsToPixels(kLinkLeft), TwipsToPixels(top), TwipsToPixels(width - kLinkInset),
                        TwipsToPixels(kLinkHeight));
      QLabel* picture = linkPictures[static_cast<std::size_t>(i)];
      picture->move(TwipsToPixels(width - 105 - kPictureRightMargin),
                    TwipsToPixels(layout.pictureTops[static_cast<std::size_t>(i - range.first)]));
    }
    group->Move(kGroupLeft, 0, width, layout.groupHeight);
  }
}

void LeftPanel::Restack() {
  int contentHeight = TwipsToPixels(panelGroupsTop_);
  for (xFrame* group : groups) contentHeight += group->height();
  // The scroll bar shows while the content is taller than the panel.
  const bool scroll = contentHeight > height();
  const int barWidth = scroll ? TwipsToPixels(kScrollBarWidth) : 0;
  const int contentWidth = std::max(0, width() - TwipsToPixels(kContentInset) - barWidth);
  scrollBar->setVisible(scroll);
  if (scroll) {
    scrollBar->setGeometry(width() - barWidth - TwipsToPixels(kContentInset), 0, barWidth, height());
    scrollBar->setRange(0, contentHeight - height());
    scrollBar->setPageStep(height());
  }
  content->setGeometry(0, scroll ? -scrollBar->value() : 0, contentWidth, std::max(height(), contentHeight));
  double top = panelGroupsTop_;
  const double groupWidth = PixelsToTwips(contentWidth) - kGroupInset;
  for (xFrame* group : groups) {
    group->Move(kGroupLeft, top, groupWidth, group->Height());
    top += group->Height();
  }
  std::vector<double> heights;
  std::vector<bool> enabled;
  for (controls::xFrameMod* button : toolbarButtons) {
    heights.push_back(button->Height());
    enabled.push_back(button->Enabled());
  }
  const std::vector<double> tops = ToolbarTops(heights, enabled, false);
  for (std::size_t b = 0; b < toolbarButtons.size(); ++b) {
    toolbarButtons[b]->Move(kToolbarOrigin, tops[b], PixelsToTwips(contentWidth) - 100, heights[b]);
  }
  for (QLabel* picture : linkPictures) {
    picture->move(TwipsToPixels(groupWidth - 105 - kPictureRightMargin), picture->y());
  }
  if (groups[0]->width() > TwipsToPixels(120)) {
    processorList->setGeometry(TwipsToPixels(60), TwipsToPixels(kComboTop), TwipsToPixels(groupWidth - 120),
                        processorList->height());
  }
}

void LeftPanel::GroupClicked(int g) {
  for (int i = 0; i < 4; ++i) {
    xFrame* group = groups[static_cast<std::size_t>(i)];
    if (i != g && !group->FramePinned()) group->SetExpanded(false);
  }
  Restack();
}

void LeftPanel::resizeEvent(QResizeEvent*) { Restack(); }

// The wheel anywhere over the panel, the processor list too, scrolls it as
// the scroll bar would.
bool LeftPanel::ScrollByWheel(QWheelEvent* event) {
  if (scrollBar->isHidden()) return false;
  QCoreApplication::sendEvent(scrollBar, event);
  return true;
}

void LeftPanel::wheelEvent(QWheelEvent* event) {
  if (!ScrollByWheel(event)) event->ignore();
}

int LeftPanel::LinkRowAt(const QWidget* group, const QPoint& at) const {
  for (std::size_t i = 0; i < links.size(); ++i) {
    const controls::FreeLink* link = links[i];
    if (link->parentWidget() != group || !link->isVisible() || !link->Enabled()) continue;
    // The row runs from the link to its picture, down to the next link.
    const int right = linkPictures[i]->geometry().right();
    const QRect row(link->x(), link->y(), right - link->x() + 1, link->height() + TwipsToPixels(kLinkGap));
    if (row.contains(at)) return static_cast<int>(i);
  }
  return -1;
}

// A press and release on the free part of a link's row click that link.
bool LeftPanel::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Wheel) return ScrollByWheel(static_cast<QWheelEvent*>(event));
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return QWidget::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return QWidget::eventFilter(watched, event);
  const int row = LinkRowAt(static_cast<QWidget*>(watched), mouse->position().toPoint());
  if (type == QEvent::MouseButtonPress) {
    pressedRow_ = row;
    return row >= 0;
  }
  const int pressed = std::exchange(pressedRow_, -1);
  if (row < 0 || row != pressed) return false;
  emit LinkClicked(row);
  return true;
}

void LeftPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(kBackColour));
  p.setPen(QColor(kRuleColour));
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

}  // namespace veldrano::ui
