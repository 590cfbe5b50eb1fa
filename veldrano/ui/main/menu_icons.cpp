#include "veldrano/ui/main/menu_icons.h"

#include <QPainter>
#include <QPixmap>

namespace veldrano::ui {

namespace {

struct IconLook {
  int key;
  QRgb fill;
  const char* glyph;
};

// One look per key: a coloured tile with a short mark.
constexpr IconLook kLooks[] = {
    {1, 0x3C78B4, "i"},  {2, 0xC85A28, "C"},  {3, 0x8C8C8C, "X"},  {4, 0x4682B4, "?"},  {5, 0x6E6EAA, "C"},
    {6, 0xD2A03C, "O"},  {8, 0xB43232, "D"},  {9, 0x50A050, "<"},  {10, 0x50A050, ">"}, {11, 0x8C6EB4, "P"},
    {13, 0x325ABE, "S"}, {14, 0x5A5A5A, "P"}, {15, 0x28A0A0, "H"}, {16, 0xF0F0F0, "N"}, {17, 0xA03232, "E"},
    {19, 0x3C3C8C, "F"}, {22, 0x1E8C1E, "P"}, {23, 0xC83232, "E"}, {24, 0x3C8CC8, "B"}, {25, 0x8C8C1E, "V"},
};

}  // namespace

QIcon MenuIcon(const std::string& key) {
  if (key.rfind("s_Key", 0) != 0) return {};
  const int number = std::atoi(key.c_str() + 5);
  for (const IconLook& look : kLooks) {
    if (look.key != number) continue;
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill(look.fill);
    p.setBrush(fill);
    p.setPen(fill.darker(150));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(fill.lightness() > 160 ? Qt::black : Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, look.glyph);
    return QIcon(picture);
  }
  return {};
}

}  // namespace veldrano::ui
