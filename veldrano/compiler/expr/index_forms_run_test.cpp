// Elements indexed by a constant in each literal form, character constants
// among them, written and read back on every core, compiled from BASIC and
// run on the simulator: each form reaches the element its value names.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "basic_program.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"

namespace {

using Lines = std::vector<std::string>;

struct Expect {
  const char* name;
  int offset;  // bytes from the variable's first
  int bytes;
  uint32_t value;
};

struct IndexProgram {
  const char* name;
  std::vector<const char*> devices;
  Lines program;
  std::vector<Expect> results;
};

const IndexProgram kPrograms[] = {
    {"ByteCharacters",
     {"16F877A", "18F452"},
     {"DIM t(95) AS BYTE", "DIM r1 AS BYTE", "DIM r2 AS BYTE", "DIM r3 AS BYTE", "DIM r4 AS BYTE", "DIM r5 AS BYTE",
      "DIM r6 AS BYTE", "DIM r7 AS BYTE", "DIM r8 AS BYTE", "DIM r9 AS BYTE",
      "t(.92) = .5", "t(.39) = .7", "t(',') = .9", "t(' ') = .11", "t('&') = .13", "t(0x22) = .15", "t('\t') = .17",
      "t(b'1011') = .19",
      "r1 = t('\\')", "r2 = t(''')\t' the quote", "r3 = t(44)", "r4 = t(b'100000')", "r5 = t(.38) + .1",
      "r6 = t('\"')", "r7 = t(9)", "r8 = t(0xb)",
      // ';' inside the element is no comment of the line the array pass reads.
      "t(';') = ';'", "IF t(';') = .59 THEN r9 = t(';') + .1", "t('<') = t(';')"},
     {{"r1", 0, 1, 5}, {"r2", 0, 1, 7}, {"r3", 0, 1, 9}, {"r4", 0, 1, 11}, {"r5", 0, 1, 14}, {"r6", 0, 1, 15},
      {"r7", 0, 1, 17}, {"r8", 0, 1, 19}, {"t", 92, 1, 5}, {"t", 39, 1, 7}, {"t", 34, 1, 15}, {"r9", 0, 1, 60}, {"t", 60, 1, 59}}},
    {"ByteSmall",
     {"16F877A", "18F452", "16F628A", "16F84A", "12F675", "16F54", "12F508"},
     {"DIM t(11) AS BYTE", "DIM r1 AS BYTE", "DIM r2 AS BYTE", "DIM r3 AS BYTE",
      "t('\t') = .3", "t(10) = .4", "t(0xA) = t(10) + .1", "t(b'11') = .6", "t(.11) = .8",
      "r1 = t(9)", "r2 = t('\t') + t(b'11')", "IF t(0x3) = .6 THEN r3 = t(.10)"},
     {{"r1", 0, 1, 3}, {"r2", 0, 1, 9}, {"r3", 0, 1, 5}, {"t", 9, 1, 3}, {"t", 10, 1, 5}, {"t", 11, 1, 8}}},
    {"WordCharacters",
     {"16F877A", "18F452"},
     {"DIM wa(45) AS WORD", "DIM r1 AS WORD", "DIM r2 AS WORD", "DIM r3 AS WORD", "DIM r4 AS WORD",
      "wa(' ') = .1000", "wa('&') = 0x1234", "wa(''') = wa('&') + .1", "wa(',') = .300",
      "r1 = wa(.32)", "r2 = wa(0x27)", "r3 = wa(44) + wa(' ')", "IF wa(',') = .300 THEN r4 = wa(38)"},
     {{"r1", 0, 2, 1000}, {"r2", 0, 2, 0x1235}, {"r3", 0, 2, 1300}, {"r4", 0, 2, 0x1234}, {"wa", 64, 2, 1000},
      {"wa", 78, 2, 0x1235}, {"wa", 88, 2, 300}}},
    {"LongCharacters",
     {"18F452"},
     {"DIM l(44) AS LONG", "DIM r1 AS LONG", "DIM r2 AS LONG", "DIM r3 AS LONG",
      "l(' ') = 0x123456", "l(''') = .100000", "l(',') = l(' ') + l(''')", "r1 = l(.32)", "r2 = l(0x27)",
      "r3 = l(44)"},
     {{"r1", 0, 3, 0x123456}, {"r2", 0, 3, 100000}, {"r3", 0, 3, 0x123456 + 100000}, {"l", 96, 3, 0x123456}}},
    {"LongSmall",
     {"16F877A", "16F628A", "16F84A", "12F675"},
     {"DIM l(10) AS LONG", "DIM r1 AS LONG", "DIM r2 AS LONG",
      "l('\t') = 0x123456", "l(10) = .70000", "r1 = l(9) + l(0xa)", "r2 = l(.10)"},
     {{"r1", 0, 3, 0x123456 + 70000}, {"r2", 0, 3, 70000}, {"l", 27, 3, 0x123456}, {"l", 30, 3, 70000}}},
    // Statements beside the assignment, in a SUB and beside the shortest ON TIMER.
    {"StatementsInASub",
     {"16F877A", "18F452", "16F628A", "16F84A", "12F675"},
     {"DIM t(10) AS BYTE", "DIM wt(9) AS WORD", "DIM ticks AS WORD", "DIM k AS BYTE", "DIM r1 AS BYTE",
      "DIM r2 AS WORD", "ON TIMER 1 INC ticks", "TIMER ON", "CALL fill", "GOTO done", "fill:",
      "t('\t') = .250", "INC t(9)", "t(0xa) = .21", "DEC t(.10)", "wt('\t') = .255", "INC wt(.9)",
      "FOR k = .1 TO t(b'1010')", "r1 = r1 + .1", "NEXT k", "IF wt(9) > .255 THEN r2 = wt('\t')", "RETURN"},
     {{"t", 9, 1, 251}, {"t", 10, 1, 20}, {"wt", 18, 2, 256}, {"r1", 0, 1, 20}, {"r2", 0, 2, 256}}},
    // Arrays placed past the first banks.
    {"HighArrays",
     {"16F877A", "18F452"},
     {"DIM pad1(79) AS BYTE", "DIM pad2(79) AS BYTE", "DIM t(95) AS BYTE",
      "DIM wa(45) AS WORD", "DIM r1 AS BYTE", "DIM r2 AS WORD", "t('\\') = .5", "t(''') = t('\\') + .2",
      "wa(',') = .1000", "wa(' ') = wa(',') + .24", "r1 = t(.39)", "r2 = wa(32)", "pad2(.79) = .3",
      "IF t(0x5c) = .5 THEN INC wa(.44)"},
     {{"t", 92, 1, 5}, {"t", 39, 1, 7}, {"r1", 0, 1, 7}, {"r2", 0, 2, 1024}, {"wa", 88, 2, 1001},
      {"pad2", 79, 1, 3}}},
    // The 12-bit core's long comparisons jump further than nine lines.
    {"LongComparisons12Bit",
     {"16F54", "12F508", "16F877A"},
     {"DIM lv AS LONG", "DIM lw AS LONG", "DIM r AS BYTE", "lv = .100000", "lw = .70000",
      "IF lv > lw THEN r = r IOR .1", "IF lv < lw THEN r = r IOR .2", "IF lv >= .100000 THEN r = r IOR .4",
      "IF lw <= .69999 THEN r = r IOR .8", "IF lv <> lw THEN r = r IOR .16", "IF lv = .100000 THEN r = r IOR .32"},
     {{"r", 0, 1, 1 | 4 | 16 | 32}}},
};

// Builds `source` with a final "done:" loop and runs it there; false (with
// the failure added) when it does not build or does not get there.
bool RunToDone(Lines source, const std::string& device, const std::string& name, qorsim::BasicProgram& program) {
  source.insert(source.end(), {"done:", "GOTO done"});
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("index_forms_run") / device / name;
  std::filesystem::remove_all(folder);
  try {
    program = qorsim::BuildBasicProgram(source, device, folder);
    qorsim::LoadListingLineLabels(*program.sim, folder / "prog.LST");
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << e.what();
    return false;
  }
  qorsim::Simulator& sim = *program.sim;
  // The 12F675's calibration word is a retlw.
  if (sim.Registers().count("OSCCAL")) sim.LoadWords(sim.Device().programWords - 1, {0x3480});
  if (sim.RunUntilLabel("LABEL_done", 400000) != qorsim::StopReason::kReached) {
    ADD_FAILURE() << "does not reach done";
    return false;
  }
  return true;
}

void ExpectValues(const qorsim::BasicProgram& program, const std::vector<Expect>& results) {
  const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
  for (const Expect& e : results) {
    uint32_t value = 0;
    for (int k = 0; k < e.bytes; ++k)
      value |= static_cast<uint32_t>(program.sim->Read(at.at(e.name) + static_cast<uint32_t>(e.offset + k))) << (8 * k);
    EXPECT_EQ(value, e.value) << e.name << "+" << e.offset;
  }
}

class IndexFormsRun : public ::testing::TestWithParam<const char*> {};

TEST_P(IndexFormsRun, EveryFormReachesTheElementItsValueNames) {
  const std::string device = GetParam();
  for (const IndexProgram& p : kPrograms) {
    bool on = false;
    for (const char* d : p.devices) on = on || device == d;
    if (!on) continue;
    SCOPED_TRACE(p.name);
    qorsim::BasicProgram program;
    if (RunToDone(p.program, device, p.name, program)) ExpectValues(program, p.results);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, IndexFormsRun,
                         ::testing::Values("16F877A", "18F452", "16F628A", "16F84A", "12F675", "16F54", "12F508"));

// Conditions on elements indexed by character constants around bodies long
// enough that the program runs on into the next page (16F877A) or past the
// reach of a short branch (18F452): every condition's jumps keep their
// targets through the page selections put before skips.
TEST(IndexFormsPagedRun, ElementConditionsAroundLongBodies) {
  Lines source = {"DIM t(95) AS BYTE", "DIM lv AS LONG", "DIM hits AS WORD", "DIM r AS BYTE", "t('\\') = .5",
                  "lv = .100000"};
  for (int k = 0; k < 3; ++k) {
    source.push_back("IF t('\\') = .5 THEN");
    source.insert(source.end(), 300, "INC hits");
    source.insert(source.end(), {"END IF", "IF lv > .99999 THEN r = r + .1", "IF t(.92) <> .5 THEN r = r + .16"});
  }
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram program;
    if (RunToDone(source, device, "paged", program)) ExpectValues(program, {{"hits", 0, 2, 900}, {"r", 0, 1, 3}});
  }
}

}  // namespace
