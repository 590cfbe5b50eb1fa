// Every case of every row of the statement table, compiled on each device
// class beside the pages it may need: the registers its written code changes,
// read through the instruction table, belong to resources that its row
// declares. A row that reloads TMR0 without declaring timer 0 fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "veldrano/base/message_box.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_forms_test_support.h"
#include "veldrano/compiler/compile/statement_pages_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/resource_owners.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using veldrano::compiler::testing::CompileFixture;

// The registers of each resource, as the generated code names them.
const std::map<std::string, Resource>& RegisterResources() {
  static const std::map<std::string, Resource> map = [] {
    std::map<std::string, Resource> m;
    const auto add = [&](ResourceKind kind, int unit, std::initializer_list<const char*> names) {
      for (const char* name : names) m.emplace(name, Resource{kind, unit, {}});
    };
    add(ResourceKind::TimerCount, 0, {"TMR0", "TMR0L", "TMR0H", "T0CON", "OPTION_REG"});
    add(ResourceKind::TimerCount, 1, {"TMR1L", "TMR1H", "T1CON"});
    add(ResourceKind::TimerCount, 2, {"TMR2", "PR2", "T2CON"});
    add(ResourceKind::TimerCount, 3, {"TMR3L", "TMR3H", "T3CON"});
    for (int n = 1; n <= 5; ++n) {
      const std::string s = std::to_string(n);
      for (const std::string& name : {"CCPR" + s + "L", "CCPR" + s + "H", "CCP" + s + "CON", "ECCPR" + s + "L",
                                      "ECCPR" + s + "H", "ECCP" + s + "CON"})
        m.emplace(name, Resource{ResourceKind::Ccp, n, {}});
    }
    add(ResourceKind::UsartSender, 0, {"TXREG", "TXSTA", "SPBRG", "SPBRGH", "BAUDCTL"});
    add(ResourceKind::UsartReceiver, 0, {"RCREG", "RCSTA"});
    add(ResourceKind::Eeprom, 0, {"EEADR", "EEADRH", "EEDATA", "EEDAT", "EECON1", "EECON2"});
    add(ResourceKind::Adc, 0, {"ADCON0", "ADCON1", "ADRESH", "ADRESL", "ANSEL"});
    add(ResourceKind::TablePointer, 0, {"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT"});
    return m;
  }();
  return map;
}

// The interrupt flags a bit write may clear, by name.
bool IsFlagName(const std::string& bit) {
  return bit.size() > 2 && bit.ends_with("IF") && bit != "GIEIF";
}

// The port of a port or direction register: TRISB and LATB are PORTB's,
// TRISIO is GPIO's.
std::string PortOf(const std::string& name) {
  if (name == "TRISIO") return "GPIO";
  if (name.starts_with("TRIS") && name.size() == 5) return "PORT" + name.substr(4);
  if (name.starts_with("LAT") && name.size() == 4) return "PORT" + name.substr(3);
  return name;
}

// The program's code with each macro it calls in place of the call: a
// definition alone runs nothing.
std::vector<AsmStatement> RunCode(const Lines& program) {
  std::map<std::string, std::vector<AsmStatement>> macros;
  std::vector<AsmStatement> code;
  std::vector<AsmStatement>* body = nullptr;
  for (const std::string& line : program) {
    AsmStatement s = ParseAsmStatement(line);
    // "name MACRO args" reads as a label and the mnemonic MACRO.
    if (s.mnemonic == "MACRO") {
      body = &macros[vb::UCase(s.label)];
      continue;
    }
    if (s.mnemonic == "ENDM") {
      body = nullptr;
      continue;
    }
    if (s.mnemonic.empty()) continue;
    if (body) {
      body->push_back(std::move(s));
    } else if (const auto it = macros.find(s.mnemonic); it != macros.end()) {
      code.insert(code.end(), it->second.begin(), it->second.end());
    } else {
      code.push_back(std::move(s));
    }
  }
  return code;
}

// What a program's code writes, as resources.
std::vector<Resource> WrittenResources(Compiler& c, const Lines& program) {
  const CoreWidth core = IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  const std::vector<PinOwner> pins = BusPinOwners(c);
  std::vector<Resource> written;
  for (const AsmStatement& s : RunCode(program)) {
    const RegisterWrite w = WrittenRegister(core, s.mnemonic, s.operands);
    if (w.kind == WriteKind::None || w.name.empty()) continue;
    if (const auto it = RegisterResources().find(w.name); it != RegisterResources().end()) {
      written.push_back(it->second);
      continue;
    }
    if (w.kind == WriteKind::Whole) continue;
    const std::string bit = s.operands.size() > 1 ? vb::UCase(s.operands[1]) : "";
    if (IsFlagName(bit)) written.push_back({ResourceKind::Flag, 0, bit});
    for (const PinOwner& pin : pins)
      if (PortOf(w.name) == pin.port && w.bit == pin.bit)
        written.push_back({ResourceKind::BusPins, static_cast<int>(BusOf(pin.kind)), {}});
  }
  return written;
}

std::string Describe(const Resource& r) {
  static const char* kinds[] = {"timer", "flag", "CCP", "USART receiver", "USART sender", "EEPROM", "A/D",
                                "table pointer", "bus pins"};
  return std::string(kinds[static_cast<int>(r.kind)]) + " " + (r.kind == ResourceKind::Flag ? r.flag : std::to_string(r.unit));
}

// A statement of a row in its program: the lines around it that it needs,
// compiled alone as the program it is compared with, and the settings it
// needs besides the pages.
struct Fixture {
  std::string keyword;
  std::string token1;
  Lines before;
  std::string line;
  Lines after;
  std::function<void(ProjectModel&)> set = {};  // replaces the pages when given
};

void CcpMode(ProjectModel& m, int16_t mode) {
  m.PwmSettings.IndCCP[1] = mode;
  m.TimerSettings[1].Enable = 1;
}
void Capture(ProjectModel& m) { CcpMode(m, 1); }
void Compare(ProjectModel& m) { CcpMode(m, 2); }
void Pwm(ProjectModel& m) { CcpMode(m, 3); }
void Counter(ProjectModel& m) {
  m.CounterSettings[0] = {1, 0, 1};
  for (auto& port : m.PinDirection) port.fill(1);
}
void Converter(ProjectModel& m) {
  m.PinoutSettings.Adfm = 1;
  for (auto& port : m.PinDirection) port.fill(1);
}
void Analog(ProjectModel& m) {
  Converter(m);
  m.PinoutSettings.AppAnsel = "0000000000000011";
  m.PinoutSettings.IndOLDopt = 0b0100;
}
void Gp2(ProjectModel& m) {
  Converter(m);
  m.GP2.Enable = true;
  m.GP2.MMpin[0] = "AN3";
  m.PinoutSettings.AppAnsel = "0000000000011111";
}
void Keypad(ProjectModel& m) { veldrano::compiler::testing::WireKeypad(m, "PORTB", 1, "123A456B789C*0#D"); }

// The rows whose fitting form does not build alone, or that open or close a
// block, call a label, serve an interrupt or need a setting.
const std::vector<Fixture> kFixtures = {
    {"on", "TIMER", {}, "ON TIMER 5 INC y", {}},
    {"timer", "ON", {"ON TIMER 5 INC y"}, "TIMER ON", {}},
    {"timer", "OFF", {"ON TIMER 5 INC y"}, "TIMER OFF", {}},
    {"sub", "", {}, "SUB TMR0IF", {"INC y", "END SUB"}},
    {"if", "", {}, "IF y = .1 THEN", {"END IF"}},
    {"end", "IF", {"IF y = .1 THEN"}, "END IF", {}},
    {"end", "SUB", {"SUB TMR0IF"}, "END SUB", {}},
    {"end", "SELECT", {"SELECT CASE y", "CASE IS = .1"}, "END SELECT", {}},
    {"for", "", {}, "FOR y = .1 TO .5", {"NEXT"}},
    {"next", "", {"FOR y = .1 TO .5"}, "NEXT", {}},
    {"do", "", {}, "DO", {"LOOP"}},
    {"loop", "", {"DO"}, "LOOP", {}},
    {"exit", "", {"DO"}, "EXIT DO", {"LOOP"}},
    {"select", "", {}, "SELECT CASE y", {"CASE IS = .1", "END SELECT"}},
    {"dim", "", {}, "DIM q AS BYTE", {}},
    {"asm", "", {}, "ASM nop", {}},
    {"goto", "", {"top:"}, "GOTO top", {}},
    {"call", "", {}, "CALL sr", {"sr:", "RETURN"}},
    {"return", "", {"CALL sr", "sr:"}, "RETURN", {}},
    {"sleep", "", {}, "SLEEP 20000", {}},
    {"pause", "", {}, "PAUSE 1000", {}},
    {"rotate", "LCD", {}, "ROTATE LCD LEFT", {}},
    {"rotate", "CURSOR", {}, "ROTATE CURSOR RIGHT", {}},
    {"rotate", "", {}, "ROTATE y LEFT", {}},
    {"cursor", "", {}, "CURSOR 1 1", {}},
    {"decasc", "", {"DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE"}, "DECBCD y a1 a2 a3", {}},
    {"sound", "", {}, "SOUND RB1, 2000, 20000", {}},
    {"motoron", "", {}, "MOTORON 1", {}},
    {"motoroff", "", {}, "MOTOROFF 1", {}},
    {"count", "", {}, "COUNT 0 ON", {}, Counter},
    {"rc5in", "", {"DIM a AS BYTE", "DIM k AS BYTE"}, "RC5IN a, k", {}},
    {"read", "", {"DIM v AS WORD"}, "READ 0, v", {}, Analog},
    {"pwm", "", {}, "PWM 1 0x3E8 .512", {}, Pwm},
    {"pwmon", "", {"PWM 1 0x3E8 .512"}, "PWMON 1", {}, Pwm},
    {"pwmoff", "", {"PWM 1 0x3E8 .512", "PWMON 1"}, "PWMOFF 1", {}, Pwm},
    {"pwmduty", "", {"PWM 1 0x3E8 .512", "PWMON 1"}, "PWMDUTY 1 .200", {}, Pwm},
    {"capture", "", {"DIM wd AS WORD", "CAPTUREON 1"}, "CAPTURE 1 wd", {}, Capture},
    {"captureon", "", {}, "CAPTUREON 1", {}, Capture},
    {"captureoff", "", {"CAPTUREON 1"}, "CAPTUREOFF 1", {}, Capture},
    {"compare", "", {"DIM wd AS WORD"}, "COMPARE 1 wd", {"COMPAREON 1"}, Compare},
    {"compareon", "", {}, "COMPAREON 1", {}, Compare},
    {"glcd", "SETFONT", {}, "GLCD SETFONT .0", {}},
    {"end", "FUNCTION", {"FUNCTION twice (a AS BYTE) AS BYTE"}, "END FUNCTION", {}},
    {"gp2in", "", {"DIM d AS BYTE"}, "GP2IN 0, d", {}, Gp2},
    {"input", "", {}, "INPUT y", {}, Keypad},
    {"glcd", "READ", {"DIM v AS BYTE"}, "GLCD READ v", {}},
};

// Cases that build on none of the five classes: the USB chips' HID, the
// enhanced CCP module's EPWM, and the GLCD pictures and fonts read from files.
const std::set<std::string> kNotOnTheseClasses = {"hid SEND", "hid RECEIVE", "hid ", "epwm ", "glcd LOADBMP",
                                                  "glcd LOADFONT"};

// The line of every case that writes code, with the lines it needs.
std::vector<Fixture> RowFixtures() {
  std::vector<Fixture> fixtures;
  for (const StatementRow& row : StatementTable()) {
    const std::string keyword(row.keywords.front());
    for (const StatementCase& sub : row.cases) {
      if (!sub.emit) continue;
      const std::string token1(sub.token1);
      bool fixed = false;
      for (const Fixture& f : kFixtures)
        if (f.keyword == keyword && f.token1 == token1) {
          fixtures.push_back(f);
          fixed = true;
        }
      if (fixed || kNotOnTheseClasses.contains(keyword + " " + token1)) continue;
      const Lines words = veldrano::compiler::testing::FittingWords(keyword, sub);
      if (!words.empty()) fixtures.push_back({keyword, token1, {}, veldrano::compiler::testing::Join(words), {}});
      else ADD_FAILURE() << keyword << " " << token1 << ": no line to compile";
    }
  }
  return fixtures;
}

// The pages on a chip of one port or two (PORTA and PORTB, or GPIO): the
// serial line, the 1-Wire and I2C buses, RC5, timer 1 and a PWM module;
// on the big chips every page.
void WirePages(ProjectModel& m, const std::string& device) {
  if (device == "16F877A" || device == "18F452") return veldrano::compiler::testing::WireEveryPage(m);
  // Pin 1 is the statements' own pin (RB1, GP1): no bus takes it.
  const bool gpio = device == "12F675";
  const std::string port = gpio ? "GPIO," : "PORTB,";
  if (device == "16F628A") m.Rs232Settings = {true, "PORTB,1", "PORTB,2", "9600"};  // the module's pins
  else m.Rs232Settings = {true, port + "2", port + (gpio ? "4" : "7"), "9600"};
  // The 12F675 has no pin left for the 1-Wire bus.
  m.OWire.Enable = !gpio;
  m.OWire.DQpin = port + "4";
  m.SSp.IC2Enable = 1;
  m.SSp.SSPmode = 8;
  m.SSp.IC2devADDR = 10;
  m.SSp.IC2scl = port + "5";
  m.SSp.IC2sda = port + "0";
  m.Rc5.Enabled = true;
  m.Rc5.Rx_port = port + "3";
  m.Rc5.Tx_port = port + "0";
  m.TimerSettings[1].Enable = 1;
  m.PwmSettings.IndCCP[1] = 1;
}

// The program compiled beside every page; nullopt when it does not build.
std::optional<std::vector<Resource>> Compiled(const std::string& device, const Lines& body,
                                              std::optional<ResourceOwner>* owner = nullptr,
                                              const std::string& line = {}, Lines* refusal = nullptr,
                                              const std::function<void(ProjectModel&)>& set = {}) {
  Lines source = veldrano::compiler::testing::kDeclarations;
  // The 12F675's one port.
  if (device == "12F675")
    for (std::string& line : source)
      if (const std::size_t at = line.find("PORTB"); at != std::string::npos) line.replace(at, 5, "GPIO");
  source.insert(source.end(), body.begin(), body.end());
  CompileFixture f(source, -1, device);
  if (set) set(*f.model);
  else WirePages(*f.model, device);
  // The compile reads some pages back from the saved settings.
  MemoryMessageBox messages;
  EXPECT_TRUE(SaveProjectSettings(*f.model, messages).ok());
  // The error count takes in the closing total line.
  const CompileResult result = CompileProject(*f.compiler);
  if (result.outcome != CompileOutcome::Completed || result.errorCount > 1) {
    if (body.empty()) ADD_FAILURE() << ::testing::PrintToString(f.diagnostics.lines);
    if (refusal) *refusal = f.diagnostics.lines;
    return std::nullopt;
  }
  if (owner) {
    std::string text = line;
    LineTokenList t(kLineTokenCount);
    SplitLine(text, t);
    *owner = StatementOwner(*f.compiler, t);
  }
  return WrittenResources(*f.compiler, f.Asm());
}

// A case that builds on none of the classes is compared nowhere: each case
// must build on one at least.
TEST(StatementResources, EveryRowDeclaresWhatItsCodeWritesOnEveryClass) {
  std::set<std::string> built;
  std::map<std::string, Lines> refusals;  // on the 16F877A
  const std::vector<Fixture> fixtures = RowFixtures();
  for (const std::string device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    CompileFixture probe({}, -1, device);
    CompileProject(*probe.compiler);
    const std::optional<std::vector<Resource>> empty = Compiled(device, {});
    ASSERT_TRUE(empty.has_value()) << device;
    for (const Fixture& x : fixtures) {
      SCOPED_TRACE(device + ": " + x.line);
      Lines around = x.before;
      around.insert(around.end(), x.after.begin(), x.after.end());
      Lines program = x.before;
      program.push_back(x.line);
      program.insert(program.end(), x.after.begin(), x.after.end());
      std::optional<ResourceOwner> owner;
      const std::optional<std::vector<Resource>> with =
          Compiled(device, program, &owner, x.line, device == "16F877A" ? &refusals[x.keyword + " " + x.token1] : nullptr,
                   x.set);
      if (!with) continue;  // the row does not build on this chip
      built.insert(x.keyword + " " + x.token1);
      // The lines it needs, where they build alone, else the program of none.
      const std::optional<std::vector<Resource>> without =
          Compiled(device, around, nullptr, {}, nullptr, x.set).value_or(*empty);
      // A resource the program writes more often with the line than without.
      for (const Resource& r : *with) {
        const auto same = [&](const Resource& other) { return SameResource(*probe.compiler, r, other); };
        if (std::count_if(with->begin(), with->end(), same) <= std::count_if(without->begin(), without->end(), same))
          continue;
        const bool declared = owner && std::any_of(owner->claims.begin(), owner->claims.end(),
                                                   [&](const ResourceClaim& claim) { return same(claim.resource); });
        EXPECT_TRUE(declared) << x.keyword << " " << x.token1 << " writes the " << Describe(r) << " undeclared";
      }
    }
  }
  for (const Fixture& x : fixtures)
    EXPECT_TRUE(built.contains(x.keyword + " " + x.token1))
        << x.line << " builds on no class: " << ::testing::PrintToString(refusals[x.keyword + " " + x.token1]);
}

}  // namespace
