// The start-up code after "LABELmain": register values from the settings,
// the bit setters, the USART baud-rate search and the peripheral order.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/plans/rc5_plan.h"
#include "veldrano/compiler/skeleton/peripheral_init.h"
#include "veldrano/compiler/plans/timer0_prescaler.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/skeleton/skeleton_test_support.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/statements/timer_osc_bits.h"
#include "veldrano/compiler/skeleton/usart_setup.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::SkeletonFixture;
using Lines = std::vector<std::string>;

namespace {

// Runs the emitters and setters of the start-up code on a SkeletonFixture and checks them against
// results worked out by hand. The fixture pairs a project model with a named device; a test
// changes the model first, then calls one emitter, setter or the whole main block. Emitters are
// judged by the assembler lines they append, setters by the values left in the register map, where
// bits from several calls add up. Neighbouring lines matter as much as presence, because a load of
// W is right only directly before the instruction that uses it.
std::ptrdiff_t IndexOf(const Lines& lines, const std::string& line) {
  auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : it - lines.begin();
}

bool Has(const Lines& lines, const std::string& line) { return IndexOf(lines, line) >= 0; }

// Notes the line count before the call, so index 0 of the result is the first line of the main
// block whatever the fixture's text held already.
Lines MainBlock(SkeletonFixture& f) {
  const std::size_t from = f.Asm().size();
  WriteMainBlock(f.c());
  return f.LinesFrom(from);
}

}  // namespace

TEST(UsartBaud, DividerSearch) {
  struct Case {
    double fosc, baud;
    int value, highSpeed;
    bool outOfRange;
  };
  // At 4 MHz and 2400 baud both dividers reach the same rate, (103 + 1) * 16 = (25 + 1) * 64 =
  // 1664, and the tie gives divider 64 with value 25. At 300 baud divider 16 would need 832, so 64
  // wins with 207. At 110 baud even 64 needs 567, which still yields a plan, marked out of range.
  // At 250000 baud only divider 16 fits, with value 0.
  const Case cases[] = {
      {4e6, 9600, 25, 1, false},   {20e6, 9600, 129, 1, false}, {4e6, 2400, 25, 0, false},
      {4e6, 300, 207, 0, false},   {4e6, 110, 567, 0, true},    {4e6, 57600, 0, 0, false},
      {4e6, 125000, 1, 1, false},  {4e6, 250000, 0, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.baud);
    const auto plan = PlanUsartBaud(k.fosc, k.baud);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->value, k.value);
    EXPECT_EQ(plan->highSpeed, k.highSpeed);
    EXPECT_EQ(plan->outOfRange, k.outOfRange);
  }
  EXPECT_FALSE(PlanUsartBaud(4e6, 250001).has_value());  // above Fosc / 16
  EXPECT_FALSE(PlanUsartBaud(4e6, 0).has_value());
  EXPECT_FALSE(PlanUsartBaud(0, 9600).has_value());
}

// The TXSTA value is TXEN (32) plus BRGH (4), since 9600 baud at 4 MHz takes divider 16 with 25,
// or 0X19, in SPBRG. The whole list is compared, so an extra or reordered line fails too.
TEST(UsartSetup, WritesPinsBaudTxstaAndRcsta) {
  SkeletonFixture f("16F877A");
  ASSERT_TRUE(f.loaded);
  f.model->Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
  EmitUsartSetup(f.c());
  const Lines out = f.LinesFrom(0);
  const Lines want = {"        BCF     TRISC,6", "        BsF     TRISC,7", "        movlw   0X19",
                      "        movwf   SPBRG",   "        movlw   .36",     "        movwf   TXSTA",
                      "        movlw   0X90",    "        movwf   RCSTA"};
  EXPECT_EQ(out, want);
  EXPECT_TRUE(f.diagnostics.lines.empty());

  // A rate the generator cannot load is the project check's to refuse: no lines.
  SkeletonFixture slow("16F877A");
  slow.model->Rs232Settings = {true, "PORTC,7", "PORTC,6", "110"};
  // PlanUsartBaud does return a plan for 110 baud; UsartBaudOf drops it because both dividers come
  // out above 255 (about 567 and 2272).
  EXPECT_FALSE(UsartBaudOf(*slow.model));
  EmitUsartSetup(slow.c());
  EXPECT_TRUE(slow.LinesFrom(0).empty());
  EXPECT_TRUE(slow.diagnostics.lines.empty());

  // The tie at 2400 baud picks divider 64, so BRGH stays 0 and TXSTA holds TXEN alone.
  SkeletonFixture low("16F877A");
  low.model->Rs232Settings = {true, "PORTC,7", "PORTC,6", "2400"};
  EmitUsartSetup(low.c());
  EXPECT_TRUE(Has(low.LinesFrom(0), "        movlw   .32"));

  // One text is no number, the other is a number above Fosc / 16, which is 250000 here; both must
  // end without a plan.
  for (const char* bad : {"fast", "1000000"}) {
    SkeletonFixture f2("16F877A");
    f2.model->Rs232Settings = {true, "PORTC,7", "PORTC,6", bad};
    EXPECT_FALSE(UsartBaudOf(*f2.model)) << bad;
    EmitUsartSetup(f2.c());
    EXPECT_TRUE(f2.LinesFrom(0).empty()) << bad;
  }
}

// A pin text that names no pin (no bit 8 or 9) is refused by the project's
// check: the set-up takes the plan and writes and posts nothing for it.
TEST(UsartSetup, PinNamingNoPinHasNoPlanAndWritesNothing) {
  const std::pair<const char*, const char*> pins[] = {{"PORTC,7", "RC9"}, {"RC8", "PORTC,6"}, {"", ""}};
  for (const auto& [rx, tx] : pins) {
    SCOPED_TRACE(std::string(rx) + " / " + tx);
    SkeletonFixture f("16F877A");
    ASSERT_TRUE(f.loaded);
    f.model->Rs232Settings = {true, rx, tx, "9600"};
    // The rate has a plan by itself, so the missing set-up plan below can only come from the pin
    // texts.
    EXPECT_TRUE(UsartBaudOf(*f.model));
    EXPECT_FALSE(UsartSetupOf(f.c()));
    EmitUsartSetup(f.c());
    EXPECT_TRUE(f.LinesFrom(0).empty());
    EXPECT_TRUE(f.diagnostics.lines.empty());
  }
}

TEST(AdcClock, ChoiceByFrequencyAndDevice) {
  struct Case {
    double fosc;
    const char* device;
    bool adcs2;
    AdcClockBits bits;
  };
  // The bits are listed from ADCS0 up, so {0, 1, 1} reads 110 as ADCS2..ADCS0. The third column
  // tells whether the device has ADCS2: at 20 MHz and 5 MHz it changes the choice, while at 4 MHz
  // and for the LC device the bits are the same either way.
  const Case cases[] = {
      {4e6, "16F877A", false, {1, 0, 0}},  {4e6, "16F877A", true, {1, 0, 0}},
      {20e6, "16F877A", false, {1, 1, 0}}, {20e6, "16F877A", true, {0, 1, 1}},
      {5e6, "16F877A", false, {1, 1, 0}},  {5e6, "16F877A", true, {1, 0, 1}},
      {4e6, "16LC877", false, {1, 1, 0}},  {4e6, "16LC877", true, {1, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.fosc) + k.device + (k.adcs2 ? " adcs2" : ""));
    const AdcClockBits b = ChooseAdcClock(k.fosc, k.device, k.adcs2);
    EXPECT_EQ(b.adcs0, k.bits.adcs0);
    EXPECT_EQ(b.adcs1, k.bits.adcs1);
    EXPECT_EQ(b.adcs2, k.bits.adcs2);
  }
}

TEST(BitSetters, InterruptsTimersAndPullUps) {
  SkeletonFixture f("16F877A");
  ASSERT_TRUE(f.loaded);
  ProjectModel& m = *f.model;
  m.InterruptFlagBits[0] = "RCIF";
  m.InterruptEnabled[0] = 1;
  // Two entries with the same flag stand for the two edges of one interrupt pin. INTE is set if
  // either is enabled, and the edge bit follows the first.
  m.InterruptFlagBits[1] = "INTF";
  m.InterruptFlagBits[2] = "INTF";
  m.InterruptEnabled[2] = 1;  // the second edge: INTEDG stays 0
  m.GeneralOptions[0] = 1;
  m.TimerSettings[0].Psa = 0;
  m.TimerSettings[0].Pre = 5;
  SetInterruptBits(f.c());
  SetPullUpEnableBits(f.c());
  SetTimerBits(f.c());
  // INTCON: GIE 7, PEIE 6, INTE 4. OPTION_REG: RBPU 7, INTEDG 6, PS 5 = 101.
  EXPECT_EQ(RegisterValueByName(f.c(), "INTCON"), 0x80 | 0x40 | 0x10);
  // RCIE is bit 5 of PIE1. As a peripheral interrupt it also needs PEIE, which is why INTCON above
  // holds 0x40.
  EXPECT_EQ(RegisterValueByName(f.c(), "PIE1"), 0x20);
  EXPECT_EQ(RegisterValueByName(f.c(), "OPTION_REG"), 0x80 | 0x05);
  // Timer 0 prescaler code n divides by 2 to the power n + 1, so code 5 gives 64. With Psa at 1
  // the prescaler belongs to the watchdog and the timer's factor is 1.
  EXPECT_EQ(Timer0PrescalerFactor(m), 64);
  m.TimerSettings[0].Psa = 1;
  EXPECT_EQ(Timer0PrescalerFactor(m), 1);
  EXPECT_EQ(RegisterValueByName(f.c(), ""), 0);
}

TEST(MainBlock, TwelveBitCoreUsesOptionAndTrisInstructions) {
  SkeletonFixture f("12F508");
  ASSERT_TRUE(f.loaded);
  // The array starts at bit 0 but the binary literal prints bit 7 first, so the expected text is
  // this list reversed: 11001101.
  f.model->PinDirection[0] = {1, 0, 1, 1, 0, 0, 1, 1};  // bits 0..7
  f.model->TimerSettings[0].Psa = 1;
  const Lines out = MainBlock(f);
  EXPECT_EQ(out[0], kMainMarkerLine);
  EXPECT_EQ(out[1], "LABELmain");
  const auto option = IndexOf(out, "        OPTION");
  // IndexOf gives -1 for a missing line, so this must stop the test before the line ahead of it is
  // read.
  ASSERT_GT(option, 0);
  // OPTION takes its value from W, so the load has to be the line directly before it. Searching
  // from the end with start position 0 is a plain prefix test.
  EXPECT_EQ(out[option - 1].rfind("        movlw   .", 0), 0u);
  EXPECT_FALSE(Has(out, "        movwf   OPTION_REG"));
  const auto tris = IndexOf(out, "        TRIS    GPIO");
  ASSERT_GT(tris, 0);
  EXPECT_EQ(out[tris - 1], "        movlw   b'11001101'");
}

TEST(MainBlock, CalibrationCallOnlyWhereTheCoreCanReachIt) {
  struct Case {
    const char* device;
    bool call;
  };
  // Each device must store OSCCAL; what differs is whether a call to the calibration address comes
  // directly before the store to fetch the value into W.
  for (const Case& k : {Case{"12F675", true}, Case{"12F508", false}, Case{"10F200", false}}) {
    SCOPED_TRACE(k.device);
    SkeletonFixture f(k.device);
    ASSERT_TRUE(f.loaded);
    f.model->Calibration.Enabled = true;
    const Lines out = MainBlock(f);
    const auto store = IndexOf(out, "        movwf   OSCCAL");
    ASSERT_GT(store, 0);
    EXPECT_EQ(out[store - 1] == "        call    " + f.device().CalibrationAddress, k.call);
  }
}

TEST(MainBlock, LetteredTwelveBitPortsEachGetTheirTrisLine) {
  SkeletonFixture f("16F54");
  ASSERT_TRUE(f.loaded);
  // The first index is the port and the second the bit: bits 1 and 3 of port A print as 00001010,
  // bits 0 to 3 of port B as 00001111.
  f.model->PinDirection[0] = {0, 1, 0, 1, 0, 0, 0, 0};
  f.model->PinDirection[1] = {1, 1, 1, 1, 0, 0, 0, 0};
  const Lines out = MainBlock(f);
  const auto a = IndexOf(out, "        TRIS    PORTA");
  const auto b = IndexOf(out, "        TRIS    PORTB");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  EXPECT_EQ(out[a - 1], "        movlw   b'00001010'");
  EXPECT_EQ(out[b - 1], "        movlw   b'00001111'");
  EXPECT_FALSE(Has(out, "        TRIS    GPIO"));
}

TEST(MainBlock, MidrangeOrderEndsWithIntcon) {
  SkeletonFixture f("16F877A");
  ASSERT_TRUE(f.loaded);
  const Lines out = MainBlock(f);
  // INTCON is cleared near the start and loaded as the very last line, so no interrupt can be
  // taken while the peripherals are half set up.
  EXPECT_EQ(out.back(), "        movwf   INTCON");
  const auto clear = IndexOf(out, "        clrf    INTCON");
  const auto option = IndexOf(out, "        movwf   OPTION_REG");
  const auto adcon1 = IndexOf(out, "        movwf   ADCON1");
  const auto trisb = IndexOf(out, "        movwf   TRISB");
  EXPECT_TRUE(clear > 0 && option > clear && adcon1 > option && trisb > adcon1);
  // The A/D clock at 4 MHz: Fosc/8, ADCS0 in ADCON0 bit 6.
  EXPECT_EQ(out[IndexOf(out, "        movwf   ADCON0") - 1], "        movlw   .64");
}

TEST(MainBlock, AnalogPinSelectionIsPaddedAndLoaded) {
  SkeletonFixture f("16F88");
  ASSERT_TRUE(f.loaded);
  f.model->PinoutSettings.AppAnsel = "101";
  const Lines out = MainBlock(f);
  // The padding is written back into the model itself, to 16 characters. The rightmost character
  // is bit 0, so 101 loads 5.
  EXPECT_EQ(f.model->PinoutSettings.AppAnsel, "0000000000000101");
  const auto ansel = IndexOf(out, "        movwf   ANSEL");
  ASSERT_GT(ansel, 0);
  EXPECT_EQ(out[ansel - 1], "        movlw   .5");
}

TEST(PeripheralInit, Rc5TimingAndBadI2cPins) {
  EXPECT_TRUE(Rc5TimingFits(4e6, 562, 36000));
  // At 32768 Hz one instruction cycle lasts about 122 microseconds, longer than a whole 36 kHz
  // period of about 28, so the timing cannot be met.
  EXPECT_FALSE(Rc5TimingFits(32768, 562, 36000));
  EXPECT_FALSE(Rc5TimingFits(4e6, 0, 36000));
  EXPECT_FALSE(Rc5TimingFits(4e6, 562, 0));

  SkeletonFixture f("16F84A");
  ASSERT_TRUE(f.loaded);
  f.model->Rc5.Enabled = true;
  f.model->Rc5.Carrier = "";
  f.model->SSp.IC2Enable = 1;
  // This text has a port but no bit number; the main block must still be written without a
  // diagnostic.
  f.model->SSp.IC2scl = "PORT";
  f.model->SSp.IC2sda = "PORTB,1";
  const Lines out = MainBlock(f);
  // Mode 0 asks for SPI, which the device has no module for: no library, and
  // each GET and PUT is refused at its own line. The RC5 timing is the
  // project check's to refuse: no library either.
  EXPECT_TRUE(f.diagnostics.lines.empty());
  EXPECT_FALSE(Has(out, "        goto    LABEL_R5_Ini"));
}

TEST(UsartSetup, AnalogChannelIsTheWholeNumberOfTheName) {
  SkeletonFixture f("16F877A");
  ASSERT_TRUE(f.loaded);
  PinFunctionTable& pins = f.device().PinFunctionTable;
  struct Case {
    const char* name;
    bool result;
    int16_t channel;
  };
  for (const Case& k : {Case{"AN12", true, 12}, Case{"ans6", true, 6}, Case{"RX", false, 3}}) {
    SCOPED_TRACE(k.name);
    // Slot 0 holds a name that is not analog, so the search has to go on to slot 1.
    pins.Set(0, 9, 3, 0, "-");
    pins.Set(0, 9, 3, 1, k.name);
    // Set again on each pass, because a successful search replaces Bit with the channel. With RX
    // nothing is found and Bit keeps its 3.
    f.device().FoundRegister = {0, 9, 3};
    EXPECT_EQ(FindAnalogPinBit(f.c()), k.result);
    EXPECT_EQ(f.device().FoundRegister.Bit, k.channel);
  }
  pins.Set(0, 9, 3, 1, "ANX");
  f.device().FoundRegister = {0, 9, 3};
  EXPECT_THROW(FindAnalogPinBit(f.c()), StatementFailure);
}

TEST(PeripheralInit, MotorBlockJumpsAroundItsRoutines) {
  SkeletonFixture f("16F877A");
  ASSERT_TRUE(f.loaded);
  f.model->Mot[0].Enable = 1;
  f.model->Mot[0].Freq = "100";
  f.model->Mot[1].Enable = 1;  // no frequency: no delay routine
  WritePeripheralInit(f.c());
  const Lines out = f.LinesFrom(0);
  // Read after the writing, when the counter holds the number used for this jump.
  const int label = f.model->compiler.SkipLabelNumber;
  const auto jump = IndexOf(out, "        goto    LABEL" + std::to_string(label));
  ASSERT_GT(jump, 0);
  // Each motor's register takes two lines, a load and a store, so the stores sit one and three
  // lines before the jump. Motor 2 gets its store although it has no frequency.
  EXPECT_EQ(out[jump - 1], "        movwf   WREG_Motor2");
  EXPECT_EQ(out[jump - 3], "        movwf   WREG_Motor1");
  EXPECT_TRUE(Has(out, "LABEL_MOTOR1_Freq"));
  EXPECT_FALSE(Has(out, "LABEL_MOTOR2_Freq"));
  const auto end = IndexOf(out, "LABEL" + std::to_string(label));
  // The end label must follow the motor routines, or the jump would land inside them.
  EXPECT_GT(end, IndexOf(out, "LABEL_rlf_MOTOR_Full"));
  EXPECT_EQ(out.back(), "        movwf   INTCON");
  EXPECT_TRUE(f.diagnostics.lines.empty());
}

TEST(BitSetters, EdgePairTakesTheFirstEntrysEdgeAndPriority) {
  for (int enabled : {0, 1}) {
    SCOPED_TRACE(enabled);
    SkeletonFixture f("18F452");
    ASSERT_TRUE(f.loaded);
    ProjectModel& m = *f.model;
    // Both entries name INT1IF, and each pass enables just one of them. INT1IE is set both times;
    // INT1IP stays 0 because entry 0 asks for low priority, even when only entry 1 is enabled. The
    // edge bit is 1 only when entry 0 is the enabled one.
    m.InterruptFlagBits[0] = m.InterruptFlagBits[1] = "INT1IF";
    m.InterruptEnabled[enabled] = 1;
    m.InterruptLowPriority[0] = 1;
    m.InterruptLowPriority[1] = 0;
    SetInterruptBits(f.c());
    // INTCON3: INT1IP bit 6, INT1IE bit 3. INTCON2: INTEDG1 bit 5.
    EXPECT_EQ(RegisterValueByName(f.c(), "INTCON3"), 0x08);
    EXPECT_EQ(RegisterValueByName(f.c(), "INTCON2") & 0x20, enabled == 0 ? 0x20 : 0);
    EXPECT_TRUE(m.AnyLowPriority);
    EXPECT_EQ(RegisterValueByName(f.c(), "RCON") & 0x80, 0x80);  // IPEN
  }
}
