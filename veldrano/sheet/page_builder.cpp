/*
 * Turns a page key into a SheetPage by finding its catalogue entry and letting the entry's branch
 * add the rows.
 */
#include "veldrano/sheet/page_builder.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

namespace {
constexpr int kKeypadWindow = 5;  // ToolOpenFlags entry of the keypad set-up window
}

SheetPage BuildPage(WizardContext& context, const std::string& pageKey, const std::string& caption) {
  // Set before the branch runs, in the caller's letter case, and also for a key that names no
  // page.
  context.currentPageKey = pageKey;
  if (pageKey != kGeneralPageKey && context.model.ToolOpenFlags[kKeypadWindow])
    context.host.CloseKeypadWindow();

  SheetPage page;
  page.pageKey = pageKey;
  page.caption = caption;
  const PageEntry* entry = context.pages.FindPage(vb::LCase(pageKey));
  if (entry == nullptr) return page;
  page.pageNumber = entry->pageNumber;
  if (entry->build != nullptr) entry->build(context, page);
  return page;
}

}  // namespace veldrano::sheet
