/*
 * Turns the outcome of a run into a text and a bar colour, a user abort outranking the result.
 */
#include "result_line.h"

namespace halvoren::gui {

ResultLine ResultLineFor(bool userAbort, std::int64_t result) {
  if (userAbort) return {"User Abort.", kRed};
  if (result == 0) return {"Assembly Successful.", kLime};
  if (result > 0) return {"Errors Found.", kRed};
  return {"Assembler Error.", kRed};
}

}  // namespace halvoren::gui
