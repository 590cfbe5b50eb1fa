#pragma once
// The character LCD: the driver routines written once per build and the code
// of its statements; the keypad's INPUT. The start-up code sets up its pins.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {

struct Compiler;

// The control pins and their PinAssignment entries.
struct LcdControlPin {
  const char* role;
  std::size_t entry;
};
inline constexpr LcdControlPin kLcdControlPins[] = {{"RS", 0}, {"RW", 1}, {"E", 2}};
// Whether the library reads the busy flag: RW is a pin of its own then.
bool LcdBusyFlagUsed(const ProjectModel& m);

// The controller's fixed commands.
inline constexpr int64_t kLcdEntryMode = 0x06;  // entry mode: increment, no shift
inline constexpr int64_t kLcdHome = 0x02;       // return home
inline constexpr int64_t kLcdShiftDisplayLeft = 0x18;
inline constexpr int64_t kLcdShiftDisplayRight = 0x1C;
inline constexpr int64_t kLcdShiftCursorLeft = 0x10;
inline constexpr int64_t kLcdShiftCursorRight = 0x14;

// The bsf / bcf of the LCD pin `role` ("RS", "RW" or "E"); nothing for RW
// without the busy test, nor for another role.
void EmitLcdPinSet(Compiler& c, const std::string& role);
void EmitLcdPinClear(Compiler& c, const std::string& role);

// What refuses LOCATE line column: a line other than 1 to 4, or an address
// (the line's address from the settings and the column) beyond a 16-bit
// integer; nullopt when it can be built.
std::optional<std::string> LcdLocateRefusal(const ProjectModel& m, int64_t line, int64_t column);
// The display-data address of LOCATE line column, as decimal text.
int64_t ComputeLcdLocateAddress(Compiler& c, int64_t line, int64_t column);

// The driver routines, in the order the library writes them.
// Whether every wait of the library (the Reset Time before each byte, Clear's
// and Home's, power-on and wake-up) fits a delay at this oscillator.
bool LcdDelaysFit(const Compiler& c);
void EmitLcdResetRoutine(Compiler& c);
void EmitLcdComRoutine(Compiler& c);
void EmitLcdCommRoutine(Compiler& c);
void EmitLcdBusyRoutine(Compiler& c);
void EmitLcdLocRoutine(Compiler& c);
void EmitLcdPrintRoutine(Compiler& c);
// After Clear or Return Home: the call of the rest of the wait they need
// when the wait before the next byte is shorter (no busy flag); else nothing.
void EmitLcdLongCommandWait(Compiler& c);
// The lines after "call LABEL_LCDCom" (or LABEL_LCDprint) that send the low
// nibble on a 4-bit bus; `second` is LABEL_LCDCom1 or LABEL_LCDprint1.
void EmitLcdNibbleTail(Compiler& c, const std::string& second);

// The statements; each writes the library first when the build has none yet.
void EmitLcdPrint(Compiler& c, const std::string& keyword, const std::vector<OperandValue>& items);
void EmitLcdLocate(Compiler& c, int64_t line, int64_t column);
void EmitLcdCursor(Compiler& c, bool cursor, bool blink);
void EmitLcdClear(Compiler& c);
void EmitLcdDisplay(Compiler& c, bool on);
// ROTATE LCD | CURSOR direction: kShiftLeft or 0; any other shifts nothing.
void EmitLcdShift(Compiler& c, bool display, std::optional<int64_t> direction);
void EmitLcdReset(Compiler& c);
// The emitter of the LCD statements (PRINT, LOCATE, CLS, LCD ..., ROTATE LCD).
void EmitLcdStatement(Compiler& c);

// INPUT target [byte]: the key held down, or the "no key" code.
// What refuses INPUT at these keypad settings: a line's pin that is no port
// pin of the chip, or the first enabled key without a code of one character;
// nullopt when the scan builds.
std::optional<std::string> KeypadInputRefusal(Compiler& c);
void EmitKeypadInput(Compiler& c, const std::string& target, std::optional<int64_t> byte);
// INPUT's emitter: its operands as read.
void EmitKeyboardInput(Compiler& c);

}  // namespace veldrano::compiler
