/*
 * Checks how the older sectioned .ini settings are read into a project model. Each test writes an
 * .ini file beside the project source, loads it over a prepared model and inspects the fields
 * afterwards. Since values are applied one after another, a read that ends early leaves a mix:
 * fields before the stopping point hold new values and later ones keep what they had. The tests
 * plant marker values such as "kept" and "old" to find that point.
 */
#include <gtest/gtest.h>

#include "veldrano/project/settings_file.h"
#include "veldrano/project/tests/project_test_support.h"

namespace veldrano {
namespace {

// Gives each test a new project in a scratch folder, plus an observer that records what the reader
// announces. The project path must be set before Read, because the loader gets only the model and
// finds the .ini through it.
class OldSettingsReader : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::ScratchFolder("old");
    model_ = testing::NewProject();
    model_.ProjectPath = (folder_ / "blink.MPT").string();
  }
  // Replaces the .ini but not the model: a second Read in the same test works on the values left
  // by the first, so a test that depends on a starting value has to set it again.
  void Read(const std::string& ini) {
    testing::WriteBytes(folder_ / "blink.MPT.ini", ini);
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

TEST_F(OldSettingsReader, ReadsTheOlderFormCaseBlind) {
  // A marker in the fifth address, to show that the older format leaves it alone.
  model_.LcdLineAddress[4] = "7777";
  Read(kOldProject);
  const ProjectModel& m = model_;
  EXPECT_EQ(m.DeviceName, "16fq84");
  // The 4MHz is the new project's 4000000, still in the model when the device name is announced;
  // the file's 20000000 arrives afterwards.
  EXPECT_EQ(observer_.statusTexts, (std::vector<std::string>{"Qor16fq84 OSC=4MHz"}))
      << "shown before Tex1 is read";
  EXPECT_EQ(observer_.processorNames, (std::vector<std::string>{"16fq84"}));
  EXPECT_EQ(m.OscillatorHz, "20000000");
  // "&H2" is hexadecimal, as is "&H10" for the timer below, which gives 16.
  EXPECT_EQ(m.GeneralOptions[1], 2);
  EXPECT_EQ(m.GeneralOptions[0], 0);
  EXPECT_EQ(m.Calibration.Enabled, -1);
  // The blanks around HS in the file are dropped, and the quotes around XT likewise. Indexes 1,
  // 10, 0 and 11, 0, 0 both form the key 1100.
  EXPECT_EQ(m.device.ConfigBitTable(1, 10, 0).ConfigVal, "HS") << "the shared key feeds both cells";
  EXPECT_EQ(m.device.ConfigBitTable(11, 0, 0).ConfigVal, "HS");
  EXPECT_EQ(m.device.ConfigBitTable(11, 0, 0).ConfigMark, 3);
  EXPECT_EQ(m.device.ConfigBitTable(0, 0, 0).ConfigVal, "XT");
  EXPECT_EQ(m.device.ConfigBitTable(5, 5, 0).ConfigVal, "") << "absent ConfigVal becomes empty";
  EXPECT_EQ(m.OWire.DQpin, "PORTB,3");
  EXPECT_EQ(m.OWire.Enable, -1);
  EXPECT_EQ(m.GP2.MMpin[7], "AN7");
  EXPECT_EQ(m.TimerSettings[3].Pre, 16);
  EXPECT_EQ(m.TimerSettings[3].Hz, "1000");
  // Halves go to the even neighbour: 2.5 becomes 2 while 3.5 becomes 4.
  EXPECT_EQ(m.TimerSettings[4].Post, 2);
  EXPECT_EQ(m.TimerSettings[5].Post, 4);
  EXPECT_EQ(m.TimerSettings[0].Hz, "");
  // The file holds only Cek4p5, the priority, and no enabling key for entry 5; the reader derives
  // the enabled state and the two summary flags from it.
  EXPECT_EQ(m.InterruptEnabled[5], 1) << "low priority implies enabled";
  EXPECT_EQ(m.AnyLowPriority, -1);
  EXPECT_EQ(m.AnyInterruptEnabled, -1);
  EXPECT_EQ(m.InterruptSubNames[5], "Sub RBIF");
  EXPECT_EQ(m.InterruptListChanged, -1);
  // The key is present but empty, and the default is used. The LCD address Tex21 below is treated
  // differently and stays empty.
  EXPECT_EQ(m.DisplaySettings.TEXT5, "500000");
  // The file says 5; a flag that is not zero is stored as -1.
  EXPECT_EQ(m.Mot[1].Half, -1);
  EXPECT_EQ(m.Mot[0].Half, 0);
  EXPECT_EQ(m.PinoutSettings.AppAnsel, "7");
  EXPECT_EQ(m.PinDirection[10][3], 1);
  EXPECT_EQ(m.WeakPullUp[0][0], 0);
  EXPECT_EQ(m.WeakPullUp[0][1], 1) << "an absent PORTweak key gives 1";
  EXPECT_EQ(m.PinAssignment[4], "PORTD,4");
  EXPECT_EQ(m.LcdNBit, 0);
  EXPECT_EQ(m.LcdLineAddress[0], "0");
  EXPECT_EQ(m.LcdLineAddress[1], "") << "present and empty stays empty";
  EXPECT_EQ(m.LcdLineAddress[2], "39");
  EXPECT_EQ(m.LcdLineAddress[4], "7777") << "no fifth address in the older file";
  EXPECT_EQ(m.Rc5.Freq, "600");
  EXPECT_EQ(m.Rc5.Addr_len, 0) << "no defaults after an absent byte";
  EXPECT_EQ(m.VrefSettings.VDD, 3.3);
  EXPECT_EQ(m.ComparatorSettings.P10.Cmpon, 1);
  EXPECT_EQ(m.ComparatorSettings.p12[1].Cwu, 1);
  EXPECT_EQ(m.ComparatorSettings.p12[1].Cpref2, 0);
  EXPECT_EQ(m.SSp.IC2devADDR, 80);
  EXPECT_EQ(m.SSp.WREN, 0) << "the newer reader's command defaults do not apply";
  EXPECT_EQ(m.GLcd.font[2], -1);
  EXPECT_EQ(m.GLcd.BusyTest, -1);
  EXPECT_EQ(m.Matrix.Qta, 2);
  EXPECT_EQ(m.UsbSettings.BufferInput[1], 32);
  EXPECT_EQ(m.UsbSettings.BufferInput[2], 16);
  // Absent from the file, so it is made up of "QOR" and the device name just read, 16fq84.
  EXPECT_EQ(m.UsbSettings.Serial_number, "QOR16fq84");
  EXPECT_EQ(m.UsbSettings.VendorID, 2341);
  EXPECT_EQ(m.UsbSettings.Speed, -1);
}

// Without OWire.Enable the read ends there. The general values and OWire.DQpin come earlier and
// have already been overwritten with their values for absent keys; GP2 and RC5 come later and keep
// their markers.
TEST_F(OldSettingsReader, EmptyFileStopsAtTheOneWireFlag) {
  model_.GP2.MMpin[0] = "kept";
  model_.Rc5.Carrier = "kept";
  model_.OWire.DQpin = "old";
  Read("");
  EXPECT_EQ(model_.DeviceName, "");
  EXPECT_EQ(model_.OscillatorHz, "");
  EXPECT_EQ(model_.Calibration.Enabled, -1);
  EXPECT_EQ(model_.device.ConfigBitTable(0, 0, 0).ConfigVal, "");
  EXPECT_EQ(model_.OWire.DQpin, "");
  EXPECT_EQ(model_.GP2.MMpin[0], "kept");
  EXPECT_EQ(model_.Rc5.Carrier, "kept");
}

TEST_F(OldSettingsReader, FirstValueThatDoesNotConvertEndsTheRead) {
  // Supplies the flags that precede the timers, so that the read does not end before reaching
  // them.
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
  for (const auto& c : kCases) {
    // The model carries over from case to case, so the markers are set again. A 9 or "old"
    // afterwards means the read ended before that field.
    model_.TimerSettings[3].Pre = 9;
    model_.TimerSettings[0].Hz = "old";
    model_.Rc5.Freq = "kept";
    Read(head + c.keys);
    EXPECT_EQ(model_.TimerSettings[3].Pre, c.pre3) << c.keys;
    // Timer 0 is read before timer 3: a bad Timer(3).Pre leaves the 5 in place, whereas a bad
    // Timer(0).Pre ends the read before Hz. An unreadable "x" counts as 0 and lets the read go on,
    // and the absent Hz then becomes empty.
    EXPECT_EQ(model_.TimerSettings[0].Hz, c.hz0) << c.keys;
  }
  // The supply rule: a positive leading number must be the whole value.
  const std::string upToVref = "[OWire]\nOWire.Enable=0\n[gp2]\nGP2.Enable=0\n[LCD]\nBusyTest=0\n[VREF]\nSOURCE=2\n";
  // Markers for the field that must stay unchanged and for one read after it.
  model_.SSp.IC2devADDR = 55;
  model_.VrefSettings.VDD = 1.5;
  Read(upToVref + "VDD=3.3V\n");
  // SOURCE comes just before VDD; its new value proves that the read got that far.
  EXPECT_EQ(model_.VrefSettings.SOURCE, 2);
  EXPECT_EQ(model_.VrefSettings.VDD, 1.5);
  EXPECT_EQ(model_.SSp.IC2devADDR, 55) << "the read stopped at VDD";
  // Zero, negative and absent supplies fall back to 5. No reset is needed between rows: the 5
  // after "VDD=-2" replaces the 3.3 left by the row before.
  for (const auto& [vdd, expected] : std::vector<std::pair<std::string, double>>{
           {"VDD=3.3\n", 3.3}, {"VDD=-2\n", 5.0}, {"VDD=0\n", 5.0}, {"", 5.0}}) {
    Read(upToVref + vdd);
    EXPECT_EQ(model_.VrefSettings.VDD, expected) << vdd;
    EXPECT_EQ(model_.SSp.IC2devADDR, 10) << "absent address gives 10";
  }
}

}  // namespace
}  // namespace veldrano
