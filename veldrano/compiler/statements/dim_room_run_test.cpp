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

// Writes element 0 and the last element of each array, then reads the last back.
Lines WritesAndReads(const std::vector<std::pair<std::string, int>>& arrays, const Type& t) {
  Lines lines;
  for (const auto& [name, bound] : arrays) {
    const std::string last = name + "(" + std::to_string(bound) + ")";
    if (std::string(t.word) == "BIT") {
      lines.push_back("ON " + last);
      lines.push_back("ON " + name + "(0)");
    } else {
      lines.push_back(last + " = .165");
      lines.push_back(name + "(0) = .90");
      lines.push_back("r_" + name + " = " + last);
    }
  }
  return lines;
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
      const bool bit = std::string(t.word) == "BIT";
      Lines source = {Dim("big", bound, t)};
      if (!bit) source.push_back(std::string("DIM r_big AS ") + t.word);
      for (const std::string& line : WritesAndReads({{"big", bound}}, t)) source.push_back(line);
      source.insert(source.end(), {"done:", "GOTO done"});
      const qorsim::BasicProgram program =
          RunProgramTo("dim_room_run", source, chip.device, std::string("fill_") + t.word, "LABEL_done");
      if (!program.sim) continue;
      const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
      if (bit) {
        ASSERT_TRUE(at.contains("big_REG"));
        const uint32_t holder = at.at("big_REG");
        EXPECT_EQ(program.sim->Read(holder) & 1, 1);
        EXPECT_EQ((program.sim->Read(holder + static_cast<uint32_t>(bound / 8)) >> (bound % 8)) & 1, 1);
        continue;
      }
      ASSERT_TRUE(at.contains("big") && at.contains("r_big"));
      EXPECT_EQ(program.sim->Read(at.at("r_big")), 165);
      EXPECT_EQ(program.sim->Read(at.at("big")), 90);
      EXPECT_EQ(program.sim->Read(at.at("big") + static_cast<uint32_t>(bound * t.bytesPerElement)), 165);
    }
  }
}

}  // namespace
