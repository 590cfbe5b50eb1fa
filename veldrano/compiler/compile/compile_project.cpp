#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/skeleton/runtime_registers.h"
#include "veldrano/compiler/statements/labels_jumps.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/declaration_allocation.h"
#include "veldrano/compiler/compile/i2c_slave_check.h"
#include "veldrano/compiler/compile/program_size.h"
#include "veldrano/compiler/compile/shared_writes.h"
#include "veldrano/compiler/compile/source_blocks.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/core/asm_lines.h"
#include "veldrano/compiler/core/compile_device.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/editor_lines.h"
#include "veldrano/compiler/core/label_lines.h"
#include "veldrano/compiler/core/stop_check.h"
#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/compiler/checks/prepasses.h"
#include "veldrano/compiler/checks/setup_needs.h"
#include "veldrano/compiler/expr/rnd_count.h"
#include "veldrano/compiler/usb/usb_firmware.h"
#include "veldrano/compiler/verify/verify_compiled_program.h"
#include "veldrano/compiler/postpass/post_passes.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/count_routine.h"
#include "veldrano/compiler/statements/dim_statement.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/device_include.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

namespace fs = std::filesystem;

// ToolOpenFlags entry of the peripheral sheet, which a compile closes.
constexpr int kPeripheralSheetWindow = 30;

// The I2C project check switches the bus off for one compile only; the
// setting as read from the project file comes back at every end.
class I2cSettingGuard {
 public:
  explicit I2cSettingGuard(ProjectModel& m) : model_(m), saved_(m.SSp.IC2Enable) {}
  ~I2cSettingGuard() { model_.SSp.IC2Enable = saved_; }
  I2cSettingGuard(const I2cSettingGuard&) = delete;
  I2cSettingGuard& operator=(const I2cSettingGuard&) = delete;

 private:
  ProjectModel& model_;
  int16_t saved_;
};

fs::path IncludePathOf(const ProjectModel& m) {
  return m.ProjectPath.empty() ? fs::path() : DerivedProjectPath(m.ProjectPath, ".inc");
}

bool FileExists(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

// The source's leading comment lines, each written with its CR after the
// text; returns the index of the first statement line.
long CopyLeadingComments(Compiler& c, long lineCount) {
  for (c.CurrentLine = 0; c.CurrentLine < lineCount; ++c.CurrentLine) {
    const std::string line = vb::Trim(c.EditorLine(c.CurrentLine));
    if (line.empty() || line[0] != '\'') return c.CurrentLine;
    c.out.LineThenCr(";" + line.substr(1));
  }
  return lineCount;
}

// The statement of a line, or a label line's label and then the statement
// it keeps after the label, each compiled on its own.
void CompileLineStatements(Compiler& c, const LineTokenList& tokens, const std::string& line) {
  const std::string after = tokens[0].ends_with(':') ? StatementAfterLabel(line) : std::string();
  if (after.empty()) return CompileStatement(c);
  c.SetLineTokens({tokens[0]});
  CompileStatement(c);
  LineTokenList statement(kLineTokenCount);
  TokenizeStatementLine(after, statement);
  c.SetLineTokens(statement);
  CompileStatement(c);
}

// A FUNCTION's lines are not compiled, but one that closes a block opened
// before the FUNCTION crosses its edge: one error at it, as at a SUB's, and
// the block left open adds none.
void CloseOutsideFunction(Compiler& c, const LineTokenList& tokens, SourceBlocks& blocks) {
  const std::string first = vb::UCase(tokens[0]);
  const std::string second = vb::UCase(tokens[1]);
  const std::optional<BlockKind> kind = BlockOfWords(first, second);
  // A one-line IF opens no block.
  if (!kind || (first == "IF" && OneLineStatementAt(tokens) > 0)) return;
  const std::optional<BlockKind> closed = blocks.FunctionLineClosesOutside(*kind, ClosesBlock(first, second));
  BlockStacks& b = c.records.BlockStacks;
  const OpenBlock* open = closed ? InnermostOpenHere(b, *closed) : nullptr;
  if (!open) return;
  AddError(c, c.CurrentLine, LoadText(WithoutBlockText(*closed)));
  SayLeftOpen(b, *open, *closed);
}

// A one-line IF whose statement is END SUB: refused, it closes no SUB.
bool EndsSubAfterThen(const LineTokenList& tokens) {
  const std::size_t at = OneLineStatementAt(tokens);
  return at > 0 && at + 1 < tokens.size() && vb::UCase(tokens[at]) == "END" && vb::UCase(tokens[at + 1]) == "SUB";
}

// A one-line IF or an ON TIMER whose statement, or the statement of a
// one-line IF there, is a SUB or FUNCTION heading (`word`): refused, it
// opens no SUB or FUNCTION.
bool HeadsInOneLine(const LineTokenList& line, std::string_view word) {
  std::size_t at = OneLineStatementAt(line);
  if (at == 0) return false;
  LineTokenList tokens = line;
  for (; at > 0; at = OneLineStatementAt(tokens)) {
    if (vb::UCase(tokens[at]) == word) return true;
    tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return false;
}

// A SUB's line that opens or closes a block, followed in the source's
// order: the blocks an END SUB leaves open are owed closing lines by the
// lines after it, which the first pass compiles before the SUB's own.
void FollowSubBlocks(Compiler& c, const LineTokenList& tokens, SourceBlocks& blocks, bool passFlag) {
  const std::string first = vb::UCase(tokens[0]);
  const std::optional<MeantBlockWords> meant = MeantBlockWordsOfLine(tokens);
  const std::string word0 = meant ? meant->first : first;
  const std::string word1 = meant && !meant->second.empty() ? meant->second : vb::UCase(tokens[1]);
  const std::optional<BlockKind> kind = BlockOfWords(word0, word1);
  if (kind && !(word0 == "IF" && OneLineStatementAt(tokens) > 0)) blocks.FollowSubBlock(*kind, ClosesBlock(word0, word1));
  if (passFlag) return;
  for (BlockKind open : blocks.LeftOpenAtEndSub())
    c.records.BlockStacks.Nesting.owedAfterSub.emplace_back(c.CurrentLine, open);
}

// The line CurrentLine in one pass: its echo as a comment, its tokens and
// the compile of its statement. A line is in the pass when it lies in a SUB
// block (its SUB and END SUB lines among them) for the second pass, outside
// every SUB for the first. No line of a FUNCTION block is compiled.
void CompilePassLine(Compiler& c, const SourceDeclarations& declarations, bool passFlag, SourceBlocks& blocks) {
  c.SetLineTokens({});
  std::string& line = c.SourceLine(c.CurrentLine);
  line = vb::Trim(line);
  if (line.empty()) return;
  LineTokenList tokens(kLineTokenCount);
  const bool inPass = blocks.InSub() == passFlag;

  if (inPass && IsAsmLine(line)) {
    tokens[0] = "ASM";  // compiled without echo and without the tokenizer
  } else {
    if (inPass && line[0] == '\'') {
      EmitCommentLine(c);
      return;
    }
    if (inPass && !blocks.InFunction() && !declarations.Declares(c.CurrentLine)) {
      c.out.Line(";" + line);
      c.io.windows.AddStatementListEntry(line);
    }
    TokenizeStatementLine(line, tokens);
  }
  c.SetLineTokens(tokens);

  // A misspelled block word (ENDSUB) keeps its block as the words it meant;
  // its check refuses the line.
  const std::optional<MeantBlockWords> meant = MeantBlockWordsOfLine(tokens);
  if (meant && !meant->second.empty()) blocks.Enter(c.CurrentLine, meant->first, meant->second);
  else blocks.Enter(c.CurrentLine, vb::UCase(tokens[0]), vb::UCase(tokens[1]));
  c.InFunctionBlock = blocks.InFunction();
  if (!blocks.InFunction() && HeadsInOneLine(tokens, "SUB")) blocks.OweEndSub();
  if (!blocks.InFunction() && HeadsInOneLine(tokens, "FUNCTION")) blocks.OweEndFunction();
  FollowSubBlocks(c, tokens, blocks, passFlag);
  // A line closes the blocks of its own SUB, or of the main program.
  c.records.BlockStacks.Nesting.sub = blocks.InSub() ? blocks.SubLine() : -1;
  if (blocks.InSub() == passFlag) {
    if (const std::optional<BlockError> error = blocks.LineError()) {
      AddError(c, error->line, LoadText(error->text));
    } else if (blocks.EndsOwedBlock()) {
      // The refused heading said it: its END SUB or END FUNCTION is neither checked nor built.
    } else {
      if (blocks.InFunction()) CloseOutsideFunction(c, tokens, blocks);
      else if (EndsSubAfterThen(tokens)) blocks.SayEndOfSub();
      // A misspelled END FUNCTION is checked, which refuses it.
      if (vb::UCase(tokens[0]) != "DIM" && (!blocks.InFunction() || (meant && meant->second == "FUNCTION")))
        CompileLineStatements(c, tokens, line);
    }
  }
  blocks.Leave();
  c.InFunctionBlock = blocks.InFunction();
  // Outside every SUB block no SUB is open, whether its END SUB was built,
  // ended a refused SUB or was itself refused (END SUBB).
  if (!blocks.InSub()) {
    c.records.OpenSubIndex = kNoOpenSub;
    c.records.RefusedSubsOpen = 0;
  }
}

void PostBalanceErrors(Compiler& c, const SourceBlocks& blocks) {
  for (const BlockError& open : blocks.LeftOpen()) AddError(c, open.line, LoadText(open.text));
  SayForsOfDisplacedNexts(c.records.BlockStacks);
  const BlockStacks& b = c.records.BlockStacks;
  auto post = [&c](int text) {
    AddError(c, LoadText(text));
  };
  // A FOR, DO or IF left open and a NEXT, LOOP or END IF refused for want of
  // one are one block written across END SUB: the closing line said it. A FOR
  // or DO that a refused line opened is a guess, as a refused IF's block is,
  // and one whose closing line was refused was said at that line.
  const auto guesses = [](const std::vector<bool>& refused, const std::vector<bool>& closed, int32_t serial) {
    int32_t n = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(serial, 0)) && i < closed.size(); ++i)
      n += !closed[i] && i < refused.size() && refused[i] ? 1 : 0;
    return n;
  };
  if (b.ForOpenCount - b.ForOrphans - guesses(b.ForRefused, b.ForClosed, b.ForSerial) > 0) post(11);
  if (b.ForOpenCount < 0) post(12);
  if (b.DoOpenCount - b.DoOrphans - guesses(b.DoRefused, b.DoClosed, b.DoSerial) > 0) post(13);
  if (b.DoOpenCount < 0) post(14);
  // The block a refused IF opened is a guess at what its line meant: a
  // missing END IF for it is that line's fault, said already.
  int32_t guessed = 0;
  for (int32_t d = 0; d < b.IfDepth && static_cast<std::size_t>(d) < b.IfRefused.size(); ++d)
    guessed += b.IfRefused[static_cast<std::size_t>(d)] ? 1 : 0;
  if (b.IfDepth - guessed - b.IfOrphans > 0) post(15);
}

void PostTotals(Compiler& c) {
  AddErrorTotal(c, LoadText(17) + std::to_string(c.records.ErrorCount));
  AddMessage(c, LoadText(27) + std::to_string(c.records.MessageCount));
}

CompileResult Ended(Compiler& c, CompileOutcome outcome, StopReason reason) {
  CompileResult r;
  r.outcome = outcome;
  r.reason = reason;
  r.errorCount = c.records.ErrorCount;
  r.messageCount = c.records.MessageCount;
  return r;
}

}  // namespace

SourceDeclarations PlaceRuntimeRegisters(Compiler& c) {
  const SourceDeclarations declarations = ReadDeclarations(c);
  NoteDeclarations(c, declarations);
  LookAtStop(c);
  const int64_t errorsBeforeTable = c.records.ErrorCount;
  BuildInterruptTable(c, StatementOwner);
  // A duplicate SUB ends the table early: its later handlers are not in it.
  if (c.records.ErrorCount == errorsBeforeTable) CheckInterruptHandlers(c);
  LookAtStop(c);
  for (const std::string& copy : DeclareRuntimeRegisters(c, CompileStatementTokens)) {
    ++c.records.PrepassErrorCount;
    AddError(c, c.CurrentLine, copy + " BYTE " + LoadText(43));
  }
  return declarations;
}

namespace {

CompileResult RunCompile(Compiler& c, bool markOnly) {
  ProjectModel& m = c.model;
  CompilerIo& io = c.io;
  auto stop = [&c](StopReason reason) { return Ended(c, CompileOutcome::Stopped, reason); };

  // Preparation.
  if (m.ToolOpenFlags[kHidTerminalWindow]) io.windows.DisconnectHidTerminal();
  const std::string caption = LoadText(504);
  if (m.ToolOpenFlags[kPeripheralSheetWindow]) io.windows.ClosePeripheralSheet();
  c.InFunctionBlock = false;
  if (NoProcessorChosen(m)) {
    io.messages.Show(LoadText(136));
    return stop(StopReason::NoDevice);
  }
  m.DocumentSaved = false;
  if (markOnly) return stop(StopReason::MarkedUnsaved);
  if (io.source.Save() == SaveResult::Saved) m.DocumentSaved = true;
  if (!m.DocumentSaved) return stop(StopReason::SaveCancelled);
  c.editorLines = ReadEditorLines(io.source);

  io.windows.SetAsmEditorEnabled(false);
  fs::path includePath = IncludePathOf(m);
  io.windows.ClearIncludeViews();
  if (FileExists(includePath)) {
    std::error_code ec;
    fs::remove(includePath, ec);
  }
  ResetDeviceAndCompilerState(m, io.observer);
  io.progress.ProcessEvents();
  io.diagnostics.ClearCompilerList();
  io.asmText.Clear();
  c.asmOrigins.Clear();
  io.windows.ClearStatementList();

  if (!LoadCompileDevice(c)) {
    io.windows.SetAsmEditorEnabled(true);
    return stop(StopReason::DeviceLoadFailed);
  }
  LoadProjectSettings(m, false, io.observer);
  ReportBadVectorOrigins(c);
  I2cSettingGuard i2cGuard(m);
  // USB and GP2 may be switched off for a device without them: this compile only.
  RuntimeSettingGuard runtimeGuard(m);
  CheckProjectBeforeCompile(c);
  // LCD pins on a port the chip lacks or left empty were refused by the project checks: no names for them.
  if (!LackedPortOf(c, SetUpNeed::Lcd) && !LcdPinsIncomplete(m)) SetupLcdPins(c, CompileStatementTokens);
  io.progress.ProcessEvents();

  // Copy and pre-scan.
  const long lineCount = c.EditorLineCount();
  io.windows.ShowProgressWindow();
  io.progress.Report(1, 100, LoadText(505) + m.DeviceName);
  const SourceDeclarations declarations = PlaceRuntimeRegisters(c);
  AllocateVariablesByWidth(c, declarations);
  LookAtStop(c);
  if (c.records.PrepassErrorCount > 0) {
    AddError(c, LoadText(10) + " di " + std::to_string(c.records.PrepassErrorCount));
  }

  const long firstStatementLine = CopyLeadingComments(c, lineCount);
  CheckI2cSlaveAddress(c);
  if (!m.ProjectPath.empty()) CheckSkeletonSettings(c);
  if (!WriteProgramSkeleton(c)) {
    io.windows.CloseProgressWindow();
    io.windows.SetAsmEditorEnabled(true);
    io.windows.SetHighlightedLine(-1);
    return stop(StopReason::SkeletonFailed);
  }
  LookAtStop(c);

  // The two passes: main program, then SUB bodies.
  SourceBlocks blocks;
  long progressValue = 0;
  const double reportEvery = static_cast<double>(lineCount) / 100.0;
  ProgramSizeWatch sizeWatch(c);
  bool tooLarge = false;
  for (bool passFlag : {false, true}) {
    if (tooLarge) break;
    io.windows.ShowAbortButton();
    c.DropSourceLines();
    blocks.Restart();
    long sinceReport = 0;
    StopWatch stop(c);
    for (c.CurrentLine = firstStatementLine; c.CurrentLine < lineCount; ++c.CurrentLine) {
      stop.Tick();
      c.asmOrigins.Sync(io.asmText.Count(), -1);
      CompilePassLine(c, declarations, passFlag, blocks);
      // A DIM refused after THEN keeps its name as those of the allocation pass do.
      PlaceDeclaredWithoutRoom(c);
      c.DropSourceLines();
      c.asmOrigins.Sync(io.asmText.Count(), c.CurrentLine);
      if (sizeWatch.Overflowed()) {
        tooLarge = true;
        break;
      }
      ++sinceReport;
      ++progressValue;
      if (c.AbortRequested()) throw CompileStopped{};
      if (static_cast<double>(sinceReport) >= reportEvery) {
        io.progress.Report(std::max(progressValue, 1L), 2 * lineCount, caption);
        io.progress.ProcessEvents();
        sinceReport = 0;
      }
    }
    if (!passFlag && !tooLarge) c.out.Line("        goto    LABELmain");
  }
  // A program that cannot fit the device is that one error: the rest of the
  // source, the passes and the checks of the code would only repeat it.
  if (tooLarge) {
    PostTotals(c);
    io.windows.CloseProgressWindow();
    io.windows.SetAsmEditorEnabled(true);
    io.windows.SetHighlightedLine(-1);
    return Ended(c, CompileOutcome::Completed, StopReason::None);
  }

  // Routines the finished program decides, then the post-passes.
  int16_t countersEnabled = 0;
  for (const CounterConfig& counter : m.CounterSettings) countersEnabled |= counter.ENABLE;
  if (countersEnabled == 1) EmitCountRoutine(c);
  if (m.UsbSettings.Enabled) GenerateUsbHidFirmware(c);
  c.asmOrigins.Sync(io.asmText.Count(), -1);
  LookAtStop(c);
  ResolveRelativeJumps(c);
  LookAtStop(c);
  io.diagnostics.SetSummaryCell(kSummaryCompilerRow, kSummaryStatusColumn, LoadText(133));
  ResolveMirrorRegisters(m.device);
  ExpandArrayOperands(c);
  LookAtStop(c);
  // An abort inside the bank or page pass leaves a half-rewritten program:
  // the look after it stops the build, so it never reaches the assembler.
  InsertBankSelects(c);
  LookAtStop(c);
  io.diagnostics.SetSummaryCell(kSummaryCompilerRow, kSummaryStatusColumn, LoadText(147));
  InsertPageSelects(c);
  LookAtStop(c);
  if (IsQor18Device(m.DeviceName)) ExpandQor18PseudoOps(c);
  LookAtStop(c);
  CheckSoftReceiveBesideInterrupts(c);
  LookAtStop(c);
  // A program too large for the device is one error: the checks of its
  // code would only repeat it.
  if (CheckProgramFits(c)) {
    LookAtStop(c);
    VerifyFinishedProgram(c);
  }
  LookAtStop(c);

  // Include lines, "end", checks and totals.
  io.windows.SetAsmEditorEnabled(true);
  includePath = IncludePathOf(m);
  if (FileExists(includePath)) {
    c.out.Line("#include \"" + GetShortPath(includePath, includePath.parent_path()) + "\"");
  }
  const FontIncludeFileTable& fonts = m.FontIncludeFiles;
  // One file loaded under several font numbers is included once: its labels
  // would be defined twice.
  std::vector<fs::path> includedFonts;
  for (std::size_t i = 4; i < fonts.Loaded.size(); ++i) {
    if (!fonts.Loaded[i]) continue;
    const fs::path file = ProgramFilePath(m.ProjectPath, fonts.IncludeFile[i]);
    if (std::find(includedFonts.begin(), includedFonts.end(), file.lexically_normal()) != includedFonts.end())
      continue;
    includedFonts.push_back(file.lexically_normal());
    // A file in the project folder by its bare name, as the project include.
    const std::string font = GetShortPath(file, includePath.parent_path());
    c.out.Line("#include \"" + (font.empty() ? fonts.IncludeFile[i] : font) + "\"");
  }
  c.out.Line("        end");
  c.out.Cr();
  if (m.ToolOpenFlags[kDeviceViewWindow]) io.windows.RefreshDeviceView();
  ReportLabelClashes(c, lineCount);
  LookAtStop(c);
  PostBalanceErrors(c, blocks);
  PostTotals(c);
  io.windows.CloseProgressWindow();
  io.windows.SetHighlightedLine(-1);
  return Ended(c, CompileOutcome::Completed, StopReason::None);
}

// A failure that no step contains (bad device data, say) ends the compile as
// a counted error, so the assembler does not run on a half-written program.
CompileResult FailedCompile(Compiler& c, const std::string& what) {
  AddError(c, "Compile stopped: " + what);
  c.io.windows.CloseProgressWindow();
  c.io.windows.SetAsmEditorEnabled(true);
  c.io.windows.SetHighlightedLine(-1);
  return Ended(c, CompileOutcome::Stopped, StopReason::Failed);
}

// The user stopped the build (the progress window closes itself then).
CompileResult StoppedCompile(Compiler& c) {
  c.records.BuildCancelled = true;
  c.io.windows.CloseProgressWindow();
  c.io.windows.SetAsmEditorEnabled(true);
  c.io.windows.SetHighlightedLine(-1);
  return Ended(c, CompileOutcome::Stopped, StopReason::Aborted);
}

CompileResult GuardedCompile(Compiler& c, bool markOnly) {
  try {
    return RunCompile(c, markOnly);
  } catch (const CompileStopped&) {
    return StoppedCompile(c);
  } catch (const std::exception& e) {
    return FailedCompile(c, e.what());
  } catch (...) {
    return FailedCompile(c, "unknown failure");
  }
}

// A compile's working state made new, the handlers' context kept: the
// compiler object is built again in its place.
void RenewCompiler(Compiler& c, HandlerContext context, std::set<std::pair<long, int>> enables, long unplaced) {
  ProjectModel& model = c.model;
  const CompilerIo io = c.io;
  std::destroy_at(&c);
  std::construct_at(&c, model, io);
  c.handlerContext = std::move(context);
  c.programEnables = std::move(enables);
  c.programEnableUnplaced = unplaced;
}

}  // namespace

// The program is written once; when its handlers' code shares registers or
// a peripheral with the main program's, or its statements enable an
// unticked SUB's interrupt, it is written again with what the first write
// showed, which the interrupt routines, the peripherals' statements and the
// SUBs' claims read. Otherwise the first write is the program.
CompileResult CompileProject(Compiler& c, bool markOnly) {
  const CompileResult first = GuardedCompile(c, markOnly);
  // The reading of the program is not kept past the compile that made it.
  ForgetWrittenProgram(c);
  if (first.outcome != CompileOutcome::Completed) return first;
  long unplaced = -1;
  std::set<std::pair<long, int>> enables = EnableBitsTheProgramSets(c, &unplaced);
  // Totals count as one error: a program with errors is not built.
  HandlerContext context = first.errorCount > 1 ? c.handlerContext : FindHandlerContext(c);
  ForgetWrittenProgram(c);
  if (context == c.handlerContext && enables == c.programEnables && unplaced == c.programEnableUnplaced) return first;
  RenewCompiler(c, std::move(context), std::move(enables), unplaced);
  return GuardedCompile(c, false);
}

}  // namespace veldrano::compiler
