/*
 * Replaces macro arguments and #define names in a line, piece by piece, and rescans each
 * replacement that differs from its piece until it settles or a bound stops it. SubstituteText is
 * the entry: the outermost call resets the limit, flags and budget, and Level then walks the
 * pieces. Level asks ExpandDefine about names, and a define's argument list goes through a nested
 * SubstituteText call that shares those bounds. Unchanged text is not copied: Level says so with
 * true but SubstituteText with false, and the caller must then go on with its own input.
 */
#include "halvoren/source/text_substitution.h"

#include <algorithm>

#include "halvoren/source/macro_table.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// Bounds the rescans within one call and the calls open at once. Level counts itself before it
// tests, so levels 1 to 7 run and the eighth reports; SubstituteText tests first, so eight calls
// can be open.
constexpr int kMaxNesting = 8;
// Activations one source line may take; only defines that multiply
// themselves come near it.
constexpr long kActivationBudget = 20000;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// End of the piece that starts at `pos` (not a blank).
inline std::size_t PieceEnd(std::string_view text, std::size_t pos) {
  const unsigned char c = static_cast<unsigned char>(text[pos]);
  if (c == '"' || c == '\'') {
    std::size_t close = ClosingQuote(text, pos);
    return close < text.size() ? close + 1 : text.size();
  }
  std::size_t end = pos + 1;
  // '#' is an identifier character, so a name and its "#v" stay together: "lab#v(n+1)" starts with
  // the piece "lab#v".
  if (IsIdentChar(c)) {
    while (end < text.size() && IsIdentChar(static_cast<unsigned char>(text[end]))) ++end;
  } else {
    // Other characters also run together: "1+2" has the piece "+", but "1<<2" has "<<", which a
    // define of "<" does not match.
    while (end < text.size()) {
      const unsigned char d = static_cast<unsigned char>(text[end]);
      if (IsIdentChar(d) || IsBlank(static_cast<char>(d)) || d == '"' || d == '\'') break;
      ++end;
    }
  }
  return end;
}

inline bool EndsWithVForm(std::string_view piece) {
  const std::size_t n = piece.size();
  if (n < 2 || piece[n - 2] != '#' || UpperChar(piece[n - 1]) != 'V') return false;
  // The first "#v" must also be the last two characters: "lab#v" passes, "a#vb#v" does not.
  for (std::size_t i = 0; i + 1 < piece.size(); ++i)
    if (piece[i] == '#' && UpperChar(piece[i + 1]) == 'V') return i + 2 == piece.size();
  return false;
}

}  // namespace

TextSubstitution::TextSubstitution(AssemblerState& state, const DefineTable& defines, Diagnostics& diag,
                                   ExpressionEvaluator& eval, OutputStreamer& streams)
    : state_(state), defines_(defines), diag_(diag), eval_(eval), streams_(streams) {}

bool TextSubstitution::NeedsNoWork(std::string_view text, bool argumentMode) const {
  // Argument mode replaces only macro arguments: outside a macro it keeps
  // the text as it is, defines or not.
  if (state_.MacroDepth > 0 || (!argumentMode && !defines_.Empty())) return false;
  // A coarse test: a "#v" in quotes or without a "(" also goes on to Level, which decides by
  // pieces.
  for (std::size_t i = text.find('#'); i != std::string_view::npos && i + 1 < text.size(); i = text.find('#', i + 1))
    if (UpperChar(text[i + 1]) == 'V') return false;
  return true;
}

std::size_t TextSubstitution::FirstChange(std::string_view text, bool argumentMode) const {
  // The pieces as Level takes them, up to the first one it would replace.
  const bool defines = !argumentMode;
  const bool arguments = state_.MacroDepth > 0;
  std::size_t pos = 0;
  for (;;) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos >= text.size()) return std::string_view::npos;
    const std::size_t start = pos;
    pos = PieceEnd(text, pos);
    const std::string_view piece(text.data() + start, pos - start);
    if (piece[0] == '"' || piece[0] == '\'') continue;
    // These tests must agree with the loop in Level, which copies the text before this position
    // without looking at it again.
    if (EndsWithVForm(piece) && pos < text.size() && text[pos] == '(') return start;
    if ((arguments && IsMacroArgument(piece)) || (defines && defines_.Find(piece))) return start;
  }
}

bool TextSubstitution::SubstituteText(std::string_view text, std::size_t limit, bool evaluateForm,
                                      std::string& out) {
  // The line's texts run past the limit by the blanks its tabs added.
  if (openCalls_ == 0) {
    lineLimit_ = LineLimit(state_);
    overflowed_ = false;
    refusedUse_ = false;
    tabBlanksPutIn_ = 0;
  }
  const bool cut = text.size() > lineLimit_;
  if (cut) text = text.substr(0, lineLimit_);
  // A shortened text cannot be reported as unchanged, or the caller would go on with its own
  // longer one.
  auto keep = [&] {
    if (!cut) return false;
    out.assign(text);
    return true;
  };
  if (NeedsNoWork(text, limit < kNoLimit)) return keep();
  if (openCalls_ == 0) {
    budget_ = kActivationBudget;
    budgetReported_ = false;
  } else if (openCalls_ >= kMaxNesting) {
    diag_.Report(106);
    out.clear();
    return true;
  }
  // Closes the call on every return path; a count left high would make the next outermost call
  // look nested and skip the resets.
  struct CallGuard {
    int& n;
    ~CallGuard() { --n; }
  } call{++openCalls_};
  Context ctx;
  ctx.limited = limit < kNoLimit;
  ctx.evaluate = evaluateForm;
  // A text kept as it is has no part past the limit and no overflow.
  if (Level(ctx, text, ctx.limited, ctx.limited ? limit : std::string_view::npos, out)) return keep();
  // Level stopped at the limit, so the rest, such as a comment, is added untouched.
  if (ctx.limited && limit < text.size()) {
    out.append(text.substr(limit));
    if (out.size() > lineLimit_) out.resize(lineLimit_);
  }
  if (ctx.overflow) {
    diag_.Report(148);
    overflowed_ = true;
  }
  // The refused #define said it.
  if (refusedUse_ && openCalls_ == 1) overflowed_ = true;
  return true;
}

bool TextSubstitution::Level(Context& ctx, std::string_view text, bool argumentMode, std::size_t limit,
                             std::string& result) {
  struct DepthGuard {
    int& d;
    ~DepthGuard() { --d; }
  } guard{++ctx.depth};
  result.clear();
  // The caller gets an empty result, so a chain that never settles vanishes: with X defined as Y
  // and Y as X, " movlw X" becomes " movlw ".
  if (ctx.depth >= kMaxNesting) {
    diag_.Report(106);
    return false;
  }
  if (ctx.overflow) return false;
  // Depth alone is a weak bound when a body names itself several times, since each level
  // multiplies the work. Nested calls draw on the same budget, and running out is reported once.
  if (--budget_ < 0) {
    if (!budgetReported_) diag_.Report(106);
    budgetReported_ = true;
    return false;
  }
  // Most lines hold no argument and no define: they go over as they are.
  // Otherwise the text before the first replaced piece does.
  std::size_t pos = 0;
  // With a limit inside the text this shortcut is skipped, because the result must be written for
  // the tail to be appended to it.
  if (limit >= text.size() && text.size() <= lineLimit_) {
    pos = FirstChange(text, argumentMode);
    if (pos == std::string_view::npos) return true;
    result.assign(text.substr(0, pos));
  }
  // Each activation leases its own buffers, since views into them stay in use while deeper levels
  // run: `piece` may point into `formed`, `replacement` into `expanded`.
  ScratchStrings::Lease expanded(scratch_), rescanned(scratch_), formed(scratch_);
  bool blankFollows = false;
  for (;;) {
    // In argument mode a short argument is padded to the column where its source piece ended. In "
    // MOVLW VALUE_NAME " with the argument 5, the result has 8 characters and `pos` is 17, so nine
    // blanks go in.
    if (blankFollows && ctx.depth == 1 && ctx.limited && result.size() < pos) result.resize(pos, ' ');
    const std::size_t blanks = pos;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    result.append(text.substr(blanks, pos - blanks));
    if (pos >= text.size() || pos >= limit) break;

    const std::size_t end = PieceEnd(text, pos);
    std::string_view piece = text.substr(pos, end - pos);
    pos = end;
    const bool quoted = piece[0] == '"' || piece[0] == '\'';
    if (!quoted && EndsWithVForm(piece) && pos < text.size() && text[pos] == '(') {
      std::size_t close = MatchingParen(text, pos);
      std::string_view innerText;
      if (close >= text.size()) {
        diag_.Report(109);
        innerText = text.substr(pos + 1);
        pos = text.size();
      } else {
        innerText = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
      }
      blankFollows = pos < text.size() && IsBlank(text[pos]);
      ScratchStrings::Lease inner(scratch_);
      // The expression is expanded in full mode even if the line is in argument mode, so defines
      // count inside the parentheses.
      const std::string_view expression =
          Level(ctx, innerText, false, std::string_view::npos, inner.text) ? innerText : inner.text;
      const std::string_view prefix = piece.substr(0, piece.size() - 2);
      // True means the prefix needs no change and must be copied in by hand. With n as 3,
      // "lab#v(n+1)" gives the expression "3+1", the value 4 and the piece "lab4".
      if (Level(ctx, prefix, argumentMode, std::string_view::npos, formed.text)) formed.text.assign(prefix);
      if (ctx.evaluate) {
        formed.text += DecimalText(eval_.Evaluate(expression));
      } else {
        formed.text += "#v(";
        formed.text += expression;
        formed.text += ')';
      }
      // The composed name is then looked up like an ordinary piece, so it can itself be an
      // argument or a define.
      piece = formed.text;
    } else {
      blankFollows = pos < text.size() && IsBlank(text[pos]);
    }

    std::string_view replacement = piece;
    std::size_t tabBlanks = 0;
    if (quoted) {
    } else if (argumentMode) {
      replacement = LookupMacroArgument(piece);
      tabBlanks = MacroArgumentTabBlanks(piece);
    } else if (ExpandDefine(piece, text, pos, expanded.text, tabBlanks)) {
      replacement = expanded.text;
    }
    // A tab of the text put in counts one character, as on the line.
    lineLimit_ += tabBlanks;
    tabBlanksPutIn_ += tabBlanks;
    // A replacement spelled like its piece is not rescanned, so a define whose body is its own
    // name ends at once.
    if (replacement != piece && !Level(ctx, replacement, argumentMode, std::string_view::npos, rescanned.text))
      replacement = rescanned.text;
    if (result.size() + replacement.size() > lineLimit_) ctx.overflow = true;
    result += replacement;
    if (result.size() > lineLimit_) result.resize(lineLimit_);
  }
  return false;
}

// This walk must settle on the same level as LookupMacroArgument, or the line limit would grow by
// another argument's tabs.
std::size_t TextSubstitution::MacroArgumentTabBlanks(std::string_view piece) const {
  for (int d = state_.MacroDepth; d >= 1; --d) {
    const MacroLevel& level = state_.MacroLevels[d];
    if (!level.parameters) continue;
    const auto& params = *level.parameters;
    for (std::size_t i = 0; i < params.size(); ++i)
      if (params[i] == piece) return i < level.argumentTabBlanks.size() ? level.argumentTabBlanks[i] : 0;
  }
  return 0;
}

std::string_view TextSubstitution::LookupMacroArgument(std::string_view piece) const {
  // Each expansion keeps its own arguments; the innermost expansion whose
  // macro has this parameter decides.
  for (int d = state_.MacroDepth; d >= 1; --d) {
    const MacroLevel& level = state_.MacroLevels[d];
    if (!level.parameters) continue;
    const auto& params = *level.parameters;
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (params[i] != piece) continue;
      if (i < level.arguments.size()) return level.arguments[i];
      // A parameter without an argument ends the search, so outer expansions are not asked.
      // Callers compare address and size, which tells this result from an argument spelled like
      // its parameter.
      return piece;
    }
  }
  return piece;
}

bool TextSubstitution::IsMacroParameter(std::string_view word) const {
  if (state_.MacroDepth <= 0 || state_.LevelKinds.empty()) return false;
  // If levels are skipped, and a stack that holds nothing else keeps this start value and gives
  // false.
  LevelKind innermost = LevelKind::Include;
  for (auto it = state_.LevelKinds.rbegin(); it != state_.LevelKinds.rend(); ++it)
    if (*it != LevelKind::If) {
      innermost = *it;
      break;
    }
  if (innermost != LevelKind::Macro) return false;
  const MacroLevel& level = state_.MacroLevels[state_.MacroDepth];
  if (!level.parameters) return false;
  for (const auto& p : *level.parameters)
    if (p == word) return true;
  return false;
}

bool TextSubstitution::ExpandDefine(std::string_view piece, std::string_view line, std::size_t& pos,
                                    std::string& out, std::size_t& tabBlanks) {
  std::string_view arg = LookupMacroArgument(piece);
  // Arguments come before defines, so a parameter hides a define of the same name.
  if (arg.data() != piece.data() || arg.size() != piece.size()) {
    out.assign(arg);
    tabBlanks = MacroArgumentTabBlanks(piece);
    return true;
  }
  const DefineEntry* def = defines_.Find(piece);
  if (!def) return false;
  streams_.Reference(piece, ReferenceKind::Use);
  tabBlanks = def->tabBlanks;
  if (def->refused) {
    // The name is replaced by nothing, and the outermost call turns this flag into Overflowed().
    refusedUse_ = true;
    out.clear();
    return true;
  }
  if (def->parameters.empty()) {
    out = def->body;
    return true;
  }

  std::size_t p = pos;
  while (p < line.size() && IsBlank(line[p])) ++p;
  std::string_view argumentText;
  if (p < line.size() && line[p] == '(') {
    std::size_t close = MatchingParen(line, p);
    if (close >= line.size()) {
      diag_.Report(109);
      argumentText = line.substr(p + 1);
      pos = line.size();
    } else {
      argumentText = line.substr(p + 1, close - p - 1);
      pos = close + 1;
    }
  } else {
    // Without a "(" the rest of the line is the argument list: "F 3,1" reads as "F(3,1)", and
    // nothing is left for Level to scan.
    argumentText = line.substr(std::min(p, line.size()));
    pos = line.size();
  }
  // The argument text is a separate call with its own nesting and report.
  ScratchStrings::Lease substituted(scratch_);
  const std::string_view arguments =
      SubstituteText(argumentText, kNoLimit, true, substituted.text) ? substituted.text : argumentText;
  const int given = CountArguments(arguments);
  const int wanted = static_cast<int>(def->parameters.size());
  // On a mismatch the body goes out with its parameter names still in it: F(3) with the body "a-b"
  // gives "a-b".
  if (given != wanted) {
    diag_.Report(given > wanted ? 127 : 128);
    out = def->body;
  } else {
    ReplaceParameters(*def, arguments, out);
  }
  return true;
}

// Parameters are replaced in turn in one body, so a value put in early is searched for later
// names: G(b,1) takes "a+b" to "b+b", then to "1+1".
void TextSubstitution::ReplaceParameters(const DefineEntry& def, std::string_view arguments, std::string& body) {
  body = def.body;
  std::size_t argPos = 0;
  for (const std::string& name : def.parameters) {
    std::size_t comma = arguments.find(',', argPos);
    if (comma == std::string_view::npos) comma = arguments.size();
    // `argPos` can be one past the end, where substr would throw, hence the clamp.
    const std::string value(TrimBlanks(arguments.substr(std::min(argPos, arguments.size()),
                                                        comma - std::min(argPos, arguments.size()))));
    argPos = comma + 1;
    std::size_t at = body.find(name);
    while (at != std::string::npos) {
      const std::size_t after = at + name.size();
      const bool startOk = at == 0 || !IsIdentChar(static_cast<unsigned char>(body[at - 1]));
      // As '#' is an identifier character, "a#v(1)" looks like one longer word; the last test
      // still lets the parameter `a` be replaced there.
      const bool endOk = after >= body.size() || !IsIdentChar(static_cast<unsigned char>(body[after])) ||
                         (after + 3 <= body.size() && body[after] == '#' && UpperChar(body[after + 1]) == 'V' &&
                          body[after + 2] == '(');
      if (startOk && endOk) {
        body.replace(at, name.size(), value);
        // Going on after the value keeps a value that contains its own parameter name from being
        // replaced without end.
        at = body.find(name, at + value.size());
      } else {
        at = body.find(name, at + 1);
      }
    }
    if (body.size() > kLineLimit + def.tabBlanks) body.resize(kLineLimit + def.tabBlanks);
  }
}

}  // namespace halvoren
