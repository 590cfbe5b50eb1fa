#pragma once
// The rules of the interrupt window over the project's interrupt records, by
// list position: storing a built list, the interrupt and priority checks with
// the partner rule, and the hint under the lists. Qt-free; the window shows
// the records' checks after each call.
#include <cstdint>
#include <optional>
#include <vector>

#include "veldrano/ui/setup/interrupt_list.h"

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::setup {

// Writes a freshly built list into InterruptFlagBits and InterruptSubNames
// (emptied first), clears the checks of the positions past its end and sets
// the summary flags from the checks that remain.
void StoreInterruptList(ProjectModel& model, const std::vector<InterruptItem>& items);

// A click on interrupt item `item`, which is now `checked`. True when
// notice 524 is due (an interrupt checked while the project uses USB).
bool CheckInterrupt(ProjectModel& model, const std::vector<InterruptItem>& items, int item, bool checked);

// A click on the priority entry of `item`, which is now `checked`; refused
// (left unchecked) when the item is unchecked or has no priority bit.
void CheckPriority(ProjectModel& model, const std::vector<InterruptItem>& items, int item, bool checked);

// The item whose text the hint shows for a list's item-from-point answer;
// none for a point outside the items.
std::optional<int> HintItem(int64_t itemFromPoint, int itemCount);

}  // namespace veldrano::setup
