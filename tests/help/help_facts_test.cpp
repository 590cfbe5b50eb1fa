// What the pages say a statement does where no example shows it, asked of
// the program on the simulator: RC5 frames, start bits and time-outs, the
// 1-Wire presence bit, DS1820IN into a WORD, the two halves of a SOUND
// period, timer 0 from the start-up on each chip, the A/D codes GP2IN takes
// on the 18F452, the LCD start-up waits, a program too large for the chip,
// the assembler's outputs behind links and operator levels, a DS18B20 on the
// bus, the keypad's lines and the key found, PWM's period, largest duty and
// byte-duty bands, ON TIMER's longest times, the names that clash on each
// chip, the serial EEPROM's sizes and write time, the bytes an SPI master
// sends, the software I2C master's lines on a shared port, the 12F675's A/D
// channels and their pins, the timed statements' holds beside an interrupt,
// the software receive called late, the handlers that are called, POKE and
// EEIF, the longest text between double quotes, the software line's top
// rates, the stepper motors' rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "adc_converter.h"
#include "basic_program.h"
#include "ccp_module.h"
#include "character_lcd.h"
#include "data_eeprom.h"
#include "halvoren_runner.h"
#include "hardware_usart.h"
#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "key_matrix.h"
#include "mssp_i2c.h"
#include "mssp_spi.h"
#include "spi_scripted_slave.h"
#include "help_pages.h"
#include "veldrano/compiler/core/resource_owners.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/plans/page_resources.h"
#include "one_wire_sensor.h"
#include "pin_waveform.h"
#include "pins.h"
#include "rc5_line.h"
#include "serial_line.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "timer2.h"
#include "veldrano/base/message_box.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using namespace helptest;

// The data- attributes of every <span class="name" ...> of a page.
std::vector<std::map<std::string, std::string>> Spans(const std::string& page, const std::string& name) {
  const std::regex span("<span class=\"" + name + "\"([^>]*)>");
  const std::string html = ReadFile(kHelp / page);
  std::vector<std::map<std::string, std::string>> spans;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), span); it != std::sregex_iterator(); ++it)
    spans.push_back(DataAttributes((*it)[1].str()));
  return spans;
}

// The rows of `table` on `page` that carry data- attributes: the attributes
// and the texts of the row's cells, blanks and line ends as one blank.
struct Row {
  std::map<std::string, std::string> attributes;
  std::vector<std::string> cells;
};
std::vector<Row> TableRows(const std::string& page, const std::string& table) {
  const std::string html = ReadFile(kHelp / page);
  const auto from = html.find("<table class=\"" + table + "\">");
  if (from == std::string::npos) return {};
  const std::string body = html.substr(from, html.find("</table>", from) - from);
  static const std::regex kRow(R"re(<tr( data-[^>]*)>([\s\S]*?)</tr>)re");
  static const std::regex kCell(R"re(<td[^>]*>([\s\S]*?)</td>)re");
  static const std::regex kTag("<[^>]*>");
  static const std::regex kBlanks(R"(\s+)");
  std::vector<Row> rows;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), kRow); it != std::sregex_iterator(); ++it) {
    Row row{DataAttributes((*it)[1].str()), {}};
    const std::string cells = (*it)[2].str();
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), kCell); c != std::sregex_iterator(); ++c)
      row.cells.push_back(std::regex_replace(Unescape(std::regex_replace((*c)[1].str(), kTag, "")), kBlanks, " "));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

const std::vector<std::string> kRc5Chips = {"16F877A", "18F452"};
const std::vector<std::string> kReceive = {"DIM a AS BYTE", "DIM k AS BYTE", "a = .99", "k = .99",
                                           "RC5IN a, k",    "done:",         "GOTO done"};
// 4 MHz: a microsecond a cycle; 562 bits a second.
constexpr double kHalfBit = 1e6 / 562 / 2;

// A frame as a standard remote sends it: two start bits, the toggle, 5 + 6 bits.
qorsim::PinLevels StandardFrame(int address, int command, uint64_t start) {
  qorsim::Rc5Frame frame;
  frame.address = static_cast<uint8_t>(address);
  frame.command = static_cast<uint8_t>(command);
  return qorsim::Rc5FrameLevels(frame, {kHalfBit, 2, 5, 6}, start);
}

// The RC5 page: a standard frame of address 5 and command 35 is read as the
// page says with each value of the start-bits row; and RC5OUT sends frames of
// as many start bits as the row says.
TEST(HelpFacts, RC5InReadsAStandardFrameAsTheRc5PageSaysForEachStartBitsRow) {
  const auto spans = Spans("st_rc5.html", "rc5-reads");
  ASSERT_EQ(spans.size(), 2u);
  int n = 0;
  for (auto s : spans) {
    const int startBits = std::stoi(s["start-bits"]);
    for (const std::string& device : kRc5Chips) {
      SCOPED_TRACE(device + " with " + s["start-bits"] + " start bits");
      const SheetSetup setup = With("rc5", [&](veldrano::ProjectModel& m) { m.Rc5.StartBit = static_cast<uint8_t>(startBits); });
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(kReceive, device, Scratch("rc5read" + std::to_string(++n)), setup);
      qorsim::PinWaveform line("RB0", StandardFrame(5, 35, 20'000));
      p.sim->Attach(line);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
      const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
      EXPECT_EQ(p.sim->Read(places.at("a")), std::stoi(s["address"]));
      EXPECT_EQ(p.sim->Read(places.at("k")), std::stoi(s["command"]));
      // What RC5OUT sends with the row: a frame of that many start bits.
      qorsim::BasicProgram out = qorsim::BuildBasicProgram({"RC5OUT .5, .35", "done:", "GOTO done"}, device,
                                                           Scratch("rc5send" + std::to_string(n)), setup);
      ASSERT_EQ(out.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
      const auto bursts = qorsim::CarrierBursts(out.sim->Pins().History("RB1"), 100);
      const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), {kHalfBit, startBits, 5, 6});
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_TRUE(frames[0].startBits && frames[0].coded);
      EXPECT_EQ(frames[0].address, 5);
      EXPECT_EQ(frames[0].command, 35);
      const auto asStandard = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), {kHalfBit, 2, 5, 6});
      EXPECT_EQ(!asStandard.empty() && asStandard[0].startBits && asStandard[0].coded, startBits == 2);
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The RC5 page: with no time-out RC5IN waits on a silent line; a line that
// idles low (a receiver that is not active low) is never read as a frame;
// with timer 1 as the time-out RC5IN gives up after one overflow with 0 and
// 0, and the overflow flag is as the page gives it after a time-out, after a
// frame of 0 and 0 that ends in time, and after one that begins late.
TEST(HelpFacts, RC5InWaitsAndGivesUpAsTheRc5PageSays) {
  const std::string html = ReadFile(kHelp / "st_rc5.html");
  ASSERT_NE(html.find("<span class=\"rc5-waits\">"), std::string::npos);
  ASSERT_NE(html.find("<span class=\"rc5-timer-off\">"), std::string::npos);
  const auto givesUp = Spans("st_rc5.html", "rc5-gives-up");
  ASSERT_EQ(givesUp.size(), 1u);
  const uint64_t overflow = std::stoull(givesUp[0].at("cycles"));
  std::map<std::string, int> flagAfter;
  static const std::regex kFlag(R"re(<span class="rc5-flag" data-after="([a-z-]+)">(\d)</span>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kFlag); it != std::sregex_iterator(); ++it)
    flagAfter[(*it)[1].str()] = std::stoi((*it)[2].str());
  ASSERT_EQ(flagAfter.size(), 3u);
  int n = 0;
  for (const std::string& device : kRc5Chips) {
    SCOPED_TRACE(device);
    // No time-out: a silent line and a frame on a line that idles low; timer 1
    // as the time-out but left off: a silent line.
    for (const int kind : {0, 1, 2}) {
      const bool inverted = kind == 1;
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          kReceive, device, Scratch("rc5wait" + std::to_string(++n)),
          kind == 2 ? With("rc5-remote", [](veldrano::ProjectModel& m) { m.TimerSettings[1].Enable = 0; })
                    : SetupNamed("rc5"));
      qorsim::PinLevels levels = inverted ? StandardFrame(5, 35, 20'000) : qorsim::PinLevels{{0, true}};
      for (auto& level : levels) level.second = inverted ? !level.second : level.second;
      qorsim::PinWaveform line("RB0", levels);
      p.sim->Attach(line);
      EXPECT_EQ(p.sim->RunUntilLabel("LABEL_done", 2'000'000), qorsim::StopReason::kCycleLimit)
          << (inverted ? "a frame idling low was read" : "RC5IN gave up without a time-out");
    }
    // Timer 1 as the time-out: nothing, a frame of 0 and 0 at once, the same late.
    for (const std::string after : {"time-out", "frame", "late-frame"}) {
      SCOPED_TRACE(after);
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(kReceive, device, Scratch("rc5timeout" + std::to_string(++n)),
                                                         SetupNamed("rc5-remote"));
      p.sim->Pins().SetInput("RB0", true);
      ASSERT_EQ(p.sim->RunUntilAddress(p.sim->LabelAddress("LABEL_RC5_Rx"), 100'000), qorsim::StopReason::kReached);
      const uint64_t called = p.sim->Cycles();
      std::unique_ptr<qorsim::PinWaveform> line;
      if (after != "time-out") {
        line = std::make_unique<qorsim::PinWaveform>(
            "RB0", StandardFrame(0, 0, called + (after == "frame" ? 10'000 : overflow - 8'000)));
        p.sim->Attach(*line);
      }
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 3 * overflow), qorsim::StopReason::kReached);
      if (after == "time-out") {
        EXPECT_GT(p.sim->Cycles() - called, overflow);
        EXPECT_LT(p.sim->Cycles() - called, overflow + 4 * static_cast<uint64_t>(kHalfBit));
      }
      const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
      EXPECT_EQ(p.sim->Read(places.at("a")), 0);
      EXPECT_EQ(p.sim->Read(places.at("k")), 0);
      EXPECT_EQ(p.sim->ReadRegister("PIR1") & 1, flagAfter.at(after)) << "TMR1IF";
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The 1-Wire page: OW_IOBit after OWRESET, with a sensor on the bus and
// with none (the bus pulled up), on each chip of the page's example.
TEST(HelpFacts, OwIoBitTellsWhetherADeviceAnsweredAsTheOneWirePageSays) {
  const auto spans = Spans("st_one_wire.html", "ow-presence");
  ASSERT_EQ(spans.size(), 2u);
  static const std::regex kValue(R"re(<span class="ow-presence" data-answered="(yes|no)">(\d)</span>)re");
  const std::string html = ReadFile(kHelp / "st_one_wire.html");
  int n = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kValue); it != std::sregex_iterator(); ++it) {
    const bool answered = (*it)[1].str() == "yes";
    for (const std::string& device : ExampleOf("st_one_wire.html").devices) {
      SCOPED_TRACE(device + (answered ? " with a sensor" : " with none"));
      qorsim::BasicProgram p = qorsim::BuildBasicProgram({"OWRESET", "done:", "GOTO done"}, device,
                                                         Scratch("ow" + std::to_string(++n)), SetupNamed("onewire"));
      qorsim::OneWireSensor sensor("RB3", 4e6);
      if (answered) p.sim->Attach(sensor);
      p.sim->Pins().SetInput("RB3", true);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
      const std::optional<qorsim::BitPlace> bit = qorsim::DefinedBit(p.asmLines, "OW_IOBit");
      ASSERT_TRUE(bit);
      EXPECT_EQ((p.sim->Read(bit->address) >> bit->bit) & 1, std::stoi((*it)[2].str()));
      if (answered) {
        EXPECT_EQ(sensor.Resets(), 1);
      }
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The 1-Wire page: DS1820IN into a WORD writes the byte with zeros above
// it, on each chip of the page's example.
TEST(HelpFacts, DsTemperatureIntoAWordClearsItsHighByteAsTheOneWirePageSays) {
  const auto spans = Spans("st_one_wire.html", "one-wire-word");
  ASSERT_EQ(spans.size(), 1u);
  auto s = spans[0];
  int n = 0;
  for (const std::string& device : ExampleOf("st_one_wire.html").devices) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"DIM t AS WORD", "DIM neg AS BIT", "t = ." + s["held"], "DS1820IN t, neg", "done:", "GOTO done"}, device,
        Scratch("owword" + std::to_string(++n)), SetupNamed("onewire"));
    qorsim::OneWireSensor sensor("RB3", 4e6);
    sensor.SetTemperature(static_cast<uint8_t>(2 * std::stoi(s["reading"])), 0);
    p.sim->Attach(sensor);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20'000'000), qorsim::StopReason::kReached);
    EXPECT_EQ(sensor.Conversions(), 1);
    const uint32_t at = qorsim::CblockAddresses(p.asmLines).at("t");
    EXPECT_EQ(p.sim->Read(at) + 256 * p.sim->Read(at + 1), std::stoul(s["value"]));
  }
  std::filesystem::remove_all(Scratch(""));
}

// The SOUND page: the pin's high and low times of a steady tone at 4 MHz.
TEST(HelpFacts, TheHalvesOfASoundPeriodAreThoseTheSoundPageMeasured) {
  const auto spans = Spans("st_sound.html", "sound-halves");
  ASSERT_GE(spans.size(), 2u);
  int n = 0;
  for (auto s : spans) {
    SCOPED_TRACE(s["device"] + " at " + s["hz"] + " Hz");
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"TRISB = .0", "PORTB = .0", "SOUND RB0 " + s["hz"] + " 20000", "done:", "GOTO done"}, s["device"],
        Scratch("halves" + std::to_string(++n)));
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
    const auto changes = p.sim->Pins().History("RB0");
    ASSERT_GE(changes.size(), 8u);
    std::set<uint64_t> high, low;
    for (std::size_t k = 2; k + 1 < changes.size(); ++k)
      (changes[k - 1].second ? high : low).insert(changes[k].first - changes[k - 1].first);
    EXPECT_EQ(high, std::set<uint64_t>{std::stoull(s["high"])});
    EXPECT_EQ(low, std::set<uint64_t>{std::stoull(s["low"])});
  }
  std::filesystem::remove_all(Scratch(""));
}

// The interrupts page, per chip: its first example, a handler of timer 0's
// flag by the name the Interrupt window lists, with the set-up the page
// names runs once every so many instruction cycles from the start-up on, or
// never ("0").
TEST(HelpFacts, TheTimer0InterruptRunsOnEachChipAsTheInterruptsPageSays) {
  const Example first = ExampleOf("interrupts.html", 0);
  ASSERT_NE(std::find(first.lines.begin(), first.lines.end(), "SUB TMR0IF"), first.lines.end());
  const auto spans = Spans("interrupts.html", "t0-runs");
  std::set<std::string> chips;
  int n = 0;
  for (auto s : spans) {
    const uint64_t cycles = std::stoull(s["cycles"]);
    for (const std::string& device : Words(s["devices"])) {
      SCOPED_TRACE(device + " " + s["setup"]);
      chips.insert(device);
      qorsim::BasicProgram p =
          qorsim::BuildBasicProgram(first.lines, device, Scratch("t0" + std::to_string(++n)), SetupNamed(s["setup"]));
      const uint32_t ticks = qorsim::CblockAddresses(p.asmLines).at("ticks");
      if (cycles == 0) {
        p.sim->RunUntilCycle(500'000);
        EXPECT_EQ(p.sim->Read(ticks), 0);
        continue;
      }
      for (uint64_t k = 1; k <= 4; ++k) {
        p.sim->RunUntilCycle(k * cycles - cycles / 8);
        EXPECT_EQ(p.sim->Read(ticks), k - 1) << "before period " << k;
        p.sim->RunUntilCycle(k * cycles + cycles / 8);
        EXPECT_EQ(p.sim->Read(ticks), k) << "after period " << k;
      }
    }
  }
  EXPECT_EQ(chips, (std::set<std::string>{"16F84A", "16F628A", "12F675", "16F877A", "18F452"}));
  std::filesystem::remove_all(Scratch(""));
}

// The interrupts page: a port-change handler reads its port at END SUB before
// it clears the flag, so each change of a watched pin runs it once; were the
// port not read, the flag would rise again at once and the handler run on and
// on. RB4 falls and rises again: two changes, two runs.
TEST(HelpFacts, APortChangeRunsItsHandlerOnceForEachChangeAsTheInterruptsPageSays) {
  ASSERT_NE(ReadFile(kHelp / "interrupts.html").find("<span class=\"port-change-read\">"), std::string::npos);
  const std::vector<std::string> lines = {"DIM changes AS BYTE", "TRISB = 0xF0", "changes = .0", "top:",
                                          "GOTO top",            "SUB RBIF",     "INC changes",  "END SUB"};
  for (const char* device : {"16F84A", "16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch(std::string("rbif") + device),
                                                       With("", [](veldrano::ProjectModel& m) {
                                                         m.InterruptFlagBits[0] = "RBIF";
                                                         m.InterruptEnabled[0] = 1;
                                                         m.AnyInterruptEnabled = true;
                                                       }));
    qorsim::PinWaveform rb4("RB4", {{0, true}, {20'000, false}, {40'000, true}});
    p.sim->Attach(rb4);
    const uint32_t changes = qorsim::CblockAddresses(p.asmLines).at("changes");
    // Before the first change the port was never read: the handler may have
    // run once as the start-up enabled the interrupt, and never since.
    p.sim->RunUntilCycle(10'000);
    const int before = p.sim->Read(changes);
    EXPECT_LE(before, 1);
    for (const auto& [cycle, runs] : {std::pair{19'000u, 0}, {39'000u, 1}, {60'000u, 2}}) {
      p.sim->RunUntilCycle(cycle);
      EXPECT_EQ(p.sim->Read(changes), before + runs) << "at cycle " << cycle;
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The interrupts page: each timed statement holds interrupts off for at most
// the cycles it names, and for no less than nine tenths of them (data-exact:
// just those), on the 16F84A at 4 MHz or the chips of data-devices (the
// 12F675 on its GPIO pins) beside an interrupt that is ticked but never
// raised (data-tick="no": its SUB unticked, the program setting GIE itself),
// so that GIE is clear only while a statement holds it. The software I2C
// master's transfers go to a serial EEPROM on RB1 and RB0 (GP1 and GP0), the
// 1-Wire slots to a sensor on RB3 (GP4); data-low holds a pin low, data-high
// each pin it names high, data-pulse="pin start length" gives a high pulse
// on a pin, and data-before counts only the holds that end by that cycle. The MSSP
// module's transfers (data-setup="i2c") go to a serial EEPROM on RC3 and RC4,
// with data-handler the lines of the handler, which runs GET or PUT too. The
// GET and PUT page gives the module's figures as well; an RC5OUT with
// data-handler is held beside a handler that sends too, an INPUT beside one
// that scans the keypad (data-setup="keypad"), a PWM beside one that writes
// its module.
TEST(HelpFacts, TimedStatementsHoldInterruptsAsLongAsTheInterruptsPageSays) {
  auto spans = Spans("interrupts.html", "irq-hold");
  ASSERT_EQ(spans.size(), 44u);
  const auto module = Spans("st_get_put.html", "irq-hold");
  ASSERT_EQ(module.size(), 4u);
  spans.insert(spans.end(), module.begin(), module.end());
  int n = 0;
  for (const auto& span : spans)
  for (const std::string& device : Words(span.count("devices") ? span.at("devices") : "16F84A")) {
    auto s = span;
    SCOPED_TRACE(device + " " + s["program"]);
    const bool gpio = device == "12F675";
    if (gpio) {
      if (HasSetup(s["setup"] + "-gpio")) s["setup"] += "-gpio";
      s["program"] = std::regex_replace(s["program"], std::regex("\\bRB(\\d)\\b"), "GP$1");
      if (s.count("low")) s["low"].replace(0, 2, "GP");
      if (s.count("high")) s["high"].replace(0, 2, "GP");
    }
    std::vector<std::string> source;
    std::istringstream in(s["program"]);
    for (std::string line; std::getline(in, line, '|');) source.push_back(line);
    source.insert(source.end(), {"done:", "GOTO done", "SUB EEIF"});
    std::istringstream handler(s["handler"]);
    for (std::string line; std::getline(handler, line, '|');) source.push_back(line);
    source.push_back("END SUB");
    qorsim::BasicProgram p =
        qorsim::BuildBasicProgram(source, device, Scratch("hold" + std::to_string(++n)),
                                  With(s["setup"], [&s](veldrano::ProjectModel& m) {
                                    if (s["tick"] == "no") return;
                                    m.InterruptFlagBits[0] = "EEIF";
                                    m.InterruptEnabled[0] = 1;
                                    m.AnyInterruptEnabled = true;
                                  }));
    ASSERT_TRUE(p.sim);
    // The factory's oscillator calibration in the last word, which start-up calls.
    if (gpio) p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
    qorsim::OneWireSensor sensor(gpio ? "GP4" : "RB3", 4e6);
    sensor.SetConversionMicroseconds(20000);
    if (s["setup"].starts_with("onewire")) p.sim->Attach(sensor);
    qorsim::I2cBus bus(gpio ? "GP1" : "RB1", gpio ? "GP0" : "RB0");
    qorsim::I2cEeprom rom({2048, 16, 1, 3, 0}, 5'000);
    bus.AddDevice(rom);
    if (s["setup"].starts_with("i2c-soft")) p.sim->Attach(bus);
    qorsim::I2cBus moduleBus("RC3", "RC4");
    qorsim::MsspI2c mssp{moduleBus};
    moduleBus.AddDevice(rom);
    if (s["setup"] == "i2c") {
      p.sim->Attach(moduleBus);
      p.sim->Attach(mssp);
    }
    if (s.count("low")) p.sim->Pins().SetInput(s["low"], false);
    if (s.count("high"))
      for (const std::string& pin : Words(s["high"])) p.sim->Pins().SetInput(pin, true);
    std::unique_ptr<qorsim::PinWaveform> pulse;
    if (s.count("pulse")) {
      std::vector<std::string> w = Words(s["pulse"]);
      if (gpio) w.at(0).replace(0, 2, "GP");
      const uint64_t start = std::stoull(w.at(1)), length = std::stoull(w.at(2));
      pulse = std::make_unique<qorsim::PinWaveform>(w.at(0), qorsim::PinLevels{{0, false}, {start, true}, {start + length, false}});
      p.sim->Attach(*pulse);
    }
    const uint32_t done = p.sim->LabelAddress("LABEL_done");
    // From the start-up's setting of GIE on: the longest stretch with it
    // clear, of those that end by cycle data-before when it is given.
    const uint64_t before = s.count("before") ? std::stoull(s["before"]) : UINT64_MAX;
    bool started = false, clear = false;
    uint64_t clearedAt = 0, longest = 0;
    while (p.sim->Pc() != done && p.sim->Cycles() < 200'000) {
      p.sim->Step();
      const bool gie = p.sim->Bit("INTCON", 7);
      started = started || gie;
      if (started && !gie && !clear) clearedAt = p.sim->Cycles();
      if (started && gie && clear && p.sim->Cycles() <= before) longest = std::max(longest, p.sim->Cycles() - clearedAt);
      clear = started && !gie;
    }
    EXPECT_EQ(p.sim->Pc(), done);
    if (s["setup"].starts_with("i2c")) EXPECT_EQ(rom.Unanswered(), 0);
    const uint64_t cycles = std::stoull(s["cycles"]);
    EXPECT_LE(longest, cycles);
    EXPECT_GE(longest, s.count("exact") ? cycles : cycles * 9 / 10);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The interrupts page: with timer 0's interrupt ticked and timer 1 running
// unticked, a SUB is called as the page says: timer 0's under a name in
// lower case, and never TMR1IF's, though its flag rises every 65,536 cycles.
TEST(HelpFacts, OnlyTheHandlersOfTickedInterruptsAreCalledAsTheInterruptsPageSays) {
  const auto spans = Spans("interrupts.html", "handler-called");
  ASSERT_EQ(spans.size(), 2u);
  for (auto s : spans) {
    for (const char* device : {"16F877A", "18F452"}) {
      SCOPED_TRACE(std::string(device) + " SUB " + s["sub"]);
      std::vector<std::string> lines = {"DIM runs AS BYTE", "DIM t0 AS BYTE", "runs = .0", "top:", "GOTO top",
                                        "SUB " + s["sub"], "INC runs", "END SUB"};
      if (vb::UCase(s["sub"]) != "T0IF") lines.insert(lines.end(), {"SUB T0IF", "INC t0", "END SUB"});
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          lines, device, Scratch("called" + s["sub"] + device),
          With(std::string(device) == "18F452" ? "timer0" : "timer0-ticked",
               [](veldrano::ProjectModel& m) { m.TimerSettings[1].Enable = 1; }));
      p.sim->RunUntilCycle(300'000);
      EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("runs")) > 0, s["called"] == "yes");
      EXPECT_TRUE(p.sim->ReadRegister("PIR1") & 1) << "TMR1IF never rose";
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The USART page: a SUB RCIF that reads each byte runs once for each of two
// bytes that wait as the main program lets interrupts in again, and once more
// for a byte that arrives while it runs; none is lost.
TEST(HelpFacts, AReceiveHandlerRunsForEachByteAsTheUsartPageSays) {
  ASSERT_NE(ReadFile(kHelp / "st_usart.html").find("<span class=\"receive-handler\">"), std::string::npos);
  const std::vector<std::string> lines = {"DIM runs AS BYTE", "DIM got AS BYTE", "DIM i AS BYTE", "runs = .0",
                                          "GIE = .0", "held:", "FOR i = .0 TO .100", "NEXT", "GIE = .1", "done:",
                                          "GOTO done", "SUB RCIF", "USART RECEIVE got", "INC runs", "END SUB"};
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch(std::string("rcif") + device),
                                                       With("usart-rcif", [](veldrano::ProjectModel&) {}));
    qorsim::HardwareUsart usart;
    p.sim->Attach(usart);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_held", 100'000), qorsim::StopReason::kReached);
    usart.Receive('a');
    usart.Receive('b');
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_RCIF", 100'000), qorsim::StopReason::kReached);
    p.sim->RunUntilCycle(p.sim->Cycles() + 12);
    usart.Receive('c');
    p.sim->RunUntilCycle(p.sim->Cycles() + 5'000);
    const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
    EXPECT_EQ(p.sim->Read(at.at("runs")), 3);
    EXPECT_EQ(p.sim->Read(at.at("got")), 'c');
    EXPECT_EQ(usart.LostBytes(), 0);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The USART page: a run of a SUB RCIF whose USART RECEIVE sits in a branch
// not taken has its byte read when it returns; the main program goes on, and
// the runs that read take their bytes.
TEST(HelpFacts, AReceiveHandlerRunThatPassesItsByteByGoesOnAsTheUsartPageSays) {
  ASSERT_NE(ReadFile(kHelp / "st_usart.html").find("(one in a branch not taken)"), std::string::npos);
  const std::vector<std::string> lines = {"DIM runs AS BYTE", "DIM got AS BYTE", "DIM loops AS BYTE", "runs = .0",
                                          "loops = .0", "GIE = .0", "held:", "GIE = .1", "top:", "INC loops",
                                          "IF loops < .200 THEN GOTO top", "done:", "GOTO done", "SUB RCIF",
                                          "INC runs", "IF runs = .2 THEN", "\tUSART RECEIVE got\t' the second only",
                                          "END IF", "END SUB"};
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch(std::string("rcifskip") + device),
                                                       With("usart-rcif", [](veldrano::ProjectModel&) {}));
    qorsim::HardwareUsart usart;
    p.sim->Attach(usart);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_held", 100'000), qorsim::StopReason::kReached);
    usart.Receive('a');
    usart.Receive('b');
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
    const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
    EXPECT_EQ(p.sim->Read(at.at("runs")), 2);
    EXPECT_EQ(p.sim->Read(at.at("got")), 'b');
    EXPECT_EQ(usart.LostBytes(), 0);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The interrupts page's owners' table lists every owner of the compiler's
// table, each once; its refusals are compiled with the page's error lines.
TEST(HelpFacts, TheOwnersTableIsTheCompilers) {
  std::set<std::string> listed, owners;
  // A row of several owners names them "A|B" and shows them "A, B".
  for (const Row& row : TableRows("interrupts.html", "owners")) {
    std::string shown;
    std::istringstream names(row.attributes.at("owner"));
    for (std::string name; std::getline(names, name, '|');) {
      EXPECT_TRUE(listed.insert(name).second) << name;
      shown += (shown.empty() ? "" : ", ") + name;
    }
    EXPECT_EQ(row.cells.at(0), shown);
  }
  // The owners that take or serve what they declare, over the statement
  // table and the pages, on a chip with every page on; a SUB by its word.
  veldrano::compiler::testing::CompileFixture f({}, -1, "16F877A");
  veldrano::compiler::CompileProject(*f.compiler);
  veldrano::compiler::Compiler& c = *f.compiler;
  c.model.CounterSettings[1].ENABLE = 1;
  c.model.Rc5.Enabled = true;
  c.model.Rc5.TimeOut = 2;
  c.model.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
  const auto holds = [](const veldrano::compiler::ResourceOwner& owner) {
    return std::any_of(owner.claims.begin(), owner.claims.end(), [](const veldrano::compiler::ResourceClaim& claim) {
      return claim.claim == veldrano::compiler::Claim::Takes || claim.claim == veldrano::compiler::Claim::Handles ||
             claim.claim == veldrano::compiler::Claim::Side;
    });
  };
  const auto add = [&](const veldrano::compiler::ResourceOwner& owner) {
    if (holds(owner)) owners.insert(owner.name.starts_with("SUB ") ? "SUB" : owner.name);
  };
  for (const veldrano::compiler::ResourceOwner& owner : veldrano::compiler::PageOwners(c)) add(owner);
  for (const veldrano::compiler::StatementRow& row : veldrano::compiler::StatementTable())
    for (const veldrano::compiler::StatementCase& sub : row.cases) {
      std::vector<std::string> t(veldrano::kLineTokenCount, ".1");
      t[0] = std::string(row.keywords.front());
      if (!sub.token1.empty()) t[1] = std::string(sub.token1);
      if (const auto owner = veldrano::compiler::StatementOwner(c, t)) add(*owner);
    }
  EXPECT_EQ(listed, owners);
}

// The interrupts page: a SUB is served while its enable bit is set, by the
// tick or by the program, and not while the program has cleared it; on each
// chip class with the SUB's timer (the 16F84A has no timer 1).
TEST(HelpFacts, ASubIsServedWhileItsEnableBitIsSetAsTheInterruptsPageSays) {
  const auto spans = Spans("interrupts.html", "handler-enabled");
  ASSERT_EQ(spans.size(), 2u);
  for (auto s : spans) {
    for (const std::string device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
      if (device == "16F84A" && s["sub"] == "TMR1IF") continue;
      SCOPED_TRACE(std::string(device) + " SUB " + s["sub"] + " after " + s["program"]);
      std::vector<std::string> lines = {"DIM runs AS BYTE", "runs = .0"};
      std::istringstream program(s["program"]);
      for (std::string line; std::getline(program, line, '|');) lines.push_back(line);
      lines.insert(lines.end(), {"top:", "GOTO top", "SUB " + s["sub"], "INC runs", "END SUB"});
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          lines, device, Scratch("enabled" + s["sub"] + device),
          With(s["setup"], [](veldrano::ProjectModel& m) { m.TimerSettings[1].Enable = 1; }));
      // The factory's oscillator calibration in the last word, which start-up calls.
      if (device == "12F675") p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
      p.sim->RunUntilCycle(300'000);
      const int runs = p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("runs"));
      if (s["called"] == "yes") {
        EXPECT_GE(runs, 4) << "timer 1 overflows 4 times in 300,000 cycles";
      } else {
        EXPECT_EQ(runs, 0);
      }
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The USART page's top rates of the software line on 4 MHz: at each, with
// the lines the page puts beside it (none, or ON TIMER running), USART SEND
// sends its bytes whole; with nothing beside it USART RECEIVE takes a frame
// as well. On each chip of the software line.
TEST(HelpFacts, TheSoftwareLineRunsAtTheTopRatesTheUsartPageGives) {
  const auto spans = Spans("st_usart.html", "soft-top-rate");
  ASSERT_EQ(spans.size(), 2u);
  const std::vector<uint8_t> bytes = {'H', 'i', 0x96, 0x00, 0xFF};
  struct Chip {
    const char* device;
    const char* setup;
    const char* receive;
    const char* send;
  };
  int n = 0;
  for (auto s : spans)
  for (const Chip& chip : {Chip{"16F84A", "usart-soft", "RB1", "RB2"}, Chip{"12F675", "usart-soft-gpio", "GP1", "GP2"}}) {
    SCOPED_TRACE(std::string(chip.device) + " at " + s["baud"] + " beside " + s["beside"]);
    const double bit = 4e6 / 4 / std::stod(s["baud"]);
    std::vector<std::string> lines = {"DIM t AS BYTE", "DIM ch AS BYTE", "ch = .0"};
    std::istringstream beside(s["beside"]);
    for (std::string line; std::getline(beside, line, '|');) lines.push_back(line);
    const bool receives = s["beside"].empty();
    lines.push_back("USART SEND 'H' & 'i' & 0x96 & 0x00 & 0xFF");
    if (receives) lines.insert(lines.end(), {"wait:", std::string("IF ") + chip.receive + " = .1 THEN GOTO wait", "USART RECEIVE ch"});
    lines.insert(lines.end(), {"done:", "GOTO done"});
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        lines, chip.device, Scratch("top" + std::to_string(++n)),
        With(chip.setup, [&](veldrano::ProjectModel& m) { m.Rs232Settings.Cob3 = s["baud"]; }));
    // The frame to receive comes after the five sent, while the program waits for it.
    qorsim::PinWaveform line(chip.receive, qorsim::SerialFrameLevels({0x5A}, static_cast<uint64_t>(5'000 + 60 * bit), bit));
    p.sim->Attach(line);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
    std::vector<uint8_t> sent;
    for (const qorsim::SerialFrame& f : qorsim::DecodeSerialFrames(p.sim->Pins().History(chip.send), bit)) {
      EXPECT_TRUE(f.startBit && f.stopBit);
      sent.push_back(f.byte);
    }
    EXPECT_EQ(sent, bytes);
    if (receives) EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("ch")), 0x5A);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The USART page: a text of the longest length builds in USART SEND and in
// PRINT; one character more is refused at its line with the page's words.
TEST(HelpFacts, TheLongestTextIsTheUsartPages) {
  const auto spans = Spans("st_usart.html", "longest-text");
  ASSERT_EQ(spans.size(), 1u);
  static const std::regex kSays(R"re(<q class="longest-text-says">([^<]+)</q>)re");
  const std::string html = ReadFile(kHelp / "st_usart.html");
  std::smatch says;
  ASSERT_TRUE(std::regex_search(html, says, kSays));
  const std::size_t longest = std::stoul(spans[0].at("chars"));
  for (const auto& [statement, setup] : {std::pair{"USART SEND ", "usart"}, {"PRINT ", "lcd"}}) {
    for (const std::size_t chars : {longest, longest + 1}) {
      SCOPED_TRACE(statement + std::to_string(chars) + " characters");
      const Compiled c =
          CompileLines({"DIM x AS BYTE", statement + ("\"" + std::string(chars, 'A') + "\"")}, "16F877A", setup);
      bool refused = false;
      for (std::size_t i = 0; i < c.texts.size(); ++i)
        refused = refused || (c.lines[i] == 1L && c.texts[i].find(says[1].str()) != std::string::npos);
      EXPECT_EQ(refused, chars > longest) << c.Report();
      EXPECT_EQ(c.Clean(), chars == longest) << c.Report();
    }
  }
}

// The PEEK and POKE page: after a POKE the EEIF handler runs once when EEIF is
// ticked, and never when only timer 0's interrupt is or when the program
// enables EEIF itself; each way the byte is written and the flag ends clear.
TEST(HelpFacts, PokeLeavesTheEndOfWriteFlagToACalledHandlerAsThePeekPokePageSays) {
  const auto said = Spans("st_peek_poke.html", "poke-eeif");
  ASSERT_EQ(said.size(), 1u);
  ASSERT_EQ(said[0].count("enabled-by-program"), 1u);
  const int calledWhenEnabled = said[0].at("enabled-by-program") == "called" ? 1 : 0;
  // EEIF: EECON1<4> on the 16F84A, PIR1<7> on the 16F628A, PIR2<4> on the 16F877A.
  const std::map<std::string, std::pair<std::string, int>> kEeif = {
      {"16F84A", {"EECON1", 0x10}}, {"16F628A", {"PIR1", 0x80}}, {"16F877A", {"PIR2", 0x10}}};
  for (const auto& [device, eeif] : kEeif) {
    for (const int kind : {0, 1, 2}) {
      // EEIF ticked; T0IF ticked; nothing ticked, the program enabling EEIF itself.
      const bool ticked = kind == 0, enabled = kind == 2;
      SCOPED_TRACE(device + (ticked ? " EEIF ticked" : enabled ? " EEIE set by the program" : " T0IF ticked"));
      std::vector<std::string> lines = {"DIM runs AS BYTE", "runs = .0", "POKE .1, .5", "done:", "GOTO done",
                                        "SUB EEIF",         "INC runs",  "END SUB"};
      if (kind == 1) lines.insert(lines.end(), {"SUB T0IF", "END SUB"});
      if (enabled) lines.insert(lines.begin() + 2, {"EEIE = .1", "GIE = .1"});
      if (enabled && device != "16F84A") lines.insert(lines.begin() + 2, "PEIE = .1");
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          lines, device, Scratch("poke" + device + std::to_string(kind)),
          With(kind == 1 ? "timer0-ticked" : "", [ticked](veldrano::ProjectModel& m) {
            if (!ticked) return;
            m.InterruptFlagBits[0] = "EEIF";
            m.InterruptEnabled[0] = 1;
            m.AnyInterruptEnabled = true;
          }));
      qorsim::DataEeprom eeprom;
      p.sim->Attach(eeprom);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
      p.sim->RunUntilCycle(p.sim->Cycles() + 2'000);
      EXPECT_EQ(eeprom.Data(1), 5);
      EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("runs")), ticked ? 1 : enabled ? calledWhenEnabled : 0);
      EXPECT_EQ(p.sim->ReadRegister(eeif.first) & eeif.second, 0) << "EEIF";
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The PEEK and POKE and READ pages: beside a timer-0 handler that uses the
// same peripheral, the statement's hold of interrupts comes before its first
// load (POKE's address, READ's channel); beside a handler that does not, it
// comes after that load or not at all.
TEST(HelpFacts, AHandlerSharingThePeripheralMovesTheHoldBeforeTheFirstLoad) {
  static const std::regex kHold(R"re(\sbcf\s+INTCON,7(,[01])?$)re", std::regex::icase);
  std::vector<std::map<std::string, std::string>> said = Spans("st_peek_poke.html", "hold-first");
  for (const auto& s : Spans("st_read.html", "hold-first")) said.push_back(s);
  ASSERT_EQ(said.size(), 2u);
  for (const auto& s : said) {
    const std::regex load(R"re(\s(movwf|clrf|movff)\s+([^,\s]+,)?)re" + s.at("first") + "(,[01])?$", std::regex::icase);
    for (const char* device : {"16F877A", "18F452"}) {
      for (const bool shared : {true, false}) {
        SCOPED_TRACE(std::string(device) + " " + s.at("main") + (shared ? " beside " + s.at("handler") : ""));
        const Compiled c = CompileLines({"DIM v AS BYTE", "DIM h AS BYTE", "top:", s.at("main"), "GOTO top",
                                         "SUB T0IF", shared ? s.at("handler") : "INC h", "END SUB"},
                                        device, With(s.at("setup"), [](veldrano::ProjectModel& m) {
                                          m.InterruptFlagBits[0] = "T0IF";
                                          m.InterruptEnabled[0] = 1;
                                          m.AnyInterruptEnabled = true;
                                        }));
        ASSERT_TRUE(c.Clean()) << c.Report();
        const auto top = std::find(c.asmLines.begin(), c.asmLines.end(), "LABEL_top");
        ASSERT_NE(top, c.asmLines.end());
        const auto first = [&](const std::regex& r) {
          return std::find_if(top, c.asmLines.end(), [&](const std::string& l) { return std::regex_search(l, r); });
        };
        const auto hold = first(kHold), loaded = first(load);
        ASSERT_NE(loaded, c.asmLines.end());
        EXPECT_EQ(hold < loaded, shared);
      }
    }
  }
}

// The interrupts and USART pages: beside an interrupt (EEIF, ticked and never
// raised, so the run is exact) the software USART RECEIVE reads a byte whose
// start bit fell as long before its call as the page says, on an idle line
// in front of it; called at once it reads it too.
TEST(HelpFacts, TheSoftwareReceiveReadsALateCallAsTheInterruptsPageSays) {
  const auto spans = Spans("interrupts.html", "soft-receive-late");
  ASSERT_EQ(spans.size(), 1u);
  ASSERT_NE(ReadFile(kHelp / "st_usart.html").find("seven eighths of a bit"), std::string::npos);
  const double bit = 1e6 / 9600;  // 4 MHz: a cycle a microsecond
  const double latest = bit * std::stoi(spans[0].at("eighths")) / 8;
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(
      {"DIM r AS BYTE", "top:", "USART RECEIVE r", "got:", "GOTO top", "SUB EEIF", "END SUB"}, "16F84A",
      Scratch("late"), With("usart-soft", [](veldrano::ProjectModel& m) {
        m.InterruptFlagBits[0] = "EEIF";
        m.InterruptEnabled[0] = 1;
        m.AnyInterruptEnabled = true;
      }));
  qorsim::Simulator& sim = *p.sim;
  const uint32_t entry = sim.LabelAddress("LABEL_USART_Receive"), got = sim.LabelAddress("LABEL_got");
  const uint32_t r = qorsim::CblockAddresses(p.asmLines).at("r");
  sim.Pins().SetInput("RB1", true);
  for (const uint8_t byte : {0x00, 0x5A, 0x80, 0x01, 0xFF}) {
    for (const double late : {2.0, latest - 2}) {
      SCOPED_TRACE("byte " + std::to_string(byte) + ", called " + std::to_string(late) + " cycles late");
      ASSERT_EQ(sim.RunUntilAddress(entry, 10'000), qorsim::StopReason::kReached);
      const double fall = static_cast<double>(sim.Cycles()) - late;
      sim.Step();
      while (sim.Pc() != got && sim.Cycles() < static_cast<uint64_t>(fall + 12 * bit)) {
        const int k = static_cast<int>(std::floor((static_cast<double>(sim.Cycles()) - fall) / bit));
        sim.Pins().SetInput("RB1", k >= 9 || (k >= 1 && ((byte >> (k - 1)) & 1)));
        sim.Step();
      }
      ASSERT_EQ(sim.Pc(), got);
      EXPECT_EQ(sim.Read(r), byte);
      sim.Pins().SetInput("RB1", true);
      sim.RunUntilCycle(sim.Cycles() + static_cast<uint64_t>(2 * bit));
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The GP2IN page: on the 18F452 the Port Configuration codes it names for
// a sensor on AN3 build, and those it names as making AN3 the reference give
// 86 at the GP2IN line.
TEST(HelpFacts, TheGp2PagesPortConfigurationCodesAreTheCompilers) {
  const auto spans = Spans("st_gp2.html", "gp2-codes");
  ASSERT_EQ(spans.size(), 3u);
  int checked = 0;
  for (auto s : spans) {
    const bool builds = s["kind"] == "analog";
    for (const std::string& code : Words(s["codes"])) {
      SCOPED_TRACE(s["device"] + " code " + code);
      ++checked;
      const Compiled c = CompileLines({"DIM d AS BYTE", "GP2IN 0, d"}, s["device"], With("gp2", [&](veldrano::ProjectModel& m) {
        m.PinoutSettings.IndOLDopt = static_cast<decltype(m.PinoutSettings.IndOLDopt)>(std::stoi(code));
      }));
      if (builds) {
        EXPECT_TRUE(c.Clean()) << c.Report();
        continue;
      }
      const std::string text = vb::Trim(veldrano::LoadText(86));
      bool at = false;
      for (std::size_t i = 0; i < c.texts.size(); ++i)
        at = at || (c.lines[i] == 1L && c.texts[i].find(text) != std::string::npos);
      EXPECT_FALSE(c.Clean());
      EXPECT_TRUE(at) << c.Report();
    }
  }
  EXPECT_EQ(checked, 16) << "every code of the four PCFG bits";
}

}  // namespace

namespace {

// The LCD page's start-up waits, at the Reset Times it names, on the
// page's own LCD set-up: the gaps between the three function sets.
TEST(HelpFacts, TheLcdStartUpWaitsWhatTheLcdPageSays) {
  const auto spans = Spans("st_lcd.html", "lcd-wake");
  ASSERT_EQ(spans.size(), 4u);
  int n = 0;
  for (const auto& span : spans) {
    const std::string reset = span.at("reset");
    const double us = std::stod(span.at("us"));
    const std::size_t gap = span.at("wait") == "first" ? 1 : 2;
    for (const char* device : {"16F877A", "18F452"}) {
      SCOPED_TRACE(std::string(device) + " Reset Time " + reset + " " + span.at("wait"));
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          {"PRINT \"OK\"", "shown:", "GOTO shown"}, device, Scratch("lcdwake" + std::to_string(++n)),
          With("lcd", [reset](veldrano::ProjectModel& m) { m.LcdLineAddress[4] = reset; }));
      ASSERT_TRUE(p.sim);
      qorsim::CharacterLcd lcd(qorsim::LcdWiring::FourBit("RB0", "", "RB2", "RD", 4), 1.0, std::stod(reset) / 2);
      p.sim->Attach(lcd);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_shown", 3'000'000), qorsim::StopReason::kReached);
      EXPECT_EQ(lcd.Line(1), "OK");
      const auto& w = lcd.Writes();
      ASSERT_GE(w.size(), 3u);
      const double waited = static_cast<double>(w[gap].cycle - w[gap - 1].cycle);  // 4 MHz: a cycle a microsecond
      EXPECT_GE(waited, us);
      EXPECT_LE(waited, us + 50);
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The LCD page with a Reset Time far below the controller's times, on a bus
// of four and of eight data lines: the first byte after the page's power-on
// wait, Return Home and Clear given their time, every byte its least, so the
// controller takes every byte and shows the text.
TEST(HelpFacts, AShortResetTimeKeepsTheWaitsTheLcdPageNames) {
  std::map<std::string, double> needs;
  for (const auto& span : Spans("st_lcd.html", "lcd-needs")) needs[span.at("what")] = std::stod(span.at("us"));
  ASSERT_EQ(needs.size(), 3u);
  int n = 0;
  for (const bool eight : {false, true}) {
    for (const char* device : {"16F877A", "18F452"}) {
      SCOPED_TRACE(std::string(device) + (eight ? " eight" : " four") + " data lines");
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          {"PRINT \"OK\"", "CLS", "PRINT \"AB\"", "shown:", "GOTO shown"}, device,
          Scratch("lcdshort" + std::to_string(++n)), With("lcd", [eight](veldrano::ProjectModel& m) {
            m.LcdLineAddress[4] = "10";
            if (!eight) return;
            m.LcdSettings.Cek5[1] = 1;
            m.PinAssignment[3] = "PORTD0/7";
          }));
      ASSERT_TRUE(p.sim);
      const qorsim::LcdWiring wiring = eight ? qorsim::LcdWiring::EightBit("RB0", "", "RB2", "RD")
                                             : qorsim::LcdWiring::FourBit("RB0", "", "RB2", "RD", 4);
      qorsim::CharacterLcd lcd(wiring, 1.0, needs.at("power-on"));  // 4 MHz: a cycle a microsecond
      p.sim->Attach(lcd);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_shown", 3'000'000), qorsim::StopReason::kReached);
      EXPECT_EQ(lcd.WritesWhileBusy(), 0);
      EXPECT_EQ(lcd.Line(1), "AB");
      const auto& w = lcd.Writes();
      ASSERT_GE(w.size(), 10u);
      EXPECT_GE(static_cast<double>(w[0].cycle), needs.at("power-on"));
      int clears = 0;
      for (std::size_t i = 1; i < w.size(); ++i) {
        const double gap = static_cast<double>(w[i].cycle - w[i - 1].cycle);
        const bool clearOrHome = !w[i - 1].data && (w[i - 1].value == 0x01 || w[i - 1].value == 0x02);
        clears += clearOrHome && w[i - 1].value == 0x01;
        EXPECT_GE(gap, clearOrHome ? needs.at("clear") : needs.at("byte")) << "after byte " << i - 1;
      }
      EXPECT_GE(clears, 1) << "CLS";
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The building page: a program too long for the chip is one compiler
// error, with the words it needs and those the chip has; a far longer one
// stops the compile, so a faulty line after it is not reported.
TEST(HelpFacts, AProgramTooLargeForTheChipIsTheOneErrorTheBuildingPageShows) {
  static const std::regex kSays(
      R"re(<q class="too-large" data-device="(\w+)" data-nops="(\d+)"(?: data-after="([^"]*)")?>([^<]*)</q>)re");
  const std::string html = Unescape(ReadFile(kHelp / "building.html"));
  int shown = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kSays); it != std::sregex_iterator(); ++it, ++shown) {
    const std::smatch& m = *it;
    std::vector<std::string> lines(static_cast<std::size_t>(std::stoi(m[2].str())), "ASM nop");
    if (m[3].matched) lines.push_back(m[3].str());
    const Compiled compiled = CompileLines(lines, m[1].str(), "");
    const std::string report = compiled.Report();
    EXPECT_NE(report.find(m[4].str()), std::string::npos) << report;
    EXPECT_NE(report.find("Total errors = 1"), std::string::npos) << report;
  }
  EXPECT_EQ(shown, 2);
}

}  // namespace

namespace {

// The assembler page: each output it names, reached by a link to a regular
// file, is written through the link, which stays a link.
TEST(HelpFacts, EveryOutputTheAssemblerPageNamesIsWrittenThroughALink) {
  const auto spans = Spans("assembler.html", "written-through");
  ASSERT_EQ(spans.size(), 1u);
  const std::vector<std::string> outputs = Words(spans[0].at("outputs"));
  ASSERT_FALSE(outputs.empty());
  const auto folder = Scratch("links");
  std::filesystem::create_directories(folder / "targets");
  std::ofstream(folder / "l.asm") << "\tprocessor 16F84A\n\torg 0\n\tnop\n\tend\n";
  for (const std::string& output : outputs) {
    std::ofstream(folder / "targets" / output) << "old\n";
    std::filesystem::create_symlink(folder / "targets" / output, folder / ("l." + output));
  }
  const qorsim::Assembly run = qorsim::RunHalvoren(folder / "l.asm", {"/q"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / ("l." + output)));
    EXPECT_NE(ReadFile(folder / "targets" / output), "old\n");
  }
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace

namespace {

// The 1-Wire page on sensors: DS1820IN halves the first byte of a sensor
// that sends sixteenths (a DS18B20 at 25 degrees: 0x0190) as it would half
// degrees; the page's second example reads such a sensor in whole degrees.
TEST(HelpFacts, ADs18b20IsReadAsTheOneWirePageSays) {
  const auto reads = Spans("st_one_wire.html", "ds18b20-reads");
  const auto degrees = Spans("st_one_wire.html", "ds18b20-degrees");
  ASSERT_EQ(reads.size(), 1u);
  ASSERT_EQ(degrees.size(), 1u);
  static const std::regex kReads(R"re(<span\s+class="ds18b20-reads"[^>]*>(\d+)</span>)re");
  static const std::regex kDegrees(R"re(<span class="ds18b20-degrees"[^>]*>(\d+)</span>)re");
  const std::string html = ReadFile(kHelp / "st_one_wire.html");
  std::smatch read, whole;
  ASSERT_TRUE(std::regex_search(html, read, kReads));
  ASSERT_TRUE(std::regex_search(html, whole, kDegrees));
  const Example e = ExampleOf("st_one_wire.html", 1);
  ASSERT_FALSE(e.lines.empty());
  int n = 0;
  for (const std::string& device : e.devices) {
    SCOPED_TRACE(device);
    const auto sensorAt = [](const std::map<std::string, std::string>& s) {
      auto sensor = std::make_unique<qorsim::OneWireSensor>("RB3", 4e6);
      sensor->SetTemperature(static_cast<uint8_t>(std::stoi(s.at("low"))), static_cast<uint8_t>(std::stoi(s.at("high"))));
      return sensor;
    };
    qorsim::BasicProgram p = qorsim::BuildBasicProgram({"DIM t AS BYTE", "DIM neg AS BIT", "DS1820IN t, neg", "done:", "GOTO done"},
                                                       device, Scratch("b20in" + std::to_string(++n)), SetupNamed("onewire"));
    auto sensor = sensorAt(reads[0]);
    p.sim->Attach(*sensor);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20'000'000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("t")), std::stoi(read[1].str()));
    const std::optional<qorsim::BitPlace> neg = qorsim::DefinedBit(p.asmLines, "neg");
    ASSERT_TRUE(neg);
    EXPECT_EQ((p.sim->Read(neg->address) >> neg->bit) & 1, 0);

    qorsim::BasicProgram own = qorsim::BuildBasicProgram(e.lines, device, Scratch("b20own" + std::to_string(n)),
                                                         SetupNamed(e.SetupFor(device)));
    auto other = sensorAt(degrees[0]);
    own.sim->Attach(*other);
    ASSERT_EQ(own.sim->RunUntilLabel("LABEL_done", 20'000'000), qorsim::StopReason::kReached);
    EXPECT_EQ(other->Conversions(), 1);
    EXPECT_EQ(own.sim->Read(qorsim::CblockAddresses(own.asmLines).at("t")), std::stoi(whole[1].str()));
  }
  std::filesystem::remove_all(Scratch(""));
}

// The keypad page's set-up with OUTPUT on RB0-RB3 and INPUT on RB4-RB7.
SheetSetup KeypadOnPortB() {
  return With("keypad", [](veldrano::ProjectModel& m) {
    for (std::size_t k = 0; k < 8; ++k) m.PinAssignment[4 + k] = "PORTB," + std::to_string(k);
    for (int bit = 0; bit < 8; ++bit) m.PinDirection[1][bit] = bit >= 4 ? 1 : 0;
  });
}

// The INPUT page on wiring: port B's pull-ups are on when INPUT first runs,
// and while one OUTPUT line is low the other three are outputs driven high;
// after the scan all four are high. Keypad on port B: OUTPUT RB0-RB3, INPUT RB4-RB7.
TEST(HelpFacts, TheKeypadScanDrivesItsLinesAsTheInputPageSays) {
  const std::string html = ReadFile(kHelp / "st_input.html");
  ASSERT_EQ(Spans("st_input.html", "keypad-pull-ups").size(), 1u);
  ASSERT_NE(html.find("<span class=\"keypad-others-high\">"), std::string::npos);
  const SheetSetup portB = KeypadOnPortB();
  const std::vector<std::string> outputs = {"RB0", "RB1", "RB2", "RB3"};
  for (const std::string& device : ExampleOf("st_input.html").devices) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram({"DIM k AS BYTE", "INPUT k", "done:", "GOTO done"}, device,
                                                       Scratch("keypadb" + device), portB);
    ASSERT_EQ(p.sim->RunUntilAddress(p.sim->LabelAddress("LABEL_LCDinp"), 100'000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->ReadRegister(device.rfind("18F", 0) == 0 ? "INTCON2" : "OPTION_REG") & 0x80, 0) << "RBPU";
    for (const char* pin : {"RB4", "RB5", "RB6", "RB7"}) p.sim->Pins().SetInput(pin, true);  // the pull-ups
    // From the first moment that at most one line is low (the lines start
    // low from the start-up), never more than one is.
    std::set<std::string> scanned;
    bool scanning = false;
    while (p.sim->Cycles() < 10'000 && p.sim->Pc() != p.sim->LabelAddress("LABEL_done")) {
      p.sim->Step();
      std::vector<std::string> low;
      for (const std::string& pin : outputs) {
        const qorsim::PinId id = p.sim->Pins().Find(pin);
        ASSERT_TRUE(p.sim->Pins().IsOutput(id)) << pin << " released";
        if (!p.sim->Pins().Level(id)) low.push_back(pin);
      }
      scanning = scanning || low.size() <= 1;
      if (scanning) EXPECT_LE(low.size(), 1u) << "more than one OUTPUT line low";
      if (low.size() == 1) scanned.insert(low[0]);
    }
    ASSERT_EQ(p.sim->Pc(), p.sim->LabelAddress("LABEL_done"));
    EXPECT_EQ(scanned, (std::set<std::string>(outputs.begin(), outputs.end())));
    for (const std::string& pin : outputs) EXPECT_TRUE(p.sim->Pins().Level(pin)) << pin << " after the scan";
  }
  std::filesystem::remove_all(Scratch(""));
}

// The INPUT page: after INPUT found a key, port B is as the page gives it
// (that key's OUTPUT line low) and INPUT gave the key's code from the page's
// table; the next INPUT, with the key let go, leaves the four lines high.
TEST(HelpFacts, TheKeyFoundKeepsItsOutputLineLowAsTheInputPageSays) {
  const auto spans = Spans("st_input.html", "keypad-found-low");
  ASSERT_EQ(spans.size(), 1u);
  const int output = std::stoi(spans[0].at("output")), input = std::stoi(spans[0].at("input"));
  std::string code;
  for (const Row& row : TableRows("st_input.html", "keypad-codes"))
    if (row.attributes.at("input") == std::to_string(input)) code = row.cells.at(static_cast<std::size_t>(output - 1));
  ASSERT_EQ(code.size(), 1u);
  for (const std::string& device : ExampleOf("st_input.html").devices) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"DIM k AS BYTE", "DIM j AS BYTE", "INPUT k", "found:", "INPUT j", "done:", "GOTO done"}, device,
        Scratch("keyfound" + device), KeypadOnPortB());
    qorsim::KeyMatrix keys({"RB0", "RB1", "RB2", "RB3"}, {"RB4", "RB5", "RB6", "RB7"});
    p.sim->Attach(keys);
    keys.Press(*p.sim, output - 1, input - 1);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_found", 10'000), qorsim::StopReason::kReached);
    const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
    EXPECT_EQ(p.sim->Read(places.at("k")), static_cast<uint8_t>(code[0]));
    const qorsim::PinId rb0 = p.sim->Pins().Find("RB0");
    EXPECT_EQ(p.sim->Pins().Levels(rb0.port), std::stoi(spans[0].at("portb")));
    keys.Release(*p.sim);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 10'000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Pins().Levels(rb0.port), 0xFF);
  }
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace

namespace {


const std::map<int, int> kPrescalerBits = {{1, 0}, {4, 1}, {16, 2}};

// What PWM at `frequency` set up on a CCP module and timer 2 of the
// simulator, at 4 MHz, with the lines `before` it and `after` it ahead of
// PWMON: PR2, the prescaler bits, timer 2's last period in instruction
// cycles, and whether the output went off after the second period start.
struct PwmRun {
  int pr2 = 0;
  int prescalerBits = 0;
  uint64_t period = 0;
  bool goesOff = false;
};
PwmRun RunPwm(const std::string& frequency, const std::vector<std::string>& before,
              const std::vector<std::string>& after, const std::string& device, const std::string& folder) {
  std::vector<std::string> lines = before;
  lines.push_back("PWM 1 " + frequency + " d");
  lines.insert(lines.end(), after.begin(), after.end());
  lines.insert(lines.end(), {"PWMON 1", "done:", "GOTO done"});
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch(folder), SetupNamed("pwm"));
  qorsim::Timer2 timer;
  qorsim::CcpModule ccp(1, timer);
  p.sim->Attach(timer);
  p.sim->Attach(ccp);
  if (p.sim->RunUntilLabel("LABEL_done", 100'000) != qorsim::StopReason::kReached) throw std::runtime_error("no PWMON");
  PwmRun run{p.sim->ReadRegister("PR2"), p.sim->ReadRegister("T2CON") & 3, 0, false};
  p.sim->RunUntilCycle(p.sim->Cycles() + 6 * 16 * static_cast<uint64_t>(run.pr2 + 1));
  const auto& starts = timer.PeriodStarts();
  if (starts.size() < 4) throw std::runtime_error("timer 2 does not run");
  run.period = starts[starts.size() - 1] - starts[starts.size() - 2];
  for (const auto& edge : ccp.Output()) run.goesOff = run.goesOff || (edge.quarter > 4 * starts[1] && !edge.level);
  return run;
}

// The PWM page's table at 4 MHz: PR2 and the prescaler PWM sets for each
// frequency, timer 2's period, what the duty counts and its largest: the
// output stays on through whole periods with it and a step more, and goes
// off in each with one step less.
TEST(HelpFacts, PwmSetsThePeriodAndLargestDutyThePwmPageTabulates) {
  const std::vector<Row> rows = TableRows("st_pwm.html", "pwm-periods");
  ASSERT_GE(rows.size(), 6u);
  std::set<std::string> counts;
  int n = 0;
  for (const Row& row : rows) {
    ASSERT_EQ(row.cells.size(), 6u);
    const std::string frequency = row.attributes.at("frequency");
    const int pr2 = std::stoi(row.cells[1]), prescaler = std::stoi(row.cells[2]);
    const int quarters = std::stoi(row.cells[3]), largest = std::stoi(row.cells[5]);
    const bool tenBits = row.cells[4] == "quarter steps";
    counts.insert(row.cells[4]);
    EXPECT_EQ(quarters, 4 * (pr2 + 1));
    EXPECT_EQ(largest, tenBits ? quarters : pr2 + 1) << frequency;
    for (const char* device : {"16F877A", "18F452"}) {
      for (const int duty : {largest + 1, largest, largest - 1}) {
        SCOPED_TRACE(std::string(device) + " " + frequency + " Hz, duty " + std::to_string(duty));
        const PwmRun run = RunPwm(frequency, {tenBits ? "DIM d AS WORD" : "DIM d AS BYTE", "d = ." + std::to_string(duty)},
                                  {}, device, "pwmperiod" + std::to_string(++n));
        EXPECT_EQ(run.pr2, pr2);
        EXPECT_EQ(run.prescalerBits, kPrescalerBits.at(prescaler)) << "prescaler";
        EXPECT_EQ(run.period, static_cast<uint64_t>((pr2 + 1) * prescaler));
        EXPECT_EQ(run.goesOff, duty < largest);
      }
    }
  }
  EXPECT_EQ(counts, (std::set<std::string>{"quarter steps", "whole steps"}));
  std::filesystem::remove_all(Scratch(""));
}

// The PWM page's bands at 4 MHz where a period of more than 256 quarter steps
// takes a byte duty: at each end of a band, with PR2 + 1 as the duty, the
// output stays on (a byte: the whole period), and the quarter steps and the
// prescaler are the band's; a hertz outside it the period has 256 quarter
// steps or fewer, or the duty counts quarter steps and the output goes off.
TEST(HelpFacts, PwmTakesAByteDutyInTheBandsThePwmPageGives) {
  const std::vector<Row> rows = TableRows("st_pwm.html", "pwm-byte-bands");
  ASSERT_EQ(rows.size(), 3u);
  static const std::regex kQuarters(R"((\d+) down to (\d+))");
  int n = 0;
  for (const Row& row : rows) {
    ASSERT_EQ(row.cells.size(), 3u);
    std::smatch quarters;
    ASSERT_TRUE(std::regex_match(row.cells[2], quarters, kQuarters)) << row.cells[2];
    const long from = std::stol(row.attributes.at("from")), to = std::stol(row.attributes.at("to"));
    const std::map<long, int> inside = {{from, std::stoi(quarters[1].str())}, {to, std::stoi(quarters[2].str())}};
    for (const long hz : {from - 1, from, to, to + 1}) {
      SCOPED_TRACE(std::to_string(hz) + " Hz");
      const PwmRun run = RunPwm(std::to_string(hz), {"DIM d AS WORD", "d = .0"}, {"d = PR2", "INC d", "PWMDUTY 1 d"},
                                "16F877A", "pwmband" + std::to_string(++n));
      const int steps = 4 * (run.pr2 + 1);
      if (inside.count(hz)) {
        EXPECT_EQ(steps, inside.at(hz));
        EXPECT_EQ(run.prescalerBits, kPrescalerBits.at(std::stoi(row.cells[1])));
        EXPECT_FALSE(run.goesOff) << "the duty counts quarter steps";
      } else {
        EXPECT_TRUE(steps <= 256 || run.goesOff) << "a byte duty outside the band";
      }
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The TIMER page's longest times, in a program of BYTE variables: each
// builds on its chip and clock, and the next few milliseconds are refused
// with 72.
TEST(HelpFacts, OnTimersLongestTimeIsTheTimerPagesOnEachChip) {
  const std::vector<Row> rows = TableRows("st_timer.html", "timer-longest");
  ASSERT_GE(rows.size(), 5u);
  const std::string refused = vb::Trim(veldrano::LoadText(72));
  static const std::regex kLongest(R"re(<td data-hz="(\d+)">(\d+)</td>)re");
  const std::string html = ReadFile(kHelp / "st_timer.html");
  int checked = 0;
  for (const Row& row : rows) {
    const std::string device = row.attributes.at("device");
    const std::string body = html.substr(html.find("<tr data-device=\"" + device + "\"><td>" + device + "</td><td data-hz"));
    const std::string cells = body.substr(0, body.find("</tr>"));
    for (auto it = std::sregex_iterator(cells.begin(), cells.end(), kLongest); it != std::sregex_iterator(); ++it) {
      const std::string hz = (*it)[1].str();
      const long longest = std::stol((*it)[2].str());
      ++checked;
      for (long ms = longest; ms <= longest + 8; ++ms) {
        SCOPED_TRACE(device + " at " + hz + " Hz: ON TIMER " + std::to_string(ms));
        const Compiled c = CompileLines({"DIM x AS BYTE", "ON TIMER " + std::to_string(ms) + " INC x"}, device, "", hz);
        const bool gives72 = c.Report().find(refused) != std::string::npos;
        EXPECT_EQ(gives72, ms > longest) << c.Report();
        EXPECT_EQ(c.Clean(), ms == longest) << c.Report();
      }
    }
  }
  EXPECT_EQ(checked, 2 * static_cast<int>(rows.size()));
}

// The variables page's table of names that clash: each name is refused at
// its DIM with 38 on the chips of its row, the message ending with the kind,
// and builds on the other chips the table is written for; the Chips cell
// names the row's chips, "all" for every one of them.
TEST(HelpFacts, EveryNameTheVariablesPageSaysClashesIsRefusedWithItsKind) {
  const std::vector<Row> rows = TableRows("variables.html", "name-clashes");
  ASSERT_GE(rows.size(), 10u);
  const std::vector<std::string> chips = {"16F84A", "16F628A", "12F675", "16F877A", "18F452"};
  const std::string text = vb::Trim(veldrano::LoadText(38));
  static const std::regex kSeparators(",");
  int names = 0;
  for (const Row& row : rows) {
    ASSERT_EQ(row.cells.size(), 4u);
    const std::string kind = row.attributes.at("kind");
    EXPECT_EQ(row.cells[0], "(" + kind + ")");
    const std::vector<std::string> devices = Words(row.attributes.at("devices"));
    EXPECT_EQ(row.cells[3] == "all" ? chips : Words(std::regex_replace(row.cells[3], kSeparators, " ")), devices);
    for (const std::string& name : Words(row.cells[2])) {
      for (const std::string& device : chips) {
        SCOPED_TRACE(name + " on " + device);
        const bool clashes = std::find(devices.begin(), devices.end(), device) != devices.end();
        names += clashes;
        const Compiled c = CompileLines({"DIM " + name + " AS BYTE"}, device, "");
        bool refused = false;
        for (std::size_t i = 0; i < c.texts.size(); ++i)
          refused = refused || (c.lines[i] == 0L && c.texts[i].find(text + " (" + kind + ")") != std::string::npos);
        EXPECT_EQ(refused, clashes) << c.Report();
        EXPECT_EQ(c.Clean(), !clashes) << c.Report();
      }
    }
  }
  EXPECT_GE(names, 40);
}

// The assembler page's operators: each expression of its table assembles
// to the value the table gives.
TEST(HelpFacts, TheAssemblersOperatorsBindAsTheAssemblerPageSays) {
  static const std::regex kRow(
      R"re(<code class="asm-expression">([^<]+)</code></td><td class="asm-value">(\d+)</td>)re");
  const std::string html = ReadFile(kHelp / "assembler.html");
  std::vector<std::pair<std::string, int>> rows;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it)
    rows.emplace_back(Unescape((*it)[1].str()), std::stoi((*it)[2].str()));
  ASSERT_GE(rows.size(), 6u);
  const auto folder = Scratch("operators");
  std::filesystem::create_directories(folder);
  {
    std::ofstream source(folder / "ops.asm");
    source << "\tprocessor 16F84A\n\tradix dec\n\torg 0\n";
    for (const auto& row : rows) source << "\tretlw " << row.first << "\n";
    source << "\tend\n";
  }
  const qorsim::HexImage image = qorsim::AssembleAndLoad(folder / "ops.asm");
  for (std::size_t k = 0; k < rows.size(); ++k)
    EXPECT_EQ(image.Word(static_cast<uint32_t>(k), 0x3FFF), 0x3400 + rows[k].second) << rows[k].first;  // retlw k
  std::filesystem::remove_all(Scratch(""));
}

// The assembler page's nesting depths: IFs, and macros calling macros,
// nested that deep assemble; one more inside them is the run's one error,
// Error[142] or Error[137], and its lines are skipped.
TEST(HelpFacts, IfsAndMacrosNestAsDeepAsTheAssemblerPageSays) {
  struct Nesting {
    const char* span;
    const char* error;
    // The source of `levels` nested around the line `inner`.
    std::function<std::string(int levels, const std::string& inner)> source;
  };
  const Nesting nestings[] = {
      {"if-depth", "Error[142]",
       [](int levels, const std::string& inner) {
         std::string s;
         for (int i = 0; i < levels; ++i) s += "\tif 1\n";
         s += inner;
         for (int i = 0; i < levels; ++i) s += "\tendif\n";
         return s;
       }},
      // m1 calls m2, ... and the last holds the line.
      {"macro-depth", "Error[137]",
       [](int levels, const std::string& inner) {
         std::string s;
         for (int i = 1; i <= levels; ++i)
           s += "m" + std::to_string(i) + "\tmacro\n" + (i < levels ? "\tm" + std::to_string(i + 1) + "\n" : inner) +
                "\tendm\n";
         return s + "\tm1\n";
       }},
  };
  const std::string html = ReadFile(kHelp / "assembler.html");
  for (const Nesting& nesting : nestings) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, std::regex(std::string("<span class=\"") + nesting.span + "\">(\\d+)</span>")))
        << nesting.span;
    const int depth = std::stoi(m[1].str());
    for (const int levels : {depth, depth + 1}) {
      SCOPED_TRACE(std::string(nesting.span) + " " + std::to_string(levels));
      const auto folder = Scratch(std::string(nesting.span) + std::to_string(levels));
      std::filesystem::create_directories(folder);
      std::ofstream(folder / "deep.asm") << "\tprocessor 16F84A\n"
                                         << nesting.source(levels, "\tmovlw undefined_inside\n") << "\tend\n";
      const qorsim::Assembly run = qorsim::RunHalvoren(folder / "deep.asm", {"/q"});
      std::vector<std::string> errors;
      std::istringstream lines(qorsim::ReadOutputText(run.errorFile));
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("Error[", 0) == 0) errors.push_back(line.substr(0, line.find(' ')));
      // Within the depth the inner line is assembled, and its name is unknown.
      EXPECT_EQ(errors, std::vector<std::string>{levels == depth ? "Error[113]" : nesting.error});
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The assembler page's macro that calls itself three times at each level,
// with a nop in place of its SET line: its code passes the last address
// before the expansion limit, and the run stops there with Error[117],
// after the calls past the nesting depth.
TEST(HelpFacts, TheSelfCallingMacroWithCodeStopsAtTheLastAddress) {
  static const std::regex kExample(R"re(<pre class="halvoren-source" data-file="x.asm"[^>]*>([^<]*)</pre>)re");
  const std::string html = ReadFile(kHelp / "assembler.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kExample));
  std::string source = Unescape(m[1].str());
  const std::string set = "n\tset 1\n";
  ASSERT_NE(source.find(set), std::string::npos);
  source.replace(source.find(set), set.size(), "\tnop\n");
  const auto folder = Scratch("selfcalling");
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "x.asm") << source << "\n";
  const qorsim::Assembly run = qorsim::RunHalvoren(folder / "x.asm", {"/q"});
  std::vector<std::string> errors;
  std::istringstream lines(qorsim::ReadOutputText(run.errorFile));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Error[", 0) == 0) errors.push_back(line);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().rfind("Error[117]", 0), 0u) << errors.back();
  EXPECT_NE(errors.front().find("Macros nested too deep"), std::string::npos) << errors.front();
  EXPECT_EQ(errors.front().find("1000000"), std::string::npos) << errors.front();
  EXPECT_NE(run.output.find("Errors Found."), std::string::npos) << run.output;
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace

namespace {

// The I2C master's lines, SCL and SDA, as the GET and PUT page sets them up
// on each chip: the MSSP module's RC3 and RC4, or the software master's pins.
std::pair<std::string, std::string> I2cLines(const std::string& device) {
  if (device == "12F675") return {"GP1", "GP0"};
  if (device == "16F628A" || device == "16F84A") return {"RB1", "RB0"};
  return {"RC3", "RC4"};
}

// A serial EEPROM of `shape` on the I2C master's lines of `device`, writing
// for 5 ms at 4 MHz; the MSSP module's model where the chip has it.
struct EepromOnBus {
  qorsim::I2cBus bus;
  qorsim::MsspI2c mssp{bus};
  qorsim::I2cEeprom rom;
  EepromOnBus(qorsim::Simulator& sim, const qorsim::I2cEepromShape& shape, const std::string& device = "16F877A")
      : bus(I2cLines(device).first, I2cLines(device).second), rom(shape, 5'000) {
    bus.AddDevice(rom);
    sim.Attach(bus);
    if (I2cLines(device).first == "RC3") sim.Attach(mssp);
  }
};

uint8_t BitOf(const qorsim::BasicProgram& p, const std::string& name) {
  const std::optional<qorsim::BitPlace> bit = qorsim::DefinedBit(p.asmLines, name);
  if (!bit) throw std::runtime_error("no bit " + name);
  return (p.sim->Read(bit->address) >> bit->bit) & 1;
}

// The GET and PUT page on the Address row: for each memory size, a byte PUT
// at an address that needs the row's address bytes (and block bits) lands
// there in a memory of that shape, and GET reads it back.
TEST(HelpFacts, EachMemorySizeOfTheMsspPageAddressesItsEeprom) {
  const auto shapes = Spans("st_get_put.html", "i2c-shape");
  ASSERT_EQ(shapes.size(), 3u);
  int n = 0;
  for (std::size_t row = 0; row < shapes.size(); ++row) {
    const auto& s = shapes[row];
    const uint32_t size = static_cast<uint32_t>(std::stoul(s.at("size")));
    const int blockBits = std::stoi(s.at("block-bits"));
    const uint8_t chip = blockBits == 0 ? 5 : 0;
    const uint32_t address = size - 7;
    for (const char* device : {"16F877A", "18F452"}) {
      SCOPED_TRACE(std::string(device) + " " + std::to_string(size) + " bytes");
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          {"DIM got AS BYTE", "PUT ." + std::to_string(address) + ", 0x5A", "PAUSE 5000",
           "GET ." + std::to_string(address) + ", got", "done:", "GOTO done"},
          device, Scratch("shape" + std::to_string(++n)), With("i2c", [&](veldrano::ProjectModel& m) {
            m.SSp.IC28Bit = static_cast<decltype(m.SSp.IC28Bit)>(row);
            m.SSp.IC2chipEn = chip;
          }));
      EepromOnBus on(*p.sim, {size, 16, std::stoi(s.at("address-bytes")), blockBits, chip});
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
      EXPECT_EQ(on.rom.At(address), 0x5A);
      EXPECT_EQ(on.rom.Writes(), 1);
      EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("got")), 0x5A);
      EXPECT_EQ(BitOf(p, "I2C_Error"), 0);
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The GET and PUT page after a PUT: PUT does not wait for the write, so a GET
// at once goes unanswered and sets I2C_Error; the example's PAUSE 5000 and a
// GET repeated while I2C_Error is 1 both read the byte.
TEST(HelpFacts, AGetRightAfterAPutIsAnsweredAsTheGetPutPageSays) {
  ASSERT_NE(ReadFile(kHelp / "st_get_put.html").find("<span class=\"i2c-busy\">"), std::string::npos);
  const auto frames = Spans("st_get_put.html", "i2c-frames");
  ASSERT_EQ(frames.size(), 1u);
  const std::vector<std::string> exampleBus = {frames[0].at("put"), frames[0].at("get")};
  const double busHz = std::stod(frames[0].at("khz")) * 1000;
  const Example e = ExampleOf("st_get_put.html", 1);
  ASSERT_NE(std::find(e.lines.begin(), e.lines.end(), "PAUSE 5000"), e.lines.end());
  std::vector<std::string> paused = e.lines;
  paused.insert(paused.end(), {"done:", "GOTO done"});
  std::vector<std::string> atOnce = {"DIM got AS BYTE", "PUT .7, 0x23", "GET .7, got", "done:", "GOTO done"};
  std::vector<std::string> repeated = {"DIM got AS BYTE", "PUT .7, 0x23", "again:", "GET .7, got",
                                             "IF I2C_Error = .1 THEN GOTO again", "done:", "GOTO done"};
  int n = 0;
  for (const std::string& device : e.devices) {
    for (const std::vector<std::string>* lines : {&paused, &atOnce, &repeated}) {
      const bool answered = lines != &atOnce;
      SCOPED_TRACE(device + (lines == &paused ? " paused" : lines == &atOnce ? " at once" : " repeated"));
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(*lines, device, Scratch("busy" + std::to_string(++n)),
                                                         SetupNamed(e.SetupFor(device)));
      EepromOnBus on(*p.sim, {2048, 16, 1, 3, 0}, device);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
      EXPECT_EQ(on.rom.At(7), 0x23);
      if (lines == &paused) {
        // The page's transfers, a clock no faster than the page's rate (4 MHz: a cycle a microsecond).
        // The software master leaves the byte read unacknowledged; of the MSSP module's the page says nothing.
        std::vector<std::string> seen = on.bus.Frames(), said = exampleBus;
        if (I2cLines(device).first == "RC3")
          for (auto* frames : {&seen, &said})
            if (frames->size() == 2 && (*frames)[1].size() > 3) (*frames)[1].erase((*frames)[1].size() - 3, 1);
        EXPECT_EQ(seen, said);
        const qorsim::I2cTiming& t = on.bus.Timing();
        EXPECT_GE(static_cast<double>(t.clockHigh + t.clockLow), 1e6 / busHz);
      }
      EXPECT_EQ(BitOf(p, "I2C_Error"), answered ? 0 : 1);
      EXPECT_EQ(on.rom.Unanswered() > 0, lines != &paused);
      // Read back; or, unanswered, the byte the PUT wrote, left over.
      EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("got")), 0x23);
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The GET and PUT page on a port shared with the software master: its lines
// are inputs from reset to the first transfer and again after each; the
// page's example writes the rest of the port between transfers and reads
// each byte back, no pin driving a line high; a TRIS write that makes the
// lines outputs breaks the bus. With no memory on the bus every byte is bad.
TEST(HelpFacts, TheSoftwareMastersLinesShareTheirPortAsTheGetPutPageSays) {
  ASSERT_NE(ReadFile(kHelp / "st_get_put.html").find("<span class=\"i2c-lines\">"), std::string::npos);
  ASSERT_NE(ReadFile(kHelp / "st_get_put.html").find("<span class=\"i2c-no-memory\">"), std::string::npos);
  const Example e = ExampleOf("st_get_put.html", 0);
  ASSERT_EQ(e.setup, "i2c-soft");
  ASSERT_NE(std::find(e.lines.begin(), e.lines.end(), "TRISB = b'00000011'"), e.lines.end());
  int n = 0;
  for (const std::string& device : e.devices) {
    for (const bool outputs : {false, true}) {
      SCOPED_TRACE(device + (outputs ? " with TRISB = .0" : ""));
      std::vector<std::string> lines = {"first:"};
      for (const std::string& line : e.lines)
        lines.push_back(outputs && line == "TRISB = b'00000011'" ? "TRISB = .0" : line);
      lines.insert(lines.end(), {"done:", "GOTO done"});
      qorsim::BasicProgram p =
          qorsim::BuildBasicProgram(lines, device, Scratch("shared" + std::to_string(++n)), SetupNamed(e.setup));
      if (!outputs) {
        qorsim::BasicProgram alone =
            qorsim::BuildBasicProgram(lines, device, Scratch("alone" + std::to_string(n)), SetupNamed(e.setup));
        ASSERT_EQ(alone.sim->RunUntilLabel("LABEL_done", 2'000'000), qorsim::StopReason::kReached);
        EXPECT_EQ(alone.sim->Read(qorsim::CblockAddresses(alone.asmLines).at("bad")), 4) << "no memory on the bus";
      }
      EepromOnBus on(*p.sim, {256, 8, 1, 0, 0}, device);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_first", 200'000), qorsim::StopReason::kReached);
      EXPECT_TRUE(p.sim->Bit("TRISB", 0) && p.sim->Bit("TRISB", 1)) << "the lines are not released at the start";
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 2'000'000), qorsim::StopReason::kReached);
      const uint8_t bad = p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("bad"));
      if (outputs) {
        EXPECT_TRUE(bad > 0 || BitOf(p, "I2C_Error") == 1 || on.bus.PinDroveHigh()) << "the bus still works";
        continue;
      }
      EXPECT_EQ(bad, 0);
      EXPECT_EQ(BitOf(p, "I2C_Error"), 0);
      EXPECT_FALSE(on.bus.PinDroveHigh());
      for (uint8_t c = 1; c <= 4; ++c) EXPECT_EQ(on.rom.At(c), c);
      EXPECT_TRUE(p.sim->Bit("TRISB", 0) && p.sim->Bit("TRISB", 1)) << "the lines are not released after the last";
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace

namespace {

// The GET and PUT page's SPI table: what a line sends, a frame while its chip
// select pin is low, with the Istruction Set Enable and Bit Address rows of
// its row, on each chip with the MSSP module.
TEST(HelpFacts, AnSpiMasterSendsTheBytesTheGetPutPageTabulates) {
  const std::vector<Row> rows = TableRows("st_get_put.html", "spi-sends");
  ASSERT_GE(rows.size(), 5u);
  // The row's choices; empty: as a new project has it.
  static const std::map<std::string, std::optional<uint8_t>> kBitAddressRow = {
      {"", std::nullopt}, {"0", 0}, {"8", 1}, {"16", 2}};
  int n = 0;
  for (const Row& row : rows) {
    ASSERT_EQ(row.cells.size(), 4u);
    const bool instructions = row.attributes.at("instruction-set") == "True";
    const std::optional<uint8_t> bitAddress = kBitAddressRow.at(row.attributes.at("bit-address"));
    // One list of bytes for each selection of the chip, "|" between them.
    std::vector<std::vector<uint8_t>> frames(1);
    for (const std::string& byte : Words(row.cells[3])) {
      if (byte == "|") frames.emplace_back();
      else frames.back().push_back(static_cast<uint8_t>(std::stoi(byte, nullptr, 16)));
    }
    for (const char* device : {"16F877A", "18F452"}) {
      SCOPED_TRACE(std::string(device) + " " + row.cells[2] + " " + row.cells[0] + " " + row.cells[1]);
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          {"DIM bb AS BYTE", "TRISB = .0", "RB0 = .1", row.cells[2], "done:", "GOTO done"}, device,
          Scratch("spisends" + std::to_string(++n)), With("spi", [&](veldrano::ProjectModel& m) {
            m.SSp.IstructionEnable = instructions;
            if (bitAddress) m.SSp.BitAddr = *bitAddress;
            m.SSp.READ = 3;
          }));
      qorsim::MsspSpi mssp;
      // A memory whose status says at once that no write is in progress.
      qorsim::SpiScriptedSlave chip("RB0", 0, std::vector<uint8_t>(64, 0x00));
      mssp.AddTarget(chip);
      p.sim->Attach(mssp);
      p.sim->Attach(chip);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20'000), qorsim::StopReason::kReached);
      EXPECT_EQ(chip.Frames(), frames);
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace

namespace {

// The pin whose further names, in the device as the compile loads it,
// hold `name`; "" when none does.
std::string PinNamed(const veldrano::DeviceRecords& device, const std::string& name) {
  for (const auto& [key, slots] : device.PinFunctionTable.Entries()) {
    if (std::find(slots.begin(), slots.end(), name) == slots.end()) continue;
    const int bit = static_cast<int>(key % veldrano::kBitLimit);
    const int offset = static_cast<int>(key / veldrano::kBitLimit % veldrano::kOffsetLimit);
    const int bank = static_cast<int>(key / veldrano::kBitLimit / veldrano::kOffsetLimit);
    return device.RegisterMap(bank, offset, bit).BitName;
  }
  return "";
}

// The READ page's pins of the 12F675's channels: the device the compile
// loads gives the pin the channel's name, and READ of the channel, with it
// alone analog, converts that channel.
TEST(HelpFacts, EachChannelOfTheReadPageIsOnItsPin) {
  const std::vector<Row> rows = TableRows("st_read.html", "adc-pins");
  ASSERT_EQ(rows.size(), 4u);
  const veldrano::DeviceRecords device = CompileLines({}, "12F675", "").device;
  for (const Row& row : rows) {
    ASSERT_EQ(row.cells.size(), 2u);
    const int channel = std::stoi(row.attributes.at("channel"));
    SCOPED_TRACE("channel " + std::to_string(channel));
    EXPECT_EQ(vb::UCase(PinNamed(device, "AN" + std::to_string(channel))), row.cells[1]);
    const SheetSetup setup = With("adc-all", [&](veldrano::ProjectModel& m) {
      m.PinoutSettings.AppAnsel = std::string(16, '0');
      m.PinoutSettings.AppAnsel[15 - static_cast<std::size_t>(channel)] = '1';
      m.PinoutSettings.Adfm = 1;
    });
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"DIM level AS WORD", "READ " + std::to_string(channel) + ", level", "done:", "GOTO done"}, "12F675",
        Scratch("adcpin" + std::to_string(channel)), setup);
    qorsim::AdcConverter adc;
    adc.SetValue(channel, static_cast<uint16_t>(600 + channel));
    p.sim->Attach(adc);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 10'000), qorsim::StopReason::kReached);
    ASSERT_EQ(adc.Conversions().size(), 1u);
    EXPECT_EQ(adc.Conversions()[0].channel, channel);
    const uint32_t at = qorsim::CblockAddresses(p.asmLines).at("level");
    EXPECT_EQ(p.sim->Read(at) + 256 * p.sim->Read(at + 1), 600u + static_cast<uint32_t>(channel));
  }
  std::filesystem::remove_all(Scratch(""));
}

// The MOTORSTEP page's step rate. At the fastest rate, the oscillator over
// the page's divisor, a counted step lasts the step's cycles on the
// simulator, on each chip of the table; a step a second more is refused with
// 35. On each chip the longest rate delay builds (an oscillator that makes
// the period that delay and the step's cycles at one step a second) and one
// cycle more is refused; at 4 MHz the slowest whole rate builds and the one
// below it is refused; so are the two rates of the gap the page names. Each
// count the page names, 256 and above, takes that many step periods.
TEST(HelpFacts, TheMotorsRatesAreThoseTheMotorPageGives) {
  const std::vector<Row> rows = TableRows("st_motor.html", "motor-longest");
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::map<std::string, std::string>> step = Spans("st_motor.html", "motor-step");
  const std::vector<std::map<std::string, std::string>> fastest = Spans("st_motor.html", "motor-fastest");
  const std::vector<std::map<std::string, std::string>> gap = Spans("st_motor.html", "motor-gap");
  const std::vector<std::map<std::string, std::string>> counts = Spans("st_motor.html", "motor-count");
  ASSERT_GE(counts.size(), 2u);
  ASSERT_EQ(step.size(), 1u);
  ASSERT_EQ(fastest.size(), 1u);
  ASSERT_EQ(gap.size(), 1u);
  ASSERT_EQ(Spans("st_motor.html", "motor-period").size(), 2u);
  const long stepCycles = std::stol(step[0].at("cycles"));
  const long divisor = std::stol(fastest[0].at("divisor"));
  const std::string refused = "MOTOR 1 -" + veldrano::LoadText(35);
  const auto Motor = [](const std::string& device, const std::string& rate) {
    return With("", [device, rate](veldrano::ProjectModel& m) {
      m.Mot[0] = {0, 1, rate, device == "12F675" ? "GPIO0/3" : "PORTB0/3"};
    });
  };
  const std::vector<std::string> program = {"MOTORON 1", "ta:", "MOTORSTEP 1 LEFT HALF .1", "tb:",
                                            "MOTORSTEP 1 LEFT HALF .2", "tc:", "GOTO tc"};
  // Builds without error, or is the project's one error 35.
  const auto Builds = [&](const std::string& device, const std::string& hz, const std::string& rate) {
    SCOPED_TRACE(device + " at " + hz + " Hz, " + rate + " steps a second");
    const Compiled c = CompileLines(program, device, Motor(device, rate), hz);
    if (c.Clean()) return true;
    EXPECT_NE(c.Report().find("Total errors = 1"), std::string::npos) << c.Report();
    EXPECT_NE(c.Report().find(refused), std::string::npos) << c.Report();
    return false;
  };
  int n = 0;
  for (const Row& row : rows) {
    const long longest = std::stol(row.attributes.at("longest"));
    const long slowest = std::stol(row.attributes.at("slowest"));
    for (const std::string& device : Words(row.attributes.at("devices"))) {
      SCOPED_TRACE(device);
      const std::string top = std::to_string(4000000 / divisor);
      qorsim::BasicProgram p =
          qorsim::BuildBasicProgram(program, device, Scratch("motor" + std::to_string(++n)), Motor(device, top));
      uint64_t at[3] = {};
      const char* labels[] = {"LABEL_ta", "LABEL_tb", "LABEL_tc"};
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(p.sim->RunUntilLabel(labels[k], 10'000), qorsim::StopReason::kReached) << labels[k];
        at[k] = p.sim->Cycles();
      }
      // The second stretch is longer by one step.
      EXPECT_NEAR(static_cast<double>(at[2] - at[1]) - static_cast<double>(at[1] - at[0]),
                  static_cast<double>(stepCycles), 1.0);
      // A count from a constant or a variable of its kind: the stretch is
      // longer than one step by count-1 steps.
      for (const auto& count : counts) {
        SCOPED_TRACE(count.at("count") + " " + count.at("kind"));
        const long steps = std::stol(count.at("count"));
        std::vector<std::string> counted = {"MOTORON 1", "ta:", "MOTORSTEP 1 LEFT HALF .1", "tb:"};
        if (count.at("kind").empty()) {
          counted.push_back("MOTORSTEP 1 LEFT HALF ." + count.at("count"));
        } else {
          counted.insert(counted.begin(), {"DIM cnt AS " + count.at("kind"), "cnt = ." + count.at("count")});
          counted.push_back("MOTORSTEP 1 LEFT HALF cnt");
        }
        counted.insert(counted.end(), {"tc:", "GOTO tc"});
        qorsim::BasicProgram q =
            qorsim::BuildBasicProgram(counted, device, Scratch("motor" + std::to_string(++n)), Motor(device, top));
        uint64_t when[3] = {};
        for (int k = 0; k < 3; ++k) {
          ASSERT_EQ(q.sim->RunUntilLabel(labels[k], 100'000), qorsim::StopReason::kReached) << labels[k];
          when[k] = q.sim->Cycles();
        }
        EXPECT_NEAR(static_cast<double>(when[2] - when[1]) - static_cast<double>(when[1] - when[0]),
                    static_cast<double>((steps - 1) * stepCycles), 1.0);
      }
      // At each rate the page names: three steps take two step periods more than one.
      for (const auto& period : Spans("st_motor.html", "motor-period")) {
        SCOPED_TRACE(period.at("rate") + " steps a second");
        qorsim::BasicProgram q = qorsim::BuildBasicProgram(
            {"MOTORON 1", "ta:", "MOTORSTEP 1 RIGHT FULL .1", "tb:", "MOTORSTEP 1 RIGHT FULL .3", "tc:", "GOTO tc"},
            device, Scratch("motor" + std::to_string(++n)), Motor(device, period.at("rate")));
        uint64_t when[3] = {};
        for (int k = 0; k < 3; ++k) {
          ASSERT_EQ(q.sim->RunUntilLabel(labels[k], 100'000), qorsim::StopReason::kReached) << labels[k];
          when[k] = q.sim->Cycles();
        }
        const double cycles = std::stod(period.at("cycles"));
        EXPECT_NEAR(static_cast<double>(when[2] - when[1]) - static_cast<double>(when[1] - when[0]), 2 * cycles, 1.0);
      }
      EXPECT_FALSE(Builds(device, "4000000", std::to_string(4000000 / divisor + 1)));
      EXPECT_TRUE(Builds(device, "20000000", std::to_string(20000000 / divisor)));
      EXPECT_FALSE(Builds(device, "20000000", std::to_string(20000000 / divisor + 1)));
      EXPECT_TRUE(Builds(device, std::to_string(4 * (longest + stepCycles)), "1"));
      EXPECT_FALSE(Builds(device, std::to_string(4 * (longest + stepCycles + 1)), "1"));
      EXPECT_TRUE(Builds(device, "4000000", std::to_string(slowest)));
      EXPECT_FALSE(Builds(device, "4000000", std::to_string(slowest - 1)));
    }
  }
  EXPECT_TRUE(Builds(gap[0].at("device"), gap[0].at("hz"), gap[0].at("builds")));
  EXPECT_FALSE(Builds(gap[0].at("device"), gap[0].at("hz"), gap[0].at("refused")));
  std::filesystem::remove_all(Scratch(""));
}

// The motor page: a count written as a constant takes as many steps as a
// variable of that value, or is refused; one the step counter would hold
// less 65536 (.70000 as 4464 steps, .65536 as none) is neither.
TEST(HelpFacts, AConstantCountAbove65535StepsItsValueOrIsRefused) {
  int n = 0;
  for (const std::string device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    const SheetSetup fastest = With("", [device](veldrano::ProjectModel& m) {
      m.Mot[0] = {0, 1, "12500", device == "12F675" ? "GPIO0/3" : "PORTB0/3"};
    });
    // Beside a LONG variable the step counter is a LONG too: the page says such a count builds.
    for (const bool besideLong : {false, true}) {
      for (const long count : {65536L, 70000L}) {
        SCOPED_TRACE(device + " " + std::to_string(count) + (besideLong ? " beside a LONG" : ""));
        std::vector<std::string> lines = {"MOTORON 1", "ta:", "MOTORSTEP 1 LEFT HALF ." + std::to_string(count),
                                          "tb:", "GOTO tb"};
        if (besideLong) lines.insert(lines.begin(), "DIM big AS LONG");
        const Compiled c = CompileLines(lines, device, fastest);
        EXPECT_TRUE(c.Clean() || !besideLong) << c.Report();
        if (!c.Clean()) continue;  // refused: as good
        qorsim::BasicProgram p =
            qorsim::BuildBasicProgram(lines, device, Scratch("bigcount" + std::to_string(++n)), fastest);
        // The factory's oscillator calibration in the last word, which start-up calls.
        if (device == "12F675") p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
        ASSERT_EQ(p.sim->RunUntilLabel("LABEL_ta", 100'000), qorsim::StopReason::kReached);
        const uint64_t from = p.sim->Cycles();
        ASSERT_EQ(p.sim->RunUntilLabel("LABEL_tb", 20'000'000), qorsim::StopReason::kReached);
        EXPECT_NEAR(static_cast<double>(p.sim->Cycles() - from) / 80, static_cast<double>(count), 1.0) << "steps";
      }
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The PEEK and POKE page: a WORD or LONG address and value give their low
// byte, and PEEK into a WORD or LONG clears its upper bytes, on each class
// with data EEPROM.
TEST(HelpFacts, PeekAndPokeOfWideVariablesTakeTheLowByteAsThePeekPokePageSays) {
  const auto said = Spans("st_peek_poke.html", "peek-wide");
  ASSERT_EQ(said.size(), 1u);
  const long address = std::stol(said[0].at("address"), nullptr, 16), value = std::stol(said[0].at("value"), nullptr, 16);
  int n = 0;
  for (const std::string device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    for (const std::string kind : {"WORD", "LONG"}) {
      SCOPED_TRACE(device + " " + kind);
      const std::vector<std::string> lines = {"DIM wa AS " + kind,
                                              "DIM wv AS " + kind,
                                              "DIM got AS " + kind,
                                              "wa = ." + std::to_string(address),
                                              "wv = ." + std::to_string(value),
                                              "POKE wa, wv",
                                              kind == "WORD" ? "got = .65535" : "got = .16777215",
                                              "PEEK wa, got",
                                              "done:",
                                              "GOTO done"};
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch("peekwide" + std::to_string(++n)));
      // The factory's oscillator calibration in the last word, which start-up calls.
      if (device == "12F675") p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
      qorsim::DataEeprom eeprom;
      p.sim->Attach(eeprom);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
      EXPECT_EQ(eeprom.Data(static_cast<uint8_t>(address & 0xFF)), value & 0xFF);
      EXPECT_EQ(eeprom.Writes().size(), 1u);
      const uint32_t got = qorsim::CblockAddresses(p.asmLines).at("got");
      const int bytes = kind == "WORD" ? 2 : 3;
      for (int b = 0; b < bytes; ++b)
        EXPECT_EQ(p.sim->Read(got + static_cast<uint32_t>(b)), b == 0 ? (value & 0xFF) : 0) << "byte " << b;
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The PEEK and POKE page: PEEK of a cell no POKE has written gives the
// value the page names for an erased cell, on each class with data EEPROM;
// the cells beside a written one stay so.
TEST(HelpFacts, AnUnwrittenEepromCellReadsAsThePeekPokePageSays) {
  const auto said = Spans("st_peek_poke.html", "eeprom-erased");
  ASSERT_EQ(said.size(), 1u);
  const int erased = std::stoi(said[0].at("value"), nullptr, 16);
  for (const std::string device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"DIM below AS BYTE", "DIM above AS BYTE", "below = .0", "above = .0", "POKE .8, .1", "PEEK .7, below",
         "PEEK .9, above", "done:", "GOTO done"},
        device, Scratch("erased" + device));
    if (device == "12F675") p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
    qorsim::DataEeprom eeprom;
    p.sim->Attach(eeprom);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
    const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
    EXPECT_EQ(p.sim->Read(places.at("below")), erased);
    EXPECT_EQ(p.sim->Read(places.at("above")), erased);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The RC5 page: with a time-out timer RC5IN gives up when that timer
// overflows before a frame begins, and not before. Timer 0's overflow flag
// has two names on these chips (T0IF and TMR0IF): the wait tests it once.
TEST(HelpFacts, RC5InWithATimeOutWaitsForTheOverflow) {
  struct TimeOut {
    int setting;
    int timer;
    const char* flagRegister;
    int flagBit;
  };
  int n = 0;
  for (const std::string& device : kRc5Chips) {
    for (const TimeOut& t : {TimeOut{1, 0, "INTCON", 2}}) {
      SCOPED_TRACE(device + " TimeOut " + std::to_string(t.setting));
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          kReceive, device, Scratch("rc5t" + std::to_string(++n)), With("rc5-remote", [&t](veldrano::ProjectModel& m) {
            m.Rc5.TimeOut = static_cast<uint8_t>(t.setting);
            m.TimerSettings[static_cast<std::size_t>(t.timer)].Enable = 1;
          }));
      p.sim->Pins().SetInput("RB0", true);
      ASSERT_EQ(p.sim->RunUntilAddress(p.sim->LabelAddress("LABEL_RC5_Rx"), 100'000), qorsim::StopReason::kReached);
      const auto flag = [&] { return p.sim->Bit(t.flagRegister, t.flagBit); };
      ASSERT_FALSE(flag()) << "the statement clears the flag before the call";
      const uint32_t done = p.sim->LabelAddress("LABEL_done");
      bool rose = false;
      while (p.sim->Pc() != done && p.sim->Cycles() < 2'000'000) {
        p.sim->Step();
        rose = rose || flag();
      }
      EXPECT_EQ(p.sim->Pc(), done);
      EXPECT_TRUE(rose) << "RC5IN gave up at cycle " << p.sim->Cycles() << " before its timer overflowed";
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The RC5 page: RC5OUT's carrier period, rise to rise inside a burst, is the
// page's number of cycles at each clock it names, on each chip of its example.
TEST(HelpFacts, TheRc5CarrierIsThePeriodTheRc5PageGives) {
  const auto spans = Spans("st_rc5.html", "rc5-carrier");
  ASSERT_EQ(spans.size(), 2u);
  int n = 0;
  for (const auto& span : spans) {
    for (const std::string& device : kRc5Chips) {
      SCOPED_TRACE(device + " at " + span.at("mhz") + " MHz");
      const int megahertz = std::stoi(span.at("mhz"));
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          {"RC5OUT .5, 0x2A", "done:", "GOTO done"}, device, Scratch("rc5c" + std::to_string(++n)),
          With("rc5-send", [&](veldrano::ProjectModel& m) { m.OscillatorHz = std::to_string(megahertz * 1'000'000); }));
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
      // Rise to rise inside each burst of one or two half bits, but across
      // the half-bit boundary in a burst of two.
      const uint64_t cycles = std::stoull(span.at("cycles"));
      const auto perHalf = static_cast<std::size_t>(kHalfBit * megahertz / 4 / static_cast<double>(cycles));
      std::vector<uint64_t> rises;
      for (const auto& [at, level] : p.sim->Pins().History("RB1"))
        if (level) rises.push_back(at);
      int periods = 0;
      std::size_t pulse = 1;  // of its burst
      for (std::size_t k = 1; k < rises.size(); ++k, ++pulse) {
        if (rises[k] - rises[k - 1] > 4 * cycles) pulse = 0;  // a new burst
        if (pulse == 0 || pulse == perHalf) continue;
        EXPECT_EQ(rises[k] - rises[k - 1], cycles) << "at " << rises[k];
        ++periods;
      }
      EXPECT_GT(periods, 300);
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The 1-Wire page at 4 MHz, on each chip: OWRESET's sample lies in the
// page's range after the reset pulse (a sensor whose presence pulse lasts
// just that range is seen), and OWOUT holds the line low within the page's
// ranges for a 0 and a 1.
TEST(HelpFacts, TheOneWireSlotsAreTimedAsTheOneWirePageSays) {
  const auto spans = Spans("st_one_wire.html", "onewire-timing");
  ASSERT_EQ(spans.size(), 1u);
  const std::vector<std::string> presence = Words(spans[0].at("presence"));
  ASSERT_EQ(presence.size(), 2u);
  const std::vector<std::string> zero = Words(spans[0].at("zero"));
  const std::vector<std::string> one = Words(spans[0].at("one"));
  ASSERT_EQ(zero.size(), 2u);
  ASSERT_EQ(one.size(), 2u);
  struct Chip {
    const char* device;
    const char* setup;
    const char* pin;
  };
  int n = 0;
  for (const Chip& chip : {Chip{"16F84A", "onewire", "RB3"}, Chip{"16F628A", "onewire", "RB3"},
                           Chip{"12F675", "onewire-gpio", "GP4"}, Chip{"16F877A", "onewire", "RB3"},
                           Chip{"18F452", "onewire", "RB3"}}) {
    SCOPED_TRACE(chip.device);
    // 0x0F: four 1s, then four 0s.
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"DIM seen AS BYTE", "seen = .0", "OWRESET", "IF OW_IOBit = .1 THEN seen = .1", "OWOUT 0x0F", "done:",
         "GOTO done"},
        chip.device, Scratch("owt" + std::to_string(++n)), With(chip.setup, [](veldrano::ProjectModel&) {}));
    if (std::string(chip.device) == "12F675") p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});
    qorsim::OneWireSensor sensor(chip.pin, 4e6);
    sensor.SetPresenceMicroseconds(std::stod(presence[0]), std::stod(presence[1]));
    p.sim->Attach(sensor);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
    EXPECT_EQ(sensor.Faults(), std::vector<std::string>{});
    EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("seen")), 1);
    EXPECT_EQ(sensor.Received(), std::vector<uint8_t>{0x0F});
    // The lows the program drives: the reset pulse, then the eight slots.
    std::vector<double> lows;
    uint64_t fell = 0;
    for (const auto& [at, level] : p.sim->Pins().History(chip.pin)) {
      if (!level) fell = at;
      if (level && fell > 0) lows.push_back(static_cast<double>(at - fell));
    }
    ASSERT_EQ(lows.size(), 9u);
    EXPECT_GE(lows[0], 480);
    for (std::size_t k = 1; k < 9; ++k) {
      const std::vector<std::string>& range = k <= 4 ? one : zero;
      EXPECT_GE(lows[k], std::stod(range[0])) << "slot " << k;
      EXPECT_LE(lows[k], std::stod(range[1])) << "slot " << k;
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The USART page: beside an interrupt at 2400 baud on 4 MHz, a handler's
// statements count by their longest run: a PAUSE by its wait, a quotient by
// its routine's passes, DECASC's routine as longer than any wait; the rate
// error is at the USART RECEIVE line, the one error of the compile.
TEST(HelpFacts, AHandlersStatementsCountAgainstTheReceiveAsTheUsartPageSays) {
  const std::string page = ReadFile(kHelp / "st_usart.html");
  ASSERT_NE(page.find("a PAUSE by its wait"), std::string::npos);
  ASSERT_NE(page.find("such as DECASC&#x27;s"), std::string::npos);
  struct Case {
    const char* body;
    bool refused;
  };
  const Case cases[] = {
      {"i = .1", false},         {"PAUSE 10", false},          {"PAUSE 1000", true},
      {"i = i / .3", true},      {"DECASC i d1 d2 d3", true},  {"DECBCD i d1 d2 d3", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.body);
    const Compiled c = CompileLines({"DIM r AS BYTE", "DIM i AS BYTE", "DIM d1 AS BYTE", "DIM d2 AS BYTE", "DIM d3 AS BYTE",
                                     "wait:", "IF RB1 = .1 THEN GOTO wait", "USART RECEIVE r", "SUB T0IF", k.body, "END SUB"},
                                    "16F84A", "usart-soft-2400-timer0");
    if (!k.refused) {
      EXPECT_TRUE(c.Clean()) << c.Report();
      continue;
    }
    ASSERT_EQ(c.lines.size(), 3u) << c.Report();
    EXPECT_EQ(c.lines[0], 7L) << c.Report();
    EXPECT_EQ(c.texts[0], "7 - USART 2400 - Not possible TX RX with the planned frequency");
    EXPECT_NE(c.Report().find("Total errors = 1"), std::string::npos) << c.Report();
  }
}

// The USART page: a send pin that is also the receive pin (one wire both
// ways) is an input before the send and after it, driven only while the
// frame goes out, and the frame on it is the byte's.
TEST(HelpFacts, ASendPinSharedWithTheReceiveIsGivenBackAsTheUsartPageSays) {
  ASSERT_NE(ReadFile(kHelp / "st_usart.html").find("given back after the stop bit"), std::string::npos);
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(
      {"USART SEND 0x55", "done:", "GOTO done"}, "16F84A", Scratch("shared"),
      With("usart-soft", [](veldrano::ProjectModel& m) { m.Rs232Settings.Cob2 = "PORTB,1"; }));
  qorsim::Simulator& sim = *p.sim;
  sim.Pins().SetInput("RB1", true);  // the pull-up
  ASSERT_EQ(sim.RunUntilAddress(sim.LabelAddress("LABEL_USART_Send"), 100'000), qorsim::StopReason::kReached);
  EXPECT_TRUE(sim.Bit("TRISB", 1)) << "an input before the send";
  const uint64_t from = sim.Cycles();
  const uint32_t done = sim.LabelAddress("LABEL_done");
  uint64_t driven = 0, lowWhileInput = 0;
  while (sim.Pc() != done && sim.Cycles() < 100'000) {
    sim.Step();
    if (!sim.Bit("TRISB", 1)) ++driven;
    else if (!sim.Bit("PORTB", 1)) ++lowWhileInput;
  }
  ASSERT_EQ(sim.Pc(), done);
  EXPECT_TRUE(sim.Bit("TRISB", 1)) << "given back after the stop bit";
  EXPECT_GT(driven, 0u);
  EXPECT_EQ(lowWhileInput, 0u);
  // Start bit, 0x55 least significant bit first, stop bit: ten edges a bit apart.
  std::vector<bool> levels;
  std::vector<uint64_t> at;
  for (const auto& [cycle, level] : sim.Pins().History("RB1"))
    if (cycle >= from) at.push_back(cycle), levels.push_back(level);
  ASSERT_EQ(levels.size(), 10u);
  for (std::size_t k = 0; k < levels.size(); ++k) EXPECT_EQ(levels[k], k % 2 == 1) << k;
  // Each edge within an eighth of a bit of its place: 4 MHz, 9600 baud.
  for (std::size_t k = 1; k < at.size(); ++k)
    EXPECT_NEAR(static_cast<double>(at[k] - at[0]), static_cast<double>(k) * 1e6 / 9600, 1e6 / 9600 / 8) << k;
  std::filesystem::remove_all(Scratch(""));
}

// The interrupts page: PULSEOUT holds interrupts for a step's cycles, within
// the range the page gives by chip, times the count, and an overhead within
// its range: measured at two counts on each chip it names.
TEST(HelpFacts, PulseoutsHoldIsAStepTimesTheCountAndAnOverheadAsTheInterruptsPageSays) {
  const std::string page = ReadFile(kHelp / "interrupts.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page, m, std::regex("at 4&nbsp;MHz ([0-9,]+) to ([0-9,]+) instruction cycles a step, by chip, and (\\d+) to (\\d+) more")));
  const auto number = [](std::string t) { t.erase(std::remove(t.begin(), t.end(), ','), t.end()); return std::stoull(t); };
  const uint64_t stepLow = number(m[1]), stepHigh = number(m[2]), moreLow = number(m[3]), moreHigh = number(m[4]);
  std::set<uint64_t> steps, mores;
  for (const std::string device : {"16F84A", "12F675", "18F452", "16F628A", "16F877A"}) {
    std::map<uint64_t, uint64_t> hold;  // by count
    for (const uint64_t count : {10u, 40u}) {
      SCOPED_TRACE(device + " PULSEOUT " + std::to_string(count));
      const bool gpio = device == "12F675";
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          {std::string(gpio ? "PULSEOUT GP0 0 ." : "PULSEOUT RB0 0 .") + std::to_string(count), "done:", "GOTO done",
           "SUB EEIF", "END SUB"},
          device, Scratch("pulse" + device + std::to_string(count)), With("pwm-soft", [](veldrano::ProjectModel& s) {
            s.InterruptFlagBits[0] = "EEIF";
            s.InterruptEnabled[0] = 1;
            s.AnyInterruptEnabled = true;
          }));
      // The factory's oscillator calibration in the last word, which start-up calls.
      if (gpio) p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
      const uint32_t done = p.sim->LabelAddress("LABEL_done");
      bool started = false, clear = false;
      uint64_t clearedAt = 0;
      while (p.sim->Pc() != done && p.sim->Cycles() < 200'000) {
        p.sim->Step();
        const bool gie = p.sim->Bit("INTCON", 7);
        started = started || gie;
        if (started && !gie && !clear) clearedAt = p.sim->Cycles();
        if (started && gie && clear) hold[count] = std::max(hold[count], p.sim->Cycles() - clearedAt);
        clear = started && !gie;
      }
      ASSERT_EQ(p.sim->Pc(), done);
    }
    SCOPED_TRACE(device);
    ASSERT_EQ((hold[40] - hold[10]) % 30, 0u);
    const uint64_t step = (hold[40] - hold[10]) / 30, more = hold[10] - 10 * step;
    EXPECT_GE(step, stepLow);
    EXPECT_LE(step, stepHigh);
    EXPECT_GE(more, moreLow);
    EXPECT_LE(more, moreHigh);
    steps.insert(step);
    mores.insert(more);
  }
  EXPECT_EQ(*steps.begin(), stepLow);
  EXPECT_EQ(*steps.rbegin(), stepHigh);
  EXPECT_EQ(*mores.begin(), moreLow);
  EXPECT_EQ(*mores.rbegin(), moreHigh);
  std::filesystem::remove_all(Scratch(""));
}

// The interrupts page: the build measures a handler's whole service against
// the software receive's room. The longest PAUSE it lets into timer 0's
// handler at 2400 baud on 4 MHz, served the moment the start bit falls,
// still lets the byte be read right.
TEST(HelpFacts, TheLongestHandlerTheBuildLetsBesideTheReceiveStillReadsItsByte) {
  const auto lines = [](int pause) {
    return std::vector<std::string>{"DIM r AS BYTE", "top:", "IF RB1 = .1 THEN GOTO top", "USART RECEIVE r", "got:",
                                    "GOTO top", "SUB T0IF", "PAUSE " + std::to_string(pause), "END SUB"};
  };
  int longest = -1;
  for (int pause = 10; pause <= 400; pause += 5)
    if (CompileLines(lines(pause), "16F84A", "usart-soft-2400-timer0").Clean()) longest = pause;
  ASSERT_GT(longest, 0);
  ASSERT_LT(longest, 400) << "a PAUSE by its wait";
  SCOPED_TRACE("PAUSE " + std::to_string(longest));
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines(longest), "16F84A", Scratch("longest"),
                                                     SetupNamed("usart-soft-2400-timer0"));
  qorsim::Simulator& sim = *p.sim;
  const double bit = 1e6 / 2400;
  const uint32_t got = sim.LabelAddress("LABEL_got"), r = qorsim::CblockAddresses(p.asmLines).at("r");
  sim.Pins().SetInput("RB1", true);
  for (const uint8_t byte : {0x00, 0x5A, 0x81, 0xFF}) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    sim.RunUntilCycle(sim.Cycles() + 3000);
    const double fall = static_cast<double>(sim.Cycles());
    sim.WriteRegister("INTCON", static_cast<uint8_t>(sim.ReadRegister("INTCON") | 0x04));  // T0IF
    bool served = false;
    while (sim.Pc() != got && sim.Cycles() < static_cast<uint64_t>(fall + 12 * bit)) {
      const int k = static_cast<int>(std::floor((static_cast<double>(sim.Cycles()) - fall) / bit));
      sim.Pins().SetInput("RB1", k >= 9 || (k >= 1 && ((byte >> (k - 1)) & 1)));
      sim.Step();
      served = served || sim.Pc() == 4;
    }
    ASSERT_EQ(sim.Pc(), got);
    EXPECT_TRUE(served) << "the handler ran after the fall";
    EXPECT_EQ(sim.Read(r), byte);
    sim.Pins().SetInput("RB1", true);
    sim.RunUntilCycle(sim.Cycles() + static_cast<uint64_t>(2 * bit));
  }
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace
