// The one reader of the settings pages' pin texts.
#include "veldrano/compiler/core/port_pin.h"

#include <gtest/gtest.h>

#include <regex>
#include <utility>

#include "veldrano/compiler/core/source_search_test_support.h"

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
      {"portc,0", "PORTC", 0, std::nullopt},   {"GPIO,5", "GPIO", 5, std::nullopt},
      {"gpio 2", "GPIO", 2, std::nullopt},     {"rb3", "PORTB", 3, std::nullopt},
      {"portd0/3", "PORTD", std::nullopt, PinGroup::LowNibble},
      {"portd", "PORTD", std::nullopt, std::nullopt},
      {" PORTB,7 ", "PORTB", 7, std::nullopt}, {"RB3", "PORTB", 3, std::nullopt},
      {"RB0/INT", "PORTB", 0, std::nullopt},   {"GP2", "GPIO", 2, std::nullopt},
      {"PORTD4/7", "PORTD", std::nullopt, PinGroup::HighNibble},
      {"PORTA0/3", "PORTA", std::nullopt, PinGroup::LowNibble},
      {"GPIO0/3", "GPIO", std::nullopt, PinGroup::LowNibble},
      {"PORTD0/7", "PORTD", std::nullopt, PinGroup::Eight},
      {"PORTD", "PORTD", std::nullopt, std::nullopt},
      {"RB0/7", "PORTB", 0, std::nullopt},  // a pin's longer name, no group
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

// A pin goes into an instruction as the device names it; any other text as it is.
TEST(PortPin, APinIsWrittenAsTheDeviceNamesIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"PORTB,3", "PORTB,3"}, {" portb 3 ", "PORTB,3"}, {"rb3", "PORTB,3"},    {"gpio,2", "GPIO,2"},
      {"GP5", "GPIO,5"},      {"PORTD0/7", "PORTD0/7"}, {"PORTB,8", "PORTB,8"}, {"", ""}};
  for (const auto& [text, operand] : cases) EXPECT_EQ(PinOperand(text), operand) << "[" << text << "]";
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

// A port's registers are named from a page's text by the reader alone. This
// search of the compiler's sources finds a register's name put together from
// a letter, and a port's letter cut from a text.
const std::regex kPortNameBuilt(R"re("(TRIS|PORT|LAT|GPIO)"\s*\+|substr\(4,\s*1\)|vb::Right\([^)]*,\s*1\))re",
                                std::regex::icase);

const testing::AllowedLine kBuiltFromAnIndex[] = {
    {"skeleton/peripheral_init.cpp", "HasRegister(c, \"TRIS\" + letter)", "the ports of a 12-bit part by their index"},
    {"skeleton/peripheral_init.cpp", "\"PORT\" + letter", "the ports of a 12-bit part by their index"},
};

TEST(PortPin, OnlyTheReaderNamesAPortsRegisters) {
  const testing::SourceSearch search =
      testing::SearchCompilerSources(kPortNameBuilt, kBuiltFromAnIndex, {"core/port_pin.cpp"});
  EXPECT_TRUE(search.found.empty()) << "port registers named outside core/port_pin:\n" << search.Listed();
  for (const testing::AllowedLine& a : kBuiltFromAnIndex)
    EXPECT_TRUE(search.used.contains(&a)) << a.file << ": " << a.fragment;
}

// The forms a pin's text has been read in by hand: the search finds each.
TEST(PortPin, TheSearchFindsEveryHandRead) {
  for (const char* line : {R"(pin.tris = "TRIS" + letter + "," + bit;)", R"(letter = pin.substr(4, 1);)",
                           R"(if (k.IsRegister("TRIS" + vb::Right(holder, 1))) return 0;)",
                           R"(return "tris" + port.substr(port.size() - 1);)",
                           R"(lines.port = "PORT" + upper.substr(4, 1);)"})
    EXPECT_TRUE(std::regex_search(line, kPortNameBuilt)) << line;
  EXPECT_FALSE(
      std::regex_search(R"(pin.tris = DirectionRegisterOf(reg) + "," + std::to_string(f.Bit);)", kPortNameBuilt));
}

}  // namespace
}  // namespace veldrano::compiler
