#pragma once
// GLCD LOADBMP: a picture becomes a table of display bytes in the project
// include file, page by page, and a routine draws the table from the current
// display position. Each picture file is converted once per build.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "veldrano/compiler/core/checked_lines.h"

#include "veldrano/compiler/glcd/glcd_picture.h"

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::compiler {

// The key of a bitmap: its file's full path.
std::string BitmapKey(const ProjectModel& m, const std::string& text);

// The file name as a label: letters, digits and "_" kept, anything else "_".
// LOADBMP shortens a long one to fit the assembler's labels.
std::string BitmapLabel(const std::string& fileName);

// The table: "Label_BMP_" and the label, then for every page of 8 lines (at
// least one) the bytes of `columns` columns, bit 0 the page's top line, in
// "dt" rows that break after columns 32, 64 and 96.
std::vector<std::string> BitmapTableRows(const GlcdPicture& picture, const std::string& label, int lines,
                                         int columns);

struct Compiler;
// LOADBMP of `path` as written, drawn `lines` by `columns`: a picture this
// build converted before, or a new one read with its table made; refused
// for a new picture that cannot be read, or whose label another picture has.
std::variant<BitmapLine, std::string> PlanLoadBmp(Compiler& c, const std::string& path, int64_t lines,
                                                  int64_t columns);

}  // namespace veldrano::compiler
