// SUBs of flags a page owns, a motor's long counted stretches, misspelled
// block words, character constants after statement words and names refused
// at their DIM, typed as users type them on each device class: each fault
// one error at its line, each valid program built and run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_errors_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/texts/text_number_test_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::Dump;
using Lines = std::vector<std::string>;
using Configure = std::function<void(veldrano::ProjectModel&)>;
using ErrorList = std::vector<std::pair<long, int>>;

std::filesystem::path Folder(const std::string& name) {
  return veldrano::compiler::testing::CellFolder("owned_flags_blocks_breaker", name);
}

// Error numbers with their lines (-1: none), in the order posted.
ErrorList Errors(const CellBuild& b) {
  ErrorList out;
  for (std::size_t i = 0; i < b.diagnostics.size(); ++i) {
    if (b.diagnostics[i].rfind("Total", 0) == 0) continue;
    if (veldrano::compiler::testing::IsMessage(b.diagnostics[i])) continue;
    out.emplace_back(b.diagnosticLines[i].value_or(-1), veldrano::testing::TextNumberOf(b.diagnostics[i]));
  }
  return out;
}

std::string AllText(const CellBuild& b) {
  std::string out;
  for (const std::string& d : b.diagnostics) out += d + "\n";
  return out;
}

Configure Timer0Ticked(const std::string& flag) {
  return [flag](veldrano::ProjectModel& m) {
    m.InterruptFlagBits[0] = flag;
    m.InterruptEnabled[0] = 1;
    m.AnyInterruptEnabled = true;
  };
}

Configure Counter1() {
  return [](veldrano::ProjectModel& m) { m.CounterSettings[1] = {1, 0, 1}; };
}

Configure Rc5OnTimer1(bool gpio) {
  return [gpio](veldrano::ProjectModel& m) {
    m.Rc5.Enabled = true;
    m.Rc5.TimeOut = 2;
    m.Rc5.Rx_port = gpio ? "GPIO,0" : "PORTB,0";
    m.Rc5.Tx_port = gpio ? "GPIO,1" : "PORTB,1";
    m.Rc5.Freq = "1778";
    m.Rc5.Carrier = "36000";
    m.OscillatorHz = "4000000";
  };
}

struct ErrorCase {
  const char* what;
  const char* device;
  Lines source;
  Configure configure;
  ErrorList errors;
  std::string names = "";  // a text the first error holds
};

void ExpectErrors(const ErrorCase& k) {
  SCOPED_TRACE(std::string(k.what) + " on " + k.device);
  const CellBuild b = BuildCell(k.source, k.device, Folder("errors"), k.configure);
  EXPECT_EQ(Errors(b), k.errors) << AllText(b);
  if (!k.names.empty()) EXPECT_NE(AllText(b).find(k.names), std::string::npos) << AllText(b);
  EXPECT_EQ(b.assemblerErrors, "") << k.what;
}

}  // namespace

// ---- SUBs of a flag a page owns, and ON TIMER twice.

TEST(OwnedFlagsBreaker, SubOfAnOwnedFlagIsOneErrorAtItsLine) {
  const ErrorCase cases[] = {
      {"counter, sub in small letters after a tab with a comment", "16F84A",
       {"DIM t AS BYTE", "\tsub rbif ' port change", "\tinc t", "\tend sub ' done"}, Counter1(), {{1, 77}}},
      {"counter on an eight-pin chip", "12F675", {"DIM t AS BYTE", "SUB GPIF", "INC t", "END SUB"}, Counter1(),
       {{1, 77}}},
      {"counter, 18F452", "18F452", {"DIM t AS BYTE", "Sub RBIF", "t = 'A'", "End Sub"}, Counter1(), {{1, 77}}},
      {"ON TIMER after the SUB", "16F628A", {"DIM t AS BYTE", "SUB T0IF", "INC t", "END SUB", "ON TIMER 5 INC t"},
       nullptr, {{4, 77}}},
      {"ON TIMER before TMR0IF", "18F452", {"DIM t AS BYTE", "ON TIMER 5 INC t", "SUB TMR0IF", "INC t", "END SUB"},
       nullptr, {{2, 77}}},
      {"a loop with its label inside the refused SUB", "16F877A",
       {"DIM t AS BYTE", "SUB RBIF", "again:", "INC t", "IF t < .5 THEN GOTO again", "END SUB"}, Counter1(),
       {{1, 77}}},
      {"RC5 time-out timer 1", "16F628A", {"DIM t AS BYTE", "SUB TMR1IF", "INC t", "END SUB"}, Rc5OnTimer1(false),
       {{1, 77}}},
      {"RC5 time-out timer 1, eight pins", "12F675", {"DIM t AS BYTE", "SUB TMR1IF", "INC t", "END SUB"},
       Rc5OnTimer1(true), {{1, 77}}},
      {"three ON TIMER lines", "16F877A",
       {"DIM t AS BYTE", "ON TIMER 5 INC t", "on timer 9 DEC t", "\tON TIMER 7 TOGGLE RB0 ' third"}, nullptr,
       {{2, 77}, {3, 77}}},
  };
  for (const ErrorCase& k : cases) ExpectErrors(k);
}

// The second ON TIMER names its owner once.
TEST(OwnedFlagsBreaker, SecondOnTimerNamesItsOwnerOnce) {
  const CellBuild b = BuildCell({"DIM t AS BYTE", "on timer 5 inc t", "\tOn Timer 9 Dec t ' again"}, "16F628A",
                                Folder("ontimer"), nullptr);
  ASSERT_EQ(Errors(b), (ErrorList{{2, 77}})) << AllText(b);
  std::string text;
  for (const std::string& d : b.diagnostics)
    if (d.rfind("2 - ", 0) == 0 && d.find(veldrano::LoadText(77)) != std::string::npos) text = d;
  const std::size_t first = text.find("ON TIMER");
  ASSERT_NE(first, std::string::npos) << AllText(b);
  EXPECT_EQ(text.find("ON TIMER", first + 1), std::string::npos) << text;
}

// ---- Misspelled block words.

TEST(BlockWordsBreaker, EachMisspellingIsOneErrorNamingIt) {
  const ErrorCase cases[] = {
      {"NEXTT i inside an IF", "16F877A",
       {"DIM i AS BYTE", "DIM x AS BYTE", "IF x = .0 THEN", "FOR i = .1 TO .3", "INC x", "NEXTT i", "END IF"}, nullptr,
       {{5, 41}}, "NEXTT"},
      {"END  IFF with a tab and a comment", "16F628A", {"DIM x AS BYTE", "IF x = .0 THEN", "x = .1", "END\tIFF ' end"},
       nullptr, {{3, 41}}, "(END IF)"},
      {"END IFFF", "16F84A", {"DIM x AS BYTE", "IF x = .0 THEN", "x = .1", "END IFFF"}, nullptr, {{3, 41}}, "IFFF"},
      {"DOO WHILE", "12F675", {"DIM x AS BYTE", "DOO", "INC x", "LOOP WHILE x < .3"}, nullptr, {{1, 41}}, "DOO"},
      {"LOOPP WHILE", "18F452", {"DIM x AS BYTE", "DO", "INC x", "LOOPP WHILE x < 0x3"}, nullptr, {{3, 41}}, "LOOPP"},
      {"selectt case in small letters, CASE ELSE", "16F877A",
       {"DIM x AS BYTE", "selectt case x", "case is = .1", "x = .2", "case else", "x = .3", "end select"}, nullptr,
       {{1, 41}}, "selectt"},
      {"SELECT CAS nested in a FOR", "16F877A",
       {"DIM x AS BYTE", "DIM i AS BYTE", "FOR i = .1 TO .2", "SELECT CAS x", "CASE IS = 'A'", "END SELECT", "NEXT"},
       nullptr, {{3, 41}}, "CAS"},
      {"END SELECTT nested in an IF", "16F877A",
       {"DIM x AS BYTE", "IF x = .0 THEN", "SELECT CASE x", "CASE IS = .1", "END SELECTT", "END IF"}, nullptr, {{4, 41}},
       "SELECTT"},
      {"ENDIF in a SUB", "16F628A",
       {"DIM x AS BYTE", "SUB T0IF", "IF x = .1 THEN", "x = .2", "ENDIF", "END SUB"}, nullptr, {{4, 41}}, "(END IF)"},
      {"IFF after a tab", "16F877A", {"DIM x AS BYTE", "\tIFF x = 'A,' THEN", "x = .2", "END IF"}, nullptr, {{1, 41}},
       "IFF"},
      {"NEXTT after a tab with a comment, in a SUB", "16F877A",
       {"DIM x AS BYTE", "DIM i AS BYTE", "SUB T0IF", "FOR i = .1 TO .2", "INC x", "\tnextt ' again", "END SUB"},
       Timer0Ticked("T0IF"), {{5, 41}}, "nextt"},
      {"END SUB, END IF and END SELECT with tabs and blanks", "16F877A",
       {"DIM x AS BYTE", "SUB T0IF", "If x = .1 Then", "INC x", "End\tIf", "Select  Case x", "Case Is = .2",
        "DEC x", "END \t SELECT", "End\tSub ' done"},
       Timer0Ticked("T0IF"), {}},
      {"DOO after THEN", "16F877A", {"DIM x AS BYTE", "IF x = .1 THEN DOO", "LOOP"}, nullptr, {{1, 41}}, "DOO"},
      {"LOOPP after THEN", "16F84A", {"DIM x AS BYTE", "DO", "IF x = .1 THEN LOOPP"}, nullptr, {{2, 41}}, "(LOOP)"},
      {"NEXTT after THEN", "18F452", {"DIM x AS BYTE", "FOR x = .1 TO .2", "IF x = .1 THEN NEXTT"}, nullptr, {{2, 41}},
       "(NEXT)"},
      {"two misspellings, two errors", "16F877A",
       {"DIM x AS BYTE", "DOO", "IFF x = .1 THEN", "x = .2", "ENDIF", "LOOPP"}, nullptr,
       {{1, 41}, {2, 41}, {4, 41}, {5, 41}}},
  };
  for (const ErrorCase& k : cases) ExpectErrors(k);
}

// Names that begin as block words do, and block lines written with odd
// spacing, build and run.
TEST(BlockWordsBreaker, NamesLikeBlockWordsAndOddSpacingRun) {
  const Lines program = {"DIM endx AS BYTE", "DIM doors AS BYTE", "DIM nextval AS BYTE", "DIM selector AS BYTE",
                         "DIM iffy AS BYTE", "DIM doo AS BYTE", "DIM loopp AS BYTE", "DIM nextt(3) AS BYTE",
                         "DIM casex AS BYTE", "DIM ender AS WORD",
                         "endx = .0", "doors = 0x0", "nextval = b'0'", "selector = 'A'", "iffy = .0", "doo = .0",
                         "loopp = .0", "ender = .0", "casex = .0",
                         "\tSELECT\t CASE   selector  ' pick",
                         "CASE\tIS = 'A'", "INC endx", "CASE ELSE ' other", "DEC endx", "End  Select",
                         "FOR doors = .1 TO .5", "INC nextval", "NEXT doors",
                         "Do ", "INC iffy", "Loop  While iffy < .4",
                         "nextt(.1) = .9", "doo = nextt(.1)",
                         "DO", "INC loopp", "LOOP UNTIL loopp = .3",
                         "IF endx = .1 THEN", "ender = ender + .300", "END IF",
                         "iff:", "INC casex", "IF casex < .2 THEN GOTO iff",
                         "selectt:", "endselect:", "done:", "GOTO done"};
  const std::pair<const char*, uint32_t> expected[] = {{"endx", 1},    {"nextval", 5},
                                                       {"iffy", 4},    {"doo", 9},     {"loopp", 3},
                                                       {"casex", 2}};
  for (const char* chip : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(chip);
    const CellBuild b = BuildCell(program, chip, Folder(std::string("blocknames") + chip), nullptr);
    ASSERT_FALSE(b.Refused()) << AllText(b);
    ASSERT_EQ(b.assemblerErrors, "");
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 1000000), qorsim::StopReason::kReached);
    for (const auto& [name, value] : expected) EXPECT_EQ(b.Value(name), value) << name;
    EXPECT_EQ(b.Value("ender", 2), 300u);
  }
}

// ---- Character constants holding a blank, a comma or a quote.

// SELECT CASE on a WORD: the CASE of 'A,' matches, as do the comparisons
// with ' ,' and 'A '; a comment of two characters after a value stays a
// comment.
// FOR, STEP, LOOP UNTIL and an assignment after THEN with held characters:
// ' ,' to 'A,' in steps of ' ' is 265 rounds.
TEST(CharacterConstantsBreaker, LoopsOfHeldCharactersRunOnEachChip) {
  const Lines program = {"DIM wv AS WORD", "DIM rounds AS WORD", "DIM u AS WORD", "rounds = .0",
                         "FOR wv = ' ,' TO 'A,' STEP ' '\t' wide", "INC rounds", "NEXT wv",
                         "u = ' ,'", "DO", "u = u + ' '", "LOOP UNTIL u = 'A,' ' stop",
                         "IF u = 'A,' THEN u = 'B '", "done:", "GOTO done"};
  for (const char* chip : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(chip);
    const CellBuild b = BuildCell(program, chip, Folder(std::string("heldloops") + chip), nullptr);
    ASSERT_FALSE(b.Refused()) << AllText(b);
    ASSERT_EQ(b.assemblerErrors, "");
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 5000000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("rounds", 2), 265u);
    EXPECT_EQ(b.Value("u", 2), 0x4220u);
  }
}

TEST(CharacterConstantsBreaker, CaseOfHeldCharactersMatchesOnEachChip) {
  const Lines program = {"DIM wv AS WORD", "DIM hit AS BYTE", "DIM more AS BYTE", "wv = 'A,'", "hit = .0", "more = .0",
                         "SELECT CASE wv", "CASE IS = 'A '\t' blank", "hit = .1", "CASE IS = 'A,' ' comma, here", "hit = .2",
                         "CASE ELSE ' a,b", "hit = .3", "END SELECT",
                         "SELECT CASE wv", "CASE IS > ' ,'", "INC more", "END SELECT",
                         "IF wv > 'A ' THEN INC more", "IF wv < 'B\"' THEN INC more ' a,'",
                         "more = more ' ,'", "done:", "GOTO done"};
  for (const char* chip : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(chip);
    const CellBuild b = BuildCell(program, chip, Folder(std::string("case") + chip), nullptr);
    ASSERT_FALSE(b.Refused()) << AllText(b);
    ASSERT_EQ(b.assemblerErrors, "");
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 1000000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("wv", 2), 0x412Cu);
    EXPECT_EQ(b.Value("hit"), 2u);
    EXPECT_EQ(b.Value("more"), 3u);
  }
}

// ---- Names refused at their DIM: the blocks that name them keep their
// partners.

TEST(RefusedNamesBreaker, BlockLinesNamingARefusedNameAddNoError) {
  const ErrorCase cases[] = {
      {"FOR of an assembler word", "16F877A", {"DIM c AS BYTE", "DIM x AS BYTE", "FOR c = .1 TO .3", "INC x", "NEXT c"}, nullptr,
       {{0, 38}}},
      {"IF block of b", "12F675", {"DIM b AS BYTE", "DIM x AS BYTE", "IF b = .1 THEN", "x = .1",
                                   "END IF"}, nullptr, {{0, 38}}},
      {"DO WHILE of c", "18F452", {"DIM c AS WORD", "DIM x AS BYTE", "DO", "INC x", "LOOP WHILE c < .5"}, nullptr, {{0, 38}}},
      {"LOOP UNTIL of c", "16F84A", {"DIM C AS BYTE", "DIM x AS BYTE", "DO", "INC x", "LOOP UNTIL c = .5"}, nullptr, {{0, 38}}},
      {"FOR whose limit is a refused name", "16F877A",
       {"DIM c AS BYTE", "DIM i AS BYTE", "FOR i = .1 TO c", "INC i", "NEXT"}, nullptr, {{0, 38}}},
      {"a refused name in a SUB, after THEN", "16F877A",
       {"DIM c AS BYTE", "DIM x AS BYTE", "SUB T0IF", "IF x = .1 THEN c = .2", "END SUB"}, Timer0Ticked("T0IF"),
       {{0, 38}}},
  };
  for (const ErrorCase& k : cases) ExpectErrors(k);
}

// On a chip of little RAM, the DIMs past its room are each one error; the
// FOR and IF blocks that use them keep their partners.
TEST(RefusedNamesBreaker, NoRoomOnASmallChipIsOneErrorEach) {
  for (const char* chip : {"16F84A", "12F675"}) {
    SCOPED_TRACE(chip);
    Lines program;
    for (int k = 0; k < 120; ++k) program.push_back("DIM v" + std::to_string(k) + " AS BYTE");
    program.insert(program.end(), {"FOR v119 = .1 TO .3", "v118 = v119", "NEXT", "IF v117 = .1 THEN", "INC v116",
                                   "END IF"});
    const CellBuild b = BuildCell(program, chip, Folder(std::string("noroom") + chip), nullptr);
    const ErrorList errors = Errors(b);
    ASSERT_FALSE(errors.empty());
    for (const auto& [line, number] : errors) {
      EXPECT_LT(line, 120) << number << "\n" << AllText(b);
      EXPECT_EQ(number, 62) << line;
    }
    EXPECT_EQ(errors.size(), static_cast<std::size_t>(120 - errors.front().first)) << AllText(b);
  }
}

// ---- Labels and long names.

// Labels alike in their first 25 characters but not the 26th are distinct;
// a GOTO in another case reaches its label.
TEST(LabelsBreaker, LabelsDistinctWithinWhatTheAssemblerReadsRun) {
  const std::string stem = "wait_for_the_left_sensor_";  // 25 characters
  const std::string full(80, 'q');
  const std::string va = "a" + std::string(79, 'q');
  const std::string vb = "b" + std::string(79, 'q');
  const Lines program = {"DIM hits AS BYTE", "DIM " + va + " AS WORD", "DIM " + vb + " AS WORD",
                         "hits = .0", "GOTO " + stem + "B",
                         stem + "A:", "hits = hits + .1", "GOTO " + full,
                         stem + "B:", "hits = hits + .10", "GOTO " + stem + "A",
                         full + ":", va + " = .1000", vb + " = " + va + " + " + va,
                         "Done:", "GOTO Done"};
  for (const char* chip : {"16F84A", "12F675", "18F452"}) {
    SCOPED_TRACE(chip);
    const CellBuild b = BuildCell(program, chip, Folder(std::string("labels") + chip), nullptr);
    ASSERT_FALSE(b.Refused()) << AllText(b);
    ASSERT_EQ(b.assemblerErrors, "");
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_Done", 1000000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("hits"), 11u);
    EXPECT_EQ(b.Value(vb, 2), 2000u);
  }
}

TEST(LabelsBreaker, AlikeAndLongLabelsAreOneErrorEach) {
  const std::string stem = "wait_for_the_left_sensor_x";  // 26 characters
  const std::string tooLong(81, 'k');
  const std::string twin = "reading_of_the_right_wheel_speed";  // 32 characters
  ASSERT_EQ(twin.size(), 32u);
  const ErrorCase cases[] = {
      {"alike in 26, jumps to both", "16F877A",
       {"DIM x AS BYTE", stem + "1:", "INC x", stem + "2:", "GOTO " + stem + "1", "GOTO " + stem + "2"}, nullptr, {{3, 38}}},
      {"a label too long, jumped to before it", "16F628A", {"DIM x AS BYTE", "GOTO " + tooLong, "INC x", tooLong + ":", "GOTO " + tooLong},
       nullptr, {{3, 43}}},
      {"a label too long, GOSUB", "16F877A", {"CALL " + tooLong, "fin:", "GOTO fin", tooLong + ":", "RETURN"}, nullptr, {{3, 43}}},
      {"a name too long in a FOR", "18F452", {"DIM " + tooLong + " AS BYTE", "FOR " + tooLong + " = .1 TO .2", "NEXT"},
       nullptr, {{0, 43}}},
  };
  for (const ErrorCase& k : cases) ExpectErrors(k);
}

// ---- A motor's counted steps past one byte.

namespace {

Configure Motor(const std::string& port, const std::string& rate) {
  return [=](veldrano::ProjectModel& m) {
    m.OscillatorHz = "4000000";
    m.Mot[0] = {false, 1, rate, port};
  };
}

// Cycles of the second stretch less the first's, and the motor's nibble at
// each label.
struct Stretches {
  double extra = 0;
  int after1 = -1;
  int after2 = -1;
};

Stretches RunStretches(CellBuild& b, const std::string& port) {
  Stretches s;
  uint64_t at[3] = {};
  const char* labels[] = {"LABEL_ta", "LABEL_tb", "LABEL_tc"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(b.sim->RunUntilLabel(labels[k], 80000000), qorsim::StopReason::kReached) << labels[k];
    at[k] = b.sim->Cycles();
    const std::string reg = port.rfind("GPIO", 0) == 0 ? "GPIO" : "PORTB";
    // GP3 is an input only: the eight-pin chip shows three of the four lines.
    const int nibble = b.sim->ReadRegister(reg) & (reg == "GPIO" ? 0x07 : 0x0F);
    if (k == 1) s.after1 = nibble;
    if (k == 2) s.after2 = nibble;
  }
  s.extra = static_cast<double>(at[2] - at[1]) - static_cast<double>(at[1] - at[0]);
  return s;
}

}  // namespace

// One half step, then the count: the stretches differ by count-1 periods and
// the pattern stands where count half steps leave it.
TEST(MotorBreaker, CountsPastOneByteKeepTheRateAndThePattern) {
  struct Case {
    const char* device;
    const char* port;
    std::string count;  // a literal, or a DIM's type and its value
    const char* type;
    int steps;
  };
  const Case cases[] = {
      {"16F84A", "PORTB0/3", ".256", "", 256},       {"16F628A", "PORTB0/3", "0x101", "", 257},
      {"12F675", "GPIO0/3", "b'100000001'", "", 257}, {"16F877A", "PORTB0/3", ".511", "WORD", 511},
      {"18F452", "PORTB0/3", ".1000", "LONG", 1000},  {"16F877A", "PORTB0/3", ".255", "BYTE", 255},
      {"16F628A", "PORTB0/3", ".256", "WORD", 256},
      {"18F452", "PORTB0/3", ".0", "WORD", 0},
      {"12F675", "GPIO0/3", ".300", "WORD", 300},    {"16F84A", "PORTB0/3", "0x2FF", "LONG", 767},
  };
  for (const Case& k : cases)
    for (const char* rate : {"1000", "12500"}) {
      SCOPED_TRACE(std::string(k.device) + " " + k.count + " " + k.type + " at " + rate);
      const std::string type = k.type;
      Lines program = {"MOTORON 1", "ta:", "MOTORSTEP 1 RIGHT HALF .1", "tb:"};
      if (type.empty()) {
        program.push_back("\tMOTORSTEP 1 RIGHT HALF " + k.count + " ' many");
      } else {
        program.insert(program.begin(), {"DIM cnt AS " + type, "cnt = " + k.count});
        program.push_back("motorstep 1 right half cnt");
      }
      program.insert(program.end(), {"tc:", "GOTO tc"});
      CellBuild b = BuildCell(program, k.device, Folder(std::string("motor") + k.device + k.count + k.type + rate),
                              Motor(k.port, rate));
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      const Stretches s = RunStretches(b, k.port);
      const double period = std::floor(1e6 / std::stod(rate));
      EXPECT_NEAR(s.extra, (k.steps - 1) * period, std::max(2.0, 0.001 * k.steps * period));
      // Half steps right: 8 12 4 6 2 3 1 9; after one step the pattern is 12.
      const int half[] = {8, 12, 4, 6, 2, 3, 1, 9};
      const int mask = std::string(k.port).rfind("GPIO", 0) == 0 ? 0x07 : 0x0F;
      EXPECT_EQ(s.after1, half[1] & mask);
      EXPECT_EQ(s.after2, half[(1 + k.steps) % 8] & mask);
    }
}

// A LONG count past two bytes runs its steps, or is refused at its line.
TEST(MotorBreaker, LongCountPastTwoBytesEndsOrIsRefused) {
  const Lines program = {"DIM cnt AS LONG", "cnt = .65537", "MOTORON 1", "ta:", "MOTORSTEP 1 RIGHT HALF .1", "tb:",
                         "MOTORSTEP 1 RIGHT HALF cnt", "tc:", "GOTO tc"};
  CellBuild b = BuildCell(program, "16F877A", Folder("motorlong"), Motor("PORTB0/3", "12500"));
  if (b.Refused()) {
    EXPECT_EQ(b.linesWithDiagnostics, (std::set<long>{6})) << AllText(b);
    return;
  }
  ASSERT_EQ(b.assemblerErrors, "");
  const Stretches s = RunStretches(b, "PORTB0/3");
  EXPECT_NEAR(s.extra, 65536 * 80.0, 65536 * 80.0 * 0.01);
}


// ---- Faults found: each case asserts the right behaviour.

// A SUB refused for a flag a page owns, and an END SUB misspelled, still
// close their block: the next SUB is no nested one (65).
TEST(FaultsBreaker, SubAfterARefusedOrMisspelledSubBlockIsNotNested) {
  const ErrorCase cases[] = {
      {"the owned flag's SUB twice", "16F877A",
       {"DIM t AS BYTE", "SUB RBIF", "INC t", "END SUB", "SUB RBIF", "DEC t", "END SUB"}, Counter1(),
       {{1, 77}, {4, 77}}},
      {"an owned SUB then one of a free flag", "16F877A",
       {"DIM t AS BYTE", "SUB RBIF", "INC t", "END SUB", "SUB T0IF", "DEC t", "END SUB"},
       [](veldrano::ProjectModel& m) {
         Counter1()(m);
         Timer0Ticked("T0IF")(m);
       },
       {{1, 77}}},
      {"END SUBB then another SUB", "16F877A",
       {"DIM x AS BYTE", "SUB T0IF", "INC x", "END SUBB", "SUB RBIF", "DEC x", "END SUB"}, nullptr, {{3, 41}}, "SUBB"},
      {"a refused SUB closed by END SUBB", "16F84A",
       {"DIM t AS BYTE", "SUB RBIF", "INC t", "END SUBB", "SUB T0IF", "DEC t", "END SUB"}, Counter1(),
       {{1, 77}, {3, 41}}},
  };
  for (const ErrorCase& k : cases) ExpectErrors(k);
}

// END FUNCTIONN, SELECTCASE and ENDIFF: one 41 at the line, naming the word,
// and the block it meant is kept; CASEE is below.
TEST(FaultsBreaker, OtherMisspelledBlockWordsAreOneErrorNamingThem) {
  const ErrorCase cases[] = {
      {"END FUNCTIONN", "16F877A",
       {"DIM x AS BYTE", "FUNCTION twice (a AS BYTE) AS BYTE", "x = .7", "END FUNCTIONN"}, nullptr, {{3, 41}},
       "FUNCTIONN"},
      // Glued SELECT and CASE, as ENDSELECT is glued.
      {"SELECTCASE", "16F877A", {"DIM x AS BYTE", "SELECTCASE x", "CASE IS = .1", "x = .2", "END SELECT"}, nullptr,
       {{1, 41}}, "SELECTCASE"},
      {"ENDIFF", "16F877A", {"DIM x AS BYTE", "IF x = .0 THEN", "x = .1", "ENDIFF"}, nullptr, {{3, 41}}, "ENDIFF"},
  };
  for (const ErrorCase& k : cases) ExpectErrors(k);
}

// CASEE in a SELECT block: one 41 at its line; the SELECT above it is not
// refused for want of a CASE.
TEST(FaultsBreaker, MisspelledCaseIsOneErrorAtItsLine) {
  const ErrorCase cases[] = {
      {"CASEE", "16F877A", {"DIM x AS BYTE", "SELECT CASE x", "CASEE IS = .1", "x = .2", "END SELECT"}, nullptr,
       {{2, 41}}},
  };
  for (const ErrorCase& k : cases) ExpectErrors(k);
}

// A DIM of W refused: INC w, IF w = .1 and an assignment from w add no error.
TEST(FaultsBreaker, LinesNamingARefusedWAddNoError) {
  const ErrorCase cases[] = {
      {"W then INC and a comparison", "16F628A",
       {"DIM w AS BYTE", "DIM x AS BYTE", "INC w", "IF w = .1 THEN x = .2", "x = w + .1"}, nullptr, {{0, 38}}},
  };
  for (const ErrorCase& k : cases) ExpectErrors(k);
}

// A SELECT CASE of a name refused at its DIM still opens its block: its CASE
// and END SELECT add no error.
TEST(FaultsBreaker, SelectCaseOfARefusedNameKeepsItsBlock) {
  const ErrorCase cases[] = {
      {"SELECT CASE of a register's name", "16F628A",
       {"DIM status AS BYTE", "DIM x AS BYTE", "SELECT CASE status", "CASE IS = .1", "x = .1", "END SELECT"}, nullptr,
       {{0, 38}}},
      {"SELECT CASE of a name too long", "18F452",
       {"DIM " + std::string(81, 'z') + " AS BYTE", "DIM x AS BYTE", "SELECT CASE " + std::string(81, 'z'),
        "CASE IS = .1", "x = .1", "END SELECT"},
       nullptr, {{0, 43}}},
  };
  for (const ErrorCase& k : cases) ExpectErrors(k);
}

// Twins in 32 characters whose later DIM is of a wider kind: the later one is
// refused (43); the earlier is kept, and its uses take it.
TEST(FaultsBreaker, TheKeptTwinOfAWiderLaterTwinStaysDefined) {
  const std::string twin = "reading_of_the_right_wheel_speed";  // 32 characters
  const ErrorCase cases[] = {
      {"twins in 32 characters, the WORD after the BYTE", "16F877A",
       {"DIM " + twin + "_byte AS BYTE", "DIM " + twin + "_word AS WORD", twin + "_byte = .1", twin + "_word = .2",
        "IF " + twin + "_word = .2 THEN", twin + "_byte = .3", "END IF"},
       nullptr, {{1, 43}}},
      {"twins in 32 characters, the LONG after the WORD, used in a FOR", "18F452",
       {"DIM " + twin + "_w AS WORD", "DIM " + twin + "_l AS LONG", "FOR " + twin + "_l = .1 TO .2", "NEXT",
        "FOR " + twin + "_w = .1 TO .2", "NEXT"},
       nullptr, {{1, 43}}},
  };
  for (const ErrorCase& k : cases) ExpectErrors(k);
}

// A jump to a label written in another case, or to no label, is refused at
// its line, never left to the assembler.
TEST(FaultsBreaker, AJumpToAnUndefinedLabelIsRefusedByTheCompiler) {
  for (const Lines& program : {Lines{"top:", "GOTO TOP"}, Lines{"DIM x AS BYTE", "GOTO nowhere", "top:", "GOTO top"}}) {
    SCOPED_TRACE(program[1]);
    const CellBuild b = BuildCell(program, "16F877A", Folder("jumps"), nullptr);
    if (b.Refused()) {
      EXPECT_EQ(b.linesWithDiagnostics, (std::set<long>{1})) << AllText(b);
    } else {
      EXPECT_EQ(b.assemblerErrors, "");
    }
  }
}

// ON TIMER's period written .9, 0x09 or b'1001' builds, or is refused naming
// the period as written.
TEST(FaultsBreaker, OnTimerPeriodInEveryLiteralForm) {
  for (const char* period : {".9", "0x09", "b'1001'", "0b1001"}) {
    SCOPED_TRACE(period);
    const CellBuild b = BuildCell({"DIM t AS BYTE", std::string("ON TIMER ") + period + " INC t"}, "16F628A",
                                  Folder("ontimerforms"), nullptr);
    if (b.Refused()) {
      EXPECT_NE(AllText(b).find(period), std::string::npos) << AllText(b);
    } else {
      EXPECT_EQ(b.assemblerErrors, "");
    }
  }
}

// A counted step inside the user's FOR: three stretches of 300 half steps,
// and a WORD count of 0 runs none.
TEST(MotorBreaker, CountedStepsInsideAForLoop) {
  const Lines program = {"DIM cnt AS WORD", "DIM none AS WORD", "DIM i AS BYTE", "cnt = .300", "none = .0",
                         "MOTORON 1", "FOR i = .1 TO .3", "MOTORSTEP 1 RIGHT HALF cnt", "NEXT i",
                         "MOTORSTEP 1 RIGHT HALF none", "done:", "GOTO done"};
  for (const char* chip : {"16F84A", "16F877A", "18F452"}) {
    SCOPED_TRACE(chip);
    CellBuild b = BuildCell(program, chip, Folder(std::string("motorfor") + chip), Motor("PORTB0/3", "12500"));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    const uint64_t start = b.sim->Cycles();
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 5000000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.sim->ReadRegister("PORTB") & 0x0F, 2);  // 900 half steps: 8 12 4 6 2
    EXPECT_NEAR(static_cast<double>(b.sim->Cycles() - start), 900 * 80.0, 900 * 80.0 * 0.01);
  }
}

// Names of 80 characters in arrays and LONG arithmetic: the generated lines
// stay within what the assembler reads, and the program runs.
TEST(LabelsBreaker, LongestNamesInArraysAndLongArithmeticRun) {
  const std::string arr = "a" + std::string(79, 'r');
  const std::string idx = "i" + std::string(79, 'x');
  const std::string big = "l" + std::string(79, 'g');
  const std::string sum = "s" + std::string(79, 'm');
  const Lines program = {"DIM " + arr + "(6) AS WORD", "DIM " + idx + " AS BYTE", "DIM " + big + " AS LONG",
                         "DIM " + sum + " AS LONG", idx + " = .3", arr + "(" + idx + ") = .1234",
                         big + " = .10000", sum + " = " + big + " * " + arr + "(" + idx + ")",
                         sum + " = " + sum + " + " + big, sum + " = " + sum + " - " + arr + "(.3)", "done:", "GOTO done"};
  for (const char* chip : {"16F628A", "16F877A", "18F452"}) {
    SCOPED_TRACE(chip);
    const CellBuild b = BuildCell(program, chip, Folder(std::string("longest") + chip), nullptr);
    ASSERT_FALSE(b.Refused()) << AllText(b);
    ASSERT_EQ(b.assemblerErrors, "");
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value(sum, 3), 12340000u + 10000u - 1234u);  // LONG holds three bytes
  }
}

// A BIT variable as a motor's count runs, or is refused naming its kind, not
// as a name not defined.
TEST(FaultsBreaker, BitCountOfAMotorRunsOrIsRefusedForItsKind) {
  const Lines program = {"DIM cnt AS BIT", "cnt = .1", "MOTORON 1", "MOTORSTEP 1 RIGHT HALF cnt", "done:", "GOTO done"};
  CellBuild b = BuildCell(program, "16F877A", Folder("motorbit"), Motor("PORTB0/3", "1000"));
  if (b.Refused()) {
    EXPECT_EQ(Errors(b).size(), 1u) << AllText(b);
    EXPECT_EQ(AllText(b).find(veldrano::LoadText(6)), std::string::npos) << AllText(b);
    return;
  }
  ASSERT_EQ(b.assemblerErrors, "");
  ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
  EXPECT_EQ(b.sim->ReadRegister("PORTB") & 0x0F, 12);
}


// An assignment whose = is glued to its value (x =.3) is one 41 naming
// nothing, to a name spelled as a doubled block word too: no block word is
// named and no block is opened or closed.
TEST(FaultsBreaker, GluedAssignmentToABlockLikeNameIsNotABlockWord) {
  for (const char* name : {"doo", "nextt", "loopp", "iff"}) {
    SCOPED_TRACE(name);
    const std::string n = name;
    const CellBuild plain = BuildCell({"DIM x AS BYTE", "x =.3"}, "16F877A", Folder("gluedplain"), nullptr);
    const CellBuild b = BuildCell({"DIM " + n + " AS BYTE", n + " =.3"}, "16F877A", Folder("glued"), nullptr);
    EXPECT_EQ(Errors(b), Errors(plain)) << AllText(b);
    EXPECT_EQ(AllText(b).find("(" + vb::UCase(n.substr(0, n.size() - 1)) + ")"), std::string::npos) << AllText(b);
  }
}

