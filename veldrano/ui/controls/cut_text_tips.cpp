#include "veldrano/ui/controls/cut_text_tips.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTableView>
#include <QToolTip>
#include <QTreeView>

namespace veldrano::controls {

namespace {

bool Cut(const QString& text, const QFont& font, int room) {
  return !text.isEmpty() && QFontMetrics(font).horizontalAdvance(text) + 6 > room;
}

class CutTextTips : public QObject {
 public:
  explicit CutTextTips(QAbstractItemView& view) : QObject(&view), view_(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    QString text;
    QFont font = view_.font();
    int room = 0;
    if (auto* header = qobject_cast<QHeaderView*>(watched->parent())) {
      const int section = header->logicalIndexAt(help->pos());
      if (section < 0) return false;
      text = header->model()->headerData(section, header->orientation()).toString();
      room = header->sectionSize(section);
      font = header->font();
    } else {
      const QModelIndex index = view_.indexAt(help->pos());
      if (!index.isValid()) return false;
      if (!index.data(Qt::ToolTipRole).toString().isEmpty()) return false;  // its own tip shows
      text = index.data(Qt::DisplayRole).toString();
      const QVariant itemFont = index.data(Qt::FontRole);
      if (itemFont.isValid()) font = itemFont.value<QFont>();
      room = view_.visualRect(index).width();
    }
    if (!Cut(text, font, room)) {
      QToolTip::hideText();
      return false;
    }
    QToolTip::showText(help->globalPos(), text, qobject_cast<QWidget*>(watched));
    return true;
  }

 private:
  QAbstractItemView& view_;
};

}  // namespace

void ShowCutTextsOnHover(QAbstractItemView& view) {
  auto* tips = new CutTextTips(view);
  view.viewport()->installEventFilter(tips);
  QHeaderView* headers[2] = {};
  if (auto* table = qobject_cast<QTableView*>(&view)) {
    headers[0] = table->horizontalHeader();
    headers[1] = table->verticalHeader();
  } else if (auto* tree = qobject_cast<QTreeView*>(&view)) {
    headers[0] = tree->header();
  }
  for (QHeaderView* header : headers)
    if (header) header->viewport()->installEventFilter(tips);
}

}  // namespace veldrano::controls
