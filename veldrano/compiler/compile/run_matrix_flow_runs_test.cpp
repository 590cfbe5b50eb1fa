// The run matrix: statements of flow, variables, pins and bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data_eeprom.h"
#include "pin_waveform.h"
#include "veldrano/compiler/compile/handler_tally_test_support.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"

namespace veldrano::compiler::testing::matrix {

// ---- Statements of flow and of variables: their results.

const Lines kSelect = {"DIM y AS BYTE", "DIM r AS BYTE", "DIM r2 AS BYTE", "y = .2",
                       ">SELECT CASE y", ">CASE IS = .1", "r = .10", ">CASE IS = .2", "r = .20", ">CASE ELSE", "r = .30",
                       ">END SELECT", "y = .7",
                       ">SELECT CASE y", ">CASE IS = .1", "r2 = .10", ">CASE ELSE", "r2 = .30", ">END SELECT"};
// A SUB is the handler of the interrupt its name flags: timer 0's here,
// which overflows every 256 cycles.
const Lines kSub = {"DIM hits AS BYTE", "hits = .0", "top:", "IF hits < .3 THEN GOTO top", "done:", "GOTO done",
                    ">SUB T0IF", "INC hits", ">END SUB"};

// Returns an empty text when nothing is wrong, otherwise the fault in words. The simulator is left
// where the tally ended, so a caller that goes on running continues from there and not from reset.
std::string TimerHandlerFault(qorsim::Simulator& sim, const std::string& flag) {
  // The timer-0 flag is bit 2 of INTCON on both cores.
  const SimBit bit{sim.RegisterAddress("INTCON"), 2};
  // The tally begins only once the main loop is reached, which keeps the start-up code out of it.
  if (sim.RunUntilLabel("LABEL_top", 20000) != qorsim::StopReason::kReached) return "does not reach top";
  // A SUB's label is built from the flag in its name, LABEL_T0IF or LABEL_TMR0IF. At one overflow
  // every 256 cycles the window of 2048 cycles spans eight overflows.
  const HandlerTally t = TallyHandler(sim, sim.LabelAddress("LABEL_" + flag), bit, bit, 8 * 256);
  return TallyFault(t, -1);
}

// Builds the SUB cell for each chip: the handler is named after the chip's own flag, and the same
// name goes into the interrupt settings.
Variants TimerHandler() {
  return [](const Chip& chip) {
    const std::string flag = Timer0Flag(chip.name);
    Lines program = kSub;
    // Index 6 is the ">SUB T0IF" line of kSub. A line added or removed before it there must be
    // matched here, or another statement is overwritten.
    program[6] = ">SUB " + flag;
    return std::vector<Variant>{{"", program,
                                 [flag](ProjectModel& m) {
                                   // The program has no statement that enables the interrupt; the
                                   // handler depends on this entry and on the timer page below.
                                   m.InterruptFlagBits[0] = flag;
                                   m.InterruptEnabled[0] = 1;
                                   m.TimerSettings[0].Psa = 1;  // no prescaler, eight bits
                                   m.TimerSettings[0].Enable = 1;
                                   m.TimerSettings[0].LBit = 1;
                                 },
                                 [flag](Cell& c) {
                                   // Each overflow enters the handler once and leaves the flag cleared.
                                   EXPECT_EQ(TimerHandlerFault(c.sim(), flag), "");
                                   // The tally may already have run past "done", but the program
                                   // loops there with GOTO done, so the label is met again. The
                                   // main loop leaves only when hits has reached 3.
                                   if (c.RunTo("done", 20000)) { EXPECT_GE(c.Var("hits"), 3u); }
                                 }}};
  };
}
// The loop at "done" stands before the subroutine so that the main program cannot fall into it.
// One call gives 1 + 3 = 4; a second pass through addthree would give 7.
const Lines kCallLabel = {"DIM y AS BYTE", "y = .1", ">CALL addthree", "done:", "GOTO done",
                          "addthree:", "y = y + .3", ">RETURN"};
// With y at 3 the first block sets r to 1, the one-line IF is skipped, and the last block adds 4,
// giving 5. If the one-line IF were taken, r would end at 13.
const Lines kIf = {"DIM y AS BYTE", "DIM r AS BYTE", "y = .3", ">IF y = .3 THEN", "r = .1", ">END IF",
                   ">IF y = .4 THEN r = .9", ">IF y < .4 THEN", "r = r + .4", ">END IF"};
// The end value belongs to the loop. The first loop adds 2 for i = 1 to 5, making 10; the second
// runs for 1, 4, 7 and 10 and adds 4, making 14. With the end left out the sum would be 8 + 3 =
// 11.
const Lines kFor = {"DIM i AS BYTE", "DIM r AS BYTE", "r = .0", ">FOR i = .1 TO .5", "r = r + .2", ">NEXT",
                    ">FOR i = .1 TO .10 STEP .3", "r = r + .1", ">NEXT i"};
// The first loop tests its condition after the body and stops at 7. The second has no condition of
// its own, so EXIT DO at 4 is its only way out.
const Lines kDo = {"DIM r AS BYTE", "DIM sv AS BYTE", "r = .0", ">DO", "INC r", ">LOOP UNTIL r = .7", "sv = .0", ">DO",
                   "INC sv", ">IF sv = .4 THEN EXIT DO", ">LOOP"};

// A pause between two labels: its cycles at 4 MHz, within the loop's few.
Run Between(uint64_t least, uint64_t most) {
  // Measures from the arrival at "a" to the arrival at "b", so everything generated between the
  // two labels counts. Both bounds are inclusive.
  return [least, most](Cell& c) {
    if (!c.RunTo("a")) return;
    const uint64_t start = c.sim().Cycles();
    // The limit lies 1000 cycles above the allowed maximum, so a pause that is slightly too long
    // still reaches "b" and is reported with its measured length.
    if (!c.RunTo("b", most + 1000)) return;
    EXPECT_GE(c.sim().Cycles() - start, least);
    EXPECT_LE(c.sim().Cycles() - start, most);
  };
}

// The timer page for SLEEP, which polls the timer: the interrupt entries that TimerHandler sets
// are left alone here.
void Timer0NoPrescaler(ProjectModel& m) {
  m.TimerSettings[0].Psa = 1;
  m.TimerSettings[0].Pre = 0;
  m.TimerSettings[0].Enable = 1;
  m.TimerSettings[0].LBit = 1;
}

// The direction register of the chip's port.
std::string Tris(const Chip& chip) { return std::string(chip.port) == "GPIO" ? "TRISIO" : "TRIS" + std::string(chip.port).substr(4); }

// Forms that only make sense together, such as IF and END IF, share one program and one set of
// expected values. A change to such a program changes the result for each of its forms.
std::map<std::string, Variants> FlowRuns() {
  std::map<std::string, Variants> runs;
  // Afterwards d2 holds the first draw, d3 the second and d1 the third. Two equal draws are
  // accepted, since a random byte may repeat; only three equal ones fail.
  runs["RND"] = Everywhere({"DIM d1 AS BYTE", "DIM d2 AS BYTE", "DIM d3 AS BYTE", ">RND d1", "d2 = d1", ">RND d1",
                            "d3 = d1", ">RND d1"},
                           [](Cell& c) {
                             if (!c.RunTo("done")) return;
                             const uint32_t a = c.Var("d1"), b = c.Var("d2"), d = c.Var("d3");
                             EXPECT_FALSE(a == b && b == d) << "three draws alike: " << a;
                           });
  // The word starts at 0xFF so that the increment must carry into its high byte; handling the low
  // byte alone would leave 0.
  runs["INC"] = Everywhere({"DIM y AS BYTE", "DIM wv AS WORD", "y = .5", "wv = 0xFF", ">INC y", ">INC wv"},
                           Values({{"y", 6}, {"wv", 0x100, 2}}));
  // The borrow is tested the same way: 0x100 must become 0xFF, while a decrement of the low byte
  // alone would leave 0x1FF.
  runs["DEC"] = Everywhere({"DIM y AS BYTE", "DIM wv AS WORD", "y = .5", "wv = 0x100", ">DEC y", ">DEC wv"},
                           Values({{"y", 4}, {"wv", 0xFF, 2}}));
  // The complement is bitwise: 0x0F becomes 0xF0, where a logical NOT would give 0.
  runs["NOT"] = Everywhere({"DIM y AS BYTE", "y = 0x0F", ">NOT y"}, Values({{"y", 0xF0}}));
  // With y at 2 the second case sets r to 20, and falling on into CASE ELSE would make it 30. With
  // y at 7 no case matches, so r2 gets 30 from CASE ELSE.
  for (const char* k : {"SELECT", "CASE", "END SELECT"}) runs[k] = Everywhere(kSelect, Values({{"r", 20}, {"r2", 30}}));
  for (const char* k : {"SUB", "END SUB"}) runs[k] = TimerHandler();
  runs["CALL"] = Everywhere(kCallLabel, Values({{"y", 4}}));
  runs["RETURN"] = Everywhere(kCallLabel, Values({{"y", 4}}));
  for (const char* k : {"IF", "END IF"}) runs[k] = Everywhere(kIf, Values({{"r", 5}}));
  for (const char* k : {"FOR", "NEXT"}) runs[k] = Everywhere(kFor, Values({{"r", 14}}));
  for (const char* k : {"DO", "LOOP", "EXIT"}) runs[k] = Everywhere(kDo, Values({{"r", 7}, {"sv", 4}}));
  runs["GOTO"] = Everywhere({"DIM y AS BYTE", "y = .1", ">GOTO skip", "y = .2", "skip:"}, Values({{"y", 1}}));
  // The program is built per chip because the declaration of lamp names the chip's port.
  runs["DIM"] = [](const Chip& chip) {
    return std::vector<Variant>{{"", {">DIM y AS BYTE", ">DIM wv AS WORD", ">DIM lamp AS " + std::string(chip.port) + " 1",
                                      "y = .7", "wv = 0x1234", "lamp = .1"},
                                 nullptr, [](Cell& c) {
                                   // Values returns a run, which is called at once. It brings the
                                   // program to "done", so the level read next is the one after
                                   // lamp = .1.
                                   Values({{"y", 7}, {"wv", 0x1234, 2}})(c);
                                   EXPECT_TRUE(c.Level(1));
                                 }}};
  };
  // The 7 stays in W from one ASM statement to the next, so code generated between them must not
  // change W.
  runs["ASM"] = Everywhere({"DIM y AS BYTE", ">ASM MOVLW .7", ">ASM MOVWF y"}, Values({{"y", 7}}));
  // Through the cleared carry: the bit that leaves is lost, a zero enters.
  runs["ROTATE *"] = Everywhere({"DIM y AS BYTE", "DIM r AS BYTE", "y = 0x81", "ASM BSF STATUS,0", ">ROTATE y LEFT",
                                 "r = y", "ASM BSF STATUS,0", ">ROTATE y RIGHT"},
                                Values({{"r", 0x02}, {"y", 0x01}}));
  // The hundreds come first, and the results are character codes, not digit values: 139 gives '1',
  // '3', '9'.
  runs["DECASC"] = Everywhere({"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "num = .139",
                               ">DECASC num a1 a2 a3"},
                              Values({{"a1", '1'}, {"a2", '3'}, {"a3", '9'}}, 1000000));
  // Segments a to g on bits 0 to 6.
  runs["DECBCD"] = Everywhere({"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "num = .139",
                               ">DECBCD num a1 a2 a3"},
                              Values({{"a1", 0x06}, {"a2", 0x4F}, {"a3", 0x6F}}, 1000000));
  // Both bounds are 1000, so there is no tolerance: at 4 MHz a cycle lasts 1 us, and the labels
  // must lie exactly 1000 cycles apart.
  runs["PAUSE"] = Everywhere({"a:", ">PAUSE 1000", "b:"}, Between(1000, 1000));
  // Without a prescaler one timer increment is one cycle, so the window runs from 101 to 135
  // cycles. The statement needs the timer page, which is why it is not built with Everywhere.
  runs["SLEEP"] = [](const Chip&) {
    // 101 timer increments, and at most the hold and a pass of the poll loop.
    return std::vector<Variant>{{"", {"a:", ">SLEEP 100", "b:"}, Timer0NoPrescaler, Between(101, 101 + 2 * 17)}};
  };
  // The data EEPROM: a byte written, the byte read back, one read of a
  // byte the part held.
  runs["PEEK"] = runs["POKE"] = Everywhere(
      {"DIM y AS BYTE", "DIM e2 AS BYTE", ">POKE .16 .85", ">PEEK .16 y", ">PEEK .32 e2"}, [](Cell& c) {
        // Address .16 is 0x10 and .32 is 0x20. The byte at 0x20 is placed before the program runs
        // and is never written by it, so e2 shows a read that does not depend on POKE.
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
  // The form takes a BIT variable or a pin, and both are tried. The variable is cleared first, so
  // a 1 at the end comes from ON.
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
                                   // The stop at "a" shows that the pin really was high; a pin
                                   // that had never risen would also read low at the end.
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
                                   // Two toggles are judged on the pin, one in each direction, so
                                   // a statement that merely sets it would fail at the end.
                                   if (!c.RunTo("a")) return;
                                   EXPECT_EQ(c.BitVar("fl"), 1);
                                   EXPECT_TRUE(c.Level(1));
                                   if (!c.RunTo("done")) return;
                                   EXPECT_FALSE(c.Level(1));
                                 }}};
  };
  // The run keeps a reference to chip and is called after this function has returned, so the Chip
  // passed in must outlive the variants.
  runs["REVERSE"] = [](const Chip& chip) {
    return std::vector<Variant>{{"", {"a:", ">REVERSE " + Pin(chip, 1) + " & " + Pin(chip, 2), "b:"}, nullptr,
                                 [&chip](Cell& c) {
                                   if (!c.RunTo("a")) return;
                                   const uint8_t before = c.sim().ReadRegister(Tris(chip));
                                   if (!c.RunTo("b")) return;
                                   // Bits 1 and 2 make the mask 0x06. The whole register is
                                   // compared, so the directions of the other pins must stay as
                                   // they were: 0xFF would become 0xF9.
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
           // The history also holds changes from before the statement, such as the setting of the
           // resting level, so only those from "a" onwards are kept.
           std::vector<std::pair<uint64_t, bool>> h;
           for (const auto& change : c.sim().Pins().History(Pin(chip, 1)))
             if (change.first >= start) h.push_back(change);
           // A rise and a fall, nothing more. ASSERT leaves the run on a mismatch, which keeps the
           // indexing below within the vector.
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
           // The input is low before the program starts, so the pulse is the first high level it
           // can meet.
           c.sim().Pins().SetInput(Pin(chip, 0), false);
           if (!c.RunTo("a")) return;
           // Waveform times are absolute cycle counts, hence the current count as base. The 3000
           // cycles of delay let PULSEIN begin waiting before the line rises.
           const uint64_t t = c.sim().Cycles() + 3000;
           qorsim::PinWaveform line(Pin(chip, 0), {{0, false}, {t, true}, {t + 25000, false}});
           c.sim().Attach(line);
           // The pulse ends 28000 cycles after "a", well inside this limit.
           if (!c.RunTo("done", 60000)) return;
           // One count stands for 1 ms, and the edges need not fall on a counting step, so 24 to
           // 26 pass.
           EXPECT_NEAR(static_cast<double>(c.Var("v")), 25, 1);
         }}};
  };
  return runs;
}

}  // namespace veldrano::compiler::testing::matrix
