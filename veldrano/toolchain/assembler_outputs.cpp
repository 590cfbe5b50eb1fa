/*
 * Derives the file names of an assembler run from the .ASM path and clears away what an earlier
 * run left there. One table pairs each output extension with a check of the file's contents, and
 * both the list of outputs and their removal walk it, so a new kind of output needs one entry.
 * RemoveAssemblerOutputs has to run before the assembler: it stamps a HEX file that stays, and
 * IsLeftOver later holds that stamp against the disk to tell the old image from a new one.
 */
#include "veldrano/toolchain/assembler_outputs.h"

#include <array>

#include "common/output_contents.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/toolchain/asm_includes.h"

namespace veldrano::ui {

std::optional<std::filesystem::path> AsmPathOfSource(const std::filesystem::path& source) {
  // MAIN.BAS gives MAIN.ASM, while main.asm is refused, since its .ASM would be the source itself
  // or differ from it only in case. A path that ends in a folder separator has no file name and is
  // refused too.
  if (source.filename().empty() || vb::SameText(source.extension().string(), ".ASM")) return std::nullopt;
  std::filesystem::path asmPath = source;
  asmPath.replace_extension(".ASM");
  return asmPath;
}

std::filesystem::path AssemblerOutputPath(const std::filesystem::path& asmPath, const std::string& extension) {
  // The cut is at the first dot, where replace_extension would cut at the last: DEMO.V2.ASM gives
  // DEMO.LST. Sources that share the part before the first dot therefore share their outputs.
  const std::string name = asmPath.filename().string();
  return asmPath.parent_path() / (name.substr(0, name.find('.')) + extension);
}

std::vector<std::string> AssemblerArguments(const std::string& deviceName, const std::string& sourceName) {
  std::vector<std::string> arguments = {"/e+", "/l+", "/x-", "/w0", "/c+", "/m+", "/rhex", "/p" + deviceName, "/q"};
  if (!sourceName.empty()) arguments.push_back(sourceName);
  return arguments;
}

namespace {

// The check keeps a file that merely has the name of an output, but other contents, from being
// removed.
struct OutputKind {
  const char* extension;
  bool (*holdsOutput)(const std::filesystem::path&);
};
constexpr std::array<OutputKind, 4> kOutputKinds = {{{".LST", common::HoldsListing},
                                                     {".ERR", common::HoldsErrorLines},
                                                     {".COD", common::HoldsDebugFile},
                                                     {".HEX", common::HoldsImage}}};

}  // namespace

std::vector<std::filesystem::path> AssemblerOutputPaths(const std::filesystem::path& asmPath) {
  std::vector<std::filesystem::path> outputs;
  for (const OutputKind& kind : kOutputKinds) outputs.push_back(AssemblerOutputPath(asmPath, kind.extension));
  return outputs;
}

bool ReadBySources(const std::filesystem::path& file, const std::filesystem::path& asmPath,
                   const std::vector<std::filesystem::path>& sources) {
  return AnyMayInclude(IncludedFiles(sources, asmPath.parent_path()), file);
}

std::optional<LeftOverImage> RemoveAssemblerOutputs(const std::filesystem::path& asmPath,
                                                    const std::vector<std::filesystem::path>& sources) {
  // Gathered before anything is removed, because included files are themselves read for further
  // includes.
  const auto included = IncludedFiles(sources, asmPath.parent_path());
  for (const OutputKind& kind : kOutputKinds) {
    const std::filesystem::path output = AssemblerOutputPath(asmPath, kind.extension);
    if (AnyMayInclude(included, output) || !kind.holdsOutput(output)) continue;
    std::error_code error;
    std::filesystem::remove(output, error);
  }
  const std::filesystem::path hex = AssemblerOutputPath(asmPath, ".HEX");
  std::error_code error;
  // The HEX may stay because its removal failed, because a source includes it or because its
  // contents are no image; the caller gets the same answer for each. A failed removal of the other
  // outputs is passed over.
  if (!std::filesystem::exists(hex, error)) return std::nullopt;
  const auto written = std::filesystem::last_write_time(hex, error);
  return LeftOverImage{hex, error ? std::filesystem::file_time_type::min() : written};
}

bool RemoveGeneratedProgram(const std::filesystem::path& asmPath) {
  std::error_code error;
  // symlink_status looks at the link itself, so a link to a regular file is not taken for one: the
  // answer is false, and link and target stay.
  const auto status = std::filesystem::symlink_status(asmPath, error);
  if (error || !std::filesystem::exists(status)) return true;
  if (!std::filesystem::is_regular_file(status)) return false;
  return std::filesystem::remove(asmPath, error) && !error;
}

bool IsLeftOver(const std::optional<LeftOverImage>& image, const std::filesystem::path& hexPath) {
  // Paths are compared as text, so another spelling of the same file does not match.
  if (!image || hexPath != image->hex) return false;
  std::error_code error;
  const auto written = std::filesystem::last_write_time(hexPath, error);
  // Equality, not order: a file with a different stamp counts as written anew, even if the stamp
  // is older.
  return !error && written == image->written;
}

}  // namespace veldrano::ui
