// The one reader of the settings pages' pin texts.
#include "veldrano/compiler/core/port_pin.h"

#include <gtest/gtest.h>

namespace veldrano::compiler {
namespace {

TEST(PortPin, EveryFormOfThePagesIsReadAndNothingElse) {
  struct Case {
    const char* text;
    const char* port;
    std::optional<int> bit;
    std::optional<PinGroup> group;
  };
  const Case cases[] = {
      {"PORTB,3", "PORTB", 3, std::nullopt},   {"PORTB 3", "PORTB", 3, std::nullopt},
      {"portc,0", "portc", 0, std::nullopt},   {"GPIO,5", "GPIO", 5, std::nullopt},
      {" PORTB,7 ", "PORTB", 7, std::nullopt}, {"RB3", "PORTB", 3, std::nullopt},
      {"RB0/INT", "PORTB", 0, std::nullopt},   {"GP2", "GPIO", 2, std::nullopt},
      {"PORTD4/7", "PORTD", std::nullopt, PinGroup::HighNibble},
      {"PORTA0/3", "PORTA", std::nullopt, PinGroup::LowNibble},
      {"GPIO0/3", "GPIO", std::nullopt, PinGroup::LowNibble},
      {"PORTD0/7", "PORTD", std::nullopt, PinGroup::Eight},
      {"PORTD", "PORTD", std::nullopt, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const std::optional<PinText> pin = ReadPinText(k.text);
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->port, k.port);
    EXPECT_EQ(pin->bit, k.bit);
    EXPECT_EQ(pin->group, k.group);
  }
  for (const char* text : {"", "  ", "none", "NONE", "PORTB,8", "PORTB,", ",3", "PORTB,12", "PORTB,3x", "PORTB.1",
                           "PORTD0/5", "PORTD2/7", "RB8", "GP9", "XYZ", "3"})
    EXPECT_FALSE(ReadPinText(text)) << "[" << text << "]";
}

TEST(PortPin, APortsDirectionRegisterAndPlace) {
  struct Case {
    const char* port;
    const char* tris;
    std::optional<int> index;
  };
  for (const Case& k : {Case{"PORTA", "TRISA", 0}, Case{"portb", "TRISB", 1}, Case{"LATC", "TRISC", 2},
                        Case{"GPIO", "TRISIO", 0}, Case{"PORTQ", "TRISQ", 16}, Case{"PORTR", "TRISR", std::nullopt},
                        Case{"TRISB", "", std::nullopt}, Case{"PORT1", "", std::nullopt}, Case{"", "", std::nullopt}}) {
    EXPECT_EQ(DirectionRegisterOf(k.port), k.tris) << k.port;
    EXPECT_EQ(PortIndexOf(k.port), k.index) << k.port;
  }
  EXPECT_TRUE(IsPortRegisterName("gpio"));
  EXPECT_FALSE(IsPortRegisterName("LATB"));
  EXPECT_TRUE(IsDirectionRegisterName("trisio"));
}

}  // namespace
}  // namespace veldrano::compiler
