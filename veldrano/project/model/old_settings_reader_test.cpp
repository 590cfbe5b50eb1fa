/*
 * Checks LoadOldProjectSettings by writing an INI file beside a scratch project, reading it into a
 * model and comparing the fields. One test reads a hand-made file with many gaps, another sends a
 * whole model through OldFormOf and back, and the rest pin down where a read stops and what it
 * leaves alone. The expected values depend on the reader walking its own table, not the file: an
 * absent key still has its step, and the order of lines in the file does not matter. Seeded values
 * such as "kept" and "old" show which settings a read did not reach.
 */
#include <gtest/gtest.h>


#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/model/project_test_support.h"

namespace veldrano {
namespace {


// The older INI form of a model, written key by key as the older program did.
std::string OldFormOf(const ProjectModel& m) {
  // The text is built in memory and handed back; the caller writes it to disk through Read. Keys
  // must be spelled as the settings table spells them, apart from case, or the reader takes them
  // as absent.
  std::string ini;
  auto section = [&](const char* name) { ini += std::string("[") + name + "]\r\n"; };
  auto put = [&](const std::string& key, const std::string& value) { ini += key + "=" + value + "\r\n"; };
  // Numbers go through the same runtime text conversion family that the reader uses to turn them
  // back.
  auto num = [&](const std::string& key, double value) { put(key, vb::CStr(value)); };
  // Yes/no settings are written as words. The reader takes digits for them as well: other tests
  // here use OWire.Enable=1 and GP2.Enable=0.
  auto truth = [&](const std::string& key, int value) { put(key, value != 0 ? "True" : "False"); };
  auto n = [](int i) { return std::to_string(i); };

  section("GENERAL");
  put("MicroProc", m.DeviceName);
  put("Tex1", m.OscillatorHz);
  for (int i = 0; i < 4; ++i) num("Cek3" + n(i), m.GeneralOptions[i]);
  truth("Calibration.Enabled", m.Calibration.Enabled);
  // Word and field numbers are joined without a separator, so two cells can share a key: word 1,
  // field 10 and word 11, field 0 both give ConfigVal1100. The key then appears twice in the text,
  // and a source model must hold equal values in both cells to survive the round trip.
  for (int w = 0; w < kConfigWordLimit; ++w)
    for (int f = 0; f < kConfigFieldLimit; ++f) {
      const ConfigBitCell& c = m.device.ConfigBitTable(w, f, 0);
      put("ConfigVal" + n(w) + n(f) + "0", c.ConfigVal);
      num("ConfigMark" + n(w) + n(f) + "0", c.ConfigMark);
    }
  section("OWire");
  put("OWire.DQpin", m.OWire.DQpin);
  truth("OWire.Enable", m.OWire.Enable);
  section("gp2");
  // The brackets are part of the key text, as in GP2.MMpin(7); the reader does not treat them as
  // an index.
  for (int i = 0; i < 16; ++i) put("GP2.MMpin(" + n(i) + ")", m.GP2.MMpin[i]);
  truth("GP2.Enable", m.GP2.Enable);
  section("TIMERS");
  for (int i = 0; i < kTimerCount; ++i) {
    const TimerConfig& t = m.TimerSettings[i];
    const std::string p = "Timer(" + n(i) + ").";
    num(p + "Pre", t.Pre), num(p + "Post", t.Post), num(p + "Enable", t.Enable), num(p + "Psa", t.Psa);
    num(p + "Edge", t.Edge), num(p + "Source", t.Source), num(p + "LBit", t.LBit);
    num(p + "OscEnable", t.OscEnable), num(p + "Sincro", t.Sincro), num(p + "CCPxEnable", t.CCPxEnable);
    num(p + "WDT_OnOff", t.WDT_OnOff), put(p + "Hz", t.Hz), num(p + "Gate", t.Gate), num(p + "Inv", t.Inv);
    num(p + "GateSource", t.GateSource);
  }
  section("OSC");
  num("OSC.ClockSelect", m.OscSettings.ClockSelect);
  num("OSC.FrequensySel", m.OscSettings.FrequensySel);
  num("OSC.Tune", m.OscSettings.Tune);
  section("INTERRUPT");
  // The reader acts on the Cek4C key of each source after storing it: low priority 1 forces
  // enabled to 1, and the two summary flags follow. A source model with low priority set but
  // enabled clear would therefore not come back unchanged.
  for (int i = 0; i < kInterruptSources; ++i) {
    num("Cek4" + n(i), m.InterruptEnabled[i]);
    num("Cek4p" + n(i), m.InterruptLowPriority[i]);
    put("Cek4V" + n(i), m.InterruptFlagBits[i]);
    put("Cek4C" + n(i), m.InterruptSubNames[i]);
  }
  section("DISPLAY");
  for (int i = 0; i < 3; ++i) put("COB6" + n(i), m.DisplaySettings.COB6[i]);
  put("TEXT5", m.DisplaySettings.TEXT5);
  num("DispEnable", m.DisplaySettings.DispEnable);
  section("MOTOR");
  for (int i = 0; i < 3; ++i) {
    const std::string p = "Mot(" + n(i) + ").";
    num(p + "Half", m.Mot[i].Half), num(p + "Enable", m.Mot[i].Enable);
    put(p + "Port", m.Mot[i].Port), put(p + "Freq", m.Mot[i].Freq);
  }
  section("PINOUT");
  num("IndOLDopt", m.PinoutSettings.IndOLDopt), num("Adfm", m.PinoutSettings.Adfm);
  num("Vcfg", m.PinoutSettings.Vcfg), put("appansel", m.PinoutSettings.AppAnsel);
  // Port and bit are joined as plain digits, so port 10, bit 3 becomes PORT103.
  for (int p = 0; p < kPortLimit; ++p)
    for (int b = 0; b < kBitLimit; ++b) {
      num("PORT" + n(p) + n(b), m.PinDirection[p][b]);
      num("PORTweak" + n(p) + n(b), m.WeakPullUp[p][b]);
    }
  section("KEYBOARD");
  // PinAssignment is split over two sections under one key stem: elements 4 to 11 stand here,
  // elements 0 to 3 under LCD. Moving a key to the other section makes the reader miss it.
  for (int i = 4; i < 12; ++i) put("COB4" + n(i), m.PinAssignment[i]);
  for (int i = 0; i < 8; ++i) num("Cek6" + n(i), m.KeypadSettings.Cek6[i]);
  for (int i = 0; i < 17; ++i) put("CommRet" + n(i), m.KeypadSettings.CommRet[i]);
  num("KeybEnable", m.KeypadSettings.KeybEnable);
  section("LCD");
  for (int i = 0; i < 5; ++i) num("Cek5" + n(i), m.LcdSettings.Cek5[i]);
  for (int i = 0; i < 4; ++i) put("COB4" + n(i), m.PinAssignment[i]);
  for (int i = 0; i < 2; ++i) num("Opt2" + n(i), m.LcdSettings.Opt2[i]);
  // Four addresses are written although the model has a fifth, LcdLineAddress[4], which has no key
  // in this form.
  for (int i = 0; i < 4; ++i) put("Tex2" + n(i), m.LcdLineAddress[i]);
  truth("BusyTest", m.LcdSettings.BusyTest);
  section("RC5");
  num("Rc5.TimeOut", m.Rc5.TimeOut), num("Rc5.StartBit", m.Rc5.StartBit);
  num("Rc5.Addr_len", m.Rc5.Addr_len), num("Rc5.Code_len", m.Rc5.Code_len), truth("Rc5.Enabled", m.Rc5.Enabled);
  put("Rc5.Freq", m.Rc5.Freq), put("Rc5.Carrier", m.Rc5.Carrier);
  put("Rc5.Rx_port", m.Rc5.Rx_port), put("Rc5.Tx_port", m.Rc5.Tx_port);
  section("53200");
  const Mm53200Settings& mm = m.Mm53200Settings;
  num("Bit53200", mm.Bit53200), put("Port53200", mm.Port53200), put("PortTX53200", mm.PortTX53200);
  num("Freq53200", mm.Freq53200), truth("Abi53200", mm.Abi53200), num("Sinc53200", mm.Sinc53200);
  section("RS232");
  truth("Cek232", m.Rs232Settings.Cek232);
  put("Cob1", m.Rs232Settings.Cob1), put("Cob2", m.Rs232Settings.Cob2), put("Cob3", m.Rs232Settings.Cob3);
  const PwmSettings& pw = m.PwmSettings;
  // One body writes both PWM sections. The second pass puts an E before each key and takes the
  // matching E field, so PwmMode0 comes from PwmMode[0] and EPwmMode0 from EPwmMode[0].
  for (bool e : {false, true}) {
    section(e ? "EPWM" : "PWM");
    const std::string x = e ? "E" : "";
    num(x + "PWMresa", e ? pw.EPWMresa : pw.PWMresa), num(x + "PWMedga", e ? pw.EPWMedga : pw.PWMedga);
    num(x + "PWMfreq", e ? pw.EPWMfreq : pw.PWMfreq);
    for (int i = 0; i < kCcpModules; ++i) {
      num(x + "PwmMode" + n(i), (e ? pw.EPwmMode : pw.PwmMode)[i]);
      num(x + "PwmOut" + n(i), (e ? pw.EPwmOut : pw.PwmOut)[i]);
      num(x + "PwmDelay" + n(i), (e ? pw.EPwmDelay : pw.PwmDelay)[i]);
      num(x + "IndCCP" + n(i), (e ? pw.EIndCCP : pw.IndCCP)[i]);
      num(x + "IndCAPopt" + n(i), (e ? pw.EIndCAPopt : pw.IndCAPopt)[i]);
      num(x + "IndCOMPopt" + n(i), (e ? pw.EIndCOMPopt : pw.IndCOMPopt)[i]);
      num(x + "ResTMR1" + n(i), (e ? pw.EResTMR1 : pw.ResTMR1)[i]);
    }
  }
  section("COUNT");
  for (int i = 0; i < 4; ++i) {
    num("ENABLE" + n(i), m.CounterSettings[i].ENABLE), num("BIT" + n(i), m.CounterSettings[i].BIT);
    num("EDGE" + n(i), m.CounterSettings[i].EDGE);
  }
  section("VREF");
  const VrefSettings& v = m.VrefSettings;
  num("ENABLE", v.ENABLE), num("SLID", v.SLID), num("STEP", v.STEP), num("SOURCE", v.SOURCE);
  num("VSS", v.VSS), num("VDD", v.VDD), num("INTER", v.INTER);
  section("COMP");
  const ComparatorSettings& c = m.ComparatorSettings;
  num("CONF", c.CONF), num("CIS", c.CIS), num("C1INV", c.C1INV), num("C2INV", c.C2INV);
  num("C2SYNC", c.C2SYNC);
  // The key prefixes differ in case and shape, P10. against p12(0)., so they are listed beside
  // their records instead of being built from an index.
  const std::pair<std::string, const ComparatorConfig*> comparators[] = {
      {"P10.", &c.P10}, {"p12(0).", &c.p12[0]}, {"p12(1).", &c.p12[1]}};
  for (const auto& [p, k] : comparators) {
    num(p + "Cmpon", k->Cmpon), num(p + "Cmpout", k->Cmpout), num(p + "Cmpt0cs", k->Cmpt0cs);
    num(p + "Cnref", k->Cnref), num(p + "Cpref", k->Cpref), num(p + "Cpref2", k->Cpref2);
    num(p + "Couten", k->Couten), num(p + "Cwu", k->Cwu), num(p + "Pol", k->Pol);
  }
  section("SSP");
  const SspSettings& s = m.SSp;
  num("SSp.IC28Bit", s.IC28Bit), num("SSp.IC2devADDR", s.IC2devADDR), num("SSp.SSPmode", s.SSPmode);
  num("SSp.IC2Enable", s.IC2Enable), truth("SSp.IC2Master", s.IC2Master), num("SSp.IC2Setup", s.IC2Setup);
  num("SSp.IC2chipEn", s.IC2chipEn), num("SSp.IC2BitRate", s.IC2BitRate), truth("SSp.IC27Bit", s.IC27Bit);
  put("SSp.IC2memory", s.IC2memory), put("SSp.IC2sda", s.IC2sda), put("SSp.IC2scl", s.IC2scl);
  num("SSp.SPImodes", s.SPImodes), num("SSp.BitAddr", s.BitAddr), num("SSp.WREN", s.WREN);
  num("SSp.WRDI", s.WRDI), num("SSp.RDSR", s.RDSR), num("SSp.WRSR", s.WRSR), num("SSp.READ", s.READ);
  num("SSp.WRITE", s.WRITE), truth("SSp.IstructionEnable", s.IstructionEnable);
  section("GLcd");
  const GlcdSettings& g = m.GLcd;
  put("GLcd.Bus", g.Bus), put("GLcd.Cs1", g.Cs1), put("GLcd.Cs2", g.Cs2), put("GLcd.Di", g.Di);
  put("GLcd.E", g.E), put("GLcd.Rw", g.Rw), put("GLcd.Reset", g.Reset), truth("GLcd.Enable", g.Enable);
  for (int i = 0; i < kGlcdFonts; ++i) num("GLcd.font" + n(i), g.font[i]);
  truth("GLcd.BusyTest", g.BusyTest);
  section("Matrix");
  const MatrixSettings& x = m.Matrix;
  put("Matrix.A0", x.A0), put("Matrix.A1", x.A1), put("Matrix.A2", x.A2), put("Matrix.Rd", x.Rd);
  put("Matrix.Wr", x.Wr), num("Matrix.Qta", x.Qta), put("Matrix.Bus", x.Bus), put("Matrix.Ce1", x.Ce1);
  truth("Matrix.Enable", x.Enable);
  section("USB");
  const UsbSettings& u = m.UsbSettings;
  // Starts at 1: endpoint 0 has no buffer keys in this form.
  for (int i = 1; i < kUsbEndpoints; ++i) {
    num("USB.BufferInput" + n(i), u.BufferInput[i]);
    num("USB.BufferOutput" + n(i), u.BufferOutput[i]);
  }
  num("USB.Bus_power", u.Bus_power), put("USB.Company_name", u.Company_name), truth("USB.Enabled", u.Enabled);
  truth("USB.Interrupt", u.Interrupt), num("USB.lang", u.lang), num("USB.Polling_input", u.Polling_input);
  num("USB.Polling_Output", u.Polling_Output), put("USB.Product_name", u.Product_name);
  num("USB.ProductionID", u.ProductionID), num("USB.ReleaseDevice", u.ReleaseDevice);
  num("USB.ReportBufferInput", u.ReportBufferInput), num("USB.ReportBufferOutput", u.ReportBufferOutput);
  put("USB.Serial_number", u.Serial_number), truth("USB.Speed", u.Speed), num("USB.VendorID", u.VendorID);
  return ini;
}

// GoogleTest builds a new fixture for each test, so every test starts from a fresh project and an
// empty observer. Within one test, the model and the observer carry over from one Read to the
// next.
class OldSettingsReader : public ::testing::Test {
 protected:
  // ProjectPath has to be set before the first Read, because the reader works out the INI path
  // from the model. It must lead to the blink.MPT.ini that Read writes.
  void SetUp() override {
    folder_ = testing::ScratchFolder("old");
    model_ = testing::NewProject();
    model_.ProjectPath = (folder_ / "blink.MPT").string();
  }
  // Replaces the file and loads it into the same model. Settings that the load does not reach keep
  // what an earlier Read or the test itself put there.
  void Read(const std::string& ini) {
    testing::WriteText(folder_ / "blink.MPT.ini", ini);
    LoadOldProjectSettings(model_, observer_);
  }

  std::filesystem::path folder_;
  ProjectModel model_;
  MemoryProjectObserver observer_;
};

// Lower-case sections and keys, absent keys, &H numbers.
const char kOldProject[] =
    "[general]\r\n"
    "microproc=16fq84\r\n"
    "tex1=20000000\r\n"
    "cek31=&H2\r\n"
    "configval1100=  HS  \r\n"
    "ConfigMark1100=3\r\n"
    "configval000=\"XT\"\r\n"
    "[owire]\r\n"
    "owire.dqpin=PORTB,3\r\n"
    "owire.enable=TRUE\r\n"
    "[GP2]\r\n"
    "gp2.mmpin(7)=AN7\r\n"
    "gp2.enable=0\r\n"
    "[timers]\r\n"
    "timer(3).pre=&H10\r\n"
    "timer(3).hz=1000\r\n"
    "timer(4).post=2.5\r\n"
    "timer(5).post=3.5\r\n"
    "[interrupt]\r\n"
    "cek4p5=1\r\n"
    "cek4c5=Sub RBIF\r\n"
    "[display]\r\n"
    "text5=\r\n"
    "[motor]\r\n"
    "mot(1).half=5\r\n"
    "[pinout]\r\n"
    "appansel=7\r\n"
    "port103=1\r\n"
    "portweak00=0\r\n"
    "[keyboard]\r\n"
    "cob44=PORTD,4\r\n"
    "[lcd]\r\n"
    "opt20=1\r\n"
    "tex21=\r\n"
    "busytest=false\r\n"
    "[rc5]\r\n"
    "rc5.freq=600\r\n"
    "[vref]\r\n"
    "vdd=3.3\r\n"
    "[ssp]\r\n"
    "ssp.ic2devaddr=80\r\n"
    "ssp.wren=0\r\n"
    "[glcd]\r\n"
    "glcd.font2=2\r\n"
    "glcd.busytest=1\r\n"
    "[matrix]\r\n"
    "matrix.qta=&H2\r\n"
    "[usb]\r\n"
    "usb.bufferinput1=32\r\n";

// The file uses lower-case names, so each value found shows that sections and keys match in any
// case. Many keys are missing on purpose; their expected values are the ones the table gives for
// an absent key.
TEST_F(OldSettingsReader, ReadsTheOlderFormCaseBlind) {
  // A value that no default would give, so that the check further down can tell an untouched fifth
  // address from a rewritten one.
  model_.LcdLineAddress[4] = "7777";
  Read(kOldProject);
  const ProjectModel& m = model_;
  EXPECT_EQ(m.DeviceName, "16fq84");
  // The status goes out in the step for MicroProc, so it pairs the new device name with the
  // frequency the model held before the read, 4 MHz, and not with the 20000000 of the file. A list
  // of one also shows that it is sent once.
  EXPECT_EQ(observer_.statusTexts, (std::vector<std::string>{"Qor16fq84 OSC=4MHz"}))
      << "shown before Tex1 is read";
  EXPECT_EQ(observer_.processorNames, (std::vector<std::string>{"16fq84"}));
  EXPECT_EQ(m.OscillatorHz, "20000000");
  EXPECT_EQ(m.GeneralOptions[1], 2);
  EXPECT_EQ(m.GeneralOptions[0], 0);
  EXPECT_TRUE(m.Calibration.Enabled);
  // The blanks around HS in the file are dropped, and the single key configval1100 is looked up
  // once for each of the two cells.
  EXPECT_EQ(m.device.ConfigBitTable(1, 10, 0).ConfigVal, "HS") << "the shared key feeds both cells";
  EXPECT_EQ(m.device.ConfigBitTable(11, 0, 0).ConfigVal, "HS");
  EXPECT_EQ(m.device.ConfigBitTable(11, 0, 0).ConfigMark, 3);
  // The double quotes around the value in the file are removed.
  EXPECT_EQ(m.device.ConfigBitTable(0, 0, 0).ConfigVal, "XT");
  EXPECT_EQ(m.device.ConfigBitTable(5, 5, 0).ConfigVal, "") << "absent ConfigVal becomes empty";
  EXPECT_EQ(m.OWire.DQpin, "PORTB,3");
  EXPECT_TRUE(m.OWire.Enable);
  EXPECT_EQ(m.GP2.MMpin[7], "AN7");
  // The text &H10 is hexadecimal, so 16 is stored.
  EXPECT_EQ(m.TimerSettings[3].Pre, 16);
  EXPECT_EQ(m.TimerSettings[3].Hz, "1000");
  // Halves round to the even neighbour: 2.5 gives 2 here and 3.5 gives 4 on the next line.
  // Rounding halves up would give 3 for the first.
  EXPECT_EQ(m.TimerSettings[4].Post, 2);
  EXPECT_EQ(m.TimerSettings[5].Post, 4);
  EXPECT_EQ(m.TimerSettings[0].Hz, "");
  // Cek45 is not in the file. The step for Cek4C5 finds low priority 1 for source 5, sets enabled
  // to 1 and raises both summary flags, which the next checks read.
  EXPECT_EQ(m.InterruptEnabled[5], 1) << "low priority implies enabled";
  EXPECT_TRUE(m.AnyLowPriority);
  EXPECT_TRUE(m.AnyInterruptEnabled);
  EXPECT_EQ(m.InterruptSubNames[5], "Sub RBIF");
  EXPECT_TRUE(m.InterruptListChanged);
  // The key is present but empty, and this setting then takes its fallback. LcdLineAddress[1]
  // below is also present and empty but follows the plain text rule, which keeps the empty value.
  EXPECT_EQ(m.DisplaySettings.TEXT5, "500000");
  // A numeric flag is true for any number but zero, here 5.
  EXPECT_TRUE(m.Mot[1].Half);
  EXPECT_FALSE(m.Mot[0].Half);
  EXPECT_EQ(m.PinoutSettings.AppAnsel, "7");
  // The key is port103: port 10, bit 3.
  EXPECT_EQ(m.PinDirection[10][3], 1);
  EXPECT_EQ(m.WeakPullUp[0][0], 0);
  EXPECT_EQ(m.WeakPullUp[0][1], 1) << "an absent PORTweak key gives 1";
  EXPECT_EQ(m.PinAssignment[4], "PORTD,4");
  // LcdNBit has no key. It is worked out in the step for Opt21, which runs although that key is
  // absent: Opt2[0] is 1 from the file, so LcdNBit becomes 0.
  EXPECT_EQ(m.LcdNBit, 0);
  // Addresses 0 and 2 are absent and get the table's text for an absent key, while address 1 is
  // present and stays empty.
  EXPECT_EQ(m.LcdLineAddress[0], "0");
  EXPECT_EQ(m.LcdLineAddress[1], "") << "present and empty stays empty";
  EXPECT_EQ(m.LcdLineAddress[2], "39");
  EXPECT_EQ(m.LcdLineAddress[4], "7777") << "no fifth address in the older file";
  EXPECT_EQ(m.Rc5.Freq, "600");
  EXPECT_EQ(m.Rc5.Addr_len, 0) << "no defaults after an absent byte";
  EXPECT_EQ(m.VrefSettings.VDD, 3.3);
  // The file has no COMP section, so these three values come from the table; they show that fields
  // of one comparator can have different absent values.
  EXPECT_EQ(m.ComparatorSettings.P10.Cmpon, 1);
  EXPECT_EQ(m.ComparatorSettings.p12[1].Cwu, 1);
  EXPECT_EQ(m.ComparatorSettings.p12[1].Cpref2, 0);
  EXPECT_EQ(m.SSp.IC2devADDR, 80);
  EXPECT_EQ(m.SSp.WREN, 0) << "the newer reader's command defaults do not apply";
  EXPECT_TRUE(m.GLcd.font[2]);
  EXPECT_TRUE(m.GLcd.BusyTest);
  EXPECT_EQ(m.Matrix.Qta, 2);
  EXPECT_EQ(m.UsbSettings.BufferInput[1], 32);
  EXPECT_EQ(m.UsbSettings.BufferInput[2], 16);
  // The text for an absent serial number is built during the read from the current device name.
  // GENERAL is read first, so the name is already 16fq84 by then.
  EXPECT_EQ(m.UsbSettings.Serial_number, "QOR16fq84");
  EXPECT_EQ(m.UsbSettings.VendorID, 2341);
  EXPECT_TRUE(m.UsbSettings.Speed);
}

// Sends a model whose values differ from the defaults through the older form and compares both
// models as newer settings text, so a setting lost or misplaced on the way shows up as a
// difference between the texts.
TEST_F(OldSettingsReader, CompleteOlderFileFillsEverySetting) {
  // One key feeds both cells of word 1, fields 10..16 and word 11, fields
  // 0..6, and there is no fifth LCD address: the source model agrees there.
  ProjectModel source = testing::DistinctProject();
  // With f = 3 the shared key is ConfigVal1130, for word 1, field 13 and word 11, field 3.
  for (int f = 0; f < 7; ++f)
    source.device.ConfigBitTable(11, f, 0) = source.device.ConfigBitTable(1, 10 + f, 0);
  // The read leaves the fifth address of model_ alone, so the source takes that value over;
  // otherwise the two texts would differ there.
  source.LcdLineAddress[4] = model_.LcdLineAddress[4];
  source.ComparatorSettings.p12[1].Cpref2 = 3;  // only the older file holds it
  Read(OldFormOf(source));
  EXPECT_EQ(BuildProjectSettingsText(model_), BuildProjectSettingsText(source));
  // The text comparison cannot vouch for this field, so it is checked directly.
  EXPECT_EQ(model_.ComparatorSettings.p12[1].Cpref2, 3);
  // This flag and the next are worked out by the reader from other keys and not read from keys of
  // their own.
  EXPECT_EQ(model_.LcdNBit, 0);
  EXPECT_TRUE(model_.AnyLowPriority);
}

// The cut applies to the value alone: the following key is still found and read. The file here
// ends its lines with a bare line feed, unlike the other form used above.
TEST_F(OldSettingsReader, LongValuesAreCutTo254Characters) {
  Read("[OWire]\nOWire.DQpin=" + std::string(300, 'x') + "\nOWire.Enable=1\n");
  EXPECT_EQ(model_.OWire.DQpin, std::string(254, 'x'));
  EXPECT_TRUE(model_.OWire.Enable);
}

// Absent texts become empty, so DeviceName, OscillatorHz and DQpin are overwritten. The absent
// OWire.Enable gives nothing that converts to a flag and ends the read, so gp2, the next section,
// and everything after it stay as they were.
TEST_F(OldSettingsReader, EmptyFileStopsAtTheOneWireFlag) {
  model_.GP2.MMpin[0] = "kept";
  model_.Rc5.Carrier = "kept";
  model_.OWire.DQpin = "old";
  Read("");
  EXPECT_EQ(model_.DeviceName, "");
  EXPECT_EQ(model_.OscillatorHz, "");
  EXPECT_TRUE(model_.Calibration.Enabled);
  EXPECT_EQ(model_.device.ConfigBitTable(0, 0, 0).ConfigVal, "");
  EXPECT_EQ(model_.OWire.DQpin, "");
  EXPECT_EQ(model_.GP2.MMpin[0], "kept");
  EXPECT_EQ(model_.Rc5.Carrier, "kept");
}

// Each case shows how far the read got: timer 0 is read in full before timer 3, and Pre comes
// before Hz within a timer.
TEST_F(OldSettingsReader, FirstValueThatDoesNotConvertEndsTheRead) {
  // Supplies the two flags that would end the read if absent, so that it gets as far as the
  // timers.
  const std::string head = "[OWire]\nOWire.Enable=false\n[gp2]\nGP2.Enable=0\n[TIMERS]\n";
  const struct {
    const char* keys;
    int pre3;  // Timer(3).Pre after the read
    const char* hz0;
  } kCases[] = {
      {"Timer(0).Hz=5\nTimer(3).Pre=300\n", 9, "5"},   // out of byte range
      {"Timer(0).Hz=5\nTimer(3).Pre=-1\n", 9, "5"},    // negative byte
      {"Timer(0).Pre=x\nTimer(3).Pre=7\n", 7, ""},     // no leading number reads 0
      {"Timer(0).Pre=400\nTimer(0).Hz=5\n", 9, "old"}, // stops before Hz
  };
  // Both seeds are set again on each pass because the model is shared between cases. Pre still 9
  // means that timer 3 was not stored; Hz still "old" means that the read stopped before it. In
  // the third case Hz is empty because its key is absent and the read passed it.
  for (const auto& c : kCases) {
    model_.TimerSettings[3].Pre = 9;
    model_.TimerSettings[0].Hz = "old";
    Read(head + c.keys);
    EXPECT_EQ(model_.TimerSettings[3].Pre, c.pre3) << c.keys;
    EXPECT_EQ(model_.TimerSettings[0].Hz, c.hz0) << c.keys;
  }
  // The supply rule: a positive leading number must be the whole value.
  const std::string upToVref = "[OWire]\nOWire.Enable=0\n[gp2]\nGP2.Enable=0\n[LCD]\nBusyTest=0\n[VREF]\nSOURCE=2\n";
  // The address is read after VREF and has no key in these files, so 55 survives only if the read
  // stops earlier.
  model_.SSp.IC2devADDR = 55;
  model_.VrefSettings.VDD = 1.5;
  // The leading number 3.3 is positive, so the whole text must convert; the trailing V makes that
  // fail and VDD keeps 1.5. SOURCE is read before VDD and is already stored.
  Read(upToVref + "VDD=3.3V\n");
  EXPECT_EQ(model_.VrefSettings.SOURCE, 2);
  EXPECT_EQ(model_.VrefSettings.VDD, 1.5);
  EXPECT_EQ(model_.SSp.IC2devADDR, 55) << "the read stopped at VDD";
  // Zero and negative numbers do not stop the read but give the fallback 5. The 3.3 of the first
  // pass is still in the model when the second starts, so the 5 has to be written over it.
  for (const auto& [vdd, expected] : std::vector<std::pair<std::string, double>>{
           {"VDD=3.3\n", 3.3}, {"VDD=-2\n", 5.0}, {"VDD=0\n", 5.0}, {"", 5.0}}) {
    Read(upToVref + vdd);
    EXPECT_EQ(model_.VrefSettings.VDD, expected) << vdd;
    EXPECT_EQ(model_.SSp.IC2devADDR, 10) << "absent address gives 10";
  }
}

}  // namespace
}  // namespace veldrano
