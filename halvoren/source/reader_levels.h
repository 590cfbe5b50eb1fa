#pragma once
// The source reader's levels: the stack of include files, macro expansions,
// WHILE loops and IF levels, with the recorders of macro and WHILE bodies and
// the end marks of the source. A part of the assembler's state record; the
// reader empties it at each pass start.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "halvoren/source/source_files.h"

namespace halvoren {

inline constexpr int kMaxIncludeDepth = 5;
inline constexpr int kMaxMacroDepth = 16;
inline constexpr int kMaxWhileDepth = 8;
inline constexpr int kMaxIfDepth = 16;

// Kinds of the reader's level stack.
enum class LevelKind : std::uint8_t { Include = 0, Macro = 1, While = 2, If = 3 };

// A line recorded for replay (macro body or WHILE body): its text, tabs
// already expanded, its line number in its file, the blanks its tabs added
// and whether its statement ran past the line limit.
struct RecordedLine {
  std::string text;
  int lineNumber = 0;
  std::size_t tabBlanks = 0;
  bool statementCut = false;
  std::vector<TabRun> tabs;
};

// The blanks the tabs of the line being read added beyond one character
// each within its statement's columns [from, to); 0 when its columns were
// moved by a substitution.
inline std::size_t TabBlanksWithin(const std::vector<TabRun>& tabs, std::size_t from, std::size_t to) {
  std::size_t blanks = 0;
  for (const TabRun& tab : tabs)
    if (tab.at >= from && tab.at + tab.blanks <= to) blanks += tab.blanks - 1;
  return blanks;
}

// One macro expansion being read.
struct MacroLevel {
  const std::vector<RecordedLine>* body = nullptr;
  std::size_t next = 0;
  int fileNumber = 0;
  int fileSymbol = -1;
  // The macro's parameter names and this expansion's own arguments.
  const std::vector<std::string>* parameters = nullptr;
  std::vector<std::string> arguments;
  // The blanks the tabs of each argument added beyond one character each.
  std::vector<std::size_t> argumentTabBlanks;
  // The line that called this expansion.
  int callFileNumber = 0;
  int callLineNumber = 0;
};

// One WHILE loop being replayed.
struct WhileLevel {
  std::string condition;
  std::vector<RecordedLine> body;
  RecordedLine endwLine;
  int whileLineNumber = 0;
  int fileNumber = 0;
  int iterations = 0;
  bool atStart = true;    // the cursor stands before the first body line
  std::size_t cursor = 0;
  int handedOut = 0;
  bool endwDelivered = false;  // the ENDW line was handed out, not yet run
};

struct ReaderLevels {
  bool EndSeen = false;
  bool SourceEnded = false;
  std::vector<LevelKind> LevelKinds;
  int IncludeDepth = 0;
  int IncludeCounter = 0;
  int MacroDepth = 0;
  int WhileDepth = 0;
  int IfDepth = 0;  // past kMaxIfDepth inside IFs refused for their depth
  bool MacroRecording = false;
  bool EndmSeen = false;  // the recorder met the ENDM line
  bool WhileRecording = false;
  // Blanks the tabs of the line being read added beyond one character each,
  // and where each tab stood while the statement keeps the line's columns.
  std::size_t TabBlanks = 0;
  std::vector<TabRun> TabRuns;
  // The length of the statement of the line being read: its operand ends there.
  std::size_t StatementEnd = 0;
  std::array<MacroLevel, kMaxMacroDepth + 1> MacroLevels{};  // by MacroDepth
  std::array<WhileLevel, kMaxWhileDepth + 1> WhileLevels{};  // by WhileDepth
  int MacroCallCounter = 0;
  std::array<int, kMaxMacroDepth + 1> ExpansionNumber{};
  // Conditional assembly: IfActive[d] is true while level d's condition holds.
  std::array<bool, kMaxIfDepth + 1> IfActive{};
  std::array<bool, kMaxIfDepth + 1> ElseAllowed{};
  // Level d's IF line was not assembled (past the line limit): the level is
  // skipped as a whole, its ELSE and ENDIF closing it and adding nothing.
  std::array<bool, kMaxIfDepth + 1> IfRefused{};
};

}  // namespace halvoren
