// Checks of DIM, assignments, labels and the delays SLEEP and PAUSE.
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "veldrano/compiler/checks/operand_kinds.h"
#include "veldrano/compiler/core/statement_keywords.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/checks/assembler_words.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/assignment.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/work_registers.h"
#include "veldrano/compiler/statements/dim_statement.h"
#include "veldrano/compiler/core/label_lines.h"
#include "veldrano/compiler/core/element_index.h"
#include "veldrano/project/helpers/shared_routines.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr std::array<std::string_view, 10> kPortWords = {"PORTA", "PORTB", "PORTC", "PORTD", "PORTE",
                                                         "PORTF", "PORTG", "PORTH", "PORTJ", "GPIO"};
constexpr std::array<std::string_view, 4> kKindWords = {"BIT", "BYTE", "WORD", "LONG"};
constexpr std::array<std::string_view, 7> kArithmeticOperators = {"+", "-", "/", "XOR", "AND", "*", "IOR"};

template <std::size_t N>
bool OneOf(std::string_view word, const std::array<std::string_view, N>& words) {
  for (std::string_view w : words)
    if (w == word) return true;
  return false;
}

bool IsOperatorWord(std::string_view word) { return word == "**" || OneOf(word, kArithmeticOperators); }

// What the name already means to the dialect, the device or the assembler, or
// empty: a variable of that name would be compiled as the statement, the
// device's register or bit, or be refused by the assembler. A second definition of a variable is left to
// the uniqueness test.
std::string NameClash(StatementCheck& k, const std::string& name) {
  if (IsStatementKeyword(name)) return "a keyword of a statement";
  if (IsAssemblerWord(name)) return "a word of the assembler";
  if (ListsVariable(k.device(), name)) return std::string();
  if (k.IsBit(name)) return "bit of " + k.FoundBitHolder() + " of the device";
  if (k.IsRegister(name) || ListsDeviceSymbol(k.device(), name))
    return "register of the device";
  return std::string();
}

// A literal whose value needs more bytes than the target has; one that is
// badly written or wider than every variable is left to the move, which reports it.
bool LiteralTooWide(const TokenLiteral& literal, int bytes) {
  const std::optional<int64_t> value = literal.Number();
  return value && *value <= LargestInBytes(3) && *value > LargestInBytes(bytes);
}

// The kind a misspelled kind word stands in for.
std::string StandInKind(std::string_view upperWord) {
  for (std::string_view kind : kKindWords)
    if (upperWord.starts_with(kind)) return std::string(kind);
  return "BYTE";
}

// A word that names a port, one the chip has or not (PORTZ).
bool NamesAPort(std::string_view upperWord) { return upperWord.starts_with("PORT") || upperWord.starts_with("GPIO"); }

// A name refused at its DIM that stands nowhere: the lines that name it are
// not refused for it again; a register's name too (`status = .1` would write
// the register the program meant as a variable), and a statement's keyword,
// which stays the statement where a statement begins.
void RefuseName(StatementCheck& k, const std::string& name) {
  if (name.empty()) return;
  k.compiler().refusedNames.insert(vb::UCase(name));
}

// A name the assembler cannot tell from another DIM's: alike in the
// characters it reads, case aside. The later line is refused, naming its
// name; the wider kinds are placed first, so that line may be checked already.
bool RefusedAsTwin(StatementCheck& k, const std::string& name) {
  Compiler& c = k.compiler();
  if (c.CurrentLine >= c.EditorLineCount()) return false;
  const auto [twin, first] =
      c.assemblerNames.try_emplace(vb::UCase(name.substr(0, kAssemblerNameLength)), c.CurrentLine, k.Tok(1));
  // The same name again is a second DIM, judged as such.
  if (first || vb::UCase(StripArrayIndex(twin->second.second)) == vb::UCase(name)) return false;
  if (twin->second.first < c.CurrentLine) {
    k.TokenFirst(k.Tok(1), 43);
    RefuseName(k, name);
    return true;
  }
  // The later line's error refuses that line, not this one, which is kept.
  const bool refused = std::exchange(c.StatementErrorFlag, false);
  AddError(c, twin->second.first, twin->second.second + LoadText(43));
  c.StatementErrorFlag = refused;
  c.refusedNames.insert(vb::UCase(StripArrayIndex(twin->second.second)));
  twin->second = {c.CurrentLine, k.Tok(1)};
  return false;
}

}  // namespace

DimLine ReadDimLine(StatementCheck& k) {
  // A pin's bit by its value: .3 is bit 3.
  const std::optional<int64_t> bit = k.Number(4);
  return {k.Tok(1), DeclaredBound(k.Tok(1)), k.Tok(3), bit ? std::to_string(*bit) : k.Tok(4)};
}

void CheckLabel(StatementCheck& k) {
  // A label of the compiler's names, or one the assembler cannot name: the
  // jumps to it are refused for it.
  const bool compilers = vb::Left(k.Upper(0), 5) == "LABEL";
  if (!compilers && IsLabelName(k.Tok(0).substr(0, k.Tok(0).size() - 1))) return;
  k.TokenFirst(k.Tok(0), compilers ? 58 : 43);
  RefuseName(k, k.Tok(0).substr(0, k.Tok(0).size() - 1));
}

void CheckDim(StatementCheck& k) {
  DimLine& dim = k.compiler().checked.dim;
  dim = ReadDimLine(k);
  // Refused for want of room, for its pin's bit, its bound or its kind, the
  // name stays declared.
  bool keepName = false;
  const bool asWritten = k.Upper(2) == "AS";
  if (!asWritten) k.TokenFirst(k.Tok(2), 42);
  const bool firstFault = !k.compiler().StatementErrorFlag;
  const std::string type = k.Upper(3);
  const bool scalarType = OneOf(type, kKindWords);
  if (OneOf(type, kPortWords)) {
    // The bit by its value in any number form: 3, .3 and 0x3 are bit 3.
    const std::optional<int64_t> pin = k.Number(4);
    if (!pin || *pin > 7) {
      k.TokenFirst(k.Tok(3), 44);
      dim.bit = "0";
      keepName = true;
    } else if (!k.IsDeviceReg(type)) {
      k.Post(StripArrayIndex(k.Tok(1)) + " " + k.Tok(3) + " " + LoadText(43));
      keepName = true;
    }
  } else if (scalarType) {
    const std::optional<int32_t> bound = DeclaredBound(k.Tok(1));
    if (!bound) {
      k.TokenFirst(GetArrayIndex(k.Tok(1)), 21);
      // The bound unread, any index of the name is taken.
      dim.bound = std::numeric_limits<int16_t>::max();
      keepName = true;
    } else if (!DimFits(k.compiler(), dim)) {
      // Refused where the allocation that follows finds no room.
      k.TokenFirst(k.Tok(1), 62);
      keepName = true;
    }
  } else if (!k.IsDeviceReg(k.Tok(3)) && !EmptyAfterRefusal(k, 3)) {
    k.TokenFirst(k.Tok(3), 43);
    // The name stands in as a pin of a port the chip lacks, or as the kind
    // the word begins with (WORDS: a word), else a byte; a bound unread takes
    // any index.
    if (!NamesAPort(type)) dim.type = StandInKind(type);
    if (!dim.bound) dim.bound = std::numeric_limits<int16_t>::max();
    keepName = true;
  }
  const std::string name = StripArrayIndex(k.Tok(1));
  if (!k.Empty(1) && !IsDeclarableName(k.Tok(1))) {
    k.TokenFirst(k.Tok(1), 43);
    RefuseName(k, name);
    return;
  }
  const std::string clash = NameClash(k, name);
  if (!clash.empty()) {
    k.Post(k.Tok(1) + LoadText(38) + " (" + clash + ")");
    RefuseName(k, name);
    return;
  }
  // A name the program holds already, as a byte or as a bit, whichever this
  // declaration makes: the work registers of the libraries in use among them.
  // The DIMs of the wider kinds are placed first: a later line of the name
  // is the second DIM.
  if (k.IsRegister(name) || k.IsBit(name)) {
    const auto other = k.compiler().dimLines.find(vb::UCase(name));
    if (other != k.compiler().dimLines.end() && other->second > k.compiler().CurrentLine)
      AddError(k.compiler(), other->second, name + LoadText(38));
    else
      k.TokenFirst(k.Tok(1), 38);
    return;
  }
  if (RefusedAsTwin(k, name)) return;
  // The program's own DIMs: the libraries' names are declared past its last line.
  Compiler& c = k.compiler();
  if (!c.StatementErrorFlag && c.CurrentLine < c.EditorLineCount()) c.dimLines.emplace(vb::UCase(name), c.CurrentLine);
  if (!asWritten) {
    // AS left out (DIM q BYTE, DIM lamp PORTB 1) or misspelled (DIM q IS
    // BYTE): the name stands in as the kind written in its place or after it.
    const std::string inAsPlace = k.Upper(2);
    if (NamesAPort(inAsPlace) || OneOf(inAsPlace, kKindWords)) {
      const std::optional<int64_t> bit = k.Number(3);
      dim.type = k.Tok(2);
      dim.bit = bit && *bit <= 7 ? std::to_string(*bit) : "0";
    } else if (!scalarType && !OneOf(type, kPortWords)) {
      dim.type = StandInKind(type);
    }
    if (!dim.bound) dim.bound = std::numeric_limits<int16_t>::max();
    DeclareWithoutRoom(k.compiler());
    return;
  }
  if (keepName && firstFault) DeclareWithoutRoom(k.compiler());
}

namespace {

// An operand of an assignment: empty, a constant of at most 24 bits, a
// register or a bit.
void CheckAssignedOperand(StatementCheck& k, int i) {
  const std::string& operand = k.Tok(i);
  if (operand.empty()) return;
  const TokenLiteral& literal = k.Literal(i);
  if (literal.IsConstant()) {
    if (literal.form == LiteralForm::Malformed || literal.Number().value_or(0) > LargestInBytes(3))
      k.TokenFirst(operand, 21);
    return;
  }
  if (!k.IsRegister(operand) && !k.IsBit(operand)) k.TokenFirst(operand, 6);
  else ElementIndexRefused(k, operand);
}

// A byte index: "0", "1" or "2" as plain decimal digits.
std::optional<int64_t> ByteIndexOf(StatementCheck& k, int i) {
  if (!IsByteIndex(k.Tok(i))) return std::nullopt;
  return k.PlainDecimal(i);
}

// A byte index after an operand of an operation names one of the operand's
// own bytes; a constant and a bit have none. An undefined operand has had its error.
void CheckByteOfOperand(StatementCheck& k, int operand, int index) {
  const std::string& name = k.Tok(operand);
  const bool literal = k.Literal(operand).IsConstant();
  const int bytes = literal ? 0 : k.VariableBytes(name);
  if (bytes == 0 && !literal && !k.IsBit(name)) return;
  if (ByteIndexOf(k, index).value_or(0) >= bytes) k.TokenFirst(k.Tok(index), 40);
}

// The parts of an assignment as its emitter takes them.
AssignmentLine ReadAssignmentLine(StatementCheck& k, const AssignmentLayout& at) {
  AssignmentLine line;
  line.target = MoveOperandAt(k, 0);
  line.a = MoveOperandAt(k, 2);
  if (at.aByte >= 0) line.aByte = MoveByteIndex(k.Tok(at.aByte));
  const std::string& op = k.Tok(at.op);
  if (!op.empty() && !IsByteIndex(op)) line.op = vb::UCase(op);
  else line.moveByte = MoveByteIndex(op);
  line.b = MoveOperandAt(k, at.b);
  if (at.bByte >= 0) line.bByte = MoveByteIndex(k.Tok(at.bByte));
  return line;
}

// A bit target takes a constant 0 or 1 in any form, or a bit.
void ReadBitSource(StatementCheck& k, AssignmentLine& line) {
  const std::optional<int64_t> value = k.Number(2);
  if (value && *value <= 1) line.bitValue = value;
  else if (value || !k.IsBit(line.a.name)) k.Post(LoadText(5) + line.target.name);
}

// The first operand a byte move or operation cannot take: a target that is
// no register; an operand beside a literal that is no register (a pin or
// flag bit names a bit number, which a byte instruction would read as a
// file); a byte index 2 after a literal.
void CheckByteOperands(StatementCheck& k, const AssignmentLine& line, const std::string& opWord) {
  const std::string& target = line.target.name;
  const std::string& a = line.a.name;
  const std::string& b = line.b.name;
  if (!k.IsRegister(target)) return k.TokenFirst(target, 6);
  if (!line.a.IsConstant() && !k.IsDeviceReg(a)) return k.TokenFirst(a, 6);
  if (!line.op.empty() && !b.empty() && !line.b.IsConstant() && !k.IsDeviceReg(b)) return k.TokenFirst(b, 6);
  const std::string op = vb::UCase(opWord);
  const bool taken = IsOperatorWord(op) || op == "0" || op == "1";
  const bool constantOperand = line.a.IsConstant() || line.b.IsConstant();
  if (!opWord.empty() && (constantOperand || !IsByteIndex(opWord)) && !taken) k.TokenFirst(opWord, 8);
}

}  // namespace

void CheckAssignment(StatementCheck& k) {
  const AssignmentLayout at = ReadAssignmentLayout(k.Tokens());
  AssignmentLine& line = k.compiler().checked.assignment;
  line = ReadAssignmentLine(k, at);
  // A bit takes its source alone.
  line.bitTarget = IsBitAssignmentTarget(k.compiler(), k.Tok(0));
  if (line.bitTarget) {
    CheckAssignedOperand(k, 2);
    RefuseTokensFrom(k, 3, 8);
    if (!k.compiler().StatementErrorFlag) ReadBitSource(k, line);
    return;
  }
  const FeatureUse& use = k.records().FeatureUse;
  CheckAssignedOperand(k, 0);
  CheckAssignedOperand(k, 2);
  if (at.aByte >= 0) CheckByteOfOperand(k, 2, at.aByte);
  if (!k.Empty(at.op)) {
    const std::string op = k.Upper(at.op);
    if (op == "**") {
      if (use.DeclaresWideVariables) k.TextOnly(97);
    } else if (OneOf(op, kArithmeticOperators)) {
      if (k.Empty(at.b)) k.TextOnly(6);
    } else {
      // A number here is a plain move's byte index; after a byte index it is
      // none. A sign stuck to a constant makes no constant (x = y -.5); any
      // other word that is no number is no operator of the language.
      const bool signedConstant = (op[0] == '-' || op[0] == '+') && op.size() > 1 && std::string_view(".0123456789'").find(op[1]) != std::string_view::npos;
      if (signedConstant) return k.TokenFirst(k.Tok(at.op), 21);
      if (!k.Literal(at.op).IsNumber()) throw CheckFailure("no operator: " + op);
      const std::optional<int64_t> v = ByteIndexOf(k, at.op);
      if (at.aByte >= 0 || !v || (*v == 2 && !k.Empty(4))) k.TokenFirst(k.Tok(at.op), 40);
    }
  }
  const int64_t errorsBefore = k.records().ErrorCount;
  CheckAssignedOperand(k, at.b);
  // An operator where the second operand goes: that operand is missing, and
  // the words after it stand one place off.
  if (IsOperatorWord(k.Upper(at.b))) {
    if (k.records().ErrorCount == errorsBefore) k.TokenFirst(k.Tok(at.b), 6);
    return;
  }
  if (at.bByte >= 0) CheckByteOfOperand(k, at.b, at.bByte);
  // Logic works on a register: two constants have none.
  if (IsBitwiseLogic(k.Tok(at.op)) && line.a.IsConstant() && line.b.IsConstant()) k.TextOnly(22);
  // A quotient is worked out in the work registers: a constant dividend wider
  // than they are would be divided cut.
  if (k.Tok(at.op) == "/" && k.Literal(2).IsConstant()) {
    const int64_t dividend = k.Literal(2).Number().value_or(0);
    if (dividend <= LargestInBytes(3) && dividend > LargestInBytes(WorkRegisterBytes(k.compiler(), "WREG1")))
      k.TokenFirst(k.Tok(2), 62);
  }
  // One operator is computed: a further one would be dropped without a word.
  // The operands after it are named too, up to a place that holds an operator.
  RefuseTokensFrom(k, at.rest, 40);
  for (int i = at.rest + 1; i < kLineTokenCount && !IsOperatorWord(k.Upper(i)); i += 2) CheckAssignedOperand(k, i);
  // A plain move of a literal must fit the target.
  const std::string& source = k.Tok(2);
  const bool literalSource = line.a.IsConstant();
  if (k.Empty(3) && literalSource) {
    const int bytes = k.VariableBytes(k.Tok(0));
    if (bytes > 0 && LiteralTooWide(k.Literal(2), bytes)) k.TokenFirst(source, 62);
  }
  // A plain move's byte index names a byte of the wider variable: past its
  // last byte it would reach the next one. A constant has no bytes to name.
  const std::optional<int64_t> index = ByteIndexOf(k, 3);
  if (k.Empty(4) && index && literalSource) {
    k.TokenFirst(k.Tok(3), 40);
  } else if (k.Empty(4) && index && *index > 0) {
    const int bytes = std::max(k.VariableBytes(k.Tok(0)), k.VariableBytes(source));
    if (bytes > 0 && *index >= bytes) k.TokenFirst(k.Tok(3), 40);
  }
  if (!k.compiler().StatementErrorFlag) CheckByteOperands(k, line, k.Tok(at.op));
}

}  // namespace veldrano::compiler
