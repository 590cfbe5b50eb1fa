// The run matrix, shared axis: each statement that uses the data EEPROM, the
// A/D converter or a table read, in the main program and in a ticked timer-0
// handler at once, on each device class. The main program runs its statement
// again and again while the handler runs at every overflow of timer 0; every
// value the main program reads or writes is right, or its line is refused
// with one error there.
//
// The rows of timer 0 and of the USART module are refused with one error
// that names both owners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "adc_converter.h"
#include "character_lcd.h"
#include "data_eeprom.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/compiler/postpass/array_macro_file.h"

namespace {

using namespace veldrano::compiler::testing;
using namespace veldrano::compiler::testing::matrix;

// The models the programs use, attached to each run.
struct Bench {
  qorsim::DataEeprom eeprom;
  qorsim::AdcConverter adc;
  std::unique_ptr<qorsim::CharacterLcd> lcd;
};

// Segment patterns of the digits 0 to 9, as DECBCD writes them.
constexpr uint32_t kSegments[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

constexpr uint16_t kChannel0 = 0x2C7;
constexpr uint16_t kChannel1 = 0x155;

// A case: the program, in which "SUB @" is the timer-0 handler and the lines
// a chip may refuse begin with ">"; what is wrong with the main
// program's values each time it reaches "check" (empty when nothing is);
// what the handler leaves once it ran.
struct SharedCase {
  const char* name;
  Lines program;
  std::function<std::string(Cell&, Bench&)> check;
  std::vector<Expected> handlerLeaves;
  int passes;
  Configure page = nullptr;
  std::set<std::string> refusedOn = {};
  int refusal = 0;
  bool lcd = false;              // on the character LCD's page
  uint64_t passCycles = 200000;  // the most a pass takes
};

std::string Differs(const char* what, uint32_t got, uint32_t want) {
  return got == want ? "" : std::string(what) + " " + std::to_string(got) + " for " + std::to_string(want);
}

// Channels 0 and 1 analog, right-justified results.
void AdcPage(veldrano::ProjectModel& m) {
  m.PinoutSettings.Adfm = 1;
  m.PinoutSettings.AppAnsel = "0000000000000011";
  m.PinoutSettings.IndOLDopt = 0b0100;
  m.PinDirection[0][0] = 1;
  m.PinDirection[0][1] = 1;
}

// The character LCD: eight data lines on port D where the chip has one, four
// on the high half of port B (RS RA0, E RA1); none on the 12F675.
bool LcdOnPortD(const Chip& chip) { return Is(chip, {"16F877A", "18F452"}); }

void LcdPage(const Chip& chip, veldrano::ProjectModel& m) {
  if (Is(chip, {"12F675"})) return;
  if (LcdOnPortD(chip))
    veldrano::compiler::testing::WireEightBitLcd(m);
  else
    veldrano::compiler::testing::WireLcd(m, false, "PORTA,0", "", "PORTA,1", "PORTB4/7");
}

qorsim::LcdWiring LcdWiringOf(const Chip& chip) {
  return LcdOnPortD(chip) ? qorsim::LcdWiring::EightBit("RB0", "", "RB2", "RD")
                          : qorsim::LcdWiring::FourBit("RA0", "", "RA1", "RB", 4);
}

// Motor 1 on the low half of port B; half steps to the left from MOTORON's
// 8. The 12F675 has no four outputs in a row (GP3 only reads): no page.
void MotorPage(veldrano::ProjectModel& m) {
  if (m.DeviceName != "12F675") m.Mot[0] = {0, 1, "100", "PORTB0/3"};
}
constexpr uint32_t kHalfStepsLeft[] = {8, 9, 1, 3, 2, 6, 4, 12};

const std::vector<SharedCase>& Cases() {
  static const std::vector<SharedCase> cases = {
      {"peek",
       {"DIM v AS BYTE", "DIM hv AS BYTE", "top:", ">PEEK .5 v", "check:", "GOTO top", "SUB @", "PEEK .6 hv",
        "END SUB"},
       [](Cell& c, Bench&) { return Differs("v", c.Var("v"), 0xA5); },
       {{"hv", 0x5A}},
       3000},
      {"poke",
       {"DIM i AS BYTE", "DIM adr AS BYTE", "DIM hv AS BYTE", "i = .0", "top:", "adr = i AND .15", "adr = adr + .16",
        ">POKE adr i", "check:", "INC i", "GOTO top", "SUB @", "PEEK .6 hv", "END SUB"},
       [](Cell& c, Bench& b) {
         const uint32_t adr = c.Var("adr");
         const uint32_t i = c.Var("i");
         if (b.eeprom.Writes().empty()) return std::string("nothing written");
         const qorsim::DataEeprom::Write& last = b.eeprom.Writes().back();
         std::string fault = Differs("address", last.address, adr) + Differs(" value", last.value, i);
         if (b.eeprom.Refused() != 0) fault += " a write refused";
         return fault;
       },
       {{"hv", 0x5A}},
       600},
      {"read",
       {"DIM v AS WORD", "DIM hv AS WORD", "top:", ">READ 0, v", "check:", "GOTO top", "SUB @", ">READ 1, hv",
        "END SUB"},
       [](Cell& c, Bench& b) {
         std::string fault = Differs("v", c.Var("v", 2), kChannel0);
         for (const qorsim::AdcConverter::Conversion& k : b.adc.Conversions())
           if (k.acquisition < 10)
             return fault + " a conversion started " + std::to_string(k.acquisition) + " cycles after its channel";
         return fault;
       },
       {{"hv", kChannel1, 2}},
       1000,
       AdcPage,
       {"16F84A", "16F628A"},  // no converter
       19},
      {"decbcd",
       {"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM hnum AS BYTE", "DIM h1 AS BYTE",
        "DIM h2 AS BYTE", "DIM h3 AS BYTE", "num = .139", "hnum = .250", "top:", ">DECBCD num a1 a2 a3",
        "check:", "GOTO top", "SUB @", "DECBCD hnum h1 h2 h3", "END SUB"},
       [](Cell& c, Bench&) {
         return Differs("a1", c.Var("a1"), kSegments[1]) + Differs(" a2", c.Var("a2"), kSegments[3]) +
                Differs(" a3", c.Var("a3"), kSegments[9]);
       },
       {{"h1", kSegments[2]}, {"h2", kSegments[5]}, {"h3", kSegments[0]}},
       300},
      // A text's characters come by table reads, as the handler's digits do.
      {"print_text",
       {"DIM hnum AS BYTE", "DIM h1 AS BYTE", "DIM h2 AS BYTE", "DIM h3 AS BYTE", "hnum = .250", "top:", ">LOCATE 1 1",
        ">PRINT \"0123456789\"", "check:", "GOTO top", "SUB @", "DECBCD hnum h1 h2 h3", "END SUB"},
       [](Cell&, Bench& b) {
         // Column 1 is the line's second place.
         const std::string shown = b.lcd->Line(1).substr(1, 10);
         return shown == "0123456789" ? std::string() : "shows \"" + shown + "\"";
       },
       {{"h1", kSegments[2]}, {"h2", kSegments[5]}, {"h3", kSegments[0]}},
       20,
       nullptr,
       {"12F675"},  // the page needs more pins than it has
       59,
       true,
       1000000},
      // The coils' patterns come by table reads on the 18-series.
      {"motorstep",
       {"DIM steps AS BYTE", "DIM hnum AS BYTE", "DIM h1 AS BYTE", "DIM h2 AS BYTE", "DIM h3 AS BYTE", "steps = .0",
        "hnum = .250", ">MOTORON 1", "top:", ">MOTORSTEP 1 LEFT HALF", "check:", "INC steps", "GOTO top", "SUB @",
        "DECBCD hnum h1 h2 h3", "END SUB"},
       [](Cell& c, Bench&) {
         const uint32_t want = kHalfStepsLeft[(c.Var("steps") + 1) % 8];
         return Differs("coils", c.sim().Pins().Levels(1) & 0x0F, want);
       },
       {{"h1", kSegments[2]}, {"h2", kSegments[5]}, {"h3", kSegments[0]}},
       40,
       MotorPage,
       {"12F675"},  // no four outputs in a row
       19,
       false,
       100000},
  };
  return cases;
}

// Timer 0 without a prescaler, its interrupt ticked: the handler runs every
// 256 cycles.
Configure Ticked(const Chip& chip, Configure page) {
  return [flag = Timer0Flag(chip.name), page](veldrano::ProjectModel& m) {
    m.InterruptFlagBits[0] = flag;
    m.InterruptEnabled[0] = 1;
    m.AnyInterruptEnabled = true;
    m.TimerSettings[0].Psa = 1;
    m.TimerSettings[0].Enable = 1;
    m.TimerSettings[0].LBit = 1;
    if (page) page(m);
  };
}

// Timer 1 on, its interrupt ticked at low priority in the Interrupt window's
// row `row`.
Configure LowTimerOne(std::size_t row) {
  return [row](veldrano::ProjectModel& m) {
    m.TimerSettings[1].Enable = 1;
    m.InterruptFlagBits[row] = "TMR1IF";
    m.InterruptEnabled[row] = 1;
    m.InterruptLowPriority[row] = 1;
    m.AnyLowPriority = true;
  };
}

Lines Program(const SharedCase& k, const Chip& chip, std::set<long>& tested) {
  Lines program = k.program;
  for (std::size_t i = 0; i < program.size(); ++i) {
    if (program[i][0] == '>') {
      program[i].erase(0, 1);
      tested.insert(static_cast<long>(i));
    }
    if (program[i] == "SUB @") program[i] = "SUB " + Timer0Flag(chip.name);
  }
  return program;
}

TEST(RunMatrixShared, MainProgramAndHandlerUseOneModuleAndTheMainValuesStayRight) {
  for (const SharedCase& k : Cases())
    for (const Chip& chip : kChips) {
      SCOPED_TRACE(std::string(k.name) + " on " + chip.name);
      std::set<long> tested;
      const Configure page = [&chip, &k](veldrano::ProjectModel& m) {
        if (k.page) k.page(m);
        if (k.lcd) LcdPage(chip, m);
      };
      CellBuild b = BuildCell(Program(k, chip, tested), chip.name,
                              CellFolder("run_matrix_shared", k.name + std::string(chip.name)), Ticked(chip, page));
      if (k.refusedOn.contains(chip.name)) {
        // Each line under test, once.
        EXPECT_EQ(b.errors, static_cast<long>(tested.size())) << Dump(b);
        EXPECT_EQ(RefusalFault(b, tested, k.refusal), "") << Dump(b);
        continue;
      }
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      Bench bench;
      b.sim->Attach(bench.eeprom);
      bench.eeprom.SetData(5, 0xA5);
      bench.eeprom.SetData(6, 0x5A);
      bench.eeprom.SetWriteCycles(40);
      bench.adc.SetValue(0, kChannel0);
      bench.adc.SetValue(1, kChannel1);
      if (b.sim->Registers().count("ADCON0")) b.sim->Attach(bench.adc);
      if (k.lcd) {
        bench.lcd = std::make_unique<qorsim::CharacterLcd>(LcdWiringOf(chip), 1.0);
        b.sim->Attach(*bench.lcd);
      }
      Cell c{chip, b};
      int wrong = 0;
      std::string first;
      for (int pass = 0; pass < k.passes; ++pass) {
        if (!c.RunTo("check", k.passCycles)) break;
        const std::string fault = k.check(c, bench);
        if (!fault.empty() && wrong++ == 0) first = "pass " + std::to_string(pass) + ": " + fault;
        c.sim().Step();
      }
      EXPECT_EQ(wrong, 0) << "wrong in " << wrong << " of " << k.passes << " passes, first " << first;
      for (const Expected& e : k.handlerLeaves)
        EXPECT_EQ(c.Var(e.name, e.bytes), e.value) << "the handler's " << e.name;
    }
}

// The copies the interrupt routine keeps: what a handler's code and the main
// program's code both write and carry from one instruction to a later one.
TEST(RunMatrixShared, TheInterruptRoutineSavesWhatBothSidesWrite) {
  struct Case {
    const char* name;
    const char* device;
    const char* main;
    const char* handler;
    std::vector<std::string> saved;  // the registers the routine saves besides today's
  };
  const std::vector<std::string> tablePointer = {"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT"};
  const Case cases[] = {
      {"table_read_both", "18F452", "DECBCD num a1 a2 a3", "DECBCD num h1 h2 h3", tablePointer},
      {"table_read_main_only", "18F452", "DECBCD num a1 a2 a3", "INC h1", {}},
      {"table_read_handler_only", "18F452", "INC a1", "DECBCD num h1 h2 h3", {}},
      // The 14-bit table read goes through PCLATH, which is saved already.
      {"table_read_14_bit", "16F877A", "DECBCD num a1 a2 a3", "DECBCD num h1 h2 h3", {}},
      {"eeprom_both", "16F877A", "PEEK .5 a1", "PEEK .6 h1", {"EEADR", "EEADRH", "EEDATA", "EEDATH"}},
      {"eeprom_both_18", "18F452", "POKE .5 a1", "PEEK .6 h1", {"EEADR", "EEDATA"}},
      // A conversion holds interrupts: nothing to save.
      {"adc_both", "16F877A", "READ 0, a1", "READ 1, h1", {}},
      // The small chips' EEPROM registers, in RAM of one bank or little.
      {"eeprom_both_84", "16F84A", "PEEK .5 a1", "PEEK .6 h1", {"EEADR", "EEDATA"}},
      {"eeprom_both_628", "16F628A", "PEEK .5 a1", "PEEK .6 h1", {"EEADR", "EEDATA"}},
      {"eeprom_both_675", "12F675", "PEEK .5 a1", "PEEK .6 h1", {"EEADR", "EEDATA"}},
      // Written as a user may write them: lower case, a tab, a comment,
      // other number forms; after THEN.
      {"eeprom_lower_case", "16F877A", "peek\t0x05, a1 ' main", "Peek b'110', h1",
       {"EEADR", "EEADRH", "EEDATA", "EEDATH"}},
      {"table_read_after_then", "18F452", "IF num = .42 THEN DECBCD num a1 a2 a3", "DECBCD num h1 h2 h3", tablePointer},
      // The handler writes the EEPROM's address register by its address,
      // in bank 2 on the 16F877A, bank 1 on the 16F628A and the 12F675.
      {"eeprom_by_address_877", "16F877A", "PEEK .5 a1", "ASM clrf 0x10D", {"EEADR", "EEADRH", "EEDATA", "EEDATH"}},
      {"eeprom_by_address_84", "16F84A", "PEEK .5 a1", "ASM clrf 0x09", {"EEADR", "EEDATA"}},
      {"eeprom_by_address_628", "16F628A", "PEEK .5 a1", "ASM clrf 0x9B", {"EEADR", "EEDATA"}},
      {"eeprom_by_address_675", "12F675", "PEEK .5 a1", "ASM clrf 0x9B", {"EEADR", "EEDATA"}},
      {"eeprom_by_address_18", "18F452", "PEEK .5 a1", "ASM clrf 0xFA9", {"EEADR", "EEDATA"}},
  };
  const std::vector<std::string> registers = {"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT", "PRODL",  "PRODH",
                                              "EEADR",   "EEADRH",  "EEDATA",  "EEDATH", "ADCON0", "ADRESH"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Chip chip{k.device, "PORTB", "RB", 1};
    const Lines program = {
        "DIM num AS BYTE", "DIM a1 AS BYTE",         "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM h1 AS BYTE",
        "DIM h2 AS BYTE",  "DIM h3 AS BYTE",         "num = .42",      "top:",           k.main,
        "GOTO top",        "SUB " + Timer0Flag(chip.name), k.handler,        "END SUB"};
    const CellBuild b =
        BuildCell(program, k.device, CellFolder("run_matrix_shared_saves", k.name), Ticked(chip, AdcPage));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    std::vector<std::string> saved;
    bool inRoutine = false;
    for (const std::string& line : b.asmLines) {
      if (line == "High_Int") inRoutine = true;
      if (!inRoutine) continue;
      if (line.find("retfie") != std::string::npos) break;
      for (const std::string& reg : registers)
        if (line.find(" " + reg + "," + reg + "_temp") != std::string::npos ||
            line.find(" " + reg + ",w") != std::string::npos || line.find(" " + reg + ",W") != std::string::npos)
          saved.push_back(reg);
    }
    EXPECT_EQ(saved, k.saved);
  }
}

// A ticked timer-0 handler that writes a register by its address in ASM
// (the product, the file pointer, the table pointer) beside a main program
// whose statements use it, on the classes that have it: the interrupt
// routine keeps what both write, and every value the main program computes
// is right.
TEST(RunMatrixShared, AHandlerWritingRegistersByAddressLeavesTheMainValuesRight) {
  struct Case {
    const char* name;
    std::set<std::string> chips;
    Lines handler14, handler18;  // the 14-bit classes' lines and the 18-series'
    Lines main;                  // computes up to "check:"
    std::function<std::string(Cell&)> check;
    std::map<std::string, Lines> handlerOn = {};  // a chip's own lines, for one at another address there
    bool eeprom = false;                          // the data EEPROM holds 0xA5 at 5 and 0x3C at 7
    Lines saved = {};                             // registers the routine must keep, where the chip has them
  };
  // The EEPROM's address register loaded into the file pointer by name,
  // IRP set for bank 2 on the 16F877A.
  const auto eepromPointer = [](const Lines& between, const Lines& wideBetween) {
    std::map<std::string, Lines> on;
    for (const char* chip : {"16F84A", "16F628A", "12F675", "16F877A"}) {
      Lines l;
      if (std::string(chip) == "16F877A") l.push_back("ASM bankisel EEADR");
      l.insert(l.end(), {"ASM movlw LOW EEADR", "ASM movwf FSR"});
      l.insert(l.end(), between.begin(), between.end());
      l.insert(l.end(), {"ASM movlw 0x07", "ASM movwf INDF"});
      if (std::string(chip) == "16F877A") l.push_back("ASM bcf STATUS,IRP");
      on[chip] = l;
    }
    Lines w = {"ASM lfsr 0,EEADR"};
    w.insert(w.end(), wideBetween.begin(), wideBetween.end());
    w.insert(w.end(), {"ASM movlw 0x07", "ASM movwf INDF0"});
    on["18F452"] = w;
    return on;
  };
  const std::set<std::string> all = {"16F84A", "16F628A", "12F675", "16F877A", "18F452"};
  const auto peek = [](Cell& c) { return Differs("a1", c.Var("a1"), 0xA5); };
  const std::vector<Case> cases = {
      {"product",
       {"18F452"},
       {},
       {"ASM movlw 0x55", "ASM movwf 0xFF3", "ASM movwf 0xFF4,0"},
       {"fa = fa + .1", "ASM movf fa,w", "ASM mullw .201", "ASM movff PRODL,prod", "ASM movff PRODH,prod+1"},
       [](Cell& c) { return Differs("prod", c.Var("prod", 2), (c.Var("fa") * 201) & 0xFFFF); }},
      {"file_pointer",
       {"16F84A", "16F628A", "12F675", "16F877A", "18F452"},
       {"ASM movlw 0x7F", "ASM movwf 0x04"},
       {"ASM movlw 0x7F", "ASM movwf 0xFE9", "ASM lfsr 1,0x0FF", "ASM clrf 0xFE1"},
       {"sum = .0", "FOR i = .0 TO .7", "ar(i) = i + .3", "NEXT i", "FOR i = .0 TO .7", "v = ar(i)", "sum = sum + v",
        "NEXT i"},
       [](Cell& c) { return Differs("sum", c.Var("sum"), 52); }},
      {"table_pointer",
       {"18F452"},
       {},
       {"ASM movlw 0x00", "ASM movwf 0xFF6", "ASM movwf 0xFF7"},
       {"DECBCD num a1 a2 a3"},
       [](Cell& c) {
         return Differs("a1", c.Var("a1"), kSegments[1]) + Differs(" a2", c.Var("a2"), kSegments[3]) +
                Differs(" a3", c.Var("a3"), kSegments[9]);
       }},
      // The EEPROM's address register, in bank 0, 1 or 2 by chip, by its
      // address in the bank selected before it.
      {"eeprom",
       {"16F84A", "16F628A", "12F675", "16F877A", "18F452"},
       {},
       {"ASM movlw 0x07", "ASM movwf 0xFA9"},
       {"PEEK .5, a1"},
       [](Cell& c) { return Differs("a1", c.Var("a1"), 0xA5); },
       {{"16F84A", {"ASM movlw 0x07", "ASM movwf 0x09"}},
        {"16F628A", {"ASM banksel 0x9B", "ASM movlw 0x07", "ASM movwf 0x1B"}},
        {"12F675", {"ASM banksel 0x9B", "ASM movlw 0x07", "ASM movwf 0x1B"}},
        {"16F877A", {"ASM banksel 0x10D", "ASM movlw 0x07", "ASM movwf 0x0D"}}},
       true},
      // The pointer loaded before a label in the handler, and moved by
      // decf and incf.
      {"eeprom_label", all, {}, {}, {"PEEK .5, a1"}, peek, eepromPointer({"ASM there:"}, {"ASM there:"}), true},
      {"eeprom_step", all, {}, {}, {"PEEK .5, a1"}, peek,
       eepromPointer({"ASM decf FSR,f", "ASM incf FSR,f"}, {"ASM decf FSR0L,f", "ASM incf FSR0L,f"}), true},
      // The program's own macro: a parameter, a local label jumped to, a
      // macro inside a macro.
      {"eeprom_macro", all, {"ASM put2 EEADR"}, {"ASM put2 EEADR"},
       {"ASM put MACRO reg, v", "ASM LOCAL past", "ASM movlw v", "ASM goto past", "ASM movlw 0x00", "ASM past:",
        "ASM banksel reg", "ASM movwf reg", "ASM ENDM", "ASM put2 MACRO reg", "ASM put reg, 0x07", "ASM ENDM",
        "PEEK .5, a1"},
       peek, {}, true},
      // The product by the bank register and by PLUSW.
      {"product_banked", {"18F452"}, {}, {"ASM movlb 0x0F", "ASM setf 0xF3,1", "ASM setf 0xF4,1", "ASM movlb 0x00"},
       {"fa = fa + .1", "ASM movf fa,w", "ASM mullw .201", "ASM movff PRODL,prod", "ASM movff PRODH,prod+1"},
       [](Cell& c) { return Differs("prod", c.Var("prod", 2), (c.Var("fa") * 201) & 0xFFFF); }},
      {"product_plusw", {"18F452"}, {}, {"ASM lfsr 0,PRODL-1", "ASM movlw 1", "ASM setf PLUSW0"},
       {"fa = fa + .1", "ASM movf fa,w", "ASM mullw .201", "ASM movff PRODL,prod", "ASM movff PRODH,prod+1"},
       [](Cell& c) { return Differs("prod", c.Var("prod", 2), (c.Var("fa") * 201) & 0xFFFF); }},
      // The address register by its bank's offset (EEADR & 0x7F) in the
      // bank selected before it.
      {"eeprom_masked", all, {}, {"ASM movlw 0x07", "ASM movwf EEADR & 0xFF, 0"}, {"PEEK .5, a1"}, peek,
       {{"16F84A", {"ASM banksel EEADR", "ASM movlw 0x07", "ASM movwf EEADR & 0x7F"}},
        {"16F628A", {"ASM bsf STATUS,RP0", "ASM movlw 0x07", "ASM movwf EEADR & 0x7F", "ASM bcf STATUS,RP0"}},
        {"12F675", {"ASM banksel EEADR", "ASM movlw 0x07", "ASM movwf (EEADR & 0x7F)"}},
        {"16F877A", {"ASM bsf STATUS,RP1", "ASM movlw 0x07", "ASM movwf EEADR & 0x7F", "ASM bcf STATUS,RP1"}}},
       true},
      // The program's own macro with conditional lines: the write after an
      // EXITM its condition passes over, the pointer loaded on the branch
      // its parameter takes, the pointer stepped in a WHILE loop.
      {"eeprom_macro_exitm", all, {"ASM putif EEADR, 7"}, {"ASM putif EEADR, 7"},
       {"ASM putif MACRO reg, v", "ASM IF v == 0", "ASM EXITM", "ASM ENDIF", "ASM banksel reg", "ASM movlw v",
        "ASM movwf reg", "ASM ENDM", "PEEK .5, a1"},
       peek, {}, true},
      {"eeprom_macro_if", all, {}, {},
       {"ASM pick MACRO which", "ASM IF which == 1", "ASM movlw LOW EEADR", "ASM ELSE", "ASM movlw LOW TMR0",
        "ASM ENDIF", "ASM ENDM", "PEEK .5, a1"},
       peek, eepromPointer({"ASM pick 1", "ASM movwf FSR"}, {"ASM pick 1", "ASM movwf FSR0L"}), true},
      {"eeprom_macro_while", all, {}, {},
       {"ASM step3 MACRO reg", "ASM k SET 0", "ASM WHILE k < 3", "ASM incf reg,f", "ASM k SET k + 1", "ASM ENDW",
        "ASM ENDM", "PEEK .5, a1"},
       peek, eepromPointer({"ASM movlw LOW EEADR - 3", "ASM movwf FSR", "ASM step3 FSR"},
                     {"ASM movlw LOW EEADR - 3", "ASM movwf FSR0L", "ASM step3 FSR0L"}),
       true},
      // A write the reader cannot place (the pointer taken from a
      // variable) may be any register's: the routine keeps what the main
      // program writes (the EEPROM's registers).
      {"unplaced", all, {"ASM movf i,w", "ASM movwf FSR", "ASM clrf INDF"},
       {"ASM movf i,w", "ASM movwf FSR0L", "ASM clrf FSR0H", "ASM clrf INDF0"}, {"ASM movlw v", "ASM movwf i", "PEEK .5, a1"},
       peek, {}, true, {"EEADR", "EEDATA"}},
  };
  for (const Case& k : cases)
    for (const Chip& chip : kChips) {
      if (!k.chips.contains(chip.name)) continue;
      SCOPED_TRACE(std::string(k.name) + " on " + chip.name);
      Lines program = {"DIM fa AS BYTE", "DIM prod AS WORD", "DIM ar(7) AS BYTE", "DIM i AS BYTE", "DIM sum AS BYTE",
                       "DIM v AS BYTE",  "DIM num AS BYTE",  "DIM a1 AS BYTE",    "DIM a2 AS BYTE", "DIM a3 AS BYTE",
                       "DIM hits AS WORD", "fa = .0",        "num = .139",        "top:"};
      program.insert(program.end(), k.main.begin(), k.main.end());
      program.insert(program.end(), {"check:", "GOTO top", "SUB " + Timer0Flag(chip.name), "INC hits"});
      const auto own = k.handlerOn.find(chip.name);
      const Lines& handler = own != k.handlerOn.end() ? own->second : Is(chip, {"18F452"}) ? k.handler18 : k.handler14;
      program.insert(program.end(), handler.begin(), handler.end());
      program.push_back("END SUB");
      CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_by_address", k.name + std::string(chip.name)),
                              Ticked(chip, nullptr));
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      qorsim::DataEeprom eeprom;
      if (k.eeprom) {
        b.sim->Attach(eeprom);
        eeprom.SetData(5, 0xA5);
        eeprom.SetData(7, 0x3C);
      }
      Cell c{chip, b};
      int wrong = 0;
      int passes = 0;
      std::string first;
      for (; passes < 3000; ++passes) {
        if (!c.RunTo("check", 200000)) break;
        const std::string fault = k.check(c);
        if (!fault.empty() && wrong++ == 0) first = "pass " + std::to_string(passes) + ": " + fault;
        c.sim().Step();
      }
      EXPECT_EQ(passes, 3000);
      EXPECT_EQ(wrong, 0) << "wrong in " << wrong << " of " << passes << " passes, first " << first;
      EXPECT_GT(c.Var("hits", 2), 20u);
      // The registers the routine keeps, where the chip has them.
      for (const std::string& reg : k.saved) {
        const bool wideOnly = reg.starts_with("PROD") || reg.starts_with("TBL") || reg == "TABLAT" || reg == "PCLATU";
        if (wideOnly && !Is(chip, {"18F452"})) continue;
        bool kept = false;
        bool inRoutine = false;
        for (const std::string& line : b.asmLines) {
          if (line == "High_Int") inRoutine = true;
          if (!inRoutine) continue;
          if (line.find("retfie") != std::string::npos) break;
          kept = kept || line.find(" " + reg + ",") != std::string::npos;
        }
        EXPECT_TRUE(kept) << reg << " not kept";
      }
    }
}

// The program counter's latches, written by a handler and by the main
// program on the 18 series, are kept by the routine; the 14-bit routine
// keeps PCLATH always.
TEST(RunMatrixShared, TheRoutineKeepsTheProgramCounterLatchesBothWrite) {
  struct Case {
    const char* device;
    const char* main;
    const char* handler;
    bool kept;
  };
  const Case cases[] = {
      {"18F452", "ASM movwf PCLATH", "ASM movwf 0xFFA", true},
      {"18F452", "ASM movwf PCLATU", "ASM clrf PCLATH", true},
      {"18F452", "ASM nop", "ASM movwf PCLATH", false},
      {"16F877A", "ASM movwf PCLATH", "ASM movwf 0x0A", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + ": " + k.main + " / " + k.handler);
    const Chip chip{k.device, "PORTB", "RB", 1};
    const Lines program = {"DIM h AS BYTE", "top:", k.main, "GOTO top", "SUB " + Timer0Flag(chip.name), k.handler,
                           "INC h", "END SUB"};
    const CellBuild b = BuildCell(program, k.device, CellFolder("run_matrix_shared_latches", k.device + std::string(k.handler)),
                                  Ticked(chip, nullptr));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    bool kept = false;
    for (const std::string& line : b.asmLines)
      kept = kept || line.find("PCLATH,PCLATH_temp") != std::string::npos;
    EXPECT_EQ(kept, k.kept);
  }
}

// A program whose handlers share a table read is written a second time; its
// messages are those of one compile, and so is what the program does.
TEST(RunMatrixShared, AProgramWrittenAgainSaysItsMessagesOnce) {
  const Chip& chip = kChips[4];  // 18F452
  const Lines program = {"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM h1 AS BYTE",
                         "DIM h2 AS BYTE", "DIM h3 AS BYTE", "num = .139", "RX a1", "DECBCD num a1 a2 a3", "done:",
                         "GOTO done", "SUB TMR0IF", "DECBCD num h1 h2 h3", "END SUB"};
  CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared", "messages_once"), Ticked(chip, nullptr));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  const auto saves = [](const std::string& line) { return line.find("TBLPTRL,TBLPTRL_temp") != std::string::npos; };
  ASSERT_TRUE(std::any_of(b.asmLines.begin(), b.asmLines.end(), saves)) << "not written again";
  const std::vector<std::string> expected = {"8 - RX " + veldrano::LoadText(523), "Total errors = 0",
                                             "Total messages = 1"};
  EXPECT_EQ(b.diagnostics, expected);
  Cell c{chip, b};
  Values({{"a1", kSegments[1]}, {"a2", kSegments[3]}, {"a3", kSegments[9]}}, 400000)(c);
}

// Timer 0 and the USART module beside a handler of their own flag: one error
// at the main program's line, naming both owners (text 77). The second owner
// is refused at its line, the later one.
TEST(RunMatrixShared, TimerZeroAndUsartBesideTheirHandlersAreOneError) {
  struct OwnerCase {
    const char* name;
    Lines program;  // "SUB @" is the timer-0 handler
    bool usart;
  };
  const OwnerCase cases[] = {
      {"sleep_beside_reload", {"top:", "SLEEP 200", "GOTO top", ">SUB @", "TMR0 = .6", "END SUB"}, false},
      {"usart_receive_beside_rcif",
       {"DIM y AS BYTE", "DIM hv AS BYTE", "top:", "USART RECEIVE y", "GOTO top", ">SUB RCIF", "INC hv", "END SUB"},
       true},
  };
  for (const OwnerCase& k : cases)
    for (const Chip& chip : kChips) {
      // The software USART has no flag of its own.
      if (k.usart && !Is(chip, {"16F628A", "16F877A", "18F452"})) continue;
      SCOPED_TRACE(std::string(k.name) + " on " + chip.name);
      SharedCase shared{k.name, k.program, nullptr, {}, 0};
      if (Is(chip, {"18F452"}))
        for (std::string& line : shared.program)
          if (line == "TMR0 = .6") line = "TMR0L = .6";
      std::set<long> tested;
      const Configure page = [&chip, usart = k.usart](veldrano::ProjectModel& m) {
        if (!usart) return;
        const bool b = Is(chip, {"16F628A"});
        veldrano::compiler::testing::WireUsart(m, b ? "PORTB,1" : "PORTC,7", b ? "PORTB,2" : "PORTC,6", b ? 1 : 2);
        m.InterruptFlagBits[1] = "RCIF";
        m.InterruptEnabled[1] = 1;
      };
      const CellBuild b =
          BuildCell(Program(shared, chip, tested), chip.name,
                    CellFolder("run_matrix_shared_owners", k.name + std::string(chip.name)), Ticked(chip, page));
      EXPECT_EQ(b.errors, 1) << Dump(b);
      EXPECT_EQ(RefusalFault(b, tested, 77), "") << Dump(b);
    }
}

// Both priorities of the 18F452: a high-priority handler that reads a table
// interrupts a low-priority one that reads a table too; the main program
// reads none. The high routine gives the low one its table pointer back.
TEST(RunMatrixShared, AHighHandlerGivesALowHandlersTableReadBack) {
  const Chip& chip = kChips[4];  // 18F452
  const Lines program = {"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM h1 AS BYTE",
                         "DIM h2 AS BYTE", "DIM h3 AS BYTE", "DIM runs AS WORD", "DIM good AS WORD", "num = .139",
                         "runs = .0", "good = .0", "done:", "GOTO done", "SUB TMR1IF",
                         "DECBCD num a1 a2 a3", "INC runs", "IF a3 = 0x6F THEN INC good", "END SUB", "SUB TMR0IF",
                         "DECBCD num h1 h2 h3", "END SUB"};
  CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared", "priorities"),
                          Ticked(chip, LowTimerOne(1)));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  const auto high = std::find(b.asmLines.begin(), b.asmLines.end(), "High_Int");
  const auto end = std::find_if(high, b.asmLines.end(),
                                [](const std::string& line) { return line.find("retfie") != std::string::npos; });
  EXPECT_TRUE(std::any_of(high, end, [](const std::string& line) {
    return line.find("TBLPTRL,TBLPTRL_temp") != std::string::npos;
  })) << "the high routine keeps no copy of the table pointer";
  b.sim->RunUntilCycle(2000000);
  EXPECT_EQ(b.Value("good", 2), b.Value("runs", 2));
}

// ON TIMER beside a low-priority handler on the 18F452: its handler is the
// high routine's, so timer 0 interrupts there; both handlers and the main
// program's table reads run right.
TEST(RunMatrixShared, OnTimerBesideALowHandlerInterruptsAtHighPriority) {
  const Chip& chip = kChips[4];  // 18F452
  const Lines program = {"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM h1 AS BYTE",
                         "DIM h2 AS BYTE", "DIM h3 AS BYTE", "DIM lows AS BYTE", "num = .139", "lows = .0",
                         "TMR1H = .255", "ON TIMER 1 DECBCD num h3 h2 h1", "TIMER ON", "top:", "DECBCD num a1 a2 a3",
                         "check:", "GOTO top", "SUB TMR1IF", "TMR1H = .255", "INC lows", "END SUB"};
  CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared", "on_timer_low"),
                          LowTimerOne(0));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  Cell c{chip, b};
  int wrong = 0;
  for (int pass = 0; pass < 300; ++pass) {
    if (!c.RunTo("check", 20000)) break;
    wrong += c.Var("a1") != kSegments[1] || c.Var("a3") != kSegments[9];
    c.sim().Step();
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(c.Var("h3"), kSegments[1]) << "ON TIMER's handler";
  EXPECT_EQ(c.Var("h1"), kSegments[9]) << "ON TIMER's handler";
  EXPECT_GT(c.Var("lows"), 0u) << "the low handler";
}

// The statement ON TIMER runs, where it leaves timer 0 alone, builds and
// runs at every event on each device class: a count, an EEPROM byte, a
// table read.
TEST(RunMatrixShared, OnTimersStatementRunsAtEveryEventWhereItLeavesTheTimerAlone) {
  struct Case {
    const char* statement;
    std::function<void(Cell&)> check;
  };
  const Case cases[] = {
      {"INC x", [](Cell& c) { EXPECT_NEAR(c.Var("x"), 50, 3); }},
      {"PEEK .6, hv", [](Cell& c) { EXPECT_EQ(c.Var("hv"), 0x5Au); }},
      {"DECBCD num h3 h2 h1",
       [](Cell& c) {
         EXPECT_EQ(c.Var("h3"), kSegments[1]);
         EXPECT_EQ(c.Var("h2"), kSegments[3]);
         EXPECT_EQ(c.Var("h1"), kSegments[9]);
       }},
  };
  for (const Chip& chip : kChips)
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(chip.name) + ": " + k.statement);
      const Lines program = {"DIM x AS BYTE", "DIM hv AS BYTE", "DIM num AS BYTE", "DIM h1 AS BYTE", "DIM h2 AS BYTE",
                             "DIM h3 AS BYTE", "x = .0", "num = .139", std::string("ON TIMER 1 ") + k.statement,
                             "TIMER ON", "top:", "GOTO top"};
      const std::string folder = std::string("on_timer_statement_") + chip.name + "_" + std::string(k.statement).substr(0, 3);
      CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared", folder), nullptr);
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      qorsim::DataEeprom eeprom;
      b.sim->Attach(eeprom);
      eeprom.SetData(6, 0x5A);
      Cell c{chip, b};
      ASSERT_TRUE(c.RunTo("top"));
      // 50 events of 1 ms at 4 MHz, read back in the main program.
      b.sim->RunUntilCycle(b.sim->Cycles() + 50000);
      ASSERT_TRUE(c.RunTo("top"));
      k.check(c);
    }
}

// A handler that the program enables itself, unticked, is served beside
// the main program's PEEK as a ticked one is: the main program's byte stays
// right.
TEST(RunMatrixShared, AHandlerTheProgramEnablesItselfGivesTheEepromBack) {
  for (const Chip& chip : kChips) {
    SCOPED_TRACE(chip.name);
    const bool q18 = Is(chip, {"18F452"});
    const Lines program = {"DIM v AS BYTE", "DIM hv AS BYTE", std::string(q18 ? "TMR0IE" : "T0IE") + " = .1",
                           "GIE = .1", "top:", "PEEK .5 v", "check:", "GOTO top", "SUB " + Timer0Flag(chip.name),
                           "PEEK .6 hv", "END SUB"};
    const std::filesystem::path folder = CellFolder("run_matrix_shared", std::string("self_enabled") + chip.name);
    CellBuild b = BuildCell(program, chip.name, folder,
                            [](veldrano::ProjectModel& m) {
                              m.TimerSettings[0].Psa = 1;
                              m.TimerSettings[0].Enable = 1;
                              m.TimerSettings[0].LBit = 1;
                            });
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    LoadFactoryCalibration(*b.sim);
    qorsim::DataEeprom eeprom;
    b.sim->Attach(eeprom);
    eeprom.SetData(5, 0xA5);
    eeprom.SetData(6, 0x5A);
    Cell c{chip, b};
    int wrong = 0;
    for (int pass = 0; pass < 3000; ++pass) {
      if (!c.RunTo("check")) break;
      wrong += c.Var("v") != 0xA5;
      c.sim().Step();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(c.Var("hv"), 0x5Au);
  }
}

// The program written a second time for its handlers' context is what one
// compile that starts with that context writes: the same lines, include
// file, array macro file and messages.
TEST(RunMatrixShared, TheSecondWriteIsWhatOneCompileOfItsContextWrites) {
  struct Case {
    const char* name;
    const char* device;
    Lines program;
    bool lcd = false;
  };
  const Case cases[] = {
      // A text in the project's include file, an array element by a variable
      // index in the macro file, a message.
      {"eeprom_text_array",
       "16F877A",
       {"DIM v AS BYTE", "DIM i AS BYTE", "DIM hv AS BYTE", "DIM arr(4) AS BYTE", "i = .2", "RX v", "top:",
        "PEEK .5 v", "arr(i) = v", "LOCATE 1 1", "PRINT \"abc\"", "GOTO top", "SUB T0IF", "PEEK .6 hv", "END SUB"},
       true},
      {"table_read_18",
       "18F452",
       {"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM arr(4) AS BYTE", "DIM i AS BYTE",
        "i = .1", "top:", "DECBCD num a1 a2 a3", "arr(i) = a1", "PRINT \"abc\"", "GOTO top", "SUB TMR0IF",
        "DECBCD num a3 a2 a1", "END SUB"},
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Chip chip{k.device, "PORTB", "RB", 1};
    const Configure page = Ticked(chip, [&](veldrano::ProjectModel& m) {
      if (k.lcd) LcdPage(chip, m);
    });
    struct Written {
      std::vector<std::string> lines, diagnostics;
      std::string include, macros;
      veldrano::compiler::HandlerContext context;
    };
    const auto write = [&](const veldrano::compiler::HandlerContext* start) {
      veldrano::compiler::testing::CompileFixture f(k.program, -1, k.device);
      page(*f.model);
      veldrano::MemoryMessageBox messages;
      EXPECT_TRUE(veldrano::SaveProjectSettings(*f.model, messages).ok());
      if (start) f.compiler->handlerContext = *start;
      veldrano::compiler::CompileProject(*f.compiler);
      Written w;
      const std::string folder = f.folder.filename().string();
      for (std::string line : f.Asm()) {
        for (std::size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), "@");
        w.lines.push_back(line);
      }
      w.diagnostics = f.diagnostics.lines;
      const std::string& project = f.model->ProjectPath;
      w.include = common::ReadFileBytes(veldrano::compiler::DerivedProjectPath(project, ".inc")).value_or("");
      w.macros = common::ReadFileBytes(veldrano::compiler::ArrayMacroFilePath(project)).value_or("");
      w.context = f.compiler->handlerContext;
      return w;
    };
    const Written twice = write(nullptr);
    ASSERT_FALSE(twice.context.Empty()) << "not written again";
    const Written once = write(&twice.context);
    EXPECT_EQ(once.context, twice.context);
    EXPECT_EQ(twice.diagnostics, once.diagnostics);
    EXPECT_EQ(twice.include, once.include);
    EXPECT_EQ(twice.macros, once.macros);
    ASSERT_EQ(twice.lines.size(), once.lines.size());
    for (std::size_t i = 0; i < twice.lines.size(); ++i) EXPECT_EQ(twice.lines[i], once.lines[i]) << "line " << i;
  }
}

// The copies of a shared context take RAM on a small chip. A program that
// fills its RAM to the last byte without them is, with them, one error at a
// line of the program; never a wrong build.
TEST(RunMatrixShared, ASharedContextThatDoesNotFitIsOneError) {
  for (const char* device : {"16F84A", "12F675"}) {
    const Chip chip{device, "PORTB", "RB", 1};
    bool sawBuilt = false, sawRefused = false;
    for (int extra = 30; extra <= 70 && !(sawBuilt && sawRefused); ++extra) {
      Lines program = {"DIM v AS BYTE", "DIM hv AS BYTE"};
      for (int n = 0; n < extra; ++n) program.push_back("DIM x" + std::to_string(n) + " AS BYTE");
      program.insert(program.end(), {"top:", "PEEK .5 v", "GOTO top", "SUB T0IF", "PEEK .6 hv", "END SUB"});
      SCOPED_TRACE(std::string(device) + " with " + std::to_string(extra) + " more bytes");
      const std::filesystem::path folder = CellFolder("run_matrix_shared_full", device + std::to_string(extra));
      const CellBuild b = BuildCell(program, device, folder, Ticked(chip, nullptr));
      if (!b.Refused()) {
        EXPECT_EQ(b.assemblerErrors, "");
        sawBuilt = true;
        continue;
      }
      sawRefused = true;
      // Said once, at a line of the program.
      const std::set<std::string> distinct(b.diagnostics.begin(), b.diagnostics.end());
      EXPECT_EQ(distinct.size(), b.diagnostics.size()) << Dump(b);
      EXPECT_FALSE(b.linesWithDiagnostics.empty()) << Dump(b);
      for (const long line : b.linesWithDiagnostics) EXPECT_LT(line, static_cast<long>(program.size())) << Dump(b);
    }
    EXPECT_TRUE(sawBuilt && sawRefused);
  }
}

}  // namespace
