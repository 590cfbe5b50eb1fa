#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string FormatFrequency(const std::string& hz) {
  // The largest unit whose zeros the text ends in wins.
  static const struct {
    const char* zeros;
    const char* unit;
  } kUnits[] = {{"000000000", "GHz"}, {"000000", "MHz"}, {"000", "KHz"}};
  for (const auto& u : kUnits) {
    std::string zeros = u.zeros;
    if (EndsWith(hz, zeros)) return hz.substr(0, hz.size() - zeros.size()) + u.unit;
  }
  return hz + "hz";
}

}  // namespace veldrano
