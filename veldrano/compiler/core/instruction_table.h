#pragma once
// The instructions of the generated program as the assembler reads them: one
// row per instruction and pseudo-instruction with its program words on each
// core and the register it writes, the literals of its operands, and the
// register an instruction line writes, by name or by address. The bank rules,
// the program check and the relative-jump pass all read it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

// The 12- and 14-bit cores (word addresses) and the 18 series (byte addresses).
enum class CoreWidth { Bits14, Bits16 };

// Which operand an instruction writes.
enum class FileWrite : unsigned char {
  None,         // no file register (or only W or STATUS flags)
  Whole,        // the register of the first operand
  Destination,  // the first operand, unless the destination operand is W (f when left out)
  Bit,          // a bit of the first operand
  Second,       // the register of the second operand (movff)
};

// The program words a line takes, by its first word; nullopt for a word
// that is no instruction, pseudo-instruction or selection directive of the
// core (a directive, a macro, a mistake). BANKSEL, PAGESEL and the long
// branches take the device's selection words.
struct SelectionWords {
  int bank = 1;
  int page = 0;
};
std::optional<int> InstructionWords(CoreWidth core, std::string_view mnemonic, SelectionWords selection);

// A number in the assembler's literal forms with its default radix, which
// the generated program leaves hexadecimal: 0x1F, 1Fh, H'1F', .10, D'10',
// B'101', O'17', 17o, 17q, 'c', and digits alone in hexadecimal. nullopt for
// any other text and for values past 32 bits.
std::optional<long> AssemblerNumber(std::string_view text);

// An assembler line cut into its label, mnemonic (upper case) and operands
// (split at commas outside quotes, trimmed); the comment is dropped.
struct AsmStatement {
  std::string label;
  std::string mnemonic;
  std::vector<std::string> operands;
};
AsmStatement ParseAsmStatement(std::string_view line);

enum class WriteKind { None, Whole, BitSet, BitClear, BitToggle };

// What an instruction writes of the data memory. The register is named
// upper case as written, or by the special register (STATUS, PCL, PCLATH,
// BSR ...) that a numeric address reaches from every bank; "" for another
// address or a form the rule cannot read.
struct RegisterWrite {
  WriteKind kind = WriteKind::None;
  std::string name;
  int bit = -1;  // a bit write's bit; -1 when its operand is not read
};
RegisterWrite WrittenRegister(CoreWidth core, std::string_view mnemonic, const std::vector<std::string>& operands);

}  // namespace veldrano::compiler
