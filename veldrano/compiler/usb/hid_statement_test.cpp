// The HID statement's lines: the report filled or read item by item up to
// the report's size, with the USB interrupt masked around the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/statements/timer_osc_bits.h"
#include "veldrano/compiler/usb/hid_statement.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

class HidStatementTest : public ::testing::Test {
 protected:
  HidStatementTest() : x_("18F4550") {
    ResetUsbSettings(c().model);
    usb().Enabled = -1;
  }
  Compiler& c() { return x_.c(); }
  UsbSettings& usb() { return c().model.UsbSettings; }
  void Prepare() {
    c().records.InterruptTable[1] = "USB_Service";
    DeclareRuntimeRegisters(c(), CompileStatementTokens);
    SetInterruptBits(c());
    x_.Byte("b");
    x_.Word("x");
    x_.Long("l");
    x_.Byte("buf", 4);
    x_.Byte("big", 32);
    x_.Word("w", 4);
    x_.Byte("i");
    x_.Byte("idx", 4);
  }
  // The lines of HID followed by `tokens`.
  Lines Hid(const Lines& tokens) {
    auto& t = LineKeyForTests::Words(c());
    t.assign(kLineTokenCount, std::string());
    t[0] = "HID";
    std::copy(tokens.begin(), tokens.end(), t.begin() + 1);
    CheckStatement(c());  // the operand reader's record, as a compile makes it
    const Lines lines = x_.Capture(TranslateHidStatement);
    EXPECT_TRUE(x_.Diagnostics().empty()) << x_.Diagnostics().front();
    return lines;
  }
  ExprDevice x_;
};

// The lines around every RECEIVE and SEND: the flag cleared, the USB
// interrupt masked (its enable kept in REGUSB_Flags,3), FSR1 at the buffer.
Lines Opening(const char* flag) {
  return {std::string("        bcf     REGUSB_Flags,") + flag, "        bcf     REGUSB_Flags,3",
          "        btfsc   PIE2,5", "        bsf     REGUSB_Flags,3", "        bcf     PIE2,5",
          "        LFSR    FSR1,REGUSB_Buffer_IO"};
}
const Lines kClosing = {"        btfsc   REGUSB_Flags,3", "        bsf     PIE2,5"};

// Lines joined: Join({a, b}, {c}).
Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Lines Repeat(const std::string& line, int n) { return Lines(static_cast<std::size_t>(n), line); }
Lines Chars(const std::string& text) {
  Lines out;
  for (char ch : text) {
    out.push_back(std::string("        movlw   '") + ch + "'");
    out.push_back("        movwf   POSTINC1");
  }
  return out;
}
Lines Clears(int n) { return Repeat("        clrf    POSTINC1", n); }
const Lines kSend = {"        call    LABEL_USB_Send"};
// A whole-array copy through WREG2 at label LABEL<n>.
Lines ArrayLoop(const std::string& name, const std::string& count, int n, const std::string& move) {
  const std::string label = "LABEL" + std::to_string(n);
  return {"        LFSR    FSR0," + name, "        movlw   " + count, "        movwf   WREG2",
          "        movlw   0X0", "        movwf   WREG2+1", label, move,
          "        decfsz  WREG2", "        goto    " + label};
}
const std::string kToReport = "        movff   POSTINC0,POSTINC1";
const std::string kFromReport = "        movff   POSTINC1,POSTINC0";

TEST_F(HidStatementTest, SendFillsTheInputReport) {
  Prepare();
  struct Case {
    const char* what;
    Lines tokens;
    int input;
    Lines body;
  };
  const Case cases[] = {
      {"no items", {"SEND"}, 16, Join({Clears(16), kSend})},
      {"text and word", {"send", "\"AB\"", "x"}, 16,
       Join({Chars("AB"), {"        LFSR    FSR0,x", kToReport, kToReport}, Clears(12), kSend})},
      {"a text that names a variable", {"SEND", "\"b\""}, 2, Join({Chars("b"), Clears(1), kSend})},
      {"an apostrophe", {"SEND", "\"'\""}, 1, Join({{"        movlw   0x27", "        movwf   POSTINC1"}, kSend})},
      {"text longer than the report", {"SEND", "\"ABCDEFGHIJKLMNOPQRST\"", "b"}, 16,
       Join({Chars("ABCDEFGHIJKLMNOP"), kSend})},
      {"word with one byte left", {"SEND", "\"AB\"", "x"}, 3,
       Join({Chars("AB"), {"        LFSR    FSR0,x", kToReport}, kSend})},
      {"literals", {"SEND", ".300", ".5"}, 4,
       Join({{"        movlw   0X2C", "        movwf   POSTINC1", "        movlw   0X1", "        movwf   POSTINC1",
              "        movlw   0X5", "        movwf   POSTINC1"},
             Clears(1), kSend})},
      {"long and elements with literal indices", {"SEND", "l", "w(2)", "buf(1)"}, 6,
       Join({{"        LFSR    FSR0,l", kToReport, kToReport, kToReport, "        movff   w(2),POSTINC1",
              "        movff   w(2)+1,POSTINC1", "        movff   buf(1),POSTINC1"},
             kSend})},
  };
  for (const Case& k : cases) {
    usb().ReportBufferInput = k.input;
    EXPECT_EQ(Hid(k.tokens), Join({Opening("2"), k.body, kClosing})) << k.what;
  }
}

TEST_F(HidStatementTest, ReceiveReadsTheOutputReport) {
  Prepare();
  struct Case {
    const char* what;
    Lines tokens;
    int output;
    Lines body;
  };
  const Case cases[] = {
      {"array of four, then a byte", {"RECEIVE", "buf()", "b"}, 16,
       Join({ArrayLoop("buf", "0X4", 7, kFromReport), {"        LFSR    FSR0,b", kFromReport}})},
      {"array cut at the report's end", {"RECEIVE", "big()", "b"}, 16, ArrayLoop("big", "0X10", 7, kFromReport)},
      {"word array: one byte an index", {"RECEIVE", "w()"}, 16, ArrayLoop("w", "0X4", 7, kFromReport)},
      {"array in a report of 8", {"receive", "big()"}, 8, ArrayLoop("big", "0X8", 7, kFromReport)},
      {"texts and literals skipped", {"RECEIVE", "\"buf(1)\"", ".5", "b"}, 16, {"        LFSR    FSR0,b", kFromReport}},
      {"word and element", {"Receive", "x", "w(1)"}, 3,
       {"        LFSR    FSR0,x", kFromReport, kFromReport, "        movff   POSTINC1,w(1)"}},
  };
  for (const Case& k : cases) {
    usb().ReportBufferOutput = k.output;
    usb().ReportBufferInput = 64;
    c().records.LabelCounter = 7;
    EXPECT_EQ(Hid(k.tokens), Join({Opening("1"), k.body, kClosing})) << k.what;
  }
}

// An element with a variable index is reached through the file-select
// registers, FSR1 among them: it is moved by its place in the report and
// FSR1 pointed behind it again.
TEST_F(HidStatementTest, ElementsWithVariableIndicesAreMovedByTheirPlace) {
  Prepare();
  EXPECT_EQ(Hid({"RECEIVE", "buf(i)", "w(idx(i))", "b"}),
            Join({Opening("1"),
                  {"        movff   REGUSB_Buffer_IO+0x0,buf(i)", "        LFSR    FSR1,REGUSB_Buffer_IO+0x1",
                   "        movff   REGUSB_Buffer_IO+0x1,w(idx(i))", "        movff   REGUSB_Buffer_IO+0x2,w(idx(i))+1",
                   "        LFSR    FSR1,REGUSB_Buffer_IO+0x3", "        LFSR    FSR0,b", kFromReport},
                  kClosing}));
  // An element that fills the report leaves FSR1 alone: no byte follows it.
  usb().ReportBufferInput = 2;
  EXPECT_EQ(Hid({"SEND", "b", "w(i)"}),
            Join({Opening("2"), {"        LFSR    FSR0,b", kToReport, "        movff   w(i),REGUSB_Buffer_IO+0x1"},
                  kSend, kClosing}));
}

TEST_F(HidStatementTest, InitDetachAttachAndOtherSubKeywords) {
  Prepare();
  for (const char* init : {"INIT", "init", "Init"}) EXPECT_EQ(Hid({init}), Lines{"        CALL    LABEL_HIDinit"});
  EXPECT_EQ(Hid({"DETACH"}),
            (Lines{"        bcf     UCON,3", "        bsf     UCON,1", "        bcf     PIE2,5", "        clrf    USTAT"}));
  EXPECT_EQ(Hid({"attach"}), (Lines{"        bsf     UCON,3", "        bcf     UCON,1", "        bsf     PIE2,5"}));
  EXPECT_TRUE(Hid({"FOO", "b"}).empty());
}

// The checks run first: a refused statement gets its message and no code.
TEST(HidStatementChecks, RefusalsNameTheLine) {
  struct Case {
    bool usb;
    const char* line;
    const char* message;
  };
  const Case cases[] = {{false, "HID SEND .1", "5 - HID  Erred configuration of the peripheral one"},
                        {true, "HID FOO", "5 - FOO Error of syntax"},
                        {true, "HID RECEIVE .5", "5 - .5  Variable not defined"}};
  for (const Case& k : cases) {
    compiler::testing::CompileFixture f({"DIM a AS BYTE", "a = .1", "a = .2", "a = .3", "a = .4", k.line}, -1, "18F4550");
    ResetUsbSettings(*f.model);
    f.model->UsbSettings.Enabled = k.usb;
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    const Lines& d = f.diagnostics.lines;
    EXPECT_NE(std::find_if(d.begin(), d.end(), [&](const std::string& s) { return s.find(k.message) != std::string::npos; }),
              d.end())
        << k.line << ": " << (d.empty() ? std::string() : d.front());
    for (const std::string& line : f.Asm()) EXPECT_EQ(line.find("call    LABEL_USB_Send"), std::string::npos) << k.line;
  }
}

}  // namespace
