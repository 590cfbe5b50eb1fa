// The register views' texts on real devices: the grid by bank, the
// non-memory-mapped list, the bit popup and its placement.
#include "veldrano/ui/setup/register_map_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/project/device/device_test_support.h"

namespace veldrano::setup {
namespace {

// A failed load is only recorded as a test failure; the constructor still finishes and the test
// goes on with whatever was loaded.
struct Device {
  explicit Device(const std::string& name) : name(name) {
    EXPECT_TRUE(loaded.Load(name, VELDRANO_DATA_DIR)) << name;
  }
  SymbolLookupContext Lookup() { return loaded.Lookup(name); }
  std::string name;
  testing::LoadedDevice loaded;
};

// The text of the content cell of (bank, address) in the grid.
std::string Cell(const TextGrid& grid, int bank, int address) {
  // Row 0 is the header, so an address sits one row lower, and a bank takes two columns, address
  // then content. Bank 2, address 0x20 is row 33, column 5. at() throws outside the grid, which
  // fails the test instead of reading past the end.
  return grid.at(static_cast<std::size_t>(address) + 1).at(static_cast<std::size_t>(2 * bank + 1));
}

TEST(RegisterMapRowsTest, GridOfAFourBankDevice) {
  Device d("16F877A");
  const DeviceRecords& device = d.loaded.device;
  // BankCount holds the highest bank number, so 3 here means the four banks 0 to 3.
  ASSERT_EQ(device.BankCount, 3);
  ASSERT_EQ(device.BankTopAddress, 127);
  const std::size_t cellsBefore = device.RegisterMap.CellCount();
  const TextGrid grid = BuildRegisterGrid(device);
  EXPECT_EQ(device.RegisterMap.CellCount(), cellsBefore);  // reading makes no cell
  // 128 addresses and the header row.
  ASSERT_EQ(grid.size(), 129u);
  EXPECT_EQ(grid[0], (std::vector<std::string>{"Addr", "Bank 0", "Addr", "Bank 1", "Addr", "Bank 2", "Addr",
                                               "Bank 3"}));
  // Column 6 is the address column of bank 3. It counts through the banks in hex: 3 * 128 = 0x180
  // at the top and 0x180 + 127 = 0x1FF at the bottom.
  EXPECT_EQ(grid[1][6], "180");
  EXPECT_EQ(grid[128][6], "1FF");
  EXPECT_EQ(grid[1][0], "0");
  EXPECT_EQ(Cell(grid, 0, 5), "PORTA");
  EXPECT_EQ(Cell(grid, 2, 0x20), "GPR2");
  EXPECT_EQ(Cell(grid, 0, 0x20), "GPR0");
  EXPECT_EQ(Cell(grid, 0, 0x70), "GPR0 Mirror");  // the first mirror range
  EXPECT_EQ(Cell(grid, 1, 0x70), "Mirror");       // the ranges that follow it
  EXPECT_EQ(Cell(grid, 2, 0x07), "-------------");
}

TEST(RegisterMapRowsTest, CellTextsByKind) {
  DeviceRecords device;
  device.BankCount = 2;
  device.BankTopAddress = 127;
  // Both ends belong to the range: 0x20 and 0x6F read "GPR2", while 0x70, which has no cell of its
  // own, reads as empty.
  device.BankTable[2] = {0x20, 0x6F};
  RegisterMap& map = device.RegisterMap;
  map(2, 0x10, 0).RegisterName = "NAMED";
  map(2, 0x71, 0).CellKind = kCellMirrorFirst;
  map(2, 0x72, 0).CellKind = kCellUnimplemented;
  map(2, 0x73, 0) = {};
  map(2, 0x73, 0).CellKind = kCellUnimplemented;
  // On an unimplemented cell the dashes win over a stored name.
  map(2, 0x73, 0).RegisterName = "STORED";
  map(2, 0x74, 0).CellKind = kCellAccessRam;
  map(2, 0x75, 0).CellKind = kCellMirror;
  map(2, 0x76, 0).CellKind = kCellMirror;
  // On a mirror cell it is the other way round: the name wins over "Mirror".
  map(2, 0x76, 0).RegisterName = "STATUS";
  struct Case {
    int address;
    const char* text;
  };
  const Case cases[] = {{0x10, "NAMED"},         {0x20, "GPR2"},          {0x6F, "GPR2"},
                        {0x70, ""},              {0x71, "GPR2 Mirror"},   {0x72, "-------------"},
                        {0x73, "-------------"}, {0x74, "Access Ram"},    {0x75, "Mirror"},
                        {0x76, "STATUS"}};
  for (const Case& c : cases) EXPECT_EQ(RegisterCellText(device, 2, c.address), c.text) << c.address;
  // Places beyond the device's banks and addresses give an empty text and no failure.
  EXPECT_EQ(RegisterCellText(device, 31, 0), "");
  EXPECT_EQ(RegisterCellText(device, 0, 256), "");
  // With -1 as the highest bank number there is no bank at all, and the grid loses even its header
  // row.
  device.BankCount = -1;
  EXPECT_TRUE(BuildRegisterGrid(device).empty());
  EXPECT_TRUE(NonMemoryMappedNames(device).empty());
}

TEST(RegisterMapRowsTest, SmallAndEighteenSeriesDevices) {
  Device small("12F675");
  const TextGrid smallGrid = BuildRegisterGrid(small.loaded.device);
  EXPECT_EQ(smallGrid[0].size(), 2u * (small.loaded.device.BankCount + 1));
  EXPECT_EQ(Cell(smallGrid, 0, 5), "GPIO");
  EXPECT_EQ(Cell(smallGrid, 0, 0x20), "GPR0 Mirror");
  // Cell() wants the address within the bank, so 0xA0 of bank 1 goes in as 0x20.
  EXPECT_EQ(Cell(smallGrid, 1, 0xA0 - 0x80), "Mirror");
  EXPECT_EQ(Cell(smallGrid, 0, 0x07), "-------------");

  Device big("18F452");
  const DeviceRecords& device = big.loaded.device;
  EXPECT_EQ(device.BankTopAddress, 255);
  const TextGrid grid = BuildRegisterGrid(device);
  ASSERT_EQ(grid.size(), 257u);
  EXPECT_EQ(grid[0].size(), 32u);
  // Bank 15 has its addresses in column 30; the last one is 15 * 256 + 255 = 0xFFF.
  EXPECT_EQ(grid[256][30], "FFF");
  EXPECT_EQ(Cell(grid, 15, 0xFF), "TOSU");
  EXPECT_EQ(Cell(grid, 0, 0x00), "Access Ram");
  EXPECT_EQ(Cell(grid, 1, 0x00), "GPR1");
  EXPECT_EQ(Cell(grid, 8, 0x00), "-------------");
}

TEST(RegisterMapRowsTest, NonMemoryMappedRegisters) {
  Device d("16F54");
  const std::vector<std::string> names = NonMemoryMappedNames(d.loaded.device);
  ASSERT_EQ(names, (std::vector<std::string>{"OPTION_REG", "TRISA", "TRISB"}));
  EXPECT_TRUE(NonMemoryMappedNames(Device("16F877A").loaded.device).empty());
  SymbolLookupContext lookup = d.Lookup();
  // The last argument is true for a name from the non-memory-mapped list; the lookups of PORTA
  // below pass false.
  const std::optional<BitPopup> popup = RegisterBits(lookup, names[0], true);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->header[0], names[0]);
  // No alias rows: name, access, value.
  ASSERT_EQ(popup->rows.size(), 3u);
  EXPECT_EQ(popup->rows[0][0], "Bit Name");
  EXPECT_EQ(popup->rows[2][0], "Value");
}

TEST(RegisterMapRowsTest, BitPopupOfAPortAndOfAWriteOnlyBit) {
  Device d("16F877A");
  SymbolLookupContext lookup = d.Lookup();
  const std::optional<BitPopup> port = RegisterBits(lookup, "PORTA", false);
  ASSERT_TRUE(port);
  // Bits run from 7 down to 0 after the name, so bit b stands in column 8 - b: RA0 in column 8,
  // bit 3 in column 5, bit 2 in column 6.
  EXPECT_EQ(port->header, (PopupRow{"PORTA", "7", "6", "5", "4", "3", "2", "1", "0"}));
  ASSERT_GE(port->rows.size(), 4u);  // aliases between access and value
  EXPECT_EQ(port->rows[0][0], "Bit Name");
  EXPECT_EQ(port->rows[0][8], "RA0");
  EXPECT_EQ(port->rows[1][0], "Bit Access");
  EXPECT_EQ(port->rows[2][0], "Bit Name");
  EXPECT_EQ(port->rows.back()[0], "Value");

  // Access codes read as texts, bit 3 under header "3".
  DeviceRecords& device = d.loaded.device;
  // This must come after the lookup of PORTA, because the place found last is taken to be PORTA's.
  const FoundRegister place = device.FoundRegister;
  device.RegisterMap(place.Bank, place.Address, 3).BitAccess = kBitWriteOnly;
  // A code without a text of its own must give an empty cell.
  device.RegisterMap(place.Bank, place.Address, 2).BitAccess = 9;
  const std::optional<BitPopup> again = RegisterBits(lookup, "PORTA", false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->rows[1][5], "W");
  EXPECT_EQ(again->rows[1][6], "");

  // These are texts a user can meet in the grid that name no single register, so none may open a
  // popup.
  for (const char* text : {"GPR2", "-------------", "180", "Access Ram", "Mirror", "Bank 0", "Addr"}) {
    EXPECT_FALSE(RegisterBits(lookup, text, false)) << text;
  }
}

TEST(RegisterMapRowsTest, PopupPlacement) {
  // The columns start at 0, 100, 300 and 400 and end at 600. A popup starts at its cell only if it
  // is narrower than the columns from there on; otherwise it ends at the cell's right edge, as in
  // 600 - 250 = 350, and never starts left of 0.
  const int widths[] = {100, 200, 100, 200};
  struct Case {
    int width;
    int column;
    int cellLeft;
    int left;
  };
  const Case cases[] = {
      {250, 1, 100, 100},  // fits to the right of the cell
      {250, 3, 400, 350},  // ends at the cell's right edge
      {650, 3, 400, 0},    // wider than every column up to the cell
      {600, 3, 400, 0},    // exactly as wide as those columns: ends at the edge
      {300, 2, 300, 100},  // the columns from 2 hold 300: not wider, so it ends at the edge
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PopupLeft(c.width, widths, c.column, c.cellLeft), c.left) << c.width << " " << c.column;
  }
}

}  // namespace
}  // namespace veldrano::setup
