/*
 * Builds the models that the project tests start from. NewProject gives a bare model its
 * new-project values, and DistinctProject lays recognisable values over that result, many of them
 * derived from the loop index so that an entry stored in the wrong place shows. Some values depend
 * on each other in the way the settings reader restores them after a record, so change those
 * together.
 */
#include "veldrano/project/model/project_test_support.h"

#include "common/profile_file.h"

namespace veldrano::testing {

ProjectModel NewProject() {
  ProjectModel model;
  ClearProjectSettings(model);
  return model;
}

ProjectModel DistinctProject() {
  ProjectModel m = NewProject();
  m.DeviceName = "18fq50";
  m.OscillatorHz = "20000000";
  m.GeneralOptions = {1, -1, 2, 3};
  m.Calibration.Enabled = 0;
  for (int w = 0; w < kConfigWordLimit; ++w)
    for (int f = 0; f < kConfigFieldLimit; ++f) {
      ConfigBitCell& cell = m.device.ConfigBitTable(w, f, 0);
      cell.ConfigVal = "V" + std::to_string(w) + "_" + std::to_string(f);
      // Adding 1 keeps cell (0, 0) off zero. Cell (1, 10) gets 17 + 10 + 1 = 28 beside the text
      // "V1_10".
      cell.ConfigMark = static_cast<int16_t>(w * 17 + f + 1);
    }
  m.OWire = {"PORTB,3", true};
  for (int i = 0; i < 16; ++i) m.GP2.MMpin[i] = "AN" + std::to_string(i);
  m.GP2.Enable = true;
  for (int n = 0; n < kTimerCount; ++n) {
    TimerConfig& t = m.TimerSettings[n];
    uint8_t v = static_cast<uint8_t>(n + 1);
    // The values go in by position, so they depend on the member order of TimerConfig. Timer 9
    // starts with 10 and 11 and gets the text "10009".
    t = {v, static_cast<uint8_t>(v + 1), 1, 1, 1, 2, 1, 1, 1, 3, 1, "1000" + std::to_string(n), 1, 1, 2};
  }
  m.OscSettings = {1, 2, 3};
  for (int i = 0; i < kInterruptSources; ++i) {
    m.InterruptEnabled[i] = static_cast<int16_t>(i % 2);
    // Sources 1, 5, 9 and so on are low priority; all of them are odd and so enabled above. The
    // reader switches on a source it finds marked low priority, so a marked but disabled one would
    // come back changed.
    m.InterruptLowPriority[i] = static_cast<int16_t>(i % 4 == 1 ? 1 : 0);
    m.InterruptFlagBits[i] = "F" + std::to_string(i);
    m.InterruptSubNames[i] = "S" + std::to_string(i);
  }
  for (int i = 0; i < 3; ++i) m.DisplaySettings.COB6[i] = "PORTA," + std::to_string(i);
  m.DisplaySettings.TEXT5 = "250000";
  m.DisplaySettings.DispEnable = -1;
  for (int n = 0; n < 3; ++n) m.Mot[n] = {true, 1, std::to_string(100 * (n + 1)), "PORTC"};
  m.PinoutSettings = {2, "3", 1, 3};
  for (int p = 0; p < kPortLimit; ++p)
    for (int b = 0; b < kBitLimit; ++b) {
      m.PinDirection[p][b] = static_cast<int16_t>((p + b) % 2);
      // Gives 0 to 2: port 0 and bit 0 stay at 0, while port 2, bit 1 gets 2.
      m.WeakPullUp[p][b] = static_cast<uint8_t>((p * b) % 3);
    }
  for (int i = 0; i < kPinAssignmentCount; ++i) m.PinAssignment[i] = "PORTD," + std::to_string(i % 8);
  // Has to follow the loop, which put "PORTD,3" here.
  m.PinAssignment[3] = "PORTD/0/7";
  m.KeypadSettings.Cek6 = {1, 0, 1, 0, 1, 1, 0, 1};
  for (int i = 0; i < 17; ++i) m.KeypadSettings.CommRet[i] = "K" + std::to_string(i);
  m.KeypadSettings.KeybEnable = -1;
  m.Rc5 = {2, 0, 7, 8, true, "600", "38000", "PORTB,0", "PORTB,1"};
  m.LcdSettings.Cek5 = {1, 0, 1, 0, 1};
  m.LcdSettings.Opt2 = {1, 2};
  m.LcdSettings.BusyTest = true;
  m.LcdLineAddress = {"128", "192", "20", "84", "5000"};
  // Agrees with Opt2 above: the reader derives this value from Opt2[0], and the 1 there gives 0.
  m.LcdNBit = 0;
  m.Mm53200Settings = {12, "PORTA,4", "PORTA,5", 100000, true, 3};
  m.Rs232Settings = {true, "PORTC,6", "PORTC,7", "9600"};
  PwmSettings& p = m.PwmSettings;
  for (int i = 0; i < kCcpModules; ++i) {
    p.PwmDelay[i] = static_cast<uint8_t>(i + 1);
    p.PwmMode[i] = static_cast<uint8_t>(i + 2);
    p.PwmOut[i] = static_cast<uint8_t>(i + 3);
    p.IndCCP[i] = static_cast<int16_t>(i % 4);
    p.IndCAPopt[i] = static_cast<int16_t>(3 - i % 4);
    p.IndCOMPopt[i] = static_cast<int16_t>(i % 3 + 1);
    p.ResTMR1[i] = 1;
    p.EPwmDelay[i] = static_cast<uint8_t>(i + 11);
    p.EPwmMode[i] = static_cast<uint8_t>(i + 12);
    p.EPwmOut[i] = static_cast<uint8_t>(i + 13);
    p.EIndCCP[i] = 3;
    p.EIndCAPopt[i] = 2;
    p.EIndCOMPopt[i] = 1;
    p.EResTMR1[i] = -1;
  }
  p.PWMresa = 8;
  p.PWMedga = 1;
  p.PWMfreq = 20000;
  p.EPWMresa = 10;
  p.EPWMedga = 1;
  p.EPWMfreq = 40000;
  for (int c = 0; c < 4; ++c) m.CounterSettings[c] = {1, static_cast<int16_t>(c + 1), 1};
  m.VrefSettings = {1, 2, 3, 3.3, 1, 2, 0.5};
  ComparatorSettings& comp = m.ComparatorSettings;
  comp.CONF = 4;
  comp.CIS = comp.C1INV = comp.C2INV = comp.C2SYNC = 1;
  comp.P10 = {1, 1, 1, 1, 0, 1, 1, 0, 0};
  comp.p12[0] = {1, 0, 1, 0, 1, 0, 1, 0, 1};
  comp.p12[1] = {0, 1, 0, 1, 0, 1, 0, 0, 1};
  SspSettings& s = m.SSp;
  s = {7, 1, 80, 1, true, 2, 3, 4, true, "24LC256", "PORTC,4", "PORTC,3", 2, 8, 7, 9, 10, 11, 12, 13, true};
  GlcdSettings& g = m.GLcd;
  g = {"PORTD/0/7", "PORTB,0", "PORTB,1", "PORTB,2", "PORTB,3", "PORTB,4", "PORTB,5", true, false, {}};
  g.font = {true, false, true, false, false, true, false, false, false, false, true};
  m.Matrix = {"PORTA,0", "PORTA,1", "PORTA,2", "PORTD/0/7", "PORTA,3", "PORTA,4", "PORTA,5", true, 2};
  UsbSettings& u = m.UsbSettings;
  u.ReportBufferInput = 32;
  u.ReportBufferOutput = 8;
  // The reader copies the two report sizes into entries 1 and up, so these have to match the 32
  // and 8 set above. Entry 0 stays as NewProject made it.
  for (int i = 1; i < kUsbEndpoints; ++i) {
    u.BufferInput[i] = 32;
    u.BufferOutput[i] = 8;
  }
  u.Bus_power = 100;
  u.Company_name = "Acme Widgets";
  u.Enabled = true;
  u.Interrupt = false;
  u.lang = 1040;
  u.Polling_input = 5;
  u.Polling_Output = 6;
  u.Product_name = "Widget";
  u.ProductionID = 1234;
  u.ReleaseDevice = 2;
  // Differs from the "QOR18fq50" that the defaults would build from this DeviceName.
  u.Serial_number = "SN-1";
  u.Speed = false;
  u.VendorID = 4660;
  return m;
}

std::vector<std::string> Lines(const std::string& text) { return common::SplitLines(text); }

}  // namespace veldrano::testing
