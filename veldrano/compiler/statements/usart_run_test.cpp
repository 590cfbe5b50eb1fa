// USART SEND and RECEIVE compiled from BASIC, assembled with Halvoren and run
// on the simulator: the software USART's frames on its pins, the hardware
// USART's transmit and receive registers, and Build all's assembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "halvoren_runner.h"
#include "hardware_usart.h"
#include "hex_image.h"
#include "pin_waveform.h"
#include "pins.h"
#include "serial_line.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/base/message_box.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace {

using Lines = std::vector<std::string>;
using veldrano::compiler::testing::CompileFixture;


// A serial port: the pins as the settings name them, the simulator's name of
// the transmit pin and the receive pin, and the index of their port.
struct SerialPins {
  const char* device;
  const char* rx;
  const char* tx;
  const char* rxPin;
  const char* txPin;
  int port;
  int megahertz = 4;
};

// The device names the parameter in test output.
void PrintTo(const SerialPins& pins, std::ostream* out) { *out << pins.device << " " << pins.megahertz << " MHz"; }

// 9600 baud.
double BitCycles(const SerialPins& pins) { return pins.megahertz * 1e6 / 4 / 9600; }

// Compiles for the software USART also where the device has the hardware
// one: its use is decided once the device is loaded.
class SoftwareUsartWindows : public veldrano::compiler::CompileWindows {
 public:
  explicit SoftwareUsartWindows(veldrano::ProjectModel& m) : model_(m) {}
  void ShowProgressWindow() override { model_.device.Features.HasUsart = false; }

 private:
  veldrano::ProjectModel& model_;
};

struct Program {
  std::unique_ptr<qorsim::Simulator> sim;
  qorsim::NameAddresses variables;
};

void WriteLines(const std::filesystem::path& path, const Lines& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << "\r\n";
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compiles with the USART on `pins` at 9600 baud (transmit pin an output,
// receive pin an input), assembles with Build all's options and loads the
// program with its labels.
Program BuildOrThrow(const Lines& source, const SerialPins& pins, bool software) {
  CompileFixture f(source, -1, pins.device);
  veldrano::ProjectModel& m = *f.model;
  veldrano::compiler::testing::WireUsart(m, pins.rx, pins.tx, static_cast<std::size_t>(pins.port));
  m.OscillatorHz = std::to_string(pins.megahertz * 1000000);
  // The compile reads the pin directions back from the settings file.
  veldrano::MemoryMessageBox messages;
  if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
  SoftwareUsartWindows forceSoftware(m);
  veldrano::compiler::Compiler compiler(
      m, veldrano::compiler::CompilerIo{f.asmText, f.diagnostics, f.progress, f.messages, f.document, f.clock,
                                        f.observer, software ? forceSoftware : f.windows, VELDRANO_DATA_DIR});
  const auto result = veldrano::compiler::CompileProject(compiler);
  std::string report;
  for (const std::string& l : f.diagnostics.lines) report += l + "\n";
  if (result.outcome != veldrano::compiler::CompileOutcome::Completed || m.compiler.ErrorCount >= 2)
    throw qorsim::SimError("compile failed:\n" + report);

  const std::filesystem::path asmFile = f.folder / "prog.ASM";
  WriteLines(asmFile, f.Asm());
  const qorsim::Assembly run = qorsim::RunHalvoren(asmFile, veldrano::ui::AssemblerArguments(pins.device, ""));
  const std::string errors = ReadText(run.errorFile);
  if (run.exitCode != 0 || errors.find("Error[") != std::string::npos)
    throw qorsim::SimError("assembly failed:\n" + run.output + errors);

  Program p;
  p.sim = qorsim::Simulator::Create(qorsim::SimDeviceFor(pins.device));
  p.sim->LoadImage(qorsim::LoadHexFile(run.hexFile));
  // The factory's oscillator calibration in the last word, which start-up calls.
  const uint32_t last = p.sim->Device().programWords - 1;
  if (p.sim->Device().core == qorsim::CoreKind::k14Bit && p.sim->Registers().count("OSCCAL"))
    p.sim->LoadWords(last, {0x3480});  // RETLW 0x80
  qorsim::LoadLabelsFromFile(*p.sim, run.listingFile);
  qorsim::LoadListingLineLabels(*p.sim, run.listingFile);
  p.variables = qorsim::CblockAddresses(f.Asm());
  return p;
}

// The same; a failure of the compile or the assembly is a test failure and
// leaves no simulator.
Program Build(const Lines& source, const SerialPins& pins, bool software) {
  try {
    return BuildOrThrow(source, pins, software);
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << pins.device << ": " << e.what();
    return {};
  }
}

// A byte and a word received; the word's high byte is cleared.
const Lines kReceiveProgram = {"DIM v AS BYTE",   "DIM wv AS WORD", "wv = 0xFFFF", "USART RECEIVE v",
                               "USART RECEIVE wv", "done:",          "GOTO done"};

// The software routines also beside a hardware USART (16F628A, 16F877A).
const SerialPins kSoftPorts[] = {
    {"16F84A", "PORTB,0", "PORTB,1", "RB0", "RB1", 1, 4},   {"16F84A", "PORTB,0", "PORTB,1", "RB0", "RB1", 1, 20},
    {"16F628A", "PORTB,0", "PORTB,3", "RB0", "RB3", 1, 4},  {"16F628A", "PORTB,0", "PORTB,3", "RB0", "RB3", 1, 20},
    {"16F877A", "PORTB,0", "PORTB,1", "RB0", "RB1", 1, 4},  {"16F877A", "PORTB,0", "PORTB,1", "RB0", "RB1", 1, 20},
    {"12F675", "GPIO,0", "GPIO,1", "GP0", "GP1", 0, 4},     {"12F675", "GPIO,0", "GPIO,1", "GP0", "GP1", 0, 20},
    {"16F54", "PORTB,0", "PORTB,1", "RB0", "RB1", 1, 4},    {"16F54", "PORTB,0", "PORTB,1", "RB0", "RB1", 1, 20},
    {"18F452", "PORTB,0", "PORTB,1", "RB0", "RB1", 1, 4},   {"18F452", "PORTB,0", "PORTB,1", "RB0", "RB1", 1, 20},
};

class SoftUsartRun : public ::testing::TestWithParam<SerialPins> {};

// Constants in every form, a string through its table (a tab in it by its
// code) and a word, most significant byte first.
TEST_P(SoftUsartRun, SendPutsFramesOnTheTransmitPin) {
  const SerialPins pins = GetParam();
  const Lines source = {"DIM wv AS WORD", "wv = 0x1234", "USART SEND 0x55 & .163 & \"O\tk\" & b'101' & 'A' & wv",
                        "done:", "GOTO done"};
  Program p = Build(source, pins, true);
  ASSERT_TRUE(p.sim);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 250000), qorsim::StopReason::kReached);
  const qorsim::PinLevels levels = p.sim->Pins().History(pins.txPin);
  const double bit = BitCycles(pins);
  const auto frames = qorsim::DecodeSerialFrames(levels, bit);
  std::vector<int> bytes;
  for (const auto& frame : frames) {
    bytes.push_back(frame.byte);
    EXPECT_TRUE(frame.startBit && frame.stopBit) << frame.start;
    // Every edge inside the frame within 15 % of a bit of its boundary: the
    // data bits keep the bit time, the start bit and the last data bit are
    // a few cycles shorter (the loop's own instructions around them).
    for (const auto& [at, level] : levels) {
      const double bits = (static_cast<double>(at) - static_cast<double>(frame.start)) / bit;
      if (bits <= 0 || bits >= 9.5) continue;
      EXPECT_NEAR(bits, std::round(bits), 0.15) << frame.start;
    }
  }
  EXPECT_EQ(bytes, (std::vector<int>{0x55, 0xA3, 'O', '\t', 'k', 5, 'A', 0x12, 0x34}));
  EXPECT_TRUE(p.sim->Pins().Level(pins.txPin));  // idles high
}

// The routine times from its call: the start bit falls a few cycles after it.
TEST_P(SoftUsartRun, ReceiveStoresAByteFedOnTheReceivePin) {
  const SerialPins pins = GetParam();
  Program p = Build(kReceiveProgram, pins, true);
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  const uint32_t routine = sim.LabelAddress("LABEL_USART_Receive");
  struct Fed {
    uint8_t byte;
    uint64_t afterCall;
  };
  std::vector<std::unique_ptr<qorsim::PinWaveform>> lines;
  for (const Fed fed : {Fed{0xA3, 0}, Fed{0x5C, 10}}) {
    ASSERT_EQ(sim.RunUntilAddress(routine, 100000), qorsim::StopReason::kReached);
    const uint64_t call = sim.Cycles() - 2;
    lines.push_back(std::make_unique<qorsim::PinWaveform>(
        pins.rxPin, qorsim::SerialFrameLevels({fed.byte}, call + fed.afterCall, BitCycles(pins))));
    sim.Attach(*lines.back());
    sim.Step();
  }
  ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
  EXPECT_EQ(sim.Read(p.variables.at("v")), 0xA3);
  EXPECT_EQ(sim.Read(p.variables.at("wv")), 0x5C);
  EXPECT_EQ(sim.Read(p.variables.at("wv") + 1), 0x00);
}

INSTANTIATE_TEST_SUITE_P(Devices, SoftUsartRun, ::testing::ValuesIn(kSoftPorts), [](const auto& info) {
  return std::string("P") + info.param.device + "_" + std::to_string(info.param.megahertz) + "MHz";
});

const SerialPins kHardPorts[] = {
    {"16F877A", "PORTC,7", "PORTC,6", "RC7", "RC6", 2},
    {"18F452", "PORTC,7", "PORTC,6", "RC7", "RC6", 2},
    {"16F628A", "PORTB,1", "PORTB,2", "RB1", "RB2", 1},
};

class HardUsartRun : public ::testing::TestWithParam<SerialPins> {};

TEST_P(HardUsartRun, SendWritesEachByteOnlyOnceTheTransmitterIsFree) {
  const SerialPins pins = GetParam();
  Program p = Build({"DIM v AS BYTE", "USART SEND \"Hi\"", "done:", "GOTO done"}, pins, false);
  ASSERT_TRUE(p.sim);
  qorsim::HardwareUsart usart;
  p.sim->Attach(usart);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000), qorsim::StopReason::kReached);
  ASSERT_EQ(usart.Writes().size(), 2u);
  EXPECT_EQ(usart.Writes()[0].byte, 0x48);
  EXPECT_EQ(usart.Writes()[1].byte, 0x69);
  for (const auto& write : usart.Writes()) EXPECT_TRUE(write.holdingEmpty && write.shiftEmpty);
  EXPECT_EQ(usart.Sent(), (std::vector<uint8_t>{0x48, 0x69}));
  EXPECT_TRUE(usart.Idle());  // the statement waited for the last byte too
}

// Runs the start-up code until it has switched the receiver on (CREN).
bool RunUntilReceiverOn(qorsim::Simulator& sim) {
  for (int k = 0; k < 20000 && !sim.Bit("RCSTA", 4); ++k) sim.Step();
  return sim.Bit("RCSTA", 4);
}

TEST_P(HardUsartRun, ReceiveCopiesTheReceiveRegister) {
  const SerialPins pins = GetParam();
  Program p = Build(kReceiveProgram, pins, false);
  ASSERT_TRUE(p.sim);
  qorsim::HardwareUsart usart;
  p.sim->Attach(usart);
  ASSERT_TRUE(RunUntilReceiverOn(*p.sim));
  usart.Receive(0x3C);
  usart.Receive(0xC3);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000), qorsim::StopReason::kReached);
  EXPECT_EQ(p.sim->Read(p.variables.at("v")), 0x3C);
  EXPECT_EQ(p.sim->Read(p.variables.at("wv")), 0xC3);
  EXPECT_EQ(p.sim->Read(p.variables.at("wv") + 1), 0x00);
}

// The echo of the USART page: three bytes arrive while it sends "Ready",
// the third overruns the receive buffer. RECEIVE clears the overrun only
// once no byte waits in the buffer, so that both waiting bytes are echoed
// and the bytes that come later too.
TEST_P(HardUsartRun, EchoGoesOnAfterAnOverrun) {
  const SerialPins pins = GetParam();
  const Lines echo = {"DIM ch AS BYTE", "USART SEND \"Ready\" & .13 & .10", "top:", "IF RCIF = .0 THEN GOTO top",
                      "USART RECEIVE ch", "USART SEND ch", "GOTO top"};
  Program p = Build(echo, pins, false);
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  qorsim::HardwareUsart usart;
  sim.Attach(usart);
  for (int k = 0; k < 20000 && usart.Writes().empty(); ++k) sim.Step();
  ASSERT_FALSE(usart.Writes().empty());
  constexpr uint64_t kFrame = 1100;  // a byte's ten bits at 9600 baud, in cycles at 4 MHz
  int resetsWithAByteWaiting = 0;     // CREN cleared while RCIF shows a byte in the buffer
  const auto run = [&](uint64_t cycles) {
    for (const uint64_t until = sim.Cycles() + cycles; sim.Cycles() < until;) {
      sim.Step();
      if (!sim.Bit("RCSTA", 4) && sim.Bit("PIR1", 5)) ++resetsWithAByteWaiting;
    }
  };
  for (uint8_t byte : {'a', 'b', 'c'}) {
    usart.Receive(byte);
    sim.RunUntilCycle(sim.Cycles() + kFrame);
  }
  EXPECT_TRUE(sim.Bit("RCSTA", 1));  // OERR
  run(12 * kFrame);
  for (uint8_t byte : {'d', 'e'}) {
    usart.Receive(byte);
    run(3 * kFrame);
  }
  EXPECT_EQ(resetsWithAByteWaiting, 0);
  const std::string sent(usart.Sent().begin(), usart.Sent().end());
  EXPECT_EQ(sent, "Ready\r\nabde");
  EXPECT_FALSE(sim.Bit("RCSTA", 1));
}

INSTANTIATE_TEST_SUITE_P(Devices, HardUsartRun, ::testing::ValuesIn(kHardPorts),
                         [](const auto& info) { return std::string("P") + info.param.device; });

// Build all on a device with the hardware USART and on one without: every
// form of item and both statements assemble without an error.
TEST(UsartBuildAll, ProgramsUsingBothStatementsAssemble) {
  const Lines source = {"DIM bv AS BYTE", "DIM wv AS WORD", "DIM lv AS LONG", "USART RECEIVE bv",
                        "USART SEND \"Value: \" & bv & wv & lv & .13 & 'A'", "USART RECEIVE wv",
                        "USART SEND \"ok\"",  "done:", "GOTO done"};
  for (const SerialPins& pins : {kHardPorts[2], kSoftPorts[2]}) {
    SCOPED_TRACE(pins.device);
    EXPECT_TRUE(Build(source, pins, false).sim);
  }
}

}  // namespace
