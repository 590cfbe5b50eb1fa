#pragma once
// A BASIC program for the run tests: built at 4 MHz with the settings that
// `configure` makes, saved first (the compile reads them back from the
// settings file), assembled, loaded, and with the listing's line labels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "basic_program.h"
#include "common/profile_file.h"
#include "halvoren_runner.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace veldrano::compiler::testing {

// A character LCD of two lines of 20 (lines 3 and 4 of a 20-column display),
// no cursor, no blink: RS, R/W (none without the busy flag), E and the bus of
// eight or four lines as the settings name them, and the Reset Time in us.
inline void WireLcd(ProjectModel& m, bool eightLines, const std::string& rs, const std::string& rw,
                    const std::string& e, const std::string& bus, const std::string& reset = "10000") {
  m.LcdSettings.Cek5 = {0, static_cast<int16_t>(eightLines ? 1 : 0), 0, 0, 1};
  m.LcdSettings.BusyTest = static_cast<int16_t>(rw.empty() ? 0 : -1);
  m.LcdSettings.Opt2 = {0, 0};
  m.PinAssignment[0] = rs;
  m.PinAssignment[1] = rw;
  m.PinAssignment[2] = e;
  m.PinAssignment[3] = bus;
  m.LcdLineAddress = {"0", "64", "20", "84", reset};
}

// RC5 on an oscillator of `hz`, at `bitRate` bits a second on a carrier of
// `carrier` hertz, receiving on RB0 and sending on RB1, as the settings hold them.
inline void WireRc5(ProjectModel& m, const std::string& hz, const std::string& bitRate, const std::string& carrier) {
  m.OscillatorHz = hz;
  m.Rc5.Enabled = true;
  m.Rc5.Rx_port = "PORTB,0";
  m.Rc5.Tx_port = "PORTB,1";
  m.Rc5.Freq = bitRate;
  m.Rc5.Carrier = carrier;
}

// The LCD on an eight-bit bus on port D, RS on RB0, E on RB2, without the
// busy flag.
inline void WireEightBitLcd(ProjectModel& m) { WireLcd(m, true, "PORTB,0", "", "PORTB,2", "PORTD0/7"); }

// The USART at 9600 baud, receiving on `rx` and sending on `tx` (as the
// settings name them: "PORTC,7"), both on the port of row `portIndex` of the
// pin directions: the transmit pin an output, the receive pin an input.
inline void WireUsart(ProjectModel& m, const std::string& rx, const std::string& tx, std::size_t portIndex) {
  m.Rs232Settings = {true, rx, tx, "9600"};
  m.PinDirection[portIndex][static_cast<std::size_t>(tx.back() - '0')] = 0;
  m.PinDirection[portIndex][static_cast<std::size_t>(rx.back() - '0')] = 1;
}

// The keypad: output lines on bits 0..3 and input lines (inputs) on bits 4..7
// of `port` (the settings' name; `portIndex` its row in the pin directions).
// Key (r, c) returns entry r + 4c of `codes`, no key "N".
inline void WireKeypad(ProjectModel& m, const std::string& port, std::size_t portIndex, const std::string& codes) {
  for (int k = 0; k < 8; ++k) {
    m.KeypadSettings.Cek6[static_cast<std::size_t>(k)] = 1;
    m.PinAssignment[static_cast<std::size_t>(4 + k)] = port + "," + std::to_string(k);
  }
  for (std::size_t k = 0; k < 16; ++k) m.KeypadSettings.CommRet[k] = codes.substr(k, 1);
  m.KeypadSettings.CommRet[16] = "N";
  m.KeypadSettings.KeybEnable = 1;
  for (std::size_t bit = 4; bit < 8; ++bit) m.PinDirection[portIndex][bit] = 1;
}

// The I2C master on RC3 (clock) and RC4 (data), device address 10.
inline void WireI2cMaster(ProjectModel& m) {
  m.SSp.IC2Enable = 1;
  m.SSp.SSPmode = 8;
  m.SSp.IC2BitRate = 0;
  m.SSp.IC28Bit = 2;
  m.SSp.IC2devADDR = 10;
  m.SSp.IC2scl = "PORTC,3";
  m.SSp.IC2sda = "PORTC,4";
}

// Folder `area`/`name`_`device` of the build tree. A failed build is a test
// failure; the program then has no simulator.
inline qorsim::BasicProgram BuildRunProgram(const std::string& area, const std::vector<std::string>& source,
                                            const std::string& device, const std::string& name,
                                            const std::function<void(ProjectModel&)>& configure = {}) {
  try {
    const std::filesystem::path folder = veldrano::compiler::testing::TestFolder(area) / (name + "_" + device);
    std::filesystem::remove_all(folder);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(source, device, folder, [&](ProjectModel& m) {
      m.OscillatorHz = "4000000";
      if (configure) configure(m);
      MemoryMessageBox messages;
      if (!SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
    });
    qorsim::LoadListingLineLabels(*p.sim, folder / "prog.LST");
    return p;
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << device << ": " << e.what();
    return {};
  }
}

// BuildRunProgram, then run from power-on to `label`. A program that does
// not get there within `cycles` is a test failure and has no simulator.
inline qorsim::BasicProgram RunProgramTo(const std::string& area, const std::vector<std::string>& source,
                                         const std::string& device, const std::string& name, const std::string& label,
                                         uint64_t cycles = 100000,
                                         const std::function<void(ProjectModel&)>& configure = {}) {
  qorsim::BasicProgram p = BuildRunProgram(area, source, device, name, configure);
  if (p.sim && p.sim->RunUntilLabel(label, cycles) != qorsim::StopReason::kReached) {
    ADD_FAILURE() << device << ": " << name << " does not reach " << label;
    p.sim.reset();
  }
  return p;
}

// The program's file assembled as Build all assembles it: exit code 0 and
// no error in the error file.
inline void ExpectBuildAllAssembles(const std::filesystem::path& asmFile, const std::string& device) {
  const qorsim::Assembly run = qorsim::RunHalvoren(asmFile, ui::AssemblerArguments(device, ""));
  const std::string errors = common::ReadFileBytes(run.errorFile).value_or("");
  EXPECT_EQ(run.exitCode, 0) << run.output << errors;
  EXPECT_EQ(errors.find("Error["), std::string::npos) << errors;
}

}  // namespace veldrano::compiler::testing
