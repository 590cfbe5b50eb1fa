#pragma once
// The instructions of the generated program as the assembler reads them: one
// row per instruction, pseudo-instruction, selection directive and macro of
// the program head, with its program words and cycles on each core, what it
// is there, the register it writes, where control goes after it and how its
// operands are laid out; the literals of its operands, and the register an
// instruction line writes, by name or by address. The post-passes, the bank
// rules, the timed code and the program check all read it.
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
  Bsr,          // the bank register, from the literal (movlb)
};

// Where control goes after an instruction.
enum class Flow : unsigned char {
  Next,    // on to the next instruction
  Skip,    // to the next instruction or past it
  Branch,  // to its operand or on to the next
  Jump,    // to its operand only
  Call,    // to its operand, back to the next
  Return,  // away: a return, or a reset
};

// How an instruction's operands are written. On the 18 series the file
// layouts take an access operand last: f,a / f,d,a / f,b,a.
enum class OperandLayout : unsigned char {
  None,
  File,             // f
  FileDestination,  // f,d
  FileBit,          // f,b
  FileToFile,       // fs,fd: full data addresses, no bank (movff)
  Literal,          // k
  FsrLiteral,       // an FSR number and k (lfsr)
  Address,          // a program address (jumps, calls, branches, PAGESEL)
};

// What a row is on a core.
enum class RowForm : unsigned char {
  Instruction,     // an instruction of the core
  Pseudo,          // the assembler's pseudo-instruction, or one the last pass rewrites
  Selection,       // a bank or page selection directive
  FileMacro,       // a macro of the program head over one file instruction: it
                   // reaches its file through the bank as the instruction does,
                   // keeps the bank and takes no access operand
  SelectingMacro,  // a macro of the program head that selects the banks of its
                   // registers itself: the bank is unknown after it
};

struct InstructionKind {
  Flow flow = Flow::Next;
  OperandLayout layout = OperandLayout::None;
  RowForm form = RowForm::Instruction;
};

// The row of a mnemonic, whichever core has it; nullopt for no instruction.
std::optional<InstructionKind> KindOf(std::string_view mnemonic);
// The row of a mnemonic that the core has.
std::optional<InstructionKind> KindOf(CoreWidth core, std::string_view mnemonic);

// Whether the first operand is a file register reached through the bank
// bits (f,d / f / f,b).
bool HasBankedFile(OperandLayout layout);
// Whether a line of the mnemonic reaches a file register through the bank
// bits on the core: an instruction, a pseudo-instruction or a macro over one.
bool ReachesBankedFile(CoreWidth core, std::string_view mnemonic);
// Whether the mnemonic is a macro of the program head on the core.
bool IsHeadMacro(CoreWidth core, std::string_view mnemonic);
// Whether a jump or call selects the page of its target itself (LCALL, LGOTO).
bool SelectsOwnPage(CoreWidth core, std::string_view mnemonic);

// Whether an operand is a data address: a banked file, movff's two, or
// lfsr's literal.
bool HasDataAddress(OperandLayout layout);
// Where control may go past the next line without passing it: a skip or a
// branch stands above the line it guards.
bool GuardsNextLine(Flow flow);

// The 18-series access operand as written: 0 for the access bank, 1 for the
// bank of BSR; nullopt when left out, not read, or on the 14-bit core.
std::optional<int> AccessOperand(CoreWidth core, std::string_view mnemonic, const std::vector<std::string>& operands);
// Whether the 18-series instruction takes an access operand after its file
// operands (a macro or a pseudo-instruction takes none).
bool TakesAccessOperand(CoreWidth core, std::string_view mnemonic);
// Whether the access operand stands written: the operands reach the place
// the instruction gives it, whatever is written there.
bool AccessOperandWritten(CoreWidth core, std::string_view mnemonic, const std::vector<std::string>& operands);

// The program words a line takes, by its first word; nullopt for a word
// that is no instruction, pseudo-instruction, selection directive or macro
// of a known size on the core (a directive, a macro sized by its definition,
// a mistake). BANKSEL, PAGESEL and the long branches take the device's
// selection words.
struct SelectionWords {
  int bank = 1;
  int page = 0;
};
std::optional<int> InstructionWords(CoreWidth core, std::string_view mnemonic, SelectionWords selection);
// The instruction cycles of a line that does not skip or branch, by its
// first word; nullopt as for InstructionWords, and for a macro that the
// program head sizes by its definition.
std::optional<int> InstructionCycles(CoreWidth core, std::string_view mnemonic, SelectionWords selection);

// Where an assembler line's comment begins: its first ';' outside a
// double-quoted text and a character constant (';'); the line's length
// when it has none.
std::size_t AsmCodeEnd(std::string_view line);

// An assembler line cut into its label, mnemonic (upper case), operands
// (split at commas outside quotes, trimmed) and comment (from its ";").
struct AsmStatement {
  std::string label;
  std::string mnemonic;
  std::vector<std::string> operands;
  std::string comment;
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
  std::string file;  // the operand of the register written, as written
  int bit = -1;      // a bit write's bit; -1 when its operand is not read
};
RegisterWrite WrittenRegister(CoreWidth core, std::string_view mnemonic, const std::vector<std::string>& operands);
// The register a file operand names: upper case as written, or the special
// register its address reaches from every bank; "" for another address.
std::string FileOperandName(CoreWidth core, std::string_view operand, std::string_view accessOperand,
                            bool fullAddress);
// The special register that every bank reaches at an address; "" for none.
std::string SpecialRegisterAt(CoreWidth core, long address);

// The registers an 18-series instruction writes besides its file operand,
// upper case: a table read's latch, and the pointer a table access moves;
// the product of a multiply; the pointer lfsr loads. None on the 14-bit core.
std::vector<std::string> ImpliedWrites(CoreWidth core, std::string_view mnemonic,
                                       const std::vector<std::string>& operands);

}  // namespace veldrano::compiler
