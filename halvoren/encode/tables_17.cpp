// Instruction tables of the two QOR17 cores, sorted by mnemonic in byte
// order. The second variant (core 4) adds MOVLR, MULLW and MULWF.
#include <array>
#include <cstddef>

#include "halvoren/encode/core_tables.h"
#include "halvoren/encode/encoders.h"

namespace halvoren::encode {

namespace {

// One row of the list both variants share. The definition goes into the finished tables unchanged;
// the flag is used only while they are built at compile time and is not part of them.
struct Row17 {
  InstructionDef def;
  // Set for an instruction the first variant lacks; such a row is left out of kTable17a.
  bool core4Only;
};

// SelectRows copies the rows in this order and does not sort, so a new row must go in at its
// sorted place. A mnemonic that begins another one comes first, as ADDWF before ADDWFC and DECF
// before DECFSZ. Rows with EncodeInherent take no operand; the rows with other encoders require
// one.
constexpr Row17 kRows17[] = {
    {{"ADDLW", 0xB100, EncodeLiteral, kOperandRequired}, false},
    {{"ADDWF", 0x0E00, EncodeFileDest17, kOperandRequired}, false},
    {{"ADDWFC", 0x1000, EncodeFileDest17, kOperandRequired}, false},
    {{"ANDLW", 0xB500, EncodeLiteral, kOperandRequired}, false},
    {{"ANDWF", 0x0A00, EncodeFileDest17, kOperandRequired}, false},
    {{"BCF", 0x8800, EncodeBit17, kOperandRequired}, false},
    {{"BSF", 0x8000, EncodeBit17, kOperandRequired}, false},
    {{"BTFSC", 0x9800, EncodeBit17, kOperandRequired}, false},
    {{"BTFSS", 0x9000, EncodeBit17, kOperandRequired}, false},
    {{"BTG", 0x3800, EncodeBit17, kOperandRequired}, false},
    {{"CALL", 0xE000, EncodeBranch17, kOperandRequired}, false},
    {{"CLRF", 0x2800, EncodeFileDest17, kOperandRequired}, false},
    {{"CLRWDT", 0x0004, EncodeInherent, kNoOperand}, false},
    {{"COMF", 0x1200, EncodeFileDest17, kOperandRequired}, false},
    {{"CPFSEQ", 0x3100, EncodeFile, kOperandRequired}, false},
    {{"CPFSGT", 0x3200, EncodeFile, kOperandRequired}, false},
    {{"CPFSLT", 0x3000, EncodeFile, kOperandRequired}, false},
    {{"DAW", 0x2E00, EncodeFileDest17, kOperandRequired}, false},
    {{"DCFSNZ", 0x2600, EncodeFileDest17, kOperandRequired}, false},
    {{"DECF", 0x0600, EncodeFileDest17, kOperandRequired}, false},
    {{"DECFSZ", 0x1600, EncodeFileDest17, kOperandRequired}, false},
    {{"GOTO", 0xC000, EncodeBranch17, kOperandRequired}, false},
    {{"HALT", 0x0001, EncodeInherent, kNoOperand}, false},
    {{"INCF", 0x1400, EncodeFileDest17, kOperandRequired}, false},
    {{"INCFSZ", 0x1E00, EncodeFileDest17, kOperandRequired}, false},
    {{"INFSNZ", 0x2400, EncodeFileDest17, kOperandRequired}, false},
    {{"IORLW", 0xB300, EncodeLiteral, kOperandRequired}, false},
    {{"IORWF", 0x0800, EncodeFileDest17, kOperandRequired}, false},
    {{"LCALL", 0xB700, EncodeLcall17, kOperandRequired}, false},
    {{"MOVFP", 0x6000, EncodeMovfp, kOperandRequired}, false},
    {{"MOVLB", 0xB800, EncodeMovlb17, kOperandRequired}, false},
    {{"MOVLR", 0xBA00, EncodeMovlr17, kOperandRequired}, true},
    {{"MOVLW", 0xB000, EncodeLiteral, kOperandRequired}, false},
    {{"MOVPF", 0x4000, EncodeMovpf, kOperandRequired}, false},
    {{"MOVWF", 0x0100, EncodeMovwf17, kOperandRequired}, false},
    {{"MULLW", 0xBC00, EncodeLiteral, kOperandRequired}, true},
    {{"MULWF", 0x3400, EncodeFile, kOperandRequired}, true},
    {{"NEGW", 0x2C00, EncodeFileDest17, kOperandRequired}, false},
    {{"NOP", 0x0000, EncodeInherent, kNoOperand}, false},
    {{"RETFIE", 0x0005, EncodeInherent, kNoOperand}, false},
    {{"RETLW", 0xB600, EncodeLiteral, kOperandRequired}, false},
    {{"RETURN", 0x0002, EncodeInherent, kNoOperand}, false},
    {{"RLCF", 0x1A00, EncodeFileDest17, kOperandRequired}, false},
    {{"RLNCF", 0x2200, EncodeFileDest17, kOperandRequired}, false},
    {{"RRCF", 0x1800, EncodeFileDest17, kOperandRequired}, false},
    {{"RRNCF", 0x2000, EncodeFileDest17, kOperandRequired}, false},
    {{"SETF", 0x2A00, EncodeFileDest17, kOperandRequired}, false},
    {{"SLEEP", 0x0003, EncodeInherent, kNoOperand}, false},
    {{"SUBLW", 0xB200, EncodeLiteral, kOperandRequired}, false},
    {{"SUBWF", 0x0400, EncodeFileDest17, kOperandRequired}, false},
    {{"SUBWFB", 0x0200, EncodeFileDest17, kOperandRequired}, false},
    {{"SWAPF", 0x1C00, EncodeFileDest17, kOperandRequired}, false},
    {{"TABLRD", 0xA800, EncodeTable17, kOperandRequired}, false},
    {{"TABLWT", 0xAC00, EncodeTable17, kOperandRequired}, false},
    {{"TLRD", 0xA000, EncodeTableLatch17, kOperandRequired}, false},
    {{"TLWT", 0xA400, EncodeTableLatch17, kOperandRequired}, false},
    {{"TSTFSZ", 0x3300, EncodeFile, kOperandRequired}, false},
    {{"XORLW", 0xB400, EncodeLiteral, kOperandRequired}, false},
    {{"XORWF", 0x0C00, EncodeFileDest17, kOperandRequired}, false},
};

// N must be CountRows for the same core4. A smaller N would make the write below run past the
// array, which stops compilation because the tables are constexpr; a larger one would leave blank
// rows at the end and spoil the mnemonic order.
template <size_t N>
constexpr auto SelectRows(bool core4) {
  std::array<InstructionDef, N> out{};
  size_t n = 0;
  // The output index moves on only for a kept row, so a dropped row leaves no gap: without MOVLR,
  // MOVLW directly follows MOVLB.
  for (const Row17& r : kRows17)
    if (core4 || !r.core4Only) out[n++] = r.def;
  return out;
}

// A separate pass, because the array size must be a constant before SelectRows can declare its
// result. The condition here must stay the same as the one there.
constexpr size_t CountRows(bool core4) {
  size_t n = 0;
  for (const Row17& r : kRows17)
    if (core4 || !r.core4Only) ++n;
  return n;
}

// The flag is given twice, once for the size and once for the rows, and both must agree.
constexpr auto kTable17a = SelectRows<CountRows(false)>(false);
constexpr auto kTable17b = SelectRows<CountRows(true)>(true);
// The list has 59 rows, three of them flagged, which leaves 56. A new unflagged row raises both
// numbers and a flagged one only the second, so adjust them together with the list; a row lost or
// added by accident fails to compile.
static_assert(kTable17a.size() == 56 && kTable17b.size() == 59);

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run and the caller
// has nothing to free.
std::span<const InstructionDef> Instructions17(Core core) {
  if (core == Core::Qor17b) return kTable17b;
  // Every core other than Qor17b ends up here, even one outside QOR17, so the caller must pick
  // this function by core first.
  return kTable17a;
}

}  // namespace halvoren::encode
