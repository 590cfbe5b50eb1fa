/*
 * Keeps the four boxes showing the same number. KeyPress and Validate mark a box as edited; the
 * next Change of that box consumes the mark and runs its From method, which writes the other boxes
 * through Put. Those writes call Change again, but a box without the mark returns at once, so the
 * updates do not chase each other. A second flag per box remembers a zero written by the
 * converter, so that typing can replace it.
 */
#include "veldrano/ui/tools/number_converter.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::tools {

namespace {

// What the converter writes into a box for the value 0.
std::string ZeroText(ConverterBox box) {
  switch (box) {
    case ConverterBox::Hex: return HexFormat(0);
    case ConverterBox::Bin: return DecBin(0);
    case ConverterBox::Asc: return std::string(1, '\0');
    case ConverterBox::Dec: return vb::CStr(0);
  }
  return {};
}

}  // namespace

bool NumberConverter::TypingReplaces(ConverterBox box) const {
  // Both tests are needed: a 0 the user typed carries no mark, and a marked box may have been
  // given another text since.
  return zeroWritten_[Index(box)] && boxes_.Text(box) == ZeroText(box);
}

void NumberConverter::Put(ConverterBox box, const std::string& text) {
  zeroWritten_[Index(box)] = text == ZeroText(box);
  boxes_.Write(box, text);
}

int NumberConverter::KeyPress(ConverterBox box, int code) {
  typed_[Index(box)] = true;
  // A refused key keeps the zero mark, so after a capital C is refused in Hex, a following 8 still
  // replaces the zero.
  if (!KeyAccepted(box, code)) return 0;
  zeroWritten_[Index(box)] = false;
  return code;
}

void NumberConverter::Validate(ConverterBox box) {
  typed_[Index(box)] = true;
  Change(box);
}

void NumberConverter::Change(ConverterBox box) {
  if (!typed_[Index(box)]) return;
  // Cleared before any write, since FromHex rewrites its own box and Write calls Change for it
  // before returning.
  typed_[Index(box)] = false;
  // A text out of the 32-bit range (pasted past the key filter) changes nothing.
  if (!WithinRange(box, boxes_.Text(box))) return;
  switch (box) {
    case ConverterBox::Hex: FromHex(); break;
    case ConverterBox::Bin: FromBin(); break;
    case ConverterBox::Asc: FromAsc(); break;
    case ConverterBox::Dec: FromDec(); break;
  }
  // What the user edited is theirs, even where the converter rewrote it.
  zeroWritten_[Index(box)] = false;
}

// Each step reads the boxes as the steps before it left them.

bool NumberConverter::WriteBinFromDec() {
  const std::optional<int32_t> value = DecimalValue(boxes_.Text(ConverterBox::Dec));
  if (!value) return false;
  Put(ConverterBox::Bin, DecBin(*value));
  return true;
}

void NumberConverter::FromHex() {
  Put(ConverterBox::Hex, vb::UCase(boxes_.Text(ConverterBox::Hex)));
  const std::optional<int32_t> value = HexValue(boxes_.Text(ConverterBox::Hex), messages_);
  if (!value) return;
  Put(ConverterBox::Dec, vb::CStr(*value));
  Put(ConverterBox::Asc, PairChars(boxes_.Text(ConverterBox::Hex), messages_));
  WriteBinFromDec();
}

void NumberConverter::FromBin() {
  // Bin itself is not rewritten: 101 stays 101, where DecBin(5) would give 0101.
  Put(ConverterBox::Dec, vb::CStr(BinDec(boxes_.Text(ConverterBox::Bin))));
  const std::optional<int32_t> value = DecimalValue(boxes_.Text(ConverterBox::Dec));
  if (!value) return;
  Put(ConverterBox::Hex, HexFormat(*value));
  Put(ConverterBox::Asc, PairChars(boxes_.Text(ConverterBox::Hex), messages_));
}

void NumberConverter::FromAsc() {
  Put(ConverterBox::Hex, CharsHex(boxes_.Text(ConverterBox::Asc)));
  const std::optional<int32_t> value = HexValue(boxes_.Text(ConverterBox::Hex), messages_);
  if (!value) return;
  Put(ConverterBox::Dec, vb::CStr(*value));
  WriteBinFromDec();
}

void NumberConverter::FromDec() {
  if (boxes_.Text(ConverterBox::Dec).empty()) return;
  const std::optional<int32_t> value = DecimalValue(boxes_.Text(ConverterBox::Dec));
  if (!value) return;
  Put(ConverterBox::Hex, HexFormat(*value));
  Put(ConverterBox::Asc, PairChars(boxes_.Text(ConverterBox::Hex), messages_));
  WriteBinFromDec();
}

}  // namespace veldrano::tools
