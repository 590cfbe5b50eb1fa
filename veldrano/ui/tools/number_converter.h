#pragma once
// The number converter's behaviour without its window: which keys the boxes
// take, and how an edit of one box rewrites the other three. A box's edit is
// processed only when the user made it (a key press or leaving the box); the
// converter's own writes into the other boxes are not processed again.
#include <array>
#include <string>

#include "veldrano/base/message_box.h"
#include "veldrano/ui/tools/number_conversions.h"

namespace veldrano::tools {

// The four text boxes as the converter sees them.
class ConverterBoxes {
 public:
  virtual ~ConverterBoxes() = default;
  virtual std::string Text(ConverterBox box) const = 0;
  // Replaces a box's text; a changed text runs the converter's Change for
  // that box before Write returns, as a text box's change event does.
  virtual void Write(ConverterBox box, const std::string& text) = 0;
};

class NumberConverter {
 public:
  NumberConverter(ConverterBoxes& boxes, MessageBox& messages) : boxes_(boxes), messages_(messages) {}

  // A key typed into a box: the code to insert, 0 when the key is refused.
  // A box that takes a key holds the user's text from then on.
  int KeyPress(ConverterBox box, int code);
  // The box's text changed.
  void Change(ConverterBox box);
  // The focus leaves the box: the other views are recomputed from it.
  void Validate(ConverterBox box);

  // An edit of the box waits to be processed (typedFlag).
  bool Typed(ConverterBox box) const { return typed_[Index(box)]; }
  // The box shows the zero the converter wrote there: the next character
  // typed into it replaces that text rather than joining it. Asked before
  // the key goes to KeyPress.
  bool TypingReplaces(ConverterBox box) const;

 private:
  static std::size_t Index(ConverterBox box) { return static_cast<std::size_t>(box); }
  void FromHex();
  void FromBin();
  void FromAsc();
  void FromDec();
  // Binary digits of the decimal box's value; false when it has none.
  bool WriteBinFromDec();
  // Writes a box and notes whether it now shows the converter's zero.
  void Put(ConverterBox box, const std::string& text);

  ConverterBoxes& boxes_;
  MessageBox& messages_;
  std::array<bool, kConverterBoxCount> typed_{};
  std::array<bool, kConverterBoxCount> zeroWritten_{};
};

}  // namespace veldrano::tools
