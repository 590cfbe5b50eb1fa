// The HID class requests, the reports on endpoint 1 and the HID statement,
// run on the simulator's USB module (18F4550) against the scripted host.
#include <gtest/gtest.h>

#include <numeric>

#include "veldrano/compiler/usb/usb_run_fixture.h"

namespace {

using namespace veldrano::compiler::testing;

class HidRunTest : public UsbRunFixture, public ::testing::Test {
 protected:
  void Load(int16_t interrupt, const std::vector<std::string>& program) {
    UsbRunFixture::Load("18F4550", true, interrupt, program);
  }
  // Toggles of the packets of `token` that went over.
  static std::vector<int> Toggles(const UsbHost::Result& r, qorsim::UsbToken token) {
    std::vector<int> toggles;
    for (const UsbHost::Packet& p : r.packets)
      if (p.token == token && p.completed) toggles.push_back(p.toggle);
    return toggles;
  }
  uint16_t ControlReport() { return static_cast<uint16_t>(Variable("REGUSB_Buffer_Ctr", 1) << 8 | Variable("REGUSB_Buffer_Ctr")); }
};

// Bytes first, first + 1, ... (16 of them unless told).
Bytes Counting(uint8_t first, std::size_t count = 16) {
  Bytes out(count);
  std::iota(out.begin(), out.end(), first);
  return out;
}

// The class requests of a configured device, one after the other; vendor
// requests stall.
TEST_F(HidRunTest, ClassRequestsAnswerAndVendorRequestsStall) {
  ASSERT_NO_FATAL_FAILURE(Load(-1, {"HID INIT", "done:", "GOTO done"}));
  ASSERT_NO_FATAL_FAILURE(Configure());
  const struct {
    const char* what;
    UsbSetup setup;
    Bytes data;  // the data stage of a control write
    bool stalls;
    Bytes reply;
  } steps[] = {
      {"protocol after the initialisation", {0xA1, 0x03, 0, 0, 1}, {}, false, {0x01}},
      {"SET_PROTOCOL boot", {0x21, 0x0B, 0, 0, 0}, {}, false, {}},
      {"protocol", {0xA1, 0x03, 0, 0, 1}, {}, false, {0x00}},
      {"SET_IDLE 0x7D00", {0x21, 0x0A, 0x7D00, 0, 0}, {}, false, {}},
      {"idle", {0xA1, 0x02, 0, 0, 1}, {}, false, {0x7D}},
      {"SET_IDLE 0", {0x21, 0x0A, 0, 0, 0}, {}, false, {}},
      {"idle", {0xA1, 0x02, 0, 0, 1}, {}, false, {0x00}},
      {"SET_REPORT feature", {0x21, 0x09, 0x0300, 0, 2}, {0xAB, 0xCD}, false, {}},
      {"GET_REPORT feature", {0xA1, 0x01, 0x0300, 0, 2}, {}, false, {0xAB, 0xCD}},
      {"SET_REPORT output", {0x21, 0x09, 0x0200, 0, 2}, {0x34, 0x12}, false, {}},
      {"GET_REPORT input", {0xA1, 0x01, 0x0100, 0, 8}, {}, false, {}},
      {"GET_REPORT output type", {0xA1, 0x01, 0x0200, 0, 8}, {}, true, {}},
      {"class request 4", {0xA1, 0x04, 0, 0, 1}, {}, true, {}},
      {"vendor request in", {0xC0, 0x01, 0, 0, 1}, {}, true, {}},
      {"vendor request out", {0x40, 0x01, 0, 0, 0}, {}, true, {}},
  };
  for (const auto& step : steps) {
    const UsbHost::Result r = step.setup.requestType & 0x80 ? Read(step.setup) : Write(step.setup, step.data);
    EXPECT_EQ(r.stalled, step.stalls) << step.what << ": " << r.error << "\n" << host_->LogText();
    if (step.stalls) {
      EXPECT_EQ(sim().ReadRegister("UEP0") & kEpstall, kEpstall) << step.what;
      continue;
    }
    EXPECT_TRUE(r.ok()) << step.what << ": " << r.error << "\n" << host_->LogText();
    if (step.setup.request == 0x01 && step.setup.value == 0x0100) {
      // One endpoint-0 packet, the control report in its first two bytes.
      ASSERT_EQ(r.data.size(), 8u) << host_->LogText();
      EXPECT_EQ(Bytes(r.data.begin(), r.data.begin() + 2), (Bytes{0x34, 0x12}));
    } else {
      EXPECT_EQ(r.data, step.reply) << step.what;
    }
  }
  EXPECT_EQ(Variable("REGUSB_Req"), 0xFF);
}

// SET_REPORT takes exactly two bytes: the status stage answers them; a data
// stage of another length is taken from the bus, dropped, and its status
// stage stalls.
TEST_F(HidRunTest, SetReportDataStageAndItsStatus) {
  ASSERT_NO_FATAL_FAILURE(Load(-1, {"HID INIT", "done:", "GOTO done"}));
  ASSERT_NO_FATAL_FAILURE(Configure());
  UsbHost::Result r = Write({0x21, 0x09, 0x0200, 0, 2}, {0x78, 0x56});
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  EXPECT_EQ(ControlReport(), 0x5678);
  EXPECT_EQ(Toggles(r, qorsim::UsbToken::kOut), std::vector<int>{1});
  ASSERT_EQ(Toggles(r, qorsim::UsbToken::kIn), std::vector<int>{1}) << "zero-length DATA1 status";
  EXPECT_TRUE(r.data.empty());

  for (const Bytes& data : {Counting(1, 8), Counting(1, 3)}) {
    r = Write({0x21, 0x09, 0x0200, 0, static_cast<uint16_t>(data.size())}, data);
    EXPECT_EQ(Toggles(r, qorsim::UsbToken::kOut), std::vector<int>{1}) << data.size() << "\n" << host_->LogText();
    EXPECT_TRUE(r.stalled) << data.size() << "\n" << host_->LogText();
    EXPECT_EQ(ControlReport(), 0x5678) << data.size();
    EXPECT_EQ(Variable("REGUSB_Req"), 0xFF);
  }
  // The next request is served again.
  r = Read({0xA1, 0x02, 0, 0, 1});
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
}

// A program that answers every output report with the report plus one in
// every byte; three reports each way, the toggles alternating from DATA0.
TEST_F(HidRunTest, ProgramAnswersEachReportOnEndpointOne) {
  ASSERT_NO_FATAL_FAILURE(Load(-1, {"DIM r(15) AS BYTE", "DIM k AS BYTE", "HID INIT", "top:",
                                    "IF HID_Receive_R = .0 THEN GOTO top", "HID RECEIVE r()", "FOR k = .0 TO .15",
                                    "r(k) = r(k) + .1", "NEXT", "HID SEND r()", "GOTO top"}));
  ASSERT_NO_FATAL_FAILURE(Configure());
  std::vector<int> outToggles, inToggles;
  for (uint8_t n = 0; n < 3; ++n) {
    const Bytes report = Counting(static_cast<uint8_t>(0x10 * n + 0x20));
    UsbHost::Result r = host_->Out(1, report);
    ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
    for (int t : Toggles(r, qorsim::UsbToken::kOut)) outToggles.push_back(t);
    r = host_->In(1);
    ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
    EXPECT_EQ(r.data, Counting(static_cast<uint8_t>(0x10 * n + 0x21))) << int{n};
    for (int t : Toggles(r, qorsim::UsbToken::kIn)) inToggles.push_back(t);
    host_->Run(kHostPause);
  }
  EXPECT_EQ(outToggles, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(inToggles, (std::vector<int>{0, 1, 0}));
  for (const UsbHost::Packet& p : host_->Log()) EXPECT_FALSE(p.dropped && p.endpoint == 1) << p.Text();
  EXPECT_EQ(sim().ReadRegister("PIE2") & 0x20, 0x20) << "USBIE back on";
}

// Without the interrupt: a SEND while the host has not taken the previous
// report copies nothing and leaves HID_Send_R clear.
TEST_F(HidRunTest, SendWhileTheInBufferIsOwnedCopiesNothing) {
  ASSERT_NO_FATAL_FAILURE(Load(0, {"DIM first AS BYTE", "HID INIT", "HID SEND \"A\"",
                                   "IF HID_Send_R = .1 THEN first = .1", "HID SEND \"B\"", "done:", "GOTO done"}));
  ASSERT_NO_FATAL_FAILURE(Configure());
  ASSERT_TRUE(RunTo("LABEL_done"));
  EXPECT_EQ(Variable("first"), 1) << "the first report handed over";
  EXPECT_EQ(Variable("REGUSB_Flags") & 0x04, 0) << "HID_Send_R";
  EXPECT_EQ(Variable("REGUSB_Buffer_IO"), 'B') << "the report stays in the buffer";
  const UsbHost::Result r = host_->In(1);
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  Bytes first(16, 0);
  first[0] = 'A';
  EXPECT_EQ(r.data, first);
  EXPECT_EQ(Toggles(r, qorsim::UsbToken::kIn), std::vector<int>{0});
}

// Elements with a variable index, nested too, between whole arrays and
// literals: every item finds its bytes in the report.
TEST_F(HidRunTest, ElementsWithVariableIndicesKeepTheirPlaceInTheReport) {
  ASSERT_NO_FATAL_FAILURE(Load(0, {"DIM buf(3) AS BYTE", "DIM idx(3) AS BYTE", "DIM rest(15) AS BYTE",
                                   "DIM i AS BYTE", "HID INIT", "i = .2", "idx(2) = .1", "top:",
                                   "ASM CALL LABEL_USB_Receive", "IF HID_Receive_R = .0 THEN GOTO top",
                                   "HID RECEIVE buf(i), buf(idx(i)), rest()",
                                   "HID SEND buf(idx(i)), buf(i), .7, rest()", "done:", "GOTO done"}));
  ASSERT_NO_FATAL_FAILURE(Configure());
  UsbHost::Result r = host_->Out(1, Counting(10));
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  ASSERT_TRUE(RunTo("LABEL_done"));
  EXPECT_EQ(Variable("buf", 2), 10);
  EXPECT_EQ(Variable("buf", 1), 11);
  for (uint32_t k = 0; k < 14; ++k) EXPECT_EQ(Variable("rest", k), 12 + k) << k;
  r = host_->In(1);
  ASSERT_TRUE(r.ok()) << r.error << "\n" << host_->LogText();
  Bytes expected = {11, 10, 7};
  for (uint8_t k = 0; k < 13; ++k) expected.push_back(static_cast<uint8_t>(12 + k));
  EXPECT_EQ(r.data, expected);
}

}  // namespace
