// A name refused at its DIM, and a block word misspelled, are one error at
// the line of the cause, however the line is written; the lines that name
// the name, the block the word meant and the statements inside it add none.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_errors_test_support.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/compile/statement_forms_test_support.h"
#include "veldrano/compiler/compile/statement_pages_test_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using veldrano::compiler::testing::CompileErrors;
using veldrano::compiler::testing::Errors;
using veldrano::compiler::testing::Wrapped;
using veldrano::compiler::testing::Wrapping;

const auto Listed = veldrano::compiler::testing::ListedErrors;

// Wrapped puts these lines ahead of a form's own. The FOR rows count in i, and bv also serves the
// closing statement that the test appends.
const Lines kHead = {"DIM bv AS BYTE", "DIM i AS BYTE"};

// `count` BYTE variables v1.. vcount.
Lines Bytes(int count) {
  // Program lines count from 0, so v1 stands at index 0 and the DIM at index n declares v(n + 1).
  // EachDimWithoutRoomIsOneErrorOfItsName relies on this to get from an error's line back to its
  // name.
  Lines lines;
  for (int n = 1; n <= count; ++n) lines.push_back("DIM v" + std::to_string(n) + " AS BYTE");
  return lines;
}

// The RAM of a 16F877A after kHead holds this many BYTE variables more.
constexpr int kFreeBytes877 = 360;

// One refusal and what it should look like. The test compiles the lines in each wrapping the flags
// allow and on each listed device, and expects a single error at the cause.
struct Form {
  std::string what;
  Lines lines;  // after kHead
  // Index into `lines`, counted from 0 and without kHead. Wrapped turns it into a line of the
  // whole program, so a row stays right whatever a wrapping puts around it.
  std::size_t cause;
  // Looked for inside the error without regard to case, so it can be a part of the text: "FOR
  // after THEN" gives only the message and no word before it.
  std::string text;  // what the error says
  // False keeps the form out of the wrappings flagged afterThen. The rows about block words and
  // labels use it.
  bool afterThen = true;
  // False keeps the form out of the wrappings flagged inSub. The rows that bring their own SUB or
  // FUNCTION need it, as do those with ON TIMER.
  bool inSub = true;
  // A row names its own list when its lines fit only some chips: the "no room" row counts on the
  // RAM of the 16F877A and runs there alone.
  std::vector<std::string> devices = {"16F877A", "18F452"};
  // Handed to CompileErrors to set up the project before the compile; null where the form needs no
  // setting.
  std::function<void(ProjectModel&)> configure = nullptr;
  // Whether the cause's line means the same in lower case: a label whose
  // case tells it from another does not.
  bool lowerCase = true;
};

// A name one character longer than the compiler takes.
const std::string kTooLong = "Sensor_" + std::string(74, 'x');
// The characters of a name the assembler reads, and a name beyond them.
const std::string kTwins = "Reading_of_the_left_wheel_sensor_";

// Serves the MOTORSTEP row of Forms(), the one row with a configure of its own.
void WireMotor(ProjectModel& m) { m.Mot[0] = {0, 1, "100", "PORTB0/3"}; }

// Builds the table on each call, as the expected texts are put together from LoadText. The rows
// name a message by its number, so a reworded message needs no change here.
std::vector<Form> Forms() {
  // Fills the RAM exactly: 360 DIMs take indexes 0 to 359, and "DIM last" at index 360 is the
  // first without room. That is why the row's cause is kFreeBytes877 itself. If kHead gains a
  // variable, the constant must shrink with it, or an earlier DIM is refused.
  Lines noRoom = Bytes(kFreeBytes877);
  noRoom.insert(noRoom.end(), {"DIM last AS BYTE", "last = .1", "IF last = .1 THEN INC last"});
  return {
      {"a name the chip keeps", {"DIM c AS BYTE", "c = .5", "INC c", "IF c = .1 THEN bv = c"}, 0,
       "c" + LoadText(38) + " (bit of STATUS of the device)"},
      {"a name the assembler keeps", {"DIM b AS BYTE", "b = .1", "IF b = ',' THEN bv = .1", "DEC b"}, 0,
       "b" + LoadText(38) + " (a word of the assembler)"},
      {"a register's name", {"DIM status AS BYTE", "status = .1", "bv = status + .1"}, 0,
       "status" + LoadText(38) + " (register of the device)"},
      {"no room", noRoom, static_cast<std::size_t>(kFreeBytes877), "last" + LoadText(62), true, false, {"16F877A"}},
      {"a BIT array refused for its bound", {"DIM q(zz) AS BIT", "q(.1) = .1", "IF q(0x2) = .1 THEN bv = .1", "ON q(1)"}, 0,
       "zz" + LoadText(21)},
      {"a BIT array past the RAM", {"DIM q(5000) AS BIT", "q(.1) = .1", "TOGGLE q(2)"}, 0, "q(5000)" + LoadText(62)},
      {"a second DIM of a name in another kind", {"DIM x2 AS BYTE", "DIM y2 AS BYTE", "DIM x2 AS WORD", "x2 = .1"}, 2,
       "x2" + LoadText(38)},
      {"ENDIF", {"IF bv = .1 THEN", "bv = .2", "ENDIF", "bv = .3"}, 2, "ENDIF" + LoadText(41) + " (END IF)", false},
      {"endif in small letters", {"IF bv = .1 THEN", "endif"}, 1, "endif" + LoadText(41) + " (END IF)", false},
      {"NEXTT", {"FOR i = .1 TO .2", "bv = .2", "NEXTT"}, 2, "NEXTT" + LoadText(41) + " (NEXT)", false},
      {"DOO", {"DOO", "bv = .2", "LOOP"}, 0, "DOO" + LoadText(41) + " (DO)", false},
      {"LOOPP", {"DO", "bv = .2", "LOOPP UNTIL bv = .2"}, 2, "LOOPP" + LoadText(41) + " (LOOP)", false},
      {"IFF ... THEN", {"IFF bv = .1 THEN", "bv = .2", "END IF"}, 0, "IFF" + LoadText(41) + " (IF)", false},
      {"ENDSELECT", {"SELECT CASE bv", "CASE IS = .1", "bv = .2", "ENDSELECT"}, 3, "ENDSELECT" + LoadText(41) + " (END SELECT)",
       false},
      {"FOR after THEN", {"IF bv = .1 THEN FOR i = .1 TO .2", "bv = .2", "NEXT"}, 0, LoadText(29), false},
      {"IF after THEN", {"IF bv = .1 THEN IF bv = .2 THEN", "bv = .2", "END IF"}, 0, "IF" + LoadText(29), false},
      {"FOR without its step", {"FOR i = .1 TO .9 STEP", "bv = .2", "NEXT"}, 0, "STEP" + LoadText(79), false},
      {"FOR without its limit", {"FOR i = .1 TO", "NEXT"}, 0, "TO" + LoadText(79), false},
      // END SUB meets the block its SUB left open; the closing line after it adds nothing.
      {"a FOR across END SUB", {"SUB RBIF", "FOR i = .1 TO .2", "END SUB", "NEXT", "bv = .3"}, 2, LoadText(11), false,
       false},
      {"an IF across END SUB", {"SUB RBIF", "IF bv = .1 THEN", "END SUB", "END IF"}, 2, LoadText(15), false, false},
      {"ENDSUB", {"SUB RBIF", "bv = .1", "ENDSUB", "bv = .3"}, 2, "ENDSUB" + LoadText(41) + " (END SUB)", false, false},
      {"endsub in small letters", {"SUB T0IF", "endsub"}, 1, "endsub" + LoadText(41) + " (END SUB)", false, false},
      {"SELECTT", {"SELECTT CASE bv", "CASE IS = .1", "bv = .2", "CASE ELSE", "END SELECT"}, 0,
       "SELECTT" + LoadText(41) + " (SELECT)", false},
      {"SELECT CAS", {"SELECT CAS bv", "CASE IS = .1", "bv = .2", "END SELECT"}, 0,
       "CAS" + LoadText(41) + " (SELECT CASE)", false},
      {"END SELECTT", {"SELECT CASE bv", "CASE IS = .1", "END SELECTT", "bv = .3"}, 2,
       "SELECTT" + LoadText(41) + " (END SELECT)", false},
      {"END IFF", {"IF bv = .1 THEN", "bv = .2", "END IFF"}, 2, "IFF" + LoadText(41) + " (END IF)", false},
      {"end iff in small letters", {"IF bv = .1 THEN", "end iff"}, 1, "iff" + LoadText(41) + " (END IF)", false},
      {"END SUBB", {"SUB RBIF", "bv = .1", "END SUBB", "bv = .3"}, 2, "SUBB" + LoadText(41) + " (END SUB)", false,
       false},
      {"a DIM of W", {"DIM w AS BYTE", "w = .1", "bv = w", "bv = w + .1"}, 0,
       "w" + LoadText(38) + " (a word of the assembler)"},
      {"a name too long", {"DIM " + kTooLong + " AS WORD", kTooLong + " = .1", "bv = " + kTooLong}, 0,
       kTooLong + LoadText(43)},
      {"a label too long", {kTooLong + ":", "bv = .1", "GOTO " + kTooLong, "IF bv = .1 THEN GOTO " + kTooLong}, 0,
       kTooLong + ":" + LoadText(43), false},
      {"a label too long, glued to its assignment", {kTooLong + ":bv = .1", "GOTO " + kTooLong}, 0,
       kTooLong + ":" + LoadText(43), false},
      {"a label after THEN", {"IF bv = .1 THEN skip:", "GOTO skip"}, 0, "skip:" + LoadText(8), false},
      {"a label after THEN, glued to an assignment", {"IF bv = .1 THEN skip:bv = .2", "GOTO skip"}, 0,
       "skip:" + LoadText(8), false},
      {"a label alike in the characters the assembler reads",
       {"Reading_of_the_left_wheel_A:", "bv = .1", "Reading_of_the_left_wheel_B:", "GOTO Reading_of_the_left_wheel_A"},
       2, "Reading_of_the_left_wheel_B:" + LoadText(38), false, true, {"16F877A", "18F452"}, nullptr, false},
      {"END FUNCTIONN", {"FUNCTION twice AS BYTE", "bv = .2", "END FUNCTIONN", "bv = .3"}, 2,
       "FUNCTIONN" + LoadText(41) + " (END FUNCTION)", false, false},
      {"endfunctionn run together", {"FUNCTION twice AS BYTE", "endfunctionn", "bv = .3"}, 1,
       "endfunctionn" + LoadText(41) + " (END FUNCTION)", false, false},
      {"SELECTCASE", {"SELECTCASE bv", "CASE IS = .1", "bv = .2", "CASE ELSE", "END SELECT"}, 0,
       "SELECTCASE" + LoadText(41) + " (SELECT CASE)", false},
      {"ENDIFF", {"IF bv = .1 THEN", "bv = .2", "ENDIFF", "bv = .3"}, 2, "ENDIFF" + LoadText(41) + " (END IF)", false},
      {"CASEE", {"SELECT CASE bv", "CASEE .1", "bv = .2", "CASE IS = .2", "END SELECT"}, 1,
       "CASEE" + LoadText(41) + " (CASE)", false},
      {"a DIM of W, then INC and IF", {"DIM w AS BYTE", "INC w", "IF w = .1 THEN", "bv = .1", "END IF", "DEC w"}, 0,
       "w" + LoadText(38) + " (a word of the assembler)"},
      {"twins, the wider declared later",
       {"DIM " + kTwins + "a AS BYTE", "DIM " + kTwins + "b AS WORD", kTwins + "a = .1", "INC " + kTwins + "a",
        "IF " + kTwins + "a = .1 THEN bv = " + kTwins + "a", kTwins + "b = .1"},
       1, kTwins + "b" + LoadText(43)},
      {"twins, the wider declared first",
       {"DIM " + kTwins + "a AS WORD", "DIM " + kTwins + "b AS BYTE", kTwins + "a = .1", "INC " + kTwins + "a",
        "IF " + kTwins + "a = .1 THEN bv = " + kTwins + "b"},
       1, kTwins + "b" + LoadText(43)},
      {"GOTO a label no line defines", {"top:", "GOTO nolabel", "GOTO top"}, 1, "nolabel" + LoadText(88)},
      {"CALL a label no line defines", {"CALL Blink", "blink:", "RETURN"}, 0, "Blink" + LoadText(88), true, true,
       {"16F877A", "18F452"}, nullptr, false},
      {"GOTO a label only a comment holds", {"' later:", "GOTO later"}, 1, "later" + LoadText(88)},
      {"ON TIMER .9", {"ON TIMER .9 INC bv", "bv = .1"}, 0, ".9" + LoadText(54), false, false},
      {"ON TIMER 0x09", {"ON TIMER 0x09 INC bv"}, 0, "0x09" + LoadText(54), false, false},
      {"a BIT as a motor's step count", {"DIM flag AS BIT", "MOTORSTEP 1 LEFT HALF flag"}, 1,
       "flag " + LoadText(26), true, true, {"16F877A", "18F452"}, WireMotor},
      {"an array named as a statement word",
       {"DIM rx(3) AS BYTE", "rx(1) = .5", "bv = rx(2)", "INC rx(1)", "IF rx(1) = .1 THEN bv = rx(0)"}, 0,
       "rx(3)" + LoadText(38) + " (a keyword of a statement)"},
      {"count as an array",
       {"DIM count(3) AS BYTE", "count(1) = .5", "bv = count(2) + .1", "DEC count(2)", "IF count(1) = .1 THEN INC bv"},
       0, "count(3)" + LoadText(38) + " (a keyword of a statement)"},
      {"count as a byte", {"DIM count AS BYTE", "count = .5", "bv = count", "bv = count + .1"}, 0,
       "count" + LoadText(38) + " (a keyword of a statement)"},
      {"INCC", {"INCC bv", "bv = .3"}, 0, "INCC" + LoadText(41)},
      {"PWMONN", {"PWMONN .1", "bv = .3"}, 0, "PWMONN" + LoadText(41)},
      {"ROTATEE", {"ROTATEE bv .1", "bv = .3"}, 0, "ROTATEE" + LoadText(41)},
      {"LOOP UNTIL without its condition", {"DO", "bv = .2", "LOOP UNTIL", "bv = .3"}, 2, "UNTIL" + LoadText(79),
       false},
      {"LOOP WHILE without its condition", {"DO", "bv = .2", "LOOP WHILE"}, 2, "WHILE" + LoadText(79), false},
      {"an assignment without blanks glued to a label", {"lbl:bv=.5", "GOTO lbl"}, 0, "bv=.5" + LoadText(41), false},
      {"a text after a label", {"lbl: \"x\"", "GOTO lbl"}, 0, "\"x\"" + LoadText(41), false},
      {"a colon after a label", {"lbl::", "GOTO lbl"}, 0, ":" + LoadText(43), false},
      {"a label glued to =", {"bv:=.5", "GOTO bv"}, 0, "=.5" + LoadText(41), false},
      {"a second ON TIMER", {"ON TIMER 10 INC bv", "ON TIMER 20 INC bv", "TIMER ON"}, 1, "ON TIMER" + LoadText(77),
       false, false},
  };
}

// Crosses each form with each wrapping and each of its devices. An ASSERT that fails leaves the
// whole test, so the combinations after it do not run; the SCOPED_TRACE tells which one failed.
TEST(RefusedNamesAndBlockWords, EachIsOneErrorAtItsLineThatNamesIt) {
  for (const Form& form : Forms())
    for (const Wrapping& w : veldrano::compiler::testing::Wrappings()) {
      // The wrapping is known by its name alone. If that name changes in Wrappings(), the forms
      // with lowerCase false are no longer held back from it.
      const bool lower = w.what == "in lower case";
      // Leaves out the pairs where the wrapping would change what the form means. In lower case,
      // "CALL Blink" would find its label "blink:" and the error the row expects would be gone.
      if ((w.afterThen && !form.afterThen) || (w.inSub && !form.inSub) || (lower && !form.lowerCase)) continue;
      // The cause returned is a line of the wrapped program, no longer an index into form.lines.
      // It serves below both as an index into `program` and as the key in the errors.
      const auto [lines, cause] = Wrapped(kHead, form.lines, static_cast<int>(form.cause), w);
      Lines program = lines;
      // Gives the form a valid statement to be followed by: a refusal that spills over to the next
      // line shows up as a second error. Being added at the end, it does not move the cause.
      program.push_back("bv = .2");
      for (const std::string& device : form.devices) {
        SCOPED_TRACE(form.what + ", " + w.what + ", " + device + " [" + program[static_cast<std::size_t>(cause)] + "]");
        const Errors c = CompileErrors(program, device, form.configure);
        // The total comes first, then the two ASSERTs on the map: at(cause) below would throw if
        // the error stood at another line.
        EXPECT_EQ(c.count, 1) << Listed(c);
        ASSERT_EQ(c.at.size(), 1u) << Listed(c);
        ASSERT_TRUE(c.at.contains(cause)) << Listed(c);
        const std::string& text = c.at.at(cause).front();
        // rfind with position 0 can match only at the start of the text, so this asks whether the
        // error opens with the number of its own line.
        EXPECT_EQ(text.rfind(std::to_string(cause) + " - ", 0), 0u) << text;
        // A name after THEN is spelled as the chip spells it.
        EXPECT_NE(vb::UCase(text).find(vb::UCase(form.text)), std::string::npos) << text;
      }
    }
}

// Names that begin as the assembler's directives do (endcount, Endcx1,
// cblocks) are variables like any other, the DIMs after them too: built and
// run on each class, each keeps its own value.
TEST(RefusedNamesAndBlockWords, NamesBeginningAsDirectivesAreVariables) {
  using veldrano::compiler::testing::BuildCell;
  using veldrano::compiler::testing::CellFolder;
  using veldrano::compiler::testing::matrix::kChips;
  // The values are chosen so that two variables sharing a byte would show: endcount is 7, cblocks
  // 9, Endcx1 1000 and then 1001 after INC, and after is 7 + 5 = 12. The last two lines loop for
  // good, which gives the run a fixed place to stop.
  const Lines program = {"DIM endcount AS BYTE", "DIM Endcx1 AS WORD", "DIM cblocks AS BYTE",
                         "DIM after AS BYTE",    "endcount = .7",      "Endcx1 = .1000",
                         "cblocks = .9",         "after = endcount + .5", "INC Endcx1",
                         "done:",                "GOTO done"};
  for (const auto& chip : kChips) {
    SCOPED_TRACE(chip.name);
    // Each chip builds in a folder named for the test and the chip, so the builds do not share
    // files.
    const veldrano::compiler::testing::CellBuild b =
        BuildCell(program, chip.name, CellFolder("directive_names", chip.name), nullptr);
    // Stops here on a refusal or an assembler error, since the lines below run b.sim and would
    // have no good program to run.
    ASSERT_FALSE(b.Refused()) << veldrano::compiler::testing::Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    veldrano::compiler::testing::matrix::LoadFactoryCalibration(*b.sim);
    // The source's label `done` is LABEL_done in the built program. All the assignments come
    // before it, so they have been carried out once it is reached; the limit ends a run that never
    // gets there.
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("endcount"), 7u);
    // 1001 does not fit in one byte, so the WORD is read as two.
    EXPECT_EQ(b.Value("Endcx1", 2), 1001u);
    EXPECT_EQ(b.Value("cblocks"), 9u);
    EXPECT_EQ(b.Value("after"), 12u);
  }
}

// A second ON TIMER, refused, is its one error: the note on the period's
// error that the first one gets is not given beside it.
TEST(RefusedNamesAndBlockWords, ARefusedOnTimerGetsNoPeriodNote) {
  const Lines program = {"DIM bv AS BYTE", "ON TIMER 10 INC bv", "ON TIMER 30 INC bv", "TIMER ON"};
  for (const char* device : {"16F84A", "18F452"}) {
    SCOPED_TRACE(device);
    // Compiles through the fixture and not through CompileErrors, because the test needs the raw
    // list of diagnostics with the line number kept beside each.
    veldrano::compiler::testing::CompileFixture f(program, -1, device);
    CompileProject(*f.compiler);
    std::map<long, Lines> notes;
    for (std::size_t i = 0; i < f.diagnostics.lines.size(); ++i) {
      const std::string& text = f.diagnostics.lines[i];
      // LoadText(28) is the text of the note; diagnostics without it are passed over.
      if (text.find(LoadText(28)) == std::string::npos) continue;
      // A note without its line as a field names it first.
      const bool numbered = std::isdigit(static_cast<unsigned char>(text[0])) != 0;
      // The line comes from the diagnostic's own field if it has one, otherwise from the digits
      // the text starts with: std::stol reads "1 - ..." as 1 and stops at the blank. The test for
      // a digit is needed because value_or's argument is worked out even when the field is set,
      // and stol throws on a text without a number. A note with neither is filed under -1.
      notes[f.diagnostics.lineNumbers[i].value_or(numbered ? std::stol(text) : -1)].push_back(text);
    }
    // The first ON TIMER must have its note. Without this check the next one would also pass if no
    // note were given at all.
    EXPECT_TRUE(notes.contains(1)) << ::testing::PrintToString(f.diagnostics.lines);
    EXPECT_FALSE(notes.contains(2)) << ::testing::PrintToString(f.diagnostics.lines);
  }
}

// A chip of little RAM with more DIMs than room: each DIM without room is
// one error at its line, and the lines that use the names add none.
TEST(RefusedNamesAndBlockWords, EachDimWithoutRoomIsOneErrorOfItsName) {
  Lines program = Bytes(70);
  for (int n = 61; n <= 70; ++n) program.push_back("v" + std::to_string(n) + " = .1");
  for (int n = 61; n <= 70; ++n) program.push_back("IF v" + std::to_string(n) + " = .1 THEN INC v" + std::to_string(n));
  const Errors c = CompileErrors(program, "12F675", nullptr);
  ASSERT_FALSE(c.at.empty()) << Listed(c);
  // The map is ordered by line, so its first key is the first DIM that found no room.
  const long firstRefused = c.at.begin()->first;
  // Some of the DIMs have to fit; a chip that refused them all would make the count below
  // meaningless.
  EXPECT_GT(firstRefused, 10) << Listed(c);
  EXPECT_EQ(c.count, 70 - firstRefused) << Listed(c);
  for (const auto& [line, texts] : c.at) {
    EXPECT_LT(line, 70) << Listed(c);
    ASSERT_EQ(texts.size(), 1u) << Listed(c);
    EXPECT_NE(texts.front().find("v" + std::to_string(line + 1) + LoadText(62)), std::string::npos) << texts.front();
  }
}

// A fault planted before the statement forms (and its block closed after
// them): the errors of the forms' lines are those the forms have without it,
// and the fault is one error at its own line.
struct Fault {
  // Doubles as the name of the test through FaultName, so its letters and digits must differ from
  // those of the other rows in the same table.
  std::string what;
  // These lines go between the declarations and the forms, and `after` goes behind the last form.
  // The single error may fall in either part: DOO is refused before the forms, ENDIF after them.
  Lines before;
  Lines after;
  // The default leaves the forms naming y. A fault in a DIM puts its refused name here, so that
  // every form uses that name; an array gives one element, such as q(1).
  std::string renamed = "y";  // the name the forms' y becomes
  std::vector<std::string> devices = {"16F877A"};
};

// A chip of each class.
const std::vector<std::string> kEveryClass = {"16F84A", "16F628A", "12F675", "16F877A", "18F452"};

// gtest finds this by the type's namespace, so it has to stay beside Fault. Without it a failing
// parameter is printed as raw bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.what; }

// The lines of a row may use y and i without declaring them, since the test's program does so
// ahead of them. Across `before` and `after` together a row must cause exactly one error.
const Fault kFaults[] = {
    {"a DIM of a name the chip keeps", {"DIM c AS BYTE"}, {}, "c", kEveryClass},
    {"a DIM of a name the assembler keeps", {"DIM b AS WORD"}, {}, "b", kEveryClass},
    {"a BIT array refused for its bound", {"DIM q(zz) AS BIT"}, {}, "q(1)", kEveryClass},
    {"ENDIF", {"IF y = .1 THEN"}, {"ENDIF"}},
    {"NEXTT", {"FOR i = .1 TO .2"}, {"NEXTT"}},
    {"DOO", {"DOO"}, {"LOOP"}},
    {"LOOPP", {"DO"}, {"LOOPP"}},
    {"IFF", {"IFF y = .1 THEN"}, {"END IF"}},
    {"END IFF", {"IF y = .1 THEN"}, {"END IFF"}},
    {"SELECT CAS", {"SELECT CAS y", "CASE IS = .1"}, {"END SELECT"}},
    {"SELECTT", {"SELECTT CASE y", "CASE IS = .1"}, {"END SELECT"}},
    {"FOR after THEN", {"IF y = .1 THEN FOR i = .1 TO .2"}, {"NEXT"}},
    {"FOR without its step", {"FOR i = .1 TO .9 STEP"}, {"NEXT"}},
    {"a FOR across END SUB", {"SUB RBIF", "FOR i = .1 TO .2", "END SUB"}, {"NEXT"}},
    {"a DIM of W", {"DIM W AS BYTE"}, {}, "W", kEveryClass},
    {"ENDIFF run together", {"IF y = .1 THEN"}, {"ENDIFF"}},
    {"SELECTCASE", {"SELECTCASE y", "CASE IS = .1"}, {"END SELECT"}},
    {"CASEE", {"SELECT CASE y", "CASEE .1"}, {"END SELECT"}},
    {"a DIM of count, an array", {"DIM count(3) AS BYTE"}, {}, "count(1)", kEveryClass},
    {"a DIM of rx, an array", {"DIM rx(3) AS BYTE"}, {}, "rx(2)"},
    {"INCC", {"INCC y"}, {}},
    {"PWMONN", {"PWMONN .1"}, {}},
    {"ROTATEE", {"ROTATEE y .1"}, {}},
    {"LOOP UNTIL without its condition", {"DO"}, {"LOOP UNTIL"}},
    {"an assignment without blanks glued to a label", {"lbl:y=.5"}, {}},
    {"a text after a label", {"lbl: \"x\""}, {}},
    {"a colon after a label", {"lbl::"}, {}},
    {"a label glued to =", {"y:=.5"}, {}},
};

// The forms of the statement table that name the variable y.
Lines FormsNamingY() {
  // Takes a form when y stands in it as a word between blanks, the same test Renamed uses. A y
  // joined to other characters, as in "y,", does not count.
  Lines out;
  for (const std::string& form : veldrano::compiler::testing::StatementForms()) {
    std::istringstream words(form);
    std::string word;
    bool names = false;
    while (words >> word) names = names || word == "y";
    // An ON TIMER handler nests in no block.
    if (names && form.rfind("ON TIMER", 0) != 0) out.push_back(form);
  }
  return out;
}

// Replaces the y found by FormsNamingY: "INC y" with q(1) becomes "INC q(1)". The words are joined
// again with single blanks, whatever spacing the form had, even when the name stays y.
std::string Renamed(const std::string& form, const std::string& name) {
  std::istringstream words(form);
  std::string word, out;
  while (words >> word) out += (out.empty() ? "" : " ") + (word == "y" ? name : word);
  return out;
}

class PlantedFault : public ::testing::TestWithParam<Fault> {};

// Compiles the same forms twice, once plain and once with the fault around them, and maps each
// error of the second program back to its line in the first. An error that the plain program lacks
// at that line was caused by the fault.
TEST_P(PlantedFault, NoFormsLineGetsAnErrorOfTheFault) {
  using veldrano::compiler::testing::kDeclarations;
  const Fault& fault = GetParam();
  const Lines forms = FormsNamingY();
  // Keeps the test from passing with few or no forms to look at, should the table or the search
  // for y change.
  ASSERT_GT(forms.size(), 100u);
  for (const std::string& device : fault.devices) {
    // The forms a program holds: the chips of little memory take fewer.
    const std::size_t formsAProgram = device == "16F877A" || device == "18F452" ? 200 : 40;
    for (std::size_t from = 0; from < forms.size(); from += formsAProgram) {
      // The last program takes what is left: 250 forms at 200 a program make 0 to 199 and 200 to
      // 249.
      const std::size_t to = std::min(forms.size(), from + formsAProgram);
      Lines plain = kDeclarations;
      // The FOR loops of the faults count in i. It is declared before the copy below, so the two
      // programs differ only by the fault and the renaming.
      plain.push_back("DIM i AS BYTE");
      Lines faulted = plain;
      // The last line of `before`, worked out ahead of the insert while the size is still that of
      // the declarations. With 20 declarations and two fault lines it is 20 + 2 - 1 = 21, and the
      // forms start at 22.
      const long faultLine = static_cast<long>(faulted.size() + fault.before.size() - 1);
      faulted.insert(faulted.end(), fault.before.begin(), fault.before.end());
      // How much further down each form stands in the faulted program than in the plain one.
      const long shift = static_cast<long>(fault.before.size());
      // Both programs must get the same forms in the same order, one line each; the step back by
      // `shift` depends on it.
      for (std::size_t n = from; n < to; ++n) {
        plain.push_back(forms[n]);
        faulted.push_back(Renamed(forms[n], fault.renamed));
      }
      // Taken before the insert, so it is the first line of `after`. With an empty `after` it lies
      // past the end and matches no line.
      const long afterLine = static_cast<long>(faulted.size());
      faulted.insert(faulted.end(), fault.after.begin(), fault.after.end());
      // The forms may have errors of their own, so the plain program is the measure and not an
      // empty list. Both compiles use the same pages, or the difference would not be the fault's
      // alone.
      const Errors without = CompileErrors(plain, device, veldrano::compiler::testing::WireEveryPage);
      const Errors with = CompileErrors(faulted, device, veldrano::compiler::testing::WireEveryPage);
      SCOPED_TRACE(fault.what + ", " + device + ", forms " + std::to_string(from) + " to " + std::to_string(to));
      EXPECT_EQ(with.elsewhere, without.elsewhere) << Listed(with);
      long faultErrors = 0;
      for (const auto& [line, texts] : with.at) {
        // The first part covers the lines of `before`: with faultLine 21 and shift 2 it runs from
        // 20 to 21. The second covers all of `after`.
        const bool faultsOwn = (line >= faultLine - shift + 1 && line <= faultLine) || line >= afterLine;
        if (faultsOwn) {
          // Counts texts and not lines, so two errors on one line of the fault are two.
          faultErrors += static_cast<long>(texts.size());
          continue;
        }
        const long plainLine = line >= faultLine ? line - shift : line;
        // A named object, so that the choice below yields a reference in both cases; it has to
        // live as long as `before` does.
        const Lines none;
        const Lines& before = without.at.contains(plainLine) ? without.at.at(plainLine) : none;
        for (const std::string& text : texts) {
          // The same cause at the same form: the text with its line number moved.
          const std::string moved = std::to_string(plainLine) + text.substr(text.find(" - "));
          EXPECT_NE(std::find(before.begin(), before.end(), moved), before.end())
              << "line " << line << " [" << faulted[static_cast<std::size_t>(line)] << "]: " << text;
        }
      }
      // Zero fails as well as two: the fault must be reported, and reported once.
      EXPECT_EQ(faultErrors, 1) << Listed(with);
    }
  }
}

// gtest takes only letters, digits and underscores in a test's name and wants each name once in a
// suite, so all else is dropped. "END IFF" becomes ENDIFF, which is why the row for ENDIFF carries
// the words "run together".
std::string FaultName(const ::testing::TestParamInfo<Fault>& info) {
  std::string name;
  for (char ch : info.param.what)
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, PlantedFault, ::testing::ValuesIn(kFaults), FaultName);

// Blocks that cross each other or a SUB's edge, and block words after THEN.
const Fault kCrossedBlockFaults[] = {
    {"an IF across a FOR", {"IF y = .1 THEN", "FOR i = .1 TO .2"}, {"END IF", "NEXT"}},
    {"a DO across a SELECT", {"DO", "SELECT CASE y", "CASE IS = .1"}, {"LOOP", "END SELECT"}},
    {"a FOR into a SUB", {"FOR i = .1 TO .2"}, {"SUB RBIF", "NEXT", "END SUB"}},
    {"a DO out of a SUB", {"SUB RBIF", "DO", "END SUB"}, {"LOOP"}},
    {"NEXT after THEN", {"FOR i = .1 TO .2", "IF y = .1 THEN NEXT"}, {}},
    {"SUB after THEN", {"IF y = .1 THEN SUB T0IF"}, {}},
    {"NEXT y inside FOR i", {"FOR y = .1 TO .2", "FOR i = .1 TO .2", "NEXT y"}, {"NEXT i"}},
    {"LOOP after THEN, then its LOOP", {"DO", "IF y = .1 THEN LOOP"}, {"LOOP"}},
    {"END SUB after THEN in a SUB", {"SUB RBIF", "IF y = .1 THEN END SUB", "END SUB"}, {}},
    {"a NEXT inside a FUNCTION", {"FOR i = .1 TO .2", "FUNCTION twice AS BYTE", "NEXT", "END FUNCTION"}, {}},
    {"a CASE past END SUB", {"SUB RBIF", "SELECT CASE y", "CASE IS = .1", "END SUB", "CASE IS = .2"}, {"END SELECT"}},
    {"DO after THEN, then its LOOP", {"IF y = .1 THEN DO"}, {"LOOP"}},
};

// Runs the same test over the second table. The prefix keeps its names apart from those of Faults,
// so only rows within one table must differ. These rows keep the default chip and leave y as it
// is.
INSTANTIATE_TEST_SUITE_P(CrossedBlocks, PlantedFault, ::testing::ValuesIn(kCrossedBlockFaults), FaultName);

}  // namespace
