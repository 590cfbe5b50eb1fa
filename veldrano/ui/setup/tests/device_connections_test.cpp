// The connection list and the pin-text reader on real devices.
#include "veldrano/ui/setup/device_connections.h"

#include <gtest/gtest.h>

#include "veldrano/project/device/device_test_support.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::setup {
namespace {

// A project on a real device with every pin an output.
struct Project {
  // Gtest's ASSERT macros cannot be used in a constructor, so a failed load is recorded and the
  // test carries on.
  explicit Project(const std::string& device) {
    testing::LoadedDevice loaded;
    EXPECT_TRUE(loaded.Load(device, VELDRANO_DATA_DIR)) << device;
    model.DeviceName = device;
    model.device = std::move(loaded.device);
  }
  // The port index counts from 0 for PORTA or GPIO, so 1 is PORTB and 2 is PORTC; the value 1
  // marks an input.
  void Input(int port, int bit) { model.PinDirection[port][bit] = 1; }
  ProjectModel model;
};

// The expected texts of one row. The icon is not among them, so the tests that care about it check
// it separately.
struct Cells {
  const char* item;
  const char* function;
  const char* port;
  const char* direction;
  const char* check;
};

void ExpectRows(const std::vector<ConnectionRow>& rows, std::initializer_list<Cells> expected) {
  // Stops this helper before rows is indexed past its end; the calling test itself goes on.
  ASSERT_EQ(rows.size(), expected.size());
  std::size_t k = 0;
  for (const Cells& c : expected) {
    // The index moves on before the checks, so the row numbers in the messages start at 1.
    const ConnectionRow& row = rows[k++];
    EXPECT_EQ(row.item, c.item) << "row " << k;
    EXPECT_EQ(row.function, c.function) << "row " << k;
    EXPECT_EQ(row.port, c.port) << "row " << k;
    EXPECT_EQ(row.direction, c.direction) << "row " << k;
    EXPECT_EQ(row.check, c.check) << "row " << k;
  }
}

TEST(DeviceConnectionsTest, HeadersAndAProjectWithoutPeripherals) {
  EXPECT_EQ(ConnectionHeaders(), (std::vector<std::string>{"Peripheral", "Function", "Port", "Direction",
                                                           "It verifies configuration In/Out"}));
  // The device is loaded but no peripheral is enabled, so the list must have no rows at all, not
  // even blank ones.
  Project p("16F877A");
  EXPECT_TRUE(BuildConnectionRows(p.model).empty());
}

TEST(DeviceConnectionsTest, DirectionOfEveryPinForm) {
  // Starts with every entry 0, an output; the lines below mark the inputs. Row 0 serves GPIO here.
  PinDirectionTable directions{};
  directions[1][5] = 1;  // PORTB bit 5 an input
  directions[0][3] = 1;  // GPIO bit 3
  directions[0][1] = 1;
  directions[0][2] = 1;
  directions[0][4] = 1;
  struct Case {
    const char* pin;
    int required;
    const char* text;
    // Empty means that no verdict is given, which differs from false, a failed check.
    std::optional<bool> ok;
  };
  // A range is read from its low bit to its high one, with a space after each short word. PORTB4/7
  // reads bits 4, 5, 6 and 7; only bit 5 is an input, giving "Out Inp Out Out ", and that one bit
  // fails the required 0. GPIO0/3 fails the required 1 because bit 0 alone is an output. A single
  // pin uses the full word, and a descending range such as PORTB7/4 is refused.
  const Case cases[] = {
      {"PORTB4/7", 0, "Out Inp Out Out ", false},
      {"PORTB0/3", 0, "Out Out Out Out ", true},
      {"PORTB7/4", 0, "non definita", false},
      {"PORTB,5", 1, "Input", true},
      {"PORTB,5", 0, "Input", false},
      {"PORTB,4", 0, "Output", true},
      {"GPIO,3", 1, "Input", true},
      {"GPIO1/4", 1, "Inp Inp Inp Inp ", true},
      {"GPIO0/3", 1, "Out Inp Inp Inp ", false},
      // A blank pin: no direction and no verdict.
      {"", 0, "", std::nullopt},
      {"   ", 1, "", std::nullopt},
      // Texts outside the pin forms.
      {"PORTZ,9", 0, "non definita", false},
      {"PORTB,9", 0, "non definita", false},
      {"PORTB,x", 0, "non definita", false},
      {"PORTB", 0, "non definita", false},
      {"GPIO", 1, "non definita", false},
      {"P", 0, "non definita", false},
      {"PORTB4/", 0, "non definita", false},
  };
  for (const Case& c : cases) {
    const PinDirectionCheck check = DirectionOfPin(directions, c.pin, c.required);
    EXPECT_EQ(check.text, c.text) << c.pin;
    EXPECT_EQ(check.ok, c.ok) << c.pin;
  }
}

TEST(DeviceConnectionsTest, Rs232AndLcdRows) {
  Project p("16F877A");
  p.model.Rs232Settings.Cek232 = true;
  // Cob2 is the TX pin and Cob1 the RX pin. Both are made inputs below, so TX, which must be an
  // output, gets "Error" while RX passes.
  p.model.Rs232Settings.Cob2 = "PORTC,6";
  p.model.Rs232Settings.Cob1 = "PORTC,7";
  p.Input(2, 6);
  p.Input(2, 7);
  p.model.LcdSettings.Cek5[4] = 1;
  p.model.PinAssignment[0] = "PORTD,2";
  // Gives no row in the first list; it appears as RW only after BusyTest is set.
  p.model.PinAssignment[1] = "PORTD,3";
  // A blank pin keeps its row, with empty port, direction and check, and is not an error.
  p.model.PinAssignment[2] = "";  // not assigned
  p.model.PinAssignment[3] = "PORTB4/7";
  // Turns one of the four pins in PORTB4/7 into an input, enough to mark the whole BIT row.
  p.Input(1, 5);
  ExpectRows(BuildConnectionRows(p.model), {
                                               {"RS232", "TX", "PORTC,6", "Input", "Error"},
                                               {"", "RX", "PORTC,7", "Input", ""},
                                               {"Display LCD", "RS", "PORTD,2", "Output", ""},
                                               {"", "E", "", "", ""},
                                               {"", "BIT", "PORTB4/7", "Out Inp Out Out ", "Error"},
                                           });
  // The same project is changed and listed again: the RS232 rows must go, which makes the LCD's RS
  // row the first one.
  p.model.Rs232Settings.Cek232 = false;
  p.model.LcdSettings.BusyTest = true;
  // A range that cannot be read still gets a row, marked as an error.
  p.model.PinAssignment[3] = "PORTB7/4";
  ExpectRows(BuildConnectionRows(p.model), {
                                               {"Display LCD", "RS", "PORTD,2", "Output", ""},
                                               {"", "RW", "PORTD,3", "Output", ""},
                                               {"", "E", "", "", ""},
                                               {"", "BIT", "PORTB7/4", "non definita", "Error"},
                                           });
  EXPECT_EQ(BuildConnectionRows(p.model)[0].icon, 6);
}

TEST(DeviceConnectionsTest, CountersAndMotorsLabelTheirFirstRow) {
  Project p("16F877A");
  p.model.CounterSettings[0].ENABLE = 1;
  // Counter 1 stays off. Counter n uses PORTB bit 4 + n on this device, so counter 2 is listed on
  // PORTB,6, and its item cell is blank because COUNT0 already carries the group's title.
  p.model.CounterSettings[2].ENABLE = 1;
  for (int b = 4; b < 8; ++b) p.Input(1, b);
  // The label is the index plus one, so Mot[1] shows as MOTOR 2. With Mot[0] left off, the title
  // moves to the first motor that is enabled.
  p.model.Mot[1].Enable = 1;
  p.model.Mot[1].Port = "PORTD0/3";
  p.model.Mot[2].Enable = 1;
  p.model.Mot[2].Port = "PORTD4/7";
  const std::vector<ConnectionRow> rows = BuildConnectionRows(p.model);
  ExpectRows(rows, {
                       {"COUNT", "COUNT0", "PORTB,4", "Input", ""},
                       {"", "COUNT2", "PORTB,6", "Input", ""},
                       {"MOTOR", "MOTOR 2", "PORTD0/3", "Out Out Out Out ", ""},
                       {"", "MOTOR 3", "PORTD4/7", "Out Out Out Out ", ""},
                   });
  EXPECT_EQ(rows[0].icon, 12);
  // Only the first row of a group has the group's icon; the rows after it hold 0.
  EXPECT_EQ(rows[1].icon, 0);
  EXPECT_EQ(rows[2].icon, 14);

  // A device with GPIO counts on GPIO bits 0 to 3.
  Project small("12F675");
  // Counter 1 sits on GPIO,1 here. No Input call is made, so the pin stays an output and the
  // counter's need for an input fails.
  small.model.CounterSettings[1].ENABLE = 1;
  ExpectRows(BuildConnectionRows(small.model), {{"COUNT", "COUNT1", "GPIO,1", "Output", "Error"}});
}

TEST(DeviceConnectionsTest, MsspPinsComeFromTheDeviceWhenItHasSspcon2) {
  Project p("16F877A");
  p.model.SSp.IC2Enable = 1;
  // Must not show up in the rows: with SSPCON2 the pins are PORTC,4 and PORTC,3, listed with no
  // direction and no check.
  p.model.SSp.IC2sda = "PORTB,1";
  ExpectRows(BuildConnectionRows(p.model), {
                                               {"MSSP", "SDA", "PORTC,4", "", ""},
                                               {"", "SCL", "PORTC,3", "", ""},
                                           });
  // Without SSPCON2 the project's pins are checked as inputs.
  Project q("16F84A");
  q.model.SSp.IC2Enable = 1;
  q.model.SSp.IC2sda = "PORTB,1";
  q.model.SSp.IC2scl = "PORTB,2";
  // Only PORTB bit 1 becomes an input, so SDA passes and SCL on bit 2 is marked.
  q.Input(1, 1);
  ExpectRows(BuildConnectionRows(q.model), {
                                               {"MSSP", "SDA", "PORTB,1", "Input", ""},
                                               {"", "SCL", "PORTB,2", "Output", "Error"},
                                           });
}

TEST(DeviceConnectionsTest, Gp2OneWireAndTheLaterBlocks) {
  Project p("16F877A");
  p.model.GP2.Enable = true;
  // A GP2 pin is given by its pin name, not in the port and bit form; RB2 reads as an input
  // through the Input(1, 2) call below.
  p.model.GP2.MMpin[3] = "RB2";
  // Gives an error without a direction, whereas row GP2-0, whose pin is not set in this test,
  // stays blank and unmarked.
  p.model.GP2.MMpin[5] = "NOPIN";
  p.model.OWire.Enable = true;
  p.model.OWire.DQpin = "PORTA,1";
  p.model.Mm53200Settings.Abi53200 = true;
  p.model.Mm53200Settings.Port53200 = "PORTA,2";
  p.model.Mm53200Settings.PortTX53200 = "PORTA,3";
  p.model.Rc5.Enabled = true;
  // A port that cannot be read is reported in the direction column; the TX pin, left unset, only
  // gives a blank row.
  p.model.Rc5.Rx_port = "PORTZ,9";
  p.model.DisplaySettings.DispEnable = 1;
  // The fourth, empty entry adds no row, unlike the LCD's blank E pin.
  p.model.DisplaySettings.COB6 = {"PORTE,0", "PORTE,1", "PORTE,2", ""};
  p.Input(1, 2);
  // The groups come in the builder's own order, not the order of the settings above: the display
  // is set last but listed first.
  ExpectRows(BuildConnectionRows(p.model), {
                                               {"DISPLAY BCD", "DATA ENABLED", "PORTE,0", "Output", ""},
                                               {"", "SERIAL DATA", "PORTE,1", "Output", ""},
                                               {"", "CLOCK", "PORTE,2", "Output", ""},
                                               {"MM53200", "RX INPUT", "PORTA,2", "Output", "Error"},
                                               {"", "TX OUPUT", "PORTA,3", "Output", ""},
                                               {"RC5", "RX INPUT", "PORTZ,9", "non definita", "Error"},
                                               {"", "TX OUPUT", "", "", ""},
                                               {"GP2", "Pin GP2-0", "", "", ""},
                                               {"", "Pin GP2-3", "RB2", "Input", ""},
                                               {"", "Pin GP2-5", "NOPIN", "", "Error"},
                                               // 1-Wire shows the direction and never marks it.
                                               {"1-Wire", "1-Wire I-O Pin", "PORTA,1", "Output", ""},
                                           });
}

TEST(DeviceConnectionsTest, KeyboardMatrixAndGlcdRows) {
  Project p("16F877A");
  p.model.KeypadSettings.KeybEnable = 1;
  // Entries 4 to 11 are the keypad's pins, after the LCD's entries 0 to 3, and become PORTB,0 to
  // PORTB,7.
  for (int k = 4; k < 12; ++k) p.model.PinAssignment[k] = "PORTB," + std::to_string(k - 4);
  // The upper four pins are the ones the keypad reads, so row 4, on PORTB,4, passes its check.
  for (int b = 4; b < 8; ++b) p.Input(1, b);
  p.model.Matrix.Enable = true;
  p.model.Matrix.Bus = "PORTD0/7";
  p.model.GLcd.Enable = true;
  p.model.GLcd.Cs2 = "PORTA,5";
  const std::vector<ConnectionRow> rows = BuildConnectionRows(p.model);
  // Eight keyboard, seven matrix and seven GLCD rows, so the groups start at 0, 8 and 15 and the
  // last row is 21. The assertion also guards the fixed indexes below.
  ASSERT_EQ(rows.size(), 8u + 7u + 7u);
  EXPECT_EQ(rows[0].item, "Keyboard");
  EXPECT_EQ(rows[3].function, "PIN OUTPUT");
  EXPECT_EQ(rows[4].function, "PIN INPUT");
  EXPECT_EQ(rows[4].check, "");
  EXPECT_EQ(rows[8].item, "Matrix");
  EXPECT_EQ(rows[11].function, "Bus");
  // An eight-pin range gives one word for each pin, here all outputs.
  EXPECT_EQ(rows[11].direction, "Out Out Out Out Out Out Out Out ");
  EXPECT_EQ(rows[15].item, "GLCD");
  EXPECT_EQ(rows[15].function, "D/I");
  // Cs2 is the only GLCD pin set, and it belongs to the last row of the group, 15 + 6.
  EXPECT_EQ(rows[21].function, "CS2");
  EXPECT_EQ(rows[21].direction, "Output");
}

}  // namespace
}  // namespace veldrano::setup
