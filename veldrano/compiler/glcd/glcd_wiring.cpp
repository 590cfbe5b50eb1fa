/*
 * Turns the project's GLCD settings into checked port and pin names, and its oscillator setting
 * into delay counts. The wiring is all or nothing: a malformed bus, an unknown port register or
 * one unreadable pin gives nullopt. A frequency that cannot be read gives delays of 0 cycles.
 */
#include "veldrano/compiler/glcd/glcd_wiring.h"

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/project/model/settings_records.h"

namespace veldrano::compiler {
namespace {

std::optional<CycleCount> CyclesOf(Compiler& c, std::string_view microseconds) {
  const std::optional<int64_t> hz = WholeHertz(std::string_view(c.model.OscillatorHz));
  if (!hz) return std::nullopt;
  return MicrosecondsToCycles(microseconds, *hz);
}

}  // namespace

std::optional<GlcdWiring> GlcdWiringOf(Compiler& c) {
  const GlcdSettings& s = c.model.GLcd;
  const std::size_t slash = s.Bus.find('/');
  if (slash == std::string::npos || slash < 2) return std::nullopt;
  // The character before the slash is the first bit's digit and is dropped: "PORTD0/7" has its
  // slash at 6, so the name is the first 5 characters, PORTD.
  GlcdWiring w{s.Bus.substr(0, slash - 1), s.Di, s.Rw, s.E, s.Cs1, s.Cs2, s.Reset};
  if (!HasRegister(c, w.dataPort)) return std::nullopt;
  for (std::string* text : {&w.di, &w.rw, &w.e, &w.cs1, &w.cs2, &w.reset}) {
    const std::optional<PortPin> pin = ReadPortPin(c, *text);
    if (!pin) return std::nullopt;
    *text = pin->text;
  }
  return w;
}

int32_t GlcdResetCycles(Compiler& c) {
  const std::optional<CycleCount> n = CyclesOf(c, "4");
  return n ? static_cast<int32_t>(n->Floor()) : 0;
}

int32_t GlcdStrobeCycles(Compiler& c) {
  const std::optional<CycleCount> n = CyclesOf(c, "2");
  return n ? static_cast<int32_t>(n->Nearest()) : 0;
}

}  // namespace veldrano::compiler
