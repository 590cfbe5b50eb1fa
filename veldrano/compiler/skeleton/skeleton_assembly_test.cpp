// The head of a generated program assembles on every device of the data set,
// and the configuration words land in the HEX image.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/simulator/halvoren_runner.h"
#include "veldrano/compiler/skeleton/config_words.h"
#include "veldrano/compiler/skeleton/skeleton_test_support.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::SkeletonFixture;

namespace {

// The list mixes 12-bit, 14-bit and 18-series cores, because the head differs between them.
const char* const kDevices[] = {"10F200", "12F508",  "16F54",   "16F84A",  "16F628A", "16F877A", "12F675",
                                "16F88",  "16F876A", "18F452",  "18F4520", "18F4550", "18F2550"};

// Every macro group and alias the head can hold.
void AskForEverything(SkeletonFixture& f) {
  ProjectModel& m = *f.model;
  FeatureUse& use = m.compiler.FeatureUse;
  use.DecAscUsed = true;
  use.UsesWordVariables = true;
  use.UsesLongVariables = true;
  m.GLcd.Enable = true;
  // USB is asked for on the 18-series only; the other features are switched on for every device.
  m.UsbSettings.Enabled = m.DeviceName.rfind("18", 0) == 0;
  m.SSp.IC2Enable = 1;
  m.SSp.SSPmode = 0;
  m.SSp.IstructionEnable = true;
  m.SSp.WREN = 6;
  m.SSp.RDSR = 5;
  m.SSp.WRSR = 1;
}

// A word, a long and a byte of BIT variables at the start of bank 0's free RAM.
void PlaceVariables(SkeletonFixture& f) {
  // The offsets leave room for each width. If the range starts at 32, the word takes 32 and 33,
  // the long 34 to 36, and the bit byte is 37. Place writes the cells directly and does not look
  // for overlaps, so the offsets have to be kept apart by hand.
  const BankRange& range = f.device().BankTable[0];
  ASSERT_GT(range.Last - range.First, 8);
  f.Place("WREG1", 0, range.First).IsWord = true;
  f.Place("WREG2", 0, range.First + 2).IsLong = true;
  f.Place("VBITS0", 0, range.First + 5).HoldsBitVariables = true;
  // Both names belong to one register and differ only in the bit index, 0 and 3.
  f.device().RegisterMap(0, range.First + 5, 0).BitName = "ready";
  f.device().RegisterMap(0, range.First + 5, 3).BitName = "busy";
}

// The last setting of every field, so the values differ from the defaults.
void ChooseLastSettings(ConfigBitTable& t) {
  for (int w = 0; w < kConfigWordLimit; ++w)
    for (int f = 0; f < kConfigFieldLimit; ++f) {
      // The search runs through every slot and does not stop at an unnamed one. A field with names
      // in slots 0 to 2 ends with 2, and one without names keeps 0.
      int last = 0;
      for (int k = 0; k < kConfigSettingLimit; ++k)
        if (!t(w, f, k).SettingName.empty()) last = k;
      // The choice for a whole field is kept in the cell of its setting 0, whichever setting is
      // chosen.
      t(w, f, 0).ConfigMark = static_cast<int16_t>(last);
    }
}

// Binary mode keeps the written line ends as they are; text mode on Windows would add a second
// carriage return.
void WriteFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << "\r\n";
}

// A file that cannot be opened gives an empty string, so the search for errors finds nothing in it
// and the exit code has to be checked as well.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(SkeletonAssembly, HeadAssemblesOnEveryDeviceWithItsConfigurationWords) {
  for (const char* device : kDevices) {
    SCOPED_TRACE(device);
    SkeletonFixture f(device);
    ASSERT_TRUE(f.loaded);
    AskForEverything(f);
    PlaceVariables(f);
    ChooseLastSettings(f.device().ConfigBitTable);
    WriteProgramHead(f.c());
    // The head stops at its jump to LABELmain, so the label and an end line are added to give the
    // assembler a complete program.
    f.c().out.Line("LABELmain");
    f.c().out.Line("        goto    LABELmain");
    f.c().out.Line("        end");
    ASSERT_TRUE(f.diagnostics.lines.empty()) << f.diagnostics.lines[0];
    const auto asmFile = f.folder / "prog.ASM";
    WriteFile(asmFile, f.Asm());

    const qorsim::Assembly run = qorsim::RunHalvoren(
        asmFile, {"/e+", "/l+", "/x-", "/w0", "/c+", "/m+", "/rhex", std::string("/p") + device, "/q"});
    const std::string errors = ReadFile(run.errorFile);
    EXPECT_EQ(run.exitCode, 0) << run.output << errors;
    EXPECT_EQ(errors.find("Error["), std::string::npos) << errors;
    // Without a successful run there may be no HEX file to load, so the test goes on to the next
    // device.
    if (run.exitCode != 0) continue;

    const qorsim::HexImage hex = qorsim::LoadHexFile(run.hexFile);
    const bool qor18 = std::string(device).rfind("18", 0) == 0;
    const auto words = ProjectConfigWords(f.device().ConfigBitTable, device);
    // An empty list would let the loop below pass without comparing anything.
    EXPECT_FALSE(words.empty());
    for (const ConfigWordValue& word : words) {
      const uint32_t address = static_cast<uint32_t>(std::stoul(word.address, nullptr, 16));
      // The 18-series addresses its configuration memory by bytes, so the low byte of the value is
      // compared there, and the full word on the other cores.
      if (qor18) {
        const auto byte = hex.bytes.find(address);
        ASSERT_NE(byte, hex.bytes.end()) << word.address;
        EXPECT_EQ(byte->second, word.value & 0xFF) << word.address;
      } else {
        EXPECT_EQ(hex.Word(address, 0xFFFF), word.value) << word.address;
      }
    }
  }
}
