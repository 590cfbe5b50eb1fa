#include "veldrano/ui/tools/number_converter.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::tools {

int NumberConverter::KeyPress(ConverterBox box, int code) {
  typed_[Index(box)] = true;
  return KeyAccepted(box, code) ? code : 0;
}

void NumberConverter::Validate(ConverterBox box) {
  typed_[Index(box)] = true;
  Change(box);
}

void NumberConverter::Change(ConverterBox box) {
  if (!typed_[Index(box)]) return;
  typed_[Index(box)] = false;
  // A text out of the 32-bit range (pasted past the key filter) changes nothing.
  if (!WithinRange(box, boxes_.Text(box))) return;
  switch (box) {
    case ConverterBox::Hex: FromHex(); break;
    case ConverterBox::Bin: FromBin(); break;
    case ConverterBox::Asc: FromAsc(); break;
    case ConverterBox::Dec: FromDec(); break;
  }
}

// Each step reads the boxes as the steps before it left them.

bool NumberConverter::WriteBinFromDec() {
  const std::optional<int32_t> value = DecimalValue(boxes_.Text(ConverterBox::Dec));
  if (!value) return false;
  boxes_.Write(ConverterBox::Bin, DecBin(*value));
  return true;
}

void NumberConverter::FromHex() {
  boxes_.Write(ConverterBox::Hex, vb::UCase(boxes_.Text(ConverterBox::Hex)));
  const std::optional<int32_t> value = HexValue(boxes_.Text(ConverterBox::Hex), messages_);
  if (!value) return;
  boxes_.Write(ConverterBox::Dec, vb::CStr(*value));
  boxes_.Write(ConverterBox::Asc, PairChars(boxes_.Text(ConverterBox::Hex), messages_));
  WriteBinFromDec();
}

void NumberConverter::FromBin() {
  boxes_.Write(ConverterBox::Dec, vb::CStr(BinDec(boxes_.Text(ConverterBox::Bin))));
  const std::optional<int32_t> value = DecimalValue(boxes_.Text(ConverterBox::Dec));
  if (!value) return;
  boxes_.Write(ConverterBox::Hex, HexFormat(*value));
  boxes_.Write(ConverterBox::Asc, PairChars(boxes_.Text(ConverterBox::Hex), messages_));
}

void NumberConverter::FromAsc() {
  boxes_.Write(ConverterBox::Hex, CharsHex(boxes_.Text(ConverterBox::Asc)));
  const std::optional<int32_t> value = HexValue(boxes_.Text(ConverterBox::Hex), messages_);
  if (!value) return;
  boxes_.Write(ConverterBox::Dec, vb::CStr(*value));
  WriteBinFromDec();
}

void NumberConverter::FromDec() {
  if (boxes_.Text(ConverterBox::Dec).empty()) return;
  const std::optional<int32_t> value = DecimalValue(boxes_.Text(ConverterBox::Dec));
  if (!value) return;
  boxes_.Write(ConverterBox::Hex, HexFormat(*value));
  boxes_.Write(ConverterBox::Asc, PairChars(boxes_.Text(ConverterBox::Hex), messages_));
  WriteBinFromDec();
}

}  // namespace veldrano::tools
