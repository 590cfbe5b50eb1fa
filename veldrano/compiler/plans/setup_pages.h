#pragma once
// The pages of settings that statements and the start-up code build on: what
// each names of the chip's pins, and whether the project uses it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

struct Compiler;

// What a statement needs of the project: a page of settings set up, a CCP
// module in a mode, a bit of the chip.
enum class SetUpNeed {
  None,
  Lcd,
  Glcd,
  Usart,
  Mssp,
  OneWire,
  Rc5,
  Keypad,
  Codec,
  SerialDisplay,
  Matrix,
  Motor,
  Hid,
  Ccp,  // the module of token 1 in the mode of the keyword: capture, compare or PWM
  VoltageReference,
  VoltageReferenceOutput,
  DataEeprom,  // the chip's data EEPROM
};

// The keypad's lines of each half (rows, columns) on its page.
inline constexpr std::size_t kKeypadLines = 4;

// A pin that a page's code drives as the Pin Out window leaves it: its
// function on the page ("RS"), its setting's text, and the keyword of the
// one statement that drives it where the page's others do not (RC5OUT).
struct DrivenPin {
  std::string function;
  std::string pin;
  std::string_view by = {};
};

// A page of settings that names pins, and whether the project uses it.
struct SetUpPage {
  std::string name;  // as the errors name it
  SetUpNeed need = SetUpNeed::None;
  bool setUp = false;
  std::vector<std::string> pins;
  bool everyPinNeeded = false;  // a pin left empty is refused ("none" marks one not used)
  // The pins its statements drive, which must be outputs; none where the
  // code sets its pins' directions itself (the USART, the I2C and 1-Wire
  // lines, the motors).
  std::vector<DrivenPin> driven = {};
};
std::vector<SetUpPage> SetUpPages(Compiler& c);

// The `nth` page of `need`; nullptr when there is none.
const SetUpPage* PageOf(const std::vector<SetUpPage>& pages, SetUpNeed need, std::size_t nth = 0);

// The port that a page's pin names and the chip lacks ("PORTC"); nullopt
// when every pin is on a port of the chip or names none.
std::optional<std::string> LackedPort(SymbolLookupContext& lookup, const SetUpPage& page);

// The port that the first page of `need` names and the chip lacks.
std::optional<std::string> LackedPortOf(Compiler& c, SetUpNeed need);

// The error for a page on a port the chip lacks.
std::string LackedPortText(const SetUpPage& page, const std::string& port, const std::string& device);

// The first pin that the page's statement `keyword` (lower case) drives and
// the Pin Out window makes an input, as an error naming the pin and the
// window; nullopt when none is.
std::optional<std::string> UndrivenPinText(Compiler& c, const SetUpPage& page, std::string_view keyword);

// The error for a page with a pin left empty.
std::string EmptyPinText(const std::string& page);

}  // namespace veldrano::compiler
