// Programs as users write them, compiled from BASIC and run on the simulator
// on every device class: tabs, capitals, comments, every literal form in the
// user's ASM lines that select their own bank; FUNCTION results, DECASC and
// DECBCD after THEN and ** in the same forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "basic_program.h"
#include "serial_display.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using veldrano::compiler::testing::BuildRunProgram;

using Lines = std::vector<std::string>;
using Configure = std::function<void(veldrano::ProjectModel&)>;

uint32_t At(const qorsim::NameAddresses& at, const std::string& name) {
  EXPECT_TRUE(at.count(name)) << name;
  return at.count(name) ? at.at(name) : 0;
}

// Builds and runs to LABEL_done; the 12F675's calibration word is a retlw.
qorsim::BasicProgram RunToDone(const Lines& source, const std::string& device, const std::string& name,
                         const Configure& configure = {}) {
  qorsim::BasicProgram p = BuildRunProgram("written_forms_run", source, device, name, configure);
  if (!p.sim) return p;
  if (p.sim->Registers().count("OSCCAL")) p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});
  if (p.sim->RunUntilLabel("LABEL_done", 3000000) != qorsim::StopReason::kReached) {
    ADD_FAILURE() << device << ": " << name << " does not reach done";
    p.sim.reset();
  }
  return p;
}

uint32_t Value(const qorsim::BasicProgram& p, const std::string& name, int bytes) {
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | p.sim->Read(At(at, name) + static_cast<uint32_t>(k));
  return v;
}

// 0x85 is a bank-1 register on every 14-bit chip (TRISA, TRISIO); the run
// selects bank 1 in its own way, writes b'101' there by address and leaves
// bank 1 or 0 selected. x and pad(.18) are written after it in bank 0.
TEST(WrittenFormsRun, FourteenBitRunSelectsItsBankInEveryForm) {
  const std::vector<std::pair<const char*, Lines>> runs = {
      {"tabs", {"ASM\tBSF\tSTATUS,RP0", "ASM\tMOVLW\t0X05", "ASM\tMOVWF\t0x85", "ASM\tBCF\tSTATUS,RP0"}},
      {"bit_number", {"ASM bsf STATUS,5 ; bank one", "ASM movlw b'101'", "ASM movwf 0x85 ; tris", "ASM bcf STATUS,5"}},
      {"address", {"ASM bsf 0x03,5", "ASM movlw .5", "ASM movwf 0x85", "ASM bcf 3,RP0"}},
      {"left_in_bank_1", {"asm bsf STATUS,RP0", "asm movlw 5", "asm movwf 0x85", "asm bcf INTCON,T0IF"}},
      {"whole_status", {"ASM movlw 0x20", "ASM iorwf STATUS,F", "ASM movlw 'A'-.60", "ASM movwf 0x85"}},
      {"banksel", {"ASM BANKSEL TRISA", "ASM movlw 0x5", "ASM movwf 0x85", "ASM nop ; stays"}},
  };
  for (const char* device : {"16F877A", "16F628A", "16F84A", "12F675"}) {
    for (const auto& [name, run] : runs) {
      SCOPED_TRACE(std::string(device) + " " + name);
      const std::string tris = std::string(device) == "12F675" ? "TRISIO" : "TRISA";
      Lines source = {"DIM pad(.20) AS BYTE", "DIM x AS BYTE", "pad(.19) = .1 'c", "x = 0x1 ' c"};
      for (std::string line : run) {
        if (const std::size_t k = line.find("TRISA"); k != std::string::npos) line.replace(k, 5, tris);
        source.push_back(line);
      }
      source.insert(source.end(), {"x = 'A'", "pad(.18) = b'1001'", "done:", "GOTO done"});
      const qorsim::BasicProgram p = RunToDone(source, device, std::string("fourteen_") + name);
      if (!p.sim) continue;
      EXPECT_EQ(p.sim->Read(0x85) & 0x07, 0x05u) << tris;
      EXPECT_EQ(Value(p, "x", 1), 0x41u);
      const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
      EXPECT_EQ(p.sim->Read(At(at, "pad") + 18), 9u);
      EXPECT_EQ(p.sim->Read(At(at, "pad") + 19), 1u);
    }
  }
}

// The bank left by a line whose names only the assembler's reading knows:
// a #define of STATUS,RP0, an EQU of STATUS, a #define of the instruction.
// Bank 1 is left selected; the BASIC lines after it write in bank 0.
TEST(WrittenFormsRun, NamesTheAssemblerKnowsLeaveTheirBank) {
  const std::vector<std::pair<const char*, Lines>> runs = {
      {"defined_bit", {"ASM #define BK1 STATUS,RP0", "ASM bsf BK1", "ASM movlw 5", "ASM movwf 0x85"}},
      {"equ_register", {"ASM STQ equ STATUS", "ASM bsf STQ,RP0", "ASM movlw 5", "ASM movwf 0x85"}},
      {"defined_instruction", {"ASM #define TOBANK1 bsf STATUS,RP0", "ASM TOBANK1", "ASM movlw 5", "ASM movwf 0x85"}},
  };
  for (const char* device : {"16F877A", "16F628A", "16F84A", "12F675"}) {
    for (const auto& [name, run] : runs) {
      SCOPED_TRACE(std::string(device) + " " + name);
      Lines source = {"DIM pad(.20) AS BYTE", "DIM x AS BYTE", "pad(.19) = .1", "x = 0x1"};
      source.insert(source.end(), run.begin(), run.end());
      source.insert(source.end(), {"x = 'A'", "pad(.18) = b'1001'", "done:", "GOTO done"});
      const qorsim::BasicProgram p = RunToDone(source, device, std::string("named_") + name);
      if (!p.sim) continue;
      EXPECT_EQ(p.sim->Read(0x85) & 0x07, 0x05u);
      EXPECT_EQ(Value(p, "x", 1), 0x41u);
      const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
      EXPECT_EQ(p.sim->Read(At(at, "pad") + 18), 9u);
    }
  }
}

// BSR 1 by the user's line in each form, then 0x10 with the access operand
// 1 (0x110) set; x and big(.150) after the run in their own banks.
TEST(WrittenFormsRun, EighteenSeriesRunSelectsItsBankInEveryForm) {
  const std::vector<std::pair<const char*, Lines>> runs = {
      {"caps", {"ASM MOVLB 1", "ASM SETF 0x10,1 ; c"}},
      {"binary", {"ASM movlb b'1'", "ASM setf 0x10,BANKED"}},
      {"tabs", {"ASM\tmovlb\t0x01", "ASM\tsetf\t0x10, 1"}},
      {"movwf_bsr", {"ASM movlw .1", "ASM movwf BSR", "ASM setf 0x10,1"}},
      {"movff", {"ASM movlw 1", "ASM movff WREG,BSR", "ASM setf 0x10,1"}},
      {"incf_bsr", {"ASM clrf BSR", "ASM incf BSR,F", "ASM setf 0x10,1"}},
      {"bsr_address", {"ASM movlw 1", "ASM movwf 0xFE0,0", "ASM setf 0x10,1"}},
  };
  for (const char* device : {"18F452", "18F4550"}) {
    for (const auto& [name, run] : runs) {
      SCOPED_TRACE(std::string(device) + " " + name);
      Lines source = {"DIM big(.200) AS BYTE", "DIM x AS BYTE", "big(.3) = .1", "x = 0x1"};
      source.insert(source.end(), run.begin(), run.end());
      source.insert(source.end(), {"x = 'A'", "big(.150) = b'1001'", "done:", "GOTO done"});
      const qorsim::BasicProgram p = RunToDone(source, device, std::string("eighteen_") + name);
      if (!p.sim) continue;
      const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
      ASSERT_GE(At(at, "big"), 0x100u);
      EXPECT_EQ(p.sim->Read(0x110), 0xFFu);
      EXPECT_EQ(Value(p, "x", 1), 0x41u);
      EXPECT_EQ(p.sim->Read(At(at, "big") + 150), 9u);
      EXPECT_EQ(p.sim->Read(At(at, "big") + 3), 1u);
    }
  }
}

// A FUNCTION heading written in any case, with a comment, declares a wide
// result: the sum, product and quotient keep their width on every chip.
TEST(WrittenFormsRun, FunctionResultsInEveryWrittenForm) {
  struct Form {
    const char* heading;
    const char* start;
    int bytes;
    uint32_t sum, product, quotient;
  };
  const Form forms[] = {
      {"FUNCTION total (a AS BYTE) AS WORD 'c", "0x3E8", 2, 2000, 6000, 285},
      {"Function total (a As Byte) As Word ' c", "b'1111101000'", 2, 2000, 6000, 285},
      {"function\ttotal (a AS BYTE) AS word", ".1000", 2, 2000, 6000, 285},
      {"FUNCTION total (a AS BYTE) AS LONG", ".100000", 3, 200000, 600000, 28571},
  };
  for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    for (std::size_t k = 0; k < std::size(forms); ++k) {
      const Form& f = forms[k];
      SCOPED_TRACE(std::string(device) + " " + f.heading);
      const Lines source = {f.heading,
                            "END FUNCTION",
                            "DIM fac AS BYTE",
                            std::string("total = ") + f.start,
                            std::string("total = total + ") + f.start,
                            "fac = .3",
                            "total = total * fac",
                            "total = total / 0x15",
                            "done:",
                            "GOTO done"};
      const qorsim::BasicProgram p = RunToDone(source, device, "function_" + std::to_string(k));
      if (!p.sim) continue;
      EXPECT_EQ(Value(p, "total", f.bytes), f.quotient);
    }
  }
}

// DECASC and DECBCD after THEN in lower case, with literal forms and comments.
TEST(WrittenFormsRun, ConversionAfterThenInEveryWrittenForm) {
  const Lines source = {"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM s1 AS BYTE",
                        "DIM s2 AS BYTE",  "DIM s3 AS BYTE", "num = 0xD1",
                        "if num = .209 then decasc num a1 a2 a3 'c",
                        "IF num = b'11010001' THEN DECBCD num s1 s2 s3 'c", "done:", "GOTO done"};
  for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    const qorsim::BasicProgram p = RunToDone(source, device, "after_then");
    if (!p.sim) continue;
    const char digits[] = "209";
    for (int k = 0; k < 3; ++k) {
      const std::string n = std::to_string(k + 1);
      EXPECT_EQ(Value(p, "a" + n, 1), static_cast<uint32_t>(digits[k])) << n;
      EXPECT_EQ(Value(p, "s" + n, 1), qorsim::kSevenSegmentDigits[digits[k] - '0']) << n;
    }
  }
}

// ** of byte variables and literals beside the 1-Wire page on the small chips.
TEST(WrittenFormsRun, HighByteProductBesideTheOneWirePageOnEveryChip) {
  const Lines source = {"DIM aa AS BYTE", "DIM h1 AS BYTE", "DIM h2 AS BYTE", "DIM h3 AS BYTE", "aa = .250",
                        "h1 = aa ** aa 'c", "h2 = aa ** 0xFA", "h3 = 'A' ** aa ' c", "done:", "GOTO done"};
  const std::pair<const char*, const char*> chips[] = {
      {"16F84A", "PORTB,3"}, {"16F628A", "PORTB,3"}, {"12F675", "GPIO,2"}, {"16F877A", "PORTB,3"}, {"18F452", "PORTB,3"}};
  for (const auto& [device, dq] : chips) {
    SCOPED_TRACE(device);
    const std::string pin = dq;
    const qorsim::BasicProgram p = RunToDone(source, device, "high_byte", [&](veldrano::ProjectModel& m) {
      m.OWire.Enable = true;
      m.OWire.DQpin = pin;
    });
    if (!p.sim) continue;
    EXPECT_EQ(Value(p, "h1", 1), 0xF4u);
    EXPECT_EQ(Value(p, "h2", 1), 0xF4u);
    EXPECT_EQ(Value(p, "h3", 1), 65u * 250u >> 8);
  }
}

// Elements of arrays in the upper banks, each statement after a write of an
// array in another bank: the rotates, NOT, INC, DEC, the bit statements, an
// expression and a condition over both banks reach their own elements.
TEST(WrittenFormsRun, ElementStatementsBetweenUpperBanks) {
  struct Chip {
    const char* device;
    Lines fill;  // declarations that push t, o and fb upwards
  };
  const Chip chips[] = {
      {"16F877A", {"DIM f0(.80) AS BYTE", "DIM t(.80) AS BYTE", "DIM o(.60) AS BYTE"}},
      {"16F628A", {"DIM t(.60) AS BYTE", "DIM o(.40) AS BYTE"}},
      {"18F452", {"DIM f0(.250) AS BYTE", "DIM f1(.250) AS BYTE", "DIM t(.250) AS BYTE", "DIM o(.250) AS BYTE"}},
      {"18F4550", {"DIM f0(.250) AS BYTE", "DIM f1(.250) AS BYTE", "DIM t(.250) AS BYTE", "DIM o(.250) AS BYTE"}},
  };
  struct Operation {
    const char* statement;
    const char* array;
    int index;
    unsigned value;
  };
  // The bits: values after the last of them.
  const Operation ops[] = {
      {"ROTATE t(.0) LEFT 'c", "t", 0, 10}, {"ROTATE t(1) RIGHT", "t", 1, 2},    {"NOT t(0x2)", "t", 2, 0xFA},
      {"INC t(b'11')", "t", 3, 6},          {"DEC t(.4)", "t", 4, 4},            {"t(.5) = o(.2) + t(.6)", "t", 5, 8},
      {"IF t(.7) = .5 AND o(.3) = .3 THEN t(.8) = .9", "t", 8, 9},               {"ON fb(.9)", "fb_REG", 1, 0x04},
      {"TOGGLE fb(.10)", "fb_REG", 1, 0x04}, {"OFF fb(.9)", "fb_REG", 1, 0x04},  {"ROTATE o(.11) LEFT", "o", 11, 6},
  };
  for (const Chip& chip : chips) {
    SCOPED_TRACE(chip.device);
    Lines source = chip.fill;
    source.push_back("DIM fb(.16) AS BIT");
    for (int k = 0; k <= 8; ++k) source.push_back("t(." + std::to_string(k) + ") = .5");
    source.insert(source.end(), {"t(.6) = .5", "o(.2) = .3", "o(.3) = .3", "o(.11) = .3"});
    for (const Operation& op : ops) {
      source.push_back(std::string(op.array) == "o" ? "t(.20) = .1" : "o(.20) = .1");
      source.push_back(op.statement);
    }
    source.insert(source.end(), {"done:", "GOTO done"});
    const qorsim::BasicProgram p = RunToDone(source, chip.device, "upper_banks");
    if (!p.sim) continue;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
    for (const Operation& op : ops)
      EXPECT_EQ(p.sim->Read(At(at, op.array) + static_cast<uint32_t>(op.index)), op.value) << op.statement;
  }
}

// The highest PWM frequency at several oscillators, written as a decimal
// and a hex literal: at it the program builds with PR2 0; one hertz past it
// the compile refuses the line.
TEST(WrittenFormsRun, HighestPwmFrequencyAtEveryOscillator) {
  struct Clock {
    const char* hz;
    long highest;
  };
  const Clock clocks[] = {{"4000000", 1000000}, {"8000000", 2000000}, {"20000000", 5000000}, {"3686400", 921600}};
  auto hex = [](long v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", v);
    return std::string(text);
  };
  for (const char* device : {"16F877A", "16F628A", "18F452"}) {
    for (const Clock& clock : clocks) {
      for (const long frequency : {clock.highest, clock.highest + 1}) {
        for (const std::string& written : {"." + std::to_string(frequency), hex(frequency)}) {
          SCOPED_TRACE(std::string(device) + " " + clock.hz + " " + written);
          const Lines source = {"PWM 1 " + written + " .0 'c", "PWMON 1", "done:", "GOTO done"};
          const std::string hz = clock.hz;
          const auto configure = [&](veldrano::ProjectModel& m) {
            m.OscillatorHz = hz;
            m.PwmSettings.IndCCP[1] = 3;
            veldrano::MemoryMessageBox messages;
            if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
          };
          const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("written_forms_run") /
                                               (std::string("pwm_") + device);
          std::filesystem::remove_all(folder);
          try {
            qorsim::BasicProgram p = qorsim::BuildBasicProgram(source, device, folder, configure);
            const bool refused = std::any_of(p.diagnostics.begin(), p.diagnostics.end(), [](const std::string& l) {
              return l.find("Non possible Pwm with this frequency") != std::string::npos;
            });
            EXPECT_EQ(refused, frequency > clock.highest);
            if (frequency > clock.highest) continue;
            ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
            EXPECT_EQ(p.sim->ReadRegister("PR2"), 0);
          } catch (const qorsim::SimError& e) {
            EXPECT_GT(frequency, clock.highest) << e.what();
            EXPECT_NE(std::string(e.what()).find("Non possible Pwm with this frequency"), std::string::npos) << e.what();
          }
        }
      }
    }
  }
}

// A routine the program uses only after THEN (or in a subroutine reached by
// CALL): the program writes the routine and the line does its work.
TEST(WrittenFormsRun, RoutinesUsedOnlyAfterThen) {
  struct Form {
    const char* line;
    const char* variable;
    int bytes;
    uint32_t value;
  };
  const Form forms[] = {
      {"IF nn = .7 THEN r = nn * m 'c", "r", 1, 63},
      {"if nn = 0x7 then r = .200 / nn", "r", 1, 28},
      {"IF nn = b'111' THEN r = aa ** aa", "r", 1, 0xF4},
      {"IF nn = .7 THEN wv = wv * aa", "wv", 2, 2500},
      {"IF nn = .7 THEN wv = wv / nn", "wv", 2, 1},
      {"IF nn = .7 THEN PAUSE 100", "nn", 1, 7},
      {"IF nn = .7 THEN RND r", "nn", 1, 7},
      {"IF nn = .7 THEN DECASC nn a1 a2 a3", "a3", 1, '7'},
  };
  for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    for (std::size_t k = 0; k < std::size(forms); ++k) {
      const Form& f = forms[k];
      SCOPED_TRACE(std::string(device) + " " + f.line);
      for (const bool called : {false, true}) {
        Lines source = {"DIM nn AS BYTE",  "DIM m AS BYTE",  "DIM r AS BYTE",  "DIM aa AS BYTE", "DIM a1 AS BYTE",
                        "DIM a2 AS BYTE", "DIM a3 AS BYTE", "nn = .7",         "m = .9",         "aa = .250"};
        // ** only in a program of byte variables.
        if (std::string(f.line).find("**") == std::string::npos) {
          source.insert(source.begin(), "DIM wv AS WORD");
          source.push_back("wv = .10");
        }
        if (called) {
          source.insert(source.end(), {"CALL work", "GOTO done", "work:", f.line, "RETURN"});
        } else {
          source.push_back(f.line);
        }
        source.insert(source.end(), {"done:", "GOTO done"});
        const qorsim::BasicProgram p = RunToDone(source, device, "then_" + std::to_string(k));
        if (!p.sim) continue;
        EXPECT_EQ(Value(p, f.variable, f.bytes), f.value) << (called ? "called" : "inline");
      }
    }
  }
}

// The user's lines on a variable of another bank without a bank write of
// their own, with comments and tabs: each gets its selection and reaches it.
TEST(WrittenFormsRun, UserLinesOnAnotherBankWithComments) {
  struct Chip {
    const char* device;
    Lines big;
  };
  const Chip chips[] = {{"18F452", {"DIM big(.200) AS BYTE"}},
                        {"18F4550", {"DIM big(.200) AS BYTE"}},
                        {"16F877A", {"DIM big(.80) AS BYTE"}},
                        {"16F628A", {"DIM f0(.70) AS BYTE", "DIM big(.70) AS BYTE"}}};
  for (const Chip& chip : chips) {
    SCOPED_TRACE(chip.device);
    Lines source = chip.big;
    source.insert(source.end(), {"DIM x AS BYTE",
                          "x = .1",
                          "big(.60) = .2",
                          "x = .3",
                          "ASM movlw 0x3C ; c",
                          "ASM movwf big+5 ; store",
                          "ASM\tincf\tbig+6,F\t;c",
                          "ASM bsf big+7,3 ;c",
                          "ASM movwf big+8 ; a, b",
                          "x = .4",
                          "done:",
                          "GOTO done"});
    const qorsim::BasicProgram p = RunToDone(source, chip.device, "comments");
    if (!p.sim) continue;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
    const uint32_t bankSize = std::string(chip.device).rfind("18", 0) == 0 ? 0x100 : 0x80;
    EXPECT_NE(At(at, "big") / bankSize, At(at, "x") / bankSize) << "big and x in one bank";
    EXPECT_EQ(p.sim->Read(At(at, "big") + 5), 0x3Cu);
    EXPECT_EQ(p.sim->Read(At(at, "big") + 6), 1u);
    EXPECT_EQ(p.sim->Read(At(at, "big") + 7), 8u);
    EXPECT_EQ(p.sim->Read(At(at, "big") + 8), 0x3Cu);
    EXPECT_EQ(p.sim->Read(At(at, "big") + 60), 2u);
    EXPECT_EQ(Value(p, "x", 1), 4u);
  }
}

// Wide scalars and elements with a variable index in the upper banks: loops,
// conditions and arithmetic over them, each after a write to another bank.
TEST(WrittenFormsRun, WideAndIndexedVariablesInTheUpperBanks) {
  struct Chip {
    const char* device;
    Lines fill;
  };
  const Chip chips[] = {
      {"16F877A", {"DIM f0(.80) AS BYTE", "DIM t(.80) AS BYTE", "DIM o(.60) AS BYTE"}},
      {"18F452", {"DIM f0(.250) AS BYTE", "DIM f1(.250) AS BYTE", "DIM t(.250) AS BYTE", "DIM o(.250) AS BYTE"}},
      {"18F4550", {"DIM f0(.250) AS BYTE", "DIM f1(.250) AS BYTE", "DIM t(.250) AS BYTE", "DIM o(.250) AS BYTE"}},
  };
  for (const Chip& chip : chips) {
    SCOPED_TRACE(chip.device);
    Lines source = chip.fill;
    source.insert(source.end(),
                  {"DIM i AS BYTE", "DIM wa AS WORD", "DIM la AS LONG", "DIM sv AS BYTE", "o(.1) = .1",
                   "FOR i = .0 TO .9 'c", "o(.2) = i", "t(i) = i + .1", "NEXT i", "o(.3) = .1", "wa = .1000",
                   "o(.4) = .1", "la = .70000", "o(.5) = .1", "INC wa", "o(.6) = .1", "la = la + wa", "o(.7) = .1",
                   "i = .5", "o(.8) = .1", "IF t(i) = .6 THEN sv = .1", "o(.9) = .1", "sv = sv + t(i)", "o(.10) = .1",
                   "DO", "INC t(i)", "o(.11) = .1", "LOOP WHILE t(i) < .9", "o(.12) = .1",
                   "SELECT CASE t(.9)", "CASE IS = .10", "sv = sv + .100", "CASE ELSE", "sv = .0", "END SELECT",
                   "done:", "GOTO done"});
    const qorsim::BasicProgram p = RunToDone(source, chip.device, "wide_indexed");
    if (!p.sim) continue;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
    EXPECT_GE(At(at, "t"), std::string(chip.device) == "16F877A" ? 0x110u : 0x200u) << "t below the upper banks";
    for (uint32_t k = 0; k <= 9; ++k) EXPECT_EQ(p.sim->Read(At(at, "t") + k), k == 5 ? 9u : k + 1) << k;
    EXPECT_EQ(Value(p, "wa", 2), 1001u);
    EXPECT_EQ(Value(p, "la", 3), 71001u);
    EXPECT_EQ(Value(p, "sv", 1), 107u);
  }
}

// The user's skip before a BASIC line on a variable of another bank: that
// line's bank selection would stand under the skip, so the build is refused
// at the skip rather than run wrong.
TEST(WrittenFormsRun, UserSkipBeforeABasicLineOfAnotherBankIsRefused) {
  struct Chip {
    const char* device;
    Lines fill;
  };
  const Chip chips[] = {{"16F877A", {"DIM f0(.80) AS BYTE", "DIM big(.80) AS BYTE"}},
                        {"18F452", {"DIM big(.200) AS BYTE"}}};
  for (const Chip& chip : chips) {
    SCOPED_TRACE(chip.device);
    Lines source = chip.fill;
    // Fillers take the RAM every bank reaches.
    const bool qor18 = std::string(chip.device).rfind("18", 0) == 0;
    for (int k = 0; k < (qor18 ? 140 : 16); ++k) source.push_back("DIM g" + std::to_string(k) + " AS BYTE");
    source.insert(source.end(), {"DIM x AS BYTE", "x = .1", "big(.71) = .1", "big(.70) = .1",
                                 "ASM btfss big+.71,0", "INC x", "done:", "GOTO done"});
    const std::filesystem::path folder =
        veldrano::compiler::testing::TestFolder("written_forms_run") / (std::string("user_skip_") + chip.device);
    std::filesystem::remove_all(folder);
    try {
      qorsim::BuildBasicProgram(source, chip.device, folder);
      ADD_FAILURE() << "built";
    } catch (const qorsim::SimError& e) {
      EXPECT_NE(std::string(e.what()).find("the bank selection above this skip changes the bank it tests"),
                std::string::npos)
          << e.what();
    }
  }
}

// The user's run reaches bank 3 by RP1 and RP0, and by IRP and FSR; the
// BASIC lines after it reach elements of banks 0 and 3 by a variable index.
TEST(WrittenFormsRun, FourteenBitRunInTheUpperBanksThenIndexedElements) {
  const Lines source = {"DIM f0(.80) AS BYTE", "DIM hi(.80) AS BYTE", "DIM lo(.20) AS BYTE", "DIM i AS BYTE", "DIM nx AS BYTE",
                        "lo(.1) = .1",         "hi(.1) = .1",
                        "ASM bsf STATUS,RP1 ; bank 3", "ASM bsf STATUS,RP0", "ASM movlw b'101'",
                        "ASM movwf 0x1EF", "ASM bsf STATUS,IRP", "ASM movlw 0xEE", "ASM movwf FSR",
                        "ASM movlw 'A'", "ASM movwf INDF", "i = .3", "lo(i) = .7", "hi(i) = .8", "nx = hi(i)", "INC i",
                        "lo(i) = nx", "done:", "GOTO done"};
  const qorsim::BasicProgram p = RunToDone(source, "16F877A", "upper_run");
  if (!p.sim) return;
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  EXPECT_GE(At(at, "hi"), 0x110u);
  EXPECT_LT(At(at, "lo"), 0x70u);
  EXPECT_EQ(p.sim->Read(0x1EF), 5u);
  EXPECT_EQ(p.sim->Read(0x1EE), 0x41u);
  EXPECT_EQ(p.sim->Read(At(at, "lo") + 3), 7u);
  EXPECT_EQ(p.sim->Read(At(at, "hi") + 3), 8u);
  EXPECT_EQ(p.sim->Read(At(at, "lo") + 4), 8u);
}

// The head's macros written by the user on an element of another bank: RLF
// and RRF on the 18 series (macros over a file instruction), after a write
// to another bank, without and after the user's own BANKSEL.
TEST(WrittenFormsRun, UserMacroLinesOnAnotherBank) {
  for (const char* device : {"18F452", "18F4550", "16F877A"}) {
    const bool qor18 = std::string(device).rfind("18", 0) == 0;
    for (const char* select : {"", "ASM BANKSEL big"}) {
      SCOPED_TRACE(std::string(device) + " " + select);
      Lines source = qor18 ? Lines{"DIM big(.200) AS BYTE", "DIM o(.250) AS BYTE"}
                           : Lines{"DIM f0(.80) AS BYTE", "DIM big(.80) AS BYTE", "DIM o(.60) AS BYTE"};
      source.insert(source.end(), {"DIM r AS BYTE", "big(.5) = .3", "big(.6) = .12", "big(.7) = .5", "o(.9) = .1",
                                   "ROTATE r LEFT"});
      if (*select) source.push_back(select);
      source.insert(source.end(), {"ASM bcf STATUS,C", "ASM rlf big+.5,1 ; twice", "ASM bcf STATUS,C",
                                   "ASM rrf big+.6,F", "ASM\tcomf\tbig+.7,1", "o(.8) = .2", "done:", "GOTO done"});
      const qorsim::BasicProgram p = RunToDone(source, device, std::string("user_macros_") + (*select ? "sel" : "none"));
      if (!p.sim) continue;
      const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
      EXPECT_NE(At(at, "big") / (qor18 ? 0x100 : 0x80), At(at, "o") / (qor18 ? 0x100 : 0x80));
      EXPECT_EQ(p.sim->Read(At(at, "big") + 5), 6u);
      EXPECT_EQ(p.sim->Read(At(at, "big") + 6), 6u);
      EXPECT_EQ(p.sim->Read(At(at, "big") + 7), 0xFAu);
      EXPECT_EQ(p.sim->Read(At(at, "o") + 8), 2u);
      EXPECT_EQ(p.sim->Read(At(at, "o") + 9), 1u);
    }
  }
}

// ** in a program of byte variables (a BYTE FUNCTION among them) beside the
// RC5, Motor and GP2 pages on the small chips.
TEST(WrittenFormsRun, HighByteProductBesideWideningPagesOnSmallChips) {
  struct Case {
    const char* device;
    const char* page;
    Configure configure;
  };
  const std::vector<Case> cases = {
      {"16F628A", "rc5",
       [](veldrano::ProjectModel& m) {
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "PORTB,0";
         m.Rc5.Tx_port = "PORTB,1";
         m.Rc5.StartBit = 1;
       }},
      {"16F84A", "rc5",
       [](veldrano::ProjectModel& m) {
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "PORTB,0";
         m.Rc5.Tx_port = "PORTB,1";
         m.Rc5.StartBit = 1;
       }},
      {"16F628A", "motor", [](veldrano::ProjectModel& m) { m.Mot[0] = {false, 1, "100", "PORTB4/7"}; }},
      {"16F84A", "motor", [](veldrano::ProjectModel& m) { m.Mot[0] = {false, 1, "100", "PORTB4/7"}; }},
      {"12F675", "gp2",
       [](veldrano::ProjectModel& m) {
         m.GP2.Enable = true;
         m.GP2.MMpin[0] = "GPIO,0";
         m.PinoutSettings.Adfm = 1;
       }},
  };
  const Lines source = {"FUNCTION half (a AS BYTE) AS BYTE", "END FUNCTION", "DIM aa AS BYTE", "DIM hh AS BYTE",
                        "aa = .250", "half = .125", "hh = aa ** aa 'c", "half = half ** aa", "done:", "GOTO done"};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + " " + k.page);
    const qorsim::BasicProgram p = RunToDone(source, k.device, std::string("high_byte_") + k.page, k.configure);
    if (!p.sim) continue;
    EXPECT_EQ(Value(p, "hh", 1), 0xF4u);
    EXPECT_EQ(Value(p, "half", 1), 125u * 250u >> 8);
  }
}

// A FUNCTION heading after the lines that use its result, and DECASC of that
// result after THEN: the result is as wide as the heading says.
TEST(WrittenFormsRun, FunctionHeadingAfterItsUse) {
  const Lines source = {"DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM a4 AS BYTE", "DIM a5 AS BYTE",
                        "total = .1000", "total = total + .1000",
                        "IF total > .1999 THEN DECASC total a1 a2 a3 a4 a5 'c", "done:", "GOTO done",
                        "FUNCTION total (a AS BYTE) AS WORD", "END FUNCTION"};
  for (const char* device : {"16F628A", "16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    const qorsim::BasicProgram p = RunToDone(source, device, "function_after");
    if (!p.sim) continue;
    EXPECT_EQ(Value(p, "total", 2), 2000u);
    const char digits[] = "02000";
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Value(p, "a" + std::to_string(k + 1), 1), static_cast<uint32_t>(digits[k]));
  }
}

// The user's bank write in every written form is seen as one: the compiler
// selects no bank on the user's lines after it.
TEST(WrittenFormsRun, UsersBankWriteSeenInEveryForm) {
  const char* const kForms[] = {"bsf STATUS,RP0 ; bank one", "bsf STATUS , RP0", "BSF STATUS,RP0",
                                "bsf 0x03,5 ; c",           "bsf STATUS,5\t;c", "bsf 3,RP0",
                                "BANKSEL TRISA ; c",        "banksel\tTRISA"};
  for (const char* device : {"16F877A", "16F628A", "16F84A"}) {
    for (const char* form : kForms) {
      SCOPED_TRACE(std::string(device) + " " + form);
      const Lines source = {"DIM x AS BYTE", "x = .1", std::string("ASM ") + form, "ASM movlw 0x05",
                            "ASM movwf TRISA", "ASM bcf STATUS,RP0", "x = .2", "done:", "GOTO done"};
      const qorsim::BasicProgram p = RunToDone(source, device, "bank_write_form");
      if (!p.sim) continue;
      EXPECT_EQ(p.sim->Read(0x85) & 0x07, 0x05u) << "TRISA";
      EXPECT_EQ(Value(p, "x", 1), 2u);
      const auto user = std::find_if(p.asmLines.begin(), p.asmLines.end(), [](const std::string& l) {
        return l.find("movlw\t0x05") != std::string::npos || l.find("movlw 0x05") != std::string::npos;
      });
      ASSERT_NE(user, p.asmLines.end());
      EXPECT_EQ((user + 1)->find("BANKSEL"), std::string::npos) << *(user + 1);
    }
  }
}

}  // namespace
