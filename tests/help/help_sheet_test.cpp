// The figures the help quotes from the peripheral sheet are the sheet's own,
// for a new project on the chip the page names, and they hold in a compile.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "help_pages.h"
#include "veldrano/sheet/editors/choice_editor.h"
#include "veldrano/sheet/editors/text_editor.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace {

using namespace helptest;
using veldrano::sheet::BuildPage;
using veldrano::sheet::SheetPages;
using veldrano::sheet::testing::ProjectWith;
using veldrano::sheet::testing::Sheet;
using veldrano::sheet::testing::Values;

// The value of a row of a sheet page on a new project of `device`.
std::string NewProjectRow(const std::string& device, const std::string& pageKey, const std::string& caption,
                          const std::string& row) {
  veldrano::ProjectModel model = ProjectWith(device);
  Sheet sheet(model, SheetPages());
  return Values(BuildPage(sheet.context, pageKey, caption)).at(row);
}

// Whether DIM of an array with this last index gives 62 at its line; nullopt
// when it compiles.
std::optional<bool> OverflowAt(const std::string& device, int last, const std::string& kind) {
  const Compiled c = CompileLines({"DIM big(" + std::to_string(last) + ") AS " + kind}, device, "");
  if (c.Clean()) return std::nullopt;
  for (std::size_t i = 0; i < c.texts.size(); ++i)
    if (c.lines[i] == 0L && c.texts[i].find("Overflow") != std::string::npos) return true;
  return false;
}

// The variables page: the largest last index DIM takes for a BYTE, WORD and
// LONG array on a chip, one more refused with 62.
TEST(HelpSheet, TheLongestArraysOfTheVariablesPageAreTheCompilers) {
  static const std::regex kFigure(R"re(data-device="([^"]+)" data-longest="(\d+)/(\d+)/(\d+)")re");
  const std::string html = ReadFile(kHelp / "variables.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kFigure));
  const std::string device = m[1].str();
  const char* kinds[] = {"BYTE", "WORD", "LONG"};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(kinds[k]);
    const int last = std::stoi(m[k + 2].str());
    EXPECT_EQ(OverflowAt(device, last, kinds[k]), std::nullopt);
    EXPECT_EQ(OverflowAt(device, last + 1, kinds[k]), true);
  }
}

// The READ and sheet pages: the justification a new project has.
TEST(HelpSheet, TheReadPageGivesTheJustificationOfANewProject) {
  static const std::regex kFigure(R"re(data-new-project-adfm="(\d)")re");
  const std::string html = ReadFile(kHelp / "st_read.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kFigure));
  EXPECT_EQ(NewProjectRow("16F877A", "adc", "A/D converter", "Left/Right justified"), m[1].str());
  EXPECT_NE(html.find(m[1].str() == "0" ? "<b>left</b> justified" : "<b>right</b> justified"), std::string::npos);
}

// The GET and PUT page: what the Bit Address row of a new project shows,
// on each chip with the MSSP module.
TEST(HelpSheet, TheGetPutPageGivesTheBitAddressRowOfANewProject) {
  static const std::regex kFigure(R"re(<span class="spi-bit-address-new" data-shows="([^"]*)">)re");
  const std::string html = ReadFile(kHelp / "st_get_put.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kFigure));
  for (const char* device : {"16F877A", "18F452"})
    EXPECT_EQ(NewProjectRow(device, "MSSP", "MSSP", "Bit Address"), m[1].str()) << device;
}

// <q data-sheet-row="chip|page key|caption">text</q>: a row of that page on a
// new project of the chip shows the text as its name or its value.
TEST(HelpSheet, TheRowsAPageQuotesAreOnTheSheet) {
  static const std::regex kQuote(R"re(<q data-sheet-row="([^|"]+)\|([^|"]+)\|([^"]+)">([^<]*)</q>)re");
  int quoted = 0;
  for (const auto& page : Pages()) {
    const std::string html = ReadFile(page);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kQuote); it != std::sregex_iterator(); ++it) {
      ++quoted;
      veldrano::ProjectModel model = ProjectWith((*it)[1].str());
      Sheet sheet(model, SheetPages());
      const veldrano::sheet::SheetPage built = BuildPage(sheet.context, (*it)[2].str(), (*it)[3].str());
      const std::string text = Unescape((*it)[4].str());
      bool shown = false;
      for (const veldrano::sheet::SheetRow& row : built.rows) shown = shown || row.name == text || row.value == text;
      EXPECT_TRUE(shown) << page.filename() << ": " << text;
    }
  }
  EXPECT_GE(quoted, 1);
}

// <span class="sheet-row-absent" data-devices="..." data-page="key"
// data-row="name">: on a new project of each chip that page has no row of
// that name.
TEST(HelpSheet, TheRowsAPageSaysAreMissingAreNotOnTheSheet) {
  static const std::regex kSpan(
      R"re(<span class="sheet-row-absent" data-devices="([^"]+)" data-page="([^"]+)" data-row="([^"]+)">)re");
  int named = 0;
  for (const auto& page : Pages()) {
    const std::string html = ReadFile(page);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kSpan); it != std::sregex_iterator(); ++it) {
      std::istringstream chips((*it)[1].str());
      for (std::string device; chips >> device;) {
        ++named;
        veldrano::ProjectModel model = ProjectWith(device);
        Sheet sheet(model, SheetPages());
        const veldrano::sheet::SheetPage built = BuildPage(sheet.context, (*it)[2].str(), "");
        EXPECT_FALSE(built.rows.empty()) << device;
        for (const veldrano::sheet::SheetRow& row : built.rows)
          EXPECT_NE(row.name, Unescape((*it)[3].str())) << page.filename() << " on " << device;
      }
    }
  }
  EXPECT_GE(named, 4);
}

// The sheet page: a pin typed into a pin list takes the item it names in
// capitals or not, or the item its start marks, as the page's examples say;
// one the chip lacks is refused with the message the page quotes.
TEST(HelpSheet, ATypedPinIsTakenOrRefusedAsTheSheetPageSays) {
  static const std::regex kRefused(R"re(<q class="pin-refused" data-device="([^"]+)" data-typed="([^"]+)">([^<]+)</q>)re");
  static const std::regex kTaken(
      R"re(<span class="pin-taken"\s+data-device="([^"]+)"\s+data-typed="([^"]+)"\s+data-pin="([^"]+)">)re");
  using veldrano::sheet::ChoiceListTypedEnter;
  using veldrano::sheet::ListAfter;
  // The LCD page's RS row on a new project of `device`, its list open.
  struct RsRow {
    explicit RsRow(const std::string& device) : model(ProjectWith(device)), sheet(model, SheetPages()) {
      sheet.context.currentPageKey = "lcd";
      page = BuildPage(sheet.context, "lcd", "LCD");
      EXPECT_EQ(page.rows[1].name, "RS");
      pins = *veldrano::sheet::OpenChoiceList(sheet.context, page.rows[1].editorKey);
    }
    ListAfter Enter(const std::string& typed) { return ChoiceListTypedEnter(sheet.context, {page, 2}, pins, typed); }
    veldrano::ProjectModel model;
    Sheet sheet;
    veldrano::sheet::SheetPage page;
    veldrano::sheet::ChoiceList pins;
  };

  const std::string html = ReadFile(kHelp / "sheet.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kRefused));
  RsRow refused(m[1].str());
  EXPECT_EQ(refused.Enter(m[2].str()), ListAfter::StaysOpen);
  ASSERT_EQ(refused.sheet.host.boxes.shown.size(), 1u);
  EXPECT_EQ(refused.sheet.host.boxes.shown[0].text, Unescape(m[3].str()));

  int taken = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kTaken); it != std::sregex_iterator(); ++it) {
    ++taken;
    SCOPED_TRACE((*it)[2].str());
    RsRow row((*it)[1].str());
    EXPECT_NE(row.model.PinAssignment[0], (*it)[3].str()) << "the row's pin before";
    EXPECT_EQ(row.Enter((*it)[2].str()), ListAfter::Closes);
    EXPECT_EQ(row.model.PinAssignment[0], (*it)[3].str());
    EXPECT_TRUE(row.sheet.host.boxes.shown.empty());
  }
  EXPECT_GE(taken, 3);
}

// The sheet page: the Oscillator row left empty, 0 or not a number stops the
// build with error 1, shown without a line number, whether the row is left
// as typed or Enter takes it; a frequency builds.
TEST(HelpSheet, TheOscillatorRowStopsTheBuildAsTheSheetPageSays) {
  using veldrano::sheet::kOscillatorRow;
  const std::string kRefused = "Attention frequency Oscillator Hz not planned";
  ASSERT_NE(ReadFile(kHelp / "sheet.html").find(kRefused), std::string::npos);
  struct Case {
    const char* typed;
    bool builds;
  };
  const Case cases[] = {{"", false}, {"0", false}, {"abc", false}, {"0abc", false}, {"20000000", true}};
  for (const Case& c : cases) {
    for (const bool enter : {false, true}) {
      SCOPED_TRACE(std::string("typed \"") + c.typed + (enter ? "\" and Enter" : "\""));
      veldrano::ProjectModel model = ProjectWith("16F877A");
      Sheet sheet(model, SheetPages());
      sheet.context.currentPageKey = "genopt";
      const veldrano::sheet::SheetPage page = BuildPage(sheet.context, "genopt", "Property");
      int row = 0;
      for (std::size_t i = 0; i < page.rows.size() && row == 0; ++i)
        if (page.rows[i].name == kOscillatorRow) row = static_cast<int>(i) + 1;
      ASSERT_GT(row, 0);
      veldrano::sheet::TextEditorChanged(sheet.context, {page, row}, c.typed);
      if (enter) veldrano::sheet::TextEditorEnter(sheet.context, {page, row}, c.typed);

      const Compiled built = CompileLines({"TRISB = .0"}, "16F877A", "", model.OscillatorHz);
      if (c.builds) {
        EXPECT_TRUE(built.Clean()) << built.Report();
        continue;
      }
      EXPECT_TRUE(built.OneError()) << built.Report();
      const auto refused = std::find_if(built.texts.begin(), built.texts.end(),
                                        [&](const std::string& t) { return t.find(kRefused) != std::string::npos; });
      ASSERT_NE(refused, built.texts.end()) << built.Report();
      EXPECT_EQ(built.lines[static_cast<std::size_t>(refused - built.texts.begin())], std::nullopt);
    }
  }
}

}  // namespace
