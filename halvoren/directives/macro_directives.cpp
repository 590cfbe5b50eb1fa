// Macros and #defines: MACRO, ENDM, EXITM, LOCAL, #DEFINE, #UNDEFINE, the
// recording of a macro body, the macro call and its arguments.
#include "halvoren/run/assembler.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {

namespace {

// The blanks the tabs of `text`, the end of the statement of the line being
// read, added beyond one character each.
std::size_t TabBlanksOfStatementEnd(const AssemblerState& state, std::string_view text) {
  // A text longer than the statement cannot stand at its end, and the unsigned subtraction below
  // would wrap.
  if (text.size() > state.StatementEnd) return 0;
  return TabBlanksWithin(state.TabRuns, state.StatementEnd - text.size(), state.StatementEnd);
}

}  // namespace

// Shared entry point for the text directives and for names set by the program itself. The name is
// cut to kNameLimit, and blank parameter text means a define without parameters. The body limit
// grows by tabBlanks, so with 5 added tab blanks a body may keep kLineLimit + 5 characters.
void Assembler::AddDefineEntry(const std::string& rawName, std::string_view parameterText,
                               const std::string& body, bool enterSymbol, std::size_t tabBlanks, bool refused) {
  const std::string name = rawName.substr(0, kNameLimit);
  const bool withParameters = !TrimBlanks(parameterText).empty();
  // When the table refuses the name, the return comes before DefineSymbol, so the symbol table is
  // left as it was.
  if (!defines.Add(name, withParameters ? ParseParameterList(parameterText) : std::vector<std::string>{},
                   body.substr(0, kLineLimit + tabBlanks), tabBlanks, refused)) {
    diag.Report(115, "\"" + name + "\" or redefining symbol that cannot be redefined");
    return;
  }
  if (enterSymbol) symbols.DefineSymbol(name, withParameters ? sym::kDefineWithParams : sym::kDefine, 1);
}

void Assembler::AddDefine(const std::string& name, const std::string& value) {
  AddDefineEntry(name, {}, value, true);
}

// The name ends at the first blank, tab or "(". Only a "(" directly after the name starts a
// parameter list: "F(a) a+1" has the parameter "a" and the body "a+1", while "F (a)" has no
// parameters and the body "(a)".
void Assembler::DirectiveDefine(const std::string& operand) {
  std::string_view text = operand;
  std::size_t p = 0;
  while (p < text.size() && text[p] != ' ' && text[p] != '\t' && text[p] != '(') ++p;
  const std::string name(text.substr(0, std::min(p, kNameLimit)));
  std::string_view parameters;
  bool listGiven = false;
  if (p < text.size() && text[p] == '(') {
    listGiven = true;
    std::size_t close = text.find(')', p);
    // Without a ")" the rest counts as parameters and the body is left empty, so the check below
    // also reports 128 and nothing is defined.
    if (close == std::string_view::npos) {
      diag.Report(109);
      parameters = text.substr(p + 1);
      p = text.size();
    } else {
      parameters = text.substr(p + 1, close - p - 1);
      p = close + 1;
    }
  }
  const std::string body(TrimBlanks(text.substr(std::min(p, text.size()))));
  // An empty body is accepted only when no parameter list was written.
  if (listGiven && body.empty()) {
    diag.Report(128);
    return;
  }
  AddDefineEntry(name, parameters, body, true, TabBlanksOfStatementEnd(state, body));
}

// Finds the name a line would have defined and enters it as a refused define with an empty body.
// "#DEFINE F(a) a" gives "F", "X=5" gives "X" and "LBL: EQU 4" gives "LBL". Other lines leave the
// name empty and add nothing, and a name already in the defines is kept.
void Assembler::RefuseLineName(std::string_view statement) {
  // The first two words; a name may run into its "=".
  std::string_view words[2];
  std::string_view rest = TrimBlanks(statement);
  for (std::string_view& word : words) {
    std::size_t p = 0;
    while (p < rest.size() && rest[p] != ' ' && rest[p] != '\t') ++p;
    word = rest.substr(0, p);
    rest = TrimBlanks(rest.substr(p));
  }
  std::string_view name;
  if (SameUpper(words[0], "#DEFINE") || SameUpper(words[0], "DEFINE")) {
    name = words[1].substr(0, words[1].find('('));
  } else if (SameUpper(words[1], "EQU") || SameUpper(words[1], "SET") || words[1].substr(0, 1) == "=" ||
             words[0].find('=') != std::string_view::npos) {
    name = words[0].substr(0, words[0].find_first_of(":="));
  }
  if (!name.empty() && !defines.Find(name)) AddDefineEntry(std::string(name), {}, {}, true, 0, true);
}

void Assembler::DirectiveUndefine(const std::string& operand) {
  const std::string name(TrimBlanks(operand).substr(0, kNameLimit));
  streams.Reference(name, ReferenceKind::Use);
  // The symbol is removed only if a define of that name existed, so an ordinary symbol is not
  // deleted by #UNDEFINE.
  if (defines.Remove(name))
    symbols.RemoveSymbol(name);
  else
    diag.Report(201, name);
}

// Starts a recording: the label names the macro, the operand lists its parameters, and recording_
// points at the new entry so that RecordMacroLine can append to its body. A name the table refuses
// is reported and no recording starts.
void Assembler::DirectiveMacro(const std::string& label, const std::string& operand) {
  if (label.empty()) {
    diag.Report(135);
    return;
  }
  const std::string name = label.substr(0, kNameLimit);
  MacroEntry* m = macros.Add(name);
  if (!m) {
    diag.Report(136, name);
    return;
  }
  m->fileNumber = state.CurrentFileNumber;
  m->parameters = ParseParameterList(operand);
  recording_ = m;
  state.MacroRecording = true;
  state.EndmSeen = false;
  symbols.DefineSymbol(name, sym::kMacro, 1);
}

// Appends one line to the macro being recorded. The ENDM line is not stored; it ends the recording
// and sets EndmSeen, which DirectiveEndm needs to accept that same line without error 145.
void Assembler::RecordMacroLine(const std::string& line) {
  if (IsEndmLine(line)) {
    state.MacroRecording = false;
    recording_ = nullptr;
    state.EndmSeen = true;
    return;
  }
  if (!recording_) return;
  recording_->body.push_back(reader.Recorded(line));
}

void Assembler::DirectiveEndm(const std::string& operand) {
  if (!operand.empty()) diag.Report(127, operand);
  if (!state.EndmSeen) diag.Report(145);
  state.MacroRecording = false;
  recording_ = nullptr;
  state.EndmSeen = false;
}

// Leaves the current macro early. Nesting is unwound while MacroDepth still counts this call;
// PopMacroLevel then drops the level.
void Assembler::DirectiveExitm(const std::string& operand) {
  if (!operand.empty()) diag.Report(127, operand);
  if (state.MacroDepth == 0) {
    diag.Report(146);
    return;
  }
  reader.UnwindNesting(LevelKind::Macro);
  PopMacroLevel();
  state.ExitmMark = true;
}

// Local names get the number of the current expansion as a prefix, so "LOCAL x" in expansion 7
// defines "_7x" and two calls do not clash. The clamp keeps the index inside the range of macro
// depths.
void Assembler::DirectiveLocal(const std::string& operand) {
  const int depth = std::clamp(state.MacroDepth, 0, kMaxMacroDepth);
  DefineSymbolList(operand, sym::kLocal, false, "_" + std::to_string(state.ExpansionNumber[depth]));
}

void Assembler::CallMacro(const std::string& name, const std::string& operand) {
  // Refusing here keeps the increment below from passing kMaxMacroDepth, the highest level index
  // used.
  if (state.MacroDepth >= kMaxMacroDepth) {
    diag.Report(137);
    return;
  }
  std::string_view op = operand;
  // "NAME MACRO" with a known macro name is a second definition, not a call. The blank or end
  // after the word is required, so an argument such as "MACROX" still passes.
  if (StartsWithUpper(op, "MACRO") && (op.size() == 5 || op[5] == ' ')) {
    diag.Report(136, name);
    return;
  }
  const MacroEntry* m = macros.Find(std::string_view(name).substr(0, kNameLimit));
  if (!m) return;
  state.MacroCallMark = true;
  ++state.MacroDepth;
  // The depth falls again when a macro ends, but this counter does not, so calls at the same depth
  // get different expansion numbers.
  ++state.MacroCallCounter;
  state.ExpansionNumber[state.MacroDepth] = state.MacroCallCounter;
  MacroLevel& level = state.MacroLevels[state.MacroDepth];
  level = MacroLevel{};
  level.callFileNumber = state.CurrentFileNumber;
  level.callLineNumber = state.ListingLineNumber;
  // The level points into the macro's table entry instead of copying it, so the entry must stay in
  // place while the level is in use.
  level.body = &m->body;
  level.fileNumber = m->fileNumber;
  level.fileSymbol = m->fileSymbol;
  level.parameters = &m->parameters;
  // Needs the raised depth and level.parameters set above. A wrong argument count is reported
  // there, but the call still goes on with no arguments.
  SetMacroArguments(operand);
  state.LevelKinds.push_back(LevelKind::Macro);
  streams.Reference(m->name, ReferenceKind::Use);
}

// Splits the call's operand at commas into the arguments of the current level. The count must
// match the parameters exactly; otherwise the lists stay empty. Each argument keeps its own tab
// blank count, which also raises its length limit.
void Assembler::SetMacroArguments(const std::string& text) {
  MacroLevel& level = state.MacroLevels[state.MacroDepth];
  level.arguments.clear();
  level.argumentTabBlanks.clear();
  const int given = CountArguments(text);
  const int wanted = level.parameters ? static_cast<int>(level.parameters->size()) : 0;
  if (given > wanted) {
    diag.Report(127);
    return;
  }
  if (given < wanted) {
    diag.Report(128);
    return;
  }
  std::string_view rest = text;
  for (int i = 0; i < given; ++i) {
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ',') {
      // Skipping to the closing quote keeps commas inside quotes from splitting: "a,b",c is two
      // arguments.
      if (rest[end] == '"' || rest[end] == '\'') end = ClosingQuote(rest, end);
      if (end < rest.size()) ++end;
    }
    const std::string_view written = TrimBlanks(rest.substr(0, end));
    // Where the argument stands on the line: the operand ends the statement.
    std::size_t tabBlanks = 0;
    if (text.size() <= state.StatementEnd) {
      // Counts back from the statement's end: with StatementEnd 20, an operand of 8 characters and
      // an argument at offset 3, the argument starts at 15.
      const std::size_t at = state.StatementEnd - text.size() + static_cast<std::size_t>(written.data() - text.data());
      tabBlanks = TabBlanksWithin(state.TabRuns, at, at + written.size());
    }
    std::string field(written.substr(0, kLineLimit + tabBlanks));
    symbols.RenameCallerLocals(field);
    level.arguments.push_back(std::move(field));
    level.argumentTabBlanks.push_back(tabBlanks);
    rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
  }
}

// Clears the innermost level and removes the topmost Macro entry from LevelKinds. Entries of other
// kinds above it stay in place.
void Assembler::PopMacroLevel() {
  if (state.MacroDepth <= 0) return;
  state.MacroLevels[state.MacroDepth] = MacroLevel{};
  --state.MacroDepth;
  auto& stack = state.LevelKinds;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (*it == LevelKind::Macro) {
      // The base of a reverse iterator lies one past its element, so the step forward makes erase
      // hit the entry found.
      stack.erase(std::next(it).base());
      break;
    }
}

void Assembler::ClearNameTables() {
  defines.Clear();
  macros.Clear();
  // The pointer refers to an entry of the table just cleared.
  recording_ = nullptr;
}

}  // namespace halvoren
