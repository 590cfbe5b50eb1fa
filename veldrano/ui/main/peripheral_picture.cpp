/*
 * Chooses a picture file from a link caption and the chosen device. "Pin Chart" goes by the number
 * of port pins, while the other captions go by the first two characters of the device name.
 */
#include "veldrano/ui/main/peripheral_picture.h"

#include <array>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::ui {

namespace {

struct PinChartRow {
  int upTo;  // largest pin count of the row
  const char* file;
};

// The first row whose limit is not below the count wins, so the limits must ascend: 10 pins pass 4
// and 6 and take the row for 16. The last limit catches all larger counts.
constexpr std::array<PinChartRow, 7> kPinCharts = {{{4, "img/qor10pin.jpg"},
                                                    {6, "img/qor12pin.jpg"},
                                                    {16, "img/qor18pin.jpg"},
                                                    {25, "img/qor28pin.jpg"},
                                                    {36, "img/qor40pin.jpg"},
                                                    {53, "img/qor64pin.jpg"},
                                                    {1 << 30, "img/qor80pin.jpg"}}};

struct FamilyPicture {
  const char* caption;
  const char* prefix;  // + family + ".gif"
};

constexpr std::array<FamilyPicture, 2> kFamilyPictures = {{{"comparator", "img/com"}, {"a/d converter", "img/ad"}}};

}  // namespace

int DevicePinCount(ProjectModel& model) {
  SymbolLookupContext context = MakeLookupContext(model);
  int count = 0;
  for (int port = 0; port < kPortLimit; ++port) {
    const std::string name = std::string("PORT") + static_cast<char>('A' + port);
    // A port counts only if its register symbol is found, and its entry is one less than what it
    // adds: 7 adds eight pins.
    if (FindRegisterSymbol(context, name)) count += model.device.PortPinCount[static_cast<std::size_t>(port)] + 1;
  }
  // Replaces the sum of the ports instead of adding to it.
  if (FindRegisterSymbol(context, "GPIO")) count = model.device.PortPinCount[0];
  return count;
}

std::string PeripheralPictureFile(const std::string& caption, ProjectModel& model) {
  const std::string key = vb::Trim(caption);
  if (key == "Pin Chart") {
    const int pins = DevicePinCount(model);
    for (const PinChartRow& row : kPinCharts) {
      if (pins <= row.upTo) return row.file;
    }
    return {};
  }
  const std::string family = vb::Left(model.DeviceName, 2);
  // With family "18", the caption "a/d converter" gives "img/ad18.gif"; other families have no
  // picture.
  if (family != "12" && family != "16" && family != "18") return {};
  for (const FamilyPicture& picture : kFamilyPictures) {
    if (key == picture.caption) return std::string(picture.prefix) + family + ".gif";
  }
  return {};
}

}  // namespace veldrano::ui
