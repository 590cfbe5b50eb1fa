// One assembly: options, pass 1, pass 2 and the closing pass.
#include <algorithm>

#include "halvoren/run/assembler.h"
#include "halvoren/output/hex_writer.h"
#include "halvoren/encode/instruction_backend.h"
#include "halvoren/run/run_errors.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// Lines that macro expansions and WHILE loops may hand out in one pass.
constexpr std::int64_t kExpansionLimit = 1000000;

// Program bytes one pass may place: twice what the core's addresses hold, so
// that past it every address has been written over at least once.
std::uint64_t PlacementLimit(Core core) { return 2ull * ProgramAddressEnd(core); }

}  // namespace

void Assembler::ShowOutputLimitBox() {
  const std::uint64_t limit = outputs.Limit();
  const std::string size =
      limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MB" : std::to_string(limit) + " bytes";
  boxes.ShowErrorBox("Output limit exceeded: the output files would grow beyond " + size + ".");
}

std::int64_t Assembler::AssembleCommandLine(std::string_view commandLine, std::string_view sourceName) {
  state.UserAbort = false;
  includesKnown_ = false;
  try {
    ParseCommandLine(commandLine, sourceName);
    if (exitNow) return -1;
    // The image of an earlier run must not outlive one that does not finish.
    RemoveHexOutput();
    if (!state.FatalStop && state.ListFileWanted)
      listing.Open(state.ListFileName, OutputPlace(state.ListFileName));
    RunPassOne();
    RunPassTwo();
    ClosingPass();
    CommitOutputs();
  } catch (...) {
    // A run-time error ends the run: its outputs go, the files of earlier
    // runs stay as they were, and no hex file may be left from it.
    outputs.Discard();
    RemoveHexOutput();
    throw;
  }
  if (state.FatalStop) state.ErrorsReported = -(state.ErrorsReported + 1);
  // An output that could not be written fails the run as an error does.
  if (state.OutputFailed && state.ErrorsReported == 0) return 1;
  return state.ErrorsReported;
}

void Assembler::RunPassOne() {
  if (state.FatalStop) return;
  state.PassOne = true;
  ResetPassState();
  AssembleLines();
  streams.PassEnded(true);
  if (SourceFileRecord* main = files.Find(0)) main->totalLines = main->linesRead;
}

void Assembler::RunPassTwo() {
  if (state.FatalStop) return;
  state.PassOne = false;
  ResetPassState();
  AssembleLines();
  streams.PassEnded(false);
  // Every file the source names is known now (pass 2 may name one that pass
  // 1 skipped): what else lies under the image names is not kept.
  if (!state.FatalStop) {
    includesKnown_ = true;
    RemoveHexOutput();
  }
  // A run stopped before its END does not miss it.
  if (state.FatalStop || state.EndSeen || state.AddressEndPassed) return;
  if (state.MacroRecording) diag.Report(129, "ENDM");
  diag.Report(129, "END");
}

void Assembler::AssembleLines() {
  if (!state.IncludeFirstFile.empty()) {
    listLine_ = " include \"" + state.IncludeFirstFile + "\"";
    if (listLine_.size() > kLineLimit) listLine_.resize(kLineLimit);
    statement_ = listLine_;
  } else {
    reader.ReadSourceLine(listLine_, statement_);
  }
  // Error[117] ends the pass at its line, as END would.
  while (!state.FatalStop && !state.SourceEnded && !state.EndSeen) {
    ++state.LineSerial;
    ProcessLine(listLine_, statement_);
    if (observer) observer->LineDone();
    if (state.FatalStop || state.EndSeen || state.AddressEndPassed) break;
    // An ORG back over written code, in a WHILE loop or a macro that calls
    // itself, places words without end, a FILL up to 64K of them a line.
    if (const std::uint64_t limit = PlacementLimit(state.CoreCode); placedBytes_ > limit) {
      StopAtLimit(118, "Overwrite", "more than " + std::to_string(limit / CountStep(state.CoreCode)) + " " +
                                        std::string(CountUnitName(state.CoreCode)) + " written in one pass");
      break;
    }
    if (objectFile.SectionsFull()) {
      StopAtLimit(119, "Section",
                  "more than " + std::to_string(ObjectFile::kMaxSections) + " sections in the object file");
      break;
    }
    reader.ReadSourceLine(listLine_, statement_);
    // The line's output went past the limit and was left out.
    if (outputs.budget.Exceeded()) {
      ShowOutputLimitBox();
      state.FatalStop = true;
    }
    if (reader.ExpandedLines() > kExpansionLimit) {
      // Macros that call themselves more than once per level grow
      // exponentially within the depth limit: the work is bounded here.
      StopAtLimit(state.WhileDepth > 0 ? 141 : 137, "Expansion",
                  "more than " + std::to_string(kExpansionLimit) + " lines from macros and WHILE loops");
      break;
    }
  }
}

void Assembler::StopAtLimit(int number, std::string_view limit, const std::string& reason) {
  // Past the last address pass 1 goes on from address 0, where pass 2 stops
  // with Error[117]: pass 1 just ends.
  if (state.PassOne && state.AddressEndMet) return;
  diag.ReportStop(number, reason);
  boxes.ShowErrorBox(std::string(limit) + " limit exceeded: " + reason + ".");
  state.FatalStop = true;
}

void Assembler::ResetPassState() {
  AssemblerState& s = state;
  // Each module starts its own part of the state.
  sections.StartPass();
  diag.StartPass();
  listing.StartCursor();
  static_cast<DirectiveMarks&>(s) = {};  // the statement directives (this class)
  maps.ResetLimits();
  placedBytes_ = 0;
  // Options the source may change start again from the command line's.
  s.CurrentRadix = s.InitialRadix;
  s.WarningLevel = s.InitialWarningLevel;

  // Empty the levels and rewind the main source; a source that cannot be
  // read ends the run.
  reader.StartPass();
  if (SourceFileRecord* main = files.Find(0); main && !main->open) {
    if (int err = OpenSourceFile(*main)) throw IoError(IoCodeFromErrno(err));
  }
  // Without a processor the address unit is its start value in both passes,
  // so an ORG before PROCESSOR places the same address in each.
  auto forgetProcessor = [&] {
    s.CoreCode = Core::None;
    s.AddressUnit = kStartAddressUnit;
    catalog = &emptyCatalog_;
  };
  if (s.PassOne) {
    if (!s.ProcessorFromCommandLine) forgetProcessor();
  } else {
    files.ResetLineCounters();
    symbols.PurgeForSecondPass();
    forgetProcessor();
    if (!s.Defines.processor.empty()) {
      std::string name = s.Defines.processor;
      processors.Select(name);
    }
  }
  // Each pass rebuilds the #define and macro tables from the source.
  ClearNameTables();
  for (const auto& d : s.Defines.symbols) AddDefine(d.name, d.value);
  if (!s.MacroExpansionFixed) s.MacroExpansion = true;
  if (!s.FatalStop) diag.EnableAllMessages();
  streams.PassStarted(s.PassOne);
}

void Assembler::ClosingPass() {
  if (state.FatalStop) {
    state.ExitCode = 1;
    image.CloseCodeFile();
    image.DeleteCodeFile();
    outputs.Drop(state.CodFileName);
    debugTables.Discard();
    if (state.ObjectMode) {
      objectFile.Delete();
      outputs.Drop(state.ObjectFileName);
    }
    RemoveHexOutput();
    ReportRefusedOutputs();
    diag.CloseErrorFile();
    listing.Close();
    return;
  }
  if (state.CoreCode == Core::None) diag.Report(131);
  image.FlushCodeBlocks();
  image.WriteMemoryMapBlocks();
  image.WriteRangeDirectory();
  if (!state.XrefFileName.empty()) crossReference.WriteFile(outputs.Add(state.XrefFileName));
  symbols.PurgeLocalNames();
  image.ChainRangeDirectories();
  image.LoadRangeDirectory(0);
  ReportRefusedOutputs();
  listing.WriteClosingLists();
  image.LoadRangeDirectory(0);
  debugTables.SetSourceName(state.SourceName);
  debugTables.SetExtendedFlag();
  symbolListing.WriteCodShortSymbols();
  symbolListing.WriteCodLongSymbols();
  debugTables.WriteDebugMessages();
  debugTables.WriteFileNameTable();
  debugTables.WriteLineTable();
  debugTables.Discard();
  image.WriteRangeDirectory();
  diag.CloseErrorFile();
  listing.Close();
  if (!image.CloseCodeFile()) throw IoError(101);
  if (state.ObjectMode) objectFile.Finish();
  ClearNameTables();
  symbols.Clear();
  if (state.ErrorsReported != 0 || state.ObjectMode) {
    if (state.ErrorsReported != 0) state.ExitCode = 1;
    RemoveHexOutput();
  } else if (!outputs.Check(InputFiles()).empty() || outputs.OverLimit()) {
    // The run fails when its outputs are committed: no image from it.
    RemoveHexOutput();
  } else {
    state.PassOne = true;
    if (!WriteHexOutput()) {
      state.ExitCode = 1;
      state.OutputFailed = true;
      RemoveHexOutput();
    }
  }
  if (state.ObjectMode) {
    image.DeleteCodeFile();
    outputs.Drop(state.CodFileName);
    if (state.ExitCode != 0) {
      objectFile.Delete();
      outputs.Drop(state.ObjectFileName);
    }
  }
}

void Assembler::CommitOutputs() {
  auto fail = [&] {
    state.ExitCode = 1;
    state.OutputFailed = true;
  };
  if (!state.FatalStop && outputs.OverLimit()) {
    ShowOutputLimitBox();
    RemoveHexOutput();
    fail();
  }
  for (const OutputFiles::Refusal& r : outputs.Commit(InputFiles())) {
    if (std::find(refusalsTold_.begin(), refusalsTold_.end(), r.Message()) == refusalsTold_.end())
      boxes.ShowErrorBox(r.Message());
    fail();
  }
}

void Assembler::ReportRefusedOutputs() {
  const std::vector<std::string> inputs = InputFiles();
  std::vector<OutputFiles::Refusal> refused;
  // The image is written once the error file and the listing are closed; a
  // refusal of its names is told here, with the others.
  if (!state.FatalStop && !state.ObjectMode && !state.HexBaseName.empty() && state.ErrorsReported == 0)
    for (const auto& file : HexFiles(state.HexBaseName, state.HexFormat))
      if (std::string why = OutputFiles::RefusalReason(file.first, inputs); !why.empty())
        refused.push_back({file.first, why});
  // In object mode the debug file goes, and the object file of a failed run.
  auto dropped = [&](const std::string& name) {
    return state.ObjectMode && (name == state.CodFileName || (name == state.ObjectFileName && state.ErrorsReported != 0));
  };
  for (OutputFiles::Refusal& r : outputs.Check(inputs))
    if (!dropped(r.target)) refused.push_back(std::move(r));
  for (const OutputFiles::Refusal& r : refused) {
    const std::string text = r.Message();
    if (std::find(refusalsTold_.begin(), refusalsTold_.end(), text) != refusalsTold_.end()) continue;
    refusalsTold_.push_back(text);
    diag.ReportForRun(105, text);
    boxes.ShowErrorBox(text);
  }
}

bool Assembler::WriteHexOutput() {
  if (state.HexBaseName.empty()) return true;
  HexWriteResult r = WriteHexFile(image.CodePath(), state.HexBaseName, state.HexFormat, InputFiles(), &outputs);
  if (r.ok()) return true;
  if (!r.message.empty()) boxes.ShowErrorBox(r.message);
  return false;
}

void Assembler::RemoveHexOutput() {
  const std::string& base = state.HexBaseName.empty() ? state.OutputStem : state.HexBaseName;
  if (base.empty()) return;
  RemoveStaleHexFiles(base, state.HexFormat, InputFiles(), includesKnown_ ? StaleFiles::Any : StaleFiles::ImagesOnly);
}

}  // namespace halvoren
