#pragma once
// A choice list of the sheet as its loader fills it: items with an optional
// sub-item, two columns, check boxes on or off.
#include <functional>
#include <string>
#include <vector>

#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

// Column widths in twips. A negative width w stands for the list's width less
// (-1 - w) twips: kListWidth is the whole list, ListWidthLess(n) n twips less.
inline constexpr int ListWidthLess(int twips) { return -1 - twips; }
inline constexpr int kListWidth = ListWidthLess(0);
inline constexpr int ResolveColumnWidth(int width, int listWidth) {
  return width >= 0 ? width : listWidth - (-1 - width);
}

struct ChoiceItem {
  std::string text;
  std::string subItem;  // a unit, a pin direction or an analog/digital state
  bool checked = false;
};

struct ChoiceList {
  std::vector<ChoiceItem> items;  // position n is items[n - 1]
  int column1Width = kListWidth;  // twips
  int column2Width = 0;
  bool checkBoxes = false;
  bool gridLines = true;  // the choice button switches them on, every loader off

  void Add(std::string text, std::string subItem = {}) { items.push_back({std::move(text), std::move(subItem)}); }
  void SetColumnWidths(int first, int second) {
    column1Width = first;
    column2Width = second;
  }
};

// Appends the items of one editor key to a prepared (empty) list.
using ChoiceLoader = std::function<void(WizardContext&, ChoiceList&)>;

}  // namespace veldrano::sheet
