// Programs written as a user writes them (tabs, glued comments, every
// literal form, labels named like registers and bits, ASM lines), built and
// run on the simulator on each device class; wrong lines are one counted
// error at their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "data_eeprom.h"
#include "hardware_usart.h"
#include "pins.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {
using Lines = std::vector<std::string>;

// The errors the compile of `program` lists at `line` on both device classes.
Lines ErrorsAt(const Lines& program, int line, const char* device) {
  CompileFixture f(program, -1, device);
  // Wrong lines do not stop the compile: it still ends as Completed, and the errors are found only
  // in the diagnostics list.
  EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  Lines at;
  const std::string prefix = std::to_string(line) + " - ";
  for (const auto& l : f.diagnostics.lines)
    if (l.rfind(prefix, 0) == 0) at.push_back(l);
  return at;
}

// The line is counted from 0 and is also used as an index into the program, so it has to be
// smaller than the number of program lines. The expected error is the whole listed entry, with its
// line number in front.
struct Refused {
  Lines program;
  int line;
  const char* error;  // the one error listed at the line ("" any)
};

// Each row is compiled for a PIC16 and a PIC18 device, and both have to give the same text. A
// wrong count leaves this helper at once, so the rows after it are not tried in that run.
void ExpectOneErrorAtItsLine(const std::vector<Refused>& rows) {
  for (const Refused& r : rows) {
    SCOPED_TRACE(r.program[static_cast<std::size_t>(r.line)]);
    for (const char* device : {"16F877A", "18F452"}) {
      const Lines at = ErrorsAt(r.program, r.line, device);
      // This has to be an ASSERT: the text check below reads the front element, which an empty
      // list does not have.
      ASSERT_EQ(at.size(), 1u) << device;
      // Looks at the first character, so "" skips the text check while the count of one still
      // holds. The pointer must not be null.
      if (*r.error) {
        EXPECT_EQ(at.front(), r.error) << device;
      }
    }
  }
}

// A wrong line is one counted error at its line.
TEST(UserLinesErrors, WrongLineIsOneErrorAtItsLine) {
  // The texts are compared character by character, double spaces included. For DIM t(3) the index
  // 4 is the first one over the top, as 3 is still an element. Spaces inside the brackets of an
  // index are refused even when the number fits.
  ExpectOneErrorAtItsLine({
      {{"DIM x AS BYTE", "SUB rb0", "x = .1", "END SUB"}, 1, "1 - rb0 Variable Bit not defined"},
      {{"DIM t(3) AS BYTE", "t( 1 ) = .5"}, 1, "1 - t( 1 ) Index of variable not admitted"},
      {{"DIM t(3) AS BYTE", "t(0x4) = .5"}, 1, "1 - 0x4  Overflow"},
      {{"DIM x AS BYTE", "READ 0x8, x"}, 1, "1 - 0x8  Value not managed"},
      {{"DIM x AS BYTE", "SLEEP 0x1"}, 1, "1 - 0x1  Value not managed"},
  });
}

TEST(UserLinesErrors, CascadesAtOneLine) {
  ExpectOneErrorAtItsLine({
      {{"DIM x AS BYTE", "x = .5", "IF x < .6", "END IF"}, 2, "2 -  Not valid, attended -THEN,OR,AND"},
      {{"DIM t( 3 ) AS BYTE", "t(1) = .5"}, 0, "0 - t( 3 ) Index of variable not admitted"},
  });
}

// The generated program without its comments and blank lines.
Lines Code(const Lines& program, const char* device, Lines& diagnostics) {
  CompileFixture f(program, -1, device);
  CompileProject(*f.compiler);
  // The list is copied out because the fixture ends with this function. The outcome is not checked
  // here; the caller compares the lists instead.
  diagnostics = f.diagnostics.lines;
  return f.Code();
}

// A comment glued to a line's last operand, or after a tab, changes nothing.
TEST(UserLinesGlued, CommentAfterTheLastOperandChangesNothing) {
  // The statements end in different kinds of operand: names, decimal, hex, binary and character
  // literals, pins, labels and ASM operands. Those ending in a quote are the hardest: y = y +
  // b'11' becomes y = y + b'11''note, where the first quote closes the literal and the next one
  // opens the comment.
  const Lines statements = {"INC y", "DEC wd", "y = .5", "wd = 0x1234", "y = y + b'11'", "wd = wd - 'A'",
                            "POKE .5, y", "PEEK 0x5, y", "ON RB0", "OFF RB1", "RB2 = .01", "RB2 = B'1'",
                            "PAUSE 10", "IF y = .1 THEN INC y", "IF y > 'A' THEN GOTO fin",
                            "ASM movlw 'A'", "ASM movlw .3", "ASM movwf y",
                            "y = arr(.1)", "arr(0x2) = y", "GOTO fin", "CALL fin"};
  for (const char* device : {"16F877A", "18F452"})
    for (const std::string& statement : statements) {
      SCOPED_TRACE(std::string(device) + " " + statement);
      // Declares the names the statements use; the fin label added after the statement gives GOTO
      // and CALL their target.
      const Lines head = {"DIM y AS BYTE", "DIM wd AS WORD", "DIM arr(3) AS BYTE"};
      const auto with = [&](const std::string& line) {
        Lines program = head;
        program.insert(program.end(), {line, "fin:", "\tRETURN"});
        return program;
      };
      Lines plainErrors, gluedErrors, tabErrors;
      const Lines plain = Code(with("\t" + statement), device, plainErrors);
      // The plain form has to compile without errors first, or two equally failed compiles would
      // compare as equal and prove nothing.
      EXPECT_EQ(plainErrors, (Lines{"Total errors = 0", "Total messages = 0"}));
      EXPECT_EQ(Code(with("\t" + statement + "'note"), device, gluedErrors), plain);
      EXPECT_EQ(gluedErrors, plainErrors);
      EXPECT_EQ(Code(with("\t" + statement + "\t' note"), device, tabErrors), plain);
      EXPECT_EQ(tabErrors, plainErrors);
    }
}

// The jump lands on the third incf, past itself and two others. On the PIC16 and PIC12 devices
// addresses count words and each instruction is one word, so that is 1 + 2 = 3. The 18F452 counts
// bytes: 4 for the goto and 2 for each incf make 8. The port, direction register and bit names
// must belong to the same port as the pin prefix.
struct Dev {
  const char* device;
  const char* port;
  const char* tris;
  const char* pin;   // the simulator's prefix of the port's pins
  const char* bit;   // the lamp's bit name
  const char* skip;  // an ASM jump over two incf, with a glued comment
};
// Found by googletest through the type's namespace, so a failing case shows the device name
// instead of the bytes of the struct.
void PrintTo(const Dev& d, std::ostream* o) { *o << d.device; }
const Dev kDevs[] = {
    {"16F84A", "PORTB", "trisb", "RB", "RB2", "$+3'over two"},
    {"16F628A", "PORTB", "trisb", "RB", "RB2", "$+.3'over two"},
    {"12F675", "GPIO", "trisio", "GP", "GP2", "$+0x3'over two"},
    {"16F877A", "PORTB", "trisb", "RB", "RB2", "$+b'11''over two"},
    {"18F452", "PORTB", "trisb", "RB", "RB2", "$+8'over two"},
};

// Fills every placeholder in a line: "{B} = .01" becomes "RB2 = .01" or "GP2 = .01". After each
// replacement the search goes on behind the inserted text, so an inserted text is not scanned
// again for the same key.
std::string Sub(std::string line, const Dev& d) {
  const std::pair<const char*, std::string> f[] = {{"{P}", d.port}, {"{T}", d.tris}, {"{B}", d.bit}, {"{J}", d.skip}};
  for (const auto& [k, t] : f)
    for (std::size_t at = line.find(k); at != std::string::npos; at = line.find(k, at + t.size()))
      line.replace(at, std::string(k).size(), t);
  return line;
}

// The expected values follow from the flow. The FOR runs with hits at 1, 3 and 5, so cnt is 3; the
// CALL to adon makes it 4, which sends the next IF to status. From there status and portb each add
// one to hits in turn, until status makes it 5 and leaves for fin. A label mistaken for the
// register or bit of that name would break this path. At the end the jump passes two incf and the
// third leaves skips at 1.
Lines Program(const Dev& d) {
  const Lines src = {
      "' literal forms, labels named like registers, ASM comments",
      "DIM quo AS BYTE",
      "DIM dq AS BYTE",
      "DIM a3 AS BYTE",
      "DIM lv1 AS BYTE",
      "DIM lv2 AS BYTE",
      "DIM lv3 AS BYTE",
      "DIM lv4 AS BYTE",
      "DIM cnt AS BYTE",
      "DIM hits AS BYTE",
      "DIM skips AS BYTE",
      "DIM arr(b'11') AS BYTE",
      "DIM w16 AS WORD",
      "\t{T} = .0\t' all outputs",
      "\t{P} = 0x0",
      "\tquo = ''''",
      "\tdq = '\"'",
      "\tASM\tmovlw\t3'three",
      "\tASM\tmovwf\ta3",
      "\t{B} = .01\t' on",
      "\tlv1 = {P}",
      "\t{B} = 0x00",
      "\t{B} = B'1'",
      "\tlv2 = {P}",
      "\t{B} = 0X0'off",
      "\tlv3 = {P}",
      "\t{B} = .1",
      "\tlv4 = {P}",
      "\tcnt = .0",
      "\tFOR hits = 0x1 TO b'101' STEP .2\t' 1 3 5",
      "\t\tINC cnt",
      "\tNEXT hits",
      "\thits = .0",
      "\tarr(0x3) = 'A'",
      "\tw16 = 0xFFFF",
      "\tskips = .0",
      "\tIF cnt = 0X3 THEN CALL adon\t' a bit's name",
      "\tIF cnt = 0X4 THEN GOTO status",
      "\tGOTO fin",
      "status:\t' a label named like a register",
      "\tINC hits",
      "\tIF hits < .5 THEN GOTO portb'again",
      "\tGOTO fin",
      "portb:",
      "\tINC hits",
      "\tGOTO DONE",
      "DONE:",
      "\tGOTO status",
      "fin:",
      "\tASM goto {J}",
      "\tASM incf skips,f",
      "\tASM incf skips,f",
      "\tASM incf skips,f",
      "over:'the end",
      "\tGOTO over",
      "adon:",
      "\tINC cnt",
      "\tRETURN",
  };
  Lines out;
  for (const auto& l : src) out.push_back(Sub(l, d));
  return out;
}

class UserLinesRun : public ::testing::TestWithParam<Dev> {};

TEST_P(UserLinesRun, UserProgramRunsToItsValues) {
  const Dev d = GetParam();
  qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram("user_lines_run", Program(d), d.device, "user");
  ASSERT_TRUE(p.sim);
  veldrano::compiler::testing::ExpectBuildAllAssembles(p.asmFile, d.device);
  qorsim::Simulator& sim = *p.sim;
  // The program loops at over for good, so all results are settled when this label is reached. The
  // limit ends a run that went astray.
  ASSERT_EQ(sim.RunUntilLabel("LABEL_over", 2000000), qorsim::StopReason::kReached);
  const auto at = qorsim::CblockAddresses(p.asmLines);
  auto v = [&](const char* n, int b = 1) { return qorsim::VariableValue(sim, at, n, b); };
  EXPECT_EQ(v("quo"), static_cast<uint32_t>('\''));
  EXPECT_EQ(v("dq"), static_cast<uint32_t>('"'));
  EXPECT_EQ(v("a3"), 3u);
  // Mask 4 is bit 2, the lamp. The other port bits are left out of the comparison. The four copies
  // follow on, on, off and on, each written with a different literal form.
  EXPECT_EQ(v("lv1") & 4u, 4u);
  EXPECT_EQ(v("lv2") & 4u, 4u);
  EXPECT_EQ(v("lv3") & 4u, 0u);
  EXPECT_EQ(v("lv4") & 4u, 4u);
  EXPECT_EQ(v("cnt"), 4u);
  // Reads the last element directly: the elements are single bytes, so index 3 is three addresses
  // past the start of arr.
  EXPECT_EQ(sim.Read(at.at("arr") + 3), static_cast<uint32_t>('A'));
  EXPECT_EQ(v("w16", 2), 0xFFFFu);
  EXPECT_EQ(v("hits"), 5u);
  EXPECT_EQ(v("skips"), 1u);
  EXPECT_TRUE(sim.Pins().Level(std::string(d.pin) + "2"));
}

// `program` run to fin: on the hardware USART at 9600 baud: the bytes it sent,
// and the value of `variable` ("" none) then.
std::pair<std::string, uint32_t> RunSending(const Lines& program, const char* device, const std::string& name,
                                            const char* variable) {
  qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram(
      "user_lines_run", program, device, name,
      [](veldrano::ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; });
  // Without a simulator the result is an empty text and 0, which fails the callers' comparisons
  // instead of using a null pointer.
  if (!p.sim) return {};
  qorsim::HardwareUsart usart;
  // Attached before the run starts, so that the first byte sent is also collected.
  p.sim->Attach(usart);
  // The program can reach fin while its last byte is still being shifted out, so the stepping
  // below goes on until the USART is idle; otherwise that byte could be missing from the result.
  EXPECT_EQ(p.sim->RunUntilLabel("LABEL_fin", 2000000), qorsim::StopReason::kReached);
  while (!usart.Idle()) p.sim->Step();
  const uint32_t value = *variable ? qorsim::VariableValue(*p.sim, qorsim::CblockAddresses(p.asmLines), variable) : 0;
  return {std::string(usart.Sent().begin(), usart.Sent().end()), value};
}

// A tab between the quotes of a character constant is the character 9,
// stored and sent.
TEST(UserLinesTab, TabCharacterConstantIsNine) {
  // The C++ escape puts a real tab between the BASIC quotes. The variable is sent as its raw byte,
  // so two tabs are expected, not a tab followed by the digit 9.
  const Lines program = {"DIM x AS BYTE", "\tx = '\t'", "\tUSART SEND '\t' & x", "fin:", "\tGOTO fin"};
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(RunSending(program, device, "tab", "x"), std::make_pair(std::string("\t\t"), 9u));
  }
}

// A loop closed by a backward ASM jump with a comment glued to it.
TEST(UserLinesAsm, BackwardJumpWithGluedCommentLoops) {
  struct Row {
    const char* device;
    const char* jump;
  };
  // The jump goes back over incf and btfss: two words on the PIC16 and PIC12 devices, four bytes
  // on the 18F452.
  const Row rows[] = {{"16F84A", "$-2'again"}, {"12F675", "$-.2 ' again"}, {"16F877A", "$-0x2'again"},
                      {"18F452", "$-4'again"}, {"18F452", "$-4 ' again"}, {"18F452", "$-4"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.device) + " " + r.jump);
    // btfss skips the goto once bit 2 of cnt is set. Counting up from 0, that first happens at 4,
    // so any other final value means that the jump landed elsewhere or was lost.
    const Lines program = {"DIM cnt AS BYTE", "\tcnt = .0", "\tASM\tincf\tcnt,f", "\tASM\tbtfss\tcnt,2",
                           std::string("\tASM\tgoto\t") + r.jump, "fin:", "\tGOTO fin"};
    CompileFixture f(program, -1, r.device);
    CompileProject(*f.compiler);
    EXPECT_EQ(f.diagnostics.lines, (Lines{"Total errors = 0", "Total messages = 0"}));
    // A device whose compile listed errors is left out of the run; the check above has already
    // reported it.
    if (f.diagnostics.lines.front() != "Total errors = 0") continue;
    qorsim::BasicProgram p =
        veldrano::compiler::testing::RunProgramTo("user_lines_run", program, r.device, "back", "LABEL_fin");
    ASSERT_TRUE(p.sim);
    EXPECT_EQ(qorsim::VariableValue(*p.sim, qorsim::CblockAddresses(p.asmLines), "cnt"), 4u);
  }
}

// A tab inside a text sent on the USART is sent as the byte 9.
TEST(UserLinesTab, TabInsideATextIsSent) {
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    const Lines program = {"\tUSART SEND \"a\tb\" & 0x41'done", "fin:", "\tGOTO fin"};
    EXPECT_EQ(RunSending(program, device, "tabtext", "").first, "a\tbA");
    // Inside a text the apostrophe and the semicolon start no comment, and the backslash and the n
    // stay two characters, sent as they stand.
    EXPECT_EQ(RunSending({"\tUSART SEND \"it's\\n;x\"", "fin:", "\tGOTO fin"}, device, "marks", "").first,
              "it's\\n;x");
  }
}

// A comment glued to each literal form keeps its value.
TEST(UserLinesGlued, CommentAfterEachFormKeepsTheValue) {
  // Both IF blocks are entered (65 is 'A', and 5 is below 6), so hit ends at 2. POKE then stores
  // 'Z' at data EEPROM address 5 and PEEK reads the same address, written as b'101', back into nb.
  // That replaces the 6 stored there earlier, which is why nb is expected to be 'Z'.
  const Lines program = {"DIM na AS BYTE", "DIM nb AS BYTE", "DIM nc AS BYTE", "DIM nd AS BYTE", "DIM ne AS BYTE",
                         "DIM nw AS WORD", "DIM hit AS BYTE",
                         "\tna = .5'five", "\tnb = 0x6'six", "\tnc = b'111''seven", "\tnd = 'A''letter",
                         "\tne = b'1000'' eight", "\tnw = .1000'thousand", "\thit = .0",
                         "\tIF nd = 'A' THEN'the letter", "\t\tINC hit", "\tEND IF",
                         "\tIF na < 0x6 THEN'below six", "\t\tINC hit", "\tEND IF",
                         "\tPOKE 0x5, 'Z''last'", "\tPEEK b'101', nb'back",
                         "fin:", "\tGOTO fin"};
  for (const char* device : {"16F84A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram("user_lines_run", program, device, "glued");
    ASSERT_TRUE(p.sim);
    // Must be attached before the run, since the program writes and reads it on the way to fin.
    qorsim::DataEeprom eeprom;
    p.sim->Attach(eeprom);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_fin", 2000000), qorsim::StopReason::kReached);
    EXPECT_EQ(eeprom.Data(5), 'Z');
    const auto at = qorsim::CblockAddresses(p.asmLines);
    auto v = [&](const char* n, int bytes = 1) { return qorsim::VariableValue(*p.sim, at, n, bytes); };
    EXPECT_EQ(v("na"), 5u);
    EXPECT_EQ(v("nb"), static_cast<uint32_t>('Z'));
    EXPECT_EQ(v("nc"), 7u);
    EXPECT_EQ(v("nd"), 65u);
    EXPECT_EQ(v("ne"), 8u);
    EXPECT_EQ(v("nw", 2), 1000u);
    EXPECT_EQ(v("hit"), 2u);
  }
}

// The diagnostics listed at `line`.
// The graphic display wired on ports A and B, which each chip of these tests has.
void WireGlcdOnPortsAAndB(ProjectModel& m, const std::string& device) {
  m.GLcd.Enable = true;
  m.GLcd.Bus = "PORTB0/7";
  m.GLcd.Di = "PORTA,0";
  m.GLcd.Rw = "PORTA,1";
  m.GLcd.E = "PORTA,2";
  m.GLcd.Cs1 = "PORTA,3";
  m.GLcd.Cs2 = "PORTA,4";
  // RA5 of the 16F628A can only be an input, so it cannot drive the reset line; RA6 takes its
  // place there.
  m.GLcd.Reset = device == "16F628A" ? "PORTA,6" : "PORTA,5";
}

Lines ListedAt(const Lines& program, int line, const char* device, bool glcd = false) {
  CompileFixture f(program, -1, device);
  if (glcd) {
    // The wiring is written into the project settings before the compile starts; the order of
    // these steps matters.
    WireGlcdOnPortsAAndB(*f.model, device);
    veldrano::MemoryMessageBox messages;
    EXPECT_TRUE(veldrano::SaveProjectSettings(*f.model, messages).ok());
  }
  EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  Lines at;
  const std::string number = std::to_string(line) + " ";
  for (const auto& l : f.diagnostics.lines)
    if (l.rfind(number, 0) == 0) at.push_back(l);
  return at;
}

// One rule for each literal and each amount: the line gives its number at the line.
TEST(UserLinesErrors, EachFormHasOneAnswer) {
  // The text is a number in the text table; 0 demands that nothing at all is listed at the line.
  struct Row {
    Lines program;
    int line;
    int text;  // 0: taken
  };
  // Several rows differ by form, not by value: .40, 0x28 and 40 are the same amount, yet PAUSE
  // takes only the last. A LONG has three bytes, so .3000000000 is far above its top of 16777215.
  // On the display, column 128 and row 64 are the first ones outside 128 by 64. Dividing .300 by a
  // BYTE is refused, .255 is taken, and .300 is taken too once the program declares a WORD.
  const Row rows[] = {
      {{"DIM lv AS LONG", "lv = .3000000000"}, 1, 21},
      {{"DIM lv AS LONG", "IF lv = .3000000000 THEN lv = .1"}, 1, 21},
      {{"PRINT b'1"}, 0, 59},  // the LCD is not set up: the line's first cause
      {{"POKE .1, b'1"}, 0, 21},
      {{"PAUSE .4"}, 0, 54},
      {{"PAUSE .40"}, 0, 54},
      {{"PAUSE 0x28"}, 0, 54},
      {{"PAUSE 40"}, 0, 0},
      {{"SLEEP .4"}, 0, 54},
      {{"SLEEP .40"}, 0, 54},
      {{"SLEEP 4000"}, 0, 0},
      {{"TRISB = .0", "SOUND RB0 1 2000000"}, 1, 35},
      {{"PSET .5, .64"}, 0, 61},
      {{"PSET .128, .5"}, 0, 61},
      {{"GLCD LINE .0, .64, .5, .5"}, 0, 61},
      {{"DIM x AS BYTE", "DIM by AS BYTE", "by = .3", "x = .300 / by"}, 3, 62},
      {{"DIM x AS BYTE", "DIM by AS BYTE", "by = .3", "x = .255 / by"}, 3, 0},
      {{"DIM x AS BYTE", "DIM wx AS WORD", "DIM by AS BYTE", "x = .300 / by"}, 3, 0},
      {{"DIM bv AS BYTE", "DIM vw AS WORD", "bv = vw 1 + 'a'"}, 2, 0},
      {{"DIM bv AS BYTE", "DIM vw AS WORD", "bv = vw 1 + 'a''note"}, 2, 0},
  };
  for (const Row& r : rows) {
    const std::string& line = r.program[static_cast<std::size_t>(r.line)];
    for (const char* device : {"16F877A", "18F452", "16F628A"}) {
      SCOPED_TRACE(std::string(device) + ": " + line);
      // Only the drawing lines get the display, so that they are judged by their coordinates; the
      // other rows are compiled without it.
      const bool glcd = line.starts_with("PSET") || line.starts_with("GLCD");
      const Lines at = ListedAt(r.program, r.line, device, glcd);
      if (r.text == 0) {
        EXPECT_EQ(at, Lines{});
        continue;
      }
      const std::string text = LoadText(r.text);
      // One entry holding the text is enough; further entries at the line are allowed, unlike in
      // ExpectOneErrorAtItsLine.
      EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }))
          << ::testing::PrintToString(at);
    }
  }
}

// A byte of a WORD or LONG counts as a BYTE: stored into a WORD or LONG (or
// an element of one) it comes with zeros above it.
TEST(UserLinesRunBytes, AByteOfAWideVariableComesWithZerosAbove) {
  // Each wide target is first filled with ones, so an upper byte that is not cleared shows up: w1
  // would read 0xFF12 instead of 0x0012. The number after a variable picks the byte, 0 being the
  // lowest: of lx = 0xABCDEF, byte 1 is 0xCD and byte 2 is 0xAB. For bs the sum is 0x12 + 0x61 =
  // 0x73, which still fits a BYTE.
  const Lines program = {"DIM vw1 AS WORD", "DIM lx AS LONG",  "DIM w1 AS WORD",     "DIM w0 AS WORD",
                         "DIM w2 AS WORD",  "DIM lv AS LONG",  "DIM wa(2) AS WORD",  "DIM la(2) AS LONG",
                         "DIM w3 AS WORD",  "DIM bv AS BYTE",  "DIM bs AS BYTE",
                         "vw1 = 0x1234",    "lx = 0xABCDEF",   "wa(0) = 0x5678",
                         "w1 = 0xFFFF",     "w1 = vw1 1",      "w0 = 0xFFFF",        "w0 = vw1 0",
                         "lv = 0xFFFFFF",   "lv = lx 2",       "w2 = 0xFFFF",        "w2 = lx 1",
                         "wa(1) = 0xFFFF",  "wa(1) = vw1 1",   "la(1) = 0xFFFFFF",   "la(1) = lx 1",
                         "w3 = 0xFFFF",     "w3 = wa(0) 1",    "bv = vw1 1",         "bs = vw1 1 + 'a'",
                         "fin:",            "GOTO fin"};
  for (const char* device : {"16F877A", "18F452", "16F628A"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram("user_lines_run", program, device, "bytes");
    ASSERT_TRUE(p.sim);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_fin", 2000000), qorsim::StopReason::kReached);
    const auto at = qorsim::CblockAddresses(p.asmLines);
    auto v = [&](const char* n, int bytes) { return qorsim::VariableValue(*p.sim, at, n, bytes); };
    // Elements lie one after another with the low byte first, so the bytes are read from the top
    // down. For la(1) with three bytes these are offsets 5, 4 and 3, giving 0, 0 and 0xCD.
    auto element = [&](const char* n, int index, int bytes) {
      uint32_t held = 0;
      for (int k = bytes - 1; k >= 0; --k) held = held * 256 + p.sim->Read(at.at(n) + static_cast<uint32_t>(index * bytes + k));
      return held;
    };
    EXPECT_EQ(v("w1", 2), 0x12u);
    EXPECT_EQ(v("w0", 2), 0x34u);
    EXPECT_EQ(v("lv", 3), 0xABu);
    EXPECT_EQ(v("w2", 2), 0xCDu);
    EXPECT_EQ(element("wa", 1, 2), 0x12u);
    EXPECT_EQ(element("la", 1, 3), 0xCDu);
    EXPECT_EQ(v("w3", 2), 0x56u);
    EXPECT_EQ(v("bv", 1), 0x12u);
    EXPECT_EQ(v("bs", 1), 0x12u + 'a');
  }
}

// Runs the parameterised test once for each row of kDevs. The names may hold only letters, digits
// and underscores and must differ, so each row needs its own device.
INSTANTIATE_TEST_SUITE_P(Devices, UserLinesRun, ::testing::ValuesIn(kDevs),
                         [](const auto& info) { return std::string("D") + info.param.device; });
}  // namespace
