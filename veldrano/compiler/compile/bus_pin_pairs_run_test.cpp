// Two pages on one pin: the software line's send pin shared with the 1-Wire
// bus, a line of the software I2C master, or its own receive pin (one wire
// both ways, on a pull-up). Each pair is built with the two users' lines in
// both orders and run: each user does what it does alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "one_wire_sensor.h"
#include "pin_waveform.h"
#include "serial_line.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/peripherals/mssp_run_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::Dump;

constexpr double kBitCycles = 1e6 / 9600;  // at 4 MHz
constexpr int kShared = 1;                 // the pin both users take
constexpr int kOtherClock = 4;             // the I2C lines not on it
constexpr int kOtherData = 5;

enum class User { UsartSend, UsartReceive, OneWire, I2cClock, I2cData };

const char* NameOf(User u) {
  switch (u) {
    case User::UsartSend: return "USART SEND";
    case User::UsartReceive: return "USART RECEIVE";
    case User::OneWire: return "1-Wire";
    case User::I2cClock: return "I2C clock";
    case User::I2cData: return "I2C data";
  }
  return "";
}

Lines LinesOf(User u) {
  switch (u) {
    // A variable, then a text and a number: 'Z' is 0x5A.
    case User::UsartSend: return {"USART SEND x", "USART SEND x", "\tusart send \"Z\" & 0x5A ' again"};
    case User::UsartReceive: return {"USART RECEIVE r"};
    case User::OneWire: return {"OWRESET", "IF OW_IOBit = .1 THEN INC seen", "OWOUT 0xCC", "OWOUT x"};
    case User::I2cClock:
    case User::I2cData:
      return {"PUT 0x0123, x", "IF I2C_Error = .1 THEN INC failed", "FOR i = .1 TO .1000", "NEXT",
              "GET 0x0123, r", "IF I2C_Error = .1 THEN INC failed"};
  }
  return {};
}

void Wire(User u, const Chip& chip, ProjectModel& m) {
  switch (u) {
    // The line's other pin is pin 2 unless the other user takes it.
    case User::UsartSend:
      compiler::testing::WireUsart(m, m.Rs232Settings.Cek232 ? m.Rs232Settings.Cob1 : Setting(chip, 2),
                                   Setting(chip, kShared), static_cast<std::size_t>(chip.portIndex));
      return;
    case User::UsartReceive:
      compiler::testing::WireUsart(m, Setting(chip, kShared),
                                   m.Rs232Settings.Cek232 ? m.Rs232Settings.Cob2 : Setting(chip, 2),
                                   static_cast<std::size_t>(chip.portIndex));
      return;
    case User::OneWire:
      m.OWire.Enable = true;
      m.OWire.DQpin = Setting(chip, kShared);
      return;
    case User::I2cClock:
      compiler::testing::WireI2c(m, 1, Setting(chip, kShared), Setting(chip, kOtherData));
      return;
    case User::I2cData:
      compiler::testing::WireI2c(m, 1, Setting(chip, kOtherClock), Setting(chip, kShared));
      return;
  }
}

// What the run attaches: the I2C bus and its EEPROM from power-on; the
// 1-Wire sensor while the 1-Wire lines run, as it stops at the first slot it
// does not take, which the other user's traffic is to it.
struct Rig {
  std::unique_ptr<qorsim::PinWaveform> line;  // a frame into the receive
  std::unique_ptr<qorsim::I2cBus> bus;
  std::unique_ptr<qorsim::I2cEeprom> rom;
  std::unique_ptr<qorsim::OneWireSensor> sensor;
};

void AttachAtPowerOn(User u, const Chip& chip, Cell& c, Rig& rig) {
  if (u != User::I2cClock && u != User::I2cData) return;
  const bool clock = u == User::I2cClock;
  rig.bus = std::make_unique<qorsim::I2cBus>(Pin(chip, clock ? kShared : kOtherClock),
                                             Pin(chip, clock ? kOtherData : kShared));
  rig.rom = std::make_unique<qorsim::I2cEeprom>(qorsim::I2cEepromShape{2048, 16, 1, 3, 0}, 5000);
  rig.bus->AddDevice(*rig.rom);
  c.sim().Attach(*rig.bus);
}

void AttachBefore(User u, const Chip& chip, Cell& c, Rig& rig) {
  if (u != User::OneWire) return;
  rig.sensor = std::make_unique<qorsim::OneWireSensor>(Pin(chip, kShared), 4e6);
  c.sim().Attach(*rig.sensor);
}

// Runs a user's lines to `label`: a frame of 0xC3 comes to the receive
// from its call, and the line is left to its pull-up after it.
bool RunLines(User u, const Chip& chip, Cell& c, Rig& rig, const std::string& label) {
  if (u != User::UsartReceive) return c.RunTo(label, 2000000);
  const uint32_t routine = c.sim().LabelAddress("LABEL_USART_Receive");
  if (c.sim().RunUntilAddress(routine, 2000000) != qorsim::StopReason::kReached) {
    ADD_FAILURE() << "no call of the receive routine";
    return false;
  }
  rig.line = std::make_unique<qorsim::PinWaveform>(Pin(chip, kShared),
                                                   qorsim::SerialFrameLevels({0xC3}, c.sim().Cycles() - 2, kBitCycles));
  c.sim().Attach(*rig.line);
  const bool reached = c.RunTo(label, 2000000);
  c.sim().Detach(*rig.line);
  return reached;
}

// What the user did, its lines run from cycle `from`.
void Check(User u, const Chip& chip, Cell& c, Rig& rig, uint64_t from) {
  SCOPED_TRACE(NameOf(u));
  switch (u) {
    case User::UsartSend: {
      // A receiver that finds the line idle when the lines begin: the other
      // user's traffic before them is not its frames.
      qorsim::PinLevels levels = {{from, true}};
      for (const auto& [at, level] : c.sim().Pins().History(Pin(chip, kShared)))
        if (at > from) levels.emplace_back(at, level);
      std::vector<int> sent;
      for (const qorsim::SerialFrame& f : qorsim::DecodeSerialFrames(levels, kBitCycles))
        if (f.startBit && f.stopBit) sent.push_back(f.byte);
      EXPECT_EQ(sent, (std::vector<int>{0x5A, 0x5A, 0x5A, 0x5A}));
      return;
    }
    case User::UsartReceive:
      EXPECT_EQ(c.Var("r"), 0xC3u);
      return;
    case User::OneWire:
      c.sim().Detach(*rig.sensor);
      EXPECT_EQ(rig.sensor->Faults(), Lines{});
      EXPECT_EQ(rig.sensor->Resets(), 1);
      EXPECT_EQ(rig.sensor->Received(), (std::vector<uint8_t>{0xCC, 0x5A}));
      EXPECT_EQ(c.Var("seen"), 1u);
      return;
    case User::I2cClock:
    case User::I2cData:
      EXPECT_EQ(rig.rom->At(0x0123), 0x5A);
      EXPECT_EQ(c.Var("r"), 0x5Au);
      EXPECT_EQ(c.Var("failed"), 0u);
      return;
  }
}

struct Pair {
  User first, second;
  std::vector<std::string> chips;  // the chips with both pages' routines
};

TEST(BusPinPairs, EachUserOfASharedPinDoesWhatItDoesAlone) {
  // The software line runs where the chip has no USART module, the
  // software I2C master where it has no master module.
  const Pair pairs[] = {
      {User::UsartSend, User::OneWire, {"16F84A", "12F675"}},
      {User::UsartSend, User::I2cData, {"16F84A", "12F675"}},
      {User::UsartSend, User::I2cClock, {"16F84A", "12F675"}},
      {User::UsartSend, User::UsartReceive, {"16F84A", "12F675"}},
  };
  for (const Pair& pair : pairs) {
    for (const bool swapped : {false, true}) {
      const User a = swapped ? pair.second : pair.first;
      const User b = swapped ? pair.first : pair.second;
      for (const Chip& chip : kChips) {
        if (std::find(pair.chips.begin(), pair.chips.end(), chip.name) == pair.chips.end()) continue;
        const std::string name = std::string(chip.name) + " " + NameOf(a) + " then " + NameOf(b);
        SCOPED_TRACE(name);
        Lines program = {"DIM x AS BYTE", "DIM r AS BYTE", "DIM seen AS BYTE", "DIM failed AS BYTE",
                         "DIM i AS WORD", "x = 0x5A"};
        for (const std::string& line : LinesOf(a)) program.push_back(line);
        program.push_back("a:");
        for (const std::string& line : LinesOf(b)) program.push_back(line);
        program.insert(program.end(), {"done:", "GOTO done"});
        CellBuild build = BuildCell(program, chip.name, compiler::testing::CellFolder("bus_pin_pairs", name),
                                    [&](ProjectModel& m) {
                                      Wire(a, chip, m);
                                      Wire(b, chip, m);
                                    });
        ASSERT_EQ(build.errors, 0) << Dump(build);
        ASSERT_EQ(build.assemblerErrors, "");
        Cell cell{chip, build};
        LoadFactoryCalibration(cell.sim());
        Rig rig;
        AttachAtPowerOn(a, chip, cell, rig);
        AttachAtPowerOn(b, chip, cell, rig);
        // The line's pull-up: the pin reads high while released.
        cell.sim().Pins().SetInput(Pin(chip, kShared), true);
        AttachBefore(a, chip, cell, rig);
        if (!RunLines(a, chip, cell, rig, "a")) continue;
        Check(a, chip, cell, rig, 0);
        const uint64_t from = cell.sim().Cycles();
        AttachBefore(b, chip, cell, rig);
        if (!RunLines(b, chip, cell, rig, "done")) continue;
        Check(b, chip, cell, rig, from);
      }
    }
  }
}

}  // namespace
