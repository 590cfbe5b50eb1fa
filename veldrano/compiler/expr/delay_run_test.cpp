// Delays of many lengths run on the simulator, with the bank and page
// selections that the cost model counts put in place as the post-passes do:
// a bank selection before each access of WREG1, WREG2 and the resync pin's
// port, a page selection before each jump, above the skip that guards it.
#include <functional>
#include <tuple>

#include "veldrano/compiler/expr/condition_test_program.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using namespace veldrano::compiler::testing;

namespace {

using Lines = std::vector<std::string>;

bool IsSkip(const std::string& mnemonic) {
  const std::string m = vb::LCase(mnemonic);
  return m == "decfsz" || m == "btfsc" || m == "btfss";
}

struct AsmWords {
  std::string mnemonic, operand;
};
AsmWords Split(const std::string& line) {
  AsmWords w;
  if (line.empty() || line[0] != ' ') return w;
  const std::string t = vb::Trim(line);
  const std::size_t gap = t.find(' ');
  w.mnemonic = t.substr(0, gap);
  if (gap != std::string::npos) w.operand = vb::Trim(t.substr(gap));
  return w;
}

// The selection instructions themselves: the bank of a data address (bank
// bits of STATUS, or BSR on the 18-series), page 0 through PCLATH.
Lines BankSelection(uint32_t address, int bank, bool qor18) {
  if (qor18) return {"        movlb   " + std::to_string(address >> 8)};
  Lines out;
  for (int k = 0; k < bank; ++k)
    out.push_back(std::string((address >> (7 + k)) & 1 ? "        bsf" : "        bcf") + "     STATUS," +
                  (k == 0 ? "RP0" : "RP1"));
  return out;
}
Lines PageSelection(int page) {
  Lines out;
  for (int k = 0; k < page; ++k) out.push_back("        bcf     PCLATH," + std::to_string(3 + k));
  return out;
}

// `address` gives the data address of the registers the delay names.
Lines WithSelections(const Lines& delay, int bank, int page, bool qor18,
                     const std::function<uint32_t(const std::string&)>& address) {
  Lines out;
  for (const std::string& line : delay) {
    AsmWords w = Split(line);
    std::string text = line;
    if (bank > 0 && (w.operand.rfind("WREG", 0) == 0 || w.operand.rfind("PORTB", 0) == 0)) {
      const Lines select = BankSelection(address(w.operand.substr(0, w.operand.find(','))), bank, qor18);
      out.insert(out.end(), select.begin(), select.end());
    }
    if (vb::LCase(w.mnemonic) == "goto") {
      // On the 18-series the relative-jump pass turns "$+1" into the next instruction (4 bytes on).
      if (qor18 && w.operand == "$+1") text = "        goto    $+4";
      const bool guarded = !out.empty() && IsSkip(Split(out.back()).mnemonic);
      const Lines select = PageSelection(page);
      // Above the skip that guards the jump; a bank selection of the skip stays above both.
      out.insert(out.end() - (guarded ? 1 : 0), select.begin(), select.end());
    }
    out.push_back(text);
  }
  return out;
}

struct Config {
  const char* device;
  int bank, page;  // -1: the device's own costs
  bool resync;
};

class DelayRun : public ::testing::TestWithParam<Config> {};

TEST_P(DelayRun, DelaysTakeTheRequestedCycles) {
  const Config cfg = GetParam();
  ExprDevice x(cfg.device);
  x.Byte("WREG1");
  x.Byte("WREG2");
  Compiler& c = x.c();
  if (cfg.bank >= 0) x.d().BankSelectInstructions = static_cast<int16_t>(cfg.bank);
  if (cfg.page >= 0) x.d().PageSelectInstructions = static_cast<int16_t>(cfg.page);
  const int bank = x.d().BankSelectInstructions, page = x.d().PageSelectInstructions;
  const bool qor18 = std::string(cfg.device).rfind("18", 0) == 0;
  c.model.Mm53200Settings.Port53200 = "PORTB,2";
  LineKeyForTests::Words(c).at(0) = "PAUSE";
  const DelayCosts costs{page, bank, qor18, cfg.resync};

  std::vector<int32_t> lengths;
  for (int32_t n = 0; n <= 70; ++n) lengths.push_back(n);
  for (int32_t n : {99, 100, 101, 255, 256, 257, 500, 999, 1000, 1001, 1002, 1003, 4095, 4096, 10000, 12345, 37145,
                    37147, 65535, 65536, 100000, 200000, 261392})
    lengths.push_back(n);

  const qorsim::SimDevice sim = qor18 ? qorsim::Device18F452()
                                : std::string(cfg.device) == "16F84A" ? qorsim::Device16F84A()
                                                                      : qorsim::Device16F877A();
  TestProgram program(x, cfg.device);
  program.Head({"LABEL_900", "        goto    LABEL_900"});
  std::vector<std::tuple<std::string, int32_t, bool>> blocks;
  int parts = 0, fitted = 0;
  // Programs stay inside the first code page.
  auto runBlocks = [&] {
    if (blocks.empty()) return;
    auto run = program.Assemble("delays" + std::to_string(parts++), sim);
    for (const auto& [label, cycles, loops] : blocks) {
      run->Reset();
      run->SetPc(run->LabelAddress(label));
      ASSERT_EQ(run->RunUntilLabel("END" + label, 1000000), qorsim::StopReason::kReached) << cycles;
      EXPECT_EQ(run->Cycles(), static_cast<uint64_t>(cycles)) << cycles;
      if (cfg.resync && loops) {
        // The receive pin at its active level leaves the wait for the receive routine.
        run->Reset();
        run->WriteRegister("PORTB", 0x04);
        run->SetPc(run->LabelAddress(label));
        EXPECT_EQ(run->RunUntilLabel("LABEL_900", 1000), qorsim::StopReason::kReached) << cycles;
      }
    }
    blocks.clear();
  };
  for (int32_t cycles : lengths) {
    const std::optional<DelayPlan> plan = PlanDelay(cycles, costs);
    x.ClearOutput();
    c.out.Line("        nop");
    bool flag = cfg.resync;
    if (!plan) {
      EXPECT_THROW(EmitDelay(c, SureDelay(c, plan), false, DelayResync{flag, 900}), GeneratorDefect) << cycles;
      EXPECT_EQ(x.Asm().size(), 1u) << cycles;
      continue;
    }
    EmitDelay(c, *plan, false, DelayResync{flag, 900});
    Lines lines(x.Asm().begin() + 1, x.Asm().end());
    EXPECT_TRUE(x.Diagnostics().empty()) << cycles;
    ++fitted;
    const std::string label = "DLY" + std::to_string(fitted);
    Lines block = WithSelections(lines, bank, page, qor18, [&x](const std::string& name) {
      return name == "PORTB" ? 6u : AddressOf(x, name);
    });
    block.push_back("END" + label);
    block.push_back("        nop");
    program.Block(label, block);
    blocks.emplace_back(label, cycles, plan->outer > 0);
    if (program.Instructions() > 700) runBlocks();
  }
  runBlocks();
  EXPECT_GT(fitted, 50);
}

INSTANTIATE_TEST_SUITE_P(Devices, DelayRun,
                         ::testing::Values(Config{"16F877A", -1, -1, false}, Config{"16F877A", -1, -1, true},
                                           Config{"16F877A", 0, 0, false}, Config{"16F88", -1, -1, false},
                                           Config{"16F88", -1, -1, true},
                                           Config{"16F84A", -1, -1, false}, Config{"18F452", -1, -1, false},
                                           Config{"18F452", -1, -1, true}),
                         [](const ::testing::TestParamInfo<Config>& info) {
                           const Config& k = info.param;
                           const std::string costs = k.bank < 0 ? "" : "_b" + std::to_string(k.bank) + "_p" + std::to_string(k.page);
                           return std::string("D") + k.device + costs + (k.resync ? "_resync" : "");
                         });

}  // namespace
