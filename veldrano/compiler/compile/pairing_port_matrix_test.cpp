// The pairing matrix, port axis: each library routine of the run matrix on
// each device class, with another pin of the routine's port written just
// before its last statement: a bit write, a whole-port write, or a PRINT to
// a display on the same port. The run matrix's own run (its model) judges
// what the routine did after the write; the other pin keeps the level the
// program wrote, or the display shows the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "character_lcd.h"
#include "tests/support/test_folder.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace veldrano::compiler::testing::matrix {
namespace {

enum class PortWrite { Bit, WholePort, Display };

const char* WriteName(PortWrite w) {
  static const char* const kNames[] = {"bit_write", "whole_port_write", "display_print"};
  return kNames[static_cast<int>(w)];
}

// Where a routine sits on a chip: its port, a pin of the port it leaves
// free, the pins it keeps low at rest (a whole-port write leaves them low,
// as a program that knows its wiring would), and whether a four-line
// display fits on the port's high half (the routine's pins all below bit 4).
struct Place {
  std::string port;  // as the settings name it: "PORTB"
  std::string prefix;
  int portIndex;
  int free;
  int restingLow = 0;
  bool display = false;
  Configure more = nullptr;  // changes to the run matrix's pages that free the pin
};

struct Routine {
  const char* name;
  const char* form;        // its form in the run matrix
  const char* variant;     // the variant taken; nullptr: each one
  std::function<std::optional<Place>(const Chip&)> place;  // nullopt: no room on this chip
};

bool HasModules(const Chip& chip) { return Is(chip, {"16F877A", "18F452"}); }
bool OnGpio(const Chip& chip) { return std::string(chip.port) == "GPIO"; }

// On the chip's general port, pin `free` left over.
std::function<std::optional<Place>(const Chip&)> OnChipPort(int free, int restingLow, bool displayFits) {
  return [=](const Chip& chip) -> std::optional<Place> {
    return Place{chip.port, chip.prefix, chip.portIndex, free, restingLow, displayFits && !OnGpio(chip)};
  };
}
Place PortC(int free) { return {"PORTC", "RC", 2, free}; }

// The USART in software on pins 1 and 2, the 16F628A's module on RB1 and
// RB2, the large chips' on RC6 and RC7.
std::optional<Place> UsartPlace(const Chip& chip) {
  if (HasModules(chip)) return PortC(0);
  return Place{chip.port, chip.prefix, chip.portIndex, 0, 0, !OnGpio(chip)};
}

const Routine kRoutines[] = {
    // I2C on bits 4 and 5, or the module's RC3 and RC4.
    {"i2c", "PUT", "_1_address_bytes",
     [](const Chip& chip) -> std::optional<Place> {
       if (HasModules(chip)) return PortC(0);
       return Place{chip.port, chip.prefix, chip.portIndex, 0};
     }},
    {"one_wire", "OWOUT", nullptr, OnChipPort(1, 0, true)},
    {"usart_send", "USART SEND", nullptr, UsartPlace},
    {"usart_receive", "USART RECEIVE", nullptr, UsartPlace},
    // RS RB0 and E RB2 on the large chips (data on port D), the data on RB4..RB7
    // on the small ones; the 12F675 has no room for a display.
    {"lcd", "PRINT", nullptr,
     [](const Chip& chip) -> std::optional<Place> {
       if (OnGpio(chip)) return std::nullopt;
       if (HasModules(chip)) return Place{"PORTB", "RB", 1, 1, 0x05};
       return Place{"PORTB", "RB", 1, 0};
     }},
    // A keypad of three output lines leaves bit 3 of its port.
    {"keypad", "INPUT", nullptr,
     [](const Chip& chip) -> std::optional<Place> {
       if (OnGpio(chip)) return std::nullopt;
       Place p = HasModules(chip) ? PortC(3) : Place{"PORTB", "RB", 1, 3};
       p.more = [](ProjectModel& m) { m.KeypadSettings.Cek6[3] = 0; };
       return p;
     }},
    // The software PWM runs on the chips without a CCP module.
    {"software_pwm", "PWM", "software",
     [](const Chip& chip) -> std::optional<Place> {
       if (!Is(chip, {"16F84A", "12F675"})) return std::nullopt;
       return OnChipPort(1, 0x04, true)(chip);
     }},
    {"sound", "SOUND", nullptr, OnChipPort(1, 0x01, true)},
    {"pulseout", "PULSEOUT", nullptr, OnChipPort(2, 0x02, true)},
    {"pulsein", "PULSEIN", nullptr, OnChipPort(2, 0, true)},
    {"count", "COUNT", nullptr, OnChipPort(1, 0, false)},
    {"rc5", "RC5OUT", nullptr, OnChipPort(2, 0x02, true)},
};

const std::map<std::string, Variants>& Runs() {
  static const std::map<std::string, Variants> runs = [] {
    std::map<std::string, Variants> all;
    for (const auto& part : {PinRuns(), LcdRuns(), UsartRuns(), OneWireRuns(), OnChipRuns(), PortDeviceRuns()})
      all.insert(part.begin(), part.end());
    all["PUT"] = I2cVariants;
    return all;
  }();
  return runs;
}

// The display of the pairing: four data lines on the port's high half, RS
// and E on port A (port D on the large chips).
struct DisplayPins {
  std::string rs, e, rsPin, ePin;
};
DisplayPins DisplayOf(const Chip& chip) {
  if (HasModules(chip)) return {"PORTD,0", "PORTD,1", "RD0", "RD1"};
  return {"PORTA,0", "PORTA,1", "RA0", "RA1"};
}

constexpr const char* kStarted = "paired_start";

// The program with the write before its last statement under test (before
// the label above it, where it has one), the statement markers taken out,
// and a label after its declarations, where the start-up has ended.
Lines WithWrite(Lines program, const std::string& write) {
  const auto last = std::find_if(program.rbegin(), program.rend(), [](const std::string& l) {
    return !l.empty() && l[0] == '>';
  });
  auto at = last.base() - 1;
  if (at != program.begin() && (at - 1)->ends_with(":")) --at;
  program.insert(at, write);
  for (std::string& line : program)
    if (!line.empty() && line[0] == '>') line.erase(0, 1);
  const auto body = std::find_if(program.begin(), program.end(), [](const std::string& l) {
    return !l.starts_with("DIM ");
  });
  program.insert(body, std::string(kStarted) + ":");
  if (std::find(program.begin(), program.end(), "done:") == program.end())
    program.insert(program.end(), {"done:", "GOTO done"});
  return program;
}

std::string WriteLine(PortWrite w, const Place& p) {
  switch (w) {
    case PortWrite::Bit:
      return p.prefix + std::to_string(p.free) + " = .1";
    case PortWrite::WholePort:
      return p.port + " = ." + std::to_string(0xFF & ~p.restingLow);
    case PortWrite::Display:
      return "PRINT \"Z\"";
  }
  return {};
}

struct Pairing {
  const Routine* routine;
  PortWrite write;
};

std::string PairingName(const ::testing::TestParamInfo<Pairing>& info) {
  return std::string(info.param.routine->name) + "_" + WriteName(info.param.write);
}

std::vector<Pairing> Pairings() {
  std::vector<Pairing> all;
  for (const Routine& r : kRoutines)
    for (PortWrite w : {PortWrite::Bit, PortWrite::WholePort, PortWrite::Display}) all.push_back({&r, w});
  return all;
}

class PairingPortMatrix : public ::testing::TestWithParam<Pairing> {};

TEST_P(PairingPortMatrix, TheRoutineWorksAfterTheWriteAndLeavesTheOtherPin) {
  const Pairing pairing = GetParam();
  const Routine& routine = *pairing.routine;
  const auto found = Runs().find(routine.form);
  ASSERT_NE(found, Runs().end()) << routine.form;
  std::string summary;
  int runs = 0;
  for (const Chip& chip : kChips) {
    const std::optional<Place> place = routine.place(chip);
    const bool room = place && (pairing.write != PortWrite::Display || place->display);
    if (!room) {
      summary += std::string(" ") + chip.name + ":no_room";
      continue;
    }
    for (const Variant& v : found->second(chip)) {
      if (!v.run || v.name.starts_with("no_")) continue;
      if (routine.variant && !v.name.ends_with(routine.variant)) continue;
      const std::string cell = std::string(routine.name) + " " + WriteName(pairing.write) + " on " + chip.name +
                               (v.name.empty() ? "" : " (" + v.name + ")");
      SCOPED_TRACE(cell);
      const Place p = *place;
      const DisplayPins display = DisplayOf(chip);
      const Configure wire = [&, p](ProjectModel& m) {
        if (v.wire) v.wire(m);
        if (p.more) p.more(m);
        if (pairing.write == PortWrite::Display)
          WireLcd(m, false, display.rs, "", display.e, p.port + "4/7");
        else
          m.PinDirection[static_cast<std::size_t>(p.portIndex)][static_cast<std::size_t>(p.free)] = 0;
      };
      std::string folder = cell;
      std::replace_if(folder.begin(), folder.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      CellBuild b = BuildCell(WithWrite(v.program, WriteLine(pairing.write, p)), chip.name,
                              veldrano::compiler::testing::TestFolder("pairing_port_matrix") / folder, wire);
      summary += std::string(" ") + chip.name + (v.name.empty() ? "" : "/" + v.name);
      ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      std::unique_ptr<qorsim::CharacterLcd> lcd;
      if (pairing.write == PortWrite::Display) {
        lcd = std::make_unique<qorsim::CharacterLcd>(
            qorsim::LcdWiring::FourBit(display.rsPin, "", display.ePin, p.prefix, 4), 1.0);
        b.sim->Attach(*lcd);
      }
      Cell c{chip, b};
      // The display's start-up outlasts what the run matrix's runs allow.
      if (lcd && !c.RunTo(kStarted, 1000000)) continue;
      v.run(c);
      if (lcd) {
        EXPECT_EQ(lcd->Line(1), "Z");
        EXPECT_EQ(lcd->WritesWhileBusy(), 0);
      } else {
        EXPECT_TRUE(b.sim->Pins().Level(p.prefix + std::to_string(p.free))) << "the other pin lost its level";
      }
      ++runs;
    }
  }
  std::cout << "[ pairing  ] " << routine.name << " " << WriteName(pairing.write) << ":" << summary << "\n";
  if (runs == 0) GTEST_SKIP() << "no chip has room for both";
}

INSTANTIATE_TEST_SUITE_P(Routines, PairingPortMatrix, ::testing::ValuesIn(Pairings()), PairingName);

}  // namespace
}  // namespace veldrano::compiler::testing::matrix
