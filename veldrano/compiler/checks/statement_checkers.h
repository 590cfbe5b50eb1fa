#pragma once
// The checkers that CheckStatement picks by keyword. Each tests the tokens of
// one statement and posts its diagnostics; what the statement needs of the
// project's settings is checked before, by its need (setup_needs.h).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "veldrano/compiler/checks/checks_common.h"

namespace veldrano::compiler {

using Checker = void (*)(StatementCheck&);

// Declarations, control flow and assignments.
void CheckLabel(StatementCheck& k);
void CheckAssignment(StatementCheck& k);
void CheckDim(StatementCheck& k);
// What DIM gives its emitter: the name, its bound, the type and a pin's bit.
DimLine ReadDimLine(StatementCheck& k);
void CheckIf(StatementCheck& k);
// Whether the statement after THEN, at token `at`, is one word that no
// statement begins with: the line is a block IF's, written wrong.
bool BareWordAfterThen(StatementCheck& k, int at);
// The comparisons write the condition `left op right` (else text 37).
bool ConditionWritten(StatementCheck& k, const OperandValue& left, const std::string& op, const OperandValue& right);
// A constant of a condition is a number the comparison with `other` takes (else text 21).
bool ConditionConstantFits(StatementCheck& k, const TokenLiteral& constant, const std::string& other);
void CheckEndIf(StatementCheck& k);
void CheckFor(StatementCheck& k);
void CheckNext(StatementCheck& k);
void CheckDo(StatementCheck& k);
void CheckLoop(StatementCheck& k);
void CheckExit(StatementCheck& k);
// Where a line stands to the block of `kind`: it closes it, as the innermost
// block; it goes on in it (CASE), as the innermost; or it stands anywhere
// inside it (EXIT FOR, EXIT DO).
enum class BlockReach : uint8_t { Closes, GoesOn, Inside };
// Whether that block is open in the SUB, or the main program, that holds the
// line, and reached as `reach` says; else one error at the line: the
// `withoutText` of a line without its block, or the text of the inner block
// it would leave open. A closing line, or a CASE, without its block where an
// earlier line owes one (see BlockNesting::owedClosers) is refused without
// an error of its own.
bool InItsBlock(StatementCheck& k, BlockKind kind, BlockReach reach, int withoutText);
// Whether the first statement line after `line` is a CASE, or lies past the look-ahead.
bool CaseFollows(Compiler& c, long line);
// Whether the statement at token `at` leaves the interrupt handler it runs
// in: GOTO, EXIT, RETURN, END, a block word, or a one-line IF whose
// statement does.
bool LeavesHandler(StatementCheck& k, int at);
// The FOR around the innermost one whose counter the NEXT line names; nullptr
// when it names none, or the innermost's.
const OpenBlock* NamedOuterFor(StatementCheck& k);

// USART, DS1820IN, SOUND, digit conversions.
void CheckUsart(StatementCheck& k);
void CheckSound(StatementCheck& k);
void CheckDecAsc(StatementCheck& k);
// DECASC and DECBCD: the token of the last digit, after the value's digits
// from token 2 on (3 for a byte, 5 for a WORD, 8 for a LONG).
int DecAscLastDigit(StatementCheck& k);

// Character LCD.
// ROTATE LCD and ROTATE CURSOR: the direction is known.
void CheckLcdRotate(StatementCheck& k);

// Blocks and timing.
void CheckSelectCase(StatementCheck& k);
void CheckSub(StatementCheck& k);
void CheckEndFunction(StatementCheck& k);
void CheckTimer(StatementCheck& k);
void CheckCount(StatementCheck& k);
void CheckPause(StatementCheck& k);
void CheckSleep(StatementCheck& k);

// What the emitter can build, on the operands as read (the table's
// `builds`): DISPLAYEX and DISPLAYBCD (bytes and clock), SOUND (the tone's
// timing at the oscillator), LOCATE (the address of the place), GLCD
// LOADBMP (the picture), INPUT (a code for every key).
void CheckDisplayBuilds(StatementCheck& k);
void CheckSoundBuilds(StatementCheck& k);
void CheckLocateBuilds(StatementCheck& k);
void CheckKeypadBuilds(StatementCheck& k);
void CheckGlcdBuilds(StatementCheck& k);

// Pins and small settings.
void CheckCursor(StatementCheck& k);
void CheckRotate(StatementCheck& k);
void CheckPulse(StatementCheck& k);

// On-chip and attached peripherals.
void CheckPwm(StatementCheck& k);
void CheckCaptureCompare(StatementCheck& k);
// The CCP modules of the chip: CCPR1L.. or ECCPR1L.. up to the first it lacks.
int64_t CcpModuleCount(StatementCheck& k);
// The largest module number a CCP statement takes: the chip's last module;
// on a chip without any, the statements' largest (6), a module never set up.
int64_t CcpModuleLargest(StatementCheck& k);
void CheckRead(StatementCheck& k);
void CheckGetPut(StatementCheck& k);
void CheckVout(StatementCheck& k);
void CheckGp2In(StatementCheck& k);
void CheckMotor(StatementCheck& k);

// Graphic LCD, dot-matrix display, USB HID.
void CheckGlcd(StatementCheck& k);
void CheckMatrix(StatementCheck& k);
void CheckHid(StatementCheck& k);

// A bitmap that LOADBMP converted: its file (a full path) and size.
using GlcdBitmapSlot = GlcdBitmapEntry;
// The GLCD check with the bitmaps registered so far.
void CheckGlcd(StatementCheck& k, std::span<const GlcdBitmapSlot> bitmaps);

// True when the first and the last character are both a double quote.
bool IsQuoted(std::string_view text);

}  // namespace veldrano::compiler
