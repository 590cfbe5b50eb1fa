#include "veldrano/project/device/symbol_lookup.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "veldrano/base/token_literal.h"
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
    ASSERT_TRUE(loaded.Load("16T1"));
    for (int i = 0; i < 4; ++i) AddVariable("buf", 0x20 + i, 3);
    AddVariable("w", 0x30, 0).IsWord = true;
    AddVariable("w", 0x31, 0);
    AddVariable("l", 0x32, 0).IsLong = true;
    AddVariable("k", 0x40, 0);
    RegisterMapCell& flags = loaded.device.RegisterMap(0, 0x41, 0);
    flags.RegisterName = "flags_byte";
    flags.ArrayLength = 1;
    flags.ArrayFlag = true;
    flags.BitName = "flags";
    loaded.device.VariableSymbolList += "0/65\nflags\n";
    context.addError = [this](const std::string& line) { errors.push_back(line); };
  }
  RegisterMapCell& AddVariable(const std::string& name, int address, int16_t bound) {
    RegisterMapCell& cell = loaded.device.RegisterMap(0, address, 0);
    cell.RegisterName = name;
    cell.ArrayLength = bound;
    cell.ArrayFlag = bound != 0;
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
  EXPECT_TRUE(FindRegisterSymbol(context, "portb"));
  EXPECT_EQ(Found().Bank, 0);
  EXPECT_EQ(Found().Address, 6);
  EXPECT_FALSE(IsDeviceRegister(context, "portb"));
  EXPECT_TRUE(IsDeviceRegister(context, "PORTB"));
  EXPECT_TRUE(FindRegisterSymbol(context, "pcon"));
  EXPECT_EQ(Found().Bank, 1);
  EXPECT_EQ(Found().Address, 14);
  EXPECT_TRUE(FindRegisterSymbol(context, "k"));
  EXPECT_EQ(Found().Address, 0x40);
  for (const char* literal : {".12", "'a'", "b'101'", "0x1F"}) EXPECT_FALSE(IsDeviceRegister(context, literal));
  // A variable allocated after earlier look-ups is found at once.
  EXPECT_FALSE(FindRegisterSymbol(context, "LATE"));
  AddVariable("Late", 0x50, 0);
  EXPECT_TRUE(FindRegisterSymbol(context, "LATE"));
  EXPECT_EQ(Found().Address, 0x50);
}

TEST_F(Lookups, FoundRegisterAfterFailedLookUps) {
  // Empty and unlisted names leave FoundRegister alone, even when a cell holds the name.
  loaded.device.RegisterMap(1, 0x50, 0).RegisterName = "HIDDEN";
  for (const char* name : {"", "NOSUCH", "HIDDEN"}) {
    SetFound(3, 33, 5);
    EXPECT_FALSE(FindRegisterSymbol(context, name));
    EXPECT_FALSE(FindBitSymbol(context, name, ""));
    EXPECT_EQ(Found().Bank, 3);
    EXPECT_EQ(Found().Address, 33);
    EXPECT_EQ(Found().Bit, 5);
  }
  // A listed name that names no register leaves its start position.
  SetFound(3, 33, 5);
  EXPECT_FALSE(FindRegisterSymbol(context, "RB3"));
  EXPECT_EQ(Found().Bank, 0);
  EXPECT_EQ(Found().Address, 6);
  // A bit of another owner: the position of the bit, result 0.
  EXPECT_FALSE(FindBitSymbol(context, "RB2", "PORTA"));
  EXPECT_EQ(Found().Address, 6);
  EXPECT_EQ(Found().Bit, 2);
  EXPECT_TRUE(FindBitSymbol(context, "RB2", "portb"));
  // A failed configuration-field look-up overwrites the position with (0, 0, 0).
  EXPECT_TRUE(FindConfigField(loaded.device, "wdte"));
  EXPECT_EQ(Found().Address, 1);
  EXPECT_FALSE(FindConfigField(loaded.device, "nofield"));
  EXPECT_EQ(Found().Address, 0);
}

TEST_F(Lookups, BitLookUps) {
  EXPECT_FALSE(FindBitSymbol(context, "PORTB", ""));  // a register name
  EXPECT_TRUE(FindBitSymbol(context, "gie", ""));
  EXPECT_EQ(Found().Address, 11);
  EXPECT_EQ(Found().Bit, 7);
  // Aliases are found by the second pass at their pin, with the pin's owner.
  EXPECT_TRUE(FindBitSymbol(context, "T0CKI", "PORTA"));
  EXPECT_EQ(Found().Address, 5);
  EXPECT_EQ(Found().Bit, 4);
  EXPECT_TRUE(FindBitSymbol(context, "NEWB1", ""));
  EXPECT_EQ(Found().Bit, 1);
  // Non-memory-mapped register and bits.
  EXPECT_FALSE(FindRegisterSymbol(context, "OPTIONX"));
  EXPECT_TRUE(FindRegisterSymbolBase(context, "optionx"));
  EXPECT_EQ(Found().Address, 13);
  EXPECT_TRUE(FindBitSymbolBase(context, "XPS1"));
  EXPECT_EQ(Found().Bit, 1);
  EXPECT_FALSE(FindBitSymbolBase(context, "RB1"));
}

TEST_F(Lookups, WidthFlags) {
  struct Case {
    const char* name;
    bool word, isLong;
  };
  const Case cases[] = {{"w", true, false}, {"W(2)+1", true, false}, {"w+1", true, false}, {"l", false, true},
                        {"k", false, false}, {"+5", false, false}, {"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsWordVariable(context, c.name), c.word);
    EXPECT_EQ(IsLongVariable(context, c.name), c.isLong);
  }
  EXPECT_EQ(GetArrayBound(context, "buf"), 3);
  EXPECT_EQ(GetArrayBound(context, "k"), 0);
  EXPECT_EQ(GetArrayBound(context, "nosuch"), 0);
}

TEST_F(Lookups, ArrayElementsAndTheirDiagnostics) {
  struct Case {
    const char* device;
    const char* element;
    bool found;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"16T1", "buf(2)", true, {}},
      {"16T1", "buf(k)+1", true, {}},
      {"16T1", "buf(j)", true, {"12 - j   Variable not defined"}},
      {"16T1", "buf(4)", true, {"12 - 0x4  Overflow"}},
      {"16T1", "flags(k)", false, {"12 - flags(k) Index of variable not admitted"}},
      // One fault an element: an index that is no variable, or a bit.
      {"16T1", "flags(j)", false, {"12 - j   Variable not defined"}},
      {"16T1", "buf(flags)", true, {"12 - buf(flags) Index of variable not admitted"}},
      {"16T1", "buf(buf(1))", true, {"12 - buf(1) Index of variable not admitted"}},
      {"18T1", "buf(buf(1))", true, {}},
      // Indexes nest three elements deep on the 18-series; a deeper one is
      // refused without being looked into.
      {"18T1", "buf(buf(buf(k)))", true, {}},
      {"18T1", "buf(buf(buf(buf(j))))", true, {"12 - buf(j) Index of variable not admitted"}},
      // Brackets that form no element: a name that nothing finds.
      {"16T1", "buf)(", false, {}},
      {"16T1", ")(", false, {}},
      {"16T1", "buf(1)(2)", true, {"12 - 1)(2   Variable not defined"}},
      // A literal index is read whole, in every form, against the bound.
      {"16T1", "buf(.3)", true, {}},
      {"16T1", "buf(B'11')", true, {}},
      {"16T1", "buf(.999999999)", true, {"12 - .999999999  Overflow"}},
      {"16T1", "buf(.4294967296)", true, {"12 - .4294967296  Overflow"}},
      {"16T1", "buf(0x1FFFFFFFF)", true, {"12 - 0x1FFFFFFFF  Overflow"}},
      {"16T1", "buf(0x00000000000000000003)", true, {}},
      {"16T1", "buf(B'100')", true, {"12 - B'100'  Overflow"}},
      {"16T1", "buf('a')", true, {"12 - 'a'  Overflow"}},
      {"16T1", "buf(.1+5)", true, {"12 - .1+5  Constant not valid"}},
      {"16T1", "buf(0x)", true, {"12 - 0x  Constant not valid"}},
      {"16T1", "flags(.15)", false, {}},
      {"16T1", "flags(.16)", false, {"12 - .16  Overflow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    errors.clear();
    context.deviceName = c.device;
    EXPECT_EQ(FindRegisterSymbol(context, c.element), c.found);
    EXPECT_EQ(errors, c.errors);
  }
  // With the statement's record, an element looked up again is not judged again.
  std::set<std::string> judged;
  context.judgedElements = &judged;
  errors.clear();
  EXPECT_FALSE(FindRegisterSymbol(context, "flags(k)"));
  EXPECT_FALSE(FindRegisterSymbol(context, "flags(k)"));
  EXPECT_TRUE(FindBitSymbol(context, "flags(k)", ""));
  EXPECT_EQ(errors, std::vector<std::string>{"12 - flags(k) Index of variable not admitted"});
  context.judgedElements = nullptr;
  // Under DIM the element is looked up as written.
  context.statementKeyword = "Dim";
  errors.clear();
  EXPECT_FALSE(FindRegisterSymbol(context, "buf(9)"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ResolveIndexedName(context, "x(3)+1"), "x");
}

TEST(LookupHelpers, LiteralsAndInterruptTables) {
  for (const char* token : {".5", "'x'", "b'1'", "B'0'", "0x10", "0X1"}) EXPECT_TRUE(ReadLiteral(token).IsConstant()) << token;
  for (const char* token : {"", "12", "x", "b1"}) EXPECT_FALSE(ReadLiteral(token).IsConstant()) << token;
  std::vector<std::string> flags(46);
  std::vector<int16_t> low(46);
  flags[3] = "TMR1IF";
  low[3] = 1;
  flags[4] = "TMR2IF";
  EXPECT_TRUE(IsLowPriorityInterrupt("TMR1IF", flags, low));
  EXPECT_FALSE(IsLowPriorityInterrupt("tmr1if", flags, low));
  EXPECT_FALSE(IsLowPriorityInterrupt("TMR2IF", flags, low));
  std::vector<std::string> table(101, "x");
  table[7] = "RBIF";
  // A SUB names its flag in any case.
  for (const char* name : {"RBIF", "rbif", "RbIf"}) EXPECT_TRUE(HasInterruptHandler(name, table)) << name;
  EXPECT_FALSE(HasInterruptHandler("RBI", table));
  EXPECT_FALSE(HasInterruptHandler("", table));
  table[9] = "";
  EXPECT_TRUE(HasInterruptHandler("", table));
}

}  // namespace
}  // namespace veldrano
