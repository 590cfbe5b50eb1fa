/*
 * Checks the toggle on two kinds of chip: the 16F877A with lettered ports and the 12F675 with a
 * single GPIO. The tests set PinDirection by hand, ask for a caption or press the toggle, and read
 * back the text, the colour or the table, where 1 is an input and 0 an output.
 */
#include "veldrano/sheet/editors/pin_toggle.h"

#include <gtest/gtest.h>

#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::Sheet;

TEST(PinToggleTest, CaptionFollowsThePinsDirection) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  model.PinDirection[1][3] = 1;
  PinToggleCaption input = PinToggleCaptionFor(sheet.context, "PORTB,3");
  EXPECT_EQ(input.text, "PORTB,3 Input ");
  EXPECT_EQ(input.colour, kInputPinColour);
  model.PinDirection[1][3] = 0;
  PinToggleCaption output = PinToggleCaptionFor(sheet.context, "PORTB,3");
  EXPECT_EQ(output.text, "PORTB,3 Output");
  EXPECT_EQ(output.colour, kOutputPinColour);
  // No caption for a text that is no single pin or names a port the chip lacks; GPIO,2 is refused
  // here but accepted on the 12F675 below.
  for (const char* noPin : {"PORTD0/7", "PORTZ,1", "", "GPIO,2"})
    EXPECT_EQ(PinToggleCaptionFor(sheet.context, noPin).text, "") << noPin;

  ProjectModel small = ProjectWith("12F675");
  Sheet smallSheet(small, SheetPages());
  small.PinDirection[0][2] = 1;
  EXPECT_EQ(PinToggleCaptionFor(smallSheet.context, "GPIO,2").text, "GPIO,2 Input ");

  EXPECT_TRUE(IsPinValue("PortB,3"));
  EXPECT_TRUE(IsPinValue("gpio,1"));
  EXPECT_FALSE(IsPinValue("9600"));
}

TEST(PinToggleTest, PressingFlipsReadWritePinsOnly) {
  ProjectModel model = ProjectWith("12F675");  // GPIO3 is an input-only pin
  Sheet sheet(model, SheetPages());
  // Bit 3 starts as an input, so a wrong flip of the input-only GPIO3 would show as 0.
  model.PinDirection[0] = {0, 0, 0, 1, 0, 0, 0, 0};
  PressPinToggle(sheet.context, "GPIO,1 Output");
  EXPECT_EQ(model.PinDirection[0][1], 1);
  PressPinToggle(sheet.context, " GPIO,1 Input ");
  EXPECT_EQ(model.PinDirection[0][1], 0);
  PressPinToggle(sheet.context, "GPIO,3 Input ");
  EXPECT_EQ(model.PinDirection[0][3], 1);
  PressPinToggle(sheet.context, "");
  // Four presses with the window flag off have caused no refresh.
  EXPECT_EQ(sheet.host.pinWindowRefreshes, 0);

  model.ToolOpenFlags[3] = true;
  PressPinToggle(sheet.context, "GPIO,1 Output");
  EXPECT_EQ(sheet.host.pinWindowRefreshes, 1);

  ProjectModel ports = ProjectWith("16F877A");
  Sheet portSheet(ports, SheetPages());
  ports.PinDirection[1][3] = 0;
  PressPinToggle(portSheet.context, "PORTB,3 Output");
  EXPECT_EQ(ports.PinDirection[1][3], 1);
  EXPECT_EQ(PinToggleCaptionFor(portSheet.context, "PORTB,3").text, "PORTB,3 Input ");
}

}  // namespace
}  // namespace veldrano::sheet
