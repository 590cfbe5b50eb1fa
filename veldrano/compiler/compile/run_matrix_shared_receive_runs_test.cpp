// The run matrix, shared axis: the USART module's receiver in the main
// program beside a receive handler that never runs (never ticked, never
// enabled) and a ticked timer-0 handler that runs all the while. The
// interrupt routine leaves the received bytes to the main program.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hardware_usart.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing;
using namespace veldrano::compiler::testing::matrix;

// The USART module's lines: port B on the 16F628A, port C elsewhere.
void WireModule(const Chip& chip, ProjectModel& m) {
  const bool portB = Is(chip, {"16F628A"});
  WireUsart(m, portB ? "PORTB,1" : "PORTC,7", portB ? "PORTB,2" : "PORTC,6", portB ? 1 : 2);
}

// The receiver beside a ticked timer-0 handler, timer 0 without a prescaler;
// a SUB RCIF is left unenabled.
Configure BesideTicker(const Chip& chip) {
  return [&chip](ProjectModel& m) {
    WireModule(chip, m);
    m.InterruptFlagBits[0] = Timer0Flag(chip.name);
    m.InterruptEnabled[0] = 1;
    m.AnyInterruptEnabled = true;
    m.TimerSettings[0].Enable = 1;
    m.TimerSettings[0].Psa = 1;
    m.TimerSettings[0].LBit = 1;
  };
}

// The receiver feeding an enabled receive handler.
Configure IntoHandler(const Chip& chip) {
  return [&chip](ProjectModel& m) {
    WireModule(chip, m);
    m.InterruptFlagBits[0] = "RCIF";
    m.InterruptEnabled[0] = 1;
    m.AnyInterruptEnabled = true;
  };
}

// A cell that built clean, with the USART model on its receiver, run to `label`.
::testing::AssertionResult Started(Cell& c, qorsim::HardwareUsart& usart, const std::string& label) {
  if (c.build.Refused()) return ::testing::AssertionFailure() << "refused: " << Dump(c.build);
  if (!c.build.assemblerErrors.empty())
    return ::testing::AssertionFailure() << "assembler: " << c.build.assemblerErrors;
  c.sim().Attach(usart);
  if (!c.RunTo(label, 100000)) return ::testing::AssertionFailure() << "does not reach " << label;
  return ::testing::AssertionSuccess();
}

TEST(RunMatrixSharedReceive, EveryByteReachesTheMainProgramBesideAReceiveHandlerThatNeverRuns) {
  const std::vector<uint8_t> incoming = {'x', 'y', 'z'};
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F628A", "16F877A", "18F452"})) continue;  // the chips with the module
    SCOPED_TRACE(chip.name);
    const Lines program = {"DIM b1 AS BYTE", "DIM b2 AS BYTE", "DIM b3 AS BYTE", "DIM ticks AS BYTE",
                           "DIM served AS BYTE", "ticks = .0", "served = .0", "a:", "IF RCIF = .0 THEN GOTO a",
                           "USART RECEIVE b1", "w2:", "IF RCIF = .0 THEN GOTO w2", "USART RECEIVE b2", "w3:",
                           "IF RCIF = .0 THEN GOTO w3", "USART RECEIVE b3", "done:", "GOTO done",
                           "SUB " + Timer0Flag(chip.name), "INC ticks", "END SUB", "SUB RCIF", "INC served",
                           "END SUB"};
    CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_receive", chip.name), BesideTicker(chip));
    qorsim::HardwareUsart usart;
    Cell c{chip, b};
    ASSERT_TRUE(Started(c, usart, "a"));
    // A byte each millisecond, while timer 0 overflows every 256 cycles;
    // the main program waits for each with the receive flag.
    for (const uint8_t byte : incoming) {
      usart.Receive(byte);
      b.sim->RunUntilCycle(b.sim->Cycles() + 1000);
    }
    c.RunTo("done", 10000);
    EXPECT_EQ(c.Var("b1"), uint32_t{'x'});
    EXPECT_EQ(c.Var("b2"), uint32_t{'y'});
    EXPECT_EQ(c.Var("b3"), uint32_t{'z'});
    EXPECT_EQ(usart.LostBytes(), 0);
    EXPECT_EQ(c.Var("served"), 0u) << "the receive handler ran";
    EXPECT_GT(c.Var("ticks"), 5u) << "the timer-0 handler";
  }
}

// Two bytes arrive together while the main program counts, filling the
// receiver's two-place queue; the dispatch that skips the unenabled SUB runs
// many times meanwhile and takes neither, and the main program reads both.
TEST(RunMatrixSharedReceive, TwoQueuedBytesWaitForTheMainProgram) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F628A", "16F877A", "18F452"})) continue;
    SCOPED_TRACE(chip.name);
    const Lines program = {"DIM b1 AS BYTE", "DIM b2 AS BYTE", "DIM seen AS BYTE", "DIM ticks AS BYTE",
                           "DIM served AS BYTE", "DIM i AS BYTE", "DIM j AS BYTE", "ticks = .0", "served = .0", "seen = .0",
                           "a:", "FOR i = .0 TO .40", "FOR j = .0 TO .250", "NEXT", "NEXT",
                           "IF RCIF = .1 THEN seen = .1", "w1:", "IF RCIF = .0 THEN GOTO w1", "USART RECEIVE b1",
                           "w2:", "IF RCIF = .0 THEN GOTO w2", "USART RECEIVE b2", "done:", "GOTO done",
                           "SUB " + Timer0Flag(chip.name), "INC ticks", "END SUB", "SUB RCIF", "INC served",
                           "END SUB"};
    CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_receive", std::string("two_") + chip.name),
                            BesideTicker(chip));
    qorsim::HardwareUsart usart;
    Cell c{chip, b};
    ASSERT_TRUE(Started(c, usart, "a"));
    usart.Receive('p');
    usart.Receive('q');
    ASSERT_TRUE(c.RunTo("done", 3000000));
    EXPECT_EQ(c.Var("seen"), 1u) << "RCIF after the pause";
    EXPECT_EQ(c.Var("b1"), uint32_t{'p'});
    EXPECT_EQ(c.Var("b2"), uint32_t{'q'});
    EXPECT_EQ(usart.LostBytes(), 0);
    EXPECT_EQ(c.Var("served"), 0u) << "the receive handler ran";
    EXPECT_GT(c.Var("ticks"), 5u) << "the timer-0 handler";
  }
}

}  // namespace

// A receive handler that reads each byte with USART RECEIVE, beside a main
// program that holds interrupts off while bytes arrive. Two bytes wait in
// the receiver's queue when interrupts come back, and a third arrives while
// the handler takes the first: each enters the handler, in order.
TEST(RunMatrixSharedReceive, EveryQueuedByteReachesAReceiveHandlerThatReadsIt) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F628A", "16F877A", "18F452"})) continue;
    for (const int queued : {2, 3}) {
      SCOPED_TRACE(std::string(chip.name) + ", " + std::to_string(queued) + " bytes");
      const Lines program = {"DIM wrx AS BYTE", "DIM hv AS BYTE", "DIM h1 AS BYTE", "DIM h2 AS BYTE",
                             "DIM h3 AS BYTE", "DIM i AS BYTE", "wrx = .0", "GIE = .0", "held:",
                             "FOR i = .0 TO .200", "NEXT", "GIE = .1", "done:", "GOTO done", "SUB RCIF",
                             "USART RECEIVE hv", "INC wrx", "IF wrx = .1 THEN h1 = hv", "IF wrx = .2 THEN h2 = hv",
                             "IF wrx = .3 THEN h3 = hv", "END SUB"};
      CellBuild b = BuildCell(program, chip.name,
                              CellFolder("run_matrix_shared_receive", "queued" + std::to_string(queued) + chip.name),
                              IntoHandler(chip));
      qorsim::HardwareUsart usart;
      Cell c{chip, b};
      ASSERT_TRUE(Started(c, usart, "held"));
      usart.Receive('p');
      usart.Receive('q');
      if (queued == 3) {
        // Into the handler, past its read of the first byte.
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_RCIF", 100000), qorsim::StopReason::kReached);
        b.sim->RunUntilCycle(b.sim->Cycles() + 12);
        usart.Receive('r');
      }
      ASSERT_TRUE(c.RunTo("done", 100000));
      b.sim->RunUntilCycle(b.sim->Cycles() + 5000);
      EXPECT_EQ(c.Var("wrx"), static_cast<uint32_t>(queued)) << "bytes the handler read";
      EXPECT_EQ(c.Var("h1"), uint32_t{'p'});
      EXPECT_EQ(c.Var("h2"), uint32_t{'q'});
      if (queued == 3) {
        EXPECT_EQ(c.Var("h3"), uint32_t{'r'});
      }
      EXPECT_EQ(usart.LostBytes(), 0);
    }
  }
}

// A receive handler that reads nothing: the interrupt routine reads each
// byte after it, so the interrupt does not come back for ever and the main
// program goes on counting; the handler runs once for each byte.
TEST(RunMatrixSharedReceive, AReceiveHandlerThatReadsNothingNeverHangsTheProgram) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F628A", "16F877A", "18F452"})) continue;
    SCOPED_TRACE(chip.name);
    const Lines program = {"DIM served AS BYTE", "DIM loops AS WORD", "served = .0", "loops = .0", "GIE = .0", "held:",
                           "GIE = .1", "top:", "INC loops", "IF loops = .500 THEN GOTO done", "GOTO top", "done:",
                           "GOTO done", "SUB RCIF", "INC served", "END SUB"};
    CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_receive", std::string("none") + chip.name),
                            IntoHandler(chip));
    qorsim::HardwareUsart usart;
    Cell c{chip, b};
    ASSERT_TRUE(Started(c, usart, "held"));
    usart.Receive('p');
    usart.Receive('q');
    ASSERT_TRUE(c.RunTo("done", 200000));
    EXPECT_EQ(c.Var("served"), 2u);
    EXPECT_EQ(c.Var("loops", 2), 500u);
  }
}

// Receive handlers as users write them: the byte read in one branch of an IF
// (taken or not), by ASM lines or in a FOR. Two bytes queue while the main
// program holds interrupts off; each byte read is counted, no byte is lost,
// and the main program always goes on: a run that left its byte unread has
// it read after it. USART RECEIVE in code the SUB calls, or in code that code
// calls, is the SUB's own read.
TEST(RunMatrixSharedReceive, ReceiveHandlersAsUsersWriteThem) {
  struct Case {
    const char* name;
    Lines before;  // lines of the main program after done:
    Lines body;    // the SUB's lines
    uint32_t reads;  // bytes the SUB reads
  };
  const std::vector<Case> cases = {
      {"if taken", {}, {"IF mode = .1 THEN", "\tUSART RECEIVE hv\t' the byte", "\tINC wrx", "END IF"}, 2},
      {"if not taken", {}, {"IF mode = .2 THEN", "\tUSART RECEIVE hv", "\tINC wrx", "END IF", "INC served"}, 0},
      {"asm", {}, {"ASM\tmovf\tRCREG,w", "ASM\tmovwf\thv", "INC wrx"}, 2},
      {"call", {"rd:", "USART RECEIVE hv", "INC wrx", "RETURN"}, {"CALL rd"}, 2},
      {"nested call", {"rd:", "CALL rd2", "RETURN", "rd2:", "USART RECEIVE hv", "INC wrx", "RETURN"},
       {"IF mode = .1 THEN CALL rd"}, 2},
      {"for", {}, {"FOR k = .1 TO .1", "USART RECEIVE hv", "INC wrx", "NEXT k"}, 2},
      {"return in a block", {"rd:", "IF mode = .2 THEN", "\tRETURN", "END IF", "USART RECEIVE hv", "INC wrx", "RETURN"},
       {"call rd"}, 2},
      {"asm call", {"rd:", "USART RECEIVE hv", "INC wrx", "RETURN"}, {"ASM\tcall\tLABEL_rd"}, 2},
      {"goto and back", {"rd:", "USART RECEIVE hv", "INC wrx", "GOTO back"}, {"GOTO rd", "back:"}, 2},
  };
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F628A", "16F877A", "18F452"})) continue;
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(chip.name) + ", " + k.name);
      Lines program = {"DIM wrx AS BYTE", "DIM hv AS BYTE", "DIM mode AS BYTE", "DIM served AS BYTE",
                       "DIM k AS BYTE", "DIM loops AS WORD", "DIM i AS BYTE", "wrx = .0", "mode = .1",
                       "served = .0", "loops = .0", "GIE = .0", "held:", "FOR i = .0 TO .200", "NEXT", "GIE = .1",
                       "top:", "INC loops", "IF loops = .500 THEN GOTO done", "GOTO top", "done:", "GOTO done"};
      program.insert(program.end(), k.before.begin(), k.before.end());
      program.push_back("SUB RCIF");
      program.insert(program.end(), k.body.begin(), k.body.end());
      program.push_back("END SUB");
      CellBuild b = BuildCell(program, chip.name,
                              CellFolder("run_matrix_shared_receive", std::string("user_") + k.name + chip.name),
                              IntoHandler(chip));
      qorsim::HardwareUsart usart;
      Cell c{chip, b};
      ASSERT_TRUE(Started(c, usart, "held"));
      usart.Receive('p');
      usart.Receive('q');
      EXPECT_TRUE(c.RunTo("done", 300000)) << "the main program hangs";
      EXPECT_EQ(c.Var("wrx"), k.reads);
      if (k.reads == 2) {
        EXPECT_EQ(c.Var("hv"), uint32_t{'q'});
      }
      if (k.reads == 0) {
        EXPECT_EQ(c.Var("served"), 2u);
      }
      EXPECT_EQ(usart.LostBytes(), 0);
    }
  }
}

// Three and four bytes arrive while the main program holds interrupts off
// (GIE = .0, or a PAUSE inside it): the receiver keeps two and overruns;
// the handler takes the two, its receive clears the overrun, and a byte
// sent afterwards reaches it too.
TEST(RunMatrixSharedReceive, AReceiveHandlerGoesOnAfterAnOverrun) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F628A", "16F877A", "18F452"})) continue;
    for (const int queued : {3, 4}) {
      SCOPED_TRACE(std::string(chip.name) + ", " + std::to_string(queued) + " bytes");
      const Lines program = {"DIM wrx AS BYTE", "DIM hv AS BYTE", "DIM h1 AS BYTE", "DIM h2 AS BYTE",
                             "wrx = .0", "GIE = .0\t' hold them", "held:", "PAUSE 20", "GIE = .1", "done:",
                             "GOTO done", "SUB RCIF", "USART RECEIVE hv", "INC wrx", "IF wrx = .1 THEN h1 = hv",
                             "IF wrx = .2 THEN h2 = hv", "END SUB"};
      CellBuild b = BuildCell(program, chip.name,
                              CellFolder("run_matrix_shared_receive", "overrun" + std::to_string(queued) + chip.name),
                              IntoHandler(chip));
      qorsim::HardwareUsart usart;
      Cell c{chip, b};
      ASSERT_TRUE(Started(c, usart, "held"));
      for (int n = 0; n < queued; ++n) usart.Receive(static_cast<uint8_t>('p' + n));
      ASSERT_TRUE(c.RunTo("done", 100000));
      b.sim->RunUntilCycle(b.sim->Cycles() + 5000);
      EXPECT_EQ(c.Var("wrx"), 2u);
      EXPECT_EQ(c.Var("h1"), uint32_t{'p'});
      EXPECT_EQ(c.Var("h2"), uint32_t{'q'});
      usart.Receive('z');
      b.sim->RunUntilCycle(b.sim->Cycles() + 5000);
      EXPECT_EQ(c.Var("wrx"), 3u) << "the byte after the overrun";
      EXPECT_EQ(c.Var("hv"), uint32_t{'z'});
    }
  }
}
