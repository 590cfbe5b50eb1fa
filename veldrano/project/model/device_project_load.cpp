/*
 * Joins the general device loader and symbol look-ups to one project model. LoadProjectDevice
 * passes the loader pointers into the model, so presets land there directly. The look-up context
 * carries the model's device tables and name, and the origins load runs on such a context with an
 * empty keyword.
 */
#include "veldrano/project/model/device_project_load.h"

#include <algorithm>

#include "common/program_folder.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano {

bool LoadProjectDevice(ProjectModel& model, const DeviceLoadServices& services) {
  if (common::FindDataFile(services.programFolder, "device/QorDevice.dev")) {
    model.compiler.SourceLines.clear();
  }
  DevicePresetTargets presets{&model.PinDirection, &model.PinoutSettings.IndOLDopt, &model.PinoutSettings.AppAnsel};
  return LoadDevice(model.DeviceName, model.device, presets, services);
}

SymbolLookupContext MakeLookupContext(ProjectModel& model, const std::string& keyword) {
  return SymbolLookupContext{model.device, keyword, model.DeviceName, 0, {}};
}

void LoadProjectDeviceOrigins(ProjectModel& model, const std::filesystem::path& programFolder) {
  SymbolLookupContext context = MakeLookupContext(model);
  LoadDeviceOrigins(context, programFolder);
}

}  // namespace veldrano
