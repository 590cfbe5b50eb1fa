/*
 * Turns the interrupt flags a device has into display items. For each catalogue source
 * BuildInterruptList takes the first family whose leading flag is a device bit; AddItem finds a
 * description for that flag through KeyOfFlag and FindDescription and its priority bit through
 * PriorityName. A source's second variant directly follows its first, which matters later because
 * the partner rule compares list neighbours.
 */
#include "veldrano/ui/setup/interrupt_list.h"

#include <cctype>
#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::setup {

namespace {

constexpr int kDescriptionCount = 33;  // texts 100..132
constexpr int kFamilies = 4;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The first description text (0..32) whose key is `key`, passing over `skip`.
std::optional<int> FindDescription(const std::string& key, std::optional<int> skip) {
  // Only the trimmed first seven characters are compared, so a key longer than that finds nothing;
  // among equal keys the lowest index wins.
  for (int i = 0; i < kDescriptionCount; ++i) {
    if (skip && *skip == i) continue;
    if (vb::Trim(vb::Left(LoadTextPlus100(i), 7)) == key) return i;
  }
  return std::nullopt;
}

// Adds the item of one flag name; the description text used, if any.
std::optional<int> AddItem(std::vector<InterruptItem>& items, const std::string& flag, std::optional<int> skip,
                           const DeviceBitTest& isDeviceBit) {
  if (static_cast<int>(items.size()) >= kInterruptItemLimit) return std::nullopt;
  const DescriptionKey key = KeyOfFlag(flag);
  const std::optional<int> found = FindDescription(key.key, skip);
  if (!found) return std::nullopt;
  const std::string description = LoadTextPlus100(*found);
  InterruptItem item;
  item.flag = flag;
  // For INT1IF the key is INTxIF and the number 1: the text becomes the flag, a space, the
  // description from position 7 on, and a closing 1.
  item.text = flag + " " + vb::Mid(description, static_cast<long>(flag.size()) + 1) + key.number;
  const std::string priority = PriorityName(flag);
  if (isDeviceBit(priority)) item.priority = priority;
  items.push_back(std::move(item));
  return found;
}

}  // namespace

DescriptionKey KeyOfFlag(std::string_view flag) {
  DescriptionKey result{std::string(flag), ""};
  if (flag == "TMR2IF" || flag == "TMR4IF") return result;
  if (flag.size() >= 4 && IsDigit(flag[3])) {
    result.number = std::string(1, flag[3]);
    result.key = std::string(flag.substr(0, 3)) + "x" + std::string(flag.substr(4));
  }
  // Both tests read the original flag, so with digits in both places the second result replaces
  // the first: A1B2IF gives key AxB2IF and number 1.
  if (flag.size() >= 2 && IsDigit(flag[1])) {
    result.number = std::string(1, flag[1]);
    result.key = std::string(flag.substr(0, 1)) + "x" + std::string(flag.substr(2));
  }
  return result;
}

std::string PriorityName(std::string_view flag) {
  const std::string head = vb::Trim(vb::Left(flag, 7));
  return vb::Left(head, static_cast<long>(head.size()) - 1) + "P";
}

std::vector<InterruptItem> BuildInterruptList(const DeviceBitTest& isDeviceBit) {
  InterruptFlagCatalogue catalogue{};
  FillInterruptFlagCatalogue(catalogue);
  std::vector<InterruptItem> items;
  for (const auto& source : catalogue) {
    for (int family = 0; family < kFamilies; ++family) {
      const auto& names = source[static_cast<std::size_t>(family)];
      if (names[0].empty() || !isDeviceBit(names[0])) continue;
      const std::optional<int> used = AddItem(items, names[0], std::nullopt, isDeviceBit);
      if (used && !names[1].empty() && isDeviceBit(names[1])) AddItem(items, names[1], used, isDeviceBit);
      break;
    }
  }
  return items;
}

}  // namespace veldrano::setup
