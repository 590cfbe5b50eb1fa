// The run matrix: displays, motors, the codec, RC5, the keypad and the
// distance sensor on port pins.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adc_converter.h"
#include "dot_matrix_display.h"
#include "key_matrix.h"
#include "pin_waveform.h"
#include "rc5_line.h"
#include "serial_display.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/peripherals/dot_matrix_run_support.h"
#include "veldrano/compiler/peripherals/rc5_run_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace veldrano::compiler::testing::matrix {

// ---- Displays, motors and the codec on port pins.

// Motor 1 on the low half of port B at 100 steps a second; the 12F675 has
// no four outputs in a row (GP3 only reads).
Variants Motor(Lines program, std::function<void(Cell&)> check) {
  return [=](const Chip& chip) {
    if (std::string(chip.port) == "GPIO") return std::vector<Variant>{{"no_page", program, nullptr, nullptr, {}, 19}};
    return std::vector<Variant>{{"", program, [](ProjectModel& m) { m.Mot[0] = {0, 1, "100", "PORTB0/3"}; },
                                 [check](Cell& c) {
                                   if (c.RunTo("done", 100000)) check(c);
                                 }}};
  };
}
uint8_t PortB(Cell& c) { return c.sim().Pins().Levels(1); }

// The dot-matrix display of two chips on port D and port B, or on the
// 16F628A on port B and port A; the 16F84A and 12F675 have too few pins.
Variants Matrix(Lines program, std::function<void(qorsim::DotMatrixDisplay&)> check) {
  return [=](const Chip& chip) {
    const MatrixTarget* t = Is(chip, {"16F877A", "18F452"}) ? &kMatrixOnPortD
                            : Is(chip, {"16F628A"})          ? &kMatrixOnPortB
                                                             : nullptr;
    if (!t) return std::vector<Variant>{{"no_page", program, nullptr, nullptr, {}, 19}};
    return std::vector<Variant>{{"two_chips", program, MatrixWiring(2, *t), [t, check](Cell& c) {
                                   qorsim::DotMatrixDisplay display = MatrixDisplay(2, *t);
                                   c.sim().Attach(display);
                                   if (c.RunTo("done", 100000)) check(display);
                                 }}};
  };
}

// The codec on the port's bit 0 (receive) and bit 1 (send), 12 bits at 1000
// bits a second: the frame COD53200 sends, played back into the receive
// pin, comes out of DEC53200 as the word sent.
Variant CodecLoop(const Chip& chip) {
  return {"",
          {"DIM r AS WORD", "tx:", ">COD53200 .2652", "rx:", ">DEC53200 r"},
          [&chip](ProjectModel& m) {
            m.Mm53200Settings = {12, Setting(chip, 0), Setting(chip, 1), 1000, true, 0};
            m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 1;
            m.PinDirection[static_cast<std::size_t>(chip.portIndex)][1] = 0;
          },
          [&chip](Cell& c) {
            constexpr uint64_t kBit = 1000;  // cycles at 4 MHz
            c.sim().Pins().SetInput(Pin(chip, 0), false);
            if (!c.RunTo("tx", 500000)) return;
            const uint64_t sent = c.sim().Cycles();
            if (!c.RunTo("rx", 30 * kBit)) return;
            std::vector<std::pair<uint64_t, bool>> frame;
            for (const auto& change : c.sim().Pins().History(Pin(chip, 1)))
              if (change.first >= sent) frame.push_back(change);
            ASSERT_FALSE(frame.empty());
            const uint64_t start = frame.front().second ? frame.front().first : frame[1].first;
            EXPECT_EQ(frame.size(), (frame.front().second ? 1u : 2u) + 24u);
            std::vector<std::pair<uint64_t, bool>> played = {{0, false}};
            const uint64_t offset = c.sim().Cycles() + 2 * kBit;
            for (const auto& [at, level] : frame)
              if (at >= start) played.emplace_back(at - start + offset, level);
            qorsim::PinWaveform line(Pin(chip, 0), played);
            c.sim().Attach(line);
            if (c.RunTo("done", 20 * kBit)) { EXPECT_EQ(c.Var("r", 2), 0xA5Cu); }
          }};
}


// The serial seven-segment display on the port's bits 0 (enable), 1 (data)
// and 2 (clock): DISPLAYEX shows bytes as two hexadecimal digits each,
// DISPLAYBCD passes segment patterns on, blanks filling the frame.
using Digits = std::array<uint8_t, 4>;

Variants SegmentDisplay(Lines program, Digits shown) {
  return [=](const Chip& chip) {
    return std::vector<Variant>{
        {"", program,
         [&chip](ProjectModel& m) {
           m.DisplaySettings.DispEnable = 1;
           m.DisplaySettings.COB6 = {Setting(chip, 0), Setting(chip, 1), Setting(chip, 2), ""};
           m.DisplaySettings.TEXT5 = "500000";
           for (std::size_t bit = 0; bit < 3; ++bit) m.PinDirection[static_cast<std::size_t>(chip.portIndex)][bit] = 0;
         },
         [&chip, shown](Cell& c) {
           qorsim::SerialDisplay display(Pin(chip, 0), Pin(chip, 1), Pin(chip, 2));
           c.sim().Attach(display);
           if (!c.RunTo("done", 400000)) return;
           ASSERT_EQ(display.Frames().size(), 1u);
           EXPECT_EQ(display.Frames()[0].digits, shown);
           EXPECT_EQ(display.Frames()[0].closing, 0b111);
         }}};
  };
}

// The keypad: output lines on bits 0..3, input lines on bits 4..7 of port C
// (port B on the small chips; the 12F675 has too few pins). Key (1, 2) held
// down gives code entry 1 + 4 * 2.
const std::string kKeyCodes = "0123456789ABCDEF";

Variants Keypad(Lines program) {
  return [=](const Chip& chip) {
    if (std::string(chip.port) == "GPIO") return std::vector<Variant>{{"no_page", program, nullptr, nullptr, {}, 25}};
    const bool portC = Is(chip, {"16F877A", "18F452"});
    const std::string port = portC ? "PORTC" : "PORTB";
    const std::string prefix = portC ? "RC" : "RB";
    const std::size_t index = portC ? 2 : 1;
    return std::vector<Variant>{
        {"", program,
         [port, index](ProjectModel& m) { WireKeypad(m, port, index, kKeyCodes); },
         [prefix](Cell& c) {
           qorsim::KeyMatrix keys({prefix + "0", prefix + "1", prefix + "2", prefix + "3"},
                                  {prefix + "4", prefix + "5", prefix + "6", prefix + "7"});
           c.sim().Attach(keys);
           keys.Press(c.sim(), 1, 2);
           if (c.RunTo("done")) { EXPECT_EQ(c.Var("k"), static_cast<uint32_t>('9')); }
         }}};
  };
}


// RC5 at the defaults (562 bits a second, one start bit, 5 + 6 bits),
// receiving on bit 0 and sending on bit 1, the time-out on timer 1 where the
// chip has one: the frame RC5OUT puts on the carrier decodes to its address
// and command, and its envelope played into the receive pin comes back from
// RC5IN.
Variant Rc5Loop(const Chip& chip, double idleHalfBits) {
  return {"",
          {"DIM a AS BYTE", "DIM k AS WORD", "a = .99", "k = 0x1234", ">RC5OUT .5, 0x2A", ">RC5IN a, k"},
          [&chip](ProjectModel& m) {
            m.Rc5.Enabled = true;
            m.Rc5.Rx_port = Setting(chip, 0);
            m.Rc5.Tx_port = Setting(chip, 1);
            m.Rc5.StartBit = 1;
            m.PinDirection[static_cast<std::size_t>(chip.portIndex)][1] = 0;
            m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 1;
            if (!Is(chip, {"16F84A"})) {
              m.TimerSettings[1].Enable = 1;
              m.TimerSettings[1].Source = 0;
              m.TimerSettings[1].Pre = 0;
            }
          },
          [&chip, idleHalfBits](Cell& c) {
            const qorsim::Rc5Format format{1e6 / 562 / 2, 1, 5, 6};
            c.sim().Pins().SetInput(Pin(chip, 0), true);
            if (c.sim().RunUntilAddress(c.sim().LabelAddress("LABEL_RC5_Rx"), 1000000) !=
                qorsim::StopReason::kReached) {
              ADD_FAILURE() << "RC5IN never calls its receiver";
              return;
            }
            const auto bursts = qorsim::CarrierBursts(c.sim().Pins().History(Pin(chip, 1)), 100);
            const qorsim::PinLevels envelope = qorsim::Rc5Envelope(bursts);
            const auto frames = qorsim::DecodeRc5Frames(envelope, format);
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0].address, 5);
            EXPECT_EQ(frames[0].command, 0x2A);
            qorsim::PinWaveform line(Pin(chip, 0),
                                     EnvelopeForReceiver(envelope, c.sim().Cycles(), format.halfBitCycles, idleHalfBits));
            c.sim().Attach(line);
            if (!c.RunTo("done", 1000000)) return;
            EXPECT_EQ(c.Var("a"), 5u);
            EXPECT_EQ(c.Var("k", 2), 0x2Au);
          }};
}

std::map<std::string, Variants> PortDeviceRuns() {
  std::map<std::string, Variants> runs;
  // After MOTORON the coils take 8; half steps left 9, 1; MOTOROFF leaves
  // the nibble's pins inputs.
  runs["MOTORON"] = Motor({">MOTORON 1"}, [](Cell& c) {
    EXPECT_EQ(c.sim().ReadRegister("TRISB") & 0x0F, 0);
    EXPECT_EQ(PortB(c) & 0x0F, 8);
  });
  runs["MOTORSTEP"] = Motor({"MOTORON 1", ">MOTORSTEP 1 LEFT HALF", ">MOTORSTEP 1 LEFT HALF"},
                            [](Cell& c) { EXPECT_EQ(PortB(c) & 0x0F, 1); });
  runs["MOTOROFF"] = Motor({"MOTORON 1", ">MOTOROFF 1"},
                           [](Cell& c) { EXPECT_EQ(c.sim().ReadRegister("TRISB") & 0x0F, 0x0F); });
  runs["COD53200"] = runs["DEC53200"] = [](const Chip& chip) { return std::vector<Variant>{CodecLoop(chip)}; };

  runs["MATRIX PRINT"] = Matrix({">MATRIX PRINT \"ABCDEFGH\""}, [](qorsim::DotMatrixDisplay& d) {
    EXPECT_EQ(d.Text(0), "ABCD");
    EXPECT_EQ(d.Text(1), "EFGH");
  });
  // Brightness 2, blink on, clear, lamp test: to both chips.
  const Lines controls = {">MATRIX BRGHT 2", ">MATRIX BLINK 1", ">MATRIX CLEAR", ">MATRIX TEST"};
  for (const char* k : {"MATRIX BRGHT", "MATRIX BLINK", "MATRIX CLEAR", "MATRIX TEST"})
    runs[k] = Matrix(controls, [](qorsim::DotMatrixDisplay& d) {
      EXPECT_EQ(d.ControlWords(0), (std::vector<uint8_t>{2, 34, 128, 64}));
      EXPECT_EQ(d.ControlWords(1), (std::vector<uint8_t>{2, 34, 128, 64}));
    });
  // The attribute bit of the second chip's digit 2, and the attribute word
  // (with the brightness, 0 here) to that chip only.
  runs["MATRIX ATTRIB"] = Matrix({"MATRIX PRINT \"ABCDEFGH\"", ">MATRIX ATTRIB 1, 2, 3, 1"},
                                 [](qorsim::DotMatrixDisplay& d) {
                                   EXPECT_EQ(d.Character(1, 2), 'F' | 0x80);
                                   EXPECT_EQ(d.ControlWords(1), (std::vector<uint8_t>{28}));
                                   EXPECT_TRUE(d.ControlWords(0).empty());
                                 });

  runs["DISPLAYEX"] = SegmentDisplay({"DIM hx AS BYTE", "hx = 0xAB", ">DISPLAYEX 0x12 & hx"},
                                     {qorsim::kSevenSegmentDigits[1], qorsim::kSevenSegmentDigits[2], qorsim::kSevenSegmentDigits[0xA], qorsim::kSevenSegmentDigits[0xB]});
  runs["DISPLAYBCD"] = SegmentDisplay({"DIM sg AS BYTE", "sg = 0x06", ">DISPLAYBCD 0x76 & sg"}, {0x76, 0x06, 0, 0});
  runs["RC5OUT"] = runs["RC5IN"] = [](const Chip& chip) { return std::vector<Variant>{Rc5Loop(chip)}; };
  runs["INPUT"] = Keypad({"DIM k AS BYTE", ">INPUT k"});
  // Sensor 0 on an analog pin: 6787 / (503 - 3) - 4 = 9.
  runs["GP2IN"] = [](const Chip& chip) {
    const Lines program = {"DIM d AS BYTE", ">GP2IN 0, d"};
    const char* pin = Is(chip, {"16F877A", "18F452"}) ? "AN5" : Is(chip, {"12F675"}) ? "AN3" : nullptr;
    if (!pin) return std::vector<Variant>{{"no_converter", program, nullptr, nullptr, {}, 99}};
    const int channel = pin[2] - '0';
    return std::vector<Variant>{{pin, program,
                                 [pin](ProjectModel& m) {
                                   m.GP2.Enable = true;
                                   m.GP2.MMpin[0] = pin;
                                   m.PinoutSettings.Adfm = 1;
                                   m.PinoutSettings.AppAnsel = "0000000000011111";
                                   for (auto& port : m.PinDirection) port.fill(1);
                                 },
                                 [channel](Cell& c) {
                                   qorsim::AdcConverter adc;
                                   adc.SetValue(channel, 503);
                                   c.sim().Attach(adc);
                                   if (c.RunTo("done")) { EXPECT_EQ(c.Var("d"), 9u); }
                                 }}};
  };
  return runs;
}

}  // namespace veldrano::compiler::testing::matrix
