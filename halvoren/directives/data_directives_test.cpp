// Data lists, strings and their escapes, FILL and RES, assembled end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "halvoren/run/language_fixture.h"

namespace halvoren {
namespace {

using testing::SourceRun;
using Words = std::vector<std::uint16_t>;

TEST(AsmDataDirectivesTest, ListsPackBytesPerCore) {
  struct Case {
    const char* device;
    const char* line;
    Words words;
  };
  const Case cases[] = {
      {"16F84A", " db 1, 2, 3", {0x0102, 0x0300}},
      {"16F84A", " db 1, 2", {0x0102}},
      {"18F452", " dw \"ABC\"", {0x4241, 0x0043}},
      {"18F452", " dw \"AB\"", {0x4241}},
      {"18F452", " dw \"AB\", 5", {0x4241, 0x0005}},
      {"16F84A", " data 0x1234, -1", {0x1234, 0x3FFF}},
      {"16F84A", " da \"ab\"", {0x30E2}},
      {"16F84A", " dt \"A\", 5", {0x3441, 0x3405}},
      {"16F84A", " de 1, \"x\"", {0x0001, 0x0078}},
      {"16F54", " dt 7", {0x0807}},
      {"18F452", " db 1, 2", {0x0201}},
      {"18F452", " db 1, 2, 3", {0x0201, 0x0003}},
      {"18F452", " dw 0x1234", {0x1234}},
      {"18F452", " dw \"\\\"\\\\\"", {0x5C22}},
      {"18F452", " dw \"\\x41\\101\\n\"", {0x4141, 0x000A}},
      {"18F452", " db \"a\\\\\", 1", {0x5C61, 0x0001}},
  };
  for (const auto& c : cases) {
    SourceRun r(std::string(" processor ") + c.device + "\n" + c.line + "\n end\n");
    EXPECT_EQ(r.result.exitCode, 0) << c.line;
    EXPECT_EQ(r.Words(), c.words) << c.device << c.line;
    EXPECT_TRUE(r.errors.empty()) << c.line << ": " << (r.errors.empty() ? "" : r.errors[0]);
  }
}

TEST(AsmDataDirectivesTest, ValuesOutOfRangeAndTruncatedWords) {
  SourceRun r(" processor 16F84A\n db \"AB\"\n db .300\n dw 0x12345\n end\n");
  EXPECT_EQ(r.Words(), (Words{0x0142, 0x2C00, 0x2345}));
  EXPECT_EQ(r.errors, (std::vector<std::string>{
                          "Message[303] Program word too large.  Truncated to core size. (4142)",
                          "Warning[202] Argument out of range.  Least significant bits used.",
                          "Warning[202] Argument out of range.  Least significant bits used."}));
}

TEST(AsmDataDirectivesTest, BadStringsAndListsAreReported) {
  SourceRun r(" processor 16F84A\n db \"\\q\"\n db \"\\xZ1\"\n db \"\\19\"\n db \"ab\n db 1,\n db 1\n end\n");
  EXPECT_EQ(r.errors, (std::vector<std::string>{"Error[107] Illegal digit (q)",
                                                 "Error[107] Illegal digit (Z in hexidecimal)",
                                                 "Error[107] Illegal digit (9 in octal)",
                                                 "Warning[209] Missing quote",
                                                 "Message[303] Program word too large.  Truncated to core size. (6162)",
                                                 "Warning[210] Extra \",\""}));
  SourceRun none(" db 1\n end\n");
  EXPECT_TRUE(none.HasError("Error[131]"));
}

TEST(AsmDataDirectivesTest, FillAndRes) {
  SourceRun fill(" processor 16F84A\n fill (nop), 4\n fill 0x3FFF, 2\nnext res 2\n dw next\n end\n");
  EXPECT_EQ(fill.Words(), (Words{0, 0, 0, 0, 0x3FFF, 0x3FFF}));
  EXPECT_EQ(fill.words.at(16), 6);
  EXPECT_TRUE(fill.errors.empty());

  SourceRun bad(" processor 18F452\n fill 0x3FFF, 3\n fill (bogus), 2\n fill (nop 1), 2\n fill , 2\n"
                " res -1\n res 0\n end\n");
  EXPECT_EQ(bad.errors, (std::vector<std::string>{
                            "Error[159] Cannot use FILL directive with odd number of bytes",
                            "Error[122] Illegal opcode (bogus)", "Error[127] Too many arguments",
                            "Error[128] Missing argument(s)",
                            "Error[161] Non-negative value required in this context (-1)",
                            "Warning[231] No memory has been reserved by this instruction"}));
}

// The line limit counts a line as written, a tab as one character: a
// statement of 200 characters is assembled whole, indented with blanks or
// with tabs, and so is a macro line its argument makes 200 long; one of 201
// is one error and is not assembled. A line cut in its comment is assembled.
TEST(AsmDataDirectivesTest, TheLineLimitCountsALineAsWritten) {
  // `head` and ones joined by `joint`, `length` characters in all.
  const auto line = [](const std::string& head, char joint, std::size_t length) {
    std::string text = head + "1";
    while (text.size() + 2 <= length) text += std::string(1, joint) + "1";
    if (text.size() < length) text.insert(head.size(), "0");
    return text;
  };
  const auto ones = [](const std::string& text) { return std::count(text.begin(), text.end(), '1'); };
  for (const std::size_t length : {199u, 200u, 201u}) {
    const std::string blanks = line("     dw   ", ',', length);
    const std::string tabs = line("\t\tdw\t\t", ',', length);
    // The body line "\tdw\tv" is 5 characters: the argument makes it 4 longer.
    const std::string sum = line(" m ", '+', length - 1);
    const struct {
      const char* form;
      std::string source;
      Words whole;  // what the line places when it is assembled
    } cases[] = {
        {"blanks", " processor 16F84A\n" + blanks + "\n end\n", Words(ones(blanks), 1)},
        {"tabs", " processor 16F84A\n" + tabs + "\n end\n", Words(ones(tabs), 1)},
        // The IFDEF after it, which puts nothing in, is read as it stands.
        {"macro", " processor 16F84A\nm macro v\n\tdw\tv\n endm\n" + sum + "\n ifdef ZZ\n nop\n endif\n end\n",
         Words{static_cast<std::uint16_t>(ones(sum))}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.form) + " " + std::to_string(length));
      SourceRun run(c.source);
      if (length <= 200) {
        EXPECT_EQ(run.errors, std::vector<std::string>{});
        EXPECT_EQ(run.Words(), c.whole);
      } else {
        EXPECT_EQ(run.errors, (std::vector<std::string>{"Error[148] Expanded source line exceeded 200 characters."}));
        EXPECT_EQ(run.Words(), Words{});
      }
    }
  }
  SourceRun comment(" processor 16F84A\n nop ; " + std::string(250, 'x') + "\n end\n");
  EXPECT_TRUE(comment.errors.empty());
  EXPECT_EQ(comment.Words(), (Words{0}));
}

// A tab counts one character in a #define body and a macro argument as on
// the line itself: a line they make 200 characters long as written is
// assembled whole, however many columns their tabs fill; one of 201 is one
// error and is not assembled.
TEST(AsmDataDirectivesTest, TabsInADefineBodyOrAMacroArgumentCountOneCharacter) {
  // Ones joined by "\t+\t", `length` characters as written.
  const auto sum = [](std::size_t length) {
    std::string text = "1";
    while (text.size() + 4 <= length) text += "\t+\t1";
    while (text.size() < length) text.insert(0, "0");
    return text;
  };
  const auto ones = [](const std::string& text) {
    return static_cast<std::uint16_t>(std::count(text.begin(), text.end(), '1'));
  };
  // The line that uses the define: " dw 1+1+...1+D", 40 characters before D's body.
  std::string head = " dw ";
  while (head.size() < 40) head += "1+";
  const std::uint16_t headOnes = ones(head);
  for (const std::size_t length : {199u, 200u, 201u}) {
    const std::string body = sum(length - head.size());
    // The same body with its last 1 a parameter, and the line that gives it 1.
    const std::string withParameter = body.substr(0, body.size() - 1) + "p";
    const std::string argument = sum(length - 4);  // "\tdw\tv": the argument makes it 4 longer than v
    const struct {
      const char* form;
      std::string source;
      Words whole;
    } cases[] = {
        {"define", " processor 16F84A\n#define D " + body + "\n" + head + "D\n end\n",
         Words{static_cast<std::uint16_t>(headOnes + ones(body))}},
        {"define with a parameter", " processor 16F84A\n#define D(p) " + withParameter + "\n" + head + "D(1)\n end\n",
         Words{static_cast<std::uint16_t>(headOnes + ones(body))}},
        {"macro argument", " processor 16F84A\nm macro v\n\tdw\tv\n endm\n m " + argument + "\n end\n",
         Words{ones(argument)}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.form) + " " + std::to_string(length));
      SourceRun run(c.source);
      if (length <= 200) {
        EXPECT_EQ(run.errors, std::vector<std::string>{});
        EXPECT_EQ(run.Words(), c.whole);
      } else {
        EXPECT_EQ(run.errors, (std::vector<std::string>{"Error[148] Expanded source line exceeded 200 characters."}));
        EXPECT_EQ(run.Words(), Words{});
      }
    }
  }
}

// An operand is read as written, a tab counting one character however many
// columns it fills: each instruction and directive takes a sum of ones
// joined by tabs and blanks, its line up to 200 characters as written, and
// gives the sum's value. Expanded, the longest of these lines pass 600
// columns.
TEST(AsmDataDirectivesTest, AnOperandWithTabsIsReadAsWritten) {
  // Ones joined by `joints` in turn, `length` characters as written.
  const auto sum = [](const std::vector<std::string>& joints, std::size_t length) {
    std::string text = "1";
    for (std::size_t j = 0; text.size() + joints[j % joints.size()].size() + 1 <= length; ++j)
      text += joints[j % joints.size()] + "1";
    while (text.size() < length) text.insert(0, "0");
    return text;
  };
  const auto ones = [](const std::string& text) {
    return static_cast<std::uint16_t>(std::count(text.begin(), text.end(), '1'));
  };
  const std::vector<std::vector<std::string>> jointSets = {{"\t+\t", " + ", "\t+ ", " +\t"}, {"+\t"}};
  struct Form {
    const char* name;
    std::string head;  // the line before the sum
    std::string tail;  // lines after it, using its value
    // The words the source places for a sum of n, by byte address.
    std::map<std::uint32_t, std::uint16_t> (*words)(std::uint16_t n);
  };
  using Placed = std::map<std::uint32_t, std::uint16_t>;
  const Form forms[] = {
      {"movlw", "\tmovlw\t", "", [](std::uint16_t n) { return Placed{{0, 0x3000 | n}}; }},
      {"retlw", "\tretlw\t", "", [](std::uint16_t n) { return Placed{{0, 0x3400 | n}}; }},
      {"addlw", "\taddlw\t", "", [](std::uint16_t n) { return Placed{{0, 0x3E00 | n}}; }},
      {"movwf", "\tmovwf\t", "", [](std::uint16_t n) { return Placed{{0, 0x0080 | n}}; }},
      // The sum stands last; the head compares it with its value, 3 digits.
      {"if", "\tif\t.NNN ==\t", "\n\tdw\t1\n\telse\n\tdw\t2\n\tendif", [](std::uint16_t) { return Placed{{0, 1}}; }},
      {"while", "i\tset\t0\n\twhile\ti <\t", "\n\tdw\ti\ni\tset\ti + 1\n\tendw",
       [](std::uint16_t n) {
         Placed p;
         for (std::uint16_t i = 0; i < n; ++i) p[2u * i] = i;
         return p;
       }},
      {"#define", "#define\tD\t", "\n\tdw\tD", [](std::uint16_t n) { return Placed{{0, n}}; }},
      {"equ", "X\tequ\t", "\n\tdw\tX", [](std::uint16_t n) { return Placed{{0, n}}; }},
      {"set", "X\tset\t", "\n\tdw\tX", [](std::uint16_t n) { return Placed{{0, n}}; }},
      {"dt", "\tdt\t", "", [](std::uint16_t n) { return Placed{{0, 0x3400 | n}}; }},
      {"dw", "\tdw\t", "", [](std::uint16_t n) { return Placed{{0, n}}; }},
      {"org", "\torg\t", "\n\tdw\t7", [](std::uint16_t n) { return Placed{{2u * n, 7}}; }},
  };
  for (const auto& joints : jointSets)
    for (const Form& form : forms)
      for (const std::size_t length : {40u, 120u, 199u, 200u}) {
        // The head's last line and the sum make the line of `length`.
        const std::size_t lastLine = form.head.size() - (form.head.rfind('\n') + 1);
        const std::string operand = sum(joints, length - lastLine);
        const std::uint16_t n = ones(operand);
        std::string head = form.head;
        if (const std::size_t at = head.find("NNN"); at != std::string::npos) {
          const std::string digits = std::to_string(1000 + n).substr(1);
          head.replace(at, 3, digits);
        }
        SCOPED_TRACE(std::string(form.name) + " " + std::to_string(length) + (joints.size() > 1 ? " mixed" : " +tab"));
        SourceRun run(" processor 16F84A\n" + head + operand + form.tail + "\n end\n");
        EXPECT_EQ(run.errors, std::vector<std::string>{});
        EXPECT_EQ(run.words, form.words(n));
      }
}

// A #define line past the limit is the one error: the lines that use its
// name are not assembled and add none.
TEST(AsmDataDirectivesTest, ADefineLinePastTheLimitIsTheOneError) {
  std::string body = "1";
  while (body.size() < 200) body += "+1";
  for (const char* spelled : {"#define", "#DEFINE", "\t#define"}) {
    SCOPED_TRACE(spelled);
    SourceRun run(" processor 16F84A\n" + std::string(spelled) + " LONG " + body +
                  "\n dw LONG\n movlw LONG\n dw LONG+1, 2\n nop\n end\n");
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Error[148] Expanded source line exceeded 200 characters."}));
  }
}

// An EQU, SET or "=" line not assembled for the limit (it uses a #define
// refused for its length, a #define makes it too long, or it is cut) is the
// one error: the lines that use its symbol add none. A name that was never
// defined is still said.
TEST(AsmDataDirectivesTest, ASymbolLinePastTheLimitIsTheOneError) {
  std::string ones = "1";
  while (ones.size() < 200) ones += "+1";
  const std::string refused = "#define LONG " + ones + "\n", fits = "#define LONG " + ones.substr(0, 151) + "\n";
  for (const std::string& line :
       {refused + "X equ LONG", refused + "X set LONG", refused + "X = LONG", refused + "X=LONG",
        refused + "X: equ LONG", fits + "X equ LONG + LONG", fits + "X set LONG + LONG", "X equ " + ones,
        "X set " + ones}) {
    SCOPED_TRACE(line);
    SourceRun run(" processor 16F84A\n" + line + "\n movlw X\n dw X + 1, 2\n if X\n nop\n endif\n end\n");
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Error[148] Expanded source line exceeded 200 characters."}));
    SourceRun other(" processor 16F84A\n" + line + "\n movlw Y\n end\n");
    EXPECT_EQ(other.errors, (std::vector<std::string>{"Error[148] Expanded source line exceeded 200 characters.",
                                                      "Error[113] Symbol not previously defined (Y)"}));
  }
}

// A conditional line not assembled for the limit, cut there or made longer
// by a #define, still opens its IF level or WHILE loop, skipped whole: its
// ELSE, ENDIF and ENDW add nothing, and neither branch is assembled.
TEST(AsmDataDirectivesTest, AConditionalLinePastTheLimitKeepsItsBlock) {
  std::string ones = "1";
  while (ones.size() < 200) ones += "+1";
  const std::string mid = "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1";
  const std::string define = "#define LONG " + ones + "\n";
  const std::string error = "Error[148] Expanded source line exceeded 200 characters.";
  const struct {
    const char* form;
    std::string source;
    std::vector<std::string> errors;
    Words words;
  } cases[] = {
      {"an IF line cut", " if " + ones + "\n dw 1\n else\n dw 2\n endif\n", {error}, {}},
      {"an IF made long by a #define", "#define MID " + mid + "\n if MID+MID+MID\n dw 1\n else\n dw 2\n endif\n",
       {error}, {}},
      {"IF of a refused #define", define + " if LONG\n dw 1\n else\n dw 2\n endif\n", {error}, {}},
      {"#if of a refused #define around an IF", define + "#if LONG\n if 1\n dw 1\n else\n dw 2\n endif\n#else\n dw 5\n#endif\n",
       {error}, {}},
      {"WHILE of a refused #define around a WHILE",
       define + "v set 0\n while v < LONG\n while v < 2\nv set v + 1\n endw\n endw\n", {error}, {}},
      {"IF of a refused #define in a macro", define + "m macro\n if LONG\n dw 1\n endif\n endm\n m\n", {error}, {}},
      // Inside a level not assembled the cut line says nothing, and its ELSE is its own.
      {"an IF line cut inside IF 0", " if 0\n if " + ones + "\n dw 1\n else\n dw 2\n endif\n endif\n", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    SourceRun run(" processor 16F84A\n" + c.source + " dw 3\n end\n");
    EXPECT_EQ(run.errors, c.errors);
    if (c.errors.empty()) {
      EXPECT_EQ(run.Words(), (Words{3}));
    }
  }
}

// A negative count is refused; a count past the end of the core's addresses
// stops there with one error in the count's own unit (bytes on the
// 18-series); a count within them is written whole, so what follows lands
// where it was put. With an error no hex file is written.
TEST(AsmDataDirectivesTest, FillAndResCounts) {
  const struct {
    const char* device;
    const char* lines;
    int exitCode;
    std::vector<std::string> errors;  // the Error lines of the error file
    std::map<std::uint32_t, std::uint16_t> words;  // some words by byte address
  } cases[] = {
      {"16F84A", " fill 0x3FFF, -1\n", 1, {"Error[161] Non-negative value required in this context (-1)"}, {}},
      {"16F84A", " fill (nop), -5\n", 1, {"Error[161] Non-negative value required in this context (-5)"}, {}},
      {"16F84A", " fill 0x3FFF, 0x80000000\n", 1,
       {"Error[161] Non-negative value required in this context (0x80000000)"}, {}},
      {"18F452", " fill 0x1234, -2\n", 1, {"Error[161] Non-negative value required in this context (-2)"}, {}},
      {"18F452", " fill 0x1234, 0x300000\n dw 0xABCD\n", 0, {},
       {{0, 0x1234}, {0x2FFFFE, 0x1234}, {0x300000, 0xABCD}}},
      {"18F452", " org 0xFFFFF0\n res 0x100\n", 1,
       {"Error[117] Address wrapped around 0 (RES stopped at the last address after 16 of 256 bytes)"}, {}},
      {"18F452", " org 0xFFFFF0\n fill 0x1234, 0x100\n", 1,
       {"Error[117] Address wrapped around 0 (FILL stopped at the last address after 16 of 256 bytes)"}, {}},
      {"16F84A", " org 0xFFFE\n fill (nop), 4\n", 1,
       {"Error[117] Address wrapped around 0 (FILL stopped at the last address after 2 of 4 words)"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device) + ":" + c.lines);
    SourceRun r(std::string(" processor ") + c.device + "\n" + c.lines + " end\n", "/q /l-");
    EXPECT_EQ(r.result.exitCode, c.exitCode);
    std::vector<std::string> errors;
    for (const std::string& e : r.errors)
      if (e.starts_with("Error")) errors.push_back(e);
    EXPECT_EQ(errors, c.errors);
    if (c.words.empty()) {
      EXPECT_TRUE(r.words.empty());
    }
    for (const auto& [address, word] : c.words) {
      const auto found = r.words.find(address);
      EXPECT_TRUE(found != r.words.end() && found->second == word) << "no " << std::hex << word << " at " << address;
    }
  }
}

// A FILL over all of the 18-series' addresses: past the ranges the image
// holds each word is refused at once, and the FILL stops at the end.
TEST(AsmDataDirectivesTest, FillOverAllAddressesStopsAtTheirEnd) {
  SourceRun r(" processor 18F452\n fill 0x1234, 0x7FFFFFFE\n end\n", "/q /l-");
  EXPECT_EQ(r.result.exitCode, 1);
  EXPECT_TRUE(r.HasError("Error[102] Out of memory"));
  EXPECT_NE(std::find(r.errors.begin(), r.errors.end(),
                      "Error[117] Address wrapped around 0 (FILL stopped at the last address after 16777216 of "
                      "2147483646 bytes)"),
            r.errors.end());
}

}  // namespace
}  // namespace halvoren

namespace halvoren {
namespace {

TEST(AsmDataDirectivesTest, WordsCarryTheirExpressionTextsForTheObjectWriter) {
  testing::AssemblerFixture f;
  f.Select("16F84A");
  f.a.symbols.DefineSymbol("LBL", sym::kConstant, 7);
  struct Case {
    const char* line;
    const char* text;
  };
  const Case cases[] = {{" db LBL, 2", "(LBL) << 0x08 + (2)"},
                        {" db 1, LBL+1", "(1) << 0x08 + (LBL+1)"},
                        {" db \"A\"", "(0x0041) << 0x08 + 0x0000"},
                        {" dw LBL", "(LBL) + 0x0000"},
                        {" dt LBL", "(LBL) + 0x3400"}};
  for (const auto& c : cases) {
    const std::uint32_t start = f.a.state.LocationCounter;
    f.a.ProcessLine(c.line, c.line);
    EXPECT_EQ(f.a.state.DataWordText, c.text) << c.line;
    if (std::string(c.line).find("db") != std::string::npos) {
      EXPECT_EQ(f.a.state.DataByteAddress - start, 2u) << c.line;
    }
  }
}

}  // namespace
}  // namespace halvoren
