// Random block nests, each with one fault planted: a closing line left out,
// one too many, two swapped, a SELECT CASE line left out, a closing line
// after THEN. Whatever the nest, in the main program or in a SUB, the fault
// is one error.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_errors_test_support.h"

namespace {

using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using veldrano::compiler::testing::CompileErrors;
using veldrano::compiler::testing::Errors;

const auto Listed = veldrano::compiler::testing::ListedErrors;

enum class Kind { If, For, Do, Select };

// A line of a nest, and what it is to its block.
enum class Role { Plain, Opens, Case, CaseElse, Closes };
struct NestLine {
  std::string text;
  Role role = Role::Plain;
  Kind kind = Kind::If;
  int depth = 0;   // of its block, 0 the outermost
  int block = -1;  // the block it opens, goes on in or closes
};

class NestWriter {
 public:
  explicit NestWriter(std::mt19937& random) : random_(random) {}

  // Blocks inside one another up to `depth` deep, some beside each other.
  std::vector<NestLine> Write(int depth) {
    lines_.clear();
    blocks_ = 0;
    Block(0, depth);
    return lines_;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  void Plain(int depth) { lines_.push_back({Pick(2) ? "INC x" : "y = .2", Role::Plain, Kind::If, depth}); }

  // The body of a block at `depth`: a line, the next block, perhaps another line.
  void Body(int depth, int left) {
    Plain(depth);
    if (left > 0) Block(depth, left);
    if (Pick(3) == 0) Plain(depth);
  }

  void Block(int depth, int left) {
    const Kind kind = static_cast<Kind>(Pick(4));
    const int n = blocks_++;
    const auto line = [&](const std::string& text, Role role) { lines_.push_back({text, role, kind, depth, n}); };
    switch (kind) {
      case Kind::If:
        line("IF x = .1 THEN", Role::Opens);
        Body(depth + 1, left - 1);
        line("END IF", Role::Closes);
        break;
      case Kind::For:
        line("FOR i" + std::to_string(depth) + " = .1 TO .2", Role::Opens);
        Body(depth + 1, left - 1);
        line(Pick(2) ? "NEXT" : "NEXT i" + std::to_string(depth), Role::Closes);
        break;
      case Kind::Do:
        line("DO", Role::Opens);
        Body(depth + 1, left - 1);
        line(Pick(2) ? "LOOP" : "LOOP UNTIL x = .3", Role::Closes);
        break;
      case Kind::Select: {
        line("SELECT CASE x", Role::Opens);
        // The nest goes on in one of the cases.
        const int inner = Pick(2);
        line("CASE IS = .1", Role::Case);
        if (inner == 0) Body(depth + 1, left - 1);
        else Plain(depth + 1);
        line("CASE ELSE", Role::CaseElse);
        if (inner == 1) Body(depth + 1, left - 1);
        else Plain(depth + 1);
        line("END SELECT", Role::Closes);
        break;
      }
    }
  }

  std::mt19937& random_;
  std::vector<NestLine> lines_;
  int blocks_ = 0;
};

std::vector<std::size_t> Where(const std::vector<NestLine>& lines, Role role) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].role == role) at.push_back(i);
  return at;
}

const char* kFaults[] = {"a closing line left out",     "a closing line too many",   "a closing line swapped with its parent's",
                         "a SELECT CASE line left out", "a closing line after THEN", "a closing line swapped with one further out",
                         "a closing line as another dialect writes it", "an opening line after THEN",
                         "an IF without THEN",          "a word right after SELECT CASE that is no CASE",
                         "the nest's variable named like a statement"};

// The closing words of each kind as other dialects write them.
const std::vector<std::string>& ForeignClosers(Kind kind) {
  static const std::vector<std::string> closers[] = {
      {"END END IF", "ENDD IF"},
      {"ENDD NEXT", "ENDFOR"},
      {"ENDD LOOP", "END LOOP", "ENDLOOP", "END DO", "WEND"},
      {"END END SELECT", "ENDD SELECT"},
  };
  return closers[static_cast<int>(kind)];
}

const std::vector<std::string> kNotCases = {"WEND", "foo", "ENDD IF"};
const std::vector<std::string> kKeywordNames = {"count", "sound", "pause", "print", "read", "timer", "cls", "reset", "input"};

// Where the nest stands: the main program, a SUB whose interrupt is not
// ticked, a ticked one.
enum class Place { Main, Sub, TickedSub };

// The nest with one fault planted, or nothing when the nest has no place for it.
std::optional<Lines> Planted(std::vector<NestLine> nest, int fault, bool inSub, std::mt19937& random) {
  const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  std::vector<std::size_t> closing = Where(nest, Role::Closes);
  const std::vector<std::size_t> opening = Where(nest, Role::Opens);
  const auto ofKind = [&nest](std::vector<std::size_t> at, Kind kind) {
    std::erase_if(at, [&](std::size_t i) { return nest[i].kind != kind; });
    return at;
  };
  std::string variable = "x";
  switch (fault) {
    case 0: {
      // A SELECT left open in the main program passes the compiler; a SELECT
      // at the outside of a SUB meets END SUB.
      std::erase_if(closing, [&](std::size_t i) { return nest[i].kind == Kind::Select && nest[i].depth == 0 && !inSub; });
      if (closing.empty()) return std::nullopt;
      nest.erase(nest.begin() + static_cast<std::ptrdiff_t>(closing[pick(closing.size())]));
      break;
    }
    case 1: {
      const std::size_t from = closing[pick(closing.size())];
      const std::size_t at = 1 + pick(nest.size());
      nest.insert(nest.begin() + static_cast<std::ptrdiff_t>(at), NestLine{nest[from].text, Role::Plain});
      break;
    }
    case 2:
    case 5: {
      // The closing lines of a block and of one inside it, of another kind:
      // its parent's (2), or one further out (5).
      std::vector<std::pair<std::size_t, std::size_t>> pairs;
      for (std::size_t a = 0; a < closing.size(); ++a) {
        const NestLine& inner = nest[closing[a]];
        bool parent = true;
        for (std::size_t b = a + 1; b < closing.size(); ++b) {
          const NestLine& outer = nest[closing[b]];
          if (outer.depth >= inner.depth) continue;
          if (outer.kind != inner.kind && parent == (fault == 2)) pairs.emplace_back(closing[a], closing[b]);
          parent = false;
        }
      }
      if (pairs.empty()) return std::nullopt;
      const auto [a, b] = pairs[pick(pairs.size())];
      std::swap(nest[a].text, nest[b].text);
      break;
    }
    case 3: {
      std::vector<std::size_t> selects;
      for (std::size_t i : Where(nest, Role::Opens))
        if (nest[i].kind == Kind::Select) selects.push_back(i);
      if (selects.empty()) return std::nullopt;
      nest.erase(nest.begin() + static_cast<std::ptrdiff_t>(selects[pick(selects.size())]));
      break;
    }
    case 4: {
      const std::size_t at = closing[pick(closing.size())];
      nest[at].text = "IF y = .1 THEN " + nest[at].text;
      break;
    }
    case 6: {
      const std::size_t at = closing[pick(closing.size())];
      const std::vector<std::string>& closers = ForeignClosers(nest[at].kind);
      nest[at].text = closers[pick(closers.size())];
      break;
    }
    case 7: {
      const std::size_t at = opening[pick(opening.size())];
      nest[at].text = "IF y = .1 THEN " + nest[at].text;
      break;
    }
    case 8: {
      const std::vector<std::size_t> ifs = ofKind(opening, Kind::If);
      if (ifs.empty()) return std::nullopt;
      nest[ifs[pick(ifs.size())]].text = "IF x = .1";
      break;
    }
    case 9: {
      const std::vector<std::size_t> selects = ofKind(opening, Kind::Select);
      if (selects.empty()) return std::nullopt;
      const std::size_t at = selects[pick(selects.size())] + 1;
      nest.insert(nest.begin() + static_cast<std::ptrdiff_t>(at), NestLine{kNotCases[pick(kNotCases.size())], Role::Plain});
      break;
    }
    case 10:
      variable = kKeywordNames[pick(kKeywordNames.size())];
      break;
  }
  // The variable's name, as a word of its own.
  const std::regex x(R"(\bx\b)");
  for (NestLine& line : nest) line.text = std::regex_replace(line.text, x, variable);
  Lines program = {"DIM " + variable + " AS BYTE", "DIM y AS BYTE"};
  for (int d = 0; d < 7; ++d) program.push_back("DIM i" + std::to_string(d) + " AS BYTE");
  if (inSub) program.push_back("SUB T0IF");
  for (const NestLine& line : nest) program.push_back(line.text);
  if (inSub) program.push_back("END SUB");
  program.push_back("INC y");
  return program;
}

std::string Shown(const Lines& program) {
  std::string out;
  for (const std::string& line : program) out += "\n    | " + line;
  return out;
}

const char* kChips[] = {"16F877A", "18F452", "16F628A", "18F4550"};

// Nests of a fixed seed, 1 to 6 deep, in each of `places`, each with each of
// `faults` planted: one error each. `chips`: all four in turn, one nest on
// each, else the 16F877A alone. Returns how many were compiled.
int ExpectOneErrorEach(const std::vector<int>& faults, int nests, bool checkRight,
                       const std::vector<Place>& places = {Place::Main, Place::Sub}, bool chips = false) {
  std::mt19937 random(166);
  NestWriter writer(random);
  int compiled = 0;
  for (int n = 0; n < nests; ++n) {
    const std::vector<NestLine> nest = writer.Write(1 + n % 6);
    const std::string chip = chips ? kChips[n % 4] : "16F877A";
    for (const Place place : places) {
      const bool inSub = place != Place::Main;
      // A ticked SUB is RBIF's: the nest's SUB is timer 0's, unticked.
      const auto configure = [place](veldrano::ProjectModel& m) {
        if (place != Place::TickedSub) return;
        m.InterruptFlagBits[0] = "T0IF";
        m.InterruptEnabled[0] = 1;
      };
      if (checkRight && n % 10 == 0) {
        // The nest as written builds.
        Lines program = {"DIM x AS BYTE", "DIM y AS BYTE"};
        for (int d = 0; d < 7; ++d) program.push_back("DIM i" + std::to_string(d) + " AS BYTE");
        if (inSub) program.push_back("SUB T0IF");
        for (const NestLine& line : nest) program.push_back(line.text);
        if (inSub) program.push_back("END SUB");
        const Errors c = CompileErrors(program, chip, configure);
        EXPECT_EQ(c.count, 0) << Shown(program) << Listed(c);
      }
      for (const int fault : faults) {
        const std::optional<Lines> program = Planted(nest, fault, inSub, random);
        if (!program) continue;
        ++compiled;
        SCOPED_TRACE(std::string(kFaults[fault]) + (inSub ? ", in a SUB" : ", in the main program") +
                     (place == Place::TickedSub ? ", ticked" : "") + ", " + chip);
        const Errors c = CompileErrors(*program, chip, configure);
        EXPECT_EQ(c.count, 1) << Shown(*program) << Listed(c);
      }
    }
  }
  return compiled;
}

TEST(RandomNests, EachPlantedFaultIsOneError) { EXPECT_GT(ExpectOneErrorEach({0, 1, 2, 3, 4}, 100, true), 700); }

// Two closing lines swapped across more than one level: a NEXT put where an
// inner block's closing line stood crosses that block and closes the
// innermost FOR early; the NEXT naming that FOR's counter below stands for
// it, and the FOR further out whose NEXT it was adds nothing, left open:
// FOR i0, FOR i1, DO, IF, END IF, NEXT, INC x, NEXT i1, LOOP.
TEST(RandomNests, AClosingLineSwappedAcrossLevelsIsOneError) {
  EXPECT_GT(ExpectOneErrorEach({5}, 100, false), 100);
}

// Closing words of other dialects, opening words after THEN, an IF without
// THEN, a word after SELECT CASE that is no CASE, and a keyword declared as
// the nest's variable: in the main program, an unticked and a ticked SUB, on
// four chips.
TEST(RandomNests, TheFaultsOfOtherHabitsAreOneErrorEach) {
  EXPECT_GT(ExpectOneErrorEach({6, 7, 8, 9, 10}, 100, true, {Place::Main, Place::Sub, Place::TickedSub}, true), 1000);
}

}  // namespace
