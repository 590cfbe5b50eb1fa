#pragma once
// The device load and look-ups over the project model: DeviceName, the pin
// and A/D presets and the statement keyword come from the model.
#include <cstdint>
#include <filesystem>
#include <string>

#include "veldrano/project/device/device_loader.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano {

struct ProjectModel;

// LoadDevice for model.DeviceName into model.device; presets model.PinDirection
// and model.PinoutSettings, and empties the compiler's SourceLines when the
// database is there. Callers run ResetDeviceAndCompilerState first.
bool LoadProjectDevice(ProjectModel& model, const DeviceLoadServices& services);

// A look-up context over model.device with DeviceName and the keyword of the
// statement being compiled; the compiler adds CurrentLine and its AddError.
SymbolLookupContext MakeLookupContext(ProjectModel& model, const std::string& keyword = {});

// LoadDeviceOrigins for model.DeviceName.
void LoadProjectDeviceOrigins(ProjectModel& model, const std::filesystem::path& programFolder);

}  // namespace veldrano
