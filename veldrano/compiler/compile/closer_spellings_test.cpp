// Crossing pairs, closing words as other dialects write them, names refused
// at their DIM, block words after THEN and lines where a SELECT's first CASE
// should stand: each cause one error at its line, in the main program, in a
// SUB whose interrupt is not ticked and in a ticked handler, on four chips.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_errors_test_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using veldrano::compiler::testing::CompileErrors;
using veldrano::compiler::testing::Errors;

const auto Listed = veldrano::compiler::testing::ListedErrors;

const Lines kHead = {"DIM bv AS BYTE", "DIM i AS BYTE", "DIM j AS BYTE"};
const std::vector<std::string> kDevices = {"16F877A", "18F452", "16F628A", "18F4550"};

// An error expected: its line among the case's lines, its text's number and
// a word of the line it names (empty: none).
struct Expected {
  int line;
  int text;
  std::string word;
};

struct Case {
  std::string what;
  Lines declared;  // DIM lines, before the SUB
  Lines lines;
  std::vector<Expected> errors;
};

// Where the lines stand: the main program, a SUB of an interrupt left
// unticked, a SUB of a ticked one.
struct Place {
  std::string what;
  std::string sub;  // empty: the main program
  bool ticked = false;
};
const Place kPlaces[] = {{"in the main program", ""}, {"in an unticked SUB", "SUB TMR1IF"}, {"in a ticked handler", "SUB RBIF", true}};

void ExpectErrors(const Case& k) {
  for (const Place& place : kPlaces) {
    Lines program = kHead;
    program.insert(program.end(), k.declared.begin(), k.declared.end());
    if (!place.sub.empty()) program.push_back(place.sub);
    const long first = static_cast<long>(program.size());
    program.insert(program.end(), k.lines.begin(), k.lines.end());
    if (!place.sub.empty()) program.push_back("END SUB");
    program.push_back("INC bv");
    for (const std::string& device : kDevices) {
      SCOPED_TRACE(k.what + ", " + place.what + ", " + device);
      const Errors c = CompileErrors(program, device, [&place](ProjectModel& m) {
        if (!place.ticked) return;
        m.InterruptFlagBits[0] = "RBIF";
        m.InterruptEnabled[0] = 1;
      });
      EXPECT_EQ(c.count, static_cast<long>(k.errors.size())) << Listed(c);
      EXPECT_EQ(c.at.size(), k.errors.size()) << Listed(c);
      EXPECT_TRUE(c.elsewhere.empty()) << Listed(c);
      for (const Expected& e : k.errors) {
        // A line of `declared` counts from the head's end, one of `lines` from the SUB's.
        const long line = e.line < 0 ? static_cast<long>(kHead.size() + k.declared.size()) + e.line : first + e.line;
        ASSERT_TRUE(c.at.contains(line)) << line << Listed(c);
        const std::string& text = c.at.at(line).front();
        EXPECT_EQ(text.rfind(std::to_string(line) + " - ", 0), 0u) << text;
        EXPECT_NE(text.find(LoadText(e.text)), std::string::npos) << text;
        EXPECT_NE(vb::UCase(text).find(vb::UCase(e.word)), std::string::npos) << text;
      }
    }
  }
}

const std::string kIf = "IF bv = .1 THEN";
const std::string kFor = "FOR i = .1 TO .3";

TEST(CloserSpellings, TwoCrossingsOfOneClosingWordAreTwoErrors) {
  const std::vector<Case> cases = {
      {"DO IF LOOP END IF, then DO FOR LOOP NEXT",
       {},
       {"DO", kIf, "LOOP", "END IF", "DO", kFor, "LOOP", "NEXT"},
       {{2, 15, ""}, {6, 11, ""}}},
      {"FOR DO NEXT LOOP, then FOR IF NEXT END IF",
       {},
       {kFor, "DO", "NEXT", "LOOP", "FOR j = .1 TO .2", kIf, "NEXT", "END IF"},
       {{2, 13, ""}, {6, 15, ""}}},
      {"IF FOR END IF NEXT, then IF DO END IF LOOP",
       {},
       {kIf, kFor, "END IF", "NEXT", kIf, "DO", "END IF", "LOOP"},
       {{2, 11, ""}, {6, 13, ""}}},
      // The crossing line in excess: its kind's line that finds no block below pays for it.
      {"DO IF LOOP END IF LOOP", {}, {"DO", "DO", kIf, "LOOP", "END IF", "LOOP"}, {{3, 15, ""}}},
  };
  for (const Case& k : cases) ExpectErrors(k);
}

// A closing word as other dialects write it closes the block it stands for:
// the block around it, closed below, is not crossed, and nothing is left open.
TEST(CloserSpellings, AClosingWordOfAnotherDialectIsOneErrorAndClosesItsBlock) {
  const std::pair<std::string, std::string> doClosers[] = {
      {"ENDD LOOP", "ENDD"}, {"END LOOP", "END"}, {"ENDLOOP", "ENDLOOP"}, {"END DO", "END"}, {"WEND", "WEND"}};
  const std::pair<std::string, std::string> forClosers[] = {{"ENDD NEXT", "ENDD"}, {"ENDFOR", "ENDFOR"}};
  std::vector<Case> cases;
  for (const auto& [closer, word] : doClosers) {
    cases.push_back({closer + " in an IF", {}, {kIf, "DO", "INC bv", closer, "END IF"}, {{3, 41, word}}});
    cases.push_back({closer + " at the end", {}, {"DO", "INC bv", closer}, {{2, 41, word}}});
  }
  for (const auto& [closer, word] : forClosers) {
    cases.push_back({closer + " in a DO", {}, {"DO", kFor, "INC bv", closer, "LOOP"}, {{3, 41, word}}});
    cases.push_back({closer + " at the end", {}, {kFor, "INC bv", closer}, {{2, 41, word}}});
  }
  cases.push_back({"END END IF in a FOR", {}, {kFor, kIf, "INC bv", "END END IF", "NEXT"}, {{3, 41, "END"}}});
  cases.push_back({"END END IF at the end", {}, {kIf, "INC bv", "END END IF"}, {{2, 41, "END"}}});
  cases.push_back({"ENDD IF at the end", {}, {kIf, "INC bv", "ENDD IF"}, {{2, 41, "ENDD"}}});
  for (const Case& k : cases) ExpectErrors(k);
}

// A name refused at its DIM for a keyword of a statement: its uses add none.
TEST(CloserSpellings, AKeywordDeclaredIsOneErrorAtItsDim) {
  for (const std::string name : {"count", "sound", "pause", "print", "read", "timer", "cls", "reset", "input"}) {
    ExpectErrors({"DIM " + name,
                  {"DIM " + name + " AS BYTE"},
                  {"INC " + name, "DEC " + name, "IF " + name + " = .1 THEN", "INC bv", "END IF",
                   "IF " + name + " = .2 THEN INC bv", "ROTATE " + name + " LEFT", "FOR " + name + " = .1 TO .2",
                   "NEXT", "SELECT CASE " + name, "CASE IS = .1", "INC bv", "END SELECT", "NOT " + name,
                   "bv = " + name, name + " = .3"},
                  {{-1, 38, name}}});
  }
}

// A keyword declared is still a statement's word as the second word of its
// form: ON TIMER keeps its handler, so the TIMER OFF and ON below it add none.
TEST(CloserSpellings, AKeywordDeclaredStaysTheSecondWordOfAStatement) {
  const Lines program = {"DIM timer AS BYTE", "DIM t AS BYTE", "ON TIMER 5 INC t", "TIMER OFF", "INC t", "TIMER ON"};
  for (const std::string& device : kDevices) {
    SCOPED_TRACE(device);
    const Errors c = CompileErrors(program, device, nullptr);
    EXPECT_EQ(c.count, 1) << Listed(c);
    ASSERT_TRUE(c.at.contains(0)) << Listed(c);
    EXPECT_NE(c.at.at(0).front().find(LoadText(38)), std::string::npos) << Listed(c);
  }
}

TEST(CloserSpellings, AnOpeningWordAfterThenInABlockOfItsKindIsOneError) {
  ExpectErrors({"DO, DO after THEN, LOOP", {}, {"DO", kIf + " DO", "INC bv", "LOOP"}, {{1, 29, "DO"}}});
  ExpectErrors({"FOR, FOR after THEN, NEXT", {}, {kFor, kIf + " FOR j = .1 TO .2", "INC bv", "NEXT"}, {{1, 29, "FOR"}}});
  ExpectErrors({"IF, IF after THEN, END IF", {}, {kIf, kIf + " IF bv = .2 THEN", "INC bv", "END IF"}, {{1, 29, "IF"}}});
  ExpectErrors({"SELECT, DO after THEN, LOOP",
                {},
                {"SELECT CASE bv", "CASE IS = .1", "DO", kIf + " DO", "INC bv", "LOOP", "END SELECT"},
                {{3, 29, "DO"}}});
}

// A closing word misspelled after THEN is one error, as one written right:
// its block stays open for its own closing line below.
TEST(CloserSpellings, AMisspelledClosingWordAfterThenIsOneError) {
  const struct {
    std::string opener;
    std::string closer;  // after THEN
    std::string word;    // the word named
    std::string closing;
  } rows[] = {
      {"DO", "WEND", "WEND", "LOOP"},          {"DO", "END LOOP", "END", "LOOP"},
      {"DO", "LOOPP", "LOOPP", "LOOP"},        {kFor, "ENDD NEXT", "ENDD", "NEXT"},
      {kFor, "ENDFOR", "ENDFOR", "NEXT"},      {"IF bv = .2 THEN", "END END IF", "END", "END IF"},
      {"IF bv = .2 THEN", "ENDIF", "ENDIF", "END IF"},
  };
  for (const auto& row : rows)
    ExpectErrors({row.closer + " after THEN", {}, {row.opener, "IF bv = .3 THEN " + row.closer, row.closing}, {{1, 41, row.word}}});
}

// An IF without THEN opens its block as a guess: a closing line that crosses
// it closes its own block, and the END IF below is the guess's.
TEST(CloserSpellings, AnIfWithoutThenInsideAnotherIsOneError) {
  ExpectErrors({"IF, DO, IF bv, LOOP, END IF", {}, {kIf, "DO", "IF bv", "INC bv", "LOOP", "END IF"}, {{2, 46, ""}}});
  ExpectErrors({"IF, FOR, IF bv = .1, NEXT, END IF", {}, {kIf, kFor, "IF bv = .1", "INC bv", "NEXT", "END IF"}, {{2, 46, ""}}});
}

// A line right after SELECT CASE that is no CASE is the SELECT's error: one
// of an unknown word, or a closing word misspelled, adds none of its own.
TEST(CloserSpellings, AnUnknownWordAfterSelectCaseIsTheSelectsError) {
  for (const std::string word : {"WEND", "foo", "ENDD IF", "ENDLOOP"}) {
    ExpectErrors({word + " after SELECT CASE, CASE lines below",
                  {},
                  {kIf, "DO", "SELECT CASE bv", word, "CASE IS = .1", "INC bv", "END SELECT", "LOOP", "END IF"},
                  {{2, 69, ""}}});
    ExpectErrors({word + " after SELECT CASE, no CASE below",
                  {},
                  {"SELECT CASE bv", word, "INC bv", "END SELECT"},
                  {{0, 69, ""}}});
  }
}

}  // namespace
