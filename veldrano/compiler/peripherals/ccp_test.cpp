// The CCP timer tables, and the lines of the PWM, PWMDUTY, capture, compare,
// PWMON and OFF statements on loaded devices (some with renamed registers
// standing in for modules the data set's devices lack).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/peripherals/ccp_statements.h"
#include "veldrano/compiler/peripherals/ccp_timers.h"
#include "veldrano/compiler/core/register_init_values.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

// A duty operand as the compiler hands it to the emitter.
ValueOperand Arg(const std::string& token) { return {token, ReadLiteral(token).Number()}; }


using Lines = std::vector<std::string>;

std::string Ins(const std::string& mnemonic, const std::string& operands = "") {
  std::string line(8, ' ');
  line += mnemonic;
  if (operands.empty()) return line;
  line.append(mnemonic.size() < 8 ? 8 - mnemonic.size() : 0, ' ');
  return line + operands;
}

// Gives a register of the device another name, in the map and in the symbol list.
void RenameRegister(DeviceRecords& d, const std::string& from, const std::string& to) {
  const std::size_t at = d.DeviceSymbolList.str().find("\n" + from + "\n");
  ASSERT_NE(at, std::string::npos) << from;
  d.DeviceSymbolList = std::string(d.DeviceSymbolList.str()).replace(at + 1, from.size(), to);
  for (int b = 0; b <= d.BankCount; ++b)
    for (int a = 0; a <= d.BankTopAddress; ++a)
      if (d.RegisterMap(b, a, 0).RegisterName == from) d.RegisterMap(b, a, 0).RegisterName = to;
}

// The timer per channel 1..6 as digits ("0": none), standard then enhanced.
struct TableRow {
  CcpDeviceClass device;
  int selection;
  const char* pwm[2];
  const char* capture[2];
  const char* compare[2];
  const char* clear[2];
};

std::string TimersOf(CcpDeviceClass device, int s, bool enhanced, CcpTimerUse use) {
  std::string digits;
  for (int n = 1; n <= 6; ++n) digits += std::to_string(CcpTimerFor(device, s, n, enhanced, use));
  return digits;
}

TEST(CcpTimers, DeviceClassByChannelTables) {
  using D = CcpDeviceClass;
  const TableRow rows[] = {
      {D::Other, 0, {"222222", "222222"}, {"111111", "111111"}, {"111111", "111111"}, {"111111", "111111"}},
      {D::Other, 3, {"222222", "222222"}, {"111111", "111111"}, {"111111", "111111"}, {"111111", "111111"}},
      {D::Timer3, 0, {"222222", "222222"}, {"111111", "111111"}, {"111111", "111111"}, {"111111", "111111"}},
      {D::Timer3, 1, {"222222", "222222"}, {"130000", "333333"}, {"130000", "333333"}, {"130000", "330000"}},
      {D::Timer3, 2, {"222222", "222222"}, {"333333", "333333"}, {"333333", "333333"}, {"333333", "333333"}},
      {D::Timer3, 3, {"222222", "222222"}, {"333333", "333333"}, {"333333", "333333"}, {"333333", "333333"}},
      {D::Timer3, 4, {"222222", "222222"}, {"000000", "000000"}, {"000000", "000000"}, {"000000", "000000"}},
      {D::FiveModules, 0, {"222222", "222222"}, {"111111", "111111"}, {"111111", "111111"}, {"111111", "111111"}},
      {D::FiveModules, 1, {"244440", "444440"}, {"133330", "333330"}, {"133330", "133330"}, {"133330", "333330"}},
      {D::FiveModules, 2, {"224440", "224440"}, {"113330", "113330"}, {"113330", "113330"}, {"113330", "113330"}},
      {D::FiveModules, 3, {"444444", "444444"}, {"333333", "333333"}, {"333333", "333333"}, {"333333", "333333"}},
      {D::FiveModules, 4, {"000000", "000000"}, {"000000", "000000"}, {"000000", "000000"}, {"000000", "000000"}},
  };
  for (const TableRow& r : rows) {
    SCOPED_TRACE("class " + std::to_string(static_cast<int>(r.device)) + " selection " + std::to_string(r.selection));
    for (int e = 0; e < 2; ++e) {
      SCOPED_TRACE(e ? "enhanced" : "standard");
      EXPECT_EQ(TimersOf(r.device, r.selection, e, CcpTimerUse::Pwm), r.pwm[e]);
      EXPECT_EQ(TimersOf(r.device, r.selection, e, CcpTimerUse::Capture), r.capture[e]);
      EXPECT_EQ(TimersOf(r.device, r.selection, e, CcpTimerUse::Compare), r.compare[e]);
      EXPECT_EQ(TimersOf(r.device, r.selection, e, CcpTimerUse::CaptureClear), r.clear[e]);
    }
  }
}

TEST(CcpTimers, DeviceClassFromRegistersAndTimers) {
  ExprDevice mid("16F877A");
  EXPECT_EQ(ClassifyCcpDevice(mid.c()), CcpDeviceClass::Other);
  ExprDevice t3("18F452");
  EXPECT_EQ(ClassifyCcpDevice(t3.c()), CcpDeviceClass::Timer3);
  // CCP5CON alone is not enough: timer 4 is needed too.
  ExprDevice five("18F4520");
  RenameRegister(five.d(), "CCP2CON", "CCP5CON");
  EXPECT_EQ(ClassifyCcpDevice(five.c()), CcpDeviceClass::Timer3);
  five.d().Features.HasTimer4 = true;
  EXPECT_EQ(ClassifyCcpDevice(five.c()), CcpDeviceClass::FiveModules);
}

class CcpLines : public ::testing::Test {
 protected:
  explicit CcpLines(const char* device = "16F877A") : x_(device) {
    x_.Byte("b");
    x_.Word("w");
    x_.Long("l");
    c().model.OscillatorHz = "4000000";
  }
  Compiler& c() { return x_.c(); }
  PwmSettings& pwm() { return c().model.PwmSettings; }
  template <class Emit>
  Lines Run(Emit emit) {
    return x_.Capture(emit);
  }
  Lines Setup(int channel, int64_t frequency, const std::string& duty, bool enhanced = false) {
    return Run([&](Compiler& k) { EmitPwmSetup(k, {channel, enhanced, frequency, Arg(duty), 0}); });
  }
  const Lines& Diagnostics() const { return x_.Diagnostics(); }
  ExprDevice x_;
};

// PWM 1 1000 .512 at 4 MHz: period 249 at prescaler 4 (T2CKPS0), ten-bit duty
// 512 (CCPR1L 128, low bits 0), then the PWM mode.
TEST_F(CcpLines, PwmSetupAtFourMegahertz) {
  const Lines lines = Setup(1, 1000, ".512");
  EXPECT_EQ(lines, (Lines{Ins("CLRF", "CCP1CON"), Ins("movlw", "0XF9"), Ins("movwf", "PR2"), Ins("clrwdt"),
                          Ins("movlw", "0xCF"), Ins("andwf", "CCP1CON,1"), Ins("movlw", "0X80"),
                          Ins("movwf", "CCPR1L"), Ins("movlw", ".1"), Ins("movwf", "T2CON"), Ins("movlw", "0xC"),
                          Ins("IORWF", "CCP1CON,1")}));
  EXPECT_TRUE(Diagnostics().empty());
  EXPECT_EQ(c().records.PwmResolution, 10);

  // Output configuration 2 and mode 1 in the last movlw; prescaler 16 sets T2CKPS1.
  pwm().PwmOut[1] = 2;
  pwm().PwmMode[1] = 1;
  const Lines slow = Setup(1, 250, ".3");
  EXPECT_EQ(slow[slow.size() - 2], Ins("movlw", "0x8D"));
  const Lines timer = {Ins("movlw", ".2"), Ins("movwf", "T2CON")};
  EXPECT_NE(std::search(slow.begin(), slow.end(), timer.begin(), timer.end()), slow.end());
  // Duty 3: the two low bits into CCP1CON<5:4>, CCPR1L cleared.
  const Lines duty = {Ins("movlw", "0x30"), Ins("iorwf", "CCP1CON,1"), Ins("clrf", "CCPR1L")};
  EXPECT_NE(std::search(slow.begin(), slow.end(), duty.begin(), duty.end()), slow.end());
}

// A frequency the calculator cannot serve: its message once, the same text
// as a counted error, and no lines.
TEST_F(CcpLines, UnservedFrequencyPostsAnErrorAndWritesNothing) {
  auto& box = dynamic_cast<MemoryMessageBox&>(c().io.messages);
  // Above 1 MHz at 4 MHz: past the instruction clock, the highest the timer makes.
  for (int64_t frequency : {int64_t{50}, int64_t{0}, int64_t{1000001}, int64_t{2000000}, int64_t{4000000},
                            int64_t{-3}}) {
    SCOPED_TRACE(frequency);
    box.shown.clear();
    const int64_t errors = c().records.ErrorCount;
    EXPECT_TRUE(Setup(1, frequency, ".512").empty());
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Non possible Pwm with this frequency");
    EXPECT_EQ(c().records.ErrorCount, errors + 1);
    ASSERT_FALSE(Diagnostics().empty());
    EXPECT_NE(Diagnostics().back().find("Non possible Pwm with this frequency"), std::string::npos);
    EXPECT_EQ(c().records.PwmResolution, 0);
  }
  // At 20 MHz 5 MHz is served with period 0; one hertz more is not.
  box.shown.clear();
  c().model.OscillatorHz = "20000000";
  EXPECT_FALSE(Setup(1, 5000000, ".0").empty());
  EXPECT_TRUE(box.shown.empty());
  EXPECT_TRUE(Setup(1, 5000001, ".0").empty());
  EXPECT_EQ(box.shown.size(), 1u);
  box.shown.clear();
  c().model.OscillatorHz = "";
  EXPECT_TRUE(Setup(1, 1000, ".512").empty());
  EXPECT_EQ(box.shown.size(), 1u);
}

// The OFF forms all clear the mode bits alike.
TEST_F(CcpLines, OffClearsTheModeBits) {
  for (int n : {1, 2}) {
    const std::string con = "CCP" + std::to_string(n) + "CON";
    EXPECT_EQ(Run([&](Compiler& k) { EmitCcpOff(k, n); }), (Lines{Ins("movlw", "0XF0"), Ins("ANDWF", con + ",1")}));
  }
}

// PWMDUTY before any PWM of the compile writes eight bits; after a ten-bit
// set-up the low bits are cleared first and a literal is split here, so its
// top bits survive a one-byte WREG1.
TEST_F(CcpLines, DutyInTheResolutionOfTheCompile) {
  auto duty = [&](const std::string& value) { return Run([&](Compiler& k) { EmitPwmDuty(k, 1, Arg(value), 0); }); };
  EXPECT_EQ(duty(".0"), (Lines{Ins("clrwdt"), Ins("clrf", "CCPR1L")}));
  EXPECT_EQ(duty(".200"), (Lines{Ins("clrwdt"), Ins("movlw", "0XC8"), Ins("movwf", "CCPR1L")}));

  c().records.PwmResolution = 10;
  EXPECT_EQ(duty(".1021"), (Lines{Ins("clrwdt"), Ins("movlw", "0xCF"), Ins("andwf", "CCP1CON,1"),
                                  Ins("movlw", "0x10"), Ins("iorwf", "CCP1CON,1"), Ins("movlw", "0XFF"),
                                  Ins("movwf", "CCPR1L")}));
  const Lines word = duty("w");
  const Lines head = {Ins("clrwdt"),       Ins("movlw", "0xCF"), Ins("andwf", "CCP1CON,1"),
                      Ins("swapf", "w,0"), Ins("andlw", "0x30"), Ins("iorwf", "CCP1CON,1")};
  ASSERT_GE(word.size(), head.size());
  EXPECT_EQ(Lines(word.begin(), word.begin() + 6), head);
  EXPECT_EQ(std::count(word.begin(), word.end(), Ins("bcf", "STATUS,C")), 2);
  EXPECT_EQ(word.back(), Ins("movwf", "CCPR1L"));
  EXPECT_TRUE(Diagnostics().empty());
}

// At eight bits of resolution a literal above 255 is refused, not cut.
TEST_F(CcpLines, EightBitDutyRefusesALargerLiteral) {
  c().records.PwmResolution = 8;
  EXPECT_EQ(Run([&](Compiler& k) { EmitPwmDuty(k, 1, Arg(".300"), 0); }), Lines{});
  ASSERT_EQ(Diagnostics().size(), 1u);
  EXPECT_NE(Diagnostics()[0].find(".300 Overflow"), std::string::npos) << Diagnostics()[0];
}

TEST_F(CcpLines, CompareLoadsThePair) {
  auto compare = [&](const std::string& v) { return Run([&](Compiler& k) { EmitCcpCompare(k, 1, Arg(v)); }); };
  // A literal loads both bytes (0x03E8).
  EXPECT_EQ(compare(".1000"),
            (Lines{Ins("movlw", "0XE8"), Ins("movwf", "CCPR1L"), Ins("movlw", "0X3"), Ins("movwf", "CCPR1H")}));
  EXPECT_EQ(compare(".5"), (Lines{Ins("movlw", "0X5"), Ins("movwf", "CCPR1L"), Ins("clrf", "CCPR1H")}));
  EXPECT_EQ(compare("w"), (Lines{Ins("movf", "w,0"), Ins("movwf", "CCPR1L"), Ins("movf", "w+1,0"),
                                 Ins("movwf", "CCPR1H")}));
  EXPECT_EQ(compare("b"), (Lines{Ins("movf", "b,0"), Ins("movwf", "CCPR1L")}));
}

TEST_F(CcpLines, CaptureReadsHighByteFirstAndClearsTheTimerOnRequest) {
  auto capture = [&](const std::string& v) { return Run([&](Compiler& k) { EmitCcpCapture(k, 2, v); }); };
  EXPECT_EQ(capture("b"), (Lines{Ins("clrwdt"), Ins("movf", "CCPR2L,0"), Ins("movwf", "b")}));
  // A long gets bytes 0 and 1; byte 2 is left.
  EXPECT_EQ(capture("l"), (Lines{Ins("clrwdt"), Ins("movf", "CCPR2H,0"), Ins("movwf", "l+1"), Ins("movf", "CCPR2L,0"),
                                 Ins("movwf", "l+0")}));
  pwm().ResTMR1[2] = 1;
  const Lines reset = capture("w");
  EXPECT_EQ(Lines(reset.end() - 2, reset.end()), (Lines{Ins("CLRF", "TMR1H"), Ins("CLRF", "TMR1L")}));
}

// CAPTUREON and COMPAREON: the mode value, then T1CON from its configured
// bits with TMR1ON added.
TEST_F(CcpLines, ModeOnStartsTimerOneFromItsConfiguredBits) {
  pwm().IndCAPopt[1] = 1;
  pwm().IndCOMPopt[2] = 3;
  ASSERT_TRUE(SetBitValue(c(), "T1CKPS1", 1));
  EXPECT_EQ(Run([](Compiler& k) { EmitCcpModeOn(k, 1, false, CcpTimerUse::Capture); }),
            (Lines{Ins("CLRF", "CCP1CON"), Ins("movlw", ".5"), Ins("IORWF", "CCP1CON,1"), Ins("movlw", ".33"),
                   Ins("movwf", "T1CON")}));
  EXPECT_EQ(Run([](Compiler& k) { EmitCcpModeOn(k, 2, true, CcpTimerUse::Compare); }),
            (Lines{Ins("CLRF", "CCP2CON"), Ins("movlw", ".11"), Ins("IORWF", "CCP2CON,1"), Ins("movlw", ".33"),
                   Ins("movwf", "T1CON")}));
}

TEST_F(CcpLines, PwmOnOrsTheModeAndStartsTimerTwo) {
  EXPECT_EQ(Run([](Compiler& k) { EmitPwmOn(k, 1); }),
            (Lines{Ins("movlw", "0xC"), Ins("IORWF", "CCP1CON,1"), Ins("bsf", "T2CON,2")}));
  // No full-bridge bit P1M1 on this device: FWD is reported as an unknown bit.
  EXPECT_TRUE(Run([](Compiler& k) { EmitPwmDirection(k, 1, false, true); }).empty());
  EXPECT_EQ(Diagnostics().size(), 1u);
}

class CcpLines4520 : public CcpLines {
 protected:
  CcpLines4520() : CcpLines("18F4520") {}
};

// The enhanced CCP1 of this device: direction bit P1M1, the auto-shutdown
// restart in PWMON, PWM1CON's dead band.
TEST_F(CcpLines4520, FullBridgeDirectionShutdownRestartAndDeadBand) {
  EXPECT_EQ(Run([](Compiler& k) { EmitPwmDirection(k, 1, false, true); }), (Lines{Ins("bsf", "CCP1CON,7")}));
  EXPECT_EQ(Run([](Compiler& k) { EmitPwmDirection(k, 1, false, false); }), (Lines{Ins("bcf", "CCP1CON,7")}));
  EXPECT_EQ(Run([](Compiler& k) { EmitPwmOn(k, 1); }),
            (Lines{Ins("movlw", "0xC"), Ins("IORWF", "CCP1CON,1"), Ins("bcf", "ECCP1AS,7"), Ins("bsf", "T2CON,2")}));
  // CCP2 has no P2M1: no restart.
  EXPECT_EQ(Run([](Compiler& k) { EmitPwmOn(k, 2); }),
            (Lines{Ins("movlw", "0xC"), Ins("IORWF", "CCP2CON,1"), Ins("bsf", "T2CON,2")}));
  pwm().PwmDelay[1] = 0x1A;
  const Lines lines = Setup(1, 1000, ".512");
  const Lines band = {Ins("movlw", "0x1A"), Ins("movwf", "PWM1CON")};
  EXPECT_NE(std::search(lines.begin(), lines.end(), band.begin(), band.end()), lines.end());
  EXPECT_TRUE(Diagnostics().empty());
}

// ECCP1DEL takes PWM's dead band only while the device has no ECCP1CON;
// EPWM writes it either way.
TEST_F(CcpLines4520, Eccp1DelWithAndWithoutEccp1Con) {
  RenameRegister(x_.d(), "BAUDCON", "ECCP1DEL");
  pwm().PwmDelay[1] = 5;
  pwm().EPwmDelay[1] = 7;
  const Lines withoutCon = Setup(1, 1000, ".512");
  EXPECT_EQ(std::count(withoutCon.begin(), withoutCon.end(), Ins("movwf", "ECCP1DEL")), 1);
  EXPECT_EQ(std::count(withoutCon.begin(), withoutCon.end(), Ins("movlw", "0x5")), 2);  // ECCP1DEL and PWM1CON

  RenameRegister(x_.d(), "CCP2CON", "ECCP1CON");
  const Lines pwmWithCon = Setup(1, 1000, ".512");
  EXPECT_EQ(std::count(pwmWithCon.begin(), pwmWithCon.end(), Ins("movwf", "ECCP1DEL")), 0);
  EXPECT_EQ(pwmWithCon.front(), Ins("CLRF", "CCP1CON"));
  const Lines epwm = Setup(1, 1000, ".512", true);
  EXPECT_EQ(epwm.front(), Ins("CLRF", "ECCP1CON"));
  EXPECT_EQ(std::count(epwm.begin(), epwm.end(), Ins("movwf", "ECCP1DEL")), 1);
  EXPECT_EQ(std::count(epwm.begin(), epwm.end(), Ins("movlw", "0x7")), 2);
  EXPECT_EQ(epwm.back(), Ins("IORWF", "ECCP1CON,1"));
  // The duty and the mode statements follow the register the device has.
  EXPECT_EQ(Run([](Compiler& k) { EmitCcpOff(k, 1); }), (Lines{Ins("movlw", "0XF0"), Ins("ANDWF", "ECCP1CON,1")}));
}

// A five-module device with selection 2 has no PWM timer for channel 6: no
// set-up, the message and an error; PWMON reports the channel as a bit.
TEST_F(CcpLines4520, ChannelWithoutAPwmTimer) {
  RenameRegister(x_.d(), "CCP2CON", "CCP5CON");
  x_.d().Features.HasTimer4 = true;
  c().model.TimerSettings[3].CCPxEnable = 2;
  auto& box = dynamic_cast<MemoryMessageBox&>(c().io.messages);
  EXPECT_TRUE(Setup(6, 1000, ".512").empty());
  EXPECT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(c().records.ErrorCount, 1);
  const Lines on = Run([](Compiler& k) { EmitPwmOn(k, 6); });
  EXPECT_EQ(on.size(), 2u);  // the mode lines, no timer bit
  ASSERT_EQ(Diagnostics().size(), 1u);
  EXPECT_NE(Diagnostics()[0].find("6"), std::string::npos);
  // Selection 1: PWM 1 runs on timer 2, EPWM 1 on timer 4.
  c().model.TimerSettings[3].CCPxEnable = 1;
  EXPECT_EQ(CcpTimer(c(), 1, false, CcpTimerUse::Pwm), 2);
  EXPECT_EQ(CcpTimer(c(), 1, true, CcpTimerUse::Pwm), 4);
}

TEST_F(CcpLines, ChannelBeyondTheSettingsFailsTheStatement) {
  EXPECT_THROW(Run([](Compiler& k) { EmitPwmOn(k, 7); }), StatementFailure);
  EXPECT_THROW(Setup(9, 1000, ".1"), StatementFailure);
}

}  // namespace
