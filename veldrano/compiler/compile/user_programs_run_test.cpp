// Programs written as a user writes them (tabs, comments glued and spaced,
// every literal form in the operand places, names in another case than their
// DIM, two aliases of one pin, an ASM relative jump), built as Build all
// builds them and run on the simulator on each device class: the variables,
// the pins, the data EEPROM, the A/D channel and the bytes sent show what the
// program did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adc_converter.h"
#include "basic_program.h"
#include "data_eeprom.h"
#include "hardware_usart.h"
#include "pins.h"
#include "serial_line.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"

namespace {

using Lines = std::vector<std::string>;

// A device class and how the program is adapted to it.
struct UserDevice {
  const char *device;
  const char *port;       // the port the lamps are on
  const char *tris;       // its direction register, in lower case as a user types it
  const char *trisValue;  // RB2..RB6 (GP2, GP4, GP5) outputs
  const char *portStart;  // the software USART's transmit pin high: its line idles high
  const char *pin;        // the simulator's name prefix of the port's pins
  int portIndex;
  const char *buzzBit;  // the bit of the buzzer, written in binary
  int buzz;
  bool adc;            // READ of channel 1
  bool hardwareUsart;  // else the software USART on the pins below
  const char *rx;
  const char *tx;
  const char *txPin;
  const char *skipJump;  // an ASM goto over two incf: words on 14-bit, bytes on
                         // the 18 series
};

void PrintTo(const UserDevice &d, std::ostream *out) { *out << d.device; }

const UserDevice kDevices[] = {
    {"16F84A", "PORTB", "trisb", "b'10000011'", "0x40", "RB", 1, "b'101'", 5, false, false, "PORTB,7", "PORTB,6", "RB6",
     "$+3"},
    {"16F628A", "PORTB", "trisb", "b'10000011'", ".0", "RB", 1, "b'101'", 5, false, true, "PORTB,1", "PORTB,2", "RB2",
     "$+.3"},
    {"12F675", "GPIO", "trisio", "b'001011'", "b'100000'", "GP", 0, "b'10'", 2, true, false, "GPIO,3", "GPIO,5", "GP5",
     "$+3"},
    {"16F877A", "PORTB", "trisb", "b'10000011'", ".0", "RB", 1, "b'101'", 5, true, true, "PORTC,7", "PORTC,6", "RC6",
     "$+0x3"},
    {"18F452", "PORTB", "trisb", "b'10000011'", ".0", "RB", 1, "b'101'", 5, true, true, "PORTC,7", "PORTC,6", "RC6",
     "$+8"},
};

// Every {X} of `line` replaced by the device's text.
std::string ForDevice(std::string line, const UserDevice &d) {
  const std::pair<const char *, std::string> fields[] = {{"{P}", d.port},       {"{T}", d.tris},
                                                         {"{TV}", d.trisValue}, {"{PS}", d.portStart},
                                                         {"{BB}", d.buzzBit},   {"{J}", d.skipJump}};
  for (const auto &[key, text] : fields)
    for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + text.size()))
      line.replace(at, std::string(key).size(), text);
  return line;
}

// A counter with a menu: a FOR over a SELECT CASE, an array, WORD and LONG
// arithmetic, a lamp with two names and a buzzer, the EEPROM, a relative
// jump in ASM, a reading of channel 1 and a line sent on the USART.
Lines CounterProgram(const UserDevice &d) {
  const Lines head = {
      "' A counter with a menu, indented with tabs",
      "DIM rounds AS BYTE\t' loop counter",
      "DIM Choice AS BYTE'what the menu picked",
      "DIM ones AS BYTE",
      "DIM\thighs\tAS\tBYTE",
      "DIM others AS BYTE ' letters",
      "DIM Total AS WORD",
      "DIM big AS LONG",
      "DIM table(4) AS BYTE",
      "DIM keep AS BYTE",
      "DIM back AS BYTE",
      "DIM skips AS BYTE",
      "DIM sep AS BYTE",
      "DIM blank AS BYTE",
      "DIM before AS BYTE",
      "DIM after AS BYTE",
      "DIM level AS WORD",
      "DIM high8 AS BYTE",
      "DIM led AS {P} .4\t\t' the lamp by the door",
      "DIM Lamp AS {P} 0x4\t' the same lamp, another name",
      "DIM buzz AS {P} {BB}",
      "\t{T} = {TV}\t' the lamps are outputs",
      "\t{P} = {PS}",
      "\tones = .0",
      "\thighs = 0x0",
      "\tothers = b'0'",
      "\tskips = .0'none yet",
      "\ttotal = .1000",
      "\tBIG = 0x10000",
      "\tsep = ','",
      "\tblank = ' '",
      "\tFOR rounds = .1 TO b'100'\t' four rounds",
      "\t\tchoice = rounds",
      "\t\ttable(rounds) = rounds + rounds'twice",
      "\t\tSELECT CASE Choice",
      "\t\tCASE IS = .1\t' the first",
      "\t\t\tINC ones",
      "\t\tCASE IS > 0x2'the last two",
      "\t\t\tINC highs",
      "\t\t\tTOTAL = total + .500",
      "\t\tCASE ELSE",
      "\t\t\tothers = others + 'A'",
      "\t\tEND SELECT",
      "\tNEXT rounds",
      "\tbig = big + Total\t' a LONG and a WORD",
      "\tbig = big - .36",
      "\tINC total",
      "\tDEC TOTAL'back",
      "\tINC Total ' again",
      "\tkeep = TABLE(3)",
      "\tkeep = keep XOR 0xF0",
      "\tkeep = keep and b'01111111'",
      "\tON led\t' the lamp",
      "\tON buzz",
      "\tbefore = {P}",
      "\tOFF lamp'the same pin",
      "\tafter = {P}",
      "\tPOKE .5, keep",
      "\tPOKE 0x6, 'Z'",
      "\tPEEK b'101', back",
      "\tPEEK .6, Choice",
      "\tASM goto {J} ' over two",
      "\tASM incf skips,f",
      "\tASM incf skips,f",
      "\tASM incf skips,f",
  };
  Lines source;
  for (const std::string &l : head) source.push_back(ForDevice(l, d));
  if (d.adc) source.insert(source.end(), {"\tREAD .1, level\t' channel 1", "\tREAD 0x1, high8, .1"});
  source.insert(source.end(), {"\tUSART SEND \"OK\" & ' ' & ',' & 'x' & 0x41 & "
                               ".66 & b'1000011' & sep & blank",
                               "done:'the end", "\tGOTO done"});
  return source;
}

// The USART on the device's pins at 9600 baud, AN0 and AN1 analog (right
// justified), the receive pin an input.
void Configure(const UserDevice &d, veldrano::ProjectModel &m) {
  m.Rs232Settings = {true, d.rx, d.tx, "9600"};
  if (d.adc) {
    m.PinoutSettings.Adfm = 1;
    m.PinoutSettings.AppAnsel = "0000000000000011";
    m.PinoutSettings.IndOLDopt = 0b0100;
    m.PinDirection[0][0] = 1;
    m.PinDirection[0][1] = 1;
  }
}

class UserProgramRun : public ::testing::TestWithParam<UserDevice> {};

TEST_P(UserProgramRun, CounterWithAMenuRunsToItsValues) {
  const UserDevice d = GetParam();
  qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram(
      "user_programs_run", CounterProgram(d), d.device, "counter", [&](veldrano::ProjectModel &m) { Configure(d, m); });
  ASSERT_TRUE(p.sim);
  veldrano::compiler::testing::ExpectBuildAllAssembles(p.asmFile, d.device);
  qorsim::Simulator &sim = *p.sim;
  qorsim::DataEeprom eeprom;
  qorsim::AdcConverter adc;
  qorsim::HardwareUsart usart;
  sim.Attach(eeprom);
  if (d.adc) {
    adc.SetValue(0, 0x011);
    adc.SetValue(1, 0x2C7);
    sim.Attach(adc);
  }
  if (d.hardwareUsart) sim.Attach(usart);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
  while (d.hardwareUsart && !usart.Idle()) sim.Step();

  const auto at = qorsim::CblockAddresses(p.asmLines);
  auto value = [&](const char *name, int bytes = 1) { return qorsim::VariableValue(sim, at, name, bytes); };
  // Round 1 the first CASE, rounds 3 and 4 the second, round 2 CASE ELSE.
  EXPECT_EQ(value("ones"), 1u);
  EXPECT_EQ(value("highs"), 2u);
  EXPECT_EQ(value("others"), 65u);
  for (uint32_t i = 1; i <= 4; ++i) EXPECT_EQ(sim.Read(at.at("table") + i), 2 * i) << i;
  EXPECT_EQ(value("Total", 2), 2001u);
  EXPECT_EQ(value("big", 3), 0x10000u + 2000u - 36u);
  EXPECT_EQ(value("keep"), 0x76u);  // (6 xor 0xF0) and 0x7F
  // The lamp (bit 4) on through led and off through Lamp; the buzzer stays on.
  const uint32_t lamps = 1u << 4 | 1u << d.buzz;
  EXPECT_EQ(value("before") & lamps, lamps);
  EXPECT_EQ(value("after") & lamps, 1u << d.buzz);
  EXPECT_FALSE(sim.Pins().Level(std::string(d.pin) + "4"));
  EXPECT_TRUE(sim.Pins().Level(std::string(d.pin) + std::to_string(d.buzz)));
  EXPECT_EQ(eeprom.Data(5), 0x76);
  EXPECT_EQ(eeprom.Data(6), 'Z');
  EXPECT_EQ(value("back"), 0x76u);
  EXPECT_EQ(value("Choice"), static_cast<uint32_t>('Z'));
  EXPECT_EQ(value("skips"), 1u);  // the jump lands on the third incf
  if (d.adc) {
    ASSERT_EQ(adc.Conversions().size(), 2u);
    for (const auto &conversion : adc.Conversions()) EXPECT_EQ(conversion.channel, 1);
    EXPECT_EQ(value("level", 2), 0x2C7u);
    EXPECT_EQ(value("high8"), 0x02u);
  }
  std::string sent;
  if (d.hardwareUsart) {
    sent.assign(usart.Sent().begin(), usart.Sent().end());
  } else {
    for (const auto &frame : qorsim::DecodeSerialFrames(sim.Pins().History(d.txPin), 1e6 / 9600)) {
      EXPECT_TRUE(frame.startBit && frame.stopBit) << frame.start;
      sent += static_cast<char>(frame.byte);
    }
  }
  EXPECT_EQ(sent, "OK ,xABC, ");
}

// A character count: the literal forms in the places of IF, SELECT CASE, FOR,
// DO, assignment, arithmetic, arrays and POKE, a blank and a comma among them.
const Lines kLiteralsProgram = {
    "' Which characters are there?",
    "DIM ch AS BYTE",
    "DIM Hits AS BYTE",
    "DIM sum AS WORD",
    "DIM marks(3) AS BYTE",
    "DIM idx AS BYTE",
    "DIM got AS BYTE",
    "DIM seen AS BIT",
    "\thits = .0",
    "\tsum = 0x0",
    "\tmarks(1) = .0",
    "\tseen = .0",
    "\tch = ' '",
    "\tIF ch = ' ' THEN INC hits'a blank",
    "\tIF ch <> ',' THEN INC hits",
    "\tch = ','",
    "\tIF ch = .44 THEN INC hits",
    "\tIF ch = 0x2C THEN INC hits",
    "\tIF ch = b'101100' THEN INC hits",
    "\tIF ch = ',' THEN\t' a block",
    "\t\tINC hits",
    "\t\tseen = .1",
    "\tEND IF",
    "\tSELECT CASE ch",
    "\tCASE IS = ' '",
    "\t\tDEC hits",
    "\tCASE IS = ','\t' the comma",
    "\t\tINC hits",
    "\tCASE ELSE",
    "\t\tDEC hits",
    "\tEND SELECT",
    "\tFOR idx = 'A' TO 'C'\t' three letters",
    "\t\tsum = sum + idx",
    "\tNEXT",
    "\tFOR idx = .0 TO 0x6 STEP b'10'",
    "\t\tINC marks(1)",
    "\tNEXT idx",
    "\tmarks(0) = ' '",
    "\tmarks(2) = marks(0) + ','",
    "\tmarks(3) = ','",
    "\tsum = sum * .3",
    "\tsum = sum / 0x2",
    "\tidx = .0",
    "\tDO",
    "\t\tINC idx",
    "\tLOOP WHILE idx < b'11'",
    "\tPOKE ' ', ','",
    "\tPEEK .32, got",
    "\tIF seen = .1 THEN INC hits",
    "over:'the end",
    "\tGOTO over",
};

TEST_P(UserProgramRun, LiteralFormsInEveryPlaceRunToTheirValues) {
  const UserDevice d = GetParam();
  qorsim::BasicProgram p =
      veldrano::compiler::testing::BuildRunProgram("user_programs_run", kLiteralsProgram, d.device, "literals");
  ASSERT_TRUE(p.sim);
  veldrano::compiler::testing::ExpectBuildAllAssembles(p.asmFile, d.device);
  qorsim::Simulator &sim = *p.sim;
  qorsim::DataEeprom eeprom;
  sim.Attach(eeprom);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_over", 2000000), qorsim::StopReason::kReached);
  const auto at = qorsim::CblockAddresses(p.asmLines);
  // Two tests of the blank, three of the comma, the block, the CASE and the bit.
  EXPECT_EQ(qorsim::VariableValue(sim, at, "Hits"), 8u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "sum", 2), ('A' + 'B' + 'C') * 3u / 2u);
  EXPECT_EQ(sim.Read(at.at("marks")), static_cast<uint32_t>(' '));
  EXPECT_EQ(sim.Read(at.at("marks") + 1), 4u);  // 0, 2, 4, 6
  EXPECT_EQ(sim.Read(at.at("marks") + 2), static_cast<uint32_t>(' ' + ','));
  EXPECT_EQ(sim.Read(at.at("marks") + 3), static_cast<uint32_t>(','));
  EXPECT_EQ(qorsim::VariableValue(sim, at, "idx"), 3u);
  EXPECT_EQ(eeprom.Data(' '), ',');
  EXPECT_EQ(qorsim::VariableValue(sim, at, "got"), static_cast<uint32_t>(','));
}

INSTANTIATE_TEST_SUITE_P(Devices, UserProgramRun, ::testing::ValuesIn(kDevices),
                         [](const auto &info) { return std::string("D") + info.param.device; });

// A program longer than a code page of the 14-bit chips: a LONG sum in a long
// run of repeated lines, a subroutine past the first page called from both
// ends of it.
TEST(UserLongProgramRun, SumPastTheFirstPageRunsToItsValues) {
  constexpr int kBlocks = 240;
  Lines source = {"' A long sum, one block after another",
                  "DIM sum AS LONG",
                  "DIM Hits AS WORD",
                  "DIM stepv AS BYTE",
                  "DIM calls AS BYTE",
                  "\tsum = .0",
                  "\thits = 0x0",
                  "\tstepv = b'11'",
                  "\tcalls = .0'none",
                  "\tCALL far_one\t' to the end and back"};
  for (int i = 0; i < kBlocks; ++i) source.insert(source.end(), {"\tSUM = sum + Stepv\t' add", "\tINC hits'one more"});
  source.insert(source.end(), {"\tCALL far_one", "\tGOTO finish ' leave", "far_one:", "\tINC calls", "\tRETURN'back",
                               "finish:'the end", "\tGOTO finish"});
  for (const char *device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram("user_programs_run", source, device, "long");
    ASSERT_TRUE(p.sim);
    veldrano::compiler::testing::ExpectBuildAllAssembles(p.asmFile, device);
    qorsim::Simulator &sim = *p.sim;
    // Past the first 2048 words (4096 bytes on the 18 series).
    const uint32_t page = sim.Device().core == qorsim::CoreKind::k14Bit ? 0x800u : 0x1000u;
    EXPECT_GT(sim.LabelAddress("LABEL_far_one"), page);
    ASSERT_EQ(sim.RunUntilLabel("LABEL_finish", 2000000), qorsim::StopReason::kReached);
    const auto at = qorsim::CblockAddresses(p.asmLines);
    EXPECT_EQ(qorsim::VariableValue(sim, at, "sum", 3), 3u * kBlocks);
    EXPECT_EQ(qorsim::VariableValue(sim, at, "Hits", 2), static_cast<uint32_t>(kBlocks));
    EXPECT_EQ(qorsim::VariableValue(sim, at, "calls"), 2u);
  }
}

}  // namespace
