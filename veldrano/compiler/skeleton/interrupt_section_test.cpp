// The interrupt section: vector blocks, "High_Int" and "Low_Int" line by
// line, the entry-cycle estimate, and every context copy it names declared.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/skeleton/context_registers.h"
#include "veldrano/compiler/skeleton/interrupt_section.h"
#include "veldrano/compiler/skeleton/skeleton_test_support.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::SkeletonFixture;
using Lines = std::vector<std::string>;

namespace {

struct Section {
  Lines lines;
  int iec;
  int latency;
};

// Declares the run-time registers, then writes the section alone.
Section Write(SkeletonFixture& f) {
  DeclareRuntimeRegisters(f.c(), CompileStatementTokens);
  f.model->compiler.TrackedBank = 0;
  f.model->compiler.InterruptEntryCycles = 0;
  const std::size_t from = f.Asm().size();
  WriteInterruptSection(f.c());
  return {f.LinesFrom(from), f.model->compiler.InterruptEntryCycles, f.model->compiler.HandlerLatencyCycles};
}

// "mnemonic operands" in the instruction layout; an entry without a blank is a label line.
Lines Instructions(std::initializer_list<const char*> pairs) {
  Lines out;
  for (const char* p : pairs) {
    const std::string s(p);
    const std::size_t blank = s.find(' ');
    out.push_back(blank == std::string::npos ? s : "        " + s.substr(0, blank) +
                                                       std::string(8 - blank, ' ') + s.substr(blank + 1));
  }
  return out;
}

Lines Slice(const Lines& lines, const std::string& first, std::size_t count) {
  auto it = std::find(lines.begin(), lines.end(), first);
  if (it == lines.end()) return {};
  const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(lines.end() - it));
  return Lines(it, it + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

TEST(InterruptSection, WorkedExampleOnTheMidrangeCore) {
  SkeletonFixture f("16F877A");
  ASSERT_EQ(f.device().PageSelectInstructions, 2);
  f.model->AnyInterruptEnabled = true;
  f.model->InterruptFlagBits[4] = "RCIF";
  f.model->InterruptEnabled[4] = 1;
  f.model->InterruptFlagBits[6] = "TMR1IF";  // listed, not ticked: served while the program enables it
  f.model->compiler.InterruptTable[2] = "RCIF";
  f.model->compiler.InterruptTable[3] = "helper";  // an ordinary SUB: no dispatch
  f.model->compiler.InterruptTable[4] = "TMR1IF";
  const Section s = Write(f);
  // Each handler's flag, then its enable bit: 3 cycles (4 for RCIF, whose
  // enable test jumps over the call and the read of the byte) and the page
  // selection.
  EXPECT_EQ(s.iec, 33);
  EXPECT_EQ(s.latency, 30);
  Lines expected = {kHighVectorMarker};
  for (const Lines& part :
       {Instructions({"ORG 0x004", "movwf w_temp", "swapf STATUS,W", "clrf STATUS", "movwf status_temp",
                      "movf PCLATH,W", "movwf pclath_temp", "clrf PCLATH", "bcf STATUS,IRP", "movf FSR,W",
                      "movwf fsr_temp", "goto High_Int", "High_Int", "movf WREG1,w", "movwf WREG1_temp",
                      "movf WREG2,w", "movwf WREG2_temp", "movf WREG3,w", "movwf WREG3_temp", "movf WREG4,w",
                      "movwf WREG4_temp", "movf TABREG,w", "movwf TABREG_temp", "btfss PIR1,5", "goto LABEL_0",
                      "btfss PIE1,5", "goto LABEL_0", "call LABEL_RCIF", "btfsc PIR1,5", "movf RCREG,0", "LABEL_0",
                      "btfss PIR1,0",
                      "goto LABEL_1", "btfsc PIE1,0", "call LABEL_TMR1IF", "LABEL_1", ";", "movf WREG1_temp,w", "movwf WREG1", "movf WREG2_temp,w",
                      "movwf WREG2", "movf WREG3_temp,w", "movwf WREG3", "movf WREG4_temp,w", "movwf WREG4",
                      "movf TABREG_temp,w", "movwf TABREG", "movf fsr_temp,W", "movwf FSR", "movf pclath_temp,W",
                      "movwf PCLATH", "swapf status_temp,W", "movwf STATUS", "swapf w_temp,F", "swapf w_temp,W"}),
        Lines{"        retfie"}})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(s.lines, expected);
}

TEST(InterruptSection, WithoutInterruptsTheVectorOnlyReturns) {
  SkeletonFixture f("16F877A");
  f.model->compiler.InterruptTable[2] = "RCIF";
  const Section s = Write(f);
  EXPECT_EQ(s.lines, (Lines{kHighVectorMarker, "        ORG     0x004", "        retfie"}));
  EXPECT_EQ(s.iec, 2);
  EXPECT_EQ(s.latency, 0);
}

// High- and low-priority handlers on an 18-series device: both vectors save,
// both routines dispatch their own handlers and restore what they saved.
TEST(InterruptSection, TwoPrioritiesOnThe18Series) {
  SkeletonFixture f("18F452");
  ProjectModel& m = *f.model;
  m.AnyInterruptEnabled = true;
  m.AnyLowPriority = true;
  m.InterruptFlagBits[0] = "TMR0IF";
  m.InterruptEnabled[0] = 1;
  m.InterruptFlagBits[5] = "RCIF";
  m.InterruptEnabled[5] = 1;
  m.InterruptLowPriority[5] = 1;
  m.compiler.InterruptTable[2] = "TMR0IF";
  m.compiler.InterruptTable[3] = "RCIF";
  const Section s = Write(f);
  const Lines& l = s.lines;
  EXPECT_EQ(Slice(l, kHighVectorMarker, 7),
            (Lines{kHighVectorMarker, "        ORG     0x008", "        movwf   w_temp", "        movff   BSR,BSR_temp",
                   "        movff   STATUS,status_temp", "        clrf    STATUS", "        goto    High_Int"}));
  EXPECT_EQ(Slice(l, kLowVectorMarker, 7),
            (Lines{kLowVectorMarker, "        ORG     0x018", "        movwf   w_temp_Low",
                   "        movff   BSR,BSR_temp_Low", "        movff   STATUS,status_temp_Low", "        clrf    STATUS",
                   "        goto    Low_Int"}));
  EXPECT_EQ(Slice(l, "High_Int", 15),
            Instructions({"High_Int", "movff fsr0l,fsr0l_temp", "movff fsr0h,fsr0h_temp", "movff fsr1l,fsr1l_temp",
                          "movff fsr1h,fsr1h_temp", "movff fsr2l,fsr2l_temp", "movff fsr2h,fsr2h_temp",
                          "movff WREG1,WREG1_temp", "movff WREG2,WREG2_temp", "movff WREG3,WREG3_temp",
                          "movff WREG4,WREG4_temp", "movff TABREG,TABREG_temp", "btfss INTCON,2",
                          "goto LABEL_0", "btfsc INTCON,5"}));
  EXPECT_EQ(Slice(l, "        movff   TABREG_temp,TABREG", 11),
            Instructions({"movff TABREG_temp,TABREG", "movf w_temp,W", "movff BSR_temp,BSR",
                          "movff fsr0l_temp,fsr0l", "movff fsr0h_temp,fsr0h", "movff fsr1l_temp,fsr1l",
                          "movff fsr1h_temp,fsr1h", "movff fsr2l_temp,fsr2l", "movff fsr2h_temp,fsr2h",
                          "movff status_temp,STATUS", "retfie 0X00"}));
  EXPECT_EQ(Slice(l, "Low_Int", 12),
            Instructions({"Low_Int", "movff fsr0l,fsr0l_temp_Low", "movff fsr0h,fsr0h_temp_Low",
                          "movff fsr1l,fsr1l_temp_Low", "movff fsr1h,fsr1h_temp_Low", "movff fsr2l,fsr2l_temp_Low",
                          "movff fsr2h,fsr2h_temp_Low", "movff WREG1,WREG1_temp_Low", "movff WREG2,WREG2_temp_Low",
                          "movff WREG3,WREG3_temp_Low", "movff WREG4,WREG4_temp_Low",
                          "movff TABREG,TABREG_temp_Low"}));
  EXPECT_EQ(Slice(l, "        movff   TABREG_temp_Low,TABREG", 11),
            Instructions({"movff TABREG_temp_Low,TABREG", "movf w_temp_Low,W", "movff fsr0l_temp_Low,fsr0l",
                          "movff fsr0h_temp_Low,fsr0h", "movff fsr1l_temp_Low,fsr1l", "movff fsr1h_temp_Low,fsr1h",
                          "movff fsr2l_temp_Low,fsr2l", "movff fsr2h_temp_Low,fsr2h", "movff BSR_temp_Low,BSR",
                          "movff status_temp_Low,STATUS", "retfie 0X00"}));
  EXPECT_EQ(l.back(), "        retfie  0X00");
  // RCIF is low priority: dispatched from "Low_Int" only.
  EXPECT_EQ(std::count(l.begin(), l.end(), "        call    LABEL_RCIF"), 1);
  EXPECT_GT(std::find(l.begin(), l.end(), "        call    LABEL_RCIF") - l.begin(),
            std::find(l.begin(), l.end(), "Low_Int") - l.begin());
  // High: save 6 + goto 2 + three FSR pairs 12 + work registers 10; TMR0IF
  // latency + 7 (its flag and enable tests) + 0 pages + 1 bank instruction.
  // Low: + 16, RCIF + 4.
  EXPECT_EQ(s.iec, 30 + 16 + 4);
  EXPECT_EQ(s.latency, 48 + 4);
}

// The USB service routine is tested on USBIF and counted as a handler; on a
// device without USB, where the compile switched USB off, it is not called.
TEST(InterruptSection, UsbServiceOnlyWhereTheFirmwareIsWritten) {
  for (const char* device : {"18F4550", "16F877A"}) {
    SCOPED_TRACE(device);
    SkeletonFixture f(device);
    f.model->AnyInterruptEnabled = true;
    f.model->UsbSettings.Enabled = true;
    f.model->compiler.InterruptTable[1] = "USB_Service";
    const Section with = Write(f);
    const bool usb = std::string(device) == "18F4550";
    EXPECT_EQ(std::count(with.lines.begin(), with.lines.end(), "        call    LABEL_USB_Service"), usb ? 1 : 0);
    EXPECT_TRUE(f.diagnostics.lines.empty()) << ::testing::PrintToString(f.diagnostics.lines);
    if (!usb) continue;
    const auto call = std::find(with.lines.begin(), with.lines.end(), "        call    LABEL_USB_Service");
    EXPECT_EQ(*(call - 1), "        btfsc   PIR2,5");
    // 6 + goto 2 + three FSR pairs 12 + work registers of two bytes 18 + the handler 2.
    EXPECT_EQ(with.iec, 40);
  }
}

// A 24-bit program without 16-bit variables: the middle bytes of the work
// registers are saved too, and counted as the second-byte group; the long
// multiply's and divide's counter BCount is saved like a work register byte.
TEST(InterruptSection, LongWorkRegistersKeepAllThreeBytes) {
  int iec[2] = {};
  for (int word : {0, -1}) {
    SkeletonFixture f("16F877A");
    f.model->AnyInterruptEnabled = true;
    f.model->compiler.FeatureUse.UsesLongVariables = true;
    f.model->compiler.FeatureUse.UsesWordVariables = static_cast<int16_t>(word);
    const Section s = Write(f);
    for (const char* line : {"        movf    WREG4+1,w", "        movwf   WREG4_temp+1", "        movf    WREG4_temp+2,w",
                             "        movwf   WREG4+1", "        movf    BCount,w", "        movwf   BCount_temp",
                             "        movf    BCount_temp,w", "        movwf   BCount"})
      EXPECT_EQ(std::count(s.lines.begin(), s.lines.end(), line), 1) << line;
    iec[word == 0 ? 0 : 1] = s.iec;
  }
  EXPECT_EQ(iec[0], iec[1]);
  EXPECT_EQ(iec[0], 10 + 2 + 10 + 8 + 8 + 2);
}

// Every context copy that the section names is declared, and every declared
// copy is named, on every interrupt-capable device and priority mix.
TEST(InterruptSection, EveryContextCopyItNamesIsDeclaredAndNoOther) {
  struct Mix {
    int16_t high, low, word, lng;
  };
  const std::regex copy(R"(\b\w+_temp(_Low)?\b)");
  for (const char* device : {"16F84A", "16F628A", "16F877A", "12F675", "16F88", "18F452", "18F4520", "18F2550"}) {
    for (const Mix& mix : {Mix{-1, 0, 0, 0}, Mix{-1, -1, -1, 0}, Mix{0, -1, 0, -1}, Mix{-1, -1, -1, -1}}) {
      SCOPED_TRACE(std::string(device) + " " + std::to_string(mix.high) + std::to_string(mix.low) +
                   std::to_string(mix.word) + std::to_string(mix.lng));
      SkeletonFixture f(device);
      ProjectModel& m = *f.model;
      m.AnyInterruptEnabled = mix.high;
      m.AnyLowPriority = mix.low;
      m.compiler.FeatureUse.UsesWordVariables = mix.word;
      m.compiler.FeatureUse.UsesLongVariables = mix.lng;
      m.compiler.InterruptTable[2] = "TMR0IF";
      const Section s = Write(f);
      std::set<std::string> named;
      for (const std::string& line : s.lines)
        for (std::sregex_iterator it(line.begin(), line.end(), copy), end; it != end; ++it) named.insert(it->str());
      std::set<std::string> declared;
      const std::string& list = f.device().VariableSymbolList;
      for (std::sregex_iterator it(list.begin(), list.end(), copy), end; it != end; ++it) declared.insert(it->str());
      EXPECT_EQ(named, declared);
      EXPECT_TRUE(f.diagnostics.lines.empty()) << ::testing::PrintToString(f.diagnostics.lines);
    }
  }
}
