// The operands of the add-on statements (graphic LCD, dot-matrix display,
// USB HID, CAPTURE and COMPARE) and of array elements: every form that would
// build nothing, a cut value or a program the assembler stops on is a
// counted error at its own line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/project/model/project_model.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;

const Lines kDeclarations = {
    "DIM by AS BYTE", "DIM wd AS WORD", "DIM fl AS BIT", "DIM led AS PORTB 1", "DIM arr(4) AS BYTE", "DIM flags(4) AS BIT",
};

// The statement and the diagnostics of its line, without the line number.
struct Refusal {
  // Goes into the program unchanged; its position in the table fixes the line number its messages
  // are expected at.
  const char* line;
  Lines messages;
};

// Compiles the declarations and the statements, one a line; each
// statement's line must carry exactly its messages, and the total counts them.
void ExpectRefusals(const std::string& device, const std::vector<Refusal>& cases,
                    const std::function<void(ProjectModel&)>& configure) {
  Lines source = kDeclarations;
  for (const Refusal& k : cases) source.push_back(k.line);
  CompileFixture f(source, -1, device);
  // The settings have to be in the model before CompileProject runs, since the statements are
  // checked against them.
  configure(*f.model);
  // A fatal assertion leaves this helper alone, so a caller that loops over devices still goes on
  // to the next one.
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed) << device;
  Lines expected;
  std::size_t errors = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string number = std::to_string(kDeclarations.size() + i);
    // A case with an empty list adds no text and no error, yet it still takes a line, so the cases
    // after it keep their numbers.
    for (const std::string& m : cases[i].messages) expected.push_back(number + " - " + m);
    errors += cases[i].messages.size();
  }
  expected.push_back("Total errors = " + std::to_string(errors));
  expected.push_back("Total messages = 0");
  // The whole list is compared in source order, so a second error on a line, a missing one or a
  // changed space inside a message fails here.
  EXPECT_EQ(f.diagnostics.lines, expected) << device;
}

// The values go in by position, seven pin strings first, so this list has to follow the field
// order of Matrix.
void WireMatrix(ProjectModel& m) {
  m.Matrix = {"PORTA,0", "PORTA,1", "PORTA,2", "PORTB0/7", "PORTA,3", "PORTA,4", "PORTA,5", true, 2};
}

}  // namespace

TEST(AddOnOperands, GraphicLcdAndDotMatrixRefuseWhatTheyCannotShow) {
  const std::vector<Refusal> cases = {
      {"GLCD LINE .0, .10, .300, .10", {".300 Non valid value of column"}},
      {"GLCD CIRCLE .60, .30, .300", {".300 Overflow"}},
      {"GLCD RECTANGLE .0, .0, .127, .64", {".64 Non valid value of column"}},
      {"GLCD H_LINE fl, .5, .5", {"fl  Variable not defined"}},
      {"GLCD V_LINE .5, 0x40, .5", {"0x40 Non valid value of column"}},
      {"PSET .300, .5", {".300 Non valid value of column"}},
      {"GLCD CLR", {"CLR Error of syntax"}},
      {"GLCD FOO", {"FOO Error of syntax"}},
      {"GLCD", {" Parameter or variable lacking"}},
      {"GLCD PRINT", {" Parameter or variable lacking"}},
      {"GLCD PRINT \"A\" &", {" Parameter or variable lacking"}},
      {"GLCD PRINT .300", {".300 Overflow"}},
      {"GLCD SETFONT zz", {"zz  Value not managed"}},
      {"GLCD READ fl", {"fl  Variable not defined"}},
      {"GLCD READ .5", {".5  Value not managed"}},
      {"GLCD LOCATE .8, .0", {".8 Non valid value of column"}},
      {"MATRIX BRGHT .4", {".4 Valid numerical value not"}},
      {"MATRIX BLINK .2", {".2  Value not managed"}},
      // The first refusal is the line's one error.
      {"MATRIX ATTRIB 2, .4, -1, 0x2", {"2  Value not managed"}},
      {"MATRIX PRINT \"A\" &", {" Parameter or variable lacking"}},
      {"MATRIX PRINT .300", {".300 Overflow"}},
      {"MATRIX PRINT \"abc", {"\"abc Constant not valid"}},
      {"MATRIX PRINT fl", {"fl  Variable not defined"}},
      {"MATRIX PRINT", {"  Value not managed"}},
  };
  for (const char* device : {"16F877A", "18F452"})
    ExpectRefusals(device, cases, [](ProjectModel& m) {
      veldrano::compiler::testing::WireGlcd(m);
      // Set after WireGlcd, so this value stands whatever that helper leaves in the entry.
      m.GLcd.font[0] = true;
      WireMatrix(m);
    });
}

TEST(AddOnOperands, HidCaptureCompareAndElementsRefuseBadOperands) {
  // .65536 is one past the largest 16-bit value. "CAPTURE .2 wd" is the one line that must build,
  // so 18 cases give a total of 17 errors. The last two cases give an array element no index at
  // all and a WORD variable as index.
  const std::vector<Refusal> cases = {
      {"HID SEND", {" Parameter or variable lacking"}},
      {"HID RECEIVE", {" Parameter or variable lacking"}},
      {"HID SEND ,", {" Parameter or variable lacking"}},
      {"HID SEND .300", {".300 Overflow"}},
      {"HID RECEIVE fl", {"fl  Variable not defined"}},
      {"COMPARE 1", {" Parameter or variable lacking"}},
      {"COMPARE 1 .65536", {".65536 Overflow"}},
      {"COMPARE 1 zz", {"zz  Variable not defined"}},
      {"COMPARE 1 fl", {"fl  Variable not defined"}},
      {"COMPARE 1 led", {"led  Variable not defined"}},
      {"COMPARE 1 flags(1)", {"flags(1)  Variable not defined"}},
      {"COMPARE 3 wd", {"3 Valid numerical value not"}},
      {"CAPTURE 2 fl", {"fl  Variable not defined"}},
      {"CAPTURE 2 led", {"led  Variable not defined"}},
      {"CAPTURE 2 flags(2)", {"flags(2)  Variable not defined"}},
      {"CAPTURE .2 wd", {}},
      {"by = arr()", {"arr() Index of variable not admitted"}},
      {"by = arr(wd)", {"arr(wd) Index of variable not admitted"}},
  };
  ExpectRefusals("18F4550", cases, [](ProjectModel& m) {
    // The reset comes first; done after the next line it could undo the enabling.
    ResetUsbSettings(m);
    m.UsbSettings.Enabled = true;
    // The index is the module number written in the statement: COMPARE 1 goes with entry 1 and
    // CAPTURE 2 with entry 2.
    m.PwmSettings.IndCCP[1] = 2;  // compare
    m.PwmSettings.IndCCP[2] = 1;  // capture
  });
}
