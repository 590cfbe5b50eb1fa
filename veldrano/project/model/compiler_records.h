#pragma once
// The compiler's working records that the project model resets before a
// device load or a build. The compiler extends this struct with its own state.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "veldrano/base/operand_value.h"
#include "veldrano/base/token_literal.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/project/model/settings_records.h"

namespace veldrano {

inline constexpr int kLineTokenCount = 31;       // the words of a statement line (0..30)
inline constexpr int kOperandScratchCount = 8;   // OperandScratch(0..7)
inline constexpr int kInterruptTableCount = 101; // InterruptTable(0..100)
inline constexpr int kBlockDepth = 101;          // nesting stacks (0..100)
inline constexpr int kLibraryFlagCount = 13;     // LibraryEmittedFlags(0..12)
inline constexpr int kNoOpenSub = 101;           // OpenSubIndex: no SUB open

// A picture that GLCD LOADBMP converted in this build: its file (the key, a
// full path), the name its labels carry and the size of its table.
struct GlcdBitmapEntry {
  std::string path;
  std::string label;
  int lines = 0;
  int columns = 0;
};

// The blocks open, innermost last: each one's kind, its FOR, DO or SELECT
// number or its IF depth, and the line of the SUB that holds it (-1 in the
// main program). The compile follows the tables below into it after every
// statement; a line that closes a block is judged against it.
enum class BlockKind : uint8_t { If, For, Do, Select };
struct OpenBlock {
  BlockKind kind = BlockKind::If;
  int32_t number = 0;
  long sub = -1;
  // The kind of the refused closing line that left the block open, said at
  // that line: one of its own kind (after THEN, naming no counter of an open
  // FOR) or of a block around it that it crossed.
  std::optional<BlockKind> leftOpenBy;
  // Said left open in place of a block closed after all that a crossing line
  // of another kind left open: a closing line of that kind is owed for it
  // too, and the one that pays it takes this block's mark back.
  bool owing = false;
  // A SELECT: a CASE line met in it. A line before its first CASE was said
  // by the SELECT's own error.
  bool caseMet = false;
  // Opened by a refused line, as a guess (IF without THEN, DO after THEN).
  bool guessed = false;
  // Opened while a closing line of its kind was owed: its own closing line,
  // where it crosses a block, is no such line.
  bool afterOwing = false;
};
struct BlockNesting {
  std::vector<OpenBlock> open;
  long sub = -1;  // the SUB that holds the line being compiled
  // The FOR, DO and SELECT numbers followed so far.
  int32_t fors = 0, dos = 0, selects = 0;
  // Closing lines owed, by SUB line (-1: the main program) and kind: a
  // crossing line closed its block, and the block it crossed was closed
  // after all, so that line was the one in excess: a closing line of its
  // kind that finds no block open is said by it.
  std::map<std::pair<long, BlockKind>, int> owedClosers;
  // Blocks an END SUB left open, by its line and kind: said at the END SUB,
  // so a closing line of that kind after it that finds none open is owed.
  std::vector<std::pair<long, BlockKind>> owedAfterSub;
  // NEXT lines in excess where they stood, by SUB line: each crossed a block
  // and closed a FOR early, whose own NEXT came after all. Each is the NEXT
  // of a FOR around, put out of place and said there: one FOR of that SUB
  // left open adds no error of its own.
  std::map<long, int> displacedNexts;
};

// IF, FOR, DO and SELECT nesting state. The tables are indexed by FOR, DO
// and SELECT number (counted over the whole compile) and by IF depth; they
// start with kBlockDepth entries and the emitters grow them as needed.
struct BlockStacks {
  std::vector<OperandValue> ForVariable = std::vector<OperandValue>(kBlockDepth);
  std::vector<OperandValue> ForLimit = std::vector<OperandValue>(kBlockDepth);
  std::vector<TokenLiteral> ForStep = std::vector<TokenLiteral>(kBlockDepth);
  std::vector<bool> ForWordVariable = std::vector<bool>(kBlockDepth);
  std::vector<bool> ForClosed = std::vector<bool>(kBlockDepth);
  std::vector<bool> DoClosed = std::vector<bool>(kBlockDepth);
  std::vector<OperandValue> SelectSelector = std::vector<OperandValue>(kBlockDepth);
  std::vector<bool> SelectCaseOpen = std::vector<bool>(kBlockDepth);
  std::vector<bool> SelectClosed = std::vector<bool>(kBlockDepth);
  std::vector<bool> SelectElseSeen = std::vector<bool>(kBlockDepth);
  std::vector<int32_t> SelectCaseCount = std::vector<int32_t>(kBlockDepth);
  std::vector<int32_t> IfLabels = std::vector<int32_t>(kBlockDepth);
  // Blocks opened by a refused line, or whose closing line was refused
  // where it cannot close them: the lines that close them write no code, and
  // one left open adds no error.
  std::vector<bool> ForRefused = std::vector<bool>(kBlockDepth);
  std::vector<bool> DoRefused = std::vector<bool>(kBlockDepth);
  std::vector<bool> IfRefused = std::vector<bool>(kBlockDepth);
  std::vector<bool> SelectRefused = std::vector<bool>(kBlockDepth);
  int32_t IfDepth = 0;
  int32_t ForOpenCount = 0;  // FOR balance
  int32_t DoOpenCount = 0;   // DO balance
  // Closing lines refused for no open block (NEXT without FOR, END IF
  // without IF): each stands for one block left open elsewhere, said already.
  int32_t ForOrphans = 0;
  int32_t IfOrphans = 0;
  int32_t DoOrphans = 0;
  int32_t ForCurrent = 0, ForSerial = 0;
  int32_t DoCurrent = 0, DoSerial = 0;
  int32_t SelectCurrent = 0, SelectSerial = 0;
  // The IF line being compiled: token offset of its condition and the number
  // of its "LABELIF" label (0 until an OR is met). Each IF line sets both.
  int32_t ConditionOffset = 0;
  int32_t OrLabelNumber = 0;
  BlockNesting Nesting;
};

struct FeatureUse {
  bool UsesWordVariables = false;
  bool UsesLongVariables = false;
  bool UsesArrays = false;
  // The program's own declarations (DIM, FUNCTION headings) hold a WORD or LONG.
  bool DeclaresWideVariables = false;
  bool DecAscUsed = false;
  bool DecBcdUsed = false;
  bool MultiplyEmitted = false;
  bool DivideEmitted = false;
};

struct CompilerRecords {
  std::vector<std::string> OperandScratch = std::vector<std::string>(kOperandScratchCount);
  // The source lines a compile has taken from the editor's lines and not yet
  // dropped, by line index: the line in hand, and line 0 while a routine is
  // compiled through it.
  std::map<long, std::string> SourceLines;
  std::vector<std::string> InterruptTable = std::vector<std::string>(kInterruptTableCount);
  ::veldrano::InterruptFlagCatalogue InterruptFlagCatalogue{};
  std::string ReservedNameList = "\n";

  ::veldrano::BlockStacks BlockStacks;
  int64_t ErrorCount = 0;
  int64_t MessageCount = 0;
  int64_t PrepassErrorCount = 0;
  int32_t LabelCounter = 0;
  int32_t DataMemoryUsed = 0;
  int16_t InterruptEntryCycles = 0;
  int16_t HandlerLatencyCycles = 0;
  int16_t TrackedBank = 0;
  int16_t SelectOpenCount = 0;
  int16_t OpenSubIndex = 0;
  // SUBs refused (for their name, or inside a SUB) that are open: each one's
  // END SUB closes it quietly.
  int16_t RefusedSubsOpen = 0;
  // ON TIMER's choice: prescaler factor (0 until an ON TIMER is compiled),
  // timer load and overflows per run; the last two outlive a compile.
  int16_t OnTimerPrescaler = 0;
  // An ON TIMER line was met, taken or refused: TIMER ON and OFF have their prescaler.
  bool OnTimerWritten = false;
  int16_t OnTimerReload = 0;
  int16_t OnTimerPostscale = 0;
  // The PWM resolution in bits of the last PWM set-up of this compile (0
  // before any): PWMDUTY writes its duty in it.
  int16_t PwmResolution = 0;
  ::veldrano::FeatureUse FeatureUse;
  // Set once a library routine is written in this build (entries 1..12).
  std::array<bool, kLibraryFlagCount> LibraryEmittedFlags{};
  // The number of the label that a routine written in line is jumped over to;
  // it outlives a build.
  int32_t SkipLabelNumber = 0;
  // Entry label numbers of routines written once per build: 0 the MM53200
  // receive routine, 1 its send routine.
  std::vector<int32_t> LibraryLabelNumbers = std::vector<int32_t>(kLibraryFlagCount);
  bool Gp2RoutineEmitted = false;
  // The dot-matrix brightness of the last MATRIX BRGHT compiled in this build.
  uint8_t MatrixBrightness = 0;
  std::array<bool, 6> GlcdRoutineEmitted{};
  std::array<bool, kGlcdFonts> GlcdPrintEmitted{};
  std::vector<GlcdBitmapEntry> GlcdBitmaps;  // converted in this build, in order
  bool BuildCancelled = false;
  int32_t AsmEditorChangeCount = 0;
};

}  // namespace veldrano
