#pragma once
// The statement tokenizer's rule for character constants, for readers of
// BASIC lines outside the compiler (the editor's colouring).
#include <cstddef>
#include <string_view>

namespace veldrano::compiler {

// The length, quotes included, of the character constant that begins at
// `at` ('A', ' ', ';', '', 'AB'), or 0 when the quote there begins none.
std::size_t CharacterConstantLength(std::string_view text, std::size_t at);

}  // namespace veldrano::compiler
