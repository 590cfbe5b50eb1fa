/*
 * Describes the assembler instructions of two cores, 14-bit and 16-bit, in one sorted table and
 * answers questions on it: size, cycles, flow, operand layout and the registers a line writes.
 * ParseAsmStatement splits a line into the upper-case mnemonic and the operand list that the
 * queries take. A query by mnemonic finds its row by binary search, so the order of kRows is a
 * rule of the code. Whether a row is on a core is read from its word count alone. Apart from
 * constant tables no state is kept.
 */
#include "veldrano/compiler/core/instruction_table.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_map>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/character_constants.h"

namespace veldrano::compiler {
namespace {

// Program words and cycles of a row on one core: a count, or one of these.
constexpr signed char kAbsent = -1;          // no instruction of the core
// Zero is no marker but a count: BANKISEL has 0 words on the 16-bit core and still belongs to it,
// so code must compare with kAbsent and not test for zero.
constexpr signed char kBankSelection = -2;   // the device's bank selection
constexpr signed char kPageSelection = -3;   // the device's page selection
// Stands only in word counts (LCALL, LGOTO). Count has no case for it, so InstructionWords handles
// it before calling Count, which would return -4 as a size.
constexpr signed char kPageThenBranch = -4;  // a page selection and the branch
constexpr signed char kByDefinition = -5;    // a macro: its definition tells

// One mnemonic on both cores. An absent core has kAbsent in its words and cycles, but OnCore tests
// just the words, so those must be right. The fields writes, flow and layout are shared, so a
// mnemonic cannot differ in them between the cores.
struct InstructionRow {
  std::string_view mnemonic;
  signed char words14;
  signed char words16;
  signed char cycles14;  // through the line, when it does not skip or branch
  signed char cycles16;
  RowForm form14;
  RowForm form16;
  FileWrite writes;
  Flow flow;
  OperandLayout layout;
};

using W = FileWrite;
using F = Flow;
using L = OperandLayout;
constexpr RowForm I = RowForm::Instruction;
constexpr RowForm P = RowForm::Pseudo;
constexpr RowForm D = RowForm::Selection;
constexpr RowForm M = RowForm::FileMacro;
constexpr RowForm S = RowForm::SelectingMacro;
// X has the value of I, so a row's form does not tell that a core lacks it; ask OnCore before
// FormOn.
constexpr RowForm X = RowForm::Instruction;  // with kAbsent: not on the core

// Sorted by mnemonic. On the 18 series the compiler's last pass turns SKPZ,
// SKPNZ, SKPC, SKPNC and CLRW into one instruction each, and RLF and RRF
// are the program head's macros of RLCF and RRCF with a nop. The macros
// with "@" are the program head's table reads, decimal digits and serial
// EEPROM instructions, which select their registers' banks themselves. The
// table reads and writes stand with their pointer forms (TBLRD*+ ...).
constexpr InstructionRow kRows[] = {
    {"ADDCF", 2, kAbsent, 2, kAbsent, P, X, W::Destination, F::Next, L::FileDestination},
    {"ADDDCF", 2, kAbsent, 2, kAbsent, P, X, W::Destination, F::Next, L::FileDestination},
    {"ADDFSR", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Next, L::FsrLiteral},
    {"ADDLW", 1, 1, 1, 1, I, I, W::None, F::Next, L::Literal},
    {"ADDULNK", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Return, L::Literal},
    {"ADDWF", 1, 1, 1, 1, I, I, W::Destination, F::Next, L::FileDestination},
    {"ADDWFC", kAbsent, 1, kAbsent, 1, X, I, W::Destination, F::Next, L::FileDestination},
    {"ANDLW", 1, 1, 1, 1, I, I, W::None, F::Next, L::Literal},
    {"ANDWF", 1, 1, 1, 1, I, I, W::Destination, F::Next, L::FileDestination},
    {"B", 1, kAbsent, 2, kAbsent, P, X, W::None, F::Jump, L::Address},
    {"BANKISEL", 1, 0, 1, 0, D, D, W::None, F::Next, L::None},
    {"BANKSEL", kBankSelection, kBankSelection, kBankSelection, kBankSelection, D, D, W::None, F::Next, L::None},
    {"BC", 2, 1, 2, 1, P, I, W::None, F::Branch, L::Address},
    {"BC@F", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"BCF", 1, 1, 1, 1, I, I, W::Bit, F::Next, L::FileBit},
    {"BDC", 2, kAbsent, 2, kAbsent, P, X, W::None, F::Branch, L::Address},
    {"BN", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Branch, L::Address},
    {"BNC", 2, 1, 2, 1, P, I, W::None, F::Branch, L::Address},
    {"BNDC", 2, kAbsent, 2, kAbsent, P, X, W::None, F::Branch, L::Address},
    {"BNN", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Branch, L::Address},
    {"BNOV", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Branch, L::Address},
    {"BNZ", 2, 1, 2, 1, P, I, W::None, F::Branch, L::Address},
    {"BOV", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Branch, L::Address},
    {"BRA", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Jump, L::Address},
    {"BS@F", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"BSF", 1, 1, 1, 1, I, I, W::Bit, F::Next, L::FileBit},
    {"BTFSC", 1, 1, 1, 1, I, I, W::None, F::Skip, L::FileBit},
    {"BTFSS", 1, 1, 1, 1, I, I, W::None, F::Skip, L::FileBit},
    {"BTG", kAbsent, 1, kAbsent, 1, X, I, W::Bit, F::Next, L::FileBit},
    {"BZ", 2, 1, 2, 1, P, I, W::None, F::Branch, L::Address},
    {"CAL@L", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Call, L::None},
    {"CALL", 1, 2, 2, 2, I, I, W::None, F::Call, L::Address},
    {"CALLW", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Call, L::None},
    {"CLRC", 1, kAbsent, 1, kAbsent, P, X, W::None, F::Next, L::None},
    {"CLRDC", 1, kAbsent, 1, kAbsent, P, X, W::None, F::Next, L::None},
    {"CLRF", 1, 1, 1, 1, I, I, W::Whole, F::Next, L::File},
    {"CLRW", 1, 1, 1, 1, I, P, W::None, F::Next, L::None},
    {"CLRWDT", 1, 1, 1, 1, I, I, W::None, F::Next, L::None},
    {"CLRZ", 1, kAbsent, 1, kAbsent, P, X, W::None, F::Next, L::None},
    {"COMF", 1, 1, 1, 1, I, I, W::Destination, F::Next, L::FileDestination},
    {"CPFSEQ", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Skip, L::File},
    {"CPFSGT", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Skip, L::File},
    {"CPFSLT", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Skip, L::File},
    {"DAW", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Next, L::None},
    {"DCFSNZ", kAbsent, 1, kAbsent, 1, X, I, W::Destination, F::Skip, L::FileDestination},
    {"DECF", 1, 1, 1, 1, I, I, W::Destination, F::Next, L::FileDestination},
    {"DECFSZ", 1, 1, 1, 1, I, I, W::Destination, F::Skip, L::FileDestination},
    {"GET@DB", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"GET@TAB", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"GOTO", 1, 2, 2, 2, I, I, W::None, F::Jump, L::Address},
    {"GT@CHAR", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"HALT", 1, 1, 1, 1, I, I, W::None, F::Next, L::None},
    {"INCF", 1, 1, 1, 1, I, I, W::Destination, F::Next, L::FileDestination},
    {"INCFSZ", 1, 1, 1, 1, I, I, W::Destination, F::Skip, L::FileDestination},
    {"INFSNZ", kAbsent, 1, kAbsent, 1, X, I, W::Destination, F::Skip, L::FileDestination},
    {"IORLW", 1, 1, 1, 1, I, I, W::None, F::Next, L::Literal},
    {"IORWF", 1, 1, 1, 1, I, I, W::Destination, F::Next, L::FileDestination},
    {"LCALL", kPageThenBranch, kAbsent, 2, kAbsent, P, X, W::None, F::Call, L::Address},
    {"LFSR", kAbsent, 2, kAbsent, 2, X, I, W::None, F::Next, L::FsrLiteral},
    {"LGOTO", kPageThenBranch, kAbsent, 2, kAbsent, P, X, W::None, F::Jump, L::Address},
    {"MOV@L", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"MOV@LH", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"MOV@LHU", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"MOVF", 1, 1, 1, 1, I, I, W::Destination, F::Next, L::FileDestination},
    {"MOVFF", kAbsent, 2, kAbsent, 2, X, I, W::Second, F::Next, L::FileToFile},
    {"MOVFW", 1, kAbsent, 1, kAbsent, P, X, W::None, F::Next, L::File},
    {"MOVLB", kAbsent, 1, kAbsent, 1, X, I, W::Bsr, F::Next, L::Literal},
    {"MOVLW", 1, 1, 1, 1, I, I, W::None, F::Next, L::Literal},
    {"MOVSF", kAbsent, 2, kAbsent, 2, X, I, W::None, F::Next, L::FileToFile},
    {"MOVSS", kAbsent, 2, kAbsent, 2, X, I, W::None, F::Next, L::FileToFile},
    {"MOVWF", 1, 1, 1, 1, I, I, W::Whole, F::Next, L::File},
    {"MULLW", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Next, L::Literal},
    {"MULWF", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Next, L::File},
    {"NEGF", 2, 1, 2, 1, P, I, W::Whole, F::Next, L::File},
    {"NOP", 1, 1, 1, 1, I, I, W::None, F::Next, L::None},
    {"OPTION", 1, kAbsent, 1, kAbsent, I, X, W::None, F::Next, L::None},
    {"PAGESEL", kPageSelection, kPageSelection, kPageSelection, kPageSelection, D, D, W::None, F::Next, L::Address},
    {"POP", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Next, L::None},
    {"PUSH", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Next, L::None},
    {"PUSHL", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Next, L::Literal},
    {"RCALL", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Call, L::Address},
    {"RESET", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Return, L::None},
    {"RETFIE", 1, 1, 2, 2, I, I, W::None, F::Return, L::None},
    {"RETLW", 1, 1, 2, 2, I, I, W::None, F::Return, L::Literal},
    {"RETURN", 1, 1, 2, 2, I, I, W::None, F::Return, L::None},
    {"RLCF", kAbsent, 1, kAbsent, 1, X, I, W::Destination, F::Next, L::FileDestination},
    {"RLF", 1, 2, 1, 2, I, M, W::Destination, F::Next, L::FileDestination},
    {"RLNCF", kAbsent, 1, kAbsent, 1, X, I, W::Destination, F::Next, L::FileDestination},
    {"RRCF", kAbsent, 1, kAbsent, 1, X, I, W::Destination, F::Next, L::FileDestination},
    {"RRF", 1, 2, 1, 2, I, M, W::Destination, F::Next, L::FileDestination},
    {"RRNCF", kAbsent, 1, kAbsent, 1, X, I, W::Destination, F::Next, L::FileDestination},
    {"SETC", 1, kAbsent, 1, kAbsent, P, X, W::None, F::Next, L::None},
    {"SETDC", 1, kAbsent, 1, kAbsent, P, X, W::None, F::Next, L::None},
    {"SETF", kAbsent, 1, kAbsent, 1, X, I, W::Whole, F::Next, L::File},
    {"SETLAT", 1, kAbsent, 1, kAbsent, I, X, W::None, F::Next, L::None},
    {"SETZ", 1, kAbsent, 1, kAbsent, P, X, W::None, F::Next, L::None},
    {"SKPC", 1, 1, 1, 1, P, P, W::None, F::Skip, L::None},
    {"SKPDC", 1, kAbsent, 1, kAbsent, P, X, W::None, F::Skip, L::None},
    {"SKPNC", 1, 1, 1, 1, P, P, W::None, F::Skip, L::None},
    {"SKPNDC", 1, kAbsent, 1, kAbsent, P, X, W::None, F::Skip, L::None},
    {"SKPNZ", 1, 1, 1, 1, P, P, W::None, F::Skip, L::None},
    {"SKPZ", 1, 1, 1, 1, P, P, W::None, F::Skip, L::None},
    {"SLEEP", 1, 1, 1, 1, I, I, W::None, F::Next, L::None},
    {"SPI@BUSY", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"SPI@WREN", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"SPI@WRSR", kByDefinition, kByDefinition, kByDefinition, kByDefinition, S, S, W::None, F::Next, L::None},
    {"SUBCF", 2, kAbsent, 2, kAbsent, P, X, W::Destination, F::Next, L::FileDestination},
    {"SUBDCF", 2, kAbsent, 2, kAbsent, P, X, W::Destination, F::Next, L::FileDestination},
    {"SUBFSR", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Next, L::FsrLiteral},
    {"SUBFWB", kAbsent, 1, kAbsent, 1, X, I, W::Destination, F::Next, L::FileDestination},
    {"SUBLW", 1, 1, 1, 1, I, I, W::None, F::Next, L::Literal},
    {"SUBULNK", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Return, L::Literal},
    {"SUBWF", 1, 1, 1, 1, I, I, W::Destination, F::Next, L::FileDestination},
    {"SUBWFB", kAbsent, 1, kAbsent, 1, X, I, W::Destination, F::Next, L::FileDestination},
    {"SWAPF", 1, 1, 1, 1, I, I, W::Destination, F::Next, L::FileDestination},
    {"TBLRD", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Next, L::None},
    {"TBLRD*", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Next, L::None},
    {"TBLRD*+", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Next, L::None},
    {"TBLRD*-", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Next, L::None},
    {"TBLRD+*", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Next, L::None},
    {"TBLWT", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Next, L::None},
    {"TBLWT*", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Next, L::None},
    {"TBLWT*+", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Next, L::None},
    {"TBLWT*-", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Next, L::None},
    {"TBLWT+*", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Next, L::None},
    {"TRAP", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Call, L::None},
    {"TRET", kAbsent, 1, kAbsent, 2, X, I, W::None, F::Return, L::None},
    {"TRIS", 1, kAbsent, 1, kAbsent, I, X, W::None, F::Next, L::Literal},
    {"TSTF", 1, kAbsent, 1, kAbsent, P, X, W::Whole, F::Next, L::File},
    {"TSTFSZ", kAbsent, 1, kAbsent, 1, X, I, W::None, F::Skip, L::File},
    {"XORLW", 1, 1, 1, 1, I, I, W::None, F::Next, L::Literal},
    {"XORWF", 1, 1, 1, 1, I, I, W::Destination, F::Next, L::FileDestination},
};

// Strictly ascending, so a doubled mnemonic fails too. The order is by character code: "@" sorts
// before letters, which puts BC@F between BC and BCF, and TBLRD*+ stands before TBLRD*- and
// TBLRD+*.
constexpr bool RowsSorted() {
  for (std::size_t i = 1; i < std::size(kRows); ++i)
    if (!(kRows[i - 1].mnemonic < kRows[i].mnemonic)) return false;
  return true;
}
// A row added out of order stops the build here; otherwise lower_bound in FindRow could miss rows
// without a sign.
static_assert(RowsSorted());

// Case and outer blanks do not matter. lower_bound gives the first row not below the name, which
// for an unknown mnemonic is a neighbour or the end, hence both tests before the row is returned.
// Null means the name is on neither core.
const InstructionRow* FindRow(std::string_view mnemonic) {
  const std::string upper = vb::UCase(TrimBlanks(mnemonic));
  const auto it = std::lower_bound(std::begin(kRows), std::end(kRows), upper,
                                   [](const InstructionRow& row, const std::string& m) { return row.mnemonic < m; });
  return it != std::end(kRows) && it->mnemonic == upper ? it : nullptr;
}

// The special registers that every bank reaches, by address: on the 14-bit
// core the low seven bits of an address (each bank mirrors them), on the
// 18 series the whole address.
struct SpecialRegister {
  CoreWidth core;
  long address;
  std::string_view name;
};
// Compared as they stand: a Bits14 row needs an address below 0x80 and a Bits16 row a full 12-bit
// one, since FileRegisterName brings addresses to that width before it searches.
constexpr SpecialRegister kSpecialRegisters[] = {
    {CoreWidth::Bits14, 0x00, "INDF"},   {CoreWidth::Bits14, 0x02, "PCL"},    {CoreWidth::Bits14, 0x03, "STATUS"},
    {CoreWidth::Bits14, 0x04, "FSR"},    {CoreWidth::Bits14, 0x0A, "PCLATH"}, {CoreWidth::Bits14, 0x0B, "INTCON"},
    {CoreWidth::Bits16, 0xFD8, "STATUS"}, {CoreWidth::Bits16, 0xFE0, "BSR"},  {CoreWidth::Bits16, 0xFE8, "WREG"},
    {CoreWidth::Bits16, 0xFF9, "PCL"},   {CoreWidth::Bits16, 0xFFA, "PCLATH"}, {CoreWidth::Bits16, 0xFFB, "PCLATU"},
};

std::string SpecialAt(CoreWidth core, long address) {
  for (const SpecialRegister& r : kSpecialRegisters)
    if (r.core == core && r.address == address) return std::string(r.name);
  return {};
}

// The bit names of the device includes (STATUS bits), global constants of the assembler.
const std::unordered_map<std::string, int>& BitNames() {
  static const std::unordered_map<std::string, int> bits = {
      {"C", 0},      {"DC", 1}, {"Z", 2},   {"OV", 3},  {"N", 4},  {"NOT_PD", 3}, {"PD", 3},
      {"NOT_TO", 4}, {"TO", 4}, {"RP0", 5}, {"RP1", 6}, {"IRP", 7}};
  return bits;
}

// The bit's position, or -1 when the operand is neither a bit name of this core nor a readable
// number. A number keeps its low three bits, so 10 gives bit 2.
int BitOf(CoreWidth core, std::string_view operand) {
  const std::string u = vb::UCase(TrimBlanks(operand));
  if (const auto it = BitNames().find(u); it != BitNames().end()) {
    // OV and N are 18-series bits; on the 14-bit core those names are no bits.
    if ((u == "OV" || u == "N") && core != CoreWidth::Bits16) return -1;
    if ((u == "RP0" || u == "RP1" || u == "IRP") && core != CoreWidth::Bits14) return -1;
    return it->second;
  }
  if (const std::optional<long> v = AssemblerNumber(u)) return static_cast<int>(*v & 7);
  return -1;
}

// Whether the destination operand names the file: left out, F or an odd
// number (the assembler keeps the low bit); a symbol it cannot read counts
// as the file.
bool DestinationIsFile(std::string_view operand) {
  const std::string d = vb::UCase(TrimBlanks(operand));
  if (d.empty() || d == "F") return true;
  if (d == "W") return false;
  // 3 & 1 is 1, the file; 2 & 1 is 0, the W register.
  if (const std::optional<long> v = AssemblerNumber(d)) return (*v & 1) != 0;
  return true;
}

// The 18-series access bit as written: 0, 1, or -1 when left out or not read.
int AccessBit(std::string_view operand) {
  const std::string a = vb::UCase(TrimBlanks(operand));
  if (a == "ACCESS" || a == "A") return 0;
  if (a == "BANKED" || a == "B") return 1;
  if (const std::optional<long> v = AssemblerNumber(a)) return static_cast<int>(*v & 1);
  return -1;
}

// The register a file operand names: by name, or the special register its
// address reaches. On the 18 series an address with the access bit given as
// 0 is one of the access bank; left out, the assembler takes the access bank
// for the special registers' addresses, which are the only ones named here.
std::string FileRegisterName(CoreWidth core, std::string_view operand, std::string_view accessOperand,
                             bool fullAddress) {
  const std::string_view f = TrimBlanks(operand);
  // A text that does not start like a number is a symbol, returned in upper case up to its first
  // non-word character. A quote right after the word makes it a radix constant such as h'03'
  // instead, which falls through to the number reader.
  if (!f.empty() && !(f[0] >= '0' && f[0] <= '9') && f[0] != '.' && f[0] != '\'') {
    std::size_t k = 0;
    while (k < f.size() && IsWordCharacter(f[k])) ++k;
    if (k == f.size() || f[k] != '\'') return vb::UCase(f.substr(0, k));
  }
  const std::optional<long> v = AssemblerNumber(f);
  if (!v) return {};
  // 0x83 & 0x7F is 0x03, so STATUS is found through its address in bank 1 as in bank 0.
  if (core == CoreWidth::Bits14) return SpecialAt(core, *v & 0x7F);
  // The target of MOVFF carries its whole address and no access bit, so the bank question below
  // does not arise.
  if (fullAddress) return SpecialAt(core, *v & 0xFFF);
  const int a = AccessBit(accessOperand);
  // 0xF00 | 0xD8 is 0xFD8, STATUS. An access address such as 0x10 becomes 0xF10, which is not in
  // the list and gives no name.
  if (a == 0) return SpecialAt(core, 0xF00 | (*v & 0xFF));
  // With the bit 1 the register depends on BSR, which is not known here, and an access operand
  // that cannot be read may mean the same; both give no name.
  if (a == 1 || TrimBlanks(accessOperand).size() != 0) return {};
  return SpecialAt(core, *v & 0xFFF);
}

// A missing operand reads as empty text, so callers need no size test. The view points into the
// vector's strings and must not outlive them.
std::string_view OperandAt(const std::vector<std::string>& operands, std::size_t k) {
  return k < operands.size() ? std::string_view(operands[k]) : std::string_view();
}

// Split at commas outside quotes.
std::vector<std::string> SplitOperands(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false;
  for (char ch : text) {
    if (ch == '"') quoted = !quoted;
    if (ch == ',' && !quoted) {
      out.emplace_back(TrimLine(current));
      current.clear();
    } else {
      current += ch;
    }
  }
  // Once a comma was met, the text after the last one counts even when empty: "x," gives x and an
  // empty operand, while a blank text gives no operands at all. AccessOperandWritten relies on
  // this count.
  if (!TrimLine(current).empty() || !out.empty()) out.emplace_back(TrimLine(current));
  return out;
}

bool OnCore(const InstructionRow& row, CoreWidth core) {
  return (core == CoreWidth::Bits16 ? row.words16 : row.words14) != kAbsent;
}

RowForm FormOn(const InstructionRow& row, CoreWidth core) {
  return core == CoreWidth::Bits16 ? row.form16 : row.form14;
}

// A count of the row on the core, the selection markers read.
std::optional<int> Count(signed char count, SelectionWords selection) {
  switch (count) {
    // Absent and defined by a macro both end as nullopt, so a caller cannot tell them apart from
    // the count; KindOf with a core can, as it returns a kind for the macro.
    case kAbsent:
    case kByDefinition: return std::nullopt;
    case kBankSelection: return selection.bank;
    case kPageSelection: return selection.page;
    default: return count;
  }
}

}  // namespace

// Without a core, the 14-bit form wins when the row is on both: RLF gives Instruction here though
// it is FileMacro on the 16-bit core. Ask with a core where the form matters.
std::optional<InstructionKind> KindOf(std::string_view mnemonic) {
  const InstructionRow* row = FindRow(mnemonic);
  if (row == nullptr) return std::nullopt;
  const CoreWidth core = OnCore(*row, CoreWidth::Bits14) ? CoreWidth::Bits14 : CoreWidth::Bits16;
  return InstructionKind{row->flow, row->layout, FormOn(*row, core)};
}

std::optional<InstructionKind> KindOf(CoreWidth core, std::string_view mnemonic) {
  const InstructionRow* row = FindRow(mnemonic);
  if (row == nullptr || !OnCore(*row, core)) return std::nullopt;
  return InstructionKind{row->flow, row->layout, FormOn(*row, core)};
}

bool ReachesBankedFile(CoreWidth core, std::string_view mnemonic) {
  const std::optional<InstructionKind> kind = KindOf(core, mnemonic);
  return kind && HasBankedFile(kind->layout);
}

// RLF is a head macro on the 16-bit core alone; the rows with "@" are on both.
bool IsHeadMacro(CoreWidth core, std::string_view mnemonic) {
  const std::optional<InstructionKind> kind = KindOf(core, mnemonic);
  return kind && (kind->form == RowForm::FileMacro || kind->form == RowForm::SelectingMacro);
}

bool HasBankedFile(OperandLayout layout) {
  return layout == L::File || layout == L::FileDestination || layout == L::FileBit;
}

// Adds the layouts that hold a data address without going through the selected bank: MOVFF carries
// full addresses and LFSR takes the address as a literal.
bool HasDataAddress(OperandLayout layout) {
  return HasBankedFile(layout) || layout == L::FileToFile || layout == L::FsrLiteral;
}

// True for LCALL and LGOTO on the 14-bit core. The words are compared directly because Count has
// no case for the marker.
bool SelectsOwnPage(CoreWidth core, std::string_view mnemonic) {
  const InstructionRow* row = FindRow(mnemonic);
  return row != nullptr && (core == CoreWidth::Bits16 ? row->words16 : row->words14) == kPageThenBranch;
}

// A branch counts as well as a skip: the line after it runs only when the branch is not taken, so
// control may pass it by.
bool GuardsNextLine(Flow flow) { return flow == F::Skip || flow == F::Branch; }

bool TakesAccessOperand(CoreWidth core, std::string_view mnemonic) {
  const std::optional<InstructionKind> kind = KindOf(core, mnemonic);
  // The form must be a real instruction: on the 18 series RLF has a banked file but is a macro, so
  // it takes no access operand, while RLCF does.
  return core == CoreWidth::Bits16 && kind && kind->form == RowForm::Instruction && HasBankedFile(kind->layout);
}

// Where the access operand stands: after f (f,a) or after f,d and f,b.
std::size_t AccessOperandPlace(OperandLayout layout) { return layout == L::File ? 1 : 2; }

std::optional<int> AccessOperand(CoreWidth core, std::string_view mnemonic, const std::vector<std::string>& operands) {
  if (!TakesAccessOperand(core, mnemonic)) return std::nullopt;
  // TakesAccessOperand has just shown that KindOf holds a value, so it is read unchecked. For CLRF
  // x,0 the layout is File and the place 1; for ADDWF x,F,0 it is 2.
  const int a = AccessBit(OperandAt(operands, AccessOperandPlace(KindOf(core, mnemonic)->layout)));
  if (a < 0) return std::nullopt;
  return a;
}

// Tells a left-out operand from one that AccessOperand could not read: both give nullopt there,
// but only the latter counts as written here.
bool AccessOperandWritten(CoreWidth core, std::string_view mnemonic, const std::vector<std::string>& operands) {
  if (!TakesAccessOperand(core, mnemonic)) return false;
  return operands.size() > AccessOperandPlace(KindOf(core, mnemonic)->layout);
}

std::optional<int> InstructionWords(CoreWidth core, std::string_view mnemonic, SelectionWords selection) {
  const InstructionRow* row = FindRow(mnemonic);
  if (row == nullptr) return std::nullopt;
  const signed char words = core == CoreWidth::Bits16 ? row->words16 : row->words14;
  // The selection plus one word for the branch: with a page selection of 2 words LCALL takes 3.
  if (words == kPageThenBranch) return selection.page + 1;
  return Count(words, selection);
}

std::optional<int> InstructionCycles(CoreWidth core, std::string_view mnemonic, SelectionWords selection) {
  const InstructionRow* row = FindRow(mnemonic);
  if (row == nullptr) return std::nullopt;
  const bool wide = core == CoreWidth::Bits16;
  const std::optional<int> cycles = Count(wide ? row->cycles16 : row->cycles14, selection);
  // The row's cycles are the branch's own: LCALL has 2, so a page selection of 2 words gives 4.
  // Each selection word is counted as one cycle.
  if (cycles && (wide ? row->words16 : row->words14) == kPageThenBranch) return selection.page + *cycles;
  return cycles;
}

// Index of the semicolon that opens the comment, or the line's length without one. A semicolon
// inside a quoted text or a character constant is code.
std::size_t AsmCodeEnd(std::string_view line) {
  bool quoted = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '"') quoted = !quoted;
    if (quoted) continue;
    // The constant is stepped over whole: for one of 3 characters k moves on 2 here and 1 more in
    // the loop. Without this the semicolon in ';' would cut the line.
    if (const std::size_t constant = CharacterConstantLength(line, k)) k += constant - 1;
    else if (line[k] == ';') return k;
  }
  return line.size();
}

// An empty line or a comment alone leaves label, mnemonic and operands as AsmStatement starts
// them. The line "loop: addwf x,F ; sum" gives label loop, mnemonic ADDWF, operands x and F, and
// the comment "; sum" with its semicolon.
AsmStatement ParseAsmStatement(std::string_view line) {
  AsmStatement p;
  const std::string_view code = line.substr(0, AsmCodeEnd(line));
  p.comment = std::string(TrimLine(line.substr(code.size())));
  if (TrimLine(code).empty()) return p;
  std::size_t k = 0;
  // Moves k on as it reads, so the order of the calls is the order of the fields: label, mnemonic,
  // then the operands from what k has left.
  auto word = [&]() {
    while (k < code.size() && (code[k] == ' ' || code[k] == '\t')) ++k;
    const std::size_t start = k;
    while (k < code.size() && code[k] != ' ' && code[k] != '\t') ++k;
    return code.substr(start, k - start);
  };
  // Text in column 1 is a label, except a directive such as #define, whose first word becomes the
  // mnemonic #DEFINE.
  if (code[0] != ' ' && code[0] != '\t' && code[0] != '#') {
    std::string_view label = word();
    if (!label.empty() && label.back() == ':') label.remove_suffix(1);
    p.label = std::string(label);
  }
  p.mnemonic = vb::UCase(TrimLine(word()));
  p.operands = SplitOperands(TrimLine(code.substr(std::min(k, code.size()))));
  return p;
}

// What a line writes to a file register through its operands, as the row's FileWrite says. An
// instruction unknown or absent on the core, or a destination of W, leaves the result as
// RegisterWrite starts it. PRODL, the table pointer and the like come from ImpliedWrites instead,
// so a caller that wants both kinds of write must ask both.
RegisterWrite WrittenRegister(CoreWidth core, std::string_view mnemonic, const std::vector<std::string>& operands) {
  RegisterWrite w;
  const InstructionRow* row = FindRow(mnemonic);
  if (row == nullptr || !OnCore(*row, core)) return w;
  const bool wide = core == CoreWidth::Bits16;
  switch (row->writes) {
    case FileWrite::None: return w;
    case FileWrite::Whole:
      w.kind = WriteKind::Whole;
      w.file = OperandAt(operands, 0);
      // In f,a the access operand comes second; in f,d,a and f,b,a it comes third, hence the
      // operand number 2 in the next two cases.
      w.name = FileRegisterName(core, w.file, OperandAt(operands, 1), false);
      return w;
    case FileWrite::Destination:
      if (!DestinationIsFile(OperandAt(operands, 1))) return w;
      w.kind = WriteKind::Whole;
      w.file = OperandAt(operands, 0);
      w.name = FileRegisterName(core, w.file, OperandAt(operands, 2), false);
      return w;
    case FileWrite::Bit: {
      const std::string m = vb::UCase(TrimBlanks(mnemonic));
      // BTG is what is left: the table gives FileWrite::Bit to BCF, BSF and BTG alone.
      w.kind = m == "BSF" ? WriteKind::BitSet : (m == "BCF" ? WriteKind::BitClear : WriteKind::BitToggle);
      w.file = OperandAt(operands, 0);
      w.name = FileRegisterName(core, w.file, OperandAt(operands, 2), false);
      w.bit = BitOf(core, OperandAt(operands, 1));
      return w;
    }
    case FileWrite::Second:
      w.kind = WriteKind::Whole;
      // MOVFF names its source first, so the write goes to operand 1. Its address is complete on
      // the 16-bit core: 0xFE0 gives BSR.
      w.file = OperandAt(operands, 1);
      w.name = FileRegisterName(core, w.file, {}, wide);
      return w;
    case FileWrite::Bsr:
      w.kind = WriteKind::Whole;
      // MOVLB names no file: its operand is the bank number, so the file field stays as it
      // started.
      w.name = "BSR";
      return w;
  }
  return w;
}

namespace {

struct ImpliedWrite {
  std::string_view mnemonic;
  std::array<std::string_view, 4> registers;
};

constexpr ImpliedWrite kImpliedWrites[] = {
    {"MULLW", {"PRODL", "PRODH"}},
    {"MULWF", {"PRODL", "PRODH"}},
    {"TBLRD", {"TABLAT"}},
    {"TBLRD*", {"TABLAT"}},
    {"TBLRD*+", {"TABLAT", "TBLPTRL", "TBLPTRH", "TBLPTRU"}},
    {"TBLRD*-", {"TABLAT", "TBLPTRL", "TBLPTRH", "TBLPTRU"}},
    {"TBLRD+*", {"TABLAT", "TBLPTRL", "TBLPTRH", "TBLPTRU"}},
    {"TBLWT*+", {"TBLPTRL", "TBLPTRH", "TBLPTRU"}},
    {"TBLWT*-", {"TBLPTRL", "TBLPTRH", "TBLPTRU"}},
    {"TBLWT+*", {"TBLPTRL", "TBLPTRH", "TBLPTRU"}},
};

}  // namespace

std::vector<std::string> ImpliedWrites(CoreWidth core, std::string_view mnemonic,
                                       const std::vector<std::string>& operands) {
  std::vector<std::string> out;
  // The registers listed here are of the 18 series, so the 14-bit core has no implied writes.
  if (core != CoreWidth::Bits16) return out;
  const std::string m = vb::UCase(TrimBlanks(mnemonic));
  if (m == "LFSR") {
    if (const std::optional<long> n = AssemblerNumber(vb::UCase(TrimBlanks(OperandAt(operands, 0))))) {
      // LFSR 1,0x120 gives FSR1L and FSR1H. A number outside 0 to 2, or one AssemblerNumber cannot
      // read, gives an empty list.
      if (*n >= 0 && *n <= 2) {
        const std::string fsr = "FSR" + std::to_string(*n);
        out = {fsr + "L", fsr + "H"};
      }
    }
    return out;
  }
  for (const ImpliedWrite& row : kImpliedWrites) {
    // The whole mnemonic must match: TBLRD*+ moves the pointer and lists four registers, while
    // TBLRD* lists TABLAT alone. A mnemonic without a row here gives an empty result.
    if (row.mnemonic != m) continue;
    for (const std::string_view name : row.registers)
      if (!name.empty()) out.emplace_back(name);
  }
  return out;
}

// The address is compared unmasked: on the 14-bit core 0x03 gives STATUS and 0x83 an empty text,
// so a caller with a banked address must take its low seven bits first.
std::string SpecialRegisterAt(CoreWidth core, long address) { return SpecialAt(core, address); }

std::string FileOperandName(CoreWidth core, std::string_view operand, std::string_view accessOperand,
                            bool fullAddress) {
  return FileRegisterName(core, operand, accessOperand, fullAddress);
}

}  // namespace veldrano::compiler
