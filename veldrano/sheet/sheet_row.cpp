#include "veldrano/sheet/sheet_row.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::sheet {

int SheetPage::PictureNumber() const {
  const SheetRow* first = FirstRow();
  if (first == nullptr) return 0;
  auto n = vb::CInt(vb::Val(first->pageNumber));
  return n ? *n : 0;
}

void AddSheetRow(SheetPage& page, std::string name, std::string value, std::string description,
                 std::string editorKey, int pageNumber, OleColour nameBack, OleColour valueBack,
                 OleColour fore) {
  SheetRow row;
  if (value == "none") valueBack = kNoneValueColour;
  row.name = std::move(name);
  row.value = std::move(value);
  row.description = std::move(description);
  row.editorKey = std::move(editorKey);
  row.pageNumber = std::to_string(pageNumber);
  row.nameBack = nameBack;
  row.valueBack = valueBack;
  row.fore = fore;
  page.rows.push_back(std::move(row));
}

void AddHeaderRow(SheetPage& page, std::string value, std::string description, int pageNumber) {
  AddSheetRow(page, "", std::move(value), std::move(description), "", pageNumber, kGridLineColour,
              kGridLineColour, kHeaderTextColour);
}

std::string DecimalText(double value) {
  std::string text = vb::CStr(value);
  if (text.rfind('.', 0) == 0) return "0" + text;
  if (text.rfind("-.", 0) == 0) return "-0" + text.substr(1);
  return text;
}

std::string TruthText(long flag) { return flag != 0 ? "True" : "False"; }

}  // namespace veldrano::sheet
