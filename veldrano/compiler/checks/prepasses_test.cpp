#include "veldrano/compiler/checks/prepasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/declaration_allocation.h"
#include "veldrano/compiler/core/compile_device.h"
#include "veldrano/compiler/core/editor_lines.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/core/timer0_names.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/plans/page_resources.h"
#include "veldrano/compiler/core/variable_test_support.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;
using veldrano::compiler::testing::RamFixture;

namespace {

// A compiler on a real device with the source copied as the driver copies it.
struct DeviceSource {
  DeviceSource(const std::string& device, std::vector<std::string> source)
      : f(std::move(source), -1, device) {
    Compiler& c = *f.compiler;
    c.editorLines = ReadEditorLines(f.document);
    EXPECT_TRUE(LoadCompileDevice(c));
  }
  const std::vector<std::string>& Table() const { return f.model->compiler.InterruptTable; }
  CompileFixture f;
};

}  // namespace

TEST(AllocateVariablesByWidth, LongThenWordThenTheRestWithFunctionResults) {
  RamFixture r;
  r.c().editorLines = {"DIM a AS BYTE", "FUNCTION total ( x , y ) AS WORD", "DIM bl AS LONG",
                       "  dim c as word  ", "DECBCD", "FUNCTION fb AS bit", "END FUNCTION"};
  const SourceDeclarations d = ReadDeclarations(r.c());
  NoteDeclarations(r.c(), d);
  AllocateVariablesByWidth(r.c(), d);
  EXPECT_EQ(r.FirstPosition("bl"), "0/32");
  EXPECT_EQ(r.FirstPosition("total"), "0/35");
  EXPECT_EQ(r.FirstPosition("c"), "0/37");
  EXPECT_EQ(r.FirstPosition("a"), "0/39");
  EXPECT_EQ(r.FirstPosition("fb"), "0/40");  // a BIT holder after a
  EXPECT_EQ(r.cell(0, 40, 0).BitName, "fb");
  EXPECT_TRUE(r.c().records.FeatureUse.DecBcdUsed);
  EXPECT_FALSE(r.c().records.FeatureUse.DecAscUsed);
  EXPECT_TRUE(r.c().records.SourceLines.empty());  // no line of the source is held after the scan
  EXPECT_EQ(r.c().CurrentLine, 7);
}

// The one reading of the declarations: a FUNCTION heading counts as DIM of its
// widest type; a line that only mentions DIM or FUNCTION declares nothing;
// DECASC and DECBCD are uses wherever their statement stands.
TEST(ReadDeclarations, HeadingsDeclareAndUsesAreFoundInsideStatements) {
  struct Case {
    std::vector<std::string> source;
    bool words, longs, decAsc, decBcd;
    std::vector<long> declaring;
  };
  const std::vector<Case> cases = {
      {{"FUNCTION total (a AS BYTE) AS WORD", "END FUNCTION", "total = .1000"}, true, false, false, false, {0}},
      {{"FUNCTION big AS LONG", "END FUNCTION"}, false, true, false, false, {0}},
      {{"DIM vb AS BYTE", "IF vb = .7 THEN DECASC vb d0 d1 d2"}, false, false, true, false, {0}},
      {{"IF vb = .7 AND vb = vb OR vb = .1 THEN DECBCD vb d0 d1 d2"}, false, false, false, true, {}},
      {{"ON TIMER 10 DECASC vb d0 d1 d2", "IF vb = .1 THEN", "DECBCD vb d0 d1 d2", "END IF"}, false, false, true, true,
       {}},
      {{"PRINT \"DIM\"", "INC dimmer", "' FUNCTION x AS WORD", "CALL functions"}, false, false, false, false, {}},
  };
  for (const Case& k : cases) {
    RamFixture r;
    r.c().editorLines = k.source;
    const SourceDeclarations d = ReadDeclarations(r.c());
    EXPECT_EQ(d.words, k.words) << k.source[0];
    EXPECT_EQ(d.longs, k.longs) << k.source[0];
    EXPECT_EQ(d.decAsc, k.decAsc) << k.source[0];
    EXPECT_EQ(d.decBcd, k.decBcd) << k.source[0];
    std::vector<long> declaring;
    for (long i = 0; i < static_cast<long>(k.source.size()); ++i)
      if (d.Declares(i)) declaring.push_back(i);
    EXPECT_EQ(declaring, k.declaring) << k.source[0];
  }
}

// Each DIM past the end of RAM is one error at its own line, the check's;
// the variables that fit are placed and the rest take no room.
TEST(AllocateVariablesByWidth, FullRamGivesOneOverflowAtEachDimPastIt) {
  std::vector<std::string> source;
  for (int i = 0; i < 40; ++i) source.push_back("DIM v" + std::to_string(i) + " AS BYTE");
  CompileFixture f(source, -1, "10F200");
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  // 16 bytes of RAM: WREG1..WREG4, T0REG, CMPREG (12-bit core), TABREG, and nine variables.
  const int placed = 16 - 7;
  std::vector<std::string> expected;
  for (int i = placed; i < 40; ++i)
    expected.push_back(std::to_string(i) + " - v" + std::to_string(i) + LoadText(62));
  const auto& lines = f.diagnostics.lines;
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(f.model->compiler.PrepassErrorCount, 0);
  EXPECT_EQ(f.model->compiler.DataMemoryUsed, 16);
}

// ON TIMER after THEN is a handler as much as on a line of its own.
TEST(BuildInterruptTable, OnTimerAfterThenIsAHandler) {
  DeviceSource s("16F877A", {"IF a = b AND c = d THEN ON TIMER 5 INC t", "SUB RCIF"});
  BuildInterruptTable(*s.f.compiler, StatementOwner);
  EXPECT_TRUE(s.f.diagnostics.lines.empty());
  EXPECT_EQ((std::vector<std::string>(s.Table().begin(), s.Table().begin() + 3)),
            (std::vector<std::string>{"", "TMR0IF", "RCIF"}));
}

// The second handler of a flag takes no entry; the handlers below it do.
TEST(BuildInterruptTable, OnTimerAndASubOfItsFlagAreOneHandlerTwice) {
  DeviceSource s("16F877A", {"ON TIMER 5 GOSUB tick", "SUB RCIF", "SUB TMR0IF", "SUB later"});
  BuildInterruptTable(*s.f.compiler, StatementOwner);
  ASSERT_EQ(s.f.diagnostics.lines.size(), 1u);
  EXPECT_EQ(s.f.diagnostics.lines[0], "2 - SUB TMR0IF Error SUB already used - ON TIMER");
  EXPECT_EQ((std::vector<std::string>(s.Table().begin(), s.Table().begin() + 5)),
            (std::vector<std::string>{"", "TMR0IF", "RCIF", "later", ""}));
  EXPECT_EQ(s.f.compiler->onTimerSlot, 1);
  EXPECT_TRUE(s.f.model->AnyInterruptEnabled);
}

TEST(BuildInterruptTable, CounterFlagUsbServiceAndWhatIsNoHandler) {
  struct Case {
    const char* device;
    const char* portChange;
  };
  for (const Case& k : {Case{"16F877A", "RBIF"}, Case{"12F675", "GPIF"}}) {
    // A SUB named send is a SUB as any other: only the word END keeps a line out.
    DeviceSource s(k.device,
                   {"END SUB", "end sub ' TIMER", "SUB send ' END", "'SUB x", "x = 1 ' TIMER", "OFF Timer", "SUB"});
    s.f.model->CounterSettings[2].ENABLE = 1;
    s.f.model->UsbSettings.Enabled = true;
    s.f.model->UsbSettings.Interrupt = true;
    BuildInterruptTable(*s.f.compiler, StatementOwner);
    EXPECT_TRUE(s.f.diagnostics.lines.empty());
    EXPECT_EQ((std::vector<std::string>(s.Table().begin(), s.Table().begin() + 5)),
              (std::vector<std::string>{k.portChange, "USB_Service", "send", "Timer", ""}));
    EXPECT_TRUE(s.f.model->AnyInterruptEnabled);
  }
}

// A comment after the heading is no part of it, whatever words it holds.
TEST(BuildInterruptTable, ACommentAfterAHeadingIsNotRead) {
  DeviceSource s("16F877A", {"SUB TMR0IF ' the END of a count", "SUB RBIF 'ENDS here"});
  BuildInterruptTable(*s.f.compiler, StatementOwner);
  EXPECT_TRUE(s.f.diagnostics.lines.empty());
  EXPECT_EQ((std::vector<std::string>(s.Table().begin() + 1, s.Table().begin() + 4)),
            (std::vector<std::string>{"TMR0IF", "RBIF", ""}));
}

TEST(BuildInterruptTable, HandlersPastTheHundredthEntryAreKept) {
  std::vector<std::string> source;
  for (int i = 0; i < 120; ++i) source.push_back("SUB s" + std::to_string(i));
  source.push_back("SUB s110");
  DeviceSource s("16F877A", source);
  BuildInterruptTable(*s.f.compiler, StatementOwner);
  ASSERT_GE(s.Table().size(), 121u);
  EXPECT_EQ(s.Table()[120], "s119");
  ASSERT_EQ(s.f.diagnostics.lines.size(), 1u);
  EXPECT_EQ(s.f.diagnostics.lines[0], "120 - s110 Error SUB already used");
}

TEST(AllocateVariablesByWidth, RegisterDefinitionsListExactlyTheBytesABitArrayTook) {
  CompileFixture f({"DIM a AS BYTE", "DIM fl(12) AS BIT", "DIM bt(2) AS BYTE", "DIM g(23) AS BIT", "DIM c AS BYTE"},
                   -1, "16F877A");
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  const auto& a = f.Asm();
  const auto block = std::find(a.begin(), a.end(), " CBLOCK        0X20");
  ASSERT_NE(block, a.end());
  // Bounds 12 and 23 need two and three holders; the byte array follows the first array directly.
  EXPECT_EQ((std::vector<std::string>(block, std::min(block + 5, a.end()))),
            (std::vector<std::string>{" CBLOCK        0X20", "fl_REG:.2\t\t; 20", "bt:.3\t\t; 22", "g_REG:.3\t\t; 25",
                                      " ENDC"}));
}

// The generated program draws labels and work registers from these families;
// the assembler compares case-sensitively, so other spellings stay free. The
// compiler's own declarations of WREG1..WREG4 pass.
TEST(AllocateVariablesByWidth, NamesOfTheCompilersFamiliesAreRefusedAtTheirLine) {
  const std::vector<std::string> refused = {"LABELmain AS BYTE", "LABEL_MUL0 AS WORD", "LABEL_top(3) AS BYTE",
                                            "LABEL7 AS BIT",     "Label1 AS LONG",     "Label_F2 AS BYTE",
                                            "WREG9 AS BYTE",     "WREG1_temp AS BYTE", "WREG_Display AS BYTE",
                                            "WREG_x AS PORTB 1"};
  const std::vector<std::string> kept = {"labels AS BYTE", "Labelx AS BYTE", "LABEL AS BYTE",
                                         "Wreg_x AS BYTE", "WREGS AS BYTE",  "B_x AS BYTE"};
  std::vector<std::string> source;
  for (const std::string& d : refused) source.push_back("DIM " + d);
  for (const std::string& d : kept) source.push_back("DIM " + d);
  source.push_back("FUNCTION LABELsum ( x , y ) AS BYTE");
  source.push_back("END FUNCTION");
  CompileFixture f(source, -1, "16F877A");
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < refused.size(); ++i) {
    expected.push_back(std::to_string(i) + " - " + refused[i].substr(0, refused[i].find(' ')) + LoadText(58));
  }
  expected.push_back(std::to_string(source.size() - 2) + " - LABELsum" + LoadText(58));
  std::vector<std::string> errors;
  for (const std::string& line : f.diagnostics.lines)
    if (line.rfind("Total", 0) != 0) errors.push_back(line);
  std::sort(errors.begin(), errors.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(errors, expected);
  EXPECT_EQ(f.model->compiler.ErrorCount, static_cast<int32_t>(expected.size()) + 1);  // and the total
}

// The bits the libraries leave beside a handler, and the interrupt routine's
// copies of them, are the compiler's: a DIM of one is refused at its line.
TEST(AllocateVariablesByWidth, TheLibrariesBitsBesideAHandlerAreRefusedAtTheirDim) {
  struct Case {
    std::vector<std::string> source;
    std::function<void(ProjectModel&)> set;
  };
  const auto i2c = [](ProjectModel& m) {
    m.SSp.IC2Enable = 1;
    m.SSp.SSPmode = 8;
    m.SSp.IC2devADDR = 10;
    m.SSp.IC2scl = "PORTC,3";
    m.SSp.IC2sda = "PORTC,4";
    m.InterruptFlagBits[0] = "TMR0IF";
    m.InterruptEnabled[0] = 1;
  };
  const std::vector<Case> cases = {
      {{"DIM RX_Unread AS BYTE", "DIM ch AS BYTE", "SUB RCIF", "USART RECEIVE ch", "END SUB"},
       [](ProjectModel& m) {
         m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
         m.InterruptFlagBits[0] = "RCIF";
         m.InterruptEnabled[0] = 1;
       }},
      {{"DIM I2C_Error_temp AS BYTE", "DIM v AS BYTE", "GET .7, v", "SUB TMR0IF", "GET .9, v", "END SUB"}, i2c},
      {{"DIM v AS BYTE", "GET .7, v", "SUB TMR0IF", "GET .9, v", "END SUB", "DIM i2c_error_temp AS BIT"}, i2c},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.source.front());
    CompileFixture f(k.source, -1, "16F877A");
    k.set(*f.model);
    CompileProject(*f.compiler);
    std::vector<std::string> errors;
    for (const std::string& l : f.diagnostics.lines)
      if (l.rfind("Total", 0) != 0) errors.push_back(l);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(f.diagnostics.lines);
    const bool last = k.source.back().starts_with("DIM");
    EXPECT_TRUE(errors[0].starts_with(std::to_string(last ? k.source.size() - 1 : 0) + " - ")) << errors[0];
  }
}

// Every rule of the owners' table beside a SUB of the flag it takes, in both
// orders where both are lines: one refusal, at the second owner's line,
// naming both.
TEST(OwnersTable, EverySecondOwnerIsRefusedOnceNamingBoth) {
  struct Case {
    const char* device;
    std::vector<std::string> source;
    std::function<void(ProjectModel&)> set;
    std::string expected;
    std::set<long> alsoRefused = {};  // the later lines of the same refusal
  };
  std::vector<Case> cases = {
      {"16F877A", {"DIM t AS BYTE", "SUB TMR0IF", "END SUB", "ON TIMER 5 INC t"}, nullptr,
       "3 - ON TIMER Error SUB already used - SUB TMR0IF"},
      {"16F628A", {"SUB RCIF", "END SUB", "SUB rcif", "END SUB"}, nullptr, "2 - rcif Error SUB already used"},
      // Two ON TIMER lines: the second is refused once, the owner named once.
      {"16F877A", {"DIM t AS BYTE", "ON TIMER 5 INC t", "ON TIMER 9 DEC t"}, nullptr,
       "2 - ON TIMER Error SUB already used"},
      {"18F452", {"DIM t AS BYTE", "ON TIMER 5 INC t", "t = .1", "ON TIMER 9 DEC t"}, nullptr,
       "3 - ON TIMER Error SUB already used"},
  };
  // The pages and ON TIMER beside a SUB of the flag they take, unticked and
  // ticked in the Interrupt window.
  enum class PageOwner { Counters, OnTimer, Rc5TimeOut };
  struct Owner {
    PageOwner kind;
    std::string name;
    int timer;  // the RC5 time-out's
  };
  std::vector<Owner> owners = {{PageOwner::Counters, "COUNT", -1}, {PageOwner::OnTimer, "ON TIMER", 0}};
  for (int timer = 0; timer < 5; ++timer) owners.push_back({PageOwner::Rc5TimeOut, "RC5IN", timer});
  for (const Owner& owner : owners) {
    for (const char* device : {"16F877A", "12F675", "18F452"}) {
      DeviceSource probe(device, {});
      Compiler& pc = *probe.f.compiler;
      const std::string flag = owner.kind == PageOwner::Counters ? (HasBit(pc, "GPIF") ? "GPIF" : HasBit(pc, "RBIF") ? "RBIF" : "")
                                                                 : TimerFlag(pc, owner.timer);
      if (flag.empty()) continue;
      for (const bool ticked : {false, true}) {
        std::function<void(ProjectModel&)> set;
        std::vector<std::string> source = {"DIM t AS BYTE", "SUB " + flag, "INC t", "END SUB"};
        if (owner.kind == PageOwner::Counters) set = [](ProjectModel& m) { m.CounterSettings[1].ENABLE = 1; };
        if (owner.kind == PageOwner::Rc5TimeOut)
          set = [timer = owner.timer, gpio = std::string(device) == "12F675"](ProjectModel& m) {
            m.Rc5.Enabled = true;
            m.Rc5.TimeOut = static_cast<uint8_t>(timer + 1);
            m.Rc5.Rx_port = gpio ? "GPIO,0" : "PORTB,0";
            m.Rc5.Tx_port = gpio ? "GPIO,1" : "PORTB,1";
            m.Rc5.Freq = "1778";
            m.Rc5.Carrier = "36000";
            m.OscillatorHz = "4000000";
          };
        if (ticked)
          set = [page = set, flag](ProjectModel& m) {
            if (page) page(m);
            m.InterruptFlagBits[0] = flag;
            m.InterruptEnabled[0] = 1;
            m.AnyInterruptEnabled = true;
          };
        if (owner.kind == PageOwner::OnTimer) source.insert(source.begin() + 1, "ON TIMER 5 INC t");
        const std::string line = owner.kind == PageOwner::OnTimer ? "2" : "1";
        cases.push_back({device, source, set, line + " - SUB " + flag + LoadText(77) + " - " + owner.name});
      }
    }
  }
  // A CCP module's timer beside the RC5 time-out on it: the first line that
  // starts the timer is refused, once for all the lines that take it. (The
  // module itself has one owner: the page's mode for it, which refuses a
  // statement of another mode.)
  const auto rc5On = [](int timer, std::array<int16_t, 3> modes, int ccpSelection = 0) {
    return [timer, modes, ccpSelection](ProjectModel& m) {
      m.Rc5.Enabled = true;
      m.Rc5.TimeOut = static_cast<uint8_t>(timer + 1);
      m.Rc5.Rx_port = "PORTB,0";
      m.Rc5.Tx_port = "PORTB,1";
      for (std::size_t n = 1; n < modes.size(); ++n) m.PwmSettings.IndCCP[n] = modes[n];
      m.TimerSettings[3].CCPxEnable = static_cast<uint8_t>(ccpSelection);
    };
  };
  constexpr int16_t kCapture = 1, kCompare = 2, kPwm = 3;
  for (const char* device : {"16F877A", "18F452"}) {
    cases.push_back({device, {"PWMON 2", "PWM 1 .1000 .512", "PWMON 1", "PWM 2 .2000 .100"}, rc5On(2, {0, kPwm, kPwm}),
                     "0 - PWMON" + LoadText(77) + " - RC5IN", {1, 2, 3}});
    cases.push_back({device, {"DIM wd AS WORD", "CAPTUREON 1", "COMPAREON 2", "CAPTURE 1 wd", "COMPARE 2 wd"},
                     rc5On(1, {0, kCapture, kCompare}), "1 - CAPTUREON" + LoadText(77) + " - RC5IN", {2, 3}});
  }
  cases.push_back({"18F452", {"COMPAREON 1"}, rc5On(1, {0, kCompare, 0}), "0 - COMPAREON" + LoadText(77) + " - RC5IN"});
  // ON TIMER beside the time-out on timer 0.
  cases.push_back({"16F877A", {"DIM t AS BYTE", "ON TIMER 5 INC t"}, rc5On(0, {0, 0, 0}),
                   "1 - ON TIMER" + LoadText(77) + " - RC5IN"});
  // SLEEP reloads timer 0 and waits for it: beside ON TIMER or a timer-0
  // SUB, in either order, one refusal at the later line; the SLEEPs after it
  // add none. A ticked receive handler reads the byte USART RECEIVE waits for.
  for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    const bool portB = std::string(device) == "16F628A";
    const auto usart = [portB](ProjectModel& m) {
      m.Rs232Settings = {true, portB ? "PORTB,1" : "PORTC,7", portB ? "PORTB,2" : "PORTC,6", "9600"};
      m.InterruptFlagBits[0] = "RCIF";
      m.InterruptEnabled[0] = 1;
    };
    DeviceSource probe(device, {});
    const std::string t0if = Timer0FlagName(*probe.f.compiler);
    const std::string reload = Timer0Register(*probe.f.compiler) + " = .100";
    cases.push_back({device, {"DIM t AS BYTE", "ON TIMER 5 INC t", "SLEEP 20000", "SLEEP 100"}, nullptr,
                     "2 - SLEEP" + LoadText(77) + " - ON TIMER"});
    cases.push_back({device, {"DIM t AS BYTE", "SLEEP 20000", "ON TIMER 5 INC t"}, nullptr,
                     "2 - ON TIMER" + LoadText(77) + " - SLEEP"});
    cases.push_back({device, {"DIM t AS BYTE", "SUB " + t0if, reload, "END SUB", "SLEEP 20000"},
                     [t0if](ProjectModel& m) {
                       m.InterruptFlagBits[0] = t0if;
                       m.InterruptEnabled[0] = 1;
                     },
                     "4 - SLEEP" + LoadText(77) + " - SUB " + t0if});
    // A SLEEP in another handler takes timer 0 from ON TIMER all the same.
    const std::string change = std::string(device) == "12F675" ? "GPIF" : "RBIF";
    cases.push_back({device, {"DIM t AS BYTE", "ON TIMER 5 INC t", "SUB " + change, "SLEEP 100", "END SUB"}, nullptr,
                     "3 - SLEEP" + LoadText(77) + " - ON TIMER"});
    if (std::string(device) == "16F84A" || std::string(device) == "12F675") continue;
    cases.push_back({device, {"DIM ch AS BYTE", "SUB RCIF", "END SUB", "USART RECEIVE ch", "USART RECEIVE ch"}, usart,
                     "3 - USART RECEIVE" + LoadText(77) + " - SUB RCIF"});
    cases.push_back({device, {"DIM ch AS BYTE", "USART RECEIVE ch", "SUB RCIF", "END SUB"}, usart,
                     "2 - SUB RCIF" + LoadText(77) + " - USART RECEIVE"});
  }
  // Written as a user may write them: lower case, tabs, a comment, after
  // THEN; a receive in another handler is a second owner of the receiver.
  const auto usart877 = [](ProjectModel& m) {
    m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
    m.InterruptFlagBits[0] = "RCIF";
    m.InterruptEnabled[0] = 1;
  };
  cases.push_back({"16F877A", {"dim t as byte", "on timer 5 inc t", "\tsleep\t20000 ' wait"}, nullptr,
                   "2 - SLEEP" + LoadText(77) + " - ON TIMER"});
  cases.push_back({"16F877A", {"DIM t AS BYTE", "ON TIMER 5 INC t", "IF t = .1 AND t = .2 THEN SLEEP 20000"}, nullptr,
                   "2 - SLEEP" + LoadText(77) + " - ON TIMER"});
  // ON TIMER reloads its timer with its own prescaler: SLEEP in the
  // statement it runs is a second owner too, plain, after THEN, in lower case.
  for (const char* device : {"16F84A", "12F675", "16F877A", "18F452"})
    for (const char* line : {"ON TIMER 5 SLEEP 10", "ON TIMER 5 IF t = .1 THEN SLEEP 10", "on timer 5 sleep 10",
                             "on timer 5 if t = .1 and t = .2 then sleep 10 ' wait"})
      cases.push_back({device, {"DIM t AS BYTE", line}, nullptr, "1 - SLEEP" + LoadText(77) + " - ON TIMER"});
  cases.push_back({"16F877A", {"DIM t AS BYTE", "IF t = .1 THEN ON TIMER 5 SLEEP 10"}, nullptr,
                   "1 - SLEEP" + LoadText(77) + " - ON TIMER"});
  // A handler the program enables itself runs as a ticked one does.
  cases.push_back({"16F877A", {"DIM t AS BYTE", "sub t0if", "INC t", "END SUB", "Sleep 20000", "T0IE = .1"},
                   nullptr, "4 - SLEEP" + LoadText(77) + " - SUB t0if"});
  // Or by its register: the bit by number, or the whole register.
  for (const char* enable : {"INTCON = 0xA0", "ASM bsf INTCON,5", "ASM\tbsf\tINTCON, 5"})
    cases.push_back({"16F877A", {"DIM t AS BYTE", "sub t0if", "INC t", "END SUB", "Sleep 20000", enable}, nullptr,
                     "4 - SLEEP" + LoadText(77) + " - SUB t0if"});
  cases.push_back({"18F452", {"DIM ch AS BYTE", "PIE1 = .32", "USART RECEIVE ch", "SUB RCIF", "END SUB"},
                   [](ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; },
                   "3 - SUB RCIF" + LoadText(77) + " - USART RECEIVE"});
  cases.push_back({"16F877A", {"DIM ch AS BYTE", "usart receive ch", "sub rcif", "END SUB"}, usart877,
                   "2 - SUB rcif" + LoadText(77) + " - USART RECEIVE"});
  cases.push_back({"16F877A", {"DIM ch AS BYTE", "SUB RCIF", "END SUB", "SUB TMR1IF", "USART RECEIVE ch", "END SUB"},
                   usart877, "4 - USART RECEIVE" + LoadText(77) + " - SUB RCIF"});
  // A routine a handler CALLs runs for it: beside the main program's own
  // CALL of it, its RECEIVE is read on two sides.
  cases.push_back({"16F877A",
                   {"DIM ch AS BYTE", "SUB RCIF", "CALL rd", "END SUB", "top:", "CALL rd", "GOTO top", "rd:",
                    "USART RECEIVE ch", "RETURN"},
                   usart877, "8 - USART RECEIVE" + LoadText(77) + " - SUB RCIF"});
  cases.push_back({"16F877A",
                   {"DIM ch AS BYTE", "USART RECEIVE ch", "top:", "GOTO top", "rd:", "IF ch = .1 THEN GOTO skip",
                    "USART RECEIVE ch", "skip:", "RETURN", "SUB TMR1IF", "CALL rd", "END SUB"},
                   [](ProjectModel& m) {
                     m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
                     m.InterruptFlagBits[0] = "TMR1IF";
                     m.InterruptEnabled[0] = 1;
                   },
                   "6 - USART RECEIVE" + LoadText(77)});
  // A routine ON TIMER's IF calls, or a handler's assembler call or goto of
  // its label reaches, is the handler's too.
  const auto usartTicked = [](ProjectModel& m) {
    m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
    m.InterruptFlagBits[0] = "T0IF";
    m.InterruptEnabled[0] = 1;
  };
  const auto usartOnly = [](ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; };
  cases.push_back({"16F877A",
                   {"DIM ch AS BYTE", "DIM t AS BYTE", "USART RECEIVE ch", "on timer 5 if t = .1 then call rd", "top:",
                    "GOTO top", "rd:", "USART RECEIVE ch", "RETURN"},
                   usartOnly, "7 - USART RECEIVE" + LoadText(77)});
  for (const char* jump : {"ASM call LABEL_rd", "ASM\tgoto\tLABEL_rd\t' read it"})
    cases.push_back({"16F877A",
                     {"DIM ch AS BYTE", "USART RECEIVE ch", "top:", "GOTO top", "rd:", "USART RECEIVE ch", "RETURN",
                      "SUB T0IF", jump, "END SUB"},
                     usartTicked, "5 - USART RECEIVE" + LoadText(77)});
  // The same through a macro of the program that calls the routine's label,
  // with a parameter or none.
  for (const std::vector<std::string>& macro :
       {std::vector<std::string>{"ASM cpr MACRO", "ASM call LABEL_rd", "ASM ENDM", "ASM cpr"},
        std::vector<std::string>{"ASM cpr MACRO to", "ASM nop", "ASM call to", "ASM ENDM", "ASM cpr LABEL_rd"}}) {
    std::vector<std::string> source(macro.begin(), macro.end() - 1);
    source.insert(source.begin(), "DIM ch AS BYTE");
    source.insert(source.end(), {"USART RECEIVE ch", "top:", "GOTO top", "rd:"});
    const long at = static_cast<long>(source.size());
    source.insert(source.end(), {"USART RECEIVE ch", "RETURN", "SUB T0IF", macro.back(), "END SUB"});
    cases.push_back({"16F877A", source, usartTicked, std::to_string(at) + " - USART RECEIVE" + LoadText(77)});
  }
  // A RETURN or GOTO inside a block ends one way through it: the handler's
  // routine goes on below the block.
  for (const std::vector<std::string>& block :
       {std::vector<std::string>{"IF ch = .1 THEN", "RETURN", "END IF"},
        std::vector<std::string>{"if ch = .1 then", "\tgoto out\t' done", "end if"}}) {
    std::vector<std::string> source = {"DIM ch AS BYTE", "USART RECEIVE ch", "top:", "GOTO top", "rd:"};
    source.insert(source.end(), block.begin(), block.end());
    const long at = static_cast<long>(source.size());
    source.insert(source.end(), {"USART RECEIVE ch", "out:", "RETURN", "SUB T0IF",
                                 "CALL rd", "END SUB"});
    cases.push_back({"16F877A", source, usartTicked, std::to_string(at) + " - USART RECEIVE" + LoadText(77)});
  }
  // A computed jump in the main program runs each GOTO of the table after it.
  cases.push_back({"16F877A",
                   {"DIM ch AS BYTE", "top:", "ASM\taddwf\tPCL,f", "GOTO a", "GOTO rd", "a:", "GOTO top", "rd:",
                    "USART RECEIVE ch", "RETURN", "SUB T0IF", "CALL rd", "END SUB"},
                   usartTicked, "8 - USART RECEIVE" + LoadText(77)});
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + ": " + k.expected);
    CompileFixture f(k.source, -1, k.device);
    if (k.set) k.set(*f.model);
    CompileProject(*f.compiler);
    std::vector<std::string> refusals;
    for (const std::string& l : f.diagnostics.lines)
      if (l.find(LoadText(77)) != std::string::npos) refusals.push_back(l);
    EXPECT_EQ(refusals, std::vector<std::string>{k.expected});
    // The refusal and the total.
    EXPECT_EQ(f.model->compiler.ErrorCount, 2) << ::testing::PrintToString(f.diagnostics.lines);
    // A refused statement writes nothing but its line as a comment; a
    // handler's heading keeps its block.
    std::set<long> refused = k.alsoRefused;
    const long at = std::stol(k.expected);
    const std::string line = vb::UCase(k.source[static_cast<std::size_t>(at)]);
    if (!line.starts_with("SUB") && line.find("ON TIMER") == std::string::npos) refused.insert(at);
    const std::vector<std::string> written = f.compiler->io.asmText.CopyAll();
    for (std::size_t n = 0; n < written.size(); ++n) {
      if (written[n].starts_with(";")) continue;
      EXPECT_FALSE(refused.contains(f.compiler->asmOrigins.At(n))) << written[n];
    }
  }
  // A CCP statement whose module counts on another timer than the RC5
  // time-out's is no second owner: PWM on timer 2 beside the time-out on
  // timer 1, and on the 18F452 capture and compare moved to timer 3.
  const std::vector<std::pair<std::vector<std::string>, std::function<void(ProjectModel&)>>> apart = {
      {{"PWM 1 .1000 .512", "PWMON 1"}, rc5On(1, {0, kPwm, 0})},
      {{"CAPTUREON 1", "COMPAREON 2"}, rc5On(1, {0, kCapture, kCompare}, 2)},
      // Beside a receive handler the program may still send; beside timer 2's
      // handler PWM runs on timer 2.
      {{"DIM ch AS BYTE", "SUB RCIF", "END SUB", "USART SEND ch"},
       [](ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; }},
      // The receive handler reads its byte with USART RECEIVE.
      {{"DIM ch AS BYTE", "SUB RCIF", "USART RECEIVE ch", "END SUB"},
       [](ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; }},
      {{"SUB TMR2IF", "END SUB", "PWM 1 .1000 .512", "PWMON 1"}, [](ProjectModel& m) { m.PwmSettings.IndCCP[1] = 3; }},
      // After THEN inside the receive handler it is still the handler's.
      {{"DIM ch AS BYTE", "SUB RCIF", "IF ch = .0 THEN USART RECEIVE ch", "END SUB"},
       [](ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; }},
      // The receive handler's RECEIVE in a routine it calls, through another.
      {{"DIM ch AS BYTE", "top:", "GOTO top", "rd:", "CALL rd2", "RETURN", "rd2:", "USART RECEIVE ch", "RETURN",
        "SUB RCIF", "CALL rd", "END SUB"},
       [](ProjectModel& m) {
         m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
         m.InterruptFlagBits[0] = "RCIF";
         m.InterruptEnabled[0] = 1;
       }},
      // Through a macro of the program that calls the routine.
      {{"DIM ch AS BYTE", "ASM cpr MACRO", "ASM call LABEL_rd", "ASM ENDM", "top:", "GOTO top", "rd:",
        "USART RECEIVE ch", "RETURN", "SUB RCIF", "ASM cpr", "END SUB"},
       [](ProjectModel& m) {
         m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
         m.InterruptFlagBits[0] = "RCIF";
         m.InterruptEnabled[0] = 1;
       }},
      // A handler that never runs (its flag unticked, its enable bit
      // nowhere in the program) uses nothing.
      {{"DIM t AS BYTE", "SUB TMR0IF", "INC t", "END SUB", "SLEEP 20000"}, [](ProjectModel&) {}},
      {{"DIM ch AS BYTE", "USART RECEIVE ch", "SUB RCIF", "END SUB"},
       [](ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; }},
      // Nor one whose enable bit the program names in a comment, or whose
      // register it writes another bit of.
      {{"DIM t AS BYTE", "' TMR0IE stays off", "SUB TMR0IF", "INC t", "END SUB", "SLEEP 20000"}, [](ProjectModel&) {}},
      {{"DIM t AS BYTE", "ASM bsf INTCON,7", "ASM bsf INTCON,GIE", "SUB TMR0IF", "INC t", "END SUB", "SLEEP 20000"},
       [](ProjectModel&) {}},
      // The lines of a FUNCTION are left out of the compile: they own nothing.
      {{"DIM t AS BYTE", "ON TIMER 5 INC t", "FUNCTION twice (a AS BYTE) AS BYTE", "SLEEP 20000", "END FUNCTION"},
       [](ProjectModel&) {}},
      // ON TIMER's statement may seed from its timer's count, stop its
      // timer, or read the EEPROM the main program reads.
      {{"DIM t AS BYTE", "ON TIMER 5 RND t"}, [](ProjectModel&) {}},
      {{"DIM t AS BYTE", "on timer 5 if t = .3 then timer off"}, [](ProjectModel&) {}},
      {{"DIM t AS BYTE", "ON TIMER 5 PEEK .5, t", "PEEK .6, t"}, [](ProjectModel&) {}},
  };
  for (const auto& [source, set] : apart) {
    SCOPED_TRACE(source.front());
    CompileFixture f(source, -1, "18F452");
    set(*f.model);
    CompileProject(*f.compiler);
    EXPECT_EQ(f.model->compiler.ErrorCount, 1) << ::testing::PrintToString(f.diagnostics.lines);
  }
}

// The statement ON TIMER runs is a line of timer 0's handler: a USART
// RECEIVE there reads the byte a ticked receive handler reads.
TEST(OwnersTable, OnTimersStatementIsASecondOwnerOfTheReceiver) {
  CompileFixture f({"DIM ch AS BYTE", "SUB RCIF", "END SUB", "ON TIMER 5 USART RECEIVE ch"}, -1, "16F877A");
  f.model->Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
  f.model->InterruptFlagBits[0] = "RCIF";
  f.model->InterruptEnabled[0] = 1;
  f.model->AnyInterruptEnabled = true;
  CompileProject(*f.compiler);
  std::vector<std::string> refusals;
  for (const std::string& l : f.diagnostics.lines)
    if (l.find(LoadText(77)) != std::string::npos) refusals.push_back(l);
  EXPECT_EQ(refusals, std::vector<std::string>{"3 - USART RECEIVE" + LoadText(77) + " - SUB RCIF"})
      << ::testing::PrintToString(f.diagnostics.lines);
}
