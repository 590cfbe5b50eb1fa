#pragma once
// DECASC and DECBCD: the decimal digits of a byte, word or long variable, most
// significant first, as ASCII codes or as seven-segment patterns.
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// Entries of LibraryEmittedFlags, set once written in the build.
inline constexpr int kDisplayRoutinesFlag = 8;   // the seven-segment driver routines
inline constexpr int kSegmentTableFlag = 9;      // LABEL_decdisp in the project include
inline constexpr int kDecAscRoutineFlag = 10;    // LABEL_DecAsc

enum class DigitForm { Ascii, Segments };

struct DecimalConversion {
  DigitForm form = DigitForm::Ascii;
  std::string source;
  int sourceBytes = 1;  // 3 for a LONG, 2 for a WORD
  // The digit variables, most significant first: 3 for a byte source, 5 for a
  // word, 8 for a long. Further names are cleared and otherwise left alone.
  std::vector<std::string> digits;
};

// The conversion inline, with the subtract routine LABEL_DecAsc written at its
// first use in the build and, for segments, the table LABEL_decdisp.
void EmitDecimalConversion(Compiler& c, const DecimalConversion& conversion);

// Writes the segment table LABEL_decdisp (digits 0 to F) to the project
// include once per build.
void WriteSegmentTableOnce(Compiler& c);

}  // namespace veldrano::compiler
