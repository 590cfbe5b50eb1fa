// The library statements at the edges of what their emitters can build,
// typed as users type them: a refused form is one error at its line with its
// page's number and no generator posts one; an accepted edge builds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "veldrano/compiler/compile/compile_errors_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using Configure = std::function<void(ProjectModel&)>;
using veldrano::compiler::testing::CompileErrors;

const auto Listed = veldrano::compiler::testing::ListedErrors;

const Lines kHead = {"DIM x AS BYTE", "DIM y AS BYTE", "DIM wd AS WORD", "DIM lg AS LONG"};

Configure Osc(const char* hz, Configure more = nullptr) {
  return [hz, more](ProjectModel& m) {
    m.OscillatorHz = hz;
    if (more) more(m);
  };
}
Configure SoftUsart(const char* baud) {
  return [baud](ProjectModel& m) { m.Rs232Settings = {true, "PORTB,1", "PORTB,2", baud}; };
}
Configure HardUsart(const char* baud) {
  return [baud](ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", baud}; };
}
const Configure kCcp1 = [](ProjectModel& m) { m.PwmSettings.IndCCP[1] = 3; };
const Configure kSoftPwm = [](ProjectModel& m) { m.PwmSettings.PWMresa = 100; };
Configure Codec(int16_t bits, int32_t rate) {
  return [bits, rate](ProjectModel& m) { m.Mm53200Settings = {bits, "PORTB,0", "PORTB,1", rate, true, 0}; };
}
Configure Display(const char* clock) {
  return [clock](ProjectModel& m) {
    m.DisplaySettings.DispEnable = 1;
    m.DisplaySettings.COB6 = {"PORTB,0", "PORTB,1", "PORTB,2", ""};
    m.DisplaySettings.TEXT5 = clock;
  };
}
Configure Keypad(const char* port, std::size_t index) {
  return [port, index](ProjectModel& m) {
    veldrano::compiler::testing::WireKeypad(m, port, index, "123A456B789C*0#D");
  };
}

// A program after kHead: the refused line's index in `lines` and its text's
// number (its unnumbered text when 0), or -1 when the program builds.
struct Row {
  Lines lines;
  int cause;
  int text;
  std::vector<std::string> devices;
  Configure configure;
  std::string unnumbered = {};
};

void Expect(const Row& r) {
  veldrano::compiler::testing::ExpectLinesOnDevices(kHead, r.lines, r.cause, r.cause < 0 ? "" : r.text != 0 ? LoadText(r.text) : r.unnumbered, r.devices,
                                                    r.configure);
}

const std::vector<std::string> kB = {"16F84A", "16F628A", "16F877A", "18F452"};

// The keypad page set up and saved, as a user saves before Build all: the
// compile reads the keypad lines back from the settings file.
TEST(LibraryChecksBreaker, SavedKeypadPageBuildsInput) {
  const std::vector<Row> rows = {
      {{"INPUT x", "\tINPUT y ' a key", "IF x = .1 THEN INPUT y"}, -1, 0, kB, Keypad("PORTB", 1)},
      {{"INPUT wd .1", "INPUT lg 0x2", "INPUT wd b'0'"}, -1, 0, {"16F877A", "18F452"}, Keypad("PORTB", 1)},
      {{"INPUT wd .2"}, 0, 62, {"16F877A"}, Keypad("PORTB", 1)},
      {{"INPUT x"}, 0, 25, {"16F877A"}, nullptr},
  };
  for (const Row& r : rows) Expect(r);
}

// The serial display's clock comes from a text of the page: one so slow that
// no delay counts its half period is the statement's error, not the
// generator's.
TEST(LibraryChecksBreaker, DisplayClockTooSlowForADelayIsRefusedAtItsLine) {
  const std::vector<Row> rows = {
      {{"DISPLAYEX x"}, 0, 35, kB, Display("1")},
      {{"\tDISPLAYBCD x ' slow"}, 0, 35, {"16F877A", "18F452"}, Display("1")},
      {{"DISPLAYEX x", "DISPLAYBCD .12"}, -1, 0, kB, Display("2000")},
      {{"DISPLAYEX x"}, -1, 0, {"16F877A"}, Osc("32768", Display("500000"))},
      {{"DISPLAYEX x"}, -1, 0, {"18F452"}, Osc("40000000", Display("500000"))},
  };
  for (const Row& r : rows) Expect(r);
}

// The codec's bit at a slow rate on a fast oscillator: a delay too long for
// the loops is the statement's error at its line, as a rate too fast is.
TEST(LibraryChecksBreaker, CodecBitTooLongForADelayIsRefusedAtItsLine) {
  const std::vector<Row> rows = {
      {{"COD53200 x"}, 0, 35, {"18F452"}, Osc("40000000", Codec(12, 10))},
      {{"\tDEC53200 y ' slow"}, 0, 35, {"18F452", "16F877A"}, Osc("40000000", Codec(12, 10))},
      {{"COD53200 x", "DEC53200 y"}, -1, 0, {"18F452"}, Osc("40000000", Codec(12, 100))},
      {{"COD53200 x", "DEC53200 y"}, -1, 0, {"16F84A", "16F628A"}, Codec(12, 10)},
  };
  for (const Row& r : rows) Expect(r);
}

// The character LCD's Reset Time is waited for by a delay of the start-up
// code. At 48 MHz 100 ms is past the delay's loops: the project's one error,
// not an internal error of the compiler at a PRINT.
TEST(LibraryChecksBreaker, LcdResetTimeTooLongForADelayIsNoInternalError) {
  for (const auto& [device, hz, reset] : {std::tuple{"18F4550", "48000000", "100000"},
                                          std::tuple{"18F452", "40000000", "10000000"}}) {
    SCOPED_TRACE(std::string(device) + " " + reset);
    const auto c = CompileErrors({"DIM x AS BYTE", "PRINT \"A\""}, device, [&](ProjectModel& m) {
      m.OscillatorHz = hz;
      veldrano::compiler::testing::WireLcd(m, true, "PORTB,0", "", "PORTB,2", "PORTD0/7", reset);
    });
    EXPECT_LE(c.count, 1) << Listed(c);
  }
}

// RC5 at a timing the project's check refuses (a bit rate of 0 or of text,
// or an oscillator too slow): the project's one error; RC5IN and RC5OUT build
// nothing, as the start-up code writes no routine for them. A carrier of 0
// or of text is the same one error.
TEST(LibraryChecksBreaker, Rc5TimingRefusedByTheProjectIsItsOneError) {
  for (const auto& [hz, freq, carrier] : {std::tuple{"4000000", "0", "36000"}, std::tuple{"4000000", "abc", "36000"},
                                          std::tuple{"1000000", "562", "36000"}, std::tuple{"4000000", "562", "0"},
                                          std::tuple{"4000000", "562", "khz"}}) {
    SCOPED_TRACE(std::string(hz) + " " + freq + " " + carrier);
    const auto c = CompileErrors({"DIM x AS BYTE", "DIM y AS BYTE", "RC5IN x y", "RC5OUT x, y"}, "16F877A",
                                 [&](ProjectModel& m) { veldrano::compiler::testing::WireRc5(m, hz, freq, carrier); });
    EXPECT_EQ(c.count, 1) << Listed(c);
    EXPECT_NE(Listed(c).find("RC5 - " + LoadText(35)), std::string::npos) << Listed(c);
  }
}

// RC5 settings the page cannot offer (a hand-edited or older settings
// file): a length outside 1 to 8, a time-out past the chip's timers, a pin
// left empty. Each is the project's one error, with or without the
// statements, and nothing is dropped from the build in silence.
TEST(LibraryChecksBreaker, Rc5SettingsThePageCannotOfferAreOneProjectError) {
  struct Case {
    const char* what;
    std::function<void(Rc5Settings&)> edit;
    const char* text;
  };
  const Case cases[] = {
      {"address of 9 bits", [](Rc5Settings& r) { r.Addr_len = 9; }, "RC5 Address length 9"},
      {"address of 0 bits", [](Rc5Settings& r) { r.Addr_len = 0; }, "RC5 Address length 0"},
      {"code of 12 bits", [](Rc5Settings& r) { r.Code_len = 12; }, "RC5 Code length 12"},
      {"time-out past the timers", [](Rc5Settings& r) { r.TimeOut = 9; }, "RC5 TimeOut 9"},
      {"time-out one past timer 4", [](Rc5Settings& r) { r.TimeOut = 6; }, "RC5 TimeOut 6"},
      {"receive pin empty", [](Rc5Settings& r) { r.Rx_port.clear(); }, "RC5 set up with a pin left empty"},
  };
  for (const Case& k : cases) {
    for (const Lines& program : {Lines{"DIM x AS BYTE", "DIM y AS BYTE", "RC5IN x y", "RC5OUT x, y"}, Lines{"DIM x AS BYTE"}}) {
      SCOPED_TRACE(std::string(k.what) + ", lines: " + std::to_string(program.size()));
      const auto c = CompileErrors(program, "16F877A", [&](ProjectModel& m) {
        veldrano::compiler::testing::WireRc5(m, "4000000", "562", "36000");
        m.Rc5.Addr_len = 5;
        m.Rc5.Code_len = 6;
        k.edit(m.Rc5);
      });
      EXPECT_EQ(c.count, 1) << Listed(c);
      EXPECT_NE(Listed(c).find(k.text), std::string::npos) << Listed(c);
      EXPECT_EQ(Listed(c).find(LoadText(41)), std::string::npos) << Listed(c);
    }
  }
}

// GP2IN on a sensor pin its chip cannot read: one error at the statement
// that names the page's pin, not the errors of a READ the user never wrote.
TEST(LibraryChecksBreaker, Gp2SensorPinThePageCannotReadIsOneErrorNamingIt) {
  struct Case {
    const char* pin;
    bool input;
    const char* text;
  };
  const Case cases[] = {
      {"AN9", true, "GP2 sensor 1 pin AN9 Erred configuration"},   // the 16F877A has AN0 to AN7
      {"RB0", true, "GP2 sensor 1 pin RB0 Erred configuration"},   // a hand-edited pin text
      {"AN0", false, "GP2 sensor 1 pin AN0 Corresponding Pin not shaped"},
      {"AN0", true, nullptr},
      {"an2", true, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.pin) + (k.input ? " input" : " output"));
    const auto c = CompileErrors({"DIM d AS WORD", "GP2IN 1, d"}, "16F877A", [&](ProjectModel& m) {
      m.GP2.Enable = 1;
      m.GP2.MMpin[1] = k.pin;
      m.PinoutSettings.Adfm = 1;
      for (int bit = 0; bit < 8; ++bit) m.PinDirection[0][bit] = k.input ? 1 : 0;
    });
    if (!k.text) {
      EXPECT_EQ(c.count, 0) << Listed(c);
      continue;
    }
    EXPECT_EQ(c.count, 1) << Listed(c);
    ASSERT_EQ(c.at.count(1), 1u) << Listed(c);
    EXPECT_NE(c.at.at(1).front().find(k.text), std::string::npos) << Listed(c);
  }
}

// The edges each library statement builds at, beside the first form past them.
TEST(LibraryChecksBreaker, EdgesBuildAndTheFormPastThemIsOneError) {
  const std::vector<Row> rows = {
      {{"SOUND RB1 100 100000"}, -1, 0, {"16F877A"}, Osc("32768")},
      {{"SOUND RB1 1000 100000"}, -1, 0, {"16F877A"}, Osc("1000000")},
      {{"SOUND RB1 1000 10000"}, -1, 0, {"18F452"}, Osc("40000000")},
      {{"SOUND RB1 1000 10000"}, -1, 0, {"18F4550"}, Osc("48000000")},
      {{"SOUND GP1 1000 10000"}, -1, 0, {"12F675"}, nullptr},
      {{"SOUND RB1 1000 65536000", "SOUND RB1 1000 65537000"}, 1, 34, {"16F877A"}, nullptr},
      {{"PULSEIN RB1 1 x", "PULSEOUT RB1 1 x", "PULSEIN RB1 0 wd", "PULSEOUT RB1 0 wd"}, -1, 0, kB, nullptr},
      {{"PULSEIN RB1 1 x"}, -1, 0, {"18F452"}, Osc("40000000")},
      {{"PULSEOUT RB1 1 x"}, -1, 0, {"16F877A"}, Osc("32768")},
      // 300 baud on a 32768 Hz crystal: bits of 27.3 cycles, kept at 27; at
      // 1200 a bit of 6.8 cycles is shorter than the send's loop.
      {{"USART SEND x", "USART RECEIVE y"}, -1, 0, {"16F84A"}, Osc("32768", SoftUsart("300"))},
      {{"USART SEND x"}, 0, 18, {"16F84A"}, Osc("32768", SoftUsart("1200"))},
      {{"USART SEND x", "USART RECEIVE y"}, -1, 0, {"16F84A"}, Osc("20000000", SoftUsart("110"))},
      {{"USART SEND x"}, 0, 18, {"16F84A"}, SoftUsart("0")},
      {{"USART RECEIVE x"}, 0, 18, {"16F84A"}, SoftUsart("abc")},
      {{"USART SEND x", "USART RECEIVE y"}, -1, 0, {"18F4550"}, Osc("48000000", HardUsart("9600"))},
      {{"PWM 1 .245 .50", "PWM 1 0xF5 x", "PWM 1 245 .1"}, -1, 0, {"16F877A", "18F452", "16F628A"}, kCcp1},
      {{"PWM 1 .1000000 .0", "PWM 1 .1000001 .0"}, 1, 135, {"16F877A"}, kCcp1},
      {{"PWM 1 .2000 x"}, 0, 135, {"18F452"}, Osc("40000000", kCcp1)},
      {{"PWM 1 .2000 .1023", "PWM 1 .2000 .1024"}, 1, 62, {"16F877A"}, kCcp1},
      {{"PWM RB1 1000000 x"}, -1, 0, {"16F84A"}, Osc("32768", kSoftPwm)},
      {{"PWM RB1 1000 x"}, -1, 0, {"16F84A"}, Osc("20000000", kSoftPwm)},
      {{"DEC53200 x", "COD53200 x"}, -1, 0, kB, Codec(12, 1000)},
      {{"COD53200 x"}, -1, 0, {"16F877A"}, Codec(24, 1000)},
      {{"COD53200 x"}, 0, 19, {"16F877A"}, Codec(25, 1000)},
      {{"LOCATE 1 .5", "LOCATE 0x2 b'11'", "LOCATE 4 .255"}, -1, 0, {"16F877A", "18F452"},
       veldrano::compiler::testing::WireEightBitLcd},
      {{"LOCATE x y"}, 0, 20, {"16F877A"}, veldrano::compiler::testing::WireEightBitLcd},
  };
  for (const Row& r : rows) Expect(r);
}

}  // namespace


