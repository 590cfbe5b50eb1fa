// What the owners' check lets share the chip runs right on the test
// simulator: SLEEP beside a ticked handler of another timer keeps its time,
// and a receive handler reads each byte with USART RECEIVE while the main
// program sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardware_usart.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"

namespace {

using namespace veldrano;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::CellFolder;

// The flag ticked in the Interrupt window.
void Tick(ProjectModel& m, const std::string& flag) {
  m.InterruptFlagBits[0] = flag;
  m.InterruptEnabled[0] = 1;
  m.AnyInterruptEnabled = true;
}

// At 4 MHz with timer 0 at 1:2, SLEEP 20000 counts 10,000 steps of two
// cycles; the runs' loads and polls add 2 to 3 %. Timer 1 overflows once at
// most in that time.
TEST(OwnerPairsRun, SleepKeepsItsTimeBesideATimerOneHandler) {
  for (const std::string chip : {"16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(chip);
    CellBuild b = BuildCell({"DIM ticks AS BYTE", "ticks = .0", "a:", "SLEEP 20000", "b:", "GOTO b", "SUB TMR1IF", "INC ticks",
                             "END SUB"},
                            chip, CellFolder("owner_pairs_run", "sleep_" + chip), [](ProjectModel& m) {
                              m.TimerSettings[1].Enable = 1;
                              Tick(m, "TMR1IF");
                            });
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    // The factory's oscillator calibration in the last word, which start-up calls.
    if (chip == "12F675") b.sim->LoadWords(b.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 100000), qorsim::StopReason::kReached);
    const uint64_t start = b.sim->Cycles();
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_b", 100000), qorsim::StopReason::kReached);
    const uint64_t elapsed = b.sim->Cycles() - start;
    EXPECT_GE(elapsed, 20000u);
    EXPECT_LE(elapsed, 20800u);
  }
}

TEST(OwnerPairsRun, AReceiveHandlerReadsEachByteWhileTheProgramSends) {
  struct Case {
    const char* chip;
    const char* rx;
    const char* tx;
    std::size_t port;
  };
  for (const Case& k : {Case{"16F628A", "PORTB,1", "PORTB,2", 1}, Case{"16F877A", "PORTC,7", "PORTC,6", 2},
                        Case{"18F452", "PORTC,7", "PORTC,6", 2}}) {
    SCOPED_TRACE(k.chip);
    qorsim::HardwareUsart usart;
    CellBuild b = BuildCell({"DIM r AS BYTE", "DIM got AS BYTE", "DIM y AS BYTE", "r = .0", "y = 0x5A",
                             "USART SEND y", "done:", "GOTO done", "SUB RCIF", "USART RECEIVE got", "INC r",
                             "END SUB"},
                            k.chip, CellFolder("owner_pairs_run", std::string("receive_") + k.chip),
                            [&](ProjectModel& m) {
                              veldrano::compiler::testing::WireUsart(m, k.rx, k.tx, k.port);
                              Tick(m, "RCIF");
                            });
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    b.sim->Attach(usart);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
    for (const uint8_t byte : {0x41, 0x42}) {
      usart.Receive(byte);
      b.sim->RunUntilCycle(b.sim->Cycles() + 3000);
      EXPECT_EQ(b.Value("got"), byte);
    }
    EXPECT_EQ(b.Value("r"), 2u);
    b.sim->RunUntilCycle(b.sim->Cycles() + 3000);
    EXPECT_EQ(usart.Sent(), (std::vector<uint8_t>{0x5A}));
  }
}

}  // namespace
