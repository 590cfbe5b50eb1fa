#pragma once
// The graphic LCD of the tests: on, its bus on port D, D/I RC0, R/W RC1,
// E RC2, CS1 RC3, CS2 RC4, RST RC5.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler::testing {

inline void WireGlcd(ProjectModel& m) {
  m.GLcd.Enable = true;
  m.GLcd.Bus = "PORTD0/7";
  m.GLcd.Di = "PORTC,0";
  m.GLcd.Rw = "PORTC,1";
  m.GLcd.E = "PORTC,2";
  m.GLcd.Cs1 = "PORTC,3";
  m.GLcd.Cs2 = "PORTC,4";
  m.GLcd.Reset = "PORTC,5";
}

// A 24-bit BMP of width x height, stored bottom-up, with the colour
// (0xRRGGBB) of each pixel.
inline void WriteBmp24(const std::filesystem::path& file, int width, int height,
                       const std::function<uint32_t(int x, int y)>& colour) {
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
  const uint32_t size = 54 + stride * static_cast<uint32_t>(height);
  std::vector<uint8_t> b(size, 0);
  const auto put = [&](std::size_t at, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      put(54 + stride * static_cast<uint32_t>(height - 1 - y) + static_cast<uint32_t>(x) * 3, colour(x, y), 3);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                              static_cast<std::streamsize>(b.size()));
}

// The 40 x 20 picture of the bitmap tests: a slanting pattern, the top row and
// the right column black, and one light grey pixel at (5, 5).
inline uint32_t FixtureColour(int x, int y) {
  if (x == 5 && y == 5) return 0xFEFEFE;
  return (x + 2 * y) % 7 == 0 || x == 39 || y == 0 ? 0x000000 : 0xFFFFFF;
}

}  // namespace veldrano::compiler::testing
