// The selected core's instruction tables and encoders, with the assembler
// behind the encoders' context.
#include <optional>

#include "halvoren/diag/diagnostics.h"
#include "halvoren/directives/statement_host.h"
#include "halvoren/encode/encode_context.h"
#include "halvoren/encode/instruction_backend.h"
#include "halvoren/encode/instruction_set.h"
#include "halvoren/output/memory_maps.h"
#include "halvoren/run/assembler_state.h"

namespace halvoren {
namespace {

// Passes the encoders' calls on to the assembler. It holds references only, so the state,
// diagnostics, maps and host must outlive it. Device facts are read from the state on each call,
// so a change made between statements takes effect at once.
class AssemblerEncodeContext : public encode::EncodeContext {
 public:
  AssemblerEncodeContext(AssemblerState& state, Diagnostics& diag, MemoryMaps& maps, StatementHost& host)
      : state_(state), diag_(diag), maps_(maps), host_(host) {}

  Core CoreCode() const override { return state_.CoreCode; }
  uint32_t LocationCounter() const override { return state_.LocationCounter; }
  int32_t MaxProgramAddress() const override { return state_.MaxProgramAddress; }
  int32_t MaxFileRegister() const override { return state_.MaxFileRegister; }
  int BankCount() const override { return state_.Device.bankCount; }
  int32_t AccessSplit() const override { return state_.AccessSplit; }
  int32_t AccessHighStart() const override { return state_.AccessHighStart; }
  ExtendedMode Extended() const override { return state_.Extended; }
  bool LfsrErratum() const override { return state_.Device.lfsrErratum; }
  bool ObjectMode() const override { return state_.ObjectMode; }
  int CurrentRadix() const override { return state_.CurrentRadix; }

  // Relocation state is kept in AssemblerState, not in this object, so code outside the encoders
  // that works on the same state shares it.
  void SetRelocKind(RelocKind kind) override { state_.PendingReloc = kind; }
  int32_t Evaluate(std::string_view text, bool allowRelocation) override {
    return host_.Evaluate(text, allowRelocation);
  }
  bool RelocRecorded() const override { return state_.RelocRecorded; }
  void SetRelocRecorded(bool recorded) override { state_.RelocRecorded = recorded; }
  void SetSectionNameMode(bool on) override { state_.SectionNameMode = on; }

  void Report(int number, std::string_view detail) override { diag_.Report(number, detail); }
  void EmitWord(int32_t value) override { host_.EmitWord(value); }
  // The cast turns a negative address into a very large one: -1 arrives as 0xFFFFFFFF.
  void CheckRamAddress(int32_t address) override { maps_.CheckRamAddress(static_cast<uint32_t>(address)); }
  void CheckRomAddress(int32_t address) override { maps_.CheckRomAddress(static_cast<uint32_t>(address)); }

 private:
  AssemblerState& state_;
  Diagnostics& diag_;
  MemoryMaps& maps_;
  StatementHost& host_;
};

// Joins the tables of one selected core to the encoder context. Row numbers from the two find
// methods are 1-based, belong to the core selected at that time and must not be kept across
// SelectCore.
class EncoderBackend : public InstructionBackend {
 public:
  EncoderBackend(AssemblerState& state, Diagnostics& diag, MemoryMaps& maps, StatementHost& host)
      : state_(state), context_(state, diag, maps, host) {}

  int FindInstruction(std::string_view upper, ExtendedMode extended, int& flagByte) const override {
    if (!tables_) return 0;
    int row = encode::FindInstruction(*tables_, upper, extended);
    // The mask drops kExtendedOnly and keeps how the operand is taken: 0x101 gives 1, kNoOperand.
    // When no row is found, flagByte is left untouched.
    if (row) flagByte = tables_->instructions[row - 1].flags & 0xFF;
    return row;
  }
  int FindSpecial(std::string_view upper, bool& operandRequired) const override {
    if (!tables_) return 0;
    int row = encode::FindSpecialMnemonic(*tables_, upper);
    if (row) operandRequired = tables_->specials[row - 1].operandRequired != 0;
    return row;
  }
  // A core without tables leaves the earlier selection and the state as they were, and the result
  // then tells whether a selection exists. Data8 and Data16 do replace the tables and set
  // AddressUnit to 0, but return false because both their tables are empty.
  bool SelectCore(Core core) override {
    auto tables = encode::SelectCoreTables(core);
    if (!tables) return tables_.has_value();
    tables_ = tables;
    state_.AddressUnit = tables->addressUnit;
    // Derived from the split as it stands now: 0x7F gives 0xF80. Code that changes AccessSplit
    // later must update AccessHighStart itself.
    if (core == Core::Qor18) state_.AccessHighStart = encode::AccessHighStartFor(state_.AccessSplit);
    return !tables->instructions.empty() || !tables->specials.empty();
  }
  // Afterwards look-ups find nothing, InstructionOpcode gives -1 and the encode calls do nothing.
  // AddressUnit and AccessHighStart keep their last values.
  void ClearCore() override { tables_.reset(); }
  // Follows the current extended mode, so an extended-only instruction gives -1 unless that mode
  // is On.
  std::int32_t InstructionOpcode(std::string_view upper) const override {
    if (!tables_) return -1;
    int row = encode::FindInstruction(*tables_, upper, state_.Extended);
    return row ? tables_->instructions[row - 1].opcode : -1;
  }
  // The row must come from FindInstruction and be at least 1; 0 means not found and would index
  // before the table.
  void Encode(int row, const std::string& operands) override {
    if (tables_) encode::EncodeInstruction(context_, tables_->instructions[row - 1], operands);
  }
  void EncodeSpecial(int row, const std::string& operands) override {
    if (tables_) encode::EmitSpecialMnemonic(context_, tables_->specials[row - 1], operands);
  }
  encode::EncodeContext& Context() override { return context_; }

 private:
  AssemblerState& state_;
  AssemblerEncodeContext context_;
  std::optional<encode::CoreTables> tables_;
};

}  // namespace

std::unique_ptr<InstructionBackend> InstructionBackend::Create(AssemblerState& state, Diagnostics& diag,
                                                               MemoryMaps& maps, StatementHost& host) {
  return std::make_unique<EncoderBackend>(state, diag, maps, host);
}

}  // namespace halvoren
