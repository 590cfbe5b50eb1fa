#pragma once
// The graphic LCD of the tests: on, its bus on port D, D/I RC0, R/W RC1,
// E RC2, CS1 RC3, CS2 RC4, RST RC5.
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler::testing {

inline void WireGlcd(ProjectModel& m) {
  m.GLcd.Enable = -1;
  m.GLcd.Bus = "PORTD0/7";
  m.GLcd.Di = "PORTC,0";
  m.GLcd.Rw = "PORTC,1";
  m.GLcd.E = "PORTC,2";
  m.GLcd.Cs1 = "PORTC,3";
  m.GLcd.Cs2 = "PORTC,4";
  m.GLcd.Reset = "PORTC,5";
}

}  // namespace veldrano::compiler::testing
