#pragma once
// The interrupt-vector origins of a device: which the device uses, where the
// user's settings keep them and what an origin may be.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/project/device/device_records.h"

namespace veldrano {

struct SymbolLookupContext;

// One origin: its key in section "Org", its default and its field.
struct VectorOriginKey {
  const char* key;
  const char* fallback;
  std::string VectorOrigins::*field;
};

// The origins the loaded device uses: Org_Start always, Org_High with a
// register INTCON, Org_Low with a bit IPEN.
std::vector<VectorOriginKey> UsedVectorOrigins(SymbolLookupContext& context);

// The file the origins are read from: DEV_ini/<device>.ini, the user's copy first.
std::filesystem::path DeviceOriginsFileForRead(const std::filesystem::path& programFolder,
                                               const std::string& deviceName);

// The last address of program memory as origins count it: words on the 12-
// and 14-bit cores, bytes on the 18 series.
long LastProgramAddress(const DeviceRecords& device, const std::string& deviceName);

// Why `text` is no origin of the device, or nullopt when it is one: one to six
// hexadecimal digits naming an address of program memory.
std::optional<std::string> VectorOriginProblem(const DeviceRecords& device, const std::string& deviceName,
                                               const std::string& text);

}  // namespace veldrano
