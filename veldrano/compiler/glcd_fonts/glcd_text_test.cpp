#include "veldrano/compiler/glcd_fonts/glcd_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/emitter_probe.h"
#include "veldrano/compiler/statements/project_include.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::EmitterProbe;
using veldrano::compiler::testing::Has;

namespace {

using Lines = std::vector<std::string>;

// List items as the operand reader records them.
std::vector<OperandValue> ItemValues(const Lines& items) {
  std::vector<OperandValue> values;
  for (const std::string& item : items) values.push_back(LiteralValue(ReadLiteral(item), 0));
  return values;
}

struct TextProbe : EmitterProbe {
  explicit TextProbe(int16_t font = 0) : EmitterProbe("18F452") {
    x_.Word("GLCDREG");
    x_.Byte("WREG1");
    x_.Byte("TABREG");
    x_.Byte("b");
    x_.Word("w");
    x_.Long("l");
    c().model.GlcdCurrentFont = font;
    c().model.FontIncludeFiles.Name[5] = "BigFont";
    c().model.FontIncludeFiles.Width[5] = 10;
  }
  Lines Print(const Lines& items) {
    return Run([&](Compiler& k) { EmitGlcdPrint(k, "GLCD", ItemValues(items)); });
  }
  Lines PrintAsc(const Lines& items) {
    return Run([&](Compiler& k) { EmitGlcdPrintAsc(k, ItemValues(items)); });
  }
  Lines Inc(const std::string& name) {
    return Expected([&](Compiler& k) { EmitInc(k, name); });
  }
  Lines LoadW(const std::string& item, int byte) {
    return Expected([&](Compiler& k) { EmitLoadW(k, SpelledOperand(k, item), byte); });
  }
  Lines Include() {
    std::ifstream in(ProjectIncludePath(c()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    Lines lines;
    std::string line;
    while (std::getline(s, line)) lines.push_back(line.substr(0, line.size() - 1));
    return lines;
  }
  int32_t& Counter() { return c().records.LabelCounter; }
};

void Append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

std::size_t Count(const Lines& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(GlcdPrint, FirstStringWritesTheFontRoutineThenItsLoop) {
  TextProbe p(0);
  p.Counter() = 10;
  const Lines carryClear = p.Bit(BitOp::Clear, "c");
  const Lines skipIfCarry = p.Bit(BitOp::SkipIfClear, "c");
  const Lines skipIfNoBorrow = p.Bit(BitOp::SkipIfSet, "c");
  Lines expected = {"        goto    LABEL_11",       "LABEL_GLCD_System_CHAR_7_8", "        CLRF    GLCDREG+1",
                    "        movwf   GLCDREG",         "        movlw   0x20",        "        subwf   GLCDREG,1"};
  Append(expected, skipIfNoBorrow);
  Append(expected, {"        clrf    GLCDREG", "        movlw   .97", "        subwf   GLCDREG,0"});
  Append(expected, skipIfCarry);
  Append(expected, {"        clrf    GLCDREG", "        movlw   0x6", "        movwf   WREG1"});
  Append(expected, carryClear);
  Append(expected, {"        movf    GLCDREG,0", "LABEL_12", "        ADDWF   GLCDREG,1"});
  Append(expected, skipIfCarry);
  Append(expected, {"        INCF    GLCDREG+1,1", "        decfsz  WREG1,1", "        goto    LABEL_12",
                    "        movlw   0x7", "        movwf   WREG1", "LABEL_GlcdPrint_13",
                    "        CALL    LABEL_GETByte_System_CHAR_7_8", "        CALL    LABEL_Data_Write"});
  Append(expected, p.Inc("GLCDREG"));
  Append(expected, {"        decfsz  WREG1,1", "        goto    LABEL_GlcdPrint_13", "        clrw",
                    "        CALL    LABEL_Data_Write", "        return", "LABEL_GETByte_System_CHAR_7_8",
                    "        Gt@char System_CHAR_7_8,GLCDREG+1,GLCDREG", "LABEL_11", "        movlw   .5",
                    "        movwf   TABREG", "        nop", "LABEL_Print_15", "        Get@Tab LABEL_10 , TABREG",
                    "        call    LABEL_GLCD_System_CHAR_7_8", "        DECFSZ  TABREG,1",
                    "        goto    LABEL_Print_15"});
  EXPECT_EQ(p.Print({"\"HELLO\""}), expected);
  EXPECT_EQ(p.Counter(), 16);
  EXPECT_EQ(p.Include(), (Lines{";GLCD \"HELLO\"", "LABEL_10", "        retlw   'O'", "        retlw   'L'",
                                "        retlw   'L'", "        retlw   'E'", "        retlw   'H'"}));
  EXPECT_TRUE(p.Diagnostics().empty());
}

// The routine's counts follow the font's width, whichever statement writes
// it; a built-in font's row count bounds the codes, a loaded font's is not known.
TEST(GlcdPrint, RoutineFollowsTheCurrentFont) {
  const struct {
    int16_t font;
    bool printAsc;
    const char* name;
    const char* multiply;
    const char* columns;
    const char* rows;
  } cases[] = {
      {0, false, "System_CHAR_7_8", "        movlw   0x6", "        movlw   0x7", "        movlw   .97"},
      {3, false, "System_CHAR_12_8", "        movlw   0xB", "        movlw   0xC", "        movlw   .224"},
      {3, true, "System_CHAR_12_8", "        movlw   0xB", "        movlw   0xC", "        movlw   .224"},
      {2, true, "System_CHAR_3_6", "        movlw   0x2", "        movlw   0x3", "        movlw   .65"},
      {5, true, "BigFont", "        movlw   0x9", "        movlw   0xA", nullptr},
  };
  for (const auto& k : cases) {
    TextProbe p(k.font);
    const Lines lines = k.printAsc ? p.PrintAsc({".65"}) : p.Print({"\"A\""});
    EXPECT_TRUE(Has(lines, std::string("LABEL_GLCD_") + k.name)) << k.name;
    EXPECT_TRUE(Has(lines, k.multiply)) << k.name;
    EXPECT_TRUE(Has(lines, k.columns)) << k.name;
    EXPECT_EQ(Count(lines, "        clrf    GLCDREG"), k.rows ? 2u : 1u) << k.name;
    if (k.rows) EXPECT_TRUE(Has(lines, k.rows)) << k.name;
    EXPECT_TRUE(Has(lines, std::string("        call    LABEL_GLCD_") + k.name)) << k.name;
  }
}

TEST(GlcdPrint, RoutineOncePerFontAndLabelSteps) {
  TextProbe p(1);
  p.Counter() = 0;
  const Lines two = p.Print({"\"AB\"", "\"C\""});
  EXPECT_EQ(Count(two, "LABEL_GLCD_System_CHAR_5_8"), 1u);
  EXPECT_EQ(Count(two, "        call    LABEL_GLCD_System_CHAR_5_8"), 2u);
  EXPECT_TRUE(Has(two, "        Get@Tab LABEL_0 , TABREG"));
  EXPECT_TRUE(Has(two, "        Get@Tab LABEL_6 , TABREG"));
  EXPECT_EQ(p.Counter(), 3 + 3 + 3);  // the routine once, each string item

  const Lines ascii = p.PrintAsc({".65", "b"});
  EXPECT_FALSE(Has(ascii, "LABEL_GLCD_System_CHAR_5_8"));
  Lines expected = p.LoadW(".65", 0);
  expected.push_back("        call    LABEL_GLCD_System_CHAR_5_8");
  Append(expected, p.LoadW("b", 0));
  expected.push_back("        call    LABEL_GLCD_System_CHAR_5_8");
  EXPECT_EQ(ascii, expected);
  EXPECT_EQ(p.Counter(), 9 + 2 + 2);

  p.Print({".7", "b"});
  EXPECT_EQ(p.Counter(), 13);  // constants and variables take no label

  // Another font after SETFONT writes its own routine.
  p.c().model.GlcdCurrentFont = 2;
  EXPECT_TRUE(Has(p.PrintAsc({".66"}), "LABEL_GLCD_System_CHAR_3_6"));
  EXPECT_EQ(p.Counter(), 13 + 2 + 3);
}

// Constants are one column; variables their bytes, the most significant first.
TEST(GlcdPrint, ConstantsAndVariablesAreRawColumns) {
  TextProbe p(0);
  const std::string write = "        call    LABEL_Data_Write";
  EXPECT_EQ(p.Print({".65"}), (Lines{"        movlw   .65", write}));
  EXPECT_EQ(p.Print({"B'101'"}), (Lines{"        movlw   B'101'", write}));
  const auto columns = [&](const std::string& name, std::initializer_list<int> bytes) {
    Lines lines;
    for (int b : bytes) {
      Append(lines, p.LoadW(name, b));
      lines.push_back(write);
    }
    return lines;
  };
  EXPECT_EQ(p.Print({"b"}), columns("b", {0}));
  EXPECT_EQ(p.Print({"w"}), columns("w", {1, 0}));
  EXPECT_EQ(p.Print({"l"}), columns("l", {2, 1, 0}));
  EXPECT_EQ(p.c().records.GlcdPrintEmitted[0], 0);  // no string, no routine
}
