// Arithmetic assignments compiled from BASIC for every width mix, assembled
// with Halvoren and run on the simulator for one pass of the main program.
#include <gtest/gtest.h>

#include "symbol_loader.h"
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "basic_program.h"
#include "sim_error.h"
#include "veldrano/base/runtime_text.h"

namespace {

// An operand kind: a variable of 1 to 3 bytes, or 0 for a literal.
struct Statement {
  std::string dest;
  int destBytes;
  uint32_t expected;
  std::string text;
};

uint32_t Mask(int bytes) { return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1u; }

// The result the statement defines, before the destination keeps its low bytes.
uint32_t Expected(const std::string& op, uint32_t a, uint32_t b, int programBytes) {
  const uint64_t A = a, B = b;
  if (op == "+") return static_cast<uint32_t>(A + B);
  if (op == "-") return static_cast<uint32_t>(A - B);
  if (op == "AND") return a & b;
  if (op == "IOR") return a | b;
  if (op == "XOR") return a ^ b;
  if (op == "/") return b == 0 ? (programBytes == 3 ? 0xFFFFFFu : 0u) : a / b;
  if (op == "*") return static_cast<uint32_t>(A * B) & Mask(programBytes);
  return static_cast<uint32_t>((A * B) >> 8) & 0xFFu;  // "**"
}

const char* TypeName(int bytes) { return bytes == 3 ? "LONG" : bytes == 2 ? "WORD" : "BYTE"; }

std::string HexLiteral(uint32_t v) {
  std::ostringstream s;
  s << "0x" << std::uppercase << std::hex << v;
  return s.str();
}

// Operand pairs: the boundaries and random values of a fixed seed.
std::vector<std::pair<uint32_t, uint32_t>> OperandPairs() {
  std::vector<std::pair<uint32_t, uint32_t>> pairs = {
      {0, 1},          {1, 0},        {0xFF, 0xFF},         {0x100, 1},        {0xFFFF, 0x100},
      {0xFFFFFF, 0xFF}, {0xFF, 0x100}, {0x100, 0xFFFF},      {0xFFFFFF, 0xFFFFFF}, {1, 0xFFFFFF},
      {0xFFFFFF, 0},   {0x123456, 0x89}};
  std::mt19937 random(29);
  for (int i = 0; i < 4; ++i) pairs.emplace_back(random() & 0xFFFFFF, random() & (i < 2 ? 0xFFu : 0xFFFFFFu));
  return pairs;
}

// device, widest variable of the program in bytes, operator.
using Case = std::tuple<const char*, int, const char*>;
class ArithmeticRun : public ::testing::TestWithParam<Case> {};

TEST_P(ArithmeticRun, EveryWidthMixGivesTheDefinedLowBits) {
  const auto [device, programBytes, opText] = GetParam();
  const std::string op = opText;
  const bool logic = op == "AND" || op == "IOR" || op == "XOR";
  const auto pairs = OperandPairs();
  // RAM decides how many operand pairs fit in one program.
  const std::size_t perProgram = programBytes == 3 ? (std::string(device).rfind("18", 0) == 0 ? 6 : 2) : 8;
  for (std::size_t first = 0; first < pairs.size(); first += perProgram) {
    std::vector<std::string> source;
    std::vector<Statement> statements;
    for (std::size_t p = first; p < pairs.size() && p < first + perProgram; ++p) {
      const auto [a, b] = pairs[p];
      const std::string tag = std::to_string(p);
      for (int w = 1; w <= programBytes; ++w) {
        source.push_back("DIM a" + tag + "w" + std::to_string(w) + " AS " + TypeName(w));
        source.push_back("DIM b" + tag + "w" + std::to_string(w) + " AS " + TypeName(w));
      }
      // Operand kinds 0 (literal) to programBytes (a variable of that width).
      for (int ka = 0; ka <= programBytes; ++ka)
        for (int kb = 0; kb <= programBytes; ++kb) {
          if (logic && ka == 0 && kb == 0) continue;
          // A constant dividend wider than the widest variable is refused.
          if (op == "/" && ka == 0 && a > Mask(programBytes)) continue;
          for (int wx = 1; wx <= programBytes; ++wx) {
            const uint32_t va = a & Mask(ka == 0 ? programBytes : ka);
            const uint32_t vb = b & Mask(kb == 0 ? programBytes : kb);
            const std::string ta = ka == 0 ? HexLiteral(a) : "a" + tag + "w" + std::to_string(ka);
            const std::string tb = kb == 0 ? HexLiteral(b) : "b" + tag + "w" + std::to_string(kb);
            Statement s;
            s.dest = "r" + tag + "_" + std::to_string(ka) + std::to_string(kb) + std::to_string(wx);
            s.destBytes = wx;
            // A constant divisor wider than the program's widest variable
            // is above every dividend the program holds: the quotient is 0.
            const bool wideDivisor = op == "/" && kb == 0 && b > Mask(programBytes);
            s.expected = wideDivisor ? 0 : Expected(op, va, vb, programBytes) & Mask(wx);
            s.text = s.dest + " = " + ta + " " + op + " " + tb;
            source.push_back("DIM " + s.dest + " AS " + TypeName(wx));
            statements.push_back(s);
          }
        }
    }
    for (std::size_t p = first; p < pairs.size() && p < first + perProgram; ++p)
      for (int w = 1; w <= programBytes; ++w) {
        const std::string tag = std::to_string(p) + "w" + std::to_string(w);
        source.push_back("a" + tag + " = " + HexLiteral(pairs[p].first & Mask(w)));
        source.push_back("b" + tag + " = " + HexLiteral(pairs[p].second & Mask(w)));
      }
    for (const Statement& s : statements) source.push_back(s.text);

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("va" + std::to_string(::getpid()) + "_" + device);
    std::filesystem::remove_all(folder);
    qorsim::BasicProgram prog;
    try {
      prog = qorsim::BuildBasicProgram(source, device, folder);
      qorsim::LoadListingLineLabels(*prog.sim, folder / "prog.LST");
      std::filesystem::remove_all(folder);
    } catch (const qorsim::SimError& e) {
      FAIL() << e.what();
    }
    qorsim::Simulator& sim = *prog.sim;
    const auto at = qorsim::CblockAddresses(prog.asmLines);
    ASSERT_EQ(sim.RunUntilLabel("LABELmain", 200000), qorsim::StopReason::kReached);
    sim.Step();
    ASSERT_EQ(sim.RunUntilLabel("LABELmain", 400000000), qorsim::StopReason::kReached);
    for (const Statement& s : statements) {
      const auto it = at.find(vb::UCase(s.dest));
      ASSERT_NE(it, at.end()) << s.dest;
      uint32_t value = 0;
      for (int k = s.destBytes - 1; k >= 0; --k) value = value << 8 | sim.Read(it->second + static_cast<uint32_t>(k));
      EXPECT_EQ(value, s.expected) << s.text << " (" << TypeName(s.destBytes) << ")";
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  static const std::map<std::string, std::string> kNames = {{"+", "Add"}, {"-", "Sub"}, {"AND", "And"},
                                                            {"IOR", "Ior"}, {"XOR", "Xor"}, {"/", "Div"},
                                                            {"*", "Mul"}, {"**", "MulHigh"}};
  return std::string("D") + std::get<0>(info.param) + "_" + TypeName(std::get<1>(info.param)) + "_" +
         kNames.at(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Qor14, ArithmeticRun,
                         ::testing::Combine(::testing::Values("16F877A"), ::testing::Values(1, 2, 3),
                                            ::testing::Values("+", "-", "AND", "IOR", "XOR", "/", "*")),
                         CaseName);
// On the 18-series the lower-case rlf and rrf lines of the word multiplication
// and the long division need the assembler to find the RLF and RRF macros
// case-blind; the other routines run there.
INSTANTIATE_TEST_SUITE_P(Qor18, ArithmeticRun,
                         ::testing::Combine(::testing::Values("18F452"), ::testing::Values(1, 2, 3),
                                            ::testing::Values("+", "-", "AND", "IOR", "XOR")),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Qor18Routines, ArithmeticRun,
                         ::testing::Values(Case{"18F452", 1, "/"}, Case{"18F452", 1, "*"}, Case{"18F452", 2, "/"},
                                           Case{"18F452", 3, "*"}),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(HighByte, ArithmeticRun,
                         ::testing::Combine(::testing::Values("16F877A", "18F452"), ::testing::Values(1),
                                            ::testing::Values("**")),
                         CaseName);

}  // namespace
