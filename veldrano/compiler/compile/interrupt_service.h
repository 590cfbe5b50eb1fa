#pragma once
// The time an interrupt holds the program up, read from the finished
// program: from the vector through the saves, the handlers it calls and the
// restores to its retfie.
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

struct InterruptService {
  int cycles = 0;                 // the longest pass, with the hardware's entry
  std::set<std::size_t> reached;  // the lines a pass may run
};

// The longest pass through the routine that starts below `marker`. A jump
// back (a loop) counts its body once: the length known without the loop's
// count. `cycles` gives an instruction's cycles when it does not skip.
InterruptService LongestInterruptService(const std::vector<std::string>& lines, std::string_view marker,
                                         const std::function<int(std::string_view)>& cycles);

}  // namespace veldrano::compiler
