#pragma once
// Turns a row's editor key into its filled choice list, for the choice button
// and for ChoiceText, which shows a kept code as its item's text.
#include <optional>
#include <string>
#include <string_view>

#include "veldrano/sheet/lists/choice_list.h"

namespace veldrano::sheet {

// The list that the choice button opens for a row's key (compared in lower
// case). No list for an empty key or "com" in any case; an empty list for a
// key without a loader.
std::optional<ChoiceList> OpenChoiceList(WizardContext& context, std::string_view editorKey);

// The text of the item at position code + 1 of the key's list; empty when
// there is no such item. The keys "font", "qordev", "porte7" and "wpu" + a
// port number are known to the choice button only and give an empty text.
std::string ChoiceText(WizardContext& context, long code, std::string_view editorKey);

}  // namespace veldrano::sheet
