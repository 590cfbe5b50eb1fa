#pragma once
// The statement emitters that the dispatcher and the compile driver call.
// Each takes its statement from what the check read (Compiler::operands or
// Compiler::checked) unless arguments are named, appends its lines and posts
// its own diagnostics.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/checked_lines.h"

namespace veldrano::compiler {

struct Compiler;

// Replaces the first "'" of SourceLines(CurrentLine) by ";" and appends the line.
void EmitCommentLine(Compiler& c);

void EmitLabel(Compiler& c);
// The label that a label line defines: the text before its ":".
std::string SourceLabel(const std::string& line);
void EmitGoto(Compiler& c);
void EmitCall(Compiler& c);
void EmitReturn(Compiler& c);
void EmitAsmLine(Compiler& c);
void EmitSub(Compiler& c);
// The heading of the handler of flag `name`, and the end of the open handler.
void EmitSubHeading(Compiler& c, const std::string& name);
void EmitEndSub(Compiler& c);
// A one-line IF: the statement after THEN, as its words, and the number of
// the label past it.
struct OneLineThen {
  std::vector<std::string> statement;
  int32_t exitNumber = 0;
};
// The IF line's conditions and jumps. A block IF opens its block; a one-line
// IF returns its statement, which the caller compiles before EmitOneLineIfEnd.
std::optional<OneLineThen> EmitIf(Compiler& c);
void EmitOneLineIfEnd(Compiler& c, const OneLineThen& then);
void EmitEndIf(Compiler& c);
void EmitSelectCase(Compiler& c);
// FOR variable = start TO limit [STEP step]: the head of the loop, whose
// end test NEXT writes. A motor loop jumps from its head straight to the
// test, at "LABEL_MOTOR_" & LabelCounter.
void EmitForHead(Compiler& c, const ForHead& head, bool motorLoop);
void EmitFor(Compiler& c, bool fromMotor);
void EmitNext(Compiler& c);
// NEXT whose end test takes one length on every pass, gathering in the byte
// register `evenScratch` (a timed loop's); the plain test when it is empty.
void EmitTimedNext(Compiler& c, const std::string& evenScratch);
void EmitDo(Compiler& c);
void EmitLoop(Compiler& c);
void EmitExit(Compiler& c);
// A refused block line still opens or closes its block, as written, with no
// code: its partner is not refused for it, and writes no code either.
void KeepBlockOfRefusedIf(Compiler& c);
void KeepBlockOfRefusedEndIf(Compiler& c);
void KeepBlockOfRefusedFor(Compiler& c, const std::string& counter);
// Closes the FOR numbered `named`, else the innermost.
void KeepBlockOfRefusedNext(Compiler& c, std::optional<int32_t> named = std::nullopt);
void KeepBlockOfRefusedDo(Compiler& c);
void KeepBlockOfRefusedLoop(Compiler& c);
void KeepBlockOfRefusedSelect(Compiler& c);
void KeepBlockOfRefusedEndSelect(Compiler& c);
void EmitDecAsc(Compiler& c);
// DISPLAYEX and DISPLAYBCD.
void EmitDisplayHex(Compiler& c);
void EmitDisplaySegments(Compiler& c);
void EmitEndFunction(Compiler& c);

// Index 0..254 of the FUNCTION entry with that name (upper case compared);
// 255 when the name is empty or not there.
uint8_t FindFunction(Compiler& c, const std::string& name);

}  // namespace veldrano::compiler
