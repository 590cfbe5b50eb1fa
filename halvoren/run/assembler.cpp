/*
 * Builds one assembly out of its modules and answers the callbacks they make to it. The
 * constructor joins the parts and registers the writers. SelectCore later swaps the opcode catalog
 * that IsReservedOpcode searches, while SectionName and FileProgress pass on facts about the
 * object file and the source being read.
 */
#include "halvoren/run/assembler.h"

#include "halvoren/directives/directive_table.h"
#include "halvoren/encode/instruction_backend.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {

// Members are built in the order the class declares them, whatever the order of this list.
Assembler::Assembler(MessageBoxes& boxesIn, const RunTime& runTimeIn)
    : boxes(boxesIn),
      runTime(runTimeIn),
      diag(state, files, boxes, streams, outputs.budget),
      symbols(state, diag, *this, streams),
      eval(state, symbols, diag, *this, streams),
      reader(state, files, diag, *this, streams),
      catalog(&emptyCatalog_),
      splitter(state, diag, catalog, macros),
      processors(state, diag, symbols, image, *this),
      maps(diag),
      image(maps, diag),
      substitution(state, defines, diag, eval, streams) {
  backend_ = InstructionBackend::Create(state, diag, maps, *this);
  streams.Add(debugTables);
  streams.Add(listing);
  streams.Add(objectFile);
  streams.Add(crossReference);
  image.SetObjectStreams(&streams);
  stamp = CodTimestamp{runTime.day, runTime.month, runTime.year, runTime.hour, runTime.minute};
  image.InitCodeFile(stamp, VersionText());
}

// Defined here, where InstructionBackend is a complete type, as the unique_ptr needs to delete it.
Assembler::~Assembler() = default;

encode::EncodeContext& Assembler::EncoderContext() { return backend_->Context(); }

bool Assembler::IsReservedOpcode(std::string_view word) const {
  int flag = 0;
  bool required = false;
  return catalog->FindInstruction(word, state.Extended, flag) != 0 ||
         catalog->FindSpecial(word, required) != 0 || FindDirective(word) != 0;
}

std::string Assembler::SectionName() const {
  const SectionRecord* r = objectFile.Current();
  return r ? r->name : std::string();
}

void Assembler::FileProgress(const SourceFileRecord& rec) {
  if (!observer) return;
  // A path with nothing after its directory part is shown whole, not as an empty name.
  const std::size_t directory = SplitFileName(rec.path).directory.size();
  observer->FileProgress(directory < rec.path.size() ? rec.path.substr(directory) : rec.path,
                         rec.linesRead * 100 / rec.totalLines);
}

void Assembler::SelectCore(Core core) {
  // When the backend refuses the core, the empty catalog stands in, so the pointer is not null.
  catalog = backend_->SelectCore(core) ? static_cast<const OpcodeCatalog*>(backend_.get()) : &emptyCatalog_;
  objectFile.ProcessorSelected();
}

}  // namespace halvoren
