// Constants in every form where IF, LOOP UNTIL, FOR, SELECT CASE, DIM and
// SOUND take them: compiled from BASIC, assembled and run on the simulator,
// each acts by its value. A badly written constant, a form the place does not
// take and a value past the place's range are a counted error at their line.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basic_program.h"
#include "pins.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/base/token_literal.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using Lines = std::vector<std::string>;

const char* const kDevices[] = {"16F877A", "18F452"};

// A constant as written and the value it stands for.
struct Form {
  const char* text;
  uint32_t value;
};

const std::vector<Form> kValueForms = {{".5", 5},       {"0x5", 5},       {"b'101'", 5}, {"'A'", 65},
                                       {".2", 2},       {".300", 300},    {"0X12C", 300}, {"B'1'", 1},
                                       {"'AB'", 0x4142}, {"' '", 32},     {".0", 0}};

// %F the form, %V its value as a dot decimal, %R the row's result variable.
std::string Filled(std::string line, const Form& form, const std::string& result) {
  const auto put = [&line](const std::string& mark, const std::string& text) {
    for (std::size_t at; (at = line.find(mark)) != std::string::npos;) line.replace(at, mark.size(), text);
  };
  put("%F", form.text);
  put("%V", "." + std::to_string(form.value));
  put("%R", result);
  return line;
}

// One program per place: `fragment` once for each form, its result in the
// WORD r<n>, compared with the form's value (or `fixed`).
void ExpectPlace(const std::string& place, const Lines& declarations, const Lines& fragment,
                 const std::vector<Form>& forms, int64_t fixed = -1) {
  for (const char* device : kDevices) {
    SCOPED_TRACE(std::string(device) + " " + place);
    Lines source = declarations;
    for (std::size_t i = 0; i < forms.size(); ++i) source.push_back("DIM r" + std::to_string(i) + " AS WORD");
    for (std::size_t i = 0; i < forms.size(); ++i)
      for (const std::string& line : fragment) source.push_back(Filled(line, forms[i], "r" + std::to_string(i)));
    source.insert(source.end(), {"done:", "GOTO done"});
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram("literal_places_run", source, device, place);
    ASSERT_TRUE(p.sim);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000000), qorsim::StopReason::kReached);
    const auto at = qorsim::CblockAddresses(p.asmLines);
    for (std::size_t i = 0; i < forms.size(); ++i)
      EXPECT_EQ(qorsim::VariableValue(*p.sim, at, "r" + std::to_string(i), 2),
                fixed >= 0 ? static_cast<uint32_t>(fixed) : forms[i].value)
          << forms[i].text;
  }
}

// x holds the value, set from its dot decimal; the result is x only when the
// condition met the constant, and never when a test beside it held.
TEST(LiteralPlacesRun, ConditionsCompareWithTheConstantsValue) {
  ExpectPlace("if", {"DIM x AS WORD"},
              {"x = %V", "%R = .1", "IF x = %F THEN %R = x", "IF x <> %F THEN %R = .1",
               "IF x > %F THEN %R = .1", "IF %F < x THEN %R = .1"},
              kValueForms);
  ExpectPlace("select", {"DIM x AS WORD"},
              {"x = %V", "%R = .1", "SELECT CASE x", "CASE IS > %F", "%R = .2", "CASE IS = %F", "%R = x",
               "CASE ELSE", "%R = .3", "END SELECT"},
              kValueForms);
  ExpectPlace("loop_until", {}, {"%R = .0", "DO", "%R = %R + .1", "LOOP UNTIL %R = %F"},
              {{".5", 5}, {"0x5", 5}, {"b'101'", 5}, {"'A'", 65}, {".300", 300}, {"'\"'", 34}});
}

// A bit is compared with 0 or 1 in any form.
TEST(LiteralPlacesRun, BitConditionsTakeZeroAndOneInAnyForm) {
  const std::vector<Form> ones = {{".1", 1}, {"0x1", 1}, {"b'1'", 1}, {"B'01'", 1}, {"0X01", 1}};
  ExpectPlace("bit_if", {"DIM fl AS BIT"},
              {"fl = .1", "%R = .0", "IF fl = %F THEN %R = .1", "fl = .0", "IF fl = %F THEN %R = .2"}, ones);
  const std::vector<Form> zeros = {{".0", 0}, {"0x0", 0}, {"b'0'", 0}, {"0x00", 0}};
  ExpectPlace("bit_case", {"DIM fl AS BIT"},
              {"fl = .0", "%R = .1", "SELECT CASE fl", "CASE IS = %F", "%R = .0", "END SELECT"}, zeros);
}

// A bit is given 0 or 1 in any form.
TEST(LiteralPlacesRun, BitsTakeZeroAndOneInAnyForm) {
  ExpectPlace("bit_assign", {"DIM fl AS BIT"},
              {"%R = .7", "fl = .1", "fl = %F", "IF fl = .1 THEN %R = .1", "IF fl = .0 THEN %R = .0"},
              {{".1", 1}, {"0x01", 1}, {"B'1'", 1}, {"0X1", 1}, {".01", 1}, {".0", 0}, {"0x00", 0}, {"b'0'", 0},
               {"B'00'", 0}});
}

// The counter runs from the start to the limit in the steps written.
TEST(LiteralPlacesRun, ForCountsToTheConstantsValue) {
  ExpectPlace("for_limit", {"DIM i AS WORD"}, {"%R = .0", "FOR i = .1 TO %F", "%R = %R + .1", "NEXT"},
              {{".5", 5}, {"0x5", 5}, {"b'101'", 5}, {"'A'", 65}, {".300", 300}, {"0X12C", 300}});
  ExpectPlace("for_start", {"DIM i AS WORD"}, {"FOR i = %F TO %F", "%R = i", "NEXT"},
              {{".5", 5}, {"0x5", 5}, {"b'101'", 5}, {"'A'", 65}, {".300", 300}, {".0", 0}});
  ExpectPlace("for_step", {"DIM i AS BYTE"},
              {"%R = .0", "FOR i = .0 TO .10 STEP %F", "%R = %R + .1", "NEXT"},
              {{".2", 2}, {"0x2", 2}, {"b'10'", 2}, {"0X02", 2}}, 6);
}

// A pin named in DIM by its bit in any number form.
TEST(LiteralPlacesRun, DimNamesThePinOfTheBitsValue) {
  for (const char* device : kDevices) {
    SCOPED_TRACE(device);
    const Lines source = {"DIM p0 AS PORTB 3", "DIM p1 AS PORTB .5", "DIM p2 AS PORTB 0x6", "DIM p3 AS PORTB b'111'",
                          "DIM p4 AS PORTB .0", "TRISB = .0", "PORTB = .0", "p0 = .1", "p1 = .1", "p2 = .1",
                          "p3 = .1", "p4 = .1", "done:", "GOTO done"};
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram("literal_places_run", source, device, "dim_pin");
    ASSERT_TRUE(p.sim);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->ReadRegister("PORTB"), 0xE9);
  }
}

// An array's bound in any number form: its last element holds a value apart
// from the variable declared after it.
TEST(LiteralPlacesRun, DimSizesTheArrayByTheBoundsValue) {
  const std::vector<Form> bounds = {{"5", 5}, {".5", 5}, {"0x5", 5}, {"b'101'", 5}};
  for (const char* device : kDevices) {
    SCOPED_TRACE(device);
    Lines source;
    for (std::size_t i = 0; i < bounds.size(); ++i) {
      const std::string n = std::to_string(i);
      source.push_back("DIM a" + n + "(" + bounds[i].text + ") AS BYTE");
      source.push_back("DIM b" + n + " AS BYTE");
    }
    for (std::size_t i = 0; i < bounds.size(); ++i) {
      const std::string n = std::to_string(i);
      source.insert(source.end(), {"b" + n + " = .0", "a" + n + "(.5) = .7" , "a" + n + "(.0) = .9"});
    }
    source.insert(source.end(), {"done:", "GOTO done"});
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram("literal_places_run", source, device, "dim_array");
    ASSERT_TRUE(p.sim);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    const auto at = qorsim::CblockAddresses(p.asmLines);
    for (std::size_t i = 0; i < bounds.size(); ++i) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(qorsim::VariableValue(*p.sim, at, "b" + n, 1), 0u) << bounds[i].text;
      EXPECT_EQ(p.sim->Read(at.at("a" + n) + 5), 7u) << bounds[i].text;
    }
  }
}

// SOUND plays whole periods of the plain decimal frequency for the duration.
TEST(LiteralPlacesRun, SoundPlaysThePlainDecimalTone) {
  for (const char* device : kDevices) {
    SCOPED_TRACE(device);
    const Lines source = {"TRISB = .0", "RB0 = .0", "SOUND RB0 1000 5000", "SOUND RB0 2000 3000", "done:", "GOTO done"};
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram("literal_places_run", source, device, "sound");
    ASSERT_TRUE(p.sim);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    int rising = 0;
    for (const auto& [cycle, level] : p.sim->Pins().History("RB0")) rising += level ? 1 : 0;
    EXPECT_EQ(rising, 5 + 6);
  }
}

// The line of the program (counted from 0) that draws an error, and its
// text: the token, text `text`, then `after`.
struct Refused {
  Lines source;
  int line;
  std::string token;
  int text;
  std::string after = {};
};

void ExpectRefused(const std::vector<Refused>& rows) {
  for (const char* device : kDevices) {
    for (const Refused& row : rows) {
      SCOPED_TRACE(std::string(device) + ": " + row.source[static_cast<std::size_t>(row.line)]);
      veldrano::compiler::testing::CompileFixture fx(row.source, -1, device);
      const veldrano::compiler::CompileResult result = veldrano::compiler::CompileProject(*fx.compiler);
      EXPECT_GE(result.errorCount, 2);  // the error and the closing total
      const std::string expected = std::to_string(row.line) + " - " + row.token + veldrano::LoadText(row.text) + row.after;
      std::string all;
      for (const std::string& d : fx.diagnostics.lines) all += d + "\n";
      EXPECT_NE(all.find(expected + "\n"), std::string::npos) << "expected " << expected << " in\n" << all;
    }
  }
}

constexpr int kBitValue = 5;
constexpr int kNoValidNumber = 7;
constexpr int kNotManaged = 54;
constexpr int kNotDefined = 6;
constexpr int kNotValid = 21;
constexpr int kCannotPlay = 34;
constexpr int kCondition = 37;
constexpr int kOperator = 40;
constexpr int kPortBit = 44;
constexpr int kSoundWrong = 55;
constexpr int kNoThen = 46;
constexpr int kOverflow = 62;

TEST(LiteralPlacesRun, BadlyWrittenOrOutOfRangeConstantsAreErrorsAtTheirLine) {
  const auto with = [](Lines lines) {
    Lines source = {"DIM x AS BYTE", "DIM wv AS WORD", "DIM i AS BYTE", "DIM fl AS BIT"};
    source.insert(source.end(), lines.begin(), lines.end());
    return source;
  };
  ExpectRefused({
      // Malformed constants wherever a value goes.
      {with({"IF x = . THEN x = .1"}), 4, ".", kNotValid},
      {with({"IF x = 0x THEN x = .1"}), 4, "0x", kNotValid},
      {with({"IF x = .5x THEN x = .1"}), 4, ".5x", kNotValid},
      {with({"IF fl = .5x THEN x = .1"}), 4, ".5x", kNotValid},
      {with({"DO", "LOOP UNTIL x = 0x"}), 5, "0x", kNotValid},
      {with({"FOR i = . TO .5", "NEXT"}), 4, ".", kNotValid},
      {with({"FOR i = .1 TO .5x", "NEXT"}), 4, ".5x", kNotValid},
      {with({"FOR i = .1 TO .5 STEP 0x", "NEXT"}), 4, "0x", kNotValid},
      {with({"SELECT CASE x", "CASE IS = .5x", "END SELECT"}), 5, ".5x", kNotValid},
      {with({"x = 0x"}), 4, "0x", kNotValid},
      // A plain number is a name where a value goes.
      {with({"IF x = 5 THEN x = .1"}), 4, "5", kNotDefined},
      {with({"FOR i = .1 TO 5", "NEXT"}), 4, "5", kNotDefined},
      {with({"SELECT CASE x", "CASE IS = 5", "END SELECT"}), 5, "5", kNotDefined},
      // Past the place's range.
      {with({"IF x = .70000 THEN x = .1"}), 4, ".70000", kNotValid},
      {with({"IF wv < 0x10000 THEN x = .1"}), 4, "0x10000", kNotValid},
      {with({"SELECT CASE x", "CASE IS < .70000", "END SELECT"}), 5, ".70000", kNotValid},
      {with({"FOR i = .1 TO .300", "NEXT"}), 4, ".300", kNotValid},
      {with({"FOR i = 'AB' TO .3", "NEXT"}), 4, "'AB'", kNotValid},
      {with({"FOR wv = .1 TO .70000", "NEXT"}), 4, ".70000", kNotValid},
      {with({"IF fl = .2 THEN x = .1"}), 4, "", kCondition},
      {with({"IF fl = 'A' THEN x = .1"}), 4, "", kCondition},
      {with({"x = .300"}), 4, ".300", kOverflow},
      {with({"fl = .2"}), 4, "", kBitValue, "fl"},
      {with({"RB0 = 'A'"}), 4, "", kBitValue, "RB0"},
      {with({"RB0 = .5x"}), 4, ".5x", kNotValid},
      {with({"x = wv 2"}), 4, "2", kOperator},
      {with({"x = wv .1"}), 4, ".1", kOperator},
      // A pin's bit is 0 to 7; an array's bound a number.
      {{"DIM led AS PORTB 8"}, 0, "PORTB", kPortBit},
      {{"DIM led AS PORTB 'A'"}, 0, "PORTB", kPortBit},
      {{"DIM led AS PORTB 0x"}, 0, "PORTB", kPortBit},
      {{"DIM a(0x) AS BYTE"}, 0, "0x", kNotValid},
      {{"DIM a(.5x) AS BYTE"}, 0, ".5x", kNotValid},
      // SOUND takes plain decimal numbers.
      {{"SOUND RB0 .1000 5000"}, 0, "", kSoundWrong},
      {{"SOUND RB0 1000 0x1388"}, 0, "", kSoundWrong},
      {{"SOUND RB0 'A' 5000"}, 0, "", kSoundWrong},
      {{"SOUND RB0 1000 65537000"}, 0, "", kCannotPlay},
      // The other amounts are plain decimal numbers too.
      {{"SLEEP 0x64"}, 0, "0x64", kNotManaged},
      {with({"ON TIMER .10 INC x"}), 4, ".10", kNotManaged},
      // A CCP module the chip has, in any form.
      {{"CAPTUREON 5"}, 0, "5", kNoValidNumber},
      {{"COMPAREOFF .3"}, 0, ".3", kNoValidNumber},
      // DECASC converts variables only.
      {with({"DECASC .5 x x x"}), 4, ".5", kNotDefined},
      {with({"DECASC x x 0x1 x"}), 4, "0x1", kNotDefined},
  });
}

// One table of spellings through every place that reads a literal: a move,
// an operation (+ - AND XOR IOR * /, the constant on either side), a compare,
// a FOR start and step, a CASE value and an array index written and read
// (the array pass of each core). A spelling the tokenizer reads as a number
// acts by that value everywhere; one it reads as a name or a malformed
// literal is refused everywhere for that cause. An index also takes plain
// digits as its number.
struct Spelling {
  const char* text;
  std::optional<uint32_t> value;  // the number it is in a value place
  int refusal = 0;                // else the cause in a value place
  const char* token = nullptr;    // the token the line keeps of it, when not the whole
};

const Spelling kSpellings[] = {
    {".12", 12},         {"0x0C", 12},      {"0X0c", 12},       {"b'1100'", 12},     {"B'00001100'", 12},
    {"'A'", 65},         {"'AB'", 0x4142},  {"12", {}, kNotDefined},
    // An apostrophe after a letter opens a comment: the name h is left.
    {"h'0C'", {}, kNotDefined, "h"},
    {".", {}, kNotValid}, {"0x", {}, kNotValid}, {"0x0G", {}, kNotValid}, {"b'12'", {}, kNotValid},
    {".5x", {}, kNotValid}, {"''", {}, kNotValid},
};

constexpr uint32_t kLastElement = 70;

TEST(LiteralPlacesRun, OneTableOfSpellingsHasOneAnswerInEveryPlace) {
  std::vector<Form> numbers;
  std::vector<Form> indexes;
  std::vector<Refused> refused;
  const auto with = [](Lines lines) {
    Lines source = {"DIM x AS WORD", "DIM i AS WORD", "DIM t(.70) AS BYTE"};
    source.insert(source.end(), lines.begin(), lines.end());
    return source;
  };
  for (const Spelling& s : kSpellings) {
    const std::string text = s.text;
    const std::string token = s.token ? s.token : s.text;
    // The tokenizer's answer is the table's.
    const veldrano::TokenLiteral read = veldrano::ReadLiteral(token);
    if (s.value) {
      EXPECT_TRUE(read.IsWellFormedConstant()) << text;
      EXPECT_EQ(read.value, *s.value) << text;
      numbers.push_back({s.text, *s.value});
    } else {
      EXPECT_EQ(read.IsConstant(), s.refusal == kNotValid) << text;
      EXPECT_EQ(read.form == veldrano::LiteralForm::Malformed, s.refusal == kNotValid) << text;
      refused.push_back({with({"x = " + text}), 3, token, s.refusal});
      refused.push_back({with({"x = x + " + text}), 3, token, s.refusal});
      refused.push_back({with({"x = " + text + " AND x"}), 3, token, s.refusal});
      if (token == text) refused.push_back({with({"FOR i = " + text + " TO .10", "NEXT"}), 3, token, s.refusal});
      // A comment that opens inside the spelling takes the THEN with it: the
      // one error of the IF is then its missing THEN.
      if (token != text) refused.push_back({with({"IF x = " + text + " THEN x = .1"}), 3, "", kNoThen});
      else refused.push_back({with({"IF x = " + text + " THEN x = .1"}), 3, token, s.refusal});
      refused.push_back({with({"FOR i = .0 TO .10 STEP " + text, "NEXT"}), 3, token, s.refusal});
      refused.push_back({with({"SELECT CASE x", "CASE IS = " + text, "END SELECT"}), 4, token, s.refusal});
    }
    if (token != text) continue;  // the line ends inside the index
    // An index: the number, plain digits too; past the last element an overflow.
    // The element's look-up names the index it refuses.
    const std::optional<uint32_t> index = read.form == veldrano::LiteralForm::Decimal
                                              ? std::optional<uint32_t>(static_cast<uint32_t>(read.value))
                                              : s.value;
    if (index && *index <= kLastElement) indexes.push_back({s.text, *index});
    else if (index) refused.push_back({with({"t(" + text + ") = .1"}), 3, text + " ", kOverflow});
    else refused.push_back({with({"t(" + text + ") = .1"}), 3, text + " ", s.refusal});
  }
  ExpectPlace("spell_move", {}, {"%R = %F"}, numbers);
  ExpectPlace("spell_compare", {"DIM x AS WORD"}, {"x = %V", "%R = .1", "IF x = %F THEN %R = x"}, numbers);
  ExpectPlace("spell_step", {"DIM i AS WORD", "DIM last AS WORD"},
              {"last = %V", "last = last + last", "%R = .0", "FOR i = .0 TO last STEP %F", "%R = %R + .1", "NEXT"},
              numbers, 3);
  ExpectPlace("spell_case", {"DIM x AS WORD"},
              {"x = %V", "%R = .1", "SELECT CASE x", "CASE IS = %F", "%R = x", "END SELECT"}, numbers);
  // The operations, the constant second and first; x 1 is the high byte of x, 0 here.
  ExpectPlace("spell_add", {"DIM x AS WORD"}, {"x = .0", "%R = x + %F", "%R = x 1 + %F"}, numbers);
  ExpectPlace("spell_subtract", {"DIM x AS WORD"}, {"x = %V", "x = x + x", "%R = x - %F"}, numbers);
  ExpectPlace("spell_logic", {"DIM x AS WORD"},
              {"x = %V", "%R = x AND %F", "%R = %F AND %R", "x = .0", "%R = %R XOR x", "x = %R IOR %F",
               "%R = x 1 XOR %F", "%R = %R XOR x 1", "%R = %F XOR x 1", "%R = %R XOR x 1"},
              numbers);
  ExpectPlace("spell_multiply", {"DIM x AS WORD"}, {"x = .1", "%R = x * %F", "%R = %F * x"}, numbers);
  ExpectPlace("spell_divide", {"DIM x AS WORD"}, {"x = .1", "%R = %F / x", "x = %R / %F", "%R = %R / x"}, numbers);
  ExpectPlace("spell_for_start", {"DIM i AS WORD"}, {"FOR i = %F TO %F", "%R = i", "NEXT"}, numbers);
  // A LONG and an element at a variable index, as the target and in an operation.
  ExpectPlace("spell_long_move", {"DIM l AS LONG"}, {"l = %F", "%R = l"}, numbers);
  ExpectPlace("spell_long_add", {"DIM l AS LONG"}, {"l = .70000", "l = %F + l", "l = l - .70000", "%R = l"}, numbers);
  ExpectPlace("spell_element_move", {"DIM t(.4) AS WORD", "DIM k AS BYTE"}, {"k = .3", "t(k) = %F", "%R = t(k)"},
              numbers);
  ExpectPlace("spell_element_add", {"DIM t(.4) AS WORD", "DIM k AS BYTE"},
              {"k = .1", "t(k) = .0", "t(k) = t(k) + %F", "%R = t(k)"}, numbers);
  ExpectPlace("spell_index_write", {"DIM t(.70) AS BYTE"}, {"t(%V) = .0", "t(%F) = .9", "%R = t(%V)"}, indexes, 9);
  ExpectPlace("spell_index_read", {"DIM t(.70) AS BYTE"}, {"t(%V) = .8", "%R = t(%F)"}, indexes, 8);
  ExpectRefused(refused);
}

}  // namespace
