// DO ... LOOP [WHILE | UNTIL condition] and EXIT DO / EXIT FOR.
#include <algorithm>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/expr/comparison_generator.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

struct Negation {
  std::string_view written;
  std::string_view tested;  // the operator whose false case repeats the loop
};

// LOOP WHILE repeats while the condition holds: the test gets its negation.
constexpr Negation kWhileOperators[] = {
    {"=", "<>"}, {"><", "="}, {"<>", "="}, {"#", "="}, {">=", "<"}, {"=>", "<"},
    {"<=", ">"}, {"=<", ">"}, {"<", ">="}, {">", "<="},
};

const Negation* FindOperator(const std::string& op) {
  auto it = std::find_if(std::begin(kWhileOperators), std::end(kWhileOperators),
                         [&](const Negation& n) { return n.written == op; });
  return it == std::end(kWhileOperators) ? nullptr : &*it;
}

// LOOP tests one condition: a line that goes on with AND or OR is refused
// rather than compiled as its first condition alone.
void EmitLoopTest(Compiler& c, const LoopLine& loop) {
  if (!loop.further.empty()) {
    PostStatementError(c, loop.further, 30);
    return;
  }
  const Negation* entry = FindOperator(loop.comparison.op);
  if (!entry) {
    PostStatementError(c, std::string(), 30);
    return;
  }
  const std::string op(loop.form == "WHILE" ? entry->tested : entry->written);
  EmitCompare(c, loop.comparison.left, loop.comparison.right, op);
}

}  // namespace

namespace {

NumberedBlocks Dos(BlockStacks& b) { return {b.DoOpenCount, b.DoSerial, b.DoCurrent, b.DoClosed}; }

int32_t OpenDo(BlockStacks& b, bool refused) {
  const int32_t d = OpenNumberedBlock(Dos(b));
  BlockEntry(b.DoRefused, d) = refused;
  return d;
}

void CloseDo(BlockStacks& b) { CloseNumberedBlock(Dos(b)); }

}  // namespace

void EmitDo(Compiler& c) {
  const int32_t d = OpenDo(Blocks(c), false);
  c.out.Line("LABELDO" + std::to_string(d));
  AppendClrwdt(c);
}

void EmitLoop(Compiler& c) {
  BlockStacks& b = Blocks(c);
  const int32_t d = b.DoCurrent;
  CloseDo(b);  // whatever its test makes of the line
  const LoopLine& loop = c.checked.loop;
  if (loop.form == "WHILE" || loop.form == "UNTIL") EmitLoopTest(c, loop);
  AppendGoto(c, "LABELDO" + std::to_string(d));
  c.out.Line("LABELLOOP" + std::to_string(d));
}

void KeepBlockOfRefusedDo(Compiler& c) { OpenDo(Blocks(c), true); }

void KeepBlockOfRefusedLoop(Compiler& c) {
  BlockStacks& b = Blocks(c);
  if (b.DoOpenCount > 0) CloseDo(b);
  else ++b.DoOrphans;
}

void EmitExit(Compiler& c) {
  const BlockStacks& b = Blocks(c);
  const std::string& word = c.checked.exitWord;
  const std::string kind = vb::UCase(word);
  if (kind == "DO") AppendGoto(c, "LABELLOOP" + std::to_string(b.DoCurrent));
  else if (kind == "FOR") AppendGoto(c, "LABELNEXT" + std::to_string(b.ForCurrent));
  else PostStatementError(c, word, 31);
}

}  // namespace veldrano::compiler
