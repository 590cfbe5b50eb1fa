#include "veldrano/project/device/symbol_lookup.h"

#include <gtest/gtest.h>

#include <vector>

#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/device/device_test_support.h"

namespace veldrano {
namespace {

// The fixture device 16T1 with a few variables placed the way RAM allocation
// places them: a byte array buf(3) at 0x20, a WORD w at 0x30, a LONG l at 0x32,
// a byte k at 0x40 and a BIT array flags in 0x41.
class Lookups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(loaded.Load("16T1"), -1);
    for (int i = 0; i < 4; ++i) AddVariable("buf", 0x20 + i, 3);
    AddVariable("w", 0x30, 0).IsWord = -1;
    AddVariable("w", 0x31, 0);
    AddVariable("l", 0x32, 0).IsLong = -1;
    AddVariable("k", 0x40, 0);
    RegisterMapCell& flags = loaded.device.RegisterMap(0, 0x41, 0);
    flags.RegisterName = "flags_byte";
    flags.ArrayLength = 1;
    flags.ArrayFlag = -1;
    flags.BitName = "flags";
    loaded.device.VariableSymbolList += "0/65\nflags\n";
    context.addError = [this](const std::string& line) { errors.push_back(line); };
  }
  RegisterMapCell& AddVariable(const std::string& name, int address, int16_t bound) {
    RegisterMapCell& cell = loaded.device.RegisterMap(0, address, 0);
    cell.RegisterName = name;
    cell.ArrayLength = bound;
    cell.ArrayFlag = bound != 0 ? -1 : 0;
    loaded.device.VariableSymbolList += "0/" + std::to_string(address) + "\n" + name + "\n";
    return cell;
  }
  const FoundRegister& Found() const { return loaded.device.FoundRegister; }
  void SetFound(int16_t bank, int16_t address, int16_t bit) { loaded.device.FoundRegister = {bank, address, bit}; }

  testing::LoadedDevice loaded;
  SymbolLookupContext context = loaded.Lookup();
  std::vector<std::string> errors;
};

TEST_F(Lookups, RegisterLookUpCaseRules) {
  EXPECT_EQ(FindRegisterSymbol(context, "portb"), -1);
  EXPECT_EQ(Found().Bank, 0);
  EXPECT_EQ(Found().Address, 6);
  EXPECT_EQ(IsDeviceRegister(context, "portb"), 0);
  EXPECT_EQ(IsDeviceRegister(context, "PORTB"), -1);
  EXPECT_EQ(FindRegisterSymbol(context, "pcon"), -1);
  EXPECT_EQ(Found().Bank, 1);
  EXPECT_EQ(Found().Address, 14);
  EXPECT_EQ(FindRegisterSymbol(context, "k"), -1);
  EXPECT_EQ(Found().Address, 0x40);
  for (const char* literal : {".12", "'a'", "b'101'", "0x1F"}) EXPECT_EQ(IsDeviceRegister(context, literal), 0);
  // A variable allocated after earlier look-ups is found at once.
  EXPECT_EQ(FindRegisterSymbol(context, "LATE"), 0);
  AddVariable("Late", 0x50, 0);
  EXPECT_EQ(FindRegisterSymbol(context, "LATE"), -1);
  EXPECT_EQ(Found().Address, 0x50);
}

TEST_F(Lookups, FoundRegisterAfterFailedLookUps) {
  // Empty and unlisted names leave FoundRegister alone, even when a cell holds the name.
  loaded.device.RegisterMap(1, 0x50, 0).RegisterName = "HIDDEN";
  for (const char* name : {"", "NOSUCH", "HIDDEN"}) {
    SetFound(3, 33, 5);
    EXPECT_EQ(FindRegisterSymbol(context, name), 0);
    EXPECT_EQ(FindBitSymbol(context, name, ""), 0);
    EXPECT_EQ(Found().Bank, 3);
    EXPECT_EQ(Found().Address, 33);
    EXPECT_EQ(Found().Bit, 5);
  }
  // A listed name that names no register leaves its start position.
  SetFound(3, 33, 5);
  EXPECT_EQ(FindRegisterSymbol(context, "RB3"), 0);
  EXPECT_EQ(Found().Bank, 0);
  EXPECT_EQ(Found().Address, 6);
  // A bit of another owner: the position of the bit, result 0.
  EXPECT_EQ(FindBitSymbol(context, "RB2", "PORTA"), 0);
  EXPECT_EQ(Found().Address, 6);
  EXPECT_EQ(Found().Bit, 2);
  EXPECT_EQ(FindBitSymbol(context, "RB2", "portb"), -1);
  // A failed configuration-field look-up overwrites the position with (0, 0, 0).
  EXPECT_EQ(FindConfigField(loaded.device, "wdte"), -1);
  EXPECT_EQ(Found().Address, 1);
  EXPECT_EQ(FindConfigField(loaded.device, "nofield"), 0);
  EXPECT_EQ(Found().Address, 0);
}

TEST_F(Lookups, BitLookUps) {
  EXPECT_EQ(FindBitSymbol(context, "PORTB", ""), 0);  // a register name
  EXPECT_EQ(FindBitSymbol(context, "gie", ""), -1);
  EXPECT_EQ(Found().Address, 11);
  EXPECT_EQ(Found().Bit, 7);
  // Aliases are found by the second pass at their pin, with the pin's owner.
  EXPECT_EQ(FindBitSymbol(context, "T0CKI", "PORTA"), -1);
  EXPECT_EQ(Found().Address, 5);
  EXPECT_EQ(Found().Bit, 4);
  EXPECT_EQ(FindBitSymbol(context, "NEWB1", ""), -1);
  EXPECT_EQ(Found().Bit, 1);
  // Non-memory-mapped register and bits.
  EXPECT_EQ(FindRegisterSymbol(context, "OPTIONX"), 0);
  EXPECT_EQ(FindRegisterSymbolBase(context, "optionx"), -1);
  EXPECT_EQ(Found().Address, 13);
  EXPECT_EQ(FindBitSymbolBase(context, "XPS1"), -1);
  EXPECT_EQ(Found().Bit, 1);
  EXPECT_EQ(FindBitSymbolBase(context, "RB1"), 0);
}

TEST_F(Lookups, WidthFlags) {
  struct Case {
    const char* name;
    int16_t word, isLong;
  };
  const Case cases[] = {{"w", -1, 0}, {"W(2)+1", -1, 0}, {"w+1", -1, 0}, {"l", 0, -1}, {"k", 0, 0}, {"+5", 0, 0}, {"", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsWordVariable(context, c.name), c.word);
    EXPECT_EQ(IsLongVariable(context, c.name), c.isLong);
  }
  EXPECT_EQ(ArrayIndexOperand(context, "w(3)+1", 0), "0x3*2");
  EXPECT_EQ(ArrayIndexOperand(context, "l(i)", 0), "i*3");
  EXPECT_EQ(ArrayIndexOperand(context, "w(3)", 1), "0x3");
  EXPECT_EQ(GetArrayBound(context, "buf"), 3);
  EXPECT_EQ(GetArrayBound(context, "k"), 0);
  EXPECT_EQ(GetArrayBound(context, "nosuch"), 0);
}

TEST_F(Lookups, ArrayElementsAndTheirDiagnostics) {
  struct Case {
    const char* device;
    const char* element;
    int16_t found;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"16T1", "buf(2)", -1, {}},
      {"16T1", "buf(k)+1", -1, {}},
      {"16T1", "buf(j)", -1, {"12 - j   Variable not defined"}},
      {"16T1", "buf(4)", -1, {"12 - 0x4  Overflow"}},
      {"16T1", "flags(k)", 0, {"12 - flags(k) Index of variable not admitted"}},
      {"16T1", "buf(buf(1))", -1, {"12 - buf(1) Index of variable not admitted"}},
      {"18T1", "buf(buf(1))", -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    errors.clear();
    context.deviceName = c.device;
    EXPECT_EQ(FindRegisterSymbol(context, c.element), c.found);
    EXPECT_EQ(errors, c.errors);
  }
  // Under DIM the element is looked up as written.
  context.statementKeyword = "Dim";
  errors.clear();
  EXPECT_EQ(FindRegisterSymbol(context, "buf(9)"), 0);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ResolveIndexedName(context, "x(3)+1"), "x");
}

TEST(LookupHelpers, LiteralsAndInterruptTables) {
  for (const char* token : {".5", "'x'", "b'1'", "B'0'", "0x10", "0X1"}) EXPECT_EQ(IsLiteralConstant(token), -1) << token;
  for (const char* token : {"", "12", "x", "b1"}) EXPECT_EQ(IsLiteralConstant(token), 0) << token;
  std::vector<std::string> flags(46);
  std::vector<int16_t> low(46);
  flags[3] = "TMR1IF";
  low[3] = 1;
  flags[4] = "TMR2IF";
  EXPECT_EQ(IsLowPriorityInterrupt("TMR1IF", flags, low), -1);
  EXPECT_EQ(IsLowPriorityInterrupt("tmr1if", flags, low), 0);
  EXPECT_EQ(IsLowPriorityInterrupt("TMR2IF", flags, low), 0);
  std::vector<std::string> table(101, "x");
  table[7] = "RBIF";
  EXPECT_EQ(HasInterruptHandler("RBIF", table), -1);
  EXPECT_EQ(HasInterruptHandler("", table), 0);
  table[9] = "";
  EXPECT_EQ(HasInterruptHandler("", table), -1);
}

}  // namespace
}  // namespace veldrano
