// The USART page's rows on real and made-up devices, its store rules, and
// the baud-rate error against the start-up code's baud plan.
#include "veldrano/sheet/pages/usart_page.h"

#include <gtest/gtest.h>

#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/setting_store.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::Names;
using testing::Sheet;

double ErrorAt(const char* oscillator, long baud) {
  ProjectModel model;
  model.OscillatorHz = oscillator;
  return BaudErrorPercent(model, baud);
}

TEST(UsartPage, BaudErrorPercent) {
  struct Case {
    const char* oscillator;
    long baud;
    double percent;
  };
  const Case cases[] = {
      {"4000000", 9600, 0.16},     // divider 16, n = 25
      {"4000000", 300, 0.16},      // divider 16 above 255, divider 64 gives n = 207
      {"4000000", 76800, 8.51},    {"4000000", 153600, 18.62},  // divider 64 fails, 16 stands
      {"20000000", 9600, 0.16},    {"20000000", 300, 100},      // both dividers above 255
      {"20000000", 1200, 100},     {"20000000", 307200, 1.73},
      // A rate the start-up code cannot set up shows 100 (the program stops with an error).
      {"1000000", 153600, 100},    {"4000000", 307201, 100},    {"4000000", 307200, 100},
      {"", 9600, 100},             {"0", 9600, 100},            {"4000000", 0, 100},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ErrorAt(c.oscillator, c.baud), c.percent) << c.oscillator << " " << c.baud;
}

TEST(UsartPage, RowsOfRealDevices) {
  struct Case {
    const char* device;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"16F877A", {"", "Tx pin", "Rx pin", "Baud rate", "Enabled", "Error %"}},
      {"18F452", {"", "Tx pin", "Rx pin", "Baud rate", "Enabled", "Error %"}},
      {"16F628A", {"", "Tx pin", "Rx pin", "Baud rate", "Enabled", "Error %"}},
      {"12F675", {"", "Tx pin", "Rx pin", "Baud rate", "Enabled"}},  // no hardware USART
  };
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith(c.device);
    model.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
    Sheet sheet(model, SheetPages());
    const SheetPage page = BuildPage(sheet.context, "RS232", "RS232");
    EXPECT_EQ(Names(page), c.names) << c.device;
    EXPECT_EQ(page.PictureNumber(), 4);
    for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "4") << c.device << " " << row.name;
    EXPECT_EQ(page.rows[0].value, "RS-232 1 Start bit 8 Data bit 1 Stop bit");
    EXPECT_EQ(page.rows[0].fore, kHeaderTextColour);
    EXPECT_EQ(page.rows[1].value, "PORTC,6") << "Tx shows the transmit pin";
    EXPECT_EQ(page.rows[2].value, "PORTC,7");
    EXPECT_EQ(page.rows[3].value, "9600");
    EXPECT_EQ(page.rows[3].editorKey, "boud232");
    EXPECT_EQ(page.rows[4].value, "True");
    if (page.rows.size() == 6) {
      const SheetRow& error = page.rows.back();
      EXPECT_EQ(error.editorKey, "") << "read-only";
      EXPECT_EQ(error.nameBack, 0xFFC0C0u);
      EXPECT_EQ(error.valueBack, 0xFFC0C0u);
      EXPECT_EQ(error.value, "0.16") << "to a hundredth, as the other figures";
    }
  }
}

TEST(UsartPage, FixedPinsHideThePinRows) {
  ProjectModel model = ProjectWithDevice("usart_fixed", "sfr@PORTB@06@-@U1TX@U1RX@-@-@-@-@-@rw\n");
  Sheet sheet(model, SheetPages());
  EXPECT_EQ(Names(BuildPage(sheet.context, "rs232", "RS232")), (std::vector<std::string>{"", "Baud rate", "Enabled"}));

  ProjectModel rcsta1 =
      ProjectWithDevice("usart_rcsta1", "sfr@PORTB@06@-@U1TX@-@-@-@-@-@-@rw\nsfr@RCSTA1@18@-@-@-@-@-@-@-@-@rw\n");
  Sheet other(rcsta1, SheetPages());
  EXPECT_EQ(Names(BuildPage(other.context, "rs232", "RS232")),
            (std::vector<std::string>{"", "Rx pin", "Baud rate", "Enabled", "Error %"}));
}

TEST(UsartPage, StoresAndTheErrorRowFollows) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "Tx pin", "PORTC,6", "rs232", 3);
  StoreSetting(sheet.context, "Rx pin", "PORTC,7", "rs232", 4);
  StoreSetting(sheet.context, "Baud rate", "76800", "rs232", 9);
  StoreSetting(sheet.context, "Enabled", "True", "rs232", 2);
  EXPECT_EQ(model.Rs232Settings.Cob2, "PORTC,6");
  EXPECT_EQ(model.Rs232Settings.Cob1, "PORTC,7");
  EXPECT_EQ(model.Rs232Settings.Cob3, "76800");
  EXPECT_TRUE(model.Rs232Settings.Cek232);
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
  SheetPage page = BuildPage(sheet.context, "rs232", "RS232");
  EXPECT_EQ(page.rows.back().value, "8.51");  // 8.506...

  // The leading number of a hand-written rate; none at all reads 0, which no divider gives.
  model.Rs232Settings.Cob3 = "9600 baud";
  EXPECT_EQ(BuildPage(sheet.context, "rs232", "RS232").rows.back().value, "0.16");
  model.Rs232Settings.Cob3 = "";
  EXPECT_EQ(BuildPage(sheet.context, "rs232", "RS232").rows.back().value, "100");
  StoreSetting(sheet.context, "Enabled", "False", "rs232", 1);
  EXPECT_FALSE(model.Rs232Settings.Cek232);
}

}  // namespace
}  // namespace veldrano::sheet
