#pragma once
// A program text read by the assembler's own front end, in memory: both
// passes run, no file is written. For each statement the assembler assembles
// it tells what the statement places (address, words, the instruction and
// its operands as numbers), for the lines of a macro's expansion and of an
// INCLUDEd file too, each with the line of the text it comes from; and the
// symbols and #defines as the assembler holds them at the end. A name no
// line defines makes the operand that uses it unknown, not an error.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvoren::reading {

// How an instruction takes its operands, read from its encoder.
enum class OperandForm : std::uint8_t {
  None,          // no operand (NOP, RETURN, CLRW)
  File,          // f (CLRF, MOVWF; the 18 series with a)
  FileDest,      // f,d (the 18 series with a)
  FileBit,       // f,b (the 18 series with a)
  Literal,       // k
  Branch,        // a program address (GOTO, CALL, BRA, BZ)
  FileToFile,    // MOVFF s,d
  PointerLoad,   // LFSR n,k
  Other,         // a form the reading does not break down
};

// An instruction's operands as the assembler evaluates them; nullopt where
// the form has none or the value is unknown.
struct InstructionOperands {
  OperandForm form = OperandForm::None;
  std::optional<std::int32_t> file;         // the full file address as written
  std::optional<std::int32_t> bit;
  std::optional<std::int32_t> destination;  // 0 W, 1 the register
  std::optional<std::int32_t> access;       // the 18 series' a bit
  std::optional<std::int32_t> literal;
  std::optional<std::int32_t> target;       // a branch's target, in the unit of $
  std::optional<std::int32_t> second;       // MOVFF's destination, LFSR's pointer number
  // An operand names a symbol no line defines (yet).
  bool unknown = false;
};

// A statement the assembler assembled in pass 2.
struct ReadStatement {
  std::size_t line = 0;   // 0-based line of the text; for an included file or a macro's line, the line that brought it
  int macroDepth = 0;     // 0: the line itself (or an included file's); > 0 a line of a macro's expansion
  int fileNumber = 0;     // 0 the text, else an included file
  int fileLine = 0;       // 1-based line in its file (a macro's line: in the file of its definition)
  std::string label;      // as the assembler keeps it
  std::string opcode;     // the mnemonic or directive as written, upper case
  std::string operand;    // after #defines and macro arguments are put in
  bool instruction = false;
  bool macroCall = false;
  std::int32_t address = 0;  // $ at the statement: words, bytes on the 18 series
  std::uint32_t bytes = 0;   // program bytes it placed (RES and FILL included)
  InstructionOperands operands;
};

enum class SymbolKind : std::uint8_t { Label, Constant, Variable, Macro, Define, Other };

struct ReadSymbol {
  std::int32_t value = 0;
  SymbolKind kind = SymbolKind::Other;
};

struct ReadDiagnostic {
  std::size_t line = 0;  // as ReadStatement::line
  int number = 0;
  std::string text;      // as the listing shows it
};

struct ProgramReading {
  std::vector<ReadStatement> statements;  // in the order the assembler met them
  // By name as the assembler keeps it (case kept under its case rule).
  std::map<std::string, ReadSymbol, std::less<>> symbols;
  std::map<std::string, std::string, std::less<>> defines;  // name: body
  // Errors and warnings of pass 2 (messages and Error[113], a name not
  // defined, left out).
  std::vector<ReadDiagnostic> diagnostics;
  bool caseSensitive = true;
  int wordBytes = 2;   // program bytes of a word
  int addressUnit = 1; // 1: $ counts words; 2: $ counts bytes (18 series)
  std::uint32_t endBytes = 0;  // the location after the last statement, in bytes
  // The statements of one line of the text (first, past the last).
  std::pair<std::size_t, std::size_t> LineStatements(std::size_t line) const;
  std::optional<ReadSymbol> Symbol(std::string_view name) const;
  std::vector<std::size_t> lineFirst;  // index into statements by line, one past the end
};

struct ReadingOptions {
  std::string processor;  // as /p takes it
  // Where the text stands: an INCLUDE is found beside it, as the assembler
  // finds it for the file there.
  std::string path;
  bool caseSensitive = true;
  // The radix the run starts with (as /r takes it); given, a RADIX line is
  // superseded (Warning[216]). Empty: none, RADIX lines change it.
  std::string radix = "HEX";
};

ProgramReading ReadProgram(std::string_view text, const ReadingOptions& options);

}  // namespace halvoren::reading
