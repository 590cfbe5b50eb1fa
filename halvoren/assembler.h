#pragma once
// One assembly: the state record and the modules that work on it. The
// methods are spread over files by job: the run and passes, the command
// line, the dispatcher and emitters, the symbol directives.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "assembler_state.h"
#include "define_table.h"
#include "diagnostics.h"
#include "expression.h"
#include "halvoren/output/memory_maps.h"
#include "message_boxes.h"
#include "opcode_catalog.h"
#include "processor_select.h"
#include "halvoren/output/program_image.h"
#include "source_files.h"
#include "source_reader.h"
#include "statement_split.h"
#include "symbol_table.h"

namespace halvoren {

class InstructionBackend;  // the encoders of the selected core

class Assembler {
 public:
  explicit Assembler(MessageBoxes& boxes);
  ~Assembler();
  Assembler(const Assembler&) = delete;
  Assembler& operator=(const Assembler&) = delete;

  // Runs one whole assembly: 0 success, > 0 the errors of pass 2, < 0 a fatal
  // stop (-(errors + 1)).
  int AssembleCommandLine(std::string_view commandLine, std::string_view sourceName);

  // --- command line (command_line.cpp) ---
  void ParseCommandLine(std::string_view commandLine, std::string_view sourceName);
  void ApplyOption(const std::string& token);
  static std::string NextCommandToken(std::string_view line, std::size_t& pos);
  // Set when the over-long source name ends the process at once.
  bool exitNow = false;

  // --- passes (assembly_run.cpp) ---
  void RunPassOne();
  void RunPassTwo();
  void ClosingPass();
  void ResetPassState();
  void AssembleLines();

  // --- statements and emission (dispatcher.cpp) ---
  void ProcessLine(const std::string& listLine, const std::string& statement);
  void ProcessStatement(const std::string& statement);
  void ApplySetOperator(const std::string& label, const std::string& op, const std::string& operand);
  void CallMacro(const std::string& name, const std::string& operand);
  std::int32_t CheckWordRange(std::int32_t value);
  void EmitWord(std::int32_t value);
  void EmitByte(std::int32_t value);
  void StoreWord(std::uint16_t word);
  void StoreByte(std::uint8_t byte);
  StoreContext MakeStoreContext();

  // --- directives (symbol_directives.cpp) ---
  void DispatchDirective(const std::string& label, const std::string& opcode, int index,
                         const std::string& operand);
  void CblockBodyLine(const std::string& statement);
  void DefineSymbolList(const std::string& operand, int kind, bool constant);
  void AddDefine(const std::string& name, const std::string& value);

  // Evaluates with the current state (relocation as in object mode).
  std::int32_t Evaluate(std::string_view text, bool relocationAllowed = false) {
    return eval.Evaluate(text, relocationAllowed);
  }

  AssemblerState state;
  SourceFileList files;
  MessageBoxes& boxes;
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

  // Writes the hex file from the image; false when it cannot be written.
  std::function<bool()> writeHexFile;
  // Lets pending window events through after each line.
  std::function<void()> processEvents;
  // Records a line into the macro being defined (macro module).
  std::function<void(const std::string& listLine)> recordMacroLine;
  // Writes the listing line after its statement was processed (listing module).
  std::function<void(const std::string& listLine)> writeListingLine;
  // Statement of the current line, for the listing writer.
  Statement current;

 private:
  void SelectCore(int core);
  void DirectiveProcessor(const std::string& operand);
  void DirectiveRadix(const std::string& operand);
  void DirectiveOrg(const std::string& label, const std::string& operand);
  void DirectiveEnd(const std::string& operand);
  void DirectiveCblock(const std::string& operand);
  void DirectiveEndc(const std::string& operand);
  void DirectiveEquSet(const std::string& label, const std::string& operand, int kind);
  bool WriteHexFileDefault();
  static CodTimestamp StartTimestamp();

  EmptyCatalog emptyCatalog_;
  std::unique_ptr<InstructionBackend> backend_;
  std::string listLine_, statement_;
  int yFirst_ = -1;  // value of the first /y on the line
  bool yConflict_ = false;
};

}  // namespace halvoren
