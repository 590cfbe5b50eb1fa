// The project's settings as values: what counts as a change, and a project
// saved and read back is equal to itself.
#include <gtest/gtest.h>

#include <functional>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_test_support.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/model/settings_values.h"

namespace veldrano {
namespace {

// Each row applies one edit to a copy of a new project and states whether that edit must count as
// a change. The rows expected to be false edit derived values, or spell the same value another
// way, as with the sixteen zeros for the analog pins.
TEST(SettingsValues, AChoiceIsAChangeAndAValueDerivedFromOthersIsNot) {
  const struct {
    const char* name;
    std::function<void(ProjectModel&)> change;
    bool changed;
  } rows[] = {
      {"a timer's clock on the instruction clock", [](ProjectModel& m) { m.TimerSettings[0].Hz = "1000000"; }, false},
      {"the interrupt flag bits", [](ProjectModel& m) { m.InterruptFlagBits[3] = "INTCON,1"; }, false},
      {"the interrupt handler names", [](ProjectModel& m) { m.InterruptSubNames[3] = "INTF    RB0/INT"; }, false},
      {"a timer's clock from outside",
       [](ProjectModel& m) {
         // The first row sets only Hz and expects no change; here Source is set along with it, and
         // the edit must count.
         m.TimerSettings[1].Source = 1;
         m.TimerSettings[1].Hz = "32768";
       },
       true},
      {"an interrupt ticked", [](ProjectModel& m) { m.InterruptEnabled[3] = 1; }, true},
      {"the oscillator", [](ProjectModel& m) { m.OscillatorHz = "20000000"; }, true},
      {"a text", [](ProjectModel& m) { m.Rc5.Freq = "563"; }, true},
      {"a real number", [](ProjectModel& m) { m.VrefSettings.VDD = 3.3; }, true},
      {"a flag", [](ProjectModel& m) { m.GLcd.Enable = true; }, true},
      {"a keypad code", [](ProjectModel& m) { m.KeypadSettings.CommRet[16] = "-"; }, true},
      {"the analog pins written out to sixteen digits",
       [](ProjectModel& m) { m.PinoutSettings.AppAnsel = "0000000000000000"; }, false},
      {"an analog pin chosen", [](ProjectModel& m) { m.PinoutSettings.AppAnsel = "0000000000000001"; }, true},
  };
  const ProjectModel before = testing::NewProject();
  for (const auto& row : rows) {
    // A fresh copy for each row keeps one edit from leaking into the next comparison.
    ProjectModel after = before;
    row.change(after);
    const std::vector<std::string> differences = Differences(SettingsValues(before), SettingsValues(after));
    // Equality and the list of differences are computed separately, so both are held to the same
    // expectation.
    EXPECT_EQ(!(SettingsValues(before) == SettingsValues(after)), row.changed) << row.name;
    EXPECT_EQ(!differences.empty(), row.changed) << row.name;
  }
}

// Saves each project, loads the file into another model and compares the two as values, so derived
// settings may differ without failing the test.
TEST(SettingsValues, AProjectSavedAndReadBackIsEqualToItself) {
  const std::filesystem::path folder = testing::ScratchFolder("values_round_trip");
  ProjectModel external = testing::NewProject();
  external.TimerSettings[1].Source = 1;
  external.TimerSettings[1].Hz = "32768";
  const struct {
    const char* name;
    ProjectModel model;
  } rows[] = {
      {"new", testing::NewProject()},
      {"every setting changed", testing::DistinctProject()},
      {"an external timer clock", external},
  };
  for (const auto& row : rows) {
    ProjectModel saved = row.model;
    // The row's name goes into the file name, so no row reads back a file that another row wrote.
    saved.ProjectPath = (folder / (std::string(row.name) + ".MPT")).string();
    MemoryMessageBox messages;
    // A failed save ends the whole test here, since there would be nothing sound to read back;
    // later rows then do not run.
    ASSERT_TRUE(SaveProjectSettings(saved, messages).ok()) << row.name;
    // Reading into a new project, not a copy of the saved one, lets a setting lost on the way show
    // up as its new-project value. The row with the unchanged project cannot reveal such a loss,
    // which is why the changed ones matter.
    ProjectModel read = testing::NewProject();
    read.ProjectPath = saved.ProjectPath;
    NullProjectObserver observer;
    LoadProjectSettings(read, false, observer);
    // Names each setting that differs, which the plain equality check below cannot do.
    for (const std::string& difference : Differences(SettingsValues(saved), SettingsValues(read)))
      ADD_FAILURE() << row.name << ": " << difference;
    EXPECT_TRUE(SettingsValues(saved) == SettingsValues(read)) << row.name;
  }
}

}  // namespace
}  // namespace veldrano
