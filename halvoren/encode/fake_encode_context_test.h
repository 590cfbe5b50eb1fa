#pragma once
// In-memory EncodeContext for the encoder tests: a small evaluator (numbers,
// named symbols, relocatable symbols in object mode), and records of every
// word, diagnostic and evaluation.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "halvoren/encode/encode_context.h"
#include "halvoren/encode/instruction_set.h"

namespace halvoren::encode::test {

struct Diagnostic {
  int number;
  std::string detail;
  bool operator==(const Diagnostic&) const = default;
};

struct EmittedWord {
  int32_t value;
  RelocKind relocKind;
  bool relocated;
};

struct Evaluation {
  std::string text;
  RelocKind relocKind;
  bool allowRelocation;
  bool sectionNameMode;
};

class FakeEncodeContext : public EncodeContext {
 public:
  // Device facts, set by the tests.
  Core core = Core::None;
  uint32_t location = 0;
  int32_t maxProgram = 0;
  int32_t maxFile = 0;
  int banks = 0;
  int32_t accessSplit = 0x7F;
  int32_t accessHigh = 0xF80;
  ExtendedMode extended = ExtendedMode::NotRequested;
  bool erratum = false;
  bool objectMode = false;
  int radix = 0;
  std::map<std::string, int32_t> symbols;     // absolute symbols
  std::vector<std::string> relocatable;       // symbols known only to the linker

  // Records.
  std::vector<EmittedWord> emitted;
  std::vector<Diagnostic> reports;
  std::vector<Evaluation> evaluations;
  std::vector<int32_t> ramChecks, romChecks;

  // Device presets.
  void Core12() { Set(Core::Bits12, 0x7FF, 0x1F, 4); }        // 2K words, 4 pages, 4 banks
  void Core14() { Set(Core::Bits14, 0x1FFF, 0x7F, 4); }       // 8K words, 4 pages, 4 banks
  void Core17(Core variant) { Set(variant, 0xFFFF, 0xFF, 8); }
  void Core18() { Set(Core::Qor18, 0xFFFF, 0xFF, 16); }      // 64K bytes, split 0x7F

  std::vector<int32_t> Words() const;
  std::vector<int> Numbers() const;  // diagnostic numbers in order
  bool Reported(int number) const;
  std::string DetailOf(int number) const;
  void Clear();

  // Looks the mnemonic up in the selected core's tables (instructions first,
  // then specials) and encodes it; false when it is not known on this core.
  bool Assemble(std::string_view mnemonic, std::string_view operands);

  Core CoreCode() const override { return core; }
  uint32_t LocationCounter() const override { return location; }
  int32_t MaxProgramAddress() const override { return maxProgram; }
  int32_t MaxFileRegister() const override { return maxFile; }
  int BankCount() const override { return banks; }
  int32_t AccessSplit() const override { return accessSplit; }
  int32_t AccessHighStart() const override { return accessHigh; }
  ExtendedMode Extended() const override { return extended; }
  bool LfsrErratum() const override { return erratum; }
  bool ObjectMode() const override { return objectMode; }
  int CurrentRadix() const override { return radix; }
  void SetRelocKind(RelocKind kind) override { relocKind_ = kind; }
  int32_t Evaluate(std::string_view text, bool allowRelocation) override;
  bool RelocRecorded() const override { return relocRecorded_; }
  void SetRelocRecorded(bool recorded) override { relocRecorded_ = recorded; }
  void SetSectionNameMode(bool on) override { sectionNameMode_ = on; }
  void Report(int number, std::string_view detail) override { reports.push_back({number, std::string(detail)}); }
  void EmitWord(int32_t value) override;
  void CheckRamAddress(int32_t address) override { ramChecks.push_back(address); }
  void CheckRomAddress(int32_t address) override { romChecks.push_back(address); }

 private:
  void Set(Core selected, int32_t maxProg, int32_t maxF, int nBanks);
  RelocKind relocKind_ = RelocKind::None;
  bool relocRecorded_ = false;
  bool sectionNameMode_ = false;
};

}  // namespace halvoren::encode::test

namespace halvoren::encode::test {

// One table row: a statement, the words it must give and the diagnostics it
// must report, in order.
struct EncodeCase {
  const char* mnemonic;
  const char* operands;
  std::vector<int32_t> words;
  std::vector<int> diagnostics = {};
};

inline std::string Describe(const EncodeCase& c) { return std::string(c.mnemonic) + " " + c.operands; }

// Assembles one row at location 0 and compares its words and diagnostics.
inline void ExpectEncodes(FakeEncodeContext& ctx, const EncodeCase& c, const std::string& where = "") {
  ctx.Clear();
  ctx.location = 0;
  ASSERT_TRUE(ctx.Assemble(c.mnemonic, c.operands)) << Describe(c) << where;
  EXPECT_EQ(ctx.Words(), c.words) << Describe(c) << where;
  EXPECT_EQ(ctx.Numbers(), c.diagnostics) << Describe(c) << where;
}

}  // namespace halvoren::encode::test
