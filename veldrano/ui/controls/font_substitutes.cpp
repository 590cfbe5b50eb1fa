#include "veldrano/ui/controls/font_substitutes.h"

#include <array>
#include <utility>

namespace veldrano::controls {

namespace {
const std::array<std::pair<const char*, const char*>, 4> kSubstitutes{{
    {"MS Sans Serif", "DejaVu Sans"},
    {"Courier New", "DejaVu Sans Mono"},
    {"Times New Roman", "DejaVu Serif"},
    {"Comic Sans MS", "DejaVu Sans"},
}};
}  // namespace

QString SubstituteFace(const QString& face) {
  for (const auto& [from, to] : kSubstitutes) {
    if (face.compare(QLatin1String(from), Qt::CaseInsensitive) == 0) return QString::fromLatin1(to);
  }
  return face;
}

QFont MakeFont(const QString& face, double pointSize, bool bold, bool italic, bool underline) {
  QFont font(SubstituteFace(face));
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  return font;
}

}  // namespace veldrano::controls
