#include "veldrano/sheet/pause_limits.h"

#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/sheet/sheet_row.h"

namespace veldrano::sheet {

PauseLimitTexts PauseLimits(const ProjectModel& model, double frequency) {
  const double cycle = 1 / (frequency / 4) * 1000000;
  const DeviceRecords& device = model.device;
  const double longest =
      cycle * MaxWaitLoopCycles(model.DeviceName, device.PageSelectInstructions, device.BankSelectInstructions);
  return {DecimalText(cycle) + " uS", DecimalText(longest) + " uS"};
}

}  // namespace veldrano::sheet
