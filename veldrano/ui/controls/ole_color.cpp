#include "veldrano/ui/controls/ole_color.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <optional>

namespace veldrano::controls {

namespace {

struct SystemColor {
  int index;
  OleColor classic;                       // the value when no palette is there
  std::optional<QPalette::ColorRole> role;  // where the palette keeps it
};

const std::array<SystemColor, 25> kSystemColors{{
    {0, 0xC8C8C8, std::nullopt},
    {1, 0x000000, std::nullopt},
    {2, 0xD1B499, std::nullopt},
    {3, 0xDBCDBF, std::nullopt},
    {4, 0xF0F0F0, QPalette::Window},
    {5, 0xFFFFFF, QPalette::Base},
    {6, 0x646464, std::nullopt},
    {7, 0x000000, QPalette::WindowText},
    {8, 0x000000, QPalette::Text},
    {9, 0x000000, std::nullopt},
    {10, 0xB4B4B4, std::nullopt},
    {11, 0xFCF7F4, std::nullopt},
    {12, 0xABABAB, std::nullopt},
    {13, 0xFF9933, QPalette::Highlight},
    {14, 0xFFFFFF, QPalette::HighlightedText},
    {15, 0xF0F0F0, QPalette::Button},
    {16, 0xA0A0A0, QPalette::Dark},
    {17, 0x6D6D6D, std::nullopt},
    {18, 0x000000, QPalette::ButtonText},
    {19, 0x000000, std::nullopt},
    {20, 0xFFFFFF, QPalette::Light},
    {21, 0x696969, QPalette::Shadow},
    {22, 0xE3E3E3, QPalette::Midlight},
    {23, 0x000000, QPalette::ToolTipText},
    {24, 0xE1FFFF, QPalette::ToolTipBase},
}};

}  // namespace

Rgb SplitColor(OleColor color) {
  return {static_cast<int>(color & 0xFF), static_cast<int>((color & 0xFF00) / 0x100),
          static_cast<int>((color & 0xFF0000) / 0x10000)};
}

OleColor RgbColor(int red, int green, int blue) {
  return static_cast<OleColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

OleColor TranslateColor(OleColor color) {
  if (!IsSystemColor(color)) return color;
  const int index = static_cast<int>(color & 0xFF);
  if (index >= static_cast<int>(kSystemColors.size())) return 0;
  const SystemColor& entry = kSystemColors[index];
  if (entry.role && qGuiApp) {
    const QColor c = QGuiApplication::palette().color(QPalette::Active, *entry.role);
    return RgbColor(c.red(), c.green(), c.blue());
  }
  return entry.classic;
}

QColor ToQColor(OleColor color) {
  const Rgb rgb = SplitColor(TranslateColor(color));
  return QColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace veldrano::controls
