// Second post-pass: instructions on array elements. A constant index becomes
// an address offset; a variable index becomes a call of an array macro
// (written into the project's macro file) or, on 18-series devices, inline
// indirect-addressing code.
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/stop_check.h"
#include "veldrano/compiler/postpass/array_macro_file.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/postpass/post_passes.h"
#include "veldrano/compiler/postpass/qor18_array_access.h"
#include "veldrano/compiler/core/element_index.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/device_include.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr long kArrayScratchLine = 10000;

// A line split into its code and a trailing comment (from ";" on).
struct CodeAndComment {
  // Code and comment joined again give the line unchanged.
  std::string code;
  std::string comment;
};

CodeAndComment SplitComment(const std::string& line) {
  const std::size_t semi = AsmCodeEnd(line);
  return {line.substr(0, semi), line.substr(semi)};
}

std::string WithComment(std::string line, const std::string& comment) {
  return comment.empty() ? line : line + "  " + comment;
}

// Rewrites the program line by line into a new list. The helpers work on tokens_, which HandleLine
// fills for the line in hand, so they must not be called before it has split that line.
class ArrayPass {
 public:
  explicit ArrayPass(Compiler& c)
      : c_(c), lookup_(c.Lookup()), progress_(c, LoadText(501)), qor18_(IsQor18Device(c.model.DeviceName)) {}

  void Run() {
    const ProgramLines lines = TakeProgramLines(c_);
    ProgramLines out;
    // One array instruction can become several lines, hence room for a quarter more.
    out.reserve(lines.size() + lines.size() / 4);
    // The first line is copied as it stands and never searched for arrays.
    if (!lines.empty()) out.push_back(lines[0]);
    c_.CurrentLine = kArrayScratchLine;
    StopWatch stop(c_);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      stop.Tick();
      HandleLine(lines[i], i, out);
      const long at = static_cast<long>(out.size()) - 1;
      // The total is estimated as lines written plus lines still to come: with 100 lines, i at 40
      // and 51 lines written, it reports 50 of 110.
      progress_.ReportThenCount(at, at + static_cast<long>(lines.size() - i));
    }
    StoreProgramLines(c_, std::move(out));
  }

 private:
  // `at` is the line's place in the program as taken.
  void HandleLine(const std::string& line, std::size_t at, ProgramLines& out) {
    const CodeAndComment parts = SplitComment(line);
    std::string code = parts.code;
    SplitLine(code, tokens_);
    const std::string& t0 = tokens_[0];

    // The include goes out first and the LABELlist line itself then falls through to be copied
    // below it. Marking the token as handled keeps a repeat of it from emptying the file after
    // macros have been written.
    if (!qor18_ && c_.records.FeatureUse.UsesArrays && vb::LCase(t0) == "labellist" &&
        handled_.count(t0) == 0) {
      out.push_back(StartMacroFile());
      handled_.insert(t0);
    }
    if (!IsArrayFileInstruction(t0) || (!IsArrayRef(tokens_[1]) && !IsArrayRef(tokens_[2]))) {
      out.push_back(line);
      return;
    }
    const std::string index = GetArrayIndex(tokens_[1]);
    // MOVFF passes this branch by even with a constant index: it may hold an element in its second
    // operand, and only the first is rewritten here.
    if (vb::LCase(t0) != "movff" && ReadLiteral(index).IsConstant()) {
      out.push_back(WithComment("        " + PadMnemonic(t0, 8) + StripArrayIndex(tokens_[1]) + "+" +
                                    ArrayIndexOperand(lookup_, tokens_[1], 0) + OperandTail(),
                                parts.comment));
    } else if (!qor18_) {
      out.push_back(MacroCall(line, at, parts.comment));
    } else if (auto expansion = ExpandQor18ArrayAccess(c_, tokens_, at)) {
      // The comment goes on the last line of the expansion; the test keeps back() from being
      // called on an empty one.
      if (!expansion->empty()) expansion->back() = WithComment(expansion->back(), parts.comment);
      out.insert(out.end(), expansion->begin(), expansion->end());
      c_.io.progress.ProcessEvents();
    } else {
      Unsupported(line, at, out);
    }
  }

  // An instruction with a data address among its operands, on either core
  // (RLF and RRF are the 18 series' macros).
  static bool IsArrayFileInstruction(const std::string& mnemonic) {
    // Labels, directives and other words without an instruction kind give false, so their lines
    // are copied unchanged.
    const std::optional<InstructionKind> kind = KindOf(mnemonic);
    return kind && HasDataAddress(kind->layout);
  }

  std::string OperandTail() const {
    std::string tail;
    for (int k = 2; k <= 5; ++k) tail += JoinArrayOperand(tokens_[static_cast<std::size_t>(k)]);
    return tail;
  }

  // The macro file starts empty in every build; its include goes above "LABELlist".
  std::string StartMacroFile() {
    if (c_.model.ProjectPath.empty()) throw std::runtime_error("the project has no path for its array macro file");
    macroFile_ = ArrayMacroFilePath(c_.model.ProjectPath);
    std::error_code ec;
    // A failed removal, as when there is no file yet, is ignored because the truncating open below
    // empties the file anyway.
    std::filesystem::remove(macroFile_, ec);
    std::ofstream create(macroFile_, std::ios::binary | std::ios::trunc);
    if (!create) throw std::runtime_error("cannot create " + macroFile_.string());
    // Closed here because WriteArrayMacros later opens the same file by its path to append.
    create.close();
    return "#include \"" + GetShortPath(macroFile_, macroFile_.parent_path()) + "\"";
  }

  // The first use of a mnemonic writes its macros for all three widths, and later uses only call
  // them. Appending the group again would define the same macros twice.
  std::string MacroCall(const std::string& line, std::size_t at, const std::string& comment) {
    const std::string& t0 = tokens_[0];
    const std::string& t1 = tokens_[1];
    if (handled_.count(t0) == 0) {
      if (macroFile_.empty()) {
        if (c_.model.ProjectPath.empty()) throw std::runtime_error("the project has no path for its array macro file");
        macroFile_ = ArrayMacroFilePath(c_.model.ProjectPath);
      }
      // The line goes back whole, its comment included. The mnemonic is not marked as handled, so
      // each further use reports its own error.
      if (WriteArrayMacros(c_, macroFile_, t0) == MacroGroup::Unsupported) {
        ReportUnsupported(at);
        return line;
      }
      handled_.insert(t0);
    }
    // The width picks the macro that adds Index that many times to FSR. For ADDWF on a long
    // variable it is 3, giving "ADD@WF", and index 5 moves FSR 15 bytes on.
    const int width = IsWordVariable(lookup_, t1) ? 2 : (IsLongVariable(lookup_, t1) ? 3 : 1);
    return WithComment("        " + PadMnemonic(ArrayMacroName(t0, width), 8) + StripArrayIndex(t1) + "," +
                           ArrayIndexOperand(lookup_, t1, -1) + OperandTail(),
                       comment);
  }

  void Unsupported(const std::string& line, std::size_t at, ProgramLines& out) {
    ReportUnsupported(at);
    out.push_back(line);
  }

  // `at` must be the index in the program as taken, not in the output, which drifts away from it
  // as lines are added.
  void ReportUnsupported(std::size_t at) {
    AddProgramLineError(c_, at, "Error in Array Control " + tokens_[0]);
  }

  Compiler& c_;
  SymbolLookupContext lookup_;
  PassProgress progress_;
  bool qor18_;
  LineTokenList tokens_ = LineTokenList(kLineTokenCount);
  // Holds mnemonics as spelled, beside the LABELlist token. Macro names keep the mnemonic's case,
  // so "ADDWF" and "addwf" each get their own group.
  std::set<std::string> handled_;
  // Empty until StartMacroFile or the first MacroCall sets it.
  std::filesystem::path macroFile_;
};

}  // namespace

// Each run gets a new ArrayPass, so no mnemonic counts as handled from an earlier build whose
// macro file has since been emptied.
void ExpandArrayOperands(Compiler& c) {
  RunGuardedPass(c, "Array operands", [&c] { ArrayPass(c).Run(); });
}

}  // namespace veldrano::compiler
