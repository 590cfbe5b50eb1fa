/*
 * Turns the project's peripheral settings into rows of pins and compares pin directions with those
 * the peripherals need. BuildConnectionRows runs through the blocks in a fixed order, and a
 * RowWriter appends their rows to one vector. Blocks with plain settings are tables of getters
 * that AddPlainBlock walks; the others have functions of their own, because their rows depend on
 * device look-ups or on numbered entries. DirectionOfPin parses the pin text and reads the
 * direction table. The look-ups share one context, whose FoundRegister a later look-up may
 * overwrite.
 */
#include "veldrano/ui/setup/device_connections.h"

#include <functional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::setup {

namespace {

constexpr int kInput = 1;
constexpr int kOutput = 0;
constexpr const char* kUndefined = "non definita";
constexpr const char* kError = "Error";

// The port index and bit range of a pin text; none outside the four forms.
struct PinBits {
  int port = 0;
  int first = 0;
  int last = 0;
  bool run = false;
};

// Character n (counted from 1), or 0 past the end.
char At(std::string_view text, std::size_t n) { return n <= text.size() ? text[n - 1] : '\0'; }

// Bits 0 to 7 only. The zero that At gives past the end of a text fails here as well, so a pin
// text that is too short is refused.
std::optional<int> Digit(char c) {
  if (c < '0' || c > '7') return std::nullopt;
  return c - '0';
}

// Works by fixed positions counted from 1: in "PORTC,4" the fifth character gives port 2 and the
// seventh gives bit 4 as both first and last; in "PORTB0/3" the slash in seventh place marks a
// run, with bits 0 and 3 on either side of it.
std::optional<PinBits> ParsePin(std::string_view pin) {
  PinBits bits;
  std::size_t firstAt = 0;
  std::size_t lastAt = 0;
  // GPIO has no port letter, so its digits stand one place earlier: "GPIO,2" is bit 2 and
  // "GPIO0/3" is bits 0 to 3.
  if (pin.find("GPIO") != std::string_view::npos) {
    bits.port = 0;
    bits.run = At(pin, 6) == '/';
    firstAt = bits.run ? 5 : 6;
    lastAt = bits.run ? 7 : 6;
  } else {
    const char letter = At(pin, 5);
    // Keeps the port below kPortLimit, since DirectionOfPin uses it as an index without a further
    // check.
    if (letter < 'A' || letter - 'A' >= kPortLimit) return std::nullopt;
    bits.port = letter - 'A';
    bits.run = At(pin, 7) == '/';
    firstAt = bits.run ? 6 : 7;
    lastAt = bits.run ? 8 : 7;
  }
  const std::optional<int> first = Digit(At(pin, firstAt));
  const std::optional<int> last = Digit(At(pin, lastAt));
  if (!first || !last) return std::nullopt;
  bits.first = *first;
  bits.last = *last;
  return bits;
}

// Adds rows to the list; the first row of a block carries its label.
class RowWriter {
 public:
  RowWriter(ProjectModel& model, std::vector<ConnectionRow>& rows) : model_(model), rows_(rows) {}

  // The returned reference points into the vector, so it must be used up before the next Add,
  // which may move the rows. A row without a label gets no icon.
  ConnectionRow& Add(const std::string& item, int icon, const std::string& function, const std::string& port) {
    ConnectionRow& row = rows_.emplace_back();
    row.item = item;
    row.icon = item.empty() ? 0 : icon;
    row.function = function;
    row.port = port;
    return row;
  }
  // A row with a direction check.
  void Checked(const std::string& item, int icon, const std::string& function, const std::string& pin, int required,
               bool markErrors = true) {
    ConnectionRow& row = Add(item, icon, function, pin);
    const PinDirectionCheck check = DirectionOfPin(model_.PinDirection, pin, required);
    row.direction = check.text;
    // An empty ok does not equal false, so a blank pin leaves the check column empty.
    if (markErrors && check.ok == false) row.check = kError;
  }

 private:
  ProjectModel& model_;
  std::vector<ConnectionRow>& rows_;
};

// The getter returns a reference, so the lambda given for it must name a reference as its return
// type; one that returned a copy would leave the reference dangling.
struct BlockPin {
  const char* function;
  std::function<const std::string&(const ProjectModel&)> pin;
  int required;
};

// A block whose rows all get the direction check.
struct PlainBlock {
  const char* item;
  int icon;
  std::function<bool(const ProjectModel&)> shown;
  std::vector<BlockPin> pins;
};

// The pin of the device's own bit named `bit` ("PORTC,4"), none when absent.
std::optional<std::string> DeviceBitPin(SymbolLookupContext& lookup, const std::string& bit) {
  // A look-up that succeeds leaves the bit's place in FoundRegister. The range is checked before
  // the map is read, because a place outside it has no name to give.
  if (!FindBitSymbol(lookup, bit, "")) return std::nullopt;
  const FoundRegister& found = lookup.device.FoundRegister;
  if (!RegisterMap::InRange(found.Bank, found.Address)) return std::nullopt;
  const RegisterMap& map = lookup.device.RegisterMap;
  return map(found.Bank, found.Address, 0).RegisterName + "," + std::to_string(found.Bit);
}

// On a device with SSPCON2 the pins come from its own bits sda and scl and the rows have no
// direction check; "Data Sheet" is shown where the device has no such bit. Other devices use the
// two pins chosen in the project, both checked as inputs.
void AddMsspRows(RowWriter& out, ProjectModel& model, SymbolLookupContext& lookup) {
  const bool devicePins = IsDeviceRegister(lookup, "SSPCON2");
  struct Line {
    const char* function;
    const std::string& pin;
    const char* bit;
  };
  const Line lines[] = {{"SDA", model.SSp.IC2sda, "sda"}, {"SCL", model.SSp.IC2scl, "scl"}};
  bool first = true;
  for (const Line& line : lines) {
    const std::string item = first ? "MSSP" : "";
    first = false;
    if (!devicePins) {
      out.Checked(item, 11, line.function, line.pin, kInput);
      continue;
    }
    out.Add(item, 11, line.function, DeviceBitPin(lookup, line.bit).value_or("Data Sheet"));
  }
}

void AddCounterRows(RowWriter& out, ProjectModel& model, SymbolLookupContext& lookup) {
  const bool gpio = FindRegisterSymbol(lookup, "GPIO");
  // Collects the enable values of the counters already passed, so that the label goes to the first
  // row even when COUNT0 is off.
  int lower = 0;
  for (int n = 0; n < 4; ++n) {
    const int enable = model.CounterSettings[static_cast<std::size_t>(n)].ENABLE;
    if (enable == 1) {
      // Counter 2 takes GPIO,2 on a device with GPIO and PORTB,6 otherwise.
      const std::string pin = gpio ? "GPIO," + std::to_string(n) : "PORTB," + std::to_string(n + 4);
      out.Checked(lower == 0 ? "COUNT" : "", 12, "COUNT" + std::to_string(n), pin, kInput);
    }
    lower |= enable;
  }
}

void AddMotorRows(RowWriter& out, ProjectModel& model) {
  int lower = 0;
  for (int n = 1; n <= 3; ++n) {
    const MotorSettings& motor = model.Mot[static_cast<std::size_t>(n - 1)];
    if (motor.InUse()) {
      out.Checked(lower == 0 ? "MOTOR" : "", 14, "MOTOR " + std::to_string(n), motor.Port, kOutput);
    }
    lower |= motor.InUse();
  }
}

// The names here are bit names, not pin texts, so each is looked up in the device first; one that
// the device lacks is marked as an error.
void AddGp2Rows(RowWriter& out, ProjectModel& model, SymbolLookupContext& lookup) {
  for (int n = 0; n < static_cast<int>(model.GP2.MMpin.size()); ++n) {
    const std::string& name = model.GP2.MMpin[static_cast<std::size_t>(n)];
    // The first row appears even without a name, to carry the block's label; later empty names
    // give no row.
    if (n > 0 && name.empty()) continue;
    ConnectionRow& row = out.Add(n == 0 ? "GP2" : "", 18, "Pin GP2-" + std::to_string(n), name);
    if (name.empty()) continue;
    if (const std::optional<std::string> pin = DeviceBitPin(lookup, name)) {
      const PinDirectionCheck check = DirectionOfPin(model.PinDirection, *pin, kInput);
      row.direction = check.text;
      if (check.ok == false) row.check = kError;
    } else {
      row.check = kError;
    }
  }
}

// The pin text a row reads from the project.
#define PIN(expr) [](const ProjectModel& m) -> const std::string& { return expr; }

const std::vector<PlainBlock>& BlocksBeforeMssp() {
  static const std::vector<PlainBlock> blocks = {
      {"RS232", 4, [](const ProjectModel& m) { return m.Rs232Settings.Cek232; },
       {{"TX", PIN(m.Rs232Settings.Cob2), kOutput}, {"RX", PIN(m.Rs232Settings.Cob1), kInput}}},
  };
  return blocks;
}

void AddPlainBlock(RowWriter& out, const ProjectModel& model, const PlainBlock& block) {
  if (!block.shown(model)) return;
  bool first = true;
  for (const BlockPin& entry : block.pins) {
    out.Checked(first ? block.item : "", block.icon, entry.function, entry.pin(model), entry.required);
    first = false;
  }
}

PlainBlock LcdBlock(const ProjectModel& model) {
  auto assigned = [](std::size_t k) {
    return [k](const ProjectModel& m) -> const std::string& { return m.PinAssignment[k]; };
  };
  PlainBlock block{"Display LCD", 6, [](const ProjectModel& m) { return m.LcdSettings.Cek5[4] == 1; }, {}};
  block.pins.push_back({"RS", assigned(0), kOutput});
  // This row depends on a setting, so the block is built anew for each list rather than held in a
  // static table.
  if (model.LcdSettings.BusyTest) block.pins.push_back({"RW", assigned(1), kOutput});
  block.pins.push_back({"E", assigned(2), kOutput});
  block.pins.push_back({"BIT", assigned(3), kOutput});
  return block;
}

PlainBlock KeyboardBlock() {
  PlainBlock block{"Keyboard", 9, [](const ProjectModel& m) { return m.KeypadSettings.KeybEnable == 1; }, {}};
  for (std::size_t k = 4; k < 12; ++k) {
    // PinAssignment 4 to 7 are the outputs, 8 to 11 the inputs; 0 to 3 belong to the display.
    block.pins.push_back({k < 8 ? "PIN OUTPUT" : "PIN INPUT",
                          [k](const ProjectModel& m) -> const std::string& { return m.PinAssignment[k]; },
                          k < 8 ? kOutput : kInput});
  }
  return block;
}

const std::vector<PlainBlock>& BlocksAfterCounters() {
  static const std::vector<PlainBlock> blocks = {
      {"DISPLAY BCD", 13, [](const ProjectModel& m) { return m.DisplaySettings.DispEnable == 1; },
       {{"DATA ENABLED", PIN(m.DisplaySettings.COB6[0]), kOutput},
        {"SERIAL DATA", PIN(m.DisplaySettings.COB6[1]), kOutput},
        {"CLOCK", PIN(m.DisplaySettings.COB6[2]), kOutput}}},
  };
  return blocks;
}

const std::vector<PlainBlock>& BlocksAfterMotors() {
  static const std::vector<PlainBlock> blocks = {
      {"MM53200", 15, [](const ProjectModel& m) { return m.Mm53200Settings.Abi53200; },
       {{"RX INPUT", PIN(m.Mm53200Settings.Port53200), kInput},
        {"TX OUPUT", PIN(m.Mm53200Settings.PortTX53200), kOutput}}},
      {"RC5", 17, [](const ProjectModel& m) { return m.Rc5.Enabled; },
       {{"RX INPUT", PIN(m.Rc5.Rx_port), kInput}, {"TX OUPUT", PIN(m.Rc5.Tx_port), kOutput}}},
  };
  return blocks;
}

const std::vector<PlainBlock>& BlocksAfterOneWire() {
  static const std::vector<PlainBlock> blocks = {
      {"Matrix", 8, [](const ProjectModel& m) { return m.Matrix.Enable; },
       {{"A0", PIN(m.Matrix.A0), kOutput},
        {"A1", PIN(m.Matrix.A1), kOutput},
        {"A2", PIN(m.Matrix.A2), kOutput},
        {"Bus", PIN(m.Matrix.Bus), kOutput},
        {"Rd", PIN(m.Matrix.Rd), kOutput},
        {"Wr", PIN(m.Matrix.Wr), kOutput},
        {"Ce1", PIN(m.Matrix.Ce1), kOutput}}},
      {"GLCD", 7, [](const ProjectModel& m) { return m.GLcd.Enable; },
       {{"D/I", PIN(m.GLcd.Di), kOutput},
        {"RST", PIN(m.GLcd.Reset), kOutput},
        {"E", PIN(m.GLcd.E), kOutput},
        {"R/W", PIN(m.GLcd.Rw), kOutput},
        {"Data bus line", PIN(m.GLcd.Bus), kOutput},
        {"CS1", PIN(m.GLcd.Cs1), kOutput},
        {"CS2", PIN(m.GLcd.Cs2), kOutput}}},
  };
  return blocks;
}

#undef PIN

}  // namespace

std::vector<std::string> ConnectionHeaders() {
  std::vector<std::string> headers;
  for (int n = 510; n <= 514; ++n) headers.push_back(LoadText(n));
  return headers;
}

PinDirectionCheck DirectionOfPin(const PinDirectionTable& directions, std::string_view pin, int required) {
  if (vb::Trim(pin).empty()) return {};
  const std::optional<PinBits> bits = ParsePin(pin);
  // Without the second test a reversed run would skip the loop below and pass as correct.
  if (!bits || bits->first > bits->last) return {kUndefined, false};
  const auto& port = directions[static_cast<std::size_t>(bits->port)];
  PinDirectionCheck result{"", true};
  // All bits of a run must fit. With bits 0 and 1 as inputs and 2 and 3 as outputs, "PORTB0/3"
  // gives "Inp Inp Out Out " and fails for either required direction.
  for (int b = bits->first; b <= bits->last; ++b) {
    const int16_t direction = port[static_cast<std::size_t>(b)];
    if (direction != required) result.ok = false;
    if (bits->run) result.text += direction == kInput ? "Inp " : "Out ";
  }
  if (!bits->run) result.text = port[static_cast<std::size_t>(bits->first)] == kInput ? "Input" : "Output";
  return result;
}

std::vector<ConnectionRow> BuildConnectionRows(ProjectModel& model) {
  std::vector<ConnectionRow> rows;
  RowWriter out(model, rows);
  SymbolLookupContext lookup = MakeLookupContext(model);
  for (const PlainBlock& block : BlocksBeforeMssp()) AddPlainBlock(out, model, block);
  AddPlainBlock(out, model, LcdBlock(model));
  AddPlainBlock(out, model, KeyboardBlock());
  if (model.SSp.IC2Enable == 1) AddMsspRows(out, model, lookup);
  AddCounterRows(out, model, lookup);
  for (const PlainBlock& block : BlocksAfterCounters()) AddPlainBlock(out, model, block);
  AddMotorRows(out, model);
  for (const PlainBlock& block : BlocksAfterMotors()) AddPlainBlock(out, model, block);
  if (model.GP2.Enable) AddGp2Rows(out, model, lookup);
  // markErrors is off: the row shows the pin's direction but no error when it is an output.
  if (model.OWire.Enable) out.Checked("1-Wire", 19, "1-Wire I-O Pin", model.OWire.DQpin, kInput, false);
  for (const PlainBlock& block : BlocksAfterOneWire()) AddPlainBlock(out, model, block);
  return rows;
}

}  // namespace veldrano::setup
