/*
 * Handles what the user does in the drop-down list of a settings row: clicks, ticks, keys and
 * typed text. In a single-choice list a click, Enter or a matching typed text ends in
 * ChoiceListClicked, which fills the value cell, stores the setting and rebuilds the page. In a
 * check-box list ChoiceItemChecked applies each tick as it is made, and Enter then refreshes or
 * stores what the page shows. Functions returning ListAfter tell the caller whether to close the
 * list; positions count from 1.
 */
#include "veldrano/sheet/editors/choice_editor.h"

#include "veldrano/base/message_box.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/glcd_fonts/builtin_fonts.h"
#include "veldrano/sheet/lists/pin_lists.h"
#include "veldrano/sheet/setting_store.h"

namespace veldrano::sheet {

namespace {

constexpr const char* kGeneralPage = "genopt";
constexpr const char* kAdcPage = "adc";
constexpr const char* kGlcdPage = "glcd";
constexpr const char* kRc5Title = "RC5";
constexpr const char* kAnalogPinList = "listw";
constexpr const char* kBaudRateRow = "Baud rate";
// The graphic LCD page's "Default Font" and "Program memory occupied" rows.
constexpr int kGlcdFontRow = 10;
constexpr int kGlcdMemoryRow = 11;
constexpr const char* kNoFont = "Nothing";

// Turns the position, counted from 1, into an item; 0 or a position past the end gives null, which
// callers treat as nothing selected.
const ChoiceItem* Selected(const ChoiceList& list, int selected) {
  if (selected < 1 || selected > static_cast<int>(list.items.size())) return nullptr;
  return &list.items[static_cast<std::size_t>(selected - 1)];
}

// The general page's pull-up list: items "PORTB/3" or "GPIO /3".
void CheckPullUp(WizardContext& context, ChoiceItem& item, bool ticked) {
  // The fifth character is the port letter: "PORTB/3" gives B and port 1. In "GPIO /3" it is a
  // blank, whose negative difference from 'A' is raised to port 0 below.
  const std::string letter = vb::Mid(item.text, 5, 1);  // blank in a GPIO item
  int port = letter.empty() ? 0 : letter[0] - 'A';
  if (port < 0) port = 0;
  const double bit = vb::Val(vb::Mid(item.text, 7));
  // Both numbers index WeakPullUp further down, so they are checked first. The negated form also
  // rejects a bit that is not a number, and the cast to int follows only after it.
  if (port >= kPortLimit || !(bit >= 0 && bit < kBitLimit)) return;
  const int b = static_cast<int>(bit);
  const std::string digits = std::to_string(b);
  // A device may name the bit with its port letter, as WPUB3, or without, as WPU3. If it has
  // neither, the subtitle and the model stay unchanged.
  if (!context.device.HasBit(std::string("WPU") + static_cast<char>('A' + port) + digits) &&
      !context.device.HasBit("WPU" + digits))
    return;
  if (RegisterMapCell* cell = context.device.FoundCell(b)) cell->BitValue = ticked ? 1 : 0;
  item.subItem = ticked ? " Pull-up enabled" : " Pull-up disabled";
  context.model.WeakPullUp[static_cast<std::size_t>(port)][static_cast<std::size_t>(b)] = ticked ? 1 : 0;
}

// The A/D page's list: ANSn/ANn (ticked = analog) or PCFGn (ticked = digital).
void CheckAnalogPin(WizardContext& context, ChoiceList& list, ChoiceItem& item, bool ticked) {
  list.SetColumnWidths(1000, 2000);
  RegisterMapCell* cell = context.device.BitCell(item.text);
  if (cell == nullptr) return;
  cell->BitValue = ticked ? 1 : 0;
  // The two kinds of bit have opposite meanings, which the comparison covers: a ticked AN bit and
  // an unticked PCFG bit both give analog, the other two combinations digital.
  const bool analogBit = vb::Left(item.text, 2) == "AN";
  item.subItem = (analogBit == ticked) ? kAnalogInput : kDigitalIo;
}

}  // namespace

ListAfter ChoiceListClicked(WizardContext& context, const EditedRow& edited, const ChoiceList& list, int selected) {
  const ChoiceItem* item = Selected(list, selected);
  if (item == nullptr || list.checkBoxes) return ListAfter::StaysOpen;
  const std::string text = item->text;
  // An empty or reserved entry closes the list but stores nothing.
  if (text.empty() || vb::LCase(text) == "reserved") return ListAfter::Closes;
  const std::string name = edited.Name();
  context.host.SetValueCell(edited.row, text);
  if (name == kBaudRateRow) {
    // A text that does not convert counts as 0 baud. The error percentage goes into the last row
    // of the edited page.
    const std::optional<int32_t> baud = vb::CLng(text);
    context.host.SetValueCell(edited.LastRow(), DecimalText(context.host.BaudErrorPercent(baud ? *baud : 0)));
  }
  // The setting is stored before the page is rebuilt, so that the rebuilt rows can show the new
  // value.
  StoreSetting(context, name, text, context.currentPageKey, static_cast<int16_t>(selected));
  context.host.RebuildPage();
  return ListAfter::Closes;
}

// The tick is recorded in the item first, whatever the page; the page then decides what else
// changes. On pages other than the three named here nothing more happens.
void ChoiceItemChecked(WizardContext& context, ChoiceList& list, int position, bool ticked) {
  if (position < 1 || position > static_cast<int>(list.items.size())) return;
  ChoiceItem& item = list.items[static_cast<std::size_t>(position - 1)];
  item.checked = ticked;
  const std::string& page = context.currentPageKey;
  if (page == kGlcdPage) {
    // The list position selects the font, so it is checked against the size of the font array.
    if (position - 1 < static_cast<int>(context.model.GLcd.font.size()))
      context.model.GLcd.font[static_cast<std::size_t>(position - 1)] = ticked;
  } else if (page == kGeneralPage) {
    CheckPullUp(context, item, ticked);
  } else if (page == kAdcPage) {
    CheckAnalogPin(context, list, item, ticked);
  }
}

ListAfter ChoiceListKey(WizardContext& context, const EditedRow& edited, const std::string& caption,
                        const ChoiceList& list, int selected, ListKey key) {
  const ChoiceItem* item = Selected(list, selected);
  const std::string page = context.currentPageKey;
  const std::string name = edited.Name();
  switch (key) {
    case ListKey::Escape:
      // Closes without storing; ticks already made have been applied by ChoiceItemChecked and
      // remain.
      return ListAfter::Closes;
    case ListKey::Delete:
      // Delete has an effect only under the RC5 title and with an item selected; it stores "none"
      // in place of a choice.
      if (vb::Trim(caption) != kRc5Title || item == nullptr) return ListAfter::StaysOpen;
      context.host.SetValueCell(edited.row, "none");
      StoreSetting(context, name, "none", page, static_cast<int16_t>(selected));
      context.host.RebuildPage();
      return ListAfter::Closes;
    case ListKey::Enter:
      // A single-choice list takes its marked item as a click does.
      if (!list.checkBoxes) {
        if (item != nullptr) ChoiceListClicked(context, edited, list, selected);
        // Closes even when nothing is selected, in which case the setting stays as it was.
        return ListAfter::Closes;
      }
      if (page == kGlcdPage) {
        // The rows are filled only if the page reaches that far, so each has its own check. The
        // ticks are already in the model, from which both texts are made.
        if (edited.LastRow() >= kGlcdFontRow) {
          const std::string fonts = GlcdFontSummary(context.model);
          context.host.SetValueCell(kGlcdFontRow, fonts.empty() ? kNoFont : fonts);
        }
        if (edited.LastRow() >= kGlcdMemoryRow) context.host.SetValueCell(kGlcdMemoryRow, GlcdFontMemoryText(context.model));
      } else if (page == kAdcPage) {
        if (edited.EditorKey() == kAnalogPinList) context.host.WriteBackAnalogPins(name);
      } else if (page == kGeneralPage && item != nullptr) {
        // The text is copied out of the list item before the setting is stored and the page
        // rebuilt.
        const std::string text = item->text;
        StoreSetting(context, name, text, kGeneralPage, static_cast<int16_t>(selected));
        context.host.RebuildPage();
      }
      return ListAfter::Closes;
    case ListKey::Other:
      break;
  }
  return ListAfter::StaysOpen;
}

bool IsPinChoice(const EditedRow& edited, const ChoiceList& list) {
  return !list.checkBoxes && PinListKind(edited.EditorKey()) != nullptr;
}

// Looks for two positions at once, ignoring case and outer blanks: the first exact match and the
// first item that begins with the typed text. With the items "PORTB,10" and "PORTB,1", typing
// "portb,1" gives begun 1 and named 2. A position of 0 means no match, and blank input leaves both
// at 0.
TypedChoice FindTypedChoice(const ChoiceList& list, const std::string& typed) {
  TypedChoice found;
  const std::string wanted = vb::UCase(vb::Trim(typed));
  if (wanted.empty()) return found;
  for (std::size_t n = 0; n < list.items.size(); ++n) {
    const std::string text = vb::UCase(vb::Trim(list.items[n].text));
    const int position = static_cast<int>(n) + 1;
    if (found.named == 0 && text == wanted) found.named = position;
    if (found.begun == 0 && text.rfind(wanted, 0) == 0) found.begun = position;
  }
  return found;
}

ListAfter ChoiceListTypedEnter(WizardContext& context, const EditedRow& edited, const ChoiceList& list,
                               const std::string& typed) {
  if (!IsPinChoice(edited, list)) return ListAfter::StaysOpen;
  // The item named, else the first one the text begins, which the list marks.
  const TypedChoice found = FindTypedChoice(list, typed);
  // An exact match goes before a mere beginning, so "PORTB,1" is not taken for an earlier
  // "PORTB,10".
  if (const int taken = found.named != 0 ? found.named : found.begun; taken != 0) {
    ChoiceListClicked(context, edited, list, taken);
    return ListAfter::Closes;
  }
  // PinListKind cannot be null here, since IsPinChoice has already required it. The list stays
  // open for another try.
  const std::string text = vb::Trim(typed) + " is no " + PinListKind(edited.EditorKey()) + " of the " +
                           context.model.DeviceName + ": pick one from the list.";
  context.host.Messages().Show(text, "", MessageIcon::Exclamation, MessageButtons::Ok);
  return ListAfter::StaysOpen;
}

// Each chosen font adds its own leading blank: fonts 0 and 2 give " Font 0 Font 2". With none
// chosen the result is empty, which the Enter key shows as "Nothing".
std::string GlcdFontSummary(const ProjectModel& model) {
  std::string summary;
  for (int n = 0; n < compiler::kBuiltInGlcdFonts; ++n)
    if (model.GLcd.font[static_cast<std::size_t>(n)]) summary += " Font " + std::to_string(n);
  return summary;
}

std::string GlcdFontMemoryText(const ProjectModel& model) {
  return vb::CStr(compiler::GlcdFontProgramWords(model)) + " Byte";
}

}  // namespace veldrano::sheet
