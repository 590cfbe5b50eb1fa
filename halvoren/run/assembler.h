#pragma once
// One assembly: the state record and the modules that work on it. Each
// module is given the parts it uses (and the statement stage through its
// narrow interfaces) and only keeps them, so none uses another while they are
// built; the listing and object writers copy the run time, declared before
// them. The methods are spread over files by job: the run and passes, the
// command line, the dispatcher and emitters, the symbol directives.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "halvoren/run/assembler_state.h"
#include "halvoren/run/assembly_observer.h"
#include "halvoren/eval/eval_context.h"
#include "halvoren/output/output_streamer.h"
#include "halvoren/source/reader_context.h"
#include "halvoren/directives/config_directives.h"
#include "halvoren/output/cross_reference.h"
#include "halvoren/output/debug_tables.h"
#include "halvoren/source/define_table.h"
#include "halvoren/directives/directive_table.h"
#include "halvoren/directives/statement_host.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/eval/expression.h"
#include "halvoren/directives/listing_directives.h"
#include "halvoren/output/listing_file.h"
#include "halvoren/source/macro_table.h"
#include "halvoren/output/memory_maps.h"
#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_clock.h"
#include "halvoren/output/object_file.h"
#include "halvoren/output/output_files.h"
#include "halvoren/encode/opcode_catalog.h"
#include "halvoren/directives/processor_select.h"
#include "halvoren/directives/sections.h"
#include "halvoren/output/program_image.h"
#include "halvoren/source/source_files.h"
#include "halvoren/source/source_reader.h"
#include "halvoren/source/statement_split.h"
#include "halvoren/output/symbol_listing.h"
#include "halvoren/eval/symbol_table.h"
#include "halvoren/source/text_substitution.h"

namespace halvoren {

class InstructionBackend;  // the encoders of the selected core
namespace encode {
class EncodeContext;
}

class Assembler final : private ReaderContext, private EvalContext, private CoreSelection, private StatementHost {
 public:
  // `runTime`: the run's date and time, recorded in the listing, object and
  // debug files.
  explicit Assembler(MessageBoxes& boxes, const RunTime& runTime = TakeRunTime());
  ~Assembler();
  Assembler(const Assembler&) = delete;
  Assembler& operator=(const Assembler&) = delete;

  // Runs one whole assembly: 0 success, > 0 the errors of pass 2, < 0 a fatal
  // stop (-(errors + 1)).
  std::int64_t AssembleCommandLine(std::string_view commandLine, std::string_view sourceName);

  // --- command line (command_line.cpp) ---
  void ParseCommandLine(std::string_view commandLine, std::string_view sourceName);
  void ApplyOption(const std::string& token);
  static std::string NextCommandToken(std::string_view line, std::size_t& pos);
  // Whether the command line turns the quiet option on (the last /q counts).
  static bool QuietRequested(std::string_view commandLine);
  // The files this run reads (the sources and the /i file).
  std::vector<std::string> InputFiles();
  // Where the bytes of the output `name` go until the run commits them; empty
  // for a console name or when no file can be created there.
  std::string OutputPlace(const std::string& name);
  // Set when the over-long source name ends the process at once.
  bool exitNow = false;

  // --- passes (assembly_run.cpp) ---
  void RunPassOne();
  void RunPassTwo();
  void ClosingPass();
  void ResetPassState();
  void AssembleLines();
  // A limit of the pass's work is reached at this line, which ends the pass:
  // Error[number] with `reason` and a box saying which limit stop the run,
  // in pass 1 too unless code has passed the last address before.
  void StopAtLimit(int number, std::string_view limit, const std::string& reason);
  // Renames the outputs into place; a refused one fails the run.
  void CommitOutputs();
  // Tells, as an error counted in the error file and the listing and in a
  // box, each output that the commit will refuse.
  void ReportRefusedOutputs();
  void ShowOutputLimitBox();

  // --- statements and emission (dispatcher.cpp) ---
  void ProcessLine(const std::string& listLine, const std::string& statement);
  void ProcessStatement(const std::string& statement);
  void ApplySetOperator(const std::string& label, const std::string& op, const std::string& operand);
  void CallMacro(const std::string& name, const std::string& operand);
  std::int32_t CheckWordRange(std::int32_t value);
  void EmitWord(std::int32_t value) override;
  void EmitByte(std::int32_t value) override;
  // False when the store is refused at the end of the core's addresses.
  bool StoreWord(std::uint16_t word);
  bool StoreByte(std::uint8_t byte);
  StoreContext MakeStoreContext();

  // --- directives (symbol_directives.cpp) ---
  void DispatchDirective(const std::string& label, const std::string& opcode, int index,
                         const std::string& operand) override;
  void CblockBodyLine(const std::string& statement);
  void DefineSymbolList(const std::string& operand, int kind, bool constant,
                        const std::string& prefix = {}) override;
  void AddDefine(const std::string& name, const std::string& value);

  // --- macros and #defines (macro_directives.cpp) ---
  void AddDefineEntry(const std::string& name, std::string_view parameterText, const std::string& body,
                      bool enterSymbol, std::size_t tabBlanks = 0, bool refused = false);
  // A #define, EQU, SET or "=" line refused for its length, said with its
  // error: its name is defined, refused, so its uses add nothing.
  void RefuseLineName(std::string_view statement);
  void RecordMacroLine(const std::string& line);
  void SetMacroArguments(const std::string& text);
  void PopMacroLevel() override;
  void ClearNameTables();

  // --- data directives (data_directives.cpp) ---
  enum class DataMode { Byte, Word, FullWord };
  void EmitDataList(const std::string& operand, DataMode mode, std::int32_t base, bool pack7);
  void EmitObjectDataByte(std::int32_t value);

  // Evaluates with the current state (relocation as in object mode).
  std::int32_t Evaluate(std::string_view text, bool relocationAllowed = false) override {
    return eval.Evaluate(text, relocationAllowed);
  }
  // The encoders' view of the assembly (selection words of the directives).
  encode::EncodeContext& EncoderContext() override;

  AssemblerState state;
  // Where each output file is written until the run commits it.
  OutputFiles outputs;
  // The writers, in the order they receive each event: the debug tables
  // before the listing, whose first page records into the line table.
  OutputStreams streams;
  // A window watching the run, if any.
  AssemblyObserver* observer = nullptr;
  SourceFileList files;
  MessageBoxes& boxes;
  const RunTime runTime;
  Diagnostics diag;
  SymbolTable symbols;
  ExpressionEvaluator eval;
  SourceReader reader;
  const OpcodeCatalog* catalog;
  StatementSplitter splitter;
  ProcessorSelector processors;
  DefineTable defines;
  MemoryMaps maps;
  ProgramImage image;
  CodTimestamp stamp;
  MacroTable macros;
  TextSubstitution substitution;

  // Statement of the current line, for the listing writer.
  Statement current;
  ListingFile listing{state, files, diag, boxes, image, maps, debugTables, symbolListing, runTime, outputs.budget};
  ListingDirectives listingDirectives{state, diag, *this, listing, objectFile, config, streams};
  ConfigDirectives config{state, diag, *this, sections, listing, maps, objectFile};
  // Object file, sections, symbol listings and debug tables.
  ObjectFile objectFile{state, diag, boxes, runTime.seconds};
  SectionDirectives sections{state, diag, *this, objectFile, listing};
  CrossReference crossReference{state, symbols, files, diag, boxes, listing};
  SymbolListing symbolListing{state, symbols, defines, image, listing};
  DebugTables debugTables{state, image, files, diag, boxes};

 private:
  // ReaderContext (PopMacroLevel above)
  std::int32_t EvaluateCondition(const std::string& condition) override { return Evaluate(condition); }
  bool Substitute(std::string_view text, std::size_t limit, bool evaluateForm, std::string& out) override {
    return substitution.SubstituteText(text, limit, evaluateForm, out);
  }
  bool SubstitutionOverflowed() const override { return substitution.Overflowed(); }
  std::size_t SubstitutedTabBlanks() const override { return substitution.TabBlanksPutIn(); }
  bool IsMacroParameter(std::string_view word) override { return substitution.IsMacroParameter(word); }
  void FileProgress(const SourceFileRecord& file) override;
  // EvalContext
  bool IsReservedOpcode(std::string_view word) const override;
  std::string SectionName() const override;
  // CoreSelection
  void SelectCore(Core core) override;

  void DirectiveProcessor(const std::string& operand);
  void DirectiveRadix(const std::string& operand);
  void DirectiveOrg(const std::string& label, const std::string& operand);
  void DirectiveEnd(const std::string& operand);
  void DirectiveCblock(const std::string& operand);
  void DirectiveEndc(const std::string& operand);
  void DirectiveEquSet(const std::string& label, const std::string& operand, int kind);
  // Writes the hex file from the image; false when it cannot be written.
  bool WriteHexOutput();
  // Removes the hex output of this source (of any earlier run too), keeping
  // every input file; every run that fails or writes no hex file calls it.
  // Until pass 2 has named every include, only files that hold an image go.
  void RemoveHexOutput();
  bool includesKnown_ = false;
  // The refusals told so far (each once).
  std::vector<std::string> refusalsTold_;

  // Conditional assembly and WHILE (conditional_directives.cpp).
  // True when the IF is past the deepest level (refused, its level skipped).
  bool RefusedTooDeep();
  void OpenIfLevel(bool active);
  // A line not assembled for the line limit that opens an IF level or a
  // WHILE loop still opens it, skipped, so that its ELSE, ENDIF or ENDW add
  // nothing.
  void KeepBlockOfRefusedLine(std::string_view statement);
  void DirectiveIf(const std::string& operand);
  void DirectiveIfdef(const std::string& operand, bool negate);
  void DirectiveElse(const std::string& operand);
  void DirectiveEndif(const std::string& operand);
  void DirectiveWhile(const std::string& operand);
  void DirectiveEndw(const std::string& operand);
  void CloseWhileLevel();
  void CloseUnrunWhileLevel();

  // Macro and #define directives (macro_directives.cpp).
  void DirectiveDefine(const std::string& operand);
  void DirectiveUndefine(const std::string& operand);
  void DirectiveMacro(const std::string& label, const std::string& operand);
  void DirectiveEndm(const std::string& operand);
  void DirectiveExitm(const std::string& operand);
  void DirectiveLocal(const std::string& operand);

  // Data directives (data_directives.cpp).
  struct DataList;
  void DirectiveData(const std::string& label, const std::string& operand, DirectiveId id);
  void EmitDataString(DataList& list, std::string_view text);
  void PackDataByte(DataList& list, std::int32_t value, const std::string& itemText = {});
  void EmitDataUnit(DataList& list, std::int32_t value);
  void ListCurrentAddress();
  void DirectiveFill(const std::string& label, const std::string& operand);
  void DirectiveRes(const std::string& label, const std::string& operand);
  // Before each word or instruction of a repeating directive, which takes
  // `bytes` of addresses: where it would pass the end of the core's
  // addresses it stops, with one Error[117] saying how far it ran (`done`
  // of its count, in the directive's unit, "bytes" or "words"), which ends
  // the pass as every Error[117] does.
  bool StopsAtAddressEnd(std::string_view directive, std::int64_t done, std::int64_t count, std::string_view unit,
                         std::uint32_t bytes);
  void ReportRanPastEnd(std::string_view directive, std::int64_t done, std::int64_t count, std::string_view unit);
  MacroEntry* recording_ = nullptr;  // the macro whose body is being recorded

  EmptyCatalog emptyCatalog_;
  std::unique_ptr<InstructionBackend> backend_;
  std::string listLine_, statement_;
  std::uint64_t placedBytes_ = 0;  // program bytes placed in this pass
  std::optional<ExtendedMode> yFirst_;  // value of the first /y on the line
  bool yConflict_ = false;
};

}  // namespace halvoren
