#include "veldrano/sheet/pin_text.h"

#include <gtest/gtest.h>

namespace veldrano::sheet {
namespace {

TEST(PinTextTest, PortAndBitOrNothing) {
  struct Case {
    const char* text;
    bool read;
    const char* port;
    int bit;
  };
  const Case cases[] = {
      {"PORTB,3", true, "PORTB", 3},       {"  GPIO,2 ", true, "GPIO", 2},   {"PORTB,3 Output", true, "PORTB", 3},
      {"PORTC,7", true, "PORTC", 7},       {"PORTB", false, "", 0},          {"PORTD0/7", false, "", 0},
      {"", false, "", 0},                  {",3", false, "", 0},             {"PORTB,8", false, "", 0},
      {"PORTB,-1", false, "", 0},          {"none", false, "", 0},           {"PORTB,", true, "PORTB", 0},
  };
  for (const Case& c : cases) {
    std::optional<PinText> pin = ReadPinText(c.text);
    ASSERT_EQ(pin.has_value(), c.read) << c.text;
    if (pin) {
      EXPECT_EQ(pin->port, c.port) << c.text;
      EXPECT_EQ(pin->bit, c.bit) << c.text;
    }
  }
}

TEST(PinTextTest, ChosenSettingOutsideTheTableIsEmpty) {
  ConfigBitTable table;
  table(2, 1, 3).SettingText = "XT oscillator";
  struct Case {
    int word, field;
    int16_t mark;
    const char* text;
  };
  const Case cases[] = {{2, 1, 3, "XT oscillator"}, {2, 1, 0, ""}, {2, 1, 17, ""}, {2, 1, -1, ""},
                        {2, 1, 32767, ""},          {21, 0, 0, ""}, {-1, 0, 0, ""}};
  for (const Case& c : cases) {
    if (ConfigBitTable::InRange(c.word, c.field, 0)) table(c.word, c.field, 0).ConfigMark = c.mark;
    EXPECT_EQ(ChosenSettingText(table, c.word, c.field), c.text) << c.word << " " << c.mark;
  }
}

}  // namespace
}  // namespace veldrano::sheet
