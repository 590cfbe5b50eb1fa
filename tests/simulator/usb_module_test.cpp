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
UEIR EQU 0xF6A
UEIE EQU 0xF6B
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

// Points the descriptors at their buffers (BD0 0x500 and BD2 0x520 with
// eight bytes, BD1 0x508, BD3 0x530) and enables endpoint 0 (control) and
// endpoint 1 (IN and OUT); leaves bank 4 selected. Added to every firmware.
const char* const kPointDescriptors = R"(
pointbds
	movlb 4
	movlw 8
	movwf BD0CNT,1
	movwf BD2CNT,1
	clrf BD0ADRL,1
	movlw 0x08
	movwf BD1ADRL,1
	movlw 0x20
	movwf BD2ADRL,1
	movlw 0x30
	movwf BD3ADRL,1
	movlw 0x05
	movwf BD0ADRH,1
	movwf BD1ADRH,1
	movwf BD2ADRH,1
	movwf BD3ADRH,1
	movlw 0x16
	movwf UEP0
	movlw 0x1E
	movwf UEP1
	return
	end
)";

// Sets the module up and waits: EP0 OUT armed for a SETUP into 0x500, EP0 IN
// kept (0x508), EP1 OUT kept (0x520), EP1 IN armed with 11 22 33 as DATA0
// from 0x530. `trnclear` takes one USTAT entry, `setall` tries to set every
// UIR and UEIR flag, `crcclear` clears CRC16EF.
const char* const kIdleFirmware = R"(
	org 0
	goto start
	org 0x08
	bra $
start
	call pointbds
	movlw 0x88
	movwf BD0STAT,1
	movlw 0x08
	movwf BD1STAT,1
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
	movlw 0x88
	movwf BD3STAT,1
	movlw 0x14
	movwf UCFG
	bsf UCON,3
spin
	bra spin
trnclear
	bcf UIR,3
	bra spin
setall
	setf UIR
	setf UEIR
	bra spin
crcclear
	bcf UEIR,2
	bra spin
)";

// Interrupt-driven device: a bus reset re-arms endpoint 0; SETUP requests:
// SET_ADDRESS (applied after its status stage), vendor IN 0x01 echoes the
// eight SETUP bytes, vendor IN 0x02 and GET_DESCRIPTOR send wLength bytes
// from 0x580 (A0 A1 ... AF, then zeros) in packets of eight, vendor OUT 0x03 keeps its data at 0x590; anything else is
// refused with EPSTALL. Endpoint 1 echoes each OUT packet as the next IN.
const char* const kEchoFirmware = R"(
ustat EQU 0x20
addrpend EQU 0x21
ptr EQU 0x22
left EQU 0x23
in1dts EQU 0x24
state EQU 0x25
n EQU 0x26
count EQU 0x27
rtype EQU 0x28
req EQU 0x29
	org 0
	goto start
	org 0x08
	goto isr
start
	lfsr 0,0x580
	movlw 0xA0
fillloop
	movwf POSTINC0
	incf WREG,W
	btfss WREG,4
	bra fillloop
	call busreset
	movlw 0x29
	movwf UIE
	bsf PIE2,5
	movlw 0xC0
	movwf INTCON
	movlw 0x14
	movwf UCFG
	bsf UCON,3
spin
	bra spin

isr
	bcf PIR2,5
	movlb 4
	btfsc UIR,0
	bra onreset
	btfsc UIR,5
	bra onstall
	btfss UIR,3
	retfie 1
	movff USTAT,ustat
	bcf UIR,3
	movf ustat,W
	btfsc STATUS,2
	goto ep0out
	xorlw 0x04
	btfsc STATUS,2
	goto ep0in
	movf ustat,W
	xorlw 0x08
	btfsc STATUS,2
	goto ep1out
	retfie 1
onreset
	call busreset
	bcf UIR,0
	retfie 1
onstall
	bcf UIR,5
	retfie 1

busreset
	call pointbds
	clrf addrpend
	clrf left
	clrf state
	clrf in1dts
	clrf UADDR
	movlw 0x88
	movwf BD0STAT,1
	movwf BD2STAT,1
	movlw 0x08
	movwf BD1STAT,1
	movwf BD3STAT,1
	return

; W bytes from FSR0 to FSR1
copy
	movwf count
	tstfsz count
	bra copyloop
	return
copyloop
	movff POSTINC0,POSTINC1
	decfsz count,F
	bra copyloop
	return

ep0out
	movf BD0STAT,W,1
	andlw 0x3C
	xorlw 0x34
	bz setup
	movf state,W
	bz rearm0
	lfsr 0,0x500
	lfsr 1,0x590
	movf BD0CNT,W,1
	call copy
	clrf state
	movlw 8
	movwf BD0CNT,1
	movlw 0x88
	movwf BD0STAT,1
	bra armzlp
rearm0
	movlw 8
	movwf BD0CNT,1
	movlw 0x88
	movwf BD0STAT,1
	retfie 1

setup
	clrf left
	clrf state
	movlw 0x08
	movwf BD1STAT,1
	movlw 8
	movwf BD0CNT,1
	movlw 0x88
	movwf BD0STAT,1
	movff 0x500,rtype
	movff 0x501,req
	movlw 0x00
	cpfseq rtype
	bra notstd
	movlw 0x05
	cpfseq req
	bra refuse
	movff 0x502,addrpend
	bsf addrpend,7
	bra armzlp
notstd
	movlw 0x80
	cpfseq rtype
	bra notdesc
	movlw 0x06
	cpfseq req
	bra refuse
	bra long
notdesc
	movlw 0xC0
	cpfseq rtype
	bra notvin
	movlw 0x01
	cpfseq req
	bra notecho
	lfsr 0,0x500
	lfsr 1,0x508
	movlw 8
	call copy
	movlw 8
	movwf BD1CNT,1
	movlw 0xC8
	movwf BD1STAT,1
	bra setupdone
notecho
	movlw 0x02
	cpfseq req
	bra refuse
long
	movlw 0x80
	movwf ptr
	movff 0x506,left
	call sendchunk
	bra setupdone
notvin
	movlw 0x40
	cpfseq rtype
	bra refuse
	movlw 0x03
	cpfseq req
	bra refuse
	movlw 1
	movwf state
	movlw 0xC8
	movwf BD0STAT,1
	bra setupdone
refuse
	bsf UEP0,0
	bra setupdone
armzlp
	clrf BD1CNT,1
	movlw 0xC8
	movwf BD1STAT,1
setupdone
	bcf UCON,4
	retfie 1

; the next packet of at most eight bytes from 0x500 + ptr, the other toggle
sendchunk
	movlw 8
	cpfslt left
	bra full
	movf left,W
	bra haven
full
	movlw 8
haven
	movwf n
	subwf left,F
	lfsr 1,0x508
	movf ptr,W
	movwf FSR0L
	movlw 0x05
	movwf FSR0H
	movf n,W
	call copy
	movf FSR0L,W
	movwf ptr
	movf n,W
	movwf BD1CNT,1
	movf BD1STAT,W,1
	andlw 0x40
	xorlw 0x40
	iorlw 0x88
	movwf BD1STAT,1
	return

ep0in
	btfsc addrpend,7
	bra applyaddr
	movf left,W
	bz ep0indone
	call sendchunk
ep0indone
	retfie 1
applyaddr
	movf addrpend,W
	andlw 0x7F
	movwf UADDR
	clrf addrpend
	retfie 1

ep1out
	lfsr 0,0x520
	lfsr 1,0x530
	movf BD2CNT,W,1
	movwf BD3CNT,1
	call copy
	movf in1dts,W
	iorlw 0x88
	movwf BD3STAT,1
	movlw 0x40
	xorwf in1dts,F
	movlw 8
	movwf BD2CNT,1
	movf BD2STAT,W,1
	andlw 0x40
	xorlw 0x40
	iorlw 0x88
	movwf BD2STAT,1
	retfie 1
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
    std::ofstream(source) << kNames << firmware << kPointDescriptors;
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
  // Runs a routine of the firmware that ends at `spin`.
  void Call(const std::string& label) {
    sim->SetPc(sim->LabelAddress(label));
    ASSERT_EQ(sim->RunUntilLabel("spin", 100), StopReason::kReached);
  }
  void ClearTrnif() { Call("trnclear"); }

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
  ASSERT_NO_FATAL_FAILURE(Load("spin\n\tbra spin\n"));
  host.SetBudget(500);
  const UsbHost::Result r = host.BusReset();
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("did not connect"), std::string::npos) << r.error;
}

TEST_F(UsbTest, SetupLandsInTheOwnedEndpointZeroBufferWithTrnifAndUstatEvenWhenStalled) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  // Endpoint 0 stalled both ways: a SETUP is taken all the same and ends the stall.
  sim->Write(0x400, 0x8C);
  sim->WriteRegister("UEP0", 0x17);
  const std::vector<uint8_t> request = {0x80, 0x06, 0x00, 0x01, 0x00, 0x00, 0x12, 0x00};
  const UsbHost::Result r = host.Setup(request);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(sim->ReadRegister("UEP0"), 0x16);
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

TEST_F(UsbTest, KeptDescriptorsStayOwnedAndIncdisKeepsTheAddress) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  sim->Write(0x40C, 0xA8);  // EP1 IN with KEN: the module keeps it
  UsbHost::Result r = host.In(1);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.data, (std::vector<uint8_t>{0x11, 0x22, 0x33}));
  EXPECT_EQ(At(0x40C), 0xA8);
  r = host.In(1);  // sent again, with the same toggle, which the host notices
  EXPECT_EQ(r.packets[0].data, (std::vector<uint8_t>{0x11, 0x22, 0x33}));
  EXPECT_EQ(r.error, "IN to endpoint 1 came as DATA0 where DATA1 was due");
  EXPECT_EQ(At(0x40C), 0xA8);
  sim->Write(0x408, 0x90);  // EP1 OUT with INCDIS, no toggle check
  ASSERT_TRUE(host.Out(1, {1, 2, 3}).ok());
  EXPECT_EQ(Bytes(0x520, 3), (std::vector<uint8_t>{3, 0, 0}));
  EXPECT_EQ(At(0x409), 3);
}

TEST_F(UsbTest, FlagsAreClearOnlyAndUerrifFollowsTheEnabledErrors) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  usb.BusError(0x04);  // CRC16EF
  EXPECT_EQ(sim->ReadRegister("UEIR"), 0x04);
  EXPECT_FALSE(sim->Bit("UIR", 1));  // UEIE clear
  sim->WriteRegister("UEIE", 0x04);
  sim->WriteRegister("UIE", 0x02);
  host.Run(2);
  EXPECT_TRUE(sim->Bit("UIR", 1));
  EXPECT_TRUE(sim->Bit("PIR2", 5));
  Call("setall");
  EXPECT_EQ(sim->ReadRegister("UIR"), 0x02);
  EXPECT_EQ(sim->ReadRegister("UEIR"), 0x04);
  Call("crcclear");
  EXPECT_EQ(sim->ReadRegister("UEIR"), 0x00);
  EXPECT_EQ(sim->ReadRegister("UIR"), 0x00);
}

TEST_F(UsbTest, SuspendedModuleIsSilentUntilTheFirmwareResumes) {
  ASSERT_NO_FATAL_FAILURE(Load(kIdleFirmware));
  host.SetRecoveryCycles(20);
  host.SetBudget(50);
  host.Suspend();
  EXPECT_EQ(sim->ReadRegister("UIR"), 0x10);  // IDLEIF
  sim->WriteRegister("UCON", sim->ReadRegister("UCON") | 0x02);  // SUSPND, as a handler would
  UsbHost::Result r = host.In(1);
  EXPECT_EQ(r.packets[0].handshake, UsbHandshake::kNone);
  EXPECT_NE(r.error.find("suspended"), std::string::npos) << r.error;
  host.Resume();
  EXPECT_EQ(sim->ReadRegister("UIR"), 0x14);  // ACTVIF
  sim->WriteRegister("UCON", sim->ReadRegister("UCON") & ~0x02);
  r = host.In(1);
  EXPECT_TRUE(r.ok()) << r.error;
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

// ---- The interrupt-driven firmware, driven by control transfers.

class UsbEchoTest : public UsbTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Load(kEchoFirmware));
    host.SetRecoveryCycles(2000);
    ASSERT_TRUE(host.BusReset().ok());
  }
  std::vector<std::string> LogLines(std::size_t from = 0) const {
    std::vector<std::string> lines;
    for (std::size_t i = from; i < host.Log().size(); ++i) lines.push_back(host.Log()[i].Text());
    return lines;
  }
};

TEST_F(UsbEchoTest, ControlReadRunsSetupDataAndStatusStages) {
  const UsbSetup echo{0xC0, 0x01, 0x1234, 0x5678, 8};
  const UsbHost::Result r = host.ControlRead(echo);
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
  EXPECT_EQ(r.data, echo.Bytes());
  ASSERT_EQ(r.packets.size(), 3u);
  EXPECT_EQ(r.packets[0].Text(), "SETUP a0 ep0 DATA0 [C0 01 34 12 78 56 08 00] ACK");
  EXPECT_EQ(r.packets[1].token, UsbToken::kIn);
  EXPECT_EQ(r.packets[1].toggle, 1);
  EXPECT_GT(r.packets[1].retries, 0);  // NAKed until the interrupt handler armed it
  // The status stage meets the descriptor armed for the next SETUP (DATA0): dropped, yet fine.
  EXPECT_EQ(r.packets[2].toggle, 1);
  EXPECT_TRUE(r.packets[2].dropped);
}

TEST_F(UsbEchoTest, LongReadsComeInPacketsWithAlternatingToggles) {
  struct Case {
    uint16_t length;
    std::vector<int> toggles;
  };
  for (const Case& c : {Case{12, {1, 0}}, Case{8, {1}}, Case{16, {1, 0}}, Case{3, {1}}}) {
    SCOPED_TRACE(c.length);
    const UsbHost::Result r = host.ControlRead({0xC0, 0x02, 0, 0, c.length});
    ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
    std::vector<uint8_t> expected;
    for (int i = 0; i < c.length; ++i) expected.push_back(static_cast<uint8_t>(0xA0 + i));
    EXPECT_EQ(r.data, expected);
    std::vector<int> toggles;
    for (const UsbHost::Packet& p : r.packets)
      if (p.token == UsbToken::kIn) toggles.push_back(p.toggle);
    EXPECT_EQ(toggles, c.toggles);
  }
  // A device sending more than wLength is caught.
  const UsbHost::Result r = host.ControlRead({0xC0, 0x01, 0, 0, 4});
  EXPECT_EQ(r.error, "the data stage carried 8 bytes for a wLength of 4");
}

TEST_F(UsbEchoTest, TheDeviceDescriptorGivesTheEndpointZeroPacketSize) {
  sim->Write(0x587, 16);  // bMaxPacketSize0
  UsbHost::Result r = host.ControlRead(UsbSetup::GetDescriptor(1, 0, 18));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
  EXPECT_EQ(r.data.size(), 18u);
  EXPECT_EQ(r.packets.size(), 5u);  // SETUP, three IN, status
  r = host.ControlRead({0xC0, 0x02, 0, 0, 16});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.data.size(), 8u);  // eight bytes are a short packet now
  sim->Write(0x587, 9);
  r = host.ControlRead(UsbSetup::GetDescriptor(1, 0, 8));
  EXPECT_EQ(r.error, "the device descriptor gives bMaxPacketSize0 9");
}

TEST_F(UsbEchoTest, SetAddressMovesTheHostAfterTheStatusStage) {
  const std::size_t start = host.Log().size();
  const UsbHost::Result r = host.ControlWrite(UsbSetup::SetAddress(7));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
  EXPECT_EQ(LogLines(start), (std::vector<std::string>{"SETUP a0 ep0 DATA0 [00 05 07 00 00 00 00 00] ACK",
                                                       r.packets[1].Text()}));
  EXPECT_EQ(r.packets[1].toggle, 1);
  EXPECT_TRUE(r.packets[1].data.empty());
  EXPECT_EQ(host.Address(), 7);
  const UsbHost::Result echo = host.ControlRead({0xC0, 0x01, 0, 0, 8});
  ASSERT_TRUE(echo.ok()) << echo.error << "\n" << host.LogText();
  EXPECT_EQ(echo.packets[0].address, 7);
  EXPECT_EQ(sim->ReadRegister("UADDR"), 7);
}

TEST_F(UsbEchoTest, ARefusedRequestStallsUntilTheNextSetup) {
  UsbHost::Result r = host.ControlRead({0xC0, 0x09, 0, 0, 2});
  EXPECT_TRUE(r.stalled);
  EXPECT_EQ(r.error, "IN to endpoint 0 was stalled: UEP0 has EPSTALL set");
  host.Run(100);
  EXPECT_EQ(sim->ReadRegister("UIR") & kStallif, 0);  // the handler took STALLIF
  r = host.ControlRead({0xC0, 0x01, 0, 0, 8});
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
  EXPECT_FALSE(sim->Bit("UEP0", 0));
}

TEST_F(UsbEchoTest, ControlWriteSendsItsDataStageAsData1) {
  const std::vector<uint8_t> data = {5, 4, 3, 2, 1};
  const UsbHost::Result r = host.ControlWrite({0x40, 0x03, 0, 0, 5}, data);
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
  ASSERT_EQ(r.packets.size(), 3u);
  EXPECT_EQ(r.packets[1].Text().substr(0, 32), "OUT a0 ep0 DATA1 [05 04 03 02 01");
  EXPECT_EQ(Bytes(0x590, 5), data);
  EXPECT_EQ(host.ControlWrite({0x40, 0x03, 0, 0, 5}, {1}).error, "1 bytes to write for a wLength of 5");
}

TEST_F(UsbEchoTest, EndpointOneEchoesWithAlternatingToggles) {
  host.SetFrameCycles(50);  // SOFs keep coming; the firmware leaves SOFIE off
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::vector<uint8_t> data(static_cast<std::size_t>(round + 1), static_cast<uint8_t>(0x10 * round));
    const UsbHost::Result out = host.Out(1, data);
    ASSERT_TRUE(out.ok()) << out.error << "\n" << host.LogText();
    EXPECT_EQ(out.packets[0].toggle, round % 2);
    const UsbHost::Result in = host.In(1);
    ASSERT_TRUE(in.ok()) << in.error << "\n" << host.LogText();
    EXPECT_EQ(in.data, data);
    EXPECT_EQ(in.packets[0].toggle, round % 2);
  }
  EXPECT_GT(sim->ReadRegister("UFRML"), 1);
  EXPECT_TRUE(sim->Bit("UIR", 6));  // SOFIF
}

}  // namespace
}  // namespace qorsim
