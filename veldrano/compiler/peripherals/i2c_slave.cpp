// The I2C slave on the MSSP module: its initialisation in line, then, jumped
// over, the foreground half of an interrupt-driven slave. LABEL_I2C_TRASM
// hands W to a waiting master at once (and releases the held clock) or
// queues it in the transmit ring; LABEL_I2C_RICE takes the oldest byte of the
// receive ring into W, or returns at once when the ring is empty. Each ring
// holds two bytes of its own (a WORD); its flags live in WREG_I2C_STATUS.
// There is no interrupt code here: the program's own SSPIF handler stores
// received bytes (advancing WREG_I2C_RxWrWr, clearing bit 5, setting bit 4
// when full), sends queued ones (advancing WREG_I2C_TxWrRd) and sets bit 6
// when the master waits for a byte with the transmit ring empty.
#include <optional>
#include <string>

#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/core/register_init_values.h"

namespace veldrano::compiler {
namespace {

struct Family {
  bool qor18;
  std::string Jump(const std::string& label) const {
    return (qor18 ? "        bra     " : "        goto    ") + label;
  }
};

void Lines(Compiler& c, std::initializer_list<const char*> lines) {
  for (const char* l : lines) c.out.Line(l);
}

// FSR at the ring entry `ring` + `index`, the old pointer saved first.
// `trailingBlank`: the receive routine's first save line ends in a blank.
void PointAtEntry(Compiler& c, const Family& f, const std::string& ring, const std::string& index,
                  bool trailingBlank) {
  if (f.qor18) {
    c.out.Line(std::string("        movff   FSR0H, WREG_I2C_DFSRH") + (trailingBlank ? " " : ""));
    c.out.Line("        movff   FSR0L, WREG_I2C_DFSR");
    c.out.Line("        movlw   HIGH(" + ring + ")");
    c.out.Line("        movwf   FSR0H");
    c.out.Line("        movlw   LOW(" + ring + ")");
    c.out.Line("        addwf   " + index + ", w");
    c.out.Line("        movwf   FSR0L");
    c.out.Line("        btfsc   Status, c");
    c.out.Line("        incf    FSR0H, f");
    return;
  }
  c.out.Line("        movf    FSR, w");
  c.out.Line("        movwf   WREG_I2C_DFSR");
  c.out.Line("        movlw   " + ring);
  c.out.Line("        addwf   " + index + ", w");
  c.out.Line("        movwf   FSR");
}

void RestorePointer(Compiler& c, const Family& f) {
  if (f.qor18) {
    Lines(c, {"        movff   WREG_I2C_DFSR, FSR0L", "        movff   WREG_I2C_DFSRH, FSR0H"});
  } else {
    Lines(c, {"        movf    WREG_I2C_DFSR, w", "        movwf   FSR"});
  }
}

// index += 1, wrapping from 2 to 0.
void Advance(Compiler& c, const std::string& index) {
  c.out.Line("        incf    " + index + ", f");
  c.out.Line("        movlw   .02");
  c.out.Line("        xorwf   " + index + ", w");
  c.out.Line("        btfsc   Status, z");
  c.out.Line("        clrf    " + index);
}

void WriteInit(Compiler& c) {
  EmitMsspInit(c);
  // An address that is no byte is refused before the start-up code.
  if (const std::optional<int64_t> address = I2cSlaveAddress(c.model.SSp))
    EmitMove(c, NamedOperand(c, "WREG_I2C_DEVadd"), ConstantOperand(*address));
  if (HasBit(c, "sspen")) c.out.Line("        bsf     SSPCON2, GCEN");
  // SSPADD takes the configured address as it stands on the bus.
  Lines(c, {"        movf    WREG_I2C_DEVadd, w", "        movwf   SSPADD"});
  Lines(c, {"        clrf    WREG_I2C_TxWrWR", "        clrf    WREG_I2C_TxWrRd", "        clrf    WREG_I2C_RxWrWr",
            "        clrf    WREG_I2C_RxWrRd", "        clrf    WREG_I2C_STATUS", "        bsf     WREG_I2C_STATUS, 3",
            "        bsf     WREG_I2C_STATUS, 5"});
}

void WriteSend(Compiler& c, const Family& f) {
  c.out.Line("LABEL_I2C_TRASM");
  c.out.Line("        btfss   WREG_I2C_STATUS, 6");
  c.out.Line(f.Jump("LABEL_I2C_TX"));
  c.out.Line("        nop");
  if (HasBit(c, "R_W")) {
    c.out.Line("        btfss   SSPSTAT, R_W");
  } else if (HasBit(c, "R")) {
    c.out.Line("        btfss   SSPSTAT, R");
  } else {
    c.out.Line("        btfss   SSPSTAT,2");
  }
  c.out.Line(f.Jump("LABEL_I2C_TX"));
  Lines(c, {"        nop", "        bcf     WREG_I2C_STATUS, 6", "        movwf   SSPBUF"});
  EmitBitOp(c, BitOp::Set, "CKP");
  c.out.Line("        Return");
}

// A full ring drops the byte.
void WriteQueue(Compiler& c, const Family& f) {
  Lines(c, {"LABEL_I2C_TX", "        btfsc   WREG_I2C_STATUS, 2", "        Return", "        movwf   WREG_I2C_SSPBUF"});
  PointAtEntry(c, f, "WREG_I2C_TxRing", "WREG_I2C_TxWrWR", false);
  c.out.Line("        movf    WREG_I2C_SSPBUF, w");
  c.out.Line(HasRegister(c, "INDF0") ? "        movwf   INDF0" : "        movwf   INDF");
  RestorePointer(c, f);
  Advance(c, "WREG_I2C_TxWrWR");
  Lines(c, {"        movf    WREG_I2C_TxWrWR, w", "        xorwf   WREG_I2C_TxWrRd, w", "        btfsc   Status, z",
            "        bsf     WREG_I2C_STATUS, 2", "        bcf     WREG_I2C_STATUS, 3", "        Return"});
}

// An empty ring returns with W unchanged.
void WriteReceive(Compiler& c, const Family& f) {
  c.out.Line("LABEL_I2C_RICE");
  c.out.Line(f.Jump("LABEL_I2C_RX"));
  Lines(c, {"LABEL_I2C_RX", "        btfsc   WREG_I2C_STATUS, 5", "        Return"});
  PointAtEntry(c, f, "WREG_I2C_RxRing", "WREG_I2C_RxWrRd", true);
  c.out.Line(f.qor18 ? "        movf    INDF0, w" : "        movf    INDF, w");
  c.out.Line("        movwf   WREG_I2C_SSPBUF");
  RestorePointer(c, f);
  Advance(c, "WREG_I2C_RxWrRd");
  Lines(c, {"        movf    WREG_I2C_RxWrRd, w", "        xorwf   WREG_I2C_RxWrWr, w ", "        btfsc   Status, z",
            "        bsf     WREG_I2C_STATUS, 5", "        movf    WREG_I2C_SSPBUF, w", "        bcf     WREG_I2C_STATUS, 4",
            "        Return"});
}

}  // namespace

void EmitI2cSlaveLibrary(Compiler& c, int16_t mode) {
  if (mode != 0) return;
  const Family f{IsQor18Device(c.model.DeviceName)};
  const std::string end = "LABEL_" + std::to_string(c.records.LabelCounter);
  WriteInit(c);
  c.out.Line("        goto    " + end);
  WriteSend(c, f);
  WriteQueue(c, f);
  WriteReceive(c, f);
  c.out.Line(end);
  c.records.LabelCounter += 1;
}

}  // namespace veldrano::compiler
