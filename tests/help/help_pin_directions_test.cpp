// The set-up windows page: the peripheral statements check the directions
// their pins need against the Pin Out window. A pin that a peripheral drives
// left as an input is one error at the first statement, naming the pin and
// the window; with the pins right the same program builds and runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "basic_program.h"
#include "help_pages.h"

namespace {

using namespace helptest;

struct PinCase {
  const char* setup;  // the page's set-up, as the help's examples name it
  std::vector<std::string> lines;
  int port;  // the pin set as input in the Pin Out window
  int bit;
  long line;  // where the one error is posted, counted from 0 as the compiler list counts
  const char* names;
};

const std::vector<PinCase>& Cases() {
  static const std::vector<PinCase> cases = {
      {"lcd", {"PRINT \"Hi\"", "CLS"}, 1, 0, 0, "LCD RS on PORTB,0"},
      {"lcd", {"DIM cnt AS BYTE", "LOCATE 1 1", "PRINT \"Hi\""}, 3, 5, 1, "LCD data on PORTD,5"},
      {"keypad", {"DIM key AS BYTE", "INPUT key", "INPUT key"}, 2, 1, 1, "Keypad row 2 on PORTC,1"},
      {"glcd", {"GLCD CLS", "PSET .5, .5"}, 2, 0, 0, "GLCD D/I on PORTC,0"},
      {"glcd", {"GLCD CLS"}, 3, 7, 0, "GLCD data on PORTD,7"},
      {"rc5", {"RC5OUT .31, .63", "RC5OUT .1, .2"}, 1, 1, 0, "RC5 TX on PORTB,1"},
      {"codec", {"COD53200 .1234", "COD53200 .1"}, 1, 1, 0, "Codec TX on PORTB,1"},
      {"display", {"DIM hx AS BYTE", "hx = 0xAB", "DISPLAYEX 0x12 & hx", "DISPLAYEX hx"}, 1, 2, 2,
       "Serial display clock on PORTB,2"},
      {"matrix", {"MATRIX CLEAR", "MATRIX PRINT \"HI\""}, 1, 5, 0, "Matrix WR on PORTB,5"},
  };
  return cases;
}

TEST(HelpPinDirections, APinThePeripheralDrivesSetAsInputIsOneErrorNamingItAndTheWindow) {
  for (const char* device : {"16F877A", "18F452"}) {
    for (const PinCase& pc : Cases()) {
      SCOPED_TRACE(std::string(device) + " " + pc.names);
      const Compiled refused = CompileLines(pc.lines, device, With(pc.setup, [&](veldrano::ProjectModel& m) {
                                              m.PinDirection[static_cast<std::size_t>(pc.port)]
                                                            [static_cast<std::size_t>(pc.bit)] = 1;
                                            }));
      EXPECT_TRUE(refused.OneError()) << refused.Report();
      const std::string says = std::string(pc.names) + " is an input in the Pin Out window";
      const auto error = std::find_if(refused.texts.begin(), refused.texts.end(),
                                      [&](const std::string& t) { return t.find(says) != std::string::npos; });
      ASSERT_NE(error, refused.texts.end()) << refused.Report();
      EXPECT_EQ(refused.lines[static_cast<std::size_t>(error - refused.texts.begin())], pc.line) << refused.Report();

      // The pins as the page needs them: it builds, and runs to its end.
      std::vector<std::string> program = pc.lines;
      program.insert(program.end(), {"done:", "GOTO done"});
      qorsim::BasicProgram p =
          qorsim::BuildBasicProgram(program, device, Scratch(std::string("pins-") + pc.setup), SetupNamed(pc.setup));
      EXPECT_EQ(p.sim->RunUntilLabel("LABEL_done", 20'000'000), qorsim::StopReason::kReached);
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// What no statement drives is not checked: the USART's start-up sets its own
// pins, and RC5IN and DEC53200 only receive, whatever their page's send pin.
TEST(HelpPinDirections, APinTheStatementDoesNotDriveIsNotChecked) {
  struct Case {
    const char* setup;
    std::vector<std::string> lines;
    int port;
    int bit;
  };
  const Case cases[] = {
      {"usart", {"USART SEND \"Hi\""}, 2, 6},
      {"rc5", {"DIM a AS BYTE", "DIM k AS BYTE", "RC5IN a, k"}, 1, 1},
      {"codec", {"DIM rc AS WORD", "DEC53200 rc"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    const Compiled built = CompileLines(c.lines, "16F877A", With(c.setup, [&](veldrano::ProjectModel& m) {
                                          m.PinDirection[static_cast<std::size_t>(c.port)]
                                                        [static_cast<std::size_t>(c.bit)] = 1;
                                        }));
    EXPECT_TRUE(built.Clean()) << built.Report();
  }
}

}  // namespace
