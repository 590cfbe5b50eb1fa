/*
 * Checks how LoadProjectSettings fills a ProjectModel from the settings files next to a project,
 * and that BuildProjectSettingsText gives the same text again afterwards. A test either saves a
 * prepared model or writes records by hand, calls Load, and then compares fields of model_ and
 * what observer_ collected. The fixture gives each test a new model, but inside one test
 * successive loads work on the same model_, so a value that a file does not set is the one held
 * before. Both file forms sit beside the project: .vdk holds records with @ between the fields,
 * .ini holds sections with keys.
 */
#include <gtest/gtest.h>

#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/model/project_test_support.h"

namespace veldrano {
namespace {

class SettingsReader : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::ScratchFolder("reader");
    model_ = testing::NewProject();
    // Has to be set before Load: the settings files are found as this path plus .vdk or .ini.
    model_.ProjectPath = (folder_ / "blink.MPT").string();
  }
  // Writes the records (one quoted line each) as the project's .vdk file.
  void WriteRecords(const std::vector<std::string>& records) {
    std::string text;
    // The quotes protect commas inside a record, as in PORTB,0; without them a comma would end the
    // record. Nothing is escaped, so a record passed in must not contain a quote.
    for (const std::string& r : records) text += "\"" + r + "\"\r\n";
    testing::WriteText(folder_ / "blink.MPT.vdk", text);
  }
  void Load(bool onlyProcessor = false) { LoadProjectSettings(model_, onlyProcessor, observer_); }

  std::filesystem::path folder_;
  ProjectModel model_;
  MemoryProjectObserver observer_;
};

// Written, read into a cleared model and written again: the same bytes.
std::string RoundTrip(const ProjectModel& source, const std::filesystem::path& folder) {
  // A copy, because ProjectPath has to point into the scratch folder while the caller's model
  // stays as it was for the comparison.
  ProjectModel saved = source;
  saved.ProjectPath = (folder / "trip.MPT").string();
  MemoryMessageBox messages;
  // EXPECT and not ASSERT, since googletest's fatal assertions can only be used in a function that
  // returns void.
  EXPECT_TRUE(SaveProjectSettings(saved, messages).ok());
  ProjectModel read = testing::NewProject();
  read.ProjectPath = saved.ProjectPath;
  NullProjectObserver observer;
  LoadProjectSettings(read, false, observer);
  return BuildProjectSettingsText(read);
}

TEST_F(SettingsReader, DefaultsRoundTripByteForByte) {
  ProjectModel m = testing::NewProject();
  EXPECT_EQ(RoundTrip(m, folder_), BuildProjectSettingsText(m));
}

TEST_F(SettingsReader, DistinctSettingsRoundTripByteForByte) {
  // Not restored by design, so DistinctProject leaves them as a new project
  // has them: DISPLAY's fourth COB6 entry (field 4 is not read), entry 0 of
  // the USB buffer lists (not read) and entries 1..15 (they follow the report
  // sizes), Cpref2 of the comparators (not in the file).
  ProjectModel m = testing::DistinctProject();
  const std::string expected = BuildProjectSettingsText(m);
  // A reader that stored nothing would give back the defaults, so the round trip proves something
  // only if the source text differs from them.
  const std::string defaults = BuildProjectSettingsText(testing::NewProject());
  ASSERT_NE(expected, defaults);
  EXPECT_EQ(RoundTrip(m, folder_), expected);
}

TEST_F(SettingsReader, DerivedFlagsFollowTheRecords) {
  ProjectModel m = testing::DistinctProject();
  m.ProjectPath = model_.ProjectPath;
  MemoryMessageBox messages;
  ASSERT_TRUE(SaveProjectSettings(m, messages).ok());
  Load();
  EXPECT_TRUE(model_.AnyInterruptEnabled);
  EXPECT_TRUE(model_.AnyLowPriority);
  EXPECT_TRUE(model_.InterruptListChanged);
  EXPECT_EQ(model_.LcdNBit, 0);
  // Word 1 field 10 and word 11 field 0 both expand ConfigVal{a}{b}0 to ConfigVal1100, so the key
  // alone cannot tell them apart. Checking both shows that each value returns to its own entry.
  EXPECT_EQ(model_.device.ConfigBitTable(1, 10, 0).ConfigVal, "V1_10");
  EXPECT_EQ(model_.device.ConfigBitTable(11, 0, 0).ConfigVal, "V11_0");
  // The sum is 194. ConfigMark1160 is again a key with two readings: word 11 field 6, or word 1
  // field 16.
  EXPECT_EQ(model_.device.ConfigBitTable(11, 6, 0).ConfigMark, 11 * 17 + 6 + 1);
  EXPECT_EQ(model_.PinAssignment[3], "PORTD/0/7");
  EXPECT_EQ(observer_.statusTexts, (std::vector<std::string>{"Qor18fq50 OSC=4MHz"}))
      << "the oscillator shown is the one held before Tex1 is read";
  EXPECT_EQ(observer_.processorNames, (std::vector<std::string>{"18fq50"}));
}

TEST_F(SettingsReader, ProcessorOnlyModeStopsAfterTheProcessor) {
  ProjectModel m = testing::DistinctProject();
  m.ProjectPath = model_.ProjectPath;
  MemoryMessageBox messages;
  ASSERT_TRUE(SaveProjectSettings(m, messages).ok());
  // Taken before Load, so that the comparison below catches anything the processor-only mode
  // touched.
  const std::string before = BuildProjectSettingsText(model_);
  Load(true);
  EXPECT_EQ(model_.DeviceName, "18fq50");
  // Still the starting value: Tex1 comes after MicroProc in the file and is not applied in this
  // mode.
  EXPECT_EQ(model_.OscillatorHz, "4000000");
  EXPECT_TRUE(model_.InterruptListChanged);
  EXPECT_FALSE(model_.AnyInterruptEnabled);
  EXPECT_EQ(observer_.processorNames.size(), 1u);
  // The name is the one expected difference. The new project has none, so clearing it must bring
  // back the earlier text exactly.
  model_.DeviceName.clear();
  EXPECT_EQ(BuildProjectSettingsText(model_), before) << "nothing but the processor changed";

  // Without a processor record the whole file is applied.
  WriteRecords({"GENERAL@Tex1@8000000", "RC5@ 3"});
  Load(true);
  EXPECT_EQ(model_.OscillatorHz, "8000000");
  EXPECT_EQ(model_.Rc5.TimeOut, 3);
}

TEST_F(SettingsReader, UnreadableRecordsKeysAndValuesLeaveSettingsAlone) {
  // Known values go in first; the checks below then tell whether a refused field kept what the
  // model held or was overwritten, for instance with 0.
  model_.Rc5.TimeOut = 9;
  model_.TimerSettings[0].Pre = 4;
  model_.TimerSettings[1].Post = 5;
  model_.PinDirection[1][0] = 1;
  model_.Matrix.Qta = 2;
  model_.OWire.Enable = true;
  model_.GeneralOptions[1] = 7;
  model_.Mot[0].Half = true;
  WriteRecords({
      "",                                 // blank line: nothing
      "UNKNOWN@1@2",                      // unknown section
      "GENERAL@NoSuchKey@1",              // unknown key
      "TIMERS@Timer(10).Pre@ 3",          // index out of range
      "PINOUT@PORT170@ 1",                // port 17 does not exist
      "TIMERS@Timer(0).Pre@ 256",         // byte out of range
      "TIMERS@Timer(1).Post@-1",          // negative byte
      "PINOUT@PORT10@abc",                // strict integer: not a number
      "Matrix@@@@@@@@@",                  // strict byte: empty
      "OWire@PORTC,1@maybe",              // flag: not a truth value; the pin is still taken
      "GENERAL@Cek31@ 2.5",               // integer: 2.5 rounds to 2
      "MOTOR@Mot(0).Half@",               // flag: empty
      "RC5",                              // fields missing
  });
  Load();
  EXPECT_EQ(model_.Rc5.TimeOut, 9);
  EXPECT_EQ(model_.TimerSettings[0].Pre, 4);
  EXPECT_EQ(model_.TimerSettings[1].Post, 5);
  EXPECT_EQ(model_.PinDirection[1][0], 1);
  // The record has nine empty fields and Qta is the ninth, so the empty text did reach its rule
  // and was refused there.
  EXPECT_EQ(model_.Matrix.Qta, 2);
  EXPECT_TRUE(model_.OWire.Enable);
  EXPECT_EQ(model_.OWire.DQpin, "PORTC,1");
  // This field is valid, so 7 is replaced. A half goes to the even neighbour: 2.5 gives 2 here,
  // and 3.5 gives 4 in RecordStepsApplyTheirDefaults.
  EXPECT_EQ(model_.GeneralOptions[1], 2);
  EXPECT_TRUE(model_.Mot[0].Half);
}

// A key coded with a blank is one blank in its field: it reads back as the
// blank. Any other field of the record reads trimmed, as it always did.
TEST_F(SettingsReader, AKeyCodedWithABlankReadsBackAsTheBlank) {
  ProjectModel m = testing::NewProject();
  // Entries 0 and 16 are the two ends of the code list; the last one is directly followed by
  // KeybEnable in the same record.
  m.KeypadSettings.CommRet[0] = " ";
  m.KeypadSettings.CommRet[16] = " ";
  EXPECT_EQ(RoundTrip(m, folder_), BuildProjectSettingsText(m));

  // Seventeen codes, then KeybEnable as the eighteenth field. A field of exactly one blank stays
  // as it is, while " 2" and "3 " lose their blank and two blanks become an empty text.
  WriteRecords({"KEYBOARD@CommRet@ @ 2@3 @  @@ 5 @6@7@8@9@A@B@C@D@E@F@ @ 1"});
  Load();
  const auto& codes = model_.KeypadSettings.CommRet;
  EXPECT_EQ(codes[0], " ");
  EXPECT_EQ(codes[1], "2");
  EXPECT_EQ(codes[2], "3");
  EXPECT_EQ(codes[3], "") << "two blanks are no key's code";
  EXPECT_EQ(codes[4], "");
  EXPECT_EQ(codes[5], "5");
  EXPECT_EQ(codes[16], " ");
  EXPECT_EQ(model_.KeypadSettings.KeybEnable, 1);
}

TEST_F(SettingsReader, RecordStepsApplyTheirDefaults) {
  WriteRecords({
      "INTERRUPT@Cek40@0@0@0@0@0@0",
      "INTERRUPT@Cek4p0@0@0@0@0@0@1",
      "SSP@ 0@ 0@-3@ 0@True@ 0@ 0@ 0@false@m@d@c@ 0@ 0@ 0@ 0@ 0@ 0@ 0@ 0@1",
      "LCD@Tex2@@@@@@0",
      "VREF@ 1@ 0@ 0@abc@ 0@ 0@ 0",
      "DISPLAY@a@b@c@d@@ 1",
      "EPWM@EPWMresa@8@1@20000",
      "TIMERS@Timer(2).Pre@ 3.5",
      "LCD@Cob4@PORTB,0@PORTB,1@PORTB,2@PORTD/0/7@k4@k5@k6@k7@k8@k9@k10@k11",
      "GENERAL@Tex1@ 20000000 ",
  });
  Load();
  // Cek40 gives 0 for source 5 and Cek4p0 gives 1, so this 1 comes from the priority record: a
  // low-priority source counts as enabled.
  EXPECT_EQ(model_.InterruptEnabled[5], 1);
  EXPECT_TRUE(model_.AnyInterruptEnabled);
  EXPECT_TRUE(model_.AnyLowPriority);
  const SspSettings& s = model_.SSp;
  // None of the numbers read is above 0, so each member takes its fallback from the table: -3
  // becomes 10, and the six zeros become 6, 4, 5, 1, 3 and 2.
  EXPECT_EQ((std::array<int, 7>{s.IC2devADDR, s.WREN, s.WRDI, s.RDSR, s.WRSR, s.READ, s.WRITE}),
            (std::array<int, 7>{10, 6, 4, 5, 1, 3, 2}));
  EXPECT_EQ(s.BitAddr, 0) << "the Bit Address row's first item, no address byte";
  EXPECT_TRUE(s.IC2Master);
  EXPECT_FALSE(s.IC27Bit);
  EXPECT_TRUE(s.IstructionEnable);
  // The fifth entry has no fallback and stays empty, while the four before it get theirs.
  EXPECT_EQ(model_.LcdLineAddress, (std::array<std::string, 5>{"0", "64", "39", "103", ""}));
  EXPECT_EQ(model_.VrefSettings.VDD, 5.0);
  EXPECT_EQ(model_.DisplaySettings.TEXT5, "500000");
  EXPECT_EQ(model_.DisplaySettings.COB6[2], "c");
  EXPECT_EQ(model_.DisplaySettings.COB6[3], "") << "field 4 is not read";
  EXPECT_EQ(model_.PwmSettings.EPWMresa, 8);
  // EPWMedga and EPWMfreq have no key of their own; they are the second and third field after the
  // key EPWMresa.
  EXPECT_EQ(model_.PwmSettings.EPWMedga, 1);
  EXPECT_EQ(model_.PwmSettings.EPWMfreq, 20000);
  EXPECT_EQ(model_.TimerSettings[2].Pre, 4);
  EXPECT_EQ(model_.PinAssignment[1], "PORTB,1");
  EXPECT_EQ(model_.PinAssignment[3], "PORTD/0/7");
  EXPECT_EQ(model_.PinAssignment[4], "") << "the LCD record does not set the keypad lines";
  EXPECT_EQ(model_.OscillatorHz, "20000000");
}

TEST_F(SettingsReader, VrefRealValuesTakeTheLeadingNumber) {
  // 0 and -2 are numbers but not above 0, so they end as the fallback 5. Reading stops at the
  // comma of 4,5 and gives 4.
  for (const auto& [field, vdd] : std::vector<std::pair<std::string, double>>{
           {"0", 5.0}, {"-2", 5.0}, {"4,5", 4.0}, {" 3.3", 3.3}, {" .5", 0.5}}) {
    WriteRecords({"VREF@ 0@ 0@ 0@" + field + "@ 0@ 0@ 0"});
    Load();
    EXPECT_EQ(model_.VrefSettings.VDD, vdd) << field;
  }
}

TEST_F(SettingsReader, UsbBuffersFollowTheReportSizes) {
  WriteRecords({"USBI@9@1@2@3@0@5@6@7@8@9@10@11@12@13@14@15"});
  Load();
  EXPECT_EQ(model_.UsbSettings.BufferInput[0], 0) << "entry 0 is not read";
  EXPECT_EQ(model_.UsbSettings.BufferInput[1], 1);
  EXPECT_EQ(model_.UsbSettings.BufferInput[4], 16) << "a value not above 0 is not stored";
  EXPECT_EQ(model_.UsbSettings.BufferInput[15], 15);

  // The eleventh and twelfth fields of USBP are the report sizes, 24 and 300. 24 fits a byte and
  // replaces input entries 1..15, whatever USBI said; 300 does not fit, so the output entries keep
  // their starting 16.
  WriteRecords({"USBI@9@1@2@3@0@5@6@7@8@9@10@11@12@13@14@15",
                "USBP@ 50@c@0@-1@ 1033@ 10@ 10@p@ 4761@ 1@ 24@ 300@s@-1@ 2341"});
  Load();
  EXPECT_EQ(model_.UsbSettings.BufferInput[1], 24);
  EXPECT_EQ(model_.UsbSettings.BufferInput[15], 24);
  EXPECT_EQ(model_.UsbSettings.BufferOutput[1], 16) << "a report size above 255 leaves the entries";
}

// USB vendor and product identifiers take 0 to 65535 in their 16 bits; the
// file keeps the signed numbers it always held, and they come back whole.
TEST_F(SettingsReader, UsbIdentifiersAbove32767RoundTrip) {
  ProjectModel m = testing::NewProject();
  // As signed 16-bit numbers 0xFFFF is -1 and 40000 is 40000 - 65536 = -25536, the two texts
  // looked for below.
  m.UsbSettings.VendorID = static_cast<int16_t>(0xFFFF);
  m.UsbSettings.ProductionID = static_cast<int16_t>(40000);
  const std::string text = BuildProjectSettingsText(m);
  const std::size_t usbp = text.find("\"USBP@");
  ASSERT_NE(usbp, std::string::npos);
  const std::string record = text.substr(usbp, text.find('\n', usbp) - usbp);
  EXPECT_NE(record.find("@-25536@"), std::string::npos) << record;
  // VendorID is the last field, so the closing quote and the carriage return follow it; substr has
  // cut off the line feed.
  EXPECT_NE(record.find("@-1\"\r"), std::string::npos) << record;
  EXPECT_EQ(RoundTrip(m, folder_), text);
}

TEST_F(SettingsReader, NewerFileWinsAndOlderFileIsReadWhole) {
  testing::WriteText(folder_ / "blink.MPT.ini", "[GENERAL]\r\nMicroProc=16old\r\nTex1=1000\r\n");
  Load(true);
  EXPECT_EQ(model_.DeviceName, "16old") << "only the .ini: read whole, also for the processor only";
  EXPECT_EQ(model_.OscillatorHz, "1000");

  WriteRecords({"GENERAL@MicroProc@16new"});
  Load();
  EXPECT_EQ(model_.DeviceName, "16new");
  EXPECT_EQ(model_.OscillatorHz, "1000");

  std::filesystem::remove(folder_ / "blink.MPT.vdk");
  std::filesystem::remove(folder_ / "blink.MPT.ini");
  // Both flags get the opposite of what a load starts with, so the checks below prove that they
  // are set even when there is no file.
  model_.InterruptListChanged = false;
  model_.AnyInterruptEnabled = true;
  Load();
  EXPECT_EQ(model_.DeviceName, "16new") << "no file: nothing but the start flags changes";
  EXPECT_TRUE(model_.InterruptListChanged);
  EXPECT_FALSE(model_.AnyInterruptEnabled);
}

TEST_F(SettingsReader, ItemsEndAtQuotesAndCommas) {
  // A comma outside quotes starts a record of its own; text after the
  // closing quote is dropped.
  testing::WriteText(folder_ / "blink.MPT.vdk",
                      "\"OWire@PORTB,3@-1\" trailing,\"RC5@ 4\"\n  \"GENERAL@Tex1@77\"\rRS232@1@a@b@c,LCD@Opt2@1@0\n");
  // The text holds five records, parted by a comma, a line feed, a carriage return and another
  // comma. Blanks before an opening quote are skipped, and the last two records do without quotes.
  Load();
  EXPECT_EQ(model_.OWire.DQpin, "PORTB,3");
  EXPECT_TRUE(model_.OWire.Enable);
  EXPECT_EQ(model_.Rc5.TimeOut, 4);
  EXPECT_EQ(model_.OscillatorHz, "77");
  EXPECT_EQ(model_.Rs232Settings.Cob3, "c");
  EXPECT_EQ(model_.LcdSettings.Opt2[0], 1);
  EXPECT_EQ(model_.LcdNBit, 0);
}

}  // namespace
}  // namespace veldrano
