#include "veldrano/compiler/glcd/glcd_picture.h"

#include <fstream>
#include <iterator>

namespace veldrano::compiler {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;  // the smallest header with the fields read here
constexpr int kLargestSide = 1 << 15;

uint32_t Le(const std::vector<uint8_t>& b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | b[at + static_cast<std::size_t>(k)];
  return v;
}

uint32_t Rgb(const std::vector<uint8_t>& b, std::size_t at) {
  return (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 1]} << 8) | b[at];
}

}  // namespace

uint32_t GlcdPicture::Colour(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return kWhite;
  return colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

std::optional<GlcdPicture> ReadBmpPicture(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < kFileHeader + kInfoHeader || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const uint32_t pixelsAt = Le(b, 10, 4);
  const uint32_t headerSize = Le(b, 14, 4);
  const int32_t width = static_cast<int32_t>(Le(b, 18, 4));
  const int32_t rawHeight = static_cast<int32_t>(Le(b, 22, 4));
  const uint32_t bits = Le(b, 28, 2);
  const uint32_t compression = Le(b, 30, 4);
  const uint32_t used = Le(b, 46, 4);
  if (headerSize < kInfoHeader || compression != 0 || width <= 0 || rawHeight == 0 || width > kLargestSide ||
      rawHeight > kLargestSide || rawHeight < -kLargestSide)
    return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;

  std::vector<uint32_t> palette;
  if (bits <= 8) {
    const std::size_t count = used != 0 && used <= (1u << bits) ? used : (std::size_t{1} << bits);
    const std::size_t at = kFileHeader + headerSize;
    if (at + 4 * count > b.size()) return std::nullopt;
    for (std::size_t k = 0; k < count; ++k) palette.push_back(Rgb(b, at + 4 * k));
  }
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  if (pixelsAt + stride * static_cast<std::size_t>(height) > b.size()) return std::nullopt;

  GlcdPicture p;
  p.width = width;
  p.height = height;
  p.colours.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::size_t row = pixelsAt + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::size_t ux = static_cast<std::size_t>(x);
      uint32_t colour = 0;
      if (bits >= 24) {
        colour = Rgb(b, row + ux * (bits / 8));
      } else {
        const std::size_t bit = ux * bits;
        const uint32_t index = (b[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= palette.size()) return std::nullopt;
        colour = palette[index];
      }
      p.colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + ux] = colour;
    }
  }
  return p;
}

GlcdPictureReader& PictureReader() {
  static GlcdPictureReader reader = ReadBmpPicture;
  return reader;
}

}  // namespace veldrano::compiler
