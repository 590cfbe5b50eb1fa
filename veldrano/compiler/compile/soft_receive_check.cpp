// The software USART's receive beside interrupts, judged on the finished
// program: an interrupt served between the start bit's fall and the call
// makes the call late by the whole of its service, which the receive's
// windows must take.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/interrupt_service.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/skeleton/interrupt_section.h"
#include "veldrano/compiler/statements/usart_statements.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The most passes of a loop of the finished program: those the build
// recorded where it wrote the loop (a FOR of number bounds, a delay, an
// arithmetic routine); unknown for every other loop, the program's own (a
// FOR of variable bounds, DO, a jump back to a label or from an ASM line)
// and any routine's that records none.
std::optional<int64_t> PassesOf(Compiler& c, std::size_t jump, std::string_view label) {
  if (c.asmOrigins.UserText(jump)) return std::nullopt;
  const auto known = c.loopPasses.find(std::string(label));
  if (known == c.loopPasses.end()) return std::nullopt;
  return known->second;
}

}  // namespace

void CheckSoftReceiveBesideInterrupts(Compiler& c) {
  if (c.model.device.Features.HasUsart) return;
  const std::vector<std::string> lines = c.io.asmText.CopyAll();
  const std::string call = AsmInstruction("call", "LABEL_USART_Receive");
  const auto first = std::find(lines.begin(), lines.end(), call);
  if (first == lines.end()) return;
  const std::optional<int32_t> room = SoftReceiveInterruptRoom(c);
  if (!room) return;
  const std::shared_ptr<const WrittenProgram> reading = ReadWrittenProgram(c, lines);
  const WrittenProgram& program = *reading;
  const CycleCounter count = CyclesOf(c, program);
  // Both priorities may come one after the other between the fall and the call.
  const LoopPasses passes = [&c](std::size_t jump, std::string_view label) { return PassesOf(c, jump, label); };
  const InterruptService high = LongestInterruptService(program, kHighVectorMarker, count, passes);
  const InterruptService low = LongestInterruptService(program, kLowVectorMarker, count, passes);
  const bool lowServed = c.model.AnyLowPriority;
  const bool bounded = high.bounded && (!lowServed || low.bounded);
  if (bounded && static_cast<long long>(high.cycles) + (lowServed ? low.cycles : 0) <= *room) return;
  // The receives the program calls; one inside a handler has no interrupt
  // beside it.
  for (std::size_t at = static_cast<std::size_t>(first - lines.begin()); at < lines.size(); ++at) {
    if (lines[at] != call || high.reached.count(at) || low.reached.count(at)) continue;
    if (c.causesPosted.insert("soft USART rate").second)
      AddProgramLineError(c, at, "USART " + vb::Trim(c.model.Rs232Settings.Cob3) + " - " + LoadText(18));
    return;
  }
}

}  // namespace veldrano::compiler
