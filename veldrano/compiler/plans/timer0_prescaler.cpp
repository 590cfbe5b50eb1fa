/*
 * Derives the ratio by a shift, with Pre cut to three bits: 2 gives 8, 7 gives 256.
 */
#include "veldrano/compiler/plans/timer0_prescaler.h"

#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {

int16_t Timer0PrescalerFactor(const ProjectModel& model) {
  const TimerConfig& t0 = model.TimerSettings[0];
  if (t0.Psa != 0) return 1;
  return static_cast<int16_t>(1 << ((t0.Pre & 7) + 1));
}

}  // namespace veldrano::compiler
