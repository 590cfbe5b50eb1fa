#pragma once
// Helpers for the device tests: a loaded fixture device and temporary data folders.
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>

#include "common/scratch_test_support.h"
#include "veldrano/base/diagnostics_sink.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/device/device_loader.h"
#include "veldrano/project/device/device_records.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::testing {

// The tests compare English texts.
inline const bool kEnglishTexts = setenv("VELDRANO_LANG", "en", 1) == 0;

inline std::filesystem::path FixtureFolder() {
  return std::filesystem::path(VELDRANO_SOURCE_DIR) / "veldrano/project/device/testdata/device";
}

using common::testing::ScratchFolder;
using common::testing::WriteText;

// One device loaded the way the callers do it: reset, then LoadDevice.
struct LoadedDevice {
  DeviceRecords device;
  PinDirectionTable pinDirection{};
  int16_t indOldOpt = 0;
  std::string appAnsel;
  MemoryMessageBox boxes;
  MemoryDiagnostics diagnostics;
  bool result = false;

  bool Load(const std::string& name, const std::filesystem::path& folder = FixtureFolder()) {
    ClearDeviceRecords(device);
    DeviceLoadServices services;
    services.programFolder = folder;
    services.messageBox = &boxes;
    services.diagnostics = &diagnostics;
    result = LoadDevice(name, device, {&pinDirection, &indOldOpt, &appAnsel}, services);
    return result;
  }
  SymbolLookupContext Lookup(const std::string& deviceName = "16T1") { return {device, "", deviceName, 12, {}}; }
};

}  // namespace veldrano::testing
