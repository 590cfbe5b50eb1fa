// Checks of the CCP, A/D, MSSP, voltage-reference, codec, distance-sensor,
// motor, graphic-LCD, dot-matrix and HID statements.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "veldrano/compiler/checks/checks_test_support.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/glcd/glcd_bitmaps.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using namespace veldrano::compiler::testing;

namespace {
const std::string kUndefined = "  Variable not defined";
const std::string kConfig = " Erred configuration of the peripheral one";
const std::string kGeneric = " Generic error not managed";
}  // namespace

TEST(CcpChecks, HardwareAndSoftwarePwm) {
  CheckFixture k;
  const std::string ccp = At(" Erred configuration for CCP");
  ExpectChecks(k, {
      {"PWM 1 2000 x", {ccp}},
      {"PWM 7 2000 x", {At("7 Valid numerical value not")}},
      {"PWM 10 2000 x", {At("10 Valid numerical value not")}},
      {"PWM .1 2000 x", {ccp}},
  });
  k.m().PwmSettings.IndCCP[1] = 3;
  ExpectChecks(k, {
      {"PWM 1 2000 x", {}},
      {"PWM 1 2000 .50", {}},
      {"PWM 1 0 q", {At("0 Valid numerical value not"), At("q" + kUndefined)}},
      {"PWM 1 abc x", {At("abc  Value not managed")}},
      {"PWMON 1", {}},
      {"PWMDUTY 1 q", {At("q" + kUndefined)}},
      {"PWM 1 FWD", {At("FWD" + kConfig)}},
  });

  CheckFixture bridge("18F4520");
  bridge.m().PwmSettings.EIndCCP[1] = 3;
  bridge.m().PwmSettings.EPwmOut[1] = 2;
  EXPECT_EQ(bridge.Check("EPWM 1 FWD"), Lines{At("FWD" + kConfig)});
  bridge.m().PwmSettings.EPwmOut[1] = 1;
  EXPECT_TRUE(bridge.Check("EPWM 1 rw").empty());

  CheckFixture soft("16F84A");
  ExpectChecks(soft, {
      {"PWMON 1", {At("PWMON" + kConfig)}},
      {"PWMDUTY 1 x", {At("PWMDUTY" + kConfig)}},
      {"PWM flag 100 x", {At("flag Variable Bit not defined as pin of port"), At(kConfig)}},
  });
  soft.m().PwmSettings.PWMresa = 100;
  EXPECT_TRUE(soft.Check("PWM RB3 20000 x").empty());
  // A step of one microsecond is shorter than the loop that counts it.
  EXPECT_EQ(soft.Check("PWM RB3 100 x"), Lines{"3 - PWM Impossible to define a routin of delay"});
}

TEST(CcpChecks, CaptureAndCompare) {
  CheckFixture k;
  ExpectChecks(k, {
      // No module is set up: each statement of a module of the chip needs its mode.
      {"CAPTURE 2 .10", {At(" Erred configuration for CCP"), At(".10 Constant not valid")}},
      {"CAPTURE 1 x", {At(" Erred configuration for CCP")}},
      {"CAPTUREON 1", {At(" Erred configuration for CCP")}},
      {"COMPARE 7", {At("7 Valid numerical value not")}},
      {"ECOMPARE 1", {At(" Erred configuration for CCP")}},
      {"COMPARE 2 x", {At(" Erred configuration for CCP")}},
  });
  k.m().PwmSettings.IndCCP[1] = 1;
  k.m().PwmSettings.IndCCP[2] = 2;
  ExpectChecks(k, {
      {"CAPTURE 2 .10", {At(" Erred configuration for CCP"), At(".10 Constant not valid")}},
      {"CAPTURE 1 x", {}},
      {"COMPARE 2 x", {}},
      {"CAPTUREON 1", {}},
      {"compareoff 2", {}},
      {"COMPAREON 1", {At(" Erred configuration for CCP")}},
  });
}

// A chip without a CCP module has no module set up: a module 1 to 6 is one
// not set up, even where the project still holds a mode from another chip.
TEST(CcpChecks, CaptureAndCompareOnAChipWithoutCcp) {
  const std::string ccp = At(" Erred configuration for CCP");
  for (const char* device : {"16F84A", "12F675"}) {
    SCOPED_TRACE(device);
    CheckFixture k(device);
    k.m().PwmSettings.IndCCP[1] = 1;
    k.m().PwmSettings.IndCCP[2] = 2;
    ExpectChecks(k, {
        {"CAPTUREON 1", {ccp}},
        {"CAPTURE 1 w", {ccp}},
        {"CAPTUREOFF 1", {ccp}},
        {"COMPAREON 2", {ccp}},
        {"COMPARE 2 .500", {ccp}},
        {"ECAPTURE 6 w", {ccp}},
        {"ECOMPAREOFF 1", {ccp}},
        {"CAPTUREON 7", {At("7 Valid numerical value not")}},
        {"COMPARE 0 w", {At("0 Valid numerical value not")}},
    });
  }
}

// Modes left from a chip with more modules (the processor changed after
// they were set): a module the chip has takes its mode, one past its modules
// is no valid number, in every form of the statements.
TEST(CcpChecks, ModesLeftFromAnotherChip) {
  const std::string ccp = At(" Erred configuration for CCP");
  struct Case {
    const char* device;
    const char* line;
    Lines expected;
  };
  const Case cases[] = {
      {"16F628A", "CAPTURE 1 w", {}},
      {"16F628A", "CAPTUREON 0x1", {}},
      {"16F628A", "COMPARE 2 w", {At("2 Valid numerical value not")}},
      {"16F628A", "ECOMPAREON b'10'", {At("b'10' Valid numerical value not")}},
      {"18F452", "COMPARE .2 .500", {}},
      {"18F452", "CAPTURE 3 w", {At("3 Valid numerical value not")}},
      {"16F877A", "COMPAREON 1", {ccp}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.line);
    CheckFixture k(c.device);
    k.m().PwmSettings.IndCCP[1] = 1;
    k.m().PwmSettings.IndCCP[2] = 2;
    k.m().PwmSettings.IndCCP[3] = 1;
    EXPECT_EQ(k.Check(c.line), c.expected);
  }
}

TEST(AdcChecks, ReadChannelTargetAndJustification) {
  CheckFixture noAdc("16F84A");
  EXPECT_EQ(noAdc.Check("read 0 q"), (Lines{At("read" + kConfig)}));

  CheckFixture k;  // 16F877A: AN0 on RA0, no PCFG4 and no ANSEL
  const std::string notAnalog = At("  Corresponding Pin not shaped Analogical or Input");
  EXPECT_EQ(k.Check("READ 0 x"), Lines{notAnalog});
  k.m().PinDirection[0][0] = 1;
  k.m().PinoutSettings.IndOLDopt = 0b1110;  // AN0 the one analog input
  EXPECT_TRUE(k.Check("READ 0 w 1").empty());
  // A device whose result register is ADRES.
  DeviceRecords& d = k.m().device;
  for (int bank = 0; bank <= d.BankCount; ++bank)
    for (int address = 0; address <= d.BankTopAddress; ++address)
      if (d.RegisterMap(bank, address, 0).RegisterName == "ADRESH") d.RegisterMap(bank, address, 0).RegisterName = "ADRES";
  const std::size_t found = d.DeviceSymbolList.str().find("\nADRESH\n");
  ASSERT_NE(found, std::string::npos);
  d.DeviceSymbolList = std::string(d.DeviceSymbolList.str()).replace(found, 8, "\nADRES\n");
  ExpectChecks(k, {
      {"READ 0 x", {}},
      {"READ 0 w 2", {At("2" + LoadText(9))}},
      {"READ 0 x 2", {At("2" + LoadText(9))}},
      {"READ 0 w", {}},
      {"READ 0 w 1", {}},
  });

  CheckFixture ansel("12F675");
  EXPECT_EQ(ansel.Check("READ 1 x"), Lines{notAnalog});
  ansel.Tokens("READ");
  StatementCheck check(ansel.c(), LineKeyForTests::Key());
  ASSERT_TRUE(check.IsRegister("ANSEL"));
  const FoundRegister at = ansel.m().device.FoundRegister;
  ansel.m().device.RegisterMap(at.Bank, at.Address, 1).BitValue = 1;
  ansel.m().device.RegisterMap(at.Bank, at.Address, 3).BitValue = 1;
  // Analog selected, the pin must be an input too: channel 3's pin is GP4,
  // next to GP3, an input whatever the project says.
  ExpectChecks(ansel, {{"READ 1 x", {notAnalog}}, {"READ 3 x", {notAnalog}}});
  ansel.m().PinDirection[0][1] = 1;
  ansel.m().PinDirection[0][4] = 1;
  ExpectChecks(ansel, {{"READ 1 x", {}}, {"READ 3 x", {}}});
  ansel.m().PinDirection[0][4] = 0;
  ansel.m().PinDirection[0][3] = 1;
  EXPECT_EQ(ansel.Check("READ 3 x"), Lines{notAnalog}) << "GP4 an output";
}

// Every channel, all analog and every pin an input, is refused once its own
// pin is an output, and only then: the pin is the one the device names AN<n>.
TEST(AdcChecks, ReadWantsTheChannelsOwnPinAnInput) {
  const std::string notAnalog = At("  Corresponding Pin not shaped Analogical or Input");
  struct Case {
    const char* device;
    int channel;
    std::size_t port;  // PinDirection's port, GPIO or PORTA first
    std::size_t bit;
  };
  const Case cases[] = {
      {"12F675", 0, 0, 0},  {"12F675", 1, 0, 1},  {"12F675", 2, 0, 2},  {"12F675", 3, 0, 4},
      {"16F88", 0, 0, 0},   {"16F88", 3, 0, 3},   {"16F88", 4, 0, 4},   {"16F88", 5, 1, 6},
      {"16F88", 6, 1, 7},   {"16F877A", 4, 0, 5}, {"16F877A", 5, 4, 0}, {"16F877A", 7, 4, 2},
      {"18F452", 0, 0, 0},  {"18F452", 6, 4, 1},  {"18F4550", 10, 1, 1}, {"18F4550", 12, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " AN" + std::to_string(c.channel));
    CheckFixture k(c.device);
    for (auto& port : k.m().PinDirection) port.fill(1);
    k.m().PinoutSettings.IndOLDopt = 0;  // every channel analog
    k.Tokens("READ");
    StatementCheck check(k.c(), LineKeyForTests::Key());
    if (check.IsRegister("ANSEL")) {
      const FoundRegister at = k.m().device.FoundRegister;
      for (int bit = 0; bit < 8; ++bit) k.m().device.RegisterMap(at.Bank, at.Address, bit).BitValue = 1;
    }
    const std::string line = "READ " + std::to_string(c.channel) + " x";
    EXPECT_EQ(k.Check(line), Lines{});
    // Another pin of the same port an output changes nothing.
    k.m().PinDirection[c.port][c.bit == 7 ? 6 : 7] = 0;
    EXPECT_EQ(k.Check(line), Lines{});
    k.m().PinDirection[c.port][c.bit] = 0;
    EXPECT_EQ(k.Check(line), Lines{notAnalog});
  }
}

// Without PCFG4 or ANSEL the channel must be an analog input of the port
// configuration the program loads into ADCON1 (the sheet's code), and its pin
// an input.
TEST(AdcChecks, ReadJudgesTheChannelByTheLoadedPortConfiguration) {
  const std::string notAnalog = At("  Corresponding Pin not shaped Analogical or Input");
  struct Case {
    const char* device;
    int16_t code;
    const char* line;
    bool analog;
  };
  const Case cases[] = {
      {"16F877A", 7, "READ 0 x", false},    // the default: every pin digital
      {"16F877A", 6, "READ 0 x", false},    {"16F877A", 0, "READ 0 x", true},
      {"16F877A", 0, "READ 7 x", true},     {"16F877A", 1, "READ 3 x", false},  // AN3 is Vref+
      {"16F877A", 2, "READ 4 x", true},     {"16F877A", 2, "READ 5 x", false},
      {"16F877A", 14, "READ 0 x", true},    {"16F877A", 14, "READ 1 x", false},
      {"16F877A", 15, "READ 2 x", false},   {"18F452", 7, "READ 0 x", false},
      {"18F452", 9, "READ 5 x", true},      {"18F4520", 15, "READ 0 x", false},  // the default
      {"18F4520", 14, "READ 0 x", true},    {"18F4520", 14, "READ 1 x", false},
      {"18F4520", 0, "READ 12 x", true},    {"18F4520", 3, "READ 12 x", false},
  };
  for (const Case& c : cases) {
    CheckFixture k(c.device);
    for (auto& port : k.m().PinDirection) port.fill(1);
    k.m().PinoutSettings.IndOLDopt = c.code;
    EXPECT_EQ(k.Check(c.line), c.analog ? Lines{} : Lines{notAnalog}) << c.device << " " << c.code << " " << c.line;
  }
  // An analog channel whose pin is an output is still refused.
  CheckFixture k;
  k.m().PinoutSettings.IndOLDopt = 0;
  k.m().PinDirection[0][0] = 0;
  EXPECT_EQ(k.Check("READ 0 x"), Lines{notAnalog});
}

// The channels are those the device has: eight on the 16F877A, four on the
// 12F675, thirteen on the 18F4550; a channel past them is a counted error
// in every literal form.
TEST(AdcChecks, ReadTakesTheChannelsOfTheDevice) {
  struct Case {
    const char* device;
    const char* channel;
    bool taken;
  };
  const Case cases[] = {
      {"16F877A", "7", true},   {"16F877A", ".7", true},  {"16F877A", "8", false},   {"16F877A", "9", false},
      {"16F877A", "0x9", false}, {"12F675", "0x3", true},  {"12F675", "4", false},    {"12F675", "b'100'", false},
      {"18F4550", "12", true},  {"18F4550", ".9", true},  {"18F4550", "b'1101'", false}, {"18F452", "8", false},
  };
  for (const Case& c : cases) {
    CheckFixture k(c.device);
    const Lines lines = k.Check(std::string("READ ") + c.channel + ", x");
    const bool refused = std::find(lines.begin(), lines.end(), At(c.channel + std::string("  Value not managed"))) !=
                         lines.end();
    EXPECT_EQ(refused, !c.taken) << c.device << " " << c.channel;
  }
}

TEST(MsspChecks, GetAndPut) {
  CheckFixture k;
  EXPECT_EQ(k.Check("GET .5 x"), Lines{At("GET" + std::string(" ") + kConfig)});
  k.m().SSp.IC2Enable = 1;
  k.m().SSp.SSPmode = 2;
  ExpectChecks(k, {
      {"GET .5 x RC0", {}},
      {"PUT .5 x", {At("Lacking parameter")}},
      {"PUT .5 x y", {At("y Variable Bit not defined")}},
  });
  // An address the page sends is a value: plain digits name a register.
  k.m().SSp.BitAddr = 1;
  ExpectChecks(k, {
      {"GET .5 x RC0", {}},
      {"PUT a x RC0", {}},
      {"PUT 66 x RC0", {At("66" + kUndefined)}},
      {"GET zz x RC0", {At("zz" + kUndefined)}},
      {"PUT .256 x RC0", {At(".256 Overflow")}},
  });
  k.m().SSp.BitAddr = 2;
  EXPECT_TRUE(k.Check("PUT .256 x RC0").empty());
  EXPECT_EQ(k.Check("PUT .65536 x RC0"), Lines{At(".65536 Overflow")});
  k.m().SSp.BitAddr = 16;  // a new project's setting: one address byte goes out
  EXPECT_EQ(k.Check("PUT 0x1FF x RC0"), Lines{At("0x1FF Overflow")});
  EXPECT_TRUE(k.Check("PUT 0xFF x RC0").empty());
  k.m().SSp.BitAddr = 0;  // no address goes out
  EXPECT_TRUE(k.Check("PUT 66 x RC0").empty());
  k.m().SSp.SSPmode = 8;
  k.m().SSp.IC2devADDR = 0;
  EXPECT_EQ(k.Check("GET .5 x"), Lines{At("GET" + std::string(" ") + kConfig)});
  k.m().SSp.IC2devADDR = 0xA0;
  ExpectChecks(k, {
      {"GET .5 .6", {At(".6   Value not managed")}},
      {"GET zz .6", {At("zz" + kUndefined), At(".6   Value not managed")}},
      {"PUT .5 .6", {}},
      {"PUT q r", {At("q" + kUndefined), At("r" + kUndefined)}},
  });
  CheckFixture soft("16F84A");
  soft.m().SSp = k.m().SSp;
  EXPECT_EQ(soft.Check("PUT .5 .6"), Lines{At("PUT" + std::string(" ") + kConfig)});
  // The software master's lines must name port pins.
  for (const char* scl : {"RB0", "PORTB", "PORTB,8", "PORTB1"}) {
    soft.m().SSp.IC2scl = scl;
    soft.m().SSp.IC2sda = "PORTB,1";
    EXPECT_EQ(soft.Check("PUT .5 .6"), Lines{At("PUT" + std::string(" ") + kConfig)}) << scl;
  }
  soft.m().SSp.IC2scl = "PORTB,0";
  EXPECT_TRUE(soft.Check("PUT .5 .6").empty());
  // A bus speed index the masters do not know; the slave modes take none.
  for (CheckFixture* f : {&k, &soft}) {
    f->m().SSp.IC2BitRate = 3;
    EXPECT_EQ(f->Check("PUT .5 .6"), Lines{At("PUT" + std::string(" ") + kConfig)});
  }
  k.m().SSp.SSPmode = 6;
  EXPECT_TRUE(k.Check("PUT .5 .6").empty());
}

TEST(PeripheralStatementChecks, VoutCodecDistanceSensorAndMotors) {
  CheckFixture k;  // CVRCON
  ExpectChecks(k, {
      {"VOUT w 2", {At(LoadText(9))}},  // a bit operand must be 0 or 1
      {"VOUT x 2", {}},
      {"VOUTON x 2", {At("x Error of syntax")}},
      {"VOUT q", {At("q" + kUndefined)}},
      {"DEC53200 x", {At(kConfig)}},
      {"GP2IN 1", {At("Options peripheral you correctly plan not")}},
      {"GP2IN 16", {At("Options peripheral you correctly plan not")}},
      {"MOTORON 2", {At("MOTORON" + std::string(" ") + kConfig)}},
      {"MOTORON 4", {At("4 Valid numerical value not")}},
  });
  EXPECT_EQ(CheckFixture("16F84A").Check("VOUT .3"), Lines{At(" The command is not supported by this device")});
  CheckFixture vrcon("16F628A");
  EXPECT_TRUE(vrcon.Check("VOUT .3").empty());

  k.m().Mm53200Settings.Abi53200 = 1;
  k.m().Mm53200Settings.Freq53200 = 1000;
  k.m().Mm53200Settings.Bit53200 = 12;
  k.m().GP2.Enable = 1;
  k.m().GP2.MMpin[1] = "AN0";
  k.m().PinDirection[0][0] = 1;
  k.m().PinoutSettings.IndOLDopt = 0b1110;  // AN0 the one analog input
  k.m().Mot[1].Enable = 1;
  k.m().Mot[1].Port = "PORTB0/3";
  EXPECT_EQ(k.Check("GP2IN 1"), Lines{At("GP2IN needs right-justified A/D results (Left/Right justified = 1)")});
  k.m().PinoutSettings.Adfm = 1;
  // The reading's register, as the run-time registers declare it; the
  // distance goes to the variable as an assignment of it.
  k.Dim("DIM GP2REG AS WORD");
  ExpectChecks(k, {
      {"COD53200 x", {}},
      {"GP2IN 1, x", {}},
      {"GP2IN 1", {At(kUndefined)}},
      {"GP2IN 1, q", {At("q" + kUndefined)}},
      {"MOTORSTEP 2 UP HALF", {At("UP Error of syntax")}},
      {"MOTORSTEP 2 LEFT FULL speed", {At(kConfig)}},
      {"MOTORSTEP 2 right 0", {}},
  });
  k.m().Mot[1].Freq = "100";
  EXPECT_TRUE(k.Check("MOTORSTEP 2 LEFT FULL x").empty());
}


TEST(GlcdChecks, PixelsLocateFontsAndPrint) {
  CheckFixture k;
  EXPECT_EQ(k.Check("Pset .1 .1"), Lines{At("Pset" + std::string(" ") + kConfig)});
  EXPECT_EQ(k.Check("GLCD SETFONT .12"), Lines{At("GLCD" + std::string(" ") + kConfig)});
  WireGlcd(k.m());
  k.m().FontIncludeFiles.Width[2] = 8;
  k.m().GLcd.font[2] = true;
  k.m().GlcdCurrentFont = 2;
  ExpectChecks(k, {
      {"PSET .128 .10", {At(".128 Non valid value of column")}},
      {"PSET q .64", {At("q" + kUndefined), At(".64 Non valid value of column")}},
      {"NPSET .127 .63", {}},
      {"GLCD LOCATE .8 .0", {At(".8 Non valid value of column")}},
      {"GLCD LOCATE .0 .128", {At(".128 Non valid value of column")}},
      {"GLCD STARTLINE .64", {At(".64 Non valid value of column")}},
      {"GLCD SETFONT .2", {}},
      {"GLCD SETFONT .5", {At("Font Index .5 Not Found")}},
      {"GLCD SETFONT .12", {At("Index.12 Not Found")}},
      {"GLCD READ .5", {At(".5  Value not managed")}},
      {"GLCD LINE x y q .3", {At("q" + kUndefined)}},
      {"GLCD CIRCLE x y", {At(" Parameter or variable lacking")}},
      {"GLCD PRINT \"AB\" & x y", {At("y Non valid value attended  '&'")}},
      {"GLCD PRINTASC \"AB\" x", {At("\"AB\"  Value not managed")}},
      {"GLCD PRINTASC .65 & x", {}},
      {"GLCD PRINT .65 & \"\" & \"A\"", {At("\"\"  Value not managed")}},
      {"GLCD CLS", {}},
      {"ON GLCD", {}},
  });
  // Text in a font the project does not use: its table is not in the program.
  k.m().GlcdCurrentFont = 0;
  EXPECT_EQ(k.Check("GLCD PRINT \"A\""), Lines{At("Font Index 0" + kConfig)});
  // A bus without a port name or an empty control pin is a missing setting.
  k.m().GLcd.Bus = "0/7";
  EXPECT_EQ(k.Check("GLCD CLS"), Lines{At(kConfig)});
  WireGlcd(k.m());
  k.m().GLcd.Cs2.clear();
  EXPECT_EQ(k.Check("ON GLCD"), Lines{At(kConfig)});
}

TEST(GlcdChecks, LoadFontAndLoadBmp) {
  CheckFixture k;
  WireGlcd(k.m());
  std::ofstream(k.f.folder / "font.inc") << "db 0\n";
  std::ofstream(k.f.folder / "pic.bmp") << "BM";
  const std::string font = (k.f.folder / "font.inc").string();
  const std::string pic = (k.f.folder / "pic.bmp").string();
  EXPECT_TRUE(k.Check("GLCD LOADFONT \"" + font + "\" big 12 4").empty());
  EXPECT_EQ(LineKeyForTests::Words(k.c())[2], font);
  ExpectChecks(k, {
      {"GLCD LOADFONT \"font.inc\" big 127 10", {}},
      {"GLCD LOADFONT font.inc big 128 3", {At("128Width doesn't have to be greater of 128 pixels"),
                                            At("3The index has to be greater of 3 and smaller of 11")}},
      {"GLCD LOADFONT font.inc big 8 0", {At("0The index has to be greater of 3 and smaller of 11")}},
      {"GLCD LOADFONT \"none.inc\" big 12 11", {At("none.incFile not found"),
                                               At("11The index has to be greater of 3 and smaller of 11")}},
      // A file that is there but holds no picture.
      {"GLCD LOADBMP pic.bmp 64 128", {At("pic.bmp - picture not readable")}},
      {"GLCD LOADBMP pic.bmp 65 129", {At("129Width doesn't have to be greater of 128 pixels"),
                                       At("65Height doesn't have to be greater of 64 pixels")}},
  });
  EXPECT_EQ(k.Check("GLCD LOADBMP pic.bmp 8 0"), Lines{At("0  Value not managed")});
  // A file converted before in this build, named another way, may be drawn no larger.
  k.c().records.GlcdBitmaps = {{BitmapKey(k.m(), pic), "pic_bmp", 32, 100}};
  EXPECT_EQ(k.Check("GLCD LOADBMP \"" + pic + "\" 40 100"),
            Lines{At("Bitmap already loaded, number of lines max =  32")});
  EXPECT_EQ(k.Check("GLCD LOADBMP pic.bmp 32 101"), Lines{At("Bitmap already loaded, number of columns max = 100")});
  EXPECT_TRUE(k.Check("GLCD LOADBMP ./pic.bmp 16 50").empty());
}

TEST(MatrixAndHidChecks, SubCommandsAndSetUp) {
  CheckFixture k;
  EXPECT_EQ(k.Check("MATRIX TEST"), Lines{At("MATRIX" + std::string(" ") + kConfig)});
  k.m().Matrix.Enable = 1;
  EXPECT_EQ(k.Check("MATRIX TEST"), Lines{At(kConfig)});
  MatrixSettings& m = k.m().Matrix;
  m.A0 = m.A1 = m.A2 = m.Ce1 = m.Rd = m.Wr = "PORTB,0";
  m.Bus = "PORTD0/7";
  // Every setting must name a pin of the device, the bus a whole port.
  for (const char* bad : {"RB0", "PORTB,8", ""}) {
    m.Rd = bad;
    EXPECT_EQ(k.Check("MATRIX CLEAR"), Lines{At(kConfig)}) << bad;
  }
  // A port the chip lacks is named.
  const std::string lacked = At("Matrix set up on PORTQ, a port the 16F877A lacks");
  m.Rd = "PORTQ,1";
  EXPECT_EQ(k.Check("MATRIX CLEAR"), Lines{lacked});
  m.Rd = "PORTB,0";
  for (const char* bad : {"PORTD", "PORTD0/3"}) {
    m.Bus = bad;
    EXPECT_EQ(k.Check("MATRIX CLEAR"), Lines{At(kConfig)}) << bad;
  }
  m.Bus = "PORTQ0/7";
  EXPECT_EQ(k.Check("MATRIX CLEAR"), Lines{lacked});
  m.Bus = "PORTD0/7";
  ExpectChecks(k, {
      {"MATRIX CLEAR", {}},
      {"MATRIX PRINT \"\"", {At("\"\"  Value not managed")}},
      {"MATRIX PRINT x & \"\"", {At("\"\"  Value not managed")}},
      {"MATRIX PRINT", {At("  Value not managed")}},
      {"MATRIX PRINT \"AB\" & x & .5", {}},
      {"MATRIX PRINT x y q", {At("y Non valid value attended  '&'")}},
      {"MATRIX PRINT x & q", {At("q" + kUndefined)}},
      {"MATRIX BRGHT 5", {At("5 Valid numerical value not")}},
      {"MATRIX BRGHT x", {At("x Valid numerical value not")}},
      {"MATRIX BRGHT 3", {}},
      {"MATRIX BLINK 2", {At("2  Value not managed")}},
      {"MATRIX ATTRIB 2 4 -1 2",
       {At("2  Value not managed"), At("4  Value not managed"), At("-1  Value not managed"),
        At("2  Value not managed")}},
      {"MATRIX SCROLL", {At("SCROLL  Not valid, attended print or Brght or Clear or Blink or Test or Attrib")}},
  });

  EXPECT_EQ(k.Check("HID START"), Lines{At("HID" + std::string(" ") + kConfig)});
  k.m().UsbSettings.Enabled = true;
  ExpectChecks(k, {
      {"HID START", {At("START Error of syntax")}},
      {"HID ATTACH", {}},
      {"HID SEND \"A\" .5 x", {}},
      {"HID SEND q", {At("q" + kUndefined)}},
      {"HID RECEIVE .5", {At(".5" + kUndefined)}},
      {"HID RECEIVE x \"A\"", {At("\"A\"" + kUndefined)}},
  });
  EXPECT_TRUE(IsQuoted("\""));
  EXPECT_FALSE(IsQuoted("ab"));
  EXPECT_FALSE(IsQuoted(""));
}
