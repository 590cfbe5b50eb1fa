// The emitters take what their check read: with the line's tokens blanked
// between the check and the emitter, every form of the statement table
// writes the lines and the diagnostics it writes with them.
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/compile/statement_forms_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/checks/checks_test_support.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/compiler/core/line_key_test_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using namespace veldrano::compiler::testing;

// Every page a statement needs, set up.
void SetUpPages(ProjectModel& m) {
  WireEightBitLcd(m);
  WireAddOns(m);
  m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
  m.OWire = {"PORTB,0", true};
  m.PwmSettings.IndCCP[1] = 3;
  m.SSp.IC2Enable = 1;
  m.SSp.SSPmode = 8;
  m.SSp.IC2devADDR = 0xA0;
  m.Mm53200Settings.Abi53200 = true;
  m.Mm53200Settings.Freq53200 = 1000;
  m.Mm53200Settings.Bit53200 = 12;
  m.Rc5.Carrier = "36000";
  m.Rc5.Rx_port = "PORTB,0";
  m.Rc5.Tx_port = "PORTB,1";
  m.Rc5.Enabled = 1;
  m.DisplaySettings.DispEnable = 1;
  m.DisplaySettings.COB6 = {"PORTD,0", "PORTD,1", "PORTD,2", ""};
  m.DisplaySettings.TEXT5 = "500000";
  m.KeypadSettings.Cek6 = {1, 1, 1, 1, 1, 1, 1, 1};
  m.KeypadSettings.CommRet = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "N"};
  m.KeypadSettings.KeybEnable = 1;
  m.Mot[0] = {0, 1, "100", "PORTB0/3"};
  m.GP2.Enable = true;
  m.GP2.MMpin[0] = "AN1";
  m.PinoutSettings.Adfm = 1;
  m.PinoutSettings.IndOLDopt = 0;
  m.PinDirection[0].fill(1);
}

// What one form writes: its lines, then its diagnostics; "refused" when the
// check refuses it.
Lines Emitted(CheckFixture& k, const std::string& form, bool blankTokens) {
  Lines out = k.Check(form);
  if (k.c().StatementErrorFlag) {
    out.push_back("refused");
    return out;
  }
  const StatementRow* row = FindStatementRow(vb::LCase(LineKeyForTests::Words(k.c()).at(0)));
  if (!row) return out;
  const StatementCase& sub = FindStatementCase(*row, LineKeyForTests::Words(k.c()).at(1));
  if (!sub.emit) return out;
  if (blankTokens) LineKeyForTests::Words(k.c()).assign(kLineTokenCount, "zz_blanked");
  k.f.diagnostics.lines.clear();
  const ProgramLines lines = veldrano::compiler::testing::LinesWrittenFor(k.c(), [&] {
    try {
      sub.emit(k.c());
    } catch (const std::exception&) {
      out.push_back("failed");
    }
  });
  out.insert(out.end(), lines.begin(), lines.end());
  out.insert(out.end(), k.f.diagnostics.lines.begin(), k.f.diagnostics.lines.end());
  return out;
}


TEST(EmitterOperands, EveryFormWritesTheSameWithTheLineTokensBlanked) {
  for (const char* device : {"16F877A", "18F452", "16F628A"}) {
    CheckFixture withTokens(device), blanked(device);
    ASSERT_TRUE(withTokens.loaded && blanked.loaded) << device;
    SetUpPages(withTokens.m());
    SetUpPages(blanked.m());
    int emitted = 0;
    for (const std::string& form : StatementForms()) {
      const Lines expected = Emitted(withTokens, form, false);
      EXPECT_EQ(Emitted(blanked, form, true), expected) << device << ": " << form;
      if (expected.empty() || expected.back() != "refused") ++emitted;
    }
    // The forms the checks pass; a PWM of 1 Hz and the like are refused there.
    EXPECT_GT(emitted, 90) << device << " " << emitted;
  }
}

// Forms of chips and pages the table's forms leave out: the pin form of
// PWM on a chip without CCP, and HID on a chip with USB.
TEST(EmitterOperands, ThePinFormOfPwmAndHidWriteTheSameWithTheLineTokensBlanked) {
  struct Case {
    const char* device;
    void (*configure)(ProjectModel&);
    Lines forms;
  };
  const Case cases[] = {
      {"16F84A", [](ProjectModel& m) { m.PwmSettings.PWMresa = 100; }, {"PWM RB3 20000 x", "PWM RB3 .20000 w"}},
      {"18F4550",
       [](ProjectModel& m) {
         ResetUsbSettings(m);
         m.UsbSettings.Enabled = -1;
       },
       {"HID SEND .1 \"ab\" x", "HID SEND w", "HID RECEIVE x w", "HID INIT", "HID ATTACH", "HID DETACH"}},
  };
  for (const Case& k : cases) {
    CheckFixture withTokens(k.device), blanked(k.device);
    ASSERT_TRUE(withTokens.loaded && blanked.loaded) << k.device;
    k.configure(withTokens.m());
    k.configure(blanked.m());
    for (const std::string& form : k.forms) {
      const Lines expected = Emitted(withTokens, form, false);
      EXPECT_FALSE(expected.empty() || expected.back() == "refused") << k.device << ": " << form;
      EXPECT_EQ(Emitted(blanked, form, true), expected) << k.device << ": " << form;
    }
  }
}

}  // namespace
