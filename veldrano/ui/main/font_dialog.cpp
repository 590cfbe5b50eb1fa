#include "veldrano/ui/main/font_dialog.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <cstdlib>

namespace veldrano::ui {

QFont WithMatchingStyleName(QFont font) {
  const QString family = font.family();
  QString best;
  int bestDistance = 0;
  const bool slanted = font.style() != QFont::StyleNormal;
  for (const QString& style : QFontDatabase::styles(family)) {
    // An oblique face counts as slanted, as an italic one does.
    const QFont face = QFontDatabase::font(family, style, 10);
    if ((face.style() != QFont::StyleNormal) != slanted) continue;
    const int distance = std::abs(static_cast<int>(face.weight()) - static_cast<int>(font.weight()));
    if (best.isEmpty() || distance < bestDistance) {
      best = style;
      bestDistance = distance;
    }
  }
  if (!best.isEmpty()) font.setStyleName(best);
  return font;
}

std::optional<QFont> ChooseFont(const QFont& current, QWidget* parent) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, WithMatchingStyleName(current), parent);
  if (!ok) return std::nullopt;
  return chosen;
}

}  // namespace veldrano::ui
