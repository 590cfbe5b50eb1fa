// Running, names and labels, the parts every core shares.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "halvoren_runner.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"

namespace qorsim {
namespace {

// The run ends only between whole instructions, so the expected counts follow from one cycle for a
// NOP and two for a GOTO.
TEST(SimulatorTest, RunUntilStopsAtAddressCycleOrLimit) {
  auto sim = Simulator::Create(Device16F84A());
  sim->LoadWords(0, {0x0000, 0x0000, 0x2802, 0x0000});  // NOP, NOP, here: GOTO here
  EXPECT_EQ(sim->RunUntilAddress(0x002, 100), StopReason::kReached);
  EXPECT_EQ(sim->Cycles(), 2u);
  // Address 3 is never reached because the GOTO at 2 jumps to itself; five two-cycle GOTOs use up
  // the 10 cycles, from count 2 to 12.
  EXPECT_EQ(sim->RunUntilAddress(0x003, 10), StopReason::kCycleLimit);
  EXPECT_EQ(sim->Cycles(), 12u);
  EXPECT_EQ(sim->RunUntilCycle(17), StopReason::kReached);
  EXPECT_EQ(sim->Cycles(), 18u);  // two-cycle GOTOs end on even counts
  EXPECT_THROW(sim->RunUntilLabel("missing", 10), SimError);
  sim->Reset();
  EXPECT_EQ(sim->Cycles(), 0u);
  EXPECT_EQ(sim->Pc(), 0u);
}

TEST(SimulatorTest, RegistersByNameAndByAddress) {
  auto sim = Simulator::Create(Device16F877A());
  EXPECT_EQ(sim->RegisterAddress("option_reg"), 0x81u);
  EXPECT_EQ(sim->RegisterAddress("PIE1"), 0x8Cu);  // from the device's table
  sim->DefineRegister("Counter", 0x20);
  sim->WriteRegister("COUNTER", 0x42);
  EXPECT_EQ(sim->Read(0x20), 0x42);
  EXPECT_TRUE(sim->Bit("counter", 1));
  sim->WriteRegister("W", 0x17);
  EXPECT_EQ(sim->W(), 0x17);
  EXPECT_THROW(sim->ReadRegister("NOSUCH"), SimError);
  // The device has four banks of 0x80 bytes, so 0x1FF is the last full address and 0x200 lies
  // outside data memory.
  EXPECT_THROW(sim->Read(0x200), SimError);

  auto series18 = Simulator::Create(Device18F452());
  series18->SetW(0x33);
  EXPECT_EQ(series18->ReadRegister("WREG"), 0x33);  // W is a data register here

  SimDevice odd = Device16F84A();
  odd.programWords = 1000;
  EXPECT_THROW(Simulator::Create(odd), SimError);
}

// With both ram and sfr empty, BuildMap marks every cell as implemented; the core's mirrors are
// applied first, then the device's own.
TEST(SimulatorTest, TestDevicesWithoutRangesHaveEveryCell) {
  SimDevice d;
  d.name = "plain";
  d.core = CoreKind::k14Bit;
  d.programWords = 2048;
  d.banks = 2;
  d.mirrors = {{0xC0, 0xFF, 0x40}};
  auto sim = Simulator::Create(d);
  sim->Write(0x7F, 1);
  // The device's mirror sends 0xC0 to 0x40 + (0xC0 - 0xC0) = 0x40, where the read below finds the
  // 2.
  sim->Write(0xC0, 2);
  EXPECT_EQ(sim->Read(0x7F), 1);
  EXPECT_EQ(sim->Read(0x40), 2);
  EXPECT_EQ(sim->Read(0x83), sim->Read(0x03));  // the core's own mirrors still hold
}

TEST(SymbolLoaderTest, ReadsListingSymbolsAndEquLines) {
  // MY_DEFINE has text where the other rows have a hexadecimal value, so it does not become a
  // symbol.
  auto symbols = ParseSymbols(
      "some listing text 0001\n"
      "SYMBOL TABLE\n"
      "  LABEL                                VALUE\n"
      "\n"
      "MAIN                              0000001A\n"
      "isr_high                          00000008\n"
      "MY_DEFINE                         some body text\n");
  EXPECT_EQ(symbols, (std::map<std::string, uint32_t>{{"MAIN", 0x1A}, {"isr_high", 0x08}}));

  // Bare digits count as hexadecimal, so 1A gives 0x1A, while D'12' and .12 both give decimal 12.
  // The last three lines yield nothing: a name that starts with a digit, a value that is no
  // number, and SET instead of EQU.
  symbols = ParseSymbols(
      "a EQU 0x10\nb equ 20h\nc EQU H'1F'\nd EQU D'12'\ne EQU .12\nf EQU B'101'\n"
      "g EQU 1A\n1bad EQU 3\nh EQU zz\ni SET 4\n");
  EXPECT_EQ(symbols, (std::map<std::string, uint32_t>{
                         {"a", 0x10}, {"b", 0x20}, {"c", 0x1F}, {"d", 12}, {"e", 12}, {"f", 5}, {"g", 0x1A}}));
}

// Gives each test its own folder with a small source under proj, and runs shell scripts in place
// of the assembler, so none has to be installed.
class HalvorenRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("qorsim_runner_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "proj");
    // The second dot in the name matters: the tests expect output files named up to the first dot,
    // as blink.HEX and not blink.v2.HEX.
    std::ofstream(dir / "proj" / "blink.v2.ASM") << "\tend\r\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Writes an executable shell script and returns its path. The path is the same on each call, so
  // a new script replaces the previous one.
  std::filesystem::path Script(const std::string& body) {
    auto path = dir / "fake_assembler";
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  std::filesystem::path dir;
};

TEST_F(HalvorenRunnerTest, RunsInTheSourceFolderAndLoadsTheHexFile) {
  // The stand-in checks its arguments and folder, then writes BLINK.HEX.
  auto fake = Script(
      "[ \"$1\" = /q ] && [ \"$2\" = /p16F84A ] && [ \"$3\" = blink.v2.ASM ] || exit 3\n"
      "[ -f blink.v2.ASM ] || exit 4\n"
      "printf ':020000000E28C8\\r\\n:00000001FF\\r\\n' > blink.HEX\n"
      "echo assembled\n");
  HexImage image = AssembleAndLoad(dir / "proj" / "blink.v2.ASM", {"/q", "/p16F84A"}, fake);
  // The record's data bytes 0E 28 form a little-endian word, hence 0x280E.
  EXPECT_EQ(image.Word(0, 0x3FFF), 0x280E);

  Assembly a = RunHalvoren(dir / "proj" / "blink.v2.ASM", {"/q", "/p16F84A"}, fake);
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_EQ(a.output, "assembled\n");
  // The script writes no listing, so this path is worked out from the source name and does not
  // show that the file exists.
  EXPECT_EQ(a.listingFile, dir / "proj" / "blink.LST");
}

TEST_F(HalvorenRunnerTest, FailuresCarryTheAssemblersWords) {
  // The message is checked for three separate sources: the exit code, the word printed to standard
  // output, and the error text that is written only to blink.ERR.
  auto failing = Script("echo 'Error[113] blink.v2.ASM 1 : Symbol not previously defined' > blink.ERR\n"
                        "echo failed; exit 1\n");
  try {
    AssembleAndLoad(dir / "proj" / "blink.v2.ASM", {"/q"}, failing);
    ADD_FAILURE() << "no error";
  } catch (const SimError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("exit code 1"), std::string::npos);
    EXPECT_NE(what.find("failed"), std::string::npos);
    EXPECT_NE(what.find("Symbol not previously defined"), std::string::npos);
  }
  // A stale HEX file from an earlier run does not count as output.
  std::ofstream(dir / "proj" / "blink.HEX") << ":00000001FF\r\n";
  EXPECT_THROW(AssembleAndLoad(dir / "proj" / "blink.v2.ASM", {"/q"}, Script("exit 0\n")), SimError);
  EXPECT_THROW(RunHalvoren(dir / "proj" / "blink.v2.ASM", {}, dir / "missing"), SimError);
  EXPECT_THROW(RunHalvoren(dir / "proj" / "none.ASM", {}, failing), SimError);
  EXPECT_EQ(DefaultHalvorenPath().filename(), "halvoren");
}

}  // namespace
}  // namespace qorsim
