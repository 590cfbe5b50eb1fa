#pragma once
// The device load and settings reload of a compile. Kept in their own files:
// their headers cannot share a translation unit with the compiler's.
#include <cstdint>

namespace veldrano {
struct ProjectModel;
struct DeviceRecords;
class ProjectObserver;
}  // namespace veldrano

namespace veldrano::compiler {

struct Compiler;

// LoadDevice for DeviceName, then the vector origins; -1 on success, 0 after
// the loader reported the failure.
int16_t LoadCompileDevice(Compiler& c);
// Re-reads the whole project settings file.
void ReloadProjectSettings(ProjectModel& model, ProjectObserver& observer);
// Mirror-register names and the free-cell count over the register map.
void ResolveMirrors(DeviceRecords& device);

}  // namespace veldrano::compiler
