// The program's own macros, selection directives and labels written on ASM
// lines, compiled from BASIC and run on the simulator on each device class:
// the BASIC line after them writes its variable in its own bank, a body
// whose first line is one of them is entered at that line, and a jump the
// user counts over them lands where the assembler counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using veldrano::ProjectModel;
using veldrano::compiler::testing::RunProgramTo;

using Lines = std::vector<std::string>;

const char* const kDevices[] = {"16F84A", "16F628A", "12F675", "16F877A", "18F452"};

bool Qor18(const std::string& device) { return device.rfind("18", 0) == 0; }

// Devices whose bank 1 holds its own RAM where bank 0 holds v: a write in
// the wrong bank misses v.
bool SplitBanks(const std::string& device) { return device == "16F628A" || device == "16F877A"; }

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The line that selects bank 1 in a macro's body, on the device.
std::string SelectBankOne(const std::string& device) { return Qor18(device) ? "ASM movlb 1" : "ASM bsf STATUS,RP0"; }

// A register of bank 1 for BANKSEL.
std::string BankOneRegister(const std::string& device) {
  if (Qor18(device)) return "big";
  return device == "12F675" ? "TRISIO" : "TRISB";
}

struct BankForm {
  const char* name;
  // The macros and the lines between v(3) = .1 and v(3) = .9, for the device.
  Lines (*lines)(const std::string& device);
  // The lines of mine.inc beside the program, when it has one.
  Lines (*included)(const std::string& device) = nullptr;
};

const BankForm kBankForms[] = {
    {"macro of a bank bit",
     [](const std::string& d) { return Lines{"ASM setbk MACRO", SelectBankOne(d), "ASM ENDM", "ASM setbk"}; }},
    {"macro of a BANKSEL",
     [](const std::string& d) { return Lines{"ASM selbk MACRO", "ASM banksel " + BankOneRegister(d), "ASM ENDM", "ASM selbk"}; }},
    {"macro with a parameter",
     [](const std::string& d) { return Lines{"ASM selof MACRO reg", "ASM banksel reg", "ASM ENDM", "ASM selof " + BankOneRegister(d)}; }},
    {"nested macros",
     [](const std::string& d) {
       return Lines{"ASM inner MACRO", SelectBankOne(d), "ASM ENDM", "ASM outer MACRO", "ASM inner", "ASM ENDM", "ASM outer"};
     }},
    {"macro with a jump inside",
     [](const std::string& d) {
       return Lines{"ASM jumpy MACRO", "ASM local over", SelectBankOne(d), "ASM goto over", "ASM nop", "ASM over", "ASM ENDM",
                    "ASM jumpy"};
     }},
    {"macro with a label and a colon",
     [](const std::string& d) { return Lines{"ASM lab MACRO", "ASM local inside", "ASM inside: nop", SelectBankOne(d), "ASM ENDM", "ASM lab"}; }},
    // Writes of the bank register the reader places through a pointer, or
    // cannot place (an operand it does not read).
    {"write through a pointer at the bank register",
     [](const std::string& d) {
       return Qor18(d) ? Lines{"ASM lfsr 0,0xFE0", "ASM movlw 1", "ASM movwf INDF0"}
                       : Lines{"ASM movlw 3", "ASM movwf FSR", "ASM bsf INDF,5"};
     }},
    {"bank register written by an expression",
     [](const std::string& d) {
       return Qor18(d) ? Lines{"ASM movlw 1", "ASM movwf BSR+0"} : Lines{"ASM movlw 0x20", "ASM iorwf STATUS+0,f"};
     }},
    {"macro whose parameter names the bank register",
     [](const std::string& d) {
       return Qor18(d) ? Lines{"ASM setlo MACRO reg", "ASM bsf reg,0", "ASM ENDM", "ASM setlo BSR"}
                       : Lines{"ASM setst MACRO reg", "ASM bsf reg,5", "ASM ENDM", "ASM setst STATUS"};
     }},
    {"macro with conditional lines",
     [](const std::string& d) {
       return Lines{"ASM selif MACRO n", "ASM IF n == 1", SelectBankOne(d), "ASM ELSE", "ASM nop", "ASM ENDIF", "ASM ENDM",
                    "ASM selif 1"};
     }},
    // A label the user jumps to from bank 1, the bank pass having selected
    // bank 0 on the way down.
    {"label with a colon",
     [](const std::string& d) { return Lines{SelectBankOne(d), "ASM goto there", "v(3) = .3", "ASM there: movlw .5"}; }},
    {"label without a colon",
     [](const std::string& d) { return Lines{SelectBankOne(d), "ASM goto there", "v(3) = .3", "ASM there movlw .5"}; }},
    {"label alone", [](const std::string& d) { return Lines{SelectBankOne(d), "ASM goto there", "v(3) = .3", "ASM there"}; }},
    {"label alone with a colon",
     [](const std::string& d) { return Lines{SelectBankOne(d), "ASM goto there", "v(3) = .3", "ASM there:"}; }},
    // A macro of a file the user includes, which the compiler does not read.
    {"macro of an included file", [](const std::string&) { return Lines{"ASM include \"mine.inc\"", "ASM setbk"}; },
     [](const std::string& d) { return Lines{"setbk macro", "\t" + SelectBankOne(d).substr(4), "\tendm"}; }},
};

TEST(ProgramMacrosRun, BasicLineAfterTheFormWritesItsOwnBank) {
  for (const char* device : kDevices) {
    for (const BankForm& form : kBankForms) {
      SCOPED_TRACE(std::string(device) + ": " + form.name);
      // The array v stands in bank 0 below the RAM every bank reaches, past
      // the access RAM on the 18 series, big in bank 1.
      Lines source = Qor18(device) ? Lines{"DIM pad(.140) AS BYTE", "DIM v(4) AS BYTE", "DIM big(.200) AS BYTE"}
                                   : Lines{"DIM v(4) AS BYTE"};
      // The macros are defined first, away from their call.
      Lines between;
      bool inMacro = false;
      for (const std::string& line : form.lines(device)) {
        if (line.find(" MACRO") != std::string::npos) inMacro = true;
        (inMacro ? source : between).push_back(line);
        if (line == "ASM ENDM") inMacro = false;
      }
      source.push_back("v(3) = .1");
      source.insert(source.end(), between.begin(), between.end());
      source.insert(source.end(), {"v(3) = .9", "done:", "GOTO done"});
      const auto include = [&](ProjectModel& m) {
        if (!form.included) return;
        std::ofstream out(std::filesystem::path(m.ProjectPath).parent_path() / "mine.inc", std::ios::binary);
        for (const std::string& line : form.included(device)) out << line << "\r\n";
      };
      const qorsim::BasicProgram program = RunProgramTo("program_macros_run", source, device,
                                                        "bank" + std::to_string(&form - kBankForms), "LABEL_done",
                                                        100000, include);
      if (!program.sim) continue;
      const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
      ASSERT_TRUE(at.count("v"));
      const uint32_t v = at.at("v") + 3;
      EXPECT_EQ(program.sim->Read(v), 9u);
      if (SplitBanks(device)) {
        ASSERT_LT(v, 0x70u) << "v outside bank 0";
        EXPECT_EQ(program.sim->Read(v + 0x80), 0u) << "written in bank 1";
      }
      if (Qor18(device)) {
        ASSERT_GE(v, 0x80u) << "v in the access RAM";
        EXPECT_EQ(program.sim->Read(v + 0x100), 0u) << "written in bank 1";
      }
    }
  }
}

// A body whose first line is the form: the compiler's jump into the body
// counts it, so it runs. The form adds 2 to hits, the body's BASIC line 1.
struct BodyForm {
  const char* name;
  Lines macros;  // defined before the block
  Lines first;   // the body's first lines
};

const BodyForm kBodyForms[] = {
    {"macro", {"ASM inc2 MACRO", "ASM incf hits,f", "ASM incf hits,f", "ASM ENDM"}, {"ASM inc2"}},
    {"macro with a parameter", {"ASM incby MACRO reg", "ASM incf reg,f", "ASM incf reg,f", "ASM ENDM"}, {"ASM incby hits"}},
    {"nested macros",
     {"ASM inc1 MACRO", "ASM incf hits,f", "ASM ENDM", "ASM twice MACRO", "ASM inc1", "ASM inc1", "ASM ENDM"},
     {"ASM twice"}},
    {"macro with a jump inside",
     {"ASM skipper MACRO", "ASM local past", "ASM incf hits,f", "ASM goto past", "ASM clrf hits", "ASM past incf hits,f",
      "ASM ENDM"},
     {"ASM skipper"}},
    {"macro with conditional lines",
     {"ASM incif MACRO n", "ASM IF n == 2", "ASM incf hits,f", "ASM incf hits,f", "ASM ELSE", "ASM clrf hits", "ASM ENDIF",
      "ASM ENDM"},
     {"ASM incif 2"}},
    {"label and instruction", {}, {"ASM here: incf hits,f", "ASM incf hits,f"}},
    {"BANKSEL", {}, {"ASM banksel hits", "ASM incf hits,f", "ASM incf hits,f"}},
};

struct Block {
  const char* name;
  Lines before, after;  // around the body
  unsigned passes;      // times the body runs
};

// wv holds 300: each test decides on the high bytes, where the compiler's
// jump goes straight into the body.
const Block kBlocks[] = {
    {"IF <", {"IF wv < .1000 THEN"}, {"END IF"}, 1},
    {"IF <=", {"IF wv <= .1000 THEN"}, {"END IF"}, 1},
    {"IF >=", {"IF wv >= .5 THEN"}, {"END IF"}, 1},
    {"LOOP UNTIL >=", {"DO"}, {"wv = wv + .1", "LOOP UNTIL wv >= .302"}, 2},
    {"CASE IS <", {"SELECT CASE wv", "CASE IS < .1000"}, {"CASE ELSE", "hits = .100", "END SELECT"}, 1},
    {"CASE IS >=", {"SELECT CASE wv", "CASE IS >= .5"}, {"CASE ELSE", "hits = .100", "END SELECT"}, 1},
};

TEST(ProgramMacrosRun, BodyWhoseFirstLineIsTheFormIsEnteredThere) {
  for (const char* device : kDevices) {
    for (const BodyForm& form : kBodyForms) {
      for (const Block& block : kBlocks) {
        SCOPED_TRACE(std::string(device) + ": " + form.name + " in " + block.name);
        const Lines source = Join({{"DIM wv AS WORD", "DIM hits AS BYTE", "wv = .300", "hits = .0"}, form.macros, block.before,
                                   form.first, {"hits = hits + .1"}, block.after, {"done:", "GOTO done"}});
        const std::string name = "body" + std::to_string(&form - kBodyForms) + "_" + std::to_string(&block - kBlocks);
        const qorsim::BasicProgram program = RunProgramTo("program_macros_run", source, device, name, "LABEL_done");
        if (!program.sim) continue;
        const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
        ASSERT_TRUE(at.count("hits"));
        EXPECT_EQ(program.sim->Read(at.at("hits")), 3u * block.passes);
      }
    }
  }
}

// A jump the user counts across a BANKSEL lands on the instruction that
// starts there, the BANKSEL's words counted as the assembler gives them on
// the chip (one or two on the 14-bit cores, one of two bytes on the 18
// series); into the second word of a two-word BANKSEL too.
struct CountedJump {
  const char* device;
  const char* jump;
  unsigned cv;
};

// Past the goto: the BANKSEL of bank 1's register, the BANKSEL of cv, two
// incf cv.
const CountedJump kCountedJumps[] = {
    {"16F84A", "$+3", 2},  {"16F84A", "$+4", 1},  {"12F675", "$+3", 2},  {"12F675", "$+4", 1},
    {"16F628A", "$+2", 2}, {"16F628A", "$+4", 2}, {"16F628A", "$+6", 1}, {"16F877A", "$+2", 2},
    {"16F877A", "$+4", 2}, {"16F877A", "$+6", 1}, {"18F452", "$+6", 2},  {"18F452", "$+0A", 1},
};

TEST(ProgramMacrosRun, JumpAcrossABankselLandsWhereTheAssemblerCounts) {
  for (const CountedJump& k : kCountedJumps) {
    SCOPED_TRACE(std::string(k.device) + " " + k.jump);
    const std::string reg = Qor18(k.device) ? "cv" : BankOneRegister(k.device);
    const Lines source = {"DIM cv AS BYTE", "cv = .0", std::string("ASM goto ") + k.jump, "ASM banksel " + reg,
                          "ASM banksel cv", "ASM incf cv,f", "ASM incf cv,f", "done:", "GOTO done"};
    const qorsim::BasicProgram program = RunProgramTo("program_macros_run", source, k.device,
                                                      std::string("jump") + (k.jump + 2), "LABEL_done");
    if (!program.sim) continue;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    ASSERT_TRUE(at.count("cv"));
    EXPECT_EQ(program.sim->Read(at.at("cv")), k.cv);
  }
}

}  // namespace
