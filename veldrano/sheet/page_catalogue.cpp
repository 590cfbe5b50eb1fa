/*
 * Answers lookups of pages by scanning the entries, and of store rules through a hash index from
 * row name to position in rules_, filled once by the constructor.
 */
#include "veldrano/sheet/page_catalogue.h"

#include <stdexcept>

namespace veldrano::sheet {

PageCatalogue::PageCatalogue(std::vector<PageEntry> pages, std::vector<StoreRule> rules)
    : pages_(std::move(pages)), rules_(std::move(rules)) {
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    // For a name already indexed, emplace changes nothing and returns false; the second rule could
    // never be found.
    if (!ruleIndex_.emplace(rules_[i].rowName, i).second)
      throw std::logic_error("two store rules for the row \"" + rules_[i].rowName + "\"");
  }
}

// The comparison is exact, so the caller must lower-case the key first.
const PageEntry* PageCatalogue::FindPage(std::string_view lowerKey) const {
  for (const PageEntry& page : pages_)
    if (page.key == lowerKey) return &page;
  return nullptr;
}

const StoreRule* PageCatalogue::FindRule(std::string_view rowName) const {
  auto it = ruleIndex_.find(std::string(rowName));
  return it == ruleIndex_.end() ? nullptr : &rules_[it->second];
}

}  // namespace veldrano::sheet
