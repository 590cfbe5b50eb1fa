// Lines near the forms refused for one cause, typed as users type them: the
// refused ones are one error at their line with their page's number, the
// others build with no error, none from a generator; the built ones run on
// the simulator to the values they compute.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_errors_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using Configure = std::function<void(ProjectModel&)>;
using veldrano::compiler::testing::CompileErrors;

const auto Listed = veldrano::compiler::testing::ListedErrors;

const Lines kHead = {"DIM x AS BYTE", "DIM y AS BYTE", "DIM wd AS WORD", "DIM lg AS LONG", "DIM fb AS BIT"};

struct Row {
  Lines lines;   // after kHead
  int cause;     // index in `lines` of the refused line, -1 when it builds
  int text;      // its page's number
  std::vector<std::string> devices;
  Configure configure = nullptr;
};

const std::vector<std::string> kAll = {"16F84A", "16F628A", "12F675", "16F877A", "18F452"};
const std::vector<std::string> kB = {"16F84A", "16F628A", "16F877A", "18F452"};

void Expect(const Row& r) {
  veldrano::compiler::testing::ExpectLinesOnDevices(kHead, r.lines, r.cause, r.cause < 0 ? "" : LoadText(r.text), r.devices,
                                                    r.configure);
}

TEST(OneCauseBreaker, Probes) {
  const std::vector<Row> rows = {
      {{"ON RB0", "OFF RB0", "TOGGLE RB1"}, -1, 0, kB},
      {{"ON PORTB.0"}, 0, 45, kB},
      {{"ON GP0", "TOGGLE GP1"}, -1, 0, {"12F675"}},
      {{"ON GPIO,0"}, 0, 45, {"12F675"}},
      {{"x = y - .5", "x = y + 0x23", "x = y - b'1'", "x = y - 'A'"}, -1, 0, kAll},
      {{"x = y +.5"}, 0, 21, kAll},
      {{"x = y -'A'"}, 0, 21, kAll},
      {{"x = y -0x23"}, 0, 21, kAll},
      {{"SELECT CASE x", "' a comment", "", "\tCASE IS = 0x3", "y = .1", "CASE IS = b'10'", "y = .2", "CASE IS = 'A'",
        "CASE IS = .1", "CASE IS <> .1", "CASE IS < .1", "CASE IS > .1", "CASE IS <= .1", "CASE IS >= .1",
        "CASE ELSE", "END SELECT"}, -1, 0, kAll},
      {{"SELECT CASE x", "lbl:", "CASE IS = .1", "END SELECT"}, 0, 69, {"16F877A"}},
      {{"SELECT CASE fb", "CASE IS = .1", "y = .1", "CASE IS = .0", "END SELECT"}, -1, 0, kAll},
      {{"SELECT CASE fb", "CASE IS > .1", "END SELECT"}, 1, 37, {"16F877A"}},
      {{"DIM lamp AS PORTB 0x9", "ON lamp", "OFF lamp"}, 0, 44, kB},
      {{"DIM lamp AS PORTB .8", "lamp = .1"}, 0, 44, kB},
      {{"DIM lamp AS PORTC 1", "ON lamp", "lamp = .1"}, 0, 43, {"16F84A", "16F628A"}},
      {{"DIM lamp AS PORTB 1", "ON lamp", "IF lamp = .1 THEN y = .2"}, 0, 43, {"12F675"}},
      {{"DIM lamp AS GPIO 0x2", "ON lamp", "lamp = .0", "IF lamp = .1 THEN y = .2"}, -1, 0, {"12F675"}},
      {{"DIM lamp AS PORTB b'111'", "ON lamp", "TOGGLE lamp"}, -1, 0, kB},
      {{"PAUSE 1", "PAUSE 2", "PAUSE 1000", "PAUSE 40000"}, -1, 0,
       kAll},
      {{"SLEEP 2", "SLEEP 509", "SLEEP 512", "SLEEP 131068"}, -1, 0, kAll},
      {{"SLEEP 510"}, 0, 33, kAll},
      {{"PAUSE 0x10"}, 0, 54, kAll},
      {{"IF wd = .65535 THEN y = .1", "IF wd = 0xFFFF THEN y = .1", "IF y = .255 THEN y = .1", "IF y < .256 THEN y = .1",
        "IF lg = .65536 THEN y = .1", "IF lg > 0xFFFFFF THEN y = .1", "IF .65535 = wd THEN y = .1",
        "IF y = .1 AND wd = .65535 THEN y = .1", "IF y = .1 OR lg = .70000 THEN y = .1"}, -1, 0, kAll},
      {{"IF wd = .65536 THEN y = .1"}, 0, 21, kAll},
      {{"IF y = .1 AND wd = 0x10000 THEN y = .1"}, 0, 21, kAll},
      {{"IF .65536 = wd THEN y = .1"}, 0, 21, kAll},
      {{"IF fb = .0 THEN y = .1", "IF fb = .1 THEN y = .1", "IF fb <> 0x1 THEN y = .1", "IF fb = b'0' THEN y = .1",
        "IF RB0 = .1 THEN y = .1", "IF fb = RB0 THEN y = .1", "IF RB0 <> fb THEN y = .1", "IF .1 = fb THEN y = .1"}, -1, 0, kB},
      {{"IF fb > .0 THEN y = .1"}, 0, 37, kAll},
      {{"IF fb = .2 THEN y = .1"}, 0, 37, kAll},
      {{"ROTATE x LEFT", "ROTATE x RIGHT", "ROTATE wd 1", "ROTATE wd .0", "ROTATE lg left"}, -1, 0, kAll},
      {{"ROTATE fb LEFT"}, 0, 23, kAll},
      {{"ROTATE RB0 1"}, 0, 23, kB},
      {{"POKE .1, x", "PEEK 0x1, y", "POKE 'A', .5"}, -1, 0, kAll},
      {{"\tPOKE .1, x ' note"}, 0, 74, {"16F54"}},
      {{"DIM lamp AS PORTB", "ON lamp", "TOGGLE lamp"}, 0, 44, {"12F675", "16F628A"}},
      {{"DIM lamp AS PORTD 0x9", "ON lamp"}, 0, 44, {"16F628A"}},
      {{"DIM lamp AS PORTC 1", "SUB RBIF", "\tlamp = .0", "\tIF lamp = .1 THEN TOGGLE lamp", "END SUB"}, 0, 43, {"16F84A"}},
      {{"DIM arr(3) AS BYTE", "IF arr(1) = .5 THEN y = .1", "IF arr(x) <> 'A' THEN y = .1", "IF PORTB = 0xFF THEN y = .1",
        "IF lg = 0xFFFFFF THEN y = .1", "IF y = 'A' THEN y = .1", "SELECT CASE wd",
        "CASE IS = .65535", "CASE IS < 0x100", "END SELECT"}, -1, 0, kB},
      {{"IF lg = .16777216 THEN y = .1"}, 0, 21, kAll},
      {{"SELECT CASE wd", "CASE IS = .65536", "END SELECT"}, 1, 21, kAll},
      {{"SELECT CASE y", "\tCASE IS < 0x10000 ' wide", "END SELECT"}, 1, 21, {"16F628A"}},
      {{"SELECT CASE lg", "CASE IS = .16777215", "CASE IS > .65536", "END SELECT"}, -1, 0, {"16F628A", "18F452"}},
      {{"SELECT CASE x", "", "\t' only a note", ""}, 0, 69, {"16F628A"}},
      {{"SELECT CASE x", "case\tIS = .1", "end select"}, -1, 0, {"16F628A"}},
      {{"SUB RBIF", "\tROTATE fb LEFT ' a bit", "END SUB"}, 1, 23, {"16F877A"}},
      {{"\tIF wd = .65536 THEN ROTATE x LEFT ' wide"}, 0, 21, {"16F628A", "18F452"}},
      {{"PAUSE 65522"}, 0, 35, {"16F877A"}},
      {{"SLEEP 131070"}, 0, 33, kAll},
      {{"x = y-.5"}, 0, 6, kAll},  // one name, as x/.3
      {{"x = y - -.5"}, 0, 6, kAll},
      // ON TIMER writes a handler of its own: inside a SUB it is the nesting, at its line.
      {{"SUB RBIF", "\tON TIMER 10 INC x", "END SUB"}, 1, 65, kB},
      {{"SUB RBIF", "IF y = .1 THEN ON TIMER 10 INC x ' nested", "END SUB"}, 1, 65, kB},
      {{"SUB T0IF", "ON TIMER 10 INC x", "END SUB"}, 1, 65, kB},
      {{"ON TIMER 10 INC x", "SUB RBIF", "\tx = .1", "END SUB"}, -1, 0, kB},
  };
  for (const Row& r : rows) Expect(r);
}

// The USART page of a chip with the module, switched on with no baud rate:
// the project's one error, at no line (no line number in its text either),
// and its statements are not refused for it again.
TEST(OneCauseBreaker, AUsartWithoutItsBaudRateIsOneErrorOfTheProject) {
  for (const char* device : {"16F628A", "16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    const veldrano::compiler::testing::Errors c =
        CompileErrors({"DIM x AS BYTE", "\tUSART SEND x ' out", "USART RECEIVE x"}, device,
                      [](ProjectModel& m) { m.Rs232Settings = {true, "", "", ""}; });
    EXPECT_EQ(c.count, 1) << Listed(c);
    ASSERT_EQ(c.elsewhere.size(), 1u) << Listed(c);
    EXPECT_EQ(c.elsewhere.front(), LoadText(56));
  }
}

// A DIM refused for its kind or for a bound that is no number keeps its
// name, as one refused for its size or its bit does: the DIM's error is the
// compile's only one.
TEST(OneCauseBreaker, ADimRefusedForItsKindOrBoundIsTheOnlyErrorOfItsName) {
  const std::vector<Row> rows = {
      {{"DIM q AS BYTES", "q = .2", "IF q = .1 THEN y = .1"}, 0, 43, kAll},
      {{"DIM q(zz) AS BYTE", "q(.1) = .2", "y = q(.1)"}, 0, 21, kAll},
      {{"\tDIM q(0x) AS WORD ' bad bound", "q(.1) = .2"}, 0, 21, kAll},
      {{"DIM lamp AS PORTZ 1", "ON lamp", "lamp = .1"}, 0, 43, kB},
      {{"DIM q(zz) AS BYTES", "q(.1) = .2", "y = q(' ')", "IF q(x) = ',' THEN y = .1", "SUB RBIF", "\tq(0x1) = y", "END SUB"},
       0, 43, kB},
      {{"\tDIM q AS WORDS ' typed", "q = .2", "y = q + ' '", "IF y = .1 THEN q = .2", "FOR q = .1 TO 0x5", "\tINC y", "NEXT",
        "SELECT CASE q", "CASE IS = b'1'", "\ty = q", "END SELECT", "SUB RBIF", "\tIF q = .1 THEN DEC q", "END SUB"},
       0, 43, kB},
      {{"DIM lamp AS GPIO 1", "ON lamp", "IF lamp = .1 THEN TOGGLE lamp", "fb = lamp"}, 0, 43, {"16F84A", "18F452"}},
  };
  for (const Row& r : rows) Expect(r);
}

// A DIM without its AS ("DIM q BYTE", "DIM lamp PORTB 1") is refused with 42
// and keeps its name, of the kind written in the place of AS.
TEST(OneCauseBreaker, ADimWithoutItsAsIsTheOnlyErrorOfItsName) {
  Expect({{"DIM q BYTE", "q = .1", "IF q = ',' THEN y = q"}, 0, 42, kAll});
  Expect({{"DIM lamp PORTB 1", "ON lamp", "IF lamp = .1 THEN OFF lamp"}, 0, 42, kB});
  Expect({{"\tDIM q IS WORD ' typed", "q = .300", "IF q = 0x1234 THEN y = .1"}, 0, 42, kAll});
  Expect({{"DIM q", "q = .1"}, 0, 42, kAll});
  Expect({{"IF y = .1 THEN DIM q BYTE", "q = .1"}, 0, 42, kB});
  Expect({{"IF y = .1 THEN DIM lamp AS PORTB 9", "ON lamp"}, 0, 44, kB});
  Expect({{"IF y = .1 THEN DIM q AS BYTES", "q = .1"}, 0, 43, kB});
  Expect({{"DIM q AS", "q = .1"}, 0, 43, kAll});
  Expect({{"DIM t(3) BYTE", "t(.2) = .1", "y = t(.3)"}, 0, 42, kAll});
  Expect({{"DIM q BIT", "q = .1", "ON q"}, 0, 42, kAll});
  Expect({{"DIM q(3) WORD", "q(.1) = .300"}, 0, 42, kAll});
  Expect({{"DIM lamp PORTB", "ON lamp"}, 0, 42, kB});
  Expect({{"DIM q BYTE ' note", "SUB RBIF", "q = .1", "END SUB"}, 0, 42, kB});
}

// A BIT array refused for its bound (no number, or too many bits for the
// chip): the lines that name it, an element given a value among them, are
// not refused for it again.
TEST(OneCauseBreaker, ABitArrayRefusedForItsBoundIsTheOnlyErrorOfItsName) {
  Expect({{"DIM q(zz) AS BIT", "q(.1) = .1", "IF q(0x2) = .1 THEN y = .1"}, 0, 21, kAll});
  Expect({{"DIM q(5000) AS BIT", "q(.1) = .1"}, 0, 62, {"16F84A", "16F877A"}});
}

// A wide kind misspelled ("WORDS", "LONGS") stands in as the kind it begins
// with, so a word's or a long's value given to the name is no overflow.
TEST(OneCauseBreaker, AMisspelledWideKindIsTheOnlyErrorOfItsName) {
  Expect({{"DIM q AS WORDS", "q = .300", "IF q = 0x1234 THEN y = .1"}, 0, 43, kAll});
  Expect({{"DIM q(3) AS LONGS", "q(.1) = .70000"}, 0, 43, kAll});
}

// A DIM of a name the assembler keeps is refused; the later lines that use
// the name are not refused for it again.
TEST(OneCauseBreaker, ADimOfANameTheAssemblerKeepsIsTheOnlyErrorOfItsName) {
  Expect({{"DIM b AS BYTE", "b = .1", "IF b = ',' THEN y = .1"}, 0, 38, kAll});
}

// A block opened on one side of END SUB and closed on the other is one
// mistake: the closing line is refused at its line ("NEXT without FOR", "END
// IF without IF"), and the balance check at the end does not count the
// opening one again.
TEST(OneCauseBreaker, ABlockCrossingEndSubIsOneError) {
  const std::vector<Lines> programs = {
      {"SUB RBIF", "FOR y = .1 TO .2", "\tx = .2", "END SUB", "NEXT", "x = .3"},
      {"SUB RBIF", "IF x = .1 THEN", "END SUB", "END IF"},
  };
  for (const Lines& lines : programs) {
    Lines program = kHead;
    program.insert(program.end(), lines.begin(), lines.end());
    for (const std::string& device : kB) {
      SCOPED_TRACE(device + " [" + lines[1] + "]");
      const veldrano::compiler::testing::Errors c = CompileErrors(program, device, nullptr);
      EXPECT_EQ(c.count, 1) << Listed(c);
    }
  }
}

}  // namespace

namespace {

// The near-misses of the refused forms, run: each sets its own bit of `got`.
TEST(OneCauseBreakerRun, NearMissesRunToTheirValues) {
  const Lines program = {
      "DIM x AS BYTE", "DIM y AS BYTE", "DIM wd AS WORD", "DIM lg AS LONG", "DIM fb AS BIT",
      "DIM got AS WORD", "DIM d AS BYTE", "DIM r AS BYTE",
      "\tgot = .0",
      "\ty = .44",
      "\tIF y = .300 THEN got = got + .1\t' 300 is no byte",
      "\tIF y < .300 THEN got = got + .2",
      "\tIF y <> 0x12C THEN got = got + .4",
      "\twd = .300",
      "\tIF wd = .300 THEN got = got + .8",
      "\tlg = .70000",
      "\tIF lg = .70000 THEN got = got + .16",
      "\tIF lg > .65535 THEN got = got + .32",
      "\twd = 0xFFFF",
      "\tIF wd = .65535 THEN got = got + .64",
      "\td = y - .5",
      "\tr = 0x81",
      "\tROTATE r LEFT",
      "\tfb = .1",
      "\tIF fb = .1 THEN got = got + .128",
      "\tIF fb <> b'1' THEN got = got + .256",
      "\tSELECT CASE y",
      "\tCASE IS > .50",
      "\t\tgot = got + .512",
      "\tCASE IS >= .44",
      "\t\tgot = got + .1024",
      "\tCASE ELSE",
      "\t\tgot = got + .2048",
      "\tEND SELECT",
      "\tPAUSE 1",
      "fin:",
      "\tGOTO fin",
  };
  for (const char* device : {"16F628A", "16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p =
        veldrano::compiler::testing::RunProgramTo("one_cause_breaker", program, device, "near", "LABEL_fin", 200000);
    ASSERT_TRUE(p.sim);
    const auto at = qorsim::CblockAddresses(p.asmLines);
    auto v = [&](const char* n, int b = 1) { return qorsim::VariableValue(*p.sim, at, n, b); };
    EXPECT_EQ(v("got", 2), 2u + 4 + 8 + 16 + 32 + 64 + 128 + 1024);
    EXPECT_EQ(v("d"), 39u);
    EXPECT_EQ(v("wd", 2), 0xFFFFu);
  }
}

}  // namespace
