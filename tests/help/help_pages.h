#pragma once
// Reading the help pages for their tests: the pages, their example programs
// and the sheet settings an example names, and a compile of a few lines.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/project/model/project_model.h"

namespace helptest {

inline const std::filesystem::path kHelp = HELP_DIR;

std::string ReadFile(const std::filesystem::path& path);
// The text of a page's markup with its entities replaced.
std::string Unescape(std::string s);
// The data- attributes of an opening tag's text, by name, their values unescaped.
std::map<std::string, std::string> DataAttributes(const std::string& text);
// Every page, by name.
std::vector<std::filesystem::path> Pages();

// A <pre class="example"> of a page: the chips it names in data-device (the
// first in `device`), the sheet set-up it assumes, its lines. data-setup holds
// one set-up name for every chip and "CHIP:name" words for a chip of its own.
struct Example {
  std::string page;
  std::string device;
  std::vector<std::string> devices;
  std::string setup;
  std::vector<std::string> lines;
  std::map<std::string, std::string> setups;  // by chip, where it has its own
  const std::string& SetupFor(const std::string& chip) const {
    const auto own = setups.find(chip);
    return own == setups.end() ? setup : own->second;
  }
};
std::vector<Example> Examples();
// The example of `page` that comes `index`-th on it.
Example ExampleOf(const std::string& page, std::size_t index = 0);

using SheetSetup = std::function<void(veldrano::ProjectModel&)>;
// The sheet settings that the pages tell the reader to make, by the name an
// example gives in data-setup ("" for none); they are saved to the settings
// file, which the compile reads again.
SheetSetup SetupNamed(const std::string& name);
bool HasSetup(const std::string& name);
// The set-up `name` with `change` after it, saved for the compile.
SheetSetup With(const std::string& name, std::function<void(veldrano::ProjectModel&)> change);

// What a compile of some lines said.
struct Compiled {
  std::vector<std::string> texts;
  std::vector<std::optional<long>> lines;  // beside `texts`
  veldrano::DeviceRecords device;          // the chip as loaded
  std::vector<std::string> asmLines;       // the generated program
  std::string Report() const;
  // The compile counted no error.
  bool Clean() const;
  // The compile counted one error.
  bool OneError() const;
};
Compiled CompileLines(const std::vector<std::string>& lines, const std::string& device, const std::string& setup,
                      const std::string& oscillatorHz = "4000000");

// The same with the sheet set up by `setup`.
Compiled CompileLines(const std::vector<std::string>& lines, const std::string& device, const SheetSetup& setup,
                      const std::string& oscillatorHz = "4000000");

// A folder of this test process for outputs.
std::filesystem::path Scratch(const std::string& name);

}  // namespace helptest
