#pragma once
// Helpers shared by the project model tests: a scratch folder and a model
// whose settings all differ from their defaults.
#include <filesystem>
#include <string>
#include <vector>

#include "veldrano/project/model/project_model.h"

namespace veldrano::testing {

// A fresh empty folder under the system's temporary folder.
std::filesystem::path ScratchFolder(const std::string& name);

// A new project: ClearProjectSettings on a fresh model.
ProjectModel NewProject();

// Every stored setting set to a value other than its default, chosen so that
// the readers take it back unchanged.
ProjectModel DistinctProject();

std::vector<std::string> Lines(const std::string& text);

void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace veldrano::testing
