/*
 * Turns the leading digits of a name into a process number and asks the system whether that
 * process still exists.
 */
#include "common/ended_process.h"

#include <signal.h>

#include <cerrno>
#include <limits>

namespace common {

std::optional<pid_t> LeadingProcessNumber(std::string_view text, char separator) {
  const std::size_t end = separator == '\0' ? text.size() : text.find(separator);
  // Ten digits hold the largest 32-bit pid, 2147483647, and keep the sum well inside long long.
  if (end == 0 || end == std::string_view::npos || end > 10) return std::nullopt;
  long long number = 0;
  for (const char c : text.substr(0, end)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number <= 0 || number > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(number);
}

bool ProcessEnded(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace common
