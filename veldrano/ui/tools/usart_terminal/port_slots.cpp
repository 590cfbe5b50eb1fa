/*
 * Hands the detected serial devices to the Com slots that the user left empty, in a fixed order
 * that does not depend on how the system lists them.
 */
#include "veldrano/ui/tools/usart_terminal/port_slots.h"

#include <algorithm>
#include <tuple>

namespace veldrano::tools {

namespace {

// USB adapters, then modems of the ACM class, then everything else.
int Rank(const std::string& device) {
  static constexpr const char* kFirst[] = {"ttyUSB", "ttyACM"};
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole text is the
  // name.
  const std::string name = device.substr(device.find_last_of('/') + 1);
  for (int i = 0; i < 2; ++i) {
    if (name.rfind(kFirst[i], 0) == 0) return i;
  }
  return 2;
}

// The name's text before its trailing number, and the number: ttyS2 before ttyS10.
std::tuple<int, std::string, long, std::string> SortKey(const std::string& device) {
  std::size_t digits = device.size();
  while (digits > 0 && device[digits - 1] >= '0' && device[digits - 1] <= '9') --digits;
  const std::string number = device.substr(digits);
  // More than nine digits count as no number, which keeps std::stol in range. The full path comes
  // last to separate names such as ttyS1 and ttyS01.
  return {Rank(device), device.substr(0, digits), number.empty() || number.size() > 9 ? -1 : std::stol(number), device};
}

}  // namespace

ComSlots AssignComSlots(std::vector<std::string> found, const ComSlots& chosen) {
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return SortKey(a) < SortKey(b);
  });
  // std::unique drops only neighbouring duplicates, so it relies on the sort above.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::erase_if(found, [&](const std::string& device) {
    return std::find(chosen.begin(), chosen.end(), device) != chosen.end();
  });
  ComSlots slots = chosen;
  auto next = found.begin();
  for (std::string& slot : slots) {
    // Devices left when the slots run out are dropped.
    if (slot.empty() && next != found.end()) slot = *next++;
  }
  return slots;
}

}  // namespace veldrano::tools
