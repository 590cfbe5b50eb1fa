// A DIM declares a name of the generated program: one the program cannot
// hold (not a name, or a name the program defines already, the libraries in
// use included) is a counted error at the DIM's line, never an assembler
// error later.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/generated_names.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;
using Setup = std::function<void(ProjectModel&)>;

Lines Compile(const Lines& source, const std::string& device, const Setup& setup = {}) {
  CompileFixture f(source, -1, device);
  if (setup) setup(*f.model);
  EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  return f.diagnostics.lines;
}

TEST(DeclaredNames, NamesTheProgramCannotHoldAreRefusedAtTheirDim) {
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    const Lines diagnostics = Compile({"DIM a-b AS BYTE", "DIM 1a AS BYTE", "DIM a$ AS BYTE", "DIM q1(4 AS BYTE",
                                       "DIM q2(4)x AS BYTE", "DIM _a AS BIT", "DIM ok_1 AS BYTE",
                                       "DIM buf(3) AS WORD"},
                                      device);
    EXPECT_EQ(diagnostics, (Lines{"0 - a-b" + LoadText(43), "1 - 1a" + LoadText(43), "2 - a$" + LoadText(43),
                                  "3 - q1(4" + LoadText(43), "4 - q2(4)x" + LoadText(43), "5 - _a" + LoadText(43),
                                  LoadText(17) + "6", "Total messages = 0"}));
  }
}

// The assembler tells names apart by their first 32 characters, case aside:
// a name alike in those to an earlier DIM's is refused at its DIM, naming it,
// whichever kind either is; a long name with no such twin is taken.
TEST(DeclaredNames, ANameTheAssemblerCannotTellFromAnEarlierOneIsRefusedAtItsDim) {
  const std::string stem(32, 'v');
  const std::string upper(32, 'V');
  struct Case {
    const char* what;
    Lines source;
    Lines diagnostics;
  };
  const Case cases[] = {
      {"alike past 32",
       {"DIM " + stem + "1 AS BYTE", "DIM " + stem + "2 AS BYTE", "DIM " + stem + " AS BYTE",
        "DIM " + stem.substr(1) + "w AS BYTE", stem + "2 = .1", stem + "1 = .1"},
       {"1 - " + stem + "2" + LoadText(43), "2 - " + stem + LoadText(43), LoadText(17) + "2", "Total messages = 0"}},
      {"case aside", {"DIM " + stem + "_one AS BYTE", "DIM " + upper + "_two AS BYTE", "INC " + upper + "_two"},
       {"1 - " + upper + "_two" + LoadText(43), LoadText(17) + "1", "Total messages = 0"}},
      {"a wider kind later", {"DIM " + stem + "_b AS BYTE", "DIM " + stem + "_w AS WORD", stem + "_w = .300"},
       {"1 - " + stem + "_w" + LoadText(43), LoadText(17) + "1", "Total messages = 0"}},
      {"a wider kind earlier", {"DIM " + stem + "_w AS LONG", "DIM " + stem + "_b AS BIT", stem + "_b = .1"},
       {"1 - " + stem + "_b" + LoadText(43), LoadText(17) + "1", "Total messages = 0"}},
      {"an array", {"DIM " + stem + "_a(3) AS BYTE", "DIM " + stem + "_b(3) AS BYTE", stem + "_b(.1) = .2"},
       {"1 - " + stem + "_b(3)" + LoadText(43), LoadText(17) + "1", "Total messages = 0"}},
      {"no twin", {"DIM " + stem + "_counter AS BYTE", "DIM " + stem.substr(1) + "w_total AS WORD"},
       {LoadText(17) + "0", "Total messages = 0"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Compile(k.source, "18F452"), k.diagnostics);
  }
}

// A name the program already holds as a byte is refused as a bit, and the
// other way round. LONG and WORD are placed first, BYTE, BIT and pins after:
// the second DIM of the name is refused at its line all the same.
TEST(DeclaredNames, ANameOfEitherKindIsTakenForBoth) {
  const Lines diagnostics = Compile(
      {"DIM flag AS BIT", "DIM flag AS BYTE", "DIM total AS BYTE", "DIM total AS BIT", "DIM led AS PORTB 1",
       "DIM led AS WORD", "DIM buf(3) AS BYTE", "DIM buf(3) AS BIT"},
      "16F877A");
  EXPECT_EQ(diagnostics, (Lines{"1 - flag" + LoadText(38), "3 - total" + LoadText(38), "5 - led" + LoadText(38),
                                "7 - buf(3)" + LoadText(38), LoadText(17) + "4", "Total messages = 0"}));
}

struct Library {
  const char* what;
  const char* device;
  Lines uses;  // statements that put the library into the program
  Setup setup;
};

// Every name a library's program defines: its variables and bits, its
// labels and constants, in the program and in the project include file.
std::set<std::string> DefinedNames(const Lines& program) {
  std::set<std::string> names;
  for (const std::string& line : program) {
    if (vb::UCase(line.substr(0, 8)) == "#DEFINE ") {
      const std::string rest = vb::Trim(line.substr(8));
      names.insert(rest.substr(0, rest.find_first_of(" \t")));
      continue;
    }
    const std::string name = DefinedName(line);
    if (!name.empty() && vb::UCase(name) != "CBLOCK" && vb::UCase(name) != "ENDC" && vb::UCase(name) != "END")
      names.insert(name);
  }
  return names;
}

TEST(DeclaredNames, EveryNameALibraryInUseDefinesIsRefused) {
  const Library libraries[] = {
      {"1-Wire", "16F877A", {"DIM v AS BYTE", "OWRESET", "OWOUT v", "OWIN v"},
       [](ProjectModel& m) { m.OWire = {"PORTB,3", true}; }},
      {"I2C on the MSSP", "16F877A", {"DIM v AS BYTE", "GET .7, v", "PUT .7, v"},
       [](ProjectModel& m) {
         m.SSp.IC2Enable = 1;
         m.SSp.SSPmode = 8;
         m.SSp.IC2devADDR = 10;
         m.SSp.IC2scl = "PORTC,3";
         m.SSp.IC2sda = "PORTC,4";
       }},
      {"software I2C", "16F84A", {"DIM v AS BYTE", "GET .7, v", "PUT .7, v"},
       [](ProjectModel& m) {
         m.SSp.IC2Enable = 1;
         m.SSp.SSPmode = 8;
         m.SSp.IC2devADDR = 10;
         m.SSp.IC2scl = "PORTB,1";
         m.SSp.IC2sda = "PORTB,2";
       }},
      {"RC5", "16F877A", {"DIM a AS BYTE", "DIM k AS BYTE", "RC5IN a, k", "RC5OUT a, k"},
       [](ProjectModel& m) {
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "PORTB,0";
         m.Rc5.Tx_port = "PORTB,1";
       }},
      {"codec", "16F877A", {"DIM v AS WORD", "COD53200 v", "DEC53200 v"},
       [](ProjectModel& m) { m.Mm53200Settings = {12, "PORTB,0", "PORTB,1", 1000, true, 0}; }},
      {"counters and motor", "16F877A", {"COUNT 0 ON"},
       [](ProjectModel& m) {
         m.CounterSettings[0].ENABLE = 1;
         m.CounterSettings[0].BIT = 1;
         m.Mot[0] = {0, 1, "100", "PORTB0/3"};
       }},
      {"LCD and USART", "16F877A", {"DIM v AS BYTE", "PRINT v", "USART SEND v"},
       [](ProjectModel& m) {
         m.LcdSettings.Cek5 = {0, 0, 0, 0, 1};
         m.PinAssignment[0] = "PORTB,0";
         m.PinAssignment[2] = "PORTB,2";
         m.PinAssignment[3] = "PORTD4/7";
         m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
       }},
      {"graphic LCD", "18F452", {"GLCD CLS"}, [](ProjectModel& m) { veldrano::compiler::testing::WireGlcd(m); }},
      {"USB", "18F4550", {"TRISB = .0"},
       [](ProjectModel& m) {
         m.UsbSettings.Enabled = true;
         m.UsbSettings.Interrupt = -1;
         m.OscillatorHz = "20000000";
       }},
  };
  for (const Library& library : libraries) {
    SCOPED_TRACE(library.what);
    CompileFixture plain(library.uses, -1, library.device);
    library.setup(*plain.model);
    ASSERT_EQ(CompileProject(*plain.compiler).outcome, CompileOutcome::Completed);
    ASSERT_EQ(plain.diagnostics.lines, (Lines{LoadText(17) + "0", "Total messages = 0"}));
    Lines program = plain.Asm();
    std::ifstream include(plain.folder / "prog.inc");
    for (std::string line; std::getline(include, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      program.push_back(line);
    }
    const std::set<std::string> names = DefinedNames(program);
    ASSERT_GT(names.size(), 5u);

    // Each name declared as a byte and as a bit, after the statements.
    Lines source = library.uses;
    const long first = static_cast<long>(source.size());
    for (const std::string& name : names) {
      source.push_back("DIM " + name + " AS BYTE");
      source.push_back("DIM " + name + " AS BIT");
    }
    CompileFixture f(source, -1, library.device);
    library.setup(*f.model);
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    std::set<long> refused;
    for (const std::string& line : f.diagnostics.lines) {
      const std::size_t dash = line.find(" - ");
      if (dash == std::string::npos) continue;
      refused.insert(std::atol(line.substr(0, dash).c_str()));
    }
    for (long i = first; i < static_cast<long>(source.size()); ++i)
      EXPECT_TRUE(refused.count(i)) << "line " << i << ": " << source[static_cast<std::size_t>(i)];
  }
}

}  // namespace
