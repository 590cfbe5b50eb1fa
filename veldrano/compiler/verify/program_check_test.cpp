// The check of the finished program on generated lines captured from the
// compile, each with the BASIC line that produced it.
#include "veldrano/compiler/verify/program_check.h"
#include "veldrano/compiler/core/program_items.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace veldrano::compiler {
namespace {

// Runs the check of the finished program on short assembler listings and compares the faults with
// the expected ones, by BASIC line or by a word of their text. A Program pairs generated lines
// with the BASIC lines they came from, and FaultLines uses that pairing to turn a fault's line
// index back into a BASIC line. Target16F877A gives the register map, which tests adjust on their
// own copy for another core, device or page setting. The last test also looks at ReadProgramItems
// directly, since sizes and addresses of the items feed the check.
struct SourcedLine {
  long basicLine;
  std::string text;
};

// The two vectors run in parallel: entry n of basicLines belongs to entry n of lines, and
// ProgramFault::programLine indexes both. Add appends to both at once; a line pushed to only one
// of them would shift the BASIC line of the faults after it.
struct Program {
  std::vector<std::string> lines;
  std::vector<long> basicLines;
  void Add(const std::vector<SourcedLine>& more) {
    for (const SourcedLine& l : more) {
      lines.push_back(l.text);
      basicLines.push_back(l.basicLine);
    }
  }
};

// 16F877A: four banks, four pages; the variables of the fixtures in bank 0,
// the work registers in the RAM every bank shares.
ProgramTarget Target16F877A() {
  // Both maps are static because the lambdas below use them without a capture; they stay valid
  // after this function has returned and the target was copied.
  static const std::map<std::string, int> banks = {{"wa", 0},    {"i", 0},      {"wv", 0},      {"n", 0},
                                                   {"TRISB", 1}, {"PORTB", 0},  {"fl", 1}};
  static const std::map<std::string, bool> shared = {{"y", true}, {"r", true}, {"WREG3", true}, {"WGlobal", true}};
  ProgramTarget t;
  t.deviceName = "16F877A";
  t.core = CoreWidth::Bits14;
  // A value above 0 on the 14-bit core turns on the page test of jumps and calls; at 0 only skips
  // and banks are tested.
  t.pageSelectWords = 2;
  t.bankSelectWords = 2;
  // Gives the bank that a BANKSEL of the name selects. A name in neither map, such as Status, has
  // no answer, and the check then treats the bank as unknown from there on.
  t.bankOf = [](const std::string& name) -> std::optional<int> {
    if (auto it = banks.find(name); it != banks.end()) return it->second;
    if (shared.count(name) != 0) return 0;
    return std::nullopt;
  };
  // Tells whether a bank reaches the register. Shared names are reached from any bank, though
  // bankOf gives 0 for them; a name in neither map has no answer, which the check does not count
  // as a fault.
  t.reachedFrom = [](int bank, const std::string& name) -> std::optional<bool> {
    if (shared.count(name) != 0) return true;
    auto it = banks.find(name);
    if (it == banks.end()) return std::nullopt;
    return it->second == bank;
  };
  return t;
}

// The BASIC lines of the faults, in program order.
std::vector<long> FaultLines(const Program& p, const ProgramTarget& t, const std::string& kind) {
  // The check reports its skip faults before the bank and page faults, so the whole list need not
  // ascend by line. Picking one kind by a word of its text leaves the faults in the order of the
  // lines.
  std::vector<long> out;
  for (const ProgramFault& f : CheckFinishedProgram(p.lines, t)) {
    if (f.text.find(kind) != std::string::npos) out.push_back(p.basicLines.at(f.programLine));
  }
  return out;
}

// The start shared by the longer programs: a jump to LABELmain at the origin 0 and a bare retfie
// at the origin 4. LABELmain comes last, so it names the first instruction added after these
// lines. The number -1 marks lines that no BASIC line produced.
const std::vector<SourcedLine> kVectors = {
    {-1, "        ORG     0x000"}, {-1, "        nop"},          {-1, "        PAGESEL LABELmain"},
    {-1, "        goto    LABELmain"}, {-1, "        ORG     0x004"}, {-1, "        retfie"},
    {-1, "LABELmain"}};

// r = y + wa(i) with WORD variables: the carry test stands above the array
// access that the array pass turned into a macro call.
Program ArrayOperandProgram() {
  // The Btfsc near the end guards In@cfsz, a macro call of more than one word. A taken skip would
  // land inside its expansion, and that is the one fault expected here. The BANKSEL Status above
  // leaves the bank unknown, but the Btfsc after it still raises no bank fault because Status has
  // no entry in the register map.
  Program p;
  p.Add(kVectors);
  p.Add({{4, ";i = .1"},
         {4, "        movlw   0X1"},
         {4, "        BANKSEL i"},
         {4, "        movwf   i"},
         {7, ";r = y + wa(i)"},
         {7, "        movf    y,0"},
         {7, "        movwf   WREG3"},
         {7, "        movf    y+1,0"},
         {7, "        movwf   WREG3+1"},
         {7, "        Mo@vf   wa,i,0"},
         {7, "        BANKSEL WREG3"},
         {7, "        addwf   WREG3,1"},
         {7, "        Mo@vf   wa+1,i,0"},
         {7, "        BANKSEL Status"},
         {7, "        Btfsc   Status,c"},
         {7, "        In@cfsz wa+1,i,0"},
         {7, "        BANKSEL WREG3"},
         {7, "        addwf   WREG3+1,1"},
         {7, "        movf    WREG3,0"},
         {7, "        movwf   r"},
         {-1, "        PAGESEL LABELmain"},
         {-1, "        goto    LABELmain"},
         {-1, "        end"}});
  return p;
}

// IF wv > .1000 THEN with 700 lines of INC n: the page selection for the
// far goto stands above the skip chain, and LABEL2 lets a path around it.
Program FarComparisonProgram() {
  // Two paths meet at the goto below LABEL2. Falling through from PAGESEL LABEL0 brings page 1,
  // while GOTO LABEL2 brings page 0, which PAGESEL LABEL2 had selected for that jump. The page set
  // at the goto is then {0, 1}, and page 0 is wrong for LABEL0.
  Program p;
  p.Add(kVectors);
  p.Add({{2, ";wv = .5"},          {2, "        movlw   0X5"},     {2, "        movwf   wv"},
         {2, "        movlw   0X0"}, {2, "        movwf   wv+1"},     {3, ";n = .0"},
         {3, "        clrf    n"},   {3, "        clrf    n+1"},      {4, ";IF wv > .1000 THEN"},
         {4, "        clrwdt"},      {4, "        movf    wv+1,0"},   {4, "        sublw   0X3"},
         {4, "        PAGESEL LABEL1"}, {4, "        skpc"},          {4, "        GOTO    LABEL1"},
         {4, "        PAGESEL LABEL2"}, {4, "        skpz"},          {4, "        GOTO    LABEL2"},
         {4, "        BANKSEL wv"},  {4, "        movf    wv,0"},     {4, "        sublw   0XE8"},
         {4, "        PAGESEL LABEL0"}, {4, "        skpnc"},         {4, "LABEL2"},
         {4, "        goto    LABEL0"}, {5, ";INC n"},               {5, "LABEL1"},
         {5, "        BANKSEL n"}});
  for (long line = 5; line < 705; ++line) {
    if (line > 5) p.Add({{line, ";INC n"}});
    p.Add({{line, "        INCF    n,1"}, {line, "        Btfsc   Status,z"}, {line, "        INCF    n+1,1"}});
  }
  p.Add({{705, ";END IF"},
         {705, "LABEL0"},
         {706, ";done:"},
         {706, "LABEL_done"},
         {707, ";GOTO done"},
         {707, "        PAGESEL LABEL_done"},
         {707, "        goto    LABEL_done"},
         {-1, "        PAGESEL LABELmain"},
         {-1, "        goto    LABELmain"},
         {-1, "        end"}});
  return p;
}

TEST(ProgramCheck, SkipBeforeAnArrayAccessIsFlaggedAtItsBasicLine) {
  const Program p = ArrayOperandProgram();
  EXPECT_EQ(FaultLines(p, Target16F877A(), "skip"), std::vector<long>{7});
  // The count over all kinds shows that the listing raises no bank or page fault besides the skip.
  EXPECT_EQ(CheckFinishedProgram(p.lines, Target16F877A()).size(), 1u);
}

TEST(ProgramCheck, FarGotoReachedWithTheWrongPageIsFlaggedAtItsBasicLine) {
  const Program p = FarComparisonProgram();
  EXPECT_EQ(FaultLines(p, Target16F877A(), "page"), std::vector<long>{4});
  EXPECT_EQ(CheckFinishedProgram(p.lines, Target16F877A()).size(), 1u);
}

TEST(ProgramCheck, FarComparisonOnOnePageHasNoPageFault) {
  ProgramTarget t = Target16F877A();
  // With no page selection words the check does not compare pages at all, so the same listing
  // stays quiet although LABEL0 still lies past word 2048.
  t.pageSelectWords = 0;
  EXPECT_TRUE(FaultLines(FarComparisonProgram(), t, "page").empty());
}

// Small programs: what each rule accepts and what it flags.
TEST(ProgramCheck, RulesOnSmallPrograms) {
  struct Case {
    const char* name;
    CoreWidth core;
    std::vector<std::string> lines;
    std::vector<std::string> faults;  // a word of each fault, in order
  };
  // In the bank selection case the skip hops only over the first word of BANKSEL TRISB, one fault;
  // the path that passes the selection brings bank 0 to clrf TRISB, a second. The skip fault is
  // listed first because skips are checked before states. In the page cases clrf PCLATH gives page
  // 0 and setting bit 3 gives page 1, wrong for LABEL1 on page 0. A decf that writes PCLATH back
  // makes the page unknown, which is not reported, while decf PCLATH,W leaves it at 1.
  const std::vector<Case> cases = {
      {"the carry test below the array access",
       CoreWidth::Bits14,
       {"        Mo@vf   wa+1,i,0", "        BANKSEL WREG3", "        Btfsc   STATUS,C", "        incf    WREG3+1,1"},
       {}},
      {"a skip over a two-word branch", CoreWidth::Bits14, {"        btfss   i,0", "        bz      LABEL1", "LABEL1"},
       {"skip"}},
      {"a skip over a bank selection of two words",
       CoreWidth::Bits14,
       {"        BANKSEL i", "        btfss   i,0", "        BANKSEL TRISB", "        clrf    TRISB"},
       {"skip", "bank"}},
      {"a BANKSEL above the skip and a path in through a label",
       CoreWidth::Bits14,
       {"        BANKSEL i", "        btfss   i,0", "        goto    LABEL1", "        BANKSEL TRISB",
        "        btfsc   TRISB,0", "LABEL1", "        bsf     TRISB,1", "        return"},
       {"bank"}},
      {"TOGGLE: a skip guards the bcf that the set path jumps to", CoreWidth::Bits14,
       {"        BANKSEL PORTB", "        btfsc   PORTB,3", "        GOTO    LABEL0", "        BANKSEL PORTB",
        "        bsf     PORTB,3", "        BANKSEL PORTB", "        btfss   PORTB,3", "LABEL0",
        "        bcf     PORTB,3"},
       {}},
      {"the bank bits set by hand", CoreWidth::Bits14,
       {"        BANKSEL i", "        bsf     STATUS,RP0", "        clrf    TRISB", "        bcf     STATUS,5",
        "        clrf    i", "        clrf    TRISB"},
       {"bank"}},
      {"a subroutine entered with the caller's bank", CoreWidth::Bits14,
       {"        BANKSEL TRISB", "        call    LABEL1", "        return", "LABEL1", "        clrf    i",
        "        return"},
       {"bank"}},
      {"a skip over a two-word goto on the 18 series", CoreWidth::Bits16,
       {"        btfss   STATUS,0", "        goto    LABEL1", "LABEL1", "        return"}, {}},
      {"the page bit set by a number", CoreWidth::Bits14,
       {"        clrf    PCLATH", "        bsf     PCLATH,0x3", "        goto    LABEL1", "LABEL1", "        return"},
       {"page"}},
      {"the page bits set at PCLATH's address", CoreWidth::Bits14,
       {"        clrf    0x8A", "        bsf     0x0A,.3", "        goto    LABEL1", "LABEL1", "        return"},
       {"page"}},
      {"PCLATH written with a destination left out", CoreWidth::Bits14,
       {"        clrf    PCLATH", "        bsf     PCLATH,3", "        decf    PCLATH", "        goto    LABEL1",
        "LABEL1", "        return"},
       {}},
      {"PCLATH written with the destination .1", CoreWidth::Bits14,
       {"        clrf    PCLATH", "        bsf     PCLATH,3", "        decf    PCLATH,.1", "        goto    LABEL1",
        "LABEL1", "        return"},
       {}},
      {"PCLATH read into W", CoreWidth::Bits14,
       {"        clrf    PCLATH", "        bsf     PCLATH,3", "        decf    PCLATH,W", "        goto    LABEL1",
        "LABEL1", "        return"},
       {"page"}},
      {"a skip over a macro on the 18 series", CoreWidth::Bits16,
       {"X@Y    macro", "        movlw   1", "        movwf   i", "        endm", "        btfss   STATUS,0",
        "        X@Y"},
       {"skip"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ProgramTarget t = Target16F877A();
    t.core = k.core;
    // The check asks some questions by core and others by device name, so both have to change
    // together.
    if (k.core == CoreWidth::Bits16) t.deviceName = "18F452";
    const std::vector<ProgramFault> faults = CheckFinishedProgram(k.lines, t);
    // The counts must match before the loop, which indexes the expected words by the position of
    // the fault.
    ASSERT_EQ(faults.size(), k.faults.size());
    for (std::size_t n = 0; n < faults.size(); ++n) EXPECT_NE(faults[n].text.find(k.faults[n]), std::string::npos);
  }
}

// A BASIC line after ASM lines (line 5) that may change the bank: the
// compiler's store (line 6) without a selection of its own is a fault; the
// user's own store (line 7) is one only where the check knows the bank.
TEST(ProgramCheck, BankChangedByAsmLinesIsAFaultOnlyOnTheCompilersLines) {
  struct Case {
    const char* device;
    std::vector<std::string> asmLines;
    std::vector<long> faults;
  };
  const std::vector<Case> cases = {
      {"16F877A", {"        movlw   0x20", "        iorwf   STATUS,1"}, {6}},
      {"16F877A", {"        iorwf   STATUS"}, {6}},
      {"16F877A", {"        movwf   STATUS"}, {6}},
      {"16F877A", {"        swapf   STATUS,F"}, {6}},
      {"16F877A", {"        bsf     STATUS,RP1"}, {6, 7}},
      {"16F877A", {"        bsf     STATUS,7"}, {}},
      {"16F877A", {"        bcf     STATUS,C"}, {}},
      {"16F877A", {"        iorwf   STATUS,W"}, {}},
      {"18F452", {"        movlb   1"}, {6, 7}},
      {"18F452", {"        movwf   BSR"}, {6}},
      {"18F452", {"        incf    BSR,F"}, {6}},
      {"18F452", {"        movff   i,BSR"}, {6}},
      {"18F452", {"        bsf     BSR,0"}, {6}},
      {"18F452", {"        movwf   STATUS"}, {}},
      {"18F452", {"        movf    BSR,W"}, {}},
      // STATUS and BSR written by address, destinations written as numbers.
      {"16F877A", {"        bsf     3,5"}, {6, 7}},
      {"16F877A", {"        bsf     0x03,5"}, {6, 7}},
      {"16F877A", {"        movwf   3"}, {6}},
      {"16F877A", {"        xorwf   0x83,f"}, {6}},
      {"16F877A", {"        iorwf   STATUS,.1"}, {6}},
      {"16F877A", {"        iorwf   STATUS,0x1"}, {6}},
      {"16F877A", {"        iorwf   STATUS,.0"}, {}},
      {"18F452", {"        movwf   0xFE0"}, {6}},
      {"18F452", {"        movff   WREG,0xFE0"}, {6}},
      // MOVLB's literal in the assembler's forms: 0Ah is bank 10, H'00' bank 0.
      {"18F452", {"        movlb   0Ah"}, {6, 7}},
      {"18F452", {"        movlb   H'00'"}, {}},
      {"18F452", {"        movlb   0x0"}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + k.asmLines.back());
    Program p;
    p.Add(kVectors);
    p.Add({{4, "        BANKSEL i"}, {4, "        clrf    i"}});
    for (const std::string& line : k.asmLines) p.Add({{5, line}});
    p.Add({{6, "        clrf    i"}, {7, "        clrf    i"}, {-1, "        end"}});
    ProgramTarget t = Target16F877A();
    t.deviceName = k.device;
    if (std::string(k.device) == "18F452") t.core = CoreWidth::Bits16;
    // An unknown bank on a compiler line stands for banks 0 to 3. Since i is reached from bank 0
    // alone, such a line is a fault.
    t.lastBank = 3;
    // The check passes an index into the listing, which is mapped to a BASIC line here. The lambda
    // holds p by reference, so p must outlive t.
    t.userLine = [&p](std::size_t line) { return p.basicLines.at(line) == 5 || p.basicLines.at(line) == 7; };
    EXPECT_EQ(FaultLines(p, t, "bank"), k.faults);
  }
}

// Inputs that overflowed the address sums or never ended: each check ends,
// with no fault for what the assembler reports itself.
TEST(ProgramCheck, HostileInputsEndWithoutOverflow) {
  struct Case {
    const char* name;
    CoreWidth core;
    std::vector<std::string> macros;
    std::vector<std::string> lines;
  };
  // The numbers sit at or past the largest 64-bit signed value: one word after an origin of
  // 0x7FFFFFFFFFFFFFFF, or a small address plus 9223372036854775807, would no longer fit. The two
  // macro cases have no finite expansion, so the reader has to give up on them for the test to
  // end.
  const std::vector<Case> cases = {
      {"an origin past every number", CoreWidth::Bits14, {},
       {"        ORG     0xFFFFFFFFFFFFFFFFFFFF", "        nop"}},
      {"an origin at the top of a long", CoreWidth::Bits14, {},
       {"        ORG     0x7FFFFFFFFFFFFFFF", "        nop", "        nop"}},
      {"a relative branch past every address", CoreWidth::Bits16, {},
       {"        nop", "        bra     $+9223372036854775807", "        bra     $-9223372036854775807"}},
      {"a relative page selection past every address", CoreWidth::Bits14, {},
       {"        pagesel $+9223372036854775807", "        goto    $+9223372036854775807"}},
      {"an included macro that calls itself", CoreWidth::Bits14, {"FOO     macro", "        FOO", "        endm"},
       {"        FOO", "        clrf    i"}},
      {"two macros that call each other", CoreWidth::Bits14, {},
       {"A1      macro", "        B1", "        endm", "B1      macro", "        nop", "        A1", "        endm",
        "        A1", "        clrf    i"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ProgramTarget t = Target16F877A();
    t.core = k.core;
    if (k.core == CoreWidth::Bits16) t.deviceName = "18F452";
    // These macros reach the reader through the target and not through the listing, so the
    // self-call is also met in a macro that the checked lines do not define.
    t.includedMacros = k.macros;
    EXPECT_TRUE(CheckFinishedProgram(k.lines, t).empty());
  }
}

// Macros that each call the next twice: sized by the reader's expansion;
// nested deeper than it expands, the size is not known, and the check
// stays quiet.
TEST(ProgramCheck, NestedMacrosAreSizedByTheExpansion) {
  // Builds M0 to M(levels-1), where each macro but the last calls the next twice and the last
  // holds one nop. The size doubles per level, so M0 expands to 2^(levels-1) words. Outside the
  // macro bodies only the call of M0 and one nop remain, which is why two items are expected
  // below.
  auto chain = [](int levels) {
    std::vector<std::string> lines;
    for (int n = 0; n < levels; ++n) {
      lines.push_back("M" + std::to_string(n) + "      macro");
      if (n + 1 < levels) {
        lines.push_back("        M" + std::to_string(n + 1));
        lines.push_back("        M" + std::to_string(n + 1));
      } else {
        lines.emplace_back("        nop");
      }
      lines.emplace_back("        endm");
    }
    lines.emplace_back("        M0");
    lines.emplace_back("        nop");
    return lines;
  };
  // With 8 levels M0 takes 2^7 = 128 words, so the nop after it stands at address 128.
  const ProgramItems small = ReadProgramItems(chain(8), Target16F877A());
  ASSERT_EQ(small.items.size(), 2u);
  EXPECT_TRUE(small.items[0].sized);
  EXPECT_EQ(small.items[0].words, 1 << 7);
  EXPECT_EQ(small.items[1].address, 1 << 7);
  // With 80 levels the size would be 2^79 words, more than 64 bits can hold. The item is left
  // unsized, and the address after it must still stay below the limit.
  const ProgramItems deep = ReadProgramItems(chain(80), Target16F877A());
  ASSERT_EQ(deep.items.size(), 2u);
  EXPECT_FALSE(deep.items[0].sized);
  EXPECT_LT(deep.items[1].address, kAddressLimit);
  EXPECT_TRUE(CheckFinishedProgram(chain(80), Target16F877A()).empty());
}

}  // namespace
}  // namespace veldrano::compiler
