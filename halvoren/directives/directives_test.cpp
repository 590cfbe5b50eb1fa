// Statement dispatch, assignment operators, word emission and the symbol directives.
#include <gtest/gtest.h>

#include "halvoren/run/language_fixture.h"
#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::AssemblerFixture;

struct LineFixture : AssemblerFixture {
  // Gives the tests a known radix to start from; DirectiveDiagnostics later expects this same 0
  // after a RADIX line that was overruled.
  LineFixture() { a.state.CurrentRadix = 0; }
  // Processes one statement in pass 2.
  void Line(const std::string& text) { a.ProcessLine(text, text); }
  std::int32_t Value(const std::string& name) { return a.symbols.SymbolValue(name); }
};

// All steps work on one x, so each expected value is also the next step's input and the order of
// the rows matters.
TEST(AsmDirectivesTest, AssignmentOperators) {
  LineFixture f;
  struct Step {
    const char* line;
    std::int32_t x;
  };
  // Division drops the remainder, 18 / 4 giving 4. A negative shift count shifts the other way: 16
  // <<= -1 gives 8, and 8 >>= -2 gives 32. The mask step takes 35, which is 0x23, to 0x21 or 33.
  const Step steps[] = {{"x = 5", 5},     {"x += 2", 7},  {"x -= 1", 6},    {"x *= 3", 18},
                        {"x /= 4", 4},    {"x %= 3", 1},  {"x <<= 4", 16},  {"x <<= -1", 8},
                        {"x >>= -2", 32}, {"x |= 3", 35}, {"x &= 0x21", 33}, {"x ^= 1", 32},
                        {"x++", 33},      {"x--", 32}};
  for (const auto& s : steps) {
    f.Line(s.line);
    EXPECT_EQ(f.Value("x"), s.x) << s.line;
  }
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(f.a.symbols.SymbolType("x"), sym::kVariable);
  // The listing shows the last result, 32, as eight hexadecimal digits.
  EXPECT_EQ(f.a.state.ListingField, "  00000020");
  f.Line("x /= 0");
  EXPECT_EQ(f.Value("x"), 0);
  // The division by zero left x at 0, so x gets a nonzero value first; otherwise the 0 expected
  // after "%= 0" would prove nothing.
  f.Line("x = 9");
  f.Line("x %= 0");
  EXPECT_EQ(f.Value("x"), 0);
  EXPECT_EQ(f.lines, (std::vector<std::string>{"Error[114]  : Divide by zero", "Error[114]  : Divide by zero"}));
  f.lines.clear();
  // An undefined name is reported but counts as 0, so y still becomes 0 + 1.
  f.Line("y += 1");
  EXPECT_EQ(f.lines.at(0), "Error[113]  : Symbol not previously defined (y)");
  EXPECT_EQ(f.Value("y"), 1);
}

TEST(AsmDirectivesTest, WordRangeOfTheFourteenBitCore) {
  LineFixture f;
  f.Select("16F84A");
  EXPECT_EQ(f.a.CheckWordRange(0x3FFF), 0x3FFF);
  // -8191 is the lowest value accepted without a message; its low 14 bits are 0x2001. The next one
  // down, -8192, is reported below.
  EXPECT_EQ(f.a.CheckWordRange(-8191) & 0x3FFF, 0x2001);
  EXPECT_TRUE(f.lines.empty());
  // 0x4000 has only bit 14 set, so cutting it to 14 bits leaves 0.
  EXPECT_EQ(f.a.CheckWordRange(0x4000), 0);
  EXPECT_EQ(f.lines.at(0), "Message[303]: Program word too large.  Truncated to core size. (4000)");
  f.a.CheckWordRange(-8192);
  EXPECT_EQ(f.lines.size(), 2u);
}

TEST(AsmDirectivesTest, SymbolDirectives) {
  LineFixture f;
  f.Select("16F84A");
  f.Line(" cblock 0x20");
  // "bb:2" reserves two addresses, 0x21 and 0x22, which puts cc at 0x23 and leaves 0x24 for the
  // next block.
  f.Line("  aa, bb:2, cc");
  f.Line(" endc");
  EXPECT_EQ(f.Value("aa"), 0x20);
  EXPECT_EQ(f.Value("bb"), 0x21);
  EXPECT_EQ(f.Value("cc"), 0x23);
  f.Line(" cblock");
  f.Line(" dd");
  f.Line(" endc");
  EXPECT_EQ(f.Value("dd"), 0x24);  // a later block continues
  // A constant needs a value: K2 is reported and stays undefined, while V1, a variable without
  // one, starts at 0.
  f.Line(" constant K1=1, K2");
  f.Line(" variable V1, V2=K1+1");
  EXPECT_EQ(f.Value("K1"), 1);
  EXPECT_EQ(f.a.symbols.SymbolType("K2"), sym::kAbsent);
  EXPECT_EQ(f.Value("V1"), 0);
  EXPECT_EQ(f.Value("V2"), 2);
  f.Line("E1 equ 3");
  f.Line("E1 set 3");  // same value: now a variable
  f.Line("E1 set 4");
  EXPECT_EQ(f.Value("E1"), 4);
  // The K2 message must be the only one so far, which also shows that the EQU and SET lines on E1
  // passed quietly.
  EXPECT_TRUE(f.lines.size() == 1 && f.lines[0] == "Error[128]  : Missing argument(s) (value for \"K2\")")
      << f.lines.size();
  // ORG takes a word address on this core while the location counter holds bytes, so 0x10 becomes
  // 0x20; the label HERE gets the word address back.
  f.Line(" org 0x10");
  EXPECT_EQ(f.a.state.LocationCounter, 0x20u);
  f.Line("HERE");
  EXPECT_EQ(f.Value("HERE"), 0x10);
}

TEST(AsmDirectivesTest, DirectiveDiagnostics) {
  struct Case {
    std::vector<const char*> lines;
    const char* first;
  };
  // The cases start with 16F84A selected, which is why naming 18F452 is a second definition. ORG's
  // row makes its operand optional, yet a bare ORG must still give Error[128]. In the last case
  // the second NOP lands on address 0, which the first has filled.
  const Case cases[] = {
      {{" radix binary"}, "Warning[218]: Expected DEC, OCT, HEX.  Will use HEX"},
      {{" endc"}, "Error[144]  : Unmatched ENDC"},
      {{" equ 5"}, "Error[111]  : Missing symbol"},
      {{"LBL radix dec"}, "Error[121]  : Illegal label (LBL)"},
      {{" processor 18F452"}, "Error[130]  : Processor type previously defined"},
      {{" processor 16F999"}, "Error[132]  : Unknown processor (16F999)"},
      {{" org"}, "Error[128]  : Missing argument(s)"},
      {{" nop", " org 0", " nop"}, "Error[118]  : Overwriting previous address contents (0000)"},
  };
  for (const auto& c : cases) {
    // A fresh fixture for each case keeps symbols, written addresses and messages from reaching
    // the next.
    LineFixture f;
    f.Select("16F84A");
    f.lines.clear();
    for (const char* l : c.lines) f.Line(l);
    EXPECT_TRUE(f.Has(c.first)) << c.lines[0] << ": " << (f.lines.empty() ? "" : f.lines[0]);
  }
  LineFixture f;
  // From here one fixture serves three checks and its messages are not cleared between them, so
  // they are read at 0, 1 and 2.
  f.a.state.ProcessorFromCommandLine = true;
  f.Select("16F84A");
  f.lines.clear();
  f.Line(" processor qor16f628a");
  EXPECT_EQ(f.lines.at(0), "Warning[215]: Processor superseded by command line.  Verify processor symbol.");
  EXPECT_EQ(f.a.state.Device.name, "16F84A");
  f.a.state.RadixFromCommandLine = true;
  f.Line(" radix hex");
  EXPECT_EQ(f.lines.at(1), "Warning[216]: Radix superseded by command line.");
  EXPECT_EQ(f.a.state.CurrentRadix, 0);
  // Opens an IF level by hand, so that END finds one without its ENDIF.
  f.a.state.IfDepth = 1;
  f.a.state.IfActive[1] = true;
  f.Line(" end");
  EXPECT_EQ(f.lines.at(2), "Warning[212]: Expected (ENDIF)");
}

TEST(AsmDirectivesTest, CodePastTheCoresAddressesIsAnError) {
  // The longest ORG operand, read as hexadecimal, does not fit in 32 bits. 16F877A counts words,
  // so one NOP fits at 0xFFFF and a second does not; 18F452 counts bytes, so a NOP at 0xFFFFFE
  // fills the last two, and 0x1000000 is the first address past them.
  const struct {
    const char* device;
    const char* body;  // default radix hexadecimal
    bool past;
  } rows[] = {
      {"16F877A", " org 1099511627776\n nop\n", true},
      {"18F452", " org 1099511627776\n nop\n", true},
      {"18F452", " org 1099511627776\n db 1, 2\n", true},
      {"18F452", " org 1000000\n nop\n", true},
      // The last word each core can address.
      {"16F877A", " org 0FFFF\n nop\n", false},
      {"16F877A", " org 0FFFF\n nop\n nop\n", true},
      {"18F452", " org 0FFFFFE\n nop\n", false},
      {"18F452", " org 0FFFFFE\n nop\n nop\n", true},
  };
  for (const auto& row : rows) {
    const std::string what = std::string(row.device) + ":" + row.body;
    testing::SourceRun r(std::string(" processor ") + row.device + "\n" + row.body + " end\n");
    EXPECT_EQ(r.HasError("Error[117] Address wrapped around 0"), row.past) << what;
    EXPECT_EQ(r.result.exitCode, row.past ? 1 : 0) << what;
    // Nothing may be placed after the error, not even a first NOP that still fitted.
    if (row.past) {
      EXPECT_TRUE(r.words.empty()) << what;
    }
  }
}

TEST(AsmDirectivesTest, ClosedGateSkipsAllButConditionalDirectives) {
  LineFixture f;
  f.Select("16F84A");
  // Sets up an IF level whose condition was false, without running an IF line.
  f.a.state.IfDepth = 1;
  f.a.state.IfActive[1] = false;
  f.Line("X equ 1");
  f.Line("LBL $");
  EXPECT_EQ(f.a.symbols.SymbolType("X"), sym::kAbsent);
  EXPECT_TRUE(f.lines.empty());
  f.Line(" end");  // an END inside the skipped block is skipped with it
  EXPECT_FALSE(f.a.state.EndSeen);
  // ENDIF must work inside the skipped block; if it did not close the level, the END after it
  // would be skipped like the first.
  f.Line(" endif");
  f.Line(" end");
  EXPECT_TRUE(f.a.state.EndSeen);
}

}  // namespace
}  // namespace halvoren
