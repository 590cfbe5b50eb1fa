// The emitters' lines assembled with Halvoren under a hand-written head and
// run on the simulator: the variables end with the values the statements ask.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <fstream>

#include "halvoren_runner.h"
#include "simulator.h"
#include "veldrano/compiler/expr/assignment.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string HexWord(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// A name that was never placed fails the test and yields address 0, so the run still goes on. The
// comparison is case-sensitive.
int AddressOf(const ExprDevice& x, const std::string& name) {
  for (const auto& [n, a] : x.Placed())
    if (n == name) return a;
  ADD_FAILURE() << "not placed: " << name;
  return 0;
}

// A program of the given body: device include, one EQU per placed variable,
// the body at the reset address and a closing loop at "done", at a fixed
// address inside the first code page.
constexpr uint32_t kDone = 0x600;

// Collects one test program: Statement, PointAt and OnElement append to the output of the
// ExprDevice, and Run assembles all of it in the order written. Variables are declared on the
// ExprDevice before the calls that name them, and it must outlive this object, which keeps only a
// reference.
class Program {
 public:
  Program(ExprDevice& x, std::string device) : x_(x), device_(std::move(device)) {}

  // Splits the statement at spaces into the word list, checks it and emits it. "nb2 = nl 2"
  // becomes the four words nb2, =, nl and 2; the words after them are empty from the assign, so
  // nothing of the previous statement remains.
  void Statement(const std::string& statement) {
    Compiler& c = x_.c();
    LineKeyForTests::Words(c).assign(kLineTokenCount, std::string());
    std::size_t i = 0, pos = 0;
    while (pos < statement.size()) {
      std::size_t end = statement.find(' ', pos);
      if (end == std::string::npos) end = statement.size();
      // Repeated spaces give an empty piece, which takes up no word position.
      if (end > pos) LineKeyForTests::Words(c).at(static_cast<int>(i++)) = statement.substr(pos, end - pos);
      pos = end + 1;
    }
    // Its check reads it for the emitter.
    CheckStatement(c);
    if (!c.StatementErrorFlag) CompileAssignment(c);
  }

  // Points the indirect register at element `index` of an array of `width`-byte
  // elements, as the array pass does for the first line of an element access.
  void PointAt(const std::string& base, const std::string& index, int width) {
    Compiler& c = x_.c();
    const int address = AddressOf(x_, base);
    c.out.Line("        movf    " + index + ",0");
    // W already holds the index once, so width - 1 additions make index * width: index 2 of 3-byte
    // elements gives 2 + 2 + 2 = 6.
    for (int k = 1; k < width; ++k) c.out.Line("        addwf   " + index + ",0");
    // A carry out of this sum is not passed on: the high part of the address below is that of the
    // base alone, so the element must lie in the same 256-byte block as the base.
    c.out.Line("        addlw   " + HexWord(address & 0xFF));
    if (IsQor18Device(device_)) {
      c.out.Line("        movwf   FSR0L");
      c.out.Line("        movlw   " + HexWord(address >> 8));
      c.out.Line("        movwf   FSR0H");
    } else {
      c.out.Line("        movwf   FSR");
      // FSR holds eight address bits; IRP supplies the ninth.
      c.out.Line(std::string(address >= 0x100 ? "        bsf" : "        bcf") + "     STATUS,IRP");
    }
  }

  // The emitter's lines with its first line (the element access) taken over
  // by `first`, which works on the indirect register.
  template <typename Emit>
  void OnElement(const std::string& first, Emit emit) {
    // The line count before emitting is the position of the emitter's first line. An emitter that
    // writes nothing leaves no line to replace, and the assertion ends the call there.
    const std::size_t start = x_.Asm().size();
    emit();
    ASSERT_GT(x_.Asm().size(), start);
    x_.c().io.asmText.Replace(start, first);
  }

  // Assembles the collected lines, loads them into a simulator, lets init fill the registers and
  // runs to done. The simulator is handed back so that the test can read the results.
  std::unique_ptr<qorsim::Simulator> Run(const std::function<void(qorsim::Simulator&)>& init) {
    EXPECT_TRUE(x_.Diagnostics().empty()) << ::testing::PrintToString(x_.Diagnostics());
    // A short folder: the assembler refuses paths beyond 62 characters.
    static int serial = 0;
    // Process id and serial number keep parallel test processes and repeated runs apart.
    const fs::path folder = fs::temp_directory_path() /
                            ("vx" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + "_" + device_);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(fs::path(VELDRANO_DATA_DIR) / "Inc" / ("P" + device_ + ".inc"), folder / ("P" + device_ + ".inc"));
    std::ofstream out(folder / "PROG.ASM", std::ios::binary);
    out << "        LIST    p=" << device_ << "\r\n";
    out << "#include \"P" << device_ << ".inc\"\r\n";
    for (const auto& [name, address] : x_.Placed()) out << name << " EQU " << HexWord(static_cast<uint32_t>(address)) << "\r\n";
    out << "        ORG     0\r\n";
    for (const std::string& line : x_.Asm()) {
      // On the 18-series the pseudo-instruction pass turns clrw into a clear of WREG.
      const bool clrw = IsQor18Device(device_) && vb::LCase(vb::Trim(line)) == "clrw";
      out << (clrw ? std::string("        clrf    WREG") : line) << "\r\n";
    }
    // The jump takes execution from the end of the body to done; without it the run would go on
    // into unprogrammed memory. The body must end below kDone, or the closing loop would overlap
    // it.
    out << "        goto    done\r\n        ORG     " << HexWord(kDone) << "\r\ndone\r\n        goto    done\r\n        END\r\n";
    // The assembler reads the file next, so the buffered text has to be written out first.
    out.close();

    // Every device outside the 18-series runs on the 16F877A model, so another device in the
    // suite's list needs a choice of its own here.
    auto sim = qorsim::Simulator::Create(IsQor18Device(device_) ? qorsim::Device18F452() : qorsim::Device16F877A());
    sim->LoadImage(qorsim::AssembleAndLoad(folder / "PROG.ASM", {"/q", "/p" + device_}));
    fs::remove_all(folder);
    sim->SetLabel("done", kDone);
    sim->Reset();
    init(*sim);
    // The limit makes a body that never reaches done fail instead of hanging.
    EXPECT_EQ(sim->RunUntilLabel("done", 10000), qorsim::StopReason::kReached);
    return sim;
  }

 private:
  ExprDevice& x_;
  std::string device_;
};

// Multi-byte values, low byte first.
void Store(qorsim::Simulator& sim, int address, uint32_t value, int bytes) {
  // 0x123456 in three bytes is stored as 0x56, 0x34, 0x12.
  for (int k = 0; k < bytes; ++k) sim.Write(static_cast<uint32_t>(address + k), static_cast<uint8_t>(value >> (8 * k)));
}
uint32_t Load(const qorsim::Simulator& sim, int address, int bytes) {
  uint32_t value = 0;
  // Reads from the top byte down, each step moving the earlier bytes up: 0x12, 0x1234, 0x123456.
  for (int k = bytes - 1; k >= 0; --k) value = value << 8 | sim.Read(static_cast<uint32_t>(address + k));
  return value;
}

// Names such as b and w are reserved words of the assembler; the variables here avoid them.
class ExprAssembly : public ::testing::TestWithParam<const char*> {};

TEST_P(ExprAssembly, AssignmentsLeaveTheAssignedValues) {
  const std::string device = GetParam();
  ExprDevice x(device);
  for (const char* name : {"nb", "nb2"}) x.Byte(name);
  for (const char* name : {"nw", "nw2"}) x.Word(name);
  for (const char* name : {"nl", "nl2"}) x.Long(name);
  // Both bits lie in WREG5, led as bit 0 and button as bit 1; the values stored and expected there
  // depend on it.
  x.Bit("led");
  x.Bit("button");
  Program p(x, device);
  // Later statements read what earlier ones assigned, so the order matters: nw2 takes the 5 of nb,
  // and nb2 takes byte 2 of nl, the 0x12 of 0x123456.
  for (const char* s : {"nb = .5", "nw = .1000", "nl = 0x123456", "nw2 = nb", "nl2 = nw", "nb2 = nl 2",
                        "led = button", "button = .0"})
    p.Statement(s);
  auto at = [&x](const char* name) { return AddressOf(x, name); };
  auto sim = p.Run([&](qorsim::Simulator& s) {
    // All ones beforehand show whether widening clears the upper bytes: nw2 must become 0x0005,
    // not 0xFF05.
    Store(s, at("nw2"), 0xFFFF, 2);
    Store(s, at("nl2"), 0xFFFFFF, 3);
    Store(s, at("WREG5"), 0x02, 1);  // led clear, button set
  });
  EXPECT_EQ(Load(*sim, at("nb"), 1), 5u);
  EXPECT_EQ(Load(*sim, at("nw"), 2), 1000u);
  EXPECT_EQ(Load(*sim, at("nl"), 3), 0x123456u);
  EXPECT_EQ(Load(*sim, at("nw2"), 2), 5u);
  EXPECT_EQ(Load(*sim, at("nl2"), 3), 1000u);
  EXPECT_EQ(Load(*sim, at("nb2"), 1), 0x12u);
  EXPECT_EQ(Load(*sim, at("WREG5"), 1), 1u);  // led copied from button, then button cleared
}

TEST_P(ExprAssembly, IncDecAndClearCarryThroughTheBytes) {
  const std::string device = GetParam();
  ExprDevice x(device);
  x.Byte("nb");
  for (const char* name : {"nw", "nw2", "nw3"}) x.Word(name);
  for (const char* name : {"nl", "nl2", "nl3"}) x.Long(name);
  Program p(x, device);
  std::string operand;
  for (const char* name : {"nb", "nl2", "nw3"}) EmitDec(x.c(), operand = name);
  for (const char* name : {"nw", "nw2", "nl"}) EmitInc(x.c(), operand = name);
  EmitClear(x.c(), "nl3");
  auto at = [&x](const char* name) { return AddressOf(x, name); };
  auto sim = p.Run([&](qorsim::Simulator& s) {
    Store(s, at("nw"), 0x00FF, 2);
    Store(s, at("nw2"), 0x0100, 2);
    // The low byte goes from 1 to 0 without a borrow, so the high byte must stay 1.
    Store(s, at("nw3"), 0x0101, 2);
    Store(s, at("nl"), 0xFFFFFF, 3);
    // The borrow passes through two bytes: both 0x00 become 0xFF and the top 0x01 becomes 0x00.
    Store(s, at("nl2"), 0x010000, 3);
    Store(s, at("nl3"), 0xABCDEF, 3);
  });
  // init leaves nb alone, so 0 - 1 = 0xFF relies on the simulator's memory starting at zero.
  EXPECT_EQ(Load(*sim, at("nb"), 1), 0xFFu);
  EXPECT_EQ(Load(*sim, at("nw"), 2), 0x0100u);
  EXPECT_EQ(Load(*sim, at("nw2"), 2), 0x0101u);
  EXPECT_EQ(Load(*sim, at("nw3"), 2), 0x0100u);
  EXPECT_EQ(Load(*sim, at("nl"), 3), 0u);
  EXPECT_EQ(Load(*sim, at("nl2"), 3), 0x00FFFFu);
  EXPECT_EQ(Load(*sim, at("nl3"), 3), 0u);
}

TEST_P(ExprAssembly, VariableIndexElementsStepThroughTheirBytes) {
  const std::string device = GetParam();
  const std::string indf = IsQor18Device(device) ? "INDF0" : "INDF";
  ExprDevice x(device);
  x.Byte("ni");
  x.Byte("nj");
  x.Word("na", 4);
  x.Long("nc", 3);
  Program p(x, device);
  std::string operand;
  // An emitter may leave the indirect register on a later byte, so the pointer is set anew before
  // each one.
  p.PointAt("na", "ni", 2);
  p.OnElement("        incf    " + indf + ",1", [&] { EmitInc(x.c(), operand = "na(ni)"); });
  p.PointAt("nc", "ni", 3);
  p.OnElement("        incf    " + indf + ",1", [&] { EmitInc(x.c(), operand = "nc(ni)"); });
  p.PointAt("nc", "nj", 3);
  p.OnElement("        clrf    " + indf, [&] { EmitClear(x.c(), "nc(nj)"); });
  auto at = [&x](const char* name) { return AddressOf(x, name); };
  auto sim = p.Run([&](qorsim::Simulator& s) {
    Store(s, at("ni"), 2, 1);
    Store(s, at("nj"), 1, 1);
    // The pattern in the neighbours shows a write outside the element; element 2, at offset 2 * 2
    // = 4, gets its own value next.
    for (int e = 0; e < 4; ++e) Store(s, at("na") + 2 * e, 0x1111, 2);
    Store(s, at("na") + 4, 0x00FF, 2);
    Store(s, at("nc"), 0x222222, 3);
    Store(s, at("nc") + 3, 0xABCDEF, 3);
    // Element 2 starts at offset 2 * 3 = 6, and its two low bytes of 0xFF make the carry take both
    // steps of the indirect register.
    Store(s, at("nc") + 6, 0x00FFFF, 3);
  });
  EXPECT_EQ(Load(*sim, at("na") + 4, 2), 0x0100u);
  EXPECT_EQ(Load(*sim, at("na") + 2, 2), 0x1111u);
  EXPECT_EQ(Load(*sim, at("na") + 6, 2), 0x1111u);
  EXPECT_EQ(Load(*sim, at("nc") + 6, 3), 0x010000u);
  EXPECT_EQ(Load(*sim, at("nc") + 3, 3), 0u);
  EXPECT_EQ(Load(*sim, at("nc"), 3), 0x222222u);
}

INSTANTIATE_TEST_SUITE_P(Devices, ExprAssembly, ::testing::Values("16F877A", "18F452"));

}  // namespace
