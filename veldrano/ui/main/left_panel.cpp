#include "veldrano/ui/main/left_panel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/controls/x_frame.h"

namespace veldrano::ui {

using controls::PixelsToTwips;
using controls::TwipsToPixels;
using controls::xFrame;

namespace {

constexpr const char* kGroupCaptions[4] = {"Setup", "Peripheral", "Build", "Tools"};
constexpr int kGroupFoot = 375;
constexpr int kGroupLeft = 30;
constexpr int kGroupInset = 90;
constexpr int kContentInset = 100;  // picLeft is this much narrower than the frame
constexpr int kComboTop = 350;
constexpr QRgb kBackColour = 0xE0E0E0;
constexpr QRgb kRuleColour = 0x7B7B53;  // one-pixel rule along the right edge

}  // namespace

LeftPanel::LeftPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("Pic2");
  picLeft = new QWidget(this);
  picLeft->setObjectName("picLeft");
  picLeft->setAutoFillBackground(true);
  QPalette palette = picLeft->palette();
  palette.setColor(QPalette::Window, QColor(kBackColour));
  picLeft->setPalette(palette);
  for (int g = 0; g < 4; ++g) {
    auto* group = new xFrame(kGroupCaptions[g], picLeft);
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
    xFrame1[static_cast<std::size_t>(g)] = group;
  }
  Combo1 = new QComboBox(xFrame1[0]);
  Combo1->setObjectName("Combo1");
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->setFixedHeight(TwipsToPixels(315));
}

void LeftPanel::ComputePanelGroupsTop() {
  double top = 50;
  for (controls::xFrameMod* button : xFrameMod1) {
    if (button->Enabled()) top += xFrameMod1.front()->Height();
  }
  panelGroupsTop_ = static_cast<int>(controls::RoundEven(top));
}

void LeftPanel::LayoutGroups() {
  for (int g = 0; g < 4; ++g) {
    xFrame* group = xFrame1[static_cast<std::size_t>(g)];
    const double width = PixelsToTwips(picLeft->width()) - kGroupInset;
    double content = 0;
    if (g == 0) {
      Combo1->setGeometry(TwipsToPixels(50), TwipsToPixels(kComboTop), TwipsToPixels(width - 100), Combo1->height());
      content = PixelsToTwips(Combo1->height());
    }
    group->Move(kGroupLeft, 0, width, kGroupFoot + content);
  }
}

void LeftPanel::Restack() {
  const int contentWidth = std::max(0, width() - TwipsToPixels(kContentInset));
  int contentHeight = TwipsToPixels(panelGroupsTop_);
  for (xFrame* group : xFrame1) contentHeight += group->height();
  picLeft->setGeometry(0, 0, contentWidth, std::max(height(), contentHeight));
  double top = panelGroupsTop_;
  const double groupWidth = PixelsToTwips(contentWidth) - kGroupInset;
  for (xFrame* group : xFrame1) {
    group->Move(kGroupLeft, top, groupWidth, group->Height());
    top += group->Height();
  }
  if (xFrame1[0]->width() > TwipsToPixels(120)) {
    Combo1->setGeometry(TwipsToPixels(60), TwipsToPixels(kComboTop), TwipsToPixels(groupWidth - 120),
                        Combo1->height());
  }
}

void LeftPanel::GroupClicked(int g) {
  for (int i = 0; i < 4; ++i) {
    xFrame* group = xFrame1[static_cast<std::size_t>(i)];
    if (i != g && !group->FramePinned()) group->SetExpanded(false);
  }
  Restack();
}

void LeftPanel::resizeEvent(QResizeEvent*) { Restack(); }

void LeftPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(kBackColour));
  p.setPen(QColor(kRuleColour));
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

}  // namespace veldrano::ui
