/*
 * Runs the whole assembler on small sources and checks what configuration, ID-location and
 * memory-limit directives leave in its output files. Program wraps a directive body into a
 * complete source, and ConfigRun writes it to a temporary directory, assembles it, and reads the
 * hex, listing and error files back into plain members. The tests then compare placed bytes and
 * exact diagnostic texts. A ConfigRun holds one run's results, so a case that needs earlier
 * directive state must put every directive into one body.
 */
#include <gtest/gtest.h>

#include <map>

#include "common/profile_file.h"
#include "halvoren/run/run_shell.h"
#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::TempDir;

// Assembles a source; keeps the hex file's bytes by address and the error
// file's lines without their file and line ("Error[126] text").
struct ConfigRun {
  TempDir dir;
  RecordingMessageBoxes boxes;
  std::map<std::uint32_t, std::uint8_t> bytes;
  std::vector<std::string> errors;
  std::string listing;
  // All the work happens here, before a test looks at anything. An output file that cannot be read
  // leaves its member empty, so missing hex shows up as -1 from Word and Byte, not as an
  // exception.
  explicit ConfigRun(const std::string& text) {
    RunAssembler("halvoren /q " + dir.Write("C.ASM", text), "", boxes);
    if (auto hex = common::ReadFileBytes(dir.path / "C.HEX")) {
      std::uint32_t upper = 0;
      for (const auto& l : common::SplitLines(*hex)) {
        // Field i of a hex record is the two digits after the colon at 1 + 2 * i. Fields 0 to 3
        // are count, address high, address low and type, so the data starts at field 4.
        auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(std::stoul(l.substr(1 + 2 * i, 2), nullptr, 16)); };
        const std::uint32_t count = at(0), address = (at(1) << 8) | at(2), type = at(3);
        // A type 4 record gives the upper 16 address bits for the data records after it. Fields 00
        // and 30 make upper 0x300000, and a record at 0x0001 then fills 0x300001.
        if (type == 4) upper = ((at(4) << 8) | at(5)) << 16;
        if (type == 0)
          for (std::uint32_t i = 0; i < count; ++i) bytes[upper + address + i] = static_cast<std::uint8_t>(at(4 + i));
      }
    }
    if (auto lst = common::ReadFileBytes(dir.path / "C.LST")) listing = *lst;
    if (auto err = common::ReadFileBytes(dir.path / "C.ERR"))
      for (const auto& line : common::SplitLines(*err)) {
        // The file name and line number sit between the first blank and " : ". Cutting them out
        // leaves the severity with its code, then the text.
        const std::size_t colon = line.find(" : ");
        errors.push_back(line.substr(0, line.find(' ')) + " " + line.substr(colon + 3));
      }
  }
  // Joins two bytes, low byte first. Gives -1 unless both are present, which keeps an absent word
  // apart from a placed 0x0000.
  int Word(std::uint32_t byteAddress) const {
    if (!bytes.count(byteAddress) || !bytes.count(byteAddress + 1)) return -1;
    return bytes.at(byteAddress) | (bytes.at(byteAddress + 1) << 8);
  }
  int Byte(std::uint32_t address) const { return bytes.count(address) ? bytes.at(address) : -1; }
};

// The end directive follows the body directly, so a body must close its last line with a newline.
std::string Program(const std::string& device, const std::string& body) {
  return " processor " + device + "\n" + body + " end\n";
}

TEST(AsmConfigDirectivesTest, FourteenBitConfigurationAndIdWords) {
  ConfigRun r(Program("16F877A", " __config 0x3F39\n __idlocs 0x1234\n movlw 5\n"));
  EXPECT_TRUE(r.errors.empty());
  // Hex files hold byte addresses, so word address 0x2007 is looked up at 0x400E.
  EXPECT_EQ(r.Word(0x2007 * 2), 0x3F39);
  EXPECT_EQ(r.Word(0), 0x3005);  // the location counter was kept
  // Each hex digit of 0x1234 gets its own word, so 0x2000 to 0x2003 hold 1, 2, 3 and 4.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Word((0x2000 + i) * 2), i + 1);

  ConfigRun two(Program("16F88", " __config 0x2008, 0x3FFC\n"));
  EXPECT_EQ(two.Word(0x2008 * 2), 0x3FFC);
  ConfigRun wrong(Program("16F88", " __config 0x2009, 0x3FFF\n"));
  EXPECT_EQ(wrong.errors,
            std::vector<std::string>{"Error[126] Argument out of range (not a valid config register address)"});
  ConfigRun big(Program("16F877A", " __idlocs 0x12345\n"));
  EXPECT_EQ(big.errors,
            std::vector<std::string>{"Message[304] ID Locations value too large.  Last four hex digits used. (2345)"});
}

TEST(AsmConfigDirectivesTest, Qor18RawBytesPairIntoWords) {
  // The odd byte comes first on purpose: the pair must form the same word whichever half arrives
  // first.
  ConfigRun r(Program("18F452", " __config 0x300001, 0x22\n __config 0x300000, 0xFF\n"));
  EXPECT_EQ(r.Word(0x300000), 0x22FF);
  const std::string w230 = "Warning[230] __CONFIG has been deprecated for QOR18 devices.  Use directive CONFIG.";
  EXPECT_EQ(r.errors, (std::vector<std::string>{w230, w230}));
  // Above 0x30000F the address would alias onto a buffer slot: refused, nothing stored.
  for (const char* address : {"0x300010", "0x2FFFFF", "0x400000"}) {
    // The refused line carries 0x00 and the second line is valid. Had 0x300010 landed in slot 0,
    // the listed word would be 2200 instead of 22FF.
    ConfigRun bad(Program("18F452", std::string(" __config ") + address + ", 0x00\n __config 0x300001, 0x22\n"));
    // The deprecation warning precedes the range error, so even a refused line gives both.
    EXPECT_EQ(bad.errors, (std::vector<std::string>{
                              w230, "Error[126] Argument out of range (not a valid config register address)", w230}))
        << address;
    // The pair's word still holds the erased low byte (the listing shows it).
    EXPECT_NE(bad.listing.find("300000 22FF"), std::string::npos) << address;
  }
  ConfigRun id(Program("18F452", " __idlocs 0x200000, 0x12\n __idlocs 0x200001, 0x34\n"));
  EXPECT_EQ(id.Word(0x200000), 0x3412);
  ConfigRun badId(Program("18F452", " __idlocs 0x200008, 1\n"));
  EXPECT_EQ(badId.errors, std::vector<std::string>{"Error[126] Argument out of range (not a valid ID location)"});
}

TEST(AsmConfigDirectivesTest, ConfigSettingsSetTheDatabaseBits) {
  // WDT and WDTPS share byte 0x300003 but stand on different lines, so this also checks that
  // settings from several CONFIG lines are merged before the byte is placed. Blanks around the
  // equals sign and lower-case setting names are covered too.
  ConfigRun r(Program("18F452", " config OSC = HS, WDT=OFF\n config LVP=OFF, wdtps=128\n nop\n"));
  // The errors[0] after the expectation is evaluated only when it fails, which is when the vector
  // has an element.
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
  EXPECT_EQ(r.Byte(0x300001), 0x22);  // OSCS off, HS
  EXPECT_EQ(r.Byte(0x300002), 0x0F);  // untouched settings keep their erased bits
  EXPECT_EQ(r.Byte(0x300003), 0x0E);  // WDT off, postscaler 1:128
  EXPECT_EQ(r.Byte(0x300006), 0x81);  // LVP off
  EXPECT_EQ(r.Byte(0x30000D), 0x40);
  EXPECT_EQ(r.Byte(0x300000), -1);  // the 18F452 has no byte there
  // The nop encodes as 0x0000. A missing word would give -1, so this proves code still starts at
  // address 0.
  EXPECT_EQ(r.Word(0), 0x0000);

  ConfigRun usb(Program("18F4550", " config PLLDIV=5, CPUDIV=OSC1_PLL2, FOSC=HSPLL_HS, VREGEN=ON\n"));
  EXPECT_TRUE(usb.errors.empty()) << usb.errors[0];
  // Unlike the 18F452 above, this device does have a byte at 0x300000.
  EXPECT_EQ(usb.Byte(0x300000), 0x24);
  EXPECT_EQ(usb.Byte(0x300001), 0xCE);
  EXPECT_EQ(usb.Byte(0x300002), 0x3F);
}

TEST(AsmConfigDirectivesTest, ConfigErrors) {
  struct Case {
    std::string device, body, error;
  } cases[] = {
      {"18F452", " config WDT=ON, WDT=OFF\n", "Error[176] CONFIG Directive Error:  (multiple definitions found for setting \"WDT\")"},
      {"18F452", " config FOO=1\n", "Error[176] CONFIG Directive Error:  (setting \"FOO\" not found for the processor 18F452)"},
      {"18F452", " config OSC=XX\n", "Error[176] CONFIG Directive Error:  (value \"XX\" not valid for setting \"OSC\")"},
      {"18F452", " config OSC\n", "Error[176] CONFIG Directive Error:  (missing \"=\" in parameter \"OSC\")"},
      {"18F452", " config OSC=HS,\n", "Error[176] CONFIG Directive Error:  (missing setting=value pair in parameter list)"},
      {"18F452", " config =HS\n", "Error[128] Missing argument(s) (configuration byte setting is missing)"},
      {"16F877A", " config WDT=ON\n", "Error[176] CONFIG Directive Error:  (processor \"16F877A\" is invalid for CONFIG directive)"},
      {"18FXXX", " config WDT=ON\n", "Error[176] CONFIG Directive Error:  (directives must be used for a specific device)"},
      {"18F452", " __config 0x300001, 0x22\n config WDT=ON\n",
       "Error[177] __CONFIG directives cannot be used with CONFIG directives"},
      {"18F452", " config WDT=ON\n __config 0x300001, 0x22\n",
       "Error[177] __CONFIG directives cannot be used with CONFIG directives"},
  };
  // The expected text only has to be among the messages, since a case may give others as well,
  // such as the deprecation warning of __config.
  for (const Case& c : cases) {
    ConfigRun r(Program(c.device, c.body));
    bool found = false;
    for (const auto& e : r.errors) found = found || e == c.error;
    EXPECT_TRUE(found) << c.body << (r.errors.empty() ? std::string(" gave nothing") : " gave " + r.errors[0]);
  }
}

TEST(AsmConfigDirectivesTest, MemoryLimits) {
  struct Case {
    std::string body;
    std::vector<std::string> errors;
  } cases[] = {
      {" __badram 0x07\n", {"Error[126] Argument out of range (__MAXRAM must be used first)"}},
      {" __maxram 0x1FF\n __maxram 0x1FF\n", {"Message[310] Superseding current maximum RAM and RAM map."}},
      {" __maxram 0x10\n", {"Error[126] Argument out of range (must be greater than or equal to 127)"}},
      {" __maxram 0x1000\n", {"Error[126] Argument out of range (must be less than 4096)"}},
      {" __maxram 0x1FF\n __badram 0x200\n __badram 0x50-0x40\n",
       {"Error[126] Argument out of range (greater than maximum RAM)",
        "Error[126] Argument out of range (first address greater than last)"}},
      {" __maxram 0x1FF\n __badram 0x70-0x7F, 0x1F0\n", {}},
      {" __maxram 0x1FF\n __badram 0x70,\n", {"Error[128] Missing argument(s)"}},
      {" __badrom 0x100\n", {"Error[126] Argument out of range (__MAXROM must be used first)"}},
      {" __maxrom 0x100\n", {"Error[126] Argument out of range (must be greater than or equal to 8191)"}},
      {" __maxrom 0x200000\n", {"Error[126] Argument out of range (must be less than 2097152)"}},
      {" __maxrom 0x1FFF\n __maxrom 0x1FFF\n __badrom 0x100-0x1FF\n",
       {"Message[318] Superseding current maximum ROM and ROM map."}},
  };
  for (const Case& c : cases) {
    ConfigRun r(Program("16F877A", c.body));
    // Here the whole list must match in order, so an empty list asserts that the body is accepted
    // silently.
    EXPECT_EQ(r.errors, c.errors) << c.body;
  }
}

}  // namespace
}  // namespace halvoren
