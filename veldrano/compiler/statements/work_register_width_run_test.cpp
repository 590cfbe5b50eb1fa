// DECASC and DECBCD beside every page that declares registers of its own:
// the work registers take the width of the widest register a page declares,
// so the conversion routine, chosen by the same width, ends with the digits
// right; the conversion after THEN; FUNCTION results and ** beside the
// widening pages. Then a 1-Wire thermometer that sends its reading over the
// USART.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hardware_usart.h"
#include "one_wire_sensor.h"
#include "serial_display.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using Lines = std::vector<std::string>;
using Configure = std::function<void(veldrano::ProjectModel&)>;
using veldrano::compiler::testing::BuildRunProgram;


// Holds one number in two forms: value is the literal written into the BASIC source, and digits is
// the decimal text the conversion must leave behind, leading zeros included. The length of digits
// also sets how many result variables the program declares, so it must match the full digit count
// of the type: 3, 5 or 8.
struct Width {
  const char* type;
  const char* value;
  const char* digits;
};
// Each value has the top bit of its type set (209 = 0xD1, 40517 = 0x9E45, 9876543 = 0x96B43F), so
// a routine that drops or misreads the highest byte gives wrong digits. The LONG has seven
// significant digits and therefore expects a zero in front.
constexpr Width kWidths[] = {{"BYTE", ".209", "209"}, {"WORD", ".40517", "40517"}, {"LONG", ".9876543", "09876543"}};

// The name labels the failure trace and the run, and is also the key by which the high-byte test
// further down borrows a page's set-up.
struct Page {
  const char* name;
  Configure configure;
};

// The pages on a 16F877A, each with the least set-up its start-up code needs.
const std::vector<Page>& Pages() {
  // Built on the first call and kept for the whole run, so references into the list stay valid.
  // The "none" entry is the baseline: the same programs with no page switched on.
  static const std::vector<Page> pages = {
      {"none", [](veldrano::ProjectModel&) {}},
      {"one_wire",
       [](veldrano::ProjectModel& m) {
         m.OWire.Enable = true;
         m.OWire.DQpin = "PORTB,3";
       }},
      {"rc5",
       [](veldrano::ProjectModel& m) {
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "PORTB,0";
         m.Rc5.Tx_port = "PORTB,1";
         m.Rc5.StartBit = 1;
       }},
      {"motor", [](veldrano::ProjectModel& m) { m.Mot[0] = {false, 1, "100", "PORTD0/3"}; }},
      {"lcd",
       [](veldrano::ProjectModel& m) {
         m.LcdSettings.Cek5 = {0, 0, 0, 0, 1};
         m.LcdSettings.BusyTest = 0;
         m.LcdSettings.Opt2 = {0, 0};
         m.PinAssignment[0] = "PORTB,0";
         m.PinAssignment[2] = "PORTB,2";
         m.PinAssignment[3] = "PORTD4/7";
       }},
      {"usart", [](veldrano::ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; }},
      {"i2c",
       [](veldrano::ProjectModel& m) {
         m.SSp.IC2Enable = 1;
         m.SSp.SSPmode = 8;
         m.SSp.IC2devADDR = 10;
         m.SSp.IC2scl = "PORTC,3";
         m.SSp.IC2sda = "PORTC,4";
       }},
      {"gp2",
       [](veldrano::ProjectModel& m) {
         m.GP2.Enable = true;
         m.GP2.MMpin[0] = "PORTA,0";
         m.PinoutSettings.Adfm = 1;
       }},
  };
  return pages;
}

// Numbering starts at 1, so Names("a", 3) gives a1, a2, a3. ExpectDigits rebuilds the same names
// from k + 1 and the two must stay in step.
Lines Names(const std::string& prefix, std::size_t count) {
  Lines out;
  for (std::size_t k = 1; k <= count; ++k) out.push_back(prefix + std::to_string(k));
  return out;
}

// Puts a space before each name, the first included, so the result can be appended straight to
// "DECASC num".
std::string Joined(const Lines& names) {
  std::string out;
  for (const std::string& n : names) out += " " + n;
  return out;
}

// num of the width converted by DECASC into a1.. and by DECBCD into s1..
Lines ConversionProgram(const Width& w) {
  // The operand count follows the expected digits: a BYTE program gets a1 to a3 and s1 to s3, a
  // LONG program a1 to a8 and s1 to s8.
  const std::size_t count = std::string(w.digits).size();
  Lines source = {std::string("DIM num AS ") + w.type};
  for (const std::string& name : Names("a", count)) source.push_back("DIM " + name + " AS BYTE");
  for (const std::string& name : Names("s", count)) source.push_back("DIM " + name + " AS BYTE");
  source.push_back(std::string("num = ") + w.value);
  source.push_back("DECASC num" + Joined(Names("a", count)));
  source.push_back("DECBCD num" + Joined(Names("s", count)));
  // The closing loop holds the processor at a known place, so the results stay put while the test
  // reads them. The simulator is told to stop at this label under its assembler name, LABEL_done.
  source.push_back("done:");
  source.push_back("GOTO done");
  return source;
}

// Runs the program to its end and compares the digits with the width's.
void ExpectDigits(qorsim::BasicProgram& p, const Width& w) {
  // A failed ASSERT here leaves only this helper, so the calling loops still go on to the next
  // page, width or chip.
  ASSERT_TRUE(p.sim);
  // Parts with an OSCCAL register keep their factory oscillator calibration in the last program
  // word as a RETLW instruction; 0x3480 is RETLW 0x80 in the 14-bit coding. It has to be loaded
  // before the run, because a call to that address needs an instruction there that returns.
  if (p.sim->Registers().count("OSCCAL")) p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 3000000), qorsim::StopReason::kReached) << "the conversion never ends";
  // Addresses come from the generated assembler text, so the checks don't depend on where the
  // compiler places the variables.
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  const std::string digits = w.digits;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    const std::string n = std::to_string(k + 1);
    // The first digit is the most significant: for 209, a1 must hold the character '2' (0x32),
    // while s1 must hold the seven-segment pattern found at index 2.
    EXPECT_EQ(p.sim->Read(at.at("a" + n)), static_cast<uint8_t>(digits[k])) << "a" << n;
    EXPECT_EQ(p.sim->Read(at.at("s" + n)), qorsim::kSevenSegmentDigits[digits[k] - '0']) << "s" << n;
  }
}

TEST(WorkRegisterWidthRun, ConversionsEndRightBesideEveryPage) {
  for (const Page& page : Pages()) {
    for (const Width& w : kWidths) {
      SCOPED_TRACE(std::string(page.name) + " " + w.type);
      qorsim::BasicProgram p = BuildRunProgram("work_register_width_run", ConversionProgram(w), "16F877A",
                                               std::string(page.name) + "_" + w.type, page.configure);
      ExpectDigits(p, w);
    }
  }
}

// The 1-Wire page in a program of byte variables only, on every chip.
TEST(WorkRegisterWidthRun, ByteConversionEndsBesideTheOneWirePageOnEveryChip) {
  struct Chip {
    const char* device;
    const char* dq;
  };
  // The pin differs for the 12F675 because its only port is GPIO.
  const Chip chips[] = {{"16F84A", "PORTB,3"},  {"16F628A", "PORTB,3"}, {"12F675", "GPIO,2"},
                        {"16F876A", "PORTB,3"}, {"16F877A", "PORTB,3"}, {"18F452", "PORTB,3"}};
  for (const Chip& chip : chips) {
    SCOPED_TRACE(chip.device);
    qorsim::BasicProgram p = BuildRunProgram("work_register_width_run", ConversionProgram(kWidths[0]), chip.device,
                                             "one_wire_byte", [&](veldrano::ProjectModel& m) {
                                               m.OWire.Enable = true;
                                               m.OWire.DQpin = chip.dq;
                                             });
    ExpectDigits(p, kWidths[0]);
  }
}

// DECASC and DECBCD after THEN are uses of the conversion as much as on a line
// of their own: the program writes the routine and ends with the digits.
TEST(WorkRegisterWidthRun, ConversionAfterThenOnEveryChip) {
  // Only digits is used from this entry, since the source below spells out .7 itself; a change to
  // one needs the same change to the other.
  const Width w = {"BYTE", ".7", "007"};
  // Both conditions hold, so both conversions must run. The second joins two comparisons with AND,
  // which puts DECBCD behind a compound condition as well as a simple one.
  const Lines source = {"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM s1 AS BYTE",
                        "DIM s2 AS BYTE",  "DIM s3 AS BYTE", "num = .7",
                        "IF num = .7 THEN DECASC num a1 a2 a3",
                        "IF num = .7 AND num = num THEN DECBCD num s1 s2 s3", "done:", "GOTO done"};
  for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = BuildRunProgram("work_register_width_run", source, device, "after_then");
    ExpectDigits(p, w);
  }
}

// A FUNCTION heading declares its result as DIM would: WORD and LONG results,
// in a program with no other wide variable, give the work registers and the
// arithmetic routines their width.
TEST(WorkRegisterWidthRun, FunctionResultsWidenTheArithmetic) {
  struct Result {
    const char* type;
    const char* start;
    const char* factor;
    uint32_t sum, product, quotient;
  };
  // The WORD case runs 1000 + 1000 = 2000, 2000 * 30 = 60000 and 2000 / 7 = 285 with the remainder
  // dropped. The LONG case gives 200000, 12000000 and 28571. The products still fit their types,
  // below 65536 and 16777216, yet are too large for a narrower one.
  const Result results[] = {{"WORD", ".1000", ".30", 2000, 60000, 285},
                            {"LONG", ".100000", ".60", 200000, 12000000, 28571}};
  for (const char* device : {"16F877A", "18F452"}) {
    for (const Result& r : results) {
      SCOPED_TRACE(std::string(device) + " " + r.type);
      const std::string as = std::string(") AS ") + r.type;
      // The bodies are empty and the functions are never called; the main program uses their names
      // as plain variables, so the headings alone must supply the storage and the width.
      const Lines source = {"FUNCTION total (a AS BYTE" + as,
                            "END FUNCTION",
                            "FUNCTION prod (a AS BYTE" + as,
                            "END FUNCTION",
                            "FUNCTION quot (a AS BYTE" + as,
                            "END FUNCTION",
                            std::string("total = ") + r.start,
                            std::string("total = total + ") + r.start,
                            std::string("prod = total * ") + r.factor,
                            "quot = total / .7",
                            "done:",
                            "GOTO done"};
      qorsim::BasicProgram p = BuildRunProgram("work_register_width_run", source, device,
                                               std::string("function_") + r.type);
      ASSERT_TRUE(p.sim);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 3000000), qorsim::StopReason::kReached);
      const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
      // A LONG occupies three bytes here, not four.
      const int bytes = std::string(r.type) == "LONG" ? 3 : 2;
      auto value = [&](const std::string& name) {
        uint32_t v = 0;
        // Variables lie low byte first, so reading starts at the highest offset and shifts down.
        // For 2000 = 0x07D0 it takes 0x07 from offset 1, then 0xD0 from offset 0.
        for (int k = bytes - 1; k >= 0; --k) v = v << 8 | p.sim->Read(at.at(name) + static_cast<uint32_t>(k));
        return v;
      };
      EXPECT_EQ(value("total"), r.sum);
      EXPECT_EQ(value("prod"), r.product);
      EXPECT_EQ(value("quot"), r.quotient);
    }
  }
}

// ** in a program of byte variables beside every page that widens the work
// registers: the product's high byte, 250 * 250 = 0xF424.
TEST(WorkRegisterWidthRun, HighByteProductBesideEveryWideningPage) {
  // Each entry carries its own device list because the USB page runs on the 18F4550, while the
  // others run on the 16F877A and 18F452.
  struct Widening {
    const char* name;
    std::vector<const char*> devices;
    Configure configure;
  };
  auto page = [](const char* name) {
    for (const Page& p : Pages())
      if (std::string(p.name) == name) return p.configure;
    // A name that Pages() doesn't hold yields an empty std::function, which is not the same as the
    // "none" page's callable that does nothing.
    return Configure{};
  };
  const std::vector<Widening> pages = {
      {"one_wire", {"16F877A", "18F452"}, page("one_wire")},
      {"rc5", {"16F877A", "18F452"}, page("rc5")},
      {"gp2", {"16F877A", "18F452"}, page("gp2")},
      {"motor", {"16F877A", "18F452"}, page("motor")},
      {"i2c_10bit",
       {"16F877A", "18F452"},
       [](veldrano::ProjectModel& m) {
         m.SSp.IC2Enable = 1;
         m.SSp.SSPmode = 8;
         // This setting is the one difference from the "i2c" page in Pages().
         m.SSp.IC28Bit = 1;
         m.SSp.IC2devADDR = 10;
         m.SSp.IC2scl = "PORTC,3";
         m.SSp.IC2sda = "PORTC,4";
       }},
      {"spi_16bit",
       {"16F877A", "18F452"},
       [](veldrano::ProjectModel& m) {
         m.SSp.IC2Enable = 1;
         m.SSp.SSPmode = 0;
         m.SSp.BitAddr = 2;
       }},
      {"usb", {"18F4550"}, [](veldrano::ProjectModel& m) { m.UsbSettings.Enabled = true; }},
      {"count_long", {"16F877A", "18F452"}, [](veldrano::ProjectModel& m) { m.CounterSettings[0] = {1, 2, 1}; }},
  };
  // Both halves of 62500 = 244 * 256 + 36 are kept: ** must deliver 0xF4 from the second byte, and
  // * stored into a BYTE must still deliver the low byte, 0x24, with the wider work registers.
  const Lines source = {"DIM aa AS BYTE", "DIM hh AS BYTE", "DIM lo AS BYTE", "aa = .250",
                        "hh = aa ** aa",  "lo = aa * aa",   "done:",          "GOTO done"};
  for (const Widening& w : pages) {
    for (const char* device : w.devices) {
      SCOPED_TRACE(std::string(w.name) + " " + device);
      qorsim::BasicProgram p = BuildRunProgram("work_register_width_run", source, device,
                                               std::string("high_byte_") + w.name, w.configure);
      ASSERT_TRUE(p.sim);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 3000000), qorsim::StopReason::kReached);
      const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
      EXPECT_EQ(p.sim->Read(at.at("hh")), 0xF4);
      EXPECT_EQ(p.sim->Read(at.at("lo")), 0x24);
    }
  }
}

// The thermometer: the sensor's reading in whole degrees, converted to
// ASCII and sent over the hardware USART.
TEST(WorkRegisterWidthRun, OneWireThermometerSendsItsReading) {
  struct Chip {
    const char* device;
    const char* rx;
    const char* tx;
  };
  // The receive and transmit pins are those of each chip's hardware USART, which sits on PORTB in
  // the 16F628A and on PORTC in the other two.
  const Chip chips[] = {{"16F628A", "PORTB,1", "PORTB,2"}, {"16F877A", "PORTC,7", "PORTC,6"},
                        {"18F452", "PORTC,7", "PORTC,6"}};
  // A 1-Wire exchange starts with a reset and a ROM command; 0xCC is Skip ROM, which addresses the
  // bus without a serial number and suits a single sensor.
  const Lines source = {"DIM t AS BYTE", "DIM neg AS BIT", "DIM d1 AS BYTE", "DIM d2 AS BYTE", "DIM d3 AS BYTE",
                        "OWRESET",       "OWOUT 0xCC",     "DS1820IN t, neg", "DECASC t d1 d2 d3",
                        "USART SEND d1 & d2 & d3 & .13", "done:", "GOTO done"};
  for (const Chip& chip : chips) {
    SCOPED_TRACE(chip.device);
    qorsim::BasicProgram p =
        BuildRunProgram("work_register_width_run", source, chip.device, "thermometer", [&](veldrano::ProjectModel& m) {
          m.OWire.Enable = true;
          m.OWire.DQpin = "PORTB,3";
          m.Rs232Settings = {true, chip.rx, chip.tx, "9600"};
        });
    ASSERT_TRUE(p.sim);
    // RB3 is the simulator's name for the pin the model calls PORTB,3; the two must agree or the
    // program finds no sensor.
    qorsim::OneWireSensor sensor("RB3", 4e6);
    // The reading counts half degrees, low byte first: 0x32 = 50, and 50 / 2 = 25.
    sensor.SetTemperature(0x32, 0x00);  // +25
    sensor.SetConversionMicroseconds(20000);
    qorsim::HardwareUsart usart;
    p.sim->Attach(sensor);
    p.sim->Attach(usart);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 5000000), qorsim::StopReason::kReached);
    EXPECT_EQ(sensor.Faults(), Lines{});
    // The program can reach its end while the last character is still being shifted out. A ten-bit
    // frame at 9600 baud lasts about 1.04 ms, so without these extra cycles the final byte could
    // be absent from the list.
    p.sim->RunUntilCycle(p.sim->Cycles() + 2000);
    // DECASC writes all three digits of a BYTE, so 25 goes out as "025", followed by the carriage
    // return from .13.
    EXPECT_EQ(usart.Sent(), (std::vector<uint8_t>{'0', '2', '5', 13}));
  }
}

}  // namespace
