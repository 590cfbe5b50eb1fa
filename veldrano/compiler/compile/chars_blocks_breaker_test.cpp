// Character constants in the statements that take a value, with comments
// glued and tabbed after them, run on each device class; SUB blocks as users
// write them, each fault one error at its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data_eeprom.h"
#include "hardware_usart.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/texts/text_number_test_support.h"

namespace {

using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using Lines = std::vector<std::string>;

std::filesystem::path Folder(const std::string& name) { return veldrano::compiler::testing::CellFolder("chars_blocks_breaker", name); }

void TickTimer0(veldrano::ProjectModel& m) {
  m.InterruptFlagBits[0] = m.DeviceName == "18F452" ? "TMR0IF" : "T0IF";
  m.InterruptEnabled[0] = 1;
}

// Error numbers with their lines (-1: none), in the order posted.
std::vector<std::pair<long, int>> Errors(const CellBuild& b) {
  std::vector<std::pair<long, int>> out;
  for (std::size_t i = 0; i < b.diagnostics.size(); ++i) {
    if (b.diagnostics[i].rfind("Total", 0) == 0) continue;
    out.emplace_back(b.diagnosticLines[i].value_or(-1), veldrano::testing::TextNumberOf(b.diagnostics[i]));
  }
  return out;
}

}  // namespace

// Each h counts one condition that held: 12 one-line and block IFs, the CASE
// that matched adds its constant, the FOR and DO limits count 45 rounds.
TEST(CharacterConstantStatements, EveryPlaceGivesTheCharactersValueOnEachDeviceClass) {
  const Lines program = {
      "DIM b1 AS BYTE", "DIM b2 AS BYTE", "DIM b3 AS BYTE", "DIM b4 AS BYTE", "DIM b5 AS BYTE", "DIM b6 AS BYTE",
      "DIM b7 AS BYTE", "DIM b8 AS BYTE", "DIM c1 AS BYTE", "DIM c2 AS BYTE", "DIM c3 AS BYTE", "DIM h AS BYTE",
      "DIM sv AS BYTE", "DIM nv AS BYTE", "DIM i AS BYTE", "DIM w1 AS WORD", "DIM l1 AS LONG",
      "\tb1 = ' '\t' blank", "b2 = '''", "b3 = ','", "b4 = '\\'", "b5 = '&'", "b6 = '\"'", "b7 = '\t'", "b8 = 'a'",
      "c1 = 'A''note'", "c2 = 'A'\t' tab note", "c3 = ' ' + '&' 'ok'", "w1 = 'AB'", "l1 = 'ABC'", "h = .0", "nv = .0",
      "IF b1 = ' ' THEN INC h", "IF b3 = ',' THEN INC h", "IF b2 = ''' THEN INC h", "IF b4 = '\\' THEN INC h",
      "IF b6 = '\"' THEN INC h", "IF b7 = '\t' THEN INC h", "IF b8 <> 'A' THEN INC h", "IF w1 = 'AB' THEN INC h",
      "IF l1 = 'ABC' THEN INC h", "IF b3 = ',' THEN INC h 'note'", "IF b3 = ','\tTHEN INC h' note",
      "IF b1 < '&' THEN", "\tINC h", "END IF",
      "SELECT CASE b3", "CASE IS = ' '", "INC sv", "CASE IS = ','\t' comma", "sv = ','", "CASE IS < '&'", "INC sv",
      "END SELECT",
      "FOR i = ' ' TO '&'", "INC nv", "NEXT", "FOR i = 'a' TO 'c'", "INC nv", "NEXT",
      "DO", "INC nv", "LOOP UNTIL nv = '-'",
      "POKE ' ', '&'", "PEEK ' ', b8",
      "done:", "GOTO done"};
  const std::pair<const char*, uint32_t> expected[] = {
      {"b1", 32}, {"b2", 39}, {"b3", 44}, {"b4", 92}, {"b5", 38}, {"b6", 34}, {"b7", 9}, {"b8", 38},
      {"c1", 65}, {"c2", 65}, {"c3", 70}, {"h", 12}, {"sv", 44}, {"nv", 45}};
  for (const char* chip : {"16F877A", "18F452", "16F628A", "12F675", "16F84A"}) {
    SCOPED_TRACE(chip);
    const CellBuild b = BuildCell(program, chip, Folder(std::string("places") + chip), nullptr);
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    qorsim::DataEeprom eeprom;
    b.sim->Attach(eeprom);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 1000000), qorsim::StopReason::kReached);
    for (const auto& [name, value] : expected) EXPECT_EQ(b.Value(name), value) << name;
    EXPECT_EQ(b.Value("w1", 2), 0x4142u);
    EXPECT_EQ(b.Value("l1", 3), 0x414243u);
  }
}

TEST(CharacterConstantStatements, UsartSendsEachCharacterOfTheList) {
  const Lines program = {"USART SEND ' ' & ',' & ''' & '\\' & '&' & '\"' & 'A' & 'a' & '\t' ' note", "done:",
                         "GOTO done"};
  for (const char* chip : {"16F877A", "18F452", "16F628A"}) {
    SCOPED_TRACE(chip);
    const bool portB = std::string(chip) == "16F628A";
    const CellBuild b = BuildCell(program, chip, Folder(std::string("usart") + chip), [portB](veldrano::ProjectModel& m) {
      m.Rs232Settings = {true, portB ? "PORTB,1" : "PORTC,7", portB ? "PORTB,2" : "PORTC,6", "9600"};
    });
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    qorsim::HardwareUsart usart;
    b.sim->Attach(usart);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 1000000), qorsim::StopReason::kReached);
    while (!usart.Idle()) b.sim->Step();
    EXPECT_EQ(std::string(usart.Sent().begin(), usart.Sent().end()), " ,'\\&\"Aa\t");
  }
}

// Lower case, comments after SUB and END SUB, a label inside, and a SUB
// after a FUNCTION: the handler runs and sets its values.
TEST(SubBlockForms, HandlerWrittenAsUsersWriteItRuns) {
  for (const char* chip : {"16F877A", "16F628A", "12F675", "16F84A"}) {
    SCOPED_TRACE(chip);
    const Lines program = {"DIM ticks AS BYTE", "DIM got AS BYTE", "ticks = .0", "top:",
                           "IF ticks < '#' THEN GOTO top", "done:", "GOTO done",
                           "FUNCTION twice (a AS BYTE) AS BYTE", "got = .7", "END FUNCTION",
                           "sub t0if ' timer", "\tinc ticks", "inner:", "\tgot = ','\t' comma", "end sub ' done"};
    const CellBuild b = BuildCell(program, chip, Folder(std::string("subrun") + chip), TickTimer0);
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 1000000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("ticks"), 35u);
    EXPECT_EQ(b.Value("got"), 44u);
  }
}

// Each form is one error at its line, or none; a SUB inside a FUNCTION is
// left out with the block, so its ticked flag has no handler (152, no line)
// rather than a program the assembler refuses.
TEST(SubBlockForms, EachFormIsOneErrorAtItsLineOrNone) {
  const std::string function = "FUNCTION twice (a AS BYTE) AS BYTE";
  struct Case {
    const char* name;
    Lines source;
    std::vector<std::pair<long, int>> errors;
  };
  const Case cases[] = {
      {"left open, no line end", {"DIM x AS BYTE", "x = .1", "SUB T0IF", "INC x"}, {{2, 65}}},
      {"left open, line end", {"DIM x AS BYTE", "x = .1", "SUB T0IF", "INC x", ""}, {{2, 65}}},
      {"left open, error inside", {"DIM x AS BYTE", "x = 10", "SUB T0IF", "x = 10"}, {{1, 6}, {3, 6}, {2, 65}}},
      {"comments after", {"DIM x AS BYTE", "SUB T0IF 'tick'", "INC x", "END SUB 'end'"}, {}},
      {"glued comment", {"DIM x AS BYTE", "Sub T0if", "inc x", "End Sub'end"}, {}},
      {"end sub twice", {"DIM x AS BYTE", "SUB T0IF", "END SUB", "END SUB"}, {{3, 66}}},
      {"same flag twice", {"DIM x AS BYTE", "SUB T0IF", "INC x", "END SUB", "SUB T0IF", "END SUB"}, {{4, 77}}},
      {"sub in a function", {"DIM x AS BYTE", function, "SUB T0IF", "INC x", "END SUB", "END FUNCTION"}, {{-1, 152}}},
      {"on timer in a function", {"DIM x AS BYTE", function, "ON TIMER 1000 TOGGLE RB0", "END FUNCTION", "SUB T0IF",
                                  "END SUB"}, {}},
  };
  for (const Case& k : cases) {
    const CellBuild b = BuildCell(k.source, "16F877A", Folder("subforms"), TickTimer0);
    EXPECT_EQ(Errors(b), k.errors) << k.name << "\n" << ::testing::PrintToString(b.diagnostics);
    EXPECT_EQ(b.assemblerErrors, "") << k.name;
  }
}

// A second handler of timer 0 under another spelling (sub t0if, or TMR0IF,
// the name the Interrupt window gives it) is the same flag twice: 77.
TEST(SubBlockForms, SecondHandlerOfAFlagInAnotherSpellingIsRefused) {
  for (const char* second : {"sub t0if", "SUB TMR0IF"}) {
    SCOPED_TRACE(second);
    const Lines program = {"DIM a AS BYTE", "DIM bb AS BYTE", "SUB T0IF", "INC a", "END SUB", second, "INC bb",
                           "END SUB"};
    const CellBuild b = BuildCell(program, "16F877A", Folder("twonames"), TickTimer0);
    EXPECT_EQ(Errors(b), (std::vector<std::pair<long, int>>{{5, 77}}));
  }
}

// Four characters between quotes where a value has to follow, after a word
// as after an operator, are a constant not valid, not a comment.
TEST(CharacterConstantStatements, FourCharactersAfterAKeywordAre21) {
  for (const char* line : {"FOR x = .1 TO 'ABCD'", "PRINT 'ABCD'", "USART SEND 'ABCD'", "POKE 'ABCD', .5"}) {
    SCOPED_TRACE(line);
    const CellBuild b = BuildCell({"DIM x AS BYTE", line, "NEXT"}, "16F877A", Folder("four"),
                                  [](veldrano::ProjectModel& m) {
                                    m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
                                    veldrano::compiler::testing::WireEightBitLcd(m);
                                  });
    const std::vector<std::pair<long, int>> errors = Errors(b);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), (std::pair<long, int>{1, 21}));
  }
}

// After a statement word a value follows (PAUSE, SLEEP, CASE, SELECT CASE,
// LOCATE), a constant holding a blank or a comma is read as a plain one: the
// same one error at its line as 'AB' there.
TEST(CharacterConstantStatements, HeldCharactersAfterAStatementWordAreReadAsAPlainConstant) {
  const auto errorsWith = [](const std::string& place, const std::string& constant) {
    Lines program = {"DIM x AS BYTE", "SELECT CASE x", "CASE IS = .1", place, "END SELECT"};
    program[3].replace(program[3].find('@'), 1, constant);
    const CellBuild b = BuildCell(program, "16F877A", Folder("held after a word"),
                                  [](veldrano::ProjectModel& m) { veldrano::compiler::testing::WireEightBitLcd(m); });
    return std::make_pair(Errors(b), b.diagnostics);
  };
  for (const std::string line : {"PAUSE @", "\tSLEEP @", "CASE @", "CASE @ ' note", "LOCATE @, .1"}) {
    const auto plain = errorsWith(line, "'AB'");
    ASSERT_EQ(plain.first.size(), 1u) << ::testing::PrintToString(plain.second);
    for (const char* held : {"'A '", "'A,'", "' ,'"}) {
      SCOPED_TRACE(line + " with " + held);
      const auto got = errorsWith(line, held);
      EXPECT_EQ(got.first, plain.first) << ::testing::PrintToString(got.second);
    }
  }
}

// A comment glued to an element whose index is a character constant.
TEST(CharacterConstantStatements, CommentGluedAfterACharacterIndex) {
  const Lines program = {"DIM t(45) AS BYTE", "DIM r AS BYTE", "t(''') = .3'set", "t(',') = .4'set", "t(' ') = .5' set",
                         "r = t(''')'get", "r = r + t(',')'get", "done:", "GOTO done"};
  for (const char* chip : {"16F877A", "18F452"}) {
    SCOPED_TRACE(chip);
    const CellBuild b = BuildCell(program, chip, Folder(std::string("glued") + chip), nullptr);
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("r"), 7u);
  }
}
