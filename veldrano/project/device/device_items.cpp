/*
 * Splits text from the data files into pieces: SplitItems cuts a line at its commas, and
 * SplitFields then cuts one such item into the fields of a record. Each returns at least one
 * element, even for empty input.
 */
#include "veldrano/project/device/device_items.h"

namespace veldrano {

std::vector<std::string> SplitItems(std::string_view line) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  while (true) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    std::string item;
    if (pos < line.size() && line[pos] == '"') {
      std::size_t close = line.find('"', pos + 1);
      if (close == std::string_view::npos) close = line.size();
      item = std::string(line.substr(pos + 1, close - pos - 1));
      pos = close < line.size() ? close + 1 : close;
      std::size_t comma = line.find(',', pos);
      // Text between the closing quote and the next comma is dropped: "a"x,b gives a and b.
      pos = comma == std::string_view::npos ? line.size() : comma;
    } else {
      std::size_t comma = line.find(',', pos);
      std::size_t end = comma == std::string_view::npos ? line.size() : comma;
      item = std::string(line.substr(pos, end - pos));
      pos = end;
    }
    items.push_back(std::move(item));
    if (pos >= line.size()) break;
    // A comma that ends the line is still followed by an item: for a, the loop runs again at
    // position 2 and adds an empty one.
    ++pos;  // past the comma
  }
  return items;
}

std::vector<std::string> SplitFields(std::string_view record, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t at = record.find(separator, start);
    if (at == std::string_view::npos) {
      fields.emplace_back(record.substr(start));
      return fields;
    }
    fields.emplace_back(record.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace veldrano
