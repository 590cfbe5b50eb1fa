/*
 * Turns numeric run-time error codes into texts, and errno values into those codes. The errno of a
 * failed call becomes a code through IoCodeFromErrno, and IoErrorText later finds its text: ENOENT
 * gives 2, which reads "DOS Error: File not found." The texts lie in four arrays whose order
 * carries the numbering, so adding, removing or moving an entry renumbers those after it.
 */
#include "halvoren/run/io_error_text.h"

#include <cerrno>
#include <iterator>
#include <string_view>

#include "halvoren/run/run_errors.h"

namespace halvoren {
namespace {

// A block of consecutive codes: first belongs to texts[0], and the last code is first + count - 1.
// The texts pointer refers to a static array and owns nothing.
struct Group {
  int first;
  const std::string_view* texts;
  int count;
};

// Codes 1 to 18. The reserved entry at 14 holds its place so that 15 to 18 stay right.
constexpr std::string_view kDos[] = {
    "DOS Error: Invalid function number.", "DOS Error: File not found.", "DOS Error: Path not found.",
    "DOS Error: No handle available: all in use.", "DOS Error: Access denied.",
    "DOS Error: Invalid handle.", "DOS Error: Memory control blocks are invalid.",
    "DOS Error: Not enough memory.", "DOS Error: Invalid memory block address.",
    "DOS Error: Invalid SET command strings (environment).", "DOS Error: Invalid format.",
    "DOS Error: Invalid file access code.", "DOS Error: Invalid data.",
    "DOS Error: Reserved (no error?).", "DOS Error: Invalid drive specification.",
    "DOS Error: Requested removing current directory.", "DOS Error: Files must be on same device.",
    "DOS Error: No more files."};
constexpr std::string_view kIo[] = {
    "I/O Error: Disk read error.", "I/O Error: Disk write error.", "I/O Error: File not assigned.",
    "I/O Error: File not open.", "I/O Error: File not open for input.",
    "I/O Error: File not open for output.", "I/O Error: Invalid numeric format."};
constexpr std::string_view kCritical[] = {
    "Critical Error: Disk is write-protected.", "Critical Error: Unknown unit.",
    "Critical Error: Drive not ready.", "Critical Error: Unknown command.",
    "Critical Error: CRC error in data.", "Critical Error: Bad drive request structure length.",
    "Critical Error: Disk seek error.", "Critical Error: Unknown media type.",
    "Critical Error: Sector not found.", "Critical Error: Printer out of paper.",
    "Critical Error: Device write fault.", "Critical Error: Device read fault.",
    "Critical Error: Hardware failure."};
constexpr std::string_view kFatal[] = {
    "*** FATAL ERROR: Division by zero.", "*** FATAL ERROR: Range check error.",
    "*** FATAL ERROR: Stack overflow error.", "*** FATAL ERROR: Heap overflow error.",
    "*** FATAL ERROR: Invalid pointer operation.", "*** FATAL ERROR: Floating point overflow.",
    "*** FATAL ERROR: Floating point underflow.", "*** FATAL ERROR: Invalid floating point operation.",
    "*** FATAL ERROR: Overlay manager not installed.", "*** FATAL ERROR: Overlay file read error.",
    "*** FATAL ERROR: Object not initialized.", "*** FATAL ERROR: Call to abstract method.",
    "*** FATAL ERROR: Stream registration error.", "*** FATAL ERROR: Collection index out of range.",
    "*** FATAL ERROR: Collection overflow error.", "*** FATAL ERROR: Arithmetic overflow error.",
    "*** FATAL ERROR: General Protection fault."};

// The blocks cover 1 to 18, 100 to 106, 150 to 162 and 200 to 216. They must not overlap, since
// the first block that holds a code wins. Counts come from the arrays, so a text appended to one
// extends its range.
constexpr Group kGroups[] = {{1, kDos, int(std::size(kDos))},
                             {100, kIo, int(std::size(kIo))},
                             {150, kCritical, int(std::size(kCritical))},
                             {200, kFatal, int(std::size(kFatal))}};

}  // namespace

std::string IoErrorText(int code) {
  // Code 0 means no error and gives an empty text.
  if (code == 0) return {};
  // For example, 152 lies in the block from 150, so index 2 gives "Critical Error: Drive not
  // ready." Codes in the gaps, such as 19, and negative ones match no block and fall through to
  // the numbered text.
  for (const auto& g : kGroups)
    if (code >= g.first && code < g.first + g.count) return std::string(g.texts[code - g.first]);
  return "Unrecognized error: " + std::to_string(code) + ".";
}

// Call this only after a failure: no path returns 0, so even an errno of 0 comes back as the error
// 100.
int IoCodeFromErrno(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return 3;
    case EMFILE: case ENFILE: return 4;
    // EISDIR is grouped with the permission errors, so a folder opened as a file reads "Access
    // denied."
    case EACCES: case EPERM: case EISDIR: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EXDEV: return 17;
    case EROFS: return 150;
    case ENOSPC: case EFBIG: return 101;
    case EIO: return 100;
    // An errno not listed still gets a code that has a text, the disk read error.
    default: return 100;
  }
}

}  // namespace halvoren
