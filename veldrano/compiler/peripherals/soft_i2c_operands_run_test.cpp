// GET and PUT on the software I2C master (and on the MSSP master, which takes
// its operands the same way) with the operands a user writes:
// the address as a BYTE or WORD variable, an array element or a constant in
// each spelling, the data as a WORD or an array element, lines indented with
// tabs and comments after the statements. Run against a serial EEPROM whose
// cells the test fills; the program's variables and the EEPROM show what
// each statement addressed.
#include <gtest/gtest.h>

#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "mssp_i2c.h"
#include "mssp_run_support.h"

namespace {

using Lines = std::vector<std::string>;
using veldrano::compiler::testing::BuildMsspProgram;
using veldrano::compiler::testing::MsspProgram;

struct Cell {
  uint32_t at;
  uint8_t value;
};
struct Expect {
  const char* variable;
  int value;
  int bytes;
};

struct Case {
  const char* name;
  const char* device;
  const char* oscillator;
  int speed;
  int mode;  // 0: one address byte, 1: one with block bits, 2: two address bytes
  Lines program;
  std::vector<Cell> filled;   // EEPROM cells before the run
  std::vector<Expect> read;   // program variables after the run
  std::vector<Cell> written;  // EEPROM cells after the run
};
void PrintTo(const Case& k, std::ostream* out) { *out << k.name; }

const Lines kDims = {"DIM adr AS WORD", "DIM wd AS WORD",  "DIM aw(2) AS WORD", "DIM ab(3) AS BYTE", "DIM ba AS BYTE",
                     "DIM r1 AS BYTE",  "DIM r2 AS BYTE",  "DIM r3 AS BYTE",    "DIM r4 AS BYTE",    "DIM r5 AS BYTE",
                     "DIM r6 AS BYTE",  "DIM fails AS BYTE", "DIM i AS WORD",     "DIM lv AS LONG"};

Lines WithDims(Lines body, const Lines& dims = kDims) {
  Lines out = dims;
  out.push_back("\tfails = .0");
  for (std::string& l : body) {
    out.push_back(l);
    if (l.find("GET") != std::string::npos || l.find("PUT") != std::string::npos)
      out.push_back("\tIF I2C_Error = .1 THEN INC fails\t' count it");
  }
  out.insert(out.end(), {"done:", "\tGOTO done"});
  return out;
}

// Two address bytes: a WORD address, a WORD array element, a BYTE variable
// (high byte zero) and the constant 0x0123 in every spelling.
Lines TwoByteProgram() {
  return WithDims({"\tadr = 0x0123\t' the near cell",
                   "\twd = 0xFFFF",
                   "\tGET adr, wd\t\t' a byte into a WORD",
                   "\taw(1) = 0x7E01",
                   "\tGET aw(1), ab(2)\t' element to element",
                   "\tba = 0x23",
                   "\tGET ba, r1",
                   "\tGET .291, r2",
                   "\tGET 0X0123, r3",
                   "\tGET b'100100011', r4",
                   "\tGET 0x123, r5",
                   "\tPUT 0x0456, 'A'\t' a character",
                   "\tFOR i = .1 TO .3000\t' the write time",
                   "\tNEXT",
                   "\tGET 0x0456, r6"});
}

// One address byte: a BYTE variable, an array element, a character, a WORD
// variable's low byte; the data from a variable into an element's address.
Lines OneByteProgram() {
  return WithDims({"\tba = .35",
                   "\tGET ba, r1",
                   "\tab(1) = 0xF0",
                   "\tGET ab(1), ab(2)",
                   "\tGET 'A', r2",
                   "\tadr = 0x0023",
                   "\tGET adr, r3",
                   "\tGET b'00100011', r4",
                   "\tPUT ab(1), ba\t' 0x23 into cell 0xF0",
                   "\tFOR i = .1 TO .3000",
                   "\tNEXT",
                   "\tGET ab(1), r6",
                   "\tlv = 0x123456",
                   "\tGET ba, lv\t' a byte into a LONG",
                   "\twd = 0xBEEF",
                   "\tPUT .9, wd 1\t' the high byte"});
}

// Block bits in the control byte: a WORD address, then a BYTE one (block 0),
// an element, a constant; a PUT to the BYTE address.
Lines BlockProgram() {
  return WithDims({"\tadr = 0x06F0",
                   "\tGET adr, r1",
                   "\tba = 0x23",
                   "\tGET ba, r2\t' block 0",
                   "\taw(1) = 0x0123",
                   "\tGET aw(1), r3",
                   "\tGET 0x7FF, r4",
                   "\tPUT ba, 'Z'",
                   "\tFOR i = .1 TO .3000",
                   "\tNEXT"});
}

// Operands in the upper banks: the address and the byte read in arrays of
// banks 1 and 2, a statement after each.
Lines BankedProgram() {
  return WithDims({"\thi(3) = 0x23",
                   "\tGET hi(3), top(7)",
                   "\ttop(1) = 0xF0",
                   "\tPUT top(1), hi(3)\t' 0x23 into cell 0xF0",
                   "\tFOR i = .1 TO .3000",
                   "\tNEXT",
                   "\tGET 0xF0, pad(2)",
                   "\tr1 = top(7) + pad(2)"},
                  {"DIM pad(.69) AS BYTE", "DIM hi(.69) AS BYTE", "DIM top(.39) AS BYTE", "DIM i AS WORD",
                   "DIM r1 AS BYTE", "DIM fails AS BYTE"});
}

const std::vector<Expect> kTwoByteRead = {{"wd", 0x5A, 2}, {"ab+2", 0x3C, 1}, {"r1", 0x11, 1}, {"r2", 0x5A, 1},
                                          {"r3", 0x5A, 1}, {"r4", 0x5A, 1},   {"r5", 0x5A, 1}, {"r6", 0x41, 1},
                                          {"fails", 0, 1}};
const std::vector<Cell> kTwoByteFilled = {{0x0123, 0x5A}, {0x7E01, 0x3C}, {0x0023, 0x11}};
const std::vector<Expect> kOneByteRead = {{"r1", 0x11, 1}, {"ab+2", 0x3C, 1}, {"r2", 0x77, 1}, {"r3", 0x11, 1},
                                          {"r4", 0x11, 1}, {"r6", 0x23, 1},   {"lv", 0x11, 3}, {"fails", 0, 1}};
const std::vector<Cell> kOneByteFilled = {{0x23, 0x11}, {0xF0, 0x3C}, {0x41, 0x77}};

const Case kCases[] = {
    {"P16F628A_4MHz_two", "16F628A", "4000000", 0, 2,
     TwoByteProgram(), kTwoByteFilled, kTwoByteRead, {{0x456, 0x41}}},
    {"P16F84A_20MHz_two", "16F84A", "20000000", 2, 2,
     TwoByteProgram(), kTwoByteFilled, kTwoByteRead, {{0x456, 0x41}}},
    {"P12F675_4MHz_two", "12F675", "4000000", 1, 2,
     TwoByteProgram(), kTwoByteFilled, kTwoByteRead, {{0x456, 0x41}}},
    {"P16F84A_20MHz_one", "16F84A", "20000000", 2, 0,
     OneByteProgram(), kOneByteFilled, kOneByteRead, {{0xF0, 0x23}, {0x09, 0xBE}}},
    {"P16F628A_8MHz_one", "16F628A", "8000000", 1, 0,
     OneByteProgram(), kOneByteFilled, kOneByteRead, {{0xF0, 0x23}, {0x09, 0xBE}}},
    {"P16F628A_20MHz_block", "16F628A", "20000000", 1, 1, BlockProgram(),
     {{0x6F0, 0x3C}, {0x023, 0x11}, {0x123, 0x5A}, {0x7FF, 0x99}},
     {{"r1", 0x3C, 1}, {"r2", 0x11, 1}, {"r3", 0x5A, 1}, {"r4", 0x99, 1}, {"fails", 0, 1}}, {{0x023, 'Z'}}},
    {"P16F877A_4MHz_block_mssp", "16F877A", "4000000", 0, 1, BlockProgram(),
     {{0x6F0, 0x3C}, {0x023, 0x11}, {0x123, 0x5A}, {0x7FF, 0x99}},
     {{"r1", 0x3C, 1}, {"r2", 0x11, 1}, {"r3", 0x5A, 1}, {"r4", 0x99, 1}, {"fails", 0, 1}}, {{0x023, 'Z'}}},
    {"P16F628A_4MHz_banked", "16F628A", "4000000", 0, 0, BankedProgram(), {{0x23, 0x11}},
     {{"top+7", 0x11, 1}, {"pad+2", 0x23, 1}, {"r1", 0x34, 1}, {"fails", 0, 1}}, {{0xF0, 0x23}}},
    {"P16F877A_4MHz_two_mssp", "16F877A", "4000000", 0, 2,
     TwoByteProgram(), kTwoByteFilled, kTwoByteRead, {{0x456, 0x41}}},
    {"P18F452_20MHz_one_mssp", "18F452", "20000000", 1, 0,
     OneByteProgram(), kOneByteFilled, kOneByteRead, {{0xF0, 0x23}, {0x09, 0xBE}}},
    {"P12F675_20MHz_one", "12F675", "20000000", 0, 0,
     OneByteProgram(), kOneByteFilled, kOneByteRead, {{0xF0, 0x23}, {0x09, 0xBE}}},
};

class SoftwareI2cOperands : public ::testing::TestWithParam<Case> {};

TEST_P(SoftwareI2cOperands, EachOperandAddressesItsCell) {
  const Case& k = GetParam();
  const std::string device = k.device;
  const bool gpio = device == "12F675";
  const bool mssp = device == "16F877A" || device == "18F452";
  const std::string port = gpio ? "GPIO" : mssp ? "PORTC" : "PORTB";
  const std::string pin = gpio ? "GP" : mssp ? "RC" : "RB";
  const int sda = mssp ? 4 : 0, scl = mssp ? 3 : 1;
  MsspProgram p = BuildMsspProgram(k.program, k.device, [&](veldrano::ProjectModel& m) {
    veldrano::SspSettings& ssp = m.SSp;
    ssp.IC2Enable = 1;
    ssp.SSPmode = 8;
    ssp.IC2BitRate = static_cast<int16_t>(k.speed);
    ssp.IC28Bit = static_cast<int16_t>(k.mode);
    ssp.IC2devADDR = 10;
    ssp.IC2chipEn = 0;
    ssp.IC2sda = port + "," + std::to_string(sda);
    ssp.IC2scl = port + "," + std::to_string(scl);
    m.OscillatorHz = k.oscillator;
  });
  ASSERT_TRUE(p.sim);
  qorsim::I2cBus bus(pin + std::to_string(scl), pin + std::to_string(sda));
  qorsim::MsspI2c module(bus);
  p.sim->Attach(bus);
  if (mssp) p.sim->Attach(module);
  const qorsim::I2cEepromShape shapes[] = {{256, 8, 1, 0, 0}, {2048, 16, 1, 3, 0}, {32768, 64, 2, 0, 0}};
  const qorsim::I2cEepromShape& shape = shapes[k.mode];
  qorsim::I2cEeprom rom(shape, static_cast<uint64_t>(std::stod(k.oscillator) / 4 * 0.005));
  for (const Cell& c : k.filled) rom.Set(c.at, c.value);
  bus.AddDevice(rom);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 3000000), qorsim::StopReason::kReached);
  for (const Expect& e : k.read) {
    const std::string name = e.variable;
    const auto plus = name.find('+');
    const uint32_t offset = plus == std::string::npos ? 0 : std::stoi(name.substr(plus + 1));
    const uint32_t at = p.variables.at(name.substr(0, plus)) + offset;
    int value = p.sim->Read(at);
    for (int b = 1; b < e.bytes; ++b) value |= p.sim->Read(at + b) << (8 * b);
    EXPECT_EQ(value, e.value) << e.variable;
  }
  for (const Cell& c : k.written) EXPECT_EQ(rom.At(c.at), c.value) << c.at;
  if (HasFailure()) {
    std::string frames;
    for (const std::string& f : bus.Frames()) frames += f + "\n";
    ADD_FAILURE() << "bus:\n" << frames;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, SoftwareI2cOperands, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Timer-0 interrupts all through the program: each transfer holds them from
// its start to its stop, the handler's array store runs between them, and
// every cell written comes back. (The count is a word: a byte would wrap.)
TEST(SoftwareI2cUnderInterrupts, TransfersKeepTheirBytes) {
  for (const char* device : {"16F628A", "16F84A"}) {
    SCOPED_TRACE(device);
    const Lines source = {"DIM r AS BYTE", "DIM k AS BYTE", "DIM bad AS BYTE", "DIM fails AS BYTE",
                          "DIM ticks AS WORD", "DIM j AS BYTE", "DIM har(7) AS BYTE", "DIM i AS WORD",
                          "\tbad = .0", "\tfails = .0", "\tj = .0",
                          "\tFOR k = .1 TO .6", "\t\tPUT k, k\t' cell k holds k",
                          "\t\tIF I2C_Error = .1 THEN INC fails",
                          "\t\tFOR i = .1 TO .3000", "\t\tNEXT", "\tNEXT",
                          "\tFOR k = .1 TO .6", "\t\tGET k, r", "\t\tIF I2C_Error = .1 THEN INC fails",
                          "\t\tIF r <> k THEN INC bad", "\tNEXT",
                          "done:", "\tGOTO done",
                          "SUB T0IF", "\tINC ticks", "\thar(j) = ticks", "\tINC j", "\tj = j AND .7", "END SUB"};
    MsspProgram p = BuildMsspProgram(source, device, [](veldrano::ProjectModel& m) {
      veldrano::SspSettings& ssp = m.SSp;
      ssp.IC2Enable = 1;
      ssp.SSPmode = 8;
      ssp.IC2BitRate = 0;
      ssp.IC28Bit = 0;
      ssp.IC2devADDR = 10;
      ssp.IC2chipEn = 0;
      ssp.IC2sda = "PORTB,0";
      ssp.IC2scl = "PORTB,1";
      m.OscillatorHz = "4000000";
      m.InterruptFlagBits[0] = "T0IF";
      m.InterruptEnabled[0] = 1;
      m.AnyInterruptEnabled = true;
      m.TimerSettings[0].Enable = 1;
      m.TimerSettings[0].Pre = 0;
    });
    if (!p.sim) continue;
    qorsim::I2cBus bus("RB1", "RB0");
    qorsim::I2cEeprom rom({256, 8, 1, 0, 0}, 5000);
    bus.AddDevice(rom);
    p.sim->Attach(bus);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 3000000), qorsim::StopReason::kReached);
    for (uint32_t cell = 1; cell <= 6; ++cell) EXPECT_EQ(rom.At(cell), cell);
    EXPECT_EQ(p.sim->Read(p.variables.at("bad")), 0);
    EXPECT_EQ(p.sim->Read(p.variables.at("fails")), 0);
    const uint32_t ticks = p.variables.at("ticks");
    EXPECT_GT(p.sim->Read(ticks) + 256 * p.sim->Read(ticks + 1), 20);
  }
}

}  // namespace
