// What a written program's handlers share with its main program: the
// registers each side writes, and the context the interrupt routines keep.
#include "veldrano/compiler/compile/shared_writes.h"
#include "veldrano/compiler/core/read_written_program.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "veldrano/compiler/skeleton/interrupt_section.h"

namespace {

using namespace veldrano::compiler;
using Lines = std::vector<std::string>;

// A program of the compiler's shape: the table read macro, the vector and
// the routine calling the handler, then the statements' lines of the main
// program and of the handler, and a routine both may call.
struct Program {
  Lines lines;
  std::set<std::size_t> statements;
};

Program Build(const Lines& main, const Lines& handler) {
  Program p;
  p.lines = {"Get@Tab MACRO   Table,OffSet", "        movwf   TBLPTRL", "        TBLRD*", "        MOVF    TABLAT, 0",
             "        ENDM", kHighVectorMarker, "        ORG     0x0008", "        goto    High_Int", "High_Int",
             "        btfsc   INTCON,2", "        call    LABEL_T0IF", "        retfie  0X00", "LABELmain",
             // the start-up: no statement wrote it
             "        movlw   1", "        movwf   ADCON0", "LABEL_top"};
  const auto add = [&p](const Lines& lines) {
    for (const std::string& line : lines) {
      p.statements.insert(p.lines.size());
      p.lines.push_back(line);
    }
  };
  add(main);
  p.lines.push_back("        goto    LABELmain");
  p.lines.push_back("LABEL_T0IF");
  add(handler);
  p.lines.insert(p.lines.end(), {"        return", "LABEL_multiply", "        mulwf   WREG2",
                                 "        btfsc   STATUS,0", "        goto    LABEL_more", "        return",
                                 "LABEL_more", "        movwf   TBLPTRH", "        return"});
  return p;
}

ProgramWrites Writes(const Program& p, CoreWidth core, const RegisterMapView& map = {}) {
  return WritesOf(
      WrittenProgram(p.lines, core, map), [&p](std::size_t line) { return p.statements.contains(line); },
      CycleCounter(core, SelectionWords{}, ReadWrittenProgram(p.lines, {})->Macros()));
}

TEST(SharedWrites, EachSideWritesWhatItsCodeAndItsRoutinesWrite) {
  const Program p = Build({"        call    LABEL_multiply"}, {"        Get@Tab  tab,WREG1", "        movwf   EEADR"});
  const ProgramWrites w = Writes(p, CoreWidth::Bits16);
  // The macro by its definition, the table read's latch by the instruction table.
  for (const char* name : {"TBLPTRL", "TABLAT", "EEADR"}) EXPECT_TRUE(w.high.contains(name)) << name;
  // The called routine on every way through it; the start-up is no statement's.
  for (const char* name : {"PRODL", "PRODH", "TBLPTRH"}) EXPECT_TRUE(w.main.contains(name)) << name;
  EXPECT_FALSE(w.main.contains("ADCON0"));
  EXPECT_FALSE(w.main.contains("EEADR"));
}

// A routine that a macro calls is the caller's, in the main program and in
// a handler alike.
TEST(SharedWrites, TheRoutinesAMacroCallsAreFollowed) {
  Program p = Build({"        Mul@Call"}, {"        Mul@Call"});
  p.lines.insert(p.lines.begin(), {"Mul@Call MACRO", "        call    LABEL_multiply", "        ENDM"});
  std::set<std::size_t> shifted;
  for (const std::size_t line : p.statements) shifted.insert(line + 3);
  p.statements = shifted;
  const ProgramWrites w = Writes(p, CoreWidth::Bits16);
  for (const char* name : {"PRODL", "PRODH", "TBLPTRH"}) {
    EXPECT_TRUE(w.main.contains(name)) << name;
    EXPECT_TRUE(w.high.contains(name)) << name;
  }
}

TEST(SharedWrites, AGroupIsKeptWhenBothSidesWriteIt) {
  const std::set<std::string> qor18 = {"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT", "PRODL",
                                       "PRODH",   "EEADR",   "EEDATA",  "ADCON0"};
  const std::set<std::string> qor16 = {"EEADR", "EEDATA", "EEADRH", "EEDATH", "ADCON0"};
  const Lines tableRead = {"        Get@Tab  tab,WREG1"};
  const Lines multiply = {"        call    LABEL_multiply"};
  const Lines increment = {"        incf    WREG1,1"};
  struct Case {
    const char* what;
    CoreWidth core;
    Lines main, handler;
    HandlerContext context;
  };
  const Case cases[] = {
      {"a table read on both sides",
       CoreWidth::Bits16,
       tableRead,
       tableRead,
       {{"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT"}, false, false}},
      {"a table read in the handler only", CoreWidth::Bits16, increment, tableRead, {}},
      {"a table read in the main program only", CoreWidth::Bits16, tableRead, increment, {}},
      {"a handler that reads no table", CoreWidth::Bits16, tableRead, {}, {}},
      {"the hardware multiply in a routine both call",
       CoreWidth::Bits16,
       multiply,
       multiply,
       {{"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT", "PRODL", "PRODH"}, false, false}},
      {"the data EEPROM, with the registers the device has",
       CoreWidth::Bits14,
       {"        movwf   EEADR"},
       {"        movwf   EEADR"},
       {{"EEADR", "EEADRH", "EEDATA", "EEDATH"}, true, false}},
      {"the A/D converter: held, not saved",
       CoreWidth::Bits14,
       {"        movwf   ADCON0"},
       {"        movwf   ADCON0"},
       {{}, false, true}},
      {"a handler's conversion beside the start-up's setting only",
       CoreWidth::Bits14,
       increment,
       {"        movwf   ADCON0"},
       {}},
  };
  for (const Case& k : cases) {
    const std::set<std::string>& device = k.core == CoreWidth::Bits16 ? qor18 : qor16;
    const HandlerContext found =
        SharedContextOf(Writes(Build(k.main, k.handler), k.core), k.core,
                        [&device](std::string_view n) { return device.contains(std::string(n)); });
    EXPECT_EQ(found.saved, k.context.saved) << k.what;
    EXPECT_EQ(found.eeprom, k.context.eeprom) << k.what;
    EXPECT_EQ(found.adc, k.context.adc) << k.what;
  }
}

// A side that writes where the reader cannot place it writes every group:
// the routine keeps each group the other side writes, and the whole context
// it can keep when both sides write so. A conversion is held then.
TEST(SharedWrites, AWriteTheReaderCannotPlaceTakesEveryGroup) {
  const std::set<std::string> product = {"PRODL"};
  const std::set<std::string> none = {};
  const Lines all = {"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT", "PRODL", "PRODH", "EEADR", "EEADRL",
                     "EEADRH",  "EEDATA",  "EEDATL",  "EEDATH", "REG232", "PCLATH", "PCLATU"};
  struct Case {
    const char* what;
    ProgramWrites writes;
    Lines high;
    bool adc;
  };
  ProgramWrites handlerUnknown{none, none, product};
  handlerUnknown.highUnknown = true;
  ProgramWrites mainUnknown{product, none, none};
  mainUnknown.mainUnknown = true;
  ProgramWrites lowUnknown{product, none, none};
  lowUnknown.lowUnknown = true;
  ProgramWrites both{none, none, none};
  both.highUnknown = true;
  both.mainUnknown = true;
  ProgramWrites neither{none, none, none};
  neither.highUnknown = true;
  const Case cases[] = {
      {"the handler, beside a main program that multiplies", handlerUnknown, {"PRODL", "PRODH"}, false},
      {"the main program, beside a handler that multiplies", mainUnknown, {"PRODL", "PRODH"}, false},
      {"the low routine, beside a high one that multiplies", lowUnknown, {"PRODL", "PRODH"}, false},
      {"both sides", both, all, true},
      {"the handler, beside a main program that writes no group", neither, {}, false},
  };
  for (const Case& k : cases) {
    const HandlerContext found = SharedContextOf(k.writes, CoreWidth::Bits16, [](std::string_view) { return true; });
    EXPECT_EQ(found.saved, k.high) << k.what;
    EXPECT_EQ(found.adc, k.adc) << k.what;
  }
  // Read from a program: the pointer taken from a variable.
  const Program p = Build({"        call    LABEL_multiply"},
                          {"        movf    WREG1,0", "        movwf   FSR0L", "        clrf    INDF0"});
  const ProgramWrites w = Writes(p, CoreWidth::Bits16);
  EXPECT_TRUE(w.highUnknown);
  EXPECT_FALSE(w.mainUnknown);
}

// Two priorities: the high routine keeps what it shares with the low
// routine or the main program, the low routine what it shares with the
// main program.
TEST(SharedWrites, EachPriorityKeepsWhatTheCodeItInterruptsWrites) {
  const std::set<std::string> table = {"TBLPTRL", "TABLAT"};
  const std::set<std::string> product = {"PRODL"};
  const Lines tableGroup = {"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT"};
  struct Case {
    const char* what;
    ProgramWrites writes;  // high, low, main
    Lines high, low;
  };
  const Case cases[] = {
      {"a table read in both routines only", {table, table, product}, tableGroup, {}},
      {"a table read in the low routine and the main program", {product, table, table}, {}, tableGroup},
      {"a table read in the high routine and the main program", {table, product, table}, tableGroup, {}},
      {"a table read everywhere", {table, table, table}, tableGroup, tableGroup},
  };
  for (const Case& k : cases) {
    const HandlerContext found = SharedContextOf(k.writes, CoreWidth::Bits16, [](std::string_view) { return true; });
    EXPECT_EQ(found.saved, Lines(k.high)) << k.what;
    EXPECT_EQ(found.savedLow, Lines(k.low)) << k.what;
  }
}

// A library's result bit (bit 0 of WREG5, also named ALIAS) beside a
// state bit of its byte (bit 1): the routine gives the bit back where its
// code and the code it interrupts both write it alone, by its name or by
// its register and number, the register by either of its names.
TEST(SharedWrites, AResultBitIsGivenBackWhereBothSidesWriteIt) {
  const DataPlace error = {0x20, 0};
  const std::vector<NamedBit> results = {{"I2C_Error", error}};
  RegisterMapView map;
  map.addressOf = [](std::string_view name) -> std::optional<long> {
    if (name == "WREG5" || name == "ALIAS") return 0x20;
    if (name == "WREG1") return 0x21;
    return std::nullopt;
  };
  map.bitOf = [error](std::string_view name) -> std::optional<DataPlace> {
    if (name == "I2C_Error") return error;
    return std::nullopt;
  };
  // The error bit is written after a loop, past the skip that ends it.
  const Lines routine = {"LABEL_send", "        decfsz  WREG1,1", "        goto    LABEL_send",
                         "        bcf     WREG5,0", "        return"};
  struct Case {
    const char* what;
    Lines main, handler;
    Lines givenBack;
  };
  const Case cases[] = {
      {"both sides, the main program's in a called routine", {"        call    LABEL_send"},
       {"        bsf     WREG5,0"}, {"I2C_Error"}},
      {"the handler only", {"        incf    WREG1,1"}, {"        call    LABEL_send"}, {}},
      {"the main program only", {"        call    LABEL_send"}, {"        incf    WREG1,1"}, {}},
      {"the state bit of its byte on both sides", {"        bsf     WREG5,1"}, {"        bcf     WREG5,1"}, {}},
      {"the byte by another name", {"        bsf     ALIAS,0"}, {"        bcf     WREG5,0"}, {"I2C_Error"}},
      {"the bit by its name", {"        bsf     I2C_Error"}, {"        bcf     WREG5,0"}, {"I2C_Error"}},
      {"by address in a bank not known", {"        bsf     0x20,0"}, {"        bcf     WREG5,0"}, {"I2C_Error"}},
      {"the whole byte is no bit written alone", {"        clrf    WREG5"}, {"        bsf     I2C_Error"}, {}},
      // The handler reaches the routine through the program's own macro,
      // by a call or by a jump out of its body, its target a parameter.
      {"through a macro's call", {"        call    LABEL_send"}, {"        viaCall LABEL_send"}, {"I2C_Error"}},
      {"through a macro's jump", {"        call    LABEL_send"}, {"        viaJump LABEL_send"}, {"I2C_Error"}},
      // A write the reader cannot place, on either side, may be the bit.
      {"the handler writes where the reader cannot place it", {"        call    LABEL_send"},
       {"        movf    WREG1,0", "        movwf   FSR", "        bsf     INDF,0"}, {"I2C_Error"}},
      {"the main program writes where the reader cannot place it",
       {"        movf    WREG1,0", "        movwf   FSR", "        clrf    INDF"}, {"        call    LABEL_send"},
       {"I2C_Error"}},
  };
  for (const Case& k : cases) {
    Program p = Build(k.main, k.handler);
    p.lines.insert(p.lines.end(), routine.begin(), routine.end());
    p.lines.insert(p.lines.begin(), {"viaCall MACRO  where", "        call    where", "        ENDM",
                                     "viaJump MACRO  where", "        goto    where", "        ENDM"});
    std::set<std::size_t> shifted;
    for (const std::size_t line : p.statements) shifted.insert(line + 6);
    p.statements = shifted;
    HandlerContext found;
    AddGivenBackBits(Writes(p, CoreWidth::Bits14, map), results, found);
    EXPECT_EQ(found.givenBack, k.givenBack) << k.what;
    EXPECT_EQ(found.givenBackLow, Lines{}) << k.what;
  }
  // Two priorities: the high routine gives back what the low routine or the
  // main program writes too, the low routine what the main program writes.
  const std::set<DataPlace> bit = {error};
  const std::set<DataPlace> none = {};
  struct PriorityCase {
    const char* what;
    std::set<DataPlace> high, low, main;
    Lines givenHigh, givenLow;
  };
  const PriorityCase priorities[] = {
      {"both routines", bit, bit, none, {"I2C_Error"}, {}},
      {"the low routine and the main program", none, bit, bit, {}, {"I2C_Error"}},
      {"everywhere", bit, bit, bit, {"I2C_Error"}, {"I2C_Error"}},
  };
  for (const PriorityCase& k : priorities) {
    ProgramWrites writes;
    writes.highBits = k.high;
    writes.lowBits = k.low;
    writes.mainBits = k.main;
    HandlerContext found;
    AddGivenBackBits(writes, results, found);
    EXPECT_EQ(found.givenBack, k.givenHigh) << k.what;
    EXPECT_EQ(found.givenBackLow, k.givenLow) << k.what;
  }
}

}  // namespace
