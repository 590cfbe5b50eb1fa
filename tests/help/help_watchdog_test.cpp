// The watchdog page: the configuration field of each chip as the device data
// gives it and as the build writes it, the start-up code's postscaler and
// WDTCON, and the loops whose code clears the watchdog on the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "basic_program.h"
#include "help_pages.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using namespace helptest;

const std::set<std::string> kChips = {"16F84A", "16F628A", "12F675", "16F877A", "18F452"};

// The opening tags of `tag` with class `cls` on the watchdog page, by their
// data- attributes; with no class, those that have some.
std::vector<std::map<std::string, std::string>> Tagged(const std::string& tag, const std::string& cls = "") {
  const std::string html = ReadFile(kHelp / "watchdog.html");
  const std::regex open("<" + tag + (cls.empty() ? "" : " class=\"" + cls + "\"") + "((?: data-[^>]*)?)>");
  std::vector<std::map<std::string, std::string>> found;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), open); it != std::sregex_iterator(); ++it)
    if (!cls.empty() || (*it)[1].length() > 0) found.push_back(DataAttributes((*it)[1].str()));
  return found;
}

struct FieldAt {
  int word = -1, field = -1;
};

// The configuration field `name` of the word at `address`.
FieldAt FindField(const veldrano::ConfigBitTable& table, const std::string& address, const std::string& name) {
  for (int w = 0; w < veldrano::kConfigWordLimit; ++w) {
    if (table(w, 0, 0).WordName != address) continue;
    for (int f = 0; f < veldrano::kConfigFieldLimit; ++f)
      if (table(w, f, 0).FieldName == name) return {w, f};
  }
  return {};
}

// The setting of a field whose text is `text`; -1 when none.
int SettingNamed(const veldrano::ConfigBitTable& table, FieldAt at, const std::string& text) {
  for (int k = 0; k < veldrano::kConfigSettingLimit; ++k)
    if (table(at.word, at.field, k).SettingText == text) return k;
  return -1;
}

// The value the program's __CONFIG line gives the word at `address`.
std::optional<long> ConfigValue(const std::vector<std::string>& asmLines, const std::string& address) {
  static const std::regex kLine(R"re(\t__CONFIG(?:\t0x([0-9A-F]+),)?\s+0x([0-9A-F]+))re");
  for (const std::string& line : asmLines) {
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) continue;
    if (!m[1].matched || std::stol(m[1].str(), nullptr, 16) == std::stol(address, nullptr, 16))
      return std::stol(m[2].str(), nullptr, 16);
  }
  return std::nullopt;
}

void Save(veldrano::ProjectModel& m) {
  veldrano::MemoryMessageBox messages;
  if (!veldrano::SaveProjectSettings(m, messages).ok()) throw std::runtime_error("settings not saved");
}

// The table of the configuration field: each chip's field is the device
// data's "Watchdog Timer", Disabled first, so a new project builds with the
// bit clear, and Enabled sets the bit the page gives.
TEST(HelpWatchdog, TheConfigurationFieldOfEachChipIsTheDataAndTheBuildsWord) {
  std::set<std::string> chips;
  for (const auto& row : Tagged("tr")) {
    const std::string device = row.at("device"), address = row.at("word");
    SCOPED_TRACE(device);
    chips.insert(device);
    const long on = std::stol(row.at("on"), nullptr, 16);
    const Compiled plain = CompileLines({"DIM x AS BYTE", "x = .1"}, device, "");
    ASSERT_TRUE(plain.Clean()) << plain.Report();
    const veldrano::ConfigBitTable& table = plain.device.ConfigBitTable;
    const FieldAt at = FindField(table, address, row.at("field"));
    ASSERT_GE(at.word, 0) << "no field " << row.at("field") << " in word " << address;
    EXPECT_EQ(table(at.word, at.field, 0).FieldText, "Watchdog Timer");
    EXPECT_EQ(table(at.word, at.field, 0).SettingText.rfind("Disabled", 0), 0u);
    const int enabled = SettingNamed(table, at, "Enabled");
    ASSERT_GT(enabled, 0);
    EXPECT_EQ(std::stol(table(at.word, at.field, enabled).SettingName, nullptr, 16), on);
    EXPECT_EQ(ConfigValue(plain.asmLines, address).value_or(-1) & on, 0);

    const Compiled watched = CompileLines({"DIM x AS BYTE", "x = .1"}, device, [&](veldrano::ProjectModel& m) {
      m.device.ConfigBitTable(at.word, at.field, 0).ConfigMark = static_cast<int16_t>(enabled);
      Save(m);
    });
    ASSERT_TRUE(watched.Clean()) << watched.Report();
    EXPECT_EQ(ConfigValue(watched.asmLines, address).value_or(0) & on, on);
    EXPECT_EQ(ConfigValue(watched.asmLines, address).value_or(0) & ~on,
              ConfigValue(plain.asmLines, address).value_or(-1) & ~on);
    // The 18F452's postscaler is a field of the same word, 1:128 first.
    if (device == "18F452") {
      const FieldAt ps = FindField(table, address, "WDTPS");
      ASSERT_GE(ps.word, 0);
      EXPECT_EQ(table(ps.word, ps.field, 0).FieldText, "Watchdog Timer postscaler");
      EXPECT_EQ(table(ps.word, ps.field, 0).SettingText, "1:128");
    }
  }
  EXPECT_EQ(chips, kChips);
}

// Runs `lines` after "DIM x/y/sum/i AS BYTE" from power-on to the label top.
qorsim::BasicProgram RunToTop(const std::vector<std::string>& lines, const std::string& device,
                              const std::string& name,
                              const std::function<void(veldrano::ProjectModel&)>& configure = {}) {
  std::vector<std::string> source = {"DIM x AS BYTE", "DIM y AS BYTE", "DIM sum AS BYTE", "DIM i AS BYTE", "top:"};
  source.insert(source.end(), lines.begin(), lines.end());
  source.push_back("GOTO top");
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(source, device, Scratch(name + device), configure);
  if (device == "12F675") p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
  EXPECT_EQ(p.sim->RunUntilLabel("LABEL_top", 200'000), qorsim::StopReason::kReached);
  return p;
}

// The start-up code: on the 18F452 the WDT On/Off row is SWDTEN; on the other
// chips Prescaler assignment at 1 gives timer 0's prescaler to the watchdog
// at the Postscaler WDT row's ratio, and at 0 leaves that row unwritten.
TEST(HelpWatchdog, TheStartUpCodeWritesTheTimerPagesWatchdogRows) {
  for (const auto& span : Tagged("span", "watchdog-swdten")) {
    for (const int on : {0, 1}) {
      SCOPED_TRACE("WDT On/Off " + std::to_string(on));
      qorsim::BasicProgram p = RunToTop({"INC x"}, span.at("device"), "swdten" + std::to_string(on),
                                        [on](veldrano::ProjectModel& m) {
                                          m.TimerSettings[9].WDT_OnOff = static_cast<uint8_t>(on);
                                          Save(m);
                                        });
      EXPECT_EQ(p.sim->Bit("WDTCON", 0), on == 1);
    }
  }
  // The 18F452's T0CON takes Prescaler Timer0 whatever the assignment.
  ASSERT_EQ(Tagged("span", "watchdog-t0con").size(), 1u);
  {
    SCOPED_TRACE("18F452 T0CON");
    qorsim::BasicProgram p = RunToTop({"INC x"}, "18F452", "t0con", [](veldrano::ProjectModel& m) {
      m.TimerSettings[0].Psa = 1;
      m.TimerSettings[0].Pre = 3;
      m.TimerSettings[9].Post = 7;
      Save(m);
    });
    EXPECT_EQ(p.sim->ReadRegister("T0CON") & 0x0F, 0x0B);
  }
  const auto postscalers = Tagged("span", "watchdog-postscaler");
  ASSERT_EQ(postscalers.size(), 2u);
  for (const std::string device : {"16F84A", "16F628A", "12F675", "16F877A"}) {
    for (const auto& span : postscalers) {
      SCOPED_TRACE(device + " Prescaler assignment " + span.at("assignment"));
      qorsim::BasicProgram p = RunToTop({"INC x"}, device, "ps" + span.at("assignment"), [&](veldrano::ProjectModel& m) {
        m.TimerSettings[0].Psa = static_cast<uint8_t>(std::stoi(span.at("assignment")));
        m.TimerSettings[9].Post = static_cast<uint8_t>(std::stoi(span.at("post")));
        Save(m);
      });
      const uint8_t option = p.sim->ReadRegister("OPTION_REG");
      EXPECT_EQ(option & 7, std::stoi(span.at("ps")));
      EXPECT_EQ((option >> 3) & 1, std::stoi(span.at("psa")));
    }
    // TIMER ON takes the prescaler for timer 0; TIMER OFF gives it back.
    SCOPED_TRACE(device + " TIMER ON and OFF");
    ASSERT_EQ(Tagged("span", "watchdog-timer-on").size(), 1u);
    qorsim::BasicProgram p =
        RunToTop({"ON TIMER 10 INC x", "TIMER ON", "running:", "TIMER OFF", "stopped:", "GOTO stopped"}, device,
                 "timeron", [&](veldrano::ProjectModel& m) {
                   m.TimerSettings[0].Psa = 1;
                   m.TimerSettings[9].Post = 7;
                   Save(m);
                 });
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_running", 10'000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Bit("OPTION_REG", 3), false);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_stopped", 10'000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->ReadRegister("OPTION_REG") & 0x0F, 0x0F);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The longest stretch of cycles without a clearing instruction in 20,000
// cycles of a loop, its ends counted; nullopt when it runs none.
std::optional<uint64_t> LongestWithoutClear(qorsim::BasicProgram& p, const std::string& device) {
  const bool qor18 = device.rfind("18", 0) == 0;
  const uint16_t clrwdt = qor18 ? 0x0004 : 0x0064;
  const uint64_t end = p.sim->Cycles() + 20'000;
  uint64_t last = p.sim->Cycles(), longest = 0;
  bool cleared = false;
  while (p.sim->Cycles() < end) {
    if (p.sim->ProgramWord(qor18 ? p.sim->Pc() / 2 : p.sim->Pc()) == clrwdt) {
      longest = std::max(longest, p.sim->Cycles() - last);
      last = p.sim->Cycles();
      cleared = true;
    }
    p.sim->Step();
  }
  if (!cleared) return std::nullopt;
  return std::max(longest, end - last);
}

// The clearing list: each loop the page lists clears the watchdog at least
// every 100 cycles on every chip, ASM clrwdt as well; the loop of plain
// statements never does.
TEST(HelpWatchdog, TheLoopsThePageListsClearTheWatchdogAndPlainOnesNever) {
  const auto lines = [](const std::string& loop) {
    std::vector<std::string> out;
    std::istringstream in(loop);
    for (std::string l; std::getline(in, l, '|');) out.push_back(l);
    return out;
  };
  auto clearing = Tagged("li");
  ASSERT_EQ(clearing.size(), 5u);
  clearing.push_back(Tagged("span", "watchdog-clears-asm").at(0));
  const auto never = Tagged("span", "watchdog-never");
  ASSERT_EQ(never.size(), 1u);
  for (const std::string& device : kChips) {
    int n = 0;
    for (const auto& item : clearing) {
      SCOPED_TRACE(device + ": " + item.at("loop"));
      qorsim::BasicProgram p = RunToTop(lines(item.at("loop")), device, "clears" + std::to_string(++n));
      const std::optional<uint64_t> longest = LongestWithoutClear(p, device);
      ASSERT_TRUE(longest.has_value());
      EXPECT_LT(*longest, 100u);
    }
    SCOPED_TRACE(device + ": " + never[0].at("loop"));
    qorsim::BasicProgram p = RunToTop(lines(never[0].at("loop")), device, "never");
    EXPECT_EQ(LongestWithoutClear(p, device), std::nullopt);
  }
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace
