#pragma once
// The written program read once: each line's parts, the labels, the macros'
// bodies expanded where they are used (their parameters given, their labels
// and jumps followed, the macros they use expanded in turn), and what each
// line writes of the data memory, by name or by address through the chip's
// register map, directly or through a file pointer or the bank register,
// what W and the pointers hold met over every way into a label. A write the
// reader cannot place is an unknown write, which each reader takes at its
// worst. The interrupt routines' save set, the service walk, the cycle
// count and the enable-bit query read it.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/compiler/core/cycle_count.h"
#include "veldrano/compiler/core/instruction_table.h"

namespace veldrano::compiler {

struct Compiler;

// A place of the data memory: a register's full address and a bit (-1: the
// whole register).
struct DataPlace {
  long address = -1;
  int bit = -1;
  auto operator<=>(const DataPlace&) const = default;
};

// The chip's register map as the reader asks it: addresses by name (special
// and general registers, the program's variables), bits by name, and the
// names at an address. An empty map reads names only.
struct RegisterMapView {
  std::function<std::optional<long>(std::string_view)> addressOf;
  std::function<std::optional<DataPlace>(std::string_view)> bitOf;
  std::function<std::string(long)> nameAt;            // upper case; "" for none
  std::function<std::string(long, int)> bitNameAt;    // upper case; "" for none
  // The chip as the assembler selects it (its /p name) and where the
  // program stands (its INCLUDEs are found beside it). Given, the program is
  // read by the assembler's own front end too: a line's #defines are put in
  // and a name only it knows (EQU, SET) is read as the register it names.
  std::string processor;
  std::string path;
};

// The map of the device the compile loaded, with the program's variables.
RegisterMapView DeviceRegisterMap(Compiler& c);

// Whether an upper-case name is a file pointer's byte (FSR, FSR0L) or an
// indirect register (INDF, POSTINC1, PLUSW0).
bool IsFilePointerName(CoreWidth core, const std::string& name);

// One write of a line.
struct LineWrite {
  WriteKind kind = WriteKind::None;
  std::string name;           // upper case: the register at the address, else as written; "" unknown
  long address = -1;          // full address; -1 when not known
  int bit = -1;               // a bit write's bit
  std::optional<long> value;  // a whole write's value, when known
  bool throughPointer = false;
  bool anyBank = false;  // a 14-bit address below 0x80 while the bank is not known
  // A write the reader cannot place (a pointer or a bank not known, an
  // operand it cannot read): it may be anywhere in the data memory.
  bool unknown = false;
};

// A file pointer loaded with an address: the whole of it, or its low byte
// alone (an 18-series pointer whose high byte is not known).
struct PointerLoad {
  long address = -1;
  long low = -1;
};

// A line of a macro's expansion as it runs: its statement (its parameters
// given), and where a jump, branch or call on it goes: a line of the same
// expansion, or a line of the program out of the body; neither for a target
// the reader cannot place.
struct ExpandedLine {
  AsmStatement s;
  bool invokes = false;  // a macro used inside: its lines follow
  std::optional<std::size_t> inBody;
  std::optional<std::size_t> outLine;
};

// How the assembler places the program, for a reader that sizes it.
struct AssemblerLayout {
  // The words of a BANKSEL and of a PAGESEL on the chip; nullopt: not known,
  // and a line of one has no size the reader knows.
  std::optional<SelectionWords> selection;
  // Macro definitions of the files the compiler includes, read before the
  // program's lines.
  std::vector<std::string> includedMacros;
  // Words of a call of one of the compiler's macros ('@') that no definition
  // gives.
  int unknownMacroWords = 2;
  // The lines the user wrote. An INCLUDE among them reads a file the reader
  // does not see: below it, a first word of the user's that no definition
  // the reader has makes an opcode may be a macro of that file.
  std::function<bool(std::size_t line)> userText;
};

// What a line places in program memory where it stands.
struct PlacedCode {
  long words = 0;         // program words
  long instructions = 0;  // instructions it stands for
  // Program words from its first where its later instructions start: the
  // words of a selection directive or a table, a macro's instructions.
  std::vector<long> starts;
  // False where the reader cannot size it: a macro it does not expand, a
  // word that may be a macro of a file it does not read, a directive whose
  // size it does not read; `words` then counts what it knows.
  bool known = true;
};

class WrittenProgram {
 public:
  // `origins`: the source line of each written line (-1: the compiler's own
  // code), when known; what the compiler's code leaves in W and the file
  // pointers is not carried into a statement's lines.
  WrittenProgram(const std::vector<std::string>& lines, CoreWidth core, RegisterMapView map = {},
                 std::vector<long> origins = {}, AssemblerLayout layout = {});

  std::size_t Size() const { return lines_.size(); }
  const std::string& Text(std::size_t line) const { return lines_[line]; }
  const std::vector<std::string>& Lines() const { return lines_; }
  const AsmStatement& At(std::size_t line) const { return statements_[line]; }
  CoreWidth Core() const { return core_; }
  // The control flow after a line's instruction; a macro call goes on.
  Flow FlowOf(std::size_t line) const;
  // The line of a label (any case).
  std::optional<std::size_t> Label(std::string_view name) const;
  // The line of a jump's or call's target label; nullopt for another operand.
  std::optional<std::size_t> Target(std::size_t line) const;
  // The macro definitions, each body's code lines as written.
  const MacroDefinitions& Macros() const { return macroText_; }
  bool IsMacroCall(std::size_t line) const;
  // The labels that the calls inside the macro a line invokes go to, the
  // macros it uses followed.
  std::vector<std::size_t> CallsInMacro(std::size_t line) const;
  // The program lines that the jumps and branches inside the macro a line
  // invokes go to, out of its body (the labels of the body are its own).
  std::vector<std::size_t> JumpsOutOfMacro(std::size_t line) const;
  // The lines of the expansion of the macro a line invokes, with their
  // targets; empty for another line, and for a macro nested too deep to
  // expand. A jump to the label of the invoking line goes out to that line.
  std::vector<ExpandedLine> ExpandedFlow(std::size_t line) const;
  // The statements the macro a line invokes runs, in order: its body with
  // the parameters given, the macros it uses expanded, its labels kept;
  // empty for another line, and for a macro nested too deep to expand or
  // past the nodes the reader expands in all.
  std::vector<AsmStatement> Expansion(std::size_t line) const;
  // The value of an operand written as an expression: numbers, the map's
  // names, LOW, HIGH, UPPER, + - * / & | ^ << >> ~ and brackets; nullopt
  // for what the reader cannot evaluate ($, a name the map does not have).
  std::optional<long> OperandValue(std::string_view operand) const;
  // What a line writes: its instruction's, or the lines of the macro it
  // invokes.
  const std::vector<LineWrite>& Writes(std::size_t line) const { return writes_[line]; }
  // The file pointers a line loads.
  const std::vector<PointerLoad>& PointerLoads(std::size_t line) const { return pointers_[line]; }
  // Every line a run from `from` may reach before it returns: jumps, skips,
  // branches and calls followed, the calls inside macros too.
  std::set<std::size_t> ReachedFrom(std::size_t from) const;
  void AddReached(std::size_t from, std::set<std::size_t>& seen) const;
  // Whether a line writes where the reader cannot place it.
  bool WritesUnknown(std::size_t line) const;
  // The registers the lines write, by name (upper case).
  std::set<std::string> WrittenNames(const std::set<std::size_t>& lines) const;
  void AddWrittenNames(std::size_t line, std::set<std::string>& out) const;
  // The bits a line sets, clears or toggles alone, by address and bit, where
  // both are known; a 14-bit address in a bank not known in each bank.
  void AddWrittenBits(std::size_t line, std::set<DataPlace>& out) const;
  // Whether a line writes the place (a whole write of its register, or a
  // write of its bit that may set it), or loads its register's address
  // into a file pointer. A write the reader cannot place may set any.
  bool MaySet(std::size_t line, const DataPlace& place) const;
  // The same, by the writes the reader places alone.
  bool MaySetWherePlaced(std::size_t line, const DataPlace& place) const;
  // What a line places where it stands; nullopt for a line that places no
  // code (a label alone, a directive that places none, ORG, a line of a
  // macro's definition or of a CBLOCK).
  std::optional<PlacedCode> Placed(std::size_t line) const;
  // Whether a line only names: a line of a macro's definition or of a
  // CBLOCK, whose labels are no places of code.
  bool NamesOnly(std::size_t line) const { return namesOnly_[line] != 0; }
  // The full address of a register or variable by name.
  std::optional<long> AddressOf(std::string_view name) const;
  // The place of a bit by name.
  std::optional<DataPlace> BitOf(std::string_view name) const;

 private:
  struct Tracked;
  // One instruction of the program as it runs: a line of the program, or a
  // line of a macro's body where a line invokes it.
  struct Node {
    AsmStatement s;
    std::size_t line = 0;  // the program line it runs for
    int scope = -1;        // the expansion whose labels it sees; -1: the program's
    bool invokes = false;  // a line that invokes a macro: its body follows
    bool tooDeep = false;  // a macro nested too deep to expand
  };
  struct Scope {
    int parent = -1;
    std::map<std::string, std::size_t> labels;  // upper case: node
  };
  // An IF of a macro's body: whether its lines, then its ELSE's, are read.
  struct Conditional {
    bool active = true;
    bool elseActive = false;
  };
  std::optional<bool> ConditionHolds(const AsmStatement& s) const;
  void BuildNodes();
  void Expand(std::size_t line, const std::string& macro, const std::vector<std::string>& args, int parent,
              int depth);
  std::optional<std::size_t> NodeTarget(std::size_t node, bool& wild) const;
  std::optional<std::size_t> RelativeTarget(std::size_t node, std::string_view operand) const;
  bool WalkBody(const std::string& macro, const std::vector<std::string>& args,
                const std::function<void(const AsmStatement&)>& each) const;
  // A call's expansion measured whole: the nodes it adds at most and what
  // it places, each macro with each set of arguments at each depth once.
  struct Measured {
    std::size_t nodes = 0;
    PlacedCode code;
  };
  const Measured& Measure(const std::string& macro, const std::vector<std::string>& args, int depth) const;
  void AddPlaced(PlacedCode& out, const AsmStatement& s) const;
  std::optional<long> NodeWords(std::size_t node) const;
  std::optional<long> StatementWords(const AsmStatement& s) const;
  void ReadDefinitions(const std::vector<std::string>& lines, std::vector<AsmStatement>* statements);
  void TakeAssemblerReading();
  std::size_t NextInstruction(std::size_t node) const;
  void ReadWrites();
  void Step(const AsmStatement& s, Tracked& state, std::vector<LineWrite>* writes, std::vector<PointerLoad>* loads,
            bool& wild) const;
  std::optional<long> TrackedValue(const Tracked& state, const std::string& name) const;
  void SetTracked(Tracked& state, const std::string& name, std::optional<long> value) const;
  std::optional<long> FileAddress(std::string_view operand, std::string_view access, bool full) const;
  std::string NameAt(long address) const;
  long OwnAddress(long address) const;
  std::vector<LineWrite> Place(std::string_view operand, std::string_view access, bool full,
                               const Tracked& state) const;
  LineWrite AtAddress(long address) const;
  void AddMacroCalls(const std::string& macro, std::vector<std::size_t>& out, std::set<std::string>& seen) const;
  bool Sets(std::size_t line, const DataPlace& place, bool unplaced) const;

  CoreWidth core_;
  RegisterMapView map_;
  AssemblerLayout layout_;
  std::vector<char> namesOnly_;  // each line's NamesOnly
  std::vector<char> unread_;     // a first word that may be a macro of a file the reader does not read
  std::vector<std::string> lines_;
  std::vector<long> origins_;
  std::vector<AsmStatement> statements_;
  std::map<std::string, std::size_t> labels_;        // upper case
  std::map<std::string, std::size_t> exactLabels_;   // as written: the assembler tells case apart
  std::map<std::string, std::vector<AsmStatement>> macros_;
  MacroDefinitions macroText_;
  std::vector<std::vector<LineWrite>> writes_;
  std::vector<std::vector<PointerLoad>> pointers_;
  std::map<std::string, std::vector<std::string>> macroParameters_;  // upper case
  std::map<std::string, std::vector<std::string>> macroLines_;       // every body line as written
  std::vector<Node> nodes_;
  std::vector<Scope> scopes_;
  std::vector<std::size_t> lineNode_;  // each program line's node; npos inside a macro's definition
  std::vector<std::size_t> lineEnd_;   // past the last node of its expansion
  bool highBanks_ = false;             // a 14-bit chip whose IRP bit selects banks 2 and 3
  std::size_t expanded_ = 0;           // the nodes of the macros' expansions
  mutable std::map<std::string, Measured> measured_;  // by depth, macro and arguments
};

}  // namespace veldrano::compiler
