#pragma once
// A BASIC program with the USB HID firmware, built through the compiler and
// Halvoren and run on the simulator's USB module against the scripted host.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basic_program.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "usb_host.h"
#include "usb_module.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"

namespace veldrano::compiler::testing {

using Bytes = std::vector<uint8_t>;
using qorsim::UsbHost;
using qorsim::UsbSetup;

// Buffer-descriptor registers of endpoints 0 and 1.
constexpr uint32_t kBd0OutStatus = 0x400, kBd0OutCount = 0x401, kBd0OutLow = 0x402, kBd0OutHigh = 0x403;
constexpr uint32_t kBd0InStatus = 0x404, kBd0InLow = 0x406, kBd0InHigh = 0x407;
constexpr uint32_t kBd1OutStatus = 0x408, kBd1OutCount = 0x409, kBd1OutLow = 0x40A, kBd1OutHigh = 0x40B;
constexpr uint32_t kBd1InStatus = 0x40C, kBd1InCount = 0x40D, kBd1InLow = 0x40E, kBd1InHigh = 0x40F;
constexpr uint64_t kHostPause = 20000;
constexpr uint8_t kPktdis = 0x10, kUsben = 0x08, kEpstall = 0x01;

class UsbRunFixture {
 protected:
  // Builds `program` for `device` at full or low speed with the USB
  // interrupt on or off and puts the module and the host on its simulator.
  void Load(const std::string& device, bool fullSpeed, bool interrupt, const std::vector<std::string>& program) {
    // One folder per test and load: ctest runs the tests side by side.
    static int serial = 0;
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    const std::filesystem::path folder = std::filesystem::path(VELDRANO_BINARY_DIR) / "usb_run" /
                                         (test + "_" + std::to_string(++serial));
    std::filesystem::remove_all(folder);
    auto configure = [&](veldrano::ProjectModel& m) {
      veldrano::ResetUsbSettings(m);
      m.UsbSettings.Enabled = true;
      m.UsbSettings.Speed = fullSpeed;
      m.UsbSettings.Interrupt = interrupt;
      m.OscillatorHz = "48000000";
      settings_ = m.UsbSettings;
      veldrano::MemoryMessageBox messages;
      if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
    };
    try {
      program_ = qorsim::BuildBasicProgram(program, device, folder, configure);
    } catch (const qorsim::SimError& e) {
      FAIL() << device << ": " << e.what();
    }
    qorsim::LoadListingLineLabels(sim(), folder / "prog.LST");
    variables_ = qorsim::CblockAddresses(program_.asmLines);
    sim().Attach(usb_);
    host_ = std::make_unique<UsbHost>(sim(), usb_);
  }

  qorsim::Simulator& sim() { return *program_.sim; }
  uint8_t At(uint32_t address) { return sim().Read(address); }
  uint8_t Variable(const std::string& name, uint32_t offset = 0) { return At(variables_.at(name) + offset); }
  uint32_t Address(uint32_t lowRegister, uint32_t highRegister) {
    return static_cast<uint32_t>(At(highRegister) << 8 | At(lowRegister));
  }
  // Runs the firmware to `label`; false when it is not reached.
  bool RunTo(const std::string& label) {
    return sim().RunUntilLabel(label, 200000) == qorsim::StopReason::kReached;
  }
  // Control transfers with the pause of a host between them, in which the
  // firmware finishes the transfer's interrupts.
  UsbHost::Result Read(const UsbSetup& setup) {
    UsbHost::Result r = host_->ControlRead(setup);
    host_->Run(kHostPause);
    return r;
  }
  UsbHost::Result Write(const UsbSetup& setup, const Bytes& data = {}) {
    UsbHost::Result r = host_->ControlWrite(setup, data);
    host_->Run(kHostPause);
    return r;
  }
  // Reset and address 5, as a host begins.
  void ResetAndAddress() {
    ASSERT_TRUE(host_->BusReset().ok()) << host_->LogText();
    const UsbHost::Result r = Write(UsbSetup::SetAddress(5));
    ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  }
  // Reset, address and configuration 1: endpoint 1 is armed.
  void Configure() {
    ASSERT_NO_FATAL_FAILURE(ResetAndAddress());
    const UsbHost::Result r = Write(UsbSetup::SetConfiguration(1));
    ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  }

  qorsim::BasicProgram program_;
  qorsim::NameAddresses variables_;
  veldrano::UsbSettings settings_;
  qorsim::UsbModule usb_;
  std::unique_ptr<UsbHost> host_;
};

}  // namespace veldrano::compiler::testing
