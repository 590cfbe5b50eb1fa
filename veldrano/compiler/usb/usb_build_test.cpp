// A USB-enabled program through the whole build: compiled, the post-passes
// run, assembled case-sensitively with Build all's options.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "basic_program.h"
#include "sim_error.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using Lines = std::vector<std::string>;

// One folder per test and build: ctest runs the tests side by side.
std::filesystem::path Folder(const std::string& device) {
  static int serial = 0;
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::filesystem::path folder = std::filesystem::path(VELDRANO_BINARY_DIR) / "usb_build" /
                                       (test + "_" + device + "_" + std::to_string(++serial));
  std::filesystem::remove_all(folder);
  return folder;
}

// Configures a project with USB on, the interrupt as given.
std::function<void(veldrano::ProjectModel&)> UsbOn(int16_t interrupt, const std::string& oscillator) {
  return [=](veldrano::ProjectModel& m) {
    veldrano::ResetUsbSettings(m);
    m.UsbSettings.Enabled = true;
    m.UsbSettings.Interrupt = interrupt;
    m.OscillatorHz = oscillator;
    veldrano::MemoryMessageBox messages;
    if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
  };
}

TEST(UsbBuildTest, UsbProgramAssemblesOnBothUsbDevices) {
  for (const char* device : {"18F4550", "18F2550"}) {
    for (int16_t interrupt : {-1, 0}) {
      const auto configure = UsbOn(interrupt, "20000000");
      try {
        qorsim::BasicProgram p = qorsim::BuildBasicProgram(
            {"DIM a AS BYTE", "ASM CALL LABEL_HIDinit", "a = .1", "END"}, device, Folder(device), configure);
        EXPECT_NE(std::find(p.asmLines.begin(), p.asmLines.end(), "LABEL_USB_Service"), p.asmLines.end());
      } catch (const qorsim::SimError& e) {
        ADD_FAILURE() << device << " interrupt " << interrupt << ": " << e.what();
      }
    }
  }
}

// The firmware exists for the 18-series only: a 14-bit device with USB
// switched on gets neither routines nor tables.
TEST(UsbBuildTest, FourteenBitDeviceGetsNoFirmware) {
  auto configure = [](veldrano::ProjectModel& m) {
    veldrano::ResetUsbSettings(m);
    m.UsbSettings.Enabled = true;
    veldrano::MemoryMessageBox messages;
    if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
  };
  const std::filesystem::path folder = Folder("16F877A");
  try {
    qorsim::BasicProgram p = qorsim::BuildBasicProgram({"DIM a AS BYTE", "a = .1", "END"}, "16F877A", folder, configure);
    for (const std::string& line : p.asmLines) {
      EXPECT_EQ(line.find("REGUSB"), std::string::npos) << line;
      EXPECT_EQ(line.find("LABEL_USB"), std::string::npos) << line;
      EXPECT_NE(line, "Descriptor");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "prog.inc"));
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << e.what();
  }
}


// Every HID statement and every item kind, with and without the USB
// interrupt.
TEST(UsbBuildTest, ProgramWithEveryHidStatementAssembles) {
  const Lines program = {"DIM bb AS BYTE", "DIM x AS WORD", "DIM l AS LONG", "DIM buf(3) AS BYTE",
                         "DIM ww(3) AS WORD", "DIM i AS BYTE", "DIM idx(3) AS BYTE", "HID INIT", "HID DETACH",
                         "HID ATTACH", "HID RECEIVE bb, x, l, buf(), ww(1), buf(i), ww(idx(i))",
                         "HID SEND \"AB\", .255, 0xFF, b'101', 'C', x, l, buf(), ww(i), buf(idx(i))",
                         "hid send bb", "HID SEND \"it's\"", "IF HID_Receive_R = .1 THEN bb = .1", "IF HID_Send_R = .1 THEN bb = .2", "END"};
  for (int16_t interrupt : {-1, 0}) {
    const auto configure = UsbOn(interrupt, "48000000");
    try {
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(program, "18F4550", Folder("18F4550"), configure);
      EXPECT_EQ(std::count(p.asmLines.begin(), p.asmLines.end(), "        call    LABEL_USB_Send"), 3);
    } catch (const qorsim::SimError& e) {
      ADD_FAILURE() << "interrupt " << interrupt << ": " << e.what();
    }
  }
}

}  // namespace
