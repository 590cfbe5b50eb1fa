/*
 * Checks the hex writer from stored words to finished text. Each image test sets a core, stores
 * words or bytes at chosen addresses, and calls Finish, which closes the debug file so that the
 * writer can reopen it. Most results are then compared as line lists through LinesFor, while tests
 * of names, line ends and pairs go through WriteHexFile and look in the folder. Expected records
 * are spelled out in full, so a change in window, address or checksum rules shows up as a changed
 * string.
 */
#include "halvoren/output/hex_writer.h"

#include <gtest/gtest.h>

#include "common/profile_file.h"
#include "halvoren/output/hex_format.h"
#include "halvoren/output/image_fixture.h"

namespace halvoren {
namespace {

using Lines = std::vector<std::string>;

// Adds shortcuts to the image fixture. LinesFor produces the lines in memory without creating a
// hex file, and needs Finish to have run.
class HexWriterTest : public ImageFixture {
 protected:
  Lines LinesFor(int format) {
    HexWriteStatus status;
    Lines lines = HexFileLines(folder / "TEST.COD", format, status);
    EXPECT_EQ(status, HexWriteStatus::Written);
    return lines;
  }
  std::string FileText(const std::string& name) { return common::ReadFileBytes(folder / name).value_or("<missing>"); }
  std::string Base() { return (folder / "TEST").string(); }
  void WordsAt(uint32_t wordAddress, std::initializer_list<uint16_t> words) {
    // The location counter runs in bytes even for a word-addressed core, so word 0x10 starts at
    // 0x20; storing a word moves it on by two.
    lc = wordAddress * 2;
    for (uint16_t w : words) Word(w);
  }
};

// Every Intel record sums to 0 modulo 256, every S-record to 0xFF.
void ExpectChecksumsRight(const Lines& lines) {
  for (const std::string& line : lines) {
    if (line.empty() || (line[0] != ':' && line[0] != 'S')) continue;
    // Skips the colon, or the S and its type digit, since neither is part of the sum.
    std::size_t start = line[0] == ':' ? 1 : 2;
    unsigned sum = 0;
    for (std::size_t i = start; i + 1 < line.size(); i += 2) sum += std::stoul(line.substr(i, 2), nullptr, 16);
    EXPECT_EQ(sum % 256, line[0] == ':' ? 0u : 0xFFu) << line;
  }
}

TEST_F(HexWriterTest, DefaultFormatWritesTheExactFileWithCrLf) {
  Use14Bit();
  WordsAt(0, {0x3005, 0x00A0, 0x0000});
  Finish();
  HexWriteResult result = WriteHexFile(folder / "TEST.COD", Base(), kHexInhx32);
  ASSERT_TRUE(result.ok());
  // Words appear low byte first: 0x3005 is written 0530. The data record sums to 219, so its
  // checksum is 256 - 219 = 37, or 25 in hex.
  EXPECT_EQ(FileText("TEST.HEX"), ":020000040000FA\r\n:060000000530A000000025\r\n:00000001FF\r\n");
}

TEST_F(HexWriterTest, RecordsFollowWindowsAndGaps) {
  Use14Bit();
  WordsAt(0, {1, 2, 3, 4, 5, 6, 7, 8});
  // Word 16 is byte 0x20, so the window at 0x10 stays unused and must give no record.
  WordsAt(16, {9, 10, 11, 12, 13, 14, 15, 16});
  WordsAt(0x24, {0x11, 0x22});  // gap inside a window: two records
  // Word 0x27 is byte 0x4E. Together with bytes 0x48-0x4B it shares the window at 0x40, with 0x4C
  // and 0x4D as the gap.
  WordsAt(0x27, {0x33});
  WordsAt(0x2006 + 1, {0x3FF1});  // configuration word far above
  Finish();
  Lines lines = LinesFor(kHexInhx8m);
  EXPECT_EQ(lines, (Lines{":1000000001000200030004000500060007000800CC",
                          ":1000200009000A000B000C000D000E000F0010006C",
                          ":040048001100220081",
                          ":02004E0033007D",
                          ":02400E00F13F80",
                          ":00000001FF"}));
  ExpectChecksumsRight(lines);
}

TEST_F(HexWriterTest, Qor18ImageAboveSixtyFourKGetsExtendedAddressRecords) {
  UseQor18();
  // Widens the fixture's 32K limit to take in the second 64K range.
  maxProgram = 0x1FFFF;
  // The upper range is stored first on purpose: records must still come out in address order, with
  // the 0001 high word between the two ranges.
  lc = 0x10000;
  Word(0xBEEF);
  lc = 0;
  Word(0x1234);
  lc = 0x1FFFE;
  Word(0x5678);
  Finish();
  Lines lines = LinesFor(kHexInhx32);
  EXPECT_EQ(lines, (Lines{":020000040000FA", ":020000003412B8", ":020000040001F9", ":02000000EFBE51",
                          ":02FFFE00785633", ":00000001FF"}));
  ExpectChecksumsRight(lines);
}

TEST_F(HexWriterTest, SplitLowAndHighFilesAndSixteenBitWords) {
  Use14Bit();
  WordsAt(0x10, {0x3005, 0x00A0, 0x2804});
  Finish();
  ASSERT_TRUE(WriteHexFile(folder / "TEST.COD", Base(), kHexInhx8s).ok());
  // Both halves carry word address 0010 and a count of 3, one byte for each word: 05 A0 04 here
  // and 30 00 28 in the partner.
  EXPECT_EQ(FileText("TEST.HXL"), ":0300100005A00444\r\n:00000001FF\r\n");
  EXPECT_EQ(FileText("TEST.HXH"), ":0300100030002895\r\n:00000001FF\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "TEST.HEX"));

  // An explicit name not ending in HXL writes the low-byte file only.
  ASSERT_TRUE(WriteHexFile(folder / "TEST.COD", (folder / "LOW.BIN").string(), kHexInhx8s).ok());
  EXPECT_EQ(FileText("LOW.BIN"), FileText("TEST.HXL"));
  EXPECT_FALSE(std::filesystem::exists(folder / "LOW.BIH"));

  Lines lines = LinesFor(kHexInhx16);
  EXPECT_EQ(lines, (Lines{":03001000300500A02804EC", ":00000001FF"}));
  ExpectChecksumsRight(lines);
}

TEST_F(HexWriterTest, SixteenBitWordsOfTheSecondRangeAndOddRuns) {
  UseQor18();
  maxProgram = 0x1FFFF;
  lc = 0x10004;
  Word(0xAABB);
  Byte(0xCC);  // odd run: the last byte still shows
  Finish();
  Lines lines = LinesFor(kHexInhx16);
  // Byte 4 of the second range is word 2 + 0x8000 = 8002. Three stored bytes round up to two
  // words, and the last one, CC, gets 00 as its high byte. No extended address record appears in
  // this format.
  EXPECT_EQ(lines, (Lines{":02800200AABB00CC4B", ":00000001FF"}));
  ExpectChecksumsRight(lines);
}

TEST_F(HexWriterTest, MotorolaRecordsWithTheSourceNameHeader) {
  Use14Bit();
  PutCountedString(image.Directory(), cod::kSourceName, cod::kSourceNameSize, "A.ASM");
  WordsAt(0, {0x3005});
  Finish();
  Lines lines = LinesFor(kHexS1);
  // The header count is five name bytes plus 3, so 08. In the data record 05 + 05 + 30 is 3A, and
  // FF - 3A gives C5.
  EXPECT_EQ(lines, (Lines{"S0080000412E41534DA7", "S10500000530C5", "S9030000FC"}));
  ExpectChecksumsRight(lines);
  ASSERT_TRUE(WriteHexFile(folder / "TEST.COD", Base(), kHexS1).ok());
  EXPECT_TRUE(std::filesystem::exists(folder / "TEST.HEX"));
}

TEST_F(HexWriterTest, AsciiDumpPagesWithHeaders) {
  UseQor18();
  PutCountedString(image.Directory(), cod::kSourceName, cod::kSourceNameSize, "/P/T.ASM");
  lc = 0x20;
  // The literal is split because a hex escape takes in as many hex digits as follow, and the A
  // would otherwise join 80. Bytes 01 and 80 must both show as blanks in the text column.
  for (char c : std::string("Hi\x01\x80" "A")) Byte(static_cast<uint8_t>(c));
  for (uint32_t window = 2; window < 60; ++window) {  // 58 windows with one byte each
    lc = window * 32;
    Byte(0x41);
  }
  Finish();
  Lines lines = LinesFor(kHexAscii);
  Lines header{"", "Source File : /P/T.ASM", "Date        : 09-Dec-24", "Time        : 2:05 p.m.",
               "Version     : 5.14", "Notice      : ", "Page Number : 1", ""};
  ASSERT_GT(lines.size(), 70u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 8), header);
  EXPECT_EQ(lines[8],
            "0000 0020  48 69 01 80 41 00 00 00 00 00 00 00 00 00 00 00  "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00   Hi  A                           ");
  // 49 data lines, then a form feed and the next page's header.
  EXPECT_EQ(lines[8 + 49], "\f");
  header[6] = "Page Number : 2";
  EXPECT_EQ(Lines(lines.begin() + 58, lines.begin() + 66), header);
  // There are 59 data lines: the window at 0x20 and the 58 from the loop. The first page takes 49,
  // leaving 10 after the second header, followed by the closing empty line.
  EXPECT_EQ(lines.size(), 66u + 10 + 1);
  EXPECT_EQ(lines.back(), "");
  ASSERT_TRUE(WriteHexFile(folder / "TEST.COD", Base(), kHexAscii).ok());
  EXPECT_TRUE(std::filesystem::exists(folder / "TEST.ASC"));
}

TEST_F(HexWriterTest, FullTwoRangeImageStaysFast) {
  UseQor18();
  maxProgram = 0x1FFFF;
  for (uint32_t i = 0; i < 0x10000; ++i) Word(static_cast<uint16_t>(i));
  EXPECT_EQ(lc, 0x20000u);
  Finish();
  Lines lines = LinesFor(kHexInhx32);
  // Each 64K range fills 65536 / 16 = 4096 records. An extended address record precedes each range
  // and the end record closes the file, which puts the second range's address record at index
  // 4097.
  ASSERT_EQ(lines.size(), 1u + 4096 + 1 + 4096 + 1);
  EXPECT_EQ(lines[4097], ":020000040001F9");
  EXPECT_EQ(lines[1].substr(0, 9), ":10000000");
  ExpectChecksumsRight(lines);
  EXPECT_TRUE(reporter.seen.empty());
}

TEST_F(HexWriterTest, EmptyImageGivesOnlyTheFrame) {
  Finish();
  // INHX32 writes its first address record before looking for code, so it remains even when
  // nothing was stored.
  EXPECT_EQ(LinesFor(kHexInhx32), (Lines{":020000040000FA", ":00000001FF"}));
  EXPECT_EQ(LinesFor(kHexInhx8m), (Lines{":00000001FF"}));
}

TEST_F(HexWriterTest, FailuresAndStaleFiles) {
  Finish();
  HexWriteResult missingDir = WriteHexFile(folder / "TEST.COD", (folder / "no" / "X").string(), kHexInhx32);
  // The target folder does not exist, so the write fails; the message names the file with the
  // extension added.
  EXPECT_EQ(missingDir.status, HexWriteStatus::HexFileNotCreated);
  EXPECT_EQ(missingDir.message, "Couldn't open hex file \"" + (folder / "no" / "X.HEX").string() + "\".");
  EXPECT_EQ(WriteHexFile(folder / "NONE.COD", Base(), kHexInhx32).status, HexWriteStatus::CodeFileUnreadable);

  for (const char* name : {"TEST.HEX", "TEST.HXL", "TEST.HXH", "TEST.LST", "OTHER.HEX"})
    common::WriteFileAtomically(folder / name, "x");
  // A bare name clears its .HXL and .HXH files too, although the format given here would write
  // .HEX. The listing and the other base name must survive.
  RemoveStaleHexFiles(Base(), kHexInhx32);
  EXPECT_FALSE(std::filesystem::exists(folder / "TEST.HEX"));
  EXPECT_FALSE(std::filesystem::exists(folder / "TEST.HXL"));
  EXPECT_FALSE(std::filesystem::exists(folder / "TEST.HXH"));
  EXPECT_TRUE(std::filesystem::exists(folder / "TEST.LST"));
  EXPECT_TRUE(std::filesystem::exists(folder / "OTHER.HEX"));
  common::WriteFileAtomically(folder / "OUT.HXL", "x");
  common::WriteFileAtomically(folder / "OUT.HXH", "x");
  // This name has an extension, so only the file itself and its partner are candidates.
  RemoveStaleHexFiles((folder / "OUT.HXL").string(), kHexInhx8s);
  EXPECT_FALSE(std::filesystem::exists(folder / "OUT.HXL"));
  EXPECT_FALSE(std::filesystem::exists(folder / "OUT.HXH"));
}

TEST_F(HexWriterTest, WrittenImagesAreTellableFromOtherFiles) {
  Use14Bit();
  WordsAt(0, {0x3005, 0x00A0});
  Finish();
  for (const int format : {kHexInhx32, kHexInhx8m, kHexInhx8s, kHexInhx16, kHexS1, kHexAscii}) {
    // Bare names, so each format gets its own default extension and HexFileName finds the file
    // again.
    const std::string name = (folder / ("F" + std::to_string(format))).string();
    ASSERT_TRUE(WriteHexFile(folder / "TEST.COD", name, format).ok()) << format;
    EXPECT_TRUE(HoldsImage(HexFileName(name, format))) << format;
  }
  // Near misses for HoldsImage: one foreign line is enough to make it say no, and an empty file is
  // no image either.
  const struct {
    const char* text;
    bool image;
  } files[] = {
      {":00000001FF\n", true},          // lines ending in LF alone
      {"X equ 1\r\n", false},          // a source
      {":00000001FF\r\n nop\r\n", false},  // records, then a source line
      {"Source File : A.ASM\r\n", false},  // no empty line before the header
      {"", false},
  };
  for (const auto& f : files) {
    common::WriteFileAtomically(folder / "OTHER.HEX", f.text);
    EXPECT_EQ(HoldsImage(folder / "OTHER.HEX"), f.image) << f.text;
  }
  // A folder and a name that does not exist both give false rather than an error.
  EXPECT_FALSE(HoldsImage(folder));
  EXPECT_FALSE(HoldsImage(folder / "NONE.HEX"));
}

TEST(HexFormat, NamesExtensionsAndSpans) {
  EXPECT_EQ(HexFormatFromName("INHX32"), kHexInhx32);
  EXPECT_EQ(HexFormatFromName("INTEL"), kHexInhx8m);
  EXPECT_EQ(HexFormatFromName("INHX8S"), kHexInhx8s);
  EXPECT_EQ(HexFormatFromName("ASCII"), kHexAscii);
  // Names match by exact case and in full, so a lower-case name or a mere prefix gives no code.
  EXPECT_FALSE(HexFormatFromName("inhx32"));
  EXPECT_FALSE(HexFormatFromName("INHX8"));
  EXPECT_EQ(DefaultHexExtension(kHexInhx8sHigh), ".HXH");
  EXPECT_EQ(HexRecordSpan(kHexAscii), 32);
  EXPECT_EQ(HexRecordSpan(kHexS1), 16);
  EXPECT_EQ(HexFileName("/a/b", kHexAscii), "/a/b.ASC");
  // The dot in the folder name must not count as an extension.
  EXPECT_EQ(HexFileName("/a.d/b", kHexInhx32), "/a.d/b.HEX");
  EXPECT_EQ(HexFileName("/a/b.out", kHexInhx32), "/a/b.out");
}

}  // namespace
}  // namespace halvoren
