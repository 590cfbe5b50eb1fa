/*
 * Works out which interrupt-vector origins a device has and whether a typed origin fits it.
 * UsedVectorOrigins probes the device's symbols, while VectorOriginProblem measures the text
 * against LastProgramAddress and words its refusal with HexText.
 */
#include "veldrano/project/device/vector_origins.h"

#include <cctype>

#include "common/program_folder.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano {

namespace {

// Six digits reach at most FFFFFF, so std::stol cannot overflow even where long has 32 bits.
constexpr std::size_t kMostDigits = 6;

// Needs a value of zero or more; the do loop runs once even for 0, which gives "0".
std::string HexText(long value) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value > 0);
  return text;
}

}  // namespace

// The look-ups run on the caller's context, so a hit moves its FoundRegister.
std::vector<VectorOriginKey> UsedVectorOrigins(SymbolLookupContext& context) {
  std::vector<VectorOriginKey> keys = {{"Org_Start", "000", &VectorOrigins::OrgStart}};
  if (FindBitSymbol(context, "IPEN", "")) keys.push_back({"Org_Low", "018", &VectorOrigins::OrgLow});
  if (FindRegisterSymbol(context, "INTCON")) keys.push_back({"Org_High", "008", &VectorOrigins::OrgHigh});
  return keys;
}

std::filesystem::path DeviceOriginsFileForRead(const std::filesystem::path& programFolder,
                                               const std::string& deviceName) {
  return common::SettingsFileForRead(programFolder, "veldrano", "DEV_ini/" + deviceName + ".ini");
}

long LastProgramAddress(const DeviceRecords& device, const std::string& deviceName) {
  const long lastWord = device.ProgramMemoryWords;
  // Two bytes a word, ending on the odd byte: last word 0x1FFF gives 2 * 8191 + 1 = 0x3FFF.
  return IsQor18Device(deviceName) ? lastWord * 2 + 1 : lastWord;
}

std::optional<std::string> VectorOriginProblem(const DeviceRecords& device, const std::string& deviceName,
                                               const std::string& text) {
  const long last = LastProgramAddress(device, deviceName);
  const std::string range = "a hexadecimal address of program memory, 0 to " + HexText(last);
  bool digits = !text.empty() && text.size() <= kMostDigits;
  for (char ch : text) digits = digits && std::isxdigit(static_cast<unsigned char>(ch)) != 0;
  // The digit test must come first: std::stol throws on text without digits.
  if (!digits || std::stol(text, nullptr, 16) > last) return "\"" + text + "\" is not " + range;
  return std::nullopt;
}

}  // namespace veldrano
