#pragma once
// The choice list of the sheet once open: a click on an item, a check mark,
// and the keys Esc, Delete and Enter.
#include <string>

#include "veldrano/sheet/editors/edited_row.h"
#include "veldrano/sheet/lists/choice_list.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

// Whether the list stays open after an event.
enum class ListAfter { StaysOpen, Closes };

enum class ListKey { Escape, Delete, Enter, Other };

// A click on the list; `selected` is the 1-based position of the selected
// item, 0 when none. Check-box lists and a click without a selection leave
// the list open. An empty or "Reserved" item closes it and stores nothing;
// any other item is shown, stored with its position and the page rebuilt.
ListAfter ChoiceListClicked(WizardContext& context, const EditedRow& edited, const ChoiceList& list, int selected);

// The check box of item `position` (1-based) has just been ticked or
// unticked: the general page's pull-ups, the A/D page's analog pins and the
// graphic LCD's fonts take the mark at once (the item's sub-item with it).
void ChoiceItemChecked(WizardContext& context, ChoiceList& list, int position, bool ticked);

// A key in the list. `caption` is the window title. Esc closes; Delete on the
// RC5 page stores "none". Enter in a single-choice list takes the selected
// item as a click does; in a check-box list it closes and finishes the list
// by page (the general page stores the selected item, the A/D page writes
// back its analog pins, the graphic LCD shows its fonts) and stores nothing
// elsewhere. Delete and Enter without a selected item store nothing.
ListAfter ChoiceListKey(WizardContext& context, const EditedRow& edited, const std::string& caption,
                        const ChoiceList& list, int selected, ListKey key);

// Whether the list is a single-choice pin list: the lists that take a typed
// pin, and whose Enter takes the selected item.
bool IsPinChoice(const EditedRow& edited, const ChoiceList& list);

// What a text typed into a pin list points at (1-based positions,
// 0 for none): the item it names, letter case and blanks around it aside,
// and the first item it begins, which the list highlights while typing.
struct TypedChoice {
  int named = 0;
  int begun = 0;
};
TypedChoice FindTypedChoice(const ChoiceList& list, const std::string& typed);

// Enter after a text was typed into a pin list: the item it names is taken
// as a click takes it, else the first item it begins (the one marked); a
// text that begins no item is refused with a message naming the chip, and
// the list stays open. Other lists take no typed text.
ListAfter ChoiceListTypedEnter(WizardContext& context, const EditedRow& edited, const ChoiceList& list,
                               const std::string& typed);

// The graphic LCD's font summary: " Font 0 Font 2" for fonts 0 and 2 in
// use, empty for none.
std::string GlcdFontSummary(const ProjectModel& model);
// The program words of the built-in fonts in use as the font memory row
// shows them: "672 Byte".
std::string GlcdFontMemoryText(const ProjectModel& model);

}  // namespace veldrano::sheet
