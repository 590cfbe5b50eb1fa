#pragma once
// A scripted USB host on the bus of a UsbModule. Each call puts one bus
// event, packet or control transfer on the bus; the firmware runs on the
// simulator in between. A packet that the device answers with NAK or not at
// all is sent again after every instruction until the firmware has handed
// the descriptor over or the budget of cycles runs out; that, a STALL, a
// wrong data toggle, too many bytes or a dropped OUT packet ends the call
// with an error in its Result (never silently). Every packet is logged
// with its token, address, endpoint, DATA0/DATA1, bytes and handshake.
//
//   UsbHost host(*sim, usb);
//   ASSERT_TRUE(host.BusReset().ok());
//   UsbHost::Result r = host.ControlRead(UsbSetup::GetDescriptor(1, 0, 18));
//   ASSERT_TRUE(r.ok()) << r.error << host.LogText();
//   EXPECT_EQ(r.data, deviceDescriptor);
//
// Data toggles: SETUP is DATA0 and sets endpoint 0 to DATA1 both ways (data
// stages start with DATA1, the status stage is DATA1); other endpoints
// start at DATA0 after a bus reset, SET_CONFIGURATION, SET_INTERFACE or
// CLEAR_FEATURE(ENDPOINT_HALT) and alternate with every completed packet.
// A successful SET_ADDRESS moves the host to the new address; a device
// descriptor read tells it the endpoint-0 packet size (8 until then).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "usb_module.h"

namespace qorsim {

class Simulator;

// The eight bytes of a SETUP packet.
struct UsbSetup {
  uint8_t requestType = 0;
  uint8_t request = 0;
  uint16_t value = 0;
  uint16_t index = 0;
  uint16_t length = 0;

  std::vector<uint8_t> Bytes() const;
  static UsbSetup GetDescriptor(uint8_t type, uint8_t index, uint16_t length);
  static UsbSetup SetAddress(uint8_t address);
  static UsbSetup SetConfiguration(uint8_t configuration);
};

class UsbHost {
 public:
  // One transaction as it ended (after its retries).
  struct Packet {
    uint64_t cycle = 0;  // when it ended
    UsbToken token = UsbToken::kSetup;
    int address = 0;
    int endpoint = 0;
    int toggle = -1;            // DATA0/DATA1 of the data packet; -1 when none went over
    std::vector<uint8_t> data;  // the host's bytes (SETUP, OUT) or the device's (IN)
    UsbHandshake handshake = UsbHandshake::kNone;
    bool completed = false;  // the data packet went over
    bool dropped = false;    // OUT acknowledged but discarded by toggle synchronisation
    bool overrun = false;    // OUT longer than the buffer
    int retries = 0;         // earlier tries answered with NAK or not at all
    std::string note;        // the module's reason when it did not simply take the packet
    // "IN a0 ep1 DATA1 [01 02] ACK".
    std::string Text() const;
  };

  struct Result {
    std::vector<uint8_t> data;    // bytes the device sent (IN packets, control data stage)
    std::vector<Packet> packets;  // the packets of this call
    bool stalled = false;         // a packet was answered with STALL
    std::string error;            // empty when the bus went as it should
    bool ok() const { return error.empty(); }
  };

  UsbHost(Simulator& sim, UsbModule& usb);

  // Cycles a packet may wait for the firmware (default 200000).
  void SetBudget(uint64_t cycles) { budget_ = cycles; }
  // Cycles the host leaves the firmware after a bus reset or a resume
  // (default 120000, 10 ms at 48 MHz).
  void SetRecoveryCycles(uint64_t cycles) { recovery_ = cycles; }
  // An SOF every `cycles` while the host runs the firmware (0, the default: none).
  void SetFrameCycles(uint64_t cycles);
  // Packet sizes: 8 on endpoint 0 (also after each bus reset), 64 elsewhere.
  void SetMaxPacket(int endpoint, int size);

  // Waits (the budget) for the device to connect, resets the bus, then
  // leaves the firmware the recovery time.
  Result BusReset();
  // The bus goes idle (IDLEIF) and stays so for the recovery time.
  void Suspend();
  // Resume signalling (ACTVIF), then the recovery time.
  void Resume();
  // The firmware runs `cycles` cycles.
  void Run(uint64_t cycles);

  // Single packets: SETUP (DATA0), IN and OUT with the endpoint's toggle.
  Result Setup(const std::vector<uint8_t>& request, int endpoint = 0);
  Result In(int endpoint);
  Result Out(int endpoint, const std::vector<uint8_t>& data);

  // Control transfers on endpoint 0: SETUP, data stage, status stage.
  // ControlRead reads up to wLength bytes (it stops at a short packet).
  Result ControlRead(const UsbSetup& setup);
  Result ControlWrite(const UsbSetup& setup, const std::vector<uint8_t>& data = {});

  int Address() const { return address_; }
  const std::vector<Packet>& Log() const { return log_; }
  // The log, one packet a line with the cycle it ended.
  std::string LogText() const;

 private:
  Packet Exchange(UsbToken token, int endpoint, int toggle, const std::vector<uint8_t>& data);
  bool SetupInto(Result& r, const std::vector<uint8_t>& request, int endpoint);
  bool InInto(Result& r, int endpoint);
  bool OutInto(Result& r, int endpoint, const std::vector<uint8_t>& data, bool statusStage);
  bool Ended(Result& r, const Packet& p);
  static bool ValidEndpoint(Result& r, int endpoint);
  void Applied(const UsbSetup& setup);
  void ResetToggles(int firstEndpoint);
  void StepFirmware();

  Simulator& sim_;
  UsbModule& usb_;
  uint64_t budget_ = 200000;
  uint64_t recovery_ = 120000;
  uint64_t frameCycles_ = 0;
  uint64_t nextFrame_ = 0;
  uint16_t frame_ = 0;
  bool suspended_ = false;
  int address_ = 0;
  int ep0Size_ = 8;
  std::array<int, 16> maxPacket_{};
  std::array<int, 16> inToggle_{};
  std::array<int, 16> outToggle_{};
  std::vector<Packet> log_;
};

}  // namespace qorsim
