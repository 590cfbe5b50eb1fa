#pragma once
// The compiler's context: the project model, the interfaces a compile writes
// to and reads from, and the working state that the project model's
// CompilerRecords does not hold. One object, passed by reference.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "veldrano/base/clock.h"
#include "veldrano/base/diagnostics_sink.h"
#include "veldrano/base/line_buffer.h"
#include "veldrano/base/message_box.h"
#include "veldrano/base/progress_sink.h"
#include "veldrano/base/source_document.h"
#include "veldrano/base/source_text.h"
#include "veldrano/compiler/core/asm_line_origins.h"
#include "veldrano/compiler/core/asm_output.h"
#include "veldrano/compiler/core/checked_lines.h"
#include "veldrano/compiler/core/compile_windows.h"
#include "veldrano/compiler/core/handler_context.h"
#include "veldrano/compiler/core/line_key.h"
#include "veldrano/compiler/core/lcd_state.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/core/variable_allocation.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/project_observer.h"
#include "veldrano/project/device/device_loader.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

// A run-time failure inside one statement's code generation (a conversion
// that does not fit, a literal beyond 32 bits). CompileStatement catches it.
class StatementFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A form the statement's check passed that its generator cannot build: a
// defect of the compiler, not a fault of the program.
class GeneratorDefect : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

enum class StatementStage { Other, Check, Generate };

// Where a compile reads and writes besides the project model.
struct CompilerIo {
  LineBuffer& asmText;            // the assembler editor's text
  DiagnosticsSink& diagnostics;   // compiler list and build summary cells
  ProgressSink& progress;         // progress window, pending events, Abort
  MessageBox& messages;
  SourceDocument& source;         // the BASIC editor
  Clock& clock;
  ProjectObserver& observer;
  CompileWindows& windows;
  std::filesystem::path programFolder;  // device database and includes
  DeviceLoadObserver* deviceObserver = nullptr;  // told after the device load
};

// The bit set while a run of the receive handler has not read its byte.
inline constexpr const char* kUnreadMark = "RX_Unread";

class WrittenProgramCache;

struct Compiler {
  Compiler(ProjectModel& m, const CompilerIo& i) : model(m), records(m.compiler), io(i), out(i.asmText) {}

  ProjectModel& model;
  CompilerRecords& records;  // model.compiler
  CompilerIo io;
  AsmOutput out;
  // The BASIC line of each generated line.
  AsmLineOrigins asmOrigins;

  // Index of the source line being compiled; every statement diagnostic names it.
  long CurrentLine = 0;
  // Set by AddError; while set, no code is generated for the statement.
  bool StatementErrorFlag = false;
  // The step of the statement that runs: its check, then its generator.
  StatementStage stage = StatementStage::Other;
  // The errors posted while a generator ran. The check passes only forms the
  // generators build, so each is a defect of the compiler; tests read them.
  std::vector<CompilerDiagnostic> generatorPosts;
  // Set from a FUNCTION heading up to its END FUNCTION.
  bool InFunctionBlock = false;
  // Operators of the assembler editor's language, for SplitLineOperators.
  std::string AsmOperatorList = kAsmOperatorList;
  // The character LCD's bus and command operands, from SetupLcdPins.
  LcdState lcd;
  // The BASIC editor's lines as read at the start of the compile.
  SourceText editorLines;
  // The array macros this compile wrote to the project's macro file.
  std::vector<std::string> writtenArrayMacros;
  // The last reading of the written program (ReadWrittenProgram).
  std::shared_ptr<WrittenProgramCache> writtenPrograms;

  long EditorLineCount() const { return editorLines.Count(); }
  std::string EditorLine(long i) const { return std::string(editorLines.Line(i)); }
  // The words of the line being compiled; read only with a LineKey.
  std::vector<std::string>& LineTokens(LineKey) { return lineTokens_; }
  std::string& Token(int i, LineKey) { return lineTokens_.at(static_cast<std::size_t>(i)); }
  // The literal of word i as the tokenizer read it; a word written since is
  // read again by the same reader.
  const TokenLiteral& Literal(int i, LineKey);
  // Replaces the words of the line (the missing ones empty), for a statement
  // the compiler writes itself.
  void SetLineTokens(std::vector<std::string> tokens);
  // The operands of the statement being compiled, as its check read them.
  OperandValues operands;
  // What the check of a block, declaration or assignment statement read for its emitter.
  CheckedLine checked;
  // The elements the statement being compiled has looked up: each index is
  // judged once (see SymbolLookupContext).
  std::set<std::string> judgedElements;
  // The software I2C bus, refused for its pins, is off for the compile; its
  // error bit stays declared, so that the program's tests of it are no errors.
  bool softI2cRefused = false;
  // The project's check refused the RC5 routines, a wait of theirs being one
  // no delay makes: its one error says so, and the start-up code, RC5IN and
  // RC5OUT write nothing.
  bool rc5Refused = false;
  // The causes a line was refused for that refuse every later line of them
  // too (a rate, a timer owned twice): their one error is at the first.
  std::set<std::string> causesPosted;
  // The most passes of each loop whose count the build knows (a FOR whose
  // start, limit and step are numbers, a delay, an arithmetic routine's), by
  // the label its jump goes back to.
  std::map<std::string, int64_t> loopPasses;
  // The InterruptTable slot of ON TIMER's handler; -1 without ON TIMER.
  long onTimerSlot = -1;
  // A line of the receive handler (SUB RCIF) reads the received byte: by
  // USART RECEIVE or by naming the receive register. The interrupt routine
  // then leaves a second waiting byte to it, which enters it again.
  bool receiveHandlerReads = false;
  // A line of it names the receive register. Otherwise each USART RECEIVE
  // clears RX_Unread, which the interrupt routine sets before the call, and
  // a run that read nothing has its byte read after it.
  bool receiveHandlerNamesRegister = false;
  bool ReceiveReadMarked() const { return receiveHandlerReads && !receiveHandlerNamesRegister; }
  // What the handlers' code shares with the main program's, as the program
  // written once showed it: the compile that writes it again takes it.
  HandlerContext handlerContext;
  // The resources that statements of two sides share (kind, unit): each
  // such statement holds interrupts over its moves of it.
  std::set<std::pair<int, int>> sharedBySides;
  bool SharedBySides(int kind, int unit = 0) const { return sharedBySides.contains({kind, unit}); }
  // The enable bits (address, bit) of unticked SUBs' flags that the
  // statements' lines of the program written once may set: the compile
  // that writes it again takes them.
  std::set<std::pair<long, int>> programEnables;
  // The source line of the first statement line of that program whose write
  // the reader could not place (-1: none): it may set any enable bit, and
  // the SUBs it may enable name it when they are refused.
  long programEnableUnplaced = -1;
  // The DIM lines refused only for want of room, for a pin's bit or for a port the
  // chip lacks, whose names still stand declared.
  std::vector<VariableDeclaration> declaredWithoutRoom;
  // The names (upper case) a DIM was refused for that stand nowhere: the
  // name the chip or the assembler keeps, one with no room even for a
  // stand-in. A later line that names one is refused without an error of
  // its own: the DIM's error is the compile's, so nothing is built.
  std::set<std::string> refusedNames;
  // The line of the DIM that declared each name (upper case).
  std::map<std::string, long> dimLines;
  // The program's DIMs by the characters of their names that the assembler
  // reads (upper case): the line and the name as declared.
  std::map<std::string, std::pair<long, std::string>> assemblerNames;
  // Whether a label line or a SUB of the program defines the name as
  // written, which a GOTO or CALL reaches; the lines are read once.
  bool SourceDefinesLabel(const std::string& name);
  // Whether the line lies in a FUNCTION block, which the compile leaves out.
  bool SourceLineInFunction(long line);
  // Whether the line is the END FUNCTION of a FUNCTION inside a SUB, which
  // that SUB's END SUB ended already.
  bool SourceLineEndsSubsFunction(long line);
  // The labels of a routine the compiler compiles from lines of its own,
  // while it does.
  std::set<std::string> routineLabels;
  // SourceLines(i): the line as the statements read and rewrite it, taken
  // from the editor's lines when first asked for.
  std::string& SourceLine(long i);
  // Forgets the lines taken: a scan calls it as it moves on, so that no
  // second copy of the source builds up.
  void DropSourceLines() { records.SourceLines.clear(); }
  // A look-up context over the device with this statement's keyword, line and AddError.
  SymbolLookupContext Lookup();
  // The abort flag of the progress window, taken over into CompileAbortFlag.
  bool AbortRequested();

 private:
  struct SourceLabelScan {
    std::set<std::string> labels;
    std::set<long> functionLines;
    std::set<long> owedFunctionEnds;
  };
  const SourceLabelScan& SourceLabels();
  std::optional<SourceLabelScan> sourceLabels_;
  friend void SplitLine(Compiler& c);
  friend void SplitLineOperators(Compiler& c);

  std::vector<std::string> lineTokens_ = std::vector<std::string>(kLineTokenCount);
  LineLiteralList lineLiterals_;  // filled by the tokenizer
};

// Marks the step that runs (a statement's check or generator), for as long as it runs.
class StageScope {
 public:
  StageScope(Compiler& c, StatementStage stage) : c_(c), before_(c.stage) { c.stage = stage; }
  ~StageScope() { c_.stage = before_; }
  StageScope(const StageScope&) = delete;
  StageScope& operator=(const StageScope&) = delete;

 private:
  Compiler& c_;
  StatementStage before_;
};

// Tokens of one line of the compile into LineTokens: SplitLine and
// SplitLineOperators over SourceLines(CurrentLine).
void SplitLine(Compiler& c);
void SplitLineOperators(Compiler& c);

}  // namespace veldrano::compiler
