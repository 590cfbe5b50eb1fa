#pragma once
// The PAUSE statement's limits at the oscillator frequency, as the general
// page shows them.
#include <string>

#include "veldrano/project/model/project_model.h"

namespace veldrano::sheet {

inline constexpr const char* kPauseMinRow = "PAUSE Min=";
inline constexpr const char* kPauseMaxRow = "PAUSE Max=";

struct PauseLimitTexts {
  std::string shortest;  // one instruction cycle, "1 uS" at 4 MHz
  std::string longest;   // the longest wait loop
};

// One instruction cycle at `frequency` hertz (above 0), in microseconds.
double InstructionCycleMicroseconds(double frequency);
// The longest wait loop of the loaded device at `frequency` hertz (above 0), in microseconds.
double LongestWaitMicroseconds(const ProjectModel& model, double frequency);

// The texts for `frequency` hertz (above 0) on the loaded device.
PauseLimitTexts PauseLimits(const ProjectModel& model, double frequency);

}  // namespace veldrano::sheet
