#pragma once
// The largest arrays a program can declare on a project.
#include <array>
#include <cstdint>
#include <filesystem>

#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {

// The largest last index of a BYTE, a WORD and a LONG array that DIM takes in
// a program of that one array on `project` (its device loaded): the compile's
// own registers placed first, then the allocation's fit rule. -1 where not
// even one element fits.
std::array<int32_t, 3> LargestArrayBounds(const ProjectModel& project, const std::filesystem::path& programFolder);

}  // namespace veldrano::compiler
