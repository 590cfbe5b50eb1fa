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
  // Line bi of before stands as line aj of after; `confirmed` also asks it
  // of the line after each (or that either ends there), since one line
  // alone may be a copy of another.
  auto same = [&](std::size_t bi, std::size_t aj, bool confirmed) {
    if (bi >= before.size() || aj >= after.size() || before[bi] != after[aj]) return false;
    return !confirmed || bi + 1 >= before.size() || aj + 1 >= after.size() || before[bi + 1] == after[aj + 1];
  };
  // The first step in 1..kLookAhead for which `found` holds, or 0.
  auto nearest = [](auto found) {
    for (std::size_t d = 1; d <= kLookAhead; ++d)
      if (found(d)) return d;
    return std::size_t{0};
  };
  while (j < after.size()) {
    if (i < before.size() && after[j] == before[i]) {
      user[j] = UserText(i);
      out[j++] = At(i++);
      continue;
    }
    // The fewest lines that explain the difference: lines inserted above
    // line i, lines dropped before line j, or line i rewritten into several;
    // matches of two lines first.
    std::size_t inserted = 0, dropped = 0, rewritten = 0;
    for (bool confirmed : {true, false}) {
      if (i < before.size()) {
        inserted = nearest([&](std::size_t d) { return same(i, j + d, confirmed); });
        rewritten = nearest([&](std::size_t r) { return same(i + 1, j + r, confirmed); });
      }
      dropped = nearest([&](std::size_t e) { return same(i + e, j, confirmed); });
      if (inserted != 0 || dropped != 0 || rewritten != 0) break;
    }
    const auto fewest = [](std::size_t a, std::size_t b) { return a != 0 && (b == 0 || a <= b); };
    if (inserted != 0 && fewest(inserted, dropped) && fewest(inserted, rewritten)) {
      // Lines inserted above a kept line belong with it.
      for (std::size_t k = 0; k < inserted; ++k) out[j + k] = At(i);
      j += inserted;
    } else if (dropped != 0 && fewest(dropped, rewritten)) {
      i += dropped;
    } else if (rewritten != 0) {
      // A line rewritten in place or expanded into several keeps its origin and its mark.
      for (std::size_t k = 0; k < rewritten; ++k) {
        user[j + k] = UserText(i);
        out[j + k] = At(i);
      }
      j += rewritten;
      ++i;
    } else {
      user[j] = UserText(i);
      out[j++] = originAt(i);
    }
  }
  origins_ = std::move(out);
  userText_ = std::move(user);
}

}  // namespace veldrano::compiler
