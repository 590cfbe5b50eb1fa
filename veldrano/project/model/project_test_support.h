#pragma once
// Helpers shared by the project model tests: a scratch folder and a model
// whose settings all differ from their defaults.
#include <filesystem>
#include <string>
#include <vector>

#include "common/scratch_test_support.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::testing {

using common::testing::ScratchFolder;
using common::testing::WriteText;

// A new project: ClearProjectSettings on a fresh model.
ProjectModel NewProject();

// Every stored setting set to a value other than its default, chosen so that
// the readers take it back unchanged.
ProjectModel DistinctProject();

std::vector<std::string> Lines(const std::string& text);

}  // namespace veldrano::testing
