#pragma once
// The number of the text a diagnostic shows, for tests that check a
// diagnostic by its number.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::testing {

// The longest numbered text the diagnostic holds, so that "Variable Bit not
// defined" is not taken for "... as pin of port"; -1 when it holds none.
inline int TextNumberOf(const std::string& diagnostic) {
  int best = -1;
  std::size_t length = 0;
  for (int n = 1; n < 1000; ++n) {
    if (!HasText(n)) continue;
    const std::string text = vb::Trim(LoadText(n));
    if (text.size() > length && diagnostic.find(text) != std::string::npos) {
      best = n;
      length = text.size();
    }
  }
  return best;
}

}  // namespace veldrano::testing
