/*
 * Turns the configuration settings chosen in a project into "__CONFIG" lines and error texts.
 * ProjectConfigWords does the shared work: it sums the chosen settings of a word and collects what
 * is wrong with them as problems. ConfigWordErrors and WriteConfigWords each run it afresh, so
 * they agree as long as the model stays the same in between. The writer does not look at the
 * problems; they surface only through ConfigWordErrors.
 */
#include "veldrano/compiler/skeleton/config_words.h"

#include <optional>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"

namespace veldrano::compiler {
namespace {

// Hexadecimal digits of the device data, up to 32 bits.
std::optional<uint32_t> ParseHex(std::string_view text) {
  // Eight digits are the most that 32 bits can hold: "FFFFFFFF" has a length that passes, a ninth
  // digit is refused.
  if (text.empty() || text.size() > 8) return std::nullopt;
  const std::optional<long> value = HexDigitsNumber(text);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// The range test comes first, so the neighbours of the first and last word can be asked for: -1
// and kConfigWordLimit give false without reading the table.
bool WordNamed(const ConfigBitTable& table, int word) {
  return word >= 0 && word < kConfigWordLimit && !table(word, 0, 0).WordName.empty();
}

}  // namespace

std::vector<ConfigWordValue> ProjectConfigWords(const ConfigBitTable& table, const std::string& deviceName) {
  const bool qor18 = IsQor18Device(deviceName);
  std::vector<ConfigWordValue> words;
  for (int w = 0; w < kConfigWordLimit; ++w) {
    const ConfigBitCell& head = table(w, 0, 0);
    if (head.WordName.empty() || head.FieldName.empty()) continue;
    ConfigWordValue word;
    word.word = w;
    word.address = head.WordName;
    // Outside the 18-series a word needs a named neighbour to get its address: with words 0 and 1
    // named both lines carry one, a lone word's line does not.
    word.addressForm = qor18 || WordNamed(table, w + 1) || WordNamed(table, w - 1);
    for (int f = 0; f < kConfigFieldLimit; ++f) {
      // Setting 0 of a field holds the index of the chosen one: a ConfigMark of 2 there picks the
      // name at table(w, f, 2).
      const int k = table(w, f, 0).ConfigMark;
      if (k < 0 || k >= kConfigSettingLimit) continue;  // names no setting: adds nothing
      const std::string& text = table(w, f, k).SettingName;
      if (text.empty()) continue;
      if (const auto v = ParseHex(text)) word.value += *v;
      else word.problems.push_back(text + " is not a valid hexadecimal number");
    }
    if (word.value > 0xFFFF) word.problems.push_back(AsmNumber(word.value, AsmForm::Hex) + " does not fit in 16 bits");
    words.push_back(std::move(word));
  }
  return words;
}

namespace {

// An address the data gives in hexadecimal digits; any other text names a symbol.
std::string WordAddress(const ConfigWordValue& word) {
  const std::optional<uint32_t> address = ParseHex(word.address);
  return address ? AsmNumber(*address, AsmForm::Hex) : word.address;
}

}  // namespace

std::string ConfigLine(const ConfigWordValue& word) {
  const std::string value = AsmNumber(word.value & 0xFFFF, AsmForm::Hex);
  if (!word.addressForm) return "\t__CONFIG  " + value;
  return "\t__CONFIG\t" + WordAddress(word) + ",\t" + value;
}

std::vector<std::string> ConfigWordErrors(const ProjectModel& m) {
  std::vector<std::string> errors;
  for (const ConfigWordValue& word : ProjectConfigWords(m.device.ConfigBitTable, m.DeviceName))
    for (const std::string& problem : word.problems) errors.push_back(" (__CONFIG " + WordAddress(word) + ") " + problem);
  return errors;
}

void WriteConfigWords(Compiler& c) {
  for (const ConfigWordValue& word : ProjectConfigWords(c.model.device.ConfigBitTable, c.model.DeviceName))
    c.out.Line(ConfigLine(word));
}

}  // namespace veldrano::compiler
