#pragma once
// What the USART terminal shows and sends, one character per byte: the ASCII
// and hex renderings of the two boxes, the backslash escapes of the send box,
// the hexadecimal pairs sent in the hex view and the bounded receive history.
#include <cstddef>
#include <string>
#include <string_view>

#include "veldrano/base/message_box.h"

namespace veldrano::tools {

enum class TerminalView { Ascii, Hex };

// RenderAscii: the character when its code is 32..91 or 93..126, else
// nothing (control characters, the backslash, 127 and above leave no trace).
std::string RenderAscii(unsigned char code);
// RenderHex: two upper-case hexadecimal digits.
std::string RenderHex(unsigned char code);
// A whole text as a box shows it: each byte's ASCII rendering, or in the hex
// view a blank and its hex rendering (" 48 69 0D 0A").
std::string RenderText(std::string_view bytes, TerminalView view);

// HexChar: the value of one hexadecimal digit of either case; any other
// character, and the empty text, give 0.
int HexChar(std::string_view digit);

// The send box's text as the bytes an ASCII-view Send writes: a backslash
// starts a four-character escape whose second character is skipped and whose
// third and fourth are the byte's high and low digit ("\x42" is "B"; a digit
// missing at the end counts 0).
std::string PrepareSendBuffer(std::string_view text);

// A hex-view Send: the pairs of the box's text in the order typed, blanks
// (spaces, tabs and line breaks) skipped; a run of digits of odd length gets
// a "0" in front ("A" sends 0A). A pair that is not two hexadecimal digits
// shows the hexadecimal conversion's message and sends 0.
struct HexSend {
  std::string boxText;  // the box's text with the "0"s put in front
  std::string bytes;
};
HexSend PrepareHexSend(std::string_view text, MessageBox& messages);

// Everything received since the last clearing, in arrival order; when it
// passes its limit the oldest text is dropped, down to three quarters of it.
class ReceiveHistory {
 public:
  static constexpr std::size_t kDefaultLimit = 65536;
  explicit ReceiveHistory(std::size_t limit = kDefaultLimit) : limit_(limit) {}

  // Appends; true when older text was dropped (the box is then redrawn).
  bool Append(std::string_view bytes);
  void Clear() { text_.clear(); }
  const std::string& Text() const { return text_; }
  std::size_t Limit() const { return limit_; }

 private:
  std::size_t limit_;
  std::string text_;
};

}  // namespace veldrano::tools
