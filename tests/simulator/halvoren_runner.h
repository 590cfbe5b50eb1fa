#pragma once
// Runs the built assembler on an .ASM file and loads what it writes.
#include <filesystem>
#include <string>
#include <vector>

#include "hex_image.h"

namespace qorsim {

// The assembler built in this tree.
std::filesystem::path DefaultHalvorenPath();

struct Assembly {
  int exitCode = -1;
  std::string output;                 // what the assembler printed
  std::filesystem::path hexFile;      // <folder>/<name up to its first ".">.HEX
  std::filesystem::path listingFile;  // the same with .LST
  std::filesystem::path errorFile;    // the same with .ERR
};

// The whole text of a file the assembler left (empty when there is none).
std::string ReadOutputText(const std::filesystem::path& file);

// Runs `halvoren` with the .ASM's folder as working directory: the options,
// then the bare file name (no shell). Throws SimError when it cannot be started.
Assembly RunHalvoren(const std::filesystem::path& asmFile,
                     const std::vector<std::string>& options = {"/q"},
                     const std::filesystem::path& halvoren = DefaultHalvorenPath());

// Assembles and loads the HEX image. Throws SimError with the assembler's
// output and its error file when it fails or writes no HEX file.
HexImage AssembleAndLoad(const std::filesystem::path& asmFile,
                         const std::vector<std::string>& options = {"/q"},
                         const std::filesystem::path& halvoren = DefaultHalvorenPath());

}  // namespace qorsim
