#pragma once
// Windows-1252, the character set of the program's texts and files, one
// character at a time.
namespace veldrano {

// The character of a byte; the five bytes Windows-1252 leaves unassigned
// stand for the control characters of their own value.
char32_t Windows1252Char(unsigned char byte);
// The byte of a character; "?" for a character Windows-1252 cannot hold.
char Windows1252Byte(char32_t c);

}  // namespace veldrano
