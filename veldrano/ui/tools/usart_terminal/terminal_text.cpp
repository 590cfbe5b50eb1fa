/*
 * Converts between raw serial bytes and the text of the terminal's boxes. RenderText walks bytes
 * through RenderAscii or RenderHex for display, while PrepareSendBuffer and PrepareHexSend go the
 * other way, from typed text to the bytes to send. These functions keep nothing between calls.
 * ReceiveHistory alone holds state, and it stores raw bytes, so either view can be rendered from
 * it again.
 */
#include "veldrano/ui/tools/usart_terminal/terminal_text.h"

#include <cctype>

#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano::tools {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string RenderAscii(unsigned char code) {
  if ((code >= 32 && code <= 91) || (code >= 93 && code <= 126)) return std::string(1, static_cast<char>(code));
  return {};
}

std::string RenderHex(unsigned char code) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[code >> 4], kDigits[code & 15]};
}

std::string RenderText(std::string_view bytes, TerminalView view) {
  std::string shown;
  shown.reserve(view == TerminalView::Hex ? bytes.size() * 3 : bytes.size());
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (view == TerminalView::Hex) {
      shown += ' ';
      shown += RenderHex(code);
    } else {
      shown += RenderAscii(code);
    }
  }
  return shown;
}

int HexChar(std::string_view digit) {
  if (digit.empty()) return 0;
  // std::toupper is undefined for negative values other than EOF, so the character goes through
  // unsigned char first.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(digit[0])));
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::string PrepareSendBuffer(std::string_view text) {
  std::string buffer;
  const std::size_t n = text.size();
  std::size_t p = 0;
  while (p < n) {
    if (text[p] != '\\') {
      buffer += text[p];
      ++p;
      continue;
    }
    // Past the end this gives an empty view, which HexChar reads as 0; substr itself would throw
    // for a start beyond the end.
    const auto digit = [&](std::size_t at) { return at < n ? text.substr(at, 1) : std::string_view(); };
    buffer += static_cast<char>(HexChar(digit(p + 2)) * 16 + HexChar(digit(p + 3)));
    p += 4;
  }
  return buffer;
}

HexSend PrepareHexSend(std::string_view text, MessageBox& messages) {
  HexSend send;
  std::string digits;
  // A run ends at a blank or at the end; an odd run gets its "0".
  const auto endRun = [&](std::size_t runStart) {
    if (digits.size() % 2 == 1) {
      // runStart counts in boxText, not in text, because earlier zeros shift it: in "4 1" the
      // second run starts at 3, after "04 ".
      send.boxText.insert(runStart, "0");
      digits.insert(0, "0");
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
      send.bytes += static_cast<char>(Hex_to_Dec(digits.substr(i, 2), messages) & 0xFF);
    }
    digits.clear();
  };
  std::size_t runStart = 0;
  for (char c : text) {
    if (IsBlank(c)) {
      if (!digits.empty()) endRun(runStart);
      send.boxText += c;
      continue;
    }
    if (digits.empty()) runStart = send.boxText.size();
    digits += c;
    send.boxText += c;
  }
  if (!digits.empty()) endRun(runStart);
  return send;
}

bool ReceiveHistory::Append(std::string_view bytes) {
  text_ += bytes;
  if (text_.size() <= limit_) return false;
  // With a limit of 8, ten characters lose 10 - 6 = 4. Cutting below the limit leaves room, so the
  // next small appends need no redraw.
  text_.erase(0, text_.size() - limit_ * 3 / 4);
  return true;
}

}  // namespace veldrano::tools
