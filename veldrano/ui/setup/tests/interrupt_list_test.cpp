// The interrupt list of real devices, and the check rules over the project's
// interrupt records.
#include "veldrano/ui/setup/interrupt_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/project/device/device_test_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/setup/interrupt_selection.h"

namespace veldrano::setup {
namespace {

// Loads the named device and asks the list builder for its items, answering each name it asks
// about from the device's symbols. A failed load is only recorded, so the build still runs and the
// calling test goes on. The lambda holds the lookup by reference, which works because the builder
// is called while this function is still running.
std::vector<InterruptItem> ListOf(const std::string& device) {
  testing::LoadedDevice loaded;
  EXPECT_TRUE(loaded.Load(device, VELDRANO_DATA_DIR)) << device;
  SymbolLookupContext lookup = loaded.Lookup(device);
  return BuildInterruptList([&lookup](std::string_view name) { return FindBitSymbol(lookup, name, ""); });
}

// The position of the first item with this text; -1 when absent.
int Find(const std::vector<InterruptItem>& items, const std::string& text) {
  // The whole text has to match, runs of blanks included, so a shifted column in an item's text
  // shows up here as -1.
  const auto it = std::find_if(items.begin(), items.end(), [&](const InterruptItem& i) { return i.text == text; });
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// Checks the text, flag and priority names of chosen items on a device with priority bits. One
// flag can stand behind two items, as INT1IF does for its two edges and CCP1IF for capture and
// compare.
TEST(InterruptListTest, ItemsOfAnEighteenSeriesDevice) {
  const std::vector<InterruptItem> items = ListOf("18F452");
  struct Case {
    const char* text;
    const char* flag;
    const char* priority;
  };
  const Case cases[] = {
      {"INT1IF  external interrupt Flag bit  On pin INT1", "INT1IF", "INT1IP"},
      {"INT1IF  external interrupt Flag bit Off pin INT1", "INT1IF", "INT1IP"},
      {"RBIF    Port change interrupt", "RBIF", "RBIP"},
      {"TMR1IF  Overflow interrupt1", "TMR1IF", "TMR1IP"},
      {"TMR2IF  A TMR2 TO PR2 match occurred", "TMR2IF", "TMR2IP"},
      {"CCP1IF  A TMR1 register capture occurred1", "CCP1IF", "CCP1IP"},
      {"CCP1IF  A TMR1 register compare match occurred1", "CCP1IF", "CCP1IP"},
      {"SSPIF   A transmission/reception has taken place", "SSPIF", "SSPIP"},
      // External interrupt 0 is always of high priority: no priority bit.
      {"INT0IF  external interrupt Flag bit  On pin INT0", "INT0IF", ""},
  };
  for (const Case& c : cases) {
    const int k = Find(items, c.text);
    // The assert ends the test before -1 is cast to an unsigned index, which would read far
    // outside the vector.
    ASSERT_GE(k, 0) << c.text;
    EXPECT_EQ(items[static_cast<std::size_t>(k)].flag, c.flag) << c.text;
    EXPECT_EQ(items[static_cast<std::size_t>(k)].priority, c.priority) << c.text;
  }
  // The "Off" variant follows its "On" item; sources keep their order.
  const int on = Find(items, cases[0].text);
  // The cases serve as positions here: case 8 (INT0IF) comes before case 0 (INT1IF On), then case
  // 2 (RBIF), then case 3 (TMR1IF).
  EXPECT_EQ(Find(items, cases[1].text), on + 1);
  EXPECT_LT(Find(items, cases[8].text), on);
  EXPECT_LT(on, Find(items, cases[2].text));
  EXPECT_LT(Find(items, cases[2].text), Find(items, cases[3].text));
}

TEST(InterruptListTest, ItemsOfAFourteenBitDeviceHaveNoPriority) {
  const std::vector<InterruptItem> items = ListOf("16F877A");
  ASSERT_FALSE(items.empty());
  EXPECT_GE(Find(items, "RBIF    Port change interrupt"), 0);
  EXPECT_GE(Find(items, "TMR1IF  Overflow interrupt1"), 0);
  // The two edges of the external interrupt, each named.
  const int intf = Find(items, "INTF    external interrupt Flag bit  On pin INT0");
  // Without this stop, an absent item would give -1, and the next line would then compare item 0.
  ASSERT_GE(intf, 0);
  EXPECT_EQ(items[static_cast<std::size_t>(intf) + 1].text, "INTF    external interrupt Flag bit Off pin INT0");
  for (const InterruptItem& item : items) EXPECT_EQ(item.priority, "") << item.text;
}

TEST(InterruptListTest, ADeviceWithoutFlagsListsNothing) {
  // Plain predicates stand in for a device, so both extremes of the builder are reached without
  // loading data.
  EXPECT_TRUE(BuildInterruptList([](std::string_view) { return false; }).empty());
  // Every name a bit: the list stops at 46 items.
  EXPECT_EQ(BuildInterruptList([](std::string_view) { return true; }).size(), 46u);
}

// KeyOfFlag swaps the number in a flag for an x and hands it back apart, so INT0IF and INT1IF
// share the key INTxIF. Some names stay whole with an empty number: TMR2IF, TMR4IF and ECCP1IF do,
// while TMR3IF becomes TMRxIF with 3.
TEST(InterruptListTest, DescriptionKeysAndPriorityNames) {
  struct Case {
    const char* flag;
    const char* key;
    const char* number;
  };
  const Case cases[] = {
      {"INT0IF", "INTxIF", "0"}, {"CCP2IF", "CCPxIF", "2"}, {"IOC3", "IOCx", "3"},    {"C1IF", "CxIF", "1"},
      {"T0IF", "TxIF", "0"},     {"INT1F", "INTxF", "1"},   {"RBIF", "RBIF", ""},     {"TMRIF", "TMRIF", ""},
      {"ECCP1IF", "ECCP1IF", ""}, {"TMR2IF", "TMR2IF", ""}, {"TMR4IF", "TMR4IF", ""}, {"TMR3IF", "TMRxIF", "3"},
  };
  for (const Case& c : cases) {
    const DescriptionKey key = KeyOfFlag(c.flag);
    EXPECT_EQ(key.key, c.key) << c.flag;
    EXPECT_EQ(key.number, c.number) << c.flag;
  }
  // Only the closing F turns into P; the digit stays, even in ECCP1IF, which KeyOfFlag leaves
  // whole.
  EXPECT_EQ(PriorityName("INT1IF"), "INT1IP");
  EXPECT_EQ(PriorityName("RBIF"), "RBIP");
  EXPECT_EQ(PriorityName("ECCP1IF"), "ECCP1IP");
}

// Items 0/1 and 3/4 are partners; item 2 has no priority bit.
class SelectionTest : public ::testing::Test {
 protected:
  // The item fields run flag, text, priority. Partners are neighbours with the same flag, which is
  // why their order in this list matters to the tests.
  SelectionTest() {
    items = {{"INT1IF", "INT1IF  On", "INT1IP"},
             {"INT1IF", "INT1IF  Off", "INT1IP"},
             {"INT0IF", "INT0IF  On", ""},
             {"CCP1IF", "CCP1IF  capture", "CCP1IP"},
             {"CCP1IF", "CCP1IF  compare", "CCP1IP"}};
    // The records start out filled with ones and "old", so that the store has something to
    // overwrite or clear.
    model.InterruptEnabled.fill(1);
    model.InterruptLowPriority.fill(0);
    model.InterruptSubNames.fill("old");
    StoreInterruptList(model, items);
    // Storing keeps the checks by position, so the ones would survive for the five items; clearing
    // them afterwards lets each test start with nothing checked.
    model.InterruptEnabled.fill(0);
  }
  int16_t On(int k) const { return model.InterruptEnabled[static_cast<std::size_t>(k)]; }
  int16_t Low(int k) const { return model.InterruptLowPriority[static_cast<std::size_t>(k)]; }
  std::vector<InterruptItem> items;
  ProjectModel model;
};

TEST_F(SelectionTest, StoringTheListClearsWhatLiesBeyondIt) {
  // All the records are set again, so the five that belong to items can be told from those beyond,
  // which must drop to 0.
  model.InterruptEnabled.fill(1);
  StoreInterruptList(model, items);
  EXPECT_EQ(model.InterruptSubNames[4], "CCP1IF  compare");
  EXPECT_EQ(model.InterruptFlagBits[4], "CCP1IF");
  EXPECT_EQ(model.InterruptSubNames[5], "");
  EXPECT_EQ(On(4), 1);  // kept by position
  EXPECT_EQ(On(5), 0);
  EXPECT_EQ(On(45), 0);
  // Both summaries follow from the records after the store: five are enabled and none has low
  // priority.
  EXPECT_TRUE(model.AnyInterruptEnabled);
  EXPECT_FALSE(model.AnyLowPriority);
}

TEST_F(SelectionTest, CheckingAnItemUnchecksItsPartnerOnEitherSide) {
  // False means that no USB notice is due; the check itself has been made, as the lines below
  // show.
  EXPECT_FALSE(CheckInterrupt(model, items, 0, true));
  EXPECT_TRUE(model.InterruptListChanged);
  EXPECT_TRUE(model.AnyInterruptEnabled);
  // The priority has to come after the check, since an unchecked item refuses it.
  CheckPriority(model, items, 0, true);
  EXPECT_EQ(Low(0), 1);
  // The partner after it, then back: each check clears the other and its priority.
  CheckInterrupt(model, items, 1, true);
  EXPECT_EQ(On(0), 0);
  EXPECT_EQ(Low(0), 0);
  EXPECT_EQ(On(1), 1);
  CheckInterrupt(model, items, 0, true);
  EXPECT_EQ(On(0), 1);
  EXPECT_EQ(On(1), 0);
  // Item 2 is no partner of either neighbour.
  CheckInterrupt(model, items, 2, true);
  EXPECT_EQ(On(0), 1);
  EXPECT_EQ(On(2), 1);
  EXPECT_EQ(On(3), 0);
  // The last position has no item after it.
  CheckInterrupt(model, items, 4, true);
  // Item 3 finds its partner behind it and unchecks item 4, so the rule works from the first of a
  // pair as well as from the second.
  CheckInterrupt(model, items, 3, true);
  EXPECT_EQ(On(4), 0);
  EXPECT_EQ(On(3), 1);
}

TEST_F(SelectionTest, UncheckingAnItemClearsItsPriority) {
  CheckInterrupt(model, items, 3, true);
  CheckPriority(model, items, 3, true);
  // Unchecking must also drop the low priority, or AnyLowPriority would stay set with no interrupt
  // enabled.
  CheckInterrupt(model, items, 3, false);
  EXPECT_EQ(On(3), 0);
  EXPECT_EQ(Low(3), 0);
  EXPECT_FALSE(model.AnyInterruptEnabled);
  EXPECT_FALSE(model.AnyLowPriority);
}

TEST_F(SelectionTest, APriorityNeedsACheckedItemWithAPriorityBit) {
  CheckPriority(model, items, 3, true);  // item unchecked
  EXPECT_EQ(Low(3), 0);
  CheckInterrupt(model, items, 2, true);
  CheckPriority(model, items, 2, true);  // no priority bit
  EXPECT_EQ(Low(2), 0);
  // Partner priorities: at most one of them.
  CheckInterrupt(model, items, 3, true);
  // Written straight into the record, because CheckInterrupt would uncheck item 3 on the way.
  model.InterruptEnabled[4] = 1;  // both partners checked, as a stored file may have them
  CheckPriority(model, items, 4, true);
  // The later choice wins: item 4 had the low priority and loses it to item 3, though both stay
  // checked.
  CheckPriority(model, items, 3, true);
  EXPECT_EQ(Low(3), 1);
  EXPECT_EQ(Low(4), 0);
}

TEST_F(SelectionTest, CheckingWithUsbOnAsksForTheNoticeAndKeepsTheCheck) {
  model.UsbSettings.Enabled = true;
  // The result asks the caller to show the notice. Unchecking the same item, further down, returns
  // false even with USB on.
  EXPECT_TRUE(CheckInterrupt(model, items, 2, true));
  EXPECT_EQ(On(2), 1);
  EXPECT_FALSE(CheckInterrupt(model, items, 2, false));
}

TEST(HintTest, OnlyPointsOverAnItemGiveAText) {
  EXPECT_EQ(HintItem(0, 3), 0);
  EXPECT_EQ(HintItem(2, 3), 2);
  EXPECT_EQ(HintItem(3, 3), std::nullopt);  // the count itself is past the end
  EXPECT_EQ(HintItem(-1, 3), std::nullopt);
  // 0x10002 is 65538; cut to 16 bits it would be 2, a valid item, so the test fails if the index
  // is narrowed before the range check.
  EXPECT_EQ(HintItem(0x10002, 3), std::nullopt);  // outside the items
  // With no items even index 0 is past the end.
  EXPECT_EQ(HintItem(0, 0), std::nullopt);
}

}  // namespace
}  // namespace veldrano::setup
