// The USB HID firmware compiled from a BASIC program, assembled and run on
// the simulator's USB module against the scripted host.
#include <gtest/gtest.h>

#include "veldrano/compiler/usb/usb_descriptor_tables.h"
#include "veldrano/compiler/usb/usb_run_fixture.h"

namespace {

using namespace veldrano::compiler::testing;

// The bytes of a table row's data text: "0x12, 0x01", "'D', 0x00".
Bytes RowBytes(const std::string& data) {
  Bytes out;
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t end = data.find(", ", at);
    if (end == std::string::npos) end = data.size();
    const std::string item = data.substr(at, end - at);
    out.push_back(item.front() == '\'' ? static_cast<uint8_t>(item[1])
                                       : static_cast<uint8_t>(std::stoi(item.substr(2), nullptr, 16)));
    at = end + 2;
  }
  return out;
}

// The bytes of the tables from `first` up to (not including) `next`.
Bytes TableBytes(const veldrano::UsbSettings& usb, const std::string& first, const std::string& next) {
  Bytes out;
  bool inside = false;
  for (const veldrano::compiler::UsbTable& table : veldrano::compiler::UsbDescriptorTables(usb)) {
    if (table.label == first) inside = true;
    if (table.label == next) inside = false;
    if (!inside) continue;
    for (const auto& row : table.rows) {
      const Bytes bytes = RowBytes(row.data);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  }
  return out;
}

struct Board {
  const char* device;
  int16_t speed;
};
void PrintTo(const Board& b, std::ostream* out) { *out << b.device << (b.speed == -1 ? " full" : " low"); }

// A program that starts the firmware and waits, with the USB interrupt on.
class UsbRunTest : public UsbRunFixture, public ::testing::TestWithParam<Board> {
 protected:
  void SetUp() override { Load(-1); }
  void Load(int16_t interrupt) {
    UsbRunFixture::Load(GetParam().device, GetParam().speed, interrupt,
                        {"ASM CALL LABEL_HIDinit", "done:", "GOTO done"});
  }
};

TEST_P(UsbRunTest, InitialisationConnectsWithTheSpeedOfTheSettings) {
  ASSERT_TRUE(host_->BusReset().ok()) << host_->LogText();
  EXPECT_TRUE(usb_.Connected());
  EXPECT_EQ(usb_.FullSpeed(), GetParam().speed == -1);
  EXPECT_EQ(sim().ReadRegister("UCFG"), GetParam().speed == -1 ? 0x14 : 0x10);
  EXPECT_TRUE(sim().ReadRegister("UCON") & kUsben);
  EXPECT_EQ(Variable("REGUSB_Req"), 0xFF);
  EXPECT_EQ(Variable("REGUSB_Status"), 0x01);
  EXPECT_EQ(Variable("REGUSB_Protocol"), 0x01);
}

TEST_P(UsbRunTest, BusResetArmsEndpointZeroForASetup) {
  sim().WriteRegister("UADDR", 0x07);
  ASSERT_TRUE(host_->BusReset().ok()) << host_->LogText();
  EXPECT_EQ(At(kBd0OutStatus), 0x88) << "owned by the module, DATA0";
  EXPECT_EQ(At(kBd0OutCount), 8);
  EXPECT_EQ(Address(kBd0OutLow, kBd0OutHigh), 0x500);
  EXPECT_EQ(At(kBd0InStatus), 0x08) << "kept by the firmware";
  EXPECT_EQ(Address(kBd0InLow, kBd0InHigh), 0x508);
  EXPECT_EQ(sim().ReadRegister("UEP0"), 0x16);
  EXPECT_EQ(sim().ReadRegister("UADDR"), 0);
  EXPECT_EQ(sim().ReadRegister("UIR") & 0x01, 0) << "URSTIF handled";
  EXPECT_EQ(Variable("REGUSB_USWSTAT"), 1);
  EXPECT_EQ(Variable("REGUSB_Config"), 0);
}

// The setup-token handler up to the request routine it calls: the packet
// copied, endpoint 0 re-armed, packets processed again.
TEST_P(UsbRunTest, SetupPacketReachesTheRequestRoutineOfItsType) {
  struct Case {
    uint8_t requestType;
    const char* routine;
    uint8_t outStatus;
  };
  const Case cases[] = {{0x80, "LABEL_USB_StandardReq", 0x88},
                        {0xA1, "LABEL_USB_ClassReq", 0x88},
                        {0x21, "LABEL_USB_ClassReq", 0xC8},
                        {0x40, "VendorRequests", 0x88}};
  for (const Case& k : cases) {
    ASSERT_TRUE(host_->BusReset().ok()) << host_->LogText();
    const Bytes setup = {k.requestType, 0x09, 0x00, 0x02, 0x00, 0x00, 0x02, 0x00};
    ASSERT_TRUE(host_->Setup(setup).ok()) << host_->LogText();
    ASSERT_TRUE(RunTo(k.routine)) << k.routine;
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Variable("REGUSB_Buffer_data", i), setup[i]) << k.routine << i;
    EXPECT_EQ(At(kBd0OutStatus), k.outStatus) << k.routine;
    EXPECT_EQ(At(kBd0OutCount), 8);
    EXPECT_EQ(At(kBd0InStatus), 0x08) << k.routine;
    EXPECT_EQ(sim().ReadRegister("UCON") & kPktdis, 0) << k.routine;
    EXPECT_EQ(Variable("REGUSB_Req"), 0xFF);
  }
}

TEST_P(UsbRunTest, ReservedRequestTypeStallsEndpointZero) {
  ASSERT_TRUE(host_->BusReset().ok()) << host_->LogText();
  ASSERT_TRUE(host_->Setup({0x60, 0x01, 0, 0, 0, 0, 0, 0}).ok()) << host_->LogText();
  ASSERT_TRUE(RunTo("LABEL_USB_PROC_4"));
  EXPECT_EQ(sim().ReadRegister("UEP0") & kEpstall, kEpstall);
  const UsbHost::Result r = host_->In(0);
  EXPECT_TRUE(r.stalled) << host_->LogText();
}

// An idle bus suspends the module; activity wakes it, and it is served again.
TEST_P(UsbRunTest, IdleBusSuspendsAndActivityResumes) {
  ASSERT_NO_FATAL_FAILURE(ResetAndAddress());
  host_->Suspend();
  EXPECT_TRUE(sim().Bit("UCON", 1)) << "SUSPND";
  EXPECT_FALSE(sim().Bit("UIR", 4)) << "IDLEIF handled";
  host_->Resume();
  EXPECT_FALSE(sim().Bit("UCON", 1));
  EXPECT_FALSE(sim().Bit("UIR", 2)) << "ACTVIF handled";
  const UsbHost::Result r = Read(UsbSetup::GetDescriptor(1, 0, 18));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(r.data.size(), 18u);
}

// A host enumerating the device: descriptors in 8-byte packets with
// alternating toggles, the address applied after its status stage, the
// configuration arming endpoint 1.
TEST_P(UsbRunTest, HostEnumeratesTheDevice) {

  ASSERT_TRUE(host_->BusReset().ok()) << host_->LogText();
  UsbHost::Result r = Read(UsbSetup::GetDescriptor(1, 0, 64));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(r.data, TableBytes(settings_, "LABEL_Descriptor_Start", "LABEL_HID_Config"));
  std::vector<std::pair<std::size_t, int>> packets;
  for (const UsbHost::Packet& p : r.packets)
    if (p.token == qorsim::UsbToken::kIn) packets.emplace_back(p.data.size(), p.toggle);
  EXPECT_EQ(packets, (std::vector<std::pair<std::size_t, int>>{{8, 1}, {8, 0}, {2, 1}}));
  EXPECT_EQ(Variable("REGUSB_Req"), 0xFF);

  // SET_ADDRESS: UADDR keeps 0 until the status stage has gone out.
  ASSERT_TRUE(host_->Setup(UsbSetup::SetAddress(5).Bytes()).ok()) << host_->LogText();
  host_->Run(kHostPause);
  EXPECT_EQ(sim().ReadRegister("UADDR"), 0);
  EXPECT_EQ(Variable("REGUSB_Req"), 0x05);
  r = host_->In(0);
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_TRUE(r.data.empty());
  host_->Run(kHostPause);
  EXPECT_EQ(sim().ReadRegister("UADDR"), 5);
  EXPECT_EQ(Variable("REGUSB_USWSTAT"), 2);
  ASSERT_NO_FATAL_FAILURE(ResetAndAddress());

  const Bytes configuration = TableBytes(settings_, "LABEL_HID_Config", "LABEL_HID_Report");
  ASSERT_EQ(configuration.size(), 0x29u);
  r = Read(UsbSetup::GetDescriptor(2, 0, 9));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(r.data, Bytes(configuration.begin(), configuration.begin() + 9));
  r = Read(UsbSetup::GetDescriptor(2, 0, configuration[2]));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(r.data, configuration);

  // String 2 (64 bytes) ends with a zero-length packet when more was asked.
  const char* strings[] = {"LABEL_HID_String_0", "LABEL_HID_String_1", "LABEL_HID_String_2", "LABEL_HID_String_3"};
  for (uint8_t index = 0; index < 3; ++index) {
    r = Read(UsbSetup::GetDescriptor(3, index, 255));
    ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
    EXPECT_EQ(r.data, TableBytes(settings_, strings[index], strings[index + 1])) << "string " << int{index};
  }
  r = Read(UsbSetup::GetDescriptor(0x22, 0, 255));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(r.data, TableBytes(settings_, "LABEL_HID_Report", "LABEL_HID_String_0"));

  r = Read(UsbSetup{0x80, 0x00, 0, 0, 2});
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(r.data, (Bytes{0x01, 0x00})) << "GET_STATUS: bus powered";

  r = Write(UsbSetup::SetConfiguration(1));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(sim().ReadRegister("UEP1"), 0x1E);
  EXPECT_EQ(At(kBd1InStatus), 0x48);
  EXPECT_EQ(At(kBd1OutStatus), 0x88);
  EXPECT_EQ(At(kBd1OutCount), 16);
  EXPECT_EQ(At(kBd1InCount), 16);
  EXPECT_EQ(Address(kBd1OutLow, kBd1OutHigh), 0x510);
  EXPECT_EQ(Address(kBd1InLow, kBd1InHigh), 0x520);
  EXPECT_EQ(Variable("REGUSB_USWSTAT"), 3);
  r = Read(UsbSetup{0x80, 0x08, 0, 0, 1});
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(r.data, Bytes{0x01}) << "GET_CONFIGURATION";
}

// The device descriptor cut to wLength, in packets of at most 8 bytes; a
// wLength of 256 or more keeps the whole 18.
TEST_P(UsbRunTest, DescriptorLengthFollowsWLength) {
  ASSERT_NO_FATAL_FAILURE(ResetAndAddress());
  const Bytes device = TableBytes(settings_, "LABEL_Descriptor_Start", "LABEL_HID_Config");
  const struct {
    uint16_t length;
    std::vector<std::size_t> packets;
  } cases[] = {{0, {0}}, {7, {7}}, {8, {8}}, {16, {8, 8}}, {64, {8, 8, 2}}, {0x100, {8, 8, 2}}};
  for (const auto& k : cases) {
    const UsbHost::Result r = Read(UsbSetup::GetDescriptor(1, 0, k.length));
    ASSERT_TRUE(r.ok()) << k.length << ": " << r.error << "\n" << host_->LogText();
    std::vector<std::size_t> packets;
    for (const UsbHost::Packet& p : r.packets)
      if (p.token == qorsim::UsbToken::kIn) packets.push_back(p.data.size());
    EXPECT_EQ(packets, k.packets) << k.length;
    EXPECT_EQ(r.data, Bytes(device.begin(), device.begin() + std::min<std::size_t>(k.length, 18))) << k.length;
  }
  // A length that is a multiple of 8, asked with more: a zero-length packet ends it.
  const UsbHost::Result r = Read(UsbSetup::GetDescriptor(3, 2, 255));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  ASSERT_EQ(r.data.size(), 64u);
  std::size_t ins = 0;
  for (const UsbHost::Packet& p : r.packets) ins += p.token == qorsim::UsbToken::kIn ? 1 : 0;
  EXPECT_EQ(ins, 9u);
  EXPECT_EQ(Variable("REGUSB_Req"), 0xFF);
}

// Status, features and interface requests of a configured device.
TEST_P(UsbRunTest, StatusFeaturesAndInterfaceOnceConfigured) {
  ASSERT_NO_FATAL_FAILURE(ResetAndAddress());
  // In the address state an interface has no status.
  EXPECT_TRUE(Read(UsbSetup{0x81, 0x00, 0, 0, 2}).stalled);
  ASSERT_TRUE(Write(UsbSetup::SetConfiguration(1)).ok()) << host_->LogText();
  const struct {
    const char* what;
    UsbSetup setup;
    bool stalls;
    Bytes reply;
  } steps[] = {
      {"device status", {0x80, 0x00, 0, 0, 2}, false, {0x01, 0x00}},
      {"set remote wake-up", {0x00, 0x03, 1, 0, 0}, false, {}},
      {"device status", {0x80, 0x00, 0, 0, 2}, false, {0x03, 0x00}},
      {"clear remote wake-up", {0x00, 0x01, 1, 0, 0}, false, {}},
      {"device status", {0x80, 0x00, 0, 0, 2}, false, {0x01, 0x00}},
      {"other device feature", {0x00, 0x03, 2, 0, 0}, true, {}},
      {"interface 0 status", {0x81, 0x00, 0, 0, 2}, false, {0x00, 0x00}},
      {"interface 1 status", {0x81, 0x00, 0, 1, 2}, true, {}},
      {"endpoint 0x81 status", {0x82, 0x00, 0, 0x81, 2}, false, {0x00, 0x00}},
      {"halt endpoint 0x81", {0x02, 0x03, 0, 0x81, 0}, false, {}},
      {"endpoint 0x81 status", {0x82, 0x00, 0, 0x81, 2}, false, {0x01, 0x00}},
      {"clear the halt", {0x02, 0x01, 0, 0x81, 0}, false, {}},
      {"endpoint 0x81 status", {0x82, 0x00, 0, 0x81, 2}, false, {0x00, 0x00}},
      {"endpoint 2 status", {0x82, 0x00, 0, 0x02, 2}, true, {}},
      {"interface feature", {0x01, 0x03, 0, 0, 0}, true, {}},
      {"get interface", {0x81, 0x0A, 0, 0, 1}, false, {0x00}},
      {"set interface 0", {0x01, 0x0B, 0, 0, 0}, false, {}},
      {"set interface 1", {0x01, 0x0B, 1, 0, 0}, true, {}},
      {"synch frame", {0x82, 0x0C, 0, 0x81, 2}, true, {}},
  };
  for (const auto& step : steps) {
    const UsbHost::Result r = step.setup.length > 0 ? Read(step.setup) : Write(step.setup);
    EXPECT_EQ(r.stalled, step.stalls) << step.what << ": " << r.error << "\n" << host_->LogText();
    if (!step.stalls) EXPECT_EQ(r.data, step.reply) << step.what;
  }
  EXPECT_EQ(sim().ReadRegister("UEP1") & kEpstall, 0);
}

// Requests the device refuses stall endpoint 0 through EPSTALL of UEP0.
TEST_P(UsbRunTest, RefusedRequestsStallEndpointZero) {
  ASSERT_NO_FATAL_FAILURE(ResetAndAddress());
  const UsbSetup refused[] = {
      {0x00, 0x07, 0, 0, 0},                  // SET_DESCRIPTOR
      {0x00, 0x05, 0x80, 0, 0},               // SET_ADDRESS above 127
      {0x00, 0x09, 2, 0, 0},                  // SET_CONFIGURATION 2
      UsbSetup::GetDescriptor(2, 1, 9),       // configuration index 1
      UsbSetup::GetDescriptor(3, 4, 255),     // string 4
      UsbSetup::GetDescriptor(0x23, 0, 255),  // no such type
      {0x81, 0x0A, 0, 0, 1},                  // GET_INTERFACE before configured
  };
  for (const UsbSetup& setup : refused) {
    const UsbHost::Result r =
        setup.requestType & 0x80 ? Read(setup) : Write(setup);
    EXPECT_TRUE(r.stalled) << int{setup.request} << ": " << r.error << "\n" << host_->LogText();
    EXPECT_EQ(sim().ReadRegister("UEP0") & kEpstall, kEpstall) << int{setup.request};
  }
  // The next SETUP clears the stall and is served.
  const UsbHost::Result r = Read(UsbSetup::GetDescriptor(1, 0, 8));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(r.data.size(), 8u);
}

// Without the interrupt the initialisation serves the bus itself and
// returns once the host has configured the device.
TEST_P(UsbRunTest, PollingInitialisationReturnsOnceConfigured) {
  ASSERT_NO_FATAL_FAILURE(Load(0));
  ASSERT_NO_FATAL_FAILURE(ResetAndAddress());
  UsbHost::Result r = Read(UsbSetup::GetDescriptor(1, 0, 18));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(r.data.size(), 18u);
  EXPECT_FALSE(sim().RunUntilLabel("LABEL_done", 50000) == qorsim::StopReason::kReached);
  r = Write(UsbSetup::SetConfiguration(1));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  ASSERT_TRUE(RunTo("LABEL_done"));
  EXPECT_EQ(Variable("REGUSB_USWSTAT"), 3);
  EXPECT_EQ(sim().ReadRegister("UIE"), 0) << "no USB interrupt source on";
  EXPECT_FALSE(sim().Bit("INTCON", 7) && sim().Bit("PIE2", 5));
}

INSTANTIATE_TEST_SUITE_P(Devices, UsbRunTest,
                         ::testing::Values(Board{"18F4550", -1}, Board{"18F2550", -1}, Board{"18F4550", 0}));

}  // namespace
