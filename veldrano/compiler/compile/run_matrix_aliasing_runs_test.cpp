// The run matrix, aliasing axis: statements with two or more variable
// operands, two of them one variable, on each device class. Each is built
// and run on the simulator and judged on what the program did, or refused
// with one error at its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data_eeprom.h"
#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "mssp_i2c.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/peripherals/mssp_run_support.h"

namespace {

using namespace veldrano::compiler::testing;
using namespace veldrano::compiler::testing::matrix;

// What the program talks to: the data EEPROM, a serial EEPROM on I2C, a
// 1-Wire sensor or an RC5 receiver, each on the pins its page gives it.
enum class Bench { DataEeprom, I2cEeprom, OneWire, Rc5 };

struct AliasCase {
  const char* name;
  Lines program;                  // the line under test begins with ">"
  std::vector<Expected> expected;  // after "done"; empty when refused
  int refusal = 0;                 // the one error's text, when refused
  std::vector<std::pair<int, int>> eeprom = {};  // bytes the bench's EEPROM holds
  Bench bench = Bench::DataEeprom;
};

// The chips whose I2C master is the MSSP module.
bool I2cOnModule(const Chip& chip) { return Is(chip, {"16F877A", "18F452"}); }

// The page of the bench, on pins each chip has.
Configure Wire(Bench bench, const Chip& chip) {
  const std::size_t port = static_cast<std::size_t>(chip.portIndex);
  switch (bench) {
    case Bench::DataEeprom:
      return nullptr;
    case Bench::I2cEeprom:
      return [&chip](veldrano::ProjectModel& m) {
        WireI2c(m, 1, I2cOnModule(chip) ? "PORTC,3" : Setting(chip, 4),
                I2cOnModule(chip) ? "PORTC,4" : Setting(chip, 5));
      };
    case Bench::OneWire:
      return [&chip](veldrano::ProjectModel& m) {
        m.OWire.Enable = true;
        m.OWire.DQpin = Setting(chip, Is(chip, {"12F675"}) ? 2 : 3);
      };
    case Bench::Rc5:
      return [&chip, port](veldrano::ProjectModel& m) {
        m.Rc5.Enabled = true;
        m.Rc5.Rx_port = Setting(chip, 0);
        m.Rc5.Tx_port = Setting(chip, 1);
        m.PinDirection[port][0] = 1;
        m.PinDirection[port][1] = 0;
      };
  }
  return nullptr;
}

// The bench's parts attached to a built program, its EEPROM holding `bytes`.
struct Parts {
  qorsim::DataEeprom data;
  qorsim::I2cBus bus;
  qorsim::I2cEeprom rom{qorsim::I2cEepromShape{2048, 16, 1, 3, 0}, 5000};
  std::unique_ptr<qorsim::MsspI2c> mssp;

  Parts(const Chip& chip, Bench bench, qorsim::Simulator& sim, const std::vector<std::pair<int, int>>& bytes)
      : bus(I2cOnModule(chip) ? "RC3" : Pin(chip, 4), I2cOnModule(chip) ? "RC4" : Pin(chip, 5)) {
    sim.Attach(data);
    if (bench != Bench::I2cEeprom) {
      for (const auto& [address, value] : bytes) data.SetData(address, static_cast<uint8_t>(value));
      return;
    }
    for (const auto& [address, value] : bytes) rom.Set(static_cast<uint32_t>(address), static_cast<uint8_t>(value));
    bus.AddDevice(rom);
    sim.Attach(bus);
    if (!I2cOnModule(chip)) return;
    mssp = std::make_unique<qorsim::MsspI2c>(bus);
    sim.Attach(*mssp);
  }
};

// Digits as characters and as the segment patterns of 0 to 9.
constexpr uint32_t kSegments[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

const std::vector<AliasCase>& Cases() {
  static const std::vector<AliasCase> cases = {
      {"decasc_source_first_digit",
       {"DIM src AS BYTE", "DIM b2 AS BYTE", "DIM b3 AS BYTE", "src = .237", ">DECASC src src b2 b3"},
       {{"src", '2'}, {"b2", '3'}, {"b3", '7'}}},
      {"decbcd_source_middle_digit",
       {"DIM src AS BYTE", "DIM b2 AS BYTE", "DIM b3 AS BYTE", "src = .237", ">DECBCD src b2 src b3"},
       {{"b2", kSegments[2]}, {"src", kSegments[3]}, {"b3", kSegments[7]}}},
      {"decasc_word_source_units_digit",
       {"DIM wv AS WORD", "DIM g1 AS BYTE", "DIM g2 AS BYTE", "DIM g3 AS BYTE", "DIM g4 AS BYTE", "wv = .40213",
        ">DECASC wv g1 g2 g3 g4 wv"},
       {{"g1", '4'}, {"g2", '0'}, {"g3", '2'}, {"g4", '1'}, {"wv", '3', 2}}},
      {"decbcd_word_source_first_digit",
       {"DIM wv AS WORD", "DIM g1 AS BYTE", "DIM g2 AS BYTE", "DIM g3 AS BYTE", "DIM g4 AS BYTE", "wv = .9051",
        ">DECBCD wv wv g1 g2 g3 g4"},
       {{"wv", kSegments[0], 2}, {"g1", kSegments[9]}, {"g2", kSegments[0]}, {"g3", kSegments[5]}, {"g4", kSegments[1]}}},
      // Two digits in one variable cannot both be kept.
      {"decasc_digit_twice",
       {"DIM src AS BYTE", "DIM b2 AS BYTE", "src = .237", ">DECASC src b2 b2 src"}, {}, 38},
      {"decbcd_digit_twice_other_case",
       {"DIM src AS BYTE", "DIM b2 AS BYTE", "DIM b3 AS BYTE", "src = .237", ">DECBCD src b2 B2 b3"}, {}, 38},
      // The address is read before the byte read lands in the same variable.
      {"peek_address_and_target",
       {"DIM x AS BYTE", "x = .5", ">PEEK x x"}, {{"x", 77}}, 0, {{5, 77}}},
      {"poke_address_and_value",
       {"DIM x AS BYTE", "DIM y AS BYTE", "x = .9", ">POKE x x", "PEEK .9 y"}, {{"y", 9}}},
      // The result is written after both operands are read.
      {"subtract_from_other",
       {"DIM x AS BYTE", "DIM y AS BYTE", "x = .100", "y = .7", ">x = y - x"}, {{"x", 163}}},
      {"divide_other_by_target",
       {"DIM x AS BYTE", "DIM y AS BYTE", "x = .7", "y = .100", ">x = y / x"}, {{"x", 14}}},
      {"multiply_other_by_target",
       {"DIM x AS BYTE", "DIM y AS BYTE", "x = .7", "y = .9", ">x = y * x"}, {{"x", 63}}},
      {"multiply_target_by_itself",
       {"DIM x AS BYTE", "x = .12", ">x = x * x"}, {{"x", 144}}},
      // The counter starts from its own value.
      {"for_counter_from_itself",
       {"DIM i AS BYTE", "DIM passes AS BYTE", "passes = .0", "i = .3", ">FOR i = i TO .6", "INC passes", ">NEXT"},
       {{"passes", 4}}},
      {"word_subtract_from_other",
       {"DIM x AS WORD", "DIM y AS WORD", "x = .1000", "y = .300", ">x = y - x"}, {{"x", 64836, 2}}},
      // The address goes out before the byte read lands in the same variable.
      {"get_address_and_target",
       {"DIM x AS BYTE", "x = .5", ">GET x, x"}, {{"x", 77}}, 0, {{5, 77}}, Bench::I2cEeprom},
      // Two results in one variable cannot both be kept.
      {"rc5in_address_and_command", {"DIM a AS BYTE", ">RC5IN a, a"}, {}, 38, {}, Bench::Rc5},
      {"rc5in_other_case", {"DIM a AS BYTE", ">RC5IN a, A"}, {}, 38, {}, Bench::Rc5},
      {"owin_first_and_last_byte",
       {"DIM o1 AS BYTE", "DIM o2 AS BYTE", "OWRESET", ">OWIN o1, o2, o1"}, {}, 38, {}, Bench::OneWire},
  };
  return cases;
}

// Marks the lines under test and closes the program with "done".
Lines Program(const AliasCase& k, std::set<long>& tested) {
  Lines program = k.program;
  for (std::size_t i = 0; i < program.size(); ++i)
    if (!program[i].empty() && program[i][0] == '>') {
      program[i].erase(0, 1);
      tested.insert(static_cast<long>(i));
    }
  program.insert(program.end(), {"done:", "GOTO done"});
  return program;
}

TEST(RunMatrixAliasing, OneVariableInTwoPlacesRunsRightOrIsOneError) {
  for (const AliasCase& k : Cases())
    for (const Chip& chip : kChips) {
      SCOPED_TRACE(std::string(k.name) + " on " + chip.name);
      std::set<long> tested;
      CellBuild b =
          BuildCell(Program(k, tested), chip.name, CellFolder("run_matrix_aliasing", k.name + std::string(chip.name)),
                    Wire(k.bench, chip));
      if (k.refusal) {
        EXPECT_EQ(b.errors, 1) << Dump(b);
        EXPECT_EQ(RefusalFault(b, tested, k.refusal), "") << Dump(b);
        continue;
      }
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      Parts parts(chip, k.bench, *b.sim, k.eeprom);
      Cell c{chip, b};
      Values(k.expected, 400000)(c);
    }
}

}  // namespace
