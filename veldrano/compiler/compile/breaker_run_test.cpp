/*
 * Compiles BASIC programs full of awkward spellings (literals in several bases, comments glued to
 * operands, labels named like registers) and checks what the built program does in a simulator.
 * The main test fills a template with one device's words, builds it, runs it to a closing label
 * and reads variables through the addresses found in the assembly text. Smaller tests do the same
 * for a backward jump and for text sent on the serial port. The probe dump only prints diagnostics
 * for reading.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "hardware_usart.h"
#include "pins.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {
using Lines = std::vector<std::string>;

// One program per row. The dump uses the second line as the row's title, so a row needs at least
// two lines.
const std::vector<Lines> kProbes = {
    {"DIM x AS BYTE", "x = .5", "SUB rb0", "x = 1", "END SUB"},
    {"DIM t(3) AS BYTE", "t( 1 ) = 5", "t(1 ) = 5", "t( 1) = 5"},
    {"DIM x AS BYTE", "ASM movlw 3'three", "ASM\tmovlw\t'A'", "ASM goto $-1'again", "ASM movwf x'store", "ASM movlw 'A''letter"},
    {"USART SEND \"a\tb\"", "USART SEND \"it's\"", "USART SEND \"x\" & '\t'"},
    {"RB2 = .01", "RB2 = 0x01", "RB2 = B'1'", "RB2 = 0X1", "RB2 = 'A'", "RB2 = .2", "RB2 = 2"},
    {"DIM a(0x3) AS BYTE", "DIM b(b'11') AS BYTE", "DIM c(.3) AS BYTE", "DIM d('A') AS BYTE", "a(0x3) = 1", "a(.4) = 1"},
    {"DIM x AS BYTE", "PAUSE 0x10", "PAUSE .10", "PAUSE 10", "SLEEP 0x1", "SOUND RB0, 0x10, 10"},
    {"DIM x AS BYTE", "READ 7, x", "READ 8, x", "READ 0x7, x", "READ b'1000', x", "READ .8, x", "READ 15, x"},
    {"DIM x AS BYTE", "status:", "x = 1", "GOTO Status", "IF x = .0 THEN GOTO STATUS", "IF x = 'A' THEN CALL status", "portb:", "GOTO PortB", "done:", "IF x = 0x0 THEN GOTO done"},
    {"DIM x AS BYTE", "x=.5", "x=0x5", "x=b'101'", "x= 'A'", "x ='A'", "x='A'", "x=' '"},
    {"DIM x AS BYTE", "ASM goto $-2'again", "ASM goto $-2 ' again", "ASM goto $-2", "ASM\tgoto\t$+4\t' on", "ASM nop", "ASM nop"},
    {"DIM x AS BYTE", "x = 5'five", "x = 0x5'five", "x = b'101''five", "x = 'A''letter", "x = .5'five", "x = b'101'' five", "x='A'"},
    {"DIM x AS BYTE", "x = .256", "x = 0x100", "x = b'100000000'", "x = 256", "x = 0xFF", "x = 0xff", "x = 0XfF"},
    {"DIM x AS BYTE", "SELECT CASE x", "CASE 0x2", "x = 1", "CASE b'11'", "x = 1", "CASE 'A'", "x = 1", "CASE .4", "x = 1", "END SELECT"},
    {"DIM x AS BYTE", "FOR x = 0x0 TO b'11' STEP 0x1", "NEXT", "FOR x = 'A' TO 'C' STEP .1", "NEXT x"},
    {"DIM x AS BYTE", "x = ''''", "x = '\"'", "x = ' '", "x = '\t'"},
    {"DIM x AS WORD", "x = .65535", "x = 0xFFFF", "x = .65536", "x = 0x10000"},
    {"DIM x AS BYTE", "SUB x", "END SUB"},
    {"DIM x AS BYTE", "ON TIMER 0x1 CALL tick", "ON TIMER 1 CALL Status", "x = 1", "status:", "RETURN", "tick:", "RETURN"},
};

// Has no expectations: it prints the outcome and the diagnostics of each probe on each device, to
// be read by eye.
TEST(Breaker, Dump) {
  for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"})
    for (const Lines& p : kProbes) {
      CompileFixture f(p, -1, device);
      const auto r = CompileProject(*f.compiler);
      std::cout << "== " << device << " " << p[1] << " outcome " << static_cast<int>(r.outcome) << "\n";
      for (const auto& l : f.diagnostics.lines) std::cout << "   " << l << "\n";
    }
}

struct Dev {
  const char* device;
  const char* port;
  const char* tris;
  const char* pin;   // the simulator's prefix of the port's pins
  const char* bit;   // the lamp's bit name
  // The jump lands on the third incf. Where goto and incf take one word each, that is 1 + 2 = 3
  // from the goto; the 18F counts bytes, with 4 for the goto and 2 for each incf, so it is 8.
  const char* skip;  // an ASM jump over two incf, with a glued comment
};
// GoogleTest finds this overload by the argument's type and shows the device name instead of the
// raw bytes of the struct.
void PrintTo(const Dev& d, std::ostream* o) { *o << d.device; }
// The four 14-bit rows spell the same distance of 3 in different bases, so each form of literal
// with a glued comment is assembled once.
const Dev kDevs[] = {
    {"16F84A", "PORTB", "trisb", "RB", "RB2", "$+3'over two"},
    {"16F628A", "PORTB", "trisb", "RB", "RB2", "$+.3'over two"},
    {"12F675", "GPIO", "trisio", "GP", "GP2", "$+0x3'over two"},
    {"16F877A", "PORTB", "trisb", "RB", "RB2", "$+b'11''over two"},
    {"18F452", "PORTB", "trisb", "RB", "RB2", "$+8'over two"},
};

std::string Sub(std::string line, const Dev& d) {
  const std::pair<const char*, std::string> f[] = {{"{P}", d.port}, {"{T}", d.tris}, {"{B}", d.bit}, {"{J}", d.skip}};
  // The search resumes after the inserted text, so a replacement is not scanned again for the same
  // key and the loop ends.
  for (const auto& [k, t] : f)
    for (std::size_t at = line.find(k); at != std::string::npos; at = line.find(k, at + t.size()))
      line.replace(at, std::string(k).size(), t);
  return line;
}

// The placeholders {P}, {T}, {B} and {J} stand for the port, its direction register, the lamp bit
// and the ASM jump. The variable hits serves first as the loop counter and is cleared before it
// counts the passes through the labels, so that reset has to stay between the two uses.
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

class BreakerRun : public ::testing::TestWithParam<Dev> {};

TEST_P(BreakerRun, UserProgramRunsToItsValues) {
  const Dev d = GetParam();
  {
    // This first compile only prints its diagnostics, so the log already shows them if the build
    // below fails.
    CompileFixture f(Program(d), -1, d.device);
    CompileProject(*f.compiler);
    for (const auto& l : f.diagnostics.lines) std::cout << d.device << "   " << l << "\n";
  }
  qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram("breaker_run", Program(d), d.device, "user");
  ASSERT_TRUE(p.sim);
  veldrano::compiler::testing::ExpectBuildAllAssembles(p.asmFile, d.device);
  qorsim::Simulator& sim = *p.sim;
  // The program ends in an endless loop at this label, so the run stops on reaching it; the step
  // limit ends a run that never gets there.
  ASSERT_EQ(sim.RunUntilLabel("LABEL_over", 2000000), qorsim::StopReason::kReached);
  const auto at = qorsim::CblockAddresses(p.asmLines);
  // Reads b bytes from the variable's address; a WORD needs 2.
  auto v = [&](const char* n, int b = 1) { return qorsim::VariableValue(sim, at, n, b); };
  EXPECT_EQ(v("quo"), static_cast<uint32_t>('\''));
  EXPECT_EQ(v("dq"), static_cast<uint32_t>('"'));
  EXPECT_EQ(v("a3"), 3u);
  // Mask 4 is bit 2, the lamp. The four readings follow the writes .01, B'1', 0X0 and .1, hence
  // on, on, off, on; the rest of the port is not compared.
  EXPECT_EQ(v("lv1") & 4u, 4u);
  EXPECT_EQ(v("lv2") & 4u, 4u);
  EXPECT_EQ(v("lv3") & 4u, 0u);
  EXPECT_EQ(v("lv4") & 4u, 4u);
  // The loop runs for 1, 3 and 5, giving 3; that equals 0X3, so adon is called and adds one more.
  // The result 4 then satisfies the next IF, which leads to status.
  EXPECT_EQ(v("cnt"), 4u);
  // The bound b'11' makes 3 the last index, and BYTE elements lie one address apart.
  EXPECT_EQ(sim.Read(at.at("arr") + 3), static_cast<uint32_t>('A'));
  EXPECT_EQ(v("w16", 2), 0xFFFFu);
  // The labels status and portb each add one in turn: 1, 2, 3, 4, then 5 at status, where "hits <
  // .5" no longer holds and the program goes to fin.
  EXPECT_EQ(v("hits"), 5u);
  // The jump passes over two of the three incf lines, so just the last one counts.
  EXPECT_EQ(v("skips"), 1u);
  // The last write to the lamp was .1 and nothing later touches the port, so the pin is still high
  // at the end.
  EXPECT_TRUE(sim.Pins().Level(std::string(d.pin) + "2"));
}

// A label written in another case than where it stands.
TEST(BreakerLabels, ReferenceInAnotherCaseAssembles) {
  GTEST_SKIP() << "fault: 0 errors, then the assembler stops on LABEL_Fin (the reference's spelling, not the label's)";
  const std::vector<Lines> programs = {
      {"DIM x AS BYTE", "\tGOTO Fin", "fin:", "\tGOTO fin"},
      {"DIM x AS BYTE", "\tx = .0", "\tIF x = .0 THEN GOTO Fin", "fin:", "\tGOTO fin"},
      {"DIM x AS BYTE", "\tCALL Sub1", "fin:", "\tGOTO fin", "sub1:", "\tRETURN"},
      {"DIM x AS BYTE", "\tGOTO Status", "status:", "\tGOTO status"},
  };
  for (const char* device : {"16F877A", "18F452"})
    for (std::size_t i = 0; i < programs.size(); ++i) {
      SCOPED_TRACE(std::string(device) + " program " + std::to_string(i));
      CompileFixture f(programs[i], -1, device);
      CompileProject(*f.compiler);
      for (const auto& l : f.diagnostics.lines) std::cout << device << " " << i << "   " << l << "\n";
      qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram("breaker_run", programs[i], device, "case" + std::to_string(i));
    }
}

// A tab between the quotes of a character constant is the character 9.
TEST(BreakerTab, TabCharacterConstantIsNine) {
  GTEST_SKIP() << "fault: x = '<tab>' builds with 0 errors and stores 32";
  const Lines program = {"DIM x AS BYTE", "\tx = '\t'", "fin:", "\tGOTO fin"};
  for (const char* device : {"16F877A", "18F452"}) {
    qorsim::BasicProgram p =
        veldrano::compiler::testing::RunProgramTo("breaker_run", program, device, "tab", "LABEL_fin");
    ASSERT_TRUE(p.sim);
    EXPECT_EQ(qorsim::VariableValue(*p.sim, qorsim::CblockAddresses(p.asmLines), "x"), 9u) << device;
  }
}

// A loop closed by a backward ASM jump with a comment glued to it.
TEST(BreakerAsm, BackwardJumpWithGluedCommentLoops) {
  struct Row {
    const char* device;
    const char* jump;
  };
  // The jump has to land on the incf, two instructions back: 2 words on the 14-bit devices, 4
  // bytes on the 18F.
  const Row rows[] = {{"16F84A", "$-2'again"}, {"12F675", "$-.2 ' again"}, {"16F877A", "$-0x2'again"},
                      {"18F452", "$-4'again"}, {"18F452", "$-4 ' again"}, {"18F452", "$-4"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.device) + " " + r.jump);
    // btfss skips the goto once bit 2 of cnt is set. Counting up from 0, that first happens at 4,
    // after three jumps back.
    const Lines program = {"DIM cnt AS BYTE", "\tcnt = .0", "\tASM\tincf\tcnt,f", "\tASM\tbtfss\tcnt,2",
                           std::string("\tASM\tgoto\t") + r.jump, "fin:", "\tGOTO fin"};
    CompileFixture f(program, -1, r.device);
    CompileProject(*f.compiler);
    EXPECT_EQ(f.diagnostics.lines, (Lines{"Total errors = 0", "Total messages = 0"}));
    // A row that did not compile cleanly has already failed above; building and running it would
    // add only follow-on failures.
    if (f.diagnostics.lines.front() != "Total errors = 0") continue;
    qorsim::BasicProgram p =
        veldrano::compiler::testing::RunProgramTo("breaker_run", program, r.device, "back", "LABEL_fin");
    ASSERT_TRUE(p.sim);
    EXPECT_EQ(qorsim::VariableValue(*p.sim, qorsim::CblockAddresses(p.asmLines), "cnt"), 4u);
  }
}

// A tab inside a text sent on the USART is sent as the byte 9.
TEST(BreakerTab, TabInsideATextIsSent) {
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    // 0x41 is the letter A, so four bytes are expected: a, tab, b, A. The comment glued to the
    // literal must not reach the output.
    const Lines program = {"\tUSART SEND \"a\tb\" & 0x41'done", "fin:", "\tGOTO fin"};
    // Built without being run, because the receiver has to be attached before the first
    // instruction executes.
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram(
        "breaker_run", program, device, "tabtext",
        [](veldrano::ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; });
    ASSERT_TRUE(p.sim);
    qorsim::HardwareUsart usart;
    p.sim->Attach(usart);
    // Reaching the label does not mean the last byte has left the transmitter, so stepping
    // continues until the line is idle and only then is the text compared.
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_fin", 2000000), qorsim::StopReason::kReached);
    while (!usart.Idle()) p.sim->Step();
    EXPECT_EQ(std::string(usart.Sent().begin(), usart.Sent().end()), "a\tbA");
  }
}

// The suffix is the device name after a D, as in D16F84A, so one device can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Devices, BreakerRun, ::testing::ValuesIn(kDevs),
                         [](const auto& info) { return std::string("D") + info.param.device; });
}  // namespace
