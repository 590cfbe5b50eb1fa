// Writer of the project settings file: one quoted record a line, fields
// joined by "@", in a fixed order.
#include <algorithm>

#include "common/profile_file.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano {
namespace {

// Builds the records; remembers the first text that a record cannot carry.
class RecordWriter {
 public:
  explicit RecordWriter(std::string& out) : out_(out) {}

  void Begin(const char* tag) {
    out_ += '"';
    out_ += tag;
  }
  void Begin(const char* tag, const std::string& key) {
    Begin(tag);
    Raw(key);
  }
  void End() { out_ += "\"\r\n"; }

  // A stored text, unchanged.
  void Text(const std::string& value, const std::string& label) {
    if (offending_.empty() && value.find_first_of("\"@\r\n") != std::string::npos) offending_ = label;
    Raw(value);
  }
  // Decimal, "-" before a negative value, no blank.
  void Number(double value) { Raw(vb::CStr(value)); }
  // As Number, with one blank before a value of zero or above; "." whatever
  // the locale's decimal separator.
  void BlankNumber(double value) {
    std::string text = vb::Str(value);
    std::replace(text.begin(), text.end(), ',', '.');
    Raw(text);
  }
  void Truth(bool value) { Raw(value ? "True" : "False"); }
  // A field left empty at the end of the record.
  void TrailingSeparator() { out_ += '@'; }

  const std::string& offending() const { return offending_; }

 private:
  void Raw(const std::string& field) {
    out_ += '@';
    out_ += field;
  }

  std::string& out_;
  std::string offending_;
};

std::string Indexed(const char* name, int i) { return std::string(name) + "(" + std::to_string(i) + ")"; }

void WriteGeneral(RecordWriter& w, const ProjectModel& m) {
  w.Begin("GENERAL", "MicroProc");
  w.Text(m.DeviceName, "DeviceName");
  w.End();
  w.Begin("GENERAL", "Tex1");
  w.Text(m.OscillatorHz, "OscillatorHz");
  w.End();
  for (int i = 0; i < 4; ++i) {
    w.Begin("GENERAL", "Cek3" + std::to_string(i));
    w.BlankNumber(m.GeneralOptions[i]);
    w.End();
  }
  w.Begin("GENERAL", "Calibration.Enabled");
  w.Number(m.Calibration.Enabled);
  w.End();
  for (int word = 0; word < kConfigWordLimit; ++word) {
    for (int field = 0; field < kConfigFieldLimit; ++field) {
      const ConfigBitCell& cell = m.device.ConfigBitTable(word, field, 0);
      const std::string index = std::to_string(word) + std::to_string(field) + "0";
      w.Begin("GENERAL", "ConfigVal" + index);
      w.Text(cell.ConfigVal, "ConfigVal(" + std::to_string(word) + "," + std::to_string(field) + ")");
      w.End();
      w.Begin("GENERAL", "ConfigMark" + index);
      w.Number(cell.ConfigMark);
      w.End();
    }
  }
}

void WriteTimers(RecordWriter& w, const ProjectModel& m) {
  for (int n = 0; n < kTimerCount; ++n) {
    const TimerConfig& t = m.TimerSettings[n];
    const std::string prefix = "Timer(" + std::to_string(n) + ").";
    const struct {
      const char* name;
      uint8_t value;
    } bytes[] = {{"Pre", t.Pre},       {"Post", t.Post},           {"Enable", t.Enable},
                 {"Psa", t.Psa},       {"Edge", t.Edge},           {"Source", t.Source},
                 {"LBit", t.LBit},     {"OscEnable", t.OscEnable}, {"Sincro", t.Sincro},
                 {"CCPxEnable", t.CCPxEnable}, {"WDT_OnOff", t.WDT_OnOff}};
    for (const auto& b : bytes) {
      w.Begin("TIMERS", prefix + b.name);
      w.BlankNumber(b.value);
      w.End();
    }
    w.Begin("TIMERS", prefix + "Hz");
    w.Text(t.Hz, prefix + "Hz");
    w.End();
    const struct {
      const char* name;
      uint8_t value;
    } tail[] = {{"Gate", t.Gate}, {"Inv", t.Inv}, {"GateSource", t.GateSource}};
    for (const auto& b : tail) {
      w.Begin("TIMERS", prefix + b.name);
      w.Number(b.value);
      w.End();
    }
  }
}

void WriteInterrupts(RecordWriter& w, const ProjectModel& m) {
  w.Begin("INTERRUPT", "Cek40");
  for (int16_t v : m.InterruptEnabled) w.Number(v);
  w.End();
  w.Begin("INTERRUPT", "Cek4p0");
  for (int16_t v : m.InterruptLowPriority) w.Number(v);
  w.End();
  w.Begin("INTERRUPT", "Cek4V0");
  for (int i = 0; i < kInterruptSources; ++i) w.Text(m.InterruptFlagBits[i], Indexed("InterruptFlagBits", i));
  w.End();
  w.Begin("INTERRUPT", "Cek4C0");
  for (int i = 0; i < kInterruptSources; ++i) w.Text(m.InterruptSubNames[i], Indexed("InterruptSubNames", i));
  w.End();
}

void WritePins(RecordWriter& w, const ProjectModel& m) {
  w.Begin("PINOUT", "AppAnsel");
  w.Text(m.PinoutSettings.AppAnsel, "PinoutSettings.AppAnsel");
  w.End();
  w.Begin("PINOUT", "IndOLDopt");
  w.BlankNumber(m.PinoutSettings.IndOLDopt);
  w.End();
  w.Begin("PINOUT", "Adfm");
  w.BlankNumber(m.PinoutSettings.Adfm);
  w.End();
  w.Begin("PINOUT", "Vcfg");
  w.BlankNumber(m.PinoutSettings.Vcfg);
  w.End();
  for (int port = 0; port < kPortLimit; ++port) {
    for (int bit = 0; bit < kBitLimit; ++bit) {
      const std::string index = std::to_string(port) + std::to_string(bit);
      w.Begin("PINOUT", "PORT" + index);
      w.BlankNumber(m.PinDirection[port][bit]);
      w.End();
      w.Begin("PINOUT", "PORTweak" + index);
      w.BlankNumber(m.WeakPullUp[port][bit]);
      w.End();
    }
  }
}

void WritePinAssignment(RecordWriter& w, const ProjectModel& m, const char* tag) {
  w.Begin(tag, "Cob4");
  for (int i = 0; i < kPinAssignmentCount; ++i) w.Text(m.PinAssignment[i], Indexed("PinAssignment", i));
  w.End();
}

void WriteKeypadAndLcd(RecordWriter& w, const ProjectModel& m) {
  WritePinAssignment(w, m, "KEYBOARD");
  w.Begin("KEYBOARD", "Cek6");
  for (int16_t v : m.KeypadSettings.Cek6) w.Number(v);
  w.End();
  w.Begin("KEYBOARD", "CommRet");
  for (int i = 0; i < 17; ++i) w.Text(m.KeypadSettings.CommRet[i], Indexed("KeypadSettings.CommRet", i));
  w.BlankNumber(m.KeypadSettings.KeybEnable);
  w.End();

  const Rc5Settings& rc5 = m.Rc5;
  w.Begin("RC5");
  w.BlankNumber(rc5.TimeOut);
  w.BlankNumber(rc5.StartBit);
  w.BlankNumber(rc5.Addr_len);
  w.BlankNumber(rc5.Code_len);
  w.Number(rc5.Enabled);
  w.Text(rc5.Freq, "Rc5.Freq");
  w.Text(rc5.Carrier, "Rc5.Carrier");
  w.Text(rc5.Rx_port, "Rc5.Rx_port");
  w.Text(rc5.Tx_port, "Rc5.Tx_port");
  w.End();

  w.Begin("LCD", "Cek5");
  for (int16_t v : m.LcdSettings.Cek5) w.Number(v);
  w.End();
  WritePinAssignment(w, m, "LCD");
  w.Begin("LCD", "Opt2");
  w.Number(m.LcdSettings.Opt2[0]);
  w.Number(m.LcdSettings.Opt2[1]);
  w.End();
  w.Begin("LCD", "Tex2");
  for (int i = 0; i < 5; ++i) w.Text(m.LcdLineAddress[i], Indexed("LcdLineAddress", i));
  w.Number(m.LcdSettings.BusyTest);
  w.End();
}

void WritePwmLists(RecordWriter& w, const PwmSettings& p, bool enhanced) {
  const char* tag = enhanced ? "EPWM" : "PWM";
  auto bytes = [&](const char* key, const std::array<uint8_t, kCcpModules>& list) {
    w.Begin(tag, key);
    for (uint8_t v : list) w.Number(v);
    w.End();
  };
  auto ints = [&](const char* key, const std::array<int16_t, kCcpModules>& list) {
    w.Begin(tag, key);
    for (int16_t v : list) w.Number(v);
    w.End();
  };
  if (!enhanced) {
    bytes("PwmDelay", p.PwmDelay);
    bytes("PwmMode", p.PwmMode);
    bytes("PwmOut", p.PwmOut);
    ints("IndCCP", p.IndCCP);
    ints("IndCAPopt", p.IndCAPopt);
    ints("IndCOMPopt", p.IndCOMPopt);
    ints("ResTMR1", p.ResTMR1);
    w.Begin(tag, "PWMresa");
    w.BlankNumber(p.PWMresa);
    w.BlankNumber(p.PWMedga);
    w.BlankNumber(p.PWMfreq);
  } else {
    bytes("EPwmDelay", p.EPwmDelay);
    bytes("EPwmMode", p.EPwmMode);
    bytes("EPwmOut", p.EPwmOut);
    ints("EIndCCP", p.EIndCCP);
    ints("EIndCAPopt", p.EIndCAPopt);
    ints("EIndCOMPopt", p.EIndCOMPopt);
    ints("EResTMR1", p.EResTMR1);
    w.Begin(tag, "EPWMresa");
    w.BlankNumber(p.EPWMresa);
    w.BlankNumber(p.EPWMedga);
    w.BlankNumber(p.EPWMfreq);
  }
  w.End();
}

void WriteComparator(RecordWriter& w, const char* tag, const ComparatorConfig& c) {
  w.Begin(tag);
  for (uint8_t v : {c.Cmpon, c.Cmpout, c.Cmpt0cs, c.Cnref, c.Cpref, c.Couten, c.Cwu, c.Pol}) w.BlankNumber(v);
  w.End();
}

void WritePeripherals(RecordWriter& w, const ProjectModel& m) {
  const Mm53200Settings& mm = m.Mm53200Settings;
  w.Begin("53200");
  w.BlankNumber(mm.Bit53200);
  w.Text(mm.Port53200, "Mm53200Settings.Port53200");
  w.Text(mm.PortTX53200, "Mm53200Settings.PortTX53200");
  w.BlankNumber(mm.Freq53200);
  w.Number(mm.Abi53200);
  w.BlankNumber(mm.Sinc53200);
  w.End();

  const Rs232Settings& rs = m.Rs232Settings;
  w.Begin("RS232");
  w.Number(rs.Cek232);
  w.Text(rs.Cob1, "Rs232Settings.Cob1");
  w.Text(rs.Cob2, "Rs232Settings.Cob2");
  w.Text(rs.Cob3, "Rs232Settings.Cob3");
  w.End();

  WritePwmLists(w, m.PwmSettings, false);
  WritePwmLists(w, m.PwmSettings, true);

  w.Begin("COUNT");
  for (const CounterConfig& c : m.CounterSettings) {
    w.BlankNumber(c.ENABLE);
    w.BlankNumber(c.BIT);
    w.BlankNumber(c.EDGE);
  }
  w.End();

  const VrefSettings& v = m.VrefSettings;
  w.Begin("VREF");
  w.BlankNumber(v.ENABLE);
  w.BlankNumber(v.SLID);
  w.BlankNumber(v.STEP);
  w.BlankNumber(v.VDD);
  w.BlankNumber(v.INTER);
  w.BlankNumber(v.SOURCE);
  w.BlankNumber(v.VSS);
  w.End();

  const ComparatorSettings& comp = m.ComparatorSettings;
  w.Begin("COMP");
  w.BlankNumber(comp.CONF);
  w.BlankNumber(comp.CIS);
  w.BlankNumber(comp.C1INV);
  w.BlankNumber(comp.C2INV);
  w.BlankNumber(comp.C2SYNC);
  w.End();
  WriteComparator(w, "COMP10", comp.P10);
  WriteComparator(w, "COMP120", comp.p12[0]);
  WriteComparator(w, "COMP121", comp.p12[1]);

  const SspSettings& s = m.SSp;
  w.Begin("SSP");
  w.BlankNumber(s.SSPmode);
  w.BlankNumber(s.IC28Bit);
  w.BlankNumber(s.IC2devADDR);
  w.BlankNumber(s.IC2Enable);
  w.Truth(s.IC2Master);
  w.BlankNumber(s.IC2Setup);
  w.BlankNumber(s.IC2chipEn);
  w.BlankNumber(s.IC2BitRate);
  w.Truth(s.IC27Bit);
  w.Text(s.IC2memory, "SSp.IC2memory");
  w.Text(s.IC2sda, "SSp.IC2sda");
  w.Text(s.IC2scl, "SSp.IC2scl");
  for (uint8_t b : {s.SPImodes, s.BitAddr, s.WREN, s.WRDI, s.RDSR, s.WRSR, s.READ, s.WRITE}) w.BlankNumber(b);
  w.Number(s.IstructionEnable);
  w.End();

  const GlcdSettings& g = m.GLcd;
  w.Begin("GLcd");
  w.Text(g.Bus, "GLcd.Bus");
  w.Text(g.Cs1, "GLcd.Cs1");
  w.Text(g.Cs2, "GLcd.Cs2");
  w.Text(g.Di, "GLcd.Di");
  w.Text(g.E, "GLcd.E");
  w.Text(g.Rw, "GLcd.Rw");
  w.Text(g.Reset, "GLcd.Reset");
  w.Number(g.Enable);
  w.Number(g.BusyTest);
  for (int16_t f : g.font) w.Number(f);
  w.TrailingSeparator();
  w.End();

  const MatrixSettings& x = m.Matrix;
  w.Begin("Matrix");
  w.Text(x.A0, "Matrix.A0");
  w.Text(x.A1, "Matrix.A1");
  w.Text(x.A2, "Matrix.A2");
  w.Text(x.Bus, "Matrix.Bus");
  w.Text(x.Ce1, "Matrix.Ce1");
  w.Number(x.Enable);
  w.Text(x.Rd, "Matrix.Rd");
  w.Text(x.Wr, "Matrix.Wr");
  w.Number(x.Qta);
  w.End();

  const UsbSettings& u = m.UsbSettings;
  w.Begin("USBI");
  for (uint8_t b : u.BufferInput) w.Number(b);
  w.End();
  w.Begin("USBO");
  for (uint8_t b : u.BufferOutput) w.Number(b);
  w.End();
  w.Begin("USBP");
  w.BlankNumber(u.Bus_power);
  w.Text(u.Company_name, "UsbSettings.Company_name");
  w.Number(u.Enabled);
  w.Number(u.Interrupt);
  w.BlankNumber(u.lang);
  w.BlankNumber(u.Polling_input);
  w.BlankNumber(u.Polling_Output);
  w.Text(u.Product_name, "UsbSettings.Product_name");
  w.BlankNumber(u.ProductionID);
  w.BlankNumber(u.ReleaseDevice);
  w.BlankNumber(u.ReportBufferInput);
  w.BlankNumber(u.ReportBufferOutput);
  w.Text(u.Serial_number, "UsbSettings.Serial_number");
  w.Number(u.Speed);
  w.BlankNumber(u.VendorID);
  w.End();
}

}  // namespace

std::filesystem::path ProjectSettingsPath(const ProjectModel& model) {
  return std::filesystem::path(model.ProjectPath + ".vdk");
}

std::filesystem::path OldProjectSettingsPath(const ProjectModel& model) {
  return std::filesystem::path(model.ProjectPath + ".ini");
}

std::string BuildProjectSettingsText(const ProjectModel& m, std::string* offendingField) {
  std::string out;
  out.reserve(40000);
  RecordWriter w(out);
  WriteGeneral(w, m);

  w.Begin("OWire");
  w.Text(m.OWire.DQpin, "OWire.DQpin");
  w.Number(m.OWire.Enable);
  w.End();

  w.Begin("gp2");
  for (int i = 0; i < 16; ++i) w.Text(m.GP2.MMpin[i], Indexed("GP2.MMpin", i));
  w.Number(m.GP2.Enable);
  w.End();

  WriteTimers(w, m);

  w.Begin("OSC");
  w.BlankNumber(m.OscSettings.ClockSelect);
  w.BlankNumber(m.OscSettings.FrequensySel);
  w.BlankNumber(m.OscSettings.Tune);
  w.End();

  WriteInterrupts(w, m);

  const DisplaySettings& d = m.DisplaySettings;
  w.Begin("DISPLAY");
  for (int i = 0; i < 4; ++i) w.Text(d.COB6[i], Indexed("DisplaySettings.COB6", i));
  w.Text(d.TEXT5, "DisplaySettings.TEXT5");
  w.BlankNumber(d.DispEnable);
  w.End();

  for (int n = 0; n < 3; ++n) {
    const MotorSettings& motor = m.Mot[n];
    const std::string prefix = "Mot(" + std::to_string(n) + ").";
    w.Begin("MOTOR", prefix + "Half");
    w.Number(motor.Half);
    w.End();
    w.Begin("MOTOR", prefix + "Enable");
    w.BlankNumber(motor.Enable);
    w.End();
    w.Begin("MOTOR", prefix + "Port");
    w.Text(motor.Port, prefix + "Port");
    w.End();
    w.Begin("MOTOR", prefix + "Freq");
    w.Text(motor.Freq, prefix + "Freq");
    w.End();
  }

  WritePins(w, m);
  WriteKeypadAndLcd(w, m);
  WritePeripherals(w, m);

  if (offendingField != nullptr) *offendingField = w.offending();
  return out;
}

SettingsSaveResult SaveProjectSettings(const ProjectModel& model, MessageBox& messages) {
  std::string offending;
  const std::string text = BuildProjectSettingsText(model, &offending);
  if (!offending.empty()) {
    SettingsSaveResult refused{SaveStatus::Refused,
                       "The setting " + offending +
                           " holds a double quote, an \"@\" or a line break, which the project "
                           "settings file cannot store. The settings were not saved."};
    messages.Show(refused.message, LoadText(259), MessageIcon::Critical, MessageButtons::Ok);
    return refused;
  }
  const std::filesystem::path path = ProjectSettingsPath(model);
  if (model.ProjectPath.empty() || !common::WriteFileAtomically(path, text))
    return {SaveStatus::WriteFailed, "The project settings file " + path.string() + " cannot be written."};
  return {};
}

}  // namespace veldrano
