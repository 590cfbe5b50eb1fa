// Arrays against the RAM of the chip: DIM refuses an array only where no
// bank has room for it, and every array it takes is placed, builds and keeps
// its first and last element on the simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbol_loader.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;
using veldrano::compiler::testing::RunProgramTo;
using Lines = std::vector<std::string>;

// The largest run of general purpose RAM in one bank, from the data sheets:
// banks 2 and 3 of the 16F877A (0x110-0x16F), banks 0 and 1 of the 16F628A
// (0x20-0x6F, 0xA0-0xEF; 0x70-0x7F is reached from every bank), banks 1 to 5
// of the 18F452.
struct Chip {
  const char* device;
  int largestBank;
};
constexpr Chip kChips[] = {{"16F877A", 96}, {"16F628A", 80}, {"18F452", 256}};

struct Type {
  const char* word;
  int elementsPerByte;  // BIT: eight to a byte
  int bytesPerElement;
};
constexpr Type kTypes[] = {{"BYTE", 1, 1}, {"WORD", 1, 2}, {"LONG", 1, 3}, {"BIT", 8, 1}};

// The largest bound whose elements fill at most `bytes`.
int LargestBound(const Type& t, int bytes) { return bytes / t.bytesPerElement * t.elementsPerByte - 1; }

std::string Dim(const std::string& name, int bound, const Type& t) {
  return "DIM " + name + "(" + std::to_string(bound) + ") AS " + t.word;
}

// The lines the compile of `source` posts with a line number.
Lines LineDiagnostics(const Lines& source, const std::string& device) {
  CompileFixture f(source, -1, device);
  EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  Lines lines;
  for (const std::string& d : f.diagnostics.lines)
    if (!d.empty() && d[0] >= '0' && d[0] <= '9') lines.push_back(d);
  return lines;
}

struct Array {
  std::string name;
  int bound;
  Type type;
  bool Bit() const { return std::string(type.word) == "BIT"; }
  std::string Last() const { return name + "(" + std::to_string(bound) + ")"; }
};

// The program: the arrays, then a BYTE for each array other than BIT that
// reads the low byte of its last element back; writes of element 0 and of the
// last element.
Lines ArrayProgram(const std::vector<Array>& arrays) {
  Lines lines;
  for (const Array& a : arrays) lines.push_back(Dim(a.name, a.bound, a.type));
  for (const Array& a : arrays)
    if (!a.Bit()) lines.push_back("DIM r_" + a.name + " AS BYTE");
  for (const Array& a : arrays) {
    if (a.Bit()) {
      lines.push_back("ON " + a.Last());
      lines.push_back("ON " + a.name + "(0)");
    } else {
      lines.push_back(a.Last() + " = .165");
      lines.push_back(a.name + "(0) = .90");
      lines.push_back("r_" + a.name + " = " + a.Last());
    }
  }
  lines.insert(lines.end(), {"done:", "GOTO done"});
  return lines;
}

// Each array holds what was written into its first and last element.
void ExpectArraysKept(const qorsim::BasicProgram& program, const std::vector<Array>& arrays) {
  const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
  for (const Array& a : arrays) {
    SCOPED_TRACE(a.Last());
    if (a.Bit()) {
      ASSERT_TRUE(at.contains(a.name + "_REG"));
      const uint32_t holder = at.at(a.name + "_REG");
      EXPECT_EQ(program.sim->Read(holder) & 1, 1);
      EXPECT_EQ((program.sim->Read(holder + static_cast<uint32_t>(a.bound / 8)) >> (a.bound % 8)) & 1, 1);
      continue;
    }
    ASSERT_TRUE(at.contains(a.name) && at.contains("r_" + a.name));
    EXPECT_EQ(program.sim->Read(at.at("r_" + a.name)), 165);
    EXPECT_EQ(program.sim->Read(at.at(a.name)), 90);
    EXPECT_EQ(program.sim->Read(at.at(a.name) + static_cast<uint32_t>(a.bound * a.type.bytesPerElement)), 165);
  }
}

// One array of the largest bound a bank holds builds and runs; one element
// more is refused with one error at its line.
TEST(DimRoom, AnArrayFillsTheLargestBankAndOneElementMoreIsRefused) {
  for (const Chip& chip : kChips) {
    for (const Type& t : kTypes) {
      SCOPED_TRACE(std::string(chip.device) + " " + t.word);
      const int bound = LargestBound(t, chip.largestBank);
      EXPECT_EQ(LineDiagnostics({Dim("big", bound + 1, t)}, chip.device),
                Lines{"0 - big(" + std::to_string(bound + 1) + ")" + LoadText(62)});
      const std::vector<Array> big = {{"big", bound, t}};
      const qorsim::BasicProgram program = RunProgramTo("dim_room_run", ArrayProgram(big), chip.device,
                                                        std::string("fill_") + t.word, "LABEL_done");
      if (program.sim) ExpectArraysKept(program, big);
    }
  }
}

constexpr Type kByte = kTypes[0];
constexpr Type kWord = kTypes[1];
constexpr Type kLong = kTypes[2];
constexpr Type kBit = kTypes[3];

// Arrays that take the banks one by one, the widest first: each builds and
// keeps its elements apart from the others'.
TEST(DimRoom, ArraysThatFillTheBanksBuildAndKeepTheirElements) {
  const struct {
    const char* device;
    std::vector<Array> arrays;
  } programs[] = {
      {"16F877A", {{"pad", 79, kByte}, {"ww", 46, kWord}, {"ll", 30, kLong}}},
      {"16F877A", {{"tab1", 95, kByte}, {"tab2", 95, kByte}, {"tab3", 79, kByte}, {"tab4", 79, kByte}}},
      // With LONG variables the compiler's own registers fill the shared RAM and
      // take a byte of bank 0.
      {"16F628A", {{"tab1", 47, kByte}, {"tab2", 39, kWord}, {"tab3", 24, kLong}}},
      {"18F452",
       {{"tab1", 255, kByte}, {"tab2", 127, kWord}, {"tab3", 84, kLong}, {"tab4", 2047, kBit}, {"tab5", 255, kByte}}},
  };
  int serial = 0;
  for (const auto& p : programs) {
    SCOPED_TRACE(p.device);
    const qorsim::BasicProgram program = RunProgramTo("dim_room_run", ArrayProgram(p.arrays), p.device,
                                                      "banks_" + std::to_string(++serial), "LABEL_done");
    if (program.sim) ExpectArraysKept(program, p.arrays);
  }
}

// Arrays of the upper banks reached through a variable index in a loop, and
// a bit array's elements past the tenth holder byte in each literal form:
// each element lands in its own place.
TEST(DimRoom, VariableIndexReachesEveryBankAndBitsPastEighty) {
  const struct {
    const char* device;
    int last;  // the last element of each byte array
  } chips[] = {{"16F877A", 79}, {"16F628A", 39}, {"18F452", 199}};
  for (const auto& chip : chips) {
    SCOPED_TRACE(chip.device);
    const std::string n = std::to_string(chip.last);
    const bool small = std::string(chip.device) == "16F628A";
    Lines source = {"DIM i AS BYTE", "DIM tab1(" + n + ") AS BYTE", "DIM tab2(" + n + ") AS BYTE",
                    "DIM fb(.120) AS BIT"};
    if (!small) source.push_back("DIM tab3(" + n + ") AS BYTE");
    source.insert(source.end(), {"\tFOR i = .0 TO ." + n + "\t' every element", "\t\ttab1(i) = i",
                                 "\t\ttab2(i) = i XOR 0xFF"});
    if (!small) source.push_back("\t\ttab3(i) = i + .3");
    source.insert(source.end(), {"\tNEXT", "\tON fb(.81)", "\tON fb(0x5A)", "\tON fb(b'1111000')\t' 120",
                                 "\tON fb(100)", "\tON fb(.85)", "\tOFF fb(.85)", "done:", "\tGOTO done"});
    const qorsim::BasicProgram program =
        RunProgramTo("dim_room_run", source, chip.device, "index", "LABEL_done", 200000);
    if (!program.sim) continue;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    for (int e = 0; e <= chip.last; ++e) {
      EXPECT_EQ(program.sim->Read(at.at("tab1") + e), e) << e;
      EXPECT_EQ(program.sim->Read(at.at("tab2") + e), e ^ 0xFF) << e;
      if (!small) {
        EXPECT_EQ(program.sim->Read(at.at("tab3") + e), (e + 3) & 0xFF) << e;
      }
    }
    const uint32_t holder = at.at("fb_REG");
    for (int e = 0; e <= 120; ++e) {
      const int set = e == 81 || e == 90 || e == 100 || e == 120 ? 1 : 0;
      EXPECT_EQ((program.sim->Read(holder + e / 8) >> (e % 8)) & 1, set) << "fb(" << e << ")";
    }
  }
}

}  // namespace
