// The firmware routines as written for the settings, the buffer-descriptor
// names of the register map, and the whole firmware's order.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/statements/timer_osc_bits.h"
#include "veldrano/compiler/core/usb_buffer_symbols.h"
#include "veldrano/compiler/usb/usb_firmware.h"
#include "veldrano/compiler/usb/usb_routines.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/model/project_model.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

long IndexOf(const Lines& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

// True when `part` stands in `lines` as consecutive lines.
bool HasRun(const Lines& lines, const Lines& part) {
  return std::search(lines.begin(), lines.end(), part.begin(), part.end()) != lines.end();
}

// A USB build's state before the firmware is written: 18F4550, USB on with
// the defaults, the work registers declared and the interrupt bits set.
class UsbRoutinesTest : public ::testing::Test {
 protected:
  explicit UsbRoutinesTest(const char* device = "18F4550") : x_(device) {
    ResetUsbSettings(c().model);
    usb().Enabled = -1;
  }
  Compiler& c() { return x_.c(); }
  UsbSettings& usb() { return c().model.UsbSettings; }
  // The interrupt table as the pre-pass leaves it, the registers declared.
  void Prepare(const std::vector<std::string>& handlers = {}) {
    auto& table = c().records.InterruptTable;
    std::size_t next = 1;
    if (usb().Interrupt) table[next++] = "USB_Service";
    for (const std::string& name : handlers) table[next++] = name;
    DeclareRuntimeRegisters(c(), CompileStatementTokens);
    SetInterruptBits(c());
  }
  Lines Emit(void (*emit)(Compiler&)) {
    Prepare();
    const Lines lines = x_.Capture(emit);
    EXPECT_TRUE(x_.Diagnostics().empty()) << x_.Diagnostics().front();
    return lines;
  }
  ExprDevice x_;
};

TEST_F(UsbRoutinesTest, HidInitWithTheDefaults) {
  const Lines lines = Emit(EmitHidInit);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "LABEL_HIDinit");
  EXPECT_EQ(lines.back(), "        Return");
  EXPECT_TRUE(HasRun(lines, {"        clrf    UIE", "        clrf    UIR", "        movlw   0x14",
                             "        movwf   UCFG", "        movlw   0x08", "        movwf   UCON"}));
  EXPECT_TRUE(HasRun(lines, {"        movlw   0xFF", "        movwf   REGUSB_Req", "LABEL_HIDinit_1",
                             "        btfsc   UCON,5", "        goto    LABEL_HIDinit_1"}));
  EXPECT_EQ(IndexOf(lines, "LABEL_HIDinit_2"), -1);
  EXPECT_TRUE(HasRun(lines, {"        clrf    REGUSB_Buffer_Ctr", "        clrf    REGUSB_Buffer_Ctr+1"}));
  EXPECT_TRUE(HasRun(lines, {"        movlw   .127", "        movwf   UIE", "        Return"}));
}

TEST_F(UsbRoutinesTest, HidInitAtLowSpeed) {
  usb().Speed = 0;
  const Lines lines = Emit(EmitHidInit);
  EXPECT_TRUE(HasRun(lines, {"        movlw   0x10", "        movwf   UCFG"}));
  EXPECT_EQ(IndexOf(lines, "        movlw   0x14"), -1);
}

TEST_F(UsbRoutinesTest, HidInitWithoutTheInterruptPollsUntilConfigured) {
  usb().Interrupt = 0;
  const Lines lines = Emit(EmitHidInit);
  EXPECT_TRUE(HasRun(lines, {"LABEL_HIDinit_2", "        call    LABEL_USB_Service", "        movf    REGUSB_USWSTAT,0",
                             "        SUBLW   0x03", "        btfss   STATUS,2", "        GOTO    LABEL_HIDinit_2"}));
  EXPECT_TRUE(HasRun(lines, {"        movlw   .0", "        movwf   UIE"}));
  EXPECT_EQ(lines.back(), "        Return");
}

TEST_F(UsbRoutinesTest, ServiceTestsTheFlagsInOrder) {
  const Lines lines = Emit(EmitUsbService);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "LABEL_USB_Service");
  EXPECT_EQ(lines[1], "        bcf     PIR2,5") << "USBIF cleared first";
  long previous = 0;
  for (const char* test : {"        btfss   UIR,1", "        btfss   UIR,6", "        btfss   UIR,4",
                           "        btfss   UIR,2", "        btfss   UIR,5", "        btfss   UIR,0",
                           "        btfss   UIR,3"}) {
    const long at = IndexOf(lines, test);
    EXPECT_GT(at, previous) << test;
    previous = at;
  }
  EXPECT_TRUE(HasRun(lines, {"        movlw   low (REGUSB_Buffer+0x8)", "        movwf   BD0IAL",
                             "        movlw   high (REGUSB_Buffer+0x8)", "        movwf   BD0IAH"}));
  EXPECT_TRUE(HasRun(lines, {"        movf    USTAT,0", "        andlw   0x7C", "        movwf   FSR0L, ACCESS",
                             "        movff   POSTINC0,REGUSB_Buffer_desc",
                             "        movff   POSTINC0,REGUSB_Buffer_desc+1"}));
  EXPECT_TRUE(HasRun(lines, {"LABEL_USB_SER_7", "LABEL_USB_SER_F", "        return"}));
}

TEST_F(UsbRoutinesTest, ServiceWithoutItsOwnFlagClearStartsAtTheErrorTest) {
  usb().Interrupt = 0;
  Lines lines = Emit(EmitUsbService);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "        btfss   UIR,1");

  // A program with its own USBIF handler, in any spelling, clears the flag there.
  for (const char* handler : {"usbif", "USBIF", "UsbIf"}) {
    SCOPED_TRACE(handler);
    ExprDevice other("18F4550");
    ResetUsbSettings(other.c().model);
    other.c().model.UsbSettings.Enabled = true;
    other.c().model.UsbSettings.Interrupt = true;
    other.c().records.InterruptTable[1] = "USB_Service";
    other.c().records.InterruptTable[2] = handler;
    lines = other.Capture(EmitUsbService);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "        btfss   UIR,1");
  }
}

// A device whose activity flag is named ACTIVIF only: the name is taken
// from the register map.
TEST_F(UsbRoutinesTest, ServiceUsesTheActivityFlagTheDeviceNames) {
  RegisterMap& map = c().model.device.RegisterMap;
  const RegisterMap& view = map;
  for (int bank = 0; bank < kBankLimit; ++bank)
    for (int address = 0; address < kOffsetLimit; ++address)
      for (int bit = 0; bit < kBitLimit; ++bit)
        if (view(bank, address, bit).BitName == "ACTVIF") map(bank, address, bit).BitName = "ACTIVIF";
  std::string symbols = c().model.device.DeviceSymbolList;
  for (std::size_t at = symbols.find("\nACTVIF\n"); at != std::string::npos; at = symbols.find("\nACTVIF\n"))
    symbols.replace(at, 8, "\nACTIVIF\n");
  c().model.device.DeviceSymbolList = symbols;
  ASSERT_FALSE(HasBit(c(), "ACTVIF"));
  const Lines lines = Emit(EmitUsbService);
  EXPECT_TRUE(HasRun(lines, {"        btfss   UIR,2", "        GOTO    LABEL_USB_SER_4", "        bcf     UIR,2",
                             "        bcf     UCON,1"}));
}

TEST_F(UsbRoutinesTest, SetupTokenCopiesThePacketAndDispatches) {
  const Lines lines = Emit(EmitSetupToken);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "LABEL_USB_SetupToken");
  EXPECT_TRUE(HasRun(lines, {"        movlw   0X8", "        movwf   WREG2"})) << "the declared spelling";
  EXPECT_TRUE(HasRun(lines, {"        movff   REGUSB_Buffer_desc+0x03,FSR0H",
                             "        movff   REGUSB_Buffer_desc+0x02,FSR0L", "        LFSR    FSR1,REGUSB_Buffer_data",
                             "LABEL_USB_PROC", "        movff   POSTINC0,POSTINC1", "        decfsz  WREG2",
                             "        goto    LABEL_USB_PROC"}));
  EXPECT_TRUE(HasRun(lines, {"        CPFSEQ  REGUSB_Buffer_data + 0x00", "        GoTo   LABEL_USB_PROC_1",
                             "        movlw   0XC8", "        movwf   BD0OST", "LABEL_USB_PROC_1",
                             "        bcf     UCON,4"}));
  EXPECT_TRUE(HasRun(lines, {"LABEL_USB_PROC_3", "        MOVLW   0x02<<5", "        CPFSEQ  WREG1",
                             "        GoTo    LABEL_USB_PROC_5", "        Call    VendorRequests",
                             "        GoTo    LABEL_USB_PROC_4", "LABEL_USB_PROC_5", "        bsf     UEP0,0",
                             "LABEL_USB_PROC_4", "        MOVF    WREG1, 0", "        Return"}));
  for (const std::string& line : lines) EXPECT_EQ(line.find("wreg"), std::string::npos) << line;
}

TEST_F(UsbRoutinesTest, FirmwareWritesTheRoutinesInOrder) {
  Prepare();
  const Lines lines = x_.Capture(GenerateUsbHidFirmware);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
            (Lines{"Descriptor", "        Get@Db LABEL_Descriptor_Start,REGUSB_Ptr", "        Return"}));
  long previous = 0;
  for (const char* label : {"LABEL_HIDinit", "LABEL_USB_Service", "LABEL_USB_SetupToken", "LABEL_USB_StandardReq",
                            "LABEL_USB_ClassReq", "VendorRequests", "LABEL_USB_InToken", "LABEL_USB_OutToken",
                            "LABEL_USB_SendDescriptor", "LABEL_USB_Receive", "LABEL_USB_Send"}) {
    const long at = IndexOf(lines, label);
    EXPECT_GT(at, previous) << label;
    previous = at;
  }
}

TEST(UsbBufferSymbolsTest, DescriptorsAndBufferAreNamedOnUsbDevicesOnly) {
  for (const char* device : {"18F4550", "18F2550"}) {
    ExprDevice x(device);
    SymbolLookupContext lookup = x.c().Lookup();
    ASSERT_TRUE(FindRegisterSymbol(lookup, "BD1IAH")) << device;
    EXPECT_EQ(x.d().FoundRegister.Bank, 4);
    EXPECT_EQ(x.d().FoundRegister.Address, 15);
    EXPECT_EQ(x.d().RegisterMap(4, 15, 0).Address, 0x40F);
    ASSERT_TRUE(FindRegisterSymbol(lookup, "BD0OST"));
    EXPECT_EQ(x.d().FoundRegister.Bank, 4);
    EXPECT_EQ(x.d().FoundRegister.Address, 0);
    ASSERT_TRUE(FindRegisterSymbol(lookup, "REGUSB_Buffer"));
    EXPECT_EQ(x.d().FoundRegister.Bank, 5);
    EXPECT_EQ(x.d().FoundRegister.Address, 0);
  }
  for (const char* device : {"18F452", "16F877A"}) {
    ExprDevice x(device);
    SymbolLookupContext lookup = x.c().Lookup();
    EXPECT_FALSE(FindRegisterSymbol(lookup, "BD0OST")) << device;
    EXPECT_FALSE(FindRegisterSymbol(lookup, "REGUSB_Buffer")) << device;
  }
}

TEST(UsbBufferSymbolsTest, BankedSymbolSplitsTheAddressByBankSize) {
  ExprDevice x("18F4550");
  ASSERT_EQ(x.d().BankTopAddress, 255);
  DefineBankedSymbol(x.d(), "PROBE", 0x41F);
  const RegisterMapCell& cell = std::as_const(x.d().RegisterMap)(4, 31, 0);
  EXPECT_EQ(cell.RegisterName, "PROBE");
  EXPECT_EQ(cell.Address, 0x41F);
  EXPECT_FALSE(cell.ArrayFlag);
}

// While USB is on, variables never land on the endpoint buffers: the whole
// area 2 x 8 + output + input bytes from 0x500 belongs to REGUSB_Buffer.
TEST_F(UsbRoutinesTest, EndpointBuffersAreReservedBeforeVariables) {
  usb().ReportBufferOutput = 64, usb().BufferOutput[1] = 64;
  usb().ReportBufferInput = 32, usb().BufferInput[1] = 32;
  Prepare();
  const RegisterMap& map = x_.d().RegisterMap;
  for (int offset = 0; offset < 2 * 8 + 64 + 32; ++offset)
    EXPECT_EQ(map(5, offset, 0).RegisterName, "REGUSB_Buffer") << offset;
  EXPECT_EQ(map(5, 0, 0).ArrayLength, 2 * 8 + 64 + 32 - 1);
  EXPECT_TRUE(map(5, 2 * 8 + 64 + 32, 0).RegisterName.empty());
  // Arrays large enough to fill banks 0 to 4 go round the area.
  for (int k = 0; k < 6; ++k) x_.Byte("fill" + std::to_string(k), 200);
  for (const auto& [name, address] : x_.Placed()) {
    if (name == "REGUSB_Buffer") continue;
    EXPECT_TRUE(address < 0x500 || address >= 0x500 + 2 * 8 + 64 + 32) << name << " at " << address;
  }
}

}  // namespace

namespace {

TEST_F(UsbRoutinesTest, StandardRequestLabelsStandInTheirOrder) {
  const Lines lines = Emit(EmitStandardRequests);
  Lines labels;
  for (const std::string& line : lines)
    if (line.rfind("LABEL_USB_STDR_", 0) == 0) labels.push_back(line.substr(15));
  EXPECT_EQ(labels, (Lines{"47", "3",  "4",  "48", "6",  "51", "7",  "8",  "38", "54",   "9",  "10", "12", "59",
                           "15", "13", "14", "39", "17", "18", "40", "19", "62", "68",   "69", "20", "63", "70",
                           "72", "72_1", "73", "71", "23", "64", "74", "75", "26", "65", "84", "85", "29", "41",
                           "42", "76", "77", "43", "44", "45"}));
  EXPECT_EQ(lines.front(), "LABEL_USB_StandardReq");
  EXPECT_TRUE(HasRun(lines, {"LABEL_USB_STDR_45", "        bsf     UEP0,0", "        Return"}));
  EXPECT_EQ(lines.back(), "        Return");
}

TEST_F(UsbRoutinesTest, SetConfigurationPlacesTheEndpointOneBuffers) {
  Lines lines = Emit(EmitStandardRequests);
  EXPECT_TRUE(HasRun(lines, {"        movlw   low (REGUSB_Buffer+0x10)", "        movwf   BD1OAL",
                             "        movlw   high (REGUSB_Buffer+0x10)", "        movwf   BD1OAH"}));
  EXPECT_TRUE(HasRun(lines, {"        movlw   low (REGUSB_Buffer+0x20)", "        movwf   BD1IAL",
                             "        movlw   high (REGUSB_Buffer+0x20)", "        movwf   BD1IAH"}));
  EXPECT_TRUE(HasRun(lines, {"        movlw   0X48", "        movwf   BD1IST", "        movlw   0X1E",
                             "        movwf   UEP1", "LABEL_USB_STDR_77"}));

  // Other report sizes move the IN buffer and the byte counts.
  usb().ReportBufferOutput = 64, usb().BufferOutput[1] = 64;
  usb().ReportBufferInput = 8, usb().BufferInput[1] = 8;
  lines = x_.Capture(EmitStandardRequests);
  EXPECT_TRUE(HasRun(lines, {"        movlw   0X40", "        movwf   BD1OBC"}));
  EXPECT_TRUE(HasRun(lines, {"        movlw   0X8", "        movwf   BD1IBC"}));
  EXPECT_NE(IndexOf(lines, "        movlw   low (REGUSB_Buffer+0x50)"), -1);
}

TEST_F(UsbRoutinesTest, DescriptorSenderAndInTokenUseTheDeclaredNames) {
  Lines lines = Emit(EmitSendDescriptor);
  EXPECT_EQ(lines.front(), "LABEL_USB_SendDescriptor");
  EXPECT_TRUE(HasRun(lines, {"LABEL_USB_SDP_3", "        movlw   0X40", "        xorwf   BD0IST,0",
                             "        andlw   0x40", "        iorlw   0x88", "        movwf   BD0IST",
                             "        Return"}));
  for (const std::string& line : lines) EXPECT_EQ(line.find("wreg"), std::string::npos) << line;
  lines = x_.Capture(EmitInToken);
  EXPECT_TRUE(HasRun(lines, {"        movff   REGUSB_Address,UADDR"}));
  EXPECT_TRUE(HasRun(lines, {"LABEL_USB_PIT_3", "        movlw   0X6", "        CPFSEQ  WREG1", "        Return",
                             "        Call    LABEL_USB_SendDescriptor", "        Return"}));
}


// Labels in their order; GET_REPORT(Input) announces at most one endpoint-0
// packet, the feature report its own size.
TEST_F(UsbRoutinesTest, ClassRequestsAnswerWithinOneEndpointZeroPacket) {
  Lines lines = Emit(EmitClassRequests);
  Lines labels;
  for (const std::string& line : lines)
    if (line.rfind("LABEL_", 0) == 0) labels.push_back(line);
  EXPECT_EQ(labels, (Lines{"LABEL_USB_ClassReq", "LABEL_USB_CLR_1", "LABEL_USB_CLR_9_1", "LABEL_USB_CLR_4",
                           "LABEL_USB_CLR_5", "LABEL_USB_CLR_6", "LABEL_USB_CLR_7", "LABEL_USB_CLR_8",
                           "LABEL_USB_CLR_9"}));
  EXPECT_TRUE(HasRun(lines, {"LABEL_USB_CLR_9", "        bsf     UEP0,0", "        Return"}));
  EXPECT_TRUE(HasRun(lines, {"LABEL_USB_CLR_4", "        movlw   0X9", "        CPFSEQ  WREG1",
                             "        GoTo    LABEL_USB_CLR_5", "        movwf   REGUSB_Req",
                             "        movff   REGUSB_Buffer_data+0x03,REGUSB_RepType", "        Return"}));
  EXPECT_TRUE(HasRun(lines, {"        movlw   0X2", "        movwf   WREG2", "        movlw   0X0", "        movwf   WREG2+1",
                             "        LFSR    FSR1,REGUSB_Buffer_Feature", "LABEL_USB_CLR_9_1"}));
  const struct {
    int input;
    const char* count;
  } cases[] = {{16, "0X8"}, {8, "0X8"}, {4, "0X4"}};
  for (const auto& k : cases) {
    usb().ReportBufferInput = k.input;
    lines = x_.Capture(EmitClassRequests);
    EXPECT_TRUE(HasRun(lines, {"        movff   REGUSB_Buffer_Ctr,POSTINC0", "        movff   REGUSB_Buffer_Ctr+1,INDF0",
                               std::string("        movlw   ") + k.count, "        movwf   BD0IBC"}))
        << k.input;
  }
  EXPECT_EQ(x_.Capture(EmitVendorRequests), (Lines{"VendorRequests", "        bsf     UEP0,0", "        Return"}));
}

// Only with the interrupt does an OUT on endpoint 1 reach LABEL_USB_Receive.
TEST_F(UsbRoutinesTest, OutTokenPassesEndpointOneOnlyWithTheInterrupt) {
  Lines lines = Emit(EmitOutToken);
  EXPECT_TRUE(HasRun(lines, {"LABEL_USB_POT_1", "        movlw   0x01<<3", "        CPFSEQ  WREG1", "        Return",
                             "        CALL    LABEL_USB_Receive", "LABEL_USB_POT_2", "        Return"}));
  EXPECT_TRUE(HasRun(lines, {"LABEL_USB_POT_3", "        movlw   0X8", "        movwf   BD0OBC"}));
  EXPECT_TRUE(HasRun(lines, {"        movlw   0X2", "        movwf   WREG2", "        movlw   0X0", "        movwf   WREG2+1",
                            "        LFSR    FSR1,REGUSB_Buffer_Feature",
                             "LABEL_USB_POT_5_1", "        movff   POSTINC0,POSTINC1", "        decfsz  WREG2"}));
  usb().Interrupt = 0;
  lines = x_.Capture(EmitOutToken);
  EXPECT_TRUE(HasRun(lines, {"LABEL_USB_POT_1", "LABEL_USB_POT_2", "        Return"}));
  EXPECT_EQ(IndexOf(lines, "        CALL    LABEL_USB_Receive"), -1);
}

// The copy lengths and byte counts follow the two report sizes; the send
// routine runs with the USB interrupt masked and restored on both exits.
TEST_F(UsbRoutinesTest, ReportRoutinesFollowTheReportSizes) {
  const struct {
    int output, input;
    const char* receiveCount;  // the literal of the receive loop and byte count
    const char* sendCount;     // the literal of the send loop and byte count
  } cases[] = {{16, 16, "0X10", "0X10"}, {8, 64, "0X8", "0X40"}};
  Prepare();
  for (const auto& k : cases) {
    usb().ReportBufferOutput = k.output;
    usb().ReportBufferInput = k.input;
    const Lines receive = x_.Capture(EmitUsbReceive);
    EXPECT_TRUE(HasRun(receive, {"LABEL_USB_Receive", "        BTFSC   BD1OST,0x07", "        Return",
                                 std::string("        movlw   ") + k.receiveCount, "        movwf   WREG2"}));
    EXPECT_TRUE(HasRun(receive, {"        movf    BD1OST,0", "        andlw   0x40", "        xorlw   0x40",
                                 "        iorlw   0x88", "        movwf   BD1OST",
                                 "        movlw   0x" + std::string(k.receiveCount + 2), "        movwf   BD1OBC",
                                 "        bsf     REGUSB_Flags,1", "        Return"}));
    const Lines send = x_.Capture(EmitUsbSend);
    EXPECT_TRUE(HasRun(send, {"LABEL_USB_Send", "        bcf     REGUSB_Flags,4", "        btfsc   PIE2,5",
                              "        bsf     REGUSB_Flags,4", "        bcf     PIE2,5",
                              "        call    LABEL_USB_Service", "        BTFSC   BD1IST,0x07",
                              "        GoTo    LABEL_USB_Send_2", std::string("        movlw   ") + k.sendCount,
                              "        movwf   WREG2"}));
    EXPECT_TRUE(HasRun(send, {std::string("        movlw   ") + k.sendCount, "        movwf   BD1IBC",
                              "        movf    BD1IST,0"}));
    EXPECT_TRUE(HasRun(send, {"        bsf     REGUSB_Flags,2", "LABEL_USB_Send_2", "        btfsc   REGUSB_Flags,4",
                              "        bsf     PIE2,5", "        Return"}));
  }
}

}  // namespace
