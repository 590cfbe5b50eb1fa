// HEX parsing and loading into program memory.
#include <gtest/gtest.h>

#include "hex_image.h"
#include "sim_error.h"
#include "simulator.h"
#include "test_hex.h"

namespace qorsim {
namespace {

TEST(HexImageTest, LinearAddressRecordsPlaceBytesAboveSixtyFourK) {
  HexImage image = ParseHex(
      ":020000040000FA\n"
      ":0400000001020304F2\n"
      ":020000040030CA\n"
      ":0100000022DD\n"
      ":00000001FF\n");
  EXPECT_EQ(image.bytes.size(), 5u);
  EXPECT_EQ(image.bytes.at(0x000003), 0x04);
  EXPECT_EQ(image.bytes.at(0x300000), 0x22);
  EXPECT_EQ(image.Word(0, 0xFFFF), 0x0201);
}

TEST(HexImageTest, MalformedTextIsRejectedWithItsLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"bad checksum", ":0400000001020304F3\n:00000001FF\n", "HEX line 1: checksum"},
      {"not hex", ":04000000010203G4F2\n:00000001FF\n", "HEX line 1: malformed"},
      {"count does not match", ":0500000001020304F2\n:00000001FF\n", "HEX line 1: byte count"},
      {"no colon", "0400000001020304F2\n:00000001FF\n", "HEX line 1: malformed"},
      {"unknown type", ":0400000701020304EB\n:00000001FF\n", "HEX line 1: unknown record type 7"},
      {"no end record", ":0400000001020304F2\n", "no end record"},
      {"data after the end", ":00000001FF\n:0400000001020304F2\n", "HEX line 2: record after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseHex(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const SimError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(LoadHexFile("/nonexistent/x.HEX"), SimError);
}

TEST(HexImageTest, LoadingKeepsProgramWordsAndSkipsConfigurationAndEeprom) {
  auto sim = Simulator::Create(Device16F84A());
  // INHX8M: words at byte addresses; configuration word at 0x2007 (byte 0x400E)
  // and EEPROM data at 0x2100 (byte 0x4200) lie outside program memory.
  std::string text = testing::ToHex({{0x0000, {0x3FFF, 0x2805}}, {0x400E, {0x3FF1}}, {0x4200, {0x0012}}});
  text.erase(0, text.find('\n') + 1);  // INHX8M has no linear address record
  sim->LoadImage(ParseHex(text));
  EXPECT_EQ(sim->ProgramWord(0), 0x3FFF);
  EXPECT_EQ(sim->ProgramWord(1), 0x2805);
  EXPECT_EQ(sim->ProgramWord(2), 0x3FFF);  // erased
  EXPECT_EQ(sim->ProgramWord(0x3FF), 0x3FFF);

  // A word given only by its low byte keeps the erased high half; extra bits are cut.
  sim->LoadImage(ParseHex(":0100060055A4\n:02000800FFFFF8\n:00000001FF\n"));
  EXPECT_EQ(sim->ProgramWord(3), 0x3F55);
  EXPECT_EQ(sim->ProgramWord(4), 0x3FFF);
  EXPECT_EQ(sim->ProgramWord(1), 0x3FFF);  // a new image replaces the old one

  auto big = Simulator::Create(Device18F452());
  big->LoadImage(ParseHex(testing::ToHex({{0x7FFE, {0x1234}}, {0x300000, {0x2200}}})));
  EXPECT_EQ(big->ProgramWord(0x3FFF), 0x1234);
}

}  // namespace
}  // namespace qorsim
