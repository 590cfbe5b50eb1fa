// The graphic LCD's driver, written once into the start-up code and jumped
// over there: reset, on/off, start line, locate, data and instruction writes,
// read, fill and reverse of the whole screen, the busy wait and the E strobe.
// The two controllers share the data port; CS1 selects the left half, CS2 the
// right, and bit 6 of GLCDCOL tells which one a column belongs to.
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/glcd/glcd_wiring.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/statements/pin_statements.h"

namespace veldrano::compiler {
namespace {

// The controller's commands.
constexpr int kDisplayOff = 0x3E;
constexpr int kDisplayOn = 0x3F;
constexpr int kStartLine = 0xC0;
constexpr int kPageZero = 0xB8;
constexpr int kColumnZero = 0x40;

class LibraryWriter {
 public:
  LibraryWriter(Compiler& c, GlcdWiring w) : c_(c), w_(std::move(w)) {}

  void Op(std::string_view mnemonic, const std::string& operands = "") {
    c_.out.Line(AsmInstruction(mnemonic, operands));
  }
  void Label(const std::string& label) { c_.out.Line(label); }
  void Set(const std::string& pin) { Op("bsf", pin); }
  void Clear(const std::string& pin) { Op("bcf", pin); }
  void Command(int value) {
    EmitLoadW(c_, ConstantOperand(value), 0);
    Op("call", "LABEL_Instr_Write");
  }
  void PortInput() { EmitPortDirection(c_, w_.dataPort, PortDirection::Input); }
  void PortOutput() { EmitPortDirection(c_, w_.dataPort, PortDirection::Output); }
  // Straight code of n cycles: the delay without its return.
  // A few microseconds: every wait up to a millisecond at 64 MHz fits the loops.
  void Delay(int32_t cycles) { EmitDelay(c_, SureDelay(c_, cycles), false); }
  // A loop label from the counter, which moves on.
  std::string NextLoopLabel() { return "LABEL" + std::to_string(c_.records.LabelCounter++); }

  // What `send` writes goes to the left, then the right controller.
  template <class Send>
  void BothHalves(const char* label, Send send) {
    Label(label);
    Set(w_.cs1);
    Clear(w_.cs2);
    send();
    Clear(w_.cs1);
    Set(w_.cs2);
    send();
    Clear(w_.cs2);
    Op("return");
  }

  void Reset() {
    Label("LABEL_Glcd_Reset");
    EmitMove(c_, NamedOperand(c_, w_.dataPort), ConstantOperand(0));
    for (const std::string* pin : {&w_.di, &w_.rw, &w_.e, &w_.cs1, &w_.cs2}) Clear(*pin);
    const int32_t pulse = GlcdResetCycles(c_);
    Set(w_.reset);
    Delay(pulse);
    Clear(w_.reset);
    Delay(pulse);
    Set(w_.reset);
    const int start[] = {kDisplayOff, kStartLine, kColumnZero, kPageZero, kDisplayOn};
    for (const std::string* cs : {&w_.cs1, &w_.cs2}) {
      Set(*cs);
      for (const int k : start) Command(k);
      Clear(*cs);
    }
    Op("CLRF", "GLCDCOL");
    Op("CLRF", "GLCDLIN");
    Op("return");
  }

  // Every byte from column 0 of page 0 until Data_Write's advance has brought
  // both counters back to 0: `each` leaves the byte to write in W.
  template <class Each>
  void WholeScreen(const char* label, Each each) {
    Label(label);
    Op("CLRF", "GLCDCOL");
    Op("CLRF", "GLCDLIN");
    Op("CALL", "LABEL_Glcd_Locate");
    const std::string loop = NextLoopLabel();
    Label(loop);
    each();
    Op("CALL", "LABEL_Data_Write");
    Op("movf", "GLCDCOL,0");
    Op("IORWF", "GLCDLIN,0");
    Op("SKPZ");
    Op("GOTO", loop);
    Op("return");
  }

  void BusyWait(bool pollBusyFlag) {
    Label("LABEL_Glcd_BusyWait");
    if (pollBusyFlag) {
      Op("movwf", "WREG4");
      PortInput();
      Clear(w_.di);
      Set(w_.rw);
      Label("LABEL_Glcd_BusyWait_1");
      Op("call", "LABEL_Glcd_Ck");
      Op("btfsc", w_.dataPort + ",7");
      Op("goto", "LABEL_Glcd_BusyWait_1");
      PortOutput();
      Op("movf", "WREG4,0");
    }
    Op("return");
  }

  void StartLine() {
    BothHalves("LABEL_Glcd_StartLine", [&] {
      EmitLoadW(c_, ConstantOperand(kStartLine), 0);
      Op("iorwf", "GLCDREG,0");
      Op("call", "LABEL_Instr_Write");
    });
  }

  // W goes out on the bus with D/I as given and R/W low.
  void Transfer(const char* label, bool data) {
    Label(label);
    Op("call", "LABEL_Glcd_BusyWait");
    if (data) {
      Set(w_.di);
    } else {
      Clear(w_.di);
    }
    Clear(w_.rw);
    Op("movwf", w_.dataPort);
    Op("call", "LABEL_Glcd_Ck");
  }

  // Column 127 is followed by column 0 of the next page, page 7 by page 0.
  void DataWrite() {
    Transfer("LABEL_Data_Write", true);
    Op("INCF", "GLCDCOL,1");
    Op("Btfsc", "GLCDCOL,7");
    Op("INCF", "GLCDLIN,1");
    Op("BTFSC", "GLCDLIN,3");
    Op("CLRF", "GLCDLIN");
    Op("Btfsc", "GLCDCOL,7");
    Op("CLRF", "GLCDCOL");
    Op("call", "LABEL_Glcd_Locate");
    Op("return");
  }

  // A dummy read loads the controller's output register; the second read,
  // taken while E is high, gives the byte.
  void Read() {
    Label("LABEL_Glcd_Read");
    Op("call", "LABEL_Glcd_BusyWait");
    Set(w_.di);
    Set(w_.rw);
    Op("call", "LABEL_Glcd_Ck");
    Op("call", "LABEL_Glcd_BusyWait");
    PortInput();
    Set(w_.di);
    Set(w_.rw);
    Set(w_.e);
    Op("movf", w_.dataPort + ",0");
    Op("movwf", "WREG4");
    PortOutput();
    Op("movf", "WREG4,0");
    Clear(w_.e);
    Op("return");
  }

  void Strobe() {
    const int32_t phase = GlcdStrobeCycles(c_);
    Label("LABEL_Glcd_Ck");
    Delay(phase);
    Set(w_.e);
    Delay(phase);
    Clear(w_.e);
    Delay(phase);
    Op("return");
  }

  void Locate() {
    Label("LABEL_Glcd_Locate");
    Op("call", "LABEL_Glcd_BusyWait");
    Clear(w_.cs1);
    Clear(w_.cs2);
    Op("btfsc", "GLCDCOL,6");
    Set(w_.cs2);
    Op("btfss", "GLCDCOL,6");
    Set(w_.cs1);
    Op("movlw", "0x7");
    Op("andwf", "GLCDLIN,0");
    Op("iorlw", "0xB8");
    Op("call", "LABEL_Instr_Write");
    EmitLoadW(c_, NamedOperand(c_, "GLCDCOL"), 0);
    Op("andlw", "0x3F");
    Op("iorlw", "0x40");
    Op("call", "LABEL_Instr_Write");
    Op("return");
  }

 private:
  Compiler& c_;
  GlcdWiring w_;
};

}  // namespace

void EmitGlcdLibrary(Compiler& c) {
  const std::optional<GlcdWiring> wiring = GlcdWiringOf(c);
  if (!wiring) return;
  LibraryWriter w(c, *wiring);
  w.Op("goto", "LABEL_Glcd_end");
  w.Reset();
  w.WholeScreen("LABEL_Glcd_Reverse", [&] {
    w.Op("call", "LABEL_Glcd_Read");
    w.Op("xorlw", "0xff");
    w.Op("movwf", "GLCDREG");
    w.Op("CALL", "LABEL_Glcd_Locate");
    w.Op("movf", "GLCDREG,0");
  });
  w.WholeScreen("LABEL_Glcd_FILL", [&] { w.Op("movf", "GLCDREG,0"); });
  w.BusyWait(c.model.GLcd.BusyTest);
  w.StartLine();
  w.BothHalves("LABEL_Glcd_On", [&] { w.Command(kDisplayOn); });
  w.BothHalves("LABEL_Glcd_Off", [&] { w.Command(kDisplayOff); });
  w.DataWrite();
  w.Transfer("LABEL_Data_Write_S", true);
  w.Op("return");
  w.Transfer("LABEL_Instr_Write", false);
  w.Op("return");
  w.Read();
  w.Strobe();
  w.Locate();
  w.Label("LABEL_Glcd_end");
}

}  // namespace veldrano::compiler
