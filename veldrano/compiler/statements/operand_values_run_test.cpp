// Operands given as literals (".1", "0x1", "b'1'", 'A') where a statement
// takes a number: compiled from BASIC, assembled and run on the simulator,
// each reaches the peripheral as the value it writes: the A/D channel that
// READ converts, the LCD column that LOCATE moves to, the byte that OWOUT
// sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adc_converter.h"
#include "basic_program.h"
#include "character_lcd.h"
#include "one_wire_sensor.h"
#include "simulator.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"

namespace {

using Lines = std::vector<std::string>;

class OperandValuesRun : public ::testing::TestWithParam<const char*> {
 protected:
  qorsim::BasicProgram Build(const Lines& source, const std::string& name,
                             const std::function<void(veldrano::ProjectModel&)>& configure) {
    return veldrano::compiler::testing::BuildRunProgram("operand_values_run", source, GetParam(), name, configure);
  }
};

// AN0 and AN1 analog inputs, every other pin digital where PCFG decides.
void AnalogInputs(veldrano::ProjectModel& m) {
  m.PinoutSettings.Adfm = 1;
  m.PinoutSettings.AppAnsel = "0000000000000011";
  m.PinoutSettings.IndOLDopt = 0b0100;
  m.PinDirection[0][0] = 1;
  m.PinDirection[0][1] = 1;
}

TEST_P(OperandValuesRun, ReadConvertsTheChannelTheLiteralNames) {
  const Lines source = {"DIM v AS BYTE", "r0:", "READ .1, v", "READ 0x1, v", "READ b'1', v", "READ 1, v, .1",
                        "r1:", "GOTO r1"};
  qorsim::BasicProgram p = Build(source, "read", AnalogInputs);
  ASSERT_TRUE(p.sim);
  qorsim::AdcConverter adc;
  adc.SetValue(0, 0x011);
  adc.SetValue(1, 0x2C7);
  p.sim->Attach(adc);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r0", 100000), qorsim::StopReason::kReached);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r1", 10000), qorsim::StopReason::kReached);
  ASSERT_EQ(adc.Conversions().size(), 4u);
  for (const auto& conversion : adc.Conversions()) EXPECT_EQ(conversion.channel, 1);
  // ".1" as the last operand takes the high byte (right-justified: 000000vv).
  EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("v")), 0x02u);
}

// The channels past AN7 of the 18F4550 select with CHS3 too.
TEST(OperandValuesRun, ReadSelectsTheChannelsPastSevenOn18F4550) {
  const Lines source = {"DIM v AS BYTE", "r0:", "READ 9, v", "READ .12, v", "READ 0x8, v", "READ 1, v", "r1:", "GOTO r1"};
  qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram(
      "operand_values_run", source, "18F4550", "read_chs3", [](veldrano::ProjectModel& m) {
        m.PinoutSettings.Adfm = 1;
        m.PinoutSettings.IndOLDopt = 0;  // AN0..AN12 analog
        for (auto& port : m.PinDirection) port.fill(1);
      });
  ASSERT_TRUE(p.sim);
  qorsim::AdcConverter adc;
  p.sim->Attach(adc);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r0", 200000), qorsim::StopReason::kReached);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r1", 20000), qorsim::StopReason::kReached);
  std::vector<int> channels;
  for (const auto& conversion : adc.Conversions()) channels.push_back(conversion.channel);
  EXPECT_EQ(channels, (std::vector<int>{9, 12, 8, 1}));
}

// An eight-bit bus on port D, RS RB0, E RB2, no busy flag: two lines of 20.
void ShowLcd(veldrano::ProjectModel& m) { veldrano::compiler::testing::WireEightBitLcd(m); }

TEST_P(OperandValuesRun, LocateMovesToTheColumnTheLiteralNames) {
  const Lines source = {"LOCATE 1 .5", "PRINT \"A\"", "LOCATE .2 0x3", "PRINT \"B\"", "LOCATE 2 b'1001'",
                        "PRINT \"C\"", "shown:", "GOTO shown"};
  qorsim::BasicProgram p = Build(source, "locate", ShowLcd);
  ASSERT_TRUE(p.sim);
  qorsim::CharacterLcd lcd(qorsim::LcdWiring::EightBit("RB0", "", "RB2", "RD"), 1.0);
  p.sim->Attach(lcd);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_shown", 3000000), qorsim::StopReason::kReached);
  EXPECT_EQ(lcd.Line(1), "     A");
  EXPECT_EQ(lcd.Line(2), "   B     C");
}

TEST_P(OperandValuesRun, OwOutSendsTheByteTheLiteralNames) {
  const Lines source = {"DIM wd AS WORD", "wd = 0x1234",   "OWRESET", "OWOUT .204", "OWOUT wd, .1",
                        "OWOUT wd, 0x0",  "OWOUT 'A'", "done:",   "GOTO done"};
  qorsim::BasicProgram p = Build(source, "owout", [](veldrano::ProjectModel& m) {
    m.OWire.Enable = true;
    m.OWire.DQpin = "PORTB,3";
  });
  ASSERT_TRUE(p.sim);
  qorsim::OneWireSensor sensor("RB3", 4000000.0);
  p.sim->Attach(sensor);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
  EXPECT_EQ(sensor.Faults(), Lines{});
  EXPECT_EQ(sensor.Received(), (std::vector<uint8_t>{0xCC, 0x12, 0x34, 'A'}));
}

INSTANTIATE_TEST_SUITE_P(Devices, OperandValuesRun, ::testing::Values("16F877A", "18F452"));

}  // namespace
