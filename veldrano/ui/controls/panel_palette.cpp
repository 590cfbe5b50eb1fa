#include "veldrano/ui/controls/panel_palette.h"

#include <array>

namespace veldrano::controls {

namespace {

// Schemes 0 to 6; 5 (pointer over the button) and 6 (pressed) are xFrameMod's only.
const std::array<PanelColors, 7> kSchemes{{
    {0x000000, 0xAFAFAF, 0xCFCFCF, 0x000000, 0xEFEFEF, 0xFFFFFF, 0xCFCFCF, 0xF8F8F8},
    {0xBB6132, 0xFFFFFF, 0xCF9365, 0xFFFFFF, 0xEBC2A5, 0xFFFFFF, 0xC06E40, 0xF8E9DE},
    {0x447864, 0x74AA9B, 0x74AA9B, 0x447864, 0xE3EFEC, 0xFFFFFF, 0x79B1A2, 0xE3EFEC},
    {0x7E6666, 0xBBA9A8, 0xBBA9A8, 0x7E6666, 0xF2EBEC, 0xFFFFFF, 0xD7C3C6, 0xF5F0F0},
    {0xC0C0C0, 0xFFFFFF, 0xE0E0E0, 0xFFFFFF, 0xC0C0C0, 0xE0E0E0, 0x004040, 0xE0E0E0},
    {0x000000, 0xAFAFAF, 0xFFFFFF, 0x000000, 0xEFEFEF, 0xFFFFFF, 0x808080, 0xF8F8F8},
    {0x000000, 0xAFAFAF, 0xFFFFFF, 0x000000, 0xEFEFEF, 0xFFFFFF, 0xF8F8F8, 0x808080},
}};

const PanelColors kDisabled{0x759797, 0xCFCFCF, 0x80A7BF, 0x759797,
                            0xF8FAFA, 0xFFFFFF, 0x90ABAB, 0xE0E7E7};

constexpr OleColor kFrameModScheme0HeaderBottom = 0xC0C0C0;

}  // namespace

std::optional<PanelColors> SchemeColors(PanelKind kind, int scheme, bool enabled) {
  if (!enabled) return kDisabled;
  const int last = kind == PanelKind::Frame ? 4 : 6;
  if (scheme < 0 || scheme > last) return std::nullopt;
  PanelColors colors = kSchemes[static_cast<size_t>(scheme)];
  if (scheme == 0 && kind == PanelKind::FrameMod) colors.HeaderGradientBottom = kFrameModScheme0HeaderBottom;
  return colors;
}

}  // namespace veldrano::controls
