/*
 * Applies clicks on interrupt and priority entries to the project's parallel record arrays, where
 * index k belongs to item k of the list. The two click functions reject a position outside the
 * list, then clear neighbouring partners before they write the clicked item's own record. Partners
 * are the items directly above or below whose leading seven characters agree, so a click leaves no
 * partner checked beside the item.
 */
#include "veldrano/ui/setup/interrupt_selection.h"

#include <cstddef>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::setup {

namespace {

std::size_t At(int k) { return static_cast<std::size_t>(k); }

bool Exists(const std::vector<InterruptItem>& items, int k) { return k >= 0 && k < static_cast<int>(items.size()); }

// Neighbours whose texts agree in their first seven characters.
bool SameHead(const std::string& a, const std::string& b) { return vb::Left(a, 7) == vb::Left(b, 7); }

// The texts start with the flag, so INT1IF and INT2IF, which differ at the fourth character, are
// not partners, while two variants of INT1IF are.
bool InterruptPartners(const std::vector<InterruptItem>& items, int a, int b) {
  return Exists(items, a) && Exists(items, b) && SameHead(items[At(a)].text, items[At(b)].text);
}

// Two empty priority names would agree here; CheckPriority returns before asking when its own item
// has none.
bool PriorityPartners(const std::vector<InterruptItem>& items, int a, int b) {
  return Exists(items, a) && Exists(items, b) && SameHead(items[At(a)].priority, items[At(b)].priority);
}

// `count` must stay within kInterruptItemLimit, which AddItem ensures for built lists.
void UpdateSummary(ProjectModel& model, int count) {
  model.AnyInterruptEnabled = false;
  model.AnyLowPriority = false;
  for (int k = 0; k < count; ++k) {
    if (model.InterruptEnabled[At(k)] != 0) model.AnyInterruptEnabled = true;
    if (model.InterruptLowPriority[At(k)] != 0) model.AnyLowPriority = true;
  }
}

// Unchecks the partner `other` of a checked item, with its priority.
void UncheckPartner(ProjectModel& model, const std::vector<InterruptItem>& items, int other) {
  if (!items[At(other)].priority.empty()) model.InterruptLowPriority[At(other)] = 0;
  model.InterruptEnabled[At(other)] = 0;
}

}  // namespace

void StoreInterruptList(ProjectModel& model, const std::vector<InterruptItem>& items) {
  model.InterruptFlagBits.fill(std::string());
  model.InterruptSubNames.fill(std::string());
  const int count = static_cast<int>(items.size());
  for (int k = 0; k < count && k < kInterruptItemLimit; ++k) {
    model.InterruptFlagBits[At(k)] = items[At(k)].flag;
    model.InterruptSubNames[At(k)] = items[At(k)].text;
  }
  for (int k = count; k < kInterruptItemLimit; ++k) {
    model.InterruptEnabled[At(k)] = 0;
    model.InterruptLowPriority[At(k)] = 0;
  }
  UpdateSummary(model, count);
}

bool CheckInterrupt(ProjectModel& model, const std::vector<InterruptItem>& items, int item, bool checked) {
  if (!Exists(items, item)) return false;
  if (!checked && !items[At(item)].priority.empty()) model.InterruptLowPriority[At(item)] = 0;
  model.InterruptListChanged = true;
  const bool notice = checked && model.UsbSettings.Enabled;
  // Runs for an uncheck as well. The clicked item's own record is written only afterwards, and the
  // summary comes last because it reads the finished records.
  for (int other : {item + 1, item - 1}) {
    if (InterruptPartners(items, item, other)) UncheckPartner(model, items, other);
  }
  model.InterruptEnabled[At(item)] = checked ? 1 : 0;
  UpdateSummary(model, static_cast<int>(items.size()));
  return notice;
}

void CheckPriority(ProjectModel& model, const std::vector<InterruptItem>& items, int item, bool checked) {
  if (!Exists(items, item)) return;
  if (model.InterruptEnabled[At(item)] == 0 || items[At(item)].priority.empty()) {
    // Shown unchecked, so stored unchecked.
    model.InterruptLowPriority[At(item)] = 0;
    return;
  }
  for (int other : {item + 1, item - 1}) {
    if (PriorityPartners(items, item, other)) model.InterruptLowPriority[At(other)] = 0;
  }
  model.InterruptLowPriority[At(item)] = checked ? 1 : 0;
}

// With 5 items, 4 is returned as it is, while -1 and 5 give none; the range check also keeps the
// narrowing cast lossless.
std::optional<int> HintItem(int64_t itemFromPoint, int itemCount) {
  // The count itself is past the last item.
  if (itemFromPoint < 0 || itemFromPoint >= itemCount) return std::nullopt;
  return static_cast<int>(itemFromPoint);
}

}  // namespace veldrano::setup
