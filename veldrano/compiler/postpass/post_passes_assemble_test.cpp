// Programs after the post-passes go through the assembler without errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "halvoren_runner.h"
#include "simulator.h"
#include "veldrano/compiler/postpass/post_pass_test_support.h"
#include "veldrano/compiler/postpass/post_passes.h"
#include "veldrano/project/device/symbol_lookup.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::Lines;
using veldrano::compiler::testing::PassFixture;

namespace {

// The passes in the compile driver's order.
void RunPostPasses(Compiler& c) {
  // Distances become labels first, because the later passes insert lines and a counted distance
  // would then reach another instruction. Arrays come before bank selection, so the bank pass
  // already sees the code and macro calls that replace the operands.
  ResolveRelativeJumps(c);
  ExpandArrayOperands(c);
  InsertBankSelects(c);
  InsertPageSelects(c);
  if (c.model.DeviceName.rfind("18", 0) == 0) ExpandQor18PseudoOps(c);
}

// The lookup leaves its result in `FoundRegister` of the device model, so the fields are read only
// after FindRegisterSymbol has run. EXPECT is used because a fatal assertion cannot stand in a
// function that returns a value; a missing name is reported and the helper goes on with whatever
// the model holds.
int AddressOf(PassFixture& p, const std::string& name) {
  SymbolLookupContext lookup = p.c().Lookup();
  EXPECT_TRUE(FindRegisterSymbol(lookup, name)) << name;
  const FoundRegister& f = p.c().model.device.FoundRegister;
  return p.c().model.device.RegisterMap(f.Bank, f.Address, 0).Address;
}

// The assembler needs an address for each variable the program names. It comes from the compiler's
// own allocation: a variable at address 32 gives `x EQU 0x20`.
std::string EquOf(PassFixture& p, const std::string& name) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", AddressOf(p, name));
  return name + " EQU " + hex;
}

std::filesystem::path WriteProgram(PassFixture& p) {
  const std::filesystem::path asmFile = p.f.folder / "prog.ASM";
  // Binary mode keeps the written CR LF as it is on Windows, where text mode would add a second
  // CR. The stream closes on return, so the whole text is in the file before a caller starts the
  // assembler.
  std::ofstream out(asmFile, std::ios::binary);
  for (const auto& l : p.Program()) out << l << "\r\n";
  return asmFile;
}

// Whether the assembler writes the words of BANKSEL yet (a single-word
// program when it does not).
bool AssemblerSelectsBanks(const std::filesystem::path& folder, const std::string& device) {
  const std::filesystem::path probe = folder / "probe.ASM";
  {
    // The inner block closes the probe file before the assembler opens it.
    std::ofstream out(probe, std::ios::binary);
    out << "        list P=" << device << "\r\n#include \"P" << device << ".inc\"\r\n        ORG 0\r\n"
        << "        BANKSEL TRISB\r\n        end\r\n";
  }
  qorsim::Assembly a = qorsim::RunHalvoren(probe, {"/q", "/c+", "/p" + device});
  std::ifstream hex(a.hexFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(hex)), std::istreambuf_iterator<char>());
  return text.find(":02000000") != std::string::npos || text.find(":04000000") != std::string::npos;
}

struct Case {
  std::string device;
  bool variableIndex;  // an element with a variable index
};

}  // namespace

TEST(PostPassesAssemble, ProgramsAssembleWithoutErrors) {
  for (const Case& k : {Case{"10F200", false}, Case{"16F877A", true}, Case{"18F452", true}}) {
    PassFixture p(k.device, {"DIM x(3) AS BYTE", "DIM i AS BYTE", "DIM WGlobal AS BYTE", "DIM StatusA AS BYTE"});
    // `$+3` has to count past a comment line: `movwf x(2)` is one, `clrf x(1)` two, and `incf i,1`
    // the target. The two jumps of distance one further down are the forms that stay relative.
    Lines program{";----",
                  "        list P=" + k.device,
                  "#include \"P" + k.device + ".inc\"",
                  EquOf(p, "x"),
                  EquOf(p, "i"),
                  EquOf(p, "WGlobal"),
                  EquOf(p, "StatusA"),
                  "LABELlist",
                  "        ORG     0x" + p.c().model.device.VectorOrigins.OrgStart,
                  "        nop",
                  "        goto    LABELmain",
                  "LABELmain",
                  "        movlw   1",
                  "        btfss   STATUS,2",
                  "        movwf   TRISB",
                  "        movwf   PORTB",
                  "        goto    $+3",
                  "        movwf   x(2)",
                  "; a comment",
                  "        clrf    x(1)",
                  "        incf    i,1",
                  "        call    LABEL_sub",
                  "        skpz",
                  "        clrw",
                  "        goto    $-1",
                  "        goto    $+1"};
    if (k.variableIndex) program.push_back("        movwf   x(i)");
    for (const char* l : {"LABEL_loop", "        goto    LABEL_loop", "LABEL_sub", "        retlw   0", "        end"}) {
      program.push_back(l);
    }
    if (k.device == "10F200") {
      // 10F200 has neither TRISB nor PORTB, so each line naming one is replaced whole by a write
      // to a register the device has.
      for (auto& l : program) {
        if (l.find("TRISB") != std::string::npos) l = "        movwf   OSCCAL";
        if (l.find("PORTB") != std::string::npos) l = "        movwf   GPIO";
      }
    }
    // The LFSR register numbers, which the device include does not define yet.
    if (k.variableIndex) program.insert(program.begin() + 3, {"FSR0 EQU 0", "FSR1 EQU 1", "FSR2 EQU 2"});
    p.SetProgram(program);
    RunPostPasses(p.c());
    // The passes' own error count is checked before the assembler runs, which tells a refusal by a
    // pass from one by the assembler.
    EXPECT_EQ(p.Errors(), 0) << k.device;

    const std::filesystem::path asmFile = WriteProgram(p);
    qorsim::Assembly a = qorsim::RunHalvoren(asmFile, {"/q", "/c+", "/p" + k.device});
    std::ifstream errors(a.errorFile, std::ios::binary);
    const std::string errorText((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_EQ(a.exitCode, 0) << k.device << "\n" << a.output << errorText;
    EXPECT_EQ(errorText.find("Error["), std::string::npos) << k.device << "\n" << errorText;
    EXPECT_TRUE(std::filesystem::exists(a.hexFile)) << k.device;
  }
}

// The inserted bank selections, the array macros and the inline array code
// do what the lines they replace say.
TEST(PostPassesAssemble, RewrittenProgramRunsAsWritten) {
  for (const std::string device : {"16F877A", "18F452"}) {
    PassFixture p(device, {"DIM x(3) AS BYTE", "DIM i AS BYTE", "DIM WGlobal AS BYTE", "DIM StatusA AS BYTE"});
    Lines program{"        list P=" + device, "#include \"P" + device + ".inc\"", EquOf(p, "x"), EquOf(p, "i"),
                  EquOf(p, "WGlobal"), EquOf(p, "StatusA")};
    if (device == "18F452") program.insert(program.end(), {"FSR0 EQU 0", "FSR1 EQU 1", "FSR2 EQU 2"});
    // With i = 2, x(2) gets 0x55; with i = 3, x(3) gets 0x11, and adding W = 1 makes it 0x12.
    // `incf x(2),1` brings x(2) to 0x56. Reading x(3) leaves W = 0x12 and the zero flag clear, so
    // `btfss STATUS,2` does not skip and TRISC gets 0x12 as well. `goto $+2` passes over `clrf
    // PORTB`; a wrong distance would leave PORTB at 0.
    for (const char* l :
         {"LABELlist", "        ORG     0x000", "        nop", "        goto    LABELmain", "LABELmain",
          "        movlw   2", "        movwf   i", "        movlw   0x55", "        movwf   x(i)",
          "        movlw   0x0F", "        movwf   TRISB", "        movlw   3", "        movwf   i",
          "        movlw   0x11", "        movwf   x(i)", "        movlw   1", "        addwf   x(i),1",
          "        incf    x(2),1", "        movf    x(i),0", "        movwf   PORTB", "        btfss   STATUS,2",
          "        movwf   TRISC", "        goto    $+2", "        clrf    PORTB", "LABEL_done",
          "        goto    LABEL_done", "        end"}) {
      program.push_back(l);
    }
    p.SetProgram(program);
    RunPostPasses(p.c());
    ASSERT_EQ(p.Errors(), 0) << device;
    const std::filesystem::path asmFile = WriteProgram(p);
    auto sim = qorsim::Simulator::Create(device == "18F452" ? qorsim::Device18F452() : qorsim::Device16F877A());
    sim->LoadImage(qorsim::AssembleAndLoad(asmFile, {"/q", "/c+", "/p" + device}));
    // The program ends in a jump to itself.
    sim->RunUntilCycle(3000);
    const int x = AddressOf(p, "x");
    EXPECT_EQ(sim->Read(static_cast<uint32_t>(x + 2)), 0x56) << device;
    EXPECT_EQ(sim->Read(static_cast<uint32_t>(x + 3)), 0x12) << device;
    // Without BANKSEL words, writes meant for TRISB and TRISC would land in the bank that happens
    // to be selected, so the register checks would say nothing about the passes. The array results
    // above are checked either way.
    if (device != "18F452" && !AssemblerSelectsBanks(p.f.folder, device)) {
      std::cerr << "note: the assembler writes no BANKSEL words yet; bank checks skipped on " << device << "\n";
      continue;
    }
    EXPECT_EQ(sim->ReadRegister("TRISB"), 0x0F) << device;
    EXPECT_EQ(sim->ReadRegister("PORTB"), 0x12) << device;
    EXPECT_EQ(sim->ReadRegister("TRISC"), 0x12) << device;
  }
}
