#include "veldrano/compiler/core/asm_line_origins.h"

#include <utility>

namespace veldrano::compiler {
namespace {

// How far the realignment looks for a line the rewrite kept.
constexpr std::size_t kLookAhead = 48;

}  // namespace

void AsmLineOrigins::Sync(std::size_t lineCount, long sourceLine) {
  origins_.resize(lineCount, sourceLine);
  userText_.resize(lineCount, 0);
}

void AsmLineOrigins::MarkUserText(std::size_t line) {
  if (line >= userText_.size()) userText_.resize(line + 1, 0);
  userText_[line] = 1;
}

void AsmLineOrigins::Realign(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::vector<long> out(after.size(), -1);
  std::vector<char> user(after.size(), 0);
  std::size_t i = 0;
  std::size_t j = 0;
  auto originAt = [&](std::size_t k) {
    return k < before.size() ? At(k) : (before.empty() ? -1L : At(before.size() - 1));
  };
  while (j < after.size()) {
    if (i < before.size() && after[j] == before[i]) {
      user[j] = UserText(i);
      out[j++] = At(i++);
      continue;
    }
    // Lines inserted above a kept line belong with it.
    std::size_t d = 1;
    if (i < before.size()) {
      while (d <= kLookAhead && j + d < after.size() && after[j + d] != before[i]) ++d;
    }
    if (i < before.size() && d <= kLookAhead && j + d < after.size()) {
      for (std::size_t k = 0; k < d; ++k) out[j + k] = At(i);
      j += d;
      continue;
    }
    // Lines dropped by the rewrite.
    std::size_t e = 1;
    while (e <= kLookAhead && i + e < before.size() && before[i + e] != after[j]) ++e;
    if (e <= kLookAhead && i + e < before.size()) {
      i += e;
      continue;
    }
    // A line rewritten in place (or expanded into several).
    user[j] = UserText(i);
    out[j++] = originAt(i);
  }
  origins_ = std::move(out);
  userText_ = std::move(user);
}

}  // namespace veldrano::compiler
