/*
 * Holds a table of single-instruction checks, each giving W, the file register and the flags
 * before and after, and whether the next instruction is skipped. The rows depend on no core or
 * simulator type, so one table can serve several cores, with the user mapping each mnemonic to its
 * opcode. Results that must stay unchanged are written out too, so a stray write to a register or
 * flag shows up as a mismatch.
 */
#pragma once
// Data instructions shared by the 12- and 14-bit cores, with results taken
// from the data sheets' instruction descriptions and examples.
#include <cstdint>
#include <vector>

namespace qorsim::testing {

// Byte instructions come first, then the four bit instructions, then the literal ones; the group
// decides how DataCase::operand is read. ADDLW and SUBLW are not in the 12-bit instruction set, so
// a run on that core has to leave their rows out.
enum class Mn {
  ADDWF, ANDWF, CLRF, CLRW, COMF, DECF, DECFSZ, INCF, INCFSZ, IORWF, MOVF, MOVWF, NOP, RLF,
  RRF, SUBWF, SWAPF, XORWF, BCF, BSF, BTFSC, BTFSS, ADDLW, ANDLW, IORLW, MOVLW, SUBLW, XORLW
};

// Operand: d (0 = W, 1 = f) for byte instructions, the bit for bit
// instructions, k for literal instructions.
struct DataCase {
  const char* name;
  Mn mn;
  // CLRF and MOVWF offer no choice of destination and carry 1, CLRW and NOP carry 0, as their
  // opcodes have in the d position. For BCF, 7 is the bit number: 0xC7 becomes 0x47.
  int operand;
  uint8_t w, f, status;                   // before (status: C = 1, DC = 2, Z = 4)
  // With d = 0 the file register keeps its value, with d = 1 W does. Flags that the instruction
  // leaves alone are carried over: RLF of 0x01 with C and Z set gives 0x03, clears C and keeps Z.
  uint8_t wAfter, fAfter, statusAfter;
  // True only in rows of DECFSZ, INCFSZ, BTFSC and BTFSS, each of which also has a row that does
  // not skip.
  bool skips;
};

// After a subtraction C and DC mean "no borrow": 0x10 - 0x01 = 0x0F sets C but leaves DC clear,
// because the low digit borrowed.
constexpr uint8_t C = 1, DC = 2, Z = 4;

inline const std::vector<DataCase>& MidrangeDataCases() {
  // Built on the first call and kept until the program ends, so references to rows stay valid.
  // Rows are filled by position: a field added in the middle of DataCase shifts the values after
  // it.
  static const std::vector<DataCase> cases = {
      {"ADDWF to f", Mn::ADDWF, 1, 0x17, 0xC2, 0, 0x17, 0xD9, 0, false},
      {"ADDWF carry and zero", Mn::ADDWF, 0, 0x80, 0x80, 0, 0x00, 0x80, C | Z, false},
      {"ADDWF digit carry", Mn::ADDWF, 1, 0x0F, 0x01, 0, 0x0F, 0x10, DC, false},
      {"ANDWF to W", Mn::ANDWF, 0, 0x17, 0xC2, 0, 0x02, 0xC2, 0, false},
      {"ANDWF zero keeps C", Mn::ANDWF, 1, 0x0F, 0xF0, C, 0x0F, 0x00, C | Z, false},
      {"CLRF", Mn::CLRF, 1, 0x11, 0x5A, C, 0x11, 0x00, C | Z, false},
      {"CLRW", Mn::CLRW, 0, 0x5A, 0x33, 0, 0x00, 0x33, Z, false},
      {"COMF to W", Mn::COMF, 0, 0x00, 0x13, 0, 0xEC, 0x13, 0, false},
      {"COMF zero", Mn::COMF, 1, 0x00, 0xFF, 0, 0x00, 0x00, Z, false},
      {"DECF to zero keeps C", Mn::DECF, 1, 0x00, 0x01, C, 0x00, 0x00, C | Z, false},
      {"DECF wraps, no carry change", Mn::DECF, 1, 0x00, 0x00, 0, 0x00, 0xFF, 0, false},
      {"DECFSZ skips on zero, flags kept", Mn::DECFSZ, 1, 0x00, 0x01, 0, 0x00, 0x00, 0, true},
      {"DECFSZ no skip", Mn::DECFSZ, 1, 0x00, 0x02, Z, 0x00, 0x01, Z, false},
      {"INCF wraps to zero, C kept clear", Mn::INCF, 1, 0x00, 0xFF, 0, 0x00, 0x00, Z, false},
      {"INCF to W", Mn::INCF, 0, 0x00, 0x41, Z, 0x42, 0x41, 0, false},
      {"INCFSZ skips on zero", Mn::INCFSZ, 1, 0x00, 0xFF, 0, 0x00, 0x00, 0, true},
      {"INCFSZ no skip", Mn::INCFSZ, 1, 0x00, 0x10, 0, 0x00, 0x11, 0, false},
      {"IORWF to W", Mn::IORWF, 0, 0x91, 0x13, 0, 0x93, 0x13, 0, false},
      {"IORWF zero", Mn::IORWF, 1, 0x00, 0x00, 0, 0x00, 0x00, Z, false},
      {"MOVF f to f tests zero", Mn::MOVF, 1, 0x00, 0x00, 0, 0x00, 0x00, Z, false},
      {"MOVF to W", Mn::MOVF, 0, 0x00, 0x42, Z, 0x42, 0x42, 0, false},
      {"MOVWF leaves flags", Mn::MOVWF, 1, 0x4F, 0xFF, Z, 0x4F, 0x4F, Z, false},
      {"NOP", Mn::NOP, 0, 0x12, 0x34, C, 0x12, 0x34, C, false},
      {"RLF to W", Mn::RLF, 0, 0x00, 0xE6, 0, 0xCC, 0xE6, C, false},
      {"RLF carry in", Mn::RLF, 1, 0x00, 0x01, C | Z, 0x00, 0x03, Z, false},
      {"RRF to W", Mn::RRF, 0, 0x00, 0xE6, 0, 0x73, 0xE6, 0, false},
      {"RRF carry in and out", Mn::RRF, 1, 0x00, 0x01, C, 0x00, 0x80, C, false},
      {"SUBWF positive", Mn::SUBWF, 1, 0x02, 0x03, 0, 0x02, 0x01, C | DC, false},
      {"SUBWF zero", Mn::SUBWF, 1, 0x02, 0x02, 0, 0x02, 0x00, C | DC | Z, false},
      {"SUBWF negative", Mn::SUBWF, 1, 0x02, 0x01, C | Z, 0x02, 0xFF, 0, false},
      {"SUBWF borrow from bit 4", Mn::SUBWF, 0, 0x01, 0x10, 0, 0x0F, 0x10, C, false},
      {"SWAPF to W", Mn::SWAPF, 0, 0x00, 0xA5, Z, 0x5A, 0xA5, Z, false},
      {"XORWF to f", Mn::XORWF, 1, 0xB5, 0xAF, 0, 0xB5, 0x1A, 0, false},
      {"XORWF zero", Mn::XORWF, 0, 0x55, 0x55, 0, 0x00, 0x55, Z, false},
      {"BCF bit 7", Mn::BCF, 7, 0x00, 0xC7, 0, 0x00, 0x47, 0, false},
      {"BSF bit 7", Mn::BSF, 7, 0x00, 0x0A, 0, 0x00, 0x8A, 0, false},
      {"BTFSC clear bit skips", Mn::BTFSC, 1, 0x00, 0x00, 0, 0x00, 0x00, 0, true},
      {"BTFSC set bit", Mn::BTFSC, 1, 0x00, 0x02, 0, 0x00, 0x02, 0, false},
      {"BTFSS set bit skips", Mn::BTFSS, 1, 0x00, 0x02, 0, 0x00, 0x02, 0, true},
      {"BTFSS clear bit", Mn::BTFSS, 1, 0x00, 0xFD, 0, 0x00, 0xFD, 0, false},
      {"ADDLW", Mn::ADDLW, 0x15, 0x10, 0x00, 0, 0x25, 0x00, 0, false},
      {"ADDLW overflow to zero", Mn::ADDLW, 0x01, 0xFF, 0x00, 0, 0x00, 0x00, C | DC | Z, false},
      {"ANDLW", Mn::ANDLW, 0x5F, 0xA3, 0x00, 0, 0x03, 0x00, 0, false},
      {"ANDLW zero", Mn::ANDLW, 0x00, 0xA3, 0x00, C, 0x00, 0x00, C | Z, false},
      {"IORLW", Mn::IORLW, 0x35, 0x9A, 0x00, Z, 0xBF, 0x00, 0, false},
      {"MOVLW leaves flags", Mn::MOVLW, 0x5A, 0x00, 0x00, Z, 0x5A, 0x00, Z, false},
      {"SUBLW positive", Mn::SUBLW, 0x02, 0x01, 0x00, 0, 0x01, 0x00, C | DC, false},
      {"SUBLW zero", Mn::SUBLW, 0x02, 0x02, 0x00, 0, 0x00, 0x00, C | DC | Z, false},
      {"SUBLW negative", Mn::SUBLW, 0x02, 0x03, 0x00, C, 0xFF, 0x00, 0, false},
      {"XORLW", Mn::XORLW, 0xAF, 0xB5, 0x00, 0, 0x1A, 0x00, 0, false},
  };
  return cases;
}

}  // namespace qorsim::testing
