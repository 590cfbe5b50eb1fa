// The selected core's instruction tables and encoders, with the assembler
// behind the encoders' context.
#include "halvoren/run/assembler.h"
#include "halvoren/encode/encode_context.h"
#include "halvoren/encode/instruction_set.h"
#include "halvoren/encode/instruction_backend.h"

namespace halvoren {
namespace {

class AssemblerEncodeContext : public encode::EncodeContext {
 public:
  explicit AssemblerEncodeContext(Assembler& a) : a_(a) {}

  Core CoreCode() const override { return a_.state.CoreCode; }
  uint32_t LocationCounter() const override { return a_.state.LocationCounter; }
  int32_t MaxProgramAddress() const override { return a_.state.MaxProgramAddress; }
  int32_t MaxFileRegister() const override { return a_.state.MaxFileRegister; }
  int BankCount() const override { return a_.state.Device.bankCount; }
  int32_t AccessSplit() const override { return a_.state.AccessSplit; }
  int32_t AccessHighStart() const override { return a_.state.AccessHighStart; }
  int ExtendedMode() const override { return a_.state.ExtendedMode; }
  bool LfsrErratum() const override { return a_.state.Device.lfsrErratum; }
  bool ObjectMode() const override { return a_.state.ObjectMode; }
  int CurrentRadix() const override { return a_.state.CurrentRadix; }

  void SetRelocKind(RelocKind kind) override { a_.state.PendingReloc = kind; }
  int32_t Evaluate(std::string_view text, bool allowRelocation) override {
    return a_.Evaluate(text, allowRelocation);
  }
  bool RelocRecorded() const override { return a_.state.RelocRecorded; }
  void SetRelocRecorded(bool recorded) override { a_.state.RelocRecorded = recorded; }
  void SetSectionNameMode(bool on) override { a_.state.SectionNameMode = on; }

  void Report(int number, std::string_view detail) override { a_.diag.Report(number, detail); }
  void EmitWord(int32_t value) override { a_.EmitWord(value); }
  void CheckRamAddress(int32_t address) override { a_.maps.CheckRamAddress(static_cast<uint32_t>(address)); }
  void CheckRomAddress(int32_t address) override { a_.maps.CheckRomAddress(static_cast<uint32_t>(address)); }

 private:
  Assembler& a_;
};

class EncoderBackend : public InstructionBackend {
 public:
  explicit EncoderBackend(Assembler& a) : a_(a), context_(a) {}

  int FindInstruction(std::string_view upper, int extendedMode, int& flagByte) const override {
    if (!tables_) return 0;
    int row = encode::FindInstruction(tables_->instructions, upper, extendedMode);
    if (row) flagByte = tables_->instructions[row - 1].flags & 0xFF;
    return row;
  }
  int FindSpecial(std::string_view upper, bool& operandRequired) const override {
    if (!tables_) return 0;
    int row = encode::FindSpecialMnemonic(tables_->specials, upper);
    if (row) operandRequired = tables_->specials[row - 1].operandRequired != 0;
    return row;
  }
  bool SelectCore(Core core) override {
    auto tables = encode::SelectCoreTables(core);
    if (!tables) return tables_.has_value();
    tables_ = tables;
    a_.state.AddressUnit = tables->addressUnit;
    if (core == Core::Qor18) a_.state.AccessHighStart = encode::AccessHighStartFor(a_.state.AccessSplit);
    return !tables->instructions.empty() || !tables->specials.empty();
  }
  void ClearCore() override { tables_.reset(); }
  std::int32_t InstructionOpcode(std::string_view upper) const override {
    if (!tables_) return -1;
    int row = encode::FindInstruction(tables_->instructions, upper, a_.state.ExtendedMode);
    return row ? tables_->instructions[row - 1].opcode : -1;
  }
  void Encode(int row, const std::string& operands) override {
    if (tables_) encode::EncodeInstruction(context_, tables_->instructions[row - 1], operands);
  }
  void EncodeSpecial(int row, const std::string& operands) override {
    if (tables_) encode::EmitSpecialMnemonic(context_, tables_->specials[row - 1], operands);
  }
  encode::EncodeContext& Context() override { return context_; }

 private:
  Assembler& a_;
  AssemblerEncodeContext context_;
  std::optional<encode::CoreTables> tables_;
};

}  // namespace

encode::EncodeContext& Assembler::EncoderContext() { return backend_->Context(); }

std::unique_ptr<InstructionBackend> InstructionBackend::Create(Assembler& assembler) {
  return std::make_unique<EncoderBackend>(assembler);
}

}  // namespace halvoren
