#pragma once
// The row of the sheet that an in-place editor works on.
#include <string>

#include "veldrano/sheet/sheet_row.h"

namespace veldrano::sheet {

// Grid row `row` of the page shown: row 1 is page.rows[0] (row 0 is the
// header). The editors copy what they need before a store, which may rebuild
// the page.
struct EditedRow {
  const SheetPage& page;
  int row = 0;

  bool Valid() const { return row >= 1 && row <= LastRow(); }
  int LastRow() const { return static_cast<int>(page.rows.size()); }
  // The row's Name and editor key; empty for a row outside the page.
  std::string Name() const { return Valid() ? page.rows[static_cast<std::size_t>(row - 1)].name : std::string(); }
  std::string EditorKey() const {
    return Valid() ? page.rows[static_cast<std::size_t>(row - 1)].editorKey : std::string();
  }
};

}  // namespace veldrano::sheet
