#pragma once
// Pictures for GLCD LOADBMP: pixels as 0xRRGGBB colours, read from a file.
// The reader of uncompressed BMP files serves the compiler; the windows may
// put a reader of more formats in its place.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace veldrano::compiler {

struct GlcdPicture {
  static constexpr uint32_t kWhite = 0xFFFFFF;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colours;  // row by row from the top

  // Pixels outside the picture are white; any colour but pure white is set.
  uint32_t Colour(int x, int y) const;
  bool Set(int x, int y) const { return Colour(x, y) != kWhite; }
};

// An uncompressed BMP of 1, 4, 8, 24 or 32 bits a pixel, stored bottom-up or
// top-down; nullopt for anything else or a file that cannot be read.
std::optional<GlcdPicture> ReadBmpPicture(const std::filesystem::path& file);

using GlcdPictureReader = std::function<std::optional<GlcdPicture>(const std::filesystem::path&)>;
// The reader LOADBMP uses: ReadBmpPicture unless another was put in.
GlcdPictureReader& PictureReader();

}  // namespace veldrano::compiler
