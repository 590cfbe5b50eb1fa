// How the compile reads a line: a tab is a blank, operators are words of
// any case, a name is written as its declaration spells it, and a pin bit
// written as a literal is read by its value.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;

// One chip of each family the tests cover, 16F and 18F. Tests that loop over this list put the
// device name in their failure messages, because a failing check does not show which round it came
// from.
const char* const kDevices[] = {"16F877A", "18F452"};

// What one compile leaves behind, held by value so that it outlives the fixture that produced it.
struct Compiled {
  Lines asmLines;
  Lines diagnostics;
};

// The generated program without the line that names its (temporary) file.
Lines WithoutFileName(const Lines& asmLines) {
  Lines out;
  // Two compiles of equal programs would differ in this line alone, so whole listings can be
  // compared only once it is gone.
  for (const std::string& l : asmLines)
    if (!l.starts_with("; File: ")) out.push_back(l);
  return out;
}

// Completed does not mean error-free: a program with a refused DIM also ends as Completed, so
// callers check the diagnostics themselves. The check here is an EXPECT because ASSERT cannot be
// used in a function that returns a value.
Compiled Compile(const Lines& source, const std::string& device) {
  CompileFixture f(source, -1, device);
  EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed) << device;
  return {WithoutFileName(f.Asm()), f.diagnostics.lines};
}

// The program's instructions and directives, without its comment lines.
Lines Code(const Lines& asmLines) {
  Lines code;
  // Only a semicolon in the first column drops a line. Empty lines stay, and so does a comment
  // that follows an instruction.
  for (const std::string& l : asmLines)
    if (l.empty() || l[0] != ';') code.push_back(l);
  return code;
}

// Every word of the program outside its comments.
std::set<std::string> Words(const Lines& asmLines) {
  static const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
  std::set<std::string> words;
  for (const std::string& line : Code(asmLines)) {
    // With no semicolon, find gives npos and substr keeps the whole line. The text needs a name of
    // its own, since the regex iterators point into it while the loop runs.
    const std::string text = line.substr(0, line.find(';'));
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) words.insert(it->str());
  }
  return words;
}

// Compared as the whole list, so one extra message of any kind fails the test.
const Lines kClean = {"Total errors = 0", "Total messages = 0"};

}  // namespace

TEST(LineReading, ALineWithTabsCompilesAsTheSameLineWithBlanks) {
  const Lines withTabs = {
      "DIM\tva AS BYTE",
      "DIM vb\tAS BYTE",
      "\tINC va",
      "\tva = .5",
      "va = .5\t' note",
      "va\t=\t.5",
      "INC\tva",
      "va = .5\t",
      "IF va = .5 THEN\tINC va",
      "\tIF va = vb THEN",
      "\t\tvb = va + .1",
      "\tEND IF",
      "\tFOR va = .1 TO .3\t' three",
      "\t\tINC vb",
      "\tNEXT",
      "done:\t",
      "\tGOTO\tdone",
  };
  // Each tab becomes exactly one blank, so both programs have the same lines at the same lengths.
  Lines withBlanks = withTabs;
  for (std::string& line : withBlanks) std::replace(line.begin(), line.end(), '\t', ' ');
  for (const char* device : kDevices) {
    const Compiled tabs = Compile(withTabs, device);
    const Compiled blanks = Compile(withBlanks, device);
    // Without this check, two programs refused in the same way would still compare equal below.
    EXPECT_EQ(tabs.diagnostics, kClean) << device;
    // The full listing is compared, comment lines included, so an echoed statement may not differ
    // either.
    EXPECT_EQ(tabs.asmLines, blanks.asmLines) << device;
  }
}

TEST(LineReading, OperatorsOfAnAssignmentAreWordsOfAnyCase) {
  for (const char* device : kDevices) {
    for (const char* op : {"AND", "XOR", "IOR"}) {
      const std::string upper = op;
      std::string lower = upper;
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      // For AND this gives "And", next to "and" from the line above.
      const std::string mixed = upper.substr(0, 1) + lower.substr(1);
      // Covers a literal operand, a byte variable, and a word target with a byte operand.
      auto program = [](const std::string& o) {
        return Lines{"DIM x AS BYTE", "DIM y AS BYTE", "DIM wv AS WORD", "x = x " + o + " 0x0F", "x = x " + o + " y",
                     "wv = wv " + o + " x"};
      };
      const Compiled reference = Compile(program(upper), device);
      // ASSERT ends the whole test here, as a faulty reference would make the comparisons below
      // meaningless.
      ASSERT_EQ(reference.diagnostics, kClean) << device << " " << op;
      for (const std::string& written : {lower, mixed}) {
        const Compiled c = Compile(program(written), device);
        EXPECT_EQ(c.diagnostics, kClean) << device << " " << written;
        // Comment lines are left out because an echoed statement could carry the operator as it
        // was typed.
        EXPECT_EQ(Code(c.asmLines), Code(reference.asmLines)) << device << " " << written;
      }
    }
  }
}

TEST(LineReading, NamesAreWrittenAsDeclaredOrAsTheDeviceSpellsThem) {
  const Lines source = {"DIM Xy AS BYTE",  "DIM arr(3) AS BYTE", "DIM Wide AS WORD", "DIM Flag AS BIT",
                        "xy = .1",         "ARR(1) = XY",        "arr(XY) = .2",     "WIDE = wide + XY",
                        "Trisb = .0",      "INC xY",             "flag = .1",        "IF FLAG = .1 THEN INC Xy"};
  for (const char* device : kDevices) {
    const Compiled c = Compile(source, device);
    EXPECT_EQ(c.diagnostics, kClean) << device;
    const std::set<std::string> words = Words(c.asmLines);
    // TRISB has no DIM: the source writes Trisb and the device's own spelling must come out. Flag
    // is checked only through its wrong spellings below.
    for (const char* declared : {"Xy", "arr", "Wide", "TRISB"}) EXPECT_TRUE(words.count(declared)) << device << " " << declared;
    for (const char* written : {"xy", "XY", "xY", "ARR", "WIDE", "wide", "Trisb", "FLAG", "flag"})
      EXPECT_FALSE(words.count(written)) << device << " " << written;
  }
}

TEST(LineReading, APinBitWrittenAsALiteralIsReadByItsValue) {
  // The literals stand for bits 3, 5, 6 and 9. A port has bits 0 to 7, so only the fourth DIM is
  // refused, and with lines counted from 0 its message begins with 3.
  const Lines source = {
      "DIM led AS PORTB .3", "DIM fan AS PORTB 0x5", "DIM buzz AS PORTB b'110'", "DIM far AS PORTB .9",
      "led = .1",            "fan = .1",             "buzz = .1",
  };
  for (const char* device : kDevices) {
    const Compiled c = Compile(source, device);
    EXPECT_EQ(c.diagnostics, (Lines{"3 - PORTB Wrong number of Port", "Total errors = 1", "Total messages = 0"}))
        << device;
    const Lines code = Code(c.asmLines);
    // The refused DIM does not stop code generation, so the three good pins must still be set,
    // each at its own bit.
    for (const char* set : {"PORTB,3", "PORTB,5", "PORTB,6"})
      EXPECT_NE(std::find_if(code.begin(), code.end(),
                             [&](const std::string& l) { return l.find("bsf") != std::string::npos && l.ends_with(set); }),
                code.end())
          << device << " " << set;
    // No statement sets bit 0, so such an instruction would mean that a literal had been read as
    // 0.
    EXPECT_EQ(std::find_if(code.begin(), code.end(),
                           [](const std::string& l) { return l.find("bsf") != std::string::npos && l.ends_with("PORTB,0"); }),
              code.end())
        << device;
  }
}

TEST(LineReading, ACommentGluedToAStatementOrWrittenAsOneQuotedWordEndsIt) {
  struct Target {
    const char* device;
    // Used twice, as the name of the SUB and as the interrupt flag in the project settings, so
    // both always agree. The two chips spell it differently.
    const char* flag;
  };
  for (const Target t : {Target{"16F877A", "T0IF"}, Target{"18F452", "TMR0IF"}}) {
    const Lines glued = {
        "DIM num AS BYTE'count",  "DIM x AS BYTE",     "INC num'two",         "x = .65'A",
        "x = .5'five",          "x = .5 ''",         "INC num 'one'",       "x = x + num 'sum'",
        "IF x = .5 THEN INC num 'on'", "GOTO done 'jump'", "INC num",   "done:'end",
        "GOTO done",            std::string("SUB ") + t.flag + "'timer", "INC num'in", "DEC x'back",
        "END SUB'end",
    };
    // The same program with its comments after a blank.
    const Lines spaced = {
        "DIM num AS BYTE 'count", "DIM x AS BYTE",     "INC num 'two",        "x = .65 'A",
        "x = .5 'five",         "x = .5 ' '",        "INC num ' one'",      "x = x + num ' sum'",
        "IF x = .5 THEN INC num ' on'", "GOTO done ' jump'", "INC num", "done: 'end",
        "GOTO done",            std::string("SUB ") + t.flag + " 'timer", "INC num 'in", "DEC x 'back",
        "END SUB 'end",
    };
    // Compile() above leaves no room to change the model between building the fixture and
    // compiling, and the SUB needs its interrupt switched on first. The file name line can stay
    // in, because Code() drops it with the other comment lines.
    auto compile = [&t](const Lines& source) {
      CompileFixture f(source, -1, t.device);
      ProjectModel& m = *f.model;
      m.InterruptFlagBits[0] = t.flag;
      m.InterruptEnabled[0] = 1;
      m.AnyInterruptEnabled = true;
      m.TimerSettings[0].Enable = 1;
      MemoryMessageBox messages;
      EXPECT_TRUE(SaveProjectSettings(m, messages).ok());
      EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
      return Compiled{f.Asm(), f.diagnostics.lines};
    };
    const Compiled withGlued = compile(glued);
    EXPECT_EQ(withGlued.diagnostics, kClean) << t.device;
    EXPECT_EQ(Code(withGlued.asmLines), Code(compile(spaced).asmLines)) << t.device;
  }
}
