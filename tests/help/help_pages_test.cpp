// The help pages hold what they promise: their example programs build with
// no error on the chip they name, every statement has a page, every link
// leads somewhere, the diagnostics table quotes the program's own texts, and
// the first program blinks at the period its page states.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "basic_program.h"
#include "help_pages.h"
#include "pins.h"
#include "symbol_loader.h"
#include "sim_error.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace helptest;

// Every example builds on each chip of its data-device, and the page names
// those chips in its text, so a reader knows which chips it is written for.
TEST(HelpPages, EveryExampleBuildsWithoutErrorOnTheChipsItsPageNames) {
  const std::vector<Example> examples = Examples();
  ASSERT_GE(examples.size(), 20u);
  static const std::regex kTag("<[^>]*>");
  int n = 0;
  for (const Example& e : examples) {
    ASSERT_FALSE(e.devices.empty()) << e.page;
    const std::string text = std::regex_replace(ReadFile(kHelp / e.page), kTag, " ");
    for (const std::string& device : e.devices) {
      const std::string& setup = e.SetupFor(device);
      SCOPED_TRACE(e.page + " on " + device + " " + setup);
      ASSERT_TRUE(HasSetup(setup)) << e.page << ": unknown set-up " << setup;
      EXPECT_TRUE(std::regex_search(text, std::regex("\\b" + device + "\\b"))) << "the page does not name " << device;
      const auto folder = Scratch("example" + std::to_string(++n));
      try {
        // Throws on a compile error or an assembler failure.
        qorsim::BasicProgram p = qorsim::BuildBasicProgram(e.lines, device, folder, SetupNamed(setup));
        for (const std::string& line : p.diagnostics) {
          if (line.find("Total errors") != std::string::npos) {
            EXPECT_EQ(vb::Trim(line), "Total errors = 0");
          }
        }
      } catch (const qorsim::SimError& error) {
        ADD_FAILURE() << error.what();
      }
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

TEST(HelpPages, EveryStatementHasAPageAndEveryLinkResolves) {
  std::set<std::string> keywords;
  static const std::regex kMeta(R"re(<meta name="keywords" content="([^"]*)")re");
  static const std::regex kLink(R"re(href="([^"]+)")re");
  static const std::regex kId(R"re(id="([^"]+)")re");
  for (const auto& page : Pages()) {
    const std::string html = ReadFile(page);
    std::smatch m;
    if (std::regex_search(html, m, kMeta)) {
      std::istringstream list(Unescape(m[1].str()));
      for (std::string k; std::getline(list, k, ',');) {
        k = vb::Trim(k);
        keywords.insert(vb::LCase(k));
        // "GLCD LINE" also stands for its first word.
        keywords.insert(vb::LCase(k.substr(0, k.find(' '))));
      }
    }
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kLink); it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1].str();
      if (target.find("://") != std::string::npos) continue;
      const std::string file = target.substr(0, target.find('#'));
      const auto linked = file.empty() ? page : kHelp / file;
      ASSERT_TRUE(std::filesystem::exists(linked)) << page.filename() << " links to " << target;
      if (target.find('#') != std::string::npos) {
        const std::string anchor = "id=\"" + target.substr(target.find('#') + 1) + "\"";
        EXPECT_NE(ReadFile(linked).find(anchor), std::string::npos) << page.filename() << " links to " << target;
      }
    }
  }
  // The contents reach every page, and the index page lists every keyword of every page.
  const std::string contents = ReadFile(kHelp / "Veldrano.html");
  const std::string index = ReadFile(kHelp / "keyword_index.html");
  for (const auto& page : Pages()) {
    const std::string file = page.filename().string();
    if (file == "Veldrano.html") continue;
    EXPECT_NE(contents.find("href=\"" + file + "\""), std::string::npos) << file << " is not in the contents";
    std::smatch m;
    const std::string html = ReadFile(page);
    if (!std::regex_search(html, m, kMeta)) continue;
    std::istringstream list(m[1].str());
    for (std::string k; std::getline(list, k, ',');) {
      const std::string entry = "<a href=\"" + file + "\">" + vb::Trim(k) + "</a>";
      EXPECT_NE(index.find(entry), std::string::npos) << "index misses " << entry;
    }
  }
  for (const auto& row : veldrano::compiler::StatementTable())
    for (std::string_view k : row.keywords)
      EXPECT_TRUE(keywords.count(std::string(k))) << "no help page names the statement " << k;
  // The program opens the help at its main page.
  EXPECT_TRUE(std::filesystem::exists(kHelp / (veldrano::LoadText(259) + ".html")));
}

// The names a new user looks up have index entries, each leading to a page
// whose text names it.
TEST(HelpPages, TheIndexLeadsToEachNameANewUserLooksFor) {
  static const std::regex kMarkup("<[^>]*>");
  const std::string index = ReadFile(kHelp / "keyword_index.html");
  for (const std::string name : {"ELSE", "RCIF", "I2C_Error", "OW_IOBit", "COUNT0", "COUNT1", "COUNT2", "COUNT3",
                                 "TMR1IF", "CMCON", "ANSEL", "digital pin", "watchdog", "interrupt priority",
                                 "erased cell"}) {
    SCOPED_TRACE(name);
    const std::regex entry("<li><a href=\"([^\"#]+)\">" + name + "</a>");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(index, m, entry)) << "no index entry";
    const std::string html = ReadFile(kHelp / m[1].str());
    const std::string text = vb::LCase(Unescape(std::regex_replace(html.substr(html.find("<body>")), kMarkup, " ")));
    EXPECT_NE(text.find(vb::LCase(name)), std::string::npos) << m[1].str() << " does not name it";
  }
}

TEST(HelpPages, DiagnosticsTableQuotesTheProgramsTexts) {
  const std::string html = ReadFile(kHelp / "diagnostics.html");
  static const std::regex kRow(R"re(<tr id="t(\d+)"><td>(\d+)</td><td class="text">([^<]*)</td><td>(.+?)</td></tr>)re");
  std::set<int> numbers;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it) {
    const int n = std::stoi((*it)[1].str());
    numbers.insert(n);
    EXPECT_EQ((*it)[2].str(), (*it)[1].str());
    ASSERT_TRUE(veldrano::HasText(n)) << n;
    EXPECT_EQ(Unescape((*it)[3].str()), vb::Trim(veldrano::LoadText(n))) << "text " << n;
  }
  // Every diagnostic text of the compiler's numbered range has a row.
  for (int n = 1; n <= 99; ++n)
    if (veldrano::HasText(n)) {
      EXPECT_TRUE(numbers.count(n)) << "no row for text " << n;
    }
}

// A text the compiler shows as a caption of its progress window, not in its
// list, has a row that says so, and a row that says so names such a text;
// here for a program over several pages of program memory and two banks.
TEST(HelpPages, TheRowsOfProgressCaptionsSayTheyAreNoDiagnostics) {
  std::vector<std::string> lines;
  for (int k = 0; k < 120; ++k) lines.push_back("DIM v" + std::to_string(k) + " AS BYTE");
  for (int k = 0; k < 700; ++k) lines.push_back("v" + std::to_string(k % 120) + " = v" + std::to_string((k + 1) % 120) + " * v3");
  veldrano::compiler::testing::CompileFixture fx(lines, -1, "16F877A");
  veldrano::compiler::CompileProject(*fx.compiler);
  std::set<std::string> captions;
  for (const auto& report : fx.progress.history) captions.insert(vb::Trim(report.caption));
  const std::string html = ReadFile(kHelp / "diagnostics.html");
  static const std::regex kRow(R"re(<tr id="t(\d+)"><td>\d+</td><td class="text">([^<]*)</td><td>(.+?)</td></tr>)re");
  int captionRows = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it) {
    const int number = std::stoi((*it)[1].str());
    const std::string text = vb::Trim(veldrano::LoadText(number));
    const bool shown = captions.count(text) != 0;
    const bool saysCaption = (*it)[3].str().find("<span class=\"progress-caption\">") != std::string::npos;
    EXPECT_EQ(saysCaption, shown) << "row " << number << (shown ? " is a progress caption" : " is no progress caption");
    captionRows += saysCaption;
    if (!saysCaption) continue;
    for (const std::string& line : fx.diagnostics.lines)
      EXPECT_EQ(line.find(text), std::string::npos) << "the compiler's list shows " << number << ": " << line;
  }
  EXPECT_GE(captionRows, 2);
  // The program's variables did take two banks.
  const qorsim::NameAddresses places = qorsim::CblockAddresses(fx.Asm());
  EXPECT_TRUE(std::any_of(places.begin(), places.end(), [](const auto& p) { return p.second >= 0x80; }));
}

TEST(HelpPages, FirstProgramBlinksAtThePeriodItsPageStates) {
  const auto examples = Examples();
  const auto first = std::find_if(examples.begin(), examples.end(),
                                  [](const Example& e) { return e.page == "first_program.html"; });
  ASSERT_NE(first, examples.end());
  // The page promises a change every 500 ms plus the loop at 4 MHz: 1 us per cycle.
  EXPECT_NE(ReadFile(kHelp / "first_program.html").find("every 500&nbsp;ms"), std::string::npos);
  const auto folder = Scratch("blink");
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(first->lines, first->device, folder,
                                                     [](veldrano::ProjectModel& m) { m.OscillatorHz = "4000000"; });
  p.sim->RunUntilCycle(2'600'000);
  const auto changes = p.sim->Pins().History("RB0");
  ASSERT_GE(changes.size(), 5u);
  // After the first change the pin alternates, 500 000 cycles and a few apart.
  for (std::size_t i = 2; i < changes.size(); ++i) {
    EXPECT_NE(changes[i].second, changes[i - 1].second);
    const uint64_t gap = changes[i].first - changes[i - 1].first;
    EXPECT_GE(gap, 500'000u) << i;
    EXPECT_LE(gap, 500'020u) << i;
  }
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace
