#include "halvoren/output/program_image.h"

#include <gtest/gtest.h>

#include "halvoren/output/cod_image_reader.h"
#include "halvoren/output/image_fixture.h"

namespace halvoren {
namespace {

using Seen = std::vector<std::string>;
using ProgramImageTest = ImageFixture;

// Every used byte of the image as read back, "address=value".
std::vector<std::string> ReadBack(const std::filesystem::path& cod) {
  CodImageReader reader;
  EXPECT_TRUE(reader.Open(cod));
  std::vector<std::string> bytes;
  uint16_t directory = 0;
  do {
    reader.StartRangeRead(directory);
    for (int k = 0; k < 128; ++k) {
      if (reader.CodeBlock(k) == 0) continue;
      CodBlock block;
      reader.ReadCodeBlock(reader.CodeBlock(k), block);
      uint32_t base = k * 512u;
      uint32_t first = 0, last = 0;
      while (first < 512) {
        if (!reader.ClipToUsed(base, 512, first, last)) break;
        for (uint32_t i = first; i <= last; ++i) {
          char text[32];
          std::snprintf(text, sizeof text, "%X=%02X", (reader.HighWord() << 16) + base + i, block[i]);
          bytes.push_back(text);
        }
        first = last + 1;
      }
    }
    directory = reader.NextRange();
  } while (directory != 0);
  return bytes;
}

CodBlock ReadBlock(const std::filesystem::path& cod, uint16_t number) {
  CodBlockFile file;
  EXPECT_TRUE(file.OpenForReading(cod));
  CodBlock block;
  file.Read(number, block);
  return block;
}

TEST_F(ProgramImageTest, WordsLowByteFirstAndTheDirectoryFieldByField) {
  Use14Bit();
  image.SetProcessorName("16F877AXYZ");
  for (uint16_t w : {0x3005, 0x00A0, 0x0000}) Word(w);
  EXPECT_EQ(lc, 6u);
  EXPECT_EQ(lineKind, 128);  // bit 4 cleared once a byte is stored
  Finish();
  EXPECT_EQ(ReadBack(folder / "TEST.COD"), (Seen{"0=05", "1=30", "2=A0", "3=00", "4=00", "5=00"}));

  CodBlock dir = ReadBlock(folder / "TEST.COD", 0);
  EXPECT_EQ(GetWord(dir, 0), 1);  // code block 0 got block 1
  EXPECT_EQ(std::string(dir.begin() + 320, dir.begin() + 328), std::string("\x07" "09Dec24", 8));
  EXPECT_EQ(dir[328], 0x7D);  // 1405 = 0x057D, little-endian
  EXPECT_EQ(dir[329], 0x05);
  EXPECT_EQ(GetCountedString(dir, 330, 20), "5.14");
  EXPECT_EQ(GetCountedString(dir, 350, 6), "Zelko");
  EXPECT_EQ(dir[438], 4);
  EXPECT_EQ(GetWord(dir, 439), 0);
  EXPECT_EQ(GetWord(dir, 441), 0);
  EXPECT_EQ(GetCountedString(dir, 453, 9), "16F877AX");
  uint16_t map = GetWord(dir, 443);
  EXPECT_EQ(map, 2);
  EXPECT_EQ(GetWord(dir, 445), map);
  CodBlock runs = ReadBlock(folder / "TEST.COD", map);
  EXPECT_EQ(GetWord(runs, 0), 0);
  EXPECT_EQ(GetWord(runs, 2), 5);
  EXPECT_EQ(GetWord(runs, 6), 0);  // end of the list
  EXPECT_TRUE(reporter.seen.empty());
}

TEST_F(ProgramImageTest, OverwriteReportedOncePerByteWithTheWordAddress) {
  Use14Bit();
  lc = 0x20;
  Word(0x1234);
  lc = 0x20;
  Word(0x0001);
  EXPECT_EQ(reporter.seen, (Seen{"E118 0010", "E118 0010"}));
  Finish();
  EXPECT_EQ(ReadBack(folder / "TEST.COD"), (Seen{"20=01", "21=00"}));
}

TEST_F(ProgramImageTest, AddressChecksOfStoreWord) {
  Use14Bit();
  lc = 0x2000 * 2;  // word 0x2000: beyond 0x1FFF
  Word(1);
  lc = 0x2100 * 2;  // data EEPROM
  Word(2);
  lc = (0x2100 + 0x100) * 2;  // past the EEPROM
  Word(3);
  configEmission = true;
  lc = 0x2007 * 2;
  Word(4);
  configEmission = false;
  EXPECT_EQ(reporter.seen, (Seen{"W220", "W220"}));
  reporter.seen.clear();

  maxProgram = 0x1FFFF;
  hexFormat = 2;  // INHX8M cannot go past 64K
  lc = 0x10000;
  Word(5);
  EXPECT_EQ(lc, 0x10000u);  // dropped
  hexFormat = 5;  // INHX16 reaches 128K
  Word(6);
  EXPECT_EQ(lc, 0x10002u);
  // Past the 14-bit core's addresses, whatever the format: refused in pass
  // 2, where the caller ends the pass; pass 1 goes on from address 0.
  for (const int format : {5, 1}) {
    hexFormat = format;
    lc = 0x20000;
    StoreContext past = Context();
    EXPECT_FALSE(image.StoreWord(past, 7));
    EXPECT_EQ(lc, 0x20000u);
  }
  passOne = true;
  StoreContext first = Context();
  EXPECT_TRUE(image.StoreWord(first, 8));
  EXPECT_EQ(lc, 2u);
  EXPECT_EQ(reporter.seen, (Seen{"E133", "E117", "E117"}));
}

TEST_F(ProgramImageTest, RomChecksRunForStoredWordsWithinTheLimit) {
  Use14Bit();
  maps.maxRom = 0x1FFF;
  maps.AddBadRom(0x10, 0x10);
  lc = 0x20;
  Word(1);
  Word(2);
  EXPECT_EQ(reporter.seen, (Seen{"W228"}));
}

TEST_F(ProgramImageTest, FirstPassAdvancesWithoutStoring) {
  UseQor18();
  passOne = true;
  Word(0x1234);
  Byte(0x56);
  EXPECT_EQ(lc, 3u);
  EXPECT_EQ(lineKind, 144);
  passOne = false;
  lc = 0;
  Word(0xABCD);
  Finish();
  EXPECT_EQ(ReadBack(folder / "TEST.COD"), (Seen{"0=CD", "1=AB"}));
}

TEST_F(ProgramImageTest, RangesAboveSixtyFourKAreChainedInAscendingOrder) {
  UseQor18();
  maxProgram = 0x1FFFF;
  lc = 0x10010;
  Word(0x1111);
  lc = 0x30;
  Word(0x2222);
  lc = 0x10012;  // back to the second range: its used map is reloaded
  Word(0x3333);
  lc = 0x10010;
  Word(0x4444);
  EXPECT_EQ(reporter.seen, (Seen{"E118 10010", "E118 10011"}));
  Finish();
  ASSERT_EQ(image.Ranges().size(), 2u);
  EXPECT_EQ(image.Ranges()[0].directoryBlock, 0);
  EXPECT_EQ(image.Ranges()[1].highWord, 1);
  CodBlock first = ReadBlock(folder / "TEST.COD", 0);
  EXPECT_EQ(GetWord(first, 441), image.Ranges()[1].directoryBlock);
  CodBlock second = ReadBlock(folder / "TEST.COD", image.Ranges()[1].directoryBlock);
  EXPECT_EQ(GetWord(second, 439), 1);
  EXPECT_EQ(GetWord(second, 441), 0);
  EXPECT_EQ(GetCountedString(second, 350, 6), "Zelko");  // copied from the first directory
  EXPECT_EQ(ReadBack(folder / "TEST.COD"),
            (Seen{"30=22", "31=22", "10010=44", "10011=44", "10012=33", "10013=33"}));
}

TEST_F(ProgramImageTest, LoneByteAtTheStartOfARangeIsReadBack) {
  UseQor18();
  Byte(0x5A);  // run {0, 0}, which the list format also uses as its end
  lc = 0x100;
  Byte(0x5B);
  Finish();
  EXPECT_EQ(ReadBack(folder / "TEST.COD"), (Seen{"0=5A", "100=5B"}));
}

TEST_F(ProgramImageTest, LoneByteAtZeroSurvivesARangeSwitch) {
  UseQor18();
  maxProgram = 0x1FFFF;
  Byte(0x5A);
  lc = 0x10000;
  Byte(0x01);
  lc = 0;  // back into the first range: the byte at 0 is still known as used
  Byte(0x77);
  EXPECT_EQ(reporter.seen, (Seen{"E118 0000"}));
}

TEST_F(ProgramImageTest, CacheOfTwoBlocksRereadsEvictedBlocks) {
  UseQor18();
  for (int round = 0; round < 3; ++round) {
    for (uint32_t block : {0u, 1u, 2u}) {
      lc = block * 512 + round * 2;
      Word(static_cast<uint16_t>(block * 16 + round));
    }
  }
  Finish();
  Seen expected;
  for (uint32_t block : {0u, 1u, 2u})
    for (int round = 0; round < 3; ++round) {
      char a[32], b[32];
      std::snprintf(a, sizeof a, "%X=%02X", block * 512 + round * 2, block * 16 + round);
      std::snprintf(b, sizeof b, "%X=00", block * 512 + round * 2 + 1);
      expected.push_back(a);
      expected.push_back(b);
    }
  EXPECT_EQ(ReadBack(folder / "TEST.COD"), expected);
  EXPECT_TRUE(reporter.seen.empty());
}

TEST_F(ProgramImageTest, ManyRunsSpanSeveralMapBlocksAndRevisitsAreLimited) {
  UseQor18();
  maxProgram = 0x1FFFF;
  for (uint32_t i = 0; i < 200; ++i) {  // 200 runs of one word each
    lc = i * 4;
    Word(static_cast<uint16_t>(i));
  }
  lc = 0x10000;
  Word(1);  // range switch writes two map blocks for the first range
  lc = 0x1000;
  for (uint32_t i = 0; i < 100; ++i) {  // back again: 300 runs need three blocks
    lc = 0x1000 + i * 4;
    Word(2);
  }
  Finish();
  EXPECT_EQ(reporter.seen, (Seen{"E119"}));
  Seen bytes = ReadBack(folder / "TEST.COD");
  EXPECT_EQ(bytes.front(), "0=00");
  EXPECT_EQ(bytes.size(), 256u * 2 + 2);  // the runs of two full blocks, then the second range
}

TEST_F(ProgramImageTest, AppendedTablesAndDeletion) {
  CodBlock table{};
  table[0] = 0xEE;
  uint16_t number = image.AppendBlock(table);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(image.NextFreeBlock(), 2);
  image.CloseCodeFile();
  EXPECT_EQ(ReadBlock(folder / "TEST.COD", number)[0], 0xEE);
  image.DeleteCodeFile();
  EXPECT_FALSE(std::filesystem::exists(folder / "TEST.COD"));
}

TEST_F(ProgramImageTest, AWriteThatFailsAsTheFileIsClosedIsTold) {
  EXPECT_TRUE(image.CloseCodeFile());
  // The device takes the open and the buffered write; the write fails only
  // when the buffer goes out, at the close.
  ASSERT_TRUE(image.OpenCodeFile("/dev/full"));
  image.AppendBlock(CodBlock{});
  EXPECT_FALSE(image.CloseCodeFile());
}

}  // namespace
}  // namespace halvoren
