#include "veldrano/ui/setup/pin_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/ole_color.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/editors/windows_1252.h"

namespace veldrano::setup {

using controls::PixelsToTwips;
using controls::TwipsRect;
using controls::TwipsToPixels;

namespace {

constexpr double kDesignWidth = 4890;
constexpr double kDesignHeight = 2595;
constexpr double kStripHeight = 255;
constexpr int kRootRole = Qt::UserRole;      // index of the item's root in roots_
constexpr int kBitRole = Qt::UserRole + 1;   // the pin's bit; -1 on a root

// The pin tree's icons: a port, and pins as arrows out of or into the chip;
// pins that cannot be switched are grey.
QIcon PinIcon(PinPicture picture) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (picture == PinPicture::Port) {
    p.setBrush(QColor(40, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawRect(4, 2, 8, 12);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    for (int y = 4; y <= 12; y += 4) {
      p.drawLine(1, y, 4, y);
      p.drawLine(12, y, 15, y);
    }
    return QIcon(pixmap);
  }
  const bool input = picture == PinPicture::Input || picture == PinPicture::FixedInput;
  const bool fixed = picture == PinPicture::FixedInput || picture == PinPicture::FixedOutput;
  const QColor colour = fixed ? QColor(128, 128, 128) : input ? QColor(192, 0, 0) : QColor(0, 128, 0);
  p.setPen(QPen(colour, 2));
  p.drawLine(2, 8, 14, 8);
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  const QPolygon head = input ? QPolygon({QPoint(1, 8), QPoint(7, 3), QPoint(7, 13)})
                              : QPolygon({QPoint(15, 8), QPoint(9, 3), QPoint(9, 13)});
  p.drawPolygon(head);
  return QIcon(pixmap);
}

}  // namespace

PinWindow::PinWindow(ProjectModel& model, MessageBox& messages, QWidget* parent)
    : QWidget(parent), model_(model), messages_(messages) {
  setObjectName("Form3");
  resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
  frame_ = new editors::ToolWindowFrame(editors::FrameVariant::Top, this, this);
  frame_->SetCaption("Pin IN/OUT");
  frame_->CaptionLabel()->setFont(controls::MakeFont("Courier New", 9, true));
  pinTree = new QTreeWidget(this);
  pinTree->setHeaderHidden(true);
  pinTree->setColumnCount(1);
  pinTree->setEditTriggers(QAbstractItemView::NoEditTriggers);  // label editing is refused
  // Long pin labels scroll sideways rather than being cut.
  pinTree->setTextElideMode(Qt::ElideNone);
  pinTree->header()->setStretchLastSection(false);
  pinTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  connect(pinTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { NodeClicked(item); });
}

void PinWindow::Load() {
  model_.ToolOpenFlags[kPinWindow] = true;
  FillWindow();
  Layout();
  WidenToPins();
}

void PinWindow::WidenToPins() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (sub == nullptr || sub->mdiArea() == nullptr) return;
  pinTree->resizeColumnToContents(0);
  const int wanted = pinTree->header()->sectionSize(0) + 2 * pinTree->frameWidth() +
                     pinTree->verticalScrollBar()->sizeHint().width() + pinTree->indentation();
  const int missing = wanted - pinTree->width();
  if (missing <= 0) return;
  const int room = sub->mdiArea()->viewport()->width() - sub->x();
  sub->resize(std::min(sub->width() + missing, std::max(room, sub->width())), sub->height());
}

void PinWindow::FillWindow() {
  filledFlag_ = true;
  BuildTree();
  WidenToPins();
  if (NoProcessorChosen(model_)) {
    messages_.Show(LoadTextPlus100(36), "", MessageIcon::None, MessageButtons::Ok);
  }
}

void PinWindow::BuildTree() {
  pinTree->clear();
  roots_ = BuildPinTree(model_);
  for (std::size_t r = 0; r < roots_.size(); ++r) {
    const PinRoot& root = roots_[r];
    auto* rootItem = new QTreeWidgetItem(pinTree, {QString::fromStdString(root.text)});
    rootItem->setIcon(0, PinIcon(PinPicture::Port));
    rootItem->setData(0, kRootRole, static_cast<int>(r));
    rootItem->setData(0, kBitRole, -1);
    for (const PinNode& pin : root.pins) {
      auto* item = new QTreeWidgetItem(rootItem);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setData(0, kRootRole, static_cast<int>(r));
      item->setData(0, kBitRole, pin.bit);
      ShowNode(item, pin);
    }
    rootItem->setExpanded(true);
  }
}

void PinWindow::ShowNode(QTreeWidgetItem* item, const PinNode& node) {
  item->setText(0, editors::DecodeWindows1252(node.text));
  item->setIcon(0, PinIcon(node.picture));
  item->setForeground(0, node.input ? controls::ToQColor(kInputPinColour) : QColor(Qt::black));
  // The check mark follows the direction; it is not a control of its own.
  item->setCheckState(0, node.input ? Qt::Checked : Qt::Unchecked);
}

void PinWindow::NodeClicked(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  item->setSelected(false);
  const int bit = item->data(0, kBitRole).toInt();
  const int root = item->data(0, kRootRole).toInt();
  if (bit < 0 || root < 0 || root >= static_cast<int>(roots_.size())) return;  // roots do not switch
  if (const std::optional<PinNode> node = SwitchPin(model_, roots_[static_cast<std::size_t>(root)], bit)) {
    ShowNode(item, *node);
  }
}

void PinWindow::closeEvent(QCloseEvent* event) {
  if (!unloaded_) {
    model_.ToolOpenFlags[kPinWindow] = false;
    unloaded_ = true;
  }
  QWidget::closeEvent(event);
}

void PinWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void PinWindow::Layout() {
  const double width = PixelsToTwips(this->width());
  const double height = PixelsToTwips(this->height());
  pinTree->setGeometry(TwipsRect(0, kStripHeight, width, height - kStripHeight));
  frame_->setGeometry(0, 0, this->width(), TwipsToPixels(kStripHeight));
  frame_->LayoutTopStrip();
}

}  // namespace veldrano::setup
