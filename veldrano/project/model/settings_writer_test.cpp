/*
 * Checks the text of the project settings file and what a save does with it. The layout tests
 * build the text in memory from a new or altered project, split it into lines and compare single
 * records, so a changed default, blank or field order shows up as a differing string. The save
 * tests go through SaveProjectSettings into a scratch folder and look at three things together:
 * the returned status, the messages shown and the bytes on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/profile_file.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/model/project_test_support.h"

namespace veldrano {
namespace {

using testing::Lines;

// Returns the first record that begins with start, without its two quotes. The key should end in
// "@": "PINOUT@PORT10" alone would also match the record of PORT103. When nothing matches, the
// returned "<missing ...>" text makes the comparison fail and names the key.
std::string Record(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines)
    if (line.rfind("\"" + start, 0) == 0) return line.substr(1, line.size() - 2);
  return "<missing " + start + ">";
}

TEST(SettingsWriter, NewProjectFileHasTheFixedLayout) {
  const std::string text = BuildProjectSettingsText(testing::NewProject());
  const auto lines = Lines(text);
  // An assertion rather than an expectation, because the checks below index into the lines.
  ASSERT_EQ(lines.size(), 1205u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // As many line feeds as lines means that the last record is terminated too and that no value
  // brings in a line break of its own.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1205);
  EXPECT_EQ(lines.front(), "\"GENERAL@MicroProc@\"");
  EXPECT_EQ(lines[1], "\"GENERAL@Tex1@4000000\"");
  // The blank before the 0 belongs to the format: a BlankNumber field writes it before zero and
  // positive values, a Number field such as ConfigMark000 does not.
  EXPECT_EQ(lines[2], "\"GENERAL@Cek30@ 0\"");
  // A flag that is true is written as -1; the minus sign takes the place of the blank, so both
  // number forms look alike here.
  EXPECT_EQ(lines[6], "\"GENERAL@Calibration.Enabled@-1\"");
  EXPECT_EQ(lines[7], "\"GENERAL@ConfigVal000@0\"");
  EXPECT_EQ(lines[8], "\"GENERAL@ConfigMark000@0\"");
  EXPECT_EQ(lines.back().rfind("\"USBP@", 0), 0u);

  // Each row pairs a search key with the whole expected record. "@ 0" comes from a blank-led
  // number, "@0" from a plain number or a stored text, "False" from a truth field, and two
  // separators in a row enclose an empty field. A record ending in "@" has an empty last field.
  const struct {
    const char* start;
    const char* record;
  } kRecords[] = {
      {"OWire@", "OWire@@0"},
      {"gp2@", "gp2@@@@@@@@@@@@@@@@@0"},
      {"TIMERS@Timer(0).Pre@", "TIMERS@Timer(0).Pre@ 0"},
      {"TIMERS@Timer(0).Hz@", "TIMERS@Timer(0).Hz@0"},
      {"TIMERS@Timer(0).Gate@", "TIMERS@Timer(0).Gate@0"},
      {"OSC@", "OSC@ 0@ 0@ 0"},
      {"DISPLAY@", "DISPLAY@@@@@500000@ 0"},
      {"MOTOR@Mot(2).Enable@", "MOTOR@Mot(2).Enable@ 0"},
      {"MOTOR@Mot(2).Half@", "MOTOR@Mot(2).Half@0"},
      {"PINOUT@AppAnsel@", "PINOUT@AppAnsel@0"},
      {"PINOUT@PORTweak167@", "PINOUT@PORTweak167@ 0"},
      {"KEYBOARD@CommRet@", "KEYBOARD@CommRet@1@2@3@A@4@5@6@B@7@8@9@C@*@0@#@D@?@ 0"},
      {"RC5@", "RC5@ 0@ 1@ 5@ 6@0@562@36000@@"},
      {"LCD@Cek5@", "LCD@Cek5@0@0@0@0@0"},
      {"LCD@Opt2@", "LCD@Opt2@0@0"},
      {"LCD@Tex2@", "LCD@Tex2@0@64@39@103@10000@0"},
      {"53200@", "53200@ 0@@@ 0@0@ 0"},
      {"RS232@", "RS232@0@@@"},
      {"PWM@PwmDelay@", "PWM@PwmDelay@0@0@0@0@0@0@0"},
      {"PWM@PWMresa@", "PWM@PWMresa@ 0@ 0@ 0"},
      {"EPWM@EResTMR1@", "EPWM@EResTMR1@0@0@0@0@0@0@0"},
      {"COUNT@", "COUNT@ 0@ 0@ 0@ 0@ 0@ 0@ 0@ 0@ 0@ 0@ 0@ 0"},
      {"VREF@", "VREF@ 0@ 0@ 0@ 5@ 0@ 0@ 0"},
      {"COMP@", "COMP@ 7@ 0@ 0@ 0@ 0"},
      {"COMP121@", "COMP121@ 0@ 0@ 0@ 0@ 0@ 0@ 0@ 0"},
      {"SSP@", "SSP@ 0@ 0@ 10@ 0@False@ 0@ 0@ 0@False@@@@ 0@ 16@ 6@ 4@ 5@ 1@ 3@ 2@0"},
      {"GLcd@", "GLcd@@@@@@@@0@-1@0@0@0@0@0@0@0@0@0@0@0@"},
      {"Matrix@", "Matrix@@@@@@0@@@1"},
      {"USBI@", "USBI@0@16@16@16@16@16@16@16@16@16@16@16@16@16@16@16"},
      {"USBO@", "USBO@0@16@16@16@16@16@16@16@16@16@16@16@16@16@16@16"},
      {"USBP@", "USBP@ 50@Dravonell Tecnology inc.@0@-1@ 1033@ 10@ 10@Veldrano Human Interface Device@ 4761@ 1@ "
                "16@ 16@QOR@-1@ 2341"},
  };
  for (const auto& r : kRecords) EXPECT_EQ(Record(lines, r.start), r.record);

  // List records: one field per entry.
  auto repeated = [](const std::string& head, const std::string& field, int count) {
    // With an empty field this yields bare separators: twelve empty entries give the head followed
    // by twelve "@".
    std::string text = head;
    for (int i = 0; i < count; ++i) text += "@" + field;
    return text;
  };
  EXPECT_EQ(Record(lines, "INTERRUPT@Cek40@"), repeated("INTERRUPT@Cek40", "0", 46));
  EXPECT_EQ(Record(lines, "INTERRUPT@Cek4p0@"), repeated("INTERRUPT@Cek4p0", "0", 46));
  EXPECT_EQ(Record(lines, "INTERRUPT@Cek4C0@"), repeated("INTERRUPT@Cek4C0", "", 46));
  EXPECT_EQ(Record(lines, "KEYBOARD@Cob4@"), repeated("KEYBOARD@Cob4", "", 12));
  EXPECT_EQ(Record(lines, "LCD@Cob4@"), repeated("LCD@Cob4", "", 12));
  EXPECT_EQ(Record(lines, "KEYBOARD@Cek6@"), repeated("KEYBOARD@Cek6", "0", 8));
  EXPECT_EQ(Record(lines, "COMP10@"), repeated("COMP10", " 0", 8));
  EXPECT_EQ(Record(lines, "EPWM@EPWMresa@"), "EPWM@EPWMresa@ 0@ 0@ 0");
  EXPECT_EQ(Record(lines, "PINOUT@PORT00@"), "PINOUT@PORT00@ 0");
  EXPECT_EQ(Record(lines, "PINOUT@PORTweak00@"), "PINOUT@PORTweak00@ 0");
}

TEST(SettingsWriter, RecordOrderAndIndexedKeys) {
  ProjectModel m = testing::NewProject();
  m.VrefSettings.VDD = 4.5;
  // The key joins the two indexes without a separator: [10][3] becomes PORT103 and [1][0] becomes
  // PORT10. The two values differ in sign, which also shows the blank before 1 and its absence
  // before -1.
  m.PinDirection[10][3] = 1;
  m.PinDirection[1][0] = -1;
  m.OWire = {"PORTB,3", true};
  // Joined indexes can coincide: 1, 10, 0 and 11, 0, 0 both spell 1100. The two cells get
  // different texts so that their records can be told apart.
  m.device.ConfigBitTable(1, 10, 0).ConfigVal = "first";
  m.device.ConfigBitTable(11, 0, 0).ConfigVal = "second";
  m.PwmSettings.EPWMresa = 8;
  m.PwmSettings.EPWMedga = 1;
  m.PwmSettings.EPWMfreq = 20000;
  const auto lines = Lines(BuildProjectSettingsText(m));

  EXPECT_EQ(Record(lines, "VREF@"), "VREF@ 0@ 0@ 0@ 4.5@ 0@ 0@ 0");
  EXPECT_EQ(Record(lines, "PINOUT@PORT103@"), "PINOUT@PORT103@ 1");
  EXPECT_EQ(Record(lines, "PINOUT@PORT10@"), "PINOUT@PORT10@-1");
  // Compares whole lines, quotes included, to show that the value is written in one record only.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "\"PINOUT@PORT10@-1\""), 1);
  EXPECT_EQ(Record(lines, "OWire@"), "OWire@PORTB,3@-1");
  EXPECT_EQ(Record(lines, "EPWM@EPWMresa@"), "EPWM@EPWMresa@ 8@ 1@ 20000");

  // Record would return just the first match, so the lines are collected here. Both cells keep
  // their own record under the shared key, in table order.
  std::vector<std::string> shared;
  for (const std::string& line : lines)
    if (line.rfind("\"GENERAL@ConfigVal1100@", 0) == 0) shared.push_back(line);
  EXPECT_EQ(shared, (std::vector<std::string>{"\"GENERAL@ConfigVal1100@first\"", "\"GENERAL@ConfigVal1100@second\""}));

  // Tags in the order of the format.
  std::vector<std::string> tags;
  // Neighbouring records with the same tag collapse into one entry. A tag that came back after
  // another one would be listed twice and fail the comparison, so this checks grouping as well as
  // order.
  for (const std::string& line : lines) {
    // The tag lies between the opening quote and the first "@": in "OWire@..." the "@" is at index
    // 6, which leaves 5 characters from index 1.
    std::string tag = line.substr(1, line.find('@') - 1);
    if (tags.empty() || tags.back() != tag) tags.push_back(tag);
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"GENERAL", "OWire", "gp2", "TIMERS", "OSC", "INTERRUPT", "DISPLAY",
                                            "MOTOR", "PINOUT", "KEYBOARD", "RC5", "LCD", "53200", "RS232", "PWM",
                                            "EPWM", "COUNT", "VREF", "COMP", "COMP10", "COMP120", "COMP121", "SSP",
                                            "GLcd", "Matrix", "USBI", "USBO", "USBP"}));
}

TEST(SettingsWriter, SavesBesideTheSourceAndReplacesTheOldFile) {
  auto folder = testing::ScratchFolder("save");
  ProjectModel m = testing::NewProject();
  m.ProjectPath = (folder / "blink.MPT").string();
  // The extension is added to the full source name, giving blink.MPT.vdk. The file exists
  // beforehand so that the save has to replace its content.
  testing::WriteText(folder / "blink.MPT.vdk", "old");
  MemoryMessageBox messages;
  SettingsSaveResult result = SaveProjectSettings(m, messages);
  EXPECT_TRUE(result.ok()) << result.message;
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(common::ReadFileBytes(folder / "blink.MPT.vdk").value(), BuildProjectSettingsText(m));
}

// One case for each character that would break a record: the double quote, "@", line feed and
// carriage return. The field names are the labels that the refusal message must contain.
TEST(SettingsWriter, TextThatTheRecordCannotCarryRefusesTheSave) {
  auto folder = testing::ScratchFolder("refuse");
  const struct {
    const char* field;
    void (*set)(ProjectModel&);
  } kCases[] = {
      {"Rc5.Freq", [](ProjectModel& m) { m.Rc5.Freq = "5\"62"; }},
      {"PinAssignment(5)", [](ProjectModel& m) { m.PinAssignment[5] = "PORTB@1"; }},
      {"DeviceName", [](ProjectModel& m) { m.DeviceName = "16f\n84"; }},
      {"ConfigVal(11,0)", [](ProjectModel& m) { m.device.ConfigBitTable(11, 0, 0).ConfigVal = "a\rb"; }},
  };
  for (const auto& c : kCases) {
    ProjectModel m = testing::NewProject();
    m.ProjectPath = (folder / "p.MPT").string();
    testing::WriteText(folder / "p.MPT.vdk", "previous");
    c.set(m);
    MemoryMessageBox messages;
    SettingsSaveResult result = SaveProjectSettings(m, messages);
    EXPECT_EQ(result.status, SaveStatus::Refused) << c.field;
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find(c.field), std::string::npos) << messages.shown[0].text;
    // The refusal comes before the file is opened for writing, so the earlier settings survive.
    EXPECT_EQ(common::ReadFileBytes(folder / "p.MPT.vdk").value(), "previous");
  }
}

TEST(SettingsWriter, FailedWriteIsReportedAndCreatesNothing) {
  auto folder = testing::ScratchFolder("fail");
  ProjectModel m = testing::NewProject();
  // The parent folder does not exist, and the save must fail without creating it.
  m.ProjectPath = (folder / "missing" / "p.MPT").string();
  MemoryMessageBox messages;
  SettingsSaveResult result = SaveProjectSettings(m, messages);
  EXPECT_EQ(result.status, SaveStatus::WriteFailed);
  EXPECT_FALSE(result.message.empty());
  // Unlike a refusal, a failed write shows no message box; the text is only in the result, for the
  // caller to report.
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

  // An empty project path is turned down before writing; otherwise the settings would go to a file
  // named just ".vdk".
  m.ProjectPath.clear();
  EXPECT_EQ(SaveProjectSettings(m, messages).status, SaveStatus::WriteFailed);
}

}  // namespace
}  // namespace veldrano
