#pragma once
// Takes a BASIC program from source to a running simulator: compiles it with
// the project's compiler, assembles it with Halvoren and loads the image.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "simulator.h"

namespace veldrano {
struct ProjectModel;
}

namespace qorsim {

struct BasicProgram {
  std::vector<std::string> asmLines;     // the generated program
  std::vector<std::string> diagnostics;  // the compiler list
  std::filesystem::path asmFile;
  std::unique_ptr<Simulator> sim;        // loaded, with the listing's symbols and line labels
};

// Compiles `source` for `device` (settings adjusted by `configure`), writes the
// .ASM into `folder`, assembles and loads it. Throws SimError when the compile
// counts an error or the assembler fails; the message holds the diagnostics.
BasicProgram BuildBasicProgram(const std::vector<std::string>& source, const std::string& device,
                               const std::filesystem::path& folder,
                               const std::function<void(veldrano::ProjectModel&)>& configure = {});

// Builds `source` into a fresh `folder` (the listing's line labels loaded too)
// and runs it from power-on to `label`; throws SimError when the build fails
// or the label is not reached within `cycles`.
BasicProgram RunBasicProgramTo(const std::vector<std::string>& source, const std::string& device,
                               const std::filesystem::path& folder, const std::string& label, uint64_t cycles);

}  // namespace qorsim
