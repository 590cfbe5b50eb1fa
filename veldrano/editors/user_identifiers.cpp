#include "veldrano/editors/user_identifiers.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/project/model/compiler_records.h"

namespace veldrano::editors {

std::string CollectUserIdentifiers(const std::vector<std::string>& lines) {
  std::string names;
  std::vector<std::string> tokens(kLineTokenCount);
  for (const std::string& line : lines) {
    const std::string upper = vb::UCase(line);
    if (upper.find("DIM ") != std::string::npos && upper.find(" AS ") != std::string::npos) {
      compiler::TokenizeBasicEditorLine(line, tokens);
      names += tokens[1] + "\n";
    }
    if (upper.find("FUNCTION ") != std::string::npos && upper.find(" AS ") != std::string::npos) {
      compiler::TokenizeBasicEditorLine(line, tokens);
      // The token after the first FUNCTION; none when FUNCTION is not a token
      // of its own or ends the token list.
      for (std::size_t t = 0; t + 1 < tokens.size(); ++t) {
        if (vb::UCase(tokens[t]) == "FUNCTION") {
          names += tokens[t + 1] + "\n";
          break;
        }
      }
    }
  }
  return names;
}

}  // namespace veldrano::editors
