#include "halvoren/run/assembler.h"

#include "halvoren/directives/directive_table.h"
#include "halvoren/encode/instruction_backend.h"

namespace halvoren {

Assembler::Assembler(MessageBoxes& boxesIn, const RunTime& runTimeIn)
    : boxes(boxesIn),
      runTime(runTimeIn),
      diag(state, files, boxes),
      symbols(state, diag),
      eval(state, symbols, diag),
      reader(state, files, diag),
      catalog(&emptyCatalog_),
      splitter(state, diag, catalog),
      processors(state, diag, symbols),
      maps(diag),
      image(maps, diag),
      substitution(state, defines, diag) {
  backend_ = InstructionBackend::Create(*this);
  processors.selectCoreTables = [this](Core core) { SelectCore(core); };
  symbols.isReservedOpcode = [this](std::string_view upper) {
    int flag = 0;
    bool required = false;
    return catalog->FindInstruction(upper, state.ExtendedMode, flag) != 0 ||
           catalog->FindSpecial(upper, required) != 0 || FindDirective(upper) != 0;
  };
  reader.evaluate = [this](const std::string& condition) { return Evaluate(condition); };
  substitution.evaluate = [this](const std::string& text) { return Evaluate(text); };
  substitution.recordReference = [this](std::string_view name, int kind) {
    if (symbols.recordReference) symbols.recordReference(name, kind);
  };
  reader.substitute = [this](const std::string& text, int limit, int evaluate) {
    return substitution.SubstituteText(text, static_cast<std::size_t>(limit), evaluate != 0);
  };
  reader.isMacroParameter = [this](std::string_view word) { return substitution.IsMacroParameter(word); };
  reader.popMacroLevel = [this] { PopMacroLevel(); };
  splitter.isMacroName = [this](std::string_view name) { return macros.Find(name) != nullptr; };
  recordMacroLine = [this](const std::string& line) { RecordMacroLine(line); };
  processors.setProcessorName = [this](const std::string& name) { image.SetProcessorName(name); };
  writeHexFile = [this] { return WriteHexFileDefault(); };
  image.SetObjectSink(&objectFile);
  writeObjectDataByte = [this](std::uint8_t byte) { objectFile.WriteContentByte(byte); };
  stamp = CodTimestamp{runTime.day, runTime.month, runTime.year, runTime.hour, runTime.minute};
  image.InitCodeFile(stamp, VersionText());
}

Assembler::~Assembler() = default;

void Assembler::SelectCore(Core core) {
  catalog = backend_->SelectCore(core) ? static_cast<const OpcodeCatalog*>(backend_.get()) : &emptyCatalog_;
  objectFile.ProcessorSelected();
}

}  // namespace halvoren
