// Sections, selection directives, the object file, the cross-reference file
// and the debug file's tables, through whole assemblies.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "common/profile_file.h"
#include "halvoren/output/cod_block_file.h"
#include "halvoren/run/run_shell.h"
#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::TempDir;

// Writes the text as S.ASM into a folder of its own, assembles it through RunAssembler and keeps
// the output files in memory. A file that cannot be read leaves its member empty, so a test that
// reads object by offset must first assert its size. The fixed SOURCE_DATE_EPOCH makes the time
// stamp in the object file predictable.
struct AsmRun {
  TempDir dir;
  RecordingMessageBoxes boxes;
  std::vector<std::string> lst, err, xrf;
  std::string object;
  explicit AsmRun(const std::string& text, const std::string& options = "/q") {
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    const std::string src = dir.Write("S.ASM", text);
    RunAssembler("halvoren " + options + " " + src, "", boxes);
    auto read = [&](const char* name) {
      auto bytes = common::ReadFileBytes(dir.path / name);
      return bytes ? common::SplitLines(*bytes) : std::vector<std::string>{};
    };
    lst = read("S.LST");
    err = read("S.ERR");
    xrf = read("S.XRF");
    if (auto bytes = common::ReadFileBytes(dir.path / "S.O")) object = *bytes;
  }
  bool Exists(const char* name) const { return std::filesystem::exists(dir.path / name); }
  bool Listed(const std::string& line) const { return std::find(lst.begin(), lst.end(), line) != lst.end(); }
  // Returns the number of lines when nothing matches, so a missing heading compares as later than
  // any real line.
  std::size_t Index(const std::string& prefix) const {
    for (std::size_t i = 0; i < lst.size(); ++i)
      if (lst[i].rfind(prefix, 0) == 0) return i;
    return lst.size();
  }
  bool ErrorWith(const std::string& part) const {
    return std::any_of(err.begin(), err.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  // Low byte first, as the object file is written. The casts stop a char above 0x7F from being
  // sign-extended into the upper bits.
  std::uint32_t U16(std::size_t at) const {
    return static_cast<std::uint8_t>(object[at]) | static_cast<std::uint8_t>(object[at + 1]) << 8;
  }
  std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
};

// --- bank and page selection ---

TEST(AsmSelectionDirectiveTest, WordsOnAFourBankDeviceWithEightKWords) {
  // 0x1A0 lies in bank 3 (0x180 to 0x1FF), so banksel sets both bank bits, one word each. 0x923
  // lies in page 1 (0x800 to 0xFFF), so pagesel sets one page bit and clears the other, while
  // pageselw loads the high byte, the 09 in 3009.
  AsmRun r(" processor 16F877A\n banksel 0x1A0\n pagesel 0x923\n pageselw 0x923\n bankisel 0x1A0\n end\n");
  EXPECT_TRUE(r.Listed("0000   1683 1703      00002  banksel 0x1A0"));
  EXPECT_TRUE(r.Listed("0002   158A 120A      00003  pagesel 0x923"));
  EXPECT_TRUE(r.Listed("0004   3009 008A      00004  pageselw 0x923"));
  EXPECT_TRUE(r.Listed("0006   1783           00005  bankisel 0x1A0"));
}

TEST(AsmSelectionDirectiveTest, DevicesThatNeedNoSelectionGetMessage312AndNoCode) {
  const std::string msg = "Message[312]: Page or Bank selection not needed for this device.  No code generated.";
  struct Case { const char* device; const char* line; };
  for (const Case& c : {Case{"10F200", " banksel 0x20"}, Case{"16F84A", " pagesel 0x100"},
                        Case{"18F452", " pagesel 0x100"}, Case{"16F84A", " bankisel 0x20"}}) {
    AsmRun r(std::string(" processor ") + c.device + "\n" + c.line + "\n nop\n end\n");
    EXPECT_TRUE(r.Listed(msg)) << c.device << c.line;
    const bool nopAtZero = std::any_of(r.lst.begin(), r.lst.end(), [](const std::string& l) {
      return l.rfind("0000", 0) == 0 && l.find(" 0000 ") != std::string::npos &&
             l.size() > 10 && l.compare(l.size() - 10, 10, "00003  nop") == 0;
    });
    EXPECT_TRUE(nopAtZero) << c.device << c.line;
  }
}

TEST(AsmSelectionDirectiveTest, RelocatableOperandsGetPlaceholderWords) {
  // The address of far is not known here, so the digits a relocation fills in later are listed as
  // question marks. On the 18F452 banksel is one word with only its last digit open.
  AsmRun r14(" processor 16F877A\n extern far\n code\n banksel far\n pagesel far\n end\n", "/q /o+");
  EXPECT_TRUE(r14.Listed("0000   ???? ????      00004  banksel far"));
  EXPECT_TRUE(r14.Listed("0002   ???? ????      00005  pagesel far"));
  AsmRun r18(" processor 18F452\n extern far\n code\n banksel far\n pageselw far\n end\n", "/q /o+");
  EXPECT_TRUE(r18.Listed("000000 010?           00004  banksel far"));
  EXPECT_TRUE(r18.Listed("000002 ???? ????      00005  pageselw far"));
  // The digits an instruction's relocation leaves open.
  AsmRun ins(" processor 16F877A\n extern far, reg\n code\n call far\n movwf reg\n movlw high far\n end\n", "/q /o+");
  // A call's address reaches into the third digit from the right; a file register or a literal
  // stays within the last two.
  EXPECT_TRUE(ins.Listed("0000   2???           00004  call far"));
  EXPECT_TRUE(ins.Listed("0001   00??           00005  movwf reg"));
  EXPECT_TRUE(ins.Listed("0002   30??           00006  movlw high far"));
}

TEST(AsmSectionDirectiveTest, SectionsNeedObjectModeAndAbsoluteOnesMoveTheCounter) {
  // The same kind of directives without /o+, so outside object mode.
  AsmRun plain(" processor 16F877A\n code\n extern x\n nop\n end\n");
  EXPECT_TRUE(plain.ErrorWith("Error[149]"));
  AsmRun obj(" processor 16F877A\n code 0x100\nhere nop\n end\n", "/q /o+");
  // The text after << is evaluated only when the check fails, so an empty list is not indexed.
  EXPECT_TRUE(obj.err.empty()) << obj.err[0];
  EXPECT_TRUE(obj.Listed("0100   0000           00003 here nop"));
  AsmRun idata(" processor 10F200\n idata\n end\n", "/q /o+");
  EXPECT_TRUE(idata.ErrorWith("Error[123]") && idata.ErrorWith("IDATA"));
}

// --- object file ---

TEST(AsmObjectFileTest, HeadersSectionsRelocationsAndSymbols) {
  // The expected numbers follow from this source: two registers in vars, then three instructions
  // in .code, each with one relocation and one line record. The external is declared before any
  // section is open, which AddObjectSymbol allows for that kind alone.
  AsmRun r(" processor 16F877A\n extern ext_routine\n global start, counter\nvars udata\ncounter res 2\n code\n"
        "start movwf counter\n call ext_routine\n goto start\n end\n",
        "/q /o+");
  ASSERT_TRUE(r.err.empty()) << r.err[0];
  EXPECT_FALSE(r.Exists("S.HEX"));
  EXPECT_FALSE(r.Exists("S.COD"));
  // 38 bytes of file and optional header plus two section headers of 40.
  ASSERT_GE(r.object.size(), 38u + 80u);
  EXPECT_EQ(r.U16(0), 0x1240u);
  EXPECT_EQ(r.U16(2), 2u);             // sections
  EXPECT_EQ(r.U32(4), 1700000000u);    // UTC time stamp
  EXPECT_EQ(r.U16(16), 18u);
  EXPECT_EQ(r.U16(20), 0x5678u);
  EXPECT_EQ(r.U32(22), 51400u);
  EXPECT_EQ(r.U32(26), 0x0E20u);       // processor
  EXPECT_EQ(r.U32(30), 14u);
  // "vars": uninitialised data, 2 bytes, no contents.
  EXPECT_EQ(r.object.substr(38, 5), std::string("vars\0", 5));
  // In a section header the size stands at 16, the contents, relocation and line offsets at 20, 24
  // and 28, the two counts at 32 and 34 and the flags at 36.
  EXPECT_EQ(r.U32(38 + 16), 2u);
  EXPECT_EQ(r.U32(38 + 20), 0u);
  EXPECT_EQ(r.U32(38 + 36), 0x80u);
  // ".code": three words, three relocations, three line records.
  const std::size_t code = 78;
  EXPECT_EQ(r.object.substr(code, 6), std::string(".code\0", 6));
  EXPECT_EQ(r.U32(code + 16), 6u);
  EXPECT_EQ(r.U32(code + 20), 118u);   // contents right after the headers
  EXPECT_EQ(r.U16(code + 32), 3u);
  EXPECT_EQ(r.U16(code + 34), 3u);
  EXPECT_EQ(r.U32(code + 36), 0x20u);
  const std::size_t reloc = r.U32(code + 24);
  EXPECT_EQ(reloc, 124u);
  // movwf counter: file register kind 10 against "counter"; call: kind 1
  // against the external; goto start: kind 2.
  struct Rel { std::uint32_t address, kind; };
  const Rel expected[] = {{0, 10}, {2, 1}, {4, 2}};
  for (int i = 0; i < 3; ++i) {
    // An entry has 12 bytes: address, symbol index at 4, constant at 8 and kind at 10. Addresses
    // are bytes from the section's start, hence 0, 2 and 4 for three one-word instructions.
    EXPECT_EQ(r.U32(reloc + 12 * i), expected[i].address);
    EXPECT_EQ(r.U16(reloc + 12 * i + 10), expected[i].kind);
  }
  // Symbols: .file + aux, the external, vars + aux, counter, .code + aux, start, .eof.
  const std::size_t symbols = r.U32(8);
  // Auxiliary entries count too: .file, vars and .code bring one each, so seven symbols make ten
  // entries.
  EXPECT_EQ(r.U32(12), 10u);
  auto sym = [&](int i) { return symbols + 20 * i; };
  EXPECT_EQ(r.object.substr(sym(0), 5), ".file");
  EXPECT_EQ(static_cast<std::uint8_t>(r.object[sym(0) + 18]), 103);
  EXPECT_EQ(r.U32(sym(2)), 0u);                      // long name: string table offset follows
  EXPECT_EQ(r.U16(sym(2) + 12), 0u);                 // external: section 0
  EXPECT_EQ(static_cast<std::uint8_t>(r.object[sym(2) + 18]), 2);
  EXPECT_EQ(static_cast<std::uint8_t>(r.object[sym(3) + 18]), 109);  // section
  EXPECT_EQ(r.U32(sym(4)), 2u);                      // its aux entry: size
  EXPECT_EQ(r.object.substr(sym(5), 7), "counter");
  // As a plain label in a udata section it would have class 3.
  EXPECT_EQ(static_cast<std::uint8_t>(r.object[sym(5) + 18]), 2);    // made global
  EXPECT_EQ(r.object.substr(sym(8), 5), "start");
  EXPECT_EQ(r.U16(sym(8) + 12), 2u);
  EXPECT_EQ(r.object.substr(sym(9), 4), ".eof");
  EXPECT_EQ(r.U32(reloc + 4), 5u);                   // movwf counter points at entry 5
  EXPECT_EQ(r.U32(reloc + 12 + 4), 2u);              // call points at the external
  // The string table: its length, then the source path and the long name.
  const std::size_t strings = sym(10);
  // The table is the last part of the file, and its length includes its own four bytes.
  EXPECT_EQ(r.U32(strings), r.object.size() - strings);
  EXPECT_EQ(r.object.substr(strings + r.U32(sym(2) + 4), 12), std::string("ext_routine\0", 12));
}

TEST(AsmObjectFileTest, TwoWordCallsOnQor18GetASecondRelocation) {
  // nop fills bytes 0 and 1, so the call's two words stand at 2 and 4. Each gets an entry, of kind
  // 1 and kind 14, against the same symbol.
  AsmRun r(" processor 18F452\n extern far\n code\n nop\n call far\n end\n", "/q /o+");
  ASSERT_GE(r.object.size(), 78u);
  ASSERT_EQ(r.U16(38 + 32), 2u);
  const std::size_t reloc = r.U32(38 + 24);
  EXPECT_EQ(r.U32(reloc), 2u);
  EXPECT_EQ(r.U16(reloc + 10), 1u);
  EXPECT_EQ(r.U32(reloc + 12), 4u);
  EXPECT_EQ(r.U16(reloc + 22), 14u);
  EXPECT_EQ(r.U32(reloc + 4), r.U32(reloc + 16));
}

TEST(AsmObjectFileTest, ASectionOpenedAgainOutOfSequenceIsAnErrorAndNoFileStays) {
  // .code is not an overlay, so its second directive is refused; after the error no object file
  // may be left behind.
  AsmRun r(" processor 16F877A\n code\n nop\n udata\nv res 1\n code\n nop\n end\n", "/q /o+");
  EXPECT_TRUE(r.ErrorWith("Each object file section must be contiguous (section .code)"));
  EXPECT_FALSE(r.Exists("S.O"));
}

TEST(AsmObjectFileTest, ConfigurationAndIdWordsGetAbsoluteSectionsOfTheirOwn) {
  AsmRun r(" processor 16F877A\n code\n nop\n __config 0x3F39\n __idlocs 0x1234\n end\n", "/q /o+");
  ASSERT_TRUE(r.err.empty()) << r.err[0];
  ASSERT_GE(r.object.size(), 38u + 120u);
  EXPECT_EQ(r.U16(2), 3u);
  struct Sec { const char* name; std::uint32_t address, size, flags; };
  // Flags 0x1020 are the absolute bit 0x1000 plus the code bit 0x20. The ID words take 8 bytes and
  // the configuration word 2.
  const Sec expected[] = {{".code", 0, 2, 0x20}, {".config", 0x2007, 2, 0x1020}, {".idlocs", 0x2000, 8, 0x1020}};
  for (int i = 0; i < 3; ++i) {
    const std::size_t h = 38 + 40 * i;
    EXPECT_EQ(r.object.substr(h, std::string(expected[i].name).size()), expected[i].name);
    EXPECT_EQ(r.U32(h + 8), expected[i].address) << expected[i].name;
    EXPECT_EQ(r.U32(h + 16), expected[i].size) << expected[i].name;
    EXPECT_EQ(r.U32(h + 36), expected[i].flags) << expected[i].name;
  }
  // Here the second configuration address lies below the first, and the run has to report it.
  AsmRun q(" processor 18F452\n __config 0x300002, 0x0F\n __config 0x300000, 0x22\n end\n", "/q /o+");
  EXPECT_TRUE(q.ErrorWith("Error[174]"));
}

TEST(AsmObjectFileTest, IncludeFilesListSwitchesAndConfigSettingsMakeTheirEntries) {
  TempDir inc;
  const std::string path = inc.Write("P.INC", " nop\n");
  AsmRun r(" processor 18F452\n CONFIG WDT=OFF\n code\n nolist\n include \"" + path + "\"\n list\n end\n",
           "/q /o+");
  ASSERT_TRUE(r.err.empty()) << r.err[0];
  const std::size_t symbols = r.U32(8), strings = symbols + 20 * r.U32(12);
  // Reads either name form: a non-zero first word means an inline name, which c_str() cuts at its
  // first zero; otherwise the second word is an offset into the string table.
  auto name = [&](std::size_t at) {
    if (r.U32(at) != 0) return std::string(r.object.substr(at, 8).c_str());
    return std::string(r.object.c_str() + strings + r.U32(at + 4));
  };
  std::vector<std::string> names;
  std::vector<int> classes;
  // Byte 19 is the number of auxiliary entries, which carry no name and must be stepped over.
  for (std::size_t i = 0; i < r.U32(12); i += 1 + static_cast<std::uint8_t>(r.object[symbols + 20 * i + 19])) {
    names.push_back(name(symbols + 20 * i));
    classes.push_back(static_cast<std::uint8_t>(r.object[symbols + 20 * i + 18]));
  }
  // CONFIG stands before code in the source, so its section comes first. Its name is too long for
  // the inline form and is read from the string table.
  const std::vector<std::string> expected = {".file", ".config_300003_S.O", ".code", ".nolist", ".file", ".eof",
                                             ".list", ".eof"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(classes, (std::vector<int>{103, 109, 109, 108, 103, 107, 108, 107}));
  EXPECT_EQ(r.U32(38 + 36), 0x1100u);  // absolute program-memory data
  EXPECT_EQ(r.U32(38 + 16), 1u);
  // The include's nop has its line record against the include's ".file" entry (index 7).
  const std::size_t code = 78;
  ASSERT_EQ(r.U16(code + 34), 1u);
  // Entries 0 and 1 are the main .file, 2 to 5 the two sections with their auxiliary entries, and
  // 6 is .nolist.
  EXPECT_EQ(r.U32(r.U32(code + 28)), 7u);
  EXPECT_EQ(r.U16(r.U32(code + 28) + 4), 1u);
}

TEST(AsmObjectFileTest, OverlaySectionsMayReopenAtTheSameAddressOnly) {
  // Both directives name ov at 0x20 with equal flags, so the second reopens the one section. It
  // reserves 1 register after the first reserved 2.
  AsmRun same(" processor 16F877A\nov udata_ovr 0x20\nv1 res 2\nov udata_ovr 0x20\nv2 res 1\n end\n", "/q /o+");
  EXPECT_TRUE(same.err.empty()) << same.err[0];
  ASSERT_GE(same.object.size(), 78u);
  EXPECT_EQ(same.U16(2), 1u);
  EXPECT_EQ(same.U32(38 + 16), 2u);  // the larger size is kept
  AsmRun moved(" processor 16F877A\nov udata_ovr 0x20\nv1 res 2\nov udata_ovr 0x30\nv2 res 1\n end\n", "/q /o+");
  EXPECT_TRUE(moved.ErrorWith("Error[155]"));
}

TEST(AsmObjectFileTest, LabelDifferencesFoldAndComplexOperandsAreRefused) {
  // l2-l1 is a distance of 1 within one section wherever that section is placed, so it needs no
  // relocation and lists as 3001. The operands high l2 and l2+3 are accepted as relocations; l1*2
  // is not and gives the single error.
  AsmRun r(" processor 16F877A\n code\nl1 nop\nl2 nop\n movlw l2-l1\n movlw high l2\n movlw l2+3\n movlw l1*2\n end\n", "/q /o+");
  EXPECT_TRUE(r.Listed("0002   3001           00005  movlw l2-l1"));
  EXPECT_TRUE(r.ErrorWith("Error[151]"));
  EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(),
                          [](const std::string& l) { return l.find("Error[151]") != std::string::npos; }),
            1);
}

// Covers three kinds of run: an object file written, an assembly without object mode, and one that
// ends in an error. Each stands in its own block, so its destructors have finished before the
// folder is searched.
TEST(AsmObjectFileTest, RunsLeaveNoTemporaryFolders) {
  namespace fs = std::filesystem;
  TempDir tmp;  // a temporary folder of this test only
  const char* old = std::getenv("TMPDIR");
  // Copied at once, since setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.path.c_str(), 1);
  { AsmRun ok(" processor 16F877A\n code\n nop\n zudirect a, \"x\"\n end\n", "/q /o+"); }
  { AsmRun cod(" processor 16F877A\n nop\n zudirect a, \"x\"\n end\n"); }
  { AsmRun failed(" processor 16F877A\n code\n nop\n udata\n code\n end\n", "/q /o+"); }
  // A variable that was unset is removed again rather than left empty, so later tests see the
  // environment they started with.
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  int left = 0;
  // Only names with this prefix count, as other temporary folders may stand here too.
  for (const auto& e : fs::directory_iterator(tmp.path))
    if (e.path().filename().string().rfind("halvoren-", 0) == 0) ++left;
  EXPECT_EQ(left, 0);
}

// --- listings ---

TEST(AsmSymbolListingTest, CrossReferenceLinesAndSymbolTableBeforeTheMap) {
  std::string text = " processor 16F877A\n";
  for (int line = 2; line < 10; ++line) text += " nop\n";
  text += "here nop\n nop\n goto here\n call here\n";  // lines 10..13
  for (int line = 14; line < 30; ++line) text += " nop\n";
  text += " goto here\n #define LIST_ON 1\n end\n";  // line 30
  AsmRun r(text, "/q /x+");
  // The star marks the line of definition and the dots mark uses; each reference takes six
  // characters.
  const std::string refs = "   10*   12.   13.   30.";
  auto entry = std::find_if(r.xrf.begin(), r.xrf.end(), [](const std::string& l) { return l.rfind("here ", 0) == 0; });
  ASSERT_NE(entry, r.xrf.end());
  // The name fills 33 characters, the type 5 and the file name 33, so references begin after 71.
  EXPECT_EQ(*entry, "here" + std::string(29, ' ') + " A   " + "S.ASM" + std::string(28, ' ') + refs);
  EXPECT_NE(std::find(r.xrf.begin(), r.xrf.end(), "                          Zelko Cross Reference File"), r.xrf.end());
  EXPECT_NE(std::find(r.xrf.begin(), r.xrf.end(), "M  Macro   "), r.xrf.end());
  const std::size_t table = r.Index("SYMBOL TABLE");
  EXPECT_LT(table, r.Index("MEMORY USAGE MAP"));
  EXPECT_LT(r.Index("MEMORY USAGE MAP"), r.Index("Errors   :"));
  EXPECT_TRUE(r.Listed("here                              00000008"));
  EXPECT_TRUE(r.Listed("LIST_ON                           1"));
}

TEST(AsmSymbolListingTest, WideReferenceListsWrapAndOtherFilesStartANewLine) {
  TempDir inc;
  const std::string path = inc.Write("PART.INC", " goto far\n");
  std::string text = " processor 16F877A\nfar nop\n";
  for (int i = 0; i < 11; ++i) text += " goto far\n";
  text += " include \"" + path + "\"\n end\n";
  AsmRun r(text, "/q /x+");
  auto it = std::find_if(r.xrf.begin(), r.xrf.end(), [](const std::string& l) { return l.rfind("far ", 0) == 0; });
  ASSERT_NE(it, r.xrf.end());
  ASSERT_LT(it + 2, r.xrf.end());
  EXPECT_EQ(it->size(), 71u + 60u);           // ten references on the first line
  EXPECT_EQ(*(it + 1), std::string(71, ' ') + "   12.   13.");
  // 38 blanks put the other file's name under the first one's, and name plus padding again reach
  // 71 characters.
  EXPECT_EQ(*(it + 2), std::string(38, ' ') + "PART.INC" + std::string(25, ' ') + "    1.");
}

TEST(AsmSymbolListingTest, ReferencesComingBackCountOncePerLine) {
  // The second include repeats PART.INC line 1 after main-file lines.
  TempDir inc;
  const std::string path = inc.Write("PART.INC", " goto far\n");
  const std::string include = " include \"" + path + "\"\n";
  AsmRun r(" processor 16F877A\nfar nop\n goto far\n" + include + " goto far\n" + include + " goto far\n end\n",
           "/q /x+");
  auto it = std::find_if(r.xrf.begin(), r.xrf.end(), [](const std::string& l) { return l.rfind("far ", 0) == 0; });
  ASSERT_NE(it, r.xrf.end());
  ASSERT_LT(it + 2, r.xrf.end());
  EXPECT_EQ(it->substr(71), "    2*    3.    5.    7.");
  EXPECT_EQ(*(it + 1), std::string(38, ' ') + "PART.INC" + std::string(25, ' ') + "    1.");
  // The entry ends here, without a second PART.INC line.
  EXPECT_EQ(*(it + 2), "");
}

TEST(AsmSymbolListingTest, CrossReferenceWithoutPagingHasOneHeader) {
  // n=0 turns paging off, so 80 symbols follow one header with no form feed.
  std::string text = " processor 16F877A\n list n=0\n";
  for (int i = 0; i < 80; ++i) text += "l" + std::to_string(i) + " nop\n";
  AsmRun r(text + " end\n", "/q /x+");
  EXPECT_EQ(std::count(r.xrf.begin(), r.xrf.end(), "                          Zelko Cross Reference File"), 1);
  EXPECT_TRUE(std::none_of(r.xrf.begin(), r.xrf.end(), [](const std::string& l) { return l.find('\f') != std::string::npos; }));
  // The same 80 labels, cut from the text behind its list line, now with pages of 20 lines.
  AsmRun paged(" processor 16F877A\n list n=20\n" + text.substr(text.find("l0")) + " end\n", "/q /x+");
  EXPECT_GT(std::count(paged.xrf.begin(), paged.xrf.end(), "                          Zelko Cross Reference File"), 3);
}

TEST(AsmSymbolListingTest, NoCrossReferenceWithoutTheOption) {
  AsmRun r(" processor 16F877A\nx nop\n end\n");
  EXPECT_FALSE(r.Exists("S.XRF"));
}

// --- debug file tables ---

TEST(AsmDebugTablesTest, SymbolFileNameLineAndMessageTables) {
  // The equ value has four distinct bytes, so the byte orders and the cut to 16 bits can be told
  // apart, and its name is longer than the 12 characters a short entry holds.
  AsmRun r(" processor 16F877A\nverylongname_abcdef equ 0x12345678\n #define D 1\nstart nop\n zudirect a, \"hello\"\n end\n");
  CodBlockFile cod;
  ASSERT_TRUE(cod.OpenForReading(r.dir.path / "S.COD"));
  CodBlock dir{}, block{};
  cod.Read(0, dir);
  // Short symbols: 12 characters, low 16 bits least significant first; no #define.
  cod.Read(GetWord(dir, cod::kShortSymbolsFirst), block);
  // First and last block are the same, so the whole short table is in the block just read.
  EXPECT_EQ(GetWord(dir, cod::kShortSymbolsFirst), GetWord(dir, cod::kShortSymbolsLast));
  // Order: __16F877A, start, verylongname_abcdef.
  EXPECT_EQ(block[32], 12);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[33]), 12), "verylongname");
  EXPECT_EQ(block[32 + 14], 0x78);
  EXPECT_EQ(block[32 + 15], 0x56);
  // The place of a fourth entry is empty, so D was left out.
  EXPECT_EQ(block[48], 0);
  // Long symbols: whole name, value most significant byte first.
  cod.Read(GetWord(dir, cod::kLongSymbolsFirst), block);
  std::size_t at = 0;
  // Skips two entries. Each has a length byte, the name, two more bytes and a four-byte value,
  // which makes the name's length plus 7.
  for (int i = 0; i < 2; ++i) at += block[at] + 7;
  ASSERT_EQ(block[at], 19);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[at + 1]), 19), "verylongname_abcdef");
  EXPECT_EQ(block[at + 20], 47);
  EXPECT_EQ(block[at + 22], 0x12);
  EXPECT_EQ(block[at + 25], 0x78);
  // File names: slot 0 holds the upper-case path of the source.
  cod.Read(GetWord(dir, cod::kFileNamesFirst), block);
  EXPECT_EQ(GetCountedString(block, 0, 64).substr(0, 1), "/");
  EXPECT_NE(GetCountedString(block, 0, 64).find("S.ASM"), std::string::npos);
  // Lines: the first page header's record, then one per listing line.
  cod.Read(GetWord(dir, cod::kLinesFirst), block);
  EXPECT_EQ(block[1], 255);
  EXPECT_EQ(GetWord(block, 4), 6);
  EXPECT_EQ(block[6 + 1], 144);  // "processor" line: first line, no byte stored
  // Records take six bytes, with the source line number in the word at offset 2.
  EXPECT_EQ(GetWord(block, 6 + 2), 1);
  // The message: two zero bytes, the word address high byte first, type, text.
  ASSERT_NE(GetWord(dir, cod::kMessagesFirst), 0);
  cod.Read(GetWord(dir, cod::kMessagesFirst), block);
  // The nop at start occupies word 0, so the message belongs to word 1.
  EXPECT_EQ(block[3], 1);
  EXPECT_EQ(block[4], 'a');
  EXPECT_EQ(GetCountedString(block, 5, 6), "hello");
}

}  // namespace
}  // namespace halvoren
