#pragma once
// Files and folders named after the process that made them: a later process
// tells by the number whether their maker has ended, and only then removes
// them.
#include <sys/types.h>

#include <optional>
#include <string_view>

namespace common {

// The process number that `text` begins with, digits up to `separator` (or,
// when it is '\0', up to the end of the text); nullopt when the text does
// not begin so.
std::optional<pid_t> LeadingProcessNumber(std::string_view text, char separator);

// Whether no process has the number `pid` any more. A process this one may
// not signal is still there.
bool ProcessEnded(pid_t pid);

}  // namespace common
