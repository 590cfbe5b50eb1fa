#include "veldrano/sheet/pause_limits.h"

#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/sheet/sheet_row.h"

namespace veldrano::sheet {

double InstructionCycleMicroseconds(double frequency) { return 1 / (frequency / 4) * 1000000; }

double LongestWaitMicroseconds(const ProjectModel& model, double frequency) {
  const DeviceRecords& device = model.device;
  return InstructionCycleMicroseconds(frequency) *
         MaxWaitLoopCycles(model.DeviceName, device.PageSelectInstructions, device.BankSelectInstructions);
}

PauseLimitTexts PauseLimits(const ProjectModel& model, double frequency) {
  return {DecimalText(InstructionCycleMicroseconds(frequency)) + " uS",
          DecimalText(LongestWaitMicroseconds(model, frequency)) + " uS"};
}

}  // namespace veldrano::sheet
