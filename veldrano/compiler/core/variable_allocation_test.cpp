/*
 * Checks how variables are given bytes and bits in a chip's register map, and how much room is
 * reported as left. A test builds a RamFixture, makes some bytes taken or changes their CellKind,
 * then requests variables through Place or AllocateVariable. It reads the result back from the map
 * cells and from the position in VariableSymbolList, written as bank/address. Requests within a
 * test share one map, so their order matters: each expected address depends on what the earlier
 * ones took. The last test calls the fit queries and the cell-level allocators directly.
 */
#include "veldrano/compiler/core/variable_allocation.h"

#include <gtest/gtest.h>

#include "veldrano/compiler/core/variable_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::Declaration;
using veldrano::compiler::testing::RamFixture;

namespace {

// A single request with no fallback. Tests that pass it instead of the default kScalarPlaces see a
// failure when ordinary cells run out, not a move to another kind of RAM.
constexpr Placement kOrdinary[] = {{kCellOrdinary, kBankLimit - 1}};

// Names every free byte of bank `bank` from `from` to `to`.
void Fill(RamFixture& r, int bank, int from, int to) {
  // Only the bit 0 cell gets the name, as with the register bytes RamFixture sets up; the tests
  // count on that being enough to make the whole byte taken. Both ends are included.
  for (int a = from; a <= to; ++a) r.cell(bank, a).RegisterName = "TAKEN";
}

}  // namespace

TEST(VariableAllocation, WordThenByteTakeTheFirstFreeBytesInOrder) {
  RamFixture r;
  ASSERT_TRUE(r.Place("a", VariableType::Word, 0, kOrdinary));
  ASSERT_TRUE(r.Place("b", VariableType::Byte, 0, kOrdinary));
  EXPECT_EQ(r.FirstPosition("a"), "0/32");
  EXPECT_EQ(r.FirstPosition("b"), "0/34");
  // The word starts at 32, so 33 is its second byte. Its name and IsWord mark must stand on all
  // eight bit cells, not on bit 0 alone.
  for (int bit = 0; bit < 8; ++bit) {
    EXPECT_EQ(r.cell(0, 33, bit).RegisterName, "a");
    EXPECT_TRUE(r.cell(0, 33, bit).IsWord);
  }
  EXPECT_EQ(r.cell(0, 34).RegisterName, "b");
  EXPECT_EQ(r.cell(0, 34).Address, 34);
  EXPECT_EQ(r.cell(0, 35).RegisterName, "");
  EXPECT_TRUE(r.c().records.FeatureUse.UsesWordVariables);
  EXPECT_FALSE(r.c().records.FeatureUse.UsesLongVariables);
}

TEST(VariableAllocation, ArraysRecordBoundAddressAndArrayMarkOnEveryByte) {
  RamFixture r;
  Fill(r, 0, 32, 100);
  // The bound is the last index: 2 means elements 0 to 2, and three LONGs of 3 bytes each fill
  // 101..109.
  ASSERT_TRUE(r.Place("l", VariableType::Long, 2, kOrdinary));  // 9 bytes from 101
  for (int a = 101; a <= 109; ++a) {
    EXPECT_EQ(r.cell(0, a).RegisterName, "l") << a;
    EXPECT_TRUE(r.cell(0, a).IsLong) << a;
    EXPECT_EQ(r.cell(0, a).ArrayLength, 2) << a;
    EXPECT_TRUE(r.cell(0, a).ArrayFlag) << a;
    EXPECT_EQ(r.cell(0, a).Address, a) << a;
  }
  EXPECT_EQ(r.cell(0, 110).RegisterName, "");
  // Bound 0 declares a single variable, so the byte at 110 gets no array mark although an array
  // ends just below it.
  ASSERT_TRUE(r.Place("w", VariableType::Byte, 0, kOrdinary));
  EXPECT_FALSE(r.cell(0, 110).ArrayFlag);
  // The linear address of a byte in bank 1 counts the banks below.
  Fill(r, 0, 111, 127);
  ASSERT_TRUE(r.Place("hi", VariableType::Byte, 0, kOrdinary));
  EXPECT_EQ(r.FirstPosition("hi"), "1/32");
  EXPECT_EQ(r.cell(1, 32).Address, 128 + 32);
}

TEST(VariableAllocation, ByteArrayTriesOnlyTheFirstFreeByteOfEachBank) {
  RamFixture r;
  Fill(r, 0, 82, 90);  // bank 0: 50 free bytes at 32, then 37 more at 91
  ASSERT_TRUE(r.Place("buf", VariableType::Byte, 39, kOrdinary));  // 40 bytes fit at 32
  EXPECT_EQ(r.FirstPosition("buf"), "0/32");
  // The 37 free bytes at 91 would hold these 30, but bank 0's first free byte is now 72, after buf
  // took 32..71. The search goes on to bank 1 without trying 91.
  ASSERT_TRUE(r.Place("big", VariableType::Byte, 29, kOrdinary));  // 30 bytes: 72..81 is too short
  EXPECT_EQ(r.FirstPosition("big"), "1/32");
}

TEST(VariableAllocation, WideVariablesNeverRunPastTheBanksLast) {
  // With only one bank, a variable that does not fit has nowhere else to go, so the refusals below
  // come from the bank's end.
  RamFixture r(1);
  Fill(r, 0, 32, 125);  // 126 and 127 free
  // A LONG needs 3 bytes and a WORD array of bound 1 needs 4, but only 2 are free. The single WORD
  // then fits exactly in 126..127.
  EXPECT_FALSE(r.Place("l", VariableType::Long, 0, kOrdinary));
  EXPECT_FALSE(r.Place("w", VariableType::Word, 1, kOrdinary));
  ASSERT_TRUE(r.Place("w", VariableType::Word, 0, kOrdinary));
  EXPECT_EQ(r.FirstPosition("w"), "0/126");
  // The refused LONG must leave no trace in the feature records.
  EXPECT_FALSE(r.c().records.FeatureUse.UsesLongVariables);
  // A bank whose First equals its Last is never used.
  RamFixture single(1);
  single.device().BankTable[0] = {40, 40};
  EXPECT_FALSE(single.Place("b", VariableType::Byte, 0, kOrdinary));
  // A BIT fails too, since no holder exists yet and a new one needs a free byte.
  EXPECT_FALSE(single.Place("f", VariableType::Bit, 0, kOrdinary));
}

TEST(VariableAllocation, NineBitsFillOneHolderAndStartTheNext) {
  RamFixture r;
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(r.Place("f" + std::to_string(i), VariableType::Bit));
  // The fixture sets WorkRegisterCounter to 4 and the counter is raised for each new holder, so
  // the first is WREG5 and the ninth bit opens WREG6.
  EXPECT_EQ(r.cell(0, 32).RegisterName, "WREG5");
  EXPECT_TRUE(r.cell(0, 32).HoldsBitVariables);
  for (int bit = 0; bit < 8; ++bit) {
    EXPECT_EQ(r.cell(0, 32, bit).BitName, "f" + std::to_string(bit));
    EXPECT_EQ(r.cell(0, 32, bit).BitNumberText, std::to_string(bit));
  }
  EXPECT_EQ(r.cell(0, 33).RegisterName, "WREG6");
  EXPECT_EQ(r.cell(0, 33, 0).BitName, "f8");
  EXPECT_EQ(r.cell(0, 33, 1).BitName, "");
  EXPECT_EQ(r.device().WorkRegisterCounter, 6);
  // The symbol list gives a BIT the position of its holder byte; the bit number is kept in the map
  // cell.
  EXPECT_EQ(r.FirstPosition("f7"), "0/32");
  EXPECT_EQ(r.FirstPosition("f8"), "0/33");
  EXPECT_NE(r.device().PinFunctionNameList.str().find("\nf8\n"), std::string::npos);
}

TEST(VariableAllocation, BitsGoOnlyIntoHoldersOfTheirKindAndNeverIntoANamedPortBitsByte) {
  RamFixture r;
  r.cell(0, 32).CellKind = kCellMirrorFirst;
  constexpr Placement shared[] = {kSharedRamPlace};
  ASSERT_TRUE(r.Place("s", VariableType::Bit, 0, shared));
  // The holder at 32 still has seven free bits, but it lies in a shared cell. An ordinary request
  // must open a new holder at 33 instead.
  ASSERT_TRUE(r.Place("o", VariableType::Bit, 0, kOrdinary));
  EXPECT_EQ(r.cell(0, 32, 0).BitName, "s");
  EXPECT_EQ(r.cell(0, 33).RegisterName, "WREG6");
  EXPECT_EQ(r.cell(0, 33, 0).BitName, "o");

  // A byte variable with a port pin named on its bit 0 holds no BIT variables.
  ASSERT_TRUE(r.Place("flags", VariableType::Byte, 0, kOrdinary));
  ASSERT_TRUE(AllocateVariable(r.c(), {"ready", VariableType::PortPin, 0, "flags", "0"}, kCellOrdinary));
  ASSERT_TRUE(r.cell(0, 34, 0).HoldsBitVariables);
  // The holder at 33 has bits 1 to 7 left, so x0 to x6 fill it and x7 must look further. Byte 34
  // has to be passed over even though its bit 0 is marked HoldsBitVariables.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(r.Place("x" + std::to_string(i), VariableType::Bit, 0, kOrdinary));
  for (int bit = 1; bit < 8; ++bit) EXPECT_EQ(r.cell(0, 34, bit).BitName, "") << bit;
}

TEST(VariableAllocation, PortPinNamesTheRegistersBit) {
  RamFixture r;
  r.cell(0, 6, 3).BitName = "RB3";
  // The register is found by name, and the pin's name replaces the one already on the bit. The
  // cell kind plays no part: PORTB accepts this call and the kCellOrdinary one below.
  ASSERT_TRUE(AllocateVariable(r.c(), {"led", VariableType::PortPin, 0, "PORTB", "3"}, kCellMirrorFirst));
  EXPECT_EQ(r.cell(0, 6, 3).BitName, "led");
  EXPECT_TRUE(r.cell(0, 6, 3).HoldsBitVariables);
  EXPECT_EQ(r.FirstPosition("led"), "0/6");
  EXPECT_NE(r.device().PinFunctionNameList.str().find("\nled\n"), std::string::npos);

  // An empty bit text stands for bit 0.
  ASSERT_TRUE(AllocateVariable(r.c(), {"pin0", VariableType::PortPin, 0, "PORTB", ""}, kCellOrdinary));
  EXPECT_EQ(r.cell(0, 6, 0).BitName, "pin0");

  // A register name that the device's symbols lack, or an empty one, is refused, and so is a bit
  // number above 7.
  for (const char* bad : {"PORTQ", ""}) {
    EXPECT_FALSE(AllocateVariable(r.c(), {"x", VariableType::PortPin, 0, bad, "1"}, kCellOrdinary)) << bad;
  }
  EXPECT_FALSE(AllocateVariable(r.c(), {"x", VariableType::PortPin, 0, "PORTB", "8"}, kCellOrdinary));
}

// A BIT array of n + 1 elements takes n / 8 + 1 adjacent holders at once, and
// its ArrayLength + 1 is the number of holder bytes.
TEST(VariableAllocation, BitArrayReservesEveryHolderItNeeds) {
  struct Case {
    int32_t bound;
    int holders;
  };
  // The bounds lie on both sides of each step: 7 / 8 + 1 is 1 holder, while 8 / 8 + 1 is 2.
  for (const Case& k : {Case{1, 1}, Case{4, 1}, Case{7, 1}, Case{8, 2}, Case{12, 2}, Case{15, 2}, Case{19, 3},
                        Case{23, 3}, Case{31, 4}}) {
    SCOPED_TRACE(k.bound);
    RamFixture r;
    ASSERT_TRUE(r.Place("w", VariableType::Byte, 0, kOrdinary));
    ASSERT_TRUE(AllocateVariable(r.c(), {"f", VariableType::BitArray, k.bound, "BIT", ""}, kCellOrdinary));
    for (int h = 0; h < k.holders; ++h) {
      const RegisterMapCell& holder = r.cell(0, 33 + h);
      EXPECT_EQ(holder.RegisterName, "f_REG");
      EXPECT_EQ(holder.ArrayLength + 1, k.holders);
      // Unlike the WREG holders of single BITs, an array's holder is not marked, even with bits to
      // spare: bound 12 names 13 of its 16 bits.
      EXPECT_FALSE(holder.HoldsBitVariables);
    }
    EXPECT_EQ(r.cell(0, 33 + k.holders).RegisterName, "");
    for (int e = 0; e < k.holders * 8; ++e) {
      EXPECT_EQ(r.cell(0, 33 + e / 8, e % 8).BitName, e <= k.bound ? "f" : "") << e;
    }
    EXPECT_EQ(r.FirstPosition("f"), "0/33");
    EXPECT_EQ(r.FirstPosition("f_REG"), "0/33");
    // A later byte variable lies after the last holder.
    ASSERT_TRUE(r.Place("after", VariableType::Byte, 0, kOrdinary));
    EXPECT_EQ(r.FirstPosition("after"), "0/" + std::to_string(33 + k.holders));
  }
}

TEST(VariableAllocation, BitArrayThatDoesNotFitChangesNothing) {
  RamFixture r(1);
  Fill(r, 0, 32, 125);  // two free bytes; bound 19 needs three holders
  // Copies taken before the request, so that an entry added before the lack of room is noticed
  // would show up as a difference.
  const std::string symbols = r.device().VariableSymbolList;
  const std::string pins = r.device().PinFunctionNameList;
  EXPECT_FALSE(r.Place("f", VariableType::BitArray, 19, kOrdinary));
  EXPECT_EQ(r.device().VariableSymbolList, symbols);
  EXPECT_EQ(r.device().PinFunctionNameList, pins);
  EXPECT_EQ(r.cell(0, 126).RegisterName, "");
  EXPECT_EQ(r.cell(0, 126, 0).BitName, "");
  // Bound 15 needs 15 / 8 + 1 = 2 holders, exactly the two bytes left, which also shows that the
  // refused request kept neither.
  EXPECT_TRUE(r.Place("g", VariableType::BitArray, 15, kOrdinary));
  EXPECT_EQ(r.cell(0, 127).RegisterName, "g_REG");
}

TEST(VariableAllocation, NamesContainingAnArraysNameAreNoHolders) {
  RamFixture r;
  // This name begins with the array's name, so a search for holders by part of a name would
  // wrongly put the array's bits into byte 32.
  ASSERT_TRUE(r.Place("flagsx", VariableType::Byte, 0, kOrdinary));
  ASSERT_TRUE(r.Place("flags", VariableType::BitArray, 9, kOrdinary));
  EXPECT_EQ(r.cell(0, 32, 0).BitName, "");
  EXPECT_EQ(r.FirstPosition("flags"), "0/33");
}

TEST(VariableAllocation, PlacementRequestsKeepToTheirKindAndBank) {
  RamFixture r;
  for (int a = 112; a <= 127; ++a) r.cell(0, a).CellKind = kCellMirrorFirst;
  r.cell(0, 120).CellKind = kCellAccessRam;

  constexpr Placement shared[] = {kSharedRamPlace};
  constexpr Placement access[] = {kAccessRamPlace};
  constexpr Placement bank0[] = {kBank0Place};
  ASSERT_TRUE(r.Place("w_temp", VariableType::Byte, 0, shared));
  EXPECT_EQ(r.FirstPosition("w_temp"), "0/112");
  ASSERT_TRUE(r.Place("a_temp", VariableType::Byte, 0, access));
  EXPECT_EQ(r.FirstPosition("a_temp"), "0/120");
  // The only access RAM cell went to a_temp. The request fails instead of falling back to free
  // cells of another kind.
  EXPECT_FALSE(r.Place("a2", VariableType::Byte, 0, access));

  Fill(r, 0, 32, 111);
  // Bank 0 still has free shared bytes and bank 1 is empty, yet a request for ordinary RAM in bank
  // 0 may use neither.
  EXPECT_FALSE(r.Place("s_temp", VariableType::Byte, 0, bank0));
  ASSERT_TRUE(r.Place("s_temp", VariableType::Byte, 0, kOrdinary));
  EXPECT_EQ(r.FirstPosition("s_temp"), "1/32");

  // The DIM order: a single variable prefers shared RAM, an array banked RAM.
  RamFixture d;
  for (int a = 112; a <= 127; ++a) d.cell(0, a).CellKind = kCellMirrorFirst;
  ASSERT_TRUE(d.Place("count", VariableType::Byte, 0, kScalarPlaces));
  ASSERT_TRUE(d.Place("buf", VariableType::Byte, 15, kArrayPlaces));
  EXPECT_EQ(d.FirstPosition("count"), "0/112");
  EXPECT_EQ(d.FirstPosition("buf"), "0/32");

  // Unimplemented and mirror cells are never places for variables.
  constexpr Placement never[] = {{kCellUnimplemented, kBankLimit - 1}, {kCellMirror, kBankLimit - 1}};
  // Gives the first request a free cell of the kind it names, so the refusal is due to the kind
  // and not to a lack of matching cells.
  d.cell(0, 50).CellKind = kCellUnimplemented;
  EXPECT_FALSE(d.Place("u", VariableType::Byte, 0, never));
  EXPECT_FALSE(d.Place("neg", VariableType::Byte, -1, kOrdinary));
}

TEST(VariableAllocation, LargestFittingBoundAndFreeRuns) {
  constexpr Placement access[] = {kAccessRamPlace};
  const auto largest = [](RamFixture& r, std::span<const Placement> places) {
    std::vector<int32_t> bounds;
    for (const VariableType type : {VariableType::Byte, VariableType::Word, VariableType::Long})
      bounds.push_back(LargestFittingBound(r.device(), type, places));
    return bounds;
  };
  RamFixture r(1);
  // The whole free range 32..127 of the bank: 96 bytes.
  EXPECT_EQ(largest(r, kOrdinary), (std::vector<int32_t>{95, 47, 31}));
  EXPECT_EQ(largest(r, access), (std::vector<int32_t>{-1, -1, -1}));
  // A byte array starts only at a bank's first free byte (32..59); WORD and
  // LONG arrays take the longer run 61..127.
  r.cell(0, 60).RegisterName = "x";
  // The run 32..59 has 28 bytes, giving bound 27. The run 61..127 has 67, enough for 33 WORDs or
  // 22 LONGs, giving bounds 32 and 21.
  EXPECT_EQ(largest(r, kOrdinary), (std::vector<int32_t>{27, 32, 21}));
  // The reported bound must agree with VariableFits: it fits, and one more element does not.
  for (const VariableType type : {VariableType::Byte, VariableType::Word, VariableType::Long}) {
    const int32_t bound = LargestFittingBound(r.device(), type, kOrdinary);
    EXPECT_TRUE(VariableFits(r.device(), Declaration("t", type, bound), kOrdinary));
    EXPECT_FALSE(VariableFits(r.device(), Declaration("t", type, bound + 1), kOrdinary));
  }
  Fill(r, 0, 32, 126);
  EXPECT_EQ(largest(r, kOrdinary), (std::vector<int32_t>{0, -1, -1}));
  Fill(r, 0, 127, 127);
  EXPECT_EQ(largest(r, kOrdinary), (std::vector<int32_t>{-1, -1, -1}));

  RamFixture f(1);
  // The last two arguments are the length and the start address. An empty run is free even at 500,
  // 97 bytes from 32 would pass 127, bank 31 is not on this device, and address 31 is a register.
  EXPECT_TRUE(IsFreeRun(f.device(), 0, kCellOrdinary, 0, 500));
  EXPECT_TRUE(IsFreeRun(f.device(), 0, kCellOrdinary, 96, 32));
  EXPECT_FALSE(IsFreeRun(f.device(), 0, kCellOrdinary, 97, 32));
  EXPECT_FALSE(IsFreeRun(f.device(), 31, kCellOrdinary, 1, 32));
  EXPECT_FALSE(IsFreeRun(f.device(), 0, kCellOrdinary, 2, 31));
  // The number after the address is the last offset, and the result counts the bytes that found no
  // room. Offsets 0 to 4 from 125 reach 129, so 128 and 129 are left over.
  EXPECT_EQ(AllocateByteCell(f.device(), 0, 125, 4, "tail", 4), 2);
  EXPECT_EQ(f.cell(0, 127).RegisterName, "tail");
  EXPECT_EQ(AllocateByteCell(f.device(), 0, 40, 1, "two", 1), 0);
  // Returns 0 although 125..127 already carry "tail": the result tells only of the bank's end, not
  // of taken bytes.
  EXPECT_EQ(AllocateLongCell(f.device(), 0, 119, 8, "l2", 2), 0);
  EXPECT_EQ(AllocateLongCell(f.device(), 0, 121, 8, "l3", 2), 2);  // stops after 127
  EXPECT_TRUE(f.cell(0, 124, 7).IsLong);
  EXPECT_EQ(f.cell(0, 124, 7).ArrayLength, 2);
  EXPECT_EQ(AllocateWordCell(f.device(), 0, 60, 3, "w2", 1), 0);
  EXPECT_EQ(f.cell(0, 63, 5).RegisterName, "w2");
  EXPECT_TRUE(f.cell(0, 63).IsWord);
}
