// The pages as users fill them and the statements that use them where users
// write them: the pins of the keypad, the character LCD, the 1-Wire bus and
// the software serial line in capitals or not, with blanks around them, build and run as the pages'
// own "PORTB,3" does; the graphic LCD's picture draws alike in every place a
// statement goes, and a picture it cannot read is one error at its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "character_lcd.h"
#include "graphic_lcd.h"
#include "key_matrix.h"
#include "one_wire_sensor.h"
#include "pins.h"
#include "serial_line.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/glcd/glcd_run_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using veldrano::ProjectModel;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::Dump;
using Lines = std::vector<std::string>;

std::filesystem::path Folder(const std::string& name) {
  return veldrano::compiler::testing::CellFolder("pages_breaker", name);
}

// A pin of `port` ("PORTC") and `bit` as a spelling writes it.
using Spelling = std::function<std::string(const std::string& port, int bit)>;

struct Spelled {
  const char* name;
  Spelling pin;
  Spelling group;  // the LCD's data lines from `bit`: "PORTD4/7"
};

std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

std::string Group(const std::string& port, int bit) { return port + (bit == 0 ? "0/7" : "4/7"); }

const Spelled kSpellings[] = {
    {"capitals", [](const std::string& p, int b) { return p + "," + std::to_string(b); }, Group},
    {"lower case", [](const std::string& p, int b) { return Lower(p + "," + std::to_string(b)); },
     [](const std::string& p, int b) { return Lower(Group(p, b)); }},
    {"blanks around", [](const std::string& p, int b) { return "  " + p + "," + std::to_string(b) + " "; },
     [](const std::string& p, int b) { return " " + Group(p, b) + "  "; }},
};
// The LCD page's pins may have a blank for the comma.
const Spelled kBlankForComma = {"lower case with a blank",
                                [](const std::string& p, int b) { return Lower(p + " " + std::to_string(b)); },
                                [](const std::string& p, int b) { return Lower(Group(p, b)); }};

// The keypad's output lines on bits 0..3 and input lines on bits 4..7 of
// port C (GPIO 0..2 and GPIO 4, 5 on the 12F675): key (1, 1) held down.
TEST(PagesBreaker, TheKeypadReturnsTheKeyHeldDown) {
  struct Chip {
    const char* device;
    const char* port;
    std::size_t portIndex;
    int outputs, inputs;
    std::array<std::string, 4> outputPins, inputPins;  // as the simulator names them
    std::array<int, 4> outputBits, inputBits;
  };
  const Chip chips[] = {
      {"16F877A", "PORTC", 2, 4, 4, {"RC0", "RC1", "RC2", "RC3"}, {"RC4", "RC5", "RC6", "RC7"}, {0, 1, 2, 3},
       {4, 5, 6, 7}},
      {"12F675", "GPIO", 0, 3, 2, {"GP0", "GP1", "GP2", "GP3"}, {"GP4", "GP5", "GP3", "GP3"}, {0, 1, 2, 3},
       {4, 5, 3, 3}},
  };
  for (const Chip& chip : chips) {
    for (const Spelled& s : kSpellings) {
      SCOPED_TRACE(std::string(chip.device) + " " + s.name);
      const CellBuild b = BuildCell(
          {"DIM k AS BYTE", "top:", "INPUT k", "scanned:", "GOTO top"}, chip.device,
          Folder(std::string("keypad ") + chip.device + " " + s.name), [&](ProjectModel& m) {
            veldrano::compiler::testing::WireKeypad(m, chip.port, chip.portIndex, "0123456789ABCDEF");
            for (std::size_t line = 0; line < 4; ++line) {
              const bool output = static_cast<int>(line) < chip.outputs, input = static_cast<int>(line) < chip.inputs;
              m.KeypadSettings.Cek6[line] = output;
              m.KeypadSettings.Cek6[4 + line] = input;
              m.PinAssignment[4 + line] = output ? s.pin(chip.port, chip.outputBits[line]) : "";
              m.PinAssignment[8 + line] = input ? s.pin(chip.port, chip.inputBits[line]) : "";
              m.PinDirection[chip.portIndex][line] = 0;
              if (input) m.PinDirection[chip.portIndex][static_cast<std::size_t>(chip.inputBits[line])] = 1;
            }
          });
      ASSERT_TRUE(b.sim) << Dump(b);
      qorsim::KeyMatrix matrix(chip.outputPins, chip.inputPins);
      b.sim->Attach(matrix);
      matrix.Press(*b.sim, 1, 1);
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_scanned", 100000), qorsim::StopReason::kReached);
      EXPECT_EQ(b.Value("k"), static_cast<uint32_t>('5'));
    }
  }
}

// RS on RB0, E on RB2 and the data lines on port D, all eight or the upper four.
TEST(PagesBreaker, TheLcdShowsTheText) {
  std::vector<Spelled> spellings(std::begin(kSpellings), std::end(kSpellings));
  spellings.push_back(kBlankForComma);
  for (const bool eight : {true, false}) {
    for (const Spelled& s : spellings) {
      SCOPED_TRACE(std::string(eight ? "8 lines " : "4 lines ") + s.name);
      const CellBuild b = BuildCell({"PRINT \"OK\"", "shown:", "GOTO shown"}, "16F877A",
                                    Folder(std::string("lcd ") + (eight ? "8 " : "4 ") + s.name), [&](ProjectModel& m) {
                                      veldrano::compiler::testing::WireLcd(m, eight, s.pin("PORTB", 0), "",
                                                                           s.pin("PORTB", 2),
                                                                           s.group("PORTD", eight ? 0 : 4));
                                    });
      ASSERT_TRUE(b.sim) << Dump(b);
      const qorsim::LcdWiring wiring = eight ? qorsim::LcdWiring::EightBit("RB0", "", "RB2", "RD")
                                             : qorsim::LcdWiring::FourBit("RB0", "", "RB2", "RD", 4);
      qorsim::CharacterLcd lcd(wiring, 1.0, 5000);
      b.sim->Attach(lcd);
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_shown", 3000000), qorsim::StopReason::kReached);
      EXPECT_EQ(lcd.Line(1), "OK");
    }
  }
}

// The bus on RB3 (GP2 on the 12F675): the reset sees the sensor's presence.
TEST(PagesBreaker, TheOneWireBusSeesItsSensor) {
  struct Chip {
    const char* device;
    const char* port;
    int bit;
    const char* pin;
  };
  for (const Chip& chip : {Chip{"16F628A", "PORTB", 3, "RB3"}, Chip{"12F675", "GPIO", 2, "GP2"}}) {
    for (const Spelled& s : kSpellings) {
      SCOPED_TRACE(std::string(chip.device) + " " + s.name);
      const CellBuild b = BuildCell({"DIM seen AS BYTE", "OWRESET", "IF OW_IOBit = .1 THEN seen = .1", "done:",
                                     "GOTO done"},
                                    chip.device, Folder(std::string("1-Wire ") + chip.device + " " + s.name),
                                    [&](ProjectModel& m) {
                                      m.OWire.Enable = true;
                                      m.OWire.DQpin = s.pin(chip.port, chip.bit);
                                    });
      ASSERT_TRUE(b.sim) << Dump(b);
      qorsim::OneWireSensor sensor(chip.pin, 4e6);
      b.sim->Attach(sensor);
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
      EXPECT_EQ(sensor.Resets(), 1);
      EXPECT_EQ(b.Value("seen"), 1u);
    }
  }
}

// The software serial line of the 16F84A sends on RB1 and receives on RB2.
TEST(PagesBreaker, TheSoftwareSerialLineSendsOnItsPin) {
  for (const Spelled& s : kSpellings) {
    SCOPED_TRACE(s.name);
    const CellBuild b = BuildCell({"DIM x AS BYTE", "x = 0x5A", "USART SEND x", "done:", "GOTO done"}, "16F84A",
                                  Folder(std::string("usart ") + s.name), [&](ProjectModel& m) {
                                    m.Rs232Settings = {true, s.pin("PORTB", 2), s.pin("PORTB", 1), "9600"};
                                    m.PinDirection[1][1] = 0;
                                    m.PinDirection[1][2] = 1;
                                  });
    ASSERT_TRUE(b.sim) << Dump(b);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 1000000), qorsim::StopReason::kReached);
    std::vector<int> sent;
    for (const qorsim::SerialFrame& f : qorsim::DecodeSerialFrames(b.sim->Pins().History("RB1"), 1e6 / 9600))
      sent.push_back(f.byte);
    EXPECT_EQ(sent, std::vector<int>{0x5A});
  }
}

// LOADBMP alone, after THEN, in a subroutine the program calls and twice:
// each draws the picture as the first does. A file missing or of no picture
// is one error at the statement's line.
TEST(PagesBreaker, LoadBmpDrawsInEveryPlaceAndRefusesAPictureItCannotRead) {
  const std::string load = "GLCD LOADBMP \"logo.bmp\" 20 40";
  struct Case {
    const char* name;
    Lines source;  // after "DIM x AS BYTE", "GLCD CLS"
    const char* file;  // what logo.bmp holds: "bmp", "text" or "" (no file)
  };
  const Case cases[] = {
      {"alone", {"x = .1", load}, "bmp"},
      {"after THEN", {"x = .1", "IF x = .1 THEN " + load}, "bmp"},
      {"in a subroutine", {"CALL draw", "GOTO done", "draw:", load, "RETURN"}, "bmp"},
      {"twice", {load, "GLCD CLS", load}, "bmp"},
      {"missing", {"x = .1", load}, ""},
      {"no picture", {"x = .1", load}, "text"},
  };
  int drawn = -1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Lines source = {"DIM x AS BYTE", "GLCD CLS"};
    source.insert(source.end(), k.source.begin(), k.source.end());
    source.insert(source.end(), {"done:", "GOTO done"});
    const CellBuild b = BuildCell(source, "16F877A", Folder(std::string("loadbmp ") + k.name), [&](ProjectModel& m) {
      veldrano::compiler::testing::WireGlcd(m);
      veldrano::compiler::testing::GlcdPinsAsOutputs(m);
      const std::filesystem::path file = std::filesystem::path(m.ProjectPath).parent_path() / "logo.bmp";
      if (std::string(k.file) == "bmp")
        veldrano::compiler::testing::WriteBmp24(file, 40, 20, veldrano::compiler::testing::FixtureColour);
      if (std::string(k.file) == "text") std::ofstream(file) << "no picture";
    });
    if (std::string(k.file) != "bmp") {
      const long line = static_cast<long>(std::find(source.begin(), source.end(), load) - source.begin());
      EXPECT_EQ(b.errors, 1) << Dump(b);
      EXPECT_EQ(b.linesWithDiagnostics, std::set<long>{line}) << Dump(b);
      continue;
    }
    ASSERT_TRUE(b.sim) << Dump(b);
    qorsim::GraphicLcd lcd(qorsim::GlcdWiring::OnPort("RD", "RC0", "RC1", "RC2", "RC3", "RC4", "RC5"), 1.0);
    b.sim->Attach(lcd);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 5000000), qorsim::StopReason::kReached);
    EXPECT_GT(lcd.PixelsSet(), 0);
    if (drawn < 0) drawn = lcd.PixelsSet();
    EXPECT_EQ(lcd.PixelsSet(), drawn);
  }
}

}  // namespace
