// Programs after the post-passes go through the assembler without errors.
#include <gtest/gtest.h>

#include <fstream>

#include "halvoren_runner.h"
#include "veldrano/compiler/postpass/post_pass_test_support.h"
#include "veldrano/compiler/postpass/post_passes.h"
#include "veldrano/project/symbol_lookup.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::Lines;
using veldrano::compiler::testing::PassFixture;

namespace {

// The passes in the compile driver's order.
void RunPostPasses(Compiler& c) {
  ResolveRelativeJumps(c);
  ExpandArrayOperands(c);
  InsertBankSelects(c);
  InsertPageSelects(c);
  if (c.model.DeviceName.rfind("18", 0) == 0) ExpandQor18PseudoOps(c);
}

std::string EquOf(PassFixture& p, const std::string& name) {
  SymbolLookupContext lookup = p.c().Lookup();
  EXPECT_EQ(FindRegisterSymbol(lookup, name), -1) << name;
  const FoundRegister& f = p.c().model.device.FoundRegister;
  const int address = p.c().model.device.RegisterMap(f.Bank, f.Address, 0).Address;
  return name + " EQU " + std::to_string(address);
}

struct Case {
  std::string device;
  bool variableIndex;  // an element with a variable index
};

}  // namespace

TEST(PostPassesAssemble, ProgramsAssembleWithoutErrors) {
  for (const Case& k : {Case{"10F200", false}, Case{"16F877A", true}, Case{"18F452", true}}) {
    PassFixture p(k.device, {"DIM x(3) AS BYTE", "DIM i AS BYTE", "DIM WGlobal AS BYTE", "DIM StatusA AS BYTE"});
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
      for (auto& l : program) {
        if (l.find("TRISB") != std::string::npos) l = "        movwf   OSCCAL";
        if (l.find("PORTB") != std::string::npos) l = "        movwf   GPIO";
      }
    }
    // The LFSR register numbers, which the device include does not define yet.
    if (k.variableIndex) program.insert(program.begin() + 3, {"FSR0 EQU 0", "FSR1 EQU 1", "FSR2 EQU 2"});
    p.SetProgram(program);
    RunPostPasses(p.c());
    EXPECT_EQ(p.Errors(), 0) << k.device;

    const std::filesystem::path asmFile = p.f.folder / "prog.ASM";
    {
      std::ofstream out(asmFile, std::ios::binary);
      for (const auto& l : p.Program()) out << l << "\r\n";
    }
    qorsim::Assembly a = qorsim::RunHalvoren(asmFile, {"/q", "/c+", "/p" + k.device});
    std::ifstream errors(a.errorFile, std::ios::binary);
    const std::string errorText((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_EQ(a.exitCode, 0) << k.device << "\n" << a.output << errorText;
    EXPECT_EQ(errorText.find("Error["), std::string::npos) << k.device << "\n" << errorText;
    EXPECT_TRUE(std::filesystem::exists(a.hexFile)) << k.device;
  }
}
