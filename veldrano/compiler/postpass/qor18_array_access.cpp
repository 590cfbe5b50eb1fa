/*
 * Turns one 18 series instruction on array elements into assembler lines that reach the element
 * indirectly, through an FSR and its INDF. ExpandQor18ArrayAccess picks the path by mnemonic: one
 * for instructions on a single file, one for movff, whose source and destination may each be an
 * element. Both resolve indexes from the innermost outwards, with W carrying the scaled offset
 * from step to step, and collect their text in one Expansion. W and STATUS are saved before the
 * first step and restored just ahead of the final access.
 */
#include "veldrano/compiler/postpass/qor18_array_access.h"

#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/core/element_index.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The layout of an instruction that runs on one file, f or f,d, through the
// bank (an instruction of the 18 series or the head's macro over one); nullopt
// for any other.
std::optional<OperandLayout> OneFileLayout(std::string_view mnemonic) {
  const std::optional<InstructionKind> kind = KindOf(CoreWidth::Bits16, mnemonic);
  if (!kind || (kind->form != RowForm::Instruction && kind->form != RowForm::FileMacro)) return std::nullopt;
  if (kind->layout != OperandLayout::File && kind->layout != OperandLayout::FileDestination) return std::nullopt;
  return kind->layout;
}

class Expansion {
 public:
  Expansion(Compiler& c, std::size_t programLine) : c_(c), lookup_(c.Lookup()), programLine_(programLine) {}

  // Filled strictly in execution order, since each helper appends code that relies on the W left
  // by the one before.
  std::vector<std::string> lines;

  // Element width of an array: 2 for WORD, 3 for LONG, else 1.
  int Width(const std::string& array) {
    if (IsWordVariable(lookup_, array)) return 2;
    if (IsLongVariable(lookup_, array)) return 3;
    return 1;
  }

  // Index n of array a into W; `compact` writes the literal scale without a blank.
  void LoadIndex(const std::string& n, const std::string& a, bool compact = false) {
    const int w = Width(a);
    // The assembler does the multiplication for a literal: .3 into a WORD array gives "movlw .3*
    // 2", or ".3*2" when compact. A variable is scaled at run time by repeated addition, so 5 into
    // a LONG array is loaded once and added twice, giving 15.
    if (ReadLiteral(n).IsConstant()) {
      std::string line = "        movlw   " + n;
      if (w > 1) line += (compact ? "*" : "* ") + std::to_string(w);
      lines.push_back(line);
      return;
    }
    lines.push_back("        movf    " + n + ",0");
    for (int k = 1; k < w; ++k) lines.push_back("        addwf   " + n + ",0");
  }

  // W := element a(W) times the width of the outer array o, through FSRn.
  void FsrBlock(int n, const std::string& a, const std::string& o) {
    // W must already hold the byte offset into a. The element read there is itself an index, so it
    // is scaled for o: a value of 4 with o a WORD array leaves 8 in W.
    const std::string k = std::to_string(n);
    lines.push_back("        lfsr    FSR" + k + "," + a);
    lines.push_back("        addwf   FSR" + k + "L,1");
    lines.push_back("        movf    INDF" + k + ",0");
    for (int i = 1; i < Width(o); ++i) lines.push_back("        addwf   INDF" + k + ",0");
  }

  // Takes the byte offset in W and leaves FSRn on the element without reading it, so the final
  // instruction can use INDFn.
  void PointFsr(int n, const std::string& array) {
    const std::string k = std::to_string(n);
    lines.push_back("        lfsr    FSR" + k + "," + array);
    lines.push_back("        addwf   FSR" + k + "L,1");
  }

  // W and STATUS are kept across the address arithmetic, so the instruction
  // on the element sees the W and the flags (a rotate's carry) of the code
  // before it. movff changes no flag.
  void KeepWAndStatus() {
    lines.push_back("        MOVWF   WGlobal");
    lines.push_back("        movff   STATUS,StatusA");
  }
  void RestoreWAndStatus() {
    lines.push_back("        movff   StatusA,STATUS");
    lines.push_back("        movff   WGlobal,WREG");
  }

  // Only records the error; the caller goes on and its lines are still returned, so a result
  // doesn't mean the nesting was accepted.
  void TooDeep(const std::string& index) {
    AddProgramLineError(c_, programLine_, index + " " + LoadText(90));
  }

 private:
  Compiler& c_;
  SymbolLookupContext lookup_;
  std::size_t programLine_;
};

void Ordinary(Expansion& e, const std::string& m, const std::string& lower, OperandLayout layout,
              const std::string& t1, const std::string& t2) {
  e.KeepWAndStatus();
  const std::string x = StripArrayIndex(t1);
  const std::string i = GetArrayIndex(t1);
  // For x(y(z(k))) with byte arrays y and z and LONG x: k = 1 reads z(1) = 2 through FSR2, then
  // y(2) = 3 through FSR1, and 3 * 3 = 9 is the offset FSR0 gets into x.
  if (IsArrayRef(i)) {
    const std::string y = StripArrayIndex(i);
    const std::string j = GetArrayIndex(i);
    if (IsArrayRef(j)) {
      const std::string z = StripArrayIndex(j);
      const std::string k = GetArrayIndex(j);
      if (IsArrayRef(k)) e.TooDeep(k);
      e.LoadIndex(k, z);
      e.FsrBlock(2, z, y);
      e.FsrBlock(1, y, x);
    } else {
      e.LoadIndex(j, y);
      e.FsrBlock(1, y, x);
    }
  } else {
    e.LoadIndex(i, x);
  }
  e.PointFsr(0, x);
  e.RestoreWAndStatus();
  const std::string op = "        " + PadMnemonic(m, 8);
  if (lower == "movwf") {
    e.lines.push_back("        MOVWF   INDF0");
  } else if (layout == OperandLayout::File) {
    e.lines.push_back(op + "INDF0");
  } else {
    // An empty t2 leaves the destination out of the line, so the assembler's default applies.
    e.lines.push_back(op + "INDF0" + (t2.empty() ? "" : "," + t2));
  }
}

void MoveFileToFile(Expansion& e, const std::string& t1, const std::string& t2) {
  e.KeepWAndStatus();
  // A plain source is named directly in the final MOVFF; an element is read through INDF0, so FSR0
  // has to stay untouched while the destination is worked out.
  std::string source = t1;
  if (IsArrayRef(t1)) {
    source = "INDF0";
    const std::string x = StripArrayIndex(t1);
    const std::string i = GetArrayIndex(t1);
    if (IsArrayRef(i)) {
      const std::string y = StripArrayIndex(i);
      const std::string j = GetArrayIndex(i);
      if (IsArrayRef(j)) e.TooDeep(j);
      else e.LoadIndex(j, y);
      e.FsrBlock(1, y, x);
    } else {
      e.LoadIndex(i, x);
    }
    e.PointFsr(0, x);
  }
  // This branch names INDF0 outright, so it relies on t1 being an array element.
  if (!IsArrayRef(t2)) {
    e.RestoreWAndStatus();
    e.lines.push_back("        MOVFF   INDF0," + t2);
    return;
  }
  const std::string x2 = StripArrayIndex(t2);
  const std::string i2 = GetArrayIndex(t2);
  if (ReadLiteral(i2).IsConstant()) {
    e.LoadIndex(i2, x2, true);
    e.PointFsr(2, x2);
    e.RestoreWAndStatus();
    e.lines.push_back("        MOVFF   " + source + ",INDF2");
    return;
  }
  if (IsArrayRef(i2)) {
    const std::string y2 = StripArrayIndex(i2);
    const std::string j2 = GetArrayIndex(i2);
    if (IsArrayRef(j2)) e.TooDeep(j2);
    else e.LoadIndex(j2, y2, true);
    // FSR2 does the inner read and FSR1 then points at the destination. FSR1 is free again here,
    // because any inner read for the source has already been folded into FSR0.
    e.FsrBlock(2, y2, x2);
  } else {
    e.LoadIndex(i2, x2);
  }
  e.PointFsr(1, x2);
  e.RestoreWAndStatus();
  e.lines.push_back("        MOVFF   " + source + ",INDF1");
}

}  // namespace

std::optional<std::vector<std::string>> ExpandQor18ArrayAccess(Compiler& c, const std::vector<std::string>& tokens,
                                                               std::size_t programLine) {
  // The vector needs three entries for a handled mnemonic, even when the second operand is empty,
  // because at() throws on a missing one.
  const std::string& m = tokens.at(0);
  const std::string lower = vb::LCase(m);
  Expansion e(c, programLine);
  if (const std::optional<OperandLayout> layout = OneFileLayout(m)) {
    Ordinary(e, m, lower, *layout, tokens.at(1), tokens.at(2));
  } else if (lower == "movff") {
    MoveFileToFile(e, tokens.at(1), tokens.at(2));
  } else {
    // Any other mnemonic is declined before a line or an error has been produced.
    return std::nullopt;
  }
  return std::move(e.lines);
}

}  // namespace veldrano::compiler
