// The pin tree's roots, texts and switches, and the keypad window's rules, on
// a small fixture device.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/project/device/device_test_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/setup/keypad_setup.h"
#include "veldrano/ui/setup/pin_tree.h"
#include "veldrano/ui/setup/tests/pin_fixture.h"

namespace veldrano::setup {
namespace {

using testing::AddFixturePort;

// PORTA: bit 3 with slots AN3, -, VREF+; bit 0 read only; bit 1 unnamed.
// PORTB: bits 0 and 7 named.
void FixtureDevice(ProjectModel& m, const std::string& device) {
  m.DeviceName = device;
  AddFixturePort(m, "PORTA", 5,
                 {{0, "RA0", kBitReadOnly, {"RA0"}}, {1, "-"}, {3, "RA3", kBitReadWrite, {"AN3", "-", "VREF+"}}});
  // RB0's empty first slot and RB7's write-only access are there for the label and fixed-picture
  // cases.
  AddFixturePort(m, "PORTB", 6, {{0, "RB0", kBitReadWrite, {"", "INT"}}, {7, "RB7", kBitWriteOnly, {"RB7"}}});
}

TEST(PinTree, RootsTextsAndPictures) {
  ProjectModel m;
  FixtureDevice(m, "16F84");
  m.PinDirection[0][3] = 1;
  // The result is a snapshot: later changes to the model show only in a new call, as at the end of
  // this test.
  const std::vector<PinRoot> roots = BuildPinTree(m);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0].text, "PORTA");
  EXPECT_EQ(roots[0].key, "A");
  ASSERT_EQ(roots[0].pins.size(), 2u) << "bit 1 named \"-\" and unnamed bits have no node";
  EXPECT_EQ(roots[0].pins[0].text, "0 Output  RA0");
  // The picture combines two facts, the direction and whether the pin can be switched. RA0 is read
  // only with direction 0, hence a fixed output.
  EXPECT_EQ(roots[0].pins[0].picture, PinPicture::FixedOutput);
  // Names are joined by " - " and the slot holding "-" adds nothing, so AN3, "-" and VREF+ give
  // one dash, not two.
  EXPECT_EQ(roots[0].pins[1].text, "3 Input   AN3 - VREF+");
  EXPECT_EQ(roots[0].pins[1].key, "A3");
  EXPECT_TRUE(roots[0].pins[1].input);
  EXPECT_EQ(roots[0].pins[1].picture, PinPicture::Input);
  EXPECT_EQ(roots[1].text, "PORTB");
  EXPECT_EQ(roots[1].pins[0].text, "0 Output   - INT") << "an empty slot 0 leaves the label starting with \" - \"";
  m.PinDirection[1][7] = 1;
  // Index 1 is the second node, which is bit 7, since the bits between have no names.
  EXPECT_EQ(BuildPinTree(m)[1].pins[1].picture, PinPicture::FixedInput);
}

TEST(PinTree, GpioRootAndTheTwelveFamilyPortB) {
  ProjectModel gpio;
  gpio.DeviceName = "12F675";
  AddFixturePort(gpio, "GPIO", 5, {{2, "GP2", kBitReadWrite, {"GP2", "AN2"}}});
  std::vector<PinRoot> roots = BuildPinTree(gpio);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0].text, "GPIO");
  EXPECT_EQ(roots[0].key, "A");
  // Pins under GPIO have keys starting with "PORTA", unlike the "A3" form under PORTA, although
  // both roots have key "A".
  EXPECT_EQ(roots[0].pins[0].key, "PORTA2");
  // The last argument is the bit number, not the position in pins; this root has a single node, at
  // position 0.
  ASSERT_TRUE(SwitchPin(gpio, roots[0], 2));
  EXPECT_EQ(gpio.PinDirection[0][2], 1) << "GPIO switches port A's entries";

  ProjectModel twelve;
  FixtureDevice(twelve, "12C509");
  roots = BuildPinTree(twelve);
  EXPECT_EQ(roots[1].text, "PORTB/GPIO");
  ASSERT_TRUE(SwitchPin(twelve, roots[1], 0));
  EXPECT_EQ(twelve.PinDirection[1][0], 1);
  // Calling the fixture again changes the name and appends the same ports to the symbol list once
  // more, so only root 1 is checked and not the number of roots.
  FixtureDevice(twelve, "16F628");
  EXPECT_EQ(BuildPinTree(twelve)[1].text, "PORTB");
}

TEST(PinTree, SwitchesOnlyReadWritePinsWithAPlainDirection) {
  ProjectModel m;
  FixtureDevice(m, "16F84");
  m.PinDirection[0][3] = 1;
  const std::vector<PinRoot> roots = BuildPinTree(m);
  // Returns the node as it looks after the switch, or nothing if the pin may not be switched. The
  // roots passed in are not updated.
  std::optional<PinNode> node = SwitchPin(m, roots[0], 3);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->text, "3 Output  AN3 - VREF+");
  EXPECT_FALSE(node->input);
  EXPECT_EQ(node->picture, PinPicture::Output);
  EXPECT_EQ(m.PinDirection[0][3], 0);
  // The old roots still describe bit 3 as an input, yet the pin goes from output back to input:
  // the current direction is taken from the model.
  node = SwitchPin(m, roots[0], 3);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->text, "3 Input   AN3 - VREF+") << "two clicks return the pin to its first direction";
  EXPECT_EQ(m.PinDirection[0][3], 1);

  EXPECT_FALSE(SwitchPin(m, roots[0], 0)) << "read only";
  EXPECT_FALSE(SwitchPin(m, roots[1], 7)) << "write only";
  EXPECT_EQ(m.PinDirection[1][7], 0);
  // A value that is neither 0 nor 1 has no opposite to switch to, so it must be left alone.
  m.PinDirection[1][0] = 2;
  EXPECT_FALSE(SwitchPin(m, roots[1], 0)) << "a direction other than 0 or 1 stays";
  EXPECT_EQ(m.PinDirection[1][0], 2);
  EXPECT_TRUE(BuildPinTree(m)[1].pins[0].input) << "and shows as an input";
}

// GP3 of the eight-pin parts is an input only (it shares its pin with MCLR):
// its node says Input, whatever name its register gives it, and stays so.
TEST(PinTree, TheInputOnlyPinOfRealDevicesShowsAsAFixedInput) {
  for (const char* device : {"12F675", "12F508"}) {
    SCOPED_TRACE(device);
    veldrano::testing::LoadedDevice loaded;
    ASSERT_TRUE(loaded.Load(device, VELDRANO_DATA_DIR));
    ProjectModel m;
    m.DeviceName = device;
    // Only the device records are moved out; the directions are a separate member and can still be
    // copied on the next line.
    m.device = std::move(loaded.device);
    m.PinDirection = loaded.pinDirection;
    const std::vector<PinRoot> roots = BuildPinTree(m);
    ASSERT_FALSE(roots.empty());
    // Searches by bit because unnamed bits have no node, so position and bit number can differ.
    const auto gp3 = std::find_if(roots[0].pins.begin(), roots[0].pins.end(), [](const PinNode& n) { return n.bit == 3; });
    ASSERT_NE(gp3, roots[0].pins.end());
    // Nine characters cover the bit, the word and two spaces of padding, leaving out the pin names
    // that vary between devices.
    EXPECT_EQ(gp3->text.substr(0, 9), "3 Input  ");
    EXPECT_EQ(gp3->picture, PinPicture::FixedInput);
    EXPECT_FALSE(SwitchPin(m, roots[0], 3));
  }
}

TEST(PinTree, NoDeviceGivesNoRoots) {
  ProjectModel m;
  EXPECT_TRUE(BuildPinTree(m).empty());
  EXPECT_TRUE(KeypadPinChoices(m).empty());
}

TEST(KeypadRules, KeysFollowTheirColumnAndRowLines) {
  struct Case {
    KeypadLines lines;
    std::string disabled;  // captions of the disabled keys
  };
  const Case cases[] = {
      {{true, true, true, true, true, true, true, true}, ""},
      {{true, false, true, true, true, true, true, true}, "2580"},
      {{true, true, true, true, true, true, false, true}, "789C"},
      {{true, true, false, true, true, true, true, false}, "369*0#D"},
      {{false, false, false, false, false, false, false, false}, "123A456B789C*0#D"},
  };
  for (const Case& c : cases) {
    std::string disabled;
    for (int k = 0; k < kKeypadKeys; ++k) {
      if (!KeyEnabled(c.lines, k)) disabled += kKeyCaptions[static_cast<std::size_t>(k)];
    }
    EXPECT_EQ(disabled, c.disabled);
    EXPECT_TRUE(KeyEnabled(c.lines, kNoKeyButton)) << "\"?\" is never disabled";
  }
}

TEST(KeypadRules, FocusMovesTheLitWires) {
  std::string focus;
  // FocusKey gives the wires of the key left and of the key entered, and stores the new index in
  // focus. Each call therefore depends on the one before, and their order here matters.
  FocusWires wires = FocusKey(focus, 6);
  EXPECT_EQ(wires.reset, (std::vector<int>{7, 11, 3})) << "the first focus resets key 0's wires";
  EXPECT_EQ(wires.light, (std::vector<int>{6, 9, 1}));
  wires = FocusKey(focus, 9);
  EXPECT_EQ(wires.reset, (std::vector<int>{6, 9, 1}));
  // Key 9 is in row 2, column 1, so its wires are 7 - 2, 11 - 1 and 3 - 1.
  EXPECT_EQ(wires.light, (std::vector<int>{5, 10, 2}));
  wires = FocusKey(focus, kNoKeyButton);
  EXPECT_TRUE(wires.light.empty());
  EXPECT_EQ(focus, "16");
  wires = FocusKey(focus, 0);
  EXPECT_TRUE(wires.reset.empty()) << "the \"?\" button resets no wire";
}

TEST(KeypadRules, KeyCodesFilledAndTyped) {
  KeypadSettings keypad;
  // A code that is already set must survive the fill; only the empty ones take their default
  // captions.
  keypad.CommRet[3] = "z";
  const auto captions = FillKeyCodes(keypad);
  EXPECT_EQ(captions[0], "1");
  EXPECT_EQ(captions[3], "z");
  EXPECT_EQ(keypad.CommRet[15], "D");
  EXPECT_EQ(keypad.CommRet[16], "?");

  EXPECT_EQ(TypeKeyCode(keypad, 5, 'x'), "x");
  EXPECT_EQ(keypad.CommRet[5], "x");
  // The code is a single byte, so 0xE9 is stored as it is and not as a two-byte UTF-8 sequence.
  EXPECT_EQ(TypeKeyCode(keypad, kNoKeyButton, 0xE9), "\xE9");
  // Besides the two record characters, control codes are refused, with 31 as the last below the
  // space and 127 above the printable ASCII range. A refusal returns nothing and keeps the earlier
  // code.
  for (int refused : {int{'@'}, int{'"'}, 0, 9, 13, 31, 127}) {
    EXPECT_FALSE(TypeKeyCode(keypad, 5, refused)) << refused;
    EXPECT_EQ(keypad.CommRet[5], "x");
  }
}

TEST(KeypadRules, PinChoicesListGpioBeforeThePorts) {
  ProjectModel m;
  // PORTB is added first and has the lower address, so neither order of entry nor address can
  // explain GPIO coming first.
  AddFixturePort(m, "PORTB", 6, {{1, "RB1"}});
  AddFixturePort(m, "GPIO", 7,
                 {{0, "GP0"}, {1, "GP1"}, {2, "GP2"}, {3, "GP3"}, {4, "GP4"}, {5, "GP5"}, {6, "-"}, {7, "-"}});
  EXPECT_EQ(KeypadPinChoices(m), (std::vector<std::string>{"GPIO,0", "GPIO,1", "GPIO,2", "GPIO,3", "GPIO,4",
                                                           "GPIO,5", "PORTB,1"}));
}

}  // namespace
}  // namespace veldrano::setup
