#pragma once
// Every page of the sheet with its branch, and the store rules of all rows.
#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

const PageCatalogue& SheetPages();

}  // namespace veldrano::sheet
