/*
 * Loads the device a compile runs for and checks its vector origins. The origins are read only
 * once the device itself has loaded, and ReportBadVectorOrigins needs both, so it belongs after a
 * successful LoadCompileDevice.
 */
#include "veldrano/compiler/core/compile_device.h"
#include "veldrano/base/path_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/usb_buffer_symbols.h"
#include "veldrano/project/device/vector_origins.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {

bool LoadCompileDevice(Compiler& c) {
  DeviceLoadServices services;
  services.programFolder = c.io.programFolder;
  services.messageBox = &c.io.messages;
  services.diagnostics = &c.io.diagnostics;
  services.programTitle = LoadText(259);
  services.observer = c.io.deviceObserver;
  services.defineUsbBufferSymbols = DefineUsbBufferSymbols;
  if (!LoadProjectDevice(c.model, services)) return false;
  LoadProjectDeviceOrigins(c.model, c.io.programFolder);
  return true;
}

void ReportBadVectorOrigins(Compiler& c) {
  ProjectModel& m = c.model;
  SymbolLookupContext lookup = c.Lookup();
  // Only the origins that UsedVectorOrigins lists are checked; `field` is a pointer to member that
  // picks the value, and nullopt from the check means there is nothing to report.
  for (const VectorOriginKey& origin : UsedVectorOrigins(lookup)) {
    const std::optional<std::string> problem =
        VectorOriginProblem(m.device, m.DeviceName, m.device.VectorOrigins.*origin.field);
    if (!problem) continue;
    AddError(c, "Vector origin " + std::string(origin.key) + " of " +
                    PathAsText(DeviceOriginsFileForRead(c.io.programFolder, m.DeviceName).string()) + ": " + *problem);
  }
}

}  // namespace veldrano::compiler
