// An empty program with its start-up code assembles on every device of the
// data set, and on the simulator the start-up code leaves the project's pin
// directions in the TRIS registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/simulator/basic_program.h"
#include "tests/simulator/halvoren_runner.h"
#include "tests/simulator/sim_error.h"
#include "tests/simulator/simulator.h"
#include "tests/support/test_folder.h"
#include "veldrano/base/message_box.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/project/model/settings_file.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

const char* const kDevices[] = {"10F200", "12F508",  "16F54",   "16F84A",  "16F628A", "16F877A", "12F675",
                                "16F88",  "16F876A", "18F452",  "18F4520", "18F4550", "18F2550"};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAsm(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << "\r\n";
}

// A distinct direction pattern per port.
void SetDirections(ProjectModel& m) {
  // The product is taken before the shift. Port 0 gets 37, which sets bits 0, 2 and 5, and port 1
  // gets 74, which sets bits 1, 3 and 6, so swapped ports would be noticed.
  for (int p = 0; p < kPortLimit; ++p)
    for (int n = 0; n < kBitLimit; ++n) m.PinDirection[p][n] = static_cast<int16_t>(((p + 1) * 37 >> n) & 1);
}

// The reverse of SetDirections: pin n becomes bit n, so the pattern of port 0 gives 37 again. It
// relies on entries of 0 or 1, since a larger value would spill into higher bits.
int DirectionByte(const ProjectModel& m, int port) {
  int v = 0;
  for (int n = 0; n < kBitLimit; ++n) v |= m.PinDirection[port][n] << n;
  return v;
}

}  // namespace

// With no statements in the program, what the assembler gets is the compiler's own skeleton and
// start-up code, so an error here does not come from a user's line.
TEST(StartupAssembly, EmptyProgramAssemblesOnEveryDevice) {
  for (const char* device : kDevices) {
    SCOPED_TRACE(device);
    CompileFixture f({}, -1, device);
    const CompileResult result = CompileProject(*f.compiler);
    ASSERT_EQ(result.outcome, CompileOutcome::Completed);
    ASSERT_LT(f.model->compiler.ErrorCount, 2);
    const auto asmFile = f.folder / "prog.ASM";
    WriteAsm(asmFile, f.Asm());
    const qorsim::Assembly run = qorsim::RunHalvoren(
        asmFile, {"/e+", "/l+", "/x-", "/w0", "/c+", "/m+", "/rhex", std::string("/p") + device, "/q"});
    const std::string errors = ReadFile(run.errorFile);
    EXPECT_EQ(run.exitCode, 0) << run.output << errors;
    EXPECT_EQ(errors.find("Error["), std::string::npos) << errors;
  }
}

TEST(StartupAssembly, UsartInterruptsAndPullUpsAssemble) {
  struct Target {
    const char* device;
    const char* rx;
    const char* tx;
  };
  // The receive and transmit pins are those of each device's USART, which sits on different port
  // bits across these devices.
  const Target targets[] = {{"16F877A", "PORTC,7", "PORTC,6"}, {"16F628A", "PORTB,1", "PORTB,2"},
                            {"16F88", "PORTB,2", "PORTB,5"},   {"18F452", "PORTC,7", "PORTC,6"},
                            {"18F4550", "PORTC,7", "PORTC,6"}};
  for (const Target& t : targets) {
    SCOPED_TRACE(t.device);
    // The SUB bears the name of the interrupt flag that is entered and enabled at index 0 below.
    CompileFixture f({"SUB RCIF", "END SUB"}, -1, t.device);
    ProjectModel& m = *f.model;
    m.Rs232Settings = {true, t.rx, t.tx, "9600"};
    m.GeneralOptions[0] = 1;
    m.InterruptFlagBits[0] = "RCIF";
    m.InterruptEnabled[0] = 1;
    m.PinoutSettings.AppAnsel = "11";
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    // The first message is shown only if there is one, because indexing an empty list would be
    // undefined.
    EXPECT_LT(m.compiler.ErrorCount, 2) << (f.diagnostics.lines.empty() ? "" : f.diagnostics.lines[0]);
    const auto asmFile = f.folder / "prog.ASM";
    WriteAsm(asmFile, f.Asm());
    const qorsim::Assembly run = qorsim::RunHalvoren(
        asmFile, {"/e+", "/l+", "/x-", "/w0", "/c+", "/m+", "/rhex", std::string("/p") + t.device, "/q"});
    const std::string errors = ReadFile(run.errorFile);
    EXPECT_EQ(run.exitCode, 0) << run.output << errors;
    // Assembling alone would also succeed if the USART set-up were left out, so the line that
    // loads TXSTA is looked for, with its exact indentation.
    EXPECT_NE(std::find(f.Asm().begin(), f.Asm().end(), "        movwf   TXSTA"), f.Asm().end());
  }
}

TEST(StartupAssembly, TrisRegistersTakeThePinDirections) {
  struct Target {
    const char* device;
    std::vector<std::pair<int, std::string>> ports;  // port index, simulator register
    std::vector<std::pair<int, uint32_t>> trisLatches;  // 12-bit core: port index, file number
  };
  // The 12-bit devices have no TRIS register that can be read by name; their directions go through
  // the TRIS instruction into a latch, so these are checked by file number.
  const Target targets[] = {
      {"16F877A", {{0, "TRISA"}, {1, "TRISB"}, {2, "TRISC"}, {3, "TRISD"}}, {}},
      {"16F84A", {{0, "TRISA"}, {1, "TRISB"}}, {}},
      {"18F452", {{0, "TRISA"}, {1, "TRISB"}, {2, "TRISC"}, {3, "TRISD"}}, {}},
      {"12F508", {}, {{0, 6}}},
      {"10F200", {}, {{0, 6}}},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.device);
    CompileFixture f({}, -1, t.device);
    // The directions must be set before the compile, because the start-up code is generated from
    // them.
    SetDirections(*f.model);
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    ASSERT_LT(f.model->compiler.ErrorCount, 2);
    const auto asmFile = f.folder / "prog.ASM";
    WriteAsm(asmFile, f.Asm());
    auto sim = qorsim::Simulator::Create(qorsim::SimDeviceFor(t.device));
    sim->LoadImage(qorsim::AssembleAndLoad(asmFile, {"/q", "/c+", std::string("/p") + t.device}));
    // The program is empty, so the run is limited by cycles. The limit has to cover the whole
    // start-up code, or the registers are read too early.
    sim->RunUntilCycle(400);
    // The directions as the compile left them (the device load fixes input-only pins).
    const ProjectModel& m = *f.model;
    for (const auto& [port, reg] : t.ports) {
      // Only the low five bits of TRISA are compared, because port A does not have all eight pins
      // on every device in the table.
      const int mask = reg == "TRISA" ? 0x1F : 0xFF;
      EXPECT_EQ(sim->ReadRegister(reg) & mask, DirectionByte(m, port) & mask) << reg;
    }
    for (const auto& [port, file] : t.trisLatches)
      EXPECT_EQ(sim->Read(qorsim::kRegTris + file) & 0x0F, DirectionByte(m, port) & 0x0F);
  }
}

// Sheet settings whose bits sit where the start-up code alone loads them: the
// A/D reference pins (VCFG1:0 beside PCFG3:0 in ADCON1) and the comparator
// reference's span source (CVRSS, whose name CVREF is also a pin function).
TEST(StartupAssembly, ReferenceChoicesReachTheirRegisters) {
  struct Case {
    const char* device;
    std::function<void(ProjectModel&)> sheet;
    const char* reg;
    int value;
  };
  // The value is captured by copy, since the returned function runs long after this call and its
  // parameter are gone.
  auto adc = [](int vcfg) {
    return [vcfg](ProjectModel& m) {
      m.PinoutSettings.IndOLDopt = 0b1100;  // AN0 to AN2 analog
      m.PinoutSettings.Vcfg = static_cast<int16_t>(vcfg);
    };
  };
  auto vref = [](uint8_t source) {
    return [source](ProjectModel& m) {
      m.VrefSettings.ENABLE = 1;
      m.VrefSettings.INTER = 8;
      m.VrefSettings.SOURCE = source;  // 1 the supply, 0 the reference pins
    };
  };
  // For ADCON1 the reference choice lands in bits 5 and 4 above the pin choice 0x0C, so 3 gives
  // 0x30 + 0x0C = 0x3C. For CVRCON the enable bit 0x80 and the level 8 give 0x88, and source 0
  // adds 0x10 for 0x98. The 16F877A has no source bit, so it stays at 0x88.
  const Case cases[] = {
      {"18F4550", adc(3), "ADCON1", 0x3C}, {"18F4550", adc(1), "ADCON1", 0x1C}, {"18F4550", adc(2), "ADCON1", 0x2C},
      {"18F4550", adc(0), "ADCON1", 0x0C}, {"18F4520", adc(3), "ADCON1", 0x3C}, {"18F4550", vref(1), "CVRCON", 0x88},
      {"18F4550", vref(0), "CVRCON", 0x98}, {"18F4520", vref(0), "CVRCON", 0x98}, {"16F877A", vref(0), "CVRCON", 0x88},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + " " + k.reg + " " + std::to_string(k.value));
    // Device and expected value together name the folder, so a new case must differ in one of them
    // to get its own.
    const std::filesystem::path folder =
        veldrano::compiler::testing::TestFolder("startup_refs") / (std::string(k.device) + "_" + std::to_string(k.value));
    std::filesystem::remove_all(folder);
    // A simulator error is turned into a test failure here, so the remaining cases still run.
    try {
      qorsim::BasicProgram p =
          qorsim::BuildBasicProgram({"done:", "GOTO done"}, k.device, folder, [&](ProjectModel& m) {
            m.OscillatorHz = "20000000";
            k.sheet(m);
            MemoryMessageBox messages;
            ASSERT_TRUE(SaveProjectSettings(m, messages).ok());
          });
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
      EXPECT_EQ(p.sim->ReadRegister(k.reg), k.value);
    } catch (const qorsim::SimError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}
