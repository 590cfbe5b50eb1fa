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

#include "pin_waveform.h"
#include "serial_line.h"
#include "tests/support/test_folder.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/compile/soft_usart_run_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::Dump;
using veldrano::compiler::testing::ExpectOneErrorNamingTheRate;
using veldrano::compiler::testing::FrameTrain;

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
                   veldrano::compiler::testing::TestFolder("soft_usart_top_rate") /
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

// Timer 0's handler with `extra` more lines.
Beside LongHandler(const char* name, int extra) {
  Beside b{name, {"GOTO top", "SUB T0IF", "INC ticks"}, true};
  for (int i = 0; i < extra; ++i) b.head.push_back("INC spare");
  b.head.push_back("END SUB");
  return b;
}

// The receive loop of the USART page beside an interrupt, at the top rates
// on 4 MHz: 30 frames whose falls sweep the interrupt's period, so that the
// interrupt's whole service comes between a fall and the call. A rate that
// builds receives every byte; one refused is one error that names it. The
// handlers of 24 and 28 more lines are served in about as long as 9600 baud
// takes.
TEST(SoftUsartTopRate, EachTopRateBesideAnInterruptReceivesEveryByteOrIsOneError) {
  const char* const kRates[] = {"9600", "14400", "19200"};
  std::vector<Beside> besides(std::begin(kBesides), std::end(kBesides));
  besides.push_back(LongHandler("sub_24", 24));
  besides.push_back(LongHandler("sub_28", 28));
  for (const Chip& chip : kChips) {
    if (!SoftwareUsart(chip)) continue;
    for (const Beside& beside : besides) {
      for (const char* baud : kRates) {
        SCOPED_TRACE(std::string(chip.name) + " " + beside.name + " " + baud);
        Lines program = {"DIM ticks AS BYTE", "DIM spare AS BYTE", "DIM r AS BYTE", "DIM k AS BYTE",
                         "DIM bad AS BYTE",   "ticks = .0",        "bad = .0",      "k = .0"};
        program.insert(program.end(), beside.head.begin(), beside.head.end());
        program.insert(program.end(), {"top:", "wait:", "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait",
                                       "USART RECEIVE r", "IF r <> 0x5A THEN INC bad", "INC k",
                                       "IF k < .30 THEN GOTO top", "done:", "GOTO done"});
        CellBuild b = BuildCell(program, chip.name,
                                veldrano::compiler::testing::TestFolder("soft_usart_top_rate") /
                                    (std::string(chip.name) + beside.name + "loop" + baud),
                                [&](ProjectModel& m) {
                                  compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                               static_cast<std::size_t>(chip.portIndex));
                                  m.Rs232Settings.Cob3 = baud;
                                  m.OscillatorHz = "4000000";
                                  if (beside.tickTimer) {
                                    m.InterruptFlagBits[0] = "T0IF";
                                    m.InterruptEnabled[0] = 1;
                                    m.AnyInterruptEnabled = true;
                                    m.TimerSettings[0].Enable = 1;
                                  }
                                });
        // 9600 baud runs beside ON TIMER and a short handler.
        if (std::string(baud) == "9600" && beside.head.size() <= 4) {
          EXPECT_EQ(b.errors, 0) << Dump(b);
        }
        if (b.errors > 0) {
          ExpectOneErrorNamingTheRate(b, baud);
          continue;
        }
        ASSERT_EQ(b.assemblerErrors, "");
        LoadFactoryCalibration(*b.sim);
        b.sim->Pins().SetInput(Pin(chip, 2), true);
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_wait", 100000), qorsim::StopReason::kReached);
        const double bit = 1e6 / std::stod(baud);
        // Frames 3037 cycles apart: each fall 37 cycles later in ON TIMER's
        // millisecond than the last, 35 earlier in timer 0's 512 cycles, so
        // that the 30 falls pass every place of the period.
        qorsim::PinLevels levels = {{0, true}};
        uint64_t at = b.sim->Cycles() + 3000;
        for (int i = 0; i < 30; ++i) {
          for (const auto& step : qorsim::SerialFrameLevels({0x5A}, at, bit))
            if (step.first > 0) levels.push_back(step);
          at += 3037;
        }
        qorsim::PinWaveform line(Pin(chip, 2), levels);
        b.sim->Attach(line);
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached) << "k " << b.Value("k");
        EXPECT_EQ(b.Value("bad"), 0u);
        EXPECT_GT(b.Value("ticks"), 20u);
      }
    }
  }
}

// Every rate of the Usart page and the common rates between them, on 4 MHz,
// with and without ON TIMER or timer 0's ticked handler: a rate that builds sends 30 bytes and receives
// 30 bytes right, every frame read at the middle of its bits; a rate that
// does not is one error, at the first USART line, that names it.
TEST(SoftUsartTopRate, EveryRateRunsRightOrIsOneErrorNamingIt) {
  const char* const kRates[] = {"300",   "1200",  "2400",  "4800",  "9600",   "14400",  "19200",
                                "28800", "38400", "57600", "76800", "115200", "153600", "307200"};
  const Beside kPlain{"plain", {}, false};
  const Beside besides[] = {kPlain, kBesides[0], kBesides[1]};
  const std::vector<uint8_t> bytes = {0x96, 0x00, 0xFF, 'H', 'i', 0x55, 0xAA, 0x01, 0x80, 0x7E};
  for (const Chip& chip : kChips) {
    if (!SoftwareUsart(chip)) continue;
    for (const Beside& beside : besides) {
      for (const char* baud : kRates) {
        const double bit = 1e6 / std::stod(baud);
        for (const bool send : {true, false}) {
          SCOPED_TRACE(std::string(chip.name) + " " + beside.name + " " + baud + (send ? " send" : " receive"));
          Lines program = {"DIM ticks AS BYTE", "DIM r AS BYTE", "DIM k AS BYTE", "DIM bad AS BYTE",
                           "ticks = .0",        "bad = .0",      "k = .0"};
          program.insert(program.end(), beside.head.begin(), beside.head.end());
          if (send) {
            program.insert(program.end(), {"top:", "USART SEND 0x96 & 0x00 & 0xFF & \"Hi\"",
                                           "USART SEND 0x55 & 0xAA & 0x01", "USART SEND 0x80 & 0x7E", "INC k",
                                           "IF k < .3 THEN GOTO top"});
          } else {
            program.insert(program.end(), {"top:", "wait:", "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait",
                                           "USART RECEIVE r", "IF r <> 0x5A THEN INC bad", "INC k",
                                           "IF k < .30 THEN GOTO top"});
          }
          program.insert(program.end(), {"done:", "GOTO done"});
          CellBuild b = BuildCell(program, chip.name,
                                  veldrano::compiler::testing::TestFolder("soft_usart_top_rate") /
                                      (std::string(chip.name) + beside.name + (send ? "rs" : "rr") + baud),
                                  [&](ProjectModel& m) {
                                    compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                                 static_cast<std::size_t>(chip.portIndex));
                                    m.Rs232Settings.Cob3 = baud;
                                    m.OscillatorHz = "4000000";
                                    if (beside.tickTimer) {
                                      m.InterruptFlagBits[0] = "T0IF";
                                      m.InterruptEnabled[0] = 1;
                                      m.AnyInterruptEnabled = true;
                                      m.TimerSettings[0].Enable = 1;
                                    }
                                  });
          if (b.errors > 0) {
            ExpectOneErrorNamingTheRate(b, baud);
            continue;
          }
          ASSERT_EQ(b.assemblerErrors, "");
          LoadFactoryCalibration(*b.sim);
          if (send) {
            ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 4000000), qorsim::StopReason::kReached);
            std::vector<uint8_t> sent;
            for (const qorsim::SerialFrame& f :
                 qorsim::DecodeSerialFrames(b.sim->Pins().History(Pin(chip, 1)), bit)) {
              EXPECT_TRUE(f.startBit && f.stopBit) << "frame " << sent.size();
              sent.push_back(f.byte);
            }
            std::vector<uint8_t> expected;
            for (int i = 0; i < 3; ++i) expected.insert(expected.end(), bytes.begin(), bytes.end());
            EXPECT_EQ(sent, expected);
            continue;
          }
          b.sim->Pins().SetInput(Pin(chip, 2), true);
          ASSERT_EQ(b.sim->RunUntilLabel("LABEL_wait", 100000), qorsim::StopReason::kReached);
          // Frames well apart: each finds its receive waiting.
          const uint64_t gap = static_cast<uint64_t>(12 * bit) + 1500;
          qorsim::PinWaveform line(Pin(chip, 2), FrameTrain(0x5A, 30, b.sim->Cycles() + 3000, gap, bit));
          b.sim->Attach(line);
          ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 30 * gap + 100000), qorsim::StopReason::kReached)
              << "k " << b.Value("k");
          EXPECT_EQ(b.Value("bad"), 0u);
        }
      }
    }
  }
}

}  // namespace

// A loop in timer 0's handler at 2400 baud, written inline (with or without
// the label's colon, by decfsz or by a skip on the result), inside a macro
// of the program's own ASM lines that the handler uses, or reached by a
// jump out of such a macro: the loop's count is not known, so the receive
// beside it is the one error naming the rate either way; the macro is no
// straight line of one cycle.
TEST(SoftUsartTopRate, ALoopInsideAMacroOfTheHandlerIsTheOneErrorAsInline) {
  const Lines spin = {"ASM movlw .200", "ASM movwf cnt", "ASM again: decfsz cnt,1", "ASM goto again"};
  Lines spinDefs = {"ASM spin MACRO"};
  spinDefs.insert(spinDefs.end(), spin.begin(), spin.end());
  spinDefs.push_back("ASM ENDM");
  struct Form {
    const char* name;
    Lines defs, handler, far;  // far: after the main program's end
  };
  const Form forms[] = {
      {"inline_loop", {}, spin, {}},
      {"no_colon", {}, {"ASM movlw H'C8'", "ASM movwf cnt", "ASM again\tdecfsz cnt,1", "ASM\tgoto again"}, {}},
      {"skip_loop", {}, {"ASM movlw B'11001000'", "ASM again addlw 0xFF", "ASM btfss STATUS,Z", "ASM goto again"}, {}},
      {"spin", spinDefs, {"ASM spin"}, {}},
      // The assembler's loop: a WHILE that repeats its lines.
      {"spinw",
       {"ASM spinw MACRO", "ASM k2 SET 0", "ASM WHILE k2 < .250", "ASM nop", "ASM nop", "ASM k2 SET k2 + 1", "ASM ENDW",
        "ASM ENDM"},
       {"ASM spinw"},
       {}},
      {"jump_out",
       {"ASM leave MACRO", "ASM goto sfar", "ASM ENDM"},
       {"ASM leave", "ASM sback:"},
       {"ASM sfar: movlw 0C8h", "ASM movwf cnt", "ASM sagain decfsz cnt,1", "ASM goto sagain", "ASM goto sback"}},
  };
  for (const Chip& chip : kChips) {
    if (!SoftwareUsart(chip)) continue;
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(chip.name) + " " + form.name);
      Lines program = {"DIM r AS BYTE", "DIM cnt AS BYTE", "DIM k AS BYTE"};
      program.insert(program.end(), form.defs.begin(), form.defs.end());
      program.insert(program.end(), {"k = .0", "top:", "wait:", "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait",
                                     "USART RECEIVE r", "INC k", "IF k < .10 THEN GOTO top", "done:", "GOTO done"});
      program.insert(program.end(), form.far.begin(), form.far.end());
      program.push_back("SUB T0IF");
      program.insert(program.end(), form.handler.begin(), form.handler.end());
      program.push_back("END SUB");
      const CellBuild b = BuildCell(program, chip.name,
                                    veldrano::compiler::testing::TestFolder("soft_usart_top_rate") /
                                        (std::string(chip.name) + form.name),
                                    [&](ProjectModel& m) {
                                      compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                                   static_cast<std::size_t>(chip.portIndex));
                                      m.Rs232Settings.Cob3 = "2400";
                                      m.OscillatorHz = "4000000";
                                      m.InterruptFlagBits[0] = "T0IF";
                                      m.InterruptEnabled[0] = 1;
                                      m.AnyInterruptEnabled = true;
                                      m.TimerSettings[0].Enable = 1;
                                    });
      ExpectOneErrorNamingTheRate(b, "2400");
    }
  }
}
