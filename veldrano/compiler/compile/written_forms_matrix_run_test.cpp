// The forms in which a user's ASM lines write a register, each against the
// compiler's consumers of the written program, on the five device classes:
// the interrupt routine's save set (run: the main program's EEPROM read
// stays right beside a handler that writes EEADR in the form), the enable
// query and the owners' check (an unticked SUB the form enables claims its
// peripheral: one error 77, naming the line where the write cannot be
// placed), and the bank after the form (run: the BASIC line after it writes
// its variable in its own bank). A form a class cannot write is marked with
// the reason in the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_eeprom.h"
#include "veldrano/compiler/compile/interrupt_service.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/core/cycle_count.h"
#include "veldrano/compiler/core/written_program.h"
#include "veldrano/compiler/skeleton/interrupt_section.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing;
using namespace veldrano::compiler::testing::matrix;

bool Qor18(const Chip& chip) { return Is(chip, {"18F452"}); }

std::string Hex(long v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%lX", v);
  return text;
}

// The register a form writes: its name and full address on the chip.
struct Target {
  std::string name;
  long address;
};

// The EEPROM's address register, which the main program's PEEK uses.
Target Eeadr(const Chip& chip) {
  if (Is(chip, {"16F84A"})) return {"EEADR", 0x09};
  if (Is(chip, {"16F628A", "12F675"})) return {"EEADR", 0x9B};
  if (Is(chip, {"16F877A"})) return {"EEADR", 0x10D};
  return {"EEADR", 0xFA9};
}

// The register of the enable bit (bit 5) of the SUB beside the statement:
// RCIE in PIE1 beside USART RECEIVE, T0IE in INTCON beside SLEEP.
bool HasUsart(const Chip& chip) { return !Is(chip, {"16F84A", "12F675"}); }
Target EnableRegister(const Chip& chip) {
  if (!HasUsart(chip)) return {"INTCON", 0x0B};
  return Qor18(chip) ? Target{"PIE1", 0xF9D} : Target{"PIE1", 0x8C};
}

// The write of a column at an operand, with the 18 series' access operand
// when given: the save and bank columns clear the register, the enable
// column sets bit 5.
using Op = std::function<std::string(const std::string& operand, const std::string& access)>;
const Op kClear = [](const std::string& f, const std::string& a) { return "ASM clrf " + f + a; };
const Op kSetBit5 = [](const std::string& f, const std::string& a) { return "ASM bsf " + f + ",5" + a; };

// A form written on a chip: macro definitions and the like at the top of the
// program, the lines where the form stands, the lines reached only by a
// jump (placed after the main program's loop), an include file's text.
struct Written {
  Lines defs, use, far;
  std::string include;
  int unplaced = -1;  // the line of `use` the reader cannot place
};

// A form of `use` lines after the definitions `defs`.
Written Use(Lines use, Lines defs = {}, int unplaced = -1) {
  Written w;
  w.defs = std::move(defs);
  w.use = std::move(use);
  w.unplaced = unplaced;
  return w;
}

// The file pointer at the register on a 14-bit chip, IRP set for banks 2
// and 3 around the write; `between` stands between the load and the write.
Written Pointer14(const Target& t, const Op& op, const std::string& load, const Lines& between) {
  Written w;
  const bool high = t.address >= 0x100;
  if (high) w.use.push_back("ASM bankisel " + t.name);
  w.use.insert(w.use.end(), {"ASM movlw " + load, "ASM movwf FSR"});
  w.use.insert(w.use.end(), between.begin(), between.end());
  w.use.push_back(op("INDF", ""));
  if (high) w.use.push_back("ASM bcf STATUS,IRP");
  return w;
}

// The lines of a write by the register's name after its own selection.
Lines ByName(const Target& t, const Op& op) { return {"ASM banksel " + t.name, op(t.name, "")}; }

// The write at the second entry of a jump table after a write of PCL; the
// table's index is ch + 1 (ch holds 0).
Written JumpTable(const Chip& chip, const Lines& write) {
  const std::string jump = Qor18(chip) ? "ASM bra " : "ASM goto ";
  Lines use = {"ASM movlw HIGH wtab", "ASM movwf PCLATH", "ASM movf ch,w", "ASM addlw 1"};
  if (Qor18(chip)) use.push_back("ASM rlncf WREG,w");
  use.insert(use.end(), {"ASM wtab: addwf PCL,f", jump + "wb0", jump + "wb1", "ASM wb0:", jump + "wjoin", "ASM wb1:"});
  use.insert(use.end(), write.begin(), write.end());
  use.push_back("ASM wjoin:");
  return Use(use);
}

// A column's write made in BASIC through the pointer: a clear, or bit 5 set
// with the whole register.
std::string BasicWrite(const Op& op, const std::string& reg) {
  return op("r", "").starts_with("ASM clrf") ? reg + " = .0" : reg + " = .32";
}

struct Form {
  const char* name;
  // The form on a chip; nullopt where the class cannot write it.
  std::function<std::optional<Written>(const Chip&, const Target&, const Op&)> write;
  // Why a class cannot write it.
  std::map<std::string, std::string> notWritable = {};
  bool unknown = false;  // the reader cannot place the write
  // The classes on which the form's bit 5 lands on another register than
  // the enable bit's: the SUB is not enabled.
  std::set<std::string> enablesNothing = {};
};

const std::vector<Form>& Forms() {
  static const std::vector<Form> forms = {
      {"by name", [](const Chip&, const Target& t, const Op& op) { return Use(ByName(t, op)); }},
      {"by address",
       [](const Chip& chip, const Target& t, const Op& op) {
         if (Qor18(chip)) return Use({op(Hex(t.address), "")});
         return Use({"ASM banksel " + Hex(t.address), op(Hex(t.address), "")});
       }},
      {"file pointer loaded by name",
       [](const Chip& chip, const Target& t, const Op& op) {
         if (Qor18(chip)) return Use({"ASM lfsr 0," + t.name, op("INDF0", "")});
         return Pointer14(t, op, "LOW " + t.name, {});
       }},
      {"file pointer loaded by number",
       [](const Chip& chip, const Target& t, const Op& op) {
         if (Qor18(chip)) return Use({"ASM lfsr 0," + Hex(t.address), op("INDF0", "")});
         return Pointer14(t, op, Hex(t.address & 0xFF), {});
       }},
      {"file pointer loaded before a label",
       [](const Chip& chip, const Target& t, const Op& op) {
         if (Qor18(chip)) return Use({"ASM lfsr 0," + t.name, "ASM wthere:", op("INDF0", "")});
         return Pointer14(t, op, "LOW " + t.name, {"ASM wthere:"});
       }},
      {"file pointer stepped by incf",
       [](const Chip& chip, const Target& t, const Op& op) {
         if (Qor18(chip)) return Use({"ASM lfsr 0," + t.name + "-1", "ASM incf FSR0L,f", op("INDF0", "")});
         return Pointer14(t, op, "LOW " + t.name + "-1", {"ASM incf FSR,f"});
       }},
      // IRP set by its bit: the pointer reaches banks 2 and 3. PIE1's
      // offset there is EECON1's: the enable bit is not set.
      {"IRP set",
       [](const Chip& chip, const Target& t, const Op& op) -> std::optional<Written> {
         if (!Is(chip, {"16F877A"})) return std::nullopt;
         return Use({"ASM bsf STATUS,IRP", "ASM movlw " + Hex(t.address & 0xFF), "ASM movwf FSR", op("INDF", ""),
                                "ASM bcf STATUS,IRP"});
       },
       {{"16F84A", "no banks 2 and 3"}, {"16F628A", "EEADR in bank 1: IRP reaches banks 2 and 3 only"},
        {"12F675", "no banks 2 and 3"}, {"18F452", "no IRP: the 12-bit pointer"}},
       false,
       {"16F877A"}},
      {"bank register and a banked write",
       [](const Chip& chip, const Target& t, const Op& op) -> std::optional<Written> {
         if (!Qor18(chip)) return std::nullopt;
         return Use({"ASM movlb " + Hex(t.address >> 8), op(Hex(t.address & 0xFF), ",1")});
       },
       {{"16F84A", "no bank register"}, {"16F628A", "no bank register"}, {"12F675", "no bank register"},
        {"16F877A", "no bank register"}}},
      {"PLUSW0",
       [](const Chip& chip, const Target& t, const Op& op) -> std::optional<Written> {
         if (!Qor18(chip)) return std::nullopt;
         return Use({"ASM lfsr 0," + t.name + "-1", "ASM movlw 1", op("PLUSW0", "")});
       },
       {{"16F84A", "no PLUSW"}, {"16F628A", "no PLUSW"}, {"12F675", "no PLUSW"}, {"16F877A", "no PLUSW"}}},
      {"inside the program's macro",
       [](const Chip&, const Target& t, const Op& op) {
         return Use({"ASM wput " + t.name}, {"ASM wput MACRO reg", "ASM banksel reg", op("reg", ""), "ASM ENDM"});
       }},
      // The macro jumps out of its body to the lines that write, which jump
      // back behind its use.
      {"reached by a jump inside a macro",
       [](const Chip&, const Target& t, const Op& op) {
         Written w = Use({"ASM wleave", "ASM wback:"}, {"ASM wleave MACRO", "ASM goto wfar", "ASM ENDM"});
         w.far = {"ASM wfar:"};
         const Lines write = ByName(t, op);
         w.far.insert(w.far.end(), write.begin(), write.end());
         w.far.push_back("ASM goto wback");
         return w;
       }},
      // A loop whose test is a skip at the end of the program's macro: the
      // write below the loop is reached when the skip passes over the jump.
      {"below a loop tested by a macro's skip",
       [](const Chip&, const Target& t, const Op& op) {
         Lines use = {"ASM movlw 3", "ASM wloop: addlw 0xFF", "ASM wskipz", "ASM goto wloop"};
         const Lines write = ByName(t, op);
         use.insert(use.end(), write.begin(), write.end());
         return Use(use, {"ASM wskipz MACRO", "ASM btfss STATUS,Z", "ASM ENDM"});
       }},
      // The reader does not see the definition: the write is unknown.
      {"macro of an included file",
       [](const Chip&, const Target& t, const Op& op) {
         std::string body = op("reg", "");
         body = "        " + body.substr(4);
         Written w = Use({"ASM winc " + t.name}, {"ASM include \"@INC\""});
         w.include = "winc    MACRO   reg\n        banksel reg\n" + body + "\n        ENDM\n";
         w.unplaced = 0;
         return w;
       },
       {},
       true},
      // The same with no operand: a word alone, below the INCLUDE.
      {"operandless macro of an included file",
       [](const Chip&, const Target& t, const Op& op) {
         const std::string body = "        " + op(t.name, "").substr(4);
         Written w = Use({"ASM wput0"}, {"ASM include \"@INC\""});
         w.include = "wput0   MACRO\n        banksel " + t.name + "\n" + body + "\n        ENDM\n";
         w.unplaced = 0;
         return w;
       },
       {},
       true},
      {"file pointer from a variable",
       [](const Chip& chip, const Target&, const Op& op) {
         // ch holds 0: the 14-bit pointer at INDF itself, the 18 series' in
         // bank 5, which the programs leave free.
         if (Qor18(chip))
           return Use({"ASM movf ch,w", "ASM movwf FSR0L", "ASM movlw 5", "ASM movwf FSR0H", op("INDF0", "")}, {}, 4);
         return Use({"ASM movf ch,w", "ASM movwf FSR", op("INDF", "")}, {}, 2);
       },
       {},
       true},

      // ---- Computed jumps and pointers loaded in BASIC.
      {"second entry of a PCL jump table",
       [](const Chip& chip, const Target& t, const Op& op) { return JumpTable(chip, ByName(t, op)); }},
      // The pointer loaded from a variable in BASIC, the write in BASIC too:
      // where it lands is not known (ch holds 0: the 14-bit pointer at INDF
      // itself, the 18 series' in bank 5).
      {"file pointer loaded in BASIC from a variable",
       [](const Chip& chip, const Target&, const Op& op) {
         if (Qor18(chip)) return Use({"FSR0L = ch", "FSR0H = .5", BasicWrite(op, "INDF0")}, {}, 2);
         return Use({"FSR = ch", BasicWrite(op, "INDF")}, {}, 1);
       },
       {},
       true},
      {"file pointer stepped in BASIC",
       [](const Chip& chip, const Target&, const Op& op) {
         if (Qor18(chip)) return Use({"FSR0L = ch", "FSR0H = .5", "FSR0L = FSR0L + .1", BasicWrite(op, "INDF0")}, {}, 3);
         return Use({"FSR = ch", "FSR = FSR + .1", BasicWrite(op, "INDF")}, {}, 2);
       },
       {},
       true},
  };
  return forms;
}

// A column's program with a form in it: the skeleton's "@DEFS" line gives
// way to the form's definitions, "@FORM" to its lines (which start at
// `formAt`), "@FAR" to the lines it reaches only by a jump.
struct Program {
  Lines lines;
  long formAt = 0;
};

Program Assemble(const Lines& skeleton, const Written& w, const std::filesystem::path& include) {
  Program p;
  for (const std::string& line : skeleton) {
    if (line == "@DEFS") {
      for (std::string def : w.defs) {
        if (const std::size_t at = def.find("@INC"); at != std::string::npos) def.replace(at, 4, include.string());
        p.lines.push_back(def);
      }
    } else if (line == "@FORM") {
      p.formAt = static_cast<long>(p.lines.size());
      p.lines.insert(p.lines.end(), w.use.begin(), w.use.end());
    } else if (line == "@FAR") {
      p.lines.insert(p.lines.end(), w.far.begin(), w.far.end());
    } else {
      p.lines.push_back(line);
    }
  }
  return p;
}

// The include file of a cell, when the form has one.
std::filesystem::path IncludeFile(const Written& w, const std::string& cell) {
  if (w.include.empty()) return {};
  const std::filesystem::path folder = CellFolder("written_forms_matrix_inc", cell);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "forms.inc";
  std::ofstream(file, std::ios::binary) << w.include;
  return file;
}

// Timer 0 without a prescaler, its interrupt ticked: the handler runs every
// 256 cycles.
Configure TimerTicked(const Chip& chip) {
  return [flag = Timer0Flag(chip.name)](ProjectModel& m) {
    m.InterruptFlagBits[0] = flag;
    m.InterruptEnabled[0] = 1;
    m.AnyInterruptEnabled = true;
    m.TimerSettings[0].Psa = 1;
    m.TimerSettings[0].Enable = 1;
    m.TimerSettings[0].LBit = 1;
  };
}

// The cell's name for its folder.
std::string CellName(const char* column, const Form& form, const Chip& chip) {
  return std::string(column) + "_" + form.name + "_" + chip.name;
}

// Save set: the ticked timer-0 handler writes EEADR in the form while the
// main program reads the EEPROM at 5 (0xA5; 0x11 at 0, where a cleared
// EEADR points): every read of 3,000 is right.
void SaveColumn(const Form& form, const Chip& chip, const Written& w) {
  const std::string cell = CellName("save", form, chip);
  const Program p = Assemble({"DIM a1 AS BYTE", "DIM hits AS WORD", "DIM ch AS BYTE", "@DEFS", "ch = .0", "top:",
                              "PEEK .5, a1", "check:", "GOTO top", "@FAR", "SUB " + Timer0Flag(chip.name), "INC hits",
                              "@FORM", "END SUB"},
                             w, IncludeFile(w, cell));
  CellBuild b = BuildCell(p.lines, chip.name, CellFolder("written_forms_matrix", cell), TimerTicked(chip));
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  LoadFactoryCalibration(*b.sim);
  qorsim::DataEeprom eeprom;
  b.sim->Attach(eeprom);
  eeprom.SetData(0, 0x11);
  eeprom.SetData(5, 0xA5);
  Cell c{chip, b};
  int wrong = 0;
  int passes = 0;
  for (; passes < 3000; ++passes) {
    if (!c.RunTo("check", 200000)) break;
    wrong += c.Var("a1") != 0xA5;
    c.sim().Step();
  }
  EXPECT_EQ(passes, 3000);
  EXPECT_EQ(wrong, 0) << "the main program's read wrong in " << wrong << " of " << passes;
  EXPECT_GT(c.Var("hits", 2), 20u) << "the handler ran";
}

// Enable query and owners' check: the form sets bit 5 of the enable
// register beside an unticked SUB and the statement that the SUB's running
// would disturb; one error 77 at them, which names the form's line when the
// reader cannot place the write. Where bit 5 lands elsewhere, it builds.
void EnableColumn(const Form& form, const Chip& chip, const Written& w) {
  const std::string cell = CellName("enable", form, chip);
  const bool usart = HasUsart(chip);
  const std::string sub = usart ? "SUB RCIF" : "SUB " + Timer0Flag(chip.name);
  const Program p = Assemble({"DIM x AS BYTE", "DIM ch AS BYTE", "x = .0", "@DEFS", "@FORM", "top:",
                              usart ? "USART RECEIVE ch" : "SLEEP 200", "GOTO top", "@FAR", sub, "INC x", "END SUB"},
                             w, IncludeFile(w, cell));
  const auto index = [&p](const std::string& line) {
    return static_cast<long>(std::find(p.lines.begin(), p.lines.end(), line) - p.lines.begin());
  };
  const long statement = index("top:") + 1;
  const bool b628 = Is(chip, {"16F628A"});
  const CellBuild b = BuildCell(p.lines, chip.name, CellFolder("written_forms_matrix", cell), [&](ProjectModel& m) {
    if (usart) WireUsart(m, b628 ? "PORTB,1" : "PORTC,7", b628 ? "PORTB,2" : "PORTC,6", b628 ? 1 : 2);
  });
  if (form.enablesNothing.contains(chip.name)) {
    EXPECT_FALSE(b.Refused()) << Dump(b);
    return;
  }
  EXPECT_EQ(b.errors, 1) << Dump(b);
  EXPECT_EQ(RefusalFault(b, {statement, index(sub)}, 77), "") << Dump(b);
  if (w.unplaced < 0) return;
  const std::size_t at = static_cast<std::size_t>(p.formAt + w.unplaced);
  const std::string cause = "(line " + std::to_string(at) + " may enable " + sub + ": " + p.lines[at] + ")";
  int named = 0;
  for (const std::string& d : b.diagnostics) named += d.find(cause) != std::string::npos;
  EXPECT_EQ(named, 1) << cause << "\n" << Dump(b);
}

// Bank after: the form clears EEADR between two writes of v(3), which
// stands in bank 0 above the RAM every bank reaches: the second write lands
// in v, not in the bank the form left selected.
void BankColumn(const Form& form, const Chip& chip, const Written& w) {
  const std::string cell = CellName("bank", form, chip);
  Lines skeleton = Qor18(chip) ? Lines{"DIM pad(.140) AS BYTE", "DIM v(4) AS BYTE", "DIM big(.200) AS BYTE"}
                               : Lines{"DIM v(4) AS BYTE"};
  skeleton.insert(skeleton.end(),
                  {"DIM ch AS BYTE", "@DEFS", "ch = .0", "v(3) = .1", "@FORM", "v(3) = .9", "done:", "GOTO done", "@FAR"});
  const Program p = Assemble(skeleton, w, IncludeFile(w, cell));
  CellBuild b = BuildCell(p.lines, chip.name, CellFolder("written_forms_matrix", cell), {});
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  LoadFactoryCalibration(*b.sim);
  Cell c{chip, b};
  if (!c.RunTo("done")) return;
  const uint32_t v = b.variables.at("v") + 3;
  EXPECT_EQ(b.sim->Read(v), 9u);
  if (Is(chip, {"16F628A", "16F877A"})) {
    ASSERT_LT(v, 0x70u) << "v outside bank 0";
    EXPECT_EQ(b.sim->Read(v + 0x80), 0u) << "written in bank 1";
    if (Is(chip, {"16F877A"})) {
      EXPECT_EQ(b.sim->Read(v + 0x100), 0u) << "written in bank 2";
    }
  }
  if (Qor18(chip)) {
    ASSERT_GE(v, 0x80u) << "v in the access RAM";
    EXPECT_EQ(b.sim->Read(v + 0x100), 0u) << "written in bank 1";
  }
}

struct Column {
  const char* name;
  Target (*target)(const Chip&);
  const Op* op;
  void (*run)(const Form&, const Chip&, const Written&);
};

const Column kColumns[] = {
    {"save set", Eeadr, &kClear, SaveColumn},
    {"enable query and owners' check", EnableRegister, &kSetBit5, EnableColumn},
    {"bank after", Eeadr, &kClear, BankColumn},
};

TEST(WrittenFormsMatrix, EveryFormAgainstEveryConsumerOnEachClass) {
  int cells = 0;
  int marked = 0;
  for (const Form& form : Forms())
    for (const Chip& chip : kChips)
      for (const Column& column : kColumns) {
        SCOPED_TRACE(std::string(form.name) + " / " + column.name + " on " + chip.name);
        const std::optional<Written> w = form.write(chip, column.target(chip), *column.op);
        const auto why = form.notWritable.find(chip.name);
        // A class either writes the form or the table says why it cannot.
        if (!w) {
          EXPECT_NE(why, form.notWritable.end()) << "not written and not marked";
          ++marked;
          continue;
        }
        EXPECT_EQ(why, form.notWritable.end()) << "written though marked: " << why->second;
        EXPECT_EQ(w->unplaced >= 0, form.unknown);
        column.run(form, chip, *w);
        ++cells;
      }
  EXPECT_GT(cells, 0);
  RecordProperty("cells", cells);
  RecordProperty("marked", marked);
}

// Forms whose names only the assembler's reading knows: a #define or an
// EQU of the register, and an instruction #defined whole. Each against every
// column on each class.
const std::vector<Form>& NamedForms() {
  static const std::vector<Form> forms = {
      {"#define of the register",
       [](const Chip&, const Target& t, const Op& op) {
         return Use({"ASM banksel " + t.name, op("WDREG", "")}, {"ASM #define WDREG " + t.name});
       }},
      {"EQU of the register",
       [](const Chip&, const Target& t, const Op& op) {
         return Use({"ASM banksel " + t.name, op("WQREG", "")}, {"ASM WQREG equ " + t.name});
       }},
      {"#define of the instruction",
       [](const Chip&, const Target& t, const Op& op) {
         const std::string line = op(t.name, "").substr(4);
         return Use({"ASM banksel " + t.name, "ASM WDOIT"}, {"ASM #define WDOIT " + line});
       }},
      // Two labels that differ in case alone: the call goes to the one
      // that writes.
      {"call of a label differing in case",
       [](const Chip&, const Target& t, const Op& op) {
         Written w = Use({"ASM call wtail"});
         w.far = {"ASM wTail:", "ASM return", "ASM wtail:"};
         const Lines write = ByName(t, op);
         w.far.insert(w.far.end(), write.begin(), write.end());
         w.far.push_back("ASM return");
         return w;
       }},
  };
  return forms;
}

TEST(WrittenFormsMatrix, NamesTheAssemblerKnowsAgainstEveryConsumerOnEachClass) {
  for (const Form& form : NamedForms())
    for (const Chip& chip : kChips)
      for (const Column& column : kColumns) {
        SCOPED_TRACE(std::string(form.name) + " / " + column.name + " on " + chip.name);
        const std::optional<Written> w = form.write(chip, column.target(chip), *column.op);
        ASSERT_TRUE(w);
        column.run(form, chip, *w);
      }
}

// The handler's macro jumps out of its body to a loop that writes EEADR
// and jumps back: the routine keeps EEADR for the main program's reads,
// and the handler's longest pass counts each pass of that loop.
TEST(WrittenFormsMatrix, AJumpOutOfAMacroIsSavedAndItsLoopTimed) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F877A", "18F452", "16F628A"})) continue;
    SCOPED_TRACE(chip.name);
    const Lines source = {"DIM a1 AS BYTE", "DIM hits AS WORD", "ASM wleave MACRO", "ASM goto wfar", "ASM ENDM",
                          "top:", "PEEK .5, a1", "check:", "GOTO top",
                          "ASM wfar:", "ASM banksel EEADR", "ASM movlw .3", "ASM wloop:", "ASM clrf EEADR",
                          "ASM addlw 0xFF", "ASM btfss STATUS,Z", "ASM goto wloop", "ASM goto wback",
                          "SUB " + Timer0Flag(chip.name), "INC hits", "ASM wleave", "ASM wback:", "END SUB"};
    CellBuild b = BuildCell(source, chip.name, CellFolder("written_forms_matrix", std::string("jump_out_") + chip.name),
                            TimerTicked(chip));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    LoadFactoryCalibration(*b.sim);
    qorsim::DataEeprom eeprom;
    b.sim->Attach(eeprom);
    eeprom.SetData(0, 0x11);
    eeprom.SetData(5, 0xA5);
    Cell c{chip, b};
    int wrong = 0;
    for (int pass = 0; pass < 3000 && c.RunTo("check", 200000); ++pass) {
      wrong += c.Var("a1") != 0xA5;
      c.sim().Step();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(c.Var("hits", 2), 20u);
    // The measure of the built program: each pass of the loop adds clrf,
    // addlw, btfss and the goto back (5 cycles).
    using namespace veldrano::compiler;
    const CoreWidth core = Qor18(chip) ? CoreWidth::Bits16 : CoreWidth::Bits14;
    const WrittenProgram program(b.asmLines, core);
    const CycleCounter count(core, Qor18(chip) ? SelectionWords{1, 0} : SelectionWords{2, 2}, program.Macros());
    const auto measure = [&](int64_t n) {
      return LongestInterruptService(program, kHighVectorMarker, count, [n](std::size_t, std::string_view label) {
        return std::optional<int64_t>(label == "wloop" ? n : 2);
      });
    };
    // With the page selection the build puts in the loop, where it has one.
    const auto head = std::find_if(b.asmLines.begin(), b.asmLines.end(),
                                   [](const std::string& l) { return l.find("wloop:") != std::string::npos; });
    ASSERT_NE(head, b.asmLines.end());
    int pass = 5;
    for (auto line = head; line != b.asmLines.end() && line->find("goto\twloop") == std::string::npos; ++line)
      if (line->find("PAGESEL") != std::string::npos) pass += count.Through("PAGESEL");
    const InterruptService three = measure(3);
    const InterruptService six = measure(6);
    EXPECT_TRUE(three.bounded);
    EXPECT_EQ(six.cycles - three.cycles, 3 * pass);
    const auto clear = std::find_if(b.asmLines.begin(), b.asmLines.end(),
                                    [](const std::string& l) { return l.find("clrf\tEEADR") != std::string::npos; });
    ASSERT_NE(clear, b.asmLines.end());
    EXPECT_TRUE(three.reached.contains(static_cast<std::size_t>(clear - b.asmLines.begin())));
  }
}

// The bank after a write through a pointer loaded by a variable's name: the
// pass places it, so the BASIC line after it in the same bank selects none;
// a pointer at the bank register by its name still makes the next line
// select its bank.
TEST(WrittenFormsMatrix, APointerLoadedByNameKeepsOrChangesTheBankAsItWrites) {
  struct Case {
    const char* name;
    Lines lines14, lines18;
    bool selects;  // the line after selects its bank again
  };
  const Case cases[] = {
      {"variable", {"ASM movlw v", "ASM movwf FSR", "ASM incf INDF,f"}, {"ASM lfsr 0,v", "ASM incf INDF0,f"}, false},
      {"bank register",
       {"ASM movlw STATUS", "ASM movwf FSR", "ASM bsf INDF,RP0"},
       {"ASM lfsr 0,BSR", "ASM movlw 1", "ASM movwf INDF0"},
       true},
  };
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F628A", "16F877A", "18F452"})) continue;
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(chip.name) + " " + k.name);
      Lines source = Qor18(chip) ? Lines{"DIM pad(.140) AS BYTE", "DIM v(4) AS BYTE", "DIM big(.200) AS BYTE"}
                                 : Lines{"DIM v(4) AS BYTE"};
      source.push_back("v(0) = .1");
      const Lines& form = Qor18(chip) ? k.lines18 : k.lines14;
      source.insert(source.end(), form.begin(), form.end());
      source.insert(source.end(), {"v(1) = .7", "done:", "GOTO done"});
      CellBuild b = BuildCell(source, chip.name, CellFolder("written_forms_matrix", std::string("pointer_bank_") + k.name + chip.name), {});
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      Cell c{chip, b};
      if (!c.RunTo("done")) continue;
      const uint32_t v = b.variables.at("v");
      EXPECT_EQ(b.sim->Read(v + 1), 7u);
      if (!k.selects) {
        EXPECT_EQ(b.sim->Read(v), 2u);
      }
      // From the form's write through the pointer to the label after v(1).
      const auto done = std::find_if(b.asmLines.begin(), b.asmLines.end(),
                                     [](const std::string& l) { return l.starts_with("LABEL_done"); });
      auto written = done;
      while (written != b.asmLines.begin() && written->find("INDF") == std::string::npos) --written;
      ASSERT_NE(written->find("INDF"), std::string::npos);
      const bool selects = std::any_of(written, done, [](const std::string& l) { return l.find("BANKSEL") != std::string::npos; });
      EXPECT_EQ(selects, k.selects);
    }
  }
}


// ---- Assembler forms the compiler leaves as the assembler reads them: a
// relative jump in a macro's body, a macro that keeps the bank, a macro
// ending in a skip before a banked write, and an assembler IF, WHILE or SET
// first in a block's body.

// A program run to "done": it builds, assembles, and leaves its values.
struct RunRow {
  std::string name;
  Lines program;
  std::vector<Expected> values;
  std::function<void(Cell&)> more = {};
};

void RunRows(const Chip& chip, const std::vector<RunRow>& rows, const std::string& area) {
  for (const RunRow& row : rows) {
    SCOPED_TRACE(row.name + " on " + chip.name);
    CellBuild b = BuildCell(row.program, chip.name, CellFolder(area, row.name + "_" + chip.name), {});
    EXPECT_FALSE(b.Refused()) << Dump(b);
    EXPECT_EQ(b.assemblerErrors, "");
    if (b.Refused() || !b.assemblerErrors.empty()) continue;
    LoadFactoryCalibration(*b.sim);
    Cell c{chip, b};
    if (!c.RunTo("done")) continue;
    for (const Expected& e : row.values) EXPECT_EQ(c.Var(e.name, e.bytes), e.value) << e.name;
    if (row.more) row.more(c);
  }
}

// "$" inside a macro's body is the address of the expanded instruction: a
// delay loop back, a jump forward, and a macro never used.
TEST(WrittenFormsMatrix, RelativeJumpsInAMacroCountFromTheExpansion) {
  for (const Chip& chip : kChips) {
    const std::string unit = Qor18(chip) ? "2" : "1";
    const auto at = [&](int n) { return std::to_string(n * (Qor18(chip) ? 2 : 1)); };
    const Lines delay = {"ASM wdly MACRO", "ASM movlw .4", "ASM addlw 0xFF", "ASM btfss STATUS,Z",
                         "ASM goto $-" + at(2), "ASM ENDM"};
    // Past the goto (two words on the 18 series) and two instructions.
    const std::string past = Qor18(chip) ? "8" : "3";
    const Lines over = {"ASM wover MACRO", "ASM movlw .7", "ASM goto $+" + past, "ASM movlw .1", "ASM movlw .2",
                        "ASM ENDM"};
    const Lines unused = {"ASM wspin MACRO", "ASM btfss STATUS,Z", "ASM goto $-" + unit, "ASM ENDM"};
    std::vector<RunRow> rows;
    Lines p = {"DIM nv AS BYTE", "DIM mv AS BYTE"};
    p.insert(p.end(), unused.begin(), unused.end());
    p.insert(p.end(), {"nv = .9", "done:", "GOTO done"});
    rows.push_back({"unused", p, {{"nv", 9}}});
    p = {"DIM nv AS BYTE", "DIM mv AS BYTE"};
    p.insert(p.end(), delay.begin(), delay.end());
    p.insert(p.end(), over.begin(), over.end());
    p.insert(p.end(), {"nv = .9", "mv = .9", "ASM wdly", "ASM movwf nv", "ASM wover", "ASM movwf mv", "ASM wdly",
                       "ASM wover", "done:", "GOTO done"});
    rows.push_back({"used twice", p, {{"nv", 0}, {"mv", 7}}});
    RunRows(chip, rows, "written_forms_relative");
  }
}

// A macro that leaves the bank alone between two writes of an element
// outside the RAM every bank reaches; a macro ending in a skip before the
// user's write of a banked register.
TEST(WrittenFormsMatrix, AMacroThatKeepsTheBankOrEndsInASkipBeforeABankedWrite) {
  for (const Chip& chip : kChips) {
    const Lines head = Qor18(chip) ? Lines{"DIM pad(.140) AS BYTE", "DIM tv(4) AS BYTE", "DIM big(.200) AS BYTE"}
                                   : Lines{"DIM tv(4) AS BYTE"};
    const std::string change = Qor18(chip) ? "ASM movlb 1" : "ASM bsf STATUS,RP0";
    const std::vector<std::pair<std::string, Lines>> bodies = {
        {"nop", {"ASM nop"}}, {"literal", {"ASM movlw .3"}}, {"IF not taken", {"ASM IF 0", change, "ASM ENDIF"}}};
    std::vector<RunRow> rows;
    for (const auto& [name, body] : bodies) {
      Lines p = head;
      p.push_back("ASM wkeep MACRO");
      p.insert(p.end(), body.begin(), body.end());
      p.insert(p.end(), {"ASM ENDM", "tv(0) = .1", "ASM wkeep", "tv(3) = .9", "ASM wkeep", "tv(2) = .5", "done:",
                         "GOTO done"});
      rows.push_back({"keeps " + name, p, {}, [](Cell& c) {
                        const uint32_t tv = c.build.variables.at("tv");
                        EXPECT_EQ(c.sim().Read(tv), 1u);
                        EXPECT_EQ(c.sim().Read(tv + 3), 9u);
                        EXPECT_EQ(c.sim().Read(tv + 2), 5u);
                        // Outside the shared RAM: nothing written in the next bank.
                        const uint32_t next = Qor18(c.chip) ? 0x100 : 0x80;
                        if (!Is(c.chip, {"16F84A", "12F675"})) EXPECT_EQ(c.sim().Read(tv + 3 + next), 0u);
                      }});
    }
    // PR2 behind a skip at the end of a macro: written when Z is clear.
    if (Is(chip, {"16F628A", "16F877A", "18F452"})) {
      const uint32_t pr2 = Qor18(chip) ? 0xFCB : 0x92;
      for (const bool z : {false, true}) {
        Lines p = head;
        p.insert(p.end(), {"ASM wsz MACRO", "ASM btfss STATUS,Z", "ASM ENDM", "tv(0) = .1",
                           z ? "ASM bsf STATUS,Z" : "ASM bcf STATUS,Z", "ASM movlw .77", "ASM wsz", "ASM movwf PR2",
                           "tv(3) = .9", "done:", "GOTO done"});
        rows.push_back({std::string("skip before PR2, Z ") + (z ? "set" : "clear"), p, {}, [pr2, z](Cell& c) {
                          const uint32_t tv = c.build.variables.at("tv");
                          EXPECT_EQ(c.sim().Read(pr2) == 77u, !z);
                          EXPECT_EQ(c.sim().Read(tv + 3), 9u);
                        }});
      }
    }
    RunRows(chip, rows, "written_forms_bank_macro");
  }
}

// A jump table after a write of PCL in the main program: each entry runs
// its own branch (an entry of one word, however many pages the chip has).
TEST(WrittenFormsMatrix, EachEntryOfAJumpTableRunsItsBranch) {
  for (const Chip& chip : kChips) {
    std::vector<RunRow> rows;
    for (const int entry : {0, 1}) {
      Lines p = {"DIM ch AS BYTE", "DIM nv AS BYTE", "nv = .0", entry == 0 ? "ch = .255" : "ch = .0"};
      const Written table = JumpTable(chip, {"nv = .2"});
      p.insert(p.end(), table.use.begin(), table.use.end());
      // The first branch sets nv to 1 on its way to the join.
      const auto first = std::find(p.begin(), p.end(), "ASM wb0:");
      p.insert(first + 1, "nv = .1");
      p.insert(p.end(), {"done:", "GOTO done"});
      rows.push_back({"entry " + std::to_string(entry), p, {{"nv", static_cast<uint32_t>(entry + 1)}}});
    }
    RunRows(chip, rows, "written_forms_jump_table");
  }
}

// An assembler IF (taken or not, with an ELSE), WHILE of two rounds or SET
// as the first ASM line of the body of each kind of block: the block's
// label stands before the directive, so the program assembles and the body
// runs when its condition holds.
TEST(WrittenFormsMatrix, AnAssemblerDirectiveFirstInABlockBodyAssembles) {
  struct Block {
    const char* name;
    Lines open, close;
  };
  const Block blocks[] = {
      {"IF >=", {"IF x >= .3 THEN"}, {"END IF"}},
      {"IF <", {"IF x < .3 THEN"}, {"END IF"}},
      {"IF on a WORD", {"IF wv >= .200 THEN"}, {"END IF"}},
      {"IF = on a WORD", {"IF wv = .300 THEN"}, {"END IF"}},
      {"CASE IS >=", {"SELECT CASE x", "CASE IS >= .3"}, {"END SELECT"}},
      {"CASE IS <", {"SELECT CASE x", "CASE IS < .3"}, {"END SELECT"}},
  };
  const std::vector<std::pair<std::string, Lines>> directives = {
      {"IF not taken", {"ASM IF 0", "ASM movlw .1", "ASM ENDIF"}},
      {"IF taken", {"ASM IF 1", "ASM nop", "ASM ENDIF"}},
      {"IF ELSE", {"ASM IF 0", "ASM nop", "ASM ELSE", "ASM nop", "ASM nop", "ASM ENDIF"}},
      {"WHILE of two rounds", {"ASM WHILE wi < 2", "ASM nop", "ASM wi SET wi + 1", "ASM ENDW"}},
      {"SET", {"ASM ws SET 3"}},
  };
  for (const Chip& chip : kChips) {
    std::vector<RunRow> rows;
    for (const Block& block : blocks)
      for (const auto& [name, lines] : directives)
        for (const bool holds : {true, false}) {
          const bool less = std::string(block.name).find('<') != std::string::npos;
          const bool big = holds != less;
          Lines p = {"DIM x AS BYTE", "DIM wv AS WORD", "DIM nv AS BYTE", "ASM wi SET 0",
                     std::string("x = ") + (big ? ".5" : ".1"), std::string("wv = ") + (big ? ".300" : ".100"),
                     "nv = .0"};
          p.insert(p.end(), block.open.begin(), block.open.end());
          p.insert(p.end(), lines.begin(), lines.end());
          p.push_back("nv = .7");
          p.insert(p.end(), block.close.begin(), block.close.end());
          p.insert(p.end(), {"done:", "GOTO done"});
          rows.push_back({std::string(block.name) + " " + name + (holds ? " holds" : " fails"), p,
                          {{"nv", holds ? 7u : 0u}}});
        }
    RunRows(chip, rows, "written_forms_directive_body");
  }
}

}  // namespace
