// The run-time registers: their order and widths, the declarations each
// project feature adds, where the interrupt context copies go, and the
// reserved-name list.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/core/variable_allocation.h"
#include "veldrano/compiler/skeleton/runtime_registers.h"
#include "veldrano/compiler/skeleton/skeleton_test_support.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;
using veldrano::compiler::testing::SkeletonFixture;

namespace {

// Two entries match only when name and size both agree, so a comparison of two lists checks order,
// names and widths at once.
struct Declared {
  std::string name;
  int bytes;  // 0 for a bit
  bool operator==(const Declared&) const = default;
};

// GoogleTest prints values through this operator, so a failed list comparison shows entries such
// as WREG1:2 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Declared& d) { return os << d.name << ":" << d.bytes; }

// The variables in the order they were placed, each with its size.
std::vector<Declared> DeclaredVariables(const DeviceRecords& d) {
  // The list is read as pairs of lines, a place written bank/address and then a name. The text
  // "0/32" followed by "a" means that a lies in bank 0 at address 32. Both lines of a pair must
  // end in a line feed, because the step to the next pair is taken from the second one.
  std::vector<Declared> out;
  std::set<std::string> seen;
  const std::string& list = d.VariableSymbolList;
  // Reading starts at index 1, so the character at index 0 is never taken as part of the first
  // place.
  std::size_t at = 1;
  while (at < list.size()) {
    const std::size_t placeEnd = list.find('\n', at);
    const std::size_t nameEnd = list.find('\n', placeEnd + 1);
    const std::string place = list.substr(at, placeEnd - at);
    const std::string name = list.substr(placeEnd + 1, nameEnd - placeEnd - 1);
    at = nameEnd + 1;
    // A name that comes up again is skipped, so a variable counts once, at its first position in
    // the list.
    if (!seen.insert(name).second) continue;
    const int bank = std::stoi(place.substr(0, place.find('/')));
    const int address = std::stoi(place.substr(place.find('/') + 1));
    const RegisterMapCell& cell = d.RegisterMap(bank, address, 0);
    // A bit variable does not own the register name of its cell, so a differing name gives 0. For
    // the others IsLong is asked before IsWord, and a cell with neither mark counts as one byte.
    const int bytes = cell.RegisterName != name ? 0 : cell.IsLong ? 3 : cell.IsWord ? 2 : 1;
    out.push_back({name, bytes});
  }
  return out;
}

// Gives the bit-0 cell of a register, or nullptr when the name is not found. The lookup leaves its
// result in the device's FoundRegister, and callers read the bank from there afterwards, so they
// must do so before another lookup.
const RegisterMapCell* CellOf(SkeletonFixture& f, const std::string& name) {
  SymbolLookupContext lookup = f.c().Lookup();
  if (!FindRegisterSymbol(lookup, name)) return nullptr;
  const FoundRegister& at = f.device().FoundRegister;
  return &f.device().RegisterMap(at.Bank, at.Address, 0);
}

bool Has(const std::vector<Declared>& v, const std::string& name) {
  return std::any_of(v.begin(), v.end(), [&](const Declared& d) { return d.name == name; });
}

// The size tells three cases apart: -1 for a name that was not declared, 0 for a bit, and
// otherwise the number of bytes. A plain 0 for a missing name would look like a bit.
int BytesOf(const std::vector<Declared>& v, const std::string& name) {
  auto it = std::find_if(v.begin(), v.end(), [&](const Declared& d) { return d.name == name; });
  return it == v.end() ? -1 : it->bytes;
}

}  // namespace

// This runs the whole compile, so the program's own variable shows up behind the run-time
// registers. The list is compared as a whole, which makes an extra, missing or moved register
// fail.
TEST(RuntimeRegisters, WorkRegistersComeFirstAtTheProgramsWidestWidth) {
  struct Case {
    const char* dim;
    std::vector<Declared> expected;
  };
  // The four WREGs follow the widest variable, at 1, 2 or 3 bytes, while T0REG and TABREG stay at
  // one byte. Only the LONG program gets BCount, and it stands ahead of WREG1.
  const Case cases[] = {
      {"DIM a AS BYTE",
       {{"WREG1", 1}, {"WREG2", 1}, {"WREG3", 1}, {"WREG4", 1}, {"T0REG", 1}, {"TABREG", 1}, {"a", 1}}},
      {"DIM a AS WORD",
       {{"WREG1", 2}, {"WREG2", 2}, {"WREG3", 2}, {"WREG4", 2}, {"T0REG", 1}, {"TABREG", 1}, {"a", 2}}},
      {"DIM a AS LONG",
       {{"BCount", 1}, {"WREG1", 3}, {"WREG2", 3}, {"WREG3", 3}, {"WREG4", 3}, {"T0REG", 1}, {"TABREG", 1}, {"a", 3}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dim);
    CompileFixture f({k.dim}, -1, "16F877A");
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    EXPECT_EQ(DeclaredVariables(f.model->device), k.expected);
  }
}

// Each block builds its own fixture, because the declarations change the model's settings and fill
// its RAM. A feature left on from one block would alter the registers of the next.
TEST(RuntimeRegisters, FeaturesAddTheirRegistersAndSwitchOffWhatTheDeviceLacks) {
  {
    SCOPED_TRACE("USB outside the 18-series");
    SkeletonFixture f("16F877A");
    f.model->UsbSettings.Enabled = true;
    f.model->UsbSettings.Interrupt = true;
    // The statement compile is handed in as the declarer, so the registers pass through the same
    // DIM handling as in a project's compile.
    DeclareRuntimeRegisters(f.c(), CompileStatementTokens);
    EXPECT_FALSE(f.model->UsbSettings.Enabled);
    for (const Declared& d : DeclaredVariables(f.device())) EXPECT_EQ(d.name.find("REGUSB_"), std::string::npos);
  }
  // Both rounds use the same counter and differ only in the second interrupt entry, so a
  // difference in the context copies comes from that entry.
  for (const bool besideTimer : {false, true}) {
    SCOPED_TRACE(besideTimer ? "counter 2, 24 bits, beside a timer-0 SUB" : "counter 2, 24 bits");
    SkeletonFixture f("16F877A");
    f.model->CounterSettings[2].ENABLE = 1;
    f.model->CounterSettings[2].BIT = 2;
    f.c().records.InterruptTable[0] = "RBIF";
    if (besideTimer) f.c().records.InterruptTable[1] = "T0IF";
    DeclareRuntimeRegisters(f.c(), CompileStatementTokens);
    // No DIM line is compiled here. The 24-bit counter takes three bytes in COUNT2, and that alone
    // widens WREG1 to three as well.
    const auto v = DeclaredVariables(f.device());
    EXPECT_EQ(BytesOf(v, "COUNT2"), 3);
    EXPECT_EQ(BytesOf(v, "CnT_2"), 0);
    EXPECT_EQ(BytesOf(v, "CnT_Old2"), 0);
    EXPECT_EQ(BytesOf(v, "WREG1"), 3);
    EXPECT_TRUE(Has(v, "w_temp") && Has(v, "status_temp"));
    // The counters' handler alone changes no work register: the routine keeps no copies of them.
    EXPECT_EQ(BytesOf(v, "WREG4_temp"), besideTimer ? 3 : -1);
    EXPECT_EQ(Has(v, "TABREG_temp"), besideTimer);
    EXPECT_TRUE(f.model->AnyInterruptEnabled);
  }
  {
    SCOPED_TRACE("GP2 without ADCON0, MM53200 with 12 bits");
    SkeletonFixture f("16F84A");
    f.model->GP2.Enable = true;
    // Twelve bits do not fit one byte, so REG53200 takes two, and the work registers are widened
    // to two with it.
    f.model->Mm53200Settings.Abi53200 = true;
    f.model->Mm53200Settings.Bit53200 = 12;
    DeclareRuntimeRegisters(f.c(), CompileStatementTokens);
    const auto v = DeclaredVariables(f.device());
    // No RuntimeSettingGuard is alive in this block, so the switched-off setting can still be read
    // from the model after the declarations.
    EXPECT_FALSE(f.model->GP2.Enable);
    EXPECT_FALSE(Has(v, "GP2REG"));
    EXPECT_EQ(BytesOf(v, "REG53200"), 2);
    EXPECT_EQ(BytesOf(v, "WREG1"), 2);
  }
  {
    SCOPED_TRACE("USB with its interrupt on an 18-series device");
    SkeletonFixture f("18F4550");
    f.model->UsbSettings.Enabled = true;
    f.model->UsbSettings.Interrupt = true;
    // The two report sizes differ on purpose: the expected ArrayLength of 15 is one less than the
    // larger one, 16, and equal sizes could not show which one counts.
    f.model->UsbSettings.ReportBufferInput = 8;
    f.model->UsbSettings.ReportBufferOutput = 16;
    DeclareRuntimeRegisters(f.c(), CompileStatementTokens);
    const auto v = DeclaredVariables(f.device());
    EXPECT_TRUE(f.model->AnyInterruptEnabled);
    EXPECT_TRUE(Has(v, "w_temp") && Has(v, "BSR_temp") && Has(v, "REGUSB_Buffer_Ctr"));
    const RegisterMapCell* io = CellOf(f, "REGUSB_Buffer_IO");
    // A fatal check is needed here, since the next line reads through the pointer.
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->ArrayLength, 15);
    SymbolLookupContext lookup = f.c().Lookup();
    ASSERT_TRUE(FindBitSymbol(lookup, "HID_Send_R", ""));
    EXPECT_EQ(f.device().FoundRegister.Bit, 2);
  }
}

// The pins are given as port bits, but the aliases must name the same bit of the direction
// register: "PORTB,1" has to yield SCL_BIT as bit 1 of TRISB. The second device covers the other
// naming, where GPIO goes with TRISIO.
TEST(RuntimeRegisters, SoftwareI2cPinsAliasTheirDirectionBits) {
  struct Case {
    const char* device;
    const char* scl;
    const char* sda;
    const char* tris;
  };
  for (const Case& k : {Case{"16F84A", "PORTB,1", "PORTB,2", "TRISB"}, Case{"12F675", "GPIO,1", "GPIO,2", "TRISIO"}}) {
    SCOPED_TRACE(k.device);
    SkeletonFixture f(k.device);
    f.model->SSp.IC2Enable = 1;
    f.model->SSp.SSPmode = 8;
    f.model->SSp.IC2scl = k.scl;
    f.model->SSp.IC2sda = k.sda;
    DeclareRuntimeRegisters(f.c(), CompileStatementTokens);
    // A pin text that is refused would show up as a message, so the messages are checked first and
    // printed when there are some.
    EXPECT_TRUE(f.diagnostics.lines.empty()) << ::testing::PrintToString(f.diagnostics.lines);
    for (const auto& [alias, bit] : {std::pair{"SCL_BIT", 1}, std::pair{"SDA_BIT", 2}}) {
      SymbolLookupContext lookup = f.c().Lookup();
      ASSERT_TRUE(FindBitSymbol(lookup, alias, k.tris)) << alias;
      EXPECT_EQ(f.device().FoundRegister.Bit, bit);
    }
  }
}

// The device has neither an 18-series core nor ADCON0, so one declaration run switches off both
// settings that the guard remembers.
TEST(RuntimeRegisters, TheCompileOnlyGuardPutsSwitchedOffSettingsBack) {
  SkeletonFixture f("16F84A");
  f.model->UsbSettings.Enabled = true;
  f.model->GP2.Enable = true;
  {
    // The guard has to exist before the declarations run, because it keeps the values it finds
    // when it is made. The inner block ends its life, and the checks after the block see what its
    // destructor put back.
    RuntimeSettingGuard guard(*f.model);
    DeclareRuntimeRegisters(f.c(), CompileStatementTokens);
    EXPECT_FALSE(f.model->UsbSettings.Enabled);
    EXPECT_FALSE(f.model->GP2.Enable);
  }
  EXPECT_TRUE(f.model->UsbSettings.Enabled);
  EXPECT_TRUE(f.model->GP2.Enable);
}

// The copies that the vectors write before selecting a bank: shared RAM on
// the 14-bit core (bank 0 will do after STATUS is cleared), access RAM on the
// 18-series, whatever took RAM first.
TEST(RuntimeRegisters, VectorContextCopiesArePlacedWhereTheVectorReachesThem) {
  for (const char* device : {"16F877A", "16F628A", "16F84A", "12F675", "16F88", "18F452", "18F4550"}) {
    SCOPED_TRACE(device);
    SkeletonFixture f(device);
    // Only a name that begins with "18" counts: 18F452 does, 16F88 does not. The low-priority
    // copies are asked for on those devices alone.
    const bool qor18 = std::string(device).rfind("18", 0) == 0;
    f.model->AnyInterruptEnabled = true;
    f.model->AnyLowPriority = qor18;
    f.model->GLcd.Enable = true;  // many registers ask for RAM besides
    DeclareRuntimeRegisters(f.c(), CompileStatementTokens);
    std::vector<std::string> names = {"w_temp", "status_temp"};
    if (qor18) names.insert(names.end(), {"w_temp_Low", "status_temp_Low"});
    else names.insert(names.end(), {"pclath_temp", "fsr_temp"});
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const RegisterMapCell* cell = CellOf(f, name);
      ASSERT_NE(cell, nullptr);
      // The bank belongs to the lookup that CellOf has just made, so it is read before the next
      // name is looked up.
      const int bank = f.device().FoundRegister.Bank;
      // On the 14-bit core w_temp has the stricter rule. W must be saved before any other
      // instruction changes it, while the interrupted code's bank is still selected, so its cell
      // must answer in whichever bank that is. The other copies may also lie in bank 0.
      if (qor18) EXPECT_EQ(cell->CellKind, kCellAccessRam);
      else if (name == "w_temp") EXPECT_EQ(cell->CellKind, kCellMirrorFirst);
      else EXPECT_TRUE(cell->CellKind == kCellMirrorFirst || bank == 0);
    }
  }
}

// The copy is returned for the compile to refuse; the declaration posts nothing.
TEST(RuntimeRegisters, AVectorCopyWithoutRoomIsReturned) {
  SkeletonFixture f("16F877A");
  f.model->AnyInterruptEnabled = true;
  // Something took the whole shared RAM before.
  for (int n = 0; n < 16; ++n) {
    // Shared RAM is the only place offered, so sixteen successful placements use up sixteen of its
    // bytes and none of bank 0.
    const Placement shared[] = {kSharedRamPlace};
    ASSERT_TRUE(PlaceVariable(f.c(), {"x" + std::to_string(n), VariableType::Byte, 0, {}, "0"}, shared));
  }
  // Only w_temp comes back: the other copies can fall back to bank 0, as the lookup of status_temp
  // below confirms.
  EXPECT_EQ(DeclareRuntimeRegisters(f.c(), CompileStatementTokens), std::vector<std::string>{"w_temp"});
  EXPECT_EQ(f.model->compiler.PrepassErrorCount, 0);
  EXPECT_TRUE(f.diagnostics.lines.empty());
  const RegisterMapCell* status = CellOf(f, "status_temp");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(f.device().FoundRegister.Bank, 0);
}

// The list is checked in three stages on one model, each adding features to those before, so the
// exact start, end and length show where a feature's names go.
TEST(ReservedNames, FixedListWithTheEnabledLibrariesNames) {
  SkeletonFixture f("18F4550");
  ProjectModel& m = *f.model;
  BuildReservedNames(m);
  // This is a reference to the model's own string, so the later checks see the result of each new
  // build without fetching it again.
  const std::string& list = m.compiler.ReservedNameList;
  EXPECT_EQ(list.rfind("WREG_I2C_DFSRH\nWREG_I2C_DFSR\n", 0), 0u);
  EXPECT_TRUE(list.ends_with("\nWREG4_temp\nWREG4_temp_Low\n"));
  // Each name ends in a line feed, so counting line feeds counts names: 64 for the device with no
  // feature switched on.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 46 + 10 + 8);
  // The line feeds on both sides make the search match a whole name and not a part of a longer
  // one.
  EXPECT_NE(list.find("\nWREG_I2C_TxWrWr\n"), std::string::npos);
  EXPECT_EQ(list.find("BCount"), std::string::npos);

  m.Rc5.Enabled = true;
  m.CounterSettings[1].ENABLE = 1;
  m.Matrix.Enable = true;
  m.GLcd.Enable = true;
  m.UsbSettings.Enabled = true;
  BuildReservedNames(m);
  EXPECT_EQ(list.rfind("RC5_Buffer\n", 0), 0u);
  EXPECT_NE(list.find("\nWREG4_temp_Low\nCOUNT1\nCnT_1\nCnT_Old1\nCnT_Port\nMatrixByte0\n"), std::string::npos);
  EXPECT_TRUE(list.ends_with("\nREGUSB_Buffer_desc\nREGUSB_packet\n"));
  // The 64 names from before are counted once more, not twice, which shows that a build replaces
  // the old list. The five features switched on above bring 7, 4, 4, 18 and 20 names, 117 in all.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 7 + 46 + 10 + 8 + 4 + 4 + 18 + 20);

  // The bits the USART, I2C and 1-Wire libraries leave beside a handler,
  // and the interrupt routines' copies of them, while each is in use.
  m.Rs232Settings.Cek232 = true;
  m.SSp.IC2Enable = 1;
  m.OWire.Enable = true;
  BuildReservedNames(m);
  EXPECT_TRUE(list.ends_with("\nREGUSB_packet\nRX_Unread\nI2C_Error_temp\nI2C_Error_temp_Low\nOW_IOBit_temp\n"
                             "OW_IOBit_temp_Low\n"));
}
