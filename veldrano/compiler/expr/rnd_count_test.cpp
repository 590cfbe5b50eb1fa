/*
 * Checks the assembler text that the compiler writes for RND and for the pin counters; the text is
 * compared, not run. The RND tests compile a program that just declares a variable, then put the
 * statement's words in by hand and look at the lines it adds. The counter tests set
 * CounterSettings between building the fixture and compiling, then search the whole output for the
 * handler. The last test compiles against a device folder of its own, made in the temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/profile_file.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/expr/rnd_count.h"
#include "veldrano/compiler/statements/count_routine.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;

// The lines are copied out, so output written later does not change them. `before` must not exceed
// the present number of lines.
Lines After(const CompileFixture& f, std::size_t before) {
  return Lines(f.Asm().begin() + static_cast<long>(before), f.Asm().end());
}

// The size is taken after the project is compiled, so the lines returned are those of the
// statement alone.
Lines Rnd(CompileFixture& f, const std::string& variable) {
  CompileProject(*f.compiler, false);
  Compiler& c = *f.compiler;
  const std::size_t before = f.Asm().size();
  // Every token slot is emptied first, so that no word of an earlier line stays behind the two set
  // here.
  LineKeyForTests::Words(c).assign(kLineTokenCount, std::string());
  LineKeyForTests::Words(c).at(0) = "rnd";
  LineKeyForTests::Words(c).at(1) = variable;
  CheckStatement(c);  // reads the variable for the emitter
  EmitRnd(c);
  return After(f, before);
}

// On the work register WREG1.
const Lines kScramble = {"        rlf     WREG1,1", "        swapf   WREG1,0", "        andlw   0xE0",
                         "        rrf     WREG1,1", "        addwf   WREG1,0", "        addwf   WREG1,0",
                         "        addwf   WREG1,0", "        sublw   0x35",    "        movwf   WREG1"};

}  // namespace

TEST(Rnd, Qor18WithTimerOffStartsTheTimerAndCopiesTmr0L) {
  CompileFixture f({"DIM x AS BYTE"}, -1, "18F452");
  Lines lines = Rnd(f, "x");
  // One line starts the timer, one copies it, one clears the carry, nine scramble and one stores:
  // 13.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "        bsf     T0CON,7");
  EXPECT_EQ(lines[1], "        movff   tmr0L,WREG1");
  EXPECT_EQ(lines[2], "        bcf     STATUS,0");
  EXPECT_EQ(Lines(lines.begin() + 3, lines.end() - 1), kScramble);
  EXPECT_EQ(lines.back(), "        movff   WREG1,x");
}

TEST(Rnd, MidRangeCopiesTmr0WithoutStartingIt) {
  CompileFixture f({"DIM x AS BYTE"});
  Lines lines = Rnd(f, "x");
  // Without movff a copy goes through W and takes two lines: two to read, one before the scramble,
  // nine to scramble and two to store make 14.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "        movf    tmr0,0");
  EXPECT_EQ(lines[1], "        movwf   WREG1");
  EXPECT_EQ(Lines(lines.begin() + 3, lines.end() - 2), kScramble);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"        movf    WREG1,0", "        movwf   x"}));
}

TEST(CountRoutine, BlocksForEnabledCountersOnTheirPins) {
  CompileFixture f({"DIM x AS BYTE"});
  // A first value of 1 enables the counter. The third picks the edge: 1 for rising, tested with
  // btfss below, and 0 for falling, tested with btfsc. Counter 1 is left as the fixture made it.
  f.model->CounterSettings[0] = {1, 0, 1};
  f.model->CounterSettings[2] = {1, 0, 0};
  CompileProject(*f.compiler, false);
  Compiler& c = *f.compiler;
  const Lines& a = f.Asm();
  const auto start = std::find(a.begin(), a.end(), "LABEL_RBIF");
  ASSERT_NE(start, a.end());
  // From the label up to and including the first return, so that the counts below cover the
  // handler and not the rest of the program.
  const Lines h(start, std::find(start, a.end(), "        return") + 1);
  const auto has = [&h](const std::string& s) { return std::find(h.begin(), h.end(), s) != h.end(); };
  EXPECT_EQ(h[1], "        clrwdt");
  // One read of the port that each counter judges its pin in, the flag
  // cleared right after it and nowhere else.
  EXPECT_EQ(std::count_if(h.begin(), h.end(), [](const std::string& l) { return l.find("PORTB") != std::string::npos &&
                                                                            l.find("BANKSEL") == std::string::npos; }),
            1);
  const auto read = std::find(h.begin(), h.end(), "        movf    PORTB,0");
  ASSERT_NE(read, h.end());
  ASSERT_NE(read + 1, h.end());
  // The order matters: on these chips reading the port ends the mismatch that raises the flag, so
  // a flag cleared before the read could be raised again at once.
  EXPECT_EQ(read[1], "        bcf     INTCON,0");
  EXPECT_EQ(std::count(h.begin(), h.end(), "        bcf     INTCON,0"), 1);
  EXPECT_FALSE(has("        bsf     INTCON,0"));
  // On PORTB counter 0 sits on bit 4 and counter 2 on bit 6; on GPIO, in the next test, counter 1
  // sits on bit 1.
  EXPECT_TRUE(has("        btfss   CnT_Port,4"));  // counter 0, rising edges
  EXPECT_TRUE(has("        btfsc   CnT_Port,6"));  // counter 2, falling edges
  EXPECT_TRUE(has("        INCF    COUNT0,1"));
  EXPECT_TRUE(has("        INCF    COUNT2,1"));
  // The handler's own label and two more, with two counters enabled.
  EXPECT_EQ(std::count_if(h.begin(), h.end(), [](const std::string& l) { return l.rfind("LABEL_", 0) == 0; }), 3);
  (void)c;
}

TEST(CountRoutine, TwelveSeriesCountsOnGpioBitI) {
  CompileFixture f({"DIM x AS BYTE"}, -1, "12F675");
  f.model->CounterSettings[1] = {1, 0, 1};
  CompileProject(*f.compiler, false);
  const Lines& a = f.Asm();
  EXPECT_NE(std::find(a.begin(), a.end(), "LABEL_GPIF"), a.end());
  EXPECT_NE(std::find(a.begin(), a.end(), "        movf    GPIO,0"), a.end());
  EXPECT_NE(std::find(a.begin(), a.end(), "        btfss   CnT_Port,1"), a.end());
}

namespace {

// The device data of the source tree with 16F877A's PORTB renamed: the
// port-change flag RBIF stays, the port to count on is gone.
std::filesystem::path FolderWithoutCounterPort() {
  namespace fs = std::filesystem;
  const fs::path data = VELDRANO_DATA_DIR;
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("veldrano_noport_" + std::to_string(::getpid()));
  fs::create_directories(folder / "device");
  // These two are linked, not copied. The device folder is a real one, because its file is changed
  // and must not be written through to the source tree.
  for (const char* sub : {"Inc", "DEV_ini"})
    if (!fs::exists(folder / sub)) fs::create_directory_symlink(data / sub, folder / sub);
  std::string text = *common::ReadFileBytes(data / "device" / "QorDevice.dev");
  // Runs through the whole file, so the other devices' entries are renamed too. Both texts are ten
  // characters long, and the new one does not match the search, so the loop moves on and ends.
  for (std::size_t at = text.find("sfr@PORTB@"); at != std::string::npos; at = text.find("sfr@PORTB@", at))
    text.replace(at, 10, "sfr@PORTX@");
  common::WriteFileAtomically(folder / "device" / "QorDevice.dev", text);
  common::WriteFileAtomically(folder / "device" / "QorINC.inc",
                              *common::ReadFileBytes(data / "device" / "QorINC.inc"));
  return folder;
}

}  // namespace

TEST(CountRoutine, DeviceWithoutCounterPortGetsNoHandler) {
  const std::filesystem::path folder = FolderWithoutCounterPort();
  CompileFixture f({"DIM x AS BYTE", "x = 1"}, -1, "16F877A", folder);
  f.model->CounterSettings[0] = {1, 0, 1};
  CompileResult r;
  // An enabled counter without its port must not stop the compile: the handler is left out and the
  // program is still written down to its end line.
  ASSERT_NO_THROW(r = CompileProject(*f.compiler, false));
  EXPECT_EQ(r.outcome, CompileOutcome::Completed);
  const Lines& a = f.Asm();
  EXPECT_EQ(std::find(a.begin(), a.end(), "LABEL_RBIF"), a.end());
  EXPECT_NE(std::find(a.begin(), a.end(), "        end"), a.end());
  std::error_code ec;
  // Removes the links themselves and not the data they lead to. With the error code given, a
  // failed removal does not throw.
  std::filesystem::remove_all(folder, ec);
}
