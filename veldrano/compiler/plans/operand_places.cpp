/*
 * Lists a WordAt for each token index from first up to, but not including, kLineTokenCount.
 */
#include "veldrano/compiler/plans/operand_places.h"

#include "veldrano/project/model/compiler_records.h"

namespace veldrano::compiler {

std::vector<Operand> WordsFrom(int first) {
  std::vector<Operand> words;
  for (int i = first; i < kLineTokenCount; ++i) words.push_back(WordAt(i));
  return words;
}

}  // namespace veldrano::compiler
