// The help pages hold what they promise: their example programs build with
// no error on the chip they name, every statement has a page, every link
// leads somewhere, the diagnostics table quotes the program's own texts, and
// the first program blinks at the period its page states.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>

#include "basic_program.h"
#include "pins.h"
#include "sim_error.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"

namespace {

const std::filesystem::path kHelp = HELP_DIR;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Unescape(std::string s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#x27;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities)
    for (std::size_t at = s.find(entity); at != std::string::npos; at = s.find(entity, at + 1))
      s.replace(at, std::strlen(entity), plain);
  return s;
}

std::vector<std::filesystem::path> Pages() {
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(kHelp))
    if (entry.path().extension() == ".html") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  return pages;
}

struct Example {
  std::string page;
  std::string device;
  std::string setup;  // the sheet settings the page describes, by name
  std::vector<std::string> lines;
};

using SheetSetup = std::function<void(veldrano::ProjectModel&)>;

// The sheet settings that the pages tell the reader to make, by the name an
// example gives in data-setup.
const std::map<std::string, SheetSetup>& Setups() {
  static const std::map<std::string, SheetSetup> setups = {
      {"", {}},
      // LCD page: two lines, four data lines on RD4-RD7, RS on RB0, E on RB2.
      {"lcd",
       [](veldrano::ProjectModel& m) {
         m.LcdSettings.Cek5 = {0, 0, 0, 0, 1};
         m.LcdSettings.Opt2 = {0, 0};
         m.PinAssignment[0] = "PORTB,0";
         m.PinAssignment[2] = "PORTB,2";
         m.PinAssignment[3] = "PORTD4/7";
         m.LcdLineAddress = {"0", "64", "20", "84", "10000"};
       }},
      // Usart page: enabled, receive on RC7, transmit on RC6, 9600 baud.
      {"usart",
       [](veldrano::ProjectModel& m) {
         m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
         m.PinDirection[2][6] = 0;
         m.PinDirection[2][7] = 1;
       }},
      // C.C.Pwm page: CCP1 as PWM, its pin RC2 an output.
      {"pwm",
       [](veldrano::ProjectModel& m) {
         m.PwmSettings.IndCCP[1] = 3;
         m.PinDirection[2][2] = 0;
       }},
      // C.C.Pwm page: CCP1 as capture, its pin RC2 an input.
      {"capture",
       [](veldrano::ProjectModel& m) {
         m.PwmSettings.IndCCP[1] = 1;
         m.PinDirection[2][2] = 1;
       }},
      // Keyboard page: rows on RC0-RC3, columns on RC4-RC7, keys 1 2 3 A / 4 5 6 B / 7 8 9 C / * 0 # D, N for none.
      {"keypad",
       [](veldrano::ProjectModel& m) {
         const std::string codes = "123A456B789C*0#D";
         for (std::size_t k = 0; k < 8; ++k) {
           m.KeypadSettings.Cek6[k] = 1;
           m.PinAssignment[4 + k] = "PORTC," + std::to_string(k);
         }
         for (std::size_t k = 0; k < 16; ++k) m.KeypadSettings.CommRet[k] = codes.substr(k, 1);
         m.KeypadSettings.CommRet[16] = "N";
         m.KeypadSettings.KeybEnable = 1;
         for (int bit = 4; bit < 8; ++bit) m.PinDirection[2][bit] = 1;
       }},
      // 1-Wire page: the bus on RB3.
      {"onewire",
       [](veldrano::ProjectModel& m) {
         m.OWire.Enable = true;
         m.OWire.DQpin = "PORTB,3";
       }},
      // Stepper motors page: motor 1 on RB0-RB3 at 100 steps a second.
      {"motor", [](veldrano::ProjectModel& m) { m.Mot[0] = {0, 1, "100", "PORTB0/3"}; }},
      // Codec page: 12 bits, receive on RB0, send on RB1, 1000 bits a second.
      {"codec",
       [](veldrano::ProjectModel& m) {
         m.Mm53200Settings = {12, "PORTB,0", "PORTB,1", 1000, true, 0};
         m.PinDirection[1][1] = 0;
       }},
      // Serial Display page: data enable, data and clock on RB0-RB2.
      {"display",
       [](veldrano::ProjectModel& m) {
         m.DisplaySettings.DispEnable = 1;
         m.DisplaySettings.COB6 = {"PORTB,0", "PORTB,1", "PORTB,2", ""};
         m.DisplaySettings.TEXT5 = "500000";
       }},
      // Dot Matrix page: one chip, data on port D, A0-A2 on RB0-RB2, select RB3, read RB4, write RB5.
      {"matrix",
       [](veldrano::ProjectModel& m) {
         m.Matrix = {"PORTB,0", "PORTB,1", "PORTB,2", "PORTD0/7", "PORTB,3", "PORTB,4", "PORTB,5", true, 1};
       }},
      // RC5 page: receive on RB0, send on RB1; timer 1 on the instruction clock.
      {"rc5",
       [](veldrano::ProjectModel& m) {
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "PORTB,0";
         m.Rc5.Tx_port = "PORTB,1";
         m.PinDirection[1][0] = 1;
         m.PinDirection[1][1] = 0;
         m.TimerSettings[1].Enable = 1;
       }},
      // Graphic LCD page: data on port D, control lines on RC0-RC5, the first font.
      {"glcd",
       [](veldrano::ProjectModel& m) {
         veldrano::compiler::testing::WireGlcd(m);
         m.GLcd.font[0] = true;
         for (int bit = 0; bit < 8; ++bit) m.PinDirection[3][bit] = 0;
         for (int bit = 0; bit < 6; ++bit) m.PinDirection[2][bit] = 0;
       }},
      // A/D converter page: AN0 analog, results right justified.
      {"adc",
       [](veldrano::ProjectModel& m) {
         m.PinoutSettings.Adfm = 1;
         m.PinoutSettings.AppAnsel = "0000000000000001";
         m.PinDirection[0][0] = 1;
       }},
      // GP2 page: sensor 0 on AN3; A/D page: AN0-AN3 analog inputs, right justified.
      {"gp2",
       [](veldrano::ProjectModel& m) {
         m.GP2.Enable = true;
         m.GP2.MMpin[0] = "AN3";
         m.PinoutSettings.Adfm = 1;
         m.PinoutSettings.AppAnsel = "0000000000001111";
         for (auto& port : m.PinDirection) port.fill(1);
       }},
      // M.S.S.P. page: I2C master at 100 kHz, device code 1010, SCL on RC3, SDA on RC4.
      {"i2c",
       [](veldrano::ProjectModel& m) {
         m.SSp.IC2Enable = 1;
         m.SSp.SSPmode = 8;
         m.SSp.IC2BitRate = 0;
         m.SSp.IC28Bit = 0;
         m.SSp.IC2devADDR = 10;
         m.SSp.IC2chipEn = 0;
         m.SSp.IC2scl = "PORTC,3";
         m.SSp.IC2sda = "PORTC,4";
       }},
      // USB 2.0 page: on, with its default identifiers and buffers, serviced from the interrupt; a 20 MHz crystal.
      {"usb",
       [](veldrano::ProjectModel& m) {
         veldrano::ResetUsbSettings(m);
         m.UsbSettings.Enabled = true;
         m.UsbSettings.Interrupt = -1;
         m.OscillatorHz = "20000000";
       }},
      // Timer page: timer 0 on; Interrupt window: its interrupt ticked.
      {"timer0",
       [](veldrano::ProjectModel& m) {
         m.InterruptFlagBits[0] = "T0IF";
         m.InterruptEnabled[0] = 1;
         m.AnyInterruptEnabled = true;
         m.TimerSettings[0].Enable = 1;
       }},
  };
  return setups;
}

std::vector<Example> Examples() {
  static const std::regex kExample(
      R"re(<pre class="example" data-device="([^"]+)"(?: data-setup="([^"]+)")?>([\s\S]*?)</pre>)re");
  std::vector<Example> examples;
  for (const auto& page : Pages()) {
    const std::string html = ReadFile(page);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kExample); it != std::sregex_iterator(); ++it) {
      Example e{page.filename().string(), (*it)[1].str(), (*it)[2].str(), {}};
      std::istringstream text(Unescape((*it)[3].str()));
      for (std::string line; std::getline(text, line);) e.lines.push_back(line);
      examples.push_back(std::move(e));
    }
  }
  return examples;
}

std::filesystem::path Scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("help_pages_" + std::to_string(::getpid())) / name;
}

TEST(HelpPages, EveryExampleBuildsWithoutErrorOnItsChip) {
  const std::vector<Example> examples = Examples();
  ASSERT_GE(examples.size(), 20u);
  int n = 0;
  for (const Example& e : examples) {
    SCOPED_TRACE(e.page + " on " + e.device + " " + e.setup);
    const auto folder = Scratch("example" + std::to_string(++n));
    const auto setup = Setups().find(e.setup);
    ASSERT_NE(setup, Setups().end()) << "unknown set-up " << e.setup;
    const SheetSetup configure = [&setup](veldrano::ProjectModel& m) {
      if (!setup->second) return;
      setup->second(m);
      // The compile reads part of the settings back from the settings file.
      veldrano::MemoryMessageBox messages;
      ASSERT_TRUE(veldrano::SaveProjectSettings(m, messages).ok());
    };
    try {
      // Throws on a compile error or an assembler failure.
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(e.lines, e.device, folder, configure);
      for (const std::string& line : p.diagnostics) {
        if (line.find("Total errors") != std::string::npos) {
          EXPECT_EQ(vb::Trim(line), "Total errors = 0");
        }
      }
    } catch (const qorsim::SimError& error) {
      ADD_FAILURE() << error.what();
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

TEST(HelpPages, DiagnosticsTableQuotesTheProgramsTexts) {
  const std::string html = ReadFile(kHelp / "diagnostics.html");
  static const std::regex kRow(R"re(<tr id="t(\d+)"><td>(\d+)</td><td class="text">([^<]*)</td><td>([^<]+)</td></tr>)re");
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
