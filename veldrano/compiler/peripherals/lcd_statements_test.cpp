// The character LCD's set-up, routines and statements, and keypad INPUT: the
// lines written and the diagnostics.
#include <gtest/gtest.h>

#include <fstream>

#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

// Builds a line as the writer lays it out: eight blanks, the mnemonic padded to eight, then the
// operands, which thus start at index 16. Without operands the padding is left off, so a nop has
// no trailing blanks.
std::string I(const std::string& mnemonic, const std::string& operands = "") {
  std::string line = "        " + mnemonic;
  if (operands.empty()) return line;
  line.append(mnemonic.size() < 8 ? 8 - mnemonic.size() : 0, ' ');
  return line + operands;
}

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines from `from` up to and including `to`.
Lines Between(const Lines& lines, const std::string& from, const std::string& to) {
  // With either line missing the result is empty, so a comparison with expected lines fails
  // instead of reading past the end. The search for the end starts at the first line, so the next
  // return closes the routine asked for.
  auto first = std::find(lines.begin(), lines.end(), from);
  auto last = std::find(first, lines.end(), to);
  return last == lines.end() ? Lines{} : Lines(first, last + 1);
}

// RS PORTB,0, RW PORTB,1, E PORTB,2, data on port D; byte t, word wv, long
// x and the work registers declared.
class LcdTest : public ::testing::Test {
 protected:
  explicit LcdTest(const char* device = "16F877A") : x_(device) {
    for (const char* b : {"WREG1", "WREG2", "TABREG", "LCDREG", "t"}) x_.Byte(b);
    x_.Word("wv");
    x_.Long("x");
    ProjectModel& m = c().model;
    // Entry 0 switches blink, 1 the 8-bit function set, 3 the cursor and 4 the LCD as a whole; the
    // tests below change them through the model.
    m.LcdSettings.Cek5 = {0, 1, 0, 0, 1};
    m.LcdSettings.BusyTest = true;
    m.LcdNBit = 1;
    m.PinAssignment[0] = "PORTB,0";
    m.PinAssignment[1] = "PORTB,1";
    m.PinAssignment[2] = "PORTB,2";
    m.PinAssignment[3] = "PORTD0/7";
    // Four line start addresses, then the reset time in microseconds.
    m.LcdLineAddress = {"0", "64", "20", "84", "10000"};
    // Diagnostics are headed with this number, hence the 12 in the expected messages.
    c().CurrentLine = 12;
  }

  Compiler& c() { return x_.c(); }
  const Lines& Diagnostics() const { return x_.Diagnostics(); }

  // Runs the pin set-up on the current model. Tests change the model first and call this again,
  // because bus, port and command bytes are worked out here.
  Lines SetUpPins() {
    x_.ClearOutput();
    SetupLcdPins(c(), CompileStatementTokens);
    return x_.Asm();
  }
  // One statement through EmitLcdStatement (or INPUT's emitter), after its
  // check has read the operands as a compile does.
  Lines Statement(const Lines& tokens) {
    x_.ClearOutput();
    auto& t = LineKeyForTests::Words(c());
    // Blanks the whole token list first, so operands of an earlier, longer statement cannot be
    // read by this one.
    t.assign(kLineTokenCount, std::string());
    std::copy(tokens.begin(), tokens.end(), t.begin());
    CheckStatement(c());
    // The code of a line its check refused is not written.
    if (c().StatementErrorFlag) return x_.Asm();
    if (vb::UCase(tokens[0]) == "INPUT")
      EmitKeyboardInput(c());
    else
      EmitLcdStatement(c());
    return x_.Asm();
  }
  // A statement after the library is written.
  Lines Later(const Lines& tokens) {
    // Entry 5 is the library's flag; with it set only the statement's own lines come out.
    c().records.LibraryEmittedFlags[5] = true;
    return Statement(tokens);
  }
  // Runs an emitter directly, so it can be given operands that CheckStatement has not read.
  // Clearing the output also drops the diagnostics, so each call is judged by its own messages.
  template <class Gen>
  Lines Written(Gen gen) {
    x_.ClearOutput();
    gen(c());
    return x_.Asm();
  }
  FoundRegister BitPlace(const std::string& name) {
    SymbolLookupContext lookup = c().Lookup();
    EXPECT_TRUE(FindBitSymbol(lookup, name, "")) << name;
    return c().model.device.FoundRegister;
  }

  ExprDevice x_;
};

// The same register offset and bit (PORTB has mirrors in other banks).
bool SamePlace(const FoundRegister& a, const FoundRegister& b) { return a.Address == b.Address && a.Bit == b.Bit; }

TEST_F(LcdTest, PinTextsWithCommaOrBlankAliasThePortBit) {
  c().model.PinAssignment[0] = "PORTB,3";
  c().model.PinAssignment[2] = "PORTB 5";
  SetUpPins();
  EXPECT_TRUE(Diagnostics().empty());
  EXPECT_TRUE(SamePlace(BitPlace("RS"), BitPlace("RB3")));
  EXPECT_TRUE(SamePlace(BitPlace("E"), BitPlace("RB5")));
  EXPECT_TRUE(SamePlace(BitPlace("RW"), BitPlace("RB1")));
  // Both forms are written as the bit operand.
  EXPECT_EQ(Written([](Compiler& k) { EmitLcdPinSet(k, "E"); }), Lines{I("bsf", "PORTB,5")});
  EXPECT_EQ(Written([](Compiler& k) { EmitLcdPinClear(k, "RS"); }), Lines{I("bcf", "PORTB,3")});
  // Pin names are matched in their exact case: rs writes nothing.
  EXPECT_EQ(Written([](Compiler& k) { EmitLcdPinSet(k, "rs"); }), Lines{});
}

TEST_F(LcdTest, SetupReadsTheBusAndPreparesTheCommands) {
  struct Case {
    const char* bus;
    LcdBus mode;
    const char* port;
  };
  // The range in the text picks the mode: 4/7 is the high nibble, 0/3 the low one and 0/7 all
  // eight bits, although Cek5[1] stays 1 throughout.
  for (const Case& k : {Case{"PORTC4/7", LcdBus::HighNibble, "PORTC"}, Case{"PORTA0/3", LcdBus::LowNibble, "PORTA"},
                        Case{"PORTD0/7", LcdBus::Eight, "PORTD"}}) {
    c().model.PinAssignment[3] = k.bus;
    SetUpPins();
    EXPECT_EQ(c().lcd.bus, k.mode) << k.bus;
    EXPECT_EQ(c().lcd.dataPort, k.port) << k.bus;
  }
  // 0x38 and the 0x28 below differ in 0x10, the controller's 8-bit interface bit, which follows
  // Cek5[1].
  EXPECT_EQ(c().lcd.commands.FunctionSet, 0x38);
  c().model.LcdSettings.Cek5[1] = 0;
  struct Display {
    int16_t cursor, blink;
    int64_t on;
    int64_t off;
  };
  // DisplayOn is 12 plus 2 for the cursor and 1 for blink, and DisplayOff is 4 less, so both set
  // give 15 and 11. A cursor entry of 2 does not count as set and gives 12.
  for (const Display& d : {Display{1, 1, 15, 11}, Display{0, 0, 12, 8}, Display{2, 0, 12, 8}}) {
    c().model.LcdSettings.Cek5[3] = d.cursor;
    c().model.LcdSettings.Cek5[0] = d.blink;
    SetUpPins();
    EXPECT_EQ(c().lcd.commands.DisplayOn, d.on);
    EXPECT_EQ(c().lcd.commands.DisplayOff, d.off);
  }
  EXPECT_EQ(c().lcd.commands.FunctionSet, 0x28);
  EXPECT_FALSE(Has(Diagnostics(), LoadText(19)));
}

// A bus of another range, a pin without its bit: message 19 is the
// refusal, which the project's check posts; the set-up then declares
// nothing and posts nothing.
TEST_F(LcdTest, PinAndBusTextsOfNoFormTheLcdTakesAreRefusedWithMessage19) {
  // Entry 3 is the bus and the others are pins. Refused are a range that is neither a nibble nor
  // the byte, a bus without a range, a pin without a separator, a bit above 7 and a bit with a
  // letter after it.
  for (const auto& [entry, text] : {std::pair<std::size_t, const char*>{3, "PORTD0/5"}, {3, "PORTD"}, {2, "PORTB2"},
                                    {2, "PORTB,8"}, {0, "PORTB,0x"}}) {
    SCOPED_TRACE(text);
    std::string& setting = c().model.PinAssignment[entry];
    const std::string kept = setting;
    setting = text;
    EXPECT_EQ(LcdSetupRefusal(c().model), LoadText(19));
    SetUpPins();
    EXPECT_TRUE(Diagnostics().empty());
    // A refused set-up leaves no trace: RS is unknown and FunctionSet still has its initial 0,
    // because no earlier set-up in this test succeeded.
    SymbolLookupContext lookup = c().Lookup();
    EXPECT_FALSE(FindBitSymbol(lookup, "RS", ""));
    EXPECT_EQ(c().lcd.commands.FunctionSet, 0);
    setting = kept;
  }
  EXPECT_EQ(LcdSetupRefusal(c().model), std::nullopt);
  // Not enabled: nothing to refuse.
  c().model.LcdSettings.Cek5[4] = 0;
  c().model.PinAssignment[2] = "PORTB2";
  EXPECT_EQ(LcdSetupRefusal(c().model), std::nullopt);
}

TEST_F(LcdTest, WithoutTheBusyTestRwIsNeitherDeclaredNorDriven) {
  c().model.LcdSettings.BusyTest = false;
  SetUpPins();
  SymbolLookupContext lookup = c().Lookup();
  EXPECT_FALSE(FindBitSymbol(lookup, "RW", ""));
  const Lines lines = Statement({"CLS"});
  EXPECT_FALSE(Has(lines, "LABEL_LCDbusy"));
  EXPECT_FALSE(Has(lines, I("call", "LABEL_LCDbusy")));
  for (const std::string& line : lines) EXPECT_EQ(line.find("PORTB,1"), std::string::npos) << line;
  // The wait stands before the byte goes out, not after it. LABEL_LCDCom1 lies behind the wait, so
  // a call to that entry sends at once.
  EXPECT_EQ(Between(lines, "LABEL_LCDCom", I("return")),
            (Lines{"LABEL_LCDCom", I("movwf", "LCDREG"), I("call", "LABEL_LCDdelay"), "LABEL_LCDCom1", I("clrwdt"),
                   I("bcf", "PORTB,0"), I("bsf", "PORTB,2"), I("movf", "LCDREG,0"), I("movwf", "PORTD"), I("bcf", "PORTB,2"),
                   I("return")}));
}

TEST_F(LcdTest, TheFirstStatementWritesTheLibraryBehindAJump) {
  c().model.LcdLineAddress[4] = "20000";  // longer than every wait of the start-up
  SetUpPins();
  c().records.LabelCounter = 3;
  const Lines lines = Statement({"CLS"});
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), I("goto", "LABELlcd"));
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"LABELlcd", I("movlw", ".1"), I("call", "LABEL_LCDComm")}));
  Lines labels;
  for (const std::string& line : lines)
    if (!line.empty() && line[0] != ' ') labels.push_back(line);
  // The delay's two loops take two label numbers: LabelCounter 3 + 3, then + 1.
  EXPECT_EQ(labels, (Lines{"LABEL_LCDreset", "LABEL_LCDdelay", "LABEL_4", "LABEL_5", "LABEL_LCDCom", "LABEL_LCDCom1",
                           "LABEL_LCDComm", "LABEL_LCDbusy", "LABEL_LCDbusy1", "LABEL_LCDloc", "LABEL_LCDprint", "LABELlcd"}));
  EXPECT_EQ(c().records.LabelCounter, 7);
  EXPECT_EQ(Statement({"cls"}), (Lines{I("movlw", ".1"), I("call", "LABEL_LCDComm")}));
  // The 8-bit busy routine.
  EXPECT_EQ(Between(lines, "LABEL_LCDbusy", I("return")),
            (Lines{"LABEL_LCDbusy", I("movlw", "b'11111111'"), I("movwf", "TRISD"), I("bcf", "PORTB,0"),
                   I("bsf", "PORTB,1"), "LABEL_LCDbusy1", I("clrwdt"), I("bsf", "PORTB,2"), I("movf", "PORTD,0"),
                   I("bcf", "PORTB,2"), I("andlw", "0x080"), I("btfss", "STATUS,Z"), I("goto", "LABEL_LCDbusy1"),
                   I("bcf", "PORTB,1"), I("movlw", "b'00000000'"), I("movwf", "TRISD"), I("return")}));
  // With eight data lines one transfer carries the byte, so LABEL_LCDComm has no second call.
  EXPECT_EQ(Between(lines, "LABEL_LCDComm", I("return")),
            (Lines{"LABEL_LCDComm", I("call", "LABEL_LCDCom"), I("return")}));
  // The wake-up on the 8-bit bus: three function sets through the entry
  // without a wait, each followed by its own.
  Lines reset = {"LABEL_LCDreset", I("bcf", "PORTB,0"), I("bcf", "PORTB,1"), I("bcf", "PORTB,2"),
                 I("call", "LABEL_LCDdelay")};
  // An HD44780 kind of controller cannot report busy before this wake-up is done, so the bytes go
  // through LABEL_LCDCom1, each followed by a fixed delay.
  for (int k = 0; k < 3; ++k)
    reset.insert(reset.end(),
                 {I("movlw", "0x30"), I("movwf", "LCDREG"), I("call", "LABEL_LCDCom1"), I("call", "LABEL_LCDdelay")});
  // After the wake-up come function set 0x38, display on without cursor (12), entry mode with the
  // address counting up (6) and return home (2), each through an entry that waits.
  reset.insert(reset.end(), {I("movlw", "b'00111000'"), I("call", "LABEL_LCDCom"), I("movlw", ".12"),
                             I("call", "LABEL_LCDCom"), I("movlw", "b'00000110'"), I("call", "LABEL_LCDCom"),
                             I("movlw", "b'00000010'"), I("call", "LABEL_LCDComm"), I("return")});
  EXPECT_EQ(Between(lines, "LABEL_LCDreset", I("return")), reset);
  EXPECT_FALSE(Has(lines, "LABEL_LCDprint1"));
}

// The 4-bit buses: the wake-up in front of the commands, the second nibble's
// entries, and the swap of the high-nibble bus.
TEST_F(LcdTest, FourBitBusesWakeTheControllerAndSendTwoNibbles) {
  c().model.LcdSettings.Cek5[1] = 0;
  c().model.LcdLineAddress[4] = "20000";  // longer than every wait of the start-up
  const Lines wakeNibble = {I("movwf", "LCDREG"), I("call", "LABEL_LCDCom1"), I("call", "LABEL_LCDdelay")};
  Lines wakeUp;
  // Until 0x20 has switched the controller to four bits it takes each transfer as a whole command,
  // so every value goes out as a single nibble.
  for (const char* value : {"0x30", "0x30", "0x30", "0x20"}) {
    wakeUp.push_back(I("movlw", value));
    wakeUp.insert(wakeUp.end(), wakeNibble.begin(), wakeNibble.end());
  }
  for (const char* bus : {"PORTD0/3", "PORTD4/7"}) {
    SCOPED_TRACE(bus);
    const bool high = std::string(bus) == "PORTD4/7";
    c().model.PinAssignment[3] = bus;
    // Lets the second bus write the library again; the flag is still set from the first.
    c().records.LibraryEmittedFlags[5] = false;
    SetUpPins();
    const Lines lines = Statement({"ON", "LCD"});
    const Lines reset = Between(lines, "LABEL_LCDreset", I("return"));
    ASSERT_GE(reset.size(), 5 + wakeUp.size());
    // Five lines stand in front of the wake-up: the label, three pin clears and the power-on wait.
    EXPECT_EQ(Lines(reset.begin() + 5, reset.begin() + 5 + static_cast<long>(wakeUp.size())), wakeUp);
    EXPECT_EQ(reset[5 + wakeUp.size()], I("movlw", "b'00101000'"));
    // Both nibbles come from LCDREG. On PORTD4/7 the swap moves the low nibble up to the wired
    // bits between the two calls; on PORTD0/3 the calls follow each other directly.
    Lines send = {I("call", "LABEL_LCDCom")};
    if (high) send.push_back(I("swapf", "LCDREG,1"));
    send.push_back(I("call", "LABEL_LCDCom1"));
    Lines comm = {"LABEL_LCDComm"};
    comm.insert(comm.end(), send.begin(), send.end());
    comm.push_back(I("return"));
    EXPECT_EQ(Between(lines, "LABEL_LCDComm", I("return")), comm);
    Lines on = {I("movlw", ".12")};
    on.insert(on.end(), send.begin(), send.end());
    EXPECT_EQ(Lines(lines.end() - static_cast<long>(on.size()), lines.end()), on);
    EXPECT_TRUE(Has(lines, "LABEL_LCDCom1"));
    EXPECT_TRUE(Has(lines, "LABEL_LCDprint1"));
    // Only the data half of the port turns to input for the status read.
    EXPECT_EQ(Between(lines, "LABEL_LCDbusy", I("iorwf", "TRISD,1")),
              (Lines{"LABEL_LCDbusy", I("movlw", high ? "0x0F0" : "0x00F"), I("iorwf", "TRISD,1")}));
    // The busy flag is read on the top data line: bit 7 on the high nibble, bit 3 on the low one.
    EXPECT_TRUE(Has(lines, I("andlw", high ? "0x080" : "0x008")));
  }
}

TEST_F(LcdTest, StatementLinesAfterTheLibrary) {
  SetUpPins();
  struct Case {
    Lines tokens;
    Lines lines;
  };
  const Case cases[] = {
      {{"LOCATE", "2", "5"}, {I("movlw", ".197"), I("call", "LABEL_LCDloc")}},
      {{"LOCATE", "1", "0"}, {I("movlw", ".128"), I("call", "LABEL_LCDloc")}},
      {{"CURSOR", "1", "0"}, {I("movlw", ".14"), I("call", "LABEL_LCDCom")}},
      {{"CURSOR", "0", "1"}, {I("movlw", ".13"), I("call", "LABEL_LCDCom")}},
      {{"LOCATE", "0x2", "b'101'"}, {I("movlw", ".197"), I("call", "LABEL_LCDloc")}},
      {{"OFF", "LCD"}, {I("movlw", ".8"), I("call", "LABEL_LCDCom")}},
      {{"rotate", "cursor", "right"}, {I("movlw", "b'00010100'"), I("call", "LABEL_LCDComm")}},
      {{"ROTATE", "LCD", "1"}, {I("movlw", "b'00011000'"), I("call", "LABEL_LCDComm")}},
      {{"ROTATE", "LCD", "0"}, {I("movlw", "b'00011100'"), I("call", "LABEL_LCDComm")}},
      {{"PRINT", ".65"}, {I("movlw", ".65"), I("call", "LABEL_LCDprint")}},
      {{"PRINT", "'A'"}, {I("movlw", "'A'"), I("call", "LABEL_LCDprint")}},
      {{"PRINT", "B'101'"}, {I("movlw", "B'101'"), I("call", "LABEL_LCDprint")}},
      {{"PRINT", "b'101'"}, {I("movlw", "b'101'"), I("call", "LABEL_LCDprint")}},
      {{"PRINT", "x"},
       {I("movf", "x+2,0"), I("call", "LABEL_LCDprint"), I("movf", "x+1,0"), I("call", "LABEL_LCDprint"),
        I("movf", "x,0"), I("call", "LABEL_LCDprint")}},
      {{"PRINT", "\"\""}, {}},
      {{"PRINT", "0x41", "&", "b'1000010'"},
       {I("movlw", "0x41"), I("call", "LABEL_LCDprint"), I("movlw", "b'1000010'"), I("call", "LABEL_LCDprint")}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Later(k.tokens), k.lines) << k.tokens[0] << " " << k.tokens[1];
    EXPECT_TRUE(Diagnostics().empty()) << k.tokens[0] << " " << k.tokens[1] << ": " << Diagnostics().front();
  }
}

TEST_F(LcdTest, ResetSendsTheClearOnlyTheFirstTime) {
  SetUpPins();
  // The clear's flag is separate from the library's, so this RESET is still the build's first
  // although the library counts as written.
  EXPECT_EQ(Later({"RESET"}), (Lines{I("call", "LABEL_LCDreset"), I("movlw", ".1"), I("call", "LABEL_LCDComm"),
                                     I("call", "LABEL_LCDreset")}));
  EXPECT_EQ(Later({"reset"}), Lines{I("call", "LABEL_LCDreset")});
}

TEST_F(LcdTest, PrintStringsReadTheirTablesInACountedLoop) {
  SetUpPins();
  c().records.LabelCounter = 7;
  EXPECT_EQ(Later({"PRINT", "\"HI\""}),
            (Lines{I("movlw", ".2"), I("movwf", "TABREG"), I("nop"), "LABELl_8", I("Get@Tab", "LABEL_7 , TABREG"),
                   I("nop"), I("call", "LABEL_LCDprint"), I("DECFSZ", "TABREG,1"), I("goto", "LABELl_8")}));
  EXPECT_EQ(c().records.LabelCounter, 8);
  std::ifstream in(ProjectIncludePath(c()));
  Lines include;
  for (std::string line; std::getline(in, line);) {
    // getline leaves the carriage return of a CRLF ending on the line, which would spoil the exact
    // comparisons.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    include.push_back(line);
  }
  // The slice ends at 'H', so finding 'I' inside it shows that the table holds the string back to
  // front; TABREG counting from 2 down to 1 then gives H before I.
  const Lines table = Between(include, "LABEL_7", I("retlw", "'H'"));
  ASSERT_FALSE(table.empty());
  EXPECT_TRUE(Has(table, I("retlw", "'I'")));

  // A string, a variable and a second string, each with its own calls.
  c().model.PinAssignment[3] = "PORTD4/7";
  SetUpPins();
  const Lines lines = Later({"PRINT", "\"T=\"", "&", "t", "&", "\"C\""});
  EXPECT_TRUE(Has(lines, I("Get@Tab", "LABEL_8 , TABREG")));
  EXPECT_TRUE(Has(lines, I("Get@Tab", "LABEL_9 , TABREG")));
  EXPECT_TRUE(Has(lines, I("movf", "t,0")));
  // One call and one swap for each of the three items, not for each character, because a string's
  // call stands once in its loop.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), I("call", "LABEL_LCDprint1")), 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), I("swapf", "LCDREG,1")), 3);
  EXPECT_EQ(c().records.LabelCounter, 10);

  // One character too many for TABREG.
  EXPECT_EQ(Later({"PRINT", "\"" + std::string(256, 'a') + "\""}), Lines{});
  // TABREG is one byte, so 255 is the longest count, and the refused string writes no line at all.
  EXPECT_EQ(Diagnostics(), Lines{"12 - String longer than 255 characters"});
}

TEST_F(LcdTest, LocateOfAnUnknownLineNamesItAndWritesTheColumn) {
  SetUpPins();
  c().records.LibraryEmittedFlags[5] = true;
  // Lines count from 1 to 4, so 0 and 5 lie just outside. The column alone is still sent, without
  // the 128, and the message names the line.
  for (int64_t line : {0, 5}) {
    EXPECT_EQ(Written([&](Compiler& k) { EmitLcdLocate(k, line, 3); }),
              (Lines{I("movlw", ".3"), I("call", "LABEL_LCDloc")}));
    EXPECT_EQ(Diagnostics(), Lines{"12 - " + std::to_string(line) + LoadText(20)});
  }
  // A line within range whose start address cannot be used is reported like an unknown one.
  c().model.LcdLineAddress[1] = "40000";
  Later({"LOCATE", "2", "3"});
  EXPECT_EQ(Diagnostics(), Lines{"12 - 2" + LoadText(20)});
}

TEST_F(LcdTest, TheResetDelayIsTheResetTimeInInstructionCycles) {
  SetUpPins();
  struct Case {
    const char* hz;
    const char* time;
    // A cycle is four oscillator periods, so cycles are microseconds times Hz / 4,000,000: 10000
    // at 20 MHz gives 50000, and at 32768 Hz 81.92, expected as 82. The 37 us floor turns 36 at 20
    // MHz into 37 * 5 = 185.
    int32_t cycles;
  };
  // Below 37 us the wait is what the controller needs after a byte.
  for (const Case& k : {Case{"4000000", "10000", 10000}, Case{"20000000", "10000", 50000},
                        Case{"32768", "10000", 82}, Case{"0", "10000", 0}, Case{"4000000", "10", 37},
                        Case{"20000000", "36", 185}}) {
    SCOPED_TRACE(k.hz);
    c().model.OscillatorHz = k.hz;
    c().model.LcdLineAddress[4] = k.time;
    const int32_t counter = c().records.LabelCounter;
    const Lines routine = Written(EmitLcdResetRoutine);
    const auto at = std::find(routine.begin(), routine.end(), "LABEL_LCDdelay");
    const Lines delay(at + 1, routine.end());
    // The label numbers after those of the power-on wait in front of it.
    c().records.LabelCounter = counter;
    for (auto line = routine.begin(); line != at; ++line) {
      // Index where the trailing digits begin: LABEL_4 gives 6 and the number 4, so the delay
      // under test starts at 5. A name without digits, such as LABEL_LCDreset, gives its own
      // length and is passed over.
      const std::size_t digits = line->find_last_not_of("0123456789") + 1;
      if (line->rfind("LABEL_", 0) == 0 && digits < line->size())
        c().records.LabelCounter = std::stoi(line->substr(digits)) + 1;
    }
    // The expected lines come from the same delay generator, so the test fixes the number of
    // cycles and not how the delay is built.
    const Lines expected = Written([&k](Compiler& x) {
      x.out.Line("LABEL_LCDdelay");
      EmitDelay(x, SureDelay(x, k.cycles), true);
    });
    c().records.LabelCounter = counter;
    EXPECT_EQ(delay, Lines(expected.begin() + 1, expected.end()));
  }
}

TEST_F(LcdTest, AGpioDataPortUsesTrisio) {
  // A device whose port is named GPIO. Bus and port are set by hand because SetupLcdPins is not
  // run here, and the routine needs both.
  ExprDevice small("12F675");
  Compiler& k = small.c();
  k.model.LcdSettings = c().model.LcdSettings;
  k.model.LcdSettings.Cek5[1] = 0;
  k.model.PinAssignment = {"GPIO,4", "GPIO,5", "GPIO,5", "GPIO0/3"};
  k.lcd.bus = LcdBus::LowNibble;
  k.lcd.dataPort = "GPIO";
  EmitLcdBusyRoutine(k);
  const Lines& lines = small.Asm();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
            (Lines{"LABEL_LCDbusy", I("movlw", "0x00F"), I("iorwf", "TRISIO,1")}));
  EXPECT_TRUE(Has(lines, I("movf", "GPIO,0")));
}

// Keypad on PORTC: output lines bits 0..3, input lines bits 4..7.
class KeypadTest : public LcdTest {
 protected:
  KeypadTest() {
    for (int k = 0; k < 8; ++k) {
      // Cek6, and PinAssignment from entry 4 on, run side by side: four output lines, then four
      // input lines.
      c().model.KeypadSettings.Cek6[static_cast<std::size_t>(k)] = 1;
      c().model.PinAssignment[static_cast<std::size_t>(4 + k)] = "PORTC," + std::to_string(k);
    }
    for (int k = 0; k < 16; ++k) c().model.KeypadSettings.CommRet[static_cast<std::size_t>(k)] = std::to_string(k % 10);
    c().model.KeypadSettings.CommRet[16] = "*";
  }
  // The output-line pins the block of line r drives high.
  Lines Raised(const Lines& routine, int r) {
    // A scan block starts by pulling its own line low and ends by raising it again. That last bsf
    // is left out of the result, and substr(16) cuts the text down to the pin.
    const Lines block = Between(routine, I("bcf", "PORTC," + std::to_string(r)), I("bsf", "PORTC," + std::to_string(r)));
    Lines out;
    for (const std::string& line : block)
      if (line.rfind(I("bsf", "PORTC,"), 0) == 0 && line != block.back()) out.push_back(line.substr(16));
    return out;
  }
};

TEST_F(KeypadTest, TheFirstInputWritesTheScanRoutine) {
  const Lines first = Statement({"INPUT", "t"});
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(Lines(first.begin(), first.begin() + 3), (Lines{I("goto", "LABEL_LCDinp1"), "LABEL_LCDinp", I("clrwdt")}));
  EXPECT_EQ(Lines(first.end() - 4, first.end()),
            (Lines{I("retlw", "'*'"), "LABEL_LCDinp1", I("call", "LABEL_LCDinp"), I("movwf", "t")}));
  // A pressed key pulls its input low. btfss skips the retlw while the input is high, so the first
  // low input returns its code and ends the scan.
  EXPECT_EQ(Between(first, I("bcf", "PORTC,0"), I("bsf", "PORTC,0")),
            (Lines{I("bcf", "PORTC,0"), I("bsf", "PORTC,1"), I("bsf", "PORTC,2"), I("bsf", "PORTC,3"),
                   I("btfss", "PORTC,4"), I("retlw", "'0'"), I("btfss", "PORTC,5"), I("retlw", "'4'"),
                   I("btfss", "PORTC,6"), I("retlw", "'8'"), I("btfss", "PORTC,7"), I("retlw", "'2'"),
                   I("bsf", "PORTC,0")}));
  // Only the first line's block raises the others, which a scan ended by a key may have left low;
  // the later blocks rely on that.
  for (int r = 1; r < 4; ++r) EXPECT_EQ(Raised(first, r), Lines{}) << r;
  EXPECT_EQ(Statement({"INPUT", "t"}), (Lines{I("call", "LABEL_LCDinp"), I("movwf", "t")}));
}

TEST_F(KeypadTest, LaterLinesAreRaisedWhenAnEarlierLineIsOff) {
  c().model.KeypadSettings.Cek6[0] = 0;
  Lines routine = Statement({"INPUT", "t"});
  EXPECT_EQ(Raised(routine, 1), (Lines{"PORTC,2", "PORTC,3"}));
  EXPECT_EQ(Raised(routine, 2), Lines{});
  c().model.KeypadSettings.Cek6[1] = 0;
  // Entry 7 is the scan routine's flag; once cleared, the next INPUT writes the routine again with
  // the changed settings.
  c().records.LibraryEmittedFlags[7] = false;
  routine = Statement({"INPUT", "t"});
  EXPECT_EQ(Raised(routine, 2), Lines{"PORTC,3"});
  EXPECT_FALSE(Has(routine, I("bcf", "PORTC,0")));
}

TEST_F(KeypadTest, TargetBytesCodesAndTheirErrors) {
  c().records.LibraryEmittedFlags[7] = true;
  // Without a byte number the whole variable takes the code, zeros above it.
  struct Case {
    Lines tokens;
    Lines stores;
  };
  for (const Case& k : {Case{{"INPUT", "t"}, {I("movwf", "t")}}, Case{{"INPUT", "wv", "1"}, {I("movwf", "wv+1")}},
                        Case{{"INPUT", "wv"}, {I("movwf", "wv"), I("clrf", "wv+1")}},
                        Case{{"INPUT", "x", "2"}, {I("movwf", "x+2")}}}) {
    Lines expected{I("call", "LABEL_LCDinp")};
    expected.insert(expected.end(), k.stores.begin(), k.stores.end());
    EXPECT_EQ(Statement(k.tokens), expected) << k.stores.front();
  }
  EXPECT_TRUE(Diagnostics().empty());
  // A byte past the target's, handed to the emitter without the check.
  EXPECT_EQ(Written([](Compiler& k) { EmitKeypadInput(k, "wv", 2); }), Lines{});
  // A word has bytes 0 and 1, so 2 is one too many; the long below has three, so its limit is 2.
  // Nothing is written, not even the call.
  EXPECT_EQ(Diagnostics(), Lines{"12 - INPUT wv 2: byte 0 to 1"});
  EXPECT_EQ(Written([](Compiler& k) { EmitKeypadInput(k, "x", -1); }), Lines{});
  EXPECT_EQ(Diagnostics(), Lines{"12 - INPUT x -1: byte 0 to 2"});

  // The codes are written as numbers where no character constant holds
  // them; an enabled key needs a code of one character, and its lines pins.
  c().records.LibraryEmittedFlags[7] = false;
  c().model.KeypadSettings.CommRet[16] = "'";
  c().model.KeypadSettings.CommRet[5] = "\\";
  c().model.KeypadSettings.CommRet[1] = "\xE9";
  Lines routine = Statement({"INPUT", "t"});
  EXPECT_EQ(std::count(routine.begin(), routine.end(), I("retlw", "0x27")), 1);
  EXPECT_EQ(std::count(routine.begin(), routine.end(), I("retlw", "0x5C")), 1);
  EXPECT_EQ(std::count(routine.begin(), routine.end(), I("retlw", ".233")), 1);
  struct Refused {
    std::size_t entry;  // of PinAssignment, or 20 + k for CommRet(k)
    const char* text;
    const char* error;
  };
  for (const Refused& k : {Refused{26, "", "12 - INPUT - no code for the key 2,1"},
                           Refused{26, "12", "12 - INPUT - the code of the key 2,1 is more than one character"},
                           Refused{36, "**", "12 - INPUT - the code returned with no key down is not one character"},
                           Refused{5, "PORTC,9", "12 - INPUT - the keypad's pin PORTC,9 is no port pin"},
                           Refused{9, "RC1", "12 - INPUT - the keypad's pin RC1 is no port pin"}}) {
    std::string& setting =
        k.entry >= 20 ? c().model.KeypadSettings.CommRet[k.entry - 20] : c().model.PinAssignment[k.entry];
    const std::string kept = setting;
    setting = k.text;
    c().records.LibraryEmittedFlags[7] = false;
    EXPECT_EQ(Statement({"INPUT", "t"}), Lines{}) << k.error;
    EXPECT_EQ(Diagnostics(), Lines{k.error});
    setting = kept;
  }
  c().records.LibraryEmittedFlags[7] = false;
  c().model.KeypadSettings.CommRet[6] = "";
  // A disabled key needs none.
  c().model.KeypadSettings.Cek6[5] = 0;
  EXPECT_FALSE(Statement({"INPUT", "t"}).empty());
  EXPECT_TRUE(Diagnostics().empty());
}

}  // namespace
