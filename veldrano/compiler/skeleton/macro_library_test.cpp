/*
 * Runs the macro library writer for a range of devices and settings and compares the assembler
 * text it produces line by line. Each test builds a SkeletonFixture from a device name, changes
 * the model, and only then calls Library, because the writer reads the settings while it runs.
 * Macro cuts a single macro out of the result and Has looks for a single line. The tests follow
 * the order of the library: table reads, rotates, character jump, decimal conversions and
 * serial-EEPROM macros.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/skeleton/skeleton_test_support.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::SkeletonFixture;

namespace {

using Lines = std::vector<std::string>;

// Returns the fixture's whole assembler text, not just what this call added; tests that compare
// two settings therefore use a fixture for each.
Lines Library(SkeletonFixture& f) {
  EmitMacroLibrary(f.c());
  return f.Asm();
}

// Compares whole lines, so blanks and letter case count: "BCF" and "bcf" are different lines here.
bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines from the one equal to `first` up to and including the next "ENDM".
Lines Macro(const Lines& lines, const std::string& first) {
  // The match is on the header line, so "Local" lines written in front of a macro are not part of
  // the result.
  auto it = std::find(lines.begin(), lines.end(), first);
  // A missing macro gives an empty list, which then fails the caller's comparison or size check.
  if (it == lines.end()) return {};
  auto end = std::find(it, lines.end(), "        ENDM");
  // Without an "ENDM" the rest of the text is returned; adding 1 to the end iterator would be
  // invalid.
  return Lines(it, end == lines.end() ? end : end + 1);
}

// Meets every condition for the serial-EEPROM macros on a device that has the SSP control
// register. The three codes differ from each other, so a mix-up between them shows in the movlw
// lines. Tests that want another value must set it after this call.
void EnableSerialEeprom(ProjectModel& m) {
  m.SSp.IC2Enable = 1;
  m.SSp.SSPmode = 0;
  m.SSp.IstructionEnable = true;
  m.SSp.WREN = 6;
  m.SSp.RDSR = 5;
  m.SSp.WRSR = 1;
  m.SSp.SPImodes = 3;  // the clock idles high
}

}  // namespace

// The comparison covers the whole library, so it also shows that the other groups stay out under
// the fixture's default settings.
TEST(MacroLibrary, MidrangeTableReadGoesThroughPclath) {
  SkeletonFixture f("16F877A");
  ASSERT_TRUE(f.loaded);
  EXPECT_EQ(Library(f), (Lines{"        Local   Table", "        Local   OffSet", "Get@Tab MACRO   Table,OffSet",
                               "        MOVLW   HIGH Table", "        MOVWF   PCLATH", "        MOVLW   LOW Table",
                               "        BANKSEL OffSet", "        ADDWF   OffSet,0", "        BTFSC   STATUS,C",
                               "        INCF    PCLATH,1", "        Call    Table", "        ENDM"}));
}

// GLcd is enabled on purpose: the character jump is then missing because of the PCLATH register
// and not because of the setting. The table read has no page set-up either, only the low byte of
// the address plus the offset.
TEST(MacroLibrary, DeviceWithoutPclathGetsShortTableReadAndNoCharacterJump) {
  for (const char* device : {"10F200", "16F54"}) {
    SkeletonFixture f(device);
    ASSERT_TRUE(f.loaded) << device;
    f.model->GLcd.Enable = true;
    EXPECT_EQ(Library(f), (Lines{"        Local   Table", "        Local   OffSet", "Get@Tab MACRO   Table,OffSet",
                                 "        MOVLW   LOW Table", "        BANKSEL OffSet", "        ADDWF   OffSet,0",
                                 "        Call    Table", "        ENDM"}))
        << device;
  }
}

TEST(MacroLibrary, Qor18TableReadsAndRotatesFollowUsb) {
  SkeletonFixture f("18F4550");
  ASSERT_TRUE(f.loaded);
  f.model->UsbSettings.Enabled = false;
  Lines plain = Library(f);
  // On the 18-series a third "Local" line, for File, precedes the header; the rotate macros take a
  // parameter of that name.
  EXPECT_EQ(Lines(plain.begin(), plain.begin() + 4),
            (Lines{"        Local   Table", "        Local   OffSet", "        Local   File",
                   "Get@Tab MACRO   Table,OffSet"}));
  // The count runs from the header to "ENDM", both included.
  EXPECT_EQ(Macro(plain, "Get@Tab MACRO   Table,OffSet").size(), 20u);
  EXPECT_FALSE(Has(plain, "Get@Db  MACRO   Table,OffSet"));
  EXPECT_EQ(Macro(plain, "RLF     MACRO   OffSet,File"),
            (Lines{"RLF     MACRO   OffSet,File", "        RLCF    OffSet,File", "        nop", "        ENDM"}));
  EXPECT_EQ(Macro(plain, "RRF     MACRO   OffSet,File"),
            (Lines{"RRF     MACRO   OffSet,File", "        RRCF    OffSet,File", "        nop", "        ENDM"}));

  // A fresh fixture keeps the lines of the run without USB out of this text.
  SkeletonFixture usb("18F4550");
  usb.model->UsbSettings.Enabled = true;
  const Lines withUsb = Library(usb);
  const Lines getDb = Macro(withUsb, "Get@Db  MACRO   Table,OffSet");
  // Stops the test here if the macro is missing or shorter, since the checks below index into it.
  ASSERT_EQ(getDb.size(), 16u);
  EXPECT_EQ(getDb[1], "        BANKSEL OffSet");
  EXPECT_EQ(getDb[2], "        movlw   UPPER(Table)");
  // The last instruction before "ENDM": destination 0 leaves the byte read from the table in W.
  EXPECT_EQ(getDb[14], "        MOVF    TABLAT, 0");
  // Between Get@Tab and RLF.
  const auto at = [&](const std::string& s) { return std::find(withUsb.begin(), withUsb.end(), s) - withUsb.begin(); };
  // Checks the order of the headers: Get@Db belongs to the table reads and so precedes the
  // rotates.
  EXPECT_LT(at("Get@Tab MACRO   Table,OffSet"), at("Get@Db  MACRO   Table,OffSet"));
  EXPECT_LT(at("Get@Db  MACRO   Table,OffSet"), at("RLF     MACRO   OffSet,File"));
}

TEST(MacroLibrary, CharacterJumpNeedsGlcdAndPclath) {
  SkeletonFixture off("16F877A");
  EXPECT_FALSE(Has(Library(off), "Gt@char MACRO   Table,OffSet,OffSet1"));
  // The 18-series jumps twice the offset: two bytes to a retlw entry.
  const struct {
    // The expected size counts header and "ENDM". The offset line is the addition typical of each
    // form: the midrange adds OffSet to HIGH Table, while the 18-series adds OffSet1 to itself to
    // double it.
    const char* device;
    std::size_t size;
    const char* offsetLine;
  } cases[] = {{"16F877A", 12, "        addwf   OffSet,0"}, {"18F452", 18, "        addwf   OffSet1,0"}};
  for (const auto& k : cases) {
    SkeletonFixture on(k.device);
    on.model->GLcd.Enable = true;
    const Lines lines = Library(on);
    const Lines gt = Macro(lines, "Gt@char MACRO   Table,OffSet,OffSet1");
    ASSERT_EQ(gt.size(), k.size) << k.device;
    EXPECT_TRUE(Has(gt, k.offsetLine)) << k.device;
    // The write to PCL has to be the last instruction, as nothing after it in the macro would run.
    EXPECT_EQ(gt[gt.size() - 2], "        movwf   PCL");
    // The header is known to be present from the size check above, and the table reads come before
    // it, so stepping back one line stays inside the list.
    auto it = std::find(lines.begin(), lines.end(), gt[0]);
    EXPECT_EQ(*(it - 1), "        Local   OffSet1");
  }
}

TEST(MacroLibrary, DecimalConversionsFollowTheWidthsInUse) {
  struct Case {
    const char* device;
    // Flags are given as -1 for true and 0 for false.
    int16_t decAsc, decBcd, word, isLong;
    Lines heads;  // the Mov@ headers and the LOCAL lines, in order
  };
  // The first row has both widths in use but no decimal conversion, so nothing may appear. The
  // second has no wide variables and still gets Mov@L. The last shows the three widths from widest
  // to narrowest, without the LOCAL lines because the device is an 18-series one.
  const Case cases[] = {
      {"16F877A", 0, 0, -1, -1, {}},
      {"16F877A", -1, 0, 0, 0, {"        LOCAL   OffSet1", "        LOCAL   OffSet2", "Mov@L   macro   Table,OffSet,OffSet1,OffSet2"}},
      {"16F877A", 0, -1, -1, 0,
       {"        LOCAL   OffSet1", "        LOCAL   OffSet2", "Mov@LH  macro   Table,OffSet,OffSet1,OffSet2",
        "Mov@L   macro   Table,OffSet,OffSet1,OffSet2"}},
      {"18F452", -1, -1, -1, -1,
       {"Mov@LHU macro   Table,OffSet,OffSet1,OffSet2", "Mov@LH  macro   Table,OffSet,OffSet1,OffSet2",
        "Mov@L   macro   Table,OffSet,OffSet1,OffSet2"}},
  };
  for (const Case& k : cases) {
    SkeletonFixture f(k.device);
    FeatureUse& use = f.model->compiler.FeatureUse;
    use.DecAscUsed = k.decAsc;
    use.DecBcdUsed = k.decBcd;
    use.UsesWordVariables = k.word;
    use.UsesLongVariables = k.isLong;
    const Lines lines = Library(f);
    Lines heads;
    // The search for "LOCAL" is case-sensitive, which keeps out the "Local   OffSet" line of the
    // table reads.
    for (const std::string& l : lines)
      if (l.rfind("Mov@", 0) == 0 || l.find("LOCAL   OffSet") != std::string::npos) heads.push_back(l);
    EXPECT_EQ(heads, k.heads) << k.device << " " << k.decAsc << k.decBcd << k.word << k.isLong;
  }

  // Checks one complete macro, to see that head and loop join up: 8 lines of Mov@LHU followed by
  // the 9 of the shared tail, with the only "ENDM" at the very end.
  SkeletonFixture f("16F877A");
  f.model->compiler.FeatureUse.DecAscUsed = true;
  f.model->compiler.FeatureUse.UsesLongVariables = true;
  EXPECT_EQ(Macro(Library(f), "Mov@LHU macro   Table,OffSet,OffSet1,OffSet2"),
            (Lines{"Mov@LHU macro   Table,OffSet,OffSet1,OffSet2", "        movlw   low Table", "        BANKSEL OffSet",
                   "        movwf   OffSet", "        movlw   high Table", "        movwf   OffSet+1",
                   "        movlw   upper Table", "        movwf   OffSet+2", "Label#v(OffSet2)",
                   "        Call    LABEL_DecAsc", "        Btfss   Status,0", "        GOTO    Label_F#v(OffSet2)",
                   "        BANKSEL OffSet1", "        INCF    OffSet1,1", "        GOTO    Label#v(OffSet2)",
                   "Label_F#v(OffSet2)", "        ENDM"}));
}

TEST(MacroLibrary, SerialEepromBankFormOnMidrange) {
  SkeletonFixture f("16F877A");
  // The bank form is chosen by this count; with 0 the device would get the plain form and the
  // comparisons below would make no sense.
  ASSERT_GE(f.device().BankSelectInstructions, 1);
  EnableSerialEeprom(*f.model);
  // 159 must come out as 0X9F, which shows the conversion to hexadecimal. The 0 for the status
  // write shows that a zero code is still loaded with a movlw.
  f.model->SSp.WREN = 159;
  f.model->SSp.WRSR = 0;
  const Lines lines = Library(f);
  EXPECT_EQ(Macro(lines, "CAL@L   MACRO   OffSet"), (Lines{"CAL@L   MACRO   OffSet", "        CALL    OffSet", "        ENDM"}));
  EXPECT_EQ(Macro(lines, "BC@F    MACRO   Port,CS"),
            (Lines{"BC@F    MACRO   Port,CS", "        BANKSEL Port", "        BCF     Port,CS", "        ENDM"}));
  // The operand "SSPCON,4" comes from the look-up of CKP. It is cleared before the chip select
  // rises and set again after it, because SPImodes 3 idles high.
  EXPECT_EQ(Macro(lines, "SPI@WREN    MACRO   Port,CS"),
            (Lines{"SPI@WREN    MACRO   Port,CS", "        BC@F    Port,CS", "        nop", "        movlw   0X9F",
                   "        CAL@L   LABEL_SPI_TRASM", "        BC@F    SSPCON,4", "        nop", "        BS@F    Port,CS",
                   "        nop", "        BS@F    SSPCON,4", "        nop", "        ENDM"}));
  // Reading the status leaves CKP alone, so no SSPCON line appears; the second byte sent is 0xFF
  // here and 0x00 in SPI@BUSY.
  EXPECT_EQ(Macro(lines, "SPI@RDSR    MACRO   Port,CS"),
            (Lines{"SPI@RDSR    MACRO   Port,CS", "        movlw   0X5", "        CAL@L   LABEL_SPI_TRASM",
                   "        movlw   0XFF", "        CAL@L   LABEL_SPI_TRASM", "        BS@F    Port,CS", "        nop",
                   "        ENDM"}));
  EXPECT_EQ(Macro(lines, "SPI@WRSR    MACRO   Port,CS"),
            (Lines{"SPI@WRSR    MACRO   Port,CS", "        BC@F    Port,CS", "        nop", "        movlw   0X0",
                   "        CAL@L   LABEL_SPI_TRASM", "        movlw   0X0", "        CAL@L   LABEL_SPI_TRASM",
                   "        BC@F    SSPCON,4", "        nop", "        BS@F    Port,CS", "        nop",
                   "        BS@F    SSPCON,4", "        nop", "        ENDM"}));
  EXPECT_EQ(Macro(lines, "SPI@BUSY    MACRO   Port,CS"),
            (Lines{"SPI@BUSY    MACRO   Port,CS", "        BC@F    Port,CS", "        nop", "        movlw   0X5",
                   "        CAL@L   LABEL_SPI_TRASM", "        movlw   0X0", "        CAL@L   LABEL_SPI_TRASM",
                   "        BS@F    Port,CS", "        nop", "        ENDM"}));
  // The "Local" lines stand directly in front of the first helper.
  auto local = std::find(lines.begin(), lines.end(), "        Local   Port");
  ASSERT_NE(local, lines.end());
  EXPECT_EQ(*(local + 1), "        Local   CS");
  EXPECT_EQ(*(local + 2), "CAL@L   MACRO   OffSet");
}

TEST(MacroLibrary, SerialEepromPlainFormWithoutBankSelects) {
  SkeletonFixture f("16F877A");
  EnableSerialEeprom(*f.model);
  // Forces the plain form on a device that normally takes the bank form, so both can be compared
  // for the same registers. It has to be set before the library is written.
  f.device().BankSelectInstructions = 0;
  const Lines lines = Library(f);
  // The helpers must be gone along with their uses; the macros below use CALL, bcf and bsf
  // directly and have no nops.
  EXPECT_FALSE(Has(lines, "CAL@L   MACRO   OffSet"));
  EXPECT_FALSE(Has(lines, "BS@F    MACRO   Port,CS"));
  EXPECT_EQ(Macro(lines, "SPI@WREN    MACRO   Port,CS"),
            (Lines{"SPI@WREN    MACRO   Port,CS", "        bcf     Port,CS", "        movlw   0X6",
                   "        CALL    LABEL_SPI_TRASM", "        bcf     SSPCON,4", "        bsf     Port,CS",
                   "        bsf     SSPCON,4", "        ENDM"}));
  EXPECT_EQ(Macro(lines, "SPI@RDSR    MACRO   Port,CS"),
            (Lines{"SPI@RDSR    MACRO   Port,CS", "        movlw   0X5", "        CALL    LABEL_SPI_TRASM",
                   "        movlw   0XFF", "        CALL    LABEL_SPI_TRASM", "        bsf     Port,CS", "        ENDM"}));
  EXPECT_EQ(Macro(lines, "SPI@WRSR    MACRO   Port,CS"),
            (Lines{"SPI@WRSR    MACRO   Port,CS", "        bcf     Port,CS", "        movlw   0X1",
                   "        CALL    LABEL_SPI_TRASM", "        movlw   0X0", "        CALL    LABEL_SPI_TRASM",
                   "        bcf     SSPCON,4", "        bsf     Port,CS", "        bsf     SSPCON,4", "        ENDM"}));
  EXPECT_EQ(Macro(lines, "SPI@BUSY    MACRO   Port,CS"),
            (Lines{"SPI@BUSY    MACRO   Port,CS", "        bcf     Port,CS", "        movlw   0X5",
                   "        CALL    LABEL_SPI_TRASM", "        movlw   0X0", "        CALL    LABEL_SPI_TRASM",
                   "        bsf     Port,CS", "        ENDM"}));
  EXPECT_TRUE(LineKeyForTests::Words(*f.compiler)[1].empty());  // the library writes no token of the line
}

// With the clock idling low the macros leave CKP clear: the status write
// clears every block protection bit.
TEST(MacroLibrary, SerialEepromMacrosKeepTheConfiguredClockIdleLevel) {
  // Runs both forms, since each writes the CKP line by a different route.
  for (const int bankSelects : {1, 0}) {
    SkeletonFixture f("16F877A");
    EnableSerialEeprom(*f.model);
    // Replaces the 3 set by EnableSerialEeprom just above; mode 0 gives polarity 0.
    f.model->SSp.SPImodes = 0;
    f.device().BankSelectInstructions = bankSelects;
    const Lines wrsr = Macro(Library(f), "SPI@WRSR    MACRO   Port,CS");
    // Library runs a second time on the same fixture. Macro takes the first match, and the
    // settings have not changed in between, so both excerpts belong to the same configuration.
    const Lines wren = Macro(Library(f), "SPI@WREN    MACRO   Port,CS");
    const std::string restore = bankSelects ? "        BC@F    SSPCON,4" : "        bcf     SSPCON,4";
    ASSERT_GE(wrsr.size(), 4u);
    // The restoring line is third from the end in the bank form, before a nop and "ENDM", and
    // second from the end in the plain form, which has no nop.
    EXPECT_EQ(wrsr[wrsr.size() - (bankSelects ? 3 : 2)], restore);
    EXPECT_EQ(wren[wren.size() - (bankSelects ? 3 : 2)], restore);
    // The code of the status write is 1 here, so a load of 0X0 can only be the data byte after it.
    EXPECT_TRUE(Has(wrsr, "        movlw   0X0"));
    // With polarity 0 no line of the macro may set CKP, at whatever place.
    EXPECT_FALSE(Has(wren, bankSelects ? "        BS@F    SSPCON,4" : "        bsf     SSPCON,4"));
  }
}

TEST(MacroLibrary, Qor18SerialEepromFindsCkpInSspcon1) {
  SkeletonFixture f("18F452");
  EnableSerialEeprom(*f.model);
  const Lines wren = Macro(Library(f), "SPI@WREN    MACRO   Port,CS");
  ASSERT_EQ(wren.size(), 12u);
  EXPECT_EQ(wren[5], "        BC@F    SSPCON1,4");
  EXPECT_EQ(wren[9], "        BS@F    SSPCON1,4");
}

TEST(MacroLibrary, SerialEepromLeftOutUnlessEverySettingAsksForIt) {
  // Counts traces of the group beyond the SPI macros themselves: the BC@F and BS@F helpers and the
  // "Local   Port" line must be missing too.
  const auto spiLines = [](SkeletonFixture& f) {
    const Lines lines = Library(f);
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("SPI@") != std::string::npos || l.find("@F    MACRO") != std::string::npos ||
             l == "        Local   Port";
    });
  };
  struct Case {
    const char* what;
    const char* device;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    void (*change)(ProjectModel&);
  };
  // Each row breaks exactly one condition of an otherwise complete set-up, so a count of 0 has a
  // single cause. The last row changes no setting: there the device itself lacks the register.
  const Case cases[] = {
      {"slave mode 4", "16F877A", [](ProjectModel& m) { m.SSp.SSPmode = 4; }},
      {"slave mode 5", "16F877A", [](ProjectModel& m) { m.SSp.SSPmode = 5; }},
      {"instructions off", "16F877A", [](ProjectModel& m) { m.SSp.IstructionEnable = false; }},
      {"MSSP off", "16F877A", [](ProjectModel& m) { m.SSp.IC2Enable = 0; }},
      {"no SSPCON", "16F628A", [](ProjectModel&) {}},
  };
  for (const Case& k : cases) {
    SkeletonFixture f(k.device);
    EnableSerialEeprom(*f.model);
    // Has to come after EnableSerialEeprom, which would otherwise overwrite the change.
    k.change(*f.model);
    EXPECT_EQ(spiLines(f), 0) << k.what;
  }
}
