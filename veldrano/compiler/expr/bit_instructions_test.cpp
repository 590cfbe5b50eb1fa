/*
 * Checks the assembly text and the diagnostics of single-bit instructions against exact strings.
 * The rows call the bit emitters directly or send token words through the statement dispatcher, so
 * both routes must end in the same kind of line. A table's rows share one device: its symbols stay
 * declared, while its output is cleared before each row. The index conversion is also called
 * alone, for its suffixes and its exception.
 */
#include "veldrano/compiler/expr/bit_instructions.h"

#include <functional>

#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

// The statement of these tokens through the dispatcher.
void Statement(Compiler& c, std::initializer_list<const char*> words) {
  // Blanks every token first, so a short statement such as OFF led keeps no word of the statement
  // before it.
  LineKeyForTests::Words(c).assign(kLineTokenCount, std::string());
  int i = 0;
  for (const char* w : words) LineKeyForTests::Words(c).at(i++) = w;
  CompileStatement(c);
}

// The callback lets direct calls and whole statements stand in one table.
struct BitCase {
  const char* what;
  std::function<void(Compiler&)> emit;
  const char* line;
};

// One member of each form on each kind of bit name: device bit, BIT variable,
// pin alias and bit-array elements across holder registers.
TEST(BitInstructions, WriteOneLineWithRegisterAndBitNumber) {
  ExprDevice x("16F877A");
  // Declared in lower case and asked for as "LED" below: the look-up must ignore case.
  x.Bit("led");
  // 32 elements take four holder bytes; element 10 is bit 2 of the second, since 10 / 8 = 1 and 10
  // % 8 = 2, hence "+1,2".
  x.BitArray("flags", 32);
  const BitCase cases[] = {
      {"bsf device bit", [](Compiler& c) { EmitBitOp(c, BitOp::Set, "RB3"); }, "        bsf     PORTB,3"},
      {"bcf status bit", [](Compiler& c) { EmitBitOp(c, BitOp::Clear, "z"); }, "        bcf     STATUS,2"},
      {"btfss pin alias", [](Compiler& c) { EmitBitOp(c, BitOp::SkipIfSet, "AN1"); }, "        btfss   PORTA,1"},
      {"btfsc BIT variable", [](Compiler& c) { EmitBitOp(c, BitOp::SkipIfClear, "LED"); }, "        btfsc   WREG5,0"},
      {"element 0", [](Compiler& c) { EmitBitOp(c, BitOp::Set, "flags(0)"); }, "        bsf     flags_REG,0"},
      {"element 7", [](Compiler& c) { EmitBitOp(c, BitOp::Set, "flags(7)"); }, "        bsf     flags_REG,7"},
      {"element 8", [](Compiler& c) { EmitBitOp(c, BitOp::Clear, "flags(8)"); }, "        bcf     flags_REG+1,0"},
      {"element 10", [](Compiler& c) { EmitBitOp(c, BitOp::SkipIfSet, "flags(10)"); }, "        btfss   flags_REG+1,2"},
      {"element 16", [](Compiler& c) { EmitBitOp(c, BitOp::SkipIfClear, "flags(16)"); }, "        btfsc   flags_REG+2,0"},
      {"hex literal element", [](Compiler& c) { EmitBitOp(c, BitOp::Set, "flags(0x9)"); }, "        bsf     flags_REG+1,1"},
      {"ON statement", [](Compiler& c) { Statement(c, {"ON", "RB7"}); }, "        bsf     PORTB,7"},
      {"OFF statement", [](Compiler& c) { Statement(c, {"OFF", "led"}); }, "        bcf     WREG5,0"},
      {"btfss port pin", [](Compiler& c) { EmitBitOp(c, BitOp::SkipIfSet, "RC0"); }, "        btfss   PORTC,0"},
      {"btfsc element 3", [](Compiler& c) { EmitBitOp(c, BitOp::SkipIfClear, "flags(3)"); }, "        btfsc   flags_REG,3"},
  };
  for (const BitCase& t : cases) {
    x.ClearOutput();
    t.emit(x.c());
    // The whole output is compared, so a second line would fail the row as surely as a wrong one.
    EXPECT_EQ(x.Asm(), Lines{t.line}) << t.what;
    EXPECT_TRUE(x.Diagnostics().empty()) << ::testing::PrintToString(x.Diagnostics()) << t.what;
  }
}

TEST(BitInstructions, UndefinedNameNamesTheMemberAndWritesNothing) {
  ExprDevice x("16F877A");
  // Gives the "12 - " that starts each expected diagnostic.
  x.c().CurrentLine = 12;
  // No LED is declared on this device. The message must keep the spelling of the call, "Led" as
  // well as "LED", and the error word of its operation.
  const std::pair<std::function<void(Compiler&)>, const char*> cases[] = {
      {[](Compiler& c) { EmitBitOp(c, BitOp::Set, "LED"); }, "12 - Veldrano Error Bsf LED"},
      {[](Compiler& c) { EmitBitOp(c, BitOp::Clear, "Led"); }, "12 - Veldrano Error Bcf Led"},
      {[](Compiler& c) { EmitBitOp(c, BitOp::SkipIfSet, "LED"); }, "12 - Veldrano Error btfss LED"},
      {[](Compiler& c) { EmitBitOp(c, BitOp::SkipIfClear, "LED"); }, "12 - Veldrano Error btfsc LED"},
      {[](Compiler& c) { InsertBitOp(c, BitOp::SkipIfSet, "LED", 0); }, "12 - Veldrano Error btfss LED"},
      // A register where a bit is expected.
      {[](Compiler& c) { EmitBitOp(c, BitOp::Set, "PORTB"); }, "12 - Veldrano Error Bsf PORTB"},
      {[](Compiler& c) { EmitBitOp(c, BitOp::Clear, "PORTB"); }, "12 - Veldrano Error Bcf PORTB"},
  };
  for (const auto& [emit, message] : cases) {
    x.ClearOutput();
    emit(x.c());
    EXPECT_TRUE(x.Asm().empty()) << message;
    EXPECT_EQ(x.Diagnostics(), Lines{message});
  }
  // Silent: a bcf told not to report, and a bit whose register cell has no name.
  x.ClearOutput();
  // Read after the reported cases, so the comparison at the end sees only what the two silent
  // calls add.
  const int64_t errors = x.c().records.ErrorCount;
  EmitBitOp(x.c(), BitOp::Clear, "LED", false);
  SymbolLookupContext lookup = x.c().Lookup();
  // The look-up leaves its result in the device's FoundRegister; without the assertion a failed
  // search would let the next lines blank some other cell.
  ASSERT_TRUE(FindRegisterSymbol(lookup, "PORTB"));
  const FoundRegister portb = x.d().FoundRegister;
  // RB3 still resolves to this cell, but with an empty register name there is no operand to write,
  // and the emitter returns without a diagnostic.
  x.d().RegisterMap(portb.Bank, portb.Address, 0).RegisterName.clear();
  EmitBitOp(x.c(), BitOp::Set, "RB3");
  EXPECT_TRUE(x.Asm().empty());
  EXPECT_TRUE(x.Diagnostics().empty());
  EXPECT_EQ(x.c().records.ErrorCount, errors);
}

TEST(BitInstructions, InsertFormsPlaceTheTestBeforeTheGivenLine) {
  ExprDevice x("18F452");
  for (const char* line : {"a", "b", "c", "d", "e", "f"}) x.c().out.Line(line);
  // The later position is filled first: inserting at 1 beforehand would shift the lines, and index
  // 5 would then mean "e" instead of "f".
  InsertBitOp(x.c(), BitOp::SkipIfSet, "z", 5);
  InsertBitOp(x.c(), BitOp::SkipIfClear, "c", 1);
  EXPECT_EQ(x.Asm(), (Lines{"a", "        btfsc   STATUS,0", "b", "c", "d", "e", "        btfss   STATUS,2", "f"}));
}

TEST(BitInstructions, ConvertBitIndexSplitsElementIntoByteOffsetAndBit) {
  ExprDevice x("16F877A");
  // The suffix is index / 8 and index % 8, with the offset left out for byte 0: .79 gives 9 and 7,
  // .767 gives 95 (0x5F) and 7. A name such as "i" has no value at this point and yields an empty
  // suffix.
  const std::pair<const char*, const char*> cases[] = {
      {"0x3", ",3"},    {"0x7", ",7"},    {"0x8", "+1,0"}, {"0xA", "+1,2"}, {"0xF", "+1,7"},
      {"0x10", "+2,0"}, {".9", "+1,1"},   {"b'11'", ",3"}, {"12", "+1,4"},  {"i", ""},
      // The assembler reads plain digits as hexadecimal: byte 10 is 0xA.
      {".79", "+9,7"},  {".80", "+0xA,0"}, {".767", "+0x5F,7"},
  };
  for (const auto& [index, suffix] : cases) EXPECT_EQ(ConvertBitIndex(x.c(), index), suffix) << index;
  // 65536 is above INT16_MAX, the bound the conversion tests before it splits the value.
  EXPECT_THROW(ConvertBitIndex(x.c(), "0x10000"), StatementFailure);
}

}  // namespace
