// The reader of the written program on each device class: what each line
// writes, by name or by address, directly or through a file pointer, the
// macros' bodies and the calls inside them, and which lines may set an
// enable bit.
#include "veldrano/compiler/core/written_program.h"
#include "veldrano/compiler/core/written_program_queries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"

namespace {

using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using veldrano::compiler::testing::CompileFixture;

std::string Hex(long v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%lX", v);
  return text;
}

// Lines as the compiler writes them: labels and macro headings in the
// first column, instructions after a tab.
Lines Code(const Lines& lines) {
  Lines code;
  for (const std::string& line : lines) {
    if (line.ends_with(":")) code.push_back(line.substr(0, line.size() - 1));
    else if (line.ends_with(" MACRO") || line.find(" MACRO ") != std::string::npos) code.push_back(line);
    else code.push_back("\t" + line);
  }
  return code;
}

// A device loaded with the program's two variables x and y.
struct Chip {
  explicit Chip(const char* name) : f({"DIM x AS BYTE", "DIM y AS BYTE", "x = y"}, -1, name) {
    CompileProject(*f.compiler);
    map = DeviceRegisterMap(*f.compiler);
    core = std::string(name).starts_with("18") ? CoreWidth::Bits16 : CoreWidth::Bits14;
    x = map.addressOf("x").value_or(-1);
  }
  // Each write of the last line, as NAME or NAME.bit, "?" for an address
  // without a name, "*" for a write the reader cannot place, joined by
  // blanks.
  std::string LastWrites(const Lines& lines) const { return WritesOf(lines, lines.size() - 1); }
  std::string WritesOf(const Lines& lines, std::size_t line) const {
    const Lines code = Code(lines);
    const WrittenProgram program(code, core, map);
    std::string out;
    for (const LineWrite& w : program.Writes(line)) {
      if (!out.empty()) out += ' ';
      EXPECT_EQ(w.unknown, w.name.empty() && w.address < 0) << code[line];
      out += w.unknown ? "*" : w.name.empty() ? "?" : w.name;
      if (w.bit >= 0) out += "." + std::to_string(w.bit);
      // A named write stands at its register's address.
      if (!w.name.empty() && w.address >= 0) {
        EXPECT_EQ(map.addressOf(w.name), w.address) << w.name;
      }
    }
    return out;
  }
  CompileFixture f;
  RegisterMapView map;
  CoreWidth core = CoreWidth::Bits14;
  long x = -1;
};

struct Case {
  Lines lines;         // the last one is judged
  std::string writes;  // what it writes
};

const char* const kMidrange[] = {"16F84A", "16F628A", "12F675", "16F877A"};

TEST(WrittenProgram, WritesOnTheMidrangeClasses) {
  for (const char* name : kMidrange) {
    SCOPED_TRACE(name);
    const Chip chip(name);
    ASSERT_GE(chip.x, 0);
    const std::string x = Hex(chip.x);
    const std::vector<Case> cases = {
        {{"movwf x"}, "X"},
        {{"movwf " + x}, "X"},
        {{"incf x,f"}, "X"},
        {{"incf x,w"}, ""},
        {{"movf INTCON,w"}, ""},
        {{"btfsc INTCON,5"}, ""},
        {{"movwf 0x0B"}, "INTCON"},
        {{"bsf INTCON,5"}, "INTCON.5"},
        {{"bsf INTCON,T0IE"}, "INTCON.5"},
        {{"bcf 0x0B,GIE"}, "INTCON.7"},
        {{"bsf STATUS,RP0"}, "STATUS.5"},
        // A bit by its name alone, as the bit's #Define reads.
        {{"bsf T0IE"}, "INTCON.5"},
        {{"bcf GIE"}, "INTCON.7"},
        // An address below 0x80 in the bank selected before it.
        {{"banksel 0x80", "movwf 0x01"}, "OPTION_REG"},
        {{"banksel 0x80", "bcf STATUS,RP0", "movwf 0x01"}, "TMR0"},
        {{"banksel 0x00", "bsf STATUS,RP0", "movwf 0x01"}, "OPTION_REG"},
        // A label keeps the bank when every way into it brings one, else
        // the address is in any bank (named by bank 0's register).
        {{"banksel 0x00", "bsf STATUS,RP0", "here:", "movwf 0x01"}, "OPTION_REG"},
        {{"banksel 0x00", "btfsc STATUS,Z", "goto here", "bsf STATUS,RP0", "here:", "movwf 0x01"}, "TMR0"},
        // Through the file pointer, loaded by name or by number.
        {{"movlw INTCON", "movwf FSR", "bsf INDF,5"}, "INTCON.5"},
        {{"movlw 0x0B", "movwf FSR", "bsf INDF,5"}, "INTCON.5"},
        {{"movlw x", "movwf FSR", "clrf INDF"}, "X"},
        {{"movlw " + x, "movwf FSR", "movwf INDF"}, "X"},
        {{"movlw 0x0C", "movwf FSR", "decf FSR,f", "bsf INDF,5"}, "INTCON.5"},
        {{"movlw 0x0B", "movwf FSR", "movf INDF,w"}, ""},
        // A skipped load leaves the pointer unknown; a label only the line
        // above falls into keeps it; a call forgets it.
        {{"btfsc STATUS,Z", "movlw 0x0B", "movwf FSR", "bsf INDF,5"}, "*.5"},
        {{"movlw 0x0B", "movwf FSR", "here:", "bsf INDF,5"}, "INTCON.5"},
        {{"movlw 0x0B", "call away", "movwf FSR", "bsf INDF,5"}, "*.5"},
        {{"movlw 0x0B", "movwf FSR", "btfsc STATUS,Z", "bsf INDF,5"}, "INTCON.5"},
        // A macro by its body, what it writes through a pointer too.
        {{"put MACRO", "movwf x", "movlw 0x0B", "movwf FSR", "bsf INDF,5", "ENDM", "put"}, "X FSR INTCON.5"},
        {{"in MACRO", "movwf x", "ENDM", "out MACRO", "in", "movwf y", "ENDM", "out"}, "X Y"},
    };
    for (const Case& k : cases) EXPECT_EQ(chip.LastWrites(k.lines), k.writes) << k.lines.front() << " .. " << k.lines.back();
  }
}

TEST(WrittenProgram, WritesOnThe18Series) {
  const Chip chip("18F452");
  ASSERT_GE(chip.x, 0);
  const std::string x = Hex(chip.x);
  const std::vector<Case> cases = {
      {{"movwf x"}, "X"},
      {{"movwf " + x + ",1"}, "*"},
      {{"movwf PRODL"}, "PRODL"},
      {{"movwf 0xFF3"}, "PRODL"},
      {{"movwf 0xF3,0"}, "PRODL"},
      {{"movwf 0xF3"}, "PRODL"},
      {{"clrf 0xFF6"}, "TBLPTRL"},
      {{"bsf 0xFF2,5"}, "INTCON.5"},
      {{"bsf INTCON,TMR0IE,0"}, "INTCON.5"},
      {{"bsf TMR0IE"}, "INTCON.5"},
      {{"bcf GIE,0"}, "INTCON.7"},
      {{"movff x,0xFF3"}, "PRODL"},
      {{"movff 0xFF3,x"}, "X"},
      {{"mullw 5"}, "PRODL PRODH"},
      {{"tblrd*+"}, "TABLAT TBLPTRL TBLPTRH TBLPTRU"},
      {{"movf PRODL,w"}, ""},
      // The pointers, loaded by lfsr, by name or by number, or byte by byte.
      {{"lfsr 0,0xFF3", "clrf INDF0"}, "PRODL"},
      {{"lfsr 1,x", "movwf INDF1"}, "X"},
      {{"lfsr 1,x", "movwf POSTINC1", "movwf INDF1"}, "Y"},
      {{"lfsr 2,x", "movwf PREINC2"}, "Y"},
      {{"lfsr 2,x", "movwf PLUSW2"}, "*"},
      // A read through an incrementing or decrementing pointer moves it too.
      {{"lfsr 1,x", "movf POSTINC1,w", "movwf INDF1"}, "Y"},
      {{"lfsr 1,x", "tstfsz POSTINC1", "movwf INDF1"}, "Y"},
      {{"lfsr 1,x", "movff POSTINC1,0xFF3", "movwf INDF1"}, "Y"},
      {{"lfsr 1,x", "movf 0xFE6,w", "movwf INDF1"}, "Y"},
      {{"lfsr 2,y", "movf POSTDEC2,w", "movwf INDF2"}, "X"},
      {{"lfsr 2,x", "movf PREINC2,w", "movwf INDF2"}, "Y"},
      {{"lfsr 2,x", "movf PLUSW2,w", "movwf INDF2"}, "X"},
      {{"movlw 0xF3", "movwf FSR2L", "movlw 0x0F", "movwf FSR2H", "bsf INDF2,3"}, "PRODL.3"},
      {{"movlw 0xF3", "movwf FSR2L", "bsf INDF2,3"}, "*.3"},
      {{"lfsr 0,INTCON", "bsf INDF0,5"}, "INTCON.5"},
      {{"lfsr 0,INTCON", "here:", "bsf INDF0,5"}, "INTCON.5"},
      {{"put MACRO", "lfsr 0,0xFF3", "clrf INDF0", "ENDM", "put"}, "FSR0L FSR0H PRODL"},
  };
  for (const Case& k : cases) EXPECT_EQ(chip.LastWrites(k.lines), k.writes) << k.lines.front() << " .. " << k.lines.back();
}

// The line of a case that is judged: the one marked " ;<", else the last.
std::size_t Judged(const Lines& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].ends_with(" ;<")) return i;
  return lines.size() - 1;
}

// The forms a handler's or a statement's ASM lines write in, on each class:
// a pointer loaded before a label (what every way into the label brings),
// moved by incf and decf, the operand written as an expression, the
// program's own macros with their parameters, their labels and jumps and
// the macros they use. What the reader cannot place is "*".
TEST(WrittenProgram, FormsOnEachClass) {
  for (const char* name : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(name);
    const Chip chip(name);
    const bool wide = chip.core == CoreWidth::Bits16;
    const std::string intcon = wide ? "0xFF2" : "0x0B";
    const std::string indf = wide ? "INDF0" : "INDF";
    // The pointer loaded with an address, by a line or two.
    const auto load = [&](const std::string& address) {
      return wide ? Lines{"lfsr 0," + address} : Lines{"movlw " + address, "movwf FSR"};
    };
    const auto with = [](Lines a, const Lines& b) {
      a.insert(a.end(), b.begin(), b.end());
      return a;
    };
    const std::vector<Case> cases = {
        // Labels: one way in keeps the pointer, two that agree keep it, two
        // that differ forget it; a loop that moves it forgets it.
        {with(load("INTCON"), {"here:", "bsf " + indf + ",5"}), "INTCON.5"},
        {with(load("INTCON"), {"btfsc STATUS,Z", "goto here", "nop", "here:", "bsf " + indf + ",5"}), "INTCON.5"},
        {with(with(load("INTCON"), {"btfsc STATUS,Z", "goto here"}), with(load("x"), {"here:", "bsf " + indf + ",5"})),
         "*.5"},
        {with(load("x"), {"loop:", "clrf " + indf + " ;<", wide ? "movf POSTINC0,w" : "incf FSR,f", "goto loop"}),
         "*"},
        // The pointer moved by a step: incf, decf, addwf with W known.
        {with(load(intcon + "-1"), {wide ? "incf FSR0L,f" : "incf FSR,f", "bsf " + indf + ",5"}), "INTCON.5"},
        {with(load(intcon + "+1"), {wide ? "decf FSR0L,f" : "decf FSR,f", "bsf " + indf + ",5"}), "INTCON.5"},
        {with(load(intcon + "-2"), {"movlw 2", wide ? "addwf FSR0L,f" : "addwf FSR,f", "bsf " + indf + ",5"}),
         "INTCON.5"},
        // The pointer taken from a variable.
        {{"movf x,w", wide ? "movwf FSR0L" : "movwf FSR", wide ? "clrf FSR0H" : "nop", "bsf " + indf + ",5"}, "*.5"},
        // The address written as an expression.
        {{"movlw LOW INTCON", wide ? "movwf FSR0L" : "movwf FSR", wide ? "movlw HIGH INTCON" : "nop",
          wide ? "movwf FSR0H" : "nop", "bsf " + indf + ",5"},
         "INTCON.5"},
        {{"movlw INTCON & 0xFF", wide ? "movwf FSR0L" : "movwf FSR", wide ? "movlw 0x0F" : "nop",
          wide ? "movwf FSR0H" : "nop", "bsf " + indf + ",5"},
         "INTCON.5"},
        {{"bsf (INTCON),5"}, "INTCON.5"},
        {{"movwf INTCON+0"}, "INTCON"},
        {{"movwf nowhere+1"}, "*"},
        // Macros: parameters given, a jump inside the body followed, the
        // macros it uses expanded, each use with its own arguments.
        {{"setb MACRO reg, b", "bsf reg,b", "ENDM", "setb INTCON,5"}, "INTCON.5"},
        {{"setb MACRO reg, b", "bsf reg,b", "ENDM", "setb INTCON,5", "setb x,1"}, "X.1"},
        {with(with({"m MACRO"}, load("INTCON")),
              with(with({"goto done"}, load("x")), {"done:", "bsf " + indf + ",5", "ENDM", "m"})),
         wide ? "FSR0L FSR0H FSR0L FSR0H INTCON.5" : "FSR FSR INTCON.5"},
        {{"m MACRO r", "LOCAL skip", "btfsc STATUS,Z", "goto skip", "bsf r,5", "skip:", "ENDM", "m INTCON"}, "INTCON.5"},
        {{"in MACRO r", "bsf r,5", "ENDM", "out MACRO r", "in r", "ENDM", "out INTCON"}, "INTCON.5"},
        // Conditional lines of a body: the branch its parameter takes, the
        // lines after an EXITM passed over; an IF the reader cannot decide
        // or a WHILE: anywhere.
        {{"m MACRO r, k", "IF k == 1", "bsf r,5", "ELSE", "bcf x,1", "ENDIF", "ENDM", "m INTCON, 1"}, "INTCON.5"},
        {{"m MACRO r, k", "IF k != 1", "bsf r,5", "ELSE", "bcf x,1", "ENDIF", "ENDM", "m INTCON, 1"}, "X.1"},
        {{"m MACRO r, k", "IF k < 2", "EXITM", "ENDIF", "bsf r,5", "ENDM", "m INTCON, 3"}, "INTCON.5"},
        {{"m MACRO r", "IF $ > 0", "bsf r,5", "ENDIF", "ENDM", "m INTCON"}, "*"},
        {{"m MACRO r", "WHILE 0", "ENDW", "bsf r,5", "ENDM", "m INTCON"}, "*"},
        // A macro nested in itself for ever: anywhere.
        {{"loop MACRO", "loop", "ENDM", "loop"}, "*"},
    };
    for (const Case& k : cases) {
      const std::size_t line = Judged(k.lines);
      EXPECT_EQ(chip.WritesOf(k.lines, line), k.writes) << k.lines.front() << " .. " << k.lines[line];
    }
  }
}

// The 14-bit pointer's IRP bit (banks 2 and 3 of the 16F877A and the
// 16F628A), the 18 series' bank register, and PLUSW with W known or not.
TEST(WrittenProgram, TheBankOfAPointerAndOfABankedAddress) {
  {
    const Chip chip("16F877A");
    const std::vector<Case> cases = {
        {{"bsf STATUS,IRP", "movlw 0x0D", "movwf FSR", "movwf INDF"}, "EEADR"},
        {{"bcf STATUS,IRP", "movlw 0x0D", "movwf FSR", "movwf INDF"}, "PIR2"},
        {{"bankisel EEADR", "movlw LOW EEADR", "movwf FSR", "movwf INDF"}, "EEADR"},
        // IRP not known after a call: both banks.
        {{"call away", "movlw 0x0D", "movwf FSR", "movwf INDF"}, "PIR2 EEADR"},
    };
    for (const Case& k : cases) EXPECT_EQ(chip.LastWrites(k.lines), k.writes) << k.lines.front();
  }
  const Chip chip("18F452");
  const std::vector<Case> cases = {
      {{"movlb 0x0F", "setf 0xF3,1"}, "PRODL"},
      {{"movlb 0x0F", "here:", "setf 0xF3,BANKED"}, "PRODL"},
      {{"movlw 0x0F", "movwf BSR", "setf 0xF3,1"}, "PRODL"},
      {{"banksel PRODL", "clrf 0xF3,1"}, "PRODL"},
      {{"setf 0xF3,1"}, "*"},
      {{"movlb 0x0F", "call away", "setf 0xF3,1"}, "*"},
      {{"lfsr 2,x", "movlw 1", "movwf PLUSW2"}, "Y"},
      {{"lfsr 2,PRODL", "movlw 0xFF", "clrf PLUSW2"}, "INTCON"},
      {{"lfsr 2,x", "movf y,w", "movwf PLUSW2"}, "*"},
  };
  for (const Case& k : cases) EXPECT_EQ(chip.LastWrites(k.lines), k.writes) << k.lines.front();
}

// The selection directives write what their words write: BANKSEL the bank
// bits or BSR, BANKISEL IRP, PAGESEL the page bits of PCLATH (none on the
// 18 series, which has one page for them).
TEST(WrittenProgram, TheSelectionDirectivesWriteTheirRegisters) {
  const Chip mid("16F877A");
  EXPECT_EQ(mid.LastWrites({"banksel PIE1"}), "STATUS.5 STATUS.6");
  EXPECT_EQ(mid.LastWrites({"bankisel EEADR"}), "STATUS.7");
  EXPECT_EQ(mid.LastWrites({"pagesel there"}), "PCLATH.3 PCLATH.4");
  EXPECT_EQ(mid.LastWrites({"pageselw there"}), "PCLATH");
  const Chip wide("18F452");
  EXPECT_EQ(wide.LastWrites({"banksel PRODL"}), "BSR");
  EXPECT_EQ(wide.LastWrites({"pagesel there"}), "");
}

// A macro's jump out of its body reaches the program's label: the routine
// there is reached from the line that uses the macro. The expansion gives
// the body with its arguments.
TEST(WrittenProgram, AJumpOutOfAMacroIsFollowed) {
  const Lines lines = {"go MACRO where", "	btfsc   STATUS,Z", "	goto    where", "	ENDM",
                       "start",          "	go      away",     "	return",        "away",
                       "	movwf   PRODL", "	return"};
  for (const CoreWidth core : {CoreWidth::Bits14, CoreWidth::Bits16}) {
    const WrittenProgram program(lines, core);
    EXPECT_EQ(program.JumpsOutOfMacro(5), std::vector<std::size_t>{7});
    EXPECT_TRUE(program.WrittenNames(program.ReachedFrom(4)).contains("PRODL"));
    const std::vector<AsmStatement> body = program.Expansion(5);
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[1].mnemonic, "GOTO");
    EXPECT_EQ(body[1].operands, std::vector<std::string>{"away"});
  }
}

// The bank after a call of the program's macro is read from its expansion:
// the arguments given, the macros inside expanded.
TEST(WrittenProgram, BankAfterAMacroCallReadsTheExpansion) {
  struct Case {
    const char* name;
    const char* device;
    Lines lines;  // the call is the last line
    BankAfterMacro after;
  };
  const Case cases[] = {
      {"bank bit by parameter", "16F877A", {"setrp MACRO b", "bsf STATUS,b", "ENDM", "setrp RP0"},
       BankAfterMacro::Selected},
      {"carry by parameter", "16F877A", {"setrp MACRO b", "bsf STATUS,b", "ENDM", "setrp 0"},
       BankAfterMacro::Kept},
      {"register by parameter", "16F877A", {"store MACRO r", "movwf r", "ENDM", "store STATUS"},
       BankAfterMacro::Selected},
      {"nested with arguments", "16F877A",
       {"inner MACRO y", "bcf STATUS,y", "ENDM", "outer MACRO x", "inner x", "ENDM", "outer 6"},
       BankAfterMacro::Selected},
      {"nested, another bit", "16F877A",
       {"inner MACRO y", "bcf STATUS,y", "ENDM", "outer MACRO x", "inner x", "ENDM", "outer 2"},
       BankAfterMacro::Kept},
      {"BSR by parameter", "18F452", {"store MACRO r", "movwf r", "ENDM", "store BSR"}, BankAfterMacro::Selected},
      {"label inside", "16F877A", {"lab MACRO", "there: nop", "ENDM", "lab"}, BankAfterMacro::Unknown},
      {"jump inside", "18F452", {"jmp MACRO to", "goto to", "ENDM", "jmp away"}, BankAfterMacro::Unknown},
      {"empty body", "16F877A", {"none MACRO", "ENDM", "none"}, BankAfterMacro::Kept},
  };
  const auto everyBank = [](const std::string& name) { return name == "STATUS" || name == "BSR"; };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const bool wide = std::string(k.device).starts_with("18");
    const WrittenProgram program(Code(k.lines), wide ? CoreWidth::Bits16 : CoreWidth::Bits14);
    EXPECT_EQ(BankAfterMacroCall(program, k.lines.size() - 1, k.device, everyBank), k.after);
  }
}

// The calls inside a macro are followed: the routine they call is reached
// from a line that uses the macro, a macro inside it too.
TEST(WrittenProgram, CallsInsideMacrosAreFollowed) {
  const Lines lines = {"inner MACRO", "\tcall    deep", "\tENDM",  "outer MACRO", "\tinner", "\tENDM",
                       "start",       "\touter",        "\tgoto    start", "deep",        "\tmovwf   PRODL",
                       "\treturn"};
  for (const CoreWidth core : {CoreWidth::Bits14, CoreWidth::Bits16}) {
    const WrittenProgram program(lines, core);
    EXPECT_EQ(program.CallsInMacro(7), std::vector<std::size_t>{9});
    const std::set<std::size_t> reached = program.ReachedFrom(6);
    EXPECT_TRUE(reached.contains(10));
    EXPECT_TRUE(program.WrittenNames(reached).contains("PRODL"));
  }
}

// A broad chain of macros, each using the next six times, eight deep: the
// call is measured whole, each macro once (6^8 calls of `deep`), but not
// expanded whole, so its flow and writes are unknown and the calls named
// in its macros are each given once. Three deep, it is expanded.
TEST(WrittenProgram, ABroadMacroChainIsMeasuredOnceAndNotExpandedWhole) {
  const auto chain = [](int depth) {
    Lines lines = {"m0 MACRO", "call    deep", "ENDM"};
    for (int k = 1; k <= depth; ++k) {
      lines.push_back("m" + std::to_string(k) + " MACRO");
      lines.insert(lines.end(), 6, "m" + std::to_string(k - 1));
      lines.push_back("ENDM");
    }
    lines.insert(lines.end(), {"start:", "m" + std::to_string(depth), "goto    start", "deep:", "movwf   PRODL",
                               "return"});
    return Code(lines);
  };
  for (const CoreWidth core : {CoreWidth::Bits14, CoreWidth::Bits16}) {
    for (const int depth : {3, 8}) {
      SCOPED_TRACE(std::to_string(depth) + (core == CoreWidth::Bits16 ? " deep, 18 series" : " deep"));
      const Lines lines = chain(depth);
      const std::size_t call = lines.size() - 5;
      const WrittenProgram program(lines, core);
      long calls = 1;
      for (int k = 0; k < depth; ++k) calls *= 6;
      const std::optional<PlacedCode> placed = program.Placed(call);
      ASSERT_TRUE(placed);
      EXPECT_TRUE(placed->known);
      EXPECT_EQ(placed->instructions, calls);
      EXPECT_EQ(placed->words, core == CoreWidth::Bits16 ? 2 * calls : calls);
      EXPECT_EQ(program.Expansion(call).size(), depth == 3 ? static_cast<std::size_t>(calls) : 0u);
      EXPECT_EQ(program.WritesUnknown(call), depth == 8);
      const std::vector<std::size_t> called = program.CallsInMacro(call);
      EXPECT_EQ(std::set<std::size_t>(called.begin(), called.end()), std::set<std::size_t>{lines.size() - 3});
      if (depth == 8) EXPECT_EQ(called.size(), 1u);
    }
  }
}

// A skip goes on to the instruction it may skip and past it, a jump or a
// return skipped too, lines without an instruction between them passed over.
TEST(WrittenProgram, ASkipIsFollowedPastTheInstructionItSkips) {
  const Lines lines = {"start",   "\tdecfsz  x,f", "; the loop", "\tgoto    start", "\tbtfss   STATUS,Z",
                       "\treturn", "\tmovwf   PRODL", "\treturn"};
  for (const CoreWidth core : {CoreWidth::Bits14, CoreWidth::Bits16}) {
    const std::set<std::size_t> reached = WrittenProgram(lines, core).ReachedFrom(0);
    for (const std::size_t line : {3, 4, 5, 6, 7}) EXPECT_TRUE(reached.contains(line)) << line;
  }
}

// Which lines may set an enable bit: a set or toggle of the bit, a whole
// write of its register with a value that may hold it, a write through a
// pointer, or the register's address loaded into a pointer. A read, a clear
// and a value that leaves the bit clear set nothing.
TEST(WrittenProgram, EnableBitQuery) {
  struct Query {
    Lines lines;
    bool sets;
  };
  for (const char* name : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(name);
    const Chip chip(name);
    const bool wide = chip.core == CoreWidth::Bits16;
    const std::optional<DataPlace> enable = chip.map.bitOf(wide ? "TMR0IE" : "T0IE");
    ASSERT_TRUE(enable.has_value());
    const std::string intcon = Hex(enable->address);
    const std::string pointer = wide ? "INDF0" : "INDF";
    const Lines load = wide ? Lines{"lfsr 0," + intcon} : Lines{"movlw " + intcon, "movwf FSR"};
    const std::vector<Query> queries = {
        {{"bsf INTCON,5"}, true},
        {{"bsf " + intcon + ",5"}, true},
        // No instruction of the 14-bit cores: with its operands, a macro of
        // a file the program includes, which may set anything.
        {{"btg INTCON,5"}, true},
        {{"bsf INTCON,7"}, false},
        {{"bcf INTCON,5"}, false},
        {{"btfsc INTCON,5"}, false},
        {{"movf INTCON,w"}, false},
        {{"clrf INTCON"}, false},
        {{"movwf INTCON"}, true},
        {{"movlw 0x20", "movwf INTCON"}, true},
        {{"movlw 0x80", "movwf " + intcon}, false},
        {{"movlw 0xFF", "movwf x"}, false},
        {{"movlw 0x20", "xorwf INTCON,f"}, true},
        {{"movlw 0x20", "xorwf INTCON,w"}, false},
        {load, true},
        {{load[0]}, wide},
        {[&] { Lines l = load; l.push_back("bsf " + pointer + ",5"); return l; }(), true},
        {{"movlw x", wide ? "movwf FSR0L" : "movwf FSR", "bsf " + pointer + ",5"}, wide},
        {{"m MACRO", "bsf INTCON,5", "ENDM", "m"}, true},
        {{wide ? "bsf TMR0IE" : "bsf T0IE"}, true},
        {{wide ? "bcf TMR0IE" : "bcf T0IE"}, false},
        // The pointer loaded with a mirror of the register (bank 1 on the
        // midrange classes).
        {wide ? load : Lines{"movlw 0x8B", "movwf FSR"}, true},
    };
    for (const Query& q : queries) {
      const Lines code = Code(q.lines);
      const WrittenProgram program(code, chip.core, chip.map);
      bool sets = false;
      for (std::size_t line = 0; line < code.size(); ++line) sets = sets || program.MaySet(line, *enable);
      EXPECT_EQ(sets, q.sets) << q.lines.front() << " .. " << q.lines.back();
    }
  }
}

}  // namespace
