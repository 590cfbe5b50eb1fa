// The numbers and limits the help states are the program's: every error a
// page names with an example line gives that number when the line is
// compiled, and the PAUSE limits of the PAUSE page are the compiler's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "basic_program.h"
#include "symbol_loader.h"
#include "help_pages.h"
#include "sim_error.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/project/texts/text_number_test_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace helptest;

// <code class="error" ...>line</code>: the line gives the diagnostic that the
// page names last before it (a link to its row, or the row itself on the
// diagnostics page). data-before holds the lines in front of it, split by
// "|", data-after those behind it; data-device the chip (16F877A when
// absent); data-setup the sheet settings; data-hz the oscillator (4 MHz when
// absent); data-line="none" a diagnostic shown without line number;
// data-before-count="N" with data-before-line="DIM v# AS BYTE" puts N such
// lines, # numbered from 1, in front of data-before; data-only="yes": that
// diagnostic is the compile's one error; data-names="A|B": its text names A
// and B.
struct ErrorExample {
  std::string page;
  int number = -1;
  std::string device = "16F877A";
  std::string setup;
  std::string hz = "4000000";
  std::vector<std::string> lines;
  long line = 0;  // the example's
  bool atLine = true;
  std::string says;  // assembler-error: what the assembler's error file holds
  std::map<std::string, std::string> attributes;  // all data- attributes
};

// The diagnostic named last before `at`: a link to "#tN" or a row id="tN".
int NumberNamedBefore(const std::string& html, std::size_t at) {
  static const std::regex kReference(R"re((?:diagnostics\.html#t|href="#t|<tr id="t)(\d+)")re");
  int number = -1;
  const auto end = html.begin() + static_cast<std::ptrdiff_t>(at);
  for (auto it = std::sregex_iterator(html.begin(), end, kReference); it != std::sregex_iterator(); ++it)
    number = std::stoi((*it)[1].str());
  return number;
}

std::vector<ErrorExample> ErrorExamples(const std::string& kind = "error") {
  const std::regex kCode("<code class=\"" + kind + "\"([^>]*)>([^<]*)</code>");
  std::vector<ErrorExample> examples;
  for (const auto& page : Pages()) {
    const std::string html = ReadFile(page);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kCode); it != std::sregex_iterator(); ++it) {
      ErrorExample e;
      e.page = page.filename().string();
      e.number = NumberNamedBefore(html, static_cast<std::size_t>(it->position()));
      auto attributes = DataAttributes((*it)[1].str());
      if (attributes.count("device")) e.device = attributes["device"];
      e.setup = attributes["setup"];
      if (attributes.count("hz")) e.hz = attributes["hz"];
      e.atLine = attributes["line"] != "none";
      e.says = attributes["says"];
      e.attributes = attributes;
      const int repeated = attributes.count("before-count") ? std::stoi(attributes["before-count"]) : 0;
      for (int n = 1; n <= repeated; ++n)
        e.lines.push_back(std::regex_replace(attributes["before-line"], std::regex("#"), std::to_string(n)));
      std::istringstream before(attributes["before"]);
      for (std::string line; std::getline(before, line, '|');) e.lines.push_back(line);
      e.line = static_cast<long>(e.lines.size());
      e.lines.push_back(Unescape((*it)[2].str()));
      std::istringstream after(attributes["after"]);
      for (std::string line; std::getline(after, line, '|');) e.lines.push_back(line);
      examples.push_back(std::move(e));
    }
  }
  return examples;
}

int TextOf(const std::string& diagnostic) { return veldrano::testing::TextNumberOf(diagnostic); }

TEST(HelpErrors, EveryErrorExampleGivesTheNumberItsPageNames) {
  const std::vector<ErrorExample> examples = ErrorExamples();
  ASSERT_GE(examples.size(), 60u);
  for (const ErrorExample& e : examples) {
    SCOPED_TRACE(e.page + ": " + e.lines[static_cast<std::size_t>(e.line)] + " on " + e.device + " " + e.setup);
    ASSERT_TRUE(veldrano::HasText(e.number)) << e.number;
    ASSERT_TRUE(HasSetup(e.setup)) << "unknown set-up " << e.setup;
    const Compiled compiled = CompileLines(e.lines, e.device, e.setup, e.hz);
    const std::string text = vb::Trim(veldrano::LoadText(e.number));
    std::vector<std::string> names;
    std::istringstream named(e.attributes.count("names") ? e.attributes.at("names") : "");
    for (std::string name; std::getline(named, name, '|');) names.push_back(name);
    bool given = false;
    for (std::size_t i = 0; i < compiled.texts.size(); ++i) {
      const bool where = e.atLine ? compiled.lines[i] == e.line : !compiled.lines[i];
      const bool names_all = std::all_of(names.begin(), names.end(), [&](const std::string& name) {
        return compiled.texts[i].find(name) != std::string::npos;
      });
      given = given || (where && TextOf(compiled.texts[i]) == e.number && names_all);
    }
    if (e.attributes.count("only")) {
      const bool one = std::any_of(compiled.texts.begin(), compiled.texts.end(),
                                   [](const std::string& t) { return vb::Trim(t) == "Total errors = 1"; });
      EXPECT_TRUE(one) << "the page says this is the one error; the compile gives\n" << compiled.Report();
    }
    EXPECT_TRUE(given) << "the page names " << e.number << " (\"" << text << "\""
                       << (names.empty() ? "" : " naming " + e.attributes.at("names"))
                       << (e.atLine ? " at line " + std::to_string(e.line) : ", no line") << "); the compile gives\n"
                       << compiled.Report();
  }
}

// <code class="passes"> marks a line that the page says the compiler takes:
// it compiles with no error, with the same data- attributes as an error line.
TEST(HelpErrors, EveryLineAPageSaysPassesCompilesWithoutError) {
  const std::vector<ErrorExample> examples = ErrorExamples("passes");
  ASSERT_GE(examples.size(), 5u);
  for (const ErrorExample& e : examples) {
    SCOPED_TRACE(e.page + ": " + e.lines[static_cast<std::size_t>(e.line)] + " on " + e.device + " " + e.setup +
                 " at " + e.hz + " Hz");
    ASSERT_TRUE(HasSetup(e.setup)) << "unknown set-up " << e.setup;
    const Compiled compiled = CompileLines(e.lines, e.device, e.setup, e.hz);
    EXPECT_TRUE(compiled.Clean()) << compiled.Report();
  }
}

// On the pages that show their arrays and values in the prose, an example
// line assumes only what the prose shows before it: an array it reads that
// the prose declares is the one declared last before it, and each value its
// hidden lines give a variable the prose names as "<code>name</code> at value".
TEST(HelpErrors, AnExampleLineAssumesWhatItsPageShowsBeforeIt) {
  static const std::regex kCode(R"re(<code class="(?:gives|passes|error)"[^>]*data-before="([^"]*)"[^>]*>)re");
  static const std::regex kArray(R"re(DIM (\w+)\([^)]*\) AS \w+)re");
  static const std::regex kValue(R"re(^(\w+) = (0x[0-9A-Fa-f]+)$)re");
  int checked = 0;
  for (const char* page : {"literals.html", "st_assignment.html"}) {
    const std::string html = ReadFile(kHelp / page);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kCode); it != std::sregex_iterator(); ++it) {
      const std::string before = Unescape((*it)[1].str());
      const std::string shown = Unescape(html.substr(0, static_cast<std::size_t>(it->position())));
      SCOPED_TRACE(std::string(page) + ": " + before);
      std::istringstream lines(before);
      for (std::string line; std::getline(lines, line, '|');) {
        std::smatch m;
        if (std::regex_match(line, m, kArray)) {
          const std::size_t last = shown.rfind("<code>DIM " + m[1].str() + "(");
          if (last == std::string::npos) continue;  // an array the prose does not show
          EXPECT_EQ(shown.substr(last + 6, line.size()), line) << "the prose declares it otherwise";
          ++checked;
        } else if (std::regex_match(line, m, kValue)) {
          EXPECT_NE(shown.find("<code>" + m[1].str() + "</code> at " + m[2].str()), std::string::npos)
              << "the prose gives " << m[1].str() << " no value";
          ++checked;
        }
      }
    }
  }
  EXPECT_GE(checked, 5);
}

// <code class="gives" data-read="x" data-value="3"> marks a line after
// which, on the simulator, the variable data-read holds data-value (its
// data-bytes bytes, low byte first; one when absent), on the chips of
// data-device (16F877A when absent).
TEST(HelpErrors, EveryLineAPageSaysGivesAValueLeavesItInTheVariable) {
  const std::vector<ErrorExample> examples = ErrorExamples("gives");
  ASSERT_GE(examples.size(), 5u);
  int n = 0;
  for (ErrorExample e : examples) {
    const std::string variable = e.attributes["read"];
    const uint32_t value = static_cast<uint32_t>(std::stoul(e.attributes["value"]));
    const int bytes = e.attributes.count("bytes") ? std::stoi(e.attributes["bytes"]) : 1;
    e.lines.insert(e.lines.end(), {"done:", "GOTO done"});
    std::istringstream chips(e.device);
    for (std::string device; chips >> device;) {
      SCOPED_TRACE(e.page + ": " + e.lines[static_cast<std::size_t>(e.line)] + " on " + device);
      try {
        qorsim::BasicProgram p =
            qorsim::BuildBasicProgram(e.lines, device, Scratch("gives" + std::to_string(++n)), SetupNamed(e.setup));
        ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
        const uint32_t at = qorsim::CblockAddresses(p.asmLines).at(variable);
        uint32_t held = 0;
        for (int k = bytes - 1; k >= 0; --k) held = held * 256 + p.sim->Read(at + static_cast<uint32_t>(k));
        EXPECT_EQ(held, value) << variable;
      } catch (const qorsim::SimError& error) {
        ADD_FAILURE() << error.what();
      }
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// <code class="rewritten">: an ASM line "goto $+2" followed by two nops
// becomes, in the generated program, a jump to a label placed in front of
// the second nop, with no "$" left in it.
TEST(HelpErrors, TheRelativeJumpOfAnAsmLineIsRewrittenAsThePageSays) {
  const std::vector<ErrorExample> examples = ErrorExamples("rewritten");
  ASSERT_GE(examples.size(), 1u);
  for (const ErrorExample& e : examples) {
    SCOPED_TRACE(e.page + ": " + e.lines[static_cast<std::size_t>(e.line)]);
    const Compiled compiled = CompileLines(e.lines, e.device, e.setup, e.hz);
    ASSERT_TRUE(compiled.Clean()) << compiled.Report();
    std::vector<std::string> words;  // the first word of each line, upper case
    for (const std::string& line : compiled.asmLines) {
      std::istringstream in(line);
      std::string word;
      in >> word;
      words.push_back(vb::UCase(word));
    }
    std::size_t jump = 0;
    while (jump + 1 < words.size() && !(words[jump] == "GOTO" && words[jump + 1] == "NOP")) ++jump;
    ASSERT_LT(jump + 1, words.size()) << "no jump in front of a nop";
    const auto at = words.begin() + static_cast<std::ptrdiff_t>(jump + 1);
    std::istringstream in(compiled.asmLines[jump]);
    std::string mnemonic, target;
    in >> mnemonic >> target;
    EXPECT_EQ(target.find('$'), std::string::npos) << compiled.asmLines[jump];
    const auto second = std::find(at + 1, words.end(), "NOP");
    ASSERT_NE(second, words.end());
    EXPECT_NE(std::find(at + 1, second, vb::UCase(target)), second) << target << " is not in front of the second nop";
  }
}

// <code class="spelled" data-name="Count8" data-written="count8">: the line
// compiles, and the generated program spells the name as data-name, never as
// data-written.
TEST(HelpErrors, ANameWrittenInAnotherCaseIsSpelledAsDeclared) {
  const std::vector<ErrorExample> examples = ErrorExamples("spelled");
  ASSERT_GE(examples.size(), 2u);
  for (ErrorExample e : examples) {
    SCOPED_TRACE(e.page + ": " + e.lines[static_cast<std::size_t>(e.line)]);
    const Compiled compiled = CompileLines(e.lines, e.device, e.setup, e.hz);
    ASSERT_TRUE(compiled.Clean()) << compiled.Report();
    const std::regex declared("\\b" + e.attributes["name"] + "\\b");
    const std::regex written("\\b" + e.attributes["written"] + "\\b");
    bool spelled = false;
    for (const std::string& line : compiled.asmLines) {
      const std::string code = line.substr(0, line.find(';'));
      spelled = spelled || std::regex_search(code, declared);
      EXPECT_FALSE(std::regex_search(code, written)) << line;
    }
    EXPECT_TRUE(spelled) << e.attributes["name"] << " is not in the generated program";
  }
}

// Outside the diagnostics table, a paragraph or list item that names a
// diagnostic by its number shows a line that gives it, so that every number
// the help names for what the program does is one the compiler gives.
TEST(HelpErrors, EveryNumberAParagraphNamesHasALineThatGivesIt) {
  static const std::regex kBlock(R"re(<(p|li)>([\s\S]*?)</\1>)re");
  static const std::regex kLink(R"re(diagnostics\.html#t(\d+))re");
  for (const auto& page : Pages()) {
    const std::string name = page.filename().string();
    if (name == "diagnostics.html" || name == "keyword_index.html") continue;
    const std::string html = ReadFile(page);
    for (auto block = std::sregex_iterator(html.begin(), html.end(), kBlock); block != std::sregex_iterator();
         ++block) {
      const std::string text = (*block)[2].str();
      std::set<int> shown;
      for (std::size_t at = text.find("<code class=\"error\""); at != std::string::npos;
           at = text.find("<code class=\"error\"", at + 1))
        shown.insert(NumberNamedBefore(text, at));
      for (auto link = std::sregex_iterator(text.begin(), text.end(), kLink); link != std::sregex_iterator(); ++link) {
        const int number = std::stoi((*link)[1].str());
        EXPECT_TRUE(shown.count(number)) << name << " names " << number << " with no line that gives it, in: "
                                         << text.substr(0, 160);
      }
    }
  }
}

// A row of the diagnostics table that says the text is not given today is
// not contradicted by a line of any page that gives it.
TEST(HelpErrors, NoLineGivesATextItsRowSaysIsNotGiven) {
  static const std::regex kRow(R"re(<tr id="t(\d+)"><td>\d+</td><td class="text">[^<]*</td><td>Not given today)re");
  const std::string html = ReadFile(kHelp / "diagnostics.html");
  std::set<int> notGiven;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it)
    notGiven.insert(std::stoi((*it)[1].str()));
  ASSERT_FALSE(notGiven.empty());
  for (const ErrorExample& e : ErrorExamples()) {
    EXPECT_FALSE(notGiven.count(e.number))
        << e.page << " shows " << e.lines[static_cast<std::size_t>(e.line)] << " giving " << e.number
        << ", which the diagnostics table says is not given";
  }
}

// <pre class="output"> and <code class="output">: a line of the compiler's
// list as the page shows it, for the lines of data-source (split by "|") on
// the chip, set-up and clock of the data- attributes, as for error lines;
// data-only="yes": it is the compile's one error.
TEST(HelpErrors, EveryLineOfTheCompilersListAPageShowsIsWhatItPrints) {
  static const std::regex kOutput(R"re(<(pre|code) class="output"([^>]*)>([^<]*)</\1>)re");
  int shown = 0;
  for (const auto& page : Pages()) {
    const std::string html = ReadFile(page);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kOutput); it != std::sregex_iterator(); ++it) {
      ++shown;
      auto attributes = DataAttributes((*it)[2].str());
      const std::string expected = vb::Trim(Unescape((*it)[3].str()));
      SCOPED_TRACE(page.filename().string() + ": " + expected);
      std::vector<std::string> lines;
      std::istringstream source(attributes["source"]);
      for (std::string line; std::getline(source, line, '|');) lines.push_back(line);
      const std::string device = attributes.count("device") ? attributes["device"] : "16F877A";
      const std::string hz = attributes.count("hz") ? attributes["hz"] : "4000000";
      const Compiled compiled = CompileLines(lines, device, attributes["setup"], hz);
      bool printed = false;
      for (const std::string& text : compiled.texts) printed = printed || vb::Trim(text) == expected;
      EXPECT_TRUE(printed) << "the compile prints\n" << compiled.Report();
      // data-only="yes": that line is the compile's one error.
      if (attributes.count("only")) {
        const bool one = std::any_of(compiled.texts.begin(), compiled.texts.end(),
                                     [](const std::string& t) { return vb::Trim(t) == "Total errors = 1"; });
        EXPECT_TRUE(one) << "the page says this is the one error; the compile gives\n" << compiled.Report();
      }
    }
  }
  EXPECT_GE(shown, 5);
}

// <code class="assembler-error" data-says="..."> marks a line that passes
// the compiler and stops the assembler with that text.
TEST(HelpErrors, EveryAssemblerErrorExampleStopsTheAssemblerAsThePageSays) {
  const std::vector<ErrorExample> examples = ErrorExamples("assembler-error");
  ASSERT_GE(examples.size(), 1u);
  int n = 0;
  for (const ErrorExample& e : examples) {
    SCOPED_TRACE(e.page + ": " + e.lines[static_cast<std::size_t>(e.line)]);
    const Compiled compiled = CompileLines(e.lines, e.device, e.setup, e.hz);
    EXPECT_TRUE(compiled.Clean()) << compiled.Report();
    try {
      qorsim::BuildBasicProgram(e.lines, e.device, Scratch("assembler" + std::to_string(++n)), SetupNamed(e.setup));
      ADD_FAILURE() << "assembled";
    } catch (const qorsim::SimError& error) {
      EXPECT_NE(std::string(error.what()).find(e.says), std::string::npos) << error.what();
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The interrupts page: a pin or a declared bit after SUB is no interrupt
// flag, and gives 45 at its line.
TEST(HelpErrors, ASubOnAPinOrADeclaredBitGives45AtItsLine) {
  static const std::regex kLine(R"re(<code class="sub-not-flag"( data-before="([^"]*)")?>([^<]+)</code>)re");
  const std::string html = ReadFile(kHelp / "interrupts.html");
  int n = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kLine); it != std::sregex_iterator(); ++it, ++n) {
    std::vector<std::string> lines;
    if ((*it)[2].matched) lines.push_back((*it)[2].str());
    const long at = static_cast<long>(lines.size());
    lines.insert(lines.end(), {(*it)[3].str(), "END SUB"});
    SCOPED_TRACE(lines[static_cast<std::size_t>(at)]);
    const Compiled compiled = CompileLines(lines, "16F877A", "");
    bool given = false;
    for (std::size_t i = 0; i < compiled.texts.size(); ++i)
      given = given || (compiled.lines[i] == at && TextOf(compiled.texts[i]) == 45);
    EXPECT_TRUE(given) << compiled.Report();
  }
  EXPECT_EQ(n, 2);
}

// The GET and PUT page: with a software I2C pin left empty, each GET and PUT
// is refused once, with 19 at its line, and a line that tests I2C_Error
// gets no error, the bit being declared.
TEST(HelpErrors, ASoftwareI2cPinLeftEmptyRefusesEachTransferOnce) {
  ASSERT_NE(ReadFile(kHelp / "st_get_put.html").find("<span class=\"i2c-pin-empty\">"), std::string::npos);
  const std::vector<std::string> lines = {"DIM v AS BYTE", "GET .7, v", "PUT .7, v", "IF I2C_Error = .1 THEN v = .0"};
  const Compiled compiled = CompileLines(lines, "16F628A", "i2c-soft-no-sda");
  std::map<long, std::vector<int>> byLine;
  for (std::size_t i = 0; i < compiled.texts.size(); ++i)
    if (compiled.lines[i]) byLine[*compiled.lines[i]].push_back(TextOf(compiled.texts[i]));
  const std::map<long, std::vector<int>> expected = {{1, {19}}, {2, {19}}};
  EXPECT_EQ(byLine, expected) << compiled.Report();
}

// The diagnostics page: a statement whose check passed and whose code could
// not be written is one error at its line, the dispatcher's text and the
// defect's words after it. Every form a check passes now builds, so no line
// makes one: the text is read where the dispatcher defines it.
TEST(HelpErrors, AFaultOfTheCompilerIsTheTextTheDiagnosticsPageQuotes) {
  static const std::regex kQuoted(R"re(<span class="defect-text">([^<]+)</span>)re");
  static const std::regex kDefined(R"re(kDefectText = "([^"]+)")re");
  const std::string html = ReadFile(kHelp / "diagnostics.html");
  std::smatch quoted, defined;
  ASSERT_TRUE(std::regex_search(html, quoted, kQuoted));
  const std::string source = ReadFile(kHelp.parent_path().parent_path() / "veldrano/compiler/compile/statement_dispatcher.cpp");
  ASSERT_TRUE(std::regex_search(source, defined, kDefined));
  const std::string text = std::regex_replace(Unescape(quoted[1].str()), std::regex(R"(\s+)"), " ");
  EXPECT_EQ(vb::Trim(defined[1].str()), text);
}

// Each statement page gives an example for every error its Errors section names.
TEST(HelpErrors, EveryErrorOfAStatementPageHasAnExample) {
  static const std::regex kLink(R"re(diagnostics\.html#t(\d+))re");
  std::map<std::string, std::set<int>> shown;
  for (const ErrorExample& e : ErrorExamples()) shown[e.page].insert(e.number);
  for (const auto& page : Pages()) {
    const std::string name = page.filename().string();
    if (name.rfind("st_", 0) != 0) continue;
    const std::string html = ReadFile(page);
    const std::size_t from = html.find("<h2>Errors</h2>");
    if (from == std::string::npos) continue;
    const std::string section = html.substr(from, html.find("<h2>", from + 1) - from);
    for (auto it = std::sregex_iterator(section.begin(), section.end(), kLink); it != std::sregex_iterator(); ++it) {
      const int number = std::stoi((*it)[1].str());
      EXPECT_TRUE(shown[name].count(number)) << name << " names " << number << " with no example";
    }
  }
}

// A row of the PAUSE page's table: the chip, the clock, every time up to
// `unbroken` microseconds has an exact loop, `longest` is the longest.
struct PauseLimitRow {
  std::string device;
  int64_t hz = 0;
  int64_t unbroken = 0, longest = 0;
};

std::vector<PauseLimitRow> PauseLimitRows() {
  static const std::regex kRow(
      R"re(<tr data-device="([^"]+)" data-hz="(\d+)"><td>[^<]*</td><td>[^<]*</td><td>([^<]+)</td><td>([^<]+)</td></tr>)re");
  auto number = [](std::string cell) {
    cell = std::regex_replace(cell, std::regex("&nbsp;"), "");
    return std::stoll(cell);
  };
  const std::string html = ReadFile(kHelp / "st_pause.html");
  std::vector<PauseLimitRow> rows;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it)
    rows.push_back({(*it)[1].str(), std::stoll((*it)[2].str()), number((*it)[3].str()), number((*it)[4].str())});
  return rows;
}

// `line` alone: nullopt when it compiles, else whether the compile refused
// it with `number` at its line.
std::optional<bool> RefusedWith(int number, const std::string& line, const std::string& device, const std::string& hz) {
  const Compiled c = CompileLines({line}, device, "", hz);
  if (c.Clean()) return std::nullopt;
  for (std::size_t i = 0; i < c.texts.size(); ++i)
    if (c.lines[i] == 0L && TextOf(c.texts[i]) == number) return true;
  return false;
}

std::optional<bool> PauseRefusedWith35(const PauseLimitRow& row, int64_t us) {
  return RefusedWith(35, "PAUSE " + std::to_string(us), row.device, std::to_string(row.hz));
}

TEST(HelpPause, TheLimitsOfThePausePageAreTheCompilers) {
  const std::vector<PauseLimitRow> rows = PauseLimitRows();
  std::set<std::string> covered;
  for (const PauseLimitRow& row : rows) {
    SCOPED_TRACE(row.device + " at " + std::to_string(row.hz) + " Hz");
    covered.insert(row.device + "@" + std::to_string(row.hz));
    // Each boundary compiled: the last time of the unbroken range and the longest pass, the next refuse.
    EXPECT_EQ(PauseRefusedWith35(row, row.unbroken), std::nullopt);
    EXPECT_EQ(PauseRefusedWith35(row, row.unbroken + 1), true);
    EXPECT_EQ(PauseRefusedWith35(row, row.longest), std::nullopt);
    EXPECT_EQ(PauseRefusedWith35(row, row.longest + 1), true);
    // Every time below the unbroken limit gets its loop, and the longest is the sheet's PAUSE Max.
    const veldrano::DeviceRecords device = CompileLines({}, row.device, "").device;
    const veldrano::DelayCosts costs{device.PageSelectInstructions, device.BankSelectInstructions,
                                     veldrano::IsQor18Device(row.device), false};
    ASSERT_EQ(row.hz % 4000000, 0);
    const int64_t perMicrosecond = row.hz / 4000000;
    int64_t first = 0;
    for (int64_t us = 1; us <= row.unbroken && first == 0; ++us)
      if (!veldrano::compiler::PlanDelay(static_cast<int32_t>(us * perMicrosecond), costs)) first = us;
    EXPECT_EQ(first, 0) << "refused below the unbroken limit";
    const int32_t longestCycles = veldrano::MaxWaitLoopCycles(row.device, device.PageSelectInstructions,
                                                              device.BankSelectInstructions);
    EXPECT_EQ(row.longest, longestCycles / perMicrosecond);
  }
  for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"})
    for (const char* hz : {"4000000", "20000000"})
      EXPECT_TRUE(covered.count(std::string(device) + "@" + hz)) << device << " at " << hz << " Hz";
}

// The generated program without its heading's file name, which names the
// compile's own folder.
std::vector<std::string> Program(const Compiled& compiled) {
  std::vector<std::string> lines;
  for (const std::string& line : compiled.asmLines)
    if (line.rfind("; File:", 0) != 0) lines.push_back(line);
  return lines;
}

// Where two generated programs part, or "" when they are the same.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (x == a.end() && y == b.end()) return "";
  return "line " + std::to_string(x - a.begin()) + ": \"" + (x == a.end() ? "(end)" : *x) + "\" against \"" +
         (y == b.end() ? "(end)" : *y) + "\"";
}

// The sheet page's Enabled rows: with a page's row False a program builds
// as with the page's settings never made ("-blank"), and where a row names data-same-as, its line
// builds as with that set-up.
TEST(HelpErrors, APageWithItsEnabledRowFalseBuildsAsTheSheetPageSays) {
  static const std::regex kRow(R"re(<tr data-off="([^"]+)"([^>]*)><td>[^<]+</td><td>([\s\S]*?)</td></tr>)re");
  static const std::regex kPasses(R"re(<code class="passes"([^>]*)>([^<]*)</code>)re");
  const std::string html = ReadFile(kHelp / "sheet.html");
  ASSERT_NE(html.find("<span class=\"enabled-off-writes-nothing\">"), std::string::npos);
  int rows = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it, ++rows) {
    const std::string setup = (*it)[1].str();
    auto attributes = DataAttributes((*it)[2].str());
    const std::string device = attributes.count("device") ? attributes["device"] : "16F877A";
    const std::string hz = attributes.count("hz") ? attributes["hz"] : "4000000";
    SCOPED_TRACE(setup + " on " + device);
    const std::string blank = setup.substr(0, setup.rfind("-off")) + "-blank";
    ASSERT_TRUE(HasSetup(blank)) << blank;
    const std::vector<std::string> program = {"DIM x AS BYTE", "x = .1"};
    const Compiled off = CompileLines(program, device, setup, hz);
    ASSERT_TRUE(off.Clean()) << off.Report();
    EXPECT_EQ(FirstDifference(Program(off), Program(CompileLines(program, device, blank, hz))), "");
    if (!attributes.count("same-as")) continue;
    const std::string cell = (*it)[3].str();
    std::smatch passes;
    ASSERT_TRUE(std::regex_search(cell, passes, kPasses));
    auto lineAttributes = DataAttributes(passes[1].str());
    std::vector<std::string> lines;
    std::istringstream before(lineAttributes["before"]);
    for (std::string line; std::getline(before, line, '|');) lines.push_back(line);
    lines.push_back(Unescape(passes[2].str()));
    EXPECT_EQ(FirstDifference(Program(CompileLines(lines, device, setup, hz)),
                              Program(CompileLines(lines, device, attributes["same-as"], hz))),
              "");
  }
  EXPECT_GE(rows, 12);
}

// The SLEEP page's table: on each chip and oscillator of a row, the
// shortest and longest times pass and the times beside them give 33, and
// so does each time the row gives as refused inside the range, while the
// microsecond before it passes.
TEST(HelpPause, TheLimitsOfTheSleepPageAreTheCompilers) {
  static const std::regex kRow(
      R"re(<tr data-hz="(\d+)" data-devices="([^"]+)"><td>[^<]*</td><td>([\d,]+)</td><td>([\d,]+)</td><td>([\d, ]+)</td></tr>)re");
  const auto number = [](const std::string& cell) { return std::stol(std::regex_replace(cell, std::regex(","), "")); };
  const std::string html = ReadFile(kHelp / "st_sleep.html");
  int rows = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it, ++rows) {
    const std::string hz = (*it)[1].str();
    const long shortest = number((*it)[3].str()), longest = number((*it)[4].str());
    std::vector<long> refused;
    std::istringstream holes((*it)[5].str());
    for (std::string hole; std::getline(holes, hole, ',');) refused.push_back(number(vb::Trim(hole)));
    std::istringstream chips((*it)[2].str());
    for (std::string device; chips >> device;) {
      SCOPED_TRACE(device + " at " + hz + " Hz");
      const auto refusedWith33 = [&](long us) { return RefusedWith(33, "SLEEP " + std::to_string(us), device, hz); };
      EXPECT_EQ(refusedWith33(shortest), std::nullopt);
      if (shortest > 1) {
        EXPECT_EQ(refusedWith33(shortest - 1), true);
      }
      EXPECT_EQ(refusedWith33(longest), std::nullopt);
      EXPECT_EQ(refusedWith33(longest + 1), true);
      for (long us : refused) {
        EXPECT_EQ(refusedWith33(us), true) << us;
        if (std::find(refused.begin(), refused.end(), us - 1) == refused.end()) {
          EXPECT_EQ(refusedWith33(us - 1), std::nullopt) << us - 1;
        }
      }
    }
  }
  EXPECT_EQ(rows, 2);
}

// The diagnostics page on a project folder that takes no file: with the
// project's folder gone, the compile's one error names it, at no line, as
// the page shows it.
TEST(HelpErrors, AFolderThatTakesNoFileIsTheOneErrorTheDiagnosticsPageShows) {
  static const std::regex kShown(R"re(<span class="folder-not-saved" data-device="([^"]+)">&quot;\(folder ([^)]+)\)([^&]+)&quot;</span>)re");
  const std::string html = ReadFile(kHelp / "diagnostics.html");
  std::smatch shown;
  ASSERT_TRUE(std::regex_search(html, shown, kShown));
  const std::filesystem::path gone = Scratch("folder") / "gone";
  const Compiled c = CompileLines({"DIM x AS BYTE", "x = .1"}, shown[1].str(), [&](veldrano::ProjectModel& m) {
    m.ProjectPath = (gone / "prog.MPT").string();
  });
  EXPECT_NE(c.Report().find("Total errors = 1"), std::string::npos) << c.Report();
  std::vector<std::string> named;
  for (std::size_t k = 0; k < c.texts.size(); ++k)
    if (c.texts[k].find("(folder ") != std::string::npos) {
      named.push_back(c.texts[k]);
      EXPECT_FALSE(c.lines[k].has_value()) << c.texts[k];
    }
  ASSERT_EQ(named.size(), 1u) << c.Report();
  EXPECT_EQ(vb::Trim(named[0]), "(folder " + gone.string() + ")" + shown[3].str()) << c.Report();
  std::filesystem::remove_all(Scratch(""));
}

// The labels page: the lines of a FUNCTION are left out, and a label among
// them is no label of the program; so the program's own label of that name,
// before the FUNCTION or after it, is its one label and builds.
TEST(HelpErrors, ALabelInsideAFunctionLeavesItsNameToTheProgram) {
  const std::vector<std::string> function = {"FUNCTION twice AS BYTE", "inner:", "END FUNCTION"};
  for (const bool before : {true, false}) {
    std::vector<std::string> lines = {"DIM x AS BYTE"};
    if (before) lines.insert(lines.end(), {"inner:", "x = .1"});
    lines.insert(lines.end(), function.begin(), function.end());
    if (!before) lines.insert(lines.end(), {"inner:", "x = .1"});
    lines.push_back("GOTO inner");
    SCOPED_TRACE(before ? "the program's label before" : "the program's label after");
    const Compiled c = CompileLines(lines, "16F877A", "");
    EXPECT_TRUE(c.Clean()) << c.Report();
  }
}

// The labels page: a label is written with letters, digits and the
// underscore. One with another character is refused at its line, the jump
// to it adding no error, or builds and assembles: none passes the compiler
// to stop the assembler.
TEST(HelpErrors, ALabelTheAssemblerCannotNameIsRefusedAtItsLine) {
  int n = 0;
  for (const std::string label : {"a-b", "a$", "a+1", "(x)"}) {
    SCOPED_TRACE(label);
    const std::vector<std::string> lines = {"DIM x AS BYTE", label + ":", "INC x", "GOTO " + label};
    const Compiled c = CompileLines(lines, "16F877A", "");
    if (!c.Clean()) {
      EXPECT_NE(c.Report().find("Total errors = 1"), std::string::npos) << c.Report();
      EXPECT_TRUE(std::find(c.lines.begin(), c.lines.end(), std::optional<long>(1)) != c.lines.end()) << c.Report();
      continue;
    }
    EXPECT_NO_THROW(qorsim::BuildBasicProgram(lines, "16F877A", Scratch("label" + std::to_string(++n))));
  }
  std::filesystem::remove_all(Scratch(""));
}

// The capture and compare page: a module not set up in a statement's mode is
// one error, at the first line that wants it so; another module or another
// mode is a cause of its own.
TEST(HelpErrors, ACcpModuleNotSetUpIsOneErrorAtItsFirstLine) {
  struct Case {
    std::vector<std::string> lines;
    std::string setup;
    std::vector<long> refused;  // the lines with an error
  };
  const Case cases[] = {
      {{"COMPAREOFF 1", "COMPAREON 1"}, "", {0}},
      {{"CAPTUREON 1", "CAPTUREOFF 1", "CAPTUREON 1"}, "", {0}},
      {{"COMPAREON 1", "COMPAREOFF 1"}, "capture", {0}},
      {{"CAPTUREON 1", "COMPAREON 1"}, "", {0, 1}},
      {{"COMPAREON 1", "COMPAREON 2"}, "", {0, 1}},
  };
  for (const Case& k : cases) {
    for (const std::string device : {"16F877A", "18F452"}) {
      SCOPED_TRACE(device + ": " + k.lines[0] + " | " + k.lines[1]);
      const Compiled c = CompileLines(k.lines, device, k.setup);
      std::vector<long> refused;
      for (const std::optional<long>& line : c.lines)
        if (line) refused.push_back(*line);
      EXPECT_EQ(refused, k.refused) << c.Report();
      EXPECT_NE(c.Report().find("Total errors = " + std::to_string(k.refused.size())), std::string::npos) << c.Report();
    }
  }
}

}  // namespace
