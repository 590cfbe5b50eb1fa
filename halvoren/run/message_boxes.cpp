/*
 * Prints each box's text as one line on standard error; percent signs in it stay literal.
 */
#include "halvoren/run/message_boxes.h"

#include <cstdio>

namespace halvoren {

void StderrMessageBoxes::ShowErrorBox(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
}

void StderrMessageBoxes::ShowWarningBox(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace halvoren
