// The main window's routines that need no window: processor list, status
// clock, progress percentage, settings store, placement, picture choice.
#include <gtest/gtest.h>

#include <QSettings>

#include <memory>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/main/peripheral_picture.h"
#include "veldrano/ui/main/processor_list.h"
#include "veldrano/ui/main/progress_text.h"
#include "veldrano/ui/main/settings_store.h"
#include "veldrano/ui/main/status_line.h"
#include "veldrano/ui/main/tests/test_support.h"
#include "veldrano/ui/main/window_placement.h"

namespace veldrano::ui {
namespace {

using Names = std::vector<std::string>;

// The listing is compared as a whole, so a device added to the installed data needs its name here
// at its sorted place. Names sort character by character: 18F2550 comes before 18F452 because 2 is
// below 4 at the fourth character, and 18F452 comes before the longer 18F4520.
const Names kInstalledProcessors = {"10F200",  "12F508",  "12F675",  "16F54",   "16F628A", "16F84A", "16F876A",
                                    "16F877A", "16F88",   "18F2550", "18F452",  "18F4520", "18F4550"};

TEST(ProcessorList, InstalledDatabaseListsEveryCompatibleDevice) {
  const ProcessorListing listing = ReadProcessorList(testing::DataFolder());
  EXPECT_EQ(listing.names, kInstalledProcessors);
}

// The scratch folder holds no database, and databaseFound tells this case apart from a database
// that lists nothing.
TEST(ProcessorList, MissingDatabaseGivesAnEmptyList) {
  const ProcessorListing listing = ReadProcessorList(testing::ScratchFolder("no_database"));
  EXPECT_TRUE(listing.names.empty());
  EXPECT_FALSE(listing.databaseFound);
}

// Items are separated by line ends or commas. A MicroProc item supplies a name, and the
// Compatibility item after it decides whether that name is listed.
TEST(ProcessorList, CompatibilityValuesAndOddBlocks) {
  struct Case {
    const char* what;
    std::string text;
    Names listed;
  };
  // Keys match in any case. The values 0 and false, in any case, keep a name out, while 1, -1, yes
  // and an absent value let it in. Py stands before Pn in the text but after it in the result, so
  // the parser also sorts. An empty item lists the current name without waiting for its
  // Compatibility item: X1 is in although False follows. The line end that closes the text is no
  // such item, otherwise Z1 would be listed.
  const std::vector<Case> cases = {
      {"true and false values", "MicroProc@B1\r\ngpr@1\r\nCompatibility@True\r\nMicroProc@a2\r\ncompatibility@False\r\n"
                                "MicroProc@c3\r\nCOMPATIBILITY@TRUE\r\n",
       {"B1", "c3"}},
      {"numbers and words", "MicroProc@P0\nCompatibility@0\nMicroProc@P1\nCompatibility@1\nMicroProc@Pm\n"
                            "Compatibility@-1\nMicroProc@Py\nCompatibility@yes\nMicroProc@Pn\nCompatibility\n"
                            "MicroProc@Pf\nCompatibility@false\n",
       {"P1", "Pm", "Pn", "Py"}},
      {"empty item inside a block lists at once", "MicroProc@X1\n\ngpr@1\nCompatibility@False\n", {"X1"}},
      {"empty item between blocks repeats the earlier name",
       "MicroProc@A1\nCompatibility@True\n\nMicroProc@B2\nCompatibility@True\n", {"A1", "A1"}},
      {"a second MicroProc before the compatibility", "MicroProc@F1\nMicroProc@F2\nCompatibility@True\n", {"F1"}},
      {"end of file before the compatibility", "MicroProc@Z1\ngpr@1\n", {}},
      {"items after a comma are items", "MicroProc@K1,Compatibility@True\n", {"K1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseProcessorList(c.text).names, c.listed) << c.what;
  }
  EXPECT_EQ(ParseProcessorList("MicroProc@F1\nMicroProc@F2\nCompatibility@True\n").lastName, "F1")
      << "the second MicroProc item is passed over";
}

// A1 and a1 compare equal and must keep their input order, which takes a stable sort. A sort that
// minds case would put B1 before a1.
TEST(ProcessorList, SortIgnoresCaseAndKeepsEqualNamesInOrder) {
  Names names = {"b2", "A1", "a1", "B1"};
  SortProcessorNames(names);
  EXPECT_EQ(names, (Names{"A1", "a1", "B1", "b2"}));
}

// Date and time come in as texts, so the result does not depend on the real clock. The frequency
// is stored in hertz and shown in megahertz: 4000000 becomes 4MHz.
TEST(StatusClock, ChosenProcessorShowsNameOscillatorDateAndTime) {
  auto model = std::make_unique<ProjectModel>();
  model->DeviceName = "16F877A";
  model->OscillatorHz = "4000000";
  StatusClock clock;
  EXPECT_EQ(clock.Tick(*model, "12/12/2026", "06:00:01"), "Qor16F877A OSC=4MHz  12/12/2026  06:00:01");
  EXPECT_EQ(ProcessorStatusText(*model), "Qor16F877A OSC=4MHz");
}

// An empty name and text 500 both mean that no processor is chosen. The blink phase lives in the
// StatusClock, so each round needs a new one to begin with the prompt. The blank phase puts seven
// spaces in place of the prompt, which keeps the rest of the line from moving.
TEST(StatusClock, PromptBlinksWithoutBecomingTheProcessor) {
  for (const std::string& none : {std::string(), LoadText(500)}) {
    auto model = std::make_unique<ProjectModel>();
    model->DeviceName = none;
    model->OscillatorHz = "20000000";
    StatusClock clock;
    EXPECT_EQ(clock.Tick(*model, "D", "T"), "Device? OSC=20MHz  D  T");
    EXPECT_EQ(model->DeviceName, none) << "a Save during the tick must not store the prompt";
    EXPECT_EQ(clock.Tick(*model, "D", "T"), "        OSC=20MHz  D  T");
    EXPECT_EQ(clock.Tick(*model, "D", "T"), "Device? OSC=20MHz  D  T");
    EXPECT_EQ(model->DeviceName, none);
  }
}

// 1 of 8 is 12.5 and goes down to 12, while 3 of 8 is 37.5 and goes up to 38. A maximum of 0 gives
// 0 instead of a division by zero. In the last case 30000000 times 100 is beyond 32 bits, so a
// product formed in int32_t would overflow.
TEST(ProgressText, PercentRoundsHalvesToEven) {
  struct Case {
    int64_t value, max;
    int32_t percent;
  };
  const Case cases[] = {{1, 100, 1},   {50, 100, 50},    {1, 3, 33},        {1, 8, 12},
                        {3, 8, 38},    {100, 100, 100},  {5, 0, 0},         {30000000, 60000000, 50}};
  for (const Case& c : cases) EXPECT_EQ(ProgressPercent(c.value, c.max), c.percent) << c.value << "/" << c.max;
  EXPECT_EQ(ProgressCaption("Compiling", 12), "Compiling  12 %");
}

TEST(SettingsStore, DefaultsForMissingAndEmptyValues) {
  testing::FreshSettingsStore("defaults");
  EXPECT_EQ(GetRegSetting("Veldrano", "Settings", "MainLeft", "500"), "500");
  EXPECT_EQ(GetRegSetting("Veldrano", "Settings", "MainLeft", ""), "");
  // An empty stored text reads as the default, so a caller cannot tell it from a missing value.
  SaveRegSetting("Veldrano", "Settings", "MainLeft", "");
  EXPECT_EQ(GetRegSetting("Veldrano", "Settings", "MainLeft", "500"), "500");
  // The single byte E9 is not valid UTF-8, so this text survives only if the store does not decode
  // it as such.
  SaveRegSetting("Veldrano", "Settings", "Pathfile", "/home/u/caf\xE9 50%x%/a.MPT");
  EXPECT_EQ(GetRegSetting("Veldrano", "Settings", "Pathfile", "x"), "/home/u/caf\xE9 50%x%/a.MPT")
      << "texts come back byte for byte, percent signs unexpanded";
  EXPECT_EQ(GetRegSetting("Veldrano", "Other", "Pathfile", "none"), "none") << "sections are apart";
}

TEST(SettingsStore, TheLastProjectPathIsStoredAsItsCharacters) {
  testing::FreshSettingsStore("last_path");
  // The literal is split before the f because a hex escape takes in every hex digit that follows,
  // and f is one.
  const std::string path = "/home/u/dir \xC3\xBC/\xCE\xB1 pr\xC3\xBC" "f.MPT";  // UTF-8: u umlaut, alpha
  SaveLastProjectPath("Veldrano", path);
  EXPECT_EQ(ReadLastProjectPath("Veldrano", ""), path);
  // Reading back through the same pair of functions would also succeed if each byte were stored as
  // a character of its own. A direct look into the store shows that the path is there as proper
  // Unicode text.
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Veldrano");
  EXPECT_EQ(store.value("Settings/Pathfile").toString(), QString::fromUtf8(path));
}

TEST(WindowPlacementStore, FirstStartAndStoredValues) {
  testing::FreshSettingsStore("placement");
  // With nothing stored, the window gets a margin of 500 twips on each side: 15360 - 1000 = 14360
  // and 11520 - 1000 = 10520.
  WindowPlacement p = ReadWindowPlacement("Veldrano", 15360, 11520);
  EXPECT_EQ(p.left, 500);
  EXPECT_EQ(p.top, 500);
  EXPECT_EQ(p.width, 14360);
  EXPECT_EQ(p.height, 10520);
  SaveWindowPlacement("Veldrano", {0, 0, 9000, 6000});
  // Only left and top are overwritten, so width and height still show what SaveWindowPlacement
  // wrote. Of 1200abc the leading number counts.
  SaveRegSetting("Veldrano", "Settings", "MainLeft", "1200abc");
  SaveRegSetting("Veldrano", "Settings", "MainTop", "abc");
  p = ReadWindowPlacement("Veldrano", 15360, 11520);
  EXPECT_EQ(p.left, 1200);
  EXPECT_EQ(p.top, 0) << "a text without a leading number gives 0";
  EXPECT_EQ(p.width, 9000);
  EXPECT_EQ(p.height, 6000);
  EXPECT_EQ(ReadLastProjectPath("Veldrano", "/opt/veldrano"), "/opt/veldrano");
  SaveLastProjectPath("Veldrano", "/p/a.MPT");
  EXPECT_EQ(ReadLastProjectPath("Veldrano", "/opt/veldrano"), "/p/a.MPT");
}

// Returns a model whose device was read from the installed data. The check is an EXPECT because an
// ASSERT cannot be used in a function that returns a value; after a failed load the test goes on
// with the model as it is.
std::unique_ptr<ProjectModel> LoadedDevice(const std::string& name) {
  auto model = std::make_unique<ProjectModel>();
  model->DeviceName = name;
  DeviceLoadServices services;
  services.programFolder = testing::DataFolder();
  EXPECT_TRUE(LoadProjectDevice(*model, services)) << name;
  return model;
}

TEST(PeripheralPicture, PinChartFollowsTheDevicePins) {
  struct Case {
    const char* device;
    const char* file;
  };
  // The caption stays the same and only the loaded device changes. For the 12F675 and the 10F200
  // the number in the picture's name is the one the device name begins with.
  const Case cases[] = {{"16F877A", "img/qor40pin.jpg"}, {"16F876A", "img/qor28pin.jpg"},
                        {"16F628A", "img/qor18pin.jpg"}, {"12F675", "img/qor12pin.jpg"},
                        {"10F200", "img/qor10pin.jpg"}};
  for (const Case& c : cases) {
    auto model = LoadedDevice(c.device);
    EXPECT_EQ(PeripheralPictureFile("Pin Chart", *model), c.file) << c.device;
  }
}

// Blanks around a caption are dropped, but its case has to match. The same a/d converter caption
// leads to ad16 or ad18 depending on the device, and an empty result means that there is no
// picture.
TEST(PeripheralPicture, FamilyPicturesAndCaptionsThatHaveNone) {
  auto mid = LoadedDevice("16F877A");
  EXPECT_EQ(PeripheralPictureFile("comparator", *mid), "img/com16.gif");
  EXPECT_EQ(PeripheralPictureFile("  a/d converter ", *mid), "img/ad16.gif");
  EXPECT_EQ(PeripheralPictureFile("Comparator", *mid), "") << "the caption's case counts";
  EXPECT_EQ(PeripheralPictureFile("timers", *mid), "");
  auto high = LoadedDevice("18F452");
  EXPECT_EQ(PeripheralPictureFile("a/d converter", *high), "img/ad18.gif");
  auto small = LoadedDevice("10F200");
  EXPECT_EQ(PeripheralPictureFile("comparator", *small), "") << "no picture for family 10";
}

}  // namespace
}  // namespace veldrano::ui
