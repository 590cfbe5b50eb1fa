// The 1-Wire bus pin is released from reset: an input before the first bus
// statement, whatever direction Pin Out gives it, on each device class.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_folder.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::Dump;

// One device and its bus pin, named twice: `dq` and `tris` are the spellings the project and the
// simulator take, `port` and `bit` index the project's direction table. Both must mean the same
// pin: "PORTB,3" goes with TRISB, port 1, bit 3.
struct BusPin {
  const char* device;
  const char* dq;
  const char* tris;
  std::size_t port;
  int bit;
};

// The 12F675 row differs: its port is GPIO, at index 0, and its direction register is TRISIO.
const BusPin kPins[] = {
    {"16F84A", "PORTB,3", "TRISB", 1, 3},  {"16F628A", "PORTB,3", "TRISB", 1, 3}, {"12F675", "GPIO,2", "TRISIO", 0, 2},
    {"16F877A", "PORTB,3", "TRISB", 1, 3}, {"18F452", "PORTB,3", "TRISB", 1, 3},
};

TEST(OneWireStart, TheBusPinIsAnInputFromReset) {
  for (const BusPin& p : kPins) {
    // 0 is the telling case: Pin Out asks for an output, yet the pin must still read as an input.
    for (int16_t direction : {0, 1}) {
      SCOPED_TRACE(std::string(p.device) + (direction ? " input" : " output") + " in Pin Out");
      // Labels `a` and `b` bracket OWRESET so the run can stop on either side of it; the closing
      // loop keeps execution from running past the program.
      CellBuild b = BuildCell({"DIM x AS BYTE\t' the bus", "x = .0", "a:", "OWRESET", "b:", "idle:", "GOTO idle"},
                              p.device,
                              veldrano::compiler::testing::TestFolder("one_wire_start") / p.device /
                                  std::to_string(direction),
                              [&](ProjectModel& m) {
                                m.OWire.Enable = true;
                                m.OWire.DQpin = p.dq;
                                m.PinDirection[p.port][static_cast<std::size_t>(p.bit)] = direction;
                              });
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 100000), qorsim::StopReason::kReached);
      // A set TRIS bit makes the pin an input.
      EXPECT_TRUE(b.sim->Bit(p.tris, p.bit)) << p.tris << " = " << int(b.sim->ReadRegister(p.tris));
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_b", 100000), qorsim::StopReason::kReached);
      // A 1-Wire reset pulls the line low, so the pin must be an input again once the statement
      // ends.
      EXPECT_TRUE(b.sim->Bit(p.tris, p.bit)) << "after OWRESET";
    }
  }
}

}  // namespace
