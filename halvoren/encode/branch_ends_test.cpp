// Relative branches at both ends of a real chip's program memory, assembled
// end to end: a target just inside is a distance, one just outside is named.
#include <gtest/gtest.h>


#include "halvoren/run/language_fixture.h"

namespace halvoren {
namespace {

using testing::SourceRun;

TEST(BranchEndsTest, TargetsJustInsideAndJustOutsideTheChip) {
  const struct {
    const char* lines;
    const char* error;  // the one Error line, or none
  } cases[] = {
      {" org 0\n bra 0\n", nullptr},
      {" org 0\n bra -2\n", "Error[126] Argument out of range (-0002 not between 0000 and 7FFF)"},
      {" org 0\n bnz $-2\n", "Error[126] Argument out of range (-0002 not between 0000 and 7FFF)"},
      {" org 0x7FFE\n rcall 0x7FFE\n", nullptr},
      {" org 0x7FFE\n bra 0x8000\n", "Error[126] Argument out of range (8000 not between 0000 and 7FFF)"},
      {" org 0x7FFC\n bz 0x8000\n", "Error[126] Argument out of range (8000 not between 0000 and 7FFF)"},
      {" radix dec\n org 0\n bc -100\n", "Error[126] Argument out of range (-100 not between 0 and 32767)"},
      {" org 0\n bra 0x800\n", nullptr},
      {" org 0\n bra 0x802\n", "Error[126] Argument out of range (0400 not between FC00 and 03FF)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    SourceRun r(std::string(" processor 18F452\n") + c.lines + " end\n", "/q /l-");
    std::vector<std::string> errors;
    for (const auto& e : r.errors)
      if (e.starts_with("Error")) errors.push_back(e);
    EXPECT_EQ(errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    EXPECT_EQ(r.result.exitCode, c.error ? 1 : 0);
  }
}

}  // namespace
}  // namespace halvoren
