// The I2C slave library as written: nothing for an argument other than 0,
// the initialisation, the send, queue and receive routines of each core
// family, and the slave's GET and PUT handing the byte through W.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/peripherals/emitter_probe.h"
#include "veldrano/compiler/peripherals/mssp_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::Between;
using veldrano::compiler::testing::EmitterProbe;
using veldrano::compiler::testing::Has;

namespace {

using Lines = std::vector<std::string>;

// Builds the state each library test starts from: the work registers named in the generated text
// are declared, the settings select the slave, and the label counter has a known value. Library
// then runs the emitter and hands back the lines written, which the tests compare as exact text.
class I2cSlave : public EmitterProbe {
 public:
  explicit I2cSlave(const char* device) : EmitterProbe(device) {
    x_.Word("WREG_I2C_ADDR");
    x_.Byte("WREG_I2C_DATA");
    x_.Byte("b");
    // One list serves both core families: WREG_I2C_DFSRH turns up only in the 18F452 text, where
    // the saved pointer has two bytes, while the 16F877A text saves FSR in WREG_I2C_DFSR alone.
    for (const char* name : {"WREG_I2C_SSPBUF", "WREG_I2C_DFSRH", "WREG_I2C_DFSR", "WREG_I2C_DEVadd", "WREG_I2C_STATUS",
                             "WREG_I2C_TxWrRd", "WREG_I2C_TxWrWR", "WREG_I2C_RxWrRd", "WREG_I2C_RxWrWr"})
      x_.Byte(name);
    // Each ring is a word because it holds two bytes; the routines wrap their indexes at .02 to
    // match, so ring size and wrap value must change together.
    x_.Word("WREG_I2C_TxRing");
    x_.Word("WREG_I2C_RxRing");
    ssp().IC2Enable = 1;
    ssp().SSPmode = 6;
    ssp().IC2devADDR = 0x42;
    // A start value other than zero ties the label number to the counter: the jump target must
    // come out as LABEL_20 and the counter must end at 21.
    c().records.LabelCounter = 20;
  }
  Lines Library(int16_t flag = 0) {
    return Run([&](Compiler& k) { EmitI2cSlaveLibrary(k, flag); });
  }
};

// Values on both sides of zero are tried, since the argument is signed. The unchanged counter
// shows that a skipped call uses up no label number.
TEST(I2cSlaveLibrary, AnArgumentOtherThanZeroWritesNothing) {
  I2cSlave p("16F877A");
  EXPECT_TRUE(p.Library(1).empty());
  EXPECT_TRUE(p.Library(-1).empty());
  EXPECT_EQ(p.c().records.LabelCounter, 20);
}

// The address is assigned, loaded into SSPADD, the rings set empty, and the
// routines jumped over to label n, after which the counter moves on by one.
TEST(I2cSlaveLibrary, InitialisationAndJumpAround) {
  I2cSlave p("16F877A");
  const Lines all = p.Library();
  EXPECT_EQ(p.c().records.LabelCounter, 21);
  // The label closes the library, so the goto at the end of the initialisation lands behind the
  // last routine and the program never falls into one without a call.
  EXPECT_EQ(all.back(), "LABEL_20");
  const Lines init = Between(all, "        bsf     SSPCON2, GCEN", "LABEL_I2C_TRASM");
  // The two bsf lines must follow the clrf of WREG_I2C_STATUS, which would wipe them. Bits 3 and 5
  // mark the transmit and receive rings as empty. Equal indexes alone can't tell that, because a
  // ring's indexes are also equal when it is full.
  const Lines expected = {"        bsf     SSPCON2, GCEN",     "        movf    WREG_I2C_DEVadd, w",
                          "        movwf   SSPADD",            "        clrf    WREG_I2C_TxWrWR",
                          "        clrf    WREG_I2C_TxWrRd",   "        clrf    WREG_I2C_RxWrWr",
                          "        clrf    WREG_I2C_RxWrRd",   "        clrf    WREG_I2C_STATUS",
                          "        bsf     WREG_I2C_STATUS, 3", "        bsf     WREG_I2C_STATUS, 5",
                          "        goto    LABEL_20",          "LABEL_I2C_TRASM"};
  EXPECT_EQ(init, expected);
  // The configured address is assigned first.
  const Lines assign = {"        movlw   0X42", "        movwf   WREG_I2C_DEVadd", "        bsf     SSPCON2, GCEN"};
  // Searching for the three lines as one run proves the order: WREG_I2C_DEVadd holds 0x42 before
  // the initialisation copies it into SSPADD.
  EXPECT_TRUE(std::search(all.begin(), all.end(), assign.begin(), assign.end()) != all.end());
  EXPECT_TRUE(p.Diagnostics().empty());
}

TEST(I2cSlaveLibrary, OtherCoresUseGotoAndFsr) {
  I2cSlave p("16F877A");
  const Lines all = p.Library();
  // The byte arrives in W, and none of the instructions before the last one changes W. It goes
  // straight to SSPBUF only when bit 6 says a master is waiting and R_W is still set; otherwise
  // the queue routine gets it, still in W.
  const Lines send = {"LABEL_I2C_TRASM",        "        btfss   WREG_I2C_STATUS, 6",
                      "        goto    LABEL_I2C_TX", "        nop",
                      "        btfss   SSPSTAT, R_W", "        goto    LABEL_I2C_TX",
                      "        nop",            "        bcf     WREG_I2C_STATUS, 6",
                      "        movwf   SSPBUF"};
  const Lines sendWritten = Between(all, "LABEL_I2C_TRASM", "        movwf   SSPBUF");
  EXPECT_EQ(sendWritten, send);
  // From empty, the first byte goes to offset 0 and the write index becomes 1. The second goes to
  // offset 1; the index reaches 2, wraps to 0 and equals the read index 0, so bit 2 marks the ring
  // full. A third byte returns at the first test. The byte is parked in WREG_I2C_SSPBUF because
  // the pointer arithmetic overwrites W, and FSR is put back for the caller.
  const Lines queue = {"LABEL_I2C_TX",
                       "        btfsc   WREG_I2C_STATUS, 2",
                       "        Return",
                       "        movwf   WREG_I2C_SSPBUF",
                       "        movf    FSR, w",
                       "        movwf   WREG_I2C_DFSR",
                       "        movlw   WREG_I2C_TxRing",
                       "        addwf   WREG_I2C_TxWrWR, w",
                       "        movwf   FSR",
                       "        movf    WREG_I2C_SSPBUF, w",
                       "        movwf   INDF",
                       "        movf    WREG_I2C_DFSR, w",
                       "        movwf   FSR",
                       "        incf    WREG_I2C_TxWrWR, f",
                       "        movlw   .02",
                       "        xorwf   WREG_I2C_TxWrWR, w",
                       "        btfsc   Status, z",
                       "        clrf    WREG_I2C_TxWrWR",
                       "        movf    WREG_I2C_TxWrWR, w",
                       "        xorwf   WREG_I2C_TxWrRd, w",
                       "        btfsc   Status, z",
                       "        bsf     WREG_I2C_STATUS, 2",
                       "        bcf     WREG_I2C_STATUS, 3",
                       "        Return"};
  // The range ends at the bcf line because Return occurs twice in the routine and can't mark its
  // end; the added 1 counts the final Return.
  EXPECT_EQ(Between(all, "LABEL_I2C_TX", "        bcf     WREG_I2C_STATUS, 3").size() + 1, queue.size());
  EXPECT_TRUE(std::search(all.begin(), all.end(), queue.begin(), queue.end()) != all.end());
  // An empty ring returns before FSR or the read index is touched. Otherwise the byte waits in
  // WREG_I2C_SSPBUF while the index arithmetic uses W, and is reloaded last. The bcf after it
  // leaves W alone and clears the full mark, since one place is now free.
  const Lines receive = {"LABEL_I2C_RICE",
                         "        goto    LABEL_I2C_RX",
                         "LABEL_I2C_RX",
                         "        btfsc   WREG_I2C_STATUS, 5",
                         "        Return",
                         "        movf    FSR, w",
                         "        movwf   WREG_I2C_DFSR",
                         "        movlw   WREG_I2C_RxRing",
                         "        addwf   WREG_I2C_RxWrRd, w",
                         "        movwf   FSR",
                         "        movf    INDF, w",
                         "        movwf   WREG_I2C_SSPBUF",
                         "        movf    WREG_I2C_DFSR, w",
                         "        movwf   FSR",
                         "        incf    WREG_I2C_RxWrRd, f",
                         "        movlw   .02",
                         "        xorwf   WREG_I2C_RxWrRd, w",
                         "        btfsc   Status, z",
                         "        clrf    WREG_I2C_RxWrRd",
                         "        movf    WREG_I2C_RxWrRd, w",
                         "        xorwf   WREG_I2C_RxWrWr, w ",
                         "        btfsc   Status, z",
                         "        bsf     WREG_I2C_STATUS, 5",
                         "        movf    WREG_I2C_SSPBUF, w",
                         "        bcf     WREG_I2C_STATUS, 4",
                         "        Return",
                         "LABEL_20"};
  // The match is exact down to spaces: the xorwf line with WREG_I2C_RxWrWr ends in one, so
  // trimming the emitter's text breaks this test.
  EXPECT_EQ(Between(all, "LABEL_I2C_RICE", "LABEL_20"), receive);
}

TEST(I2cSlaveLibrary, Qor18UsesBraAndTheTwoBytePointer) {
  I2cSlave p("18F452");
  const Lines all = p.Library();
  EXPECT_TRUE(Has(all, "        bra     LABEL_I2C_TX"));
  EXPECT_TRUE(Has(all, "        bra     LABEL_I2C_RX"));
  EXPECT_FALSE(Has(all, "        goto    LABEL_I2C_TX"));
  // The carry of the low-byte addition must reach FSR0H. With a ring at 0x0FF and index 1, the low
  // byte becomes 0x00 with carry and FSR0H goes from 0 to 1, giving 0x100. The movwf between
  // addition and test leaves the carry intact.
  const Lines queuePointer = {"        movff   FSR0H, WREG_I2C_DFSRH", "        movff   FSR0L, WREG_I2C_DFSR",
                              "        movlw   HIGH(WREG_I2C_TxRing)", "        movwf   FSR0H",
                              "        movlw   LOW(WREG_I2C_TxRing)",  "        addwf   WREG_I2C_TxWrWR, w",
                              "        movwf   FSR0L",                 "        btfsc   Status, c",
                              "        incf    FSR0H, f",              "        movf    WREG_I2C_SSPBUF, w",
                              "        movwf   INDF0",                 "        movff   WREG_I2C_DFSR, FSR0L",
                              "        movff   WREG_I2C_DFSRH, FSR0H"};
  EXPECT_TRUE(std::search(all.begin(), all.end(), queuePointer.begin(), queuePointer.end()) != all.end());
  const Lines receivePointer = {"        movff   FSR0H, WREG_I2C_DFSRH ", "        movff   FSR0L, WREG_I2C_DFSR",
                                "        movlw   HIGH(WREG_I2C_RxRing)",  "        movwf   FSR0H",
                                "        movlw   LOW(WREG_I2C_RxRing)",   "        addwf   WREG_I2C_RxWrRd, w",
                                "        movwf   FSR0L",                  "        btfsc   Status, c",
                                "        incf    FSR0H, f",               "        movf    INDF0, w",
                                "        movwf   WREG_I2C_SSPBUF",        "        movff   WREG_I2C_DFSR, FSR0L",
                                "        movff   WREG_I2C_DFSRH, FSR0H"};
  EXPECT_TRUE(std::search(all.begin(), all.end(), receivePointer.begin(), receivePointer.end()) != all.end());
}

// A core other than the 18-series with a register INDF0 (declared here, as
// the device list holds no such part) stores through INDF0 and reads through
// INDF.
class I2cSlaveWithIndf0 : public I2cSlave {
 public:
  // The device stays a 16F877A, so any difference in the text comes from the added name alone.
  I2cSlaveWithIndf0() : I2cSlave("16F877A") { x_.Byte("INDF0"); }
};

TEST(I2cSlaveLibrary, NonQor18WithIndf0) {
  I2cSlaveWithIndf0 p;
  const Lines all = p.Library();
  EXPECT_TRUE(Has(all, "        movwf   INDF0"));
  EXPECT_TRUE(Has(all, "        movf    INDF, w"));
  // The goto shows that the branch form follows the core family and not the presence of INDF0.
  EXPECT_TRUE(Has(all, "        goto    LABEL_I2C_RX"));
}

// PUT hands the queue routine the data byte in W; GET stores what the
// receive routine returns in W.
TEST(I2cSlaveLibrary, StatementsPassTheByteInW) {
  I2cSlave p("16F877A");
  // Marks the library as already written, so that the statements are emitted without it.
  p.c().records.LibraryEmittedFlags[1] = true;
  const Lines put = p.Run([](Compiler& k) { EmitGetPutStatement(k, *GetPutOf(k, {"PUT", "0", "b"})); });
  const auto call = std::find(put.begin(), put.end(), "        CALL    LABEL_I2C_TRASM");
  ASSERT_NE(call, put.end());
  // The load of W must come directly before the call: the address move sits between storing the
  // data byte and calling, and may overwrite W.
  EXPECT_EQ(*(call - 1), "        MOVF    WREG_I2C_DATA,0");
  const Lines get = p.Run([](Compiler& k) { EmitGetPutStatement(k, *GetPutOf(k, {"GET", "0", "b"})); });
  const auto rice = std::find(get.begin(), get.end(), "        CALL    LABEL_I2C_RICE");
  ASSERT_NE(rice, get.end());
  // W must be saved directly after the call, before the move from WREG_I2C_DATA to the target can
  // overwrite it.
  EXPECT_EQ(*(rice + 1), "        MOVWF   WREG_I2C_DATA");
}

}  // namespace
