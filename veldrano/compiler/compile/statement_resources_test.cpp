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
#include "veldrano/compiler/core/written_program.h"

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

// The flags of a peripheral, part of it: a statement that declares the
// peripheral may wait for its flag and clear it.
const std::map<std::string, Resource>& PeripheralFlags() {
  static const std::map<std::string, Resource> map = {{"EEIF", {ResourceKind::Eeprom}},
                                                      {"ADIF", {ResourceKind::Adc}}};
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

// A write the reader cannot place, as a resource no row declares.
Resource Unplaced() { return {ResourceKind::Flag, -1, "a write the reader cannot place"}; }

// What a program's code writes, as resources: each register and bit the
// reader of the written program finds written, by its address and bit
// number, a macro's by its body and a pointer's by the address it holds. A
// write the reader cannot place on the user's own lines (`everyUnplaced`:
// on any line) is Unplaced(); the compiler's own code writes through its
// pointers into its own variables.
std::vector<Resource> WrittenResources(Compiler& c, const Lines& program, bool everyUnplaced = false) {
  const CoreWidth core = IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  const RegisterMapView map = DeviceRegisterMap(c);
  std::map<long, Resource> resources;
  for (const auto& [name, resource] : RegisterResources())
    if (const std::optional<long> address = map.addressOf(name)) resources.emplace(*address, resource);
  // The port, direction and latch registers of each bus pin's port.
  const std::vector<PinOwner> pins = BusPinOwners(c);
  std::map<long, std::string> ports;
  for (const PinOwner& pin : pins) {
    const std::string letter = pin.port.starts_with("PORT") ? pin.port.substr(4) : "";
    const std::vector<std::string> names = letter.empty() ? std::vector<std::string>{pin.port, "TRISIO"}
                                                          : std::vector<std::string>{pin.port, "TRIS" + letter, "LAT" + letter};
    for (const std::string& name : names)
      if (const std::optional<long> address = map.addressOf(name)) ports.emplace(*address, pin.port);
  }
  const WrittenProgram written(program, core, map);
  std::vector<Resource> out;
  for (std::size_t line = 0; line < written.Size(); ++line)
    for (const LineWrite& w : written.Writes(line)) {
      if (w.kind == WriteKind::None) continue;
      // A write the reader cannot place may be any resource's: no row
      // declares that.
      if (w.unknown) {
        if (everyUnplaced || c.asmOrigins.UserText(line)) out.push_back(Unplaced());
        continue;
      }
      if (w.address < 0) {
        // A register the map does not place (a banked address) by the name it has.
        if (const auto it = RegisterResources().find(w.name); it != RegisterResources().end()) out.push_back(it->second);
        continue;
      }
      if (const auto it = resources.find(w.address); it != resources.end()) {
        out.push_back(it->second);
        continue;
      }
      if (w.kind == WriteKind::Whole || w.bit < 0) continue;
      if (const std::string bit = map.bitNameAt(w.address, w.bit); PeripheralFlags().contains(bit))
        out.push_back(PeripheralFlags().at(bit));
      else if (IsFlagName(bit))
        out.push_back({ResourceKind::Flag, 0, bit});
      if (const auto port = ports.find(w.address); port != ports.end())
        for (const PinOwner& pin : pins)
          if (pin.port == port->second && w.bit == pin.bit)
            out.push_back({ResourceKind::BusPins, static_cast<int>(BusOf(pin.kind)), {}});
    }
  return out;
}

std::string Describe(const Resource& r) {
  if (r.kind == ResourceKind::Flag && r.unit == -1) return r.flag;
  static const char* kinds[] = {"timer", "flag", "CCP", "USART receiver", "USART sender", "EEPROM", "A/D",
                                "table pointer", "bus pins", "1-Wire exchange", "LCD", "motor"};
  return std::string(kinds[static_cast<int>(r.kind)]) + " " + (r.kind == ResourceKind::Flag ? r.flag : std::to_string(r.unit));
}

// The resources the program writes more often with the line than without,
// which the line's owner does not declare.
std::vector<std::string> Undeclared(Compiler& c, const std::vector<Resource>& with, const std::vector<Resource>& without,
                                    const std::optional<ResourceOwner>& owner) {
  std::vector<std::string> faults;
  for (const Resource& r : with) {
    const auto same = [&](const Resource& other) { return SameResource(c, r, other); };
    if (std::count_if(with.begin(), with.end(), same) <= std::count_if(without.begin(), without.end(), same)) continue;
    const bool declared = owner && std::any_of(owner->claims.begin(), owner->claims.end(),
                                               [&](const ResourceClaim& claim) { return same(claim.resource); });
    if (!declared && std::find(faults.begin(), faults.end(), Describe(r)) == faults.end()) faults.push_back(Describe(r));
  }
  return faults;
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
    // A line inside a SUB runs for it: it may use what the SUB declares.
    for (const std::string& above : body) {
      if (above == line || !vb::UCase(above).starts_with("SUB ")) continue;
      LineTokenList sub(kLineTokenCount);
      std::string heading = above;
      SplitLine(heading, sub);
      if (const std::optional<ResourceOwner> handler = StatementOwner(*f.compiler, sub)) {
        if (!*owner) *owner = ResourceOwner{handler->name};
        (*owner)->claims.insert((*owner)->claims.end(), handler->claims.begin(), handler->claims.end());
      }
    }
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
      for (const std::string& fault : Undeclared(*probe.compiler, *with, *without, owner))
        ADD_FAILURE() << x.keyword << " " << x.token1 << " writes the " << fault << " undeclared";
    }
  }
  for (const Fixture& x : fixtures)
    EXPECT_TRUE(built.contains(x.keyword + " " + x.token1))
        << x.line << " builds on no class: " << ::testing::PrintToString(refusals[x.keyword + " " + x.token1]);
}

// A planted row whose code clears the receive flag, written by bit number,
// by the register's address or through the file pointer: the comparison
// finds the flag undeclared until the row declares it. One whose write the
// reader cannot place fails whatever it declares.
TEST(StatementResources, APlantedRowThatClearsAFlagByNumberFails) {
  struct Case {
    const char* chip;
    Lines planted;
    bool unplaced = false;  // written where the reader cannot place it: no row may declare it
  };
  const std::vector<Case> cases = {
      {"16F877A", {"\tbcf\tPIR1,5"}},
      {"16F877A", {"\tbcf\t0x0C,5"}},
      {"16F877A", {"\tbcf\tPIR1,RCIF"}},
      {"16F877A", {"\tmovlw\t0x0C", "\tmovwf\tFSR", "\tbcf\tINDF,5"}},
      {"16F628A", {"\tbcf\t0x0C,5"}},
      {"18F452", {"\tbcf\tPIR1,5"}},
      {"18F452", {"\tbcf\t0xF9E,5,0"}},
      {"18F452", {"\tlfsr\t1,0xF9E", "\tbcf\tINDF1,5"}},
      // The pointer from a variable, PLUSW with W not known, a bank not known.
      {"16F877A", {"\tmovf\tx,w", "\tmovwf\tFSR", "\tbcf\tINDF,5"}, true},
      {"18F452", {"\tlfsr\t1,0xF9E", "\tmovf\tx,w", "\tbcf\tPLUSW1,5"}, true},
      {"18F452", {"\tbcf\t0x9E,5,1"}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.chip) + ": " + k.planted.back());
    CompileFixture f({"DIM x AS BYTE", "x = .1"}, -1, k.chip);
    ASSERT_EQ(CompileProject(*f.compiler).errorCount, 1);
    const Lines without = f.Asm();
    Lines with = without;
    with.insert(with.end() - 2, k.planted.begin(), k.planted.end());
    const std::vector<Resource> written = WrittenResources(*f.compiler, with, true);
    const std::vector<Resource> before = WrittenResources(*f.compiler, without, true);
    ResourceOwner planted{"PLANTED"};
    if (k.unplaced) {
      EXPECT_EQ(Undeclared(*f.compiler, written, before, planted), Lines{"a write the reader cannot place"});
      continue;
    }
    EXPECT_EQ(Undeclared(*f.compiler, written, before, planted), Lines{"flag RCIF"});
    planted.claims.push_back(HandlesFlag("RCIF"));
    EXPECT_EQ(Undeclared(*f.compiler, written, before, planted), Lines{});
  }
}

}  // namespace
