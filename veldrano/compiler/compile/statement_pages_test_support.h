#pragma once
// Every page of the sheet that a statement of the table can need, set up on
// the big chips, for the tests that compile the statement forms.
#include <algorithm>
#include <string>

#include "veldrano/compiler/compile/statement_forms_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/keypad_codes.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler::testing {

// Every page a statement can need, set up on the big chips.
inline void WireEveryPage(ProjectModel& m) {
  WireAddOns(m);
  WireEightBitLcd(m);
  m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
  m.SSp.IC2Enable = 1;
  m.SSp.SSPmode = 8;
  m.SSp.IC2devADDR = 10;
  m.OWire.Enable = true;
  // RA4: a pin no other page drives (the start-up makes the bus pin an input).
  m.OWire.DQpin = "PORTA,4";
  m.Rc5.Enabled = true;
  m.Rc5.Rx_port = "PORTB,0";
  m.Rc5.Tx_port = "PORTB,1";
  m.TimerSettings[1].Enable = 1;
  for (std::size_t i = 0; i < 8; ++i) {
    m.KeypadSettings.Cek6[i] = 1;
    m.PinAssignment[4 + i] = "PORTE," + std::to_string(i % 3);
  }
  std::copy(kDefaultKeyCodes.begin(), kDefaultKeyCodes.end(), m.KeypadSettings.CommRet.begin());
  m.Mm53200Settings = {12, "PORTB,0", "PORTB,1", 1000, true, 0};
  m.DisplaySettings.DispEnable = 1;
  m.DisplaySettings.COB6 = {"PORTD,0", "PORTD,1", "PORTD,2", ""};
  m.DisplaySettings.TEXT5 = "500000";
  m.Mot[0] = {0, 1, "100", "PORTB0/3"};
  m.PwmSettings.IndCCP[1] = 1;
  m.PwmSettings.IndCCP[2] = 3;
}

}  // namespace veldrano::compiler::testing
