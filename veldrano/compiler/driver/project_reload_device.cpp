/*
 * Hands the device records straight to the resolver of the device tables, which receives them by
 * reference.
 */
#include "veldrano/compiler/driver/project_reload.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/project/device/device_records.h"

namespace veldrano::compiler {

void ResolveMirrors(DeviceRecords& device) { ResolveMirrorRegisters(device); }

}  // namespace veldrano::compiler
