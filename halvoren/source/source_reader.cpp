/*
 * Hands the assembler its source one line at a time, as a listing line and as a statement ready to
 * be split. ReadSourceLine drives it: ReadRawLine fetches a line from the innermost open macro,
 * WHILE loop or include file, or else the main source; then the comment is cut, case is folded and
 * macro arguments and defines are put in. The stack of open levels and its depth counters live in
 * the shared state and must change together. StartPass has to run before the first line of a pass.
 */
#include "halvoren/source/source_reader.h"

#include <algorithm>
#include <filesystem>

#include "common/program_folder.h"
#include "halvoren/output/line_kind.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// A match must end at a blank or at the end of the text, so DEFINED does not pass for DEFINE.
bool WordAt(std::string_view text, std::size_t p, std::string_view upperWord) {
  if (!StartsWithUpper(text.substr(p), upperWord)) return false;
  std::size_t end = p + upperWord.size();
  return end == text.size() || text[end] == ' ';
}

}  // namespace

SourceReader::SourceReader(AssemblerState& state, SourceFileList& files, Diagnostics& diag,
                           ReaderContext& context, OutputStreamer& streams)
    : state_(state), files_(files), diag_(diag), context_(context), streams_(streams) {}

void SourceReader::StartPass() {
  // Assigning through the base class resets only the ReaderLevels part of the state; this step
  // leaves the rest as it was.
  static_cast<ReaderLevels&>(state_) = {};
  for (SourceFileRecord* rec : includes_) rec->open = false;
  includes_.clear();
  expandedLines_ = 0;
  if (SourceFileRecord* main = files_.Find(0)) main->cursor = 0;
}

void SourceReader::ReadSourceLine(std::string& listLine, std::string& statement) {
  state_.RelocRecorded = false;
  statementOverflowed_ = false;
  ReadRawLine(listLine);
  std::size_t c = FindCommentStart(listLine);
  // Folding stops at the comment and comes before the copy, so listing and statement agree while
  // the comment keeps its case.
  if (!state_.CaseSensitive) UpperCaseOutsideQuotes(listLine, c);
  statement.assign(listLine, 0, c);

  std::size_t p = 0;
  while (p < statement.size() && statement[p] == ' ') ++p;
  bool ifdefLine = false, defineLine = false;
  // Each of these words starts with I, U, D or "#".
  const char lead = p < statement.size() ? UpperChar(statement[p]) : ' ';
  const bool maybeWord = lead == 'I' || lead == 'U' || lead == 'D' || lead == '#';
  if (maybeWord)
    for (std::string_view w : {"IFDEF", "#IFDEF", "IFNDEF", "#IFNDEF"})
    if (WordAt(statement, p, w)) {
      ifdefLine = true;
      break;
    }
  if (maybeWord && !ifdefLine)
    for (std::string_view w : {"UNDEFINE", "#UNDEFINE", "DEFINE", "#DEFINE"})
      if (WordAt(statement, p, w)) {
        defineLine = true;
        break;
      }

  bool plainLine = !ifdefLine && !defineLine && !state_.MacroRecording;
  auto substitute = [&](std::size_t limit, bool evaluateForm) {
    if (context_.Substitute(statement, limit, evaluateForm, substituted_)) {
      statement.swap(substituted_);
      // The texts put in count their tabs as one character each too; the
      // line's own tabs no longer stand where they were read.
      state_.TabBlanks += context_.SubstitutedTabBlanks();
      state_.TabRuns.clear();
    }
    statementOverflowed_ = context_.SubstitutionOverflowed();
  };
  if (plainLine) {
    substitute(201, true);
  } else if (ifdefLine) {
    std::size_t w = statement.find(' ', p);
    while (w != std::string::npos && w < statement.size() && statement[w] == ' ') ++w;
    std::size_t e = w == std::string::npos ? statement.size() : statement.find(' ', w);
    std::string_view word =
        w == std::string::npos ? std::string_view() : std::string_view(statement).substr(w, e - w);
    // A defined name must stay as written here, or IFDEF FOO would test the text FOO stands for.
    // Only a macro parameter is replaced, so that the argument is tested.
    if (context_.IsMacroParameter(word)) substitute(201, true);
  } else if (defineLine) {
    substitute(200, false);
  }
  std::size_t end = statement.size();
  while (end > 0 && (statement[end - 1] == ' ' || statement[end - 1] == '\t')) --end;
  statement.resize(end);
  state_.StatementEnd = end;
  // Said once: the listing shows the line as it came.
  if (statementOverflowed_) return;

  // After pass one the listing shows the replaced text too, except for lines being recorded for a
  // macro or WHILE body.
  if (!state_.PassOne && plainLine && !state_.WhileRecording) {
    const std::string_view head = std::string_view(listLine).substr(0, c);
    if (!context_.Substitute(head, c, true, substituted_)) return;
    std::string& replaced = substituted_;
    std::size_t newC = replaced.size();
    const bool comment = c < listLine.size();
    // Padding before the comment absorbs the growth, down to one blank. With c = 5, "LONG" and
    // four blanks shrink from 8 characters to 5 and the comment keeps its column; with c = 3,
    // "LONG" and two blanks stop at 5 and the comment moves right by two.
    while (comment && newC > c && newC >= 2 && replaced[newC - 1] == ' ' && replaced[newC - 2] == ' ') {
      replaced.pop_back();
      --newC;
    }
    replaced.append(listLine, c);
    listLine.swap(replaced);
  }
}

void SourceReader::TakeFileLine(SourceFileRecord& rec, std::string& line) {
  const PhysicalLine read = rec.ReadLine(line, kLineLimit, TabSize(), state_.TabRuns);
  // If a comment start is still found in the kept part, the cut lost only comment text and the
  // statement before it is whole.
  statementCut_ = read.cut && FindCommentStart(line) >= line.size();
  state_.TabBlanks = read.tabBlanks;
}

void SourceReader::TakeRecordedLine(const RecordedLine& rec, std::string& line) {
  line = rec.text;
  statementCut_ = rec.statementCut;
  state_.TabBlanks = rec.tabBlanks;
  state_.TabRuns = rec.tabs;
}

RecordedLine SourceReader::Recorded(const std::string& line) const {
  return RecordedLine{line.substr(0, LineLimit(state_)), state_.ListingLineNumber, state_.TabBlanks, statementCut_,
                      state_.TabRuns};
}

// Each turn of the loop picks the innermost level that supplies lines, passing over IF levels. A
// macro or include file that has run out closes itself and returns false, so one call can close
// several levels before it finds a line.
void SourceReader::ReadRawLine(std::string& line) {
  SourceFileRecord* from = nullptr;
  statementCut_ = false;
  state_.TabBlanks = 0;
  state_.TabRuns.clear();
  for (;;) {
    LevelKind kind = LevelKind::Include;
    for (auto it = state_.LevelKinds.rbegin(); it != state_.LevelKinds.rend(); ++it)
      if (*it != LevelKind::If) {
        kind = *it;
        break;
      }
    if (kind == LevelKind::Macro && state_.MacroDepth > 0) {
      if (ReadMacroLine(line)) return;
      continue;
    }
    if (kind == LevelKind::While && state_.WhileDepth > 0) {
      ReadWhileLine(line);
      return;
    }
    if (state_.IncludeDepth > 0 && !includes_.empty()) {
      if (ReadIncludeLine(line, from)) break;
      continue;
    }
    SourceFileRecord* main = files_.Find(0);
    if (!main || main->AtEnd()) {
      if (main) main->totalLines = main->linesRead;
      line.clear();
      state_.SourceEnded = true;
      return;
    }
    TakeFileLine(*main, line);
    from = main;
    break;
  }
  AfterFileLine(*from);
}

void SourceReader::AfterFileLine(SourceFileRecord& rec) {
  ++rec.linesRead;
  if (!state_.PassOne && state_.ListingActive && rec.totalLines > 0) context_.FileProgress(rec);
  state_.ListingLineNumber = rec.linesRead;
  SetListingAddress();
  state_.CurrentFileNumber = rec.number;
}

void SourceReader::SetListingAddress() {
  state_.LineKind = kLineSourceStart;
  // Unless the unit is 2 the counter is halved: 0x20 is listed as 0x10.
  state_.ListingAddress = state_.AddressUnit == 2 ? state_.LocationCounter : state_.LocationCounter / 2;
}

bool SourceReader::ReadMacroLine(std::string& line) {
  MacroLevel& level = state_.MacroLevels[state_.MacroDepth];
  if (!level.body || level.next >= level.body->size()) {
    // This macro is the innermost level other than IF, so what lies above it can only be an IF its
    // body left open. That has to go first, so that the macro is on top when PopMacroLevel runs.
    if (!state_.LevelKinds.empty() && state_.LevelKinds.back() != LevelKind::Macro) {
      diag_.Report(143, "ENDM");
      UnwindNesting(LevelKind::Macro);
    }
    context_.PopMacroLevel();
    return false;
  }
  ++expandedLines_;
  const RecordedLine& rec = (*level.body)[level.next++];
  TakeRecordedLine(rec, line);
  state_.ListingLineNumber = rec.lineNumber;
  state_.CurrentFileNumber = level.fileNumber;
  SetListingAddress();
  return true;
}

void SourceReader::ReadWhileLine(std::string& line) {
  ++expandedLines_;
  WhileLevel& w = state_.WhileLevels[state_.WhileDepth];
  bool ended = false;
  // A round begins by evaluating the condition. The 257th true result reports error 140 and ends
  // the loop, so a body runs at most 256 times.
  if (w.atStart) {
    state_.ListingLineNumber = w.whileLineNumber;
    w.atStart = false;
    w.cursor = 0;
    w.handedOut = 0;
    // An empty body is passed over at once: its condition is evaluated
    // again until it is false or the iterations run out.
    std::int32_t result = 0;
    do {
      result = context_.EvaluateCondition(w.condition);
      if (result != 0 && ++w.iterations > 256) diag_.Report(140);
    } while (result != 0 && w.iterations <= 256 && w.body.empty());
    ended = result == 0 || w.iterations > 256;
  }
  if (ended) {
    TakeRecordedLine(w.endwLine, line);
    w.endwDelivered = true;
    w.handedOut = static_cast<int>(w.body.size()) + 1;
  } else {
    TakeRecordedLine(w.body[w.cursor], line);
    ++w.handedOut;
  }
  state_.ListingLineNumber = w.whileLineNumber + w.handedOut;
  state_.CurrentFileNumber = w.fileNumber;
  SetListingAddress();
  if (ended) {
    w.atStart = true;
  } else if (++w.cursor >= w.body.size()) {
    w.atStart = true;
  }
}

// Each popped entry lowers its own counter, which keeps counters and stack in step. When no level
// of `kind` lies above the nearest include, everything down to that include goes.
void SourceReader::UnwindNesting(LevelKind kind) {
  auto& stack = state_.LevelKinds;
  while (!stack.empty() && stack.back() != kind && stack.back() != LevelKind::Include) {
    switch (stack.back()) {
      case LevelKind::Macro: --state_.MacroDepth; break;
      case LevelKind::While: --state_.WhileDepth; break;
      case LevelKind::If: --state_.IfDepth; break;
      case LevelKind::Include: break;
    }
    stack.pop_back();
  }
}

bool SourceReader::ReadIncludeLine(std::string& line, SourceFileRecord*& from) {
  SourceFileRecord* rec = includes_.back();
  if (rec->AtEnd()) {
    rec->totalLines = rec->linesRead;
    rec->open = false;
    streams_.IncludeClosed();
    includes_.pop_back();
    --state_.IncludeDepth;
    // IFs opened in the file may still lie above its entry, so the entry is searched for and
    // erased from under them. next(it).base() is the forward iterator to the same element.
    for (auto it = state_.LevelKinds.rbegin(); it != state_.LevelKinds.rend(); ++it)
      if (*it == LevelKind::Include) {
        state_.LevelKinds.erase(std::next(it).base());
        break;
      }
    return false;
  }
  TakeFileLine(*rec, line);
  from = rec;
  return true;
}

// A name with a directory is tried just as written. A bare name goes through the folders in order,
// and in each the exact spelling comes before the case-blind match, so a differently cased file in
// an earlier folder wins over an exact one in a later folder.
std::string SourceReader::FindIncludeFile(const std::string& name) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  FileNameParts parts = SplitFileName(name);
  if (!parts.directory.empty()) return fs::is_regular_file(name, ec) ? name : std::string();
  std::vector<std::string> dirs = {CurrentDirectory()};
  if (SourceFileRecord* main = files_.Find(0)) dirs.push_back(SplitFileName(main->path).directory);
  const std::string programFolder = common::ProgramFolder("HALVOREN_HOME").string() + "/";
  dirs.push_back(programFolder);
  dirs.push_back(programFolder + "Inc/");  // the device include files installed with the program
  for (const auto& dir : dirs) {
    std::string candidate = dir + name;
    if (fs::is_regular_file(candidate, ec)) return candidate;
    // Case-blind match inside that folder.
    if (auto found = common::FindDataFile(dir.empty() ? fs::path(".") : fs::path(dir), name))
      return found->string();
  }
  return {};
}

void SourceReader::PushInclude(const std::string& operand) {
  if (state_.IncludeDepth >= kMaxIncludeDepth) {
    diag_.Report(138);
    return;
  }
  std::string name = std::string(TrimBlanks(operand));
  if (name.size() >= 2 && ((name.front() == '"' && name.back() == '"') || (name.front() == '<' && name.back() == '>')))
    name = name.substr(1, name.size() - 2);
  for (char& ch : name)
    if (ch == '\\') ch = '/';
  FileNameParts parts = SplitFileName(name);
  // A trailing dot keeps the extension off: "defs" becomes "defs.ASM" while "defs." stays as it
  // is.
  if (parts.extension.empty() && (name.empty() || name.back() != '.')) name += ".ASM";
  const std::string detail = "Include File \"" + name + "\"";
  std::string path = FindIncludeFile(name);
  if (path.empty()) {
    diag_.Report(105, detail + " not found");
    return;
  }
  ++state_.IncludeDepth;
  // Unlike the depth, this is not lowered when opening fails, so a failed file still uses up its
  // number.
  ++state_.IncludeCounter;
  SourceFileRecord* rec = nullptr;
  if (state_.PassOne) {
    rec = &files_.Add(state_.IncludeCounter, path);
  } else if (rec = files_.FindByPath(path); !rec) {
    files_.AddUnrecorded(path);
  }
  if (!rec || OpenSourceFile(*rec) != 0) {
    --state_.IncludeDepth;
    diag_.Report(105, detail);
    return;
  }
  rec->linesRead = 0;
  // The list holds its records through unique_ptr, so this pointer survives later calls of Add,
  // though not Clear.
  includes_.push_back(rec);
  state_.LevelKinds.push_back(LevelKind::Include);
  streams_.IncludeOpened(path, rec->number);
}

}  // namespace halvoren
