#pragma once
// The pages of the sheet and the store rules of their rows. The page library
// provides the catalogue; the core's builder and store only read it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "veldrano/sheet/sheet_row.h"

namespace veldrano::sheet {

struct WizardContext;

// What the store receives for one committed edit.
struct StoreArgs {
  const std::string& rowName;
  const std::string& valueText;  // the chosen item's text or the typed text
  const std::string& pageKey;    // the page shown
  int16_t listIndex;             // 1-based item position; 0 for a typed value
};

// The effect of committing one row, found by the row's Name alone.
struct StoreRule {
  std::string rowName;  // compared exactly, letter case counts
  std::function<void(WizardContext&, const StoreArgs&)> apply;
};

// Adds the rows of one page.
using PageBranch = void (*)(WizardContext&, SheetPage&);

struct PageEntry {
  std::string key;             // lower case
  int pageNumber = 0;          // stamped on the page's rows; picks its picture
  PageBranch build = nullptr;  // nullptr: the page adds no row
};

class PageCatalogue {
 public:
  // Throws std::logic_error when two rules share a row name.
  PageCatalogue(std::vector<PageEntry> pages, std::vector<StoreRule> rules);

  // The page of a lower-cased key, or nullptr.
  const PageEntry* FindPage(std::string_view lowerKey) const;
  const StoreRule* FindRule(std::string_view rowName) const;
  const std::vector<PageEntry>& Pages() const { return pages_; }

 private:
  std::vector<PageEntry> pages_;
  std::vector<StoreRule> rules_;
  std::unordered_map<std::string, std::size_t> ruleIndex_;
};

}  // namespace veldrano::sheet
