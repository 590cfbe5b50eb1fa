// The software USART at its top rate on a 4 MHz clock beside an interrupt
// (ON TIMER, or timer 0's ticked handler): the sends run, holding the
// interrupt for a frame, and the timer keeps ticking; a receive, whose
// caller an interrupt may make late by more than the bit, is one error
// that names the rate, however many receive lines there are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "serial_line.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::Dump;

constexpr double kBit = 1e6 / 19200;  // cycles at 4 MHz

struct Beside {
  const char* name;
  Lines head;  // the interrupt and its counting
  bool tickTimer;
};
const Beside kBesides[] = {
    {"on_timer", {"ON TIMER 1 INC ticks", "TIMER ON"}, false},
    {"timer_sub", {"GOTO top", "SUB T0IF", "INC ticks", "END SUB"}, true},
};

CellBuild Build(const Chip& chip, const Beside& beside, const Lines& body, const std::string& name) {
  Lines program = {"DIM ticks AS WORD", "DIM r AS BYTE", "DIM k AS BYTE", "ticks = .0", "k = .0"};
  program.insert(program.end(), beside.head.begin(), beside.head.end());
  program.push_back("top:");
  program.insert(program.end(), body.begin(), body.end());
  program.insert(program.end(), {"done:", "GOTO done"});
  return BuildCell(program, chip.name,
                   std::filesystem::path(VELDRANO_BINARY_DIR) / "soft_usart_top_rate" /
                       (std::string(chip.name) + beside.name + name),
                   [&](ProjectModel& m) {
                     compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                  static_cast<std::size_t>(chip.portIndex));
                     m.Rs232Settings.Cob3 = "19200";
                     m.OscillatorHz = "4000000";
                     if (beside.tickTimer) {
                       m.InterruptFlagBits[0] = "T0IF";
                       m.InterruptEnabled[0] = 1;
                       m.AnyInterruptEnabled = true;
                       m.TimerSettings[0].Enable = 1;
                     }
                   });
}

// The chips that time the bits in software: the others have a USART of their own.
bool SoftwareUsart(const Chip& chip) { return Is(chip, {"16F84A", "12F675"}); }

TEST(SoftUsartTopRate, At19200BaudBesideAnInterruptTheSendsRun) {
  for (const Chip& chip : kChips) {
    if (!SoftwareUsart(chip)) continue;
    for (const Beside& beside : kBesides) {
      SCOPED_TRACE(std::string(chip.name) + " " + beside.name);
      CellBuild b = Build(chip, beside,
                          {"USART SEND 0x96 & 0x0D", "INC k", "USART SEND \"Hi\"", "IF k < .20 THEN GOTO top"}, "send");
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 400000), qorsim::StopReason::kReached);
      std::vector<uint8_t> sent;
      for (const qorsim::SerialFrame& f : qorsim::DecodeSerialFrames(b.sim->Pins().History(Pin(chip, 1)), kBit))
        if (f.startBit && f.stopBit) sent.push_back(f.byte);
      std::vector<uint8_t> expected;
      for (int i = 0; i < 20; ++i) expected.insert(expected.end(), {0x96, 0x0D, 'H', 'i'});
      EXPECT_EQ(sent, expected);
      // The timer ticked all along, between the frames.
      EXPECT_GT(b.Value("ticks", 2), 10u);
    }
  }
}

TEST(SoftUsartTopRate, At19200BaudBesideAnInterruptTheReceiveIsOneErrorNamingTheRate) {
  for (const Chip& chip : kChips) {
    if (!SoftwareUsart(chip)) continue;
    for (const Beside& beside : kBesides) {
      SCOPED_TRACE(std::string(chip.name) + " " + beside.name);
      CellBuild b = Build(chip, beside, {"USART SEND 0x96", "USART RECEIVE r", "USART RECEIVE k", "USART RECEIVE r"},
                          "receive");
      EXPECT_EQ(b.errors, 1) << Dump(b);
      const std::string expected = "USART 19200 - " + LoadText(18);
      EXPECT_EQ(std::count_if(b.diagnostics.begin(), b.diagnostics.end(),
                              [&](const std::string& d) { return d.ends_with(expected); }),
                1)
          << Dump(b);
    }
  }
}

}  // namespace
