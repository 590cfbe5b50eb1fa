#pragma once
// Substitution of macro arguments and #define names into a source line,
// with the "name#v(expression)" form, rescanning of replacements up to a
// nesting limit and the 200-character line limit.
#include <cstdint>
#include <string>
#include <string_view>

#include "halvoren/run/assembler_state.h"
#include "halvoren/source/define_table.h"
#include "halvoren/source/scratch_strings.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/eval/expression.h"
#include "halvoren/output/output_streamer.h"

namespace halvoren {

class TextSubstitution {
 public:
  // Limit that selects the full mode (arguments, then defines).
  static constexpr std::size_t kNoLimit = 201;

  // `eval` computes the "name#v(expression)" form; each #define name
  // replaced goes to `streams` as a use.
  TextSubstitution(AssemblerState& state, const DefineTable& defines, Diagnostics& diag, ExpressionEvaluator& eval,
                   OutputStreamer& streams);

  // limit kNoLimit: full mode. A smaller limit: argument mode for the
  // pieces that start before index `limit`; the rest is kept as it is.
  // False when the text stands as it is (`out` is then not written); else
  // the result is in `out`, which must not hold `text`.
  bool SubstituteText(std::string_view text, std::size_t limit, bool evaluateForm, std::string& out);
  std::string SubstituteText(std::string_view text, std::size_t limit, bool evaluateForm) {
    std::string out;
    if (!SubstituteText(text, limit, evaluateForm, out)) out.assign(text);
    return out;
  }

  // The last outermost call made its text longer than the line limit, or
  // met a name whose #define line was refused: the line is not assembled.
  bool Overflowed() const { return overflowed_; }
  // The blanks the tabs of the #define bodies and macro arguments the last
  // outermost call put in added beyond one character each: the line may run
  // past the limit by as many.
  std::size_t TabBlanksPutIn() const { return tabBlanksPutIn_; }

  // The argument text of the innermost expansion that has `piece` as a
  // parameter, or the piece itself.
  std::string_view LookupMacroArgument(std::string_view piece) const;
  // The blanks the tabs of that argument added beyond one character each.
  std::size_t MacroArgumentTabBlanks(std::string_view piece) const;
  // True when the innermost level is a macro expansion with this parameter.
  bool IsMacroParameter(std::string_view word) const;

 private:
  struct Context {
    int depth = 0;
    bool limited = false;
    bool overflow = false;
    bool evaluate = true;
  };
  // One rescan of `text`: true when it stands as it is (`result` is then
  // not written), else the rescanned text is in `result`.
  bool Level(Context& ctx, std::string_view text, bool argumentMode, std::size_t limit, std::string& result);
  // Sets `out` to the macro argument or define text `piece` stands for; false
  // when it stands for none.
  bool ExpandDefine(std::string_view piece, std::string_view line, std::size_t& pos, std::string& out,
                    std::size_t& tabBlanks);
  static void ReplaceParameters(const DefineEntry& def, std::string_view arguments, std::string& body);
  bool NeedsNoWork(std::string_view text, bool argumentMode) const;
  // Start of the first piece of `text` that is a macro argument, a #define
  // (full mode) or a "#v(" form; npos when none is: a rescan would give the
  // text back as it is.
  std::size_t FirstChange(std::string_view text, bool argumentMode) const;
  bool IsMacroArgument(std::string_view piece) const {
    if (state_.MacroDepth <= 0) return false;
    const std::string_view arg = LookupMacroArgument(piece);
    return arg.data() != piece.data() || arg.size() != piece.size();
  }

  AssemblerState& state_;
  const DefineTable& defines_;
  Diagnostics& diag_;
  ExpressionEvaluator& eval_;
  OutputStreamer& streams_;
  // Argument lists of parameterised defines start calls of their own; these
  // bound the calls open at once and the activations of one outermost call.
  int openCalls_ = 0;
  std::size_t lineLimit_ = kLineLimit;  // of the outermost call's line
  bool overflowed_ = false;
  bool refusedUse_ = false;  // a name whose #define was refused
  std::size_t tabBlanksPutIn_ = 0;
  long budget_ = 0;
  bool budgetReported_ = false;
  ScratchStrings scratch_;
};

}  // namespace halvoren
