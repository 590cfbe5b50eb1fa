#pragma once
// The generated program's own registers: the reserved-name list of the BASIC
// editor and the settings that a compile switches off for a device without
// the hardware. DeclareRuntimeRegisters is declared in skeleton_writer.h.
#include <cstdint>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::compiler {

// ReservedNameList from the current settings: each work-register name
// followed by a line feed.
void BuildReservedNames(ProjectModel& model);

// DeclareRuntimeRegisters switches USB off on a device outside the 18-series
// and GP2 off on a device without ADCON0, for one compile. This guard, held
// by the compile, puts the settings back as they were when it was made.
class RuntimeSettingGuard {
 public:
  explicit RuntimeSettingGuard(ProjectModel& model);
  ~RuntimeSettingGuard();
  RuntimeSettingGuard(const RuntimeSettingGuard&) = delete;
  RuntimeSettingGuard& operator=(const RuntimeSettingGuard&) = delete;

 private:
  ProjectModel& model_;
  bool usbEnabled_;
  bool gp2Enable_;
};

}  // namespace veldrano::compiler
