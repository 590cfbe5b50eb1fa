// Conditions whose false jump leaves the program page they stand on: IF,
// LOOP and SELECT CASE around a body long enough to cross into the next
// page, compiled from BASIC and run on the simulator. The values send the
// test through the jumps inside each condition's code, which reach the far
// jump by a path of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "basic_program.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"

namespace {

using Lines = std::vector<std::string>;

struct Form {
  const char* name;
  Lines open;    // before the long body
  Lines close;   // after it
  int passes;    // how often the body runs
  int extra;     // what the lines after the body add to hits
};

// wv = 5, ww = 1000, bv = 5, lv = 5, fa = 1, fb = 0 before each form.
const Form kForms[] = {
    {"WordAboveLiteral", {"IF wv > .1000 THEN"}, {"END IF"}, 0, 0},
    {"WordBelowWord", {"IF ww < wv THEN"}, {"END IF"}, 0, 0},
    {"WordAtLeastWord", {"IF wv >= ww THEN"}, {"END IF"}, 0, 0},
    {"WordAtMostWord", {"IF ww <= wv THEN"}, {"END IF"}, 0, 0},
    {"ByteAboveLiteral", {"IF bv > .300 THEN"}, {"END IF"}, 0, 0},
    {"ByteAtLeastLiteral", {"IF bv >= .300 THEN"}, {"END IF"}, 0, 0},
    {"ByteAboveWord", {"IF bv > ww THEN"}, {"END IF"}, 0, 0},
    {"LongAboveLiteral", {"IF lv > .100000 THEN"}, {"END IF"}, 0, 0},
    {"LongAtMostLiteral", {"IF .100000 <= lv THEN"}, {"END IF"}, 0, 0},
    {"BitEqualsBit", {"IF fa = fb THEN"}, {"END IF"}, 0, 0},
    {"BitDiffersFromBit", {"IF fa <> fb THEN"}, {"END IF"}, 1, 0},
    {"LoopWhile", {"wv = .0", "DO", "wv = wv + .200"}, {"LOOP WHILE wv < .300"}, 2, 0},
    {"LoopUntil", {"wv = .0", "DO", "wv = wv + .500"}, {"LOOP UNTIL wv > .1000"}, 3, 0},
    {"SelectCase", {"SELECT CASE wv", "CASE IS > .1000"}, {"CASE ELSE", "hits = hits + .7", "END SELECT"}, 0, 7},
    {"SelectCaseBelow", {"SELECT CASE ww", "CASE IS < wv"}, {"CASE ELSE", "hits = hits + .7", "END SELECT"}, 0, 7},
};

// device, body length: the body of INC on a WORD ends on the next program
// page of 16F877A; 16F84A has one page of 1K words.
struct Device {
  const char* name;
  int bodyLines;
};
const Device kDevices[] = {{"16F877A", 700}, {"16F84A", 250}, {"18F452", 700}};

class PageCrossingRun : public ::testing::TestWithParam<Device> {};

TEST_P(PageCrossingRun, FalseJumpsReachTheirTargetOnEveryPath) {
  const Device device = GetParam();
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    Lines source = {"DIM wv AS WORD", "DIM ww AS WORD", "DIM hits AS WORD",   "DIM bv AS BYTE", "DIM lv AS LONG",
                    "DIM fa AS BIT",  "DIM fb AS BIT",  "wv = .5",         "ww = .1000",     "bv = .5",
                    "lv = .5",        "fa = .1",        "fb = .0",         "hits = .0"};
    source.insert(source.end(), form.open.begin(), form.open.end());
    source.insert(source.end(), static_cast<std::size_t>(device.bodyLines), "INC hits");
    source.insert(source.end(), form.close.begin(), form.close.end());
    source.insert(source.end(), {"done:", "GOTO done"});

    const std::filesystem::path folder =
        veldrano::compiler::testing::TestFolder("page_crossing_run") / device.name / form.name;
    std::filesystem::remove_all(folder);
    qorsim::BasicProgram program;
    try {
      program = qorsim::BuildBasicProgram(source, device.name, folder);
      qorsim::LoadListingLineLabels(*program.sim, folder / "prog.LST");
    } catch (const qorsim::SimError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    qorsim::Simulator& sim = *program.sim;
    if (sim.RunUntilLabel("LABEL_done", 200000) != qorsim::StopReason::kReached) {
      ADD_FAILURE() << "does not reach done";
      continue;
    }
    const uint32_t hits = qorsim::CblockAddresses(program.asmLines).at("hits");
    const int count = sim.Read(hits) | sim.Read(hits + 1) << 8;
    EXPECT_EQ(count, form.passes * device.bodyLines + form.extra);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, PageCrossingRun, ::testing::ValuesIn(kDevices),
                         [](const ::testing::TestParamInfo<Device>& info) {
                           return std::string("Qor") + info.param.name;
                         });

}  // namespace
