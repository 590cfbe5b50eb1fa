// The descriptor tables the USB firmware reads: their rows for the default
// and changed settings, the one-byte offset limit and the include file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/usb/usb_descriptor_tables.h"
#include "veldrano/project/model/project_model.h"

using namespace veldrano;
using namespace veldrano::compiler;

namespace {

using Lines = std::vector<std::string>;

UsbSettings Defaults(const std::string& device = "18F4550") {
  ProjectModel model;
  model.DeviceName = device;
  ResetUsbSettings(model);
  model.UsbSettings.Enabled = true;
  return model.UsbSettings;
}

// The data texts of the table labelled `label`.
Lines Rows(const UsbSettings& usb, const std::string& label) {
  for (const UsbTable& table : UsbDescriptorTables(usb)) {
    if (table.label != label) continue;
    Lines rows;
    for (const UsbTableRow& row : table.rows) rows.push_back(row.data);
    return rows;
  }
  ADD_FAILURE() << "no table " << label;
  return {};
}

TEST(UsbDescriptorTablesTest, DefaultsGiveTheDocumentedRows) {
  const UsbSettings usb = Defaults();
  EXPECT_EQ(Rows(usb, "LABEL_Descriptor_Start"),
            (Lines{"0x12, 0x01", "0x0, 0x02", "0x0, 0x0", "0x0, 0x8", "0x25, 0x9", "0x99, 0x12", "0x1, 0x0",
                   "0x01, 0x02", "0x03, 0x01"}));
  const Lines config = Rows(usb, "LABEL_HID_Config");
  ASSERT_EQ(config.size(), 9u);
  EXPECT_EQ(config[4], "0x19, 0x09");  // line 14
  EXPECT_EQ(config[6], "0x00, 0x2");   // line 16
  const Lines hid = Rows(usb, "LABEL_HID_1");
  EXPECT_EQ(Lines(hid.begin() + 5, hid.end()),
            (Lines{"0x05, 0x81", "0x03, 0x10", "0x0, 0xA", "0x07, 0x05", "0x1, 0x03", "0x10, 0x0", "0xA"}));
  const Lines report = Rows(usb, "LABEL_HID_Report");
  ASSERT_EQ(report.size(), 24u);
  EXPECT_EQ(report[8], "0x95, 0x10");
  EXPECT_EQ(report[15], "0x10, 0x91");
  EXPECT_EQ(report[21], "0x95, 0x2");
  EXPECT_EQ(report[23], "0xC0");
  EXPECT_EQ(Rows(usb, "LABEL_HID_String_0"), (Lines{"0x04, 0x03", "0x09, 0x4"}));
  const Lines company = Rows(usb, "LABEL_HID_String_1");
  ASSERT_EQ(company.size(), 25u);
  EXPECT_EQ(company[0], "0x32, 0x03");
  EXPECT_EQ(company[1], "'D', 0x00");
  EXPECT_EQ(Rows(usb, "LABEL_HID_String_3").front(), "0x16, 0x03") << "QOR18F4550";
}

// The byte counts the descriptors declare match the rows written.
TEST(UsbDescriptorTablesTest, DeclaredLengthsMatchTheRows) {
  const UsbSettings usb = Defaults();
  int32_t config = 0;
  for (const UsbTable& table : UsbDescriptorTables(usb)) {
    int32_t bytes = 0;
    for (const UsbTableRow& row : table.rows) bytes += row.bytes;
    if (table.label == "LABEL_Descriptor_Start") EXPECT_EQ(bytes, 18);
    if (table.label == "LABEL_HID_Config" || table.label == "LABEL_HID_1") config += bytes;
    if (table.label == "LABEL_HID_Report") EXPECT_EQ(bytes, 0x2F);
    if (table.label == "LABEL_HID_String_2") EXPECT_EQ(bytes, 2 + 2 * 31);
  }
  EXPECT_EQ(config, 0x29);
}

TEST(UsbDescriptorTablesTest, SettingsChangeTheirRowsOnly) {
  struct Case {
    const char* what;
    void (*change)(UsbSettings&);
    const char* label;
    std::size_t row;
    const char* expected;
  };
  const Case cases[] = {
      {"no company", [](UsbSettings& u) { u.Company_name.clear(); }, "LABEL_Descriptor_Start", 7, "0x0, 0x02"},
      {"no serial", [](UsbSettings& u) { u.Serial_number.clear(); }, "LABEL_Descriptor_Start", 8, "0x0, 0x01"},
      {"release 272", [](UsbSettings& u) { u.ReleaseDevice = 272; }, "LABEL_Descriptor_Start", 6, "0x10, 0x1"},
      {"vendor 0x04D8", [](UsbSettings& u) { u.VendorID = 0x04D8; }, "LABEL_Descriptor_Start", 4, "0xd8, 0x4"},
      {"vendor 65535", [](UsbSettings& u) { u.VendorID = -1; }, "LABEL_Descriptor_Start", 4, "0xff, 0xff"},
      {"product 40000", [](UsbSettings& u) { u.ProductionID = static_cast<int16_t>(40000); },
       "LABEL_Descriptor_Start", 5, "0x40, 0x9c"},
      {"bus power 51", [](UsbSettings& u) { u.Bus_power = 51; }, "LABEL_HID_Config", 4, "0x1A, 0x09"},
      {"bus power 53", [](UsbSettings& u) { u.Bus_power = 53; }, "LABEL_HID_Config", 4, "0x1A, 0x09"},
      {"bus power 255", [](UsbSettings& u) { u.Bus_power = 255; }, "LABEL_HID_Config", 4, "0x80, 0x09"},
      {"input 64", [](UsbSettings& u) { u.ReportBufferInput = 64, u.BufferInput[1] = 64; }, "LABEL_HID_1", 6,
       "0x03, 0x40"},
      {"output 8", [](UsbSettings& u) { u.ReportBufferOutput = 8, u.BufferOutput[1] = 8; }, "LABEL_HID_1", 10,
       "0x8, 0x0"},
      {"input 64", [](UsbSettings& u) { u.ReportBufferInput = 64, u.BufferInput[1] = 64; }, "LABEL_HID_Report", 8,
       "0x95, 0x40"},
      {"output 8", [](UsbSettings& u) { u.ReportBufferOutput = 8, u.BufferOutput[1] = 8; }, "LABEL_HID_Report",
       15, "0x8, 0x91"},
      {"IN interval", [](UsbSettings& u) { u.Polling_Output = 1; }, "LABEL_HID_1", 7, "0x0, 0x1"},
      {"OUT interval", [](UsbSettings& u) { u.Polling_input = 255; }, "LABEL_HID_1", 11, "0xFF"},
  };
  const UsbSettings defaults = Defaults();
  for (const Case& k : cases) {
    UsbSettings usb = defaults;
    k.change(usb);
    const Lines rows = Rows(usb, k.label);
    ASSERT_LT(k.row, rows.size()) << k.what;
    EXPECT_EQ(rows[k.row], k.expected) << k.what;
  }
}

TEST(UsbDescriptorTablesTest, EmptyStringsAndLanguageLeaveBareLabels) {
  UsbSettings usb = Defaults();
  usb.Company_name.clear();
  usb.lang = 0;
  EXPECT_TRUE(Rows(usb, "LABEL_HID_String_0").empty());
  EXPECT_TRUE(Rows(usb, "LABEL_HID_String_1").empty());
  EXPECT_EQ(Rows(usb, "LABEL_HID_String_2"), Rows(Defaults(), "LABEL_HID_String_2"));
  EXPECT_EQ(Rows(usb, "LABEL_Descriptor_Start")[7], "0x0, 0x02");
  EXPECT_EQ(Rows(usb, "LABEL_Descriptor_Start")[8], "0x03, 0x01");
}

// A build with an open project: the tables land in the include file, labels
// on lines of their own; quote and backslash become numbers.
class UsbIncludeTest : public ::testing::Test {
 protected:
  UsbIncludeTest() : fx_({}, -1, "18F4550") {
    ResetUsbSettings(*fx_.model);
    fx_.model->UsbSettings.Enabled = true;
  }
  Lines Include() const {
    Lines lines;
    std::ifstream in(ProjectIncludePath(*fx_.compiler));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  veldrano::compiler::testing::CompileFixture fx_;
};

TEST_F(UsbIncludeTest, TablesAreWrittenAsDbRowsUnderTheirLabels) {
  fx_.model->UsbSettings.Company_name = "A'\\\t";
  fx_.model->UsbSettings.lang = 0;
  WriteUsbDescriptorTables(*fx_.compiler);
  const Lines lines = Include();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "LABEL_Descriptor_Start");
  EXPECT_EQ(lines[1], "        db   0x12, 0x01");
  const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  const auto string1 = at("LABEL_HID_String_1");
  EXPECT_EQ(at("LABEL_HID_String_0") + 1, string1) << "an empty table is its label alone";
  ASSERT_LT(string1 + 5, static_cast<long>(lines.size()));
  EXPECT_EQ(lines[string1 + 1], "        db   0xA, 0x03");
  EXPECT_EQ(lines[string1 + 2], "        db   'A', 0x00");
  EXPECT_EQ(lines[string1 + 3], "        db   0x27, 0x00");
  EXPECT_EQ(lines[string1 + 4], "        db   0x5C, 0x00");
  EXPECT_EQ(lines[string1 + 5], "        db   .9, 0x00");  // a tab by its code
  EXPECT_EQ(fx_.model->compiler.ErrorCount, 0);
}

TEST_F(UsbIncludeTest, TablesBeyondOneByteOffsetsAreRefused) {
  UsbSettings& usb = fx_.model->UsbSettings;
  EXPECT_EQ(UsbDescriptorBytes(UsbDescriptorTables(usb)), 246) << "the defaults fit";
  // 256 bytes exactly still fit; one character more does not.
  usb.Product_name.append(5, 'x');
  EXPECT_EQ(UsbDescriptorBytes(UsbDescriptorTables(usb)), 256);
  EXPECT_EQ(UsbDescriptorRefusal(usb), std::nullopt);
  usb.Product_name += "x";
  const std::optional<std::string> refused = UsbDescriptorRefusal(usb);
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("258 bytes"), std::string::npos) << *refused;
  // The project's check posts the refusal; the writer then writes nothing.
  usb.Enabled = true;
  CheckProjectBeforeCompile(*fx_.compiler);
  const std::vector<std::string>& posted = fx_.diagnostics.lines;
  EXPECT_NE(std::find(posted.begin(), posted.end(), *refused), posted.end());
  const int64_t errors = fx_.model->compiler.ErrorCount;
  WriteUsbDescriptorTables(*fx_.compiler);
  EXPECT_EQ(fx_.model->compiler.ErrorCount, errors);
  EXPECT_FALSE(std::filesystem::exists(ProjectIncludePath(*fx_.compiler)));
}

}  // namespace
