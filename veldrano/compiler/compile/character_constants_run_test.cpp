// Character constants in every place a value goes: an element's index as
// target and as source, a DIM bound, an operand, after an operator. Each
// gives its one value on the simulator, or one error at its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/run_matrix_test_support.h"

namespace {

using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using Lines = std::vector<std::string>;

std::filesystem::path Folder(const std::string& name) { return veldrano::compiler::testing::CellFolder("character_constants", name); }

std::string Replaced(std::string line, const std::string& constant) {
  for (std::size_t at = line.find('C'); at != std::string::npos; at = line.find('C', at + constant.size()))
    line.replace(at, 1, constant);
  return line;
}

// The lines with "C" standing for the constant and "V" for its value.
Lines Program(const Lines& lines, const std::string& constant, long value) {
  Lines out;
  for (const std::string& line : lines) {
    std::string l = Replaced(line, constant);
    if (const std::size_t v = l.find('V'); v != std::string::npos) l.replace(v, 1, "." + std::to_string(value));
    out.push_back(l);
  }
  return out;
}

struct Constant {
  const char* shown;
  std::string text;
  long value;
};

const Constant kByteConstants[] = {
    {"backslash", "'\\'", 92}, {"quote", "'''", 39}, {"comma", "','", 44},
    {"blank", "' '", 32},      {"ampersand", "'&'", 38}, {"tab", "'\t'", 9},
};

// The array is declared with the constant as its bound, so an index read
// larger is refused and one read smaller reads another element.
const Lines kIndexProgram = {
    "DIM t(C) AS BYTE", "DIM got AS BYTE", "DIM back AS BYTE", "DIM lv AS LONG", "DIM lz AS LONG", "DIM a AS LONG",
    "t(C) = .5",        "got = t(V)",    "t(V) = .7",     "back = t(C)",       "lv = C",         "a = lz + C",
    "done:",            "GOTO done",
};

}  // namespace

TEST(CharacterConstants, IndexBoundAndOperandOnBothCores) {
  for (const char* chip : {"16F877A", "18F452"}) {
    for (const Constant& k : kByteConstants) {
      // The 16F877A's banks hold no array of 93 bytes.
      if (std::string(chip) == "16F877A" && k.value > 80) continue;
      SCOPED_TRACE(std::string(chip) + " " + k.shown);
      const CellBuild b = BuildCell(Program(kIndexProgram, k.text, k.value), chip,
                                    Folder(std::string(chip) + k.shown), nullptr);
      ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
      ASSERT_EQ(b.assemblerErrors, "");
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
      EXPECT_EQ(b.Value("got"), 5u);
      EXPECT_EQ(b.Value("back"), 7u);
      EXPECT_EQ(b.Value("lv", 3), static_cast<uint32_t>(k.value));
      EXPECT_EQ(b.Value("a", 3), static_cast<uint32_t>(k.value));
    }
  }
}

// Three characters are a value of three bytes; four are no constant.
TEST(CharacterConstants, SeveralCharactersAreOneValueOrOneErrorAtTheLine) {
  const CellBuild three = BuildCell({"DIM lv AS LONG", "DIM lz AS LONG", "DIM a AS LONG", "lv = 'ABC'",
                                     "a = lz + 'ABC'", "done:", "GOTO done"},
                                    "18F452", Folder("three"), nullptr);
  ASSERT_FALSE(three.Refused()) << ::testing::PrintToString(three.diagnostics);
  ASSERT_EQ(three.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
  EXPECT_EQ(three.Value("lv", 3), 0x414243u);
  EXPECT_EQ(three.Value("a", 3), 0x414243u);

  const Lines declared = {"DIM t(.9) AS BYTE", "DIM lv AS LONG", "DIM lz AS LONG"};
  for (const char* constant : {"'ABC'", "'ABCD'"}) {
    for (const char* place : {"DIM d(C) AS BYTE", "t(C) = .5", "lv = t(C)", "lv = C", "lv = lz + C"}) {
      if (std::string(constant) == "'ABC'" && std::string(place).find("t(") == std::string::npos &&
          std::string(place).find("d(") == std::string::npos)
        continue;  // a value of three bytes, run above
      Lines program = declared;
      program.push_back(Replaced(place, constant));
      SCOPED_TRACE(program.back());
      const CellBuild b = BuildCell(program, "18F452", Folder("refused"), nullptr);
      EXPECT_EQ(b.errors, 1) << ::testing::PrintToString(b.diagnostics);
      EXPECT_EQ(b.linesWithDiagnostics, std::set<long>{static_cast<long>(declared.size())})
          << ::testing::PrintToString(b.diagnostics);
    }
  }
}

namespace {

// Two and three characters holding a blank, a comma or a double quote, with
// their values: the first character is the highest byte.
const Constant kHeldConstants[] = {
    {"letter comma", "'A,'", 0x412C},   {"quote letter", "'\"q'", 0x2271}, {"letter blank", "'A '", 0x4120},
    {"blank letter", "' A'", 0x2041},   {"comma comma", "',,'", 0x2C2C},  {"plain", "'AB'", 0x4142},
    {"blank blank", "'  '", 0x2020},
};

// The lines with "@C" standing for the constant and "@V" for a value.
Lines Placed(const Lines& lines, const std::string& constant, long value) {
  Lines out;
  for (std::string line : lines) {
    for (std::size_t at = line.find("@C"); at != std::string::npos; at = line.find("@C", at + constant.size()))
      line.replace(at, 2, constant);
    if (const std::size_t at = line.find("@V"); at != std::string::npos) line.replace(at, 2, "." + std::to_string(value));
    out.push_back(line);
  }
  return out;
}

// Every place a constant goes, "@C" the constant and "@V" its value less 2:
// each IF and CASE that holds adds 1 to hits; the FOR counts three rounds.
const Lines kPlacesProgram = {
    "DIM wv AS WORD",
    "DIM hits AS BYTE",
    "DIM rounds AS BYTE",
    "DIM sv AS WORD",
    "SUB T0IF",
    "sv = @C",
    "IF sv = @C THEN sv = @C",
    "END SUB",
    "wv = @C",
    "IF wv = @C THEN hits = hits + .1",
    "\tIF wv = @C THEN hits = hits + .1",
    "IF wv = @C THEN hits = hits + .1 ' a note",
    "IF wv < @C THEN hits = .0",
    "IF wv = .0 THEN wv = @C",
    "IF hits = .3 THEN wv = @C",
    "SELECT CASE wv",
    "CASE IS = @C",
    "hits = hits + .1",
    "CASE ELSE",
    "hits = .0",
    "END SELECT",
    "FOR wv = @V TO @C",
    "rounds = rounds + .1",
    "NEXT",
    "wv = @C\t' tab, then a comment",
    "done:",
    "GOTO done",
};

}  // namespace

// The constant reads as its value in every place, on each class of core.
TEST(CharacterConstants, BlankCommaAndQuoteHeldInEveryPlaceRunAsTheirValue) {
  for (const char* chip : {"16F877A", "18F452", "16F628A", "12F675"}) {
    for (const Constant& k : kHeldConstants) {
      SCOPED_TRACE(std::string(chip) + " " + k.shown);
      const CellBuild b = BuildCell(Placed(kPlacesProgram, k.text, k.value - 2), chip,
                                    Folder(std::string(chip) + "held" + k.shown), nullptr);
      ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
      ASSERT_EQ(b.assemblerErrors, "");
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
      EXPECT_EQ(b.Value("hits"), 4u);
      EXPECT_EQ(b.Value("rounds"), 3u);
      EXPECT_EQ(b.Value("wv", 2), static_cast<uint32_t>(k.value));
    }
  }
}

// Three characters holding them make a value of three bytes; after a value
// the same quotes begin a comment.
TEST(CharacterConstants, ThreeCharactersHoldingThemAndTheCommentAfterAValue) {
  const CellBuild b = BuildCell({"DIM lv AS LONG", "DIM bv AS BYTE", "lv = 'A,\"'", "IF lv = 'A,\"' THEN bv = .1",
                                 "bv = bv + .1 'a, b'", "done:", "GOTO done"},
                                "18F452", Folder("held three"), nullptr);
  ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
  ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
  EXPECT_EQ(b.Value("lv", 3), 0x412C22u);
  EXPECT_EQ(b.Value("bv"), 2u);
}

// A character constant reaches the program as its number, not its spelling.
TEST(CharacterConstants, WrittenAsTheirNumbers) {
  const CellBuild b = BuildCell({"DIM wv AS WORD", "DIM bv AS BYTE", "wv = 'AB'", "bv = ','"}, "18F452",
                                Folder("numbers"), nullptr);
  ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
  int numbers = 0;
  for (const std::string& line : b.asmLines) {
    if (line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] == ';') continue;
    EXPECT_EQ(line.find("'A'"), std::string::npos) << line;
    EXPECT_EQ(line.find("','"), std::string::npos) << line;
    if (line.find("movlw") != std::string::npos && (line.find(".65") != std::string::npos ||
                                                     line.find(".66") != std::string::npos ||
                                                     line.find(".44") != std::string::npos))
      ++numbers;
  }
  EXPECT_EQ(numbers, 3);
}
