// Reader of the older INI form of the project settings. Keys are read one by
// one in a fixed order; the first value that does not convert ends the read.
#include "common/profile_file.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano {
namespace {

// A value that does not convert: the read stops there.
struct StopReading {};

template <typename T>
T Required(std::optional<T> value) {
  if (!value) throw StopReading{};
  return *value;
}

class IniReader {
 public:
  explicit IniReader(const std::filesystem::path& file) : profile_(common::ProfileSnapshot::Load(file)) {}

  void Section(const char* name) { section_ = name; }

  // Absent keys give `absent`; a key present with an empty value gives "".
  std::string Text(const std::string& key, const std::string& absent = "") const {
    return profile_.GetString(section_, key, absent);
  }
  int16_t Int(const std::string& key, const std::string& absent = "") const {
    return Required(LeadingInteger(Text(key, absent)));
  }
  uint8_t Byte(const std::string& key, const std::string& absent = "") const {
    return Required(LeadingByte(Text(key, absent)));
  }
  int32_t Long(const std::string& key) const { return Required(LeadingLong(Text(key))); }
  double Real(const std::string& key) const { return LeadingReal(Text(key)); }
  int16_t Flag(const std::string& key) const { return LeadingFlag(Text(key)); }
  int16_t Boolean(const std::string& key, const std::string& absent = "") const {
    return Required(TruthFlag(Text(key, absent)));
  }
  int16_t StrictInt(const std::string& key, const std::string& absent) const {
    return Required(StrictInteger(Text(key, absent)));
  }
  uint8_t StrictByteValue(const std::string& key, const std::string& absent = "") const {
    return Required(StrictByte(Text(key, absent)));
  }

 private:
  common::ProfileSnapshot profile_;
  std::string section_;
};

std::string N(int i) { return std::to_string(i); }

void ReadGeneral(IniReader& r, ProjectModel& m, ProjectObserver& observer) {
  r.Section("GENERAL");
  m.DeviceName = r.Text("MicroProc");
  observer.ShowProcessorStatus("Qor" + m.DeviceName + " OSC=" + FormatFrequency(m.OscillatorHz));
  observer.ShowProcessorName(m.DeviceName);
  m.OscillatorHz = r.Text("Tex1");
  for (int i = 0; i < 4; ++i) m.GeneralOptions[i] = r.Int("Cek3" + N(i));
  m.Calibration.Enabled = r.Boolean("Calibration.Enabled", "True");
  for (int word = 0; word < kConfigWordLimit; ++word)
    for (int field = 0; field < kConfigFieldLimit; ++field) {
      ConfigBitCell& cell = m.device.ConfigBitTable(word, field, 0);
      const std::string index = N(word) + N(field) + "0";
      cell.ConfigVal = r.Text("ConfigVal" + index);
      cell.ConfigMark = r.Int("ConfigMark" + index);
    }
}

void ReadTimersAndInterrupts(IniReader& r, ProjectModel& m) {
  r.Section("OWire");
  m.OWire.DQpin = r.Text("OWire.DQpin");
  m.OWire.Enable = r.Boolean("OWire.Enable");
  r.Section("gp2");
  for (int i = 0; i < 16; ++i) m.GP2.MMpin[i] = r.Text("GP2.MMpin(" + N(i) + ")");
  m.GP2.Enable = r.Boolean("GP2.Enable");

  r.Section("TIMERS");
  for (int i = 0; i < kTimerCount; ++i) {
    TimerConfig& t = m.TimerSettings[i];
    const std::string prefix = "Timer(" + N(i) + ").";
    t.Pre = r.Byte(prefix + "Pre");
    t.Post = r.Byte(prefix + "Post");
    t.Enable = r.Byte(prefix + "Enable");
    t.Psa = r.Byte(prefix + "Psa");
    t.Edge = r.Byte(prefix + "Edge");
    t.Source = r.Byte(prefix + "Source");
    t.LBit = r.Byte(prefix + "LBit");
    t.OscEnable = r.Byte(prefix + "OscEnable");
    t.Sincro = r.Byte(prefix + "Sincro");
    t.CCPxEnable = r.Byte(prefix + "CCPxEnable");
    t.WDT_OnOff = r.Byte(prefix + "WDT_OnOff");
    t.Hz = r.Text(prefix + "Hz");
    t.Gate = r.Byte(prefix + "Gate");
    t.Inv = r.Byte(prefix + "Inv");
    t.GateSource = r.Byte(prefix + "GateSource");
  }

  r.Section("OSC");
  m.OscSettings.ClockSelect = r.Byte("OSC.ClockSelect");
  m.OscSettings.FrequensySel = r.Byte("OSC.FrequensySel");
  m.OscSettings.Tune = r.Byte("OSC.Tune");

  r.Section("INTERRUPT");
  m.AnyInterruptEnabled = 0;
  m.AnyLowPriority = 0;
  for (int i = 0; i < kInterruptSources; ++i) {
    m.InterruptEnabled[i] = r.Int("Cek4" + N(i));
    m.InterruptLowPriority[i] = r.Int("Cek4p" + N(i));
    m.InterruptFlagBits[i] = r.Text("Cek4V" + N(i));
    m.InterruptSubNames[i] = r.Text("Cek4C" + N(i));
    if (m.InterruptLowPriority[i] == 1) {
      m.AnyLowPriority = -1;
      m.InterruptEnabled[i] = 1;
    }
    if (m.InterruptEnabled[i] == 1) m.AnyInterruptEnabled = -1;
  }
}

void ReadDisplayPinsAndLcd(IniReader& r, ProjectModel& m) {
  r.Section("DISPLAY");
  for (int i = 0; i < 3; ++i) m.DisplaySettings.COB6[i] = r.Text("COB6" + N(i));
  m.DisplaySettings.TEXT5 = r.Text("TEXT5");
  if (m.DisplaySettings.TEXT5.empty()) m.DisplaySettings.TEXT5 = "500000";
  m.DisplaySettings.DispEnable = r.Int("DispEnable");

  r.Section("MOTOR");
  for (int i = 0; i < 3; ++i) {
    const std::string prefix = "Mot(" + N(i) + ").";
    m.Mot[i].Half = r.Flag(prefix + "Half");
    m.Mot[i].Enable = r.Int(prefix + "Enable");
    m.Mot[i].Port = r.Text(prefix + "Port");
    m.Mot[i].Freq = r.Text(prefix + "Freq");
  }

  r.Section("PINOUT");
  m.PinoutSettings.IndOLDopt = r.Int("IndOLDopt");
  m.PinoutSettings.Adfm = r.Int("Adfm");
  m.PinoutSettings.Vcfg = r.Int("Vcfg");
  m.PinoutSettings.AppAnsel = r.Text("appansel");
  for (int port = 0; port < kPortLimit; ++port)
    for (int bit = 0; bit < kBitLimit; ++bit) {
      const std::string index = N(port) + N(bit);
      m.PinDirection[port][bit] = r.Int("PORT" + index);
      m.WeakPullUp[port][bit] = r.Byte("PORTweak" + index, "1");
    }

  r.Section("KEYBOARD");
  for (int i = 4; i < 12; ++i) m.PinAssignment[i] = r.Text("COB4" + N(i));
  for (int i = 0; i < 8; ++i) m.KeypadSettings.Cek6[i] = r.Int("Cek6" + N(i));
  for (int i = 0; i < 17; ++i) m.KeypadSettings.CommRet[i] = r.Text("CommRet" + N(i));
  m.KeypadSettings.KeybEnable = r.Int("KeybEnable");

  r.Section("LCD");
  for (int i = 0; i < 5; ++i) m.LcdSettings.Cek5[i] = r.Int("Cek5" + N(i));
  for (int i = 0; i < 4; ++i) m.PinAssignment[i] = r.Text("COB4" + N(i));
  for (int i = 0; i < 2; ++i) m.LcdSettings.Opt2[i] = r.Int("Opt2" + N(i));
  static const char* const kLineDefaults[4] = {"0", "64", "39", "103"};
  for (int i = 0; i < 4; ++i) m.LcdLineAddress[i] = r.Text("Tex2" + N(i), kLineDefaults[i]);
  m.LcdNBit = m.LcdSettings.Opt2[0] != 0 ? 0 : 1;
  m.LcdSettings.BusyTest = r.Boolean("BusyTest");
}

void ReadPeripherals(IniReader& r, ProjectModel& m) {
  r.Section("RC5");
  m.Rc5.TimeOut = r.Byte("Rc5.TimeOut");
  m.Rc5.StartBit = r.Byte("Rc5.StartBit");
  m.Rc5.Addr_len = r.Byte("Rc5.Addr_len");
  m.Rc5.Code_len = r.Byte("Rc5.Code_len");
  m.Rc5.Enabled = r.Boolean("Rc5.Enabled", "false");
  m.Rc5.Freq = r.Text("Rc5.Freq");
  m.Rc5.Carrier = r.Text("Rc5.Carrier");
  m.Rc5.Rx_port = r.Text("Rc5.Rx_port");
  m.Rc5.Tx_port = r.Text("Rc5.Tx_port");

  r.Section("53200");
  Mm53200Settings& mm = m.Mm53200Settings;
  mm.Bit53200 = r.Int("Bit53200");
  mm.Port53200 = r.Text("Port53200");
  mm.PortTX53200 = r.Text("PortTX53200");
  mm.Freq53200 = r.Long("Freq53200");
  mm.Abi53200 = r.Boolean("Abi53200", "false");
  mm.Sinc53200 = r.Int("Sinc53200");

  r.Section("RS232");
  m.Rs232Settings.Cek232 = r.Boolean("Cek232", "false");
  m.Rs232Settings.Cob1 = r.Text("Cob1");
  m.Rs232Settings.Cob2 = r.Text("Cob2");
  m.Rs232Settings.Cob3 = r.Text("Cob3");

  for (bool enhanced : {false, true}) {
    r.Section(enhanced ? "EPWM" : "PWM");
    PwmSettings& p = m.PwmSettings;
    const std::string e = enhanced ? "E" : "";
    (enhanced ? p.EPWMresa : p.PWMresa) = r.Int(e + "PWMresa");
    (enhanced ? p.EPWMedga : p.PWMedga) = r.Int(e + "PWMedga");
    (enhanced ? p.EPWMfreq : p.PWMfreq) = r.Long(e + "PWMfreq");
    for (int i = 0; i < kCcpModules; ++i) {
      (enhanced ? p.EPwmMode : p.PwmMode)[i] = r.Byte(e + "PwmMode" + N(i));
      (enhanced ? p.EPwmOut : p.PwmOut)[i] = r.Byte(e + "PwmOut" + N(i));
      (enhanced ? p.EPwmDelay : p.PwmDelay)[i] = r.Byte(e + "PwmDelay" + N(i));
      (enhanced ? p.EIndCCP : p.IndCCP)[i] = r.Int(e + "IndCCP" + N(i));
      (enhanced ? p.EIndCAPopt : p.IndCAPopt)[i] = r.Int(e + "indCAPopt" + N(i));
      (enhanced ? p.EIndCOMPopt : p.IndCOMPopt)[i] = r.Int(e + "IndCOMPopt" + N(i));
      (enhanced ? p.EResTMR1 : p.ResTMR1)[i] = r.Int(e + "ResTMR1" + N(i));
    }
  }

  r.Section("COUNT");
  for (int i = 0; i < 4; ++i) {
    m.CounterSettings[i].ENABLE = r.Int("ENABLE" + N(i));
    m.CounterSettings[i].BIT = r.Int("BIT" + N(i));
    m.CounterSettings[i].EDGE = r.Int("EDGE" + N(i));
  }

  r.Section("VREF");
  VrefSettings& v = m.VrefSettings;
  v.ENABLE = r.Int("ENABLE");
  v.SLID = r.Int("SLID");
  v.STEP = r.Int("STEP");
  v.SOURCE = r.Byte("SOURCE");
  v.VSS = r.Real("VSS");
  const std::string vdd = r.Text("VDD");
  v.VDD = LeadingReal(vdd) > 0 ? Required(vb::CDbl(vdd)) : 5.0;
  v.INTER = r.Int("INTER");
}

void ReadComparator(IniReader& r, ComparatorConfig& c, const std::string& prefix, bool withCpref2) {
  c.Cmpon = r.Byte(prefix + "Cmpon", "1");
  c.Cmpout = r.Byte(prefix + "Cmpout");
  c.Cmpt0cs = r.Byte(prefix + "Cmpt0cs");
  c.Cnref = r.Byte(prefix + "Cnref");
  c.Cpref = r.Byte(prefix + "Cpref");
  if (withCpref2) c.Cpref2 = r.Byte(prefix + "Cpref2");
  c.Couten = r.Byte(prefix + "Couten", "1");
  c.Cwu = r.Byte(prefix + "Cwu", "1");
  c.Pol = r.Byte(prefix + "Pol");
}

void ReadBusPeripherals(IniReader& r, ProjectModel& m) {
  r.Section("COMP");
  ComparatorSettings& comp = m.ComparatorSettings;
  comp.CONF = r.Int("CONF");
  comp.CIS = r.Byte("CIS");
  comp.C1INV = r.Byte("C1INV");
  comp.C2INV = r.Byte("C2INV");
  comp.C2SYNC = r.Byte("C2SYNC");
  ReadComparator(r, comp.P10, "P10.", false);
  ReadComparator(r, comp.p12[0], "p12(0).", false);
  ReadComparator(r, comp.p12[1], "p12(1).", true);

  r.Section("SSP");
  SspSettings& s = m.SSp;
  s.IC28Bit = r.Int("SSp.IC28Bit");
  const std::string address = r.Text("SSp.IC2devADDR");
  s.IC2devADDR = LeadingReal(address) > 0 ? Required(LeadingInteger(address)) : 10;
  s.SSPmode = r.Int("SSp.SSPmode");
  s.IC2Enable = r.Int("SSp.IC2Enable");
  s.IC2Master = r.Boolean("SSp.IC2Master", "false") != 0;
  s.IC2Setup = r.Int("SSp.IC2Setup");
  s.IC2chipEn = r.Int("SSp.IC2chipEn");
  s.IC2BitRate = r.Int("SSp.IC2BitRate");
  s.IC27Bit = r.Boolean("SSp.IC27Bit", "false") != 0;
  s.IC2memory = r.Text("SSp.IC2memory");
  s.IC2sda = r.Text("SSp.IC2sda");
  s.IC2scl = r.Text("SSp.IC2scl");
  s.SPImodes = r.Byte("SSp.SPImodes");
  s.BitAddr = r.Byte("SSp.BitAddr");
  s.WREN = r.Byte("SSp.WREN");
  s.WRDI = r.Byte("SSp.WRDI");
  s.RDSR = r.Byte("SSp.RDSR");
  s.WRSR = r.Byte("SSp.WRSR");
  s.READ = r.Byte("SSp.READ");
  s.WRITE = r.Byte("SSp.WRITE");
  s.IstructionEnable = r.Boolean("SSp.IstructionEnable", "0");

  r.Section("GLcd");
  GlcdSettings& g = m.GLcd;
  g.Bus = r.Text("GLcd.Bus");
  g.Cs1 = r.Text("GLcd.Cs1");
  g.Cs2 = r.Text("GLcd.Cs2");
  g.Di = r.Text("GLcd.Di");
  g.E = r.Text("GLcd.E");
  g.Rw = r.Text("GLcd.Rw");
  g.Reset = r.Text("GLcd.Reset");
  g.Enable = r.Boolean("GLcd.Enable", "false");
  for (int i = 0; i < kGlcdFonts; ++i) g.font[i] = r.Flag("GLcd.font" + N(i));
  g.BusyTest = r.Boolean("GLcd.BusyTest");

  r.Section("Matrix");
  MatrixSettings& x = m.Matrix;
  x.A0 = r.Text("Matrix.A0");
  x.A1 = r.Text("Matrix.A1");
  x.A2 = r.Text("Matrix.A2");
  x.Rd = r.Text("Matrix.Rd");
  x.Wr = r.Text("Matrix.Wr");
  x.Qta = r.StrictByteValue("Matrix.Qta");
  x.Bus = r.Text("Matrix.Bus");
  x.Ce1 = r.Text("Matrix.Ce1");
  x.Enable = r.Boolean("Matrix.Enable", "false");
}

void ReadUsb(IniReader& r, ProjectModel& m) {
  r.Section("USB");
  UsbSettings& u = m.UsbSettings;
  for (int i = 1; i < kUsbEndpoints; ++i) {
    u.BufferInput[i] = r.StrictByteValue("USB.BufferInput" + N(i), "16");
    u.BufferOutput[i] = r.StrictByteValue("USB.BufferOutput" + N(i), "16");
  }
  u.Bus_power = r.StrictInt("USB.Bus_power", "50");
  u.Company_name = r.Text("USB.Company_name", "Dravonell Tecnology inc.");
  u.Enabled = r.Boolean("USB.Enabled", "False");
  u.Interrupt = r.Boolean("USB.Interrupt", "True");
  u.lang = r.StrictInt("USB.lang", "1033");
  u.Polling_input = r.StrictInt("USB.Polling_input", "10");
  u.Polling_Output = r.StrictInt("USB.Polling_Output", "10");
  u.Product_name = r.Text("USB.Product_name", "Veldrano Human Interface Device");
  u.ProductionID = r.StrictInt("USB.ProductionID", "4761");
  u.ReleaseDevice = r.StrictInt("USB.ReleaseDevice", "1");
  u.ReportBufferInput = r.StrictInt("USB.ReportBufferInput", "16");
  u.ReportBufferOutput = r.StrictInt("USB.ReportBufferOutput", "16");
  u.Serial_number = r.Text("USB.Serial_number", "QOR" + m.DeviceName);
  u.Speed = r.Boolean("USB.Speed", "True");
  u.VendorID = r.StrictInt("USB.VendorID", "2341");
}

}  // namespace

void LoadOldProjectSettings(ProjectModel& model, ProjectObserver& observer) {
  model.InterruptListChanged = -1;
  IniReader reader(OldProjectSettingsPath(model));
  try {
    ReadGeneral(reader, model, observer);
    ReadTimersAndInterrupts(reader, model);
    ReadDisplayPinsAndLcd(reader, model);
    ReadPeripherals(reader, model);
    ReadBusPeripherals(reader, model);
    ReadUsb(reader, model);
  } catch (const StopReading&) {
    // What was read so far stays; later settings keep their values.
  }
}

}  // namespace veldrano
