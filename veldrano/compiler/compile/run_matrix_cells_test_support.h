#pragma once
// The cells of the run matrix as their runs see them: the chip, the
// program built for it, its variants (the program, the pages it sets up and
// the run that judges its effect), and the runs of each family of forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pins.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler::testing::matrix {

using Lines = std::vector<std::string>;
using Configure = std::function<void(ProjectModel&)>;

// ---- The chips: a device of each class and the names of its general port.

struct Chip {
  const char* name;
  const char* port;    // as the settings name it
  const char* prefix;  // its pins as the simulator names them
  int portIndex;       // its row in the pin directions
};

// A device of each class.
inline constexpr Chip kChips[] = {
    {"16F84A", "PORTB", "RB", 1},  {"16F628A", "PORTB", "RB", 1}, {"12F675", "GPIO", "GP", 0},
    {"16F877A", "PORTB", "RB", 1}, {"18F452", "PORTB", "RB", 1},
};

inline bool Is(const Chip& chip, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::string(chip.name) == n; });
}
inline std::string Setting(const Chip& chip, int bit) { return std::string(chip.port) + "," + std::to_string(bit); }
inline std::string Pin(const Chip& chip, int bit) { return chip.prefix + std::to_string(bit); }
// The flag of timer 0 as the chip names it.
inline std::string Timer0Flag(std::string_view chip) { return chip == "18F452" ? "TMR0IF" : "T0IF"; }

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

// The factory's oscillator calibration in the last word, which start-up calls.
inline void LoadFactoryCalibration(qorsim::Simulator& sim) {
  if (sim.Device().core == qorsim::CoreKind::k14Bit && sim.Registers().count("OSCCAL"))
    sim.LoadWords(sim.Device().programWords - 1, {0x3480});  // RETLW 0x80
}

using Run = std::function<void(Cell&)>;

// A variant of a form on a chip: the program, in which the lines under test
// begin with ">", the pages it sets up, its run (none: not written), the
// chips that refuse it, and the number of the text it is refused with. A
// variant without a run, or named "no_..." (the chip lacks the module or the
// pins), is refused too.
struct Variant {
  std::string name;
  Lines program;
  Configure wire;
  Run run;
  std::set<std::string> refusedOn = {};
  int refusal = 0;
};
using Variants = std::function<std::vector<Variant>(const Chip&)>;

// A place that needs a pin, given a BIT variable: refused at its line.
inline Variant BitInPinPlace(const std::string& statement, int refusal) {
  return {"bit_variable", {"DIM fl AS BIT", "DIM v AS BYTE", ">" + statement}, nullptr, nullptr, {}, refusal};
}

// The variants of `base` and one more.
inline Variants With(Variants base, Variant extra) {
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
inline Run Values(std::vector<Expected> expected, uint64_t cycles = 200000) {
  return [expected, cycles](Cell& c) {
    if (!c.RunTo("done", cycles)) return;
    for (const Expected& e : expected) EXPECT_EQ(c.Var(e.name, e.bytes), e.value) << e.name;
  };
}

// One variant on every chip, without a page.
inline Variants Everywhere(Lines program, Run run, std::set<std::string> refusedOn = {}, int refusal = 0) {
  return [program, run, refusedOn, refusal](const Chip&) {
    return std::vector<Variant>{{"", program, nullptr, run, refusedOn, refusal}};
  };
}

// The timer-0 handler of the SUB cell, judged on its simulator: what is wrong
// with its entries against the overflows and the flag at its returns.
std::string TimerHandlerFault(qorsim::Simulator& sim, const std::string& flag);
// The SUB cell's program.
extern const Lines kSub;

// The runs of each family of forms, by form.
std::map<std::string, Variants> FlowRuns();
std::map<std::string, Variants> PinRuns();
std::map<std::string, Variants> LcdRuns();
std::map<std::string, Variants> UsartRuns();
std::map<std::string, Variants> OneWireRuns();
std::map<std::string, Variants> OnChipRuns();
std::map<std::string, Variants> PortDeviceRuns();
std::map<std::string, Variants> GlcdRuns();
// GET and PUT over I2C (the MSSP master where the chip has one); the HID statement.
bool HasMsspMaster(const Chip& chip);
std::vector<Variant> I2cVariants(const Chip& chip);
// RC5OUT's frame played back into RC5IN after `idleHalfBits` half bits of
// idle line from its call.
Variant Rc5Loop(const Chip& chip, double idleHalfBits = 3.5);
Variants Hid();

}  // namespace veldrano::compiler::testing::matrix
