#pragma once
// Test helper: a program image in a fresh temporary folder, with a store
// context for one core, and the closing steps that finish the debug file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "halvoren/output/line_kind.h"
#include "halvoren/output/memory_maps.h"
#include "halvoren/output/program_image.h"
#include "halvoren/diag/recording_reporter.h"

namespace halvoren {

class ImageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("halvoren_out_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    image.InitCodeFile(CodTimestamp{9, 12, 2024, 14, 5}, "5.14");
    ASSERT_TRUE(image.OpenCodeFile(folder / "TEST.COD"));
  }
  void TearDown() override {
    image.CloseCodeFile();
    std::filesystem::remove_all(folder);
  }

  // 14-bit core, word addresses, 8K words, 256 bytes of EEPROM, second pass.
  void Use14Bit() {
    unit = 1, core = Core::Bits14, maxProgram = 0x1FFF, eeprom = 0xFF;
  }
  // QOR18, byte addresses, 32K bytes.
  void UseQor18() {
    unit = 2, core = Core::Qor18, maxProgram = 0x7FFF, eeprom = 0xFF;
  }
  StoreContext Context() {
    return StoreContext{lc, lineKind, unit, core, maxProgram, eeprom, hexFormat, false, passOne, configEmission};
  }
  void Word(uint16_t word) {
    StoreContext c = Context();
    image.StoreWord(c, word);
  }
  void Byte(uint8_t value) {
    StoreContext c = Context();
    image.StoreByte(c, value);
  }
  // The closing pass's steps for the image.
  void Finish() {
    image.FlushCodeBlocks();
    image.WriteMemoryMapBlocks();
    image.WriteRangeDirectory();
    image.ChainRangeDirectories();
    image.CloseCodeFile();
  }

  std::filesystem::path folder;
  RecordingReporter reporter;
  MemoryMaps maps{reporter};
  ProgramImage image{maps, reporter};
  uint32_t lc = 0;
  uint8_t lineKind = kLineSourceStart;
  int unit = 1;
  Core core = Core::Bits14;
  int64_t maxProgram = 0x1FFF;
  int32_t eeprom = 0;
  int hexFormat = 1;
  bool passOne = false;
  bool configEmission = false;
};

}  // namespace halvoren
