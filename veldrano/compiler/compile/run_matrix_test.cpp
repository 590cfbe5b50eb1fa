// The run matrix: every form of the statement table (each keyword and each
// sub-case on token 1) on each device class, with each library variant the
// chip takes. A cell is either refused with a diagnostic at its statement's
// line, or built and run on the simulator with a model judging what the
// statement did. A cell that builds and has no run fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "character_lcd.h"
#include "adc_converter.h"
#include "ccp_module.h"
#include "data_eeprom.h"
#include "dot_matrix_display.h"
#include "graphic_lcd.h"
#include "hardware_usart.h"
#include "i2c_bus.h"
#include "key_matrix.h"
#include "serial_display.h"
#include "i2c_eeprom.h"
#include "mssp_i2c.h"
#include "one_wire_sensor.h"
#include "pin_waveform.h"
#include "pins.h"
#include "rc5_line.h"
#include "serial_line.h"
#include "timer2.h"
#include "usb_host.h"
#include "usb_module.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/compiler/compile/run_matrix_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/compiler/glcd_fonts/builtin_fonts.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using Lines = std::vector<std::string>;
using Configure = std::function<void(ProjectModel&)>;

// ---- The chips: a device of each class and the names of its general port.

struct Chip {
  const char* name;
  const char* port;    // as the settings name it
  const char* prefix;  // its pins as the simulator names them
  int portIndex;       // its row in the pin directions
};

const Chip kChips[] = {
    {"16F84A", "PORTB", "RB", 1},  {"16F628A", "PORTB", "RB", 1}, {"12F675", "GPIO", "GP", 0},
    {"16F877A", "PORTB", "RB", 1}, {"18F452", "PORTB", "RB", 1},
};
// The USB chip, for the HID statement only.
const Chip kUsbChip{"18F4550", "PORTB", "RB", 1};

bool Is(const Chip& chip, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::string(chip.name) == n; });
}
std::string Setting(const Chip& chip, int bit) { return std::string(chip.port) + "," + std::to_string(bit); }
std::string Pin(const Chip& chip, int bit) { return chip.prefix + std::to_string(bit); }

// ---- A cell as its run sees it.

struct Cell {
  const Chip& chip;
  CellBuild& build;
  qorsim::Simulator& sim() { return *build.sim; }
  // Runs to the label; false (and a failure) when it is not reached.
  bool RunTo(const std::string& label, uint64_t cycles = 200000) {
    const bool reached = build.sim->RunUntilLabel("LABEL_" + label, cycles) == qorsim::StopReason::kReached;
    EXPECT_TRUE(reached) << "does not reach " << label;
    return reached;
  }
  uint32_t Var(const std::string& name, int bytes = 1) { return build.Value(name, bytes); }
  int BitVar(const std::string& name) {
    const std::optional<qorsim::BitPlace> place = qorsim::DefinedBit(build.asmLines, name);
    EXPECT_TRUE(place) << "no bit " << name;
    return place ? (build.sim->Read(place->address) >> place->bit) & 1 : -1;
  }
  bool Level(int bit) { return build.sim->Pins().Level(Pin(chip, bit)); }
};

using Run = std::function<void(Cell&)>;

// A variant of a form on a chip: the program, in which the lines under test
// begin with ">", the pages it sets up, its run (none: not written), and
// the chips that refuse it. A variant without a run, or named "no_..." (the
// chip lacks the module or the pins), is refused too.
struct Variant {
  std::string name;
  Lines program;
  Configure wire;
  Run run;
  std::set<std::string> refusedOn = {};
};
using Variants = std::function<std::vector<Variant>(const Chip&)>;

// A place that needs a pin, given a BIT variable: refused at its line.
Variant BitInPinPlace(const std::string& statement) {
  return {"bit_variable", {"DIM fl AS BIT", "DIM v AS BYTE", ">" + statement}, nullptr, nullptr};
}

// The variants of `base` and one more.
Variants With(Variants base, Variant extra) {
  return [base, extra](const Chip& chip) {
    std::vector<Variant> variants = base(chip);
    variants.push_back(extra);
    return variants;
  };
}

// A variable's value after the program ran to "done".
struct Expected {
  std::string name;
  uint32_t value;
  int bytes = 1;
};
Run Values(std::vector<Expected> expected, uint64_t cycles = 200000) {
  return [expected, cycles](Cell& c) {
    if (!c.RunTo("done", cycles)) return;
    for (const Expected& e : expected) EXPECT_EQ(c.Var(e.name, e.bytes), e.value) << e.name;
  };
}

// One variant on every chip, without a page.
Variants Everywhere(Lines program, Run run, std::set<std::string> refusedOn = {}) {
  return [program, run, refusedOn](const Chip&) {
    return std::vector<Variant>{{"", program, nullptr, run, refusedOn}};
  };
}

// ---- Statements of flow and of variables: their results.

const Lines kSelect = {"DIM y AS BYTE", "DIM r AS BYTE", "DIM r2 AS BYTE", "y = .2",
                       ">SELECT CASE y", ">CASE IS = .1", "r = .10", ">CASE IS = .2", "r = .20", ">CASE ELSE", "r = .30",
                       ">END SELECT", "y = .7",
                       ">SELECT CASE y", ">CASE IS = .1", "r2 = .10", ">CASE ELSE", "r2 = .30", ">END SELECT"};
// A SUB is the handler of the interrupt its name flags: timer 0's here,
// which overflows every 256 cycles.
const Lines kSub = {"DIM hits AS BYTE", "hits = .0", "top:", "IF hits < .3 THEN GOTO top", "done:", "GOTO done",
                    ">SUB T0IF", "INC hits", ">END SUB"};
Variants TimerHandler() {
  return [](const Chip& chip) {
    const std::string flag = Is(chip, {"18F452"}) ? "TMR0IF" : "T0IF";
    Lines program = kSub;
    program[6] = ">SUB " + flag;
    return std::vector<Variant>{{"", program,
                                 [flag](ProjectModel& m) {
                                   m.InterruptFlagBits[0] = flag;
                                   m.InterruptEnabled[0] = 1;
                                   m.TimerSettings[0].Psa = 1;  // no prescaler, eight bits
                                   m.TimerSettings[0].Enable = 1;
                                   m.TimerSettings[0].LBit = 1;
                                 },
                                 [](Cell& c) {
                                   if (c.RunTo("done", 20000)) { EXPECT_GE(c.Var("hits"), 3u); }
                                 }}};
  };
}
const Lines kCallLabel = {"DIM y AS BYTE", "y = .1", ">CALL addthree", "done:", "GOTO done",
                          "addthree:", "y = y + .3", ">RETURN"};
const Lines kIf = {"DIM y AS BYTE", "DIM r AS BYTE", "y = .3", ">IF y = .3 THEN", "r = .1", ">END IF",
                   ">IF y = .4 THEN r = .9", ">IF y < .4 THEN", "r = r + .4", ">END IF"};
const Lines kFor = {"DIM i AS BYTE", "DIM r AS BYTE", "r = .0", ">FOR i = .1 TO .5", "r = r + .2", ">NEXT",
                    ">FOR i = .1 TO .10 STEP .3", "r = r + .1", ">NEXT i"};
const Lines kDo = {"DIM r AS BYTE", "DIM sv AS BYTE", "r = .0", ">DO", "INC r", ">LOOP UNTIL r = .7", "sv = .0", ">DO",
                   "INC sv", ">IF sv = .4 THEN EXIT DO", ">LOOP"};

// A pause between two labels: its cycles at 4 MHz, within the loop's few.
Run Between(uint64_t least, uint64_t most) {
  return [least, most](Cell& c) {
    if (!c.RunTo("a")) return;
    const uint64_t start = c.sim().Cycles();
    if (!c.RunTo("b", most + 1000)) return;
    EXPECT_GE(c.sim().Cycles() - start, least);
    EXPECT_LE(c.sim().Cycles() - start, most);
  };
}

void Timer0NoPrescaler(ProjectModel& m) {
  m.TimerSettings[0].Psa = 1;
  m.TimerSettings[0].Pre = 0;
  m.TimerSettings[0].Enable = 1;
  m.TimerSettings[0].LBit = 1;
}

// The direction register of the chip's port.
std::string Tris(const Chip& chip) { return std::string(chip.port) == "GPIO" ? "TRISIO" : "TRIS" + std::string(chip.port).substr(4); }

std::map<std::string, Variants> FlowRuns() {
  std::map<std::string, Variants> runs;
  runs["RND"] = Everywhere({"DIM d1 AS BYTE", "DIM d2 AS BYTE", "DIM d3 AS BYTE", ">RND d1", "d2 = d1", ">RND d1",
                            "d3 = d1", ">RND d1"},
                           [](Cell& c) {
                             if (!c.RunTo("done")) return;
                             const uint32_t a = c.Var("d1"), b = c.Var("d2"), d = c.Var("d3");
                             EXPECT_FALSE(a == b && b == d) << "three draws alike: " << a;
                           });
  runs["INC"] = Everywhere({"DIM y AS BYTE", "DIM wv AS WORD", "y = .5", "wv = 0xFF", ">INC y", ">INC wv"},
                           Values({{"y", 6}, {"wv", 0x100, 2}}));
  runs["DEC"] = Everywhere({"DIM y AS BYTE", "DIM wv AS WORD", "y = .5", "wv = 0x100", ">DEC y", ">DEC wv"},
                           Values({{"y", 4}, {"wv", 0xFF, 2}}));
  runs["NOT"] = Everywhere({"DIM y AS BYTE", "y = 0x0F", ">NOT y"}, Values({{"y", 0xF0}}));
  for (const char* k : {"SELECT", "CASE", "END SELECT"}) runs[k] = Everywhere(kSelect, Values({{"r", 20}, {"r2", 30}}));
  for (const char* k : {"SUB", "END SUB"}) runs[k] = TimerHandler();
  runs["CALL"] = Everywhere(kCallLabel, Values({{"y", 4}}));
  runs["RETURN"] = Everywhere(kCallLabel, Values({{"y", 4}}));
  for (const char* k : {"IF", "END IF"}) runs[k] = Everywhere(kIf, Values({{"r", 5}}));
  for (const char* k : {"FOR", "NEXT"}) runs[k] = Everywhere(kFor, Values({{"r", 14}}));
  for (const char* k : {"DO", "LOOP", "EXIT"}) runs[k] = Everywhere(kDo, Values({{"r", 7}, {"sv", 4}}));
  runs["GOTO"] = Everywhere({"DIM y AS BYTE", "y = .1", ">GOTO skip", "y = .2", "skip:"}, Values({{"y", 1}}));
  runs["DIM"] = [](const Chip& chip) {
    return std::vector<Variant>{{"", {">DIM y AS BYTE", ">DIM wv AS WORD", ">DIM lamp AS " + std::string(chip.port) + " 1",
                                      "y = .7", "wv = 0x1234", "lamp = .1"},
                                 nullptr, [](Cell& c) {
                                   Values({{"y", 7}, {"wv", 0x1234, 2}})(c);
                                   EXPECT_TRUE(c.Level(1));
                                 }}};
  };
  runs["ASM"] = Everywhere({"DIM y AS BYTE", ">ASM MOVLW .7", ">ASM MOVWF y"}, Values({{"y", 7}}));
  // Through the cleared carry: the bit that leaves is lost, a zero enters.
  runs["ROTATE *"] = Everywhere({"DIM y AS BYTE", "DIM r AS BYTE", "y = 0x81", "ASM BSF STATUS,0", ">ROTATE y LEFT",
                                 "r = y", "ASM BSF STATUS,0", ">ROTATE y RIGHT"},
                                Values({{"r", 0x02}, {"y", 0x01}}));
  runs["DECASC"] = Everywhere({"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "num = .139",
                               ">DECASC num a1 a2 a3"},
                              Values({{"a1", '1'}, {"a2", '3'}, {"a3", '9'}}, 1000000));
  // Segments a to g on bits 0 to 6.
  runs["DECBCD"] = Everywhere({"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "num = .139",
                               ">DECBCD num a1 a2 a3"},
                              Values({{"a1", 0x06}, {"a2", 0x4F}, {"a3", 0x6F}}, 1000000));
  runs["PAUSE"] = Everywhere({"a:", ">PAUSE 1000", "b:"}, Between(1000, 1000));
  runs["SLEEP"] = [](const Chip&) {
    // 101 timer increments, and at most the hold and a pass of the poll loop.
    return std::vector<Variant>{{"", {"a:", ">SLEEP 100", "b:"}, Timer0NoPrescaler, Between(101, 101 + 2 * 17)}};
  };
  // The data EEPROM: a byte written, the byte read back, one read of a
  // byte the part held.
  runs["PEEK"] = runs["POKE"] = Everywhere(
      {"DIM y AS BYTE", "DIM e2 AS BYTE", ">POKE .16 .85", ">PEEK .16 y", ">PEEK .32 e2"}, [](Cell& c) {
        qorsim::DataEeprom eeprom;
        c.sim().Attach(eeprom);
        eeprom.SetData(0x20, 0x3C);
        if (!c.RunTo("done", 100000)) return;
        EXPECT_EQ(eeprom.Data(0x10), 85);
        EXPECT_EQ(c.Var("y"), 85u);
        EXPECT_EQ(c.Var("e2"), 0x3Cu);
        EXPECT_EQ(eeprom.Refused(), 0);
      });
  return runs;
}

// ---- Pins and bits.

std::map<std::string, Variants> PinRuns() {
  std::map<std::string, Variants> runs;
  runs["ON *"] = [](const Chip& chip) {
    return std::vector<Variant>{{"", {"DIM fl AS BIT", "fl = .0", ">ON fl", ">ON " + Pin(chip, 1)}, nullptr,
                                 [](Cell& c) {
                                   if (!c.RunTo("done")) return;
                                   EXPECT_EQ(c.BitVar("fl"), 1);
                                   EXPECT_TRUE(c.Level(1));
                                 }}};
  };
  runs["OFF *"] = [](const Chip& chip) {
    return std::vector<Variant>{{"", {"DIM fl AS BIT", "fl = .1", Pin(chip, 1) + " = .1", ">OFF fl", "a:",
                                      ">OFF " + Pin(chip, 1)},
                                 nullptr, [](Cell& c) {
                                   if (!c.RunTo("a")) return;
                                   EXPECT_TRUE(c.Level(1));
                                   if (!c.RunTo("done")) return;
                                   EXPECT_EQ(c.BitVar("fl"), 0);
                                   EXPECT_FALSE(c.Level(1));
                                 }}};
  };
  runs["TOGGLE"] = [](const Chip& chip) {
    return std::vector<Variant>{{"", {"DIM fl AS BIT", "fl = .0", Pin(chip, 1) + " = .0", ">TOGGLE fl",
                                      ">TOGGLE " + Pin(chip, 1), "a:", ">TOGGLE " + Pin(chip, 1)},
                                 nullptr, [](Cell& c) {
                                   if (!c.RunTo("a")) return;
                                   EXPECT_EQ(c.BitVar("fl"), 1);
                                   EXPECT_TRUE(c.Level(1));
                                   if (!c.RunTo("done")) return;
                                   EXPECT_FALSE(c.Level(1));
                                 }}};
  };
  runs["REVERSE"] = [](const Chip& chip) {
    return std::vector<Variant>{{"", {"a:", ">REVERSE " + Pin(chip, 1) + " & " + Pin(chip, 2), "b:"}, nullptr,
                                 [&chip](Cell& c) {
                                   if (!c.RunTo("a")) return;
                                   const uint8_t before = c.sim().ReadRegister(Tris(chip));
                                   if (!c.RunTo("b")) return;
                                   EXPECT_EQ(c.sim().ReadRegister(Tris(chip)), before ^ 0x06);
                                 }}};
  };
  // The pin away from its resting level for 20 ms, within 2 %.
  runs["PULSEOUT"] = [](const Chip& chip) {
    return std::vector<Variant>{
        {"", {Pin(chip, 1) + " = .0", "a:", ">PULSEOUT " + Pin(chip, 1) + " 0 .20", "b:"},
         [&chip](ProjectModel& m) { m.PinDirection[static_cast<std::size_t>(chip.portIndex)][1] = 0; },
         [&chip](Cell& c) {
           if (!c.RunTo("a")) return;
           const uint64_t start = c.sim().Cycles();
           if (!c.RunTo("b", 40000)) return;
           std::vector<std::pair<uint64_t, bool>> h;
           for (const auto& change : c.sim().Pins().History(Pin(chip, 1)))
             if (change.first >= start) h.push_back(change);
           ASSERT_EQ(h.size(), 2u);
           EXPECT_TRUE(h[0].second);
           EXPECT_NEAR(static_cast<double>(h[1].first - h[0].first), 20000, 400);
         }}};
  };
  // A pin driven high for 25 ms: 25 counted.
  runs["PULSEIN"] = [](const Chip& chip) {
    return std::vector<Variant>{
        {"", {"DIM v AS BYTE", "a:", ">PULSEIN " + Pin(chip, 0) + " 0 v"},
         [&chip](ProjectModel& m) { m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 1; },
         [&chip](Cell& c) {
           c.sim().Pins().SetInput(Pin(chip, 0), false);
           if (!c.RunTo("a")) return;
           const uint64_t t = c.sim().Cycles() + 3000;
           qorsim::PinWaveform line(Pin(chip, 0), {{0, false}, {t, true}, {t + 25000, false}});
           c.sim().Attach(line);
           if (!c.RunTo("done", 60000)) return;
           EXPECT_NEAR(static_cast<double>(c.Var("v")), 25, 1);
         }}};
  };
  return runs;
}

// ---- I2C: the hardware master where the chip has one, else the software
// master; one address byte (a 2 KB part: the high bits in the control
// byte) or two (a 32 KB part). A PUT, the write time, a GET, against a
// serial EEPROM that answers at 1010 000x.

constexpr uint64_t kEepromWriteCycles = 5000;  // 5 ms at 4 MHz

const Lines kPutGet = {"DIM r AS BYTE", "DIM failed AS BYTE", "DIM i AS WORD", ">PUT 0x0123, 0xA5",
                       "IF I2C_Error = .1 THEN INC failed", "FOR i = .1 TO .1000", "NEXT", ">GET 0x0123, r",
                       "IF I2C_Error = .1 THEN INC failed"};

bool HasMsspMaster(const Chip& chip) { return Is(chip, {"16F877A", "18F452"}); }

std::vector<Variant> I2cVariants(const Chip& chip) {
  const std::string scl = HasMsspMaster(chip) ? "PORTC,3" : Setting(chip, 4);
  const std::string sda = HasMsspMaster(chip) ? "PORTC,4" : Setting(chip, 5);
  const std::string sclPin = HasMsspMaster(chip) ? "RC3" : Pin(chip, 4);
  const std::string sdaPin = HasMsspMaster(chip) ? "RC4" : Pin(chip, 5);
  std::vector<Variant> variants;
  for (int mode : {1, 2}) {
    const Configure wire = [=](ProjectModel& m) {
      SspSettings& ssp = m.SSp;
      ssp.IC2Enable = 1;
      ssp.SSPmode = 8;
      ssp.IC2BitRate = 0;
      ssp.IC28Bit = static_cast<int16_t>(mode);
      ssp.IC2devADDR = 10;
      ssp.IC2chipEn = 0;
      ssp.IC2scl = scl;
      ssp.IC2sda = sda;
    };
    const Run run = [=, &chip](Cell& c) {
      qorsim::I2cBus bus(sclPin, sdaPin);
      std::unique_ptr<qorsim::MsspI2c> mssp;
      if (HasMsspMaster(chip)) mssp = std::make_unique<qorsim::MsspI2c>(bus);
      const qorsim::I2cEepromShape shape =
          mode == 1 ? qorsim::I2cEepromShape{2048, 16, 1, 3, 0} : qorsim::I2cEepromShape{32768, 64, 2, 0, 0};
      qorsim::I2cEeprom rom(shape, kEepromWriteCycles);
      bus.AddDevice(rom);
      c.sim().Attach(bus);
      if (mssp) c.sim().Attach(*mssp);
      if (!c.RunTo("done", 400000)) return;
      EXPECT_EQ(rom.At(0x0123), 0xA5);
      EXPECT_EQ(c.Var("r"), 0xA5u);
      EXPECT_EQ(c.Var("failed"), 0u);
      const std::vector<std::string> frames =
          mode == 1 ? std::vector<std::string>{"S A2+ 23+ A5+ P", "S A2+ 23+ Sr A3+ A5+ P"}
                    : std::vector<std::string>{"S A0+ 01+ 23+ A5+ P", "S A0+ 01+ 23+ Sr A1+ A5+ P"};
      EXPECT_EQ(bus.Frames(), frames);
      EXPECT_GE(bus.ShortestClockHigh(), 4u);  // 100 kHz: 4 us high
    };
    variants.push_back({std::string(HasMsspMaster(chip) ? "mssp" : "software") + "_" + std::to_string(mode) +
                            "_address_bytes",
                        kPutGet, wire, run});
  }
  return variants;
}

// ---- The character LCD: eight data lines on port D where the chip has
// one, four on the high half of port B (RS RA0, E RA1) or port D; none on
// the 12F675 (the page needs more pins than it has).

struct LcdBus {
  const char* name;
  bool eight;
  const char* rs;
  const char* e;
  const char* bus;         // the settings' bus
  const char* rsPin;
  const char* ePin;
  const char* portPrefix;  // the data lines' port in the simulator
  int first;               // the first data line's bit on a four-line bus
  const char* reset = "10000";  // the page's Reset Time, us
};

std::vector<LcdBus> LcdBuses(const Chip& chip) {
  if (Is(chip, {"16F877A", "18F452"}))
    return {{"eight_lines", true, "PORTB,0", "PORTB,2", "PORTD0/7", "RB0", "RB2", "RD", 0},
            {"four_lines", false, "PORTB,0", "PORTB,2", "PORTD4/7", "RB0", "RB2", "RD", 4},
            // A short Reset Time: each command of the start-up still waits what it needs.
            {"four_lines_reset_1ms", false, "PORTB,0", "PORTB,2", "PORTD4/7", "RB0", "RB2", "RD", 4, "1000"}};
  if (Is(chip, {"16F84A", "16F628A"}))
    return {{"four_lines", false, "PORTA,0", "PORTA,1", "PORTB4/7", "RA0", "RA1", "RB", 4}};
  return {};
}

// What the display shows after the lines under test.
using LcdCheck = std::function<void(Cell&, qorsim::CharacterLcd&)>;

std::vector<Variant> LcdVariants(const Chip& chip, const Lines& program, const LcdCheck& check) {
  std::vector<Variant> variants;
  for (const LcdBus& b : LcdBuses(chip)) {
    const Configure wire = [b](ProjectModel& m) {
      m.LcdSettings.Cek5 = {0, static_cast<int16_t>(b.eight ? 1 : 0), 0, 0, 1};
      m.LcdSettings.BusyTest = 0;
      m.LcdSettings.Opt2 = {0, 0};
      m.PinAssignment[0] = b.rs;
      m.PinAssignment[1] = "";
      m.PinAssignment[2] = b.e;
      m.PinAssignment[3] = b.bus;
      m.LcdLineAddress = {"0", "64", "20", "84", b.reset};
    };
    const Run run = [b, check](Cell& c) {
      const qorsim::LcdWiring wiring = b.eight ? qorsim::LcdWiring::EightBit(b.rsPin, "", b.ePin, b.portPrefix)
                                               : qorsim::LcdWiring::FourBit(b.rsPin, "", b.ePin, b.portPrefix, b.first);
      qorsim::CharacterLcd lcd(wiring, 1.0);
      c.sim().Attach(lcd);
      if (!c.RunTo("done", 400000)) return;
      EXPECT_EQ(lcd.WritesWhileBusy(), 0);
      check(c, lcd);
    };
    variants.push_back({b.name, program, wire, run});
  }
  // Without the page the statement is refused at its line.
  if (variants.empty()) variants.push_back({"no_page", program, nullptr, nullptr});
  return variants;
}

Variants Lcd(Lines program, LcdCheck check) {
  return [program, check](const Chip& chip) { return LcdVariants(chip, program, check); };
}

std::map<std::string, Variants> LcdRuns() {
  std::map<std::string, Variants> runs;
  // A byte goes to the display as the character of its code.
  runs["PRINT"] = Lcd({"DIM y AS BYTE", "y = 0x43", ">PRINT \"AB\"", ">PRINT y"},
                      [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_EQ(lcd.Line(1), "ABC"); });
  runs["LOCATE"] = Lcd({">LOCATE 2 3", "PRINT \"X\""},
                       [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_EQ(lcd.Ddram(0x40 + 3), 'X'); });
  runs["CLS"] = Lcd({"PRINT \"AB\"", ">CLS"}, [](Cell&, qorsim::CharacterLcd& lcd) {
    EXPECT_EQ(lcd.Ddram(0), ' ');
    EXPECT_EQ(lcd.AddressCounter(), 0);
  });
  runs["RESET"] = Lcd({"PRINT \"AB\"", ">RESET", "PRINT \"C\""}, [](Cell&, qorsim::CharacterLcd& lcd) {
    EXPECT_EQ(lcd.Line(1), "CB");
  });
  runs["OFF LCD"] = Lcd({">OFF LCD"}, [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_FALSE(lcd.DisplayOn()); });
  runs["ON LCD"] = Lcd({"OFF LCD", ">ON LCD"}, [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_TRUE(lcd.DisplayOn()); });
  runs["ROTATE LCD"] = Lcd({">ROTATE LCD LEFT", ">ROTATE LCD LEFT"},
                           [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_EQ(lcd.DisplayShift(), 2); });
  runs["ROTATE CURSOR"] = Lcd({">ROTATE CURSOR RIGHT", ">ROTATE CURSOR RIGHT"},
                              [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_EQ(lcd.AddressCounter(), 2); });
  runs["CURSOR"] = Lcd({">CURSOR 1 1"}, [](Cell&, qorsim::CharacterLcd& lcd) {
    EXPECT_TRUE(lcd.CursorOn());
    EXPECT_TRUE(lcd.BlinkOn());
  });
  return runs;
}

// ---- The USART: the chip's module where it has one (TX RB2, RX RB1 on the
// 16F628A; RC6, RC7), else the software routines on pins 1 (out) and 2 (in);
// 9600 baud.

struct UsartPins {
  bool hardware;
  std::string tx, rx;  // settings
  std::string txPin, rxPin;
  int port;
};

UsartPins UsartOf(const Chip& chip) {
  if (Is(chip, {"16F877A", "18F452"})) return {true, "PORTC,6", "PORTC,7", "RC6", "RC7", 2};
  if (Is(chip, {"16F628A"})) return {true, "PORTB,2", "PORTB,1", "RB2", "RB1", 1};
  return {false, Setting(chip, 1), Setting(chip, 2), Pin(chip, 1), Pin(chip, 2), chip.portIndex};
}

constexpr double kBitCycles = 1e6 / 9600;  // at 4 MHz

std::vector<Variant> UsartVariants(const Chip& chip, const Lines& program, const std::vector<uint8_t>& incoming,
                                   const std::function<void(Cell&, const std::vector<uint8_t>&)>& check) {
  const UsartPins u = UsartOf(chip);
  const Configure wire = [u](ProjectModel& m) {
    m.Rs232Settings = {true, u.rx, u.tx, "9600"};
    m.PinDirection[static_cast<std::size_t>(u.port)][static_cast<std::size_t>(u.tx.back() - '0')] = 0;
    m.PinDirection[static_cast<std::size_t>(u.port)][static_cast<std::size_t>(u.rx.back() - '0')] = 1;
  };
  const Run run = [u, incoming, check](Cell& c) {
    qorsim::HardwareUsart usart;
    std::unique_ptr<qorsim::PinWaveform> line;
    if (u.hardware) c.sim().Attach(usart);
    if (!incoming.empty()) {
      c.sim().Pins().SetInput(u.rxPin, true);
      if (!c.RunTo("a")) return;
      if (u.hardware) {
        for (uint8_t b : incoming) usart.Receive(b);
      } else {
        // The routine times the frame from its call: the start bit falls then.
        const uint32_t routine = c.sim().LabelAddress("LABEL_USART_Receive");
        if (c.sim().RunUntilAddress(routine, 10000) != qorsim::StopReason::kReached) {
          ADD_FAILURE() << "no call of the receive routine";
          return;
        }
        line = std::make_unique<qorsim::PinWaveform>(
            u.rxPin, qorsim::SerialFrameLevels(incoming, c.sim().Cycles() - 2, kBitCycles));
        c.sim().Attach(*line);
      }
    }
    if (!c.RunTo("done", 200000)) return;
    if (u.hardware) {
      check(c, usart.Sent());
    } else {
      std::vector<uint8_t> sent;
      for (const qorsim::SerialFrame& f : qorsim::DecodeSerialFrames(c.sim().Pins().History(u.txPin), kBitCycles))
        if (f.startBit && f.stopBit) sent.push_back(f.byte);
      check(c, sent);
    }
  };
  return {{u.hardware ? "module" : "software", program, wire, run}};
}

std::map<std::string, Variants> UsartRuns() {
  std::map<std::string, Variants> runs;
  runs["USART SEND"] = [](const Chip& chip) {
    return UsartVariants(chip, {"DIM y AS BYTE", "y = 0x5A", ">USART SEND y & \"Ok\""}, {},
                         [](Cell&, const std::vector<uint8_t>& sent) {
                           EXPECT_EQ(sent, (std::vector<uint8_t>{0x5A, 'O', 'k'}));
                         });
  };
  runs["USART RECEIVE"] = [](const Chip& chip) {
    return UsartVariants(chip, {"DIM y AS BYTE", "a:", ">USART RECEIVE y"}, {0xC3},
                         [](Cell& c, const std::vector<uint8_t>&) { EXPECT_EQ(c.Var("y"), 0xC3u); });
  };
  return runs;
}

// ---- 1-Wire: a sensor on pin 3 (GP2 on the 12F675) that rejects slots
// outside the data sheet's windows.

std::string OneWireBit(const Chip& chip) { return std::to_string(Is(chip, {"12F675"}) ? 2 : 3); }

Variants OneWire(Lines program, std::function<void(qorsim::OneWireSensor&)> set,
                 std::function<void(Cell&, qorsim::OneWireSensor&)> check) {
  return [=](const Chip& chip) {
    const int bit = std::stoi(OneWireBit(chip));
    const Configure wire = [&chip, bit](ProjectModel& m) {
      m.OWire.Enable = true;
      m.OWire.DQpin = Setting(chip, bit);
    };
    const Run run = [=, &chip](Cell& c) {
      qorsim::OneWireSensor sensor(Pin(chip, bit), 4e6);
      if (set) set(sensor);
      c.sim().Attach(sensor);
      if (!c.RunTo("done", 2000000)) return;
      EXPECT_EQ(sensor.Faults(), Lines{});
      check(c, sensor);
    };
    return std::vector<Variant>{{"", program, wire, run}};
  };
}

std::map<std::string, Variants> OneWireRuns() {
  std::map<std::string, Variants> runs;
  runs["OWRESET"] = OneWire({"DIM seen AS BYTE", ">OWRESET", "IF OW_IOBit = .1 THEN seen = .1"}, nullptr,
                            [](Cell& c, qorsim::OneWireSensor& s) {
                              EXPECT_EQ(s.Resets(), 1);
                              EXPECT_EQ(c.Var("seen"), 1u);
                            });
  runs["OWOUT"] = OneWire({"DIM a AS BYTE", "a = 0x5A", "OWRESET", ">OWOUT 0xCC", ">OWOUT a"}, nullptr,
                          [](Cell&, qorsim::OneWireSensor& s) {
                            EXPECT_EQ(s.Received(), (std::vector<uint8_t>{0xCC, 0x5A}));
                          });
  runs["OWIN"] = OneWire({"DIM o1 AS BYTE", "DIM o2 AS BYTE", "OWRESET", "OWOUT 0xCC", ">OWIN o1, o2"},
                         [](qorsim::OneWireSensor& s) { s.ReplyAfter(1, {0xA5, 0x3C}); },
                         [](Cell& c, qorsim::OneWireSensor&) {
                           EXPECT_EQ(c.Var("o1"), 0xA5u);
                           EXPECT_EQ(c.Var("o2"), 0x3Cu);
                         });
  // -25 degrees: 0xCE 0xFF, half of 0xCE with the sign.
  runs["DS1820IN"] = OneWire({"DIM t AS BYTE", "DIM neg AS BIT", ">DS1820IN t, neg"},
                             [](qorsim::OneWireSensor& s) {
                               s.SetTemperature(0xCE, 0xFF);
                               s.SetConversionMicroseconds(20000);
                             },
                             [](Cell& c, qorsim::OneWireSensor& s) {
                               EXPECT_EQ(s.Conversions(), 1);
                               EXPECT_EQ(c.Var("t"), 103u);
                               EXPECT_EQ(c.BitVar("neg"), 1);
                             });
  return runs;
}


// ---- The on-chip modules: CCP or the software PWM, A/D, the voltage
// reference, timer 0, SOUND and the counters.

// The CCP module 1 pin: RB3 on the 16F628A, RC2 elsewhere.
std::pair<int, int> CcpPin(const Chip& chip) { return Is(chip, {"16F628A"}) ? std::pair{1, 3} : std::pair{2, 2}; }
bool HasCcp(const Chip& chip) { return Is(chip, {"16F628A", "16F877A", "18F452"}); }

// CCP1 in `mode` (1 capture, 2 compare, 3 PWM), its pin an input for a capture.
Configure CcpPage(const Chip& chip, int mode, const std::function<void(PwmSettings&)>& more = {}) {
  return [&chip, mode, more](ProjectModel& m) {
    m.PwmSettings.IndCCP[1] = static_cast<int16_t>(mode);
    const auto [port, bit] = CcpPin(chip);
    m.PinDirection[static_cast<std::size_t>(port)][static_cast<std::size_t>(bit)] = mode == 1 ? 1 : 0;
    if (more) more(m.PwmSettings);
  };
}

// The high times of the module's output in cycles, repeats folded; each
// period `period` cycles.
std::vector<uint64_t> HighTimes(const qorsim::CcpModule& ccp, uint64_t period) {
  const auto& out = ccp.Output();
  std::vector<uint64_t> highs;
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (!out[i].level) continue;
    if (i + 2 < out.size()) EXPECT_EQ(out[i + 2].quarter - out[i].quarter, 4 * period) << i;
    const uint64_t high = (out[i + 1].quarter - out[i].quarter) / 4;
    if (highs.empty() || highs.back() != high) highs.push_back(high);
  }
  return highs;
}

// PWM at 1 kHz (PR2 249, a period of 1000 cycles at 4 MHz), high `duty`
// cycles, then what `after` does; the high times seen.
Run PwmRun(std::vector<uint64_t> highs, uint8_t controlAfter) {
  return [highs, controlAfter](Cell& c) {
    qorsim::Timer2 timer;
    qorsim::CcpModule ccp(1, timer);
    c.sim().Attach(timer);
    c.sim().Attach(ccp);
    if (!c.RunTo("done", 100000)) return;
    EXPECT_EQ(c.sim().ReadRegister("PR2"), 249);
    EXPECT_EQ(HighTimes(ccp, 1000), highs);
    EXPECT_EQ(c.sim().ReadRegister("CCP1CON") & 0x0F, controlAfter);
  };
}

// The software PWM of a chip without CCP: PWM pin 20000 30 with 100 steps
// keeps the pin at its starting level for 30 steps of 200 us, and the
// period lasts 100 steps, each within 1 %.
Variant SoftPwm(const Chip& chip) {
  return {"software",
          {"DIM d AS BYTE", "d = .30", "a:", ">PWM " + Pin(chip, 2) + " 20000 d"},
          [&chip](ProjectModel& m) {
            m.PwmSettings.PWMresa = 100;
            m.PwmSettings.PWMedga = 0;
            m.PinDirection[static_cast<std::size_t>(chip.portIndex)][2] = 0;
          },
          [&chip](Cell& c) {
            if (!c.RunTo("a")) return;
            c.sim().Pins().ClearTrace();
            const uint64_t begin = c.sim().Cycles();
            if (!c.RunTo("done", 40000)) return;
            EXPECT_NEAR(static_cast<double>(c.sim().Cycles() - begin), 20000, 200);
            const auto trace = c.sim().Pins().History(Pin(chip, 2));
            ASSERT_EQ(trace.size(), 2u);
            EXPECT_TRUE(trace[0].second);
            EXPECT_NEAR(static_cast<double>(trace[1].first - trace[0].first), 6000, 60);
          }};
}

// Full duty holds the starting level the whole period, as duty 0 holds
// the other: two periods in a row leave the pin high throughout.
Variant SoftPwmFullDuty(const Chip& chip) {
  return {"software_full_duty",
          {"DIM d AS BYTE", "d = .100", "a:", ">PWM " + Pin(chip, 2) + " 4000 d", ">PWM " + Pin(chip, 2) + " 4000 d"},
          [&chip](ProjectModel& m) {
            m.PwmSettings.PWMresa = 100;
            m.PwmSettings.PWMedga = 0;
            m.PinDirection[static_cast<std::size_t>(chip.portIndex)][2] = 0;
          },
          [&chip](Cell& c) {
            if (!c.RunTo("a")) return;
            c.sim().Pins().ClearTrace();
            if (!c.RunTo("done", 20000)) return;
            const auto trace = c.sim().Pins().History(Pin(chip, 2));
            ASSERT_EQ(trace.size(), 1u) << ::testing::PrintToString(trace);
            EXPECT_TRUE(trace[0].second);
          }};
}

Variants Ccp(int mode, Lines program, Run run, const std::function<void(PwmSettings&)>& more = {},
             std::set<std::string> refusedOn = {}) {
  return [=](const Chip& chip) {
    return std::vector<Variant>{{HasCcp(chip) ? "ccp" : "no_ccp", program, CcpPage(chip, mode, more), run, refusedOn}};
  };
}

// A capture of timer 1 at a rising edge on the module's pin.
Run CaptureRun() {
  return [](Cell& c) {
    qorsim::Timer2 timer;
    qorsim::CcpModule ccp(1, timer);
    c.sim().Attach(ccp);
    if (!c.RunTo("ready")) return;
    c.sim().RunUntilCycle(c.sim().Cycles() + 700);
    const uint16_t atEdge =
        static_cast<uint16_t>(c.sim().ReadRegister("TMR1H") << 8 | c.sim().ReadRegister("TMR1L"));
    c.sim().Pins().SetInput(Is(c.chip, {"16F628A"}) ? "RB3" : "RC2", true);
    if (!c.RunTo("done")) return;
    EXPECT_EQ(ccp.Captures(), 1);
    EXPECT_EQ(c.Var("wd", 2), atEdge);
  };
}

// The flag when timer 1 reaches 3000.
Run CompareRun() {
  return [](Cell& c) {
    qorsim::Timer2 timer;
    qorsim::CcpModule ccp(1, timer);
    c.sim().Attach(ccp);
    if (!c.RunTo("done")) return;
    EXPECT_EQ(c.sim().ReadRegister("CCP1CON"), 0x0A);
    while (!c.sim().Bit("PIR1", 2) && c.sim().Cycles() < 10000) c.sim().Step();
    const uint16_t t1 = static_cast<uint16_t>(c.sim().ReadRegister("TMR1H") << 8 | c.sim().ReadRegister("TMR1L"));
    EXPECT_GE(t1, 3000);
    EXPECT_LE(t1, 3002);
    EXPECT_EQ(ccp.Matches(), 1);
  };
}

// The reference register, VRCON or CVRCON.
std::string Reference(qorsim::Simulator& sim) { return sim.Registers().count("CVRCON") ? "CVRCON" : "VRCON"; }

std::map<std::string, Variants> OnChipRuns() {
  std::map<std::string, Variants> runs;
  const Lines pwm = {">PWM 1 0x3E8 .512", ">PWMON 1", "PAUSE 5000"};
  const auto pwmOut = [](PwmSettings& s) { s.PwmOut[1] = 1; };
  runs["PWM"] = [=](const Chip& chip) {
    if (!HasCcp(chip)) return std::vector<Variant>{SoftPwm(chip), SoftPwmFullDuty(chip), BitInPinPlace("PWM fl 20000 .30")};
    return std::vector<Variant>{{"ccp", pwm, CcpPage(chip, 3, pwmOut), PwmRun({512}, 0x0C)}};
  };
  runs["PWMON"] = Ccp(3, pwm, PwmRun({512}, 0x0C), pwmOut);
  runs["PWMDUTY"] = Ccp(3, {"DIM by AS BYTE", "by = .200", "PWM 1 0x3E8 .512", "PWMON 1", "PAUSE 5000",
                            ">PWMDUTY 1 0x201", "PAUSE 5000", ">PWMDUTY 1 by", "PAUSE 5000"},
                        PwmRun({512, 513, 200}, 0x0C), pwmOut);
  runs["PWMOFF"] = Ccp(3, {"PWM 1 0x3E8 .512", "PWMON 1", "PAUSE 5000", ">PWMOFF 1"}, PwmRun({512}, 0x00), pwmOut);
  // The enhanced keywords: EPWM needs the enhanced module; the others drive
  // module 1 as the plain ones do.
  runs["EPWM"] = Ccp(3, {">EPWM 1 0x3E8 .512", "PWMON 1", "PAUSE 5000"}, PwmRun({512}, 0x0C), pwmOut,
                     {"16F628A", "16F877A", "18F452"});
  runs["EPWMON"] = Ccp(3, {"PWM 1 0x3E8 .512", ">EPWMON 1", "PAUSE 5000"}, PwmRun({512}, 0x0C), pwmOut);
  runs["EPWMDUTY"] = Ccp(3, {"PWM 1 0x3E8 .512", "PWMON 1", "PAUSE 5000", ">EPWMDUTY 1 .200", "PAUSE 5000"},
                         PwmRun({512, 200}, 0x0C), pwmOut);
  runs["EPWMOFF"] = Ccp(3, {"PWM 1 0x3E8 .512", "PWMON 1", "PAUSE 5000", ">EPWMOFF 1"}, PwmRun({512}, 0x00), pwmOut);
  const Lines capture = {"DIM wd AS WORD", ">CAPTUREON 1", "ready:", "PAUSE 2000", ">CAPTURE 1 wd"};
  const auto rising = [](PwmSettings& s) { s.IndCAPopt[1] = 1; };
  runs["CAPTURE"] = runs["CAPTUREON"] = Ccp(1, capture, CaptureRun(), rising);
  runs["CAPTUREOFF"] = Ccp(1, {"CAPTUREON 1", ">CAPTUREOFF 1"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_EQ(c.sim().ReadRegister("CCP1CON") & 0x0F, 0); }
  });
  const Lines compare = {"DIM wd AS WORD", "wd = .3000", ">COMPARE 1 wd", ">COMPAREON 1"};
  const auto setOnMatch = [](PwmSettings& s) { s.IndCOMPopt[1] = 2; };
  runs["COMPARE"] = runs["COMPAREON"] = Ccp(2, compare, CompareRun(), setOnMatch);
  runs["COMPAREOFF"] = Ccp(2, {"COMPARE 1 .3000", "COMPAREON 1", ">COMPAREOFF 1"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_EQ(c.sim().ReadRegister("CCP1CON") & 0x0F, 0); }
  });
  runs["ECAPTURE"] = runs["ECAPTUREON"] =
      Ccp(1, {"DIM wd AS WORD", ">ECAPTUREON 1", "ready:", "PAUSE 2000", ">ECAPTURE 1 wd"}, CaptureRun(), rising);
  runs["ECAPTUREOFF"] = Ccp(1, {"ECAPTUREON 1", ">ECAPTUREOFF 1"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_EQ(c.sim().ReadRegister("CCP1CON") & 0x0F, 0); }
  });
  runs["ECOMPARE"] = runs["ECOMPAREON"] =
      Ccp(2, {"DIM wd AS WORD", "wd = .3000", ">ECOMPARE 1 wd", ">ECOMPAREON 1"}, CompareRun(), setOnMatch);
  runs["ECOMPAREOFF"] = Ccp(2, {"ECOMPARE 1 .3000", "ECOMPAREON 1", ">ECOMPAREOFF 1"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_EQ(c.sim().ReadRegister("CCP1CON") & 0x0F, 0); }
  });

  // Channel 0 right-justified: 0x2C7 read into a WORD.
  runs["READ"] = [](const Chip&) {
    return std::vector<Variant>{{"",
                                 {"DIM v AS WORD", ">READ 0, v"},
                                 [](ProjectModel& m) {
                                   m.PinoutSettings.Adfm = 1;
                                   m.PinoutSettings.AppAnsel = "0000000000000011";
                                   m.PinoutSettings.IndOLDopt = 0b0100;
                                   m.PinDirection[0][0] = 1;
                                 },
                                 [](Cell& c) {
                                   qorsim::AdcConverter adc;
                                   adc.SetValue(0, 0x2C7);
                                   c.sim().Attach(adc);
                                   if (!c.RunTo("done")) return;
                                   ASSERT_EQ(adc.Conversions().size(), 1u);
                                   EXPECT_GE(adc.Conversions()[0].acquisition, 10u);  // 10 us
                                   EXPECT_EQ(c.Var("v", 2), 0x2C7u);
                                 },
                                 {"16F84A", "16F628A"}}};  // no converter
  };
  // The level's four bits; the output bit (bit 6) on and off.
  runs["VOUT"] = Everywhere({"DIM lv AS BYTE", "lv = 0xF9", ">VOUT .5", "a:", ">VOUT lv"}, [](Cell& c) {
    if (!c.RunTo("a")) return;
    const std::string reg = Reference(c.sim());
    EXPECT_EQ(c.sim().ReadRegister(reg) & 0x0F, 5);
    if (c.RunTo("done")) { EXPECT_EQ(c.sim().ReadRegister(reg) & 0x0F, 9); }
  }, {"16F84A", "18F452"});  // no reference
  runs["VOUTON"] = Everywhere({">VOUTON"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_TRUE(c.sim().ReadRegister(Reference(c.sim())) & 0x40); }
  }, {"16F84A", "12F675", "18F452"});  // no reference output
  runs["VOUTOFF"] = Everywhere({"VOUTON", ">VOUTOFF"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_FALSE(c.sim().ReadRegister(Reference(c.sim())) & 0x40); }
  }, {"16F84A", "12F675", "18F452"});

  // A tick every 10 ms (within the handler's entry and the reload the
  // compile reports), none while the timer is off.
  const Run ticks = [](Cell& c) {
    if (!c.RunTo("a")) return;
    const uint32_t at = c.build.variables.at("ticks");
    const uint32_t stopped = c.sim().LabelAddress("LABEL_b");
    std::vector<uint64_t> changes;
    uint8_t last = c.sim().Read(at);
    const uint64_t start = c.sim().Cycles();
    while (c.sim().Pc() != stopped && c.sim().Cycles() < start + 100000) {
      c.sim().Step();
      if (c.sim().Read(at) != last) changes.push_back(c.sim().Cycles());
      last = c.sim().Read(at);
    }
    ASSERT_GE(changes.size(), 3u);
    EXPECT_NEAR(static_cast<double>(changes[0] - start), 10000, 250);
    for (std::size_t i = 1; i < changes.size(); ++i)
      EXPECT_NEAR(static_cast<double>(changes[i] - changes[i - 1]), 10000, 250) << i;
    if (!c.RunTo("done")) return;
    EXPECT_EQ(c.Var("ticks"), c.Var("t1"));
  };
  const Lines timer = {"DIM ticks AS BYTE", "DIM t1 AS BYTE", "ticks = .0", ">ON TIMER 10 INC ticks", ">TIMER ON", "a:",
                       "PAUSE 35000", "b:", ">TIMER OFF", "t1 = ticks", "PAUSE 30000"};
  for (const char* k : {"ON TIMER", "TIMER ON", "TIMER OFF"}) runs[k] = Everywhere(timer, ticks);

  // 2 kHz for 20 ms: 40 periods of 500 cycles, the halves within 10 %.
  runs["SOUND"] = [](const Chip& chip) {
    return std::vector<Variant>{
        {"",
         {Pin(chip, 0) + " = .0", ">SOUND " + Pin(chip, 0) + ", 2000, 20000"},
         [&chip](ProjectModel& m) { m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 0; },
         [&chip](Cell& c) {
           if (!c.RunTo("done", 100000)) return;
           std::vector<uint64_t> rises, falls;
           for (const auto& [cycle, level] : c.sim().Pins().History(Pin(chip, 0))) (level ? rises : falls).push_back(cycle);
           ASSERT_EQ(rises.size(), 40u);
           ASSERT_EQ(falls.size(), 40u);
           for (std::size_t i = 0; i < rises.size(); ++i) {
             EXPECT_NEAR(static_cast<double>(falls[i] - rises[i]), 250, 25) << i;
             if (i > 0) EXPECT_EQ(rises[i] - rises[i - 1], 500u) << i;
           }
         }}};
  };

  // Counter 0 (a BYTE, rising edges) on pin 4 (GP0): ten pulses counted.
  runs["COUNT"] = [](const Chip& chip) {
    const int bit = std::string(chip.port) == "GPIO" ? 0 : 4;
    return std::vector<Variant>{
        {"",
         {">COUNT 0 RESET", ">COUNT 0 ON", "a:", "PAUSE 40000"},
         [&chip, bit](ProjectModel& m) {
           m.CounterSettings[0] = {1, 0, 1};
           m.PinDirection[static_cast<std::size_t>(chip.portIndex)][static_cast<std::size_t>(bit)] = 1;
         },
         [&chip, bit](Cell& c) {
           c.sim().Pins().SetInput(Pin(chip, bit), false);
           if (!c.RunTo("a")) return;
           const uint64_t t = c.sim().Cycles() + 1000;
           std::vector<std::pair<uint64_t, bool>> edges = {{0, false}};
           for (uint64_t k = 0; k < 10; ++k) {
             edges.emplace_back(t + 2500 * k, true);
             edges.emplace_back(t + 2500 * k + 1200, false);
           }
           qorsim::PinWaveform line(Pin(chip, bit), edges);
           c.sim().Attach(line);
           if (c.RunTo("done", 60000)) { EXPECT_EQ(c.Var("COUNT0"), 10u); }
         }}};
  };
  return runs;
}


// ---- Displays, motors and the codec on port pins.

// Motor 1 on the low half of port B at 100 steps a second; the 12F675 has
// no four outputs in a row (GP3 only reads).
Variants Motor(Lines program, std::function<void(Cell&)> check) {
  return [=](const Chip& chip) {
    if (std::string(chip.port) == "GPIO") return std::vector<Variant>{{"no_page", program, nullptr, nullptr}};
    return std::vector<Variant>{{"", program, [](ProjectModel& m) { m.Mot[0] = {0, 1, "100", "PORTB0/3"}; },
                                 [check](Cell& c) {
                                   if (c.RunTo("done", 100000)) check(c);
                                 }}};
  };
}
uint8_t PortB(Cell& c) { return c.sim().Pins().Levels(1); }

// The dot-matrix display of two chips: the bus on port D and its control
// lines on RB0..RB5, or on the 16F628A the bus on port B and the control
// lines on RA0..RA3, RA6 and RA7 (port pins with the internal oscillator).
// The 16F84A and 12F675 have too few pins.
struct MatrixWires {
  const char* bus;
  const char* busPrefix;
  std::array<const char*, 6> control;
  std::array<const char*, 6> pins;
  bool internalOscillator;
};
constexpr int16_t kInternalOscillatorIo = 4;  // FOSC 100 of the 16F628A

Variants Matrix(Lines program, std::function<void(qorsim::DotMatrixDisplay&)> check) {
  return [=](const Chip& chip) {
    std::optional<MatrixWires> w;
    if (Is(chip, {"16F877A", "18F452"}))
      w = MatrixWires{"PORTD0/7", "RD", {"PORTB,0", "PORTB,1", "PORTB,2", "PORTB,3", "PORTB,4", "PORTB,5"},
                      {"RB0", "RB1", "RB2", "RB3", "RB4", "RB5"}, false};
    if (Is(chip, {"16F628A"}))
      w = MatrixWires{"PORTB0/7", "RB", {"PORTA,0", "PORTA,1", "PORTA,2", "PORTA,3", "PORTA,6", "PORTA,7"},
                      {"RA0", "RA1", "RA2", "RA3", "RA6", "RA7"}, true};
    if (!w) return std::vector<Variant>{{"no_page", program, nullptr, nullptr}};
    const MatrixWires t = *w;
    return std::vector<Variant>{
        {"two_chips", program,
         [t](ProjectModel& m) {
           m.Matrix = {t.control[0], t.control[1], t.control[2], t.bus, t.control[3], t.control[4], t.control[5],
                       true, 2};
           if (t.internalOscillator) m.device.ConfigBitTable(0, 0, 0).ConfigMark = kInternalOscillatorIo;
         },
         [t, check](Cell& c) {
           qorsim::DotMatrixDisplay display(
               {t.busPrefix, t.pins[0], t.pins[1], t.pins[2], t.pins[3], t.pins[4], t.pins[5], 2});
           c.sim().Attach(display);
           if (c.RunTo("done", 100000)) check(display);
         }}};
  };
}

// The codec on the port's bit 0 (receive) and bit 1 (send), 12 bits at 1000
// bits a second: the frame COD53200 sends, played back into the receive
// pin, comes out of DEC53200 as the word sent.
Variant CodecLoop(const Chip& chip) {
  return {"",
          {"DIM r AS WORD", "tx:", ">COD53200 .2652", "rx:", ">DEC53200 r"},
          [&chip](ProjectModel& m) {
            m.Mm53200Settings = {12, Setting(chip, 0), Setting(chip, 1), 1000, true, 0};
            m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 1;
            m.PinDirection[static_cast<std::size_t>(chip.portIndex)][1] = 0;
          },
          [&chip](Cell& c) {
            constexpr uint64_t kBit = 1000;  // cycles at 4 MHz
            c.sim().Pins().SetInput(Pin(chip, 0), false);
            if (!c.RunTo("tx", 500000)) return;
            const uint64_t sent = c.sim().Cycles();
            if (!c.RunTo("rx", 30 * kBit)) return;
            std::vector<std::pair<uint64_t, bool>> frame;
            for (const auto& change : c.sim().Pins().History(Pin(chip, 1)))
              if (change.first >= sent) frame.push_back(change);
            ASSERT_FALSE(frame.empty());
            const uint64_t start = frame.front().second ? frame.front().first : frame[1].first;
            EXPECT_EQ(frame.size(), (frame.front().second ? 1u : 2u) + 24u);
            std::vector<std::pair<uint64_t, bool>> played = {{0, false}};
            const uint64_t offset = c.sim().Cycles() + 2 * kBit;
            for (const auto& [at, level] : frame)
              if (at >= start) played.emplace_back(at - start + offset, level);
            qorsim::PinWaveform line(Pin(chip, 0), played);
            c.sim().Attach(line);
            if (c.RunTo("done", 20 * kBit)) { EXPECT_EQ(c.Var("r", 2), 0xA5Cu); }
          }};
}


// The serial seven-segment display on the port's bits 0 (enable), 1 (data)
// and 2 (clock): DISPLAYEX shows bytes as two hexadecimal digits each,
// DISPLAYBCD passes segment patterns on, blanks filling the frame.
constexpr uint8_t kSegments[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                 0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};
using Digits = std::array<uint8_t, 4>;

Variants SegmentDisplay(Lines program, Digits shown) {
  return [=](const Chip& chip) {
    return std::vector<Variant>{
        {"", program,
         [&chip](ProjectModel& m) {
           m.DisplaySettings.DispEnable = 1;
           m.DisplaySettings.COB6 = {Setting(chip, 0), Setting(chip, 1), Setting(chip, 2), ""};
           m.DisplaySettings.TEXT5 = "500000";
           for (std::size_t bit = 0; bit < 3; ++bit) m.PinDirection[static_cast<std::size_t>(chip.portIndex)][bit] = 0;
         },
         [&chip, shown](Cell& c) {
           qorsim::SerialDisplay display(Pin(chip, 0), Pin(chip, 1), Pin(chip, 2));
           c.sim().Attach(display);
           if (!c.RunTo("done", 400000)) return;
           ASSERT_EQ(display.Frames().size(), 1u);
           EXPECT_EQ(display.Frames()[0].digits, shown);
           EXPECT_EQ(display.Frames()[0].closing, 0b111);
         }}};
  };
}

// The keypad: output lines on bits 0..3, input lines on bits 4..7 of port C
// (port B on the small chips; the 12F675 has too few pins). Key (1, 2) held
// down gives code entry 1 + 4 * 2.
const std::string kKeyCodes = "0123456789ABCDEF";

Variants Keypad(Lines program) {
  return [=](const Chip& chip) {
    if (std::string(chip.port) == "GPIO") return std::vector<Variant>{{"no_page", program, nullptr, nullptr}};
    const bool portC = Is(chip, {"16F877A", "18F452"});
    const std::string port = portC ? "PORTC" : "PORTB";
    const std::string prefix = portC ? "RC" : "RB";
    const std::size_t index = portC ? 2 : 1;
    return std::vector<Variant>{
        {"", program,
         [port, index](ProjectModel& m) {
           for (int k = 0; k < 8; ++k) {
             m.KeypadSettings.Cek6[static_cast<std::size_t>(k)] = 1;
             m.PinAssignment[static_cast<std::size_t>(4 + k)] = port + "," + std::to_string(k);
           }
           for (int k = 0; k < 16; ++k) m.KeypadSettings.CommRet[static_cast<std::size_t>(k)] = kKeyCodes.substr(k, 1);
           m.KeypadSettings.CommRet[16] = "N";
           m.KeypadSettings.KeybEnable = 1;
           for (std::size_t bit = 4; bit < 8; ++bit) m.PinDirection[index][bit] = 1;
         },
         [prefix](Cell& c) {
           qorsim::KeyMatrix keys({prefix + "0", prefix + "1", prefix + "2", prefix + "3"},
                                  {prefix + "4", prefix + "5", prefix + "6", prefix + "7"});
           c.sim().Attach(keys);
           keys.Press(c.sim(), 1, 2);
           if (c.RunTo("done")) { EXPECT_EQ(c.Var("k"), static_cast<uint32_t>('9')); }
         }}};
  };
}


// RC5 at the defaults (562 bits a second, one start bit, 5 + 6 bits),
// receiving on bit 0 and sending on bit 1, the time-out on timer 1 where the
// chip has one: the frame RC5OUT puts on the carrier decodes to its address
// and command, and its envelope played into the receive pin comes back from
// RC5IN.
Variant Rc5Loop(const Chip& chip) {
  return {"",
          {"DIM a AS BYTE", "DIM k AS WORD", "a = .99", "k = 0x1234", ">RC5OUT .5, 0x2A", ">RC5IN a, k"},
          [&chip](ProjectModel& m) {
            m.Rc5.Enabled = true;
            m.Rc5.Rx_port = Setting(chip, 0);
            m.Rc5.Tx_port = Setting(chip, 1);
            m.Rc5.StartBit = 1;
            m.PinDirection[static_cast<std::size_t>(chip.portIndex)][1] = 0;
            m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 1;
            if (!Is(chip, {"16F84A"})) {
              m.TimerSettings[1].Enable = 1;
              m.TimerSettings[1].Source = 0;
              m.TimerSettings[1].Pre = 0;
            }
          },
          [&chip](Cell& c) {
            const qorsim::Rc5Format format{1e6 / 562 / 2, 1, 5, 6};
            c.sim().Pins().SetInput(Pin(chip, 0), true);
            if (c.sim().RunUntilAddress(c.sim().LabelAddress("LABEL_RC5_Rx"), 1000000) !=
                qorsim::StopReason::kReached) {
              ADD_FAILURE() << "RC5IN never calls its receiver";
              return;
            }
            const auto bursts = qorsim::CarrierBursts(c.sim().Pins().History(Pin(chip, 1)), 100);
            const qorsim::PinLevels envelope = qorsim::Rc5Envelope(bursts);
            const auto frames = qorsim::DecodeRc5Frames(envelope, format);
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0].address, 5);
            EXPECT_EQ(frames[0].command, 0x2A);
            // The first fall 1.75 bit times after the call: the line idles
            // high through the receiver's idle check first.
            uint64_t firstFall = 0;
            for (const auto& [at, level] : envelope)
              if (!level) {
                firstFall = at;
                break;
              }
            const uint64_t target = c.sim().Cycles() + static_cast<uint64_t>(format.halfBitCycles * 3.5);
            qorsim::PinLevels shifted = {{0, true}};
            for (const auto& [at, level] : envelope)
              if (at > 0) shifted.emplace_back(at - firstFall + target, level);
            qorsim::PinWaveform line(Pin(chip, 0), shifted);
            c.sim().Attach(line);
            if (!c.RunTo("done", 1000000)) return;
            EXPECT_EQ(c.Var("a"), 5u);
            EXPECT_EQ(c.Var("k", 2), 0x2Au);
          }};
}

std::map<std::string, Variants> PortDeviceRuns() {
  std::map<std::string, Variants> runs;
  // After MOTORON the coils take 8; half steps left 9, 1; MOTOROFF leaves
  // the nibble's pins inputs.
  runs["MOTORON"] = Motor({">MOTORON 1"}, [](Cell& c) {
    EXPECT_EQ(c.sim().ReadRegister("TRISB") & 0x0F, 0);
    EXPECT_EQ(PortB(c) & 0x0F, 8);
  });
  runs["MOTORSTEP"] = Motor({"MOTORON 1", ">MOTORSTEP 1 LEFT HALF", ">MOTORSTEP 1 LEFT HALF"},
                            [](Cell& c) { EXPECT_EQ(PortB(c) & 0x0F, 1); });
  runs["MOTOROFF"] = Motor({"MOTORON 1", ">MOTOROFF 1"},
                           [](Cell& c) { EXPECT_EQ(c.sim().ReadRegister("TRISB") & 0x0F, 0x0F); });
  runs["COD53200"] = runs["DEC53200"] = [](const Chip& chip) { return std::vector<Variant>{CodecLoop(chip)}; };

  runs["MATRIX PRINT"] = Matrix({">MATRIX PRINT \"ABCDEFGH\""}, [](qorsim::DotMatrixDisplay& d) {
    EXPECT_EQ(d.Text(0), "ABCD");
    EXPECT_EQ(d.Text(1), "EFGH");
  });
  // Brightness 2, blink on, clear, lamp test: to both chips.
  const Lines controls = {">MATRIX BRGHT 2", ">MATRIX BLINK 1", ">MATRIX CLEAR", ">MATRIX TEST"};
  for (const char* k : {"MATRIX BRGHT", "MATRIX BLINK", "MATRIX CLEAR", "MATRIX TEST"})
    runs[k] = Matrix(controls, [](qorsim::DotMatrixDisplay& d) {
      EXPECT_EQ(d.ControlWords(0), (std::vector<uint8_t>{2, 34, 128, 64}));
      EXPECT_EQ(d.ControlWords(1), (std::vector<uint8_t>{2, 34, 128, 64}));
    });
  // The attribute bit of the second chip's digit 2, and the attribute word
  // (with the brightness, 0 here) to that chip only.
  runs["MATRIX ATTRIB"] = Matrix({"MATRIX PRINT \"ABCDEFGH\"", ">MATRIX ATTRIB 1, 2, 3, 1"},
                                 [](qorsim::DotMatrixDisplay& d) {
                                   EXPECT_EQ(d.Character(1, 2), 'F' | 0x80);
                                   EXPECT_EQ(d.ControlWords(1), (std::vector<uint8_t>{28}));
                                   EXPECT_TRUE(d.ControlWords(0).empty());
                                 });

  runs["DISPLAYEX"] = SegmentDisplay({"DIM hx AS BYTE", "hx = 0xAB", ">DISPLAYEX 0x12 & hx"},
                                     {kSegments[1], kSegments[2], kSegments[0xA], kSegments[0xB]});
  runs["DISPLAYBCD"] = SegmentDisplay({"DIM sg AS BYTE", "sg = 0x06", ">DISPLAYBCD 0x76 & sg"}, {0x76, 0x06, 0, 0});
  runs["RC5OUT"] = runs["RC5IN"] = [](const Chip& chip) { return std::vector<Variant>{Rc5Loop(chip)}; };
  runs["INPUT"] = Keypad({"DIM k AS BYTE", ">INPUT k"});
  // Sensor 0 on an analog pin: 6787 / (503 - 3) - 4 = 9.
  runs["GP2IN"] = [](const Chip& chip) {
    const Lines program = {"DIM d AS BYTE", ">GP2IN 0, d"};
    const char* pin = Is(chip, {"16F877A", "18F452"}) ? "AN5" : Is(chip, {"12F675"}) ? "AN3" : nullptr;
    if (!pin) return std::vector<Variant>{{"no_converter", program, nullptr, nullptr}};
    const int channel = pin[2] - '0';
    return std::vector<Variant>{{pin, program,
                                 [pin](ProjectModel& m) {
                                   m.GP2.Enable = true;
                                   m.GP2.MMpin[0] = pin;
                                   m.PinoutSettings.Adfm = 1;
                                   m.PinoutSettings.AppAnsel = "0000000000011111";
                                   for (auto& port : m.PinDirection) port.fill(1);
                                 },
                                 [channel](Cell& c) {
                                   qorsim::AdcConverter adc;
                                   adc.SetValue(channel, 503);
                                   c.sim().Attach(adc);
                                   if (c.RunTo("done")) { EXPECT_EQ(c.Var("d"), 9u); }
                                 }}};
  };
  return runs;
}


// ---- The graphic LCD: two controllers, the bus on port D, D/I RC0, R/W
// RC1, E RC2, CS1 RC3, CS2 RC4, RST RC5; the smaller chips lack the pins.
// The display holds 0x5A at power-up; each program clears it first.

using Pixels = std::vector<std::pair<int, int>>;

Pixels SetPixels(const qorsim::GraphicLcd& lcd) {
  Pixels p;
  for (int x = 0; x < qorsim::GraphicLcd::kColumns; ++x)
    for (int y = 0; y < qorsim::GraphicLcd::kRows; ++y)
      if (lcd.Pixel(x, y)) p.emplace_back(x, y);
  return p;
}
Pixels Block(int x0, int x1, int y0, int y1) {
  Pixels p;
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) p.emplace_back(x, y);
  return p;
}
// The glyph columns of `text` in built-in font `font`, each followed by a blank column.
std::vector<uint8_t> Drawn(int font, const std::string& text) {
  std::vector<uint8_t> columns;
  for (unsigned char ch : text) {
    for (uint8_t b : BuiltInGlcdGlyph(font, ch)) columns.push_back(b);
    columns.push_back(0);
  }
  return columns;
}
std::vector<uint8_t> Row(const qorsim::GraphicLcd& lcd, int page, int column, std::size_t count) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(lcd.Byte(page, column + static_cast<int>(i)));
  return bytes;
}

// A user font of two columns for the codes 32 to 34, beside the project.
constexpr const char* kUserFont =
    "BigFont\r\n"
    "        dt 0x11,0x22    ;' '\r\n"
    "        dt 0x33,0x44    ;'!'\r\n"
    "        dt 0x55,0x66    ;'\"'\r\n";

Variants Glcd(Lines program, std::function<void(Cell&, qorsim::GraphicLcd&)> check) {
  return [=](const Chip& chip) {
    Lines cleared = {"GLCD CLS"};
    cleared.insert(cleared.end(), program.begin(), program.end());
    if (!Is(chip, {"16F877A", "18F452"})) return std::vector<Variant>{{"no_page", program, nullptr, nullptr}};
    return std::vector<Variant>{
        {"", cleared,
         [](ProjectModel& m) {
           veldrano::compiler::testing::WireGlcd(m);
           for (std::size_t font = 0; font < 4; ++font) m.GLcd.font[font] = true;
           for (std::size_t bit = 0; bit < 8; ++bit) m.PinDirection[3][bit] = 0;
           for (std::size_t bit = 0; bit < 6; ++bit) m.PinDirection[2][bit] = 0;
           std::ofstream(std::filesystem::path(m.ProjectPath).parent_path() / "bigfont.inc", std::ios::binary)
               << kUserFont;
           veldrano::compiler::testing::WriteBmp24(std::filesystem::path(m.ProjectPath).parent_path() / "logo.bmp",
                                                    40, 20, veldrano::compiler::testing::FixtureColour);
         },
         [check](Cell& c) {
           qorsim::GraphicLcd lcd(qorsim::GlcdWiring::OnPort("RD", "RC0", "RC1", "RC2", "RC3", "RC4", "RC5"), 1.0);
           c.sim().Attach(lcd);
           lcd.FillMemory(0x5A);
           if (!c.RunTo("done", 5000000)) return;
           check(c, lcd);
           EXPECT_EQ(lcd.WritesIgnored(), 0);
           EXPECT_EQ(lcd.ShortStrobes(), 0);
           EXPECT_EQ(lcd.Unselected(), 0);
         }}};
  };
}

std::map<std::string, Variants> GlcdRuns() {
  std::map<std::string, Variants> runs;
  using Lcd = qorsim::GraphicLcd;
  runs["GLCD FILL"] = Glcd({">GLCD FILL .255"}, [](Cell&, Lcd& lcd) { EXPECT_EQ(lcd.PixelsSet(), 128 * 64); });
  runs["GLCD CLS"] = Glcd({"GLCD FILL .255", ">GLCD CLS"}, [](Cell&, Lcd& lcd) { EXPECT_EQ(lcd.PixelsSet(), 0); });
  runs["GLCD RESET"] = Glcd({"GLCD STARTLINE .5", "OFF GLCD", ">GLCD RESET"}, [](Cell&, Lcd& lcd) {
    for (int half : {0, 1}) {
      EXPECT_TRUE(lcd.DisplayOn(half));
      EXPECT_EQ(lcd.StartLine(half), 0);
    }
  });
  runs["PSET"] = Glcd({">PSET .64, .63"}, [](Cell&, Lcd& lcd) { EXPECT_EQ(SetPixels(lcd), (Pixels{{64, 63}})); });
  runs["NPSET"] = Glcd({"PSET .64, .63", "PSET .3, .4", ">NPSET .64, .63"},
                       [](Cell&, Lcd& lcd) { EXPECT_EQ(SetPixels(lcd), (Pixels{{3, 4}})); });
  // A read moves the controller's address on: the second READ locates again.
  const Lines read = {"DIM v AS BYTE", "DIM u AS BYTE", "PSET .64, .63", ">GLCD LOCATE .7, .64", ">GLCD READ v",
                      ">GLCD LOCATE .7, .64", ">GLCD READ u"};
  runs["GLCD LOCATE"] = runs["GLCD READ"] = Glcd(read, [](Cell& c, Lcd&) {
    EXPECT_EQ(c.Var("v"), 0x80u);
    EXPECT_EQ(c.Var("u"), 0x80u);
  });
  runs["GLCD REVERSE"] = Glcd({"PSET .0, .0", ">GLCD REVERSE"}, [](Cell&, Lcd& lcd) {
    EXPECT_EQ(lcd.PixelsSet(), 128 * 64 - 1);
    EXPECT_EQ(lcd.Byte(0, 0), 0xFE);
  });
  runs["GLCD STARTLINE"] = Glcd({">GLCD STARTLINE .5"}, [](Cell&, Lcd& lcd) {
    EXPECT_EQ(lcd.StartLine(0), 5);
    EXPECT_EQ(lcd.StartLine(1), 5);
  });
  runs["OFF GLCD"] = Glcd({">OFF GLCD"}, [](Cell&, Lcd& lcd) { EXPECT_FALSE(lcd.DisplayOn(0) || lcd.DisplayOn(1)); });
  runs["ON GLCD"] = Glcd({"OFF GLCD", ">ON GLCD"}, [](Cell&, Lcd& lcd) { EXPECT_TRUE(lcd.DisplayOn(0) && lcd.DisplayOn(1)); });
  runs["GLCD H_LINE"] = Glcd({">GLCD H_LINE .10, .20, .5"},
                             [](Cell&, Lcd& lcd) { EXPECT_EQ(SetPixels(lcd), Block(10, 20, 5, 5)); });
  runs["GLCD V_LINE"] = Glcd({">GLCD V_LINE .30, .40, .50"},
                             [](Cell&, Lcd& lcd) { EXPECT_EQ(SetPixels(lcd), Block(30, 30, 40, 50)); });
  runs["GLCD RECTANGLE"] = Glcd({">GLCD RECTANGLE .60, .10, .100, .30"}, [](Cell&, Lcd& lcd) {
    EXPECT_EQ(lcd.PixelsSet(), 2 * 41 + 2 * 21 - 4);
    for (const auto& [x, y] : SetPixels(lcd)) EXPECT_TRUE(x == 60 || x == 100 || y == 10 || y == 30) << x << "," << y;
  });
  // One pixel per column within one pixel of the straight line.
  runs["GLCD LINE"] = Glcd({">GLCD LINE .0, .63, .127, .0"}, [](Cell&, Lcd& lcd) {
    const Pixels line = SetPixels(lcd);
    ASSERT_EQ(line.size(), 128u);
    for (int k = 0; k < 128; ++k) {
      const auto [x, y] = line[static_cast<std::size_t>(k)];
      EXPECT_EQ(x, k);
      EXPECT_LE(std::abs(y - (63.0 - 63.0 * x / 127.0)), 1.0) << x << "," << y;
    }
  });
  runs["GLCD CIRCLE"] = Glcd({">GLCD CIRCLE .64, .32, .20"}, [](Cell&, Lcd& lcd) {
    const Pixels circle = SetPixels(lcd);
    EXPECT_GT(circle.size(), 100u);
    for (const auto& [x, y] : circle) EXPECT_LE(std::abs(std::hypot(x - 64, y - 32) - 20), 1.0) << x << "," << y;
    for (const auto& [x, y] : Pixels{{84, 32}, {44, 32}, {64, 12}, {64, 52}}) EXPECT_TRUE(lcd.Pixel(x, y));
  });
  runs["GLCD PRINT"] = Glcd({"GLCD SETFONT .0", "GLCD LOCATE .0, .0", ">GLCD PRINT \"HI\""},
                            [](Cell&, Lcd& lcd) { EXPECT_EQ(Row(lcd, 0, 0, Drawn(0, "HI").size()), Drawn(0, "HI")); });
  runs["GLCD SETFONT"] = runs["GLCD PRINTASC"] =
      Glcd({">GLCD SETFONT .1", "GLCD LOCATE .1, .0", ">GLCD PRINTASC .65"},
           [](Cell&, Lcd& lcd) { EXPECT_EQ(Row(lcd, 1, 0, Drawn(1, "A").size()), Drawn(1, "A")); });
  // A loaded font draws from its own table.
  runs["GLCD LOADFONT"] = Glcd({">GLCD LOADFONT \"bigfont.inc\" BigFont 2 5", "GLCD SETFONT .5", "GLCD LOCATE .4, .0",
                                "GLCD PRINTASC .33"},
                               [](Cell&, Lcd& lcd) { EXPECT_EQ(Row(lcd, 4, 0, 2), (std::vector<uint8_t>{0x33, 0x44})); });
  // The 40 x 20 picture at page 1, column 10, pixel for pixel.
  runs["GLCD LOADBMP"] = Glcd({"GLCD LOCATE .1, .10", ">GLCD LOADBMP \"logo.bmp\" 20 40"}, [](Cell&, Lcd& lcd) {
    int count = 0;
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 24; ++y) {
        const bool set = y < 20 && veldrano::compiler::testing::FixtureColour(x, y) != 0xFFFFFF;
        EXPECT_EQ(lcd.Pixel(10 + x, 8 + y), set) << x << "," << y;
        count += set ? 1 : 0;
      }
    EXPECT_EQ(lcd.PixelsSet(), count);
  });
  return runs;
}


// ---- HID: the USB chip at full speed with the USB interrupt, against the
// scripted host: after reset, address 5 and configuration 1, a report the
// host sends comes back from the program on endpoint 1. The other chips
// have no USB module.

Variants Hid() {
  const Lines program = {"DIM r(15) AS BYTE", ">HID INIT", "top:", "IF HID_Receive_R = .0 THEN GOTO top",
                         ">HID RECEIVE r()", ">HID SEND r()"};
  return [program](const Chip& chip) {
    if (!Is(chip, {"18F4550"})) return std::vector<Variant>{{"no_module", program, nullptr, nullptr}};
    return std::vector<Variant>{
        {"full_speed", program,
         [](ProjectModel& m) {
           ResetUsbSettings(m);
           m.UsbSettings.Enabled = true;
           m.UsbSettings.Speed = true;
           m.UsbSettings.Interrupt = true;
           m.OscillatorHz = "48000000";
         },
         [](Cell& c) {
           qorsim::UsbModule usb;
           c.sim().Attach(usb);
           qorsim::UsbHost host(c.sim(), usb);
           ASSERT_TRUE(host.BusReset().ok()) << host.LogText();
           for (const qorsim::UsbSetup& setup : {qorsim::UsbSetup::SetAddress(5), qorsim::UsbSetup::SetConfiguration(1)}) {
             const qorsim::UsbHost::Result r = host.ControlWrite(setup);
             ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
             host.Run(20000);
           }
           std::vector<uint8_t> report(16);
           for (std::size_t k = 0; k < report.size(); ++k) report[k] = static_cast<uint8_t>(0x20 + k);
           qorsim::UsbHost::Result r = host.Out(1, report);
           ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
           if (!c.RunTo("done", 400000)) return;
           r = host.In(1);
           ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
           EXPECT_EQ(r.data, report);
         }}};
  };
}

// ---- Forms that only ever get a message or a refusal: an unknown
// sub-command, the replaced commands.

std::map<std::string, Variants> RefusedRuns() {
  std::map<std::string, Variants> runs;
  const Run none = nullptr;
  runs["USART *"] = Everywhere({">USART SPEAK"}, none);
  runs["MATRIX *"] = Everywhere({">MATRIX SPEAK"}, none);
  runs["GLCD *"] = Everywhere({">GLCD SPEAK"}, none);
  runs["TIMER *"] = Everywhere({">TIMER SPEAK"}, none);
  // RX and TX were replaced: a message at the line and no code.
  for (const char* k : {"RX", "TX"})
    runs[k] = Everywhere({"DIM y AS BYTE", "y = .1", std::string(">") + k + " y", "y = .2"}, [k](Cell& c) {
      const std::string message = "2 - " + std::string(k) + " " + LoadText(523);
      EXPECT_NE(std::find(c.build.diagnostics.begin(), c.build.diagnostics.end(), message), c.build.diagnostics.end())
          << ::testing::PrintToString(c.build.diagnostics);
      Values({{"y", 2}})(c);
    });
  // END alone writes nothing: the program goes on.
  runs["END *"] = Everywhere({"DIM y AS BYTE", "y = .1", ">END", "y = .2"}, Values({{"y", 2}}));
  // A FUNCTION block is compiled into no code: the lines after it run.
  runs["END FUNCTION"] = Everywhere({"DIM y AS BYTE", "y = .1", "FUNCTION twice ( a ) AS BYTE", "y = .9",
                                     ">END FUNCTION", "y = y + .1"},
                                    Values({{"y", 2}}));
  return runs;
}

// ---- Every run, by form.

const std::map<std::string, Variants>& Runs() {
  static const std::map<std::string, Variants> runs = [] {
    std::map<std::string, Variants> all;
    for (const auto& part : {FlowRuns(), PinRuns(), LcdRuns(), UsartRuns(), OneWireRuns(), OnChipRuns(), PortDeviceRuns(), GlcdRuns(),
                              RefusedRuns()})
      all.insert(part.begin(), part.end());
    all["GET"] = all["PUT"] = I2cVariants;
    all["HID SEND"] = all["HID RECEIVE"] = all["HID *"] = Hid();
    all["PULSEIN"] = With(all["PULSEIN"], BitInPinPlace("PULSEIN fl 1 v"));
    all["PULSEOUT"] = With(all["PULSEOUT"], BitInPinPlace("PULSEOUT fl 1 .20"));
    all["SOUND"] = With(all["SOUND"], BitInPinPlace("SOUND fl, 2000, 20000"));
    return all;
  }();
  return runs;
}

// ---- The forms of the statement table: keyword and token 1 upper-cased,
// "KEYWORD *" for the case that takes any other token 1 of a row with named
// cases.

std::vector<std::string> Forms() {
  std::vector<std::string> forms;
  for (const StatementRow& row : StatementTable())
    for (std::string_view keyword : row.keywords)
      for (const StatementCase& sub : row.cases) {
        std::string form = vb::UCase(std::string(keyword));
        if (!sub.token1.empty()) form += " " + std::string(sub.token1);
        else if (row.cases.size() > 1) form += " *";
        forms.push_back(form);
      }
  return forms;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char ch : info.param) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : ch == '*' ? 'X' : '_';
  return name;
}

const std::set<std::string> kRefusedEverywhere = {"USART *", "MATRIX *", "GLCD *", "TIMER *", "EPWM"};

bool UsesHid(const std::string& form) { return form.rfind("HID", 0) == 0; }

class RunMatrix : public ::testing::TestWithParam<std::string> {};

TEST_P(RunMatrix, EveryCellIsRefusedAtItsLineOrRunsRight) {
  const std::string form = GetParam();
  const auto found = Runs().find(form);
  ASSERT_NE(found, Runs().end()) << form << ": the matrix has no program for this form";
  std::string summary;  // each cell: run or refused
  int runs = 0;
  Lines refusal;  // the diagnostics of a refused cell
  std::vector<Chip> chips(std::begin(kChips), std::end(kChips));
  if (UsesHid(form)) chips.push_back(kUsbChip);
  for (const Chip& chip : chips) {
    for (Variant v : found->second(chip)) {
      const std::string cell = form + " on " + chip.name + (v.name.empty() ? "" : " (" + v.name + ")");
      SCOPED_TRACE(cell);
      std::set<long> tested;
      for (std::size_t i = 0; i < v.program.size(); ++i)
        if (!v.program[i].empty() && v.program[i][0] == '>') {
          v.program[i].erase(0, 1);
          tested.insert(static_cast<long>(i));
        }
      if (std::find(v.program.begin(), v.program.end(), "done:") == v.program.end())
        v.program.insert(v.program.end(), {"done:", "GOTO done"});
      std::string folder = cell;
      std::replace_if(folder.begin(), folder.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      CellBuild b = BuildCell(v.program, chip.name, std::filesystem::path(VELDRANO_BINARY_DIR) / "run_matrix" / folder,
                              v.wire);
      summary += " " + std::string(chip.name) + (v.name.empty() ? "" : "/" + v.name) + (b.Refused() ? ":refused" : ":run");
      if (b.Refused()) {
        refusal = b.diagnostics;
        const bool mayRefuse = !v.run || v.name.starts_with("no_") || v.refusedOn.contains(chip.name);
        EXPECT_TRUE(mayRefuse) << cell << " refused where it should run:\n" << ::testing::PrintToString(b.diagnostics);
        const bool atItsLine = std::any_of(tested.begin(), tested.end(),
                                           [&](long line) { return b.linesWithDiagnostics.contains(line); });
        EXPECT_TRUE(atItsLine) << cell << " refused, but not at its line:\n"
                               << ::testing::PrintToString(b.diagnostics);
        continue;
      }
      ASSERT_EQ(b.assemblerErrors, "") << cell << " builds but does not assemble";
      if (!v.run) {
        ADD_FAILURE() << cell << " builds and has no run";
        continue;
      }
      // The factory's oscillator calibration in the last word, which start-up calls.
      if (b.sim->Device().core == qorsim::CoreKind::k14Bit && b.sim->Registers().count("OSCCAL"))
        b.sim->LoadWords(b.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
      Cell c{chip, b};
      v.run(c);
      ++runs;
    }
  }
  std::cout << "[ matrix   ] " << form << ":" << summary << "\n";
  // A form that only ever gets refused: an unknown word, or a module that
  // none of the chips has.
  if (!kRefusedEverywhere.contains(form)) EXPECT_GT(runs, 0) << form << " runs on no chip:\n" << ::testing::PrintToString(refusal);
}

INSTANTIATE_TEST_SUITE_P(Forms, RunMatrix, ::testing::ValuesIn(Forms()), TestName);

}  // namespace
