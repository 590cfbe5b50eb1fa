// The USB module and the scripted host on hand-written 18F4550 firmware.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "halvoren_runner.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "usb_host.h"
#include "usb_module.h"

namespace qorsim {
namespace {

// Names the firmware uses. Descriptors without ping-pong: BD0 EP0 OUT,
// BD1 EP0 IN, BD2 EP1 OUT, BD3 EP1 IN.
const char* const kNames = R"(
UIR EQU 0xF68
UIE EQU 0xF69
USTAT EQU 0xF6C
UCON EQU 0xF6D
UADDR EQU 0xF6E
UCFG EQU 0xF6F
UEP0 EQU 0xF70
UEP1 EQU 0xF71
PIR2 EQU 0xFA1
PIE2 EQU 0xFA0
INTCON EQU 0xFF2
POSTINC0 EQU 0xFEE
POSTINC1 EQU 0xFE6
INDF0 EQU 0xFEF
FSR0L EQU 0xFE9
FSR0H EQU 0xFEA
WREG EQU 0xFE8
STATUS EQU 0xFD8
BD0STAT EQU 0x400
BD0CNT EQU 0x401
BD0ADRL EQU 0x402
BD0ADRH EQU 0x403
BD1STAT EQU 0x404
BD1CNT EQU 0x405
BD1ADRL EQU 0x406
BD1ADRH EQU 0x407
BD2STAT EQU 0x408
BD2CNT EQU 0x409
BD2ADRL EQU 0x40A
BD2ADRH EQU 0x40B
BD3STAT EQU 0x40C
BD3CNT EQU 0x40D
BD3ADRL EQU 0x40E
BD3ADRH EQU 0x40F
)";

// Sets the module up and waits: EP0 OUT armed for a SETUP into 0x500, EP0 IN
// kept (0x508), EP1 OUT kept (0x520), EP1 IN armed with 11 22 33 as DATA0
// from 0x530. `trnclear` takes one USTAT entry.
const char* const kIdleFirmware = R"(
	org 0
	goto start
	org 0x08
	bra $
start
	movlb 4
	movlw 8
	movwf BD0CNT,1
	clrf BD0ADRL,1
	movlw 0x05
	movwf BD0ADRH,1
	movlw 0x88
	movwf BD0STAT,1
	movlw 0x08
	movwf BD1ADRL,1
	movlw 0x05
	movwf BD1ADRH,1
	movlw 0x08
	movwf BD1STAT,1
	movlw 8
	movwf BD2CNT,1
	movlw 0x20
	movwf BD2ADRL,1
	movlw 0x05
	movwf BD2ADRH,1
	movlw 0x08
	movwf BD2STAT,1
	lfsr 0,0x530
	movlw 0x11
	movwf POSTINC0
	movlw 0x22
	movwf POSTINC0
	movlw 0x33
	movwf POSTINC0
	movlw 3
	movwf BD3CNT,1
	movlw 0x30
	movwf BD3ADRL,1
	movlw 0x05
	movwf BD3ADRH,1
	movlw 0x88
	movwf BD3STAT,1
	movlw 0x16
	movwf UEP0
	movlw 0x1E
	movwf UEP1
	movlw 0x14
	movwf UCFG
	bsf UCON,3
spin
	bra spin
trnclear
	bcf UIR,3
	bra spin
	end
)";

class UsbTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Assembles the firmware, attaches the module and runs to `spin`.
  void Load(const std::string& firmware) {
    dir_ = std::filesystem::temp_directory_path() /
           ("qorsim_usb_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const auto source = dir_ / "FW.ASM";
    std::ofstream(source) << kNames << firmware;
    const Assembly run = RunHalvoren(source, {"/q", "/p18F4550"});
    ASSERT_EQ(run.exitCode, 0) << run.output << ReadOutputText(run.errorFile);
    sim->LoadImage(AssembleAndLoad(source, {"/q", "/p18F4550"}));
    LoadLabelsFromFile(*sim, run.listingFile);
    sim->Attach(usb);
    ASSERT_EQ(sim->RunUntilLabel("spin", 1000), StopReason::kReached);
  }

  uint8_t At(uint32_t address) const { return sim->Read(address); }
  std::vector<uint8_t> Bytes(uint32_t address, std::size_t n) const {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(sim->Read(address + static_cast<uint32_t>(i)));
    return out;
  }
  // Runs the firmware's `trnclear`: one bcf of TRNIF.
  void ClearTrnif() {
    sim->SetPc(sim->LabelAddress("trnclear"));
    ASSERT_EQ(sim->RunUntilLabel("spin", 100), StopReason::kReached);
  }

  std::unique_ptr<Simulator> sim = Simulator::Create(Device18F4550());
  UsbModule usb;
  UsbHost host{*sim, usb};
  std::filesystem::path dir_;
};

constexpr uint8_t kUrstif = 0x01, kTrnif = 0x08, kStallif = 0x20;

TEST_F(UsbTest, BusResetSetsUrstifClearsTheAddressAndRaisesUsbifWhenEnabled) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  host.SetRecoveryCycles(10);
  sim->WriteRegister("UADDR", 0x05);
  ASSERT_TRUE(host.BusReset().ok());
  EXPECT_EQ(sim->ReadRegister("UIR"), kUrstif);
  EXPECT_EQ(sim->ReadRegister("UADDR"), 0x00);
  EXPECT_FALSE(sim->Bit("PIR2", 5));  // URSTIE clear
  sim->WriteRegister("UIE", kUrstif);
  host.Run(2);
  EXPECT_TRUE(sim->Bit("PIR2", 5));
}

TEST_F(UsbTest, BusResetReportsADeviceThatNeverConnects) {
  ASSERT_NO_FATAL_FAILURE(Load("spin\n\tbra spin\n\tend\n"));
  host.SetBudget(500);
  const UsbHost::Result r = host.BusReset();
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("did not connect"), std::string::npos) << r.error;
}

TEST_F(UsbTest, SetupLandsInTheOwnedEndpointZeroBufferWithTrnifAndUstat) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  const std::vector<uint8_t> request = {0x80, 0x06, 0x00, 0x01, 0x00, 0x00, 0x12, 0x00};
  const UsbHost::Result r = host.Setup(request);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(Bytes(0x500, 8), request);
  EXPECT_EQ(At(0x400), 0x0D << 2);  // handed back: UOWN clear, PID SETUP, DTS as written
  EXPECT_EQ(At(0x401), 8);
  EXPECT_EQ(sim->ReadRegister("UIR") & kTrnif, kTrnif);
  EXPECT_EQ(sim->ReadRegister("USTAT"), 0x00);  // endpoint 0, OUT
  EXPECT_TRUE(sim->Bit("UCON", 4));             // PKTDIS
  ASSERT_EQ(host.Log().size(), 1u);
  EXPECT_EQ(host.Log()[0].Text(), "SETUP a0 ep0 DATA0 [80 06 00 01 00 00 12 00] ACK");
}

TEST_F(UsbTest, InToAnArmedDescriptorReturnsItsBytesWithItsToggle) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  UsbHost::Result r = host.In(1);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.data, (std::vector<uint8_t>{0x11, 0x22, 0x33}));
  ASSERT_EQ(r.packets.size(), 1u);
  EXPECT_EQ(r.packets[0].toggle, 0);
  EXPECT_EQ(At(0x40C), 0x09 << 2);  // PID IN, UOWN clear
  EXPECT_EQ(At(0x40D), 3);
  EXPECT_EQ(sim->ReadRegister("USTAT"), (1 << 3) | 0x04);  // endpoint 1, IN

  // The firmware now owns it: NAK until the budget runs out, reported.
  host.SetBudget(300);
  r = host.In(1);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.packets[0].handshake, UsbHandshake::kNak);
  EXPECT_NE(r.error.find("the firmware owns the descriptor at 0x040C"), std::string::npos) << r.error;
}

TEST_F(UsbTest, InWithTheOtherToggleIsReported) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  sim->Write(0x40C, 0xC8);  // DATA1 where the host expects DATA0
  const UsbHost::Result r = host.In(1);
  EXPECT_EQ(r.error, "IN to endpoint 1 came as DATA1 where DATA0 was due");
}

TEST_F(UsbTest, InToAStalledEndpointGetsStall) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  struct Case {
    const char* name;
    uint32_t address;
    uint8_t set;
  };
  for (const Case& c : {Case{"EPSTALL", 0xF71, 0x01}, Case{"BSTALL", 0x40C, 0x04}}) {
    SCOPED_TRACE(c.name);
    sim->WriteRegister("UEP1", 0x1E);
    sim->WriteRegister("UIR", 0);
    sim->Write(c.address, sim->Read(c.address) | c.set);
    const UsbHost::Result r = host.In(1);
    EXPECT_TRUE(r.stalled);
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(r.packets.size(), 1u);
    EXPECT_EQ(r.packets[0].handshake, UsbHandshake::kStall);
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(sim->ReadRegister("UIR") & (kStallif | kTrnif), kStallif);
    EXPECT_TRUE(sim->Bit("UEP1", 0));  // a buffer stall marks the endpoint too
    EXPECT_EQ(At(0x40C) & 0x80, 0x80);  // the descriptor stays the module's
    EXPECT_EQ(At(0x40D), 3);
  }
}

TEST_F(UsbTest, ADescriptorTheFirmwareOwnsIsNotTouched) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  host.SetBudget(300);
  const std::vector<uint8_t> before = Bytes(0x408, 4), buffer = Bytes(0x520, 8);
  UsbHost::Result r = host.Out(1, {1, 2, 3});
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.packets[0].handshake, UsbHandshake::kNak);
  EXPECT_EQ(Bytes(0x408, 4), before);
  EXPECT_EQ(Bytes(0x520, 8), buffer);
  EXPECT_EQ(sim->ReadRegister("UIR") & kTrnif, 0);

  // A SETUP into a descriptor the firmware owns is not answered at all.
  sim->Write(0x400, 0x08);
  r = host.Setup({0, 5, 1, 0, 0, 0, 0, 0});
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.packets[0].handshake, UsbHandshake::kNone);
  EXPECT_EQ(At(0x500), 0x00);
}

TEST_F(UsbTest, ToggleSynchronisationDropsTheOtherDataPacket) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  sim->Write(0x408, 0xC8);  // EP1 OUT to the module, DATA1 expected
  UsbHost::Result r = host.Out(1, {7, 8});  // the host starts with DATA0
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.packets[0].dropped);
  EXPECT_EQ(r.packets[0].handshake, UsbHandshake::kAck);
  EXPECT_EQ(At(0x408), 0xC8);
  EXPECT_EQ(At(0x520), 0x00);
  EXPECT_EQ(sim->ReadRegister("UIR") & kTrnif, 0);

  r = host.Out(1, {7, 8});  // DATA1 now
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(Bytes(0x520, 2), (std::vector<uint8_t>{7, 8}));
  EXPECT_EQ(At(0x408), 0x40 | (0x01 << 2));  // DTS kept, PID OUT
  EXPECT_EQ(At(0x409), 2);
}

TEST_F(UsbTest, UstatQueueShowsOneTransactionAtATime) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  sim->Write(0x408, 0x88);
  ASSERT_TRUE(host.Out(1, {1}).ok());
  ASSERT_TRUE(host.In(1).ok());
  EXPECT_EQ(sim->ReadRegister("USTAT"), 1 << 3);  // EP1 OUT first
  ClearTrnif();
  EXPECT_EQ(sim->ReadRegister("UIR") & kTrnif, 0);  // the next entry shows a few cycles later
  host.Run(6);
  EXPECT_EQ(sim->ReadRegister("UIR") & kTrnif, kTrnif);
  EXPECT_EQ(sim->ReadRegister("USTAT"), (1 << 3) | 0x04);
  ClearTrnif();
  host.Run(10);
  EXPECT_EQ(sim->ReadRegister("UIR") & kTrnif, 0);
}

// Descriptor numbers from the buffering-mode table: endpoint, direction,
// ping-pong mode of UCFG<1:0>.
TEST_F(UsbTest, DescriptorsFollowThePingPongMode) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  struct Case {
    int mode, endpoint;
    bool in;
    int index;
  };
  const Case cases[] = {{0, 0, false, 0}, {0, 0, true, 1},  {0, 1, false, 2}, {0, 15, true, 31},
                        {1, 0, false, 0}, {1, 0, true, 2},  {1, 1, false, 3}, {1, 15, true, 32},
                        {2, 0, true, 2},  {2, 1, false, 4}, {2, 1, true, 6},  {2, 15, true, 62},
                        {3, 0, false, 0}, {3, 0, true, 1},  {3, 1, false, 2}, {3, 1, true, 4},
                        {3, 2, false, 6}};
  for (const Case& c : cases) {
    sim->Write(sim->RegisterAddress("UCFG"), static_cast<uint8_t>(0x14 | c.mode));
    EXPECT_EQ(usb.DescriptorAddress(c.endpoint, c.in), 0x400u + 4u * c.index)
        << "mode " << c.mode << " endpoint " << c.endpoint << (c.in ? " IN" : " OUT");
  }
  // Ping-pong on every endpoint: two OUT packets go to the even, then the odd descriptor.
  sim->Write(sim->RegisterAddress("UCFG"), 0x16);
  for (uint32_t bd : {0x410u, 0x414u}) {
    sim->Write(bd, 0x80);
    sim->Write(bd + 1, 4);
    sim->Write(bd + 2, static_cast<uint8_t>(bd == 0x410 ? 0x40 : 0x50));
    sim->Write(bd + 3, 0x05);
  }
  ASSERT_TRUE(host.Out(1, {0xAA}).ok());
  EXPECT_EQ(sim->ReadRegister("USTAT"), 1 << 3);
  ClearTrnif();
  ASSERT_TRUE(host.Out(1, {0xBB}).ok());
  host.Run(6);
  EXPECT_EQ(sim->ReadRegister("USTAT"), (1 << 3) | 0x02);  // PPBI: the odd one
  EXPECT_EQ(At(0x540), 0xAA);
  EXPECT_EQ(At(0x550), 0xBB);
}

TEST_F(UsbTest, OtherAddressesAndDisabledEndpointsGetNoAnswer) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  host.SetBudget(50);
  UsbHost::Result r = host.In(2);
  EXPECT_EQ(r.packets[0].handshake, UsbHandshake::kNone);
  EXPECT_NE(r.error.find("UEP2 has EPINEN clear"), std::string::npos) << r.error;
  r = host.Setup({0, 5, 1, 0, 0, 0, 0, 0}, 1);
  EXPECT_NE(r.error.find("UEP1 takes no SETUP (EPCONDIS)"), std::string::npos) << r.error;
  sim->WriteRegister("UADDR", 3);
  r = host.In(1);
  EXPECT_NE(r.error.find("address 0 is not the device's (UADDR 3)"), std::string::npos) << r.error;
  EXPECT_EQ(At(0x40C), 0x88);
}

TEST_F(UsbTest, ABufferOutsideTheUsbRamIsAnError) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  sim->Write(0x40F, 0x03);  // EP1 IN buffer at 0x330
  EXPECT_THROW(host.In(1), SimError);
}

}  // namespace
}  // namespace qorsim
