// An interrupt ticked in the project is enabled by the start-up code: unless
// something handles its flag, the program would enter the interrupt again
// and again. Such a tick is a counted error naming the flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;

struct Case {
  const char* what;
  const char* device;
  Lines ticked;  // flags ticked in the Interrupt window, in its order
  Lines source;
  std::function<void(ProjectModel&)> setup;
  Lines unhandled;  // the flags the compile names
  int otherErrors = 0;
};

Lines Unhandled(const Lines& diagnostics) {
  const std::string text = LoadText(152);
  Lines flags;
  for (const std::string& line : diagnostics) {
    const std::size_t at = line.find(text);
    if (at != std::string::npos) flags.push_back(line.substr(0, at));
  }
  return flags;
}

TEST(InterruptTicks, EachTickedFlagNeedsAHandler) {
  const Case cases[] = {
      {"no handler", "16F877A", {"TMR0IF"}, {"TRISB = .0"}, {}, {"TMR0IF"}},
      {"its SUB", "16F877A", {"TMR0IF"}, {"SUB TMR0IF", "END SUB"}, {}, {}},
      {"a SUB under the flag's other name", "16F877A", {"TMR0IF"}, {"SUB T0IF", "END SUB"}, {}, {}},
      {"ON TIMER", "16F877A", {"TMR0IF"}, {"DIM t AS BYTE", "ON TIMER 10 INC t"}, {}, {}},
      {"the COUNT counters", "16F877A", {"RBIF"}, {"TRISB = .0"},
       [](ProjectModel& m) { m.CounterSettings[0].ENABLE = 1; }, {}},
      {"one of two handled", "16F877A", {"TMR0IF", "RCIF", "TMR1IF"}, {"SUB RCIF", "END SUB"}, {},
       {"TMR0IF", "TMR1IF"}},
      {"both edges of one pin", "16F877A", {"INTF", "INTF"}, {"TRISB = .0"}, {}, {"INTF"}},
      {"a SUB of another flag", "18F452", {"TMR0IF"}, {"SUB INT0IF", "END SUB"}, {}, {"TMR0IF"}},
      {"18 series, its SUB", "18F452", {"TMR0IF", "TMR1IF"}, {"SUB TMR0IF", "END SUB", "SUB TMR1IF", "END SUB"},
       {}, {}},
      // The duplicate is the one error; the SUB after it handles its flag.
      {"a duplicate SUB first", "16F877A", {"TMR0IF", "RCIF"},
       {"SUB TMR0IF", "END SUB", "SUB TMR0IF", "END SUB", "SUB RCIF", "END SUB"}, {}, {}, 1},
      // A pin selection lets its pin raise the port-change flag: that flag's handler serves it.
      {"a pin selection without the port-change handler", "12F675", {"IOC0"}, {"DIM x AS BYTE"}, {}, {"GPIF"}},
      {"a pin selection with it", "12F675", {"IOC0", "IOC1"}, {"SUB GPIF", "END SUB"}, {}, {}},
      {"the USB firmware", "18F4550", {"USBIF"}, {"TRISB = .0"},
       [](ProjectModel& m) {
         m.UsbSettings.Enabled = true;
         m.UsbSettings.Interrupt = -1;
         m.OscillatorHz = "20000000";
       },
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CompileFixture f(k.source, -1, k.device);
    for (std::size_t i = 0; i < k.ticked.size(); ++i) {
      f.model->InterruptFlagBits[i] = k.ticked[i];
      f.model->InterruptEnabled[i] = 1;
    }
    if (k.setup) k.setup(*f.model);
    const CompileResult result = CompileProject(*f.compiler);
    ASSERT_EQ(result.outcome, CompileOutcome::Completed);
    EXPECT_EQ(Unhandled(f.diagnostics.lines), k.unhandled);
    // Nothing else: with its handlers the program goes on to the assembler.
    EXPECT_EQ(result.errorCount, static_cast<int32_t>(k.unhandled.size()) + k.otherErrors + 1)
        << ::testing::PrintToString(f.diagnostics.lines);
  }
}

// On the 12F675 GPIF is raised only by the pins whose IOC is ticked (or a
// COUNT counter's): GPIF ticked alone gets a message, the build goes on.
TEST(InterruptTicks, AChangeFlagThatNoPinRaisesGetsAMessage) {
  const std::string notice = "GPIF ticked without an IOC pin: no pin change raises it";
  struct PinCase {
    const char* what;
    const char* device;
    Lines ticked;
    bool counter;
    bool noticed;
  };
  const PinCase cases[] = {
      {"GPIF alone", "12F675", {"GPIF"}, false, true},
      {"GPIF and a pin", "12F675", {"GPIF", "IOC4"}, false, false},
      {"a pin alone", "12F675", {"IOC2"}, false, false},
      {"GPIF and a counter", "12F675", {"GPIF"}, true, false},
      {"RBIF: the port's pins need no selection", "16F877A", {"RBIF"}, false, false},
  };
  for (const PinCase& k : cases) {
    SCOPED_TRACE(k.what);
    // The counters' routine is the flag's handler.
    const std::string flag = std::string(k.device) == "12F675" ? "GPIF" : "RBIF";
    const Lines source = k.counter ? Lines{"DIM x AS BYTE"} : Lines{"SUB " + flag, "END SUB"};
    CompileFixture f(source, -1, k.device);
    for (std::size_t i = 0; i < k.ticked.size(); ++i) {
      f.model->InterruptFlagBits[i] = k.ticked[i];
      f.model->InterruptEnabled[i] = 1;
    }
    // The window lists the pin selections beside the flag.
    if (k.ticked.size() == 1 && k.ticked.front() == "GPIF") f.model->InterruptFlagBits[1] = "IOC0";
    f.model->CounterSettings[0].ENABLE = k.counter ? 1 : 0;
    const CompileResult result = CompileProject(*f.compiler);
    ASSERT_EQ(result.outcome, CompileOutcome::Completed);
    const bool noticed =
        std::any_of(f.diagnostics.lines.begin(), f.diagnostics.lines.end(),
                    [&](const std::string& line) { return line.find(notice) != std::string::npos; });
    EXPECT_EQ(noticed, k.noticed) << ::testing::PrintToString(f.diagnostics.lines);
    EXPECT_EQ(result.errorCount, 1) << ::testing::PrintToString(f.diagnostics.lines);
  }
}

// The tick is counted as an error: the assembler does not run.
TEST(InterruptTicks, AnUnhandledTickIsCounted) {
  CompileFixture f({"TRISB = .0"});
  f.model->InterruptFlagBits[0] = "TMR0IF";
  f.model->InterruptEnabled[0] = 1;
  const CompileResult result = CompileProject(*f.compiler);
  EXPECT_EQ(result.errorCount, 2);  // the tick and the closing total
  EXPECT_NE(std::find(f.diagnostics.lines.begin(), f.diagnostics.lines.end(), "TMR0IF" + LoadText(152)),
            f.diagnostics.lines.end());
}

}  // namespace
