/*
 * Checks how AssignComSlots fills the four COM slots from the devices found and the user's
 * choices.
 */
#include "veldrano/ui/tools/usart_terminal/port_slots.h"

#include <gtest/gtest.h>

namespace veldrano::tools {
namespace {

// Five devices compete for four slots, so ttyS10 drops out; plain text order would put it before
// ttyS2.
TEST(AssignComSlots, UsbAdaptersComeFirstThenTheRestInNumberOrder) {
  const ComSlots slots = AssignComSlots({"/dev/ttyS10", "/dev/ttyS2", "/dev/ttyACM0", "/dev/ttyUSB1", "/dev/ttyUSB0"}, {});
  EXPECT_EQ(slots, (ComSlots{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyS2"}));
}

TEST(AssignComSlots, TheUsersChoiceKeepsItsSlotAndIsNotRepeated) {
  const ComSlots slots = AssignComSlots({"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyS1"}, {"", "", "/dev/ttyUSB0", "/tmp/pty-a"});
  EXPECT_EQ(slots, (ComSlots{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/tmp/pty-a"}));
}

// A device listed twice still takes one slot.
TEST(AssignComSlots, SlotsLeftOverNameNoDevice) {
  EXPECT_EQ(AssignComSlots({"/dev/ttyACM3", "/dev/ttyACM3"}, {}), (ComSlots{"/dev/ttyACM3", "", "", ""}));
  EXPECT_EQ(AssignComSlots({}, {}), ComSlots{});
}

}  // namespace
}  // namespace veldrano::tools
