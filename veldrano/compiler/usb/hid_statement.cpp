// HID INIT, DETACH, ATTACH, RECEIVE and SEND. RECEIVE and SEND walk the
// report buffer REGUSB_Buffer_IO with FSR1, one byte per access, up to the
// report's size, with the USB interrupt masked so that the interrupt side
// does not write the buffer meanwhile.
#include "veldrano/compiler/usb/hid_statement.h"

#include <algorithm>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/statements/item_lists.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/core/element_index.h"

namespace veldrano::compiler {
namespace {

using usb_lines::Op;

enum class Direction { Receive, Send };

// The bytes of one report moved between the buffer and the items.
class ReportCopy {
 public:
  ReportCopy(Compiler& c, Direction d, int size) : c_(c), direction_(d), size_(size) {}

  bool Full() const { return moved_ >= size_; }
  int Left() const { return size_ - moved_; }

  // One item, its bytes cut at the report's end. RECEIVE skips texts and
  // literals.
  void Item(const OperandValue& operand) {
    const std::string& item = operand.name;
    SymbolLookupContext lookup = c_.Lookup();
    const bool send = direction_ == Direction::Send;
    if (operand.IsText()) {
      if (send) Text(operand.text);
    } else if (operand.IsNumber()) {
      if (send) Literal(*operand.number);
    } else if (IsArrayRef(item) && GetArrayIndex(item).empty()) {
      WholeArray(StripArrayIndex(item), GetArrayBound(lookup, StripArrayIndex(item)));
    } else if (IsArrayRef(item)) {
      Element(item, Width(lookup, item));
    } else if (FindRegisterSymbol(lookup, item)) {
      Op(c_, "LFSR", "FSR0," + item);
      for (int j = Width(lookup, item); j > 0 && !Full(); --j) Byte("POSTINC0");
    }
  }

 private:
  static int Width(SymbolLookupContext& lookup, const std::string& name) {
    if (IsWordVariable(lookup, name)) return 2;
    if (IsLongVariable(lookup, name)) return 3;
    return 1;
  }

  // One byte between the buffer and `operand`.
  void Byte(const std::string& operand, const std::string& buffer = "POSTINC1") {
    if (direction_ == Direction::Send) EmitByteMove(c_, buffer, operand);
    else EmitByteMove(c_, operand, buffer);
    ++moved_;
  }

  void Text(const std::string& text) {
    for (char ch : text) {
      if (Full()) return;
      Op(c_, "movlw", AsmCharacter(ch));
      StoreW();
    }
  }

  // The low byte, then the high and upper bytes unless they are zero.
  void Literal(int64_t value) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int64_t byte = (value >> shift) & 0xFF;
      if (shift > 0 && (Full() || byte == 0)) continue;
      Op(c_, "movlw", AsmNumber(byte, AsmForm::TableHex));
      StoreW();
    }
  }

  void StoreW() {
    Op(c_, "movwf", "POSTINC1");
    ++moved_;
  }

  // Elements 0 to `bound`, one byte each, cut at the report's end; the
  // whole array counts.
  void WholeArray(const std::string& name, int bound) {
    const int count = std::min(bound + 1, Left());
    const std::string label = "LABEL" + std::to_string(c_.records.LabelCounter++);
    Op(c_, "LFSR", "FSR0," + name);
    usb_lines::Move(c_, "WREG2", count);
    if (direction_ == Direction::Send) usb_lines::CopyLoop(c_, label, "POSTINC1", "POSTINC0");
    else usb_lines::CopyLoop(c_, label, "POSTINC0", "POSTINC1");
    moved_ += bound + 1;
  }

  // An element with a variable index is reached through the file-select
  // registers, FSR1 among them: it is moved by its place in the buffer, and
  // FSR1 points at the next byte again afterwards, if the report has one.
  void Element(const std::string& item, int width) {
    const bool indirect = !ReadLiteral(GetArrayIndex(item)).IsConstant();
    for (int j = 0; j < width && !Full(); ++j) {
      const std::string operand = j == 0 ? item : AsmPlus(item, j);
      Byte(operand, indirect ? "REGUSB_Buffer_IO+" + AsmNumber(moved_, AsmForm::Hex) : std::string("POSTINC1"));
    }
    if (indirect && !Full()) Op(c_, "LFSR", "FSR1,REGUSB_Buffer_IO+" + AsmNumber(moved_, AsmForm::Hex));
  }

  Compiler& c_;
  Direction direction_;
  int size_;
  int moved_ = 0;
};

void CopyReport(Compiler& c, Direction direction) {
  const bool send = direction == Direction::Send;
  const UsbSettings& usb = c.model.UsbSettings;
  const std::vector<OperandValue> items = ListItems(c, 2);

  EmitBitOp(c, BitOp::Clear, send ? "HID_Send_R" : "HID_Receive_R");
  usb_lines::MaskUsbInterrupt(c, usb_lines::kStatementKeepsUsbie);
  Op(c, "LFSR", "FSR1,REGUSB_Buffer_IO");
  ReportCopy copy(c, direction, send ? usb.ReportBufferInput : usb.ReportBufferOutput);
  for (const OperandValue& item : items) {
    if (copy.Full()) break;
    copy.Item(item);
  }
  if (send) {
    for (int k = copy.Left(); k > 0; --k) Op(c, "clrf", "POSTINC1");
    Op(c, "call", "LABEL_USB_Send");
  }
  usb_lines::RestoreUsbInterrupt(c, usb_lines::kStatementKeepsUsbie);
}

}  // namespace

void TranslateHidStatement(Compiler& c) {
  const std::string sub = vb::LCase(OperandName(c, 1));
  if (sub == "init") {
    Op(c, "CALL", "LABEL_HIDinit");
  } else if (sub == "detach") {
    EmitBitOp(c, BitOp::Clear, "USBEN");
    EmitBitOp(c, BitOp::Set, "SUSPND");
    EmitBitOp(c, BitOp::Clear, "USBIE");
    EmitClear(c, "USTAT");
  } else if (sub == "attach") {
    EmitBitOp(c, BitOp::Set, "USBEN");
    EmitBitOp(c, BitOp::Clear, "SUSPND");
    EmitBitOp(c, BitOp::Set, "USBIE");
  } else if (sub == "receive") {
    CopyReport(c, Direction::Receive);
  } else if (sub == "send") {
    CopyReport(c, Direction::Send);
  }
}

}  // namespace veldrano::compiler
