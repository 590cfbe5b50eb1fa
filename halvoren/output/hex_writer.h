#pragma once
// Writes the program image, read back from the closed symbolic-debug file, as a
// hex file in one of the record formats of hex_format.h. Lines end in CR LF.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/output_contents.h"
#include "halvoren/output/output_files.h"

namespace halvoren {

enum class HexWriteStatus {
  Written,
  CodeFileUnreadable,  // the debug file could not be reopened
  HexFileNotCreated,   // the caller shows `message` and stops the run
};

struct HexWriteResult {
  HexWriteStatus status = HexWriteStatus::Written;
  std::string message;  // e.g. Couldn't open hex file "A.HEX".
  bool ok() const { return status == HexWriteStatus::Written; }
};

// The name as written: `hexName` with the format's default extension appended
// when its file name has none.
std::string HexFileName(const std::string& hexName, int format);

// The files a format writes under a name, each with the format of its
// lines: INHX8S under a name ending in "HXL" writes its high bytes beside it,
// under "HXH".
std::vector<std::pair<std::string, int>> HexFiles(const std::string& hexName, int format);

// The lines of the hex file (without line ends) for a format; INHX8S gives the
// low-byte file, kHexInhx8sHigh the high-byte file. Read and write failures
// throw std::system_error.
std::vector<std::string> HexFileLines(const std::filesystem::path& codPath, int format, HexWriteStatus& status);

// Writes the hex file (and for INHX8S with a name ending in "HXL" the ".HXH"
// file too). Each file is written to a temporary file and renamed into place
// when complete. A file that cannot be written, or that is one of `inputs`
// (the files the run read), is HexFileNotCreated, and then no hex output of
// the name is left behind.
// With `outputs`, the files are committed with the run's other outputs.
HexWriteResult WriteHexFile(const std::filesystem::path& codPath, const std::string& hexName, int format,
                            const std::vector<std::string>& inputs = {}, OutputFiles* outputs = nullptr);

using common::HoldsImage;

// Which files under the image names are removed: any, or only those that
// hold an image (before a run knows its includes, another file under such a
// name may be one of them).
enum class StaleFiles { Any, ImagesOnly };

// Removes hex output left by an earlier run, so that a run which ends with
// errors, a fatal stop or an object file leaves no stale image behind: the
// file this format would write and, for a name without extension, the ".HEX",
// ".HXL", ".HXH" and ".ASC" files of that name; for a name ending in "HXL" also its
// ".HXH" partner. A link stays and the file it names goes. A file that is one
// of `inputs` is kept, and so is anything that is not a regular file (a
// folder, a pipe, a link to either).
void RemoveStaleHexFiles(const std::string& hexName, int format, const std::vector<std::string>& inputs = {},
                         StaleFiles which = StaleFiles::Any);

}  // namespace halvoren
