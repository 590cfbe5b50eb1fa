// A small window that holds each of the system's own controls, arranged as
// the main window arranges them: toolbar buttons, the left panel with its
// groups and links beside the MDI area, a tool window with its caption strip,
// the progress bar in each style and a flat combo box.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "veldrano/ui/controls/caption_painter.h"
#include "veldrano/ui/controls/flat_control.h"
#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/free_link.h"
#include "veldrano/ui/controls/mdi_split.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/ui/controls/xp_progress_bar.h"

using namespace veldrano::controls;

namespace {

QPixmap Icon(QColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(colour.darker(150));
  p.setBrush(colour);
  p.drawRoundedRect(1, 1, 13, 13, 3, 3);
  return pixmap;
}

QWidget* Toolbar(QWidget* parent) {
  auto* bar = new QWidget(parent);
  const char* captions[] = {"New", "Open", "Save", "Build all", "Program Device", "Help"};
  int x = 0;
  for (const char* caption : captions) {
    auto* button = new xFrameMod(caption, bar);
    button->Move(x, 0, 1455, 345);
    button->SetBackColor(kButtonFace);
    button->SetExpanded(false);
    button->SetColorScheme(0);
    button->SetButtonColor(0);
    button->SetButtonHighlightColor(0xAFAFAF);
    button->SetBorderColor(0xCFCFCF);
    button->SetHeaderGradientTop(0xF8F8F8);
    button->SetHeaderGradientBottom(0xC0C0C0);
    button->SetGradientBottom(0xEFEFEF);
    button->SetForeColor(0);
    button->SetFont(MakeFont("MS Sans Serif", 8.25));
    button->SetPicture(Icon(QColor(0x30, 0x80, 0xC0)));
    x += 1455 + 30;
    // The last button is disabled, as the editors' fifth button is stored.
    if (QString(caption) == "Help") button->SetEnabled(false);
  }
  bar->setFixedHeight(TwipsToPixels(345));
  return bar;
}

struct LeftPanel {
  QWidget* widget;
  std::vector<xFrame*> groups;
  void Restack() {
    int y = 0;
    for (xFrame* g : groups) {
      g->move(0, y);
      y += g->height() + 2;
    }
  }
};

LeftPanel BuildLeftPanel(QWidget* parent) {
  LeftPanel left{new QWidget(parent), {}};
  left.widget->setAutoFillBackground(true);
  QPalette palette = left.widget->palette();
  palette.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
  left.widget->setPalette(palette);
  left.widget->setFixedWidth(150);
  const std::vector<std::pair<const char*, std::vector<const char*>>> groups = {
      {"Setup", {"Pin IN/OUT", "Interrupts", "Keyboard"}},
      {"Peripheral", {"Timers", "Analog to digital", "USART"}},
      {"Build", {"Build", "Program Device"}},
      {"Tools", {"RS232 Terminal", "Converter", "HID Terminal"}},
  };
  int index = 0;
  for (const auto& [caption, links] : groups) {
    auto* group = new xFrame(caption, left.widget);
    group->SetColorScheme(4);
    group->SetButton(true);
    group->SetButtonPin(true);
    group->SetBackColor(0xE0E0E0);
    group->SetBorderColor(0xFFFFFF);
    group->SetButtonColor(0xC0C0C0);
    group->SetGradientTop(0xE0E0E0);
    group->SetGradientBottom(0xC0C0C0);
    group->SetHeaderGradientTop(0xE0E0E0);
    group->SetHeaderGradientBottom(0x004040);
    group->SetFont(MakeFont("Comic Sans MS", 9));
    group->SetPicture(Icon(QColor(0xE0, 0xA0, 0x30)));
    int y = 24;
    for (const char* text : links) {
      auto* link = new FreeLink(QString("Label1_%1").arg(index++), group);
      link->SetAutoSize(true);
      link->SetBackColor(0xE0E0E0);
      link->SetBackColorActive(0xE0E0E0);
      link->SetForeColor(0x404040);
      link->SetForeColorActive(0x008080);
      link->SetFont(MakeFont("MS Sans Serif", 8.25));
      link->SetFontActive(MakeFont("MS Sans Serif", 8.25, true, false, true));
      link->SetCaption(text);
      link->move(12, y);
      y += 18;
    }
    group->Move(0, 0, 2250, PixelsToTwips(y + 6));
    left.groups.push_back(group);
  }
  // The Tools group starts collapsed.
  left.groups[3]->SetExpanded(false);
  left.Restack();
  return left;
}

QWidget* ToolWindow(std::vector<cLogo*>& painters) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* strip = new QWidget(body);
  strip->setFixedHeight(TwipsToPixels(255));
  auto* title = new QLabel("  Number converter", strip);
  title->setStyleSheet("color: white; background: transparent;");
  title->move(0, 1);
  layout->addWidget(strip);

  auto* styles = new QWidget(body);
  auto* grid = new QVBoxLayout(styles);
  grid->setSpacing(3);
  const int values[] = {30, 45, 50, 55, 60, 65, 70, 75, 80, 45};
  for (int style = 0; style <= 9; ++style) {
    auto* bar = new XP_ProgressBar(styles);
    bar->setFixedSize(273, 17);
    bar->SetFont(MakeFont("MS Sans Serif", 8.25));
    bar->SetBrushStyle(style == 7 ? 2 : 0);
    bar->SetColor(5471099);
    bar->SetShowText(true);
    if (style == 8) {
      QPixmap tile(8, 8);
      tile.fill(QColor(0x7B, 0x7B, 0x53));
      QPainter(&tile).fillRect(0, 0, 4, 4, QColor(0xC0, 0xD0, 0x90));
      bar->SetImage(tile);
    }
    bar->SetScrolling(style);
    bar->SetMin(0);
    bar->SetMax(100);
    bar->SetValue(values[style]);
    bar->DrawProgressBar();
    grid->addWidget(bar);
  }
  auto* combo = new QComboBox(styles);
  combo->setEditable(true);
  combo->addItems({"16F877A", "16F628A", "18F4550"});
  combo->setFixedWidth(150);
  grid->addWidget(combo);
  layout->addWidget(styles);

  auto* logo = new cLogo;
  logo->SetStartColor(16448);
  logo->SetEndColor(14737632);
  logo->SetDrawingObject(strip);
  logo->SetCaption("");
  painters.push_back(logo);
  auto* flat = new cFlatControl(body);
  flat->Attach(combo);
  flat->SetFlatStyle(2);
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Controls");
  window.resize(640, 470);
  auto* outer = new QVBoxLayout(&window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(2);
  outer->addWidget(Toolbar(&window));
  auto* body = new QWidget(&window);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  LeftPanel left = BuildLeftPanel(body);
  auto* mdi = new QMdiArea(body);
  mdi->setMinimumWidth(1);
  row->addWidget(left.widget);
  row->addWidget(mdi);
  outer->addWidget(body);
  for (xFrame* group : left.groups) {
    QObject::connect(group, &PanelFrame::Click, [&left, group] {
      for (xFrame* other : left.groups)
        if (other != group && !other->FramePinned()) other->SetExpanded(false);
      left.Restack();
    });
  }

  std::vector<cLogo*> painters;
  QMdiSubWindow* sub = mdi->addSubWindow(ToolWindow(painters));
  sub->setWindowTitle("Converter");
  sub->setGeometry(8, 8, 300, 330);
  QObject::connect(sub, &QMdiSubWindow::windowStateChanged, [&painters] {
    for (cLogo* logo : painters) logo->Draw();
  });

  cMDISplit split;
  split.SetMaxSize(150);
  split.SetMinSize(10);
  split.Attach(left.widget);

  window.show();
  for (cLogo* logo : painters) logo->Draw();

  const QStringList args = app.arguments();
  const qsizetype shot = args.indexOf("--screenshot");
  if (shot >= 0 && shot + 1 < args.size()) {
    const QString file = args[shot + 1];
    QTimer::singleShot(300, [&] {
      for (cLogo* logo : painters) logo->Draw();
      window.grab().save(file);
      app.quit();
    });
  }
  const int code = QApplication::exec();
  for (cLogo* logo : painters) delete logo;
  return code;
}
