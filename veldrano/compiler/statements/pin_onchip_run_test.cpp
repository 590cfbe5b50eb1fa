// TOGGLE, ROTATE, REVERSE, the direction writers, READ, VOUT, PEEK and POKE
// compiled from BASIC (or written by the emitters), assembled with Halvoren
// and run on the simulator with the A/D and data EEPROM models; a blink
// program's pin trace; and a program of every statement through Build all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "adc_converter.h"
#include "basic_program.h"
#include "data_eeprom.h"
#include "halvoren_runner.h"
#include "pins.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/statements/pin_statements.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/model/project_model.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Configure = std::function<void(veldrano::ProjectModel&)>;

// The program built, or a test failure and an empty program.
qorsim::BasicProgram Build(const Lines& source, const std::string& device, const std::string& name,
                           const Configure& configure = {}) {
  qorsim::BasicProgram p =
      veldrano::compiler::testing::BuildRunProgram("pin_onchip_run", source, device, name, configure);
  // The factory's oscillator calibration in the last word, which start-up calls.
  if (p.sim && p.sim->Device().core == qorsim::CoreKind::k14Bit && p.sim->Registers().count("OSCCAL"))
    p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
  return p;
}

using qorsim::BitPlace;

// A BIT variable's place: its holder's address and the bit.
BitPlace FindBit(const qorsim::BasicProgram& p, const std::string& name) {
  // The place comes from the generated assembly, not from a fixed address, so the tests hold when
  // the compiler moves its variables.
  const std::optional<BitPlace> place = qorsim::DefinedBit(p.asmLines, name);
  // The function returns a value, so a fatal ASSERT cannot be used here. A missing name is
  // recorded as a failure and the caller goes on with a default place, whose readings then mean
  // nothing.
  if (!place) ADD_FAILURE() << "no bit " << name;
  return place.value_or(BitPlace{});
}

// Joins the bytes of a variable stored low byte first. The loop starts at the highest address so
// that each shift makes room for the next lower byte: 0x00 followed by 0x81 gives v = 0x81, then
// 0x8100. Up to four bytes fit in the result.
uint32_t Value(const qorsim::Simulator& sim, uint32_t address, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | sim.Read(address + static_cast<uint32_t>(k));
  return v;
}

// One device of the 14-bit core and one of the 16-bit core. The parameterised pin tests and the
// direction test below go through both, since bank selection and instruction sets differ between
// them.
const char* const kTwoCores[] = {"16F877A", "18F452"};

// ---- TOGGLE, ROTATE, REVERSE

class PinRun : public ::testing::TestWithParam<const char*> {};

// The labels cut the program into stages. Running to a label executes the statements before it, so
// the checks after each stop see the effect of one stage and the starting state of the next.
TEST_P(PinRun, ToggleRotateAndReverseChangeWhatTheyName) {
  const std::string device = GetParam();
  // The start values make lost and carried bits visible. 0xC1 has both end bits set, so one falls
  // out on the left turn; the 0x80 bytes in wd and lg push a bit across a byte boundary, which
  // fails if the bytes are rotated in the wrong order.
  const Lines source = {"DIM flag AS BIT", "DIM r AS BYTE", "DIM wd AS WORD", "DIM lg AS LONG",
                        "r = 0xC1", "wd = 0x4080", "lg = 0x408080",
                        "t0:", "TOGGLE RB1", "TOGGLE flag", "t1:", "TOGGLE RB1", "TOGGLE flag",
                        "t2:", "ROTATE r LEFT", "ROTATE wd 1", "ROTATE lg LEFT",
                        "t3:", "ROTATE r RIGHT", "ROTATE wd 0", "ROTATE lg RIGHT",
                        "t4:", "REVERSE RB4 & RC2 & RB5", "t5:", "REVERSE RC2", "t6:", "GOTO t6"};
  qorsim::BasicProgram p = Build(source, device, "pins");
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  const BitPlace flag = FindBit(p, "flag");
  // Reads the holder byte anew on each call and isolates the one bit, so neighbouring bits in the
  // same byte do not affect the result.
  auto flagSet = [&] { return (sim.Read(flag.address) >> flag.bit) & 1; };

  // The first stop has a large budget because start-up runs before it; the later stages are a few
  // instructions long. ASSERT is used since all the later checks assume that the program stands at
  // the label.
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t0", 100000), qorsim::StopReason::kReached);
  EXPECT_FALSE(sim.Bit("PORTB", 1));
  EXPECT_EQ(flagSet(), 0);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t1", 1000), qorsim::StopReason::kReached);
  EXPECT_TRUE(sim.Pins().Level("RB1"));
  EXPECT_EQ(flagSet(), 1);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t2", 1000), qorsim::StopReason::kReached);
  EXPECT_FALSE(sim.Pins().Level("RB1"));
  EXPECT_EQ(flagSet(), 0);

  // Through the cleared carry: the top bit leaves, a zero enters.
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t3", 1000), qorsim::StopReason::kReached);
  // 0xC1 shifted left is 0x182, cut to 0x82. In the word, bit 7 of the low byte moves into bit 0
  // of the high byte: 0x4080 becomes 0x8100. The three-byte value does this twice and becomes
  // 0x810100.
  EXPECT_EQ(Value(sim, at.at("r"), 1), 0x82u);
  EXPECT_EQ(Value(sim, at.at("wd"), 2), 0x8100u);
  EXPECT_EQ(Value(sim, at.at("lg"), 3), 0x810100u);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t4", 1000), qorsim::StopReason::kReached);
  // Turning back does not restore r: its top bit was dropped, so 0x82 gives 0x41 and not 0xC1. The
  // word and the long lost no set bit and return to their start values.
  EXPECT_EQ(Value(sim, at.at("r"), 1), 0x41u);
  EXPECT_EQ(Value(sim, at.at("wd"), 2), 0x4080u);
  EXPECT_EQ(Value(sim, at.at("lg"), 3), 0x408080u);

  // The direction registers are sampled before REVERSE and compared by XOR, so the test does not
  // depend on the directions that start-up has chosen. RB4 and RB5 make the mask 0x30, RC2 makes
  // 0x04.
  const uint8_t trisB = sim.ReadRegister("TRISB"), trisC = sim.ReadRegister("TRISC");
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t5", 1000), qorsim::StopReason::kReached);
  EXPECT_EQ(sim.ReadRegister("TRISB"), trisB ^ 0x30);
  EXPECT_EQ(sim.ReadRegister("TRISC"), trisC ^ 0x04);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t6", 1000), qorsim::StopReason::kReached);
  // The second REVERSE names RC2 alone. TRISC comes back to its sampled value while TRISB must
  // keep the earlier change.
  EXPECT_EQ(sim.ReadRegister("TRISB"), trisB ^ 0x30);
  EXPECT_EQ(sim.ReadRegister("TRISC"), trisC);
}

// A pin named by DIM answers to both names, on ports with and without a
// second bank copy.
TEST_P(PinRun, APinNamedByDimKeepsItsOwnName) {
  const std::string device = GetParam();
  // Each pin is written under one name and then changed or tested under the other, in both
  // directions: RB0 is set directly and later through led, while RC2 is set as beep and cleared as
  // RC2. If the two names led to different addresses, a level below would be wrong.
  const Lines source = {"DIM led AS PORTB 0", "DIM lamp AS PORTD 1", "DIM beep AS PORTC 2", "DIM x AS BYTE",
                        "x = .0", "t0:", "RB0 = .1", "ON RD1", "beep = .1", "t1:", "TOGGLE RB0", "lamp = .0",
                        "OFF RC2", "IF RB0 = .0 THEN", "x = .5", "END IF", "t2:", "led = .1", "TOGGLE RD1",
                        "IF RD1 = .1 THEN", "x = x + .1", "END IF", "t3:", "REVERSE RB0 & lamp", "t4:", "GOTO t4"};
  qorsim::BasicProgram p = Build(source, device, "alias");
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  const uint32_t x = qorsim::CblockAddresses(p.asmLines).at("x");
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t0", 100000), qorsim::StopReason::kReached);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t1", 1000), qorsim::StopReason::kReached);
  EXPECT_TRUE(sim.Pins().Level("RB0"));
  EXPECT_TRUE(sim.Pins().Level("RD1"));
  EXPECT_TRUE(sim.Pins().Level("RC2"));
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t2", 1000), qorsim::StopReason::kReached);
  // RB0 falls through TOGGLE, RD1 through its name lamp and RC2 through OFF.
  EXPECT_FALSE(sim.Pins().Level("RB0"));
  EXPECT_FALSE(sim.Pins().Level("RD1"));
  EXPECT_FALSE(sim.Pins().Level("RC2"));
  // x starts at 0 and gets 5 inside the IF, so this value proves that the condition read RB0 as
  // low. The next stage adds 1 after testing RD1 as high, which is why 6 is expected there.
  EXPECT_EQ(sim.Read(x), 5);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t3", 1000), qorsim::StopReason::kReached);
  EXPECT_TRUE(sim.Pins().Level("RB0"));
  EXPECT_TRUE(sim.Pins().Level("RD1"));
  EXPECT_EQ(sim.Read(x), 6);
  const uint8_t trisB = sim.ReadRegister("TRISB"), trisD = sim.ReadRegister("TRISD");
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t4", 1000), qorsim::StopReason::kReached);
  // The list mixes a pin name and a DIM name on different ports: RB0 flips bit 0 of TRISB, and
  // lamp, being RD1, flips bit 1 of TRISD.
  EXPECT_EQ(sim.ReadRegister("TRISB"), trisB ^ 0x01);
  EXPECT_EQ(sim.ReadRegister("TRISD"), trisD ^ 0x02);
}

// No name generator is given, so the instances are numbered in the order of the array.
INSTANTIATE_TEST_SUITE_P(Devices, PinRun, ::testing::ValuesIn(kTwoCores));

// This plain test can share the suite name PinRun with the fixture because the parameterised tests
// are registered as Devices/PinRun.
TEST(PinRun, ReverseAndToggleOnGpio) {
  const Lines source = {"t0:", "TOGGLE GP4", "REVERSE GP1 & GP2", "t1:", "GOTO t1"};
  qorsim::BasicProgram p = Build(source, "12F675", "gpio");
  ASSERT_TRUE(p.sim);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_t0", 100000), qorsim::StopReason::kReached);
  // Direction and level are sampled at t0, since start-up decides them. The checks then ask for a
  // change: GP1 and GP2 together flip the mask 0x06, and GP4 must differ from its earlier level.
  const uint8_t tris = p.sim->ReadRegister("TRISIO");
  const bool gp4 = p.sim->Pins().Level("GP4");
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_t1", 1000), qorsim::StopReason::kReached);
  EXPECT_EQ(p.sim->ReadRegister("TRISIO"), tris ^ 0x06);
  EXPECT_NE(p.sim->Pins().Level("GP4"), gp4);
}

// The same rotation values as on the larger cores must come out here: 0xC1 goes to 0x82 and then
// to 0x41. Two toggles of the pin and of the bit must end at the sampled starting state.
TEST(PinRun, ToggleAndRotateOnTheTwelveBitCore) {
  const Lines source = {"DIM flag AS BIT", "DIM r AS BYTE", "r = 0xC1", "t0:", "TOGGLE GP1", "TOGGLE flag",
                        "ROTATE r LEFT", "t1:", "TOGGLE GP1", "TOGGLE flag", "ROTATE r RIGHT", "t2:", "GOTO t2"};
  qorsim::BasicProgram p = Build(source, "12F508", "core12");
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  const BitPlace flag = FindBit(p, "flag");
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t0", 100000), qorsim::StopReason::kReached);
  const bool gp1 = sim.Pins().Level("GP1");
  const int bit = (sim.Read(flag.address) >> flag.bit) & 1;
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t1", 1000), qorsim::StopReason::kReached);
  EXPECT_NE(sim.Pins().Level("GP1"), gp1);
  EXPECT_NE((sim.Read(flag.address) >> flag.bit) & 1, bit);
  EXPECT_EQ(Value(sim, at.at("r"), 1), 0x82u);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_t2", 1000), qorsim::StopReason::kReached);
  EXPECT_EQ(sim.Pins().Level("GP1"), gp1);
  EXPECT_EQ((sim.Read(flag.address) >> flag.bit) & 1, bit);
  EXPECT_EQ(Value(sim, at.at("r"), 1), 0x41u);
}

// ---- The direction writers, under a hand-written head.

std::unique_ptr<qorsim::Simulator> RunLines(const std::string& device, const Lines& body) {
  // The process number and the device keep test processes running at the same time out of each
  // other's folder. It is emptied first in case an earlier process with the same number left files
  // behind.
  const fs::path folder = fs::temp_directory_path() / ("vpd" + std::to_string(::getpid()) + "_" + device);
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The source includes this file by its bare name, so a copy has to lie beside PROG.ASM.
  fs::copy_file(fs::path(VELDRANO_DATA_DIR) / "Inc" / ("P" + device + ".inc"), folder / ("P" + device + ".inc"));
  {
    // The inner block closes the stream, and so flushes the file, before the assembler reads it.
    // Binary mode keeps the written line ends as they are.
    std::ofstream out(folder / "PROG.ASM", std::ios::binary);
    out << "        LIST    p=" << device << "\r\n#include \"P" << device << ".inc\"\r\n        ORG     0\r\n";
    // On the 14-bit core the TRIS registers lie in bank 1 and share their low address bits with
    // the ports. Without this bank bit a line such as bsf TRISB,3 would act on PORTB. The 18F
    // device needs no such step.
    if (!veldrano::IsQor18Device(device)) out << "        bsf     STATUS,RP0\r\n";
    for (const std::string& line : body) out << line << "\r\n";
    // The end label is placed at a fixed address, so it can be given to the simulator below
    // without reading a symbol file. There the program jumps to itself, so nothing more is
    // executed after the body.
    out << "        goto    done\r\n        ORG     0x600\r\ndone\r\n        goto    done\r\n        END\r\n";
  }
  auto sim = qorsim::Simulator::Create(qorsim::SimDeviceFor(device));
  sim->LoadImage(qorsim::AssembleAndLoad(folder / "PROG.ASM", {"/q", "/p" + device}));
  sim->SetLabel("done", 0x600);
  // The image is already in the simulator, so the files can go before the run.
  fs::remove_all(folder);
  EXPECT_EQ(sim->RunUntilLabel("done", 1000), qorsim::StopReason::kReached);
  return sim;
}

TEST(DirectionRun, PinAndPortDirectionsReachTheTrisRegisters) {
  using veldrano::compiler::PortDirection;
  for (const char* device : kTwoCores) {
    SCOPED_TRACE(device);
    veldrano::compiler::testing::ExprDevice x(device);
    // The emitters write into a captured list in the order of the calls. The port writes come
    // before the pin writes because a port write replaces all eight bits and would wipe out a
    // single pin's direction.
    const Lines body = x.Capture([](veldrano::compiler::Compiler& c) {
      EmitPortDirection(c, "PORTB", PortDirection::Output);
      EmitPinDirection(c, "PORTB", 3, PortDirection::Input);
      EmitPinDirection(c, "PORTB", 6, PortDirection::Input);
      EmitPortDirection(c, "PORTD", PortDirection::Input);
      EmitPinDirection(c, "PORTD", 0, PortDirection::Output);
      EmitPortDirection(c, "PORTC", PortDirection::Output);
    });
    auto sim = RunLines(device, body);
    // A set bit means input. TRISB starts at 0x00 from the port write, then pin 3 adds 0x08 and
    // pin 6 adds 0x40, giving 0x48. TRISD starts at 0xFF and loses bit 0. TRISC resets to all
    // inputs, so 0x00 shows that its write arrived.
    EXPECT_EQ(sim->ReadRegister("TRISB"), 0x48);
    EXPECT_EQ(sim->ReadRegister("TRISD"), 0xFE);
    EXPECT_EQ(sim->ReadRegister("TRISC"), 0x00);
  }
}

// ---- VOUT

TEST(VoutRun, LevelKeepsTheControlBitsAndOutputEnableFollows) {
  struct Case {
    const char* device;
    const char* reg;
    bool output;  // the reference has an output pin (CVROE, VROE)
  };
  for (const Case& k : {Case{"16F877A", "CVRCON", true}, Case{"16F628A", "VRCON", true}, Case{"12F675", "VRCON", false}}) {
    SCOPED_TRACE(k.device);
    // The register is preset to 0xA3 so that the upper four bits carry a pattern which VOUT must
    // not disturb. lv has different low nibbles in its two bytes, 0x03 and 0x17, which shows which
    // byte the trailing 1 or 0 selects.
    Lines source = {"DIM lv AS WORD", "lv = 0x0317", std::string(k.reg) + " = 0xA3",
                    "v0:", "VOUT .5", "v1:", "VOUT .26", "v2:", "VOUT lv 1", "v3:", "VOUT lv 0", "v4:"};
    if (k.output) source.insert(source.end(), {"VOUTON", "v5:", "VOUTOFF", "v6:"});
    source.push_back("GOTO v4");
    qorsim::BasicProgram p = Build(source, k.device, "vout");
    // Build has already recorded the failure, so the remaining devices still get their turn.
    if (!p.sim) continue;
    qorsim::Simulator& sim = *p.sim;
    // Level 5 turns 0xA3 into 0xA5. 26 is 0x1A, of which the low nibble A is kept: 0xAA. The high
    // byte of lv gives 3 and the low byte 7. VOUTON then adds bit 6, 0xA7 to 0xE7, and VOUTOFF
    // removes it.
    const std::pair<const char*, int> steps[] = {{"LABEL_v1", 0xA5}, {"LABEL_v2", 0xAA}, {"LABEL_v3", 0xA3},
                                                 {"LABEL_v4", 0xA7}, {"LABEL_v5", 0xE7}, {"LABEL_v6", 0xA7}};
    ASSERT_EQ(sim.RunUntilLabel("LABEL_v0", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(sim.ReadRegister(k.reg), 0xA3);
    for (const auto& [label, value] : steps) {
      // Devices without the output pin have no labels v5 and v6 in their source, so running to
      // them would fail. The labels differ in their last digit alone, so comparing them as strings
      // gives their order.
      if (!k.output && std::string(label) > "LABEL_v4") break;
      ASSERT_EQ(sim.RunUntilLabel(label, 1000), qorsim::StopReason::kReached);
      EXPECT_EQ(sim.ReadRegister(k.reg), value) << label;
    }
  }
}

// The help's example on 16F628A: VOUTON puts the reference on its pin
// (VROE); the reference itself runs (VREN) only when the Comparator page's
// voltage reference is enabled, which the start-up code sets.
TEST(VoutRun, VoutonSetsTheOutputAndThePageEnablesTheReference) {
  struct Case {
    int16_t enabled;
    int atOn;  // VRCON after VOUTON and VOUT .5
  };
  // 0x45 is output enable, bit 6, with level 5. The page setting adds bit 7 and makes it 0xC5.
  // VOUT comes after VOUTON in the program, so both values also show that writing a level keeps
  // the output enable.
  for (const Case& k : {Case{0, 0x45}, Case{1, 0xC5}}) {
    SCOPED_TRACE(k.enabled);
    qorsim::BasicProgram p =
        Build({"VOUTON", "VOUT .5", "on:", "VOUTOFF", "off:", "GOTO off"}, "16F628A",
              "vout_page_" + std::to_string(k.enabled), [&](veldrano::ProjectModel& m) { m.VrefSettings.ENABLE = k.enabled; });
    ASSERT_TRUE(p.sim);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_on", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->ReadRegister("VRCON"), k.atOn);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_off", 1000), qorsim::StopReason::kReached);
    // VOUTOFF may clear bit 6 and nothing else: 0x45 becomes 0x05, and 0xC5 becomes 0x85 with the
    // reference still running.
    EXPECT_EQ(p.sim->ReadRegister("VRCON"), k.atOn & ~0x40);
  }
}

// ---- READ

struct ReadCase {
  const char* device;
  // 1 for a right justified result, 0 for a left justified one. It configures the project and also
  // selects how the expected register pair is computed.
  int adfm;
};

class ReadRun : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRun, ResultOfTheModelledConversionIntoByteWordAndLong) {
  const ReadCase k = GetParam();
  // lg is filled with ones beforehand, so its top byte comes out as zero only if READ clears it.
  // The two byte reads of channel 1 take the low register by default and the high one with the
  // trailing 1.
  const Lines source = {"DIM lo AS BYTE", "DIM hi AS BYTE", "DIM wd AS WORD", "DIM lg AS LONG",
                        "lg = 0xFFFFFF", "r0:", "READ 0, wd", "READ 1, lo", "READ 1, hi, 1", "READ 0, lg",
                        "r1:", "GOTO r1"};
  qorsim::BasicProgram p = Build(source, k.device, "read_" + std::to_string(k.adfm), [&](veldrano::ProjectModel& m) {
    m.PinoutSettings.Adfm = static_cast<int16_t>(k.adfm);
    m.PinoutSettings.AppAnsel = "0000000000000011";
    m.PinoutSettings.IndOLDopt = 0b0100;  // AN0, AN1 and AN3 analog where PCFG3:0 decide
    // The first index is the port and the second the pin, with 1 for an input. READ is refused for
    // a channel whose pin is not an analog input.
    m.PinDirection[0][0] = 1;
    m.PinDirection[0][1] = 1;
  });
  ASSERT_TRUE(p.sim);
  qorsim::AdcConverter adc;
  adc.SetValue(0, 0x2C7);
  adc.SetValue(1, 0x155);
  // The converter is attached before the first run, so it is present for all four conversions.
  p.sim->Attach(adc);
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r0", 100000), qorsim::StopReason::kReached);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r1", 10000), qorsim::StopReason::kReached);
  // One conversion is expected for each READ, on channels 0, 1, 1 and 0. The count is asserted
  // because the loop indexes the list.
  ASSERT_EQ(adc.Conversions().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(adc.Conversions()[i].channel, i == 1 || i == 2 ? 1 : 0) << i;
    EXPECT_GE(adc.Conversions()[i].acquisition, 10u) << i;  // 10 us at 4 MHz
  }
  // ADRESH:ADRESL of a value: right justified 000000vv:vvvvvvvv, left vvvvvvvv:vv000000.
  auto regs = [&](uint16_t v) {
    // For 0x2C7, right justified gives 0x02 and 0xC7, while left justified gives 0xB1 and 0xC0.
    return k.adfm ? std::pair<uint32_t, uint32_t>{v >> 8u, v & 0xFFu}
                  : std::pair<uint32_t, uint32_t>{v >> 2u, (v & 3u) << 6u};
  };
  const auto [h0, l0] = regs(0x2C7);
  const auto [h1, l1] = regs(0x155);
  // READ copies the register pair as it stands and does not shift a left justified result down: wd
  // holds 0x02C7 or 0xB1C0 depending on the setting.
  EXPECT_EQ(Value(*p.sim, at.at("wd"), 2), h0 << 8 | l0);
  EXPECT_EQ(Value(*p.sim, at.at("lg"), 3), h0 << 8 | l0);
  EXPECT_EQ(Value(*p.sim, at.at("lo"), 1), l1);
  EXPECT_EQ(Value(*p.sim, at.at("hi"), 1), h1);
}

INSTANTIATE_TEST_SUITE_P(Devices, ReadRun,
                         ::testing::Values(ReadCase{"16F877A", 1}, ReadCase{"16F877A", 0}, ReadCase{"18F452", 1},
                                           ReadCase{"18F452", 0}, ReadCase{"12F675", 1}),
                         [](const auto& info) {
                           // Test names must be unique, and a device can appear with both
                           // justifications, so the name carries both: D16F877A_1 and D16F877A_0.
                           return std::string("D") + info.param.device + "_" + std::to_string(info.param.adfm);
                         });

// The 12F675's channel 3 is its pin GP4: READ 3 converts the voltage there,
// READ 0 the one on GP0, with both pins analog inputs.
TEST(ReadRun, ChannelThreeOfThe12F675ReadsGp4) {
  const Lines source = {"DIM a0 AS WORD", "DIM a3 AS WORD", "r0:", "READ 3, a3", "READ 0, a0", "r1:", "GOTO r1"};
  qorsim::BasicProgram p = Build(source, "12F675", "read_gp4", [](veldrano::ProjectModel& m) {
    m.PinoutSettings.Adfm = 1;
    m.PinoutSettings.AppAnsel = "1001";
    m.PinDirection[0][0] = 1;
    m.PinDirection[0][4] = 1;
  });
  ASSERT_TRUE(p.sim);
  qorsim::AdcConverter adc;
  // The voltages are given by pin name, so the result depends on the channel being led to the
  // right pin. GP3 gets a value of its own: taking channel 3 for pin 3 would read 0x011 instead of
  // 0x2A5.
  adc.SetPinValue("GP4", 0x2A5);
  adc.SetPinValue("GP3", 0x011);
  adc.SetPinValue("GP0", 0x1C3);
  p.sim->Attach(adc);
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r0", 100000), qorsim::StopReason::kReached);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r1", 10000), qorsim::StopReason::kReached);
  EXPECT_EQ(Value(*p.sim, at.at("a3"), 2), 0x2A5u);
  EXPECT_EQ(Value(*p.sim, at.at("a0"), 2), 0x1C3u);
}

// The port configuration the program loads decides: left digital the READ is
// refused; set to analog the same program reads the driven voltage.
TEST(ReadPortConfiguration, DigitalChannelIsRefusedAnalogOneReadsTheVoltage) {
  const Lines source = {"DIM v AS WORD", "r0:", "READ 0, v", "r1:", "GOTO r1"};
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("pin_onchip") / "read_pcfg";
  std::filesystem::remove_all(folder);
  try {
    // The program is built directly, because Build would turn the expected refusal into a test
    // failure. Here the error has to arrive as an exception whose text can be examined.
    qorsim::BuildBasicProgram(source, "16F877A", folder, [](veldrano::ProjectModel& m) {
      m.OscillatorHz = "4000000";
      m.PinoutSettings.IndOLDopt = 0b0111;  // the A/D page's default: every pin digital
      m.PinDirection[0][0] = 1;
      veldrano::MemoryMessageBox messages;
      // A failed ASSERT leaves just this lambda, which returns nothing; the build then goes on and
      // the test is already marked as failed.
      ASSERT_TRUE(veldrano::SaveProjectSettings(m, messages).ok());
    });
    // Reached when no exception came, that is, when the digital channel was accepted.
    ADD_FAILURE() << "a READ of a digital channel compiled";
  } catch (const qorsim::SimError& e) {
    EXPECT_NE(std::string(e.what()).find("  Corresponding Pin not shaped Analogical or Input"), std::string::npos)
        << e.what();
  }
  qorsim::BasicProgram p = Build(source, "16F877A", "read_pcfg_analog", [](veldrano::ProjectModel& m) {
    m.PinoutSettings.Adfm = 1;
    m.PinoutSettings.IndOLDopt = 0;  // every channel analog
    m.PinDirection[0][0] = 1;
  });
  ASSERT_TRUE(p.sim);
  qorsim::AdcConverter adc;
  adc.SetValue(0, 0x1A5);  // 2.06 V of a 5 V reference
  p.sim->Attach(adc);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r1", 100000), qorsim::StopReason::kReached);
  EXPECT_EQ(Value(*p.sim, qorsim::CblockAddresses(p.asmLines).at("v"), 2), 0x1A5u);
  EXPECT_EQ(p.sim->ReadRegister("ADCON1") & 0x0F, 0u) << "the configuration the check judged is the one loaded";
}

// ---- PEEK and POKE

struct EepromCase {
  const char* device;
  // Adds a SUB EEIF to the source and enables its interrupt in the project, so the same POKE and
  // PEEK lines run with and without an interrupt at the end of a write.
  bool handler;
};

class EepromRun : public ::testing::TestWithParam<EepromCase> {};

TEST_P(EepromRun, PokeThenPeekReturnsTheByteAlsoWithAnEeifHandler) {
  const EepromCase k = GetParam();
  // wd starts at 65535, so PEEK must clear the high byte as well as load the low one for the later
  // check to find 0x003C. Label e1 stands right after the first POKE, which shows that the byte is
  // stored before the next statement runs.
  Lines source = {"DIM got AS BYTE", "DIM wd AS WORD", "DIM val AS BYTE", "DIM hits AS BYTE",
                  "wd = .65535", "val = 0x5A", "hits = .0", "e0:", "POKE .16, val", "e1:", "PEEK .16, got",
                  "PEEK .32, wd", "POKE .17, 0xC3", "e2:", "GOTO e2"};
  // The handler follows the endless loop at e2, so the main program cannot run into it. It clears
  // the flag itself; left set, the flag would call it again.
  if (k.handler) source.insert(source.end(), {"SUB EEIF", "INC hits", "OFF EEIF", "END SUB"});
  qorsim::BasicProgram p = Build(source, k.device, std::string("eeprom_") + (k.handler ? "sub" : "plain"),
                                 [&](veldrano::ProjectModel& m) {
                                   if (!k.handler) return;
                                   m.InterruptFlagBits[0] = "EEIF";
                                   m.InterruptEnabled[0] = 1;
                                   m.AnyInterruptEnabled = true;
                                 });
  ASSERT_TRUE(p.sim);
  qorsim::DataEeprom eeprom;
  p.sim->Attach(eeprom);
  // Address 0x20 is filled from outside, so PEEK .32 is tested on a byte that the program did not
  // write.
  eeprom.SetData(0x20, 0x3C);
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_e0", 100000), qorsim::StopReason::kReached);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_e1", 20000), qorsim::StopReason::kReached);
  EXPECT_EQ(eeprom.Data(0x10), 0x5A);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_e2", 20000), qorsim::StopReason::kReached);
  p.sim->RunUntilCycle(p.sim->Cycles() + 200);  // the handler of the last write, once GIE is back
  EXPECT_EQ(Value(*p.sim, at.at("got"), 1), 0x5Au);
  EXPECT_EQ(Value(*p.sim, at.at("wd"), 2), 0x3Cu);
  EXPECT_EQ(eeprom.Data(0x11), 0xC3);
  // Two POKE statements make two writes; PEEK adds none.
  EXPECT_EQ(eeprom.Writes().size(), 2u);
  EXPECT_EQ(eeprom.Refused(), 0);
  EXPECT_EQ(eeprom.OtherSpace(), 0);
  EXPECT_EQ(Value(*p.sim, at.at("hits"), 1), k.handler ? 2u : 0u);
  // Interrupts are on again after each POKE when they were on before.
  EXPECT_EQ(p.sim->Bit("INTCON", 7), k.handler);
}

INSTANTIATE_TEST_SUITE_P(Devices, EepromRun,
                         ::testing::Values(EepromCase{"16F877A", false}, EepromCase{"16F877A", true},
                                           EepromCase{"18F452", false}, EepromCase{"18F452", true},
                                           EepromCase{"12F675", true}),
                         [](const auto& info) {
                           return std::string("D") + info.param.device + (info.param.handler ? "_sub" : "_plain");
                         });

// A handler named in any case is the EEIF handler: POKE leaves the flag to
// it, the handler runs once for each write and its END SUB clears the flag,
// so a second POKE right after the first waits for its own write. With EEIF
// not ticked the handler never runs and POKE clears the flag itself.
TEST(EepromRun, AnEeifHandlerInAnyCaseServesEachPoke) {
  const struct {
    const char* device;
    const char* handler;
    bool ticked;
  } cases[] = {{"16F84A", "SUB eeif", true},   {"16F628A", "sub EeIf", true}, {"12F675", "SUB eeif", true},
               {"16F877A", "Sub Eeif", true},  {"18F452", "SUB eeif", true},  {"16F877A", "SUB EEIF", false},
               {"16F628A", "SUB eeif", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.device) + " " + k.handler + (k.ticked ? " ticked" : " not ticked"));
    // The values come in three spellings: hexadecimal, a binary number of seven digits equal to
    // 0x5A, and a quoted space equal to 0x20. The handler line has a tab and a comment after an
    // apostrophe, the same sign that encloses the space above.
    const Lines source = {"DIM hits AS BYTE", "hits = .0", "e0:", "POKE .5, 0xA5", "POKE 0x6, b'1011010'",
                          "POKE .7, ' '", "e1:", "GOTO e1", k.handler, "\tINC hits ' counted", "END SUB"};
    qorsim::BasicProgram p = Build(source, k.device, "eeprom_case", [&](veldrano::ProjectModel& m) {
      m.InterruptFlagBits[0] = "EEIF";
      m.InterruptEnabled[0] = k.ticked ? 1 : 0;
      m.AnyInterruptEnabled = k.ticked;
    });
    ASSERT_TRUE(p.sim);
    qorsim::DataEeprom eeprom;
    p.sim->Attach(eeprom);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_e0", 100000), qorsim::StopReason::kReached);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_e1", 40000), qorsim::StopReason::kReached);
    // The third write may still have its interrupt pending when e1 is reached; the extra cycles
    // let that handler finish before hits is read.
    p.sim->RunUntilCycle(p.sim->Cycles() + 200);
    EXPECT_EQ(eeprom.Data(5), 0xA5);
    EXPECT_EQ(eeprom.Data(6), 0x5A);
    EXPECT_EQ(eeprom.Data(7), 0x20);
    EXPECT_EQ(eeprom.Writes().size(), 3u);
    EXPECT_EQ(eeprom.Refused(), 0);
    EXPECT_EQ(Value(*p.sim, qorsim::CblockAddresses(p.asmLines).at("hits"), 1), k.ticked ? 3u : 0u);
  }
}

// ---- Blink: RB0 toggles every 250,000 cycles and the loop's own.

TEST(BlinkRun, Rb0TogglesEveryQuarterSecondAt4MHz) {
  const Lines source = {"blink:", "ON RB0", "PAUSE 250000", "OFF RB0", "PAUSE 250000", "GOTO blink"};
  qorsim::BasicProgram p = Build(source, "16F628A", "blink", [](veldrano::ProjectModel& m) {
    m.PinDirection[1][0] = 0;  // RB0 an output
  });
  ASSERT_TRUE(p.sim);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_blink", 100000), qorsim::StopReason::kReached);
  const uint64_t start = p.sim->Cycles();
  // Half a period is about 250,000 cycles, so this span holds the edges near 0, 250,000, 500,000,
  // 750,000 and 1,000,000, the five required below, with room for one more.
  p.sim->RunUntilCycle(start + 1300000);
  std::vector<std::pair<uint64_t, bool>> history;
  // Start-up may change the pin too; edges before the loop begins are dropped so that the first
  // one kept is the ON.
  for (const auto& change : p.sim->Pins().History("RB0"))
    if (change.first >= start) history.push_back(change);
  ASSERT_GE(history.size(), 5u);
  EXPECT_TRUE(history[0].second);
  // Each half: the pause, the bit instruction and what the loop adds (the
  // jump back, bank selection), the same length every time.
  const uint64_t high = history[1].first - history[0].first, low = history[2].first - history[1].first;
  for (uint64_t half : {high, low}) {
    // The pause takes 250,000 cycles and the instruction that changes the pin at least one more.
    // The upper bound leaves a few cycles for the jump and bank selection.
    EXPECT_GE(half, 250001u);
    EXPECT_LE(half, 250008u);
  }
  for (std::size_t i = 1; i < history.size(); ++i) {
    EXPECT_NE(history[i].second, history[i - 1].second) << i;
    // Interval 1 lies between the rising and the falling edge, so odd intervals are high times and
    // even ones low times. Exact equality shows that the loop does not drift.
    EXPECT_EQ(history[i].first - history[i - 1].first, i % 2 == 1 ? high : low) << i;
  }
}

// ---- Build all

TEST(PinOnchipBuildAll, ProgramWithEveryStatementAssemblesWithoutErrors) {
  struct Target {
    const char* device;
    Lines extra;
  };
  const Lines adc = {"READ 0, lv", "READ 1, wd", "READ 0, lg"};
  const Lines eeprom = {"POKE .3, lv", "PEEK .3, wd", "POKE lv, .7"};
  const Lines blink = {"blink:", "ON RB0", "PAUSE 250000", "OFF RB0", "PAUSE 250000", "GOTO blink"};
  const Target targets[] = {
      {"16F877A", {"VOUT .5", "VOUTON", "VOUTOFF", "REVERSE RB4 & RC2", "TOGGLE RC0"}},
      {"18F452", {"REVERSE RB4 & RC2", "TOGGLE RC0"}},
      {"12F675", {"VOUT lv", "REVERSE GP1", "TOGGLE GP4"}},
      {"16F628A", {"VOUT wd 1", "VOUTON", "REVERSE RB4", "TOGGLE RB3"}},
      {"12F508", {"TOGGLE GP2"}},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.device);
    const std::string device = t.device;
    Lines source = {"DIM lv AS BYTE", "DIM wd AS WORD", "DIM lg AS LONG", "DIM flag AS BIT",
                    "TOGGLE flag", "ROTATE lv LEFT", "ROTATE wd RIGHT", "ROTATE lg 1"};
    // The 16F628A and the 12F508 have no A/D converter, and the 12F508 has no data EEPROM either,
    // so the statements that need them are left out.
    if (device != "16F628A" && device != "12F508") source.insert(source.end(), adc.begin(), adc.end());
    if (device != "12F508") source.insert(source.end(), eeprom.begin(), eeprom.end());
    // The loop never ends, so the device's extra lines after it could not be reached in a run.
    // That does no harm here: the program is assembled and not executed.
    if (device == "16F628A") source.insert(source.end(), blink.begin(), blink.end());
    source.insert(source.end(), t.extra.begin(), t.extra.end());
    qorsim::BasicProgram p = Build(source, t.device, "build_all", [](veldrano::ProjectModel& m) {
      m.PinoutSettings.AppAnsel = "0000000000000011";
      m.PinoutSettings.IndOLDopt = 0b0100;
      m.PinDirection[0][0] = 1;
      m.PinDirection[0][1] = 1;
    });
    if (!p.sim) continue;
    veldrano::compiler::testing::ExpectBuildAllAssembles(p.asmFile, t.device);
  }
}

}  // namespace
