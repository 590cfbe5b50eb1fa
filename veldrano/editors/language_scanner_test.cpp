/*
 * Scans single lines with the BASIC and assembler definitions and compares the coloured pieces
 * with expected ones. Pieces serves all the tests: it runs the scanner, cuts the line up by the
 * run lengths and checks that the runs cover it. Most cases start in Code; the block comment test
 * instead passes the end state of one line into the next scan, as colouring a whole text requires.
 */
#include "veldrano/editors/language_scanner.h"

#include <gtest/gtest.h>

#include <vector>

namespace veldrano::editors {
namespace {

// The coloured pieces of a line as "text|class", plain text left out.
// Classes: N number, K keyword, O operator, S scope word, C comment,
// Q string, W work name, D device name, R reserved name.
std::vector<std::string> Pieces(const LanguageScanner& scanner, const std::string& line,
                                LineState state = LineState::Code, LineState* endState = nullptr) {
  // Indexed by the numeric value of TokenClass, so the letters must stay in the order of that
  // enum.
  static const char kCodes[] = "TNKOSCQ?WDRL";
  std::vector<StyledRun> runs;
  const LineState end = scanner.ScanLine(line, state, runs);
  // The start state came in by value, so a test may pass one variable as both start and end state.
  if (endState) *endState = end;
  std::vector<std::string> pieces;
  std::size_t at = 0;
  for (const StyledRun& run : runs) {
    if (run.tokenClass != TokenClass::Text) {
      pieces.push_back(line.substr(at, run.length) + "|" + kCodes[static_cast<int>(run.tokenClass)]);
    }
    // Plain runs advance the position too; otherwise the pieces after them would be cut from the
    // wrong place.
    at += run.length;
  }
  EXPECT_EQ(at, line.size()) << line;
  return pieces;
}

// Pieces stand in line order, and text left out of them is expected to be plain.
struct Case {
  const char* line;
  std::vector<std::string> pieces;
};

TEST(LanguageScanner, BasicLanguage) {
  const LanguageScanner basic(BasicLanguageDefinition("\n0/6\nPORTB\n0/6\nRB0\n", "WREG1\n", "counter\n"));
  // Blanks matched by an entry belong to its piece: "x = 1" style operators come back as " = ",
  // while the "=" of "x=0/6" stays plain. In "b'0101'" the keyword takes the first quote, so the
  // last one is left to open a comment.
  const Case cases[] = {
      {"pwmon 1", {"pwmon|K", "1|N"}},
      {"PwmON", {"PwmON|K"}},
      {"End   Sub", {"End   Sub|K"}},                         // a run of blanks matches the blank
      {"End\tSub", {"End\tSub|K"}},
      {"dim counter as byte", {"dim|K", "counter|W", "as|K", "byte|K"}},
      {"counter2 = counter", {" = |O", "counter|W"}},         // whole words only
      {"WREG1 = portb", {"WREG1|R", " = |O", "portb|D"}},
      {"x=0/6", {"0|N", "/|O", "6|N"}},                        // position lines are no names
      {"PORTB = b'0101'", {"PORTB|D", " = |O", "b'|K", "0101|N", "'|C"}},
      {"y = 0x1F ' note", {" = |O", "0x|K", "1F|N", "' note|C"}},  // keyword before operator
      {"Glcd  Fill 0", {"Glcd  Fill|K", "0|N"}},              // the longest entry wins
      {"Glcd Print", {"Glcd|K", "Print|K"}},
      {"On Timer", {"On Timer|K"}},
      {"a AND b", {" AND |O"}},
      {"a  and  b", {"  and  |O"}},
      {"Dim x As bits", {"Dim|K", "As|K"}},                   // " b" ends at a word's end
      {"PRINT \"End Sub ' x\" ' done", {"PRINT|K", "\"End Sub ' x\"|Q", "' done|C"}},
      {"PRINT \"a\\\"b\"", {"PRINT|K", "\"a\\\"b\"|Q"}},      // escaped delimiter
      {"PRINT \"open", {"PRINT|K", "\"open|Q"}},
      {"'/ note /' Sleep", {"'/ note /'|C", "Sleep|K"}},
      {"Reset PORTB.RB0", {"Reset|K", "PORTB|D", ".|K", "RB0|D"}},
      {"x1 = 12abc", {" = |O", "12abc|N"}},
      {"label_5:", {}},
      // Character constants, where an operand may begin, are no comment; a
      // line that begins with a quote is one.
      {"PRINT '&' ' amp", {"PRINT|K", "'&'|N", "' amp|C"}},
      {"PRINT ';', ''', 'AB'", {"PRINT|K", "';'|N", "'''|N", "'AB'|N"}},
      {"  'A' is a comment", {"'A' is a comment|C"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(basic, c.line), c.pieces) << c.line;
}

TEST(LanguageScanner, AssemblerLanguage) {
  // Here the work names carry position lines as the device names do; the BASIC scanner above gets
  // its work names without them.
  const LanguageScanner assembler(AsmLanguageDefinition("\n0/6\nPORTB\n", "WREG1\n", "\n0/32\ncounter\n"));
  // A quote opens a block comment in this language, so 'A' is a comment and not a constant. AND is
  // listed without blanks, unlike in BASIC, and its piece has none.
  const Case cases[] = {
      {"        movwf   PORTB", {"movwf|K", "PORTB|D"}},
      {"        MOVLW   'A'", {"MOVLW|K", "'A'|C"}},
      {"        retlw   b'0101'", {"retlw|K", "   b|O", "'0101'|C"}},  // " b" takes its blanks
      {"        movlw   0x1F            ; mask", {"movlw|K", "0x|O", "1F|N", "; mask|C"}},
      {"        #include \"P16F628A.inc\"", {"#include|S", "\"P16F628A.inc\"|Q"}},
      {"#define LED PORTB,0", {"#define|S", "PORTB|D", "0|N"}},
      {"#defined", {}},
      {"        TBLRD*+", {"TBLRD*+|K"}},
      {"        Mov@LH  counter, WREG1", {"Mov@LH|K", "counter|W", "WREG1|R"}},
      {"        movlw   x AND y", {"movlw|K", "AND|O"}},
      {"        movlw   low(a*2)", {"movlw|K", "*|O", "2|N"}},
      {"LABELmain", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(assembler, c.line), c.pieces) << c.line;
}

TEST(LanguageScanner, BlockCommentsRunOnOverLines) {
  const LanguageScanner basic(BasicLanguageDefinition("", "", ""));
  LineState state = LineState::Code;
  EXPECT_EQ(Pieces(basic, "Sleep '/ from here", LineState::Code, &state),
            (std::vector<std::string>{"Sleep|K", "'/ from here|C"}));
  EXPECT_EQ(state, LineState::BlockComment);
  // Sleep is a keyword, but the open comment takes the whole line and stays open.
  EXPECT_EQ(Pieces(basic, "Sleep on", state, &state), (std::vector<std::string>{"Sleep on|C"}));
  EXPECT_EQ(state, LineState::BlockComment);
  EXPECT_EQ(Pieces(basic, "to here /' Sleep", state, &state),
            (std::vector<std::string>{"to here /'|C", "Sleep|K"}));
  EXPECT_EQ(state, LineState::Code);

  const LanguageScanner assembler(AsmLanguageDefinition("", "", ""));
  // One quote character both opens and closes the assembler's comment, so without a second one the
  // comment runs on.
  EXPECT_EQ(Pieces(assembler, "        retlw   'A", LineState::Code, &state),
            (std::vector<std::string>{"retlw|K", "'A|C"}));
  EXPECT_EQ(state, LineState::BlockComment);
  // Only the state passed in makes this quote a closing one; from Code it would open a comment and
  // swallow nop.
  EXPECT_EQ(Pieces(assembler, "' nop", state, &state), (std::vector<std::string>{"'|C", "nop|K"}));
  EXPECT_EQ(state, LineState::Code);
}

TEST(LanguageScanner, EmptyListsColourNoName) {
  // A lone line feed holds just an empty entry, which must not match anything.
  const LanguageScanner basic(BasicLanguageDefinition("\n", "\n", ""));
  EXPECT_EQ(Pieces(basic, "PORTB = WREG1"), (std::vector<std::string>{" = |O"}));
  EXPECT_EQ(Pieces(basic, ""), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace veldrano::editors
