// A compiled program with a timer-0 handler assembles, and on the simulator
// every interrupt leaves the interrupted code's registers and work registers
// as they were. The handler body and the code it interrupts are written here
// by hand: the handler clobbers everything the context save must restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <tuple>

#include "tests/simulator/basic_program.h"
#include "tests/simulator/halvoren_runner.h"
#include "tests/simulator/symbol_loader.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/project/model/settings_file.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;
using Lines = std::vector<std::string>;

namespace {

struct Target {
  const char* device;
  const char* timerFlag;
  Lines mainCode;  // after LABELmain: loads the state, starts timer 0, spins at "spin"
  Lines handler;   // LABEL_<flag>: clears the flag, overwrites the state, returns
  std::vector<std::string> registers;  // device registers that must survive
};

const char* const kWork[] = {"WREG1", "WREG2", "WREG3", "WREG4", "TABREG"};

// Stores of `value` + k into every byte of the work registers and TABREG.
Lines StoreWork(bool qor18, int value) {
  Lines out;
  for (const char* reg : kWork) {
    const int bytes = std::string(reg) == "TABREG" ? 1 : 3;
    for (int k = 0; k < bytes; ++k) {
      const std::string cell = std::string(reg) + (k ? "+" + std::to_string(k) : std::string());
      out.push_back("        banksel " + cell);
      out.push_back("        movlw   " + std::to_string((value + static_cast<int>(out.size())) & 0xFF));
      out.push_back("        movwf   " + cell + (qor18 ? ",1" : ""));
    }
  }
  return out;
}

Target Midrange() {
  Target t{"16F877A", "T0IF", StoreWork(false, 17), StoreWork(false, 201), {"STATUS", "PCLATH", "FSR"}};
  t.mainCode.insert(t.mainCode.end(),
                    {"        banksel OPTION_REG", "        movlw   0x88", "        movwf   OPTION_REG",
                     "        movlw   0x3C", "        movwf   FSR", "        movlw   0x07", "        movwf   PCLATH",
                     "        movlw   0xA0", "        movwf   INTCON", "        bsf     STATUS,IRP",
                     "        bsf     STATUS,RP1", "        bsf     STATUS,C", "        bsf     STATUS,DC",
                     "        movlw   0x5A", "spin", "        nop", "        nop", "        goto    spin"});
  t.handler.insert(t.handler.begin(), "        bcf     INTCON,T0IF");
  t.handler.insert(t.handler.end(), {"        movlw   0xEE", "        movwf   FSR", "        movlw   0x02",
                                     "        movwf   PCLATH", "        bsf     STATUS,Z", "        bcf     STATUS,C",
                                     "        bcf     STATUS,IRP", "        movlw   0x99", "        return"});
  return t;
}

Target Qor18() {
  Target t{"18F452", "TMR0IF", StoreWork(true, 17), StoreWork(true, 201),
           {"STATUS", "BSR", "FSR0L", "FSR0H", "FSR1L", "FSR1H", "FSR2L", "FSR2H"}};
  t.mainCode.insert(t.mainCode.end(),
                    {"        movlw   0xC8", "        movwf   T0CON", "        lfsr    0,0x123", "        lfsr    1,0x234",
                     "        lfsr    2,0x345", "        movlw   0xA0", "        movwf   INTCON", "        movlb   2",
                     "        bsf     STATUS,C", "        bsf     STATUS,N", "        movlw   0x5A", "spin",
                     "        nop", "        nop", "        bra     spin"});
  t.handler.insert(t.handler.begin(), "        bcf     INTCON,TMR0IF");
  t.handler.insert(t.handler.end(), {"        lfsr    0,0x0EE", "        lfsr    1,0x0DD", "        lfsr    2,0x0CC",
                                     "        movlb   5", "        bsf     STATUS,Z", "        bcf     STATUS,C",
                                     "        movlw   0x99", "        return"});
  return t;
}

// The symbol table of a listing runs over several pages, each with its heading.
void LoadListingLabels(qorsim::Simulator& sim, const std::filesystem::path& listing) {
  std::ifstream in(listing, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string heading = "SYMBOL TABLE";
  for (std::size_t at = text.find(heading); at != std::string::npos;) {
    const std::size_t next = text.find(heading, at + heading.size());
    qorsim::LoadLabels(sim, text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
}

long IndexOf(const Lines& lines, const std::string& line) {
  auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

// Full addresses of every byte of the work registers, from the compile's map.
std::map<std::string, uint32_t> WorkAddresses(CompileFixture& f) {
  std::map<std::string, uint32_t> out;
  DeviceRecords& d = f.model->device;
  for (const char* reg : kWork) {
    SymbolLookupContext lookup{d, "", f.model->DeviceName, 0, {}};
    EXPECT_TRUE(FindRegisterSymbol(lookup, reg)) << reg;
    const uint32_t base = d.RegisterMap(d.FoundRegister.Bank, d.FoundRegister.Address, 0).Address;
    const int bytes = std::string(reg) == "TABREG" ? 1 : 3;
    for (int k = 0; k < bytes; ++k) out[std::string(reg) + "+" + std::to_string(k)] = base + k;
  }
  return out;
}

std::map<std::string, int> State(qorsim::Simulator& sim, const Target& t, const std::map<std::string, uint32_t>& work) {
  std::map<std::string, int> s{{"W", sim.W()}};
  for (const std::string& reg : t.registers) s[reg] = sim.ReadRegister(reg);
  for (const auto& [name, address] : work) s[name] = sim.Read(address);
  return s;
}

// Compiles a program whose interrupt table holds the timer flag, with the
// interrupt enabled in the project settings.
void CompileWithTimerInterrupt(CompileFixture& f, const std::string& timerFlag) {
  ProjectModel& m = *f.model;
  m.InterruptFlagBits[0] = timerFlag;
  m.InterruptEnabled[0] = 1;
  ASSERT_TRUE(SaveProjectSettings(m, f.messages).ok());
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  ASSERT_LT(m.compiler.ErrorCount, 2) << ::testing::PrintToString(f.diagnostics.lines);
}

void WriteProgram(const std::filesystem::path& file, const Lines& program) {
  std::ofstream out(file, std::ios::binary);
  for (const std::string& l : program) out << l << "\r\n";
}

void RunTimerInterrupts(const Target& t) {
  SCOPED_TRACE(t.device);
  // The SUB puts the flag in the interrupt table; its body is written below.
  CompileFixture f({"DIM big AS LONG", std::string("SUB ") + t.timerFlag, "END SUB"}, -1, t.device);
  CompileWithTimerInterrupt(f, t.timerFlag);
  if (::testing::Test::HasFatalFailure()) return;

  Lines program = f.Asm();
  const long main = IndexOf(program, "LABELmain");
  ASSERT_GE(main, 0);
  program.insert(program.begin() + main + 1, t.mainCode.begin(), t.mainCode.end());
  // The handler's body goes in ahead of the compiled closing lines.
  const long label = IndexOf(program, std::string("LABEL_") + t.timerFlag);
  ASSERT_GE(label, 0);
  program.insert(program.begin() + label + 1, t.handler.begin(), t.handler.end());
  const std::filesystem::path asmFile = f.folder / "prog.ASM";
  WriteProgram(asmFile, program);
  const qorsim::Assembly run = qorsim::RunHalvoren(asmFile, {"/q", "/c+", "/p" + std::string(t.device)});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto sim = qorsim::Simulator::Create(qorsim::SimDeviceFor(t.device));
  sim->LoadImage(qorsim::AssembleAndLoad(asmFile, {"/q", "/c+", "/p" + std::string(t.device)}));
  LoadListingLabels(*sim, run.listingFile);

  const std::map<std::string, uint32_t> work = WorkAddresses(f);
  ASSERT_EQ(sim->RunUntilLabel("spin", 10000), qorsim::StopReason::kReached);
  const std::map<std::string, int> before = State(*sim, t, work);
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(sim->RunUntilLabel(std::string("LABEL_") + t.timerFlag, 5000), qorsim::StopReason::kReached);
    ASSERT_EQ(sim->RunUntilLabel("spin", 5000), qorsim::StopReason::kReached);
    EXPECT_EQ(State(*sim, t, work), before);
  }
}

}  // namespace

TEST(InterruptRun, TimerInterruptsLeaveTheInterruptedCodesStateOnBothCores) {
  RunTimerInterrupts(Midrange());
  RunTimerInterrupts(Qor18());
}

// Every interrupt-capable device of the data set, word variables, and on the
// 18-series a low-priority source too: the program assembles cleanly.
TEST(InterruptRun, ProgramsWithTimerHandlersAssembleOnEveryInterruptDevice) {
  for (const char* device : {"16F84A", "16F628A", "16F877A", "12F675", "16F88", "16F876A", "18F452", "18F4520",
                             "18F4550", "18F2550"}) {
    SCOPED_TRACE(device);
    const bool qor18 = std::string(device).rfind("18", 0) == 0;
    const std::string flag = qor18 ? "TMR0IF" : "T0IF";
    // Each ticked source has its handler.
    Lines source = {"DIM count16 AS WORD", "SUB " + flag, "END SUB"};
    if (qor18) source.insert(source.end(), {"SUB RCIF", "END SUB"});
    CompileFixture f(source, -1, device);
    if (qor18) {
      f.model->InterruptFlagBits[1] = "RCIF";
      f.model->InterruptEnabled[1] = 1;
      f.model->InterruptLowPriority[1] = 1;
    }
    CompileWithTimerInterrupt(f, flag);
    if (::testing::Test::HasFatalFailure()) return;
    WriteProgram(f.folder / "prog.ASM", f.Asm());
    const qorsim::Assembly run = qorsim::RunHalvoren(f.folder / "prog.ASM", {"/q", "/c+", "/p" + std::string(device)});
    std::ifstream err(run.errorFile, std::ios::binary);
    EXPECT_EQ(run.exitCode, 0) << run.output << std::string(std::istreambuf_iterator<char>(err), {});
  }
}

// The handler sets its flag again before it returns: the second interrupt is
// pending when the exit runs. Every entry comes from the main program with
// nothing on the stack, and the stack never holds more than the interrupt's
// return address and the handler call's.
TEST(InterruptRun, InterruptPendingAtTheExitIsTakenAfterTheReturn) {
  for (const auto& [device, flag, vector] :
       {std::tuple{"16F877A", "T0IF", 0x004u}, std::tuple{"18F452", "TMR0IF", 0x008u}}) {
    SCOPED_TRACE(device);
    CompileFixture f({std::string("SUB ") + flag, "END SUB"}, -1, device);
    CompileWithTimerInterrupt(f, flag);
    if (::testing::Test::HasFatalFailure()) return;
    Lines program = f.Asm();
    const long main = IndexOf(program, "LABELmain");
    ASSERT_GE(main, 0);
    // GIE, the timer's enable and its flag: the first interrupt is due at once.
    const bool qor18 = std::string(device) == "18F452";
    program.insert(program.begin() + main + 1,
                   {"        movlw   0xA4", "        movwf   INTCON", "spin", "        nop",
                    qor18 ? "        bra     spin" : "        goto    spin"});
    const long label = IndexOf(program, std::string("LABEL_") + flag);
    ASSERT_GE(label, 0);
    program.insert(program.begin() + label + 1, {std::string("        bsf     INTCON,") + flag, "        return"});
    const std::filesystem::path asmFile = f.folder / "prog.ASM";
    WriteProgram(asmFile, program);
    auto sim = qorsim::Simulator::Create(qorsim::SimDeviceFor(device));
    sim->LoadImage(qorsim::AssembleAndLoad(asmFile, {"/q", "/c+", "/p" + std::string(device)}));
    int entries = 0;
    std::size_t deepest = 0;
    for (int step = 0; step < 3000; ++step) {
      const std::size_t before = sim->Stack().size();
      sim->Step();
      deepest = std::max(deepest, sim->Stack().size());
      if (sim->Pc() != vector || sim->Stack().size() != before + 1) continue;
      ++entries;
      EXPECT_EQ(before, 0u) << "entry " << entries;
    }
    EXPECT_GE(entries, 10);
    EXPECT_EQ(deepest, 2u);
  }
}
