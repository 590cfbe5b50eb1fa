// The 1-Wire statements compiled from BASIC, assembled with Build all's
// options and run on the simulator against a sensor model that rejects
// slots outside the data sheet's timing windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "basic_program.h"
#include "one_wire_sensor.h"
#include "pins.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using Lines = std::vector<std::string>;

struct Clocked {
  const char* device;
  const char* oscillator;
  const char* dq = "PORTB,3";  // the bus pin as the settings name it
  const char* pin = "RB3";     // and as the simulator does
};
void PrintTo(const Clocked& k, std::ostream* out) { *out << k.device << " at " << k.oscillator; }

std::filesystem::path Folder(const Clocked& k) {
  static int serial = 0;
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(test.begin(), test.end(), '/', '_');
  const std::filesystem::path folder = std::filesystem::path(VELDRANO_BINARY_DIR) / "one_wire_run" /
                                       (test + "_" + k.device + "_" + std::to_string(++serial));
  std::filesystem::remove_all(folder);
  return folder;
}

// The bus on the case's pin; a failure of the compile or the assembly leaves no simulator.
qorsim::BasicProgram Build(const Lines& source, const Clocked& k) {
  auto configure = [&](veldrano::ProjectModel& m) {
    m.OWire.Enable = true;
    m.OWire.DQpin = k.dq;
    m.OscillatorHz = k.oscillator;
    veldrano::MemoryMessageBox messages;
    if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
  };
  try {
    const std::filesystem::path folder = Folder(k);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(source, k.device, folder, configure);
    qorsim::LoadListingLineLabels(*p.sim, folder / "prog.LST");
    return p;
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << k.device << ": " << e.what();
    return {};
  }
}

uint32_t At(const qorsim::BasicProgram& p, const std::string& name) {
  return qorsim::CblockAddresses(p.asmLines).at(name);
}

// A BIT variable's value; -1 when the program defines no such bit.
int BitValue(const qorsim::BasicProgram& p, const std::string& name) {
  const std::optional<qorsim::BitPlace> place = qorsim::DefinedBit(p.asmLines, name);
  return place ? (p.sim->Read(place->address) >> place->bit) & 1 : -1;
}

double Hz(const Clocked& k) { return std::stod(k.oscillator); }

class OneWireRun : public ::testing::TestWithParam<Clocked> {};

// OWRESET sees the presence pulse; OWOUT's bytes (a literal, a byte variable
// and the second byte of a word) reach the sensor in order; OWIN reads the
// bytes the sensor sends into a byte and a word.
TEST_P(OneWireRun, ResetWriteAndRead) {
  const Lines source = {"DIM a AS BYTE", "DIM wd AS WORD", "DIM bb AS BYTE", "DIM seen AS BYTE", "a = 0x5A",
                        "wd = 0x1234",   "bb = 0x77",      "OWRESET",       "IF OW_IOBit = .1 THEN seen = .1",
                        "OWOUT 0xCC",    "OWOUT a",       "OWOUT wd, 1",   "OWIN bb, wd",
                        "done:",         "GOTO done"};
  qorsim::BasicProgram p = Build(source, GetParam());
  ASSERT_TRUE(p.sim);
  qorsim::OneWireSensor sensor(GetParam().pin, Hz(GetParam()));
  sensor.ReplyAfter(3, {0xA5, 0x3C});
  p.sim->Attach(sensor);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
  EXPECT_EQ(sensor.Faults(), Lines{});
  EXPECT_EQ(sensor.Resets(), 1);
  EXPECT_EQ(p.sim->Read(At(p, "seen")), 1);
  EXPECT_EQ(sensor.Received(), (std::vector<uint8_t>{0xCC, 0x5A, 0x12}));
  EXPECT_EQ(p.sim->Read(At(p, "bb")), 0xA5);
  EXPECT_EQ(p.sim->Read(At(p, "wd")), 0x3C);
  EXPECT_EQ(p.sim->Read(At(p, "wd") + 1), 0x00);  // the byte read, with zeros above
}

// The data sheet's latest and shortest presence pulse, low only from 60 to
// 75 us after the release: the reset's sample falls inside it, and the
// bytes after it reach the sensor.
TEST_P(OneWireRun, ResetSeesTheShortestSurePresencePulse) {
  const Lines source = {"DIM seen AS BYTE", "seen = .0", "OWRESET", "IF OW_IOBit = .1 THEN seen = .1",
                        "OWOUT 0xCC",       "OWOUT 0x44", "done:",  "GOTO done"};
  qorsim::BasicProgram p = Build(source, GetParam());
  ASSERT_TRUE(p.sim);
  qorsim::OneWireSensor sensor(GetParam().pin, Hz(GetParam()));
  sensor.SetPresenceMicroseconds(60, 75);
  p.sim->Attach(sensor);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
  EXPECT_EQ(sensor.Faults(), Lines{});
  EXPECT_EQ(sensor.Resets(), 1);
  EXPECT_EQ(p.sim->Read(At(p, "seen")), 1);
  EXPECT_EQ(sensor.Received(), (std::vector<uint8_t>{0xCC, 0x44}));
}

// Presence pulses at the edges of the sensor's window (a wait of 15 to 60 us,
// a low of 60 to 240 us) at the case's clock and at 8 MHz: the reset sees
// the sensor, the slots after the longest pulse reach it, and a byte and a
// temperature read back.
TEST_P(OneWireRun, PresenceAtTheEdgesOfItsWindowThenBytesAndTemperatureReadBack) {
  const Lines bytes = {"DIM seen AS BYTE", "DIM got AS BYTE", "seen = .0", "OWRESET", "IF OW_IOBit = .1 THEN seen = .1",
                       "OWOUT 0xCC",       "OWIN got",        "done:",     "GOTO done"};
  const Lines temperature = {"DIM t AS BYTE", "DIM neg AS BIT", "DS1820IN t, neg", "done:", "GOTO done"};
  const std::pair<double, double> windows[] = {{15, 75}, {60, 120}, {15, 255}, {60, 300}};
  Clocked k = GetParam();
  for (const char* oscillator : {GetParam().oscillator, "8000000"}) {
    k.oscillator = oscillator;
    for (const auto& [from, until] : windows) {
      SCOPED_TRACE(std::string(oscillator) + " Hz, presence " + std::to_string(from) + " to " + std::to_string(until));
      for (const bool reading : {false, true}) {
        qorsim::BasicProgram p = Build(reading ? temperature : bytes, k);
        ASSERT_TRUE(p.sim);
        qorsim::OneWireSensor sensor(k.pin, Hz(k));
        sensor.SetPresenceMicroseconds(from, until);
        if (!reading) sensor.ReplyAfter(1, {0xA5});
        sensor.SetTemperature(0xCE, 0xFF);
        sensor.SetConversionMicroseconds(20000);
        p.sim->Attach(sensor);
        ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000000), qorsim::StopReason::kReached);
        EXPECT_EQ(sensor.Faults(), Lines{});
        if (reading) {
          EXPECT_EQ(sensor.Resets(), 3);
          EXPECT_EQ(p.sim->Read(At(p, "t")), 103);
          EXPECT_EQ(BitValue(p, "neg"), 1);
        } else {
          EXPECT_EQ(sensor.Resets(), 1);
          EXPECT_EQ(sensor.Received(), std::vector<uint8_t>{0xCC});
          EXPECT_EQ(p.sim->Read(At(p, "seen")), 1);
          EXPECT_EQ(p.sim->Read(At(p, "got")), 0xA5);
        }
      }
    }
  }
}

// No sensor on the line: the presence flag stays clear.
TEST_P(OneWireRun, ResetWithoutASensorSeesNoPresence) {
  const Lines source = {"DIM seen AS BYTE", "seen = .1", "OWRESET", "IF OW_IOBit = .0 THEN seen = .0", "done:",
                        "GOTO done"};
  qorsim::BasicProgram p = Build(source, GetParam());
  ASSERT_TRUE(p.sim);
  p.sim->Pins().SetInput(GetParam().pin, true);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
  EXPECT_EQ(p.sim->Read(At(p, "seen")), 0);
}

// A program built for 4 MHz running at 8 MHz: its reset pulse is too short
// for the sensor, which answers nothing. At 2 MHz its 0 bits hold the line
// low too long for a write slot.
TEST(OneWireTiming, SensorRejectsSlotsOutOfTheirWindows) {
  const Lines source = {"DIM seen AS BYTE", "OWRESET", "IF OW_IOBit = .1 THEN seen = .1", "OWOUT 0xCC", "done:",
                        "GOTO done"};
  qorsim::BasicProgram p = Build(source, {"16F877A", "4000000"});
  ASSERT_TRUE(p.sim);
  qorsim::OneWireSensor sensor("RB3", 8e6);
  p.sim->Attach(sensor);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
  EXPECT_EQ(sensor.Resets(), 0);
  EXPECT_EQ(p.sim->Read(At(p, "seen")), 0);
  EXPECT_TRUE(sensor.Received().empty());

  qorsim::BasicProgram slow = Build(source, {"16F877A", "4000000"});
  ASSERT_TRUE(slow.sim);
  qorsim::OneWireSensor slowSensor("RB3", 2e6);
  slow.sim->Attach(slowSensor);
  ASSERT_EQ(slow.sim->RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
  EXPECT_EQ(slowSensor.Resets(), 1);
  ASSERT_EQ(slowSensor.Faults().size(), 1u);
  EXPECT_TRUE(slowSensor.Faults()[0].starts_with("write slot low for 1")) << slowSensor.Faults()[0];
  EXPECT_TRUE(slowSensor.Received().empty());
}

// A bus without a pin: every statement is refused with text 99, and the
// build stops before the assembler.
TEST(OneWireSettings, EmptyPinRefusesEveryStatement) {
  const Lines source = {"DIM a AS BYTE", "DIM neg AS BIT", "OWRESET", "OWOUT a", "OWIN a", "DS1820IN a, neg"};
  const Clocked k{"16F877A", "4000000"};
  try {
    qorsim::BuildBasicProgram(source, k.device, Folder(k), [](veldrano::ProjectModel& m) {
      m.OWire.Enable = true;
      m.OWire.DQpin = "";
      veldrano::MemoryMessageBox messages;
      if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
    });
    ADD_FAILURE() << "built";
  } catch (const qorsim::SimError& e) {
    const std::string text = e.what();
    int refused = 0;
    for (std::size_t at = text.find("Options peripheral you correctly plan not"); at != std::string::npos;
         at = text.find("Options peripheral you correctly plan not", at + 1))
      ++refused;
    EXPECT_EQ(refused, 4) << text;
  }
}

// Every statement in one program: Build all assembles it without errors.
TEST_P(OneWireRun, EveryStatementBuilds) {
  const Lines source = {"DIM a AS BYTE", "DIM wd AS WORD", "DIM neg AS BIT", "OWRESET",       "OWOUT 0x1234, 1",
                        "OWOUT wd",      "OWIN a, wd",     "DS1820IN a, neg", "done:", "GOTO done"};
  qorsim::BasicProgram p = Build(source, GetParam());
  ASSERT_TRUE(p.sim);
  EXPECT_NE(std::find(p.asmLines.begin(), p.asmLines.end(), "LABEL_OWire_end_init"), p.asmLines.end());
}

struct Reading {
  const char* what;
  uint8_t low, high;
  int degrees, negative;
  bool parasite;
  double conversionMs;
  double doneFrom, doneBefore;  // ms: when the program has the value
};

// DS1820IN asks how the sensor is powered, waits for the conversion and
// reads whole degrees and the sign: +25 (0x32, 0x00) and -25 (0xCE, 0xFF,
// half of 0xCE is 103). A powered sensor is polled: the value comes within a
// poll pass and the scratchpad read (under 12 ms) of the conversion's end. A
// parasite-powered one gets the full 750 ms (more with the loop's own
// instructions) without a slot on the line.
TEST_P(OneWireRun, Ds1820InReadsTemperatureAndSign) {
  const Lines source = {"DIM t AS BYTE", "DIM neg AS BIT", "neg = .1", "DS1820IN t, neg", "done:", "GOTO done"};
  const Reading readings[] = {{"+25 polled", 0x32, 0x00, 25, 0, false, 20, 20, 32},
                              {"-25 polled", 0xCE, 0xFF, 103, 1, false, 20, 20, 32},
                              {"+25 parasite", 0x32, 0x00, 25, 0, true, 750, 780, 900}};
  for (const Reading& r : readings) {
    SCOPED_TRACE(r.what);
    qorsim::BasicProgram p = Build(source, GetParam());
    ASSERT_TRUE(p.sim);
    qorsim::OneWireSensor sensor(GetParam().pin, Hz(GetParam()));
    sensor.SetTemperature(r.low, r.high);
    sensor.SetConversionMicroseconds(r.conversionMs * 1000);
    sensor.SetParasitePower(r.parasite);
    p.sim->Attach(sensor);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000000), qorsim::StopReason::kReached);
    EXPECT_EQ(sensor.Faults(), Lines{});
    EXPECT_EQ(sensor.Resets(), 3);
    EXPECT_EQ(sensor.Conversions(), 1);
    EXPECT_EQ(sensor.Received(), (std::vector<uint8_t>{0xCC, 0xB4, 0xCC, 0x44, 0xCC, 0xBE}));
    const double ms = static_cast<double>(p.sim->Cycles()) / (Hz(GetParam()) / 4e3);
    EXPECT_GT(ms, r.doneFrom);
    EXPECT_LT(ms, r.doneBefore);
    EXPECT_EQ(p.sim->Read(At(p, "t")), r.degrees);
    EXPECT_EQ(BitValue(p, "neg"), r.negative);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, OneWireRun,
                         ::testing::Values(Clocked{"16F84A", "4000000"}, Clocked{"16F84A", "20000000"},
                                           Clocked{"16F628A", "4000000"}, Clocked{"16F628A", "20000000"},
                                           Clocked{"12F675", "4000000", "GPIO,2", "GP2"},
                                           Clocked{"12F675", "20000000", "GPIO,2", "GP2"},
                                           Clocked{"16F877A", "4000000"}, Clocked{"16F877A", "20000000"},
                                           Clocked{"18F452", "4000000"}, Clocked{"18F452", "20000000"}),
                         [](const ::testing::TestParamInfo<Clocked>& info) {
                           return std::string("P") + info.param.device + "_" + info.param.oscillator;
                         });

}  // namespace
