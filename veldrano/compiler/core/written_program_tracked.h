#pragma once
// What the reader of the written program knows at an instruction: W, the
// file pointers' bytes, the 14-bit core's bank and IRP bits, the 18
// series' bank register. Ways into one instruction meet: a value they all
// bring stays known, any other is forgotten.
#include <array>
#include <optional>

#include "veldrano/compiler/core/written_program.h"

namespace veldrano::compiler {

inline constexpr int kPointers = 3;  // FSR0..FSR2; the 14-bit core's FSR is pointer 0

struct WrittenProgram::Tracked {
  std::optional<long> w;
  std::array<std::optional<long>, kPointers> low{};
  std::array<std::optional<long>, kPointers> high{};
  std::optional<long> bank;  // the 14-bit core's RP1:RP0
  std::optional<long> irp;   // the 14-bit core's IRP bit
  std::optional<long> bsr;   // the 18 series' bank register
  void Forget() { *this = {}; }
  // Where the compiler's code hands over (the start, a vector, a statement's
  // first line): nothing known but the 14-bit IRP bit, which its code
  // leaves clear.
  static Tracked Handed(CoreWidth core) {
    Tracked t;
    if (core == CoreWidth::Bits14) t.irp = 0;
    return t;
  }
  bool operator==(const Tracked&) const = default;
  // What two ways in both bring.
  void Meet(const Tracked& other) {
    const auto meet = [](std::optional<long>& mine, const std::optional<long>& theirs) {
      if (mine != theirs) mine.reset();
    };
    meet(w, other.w);
    for (int p = 0; p < kPointers; ++p) {
      meet(low[p], other.low[p]);
      meet(high[p], other.high[p]);
    }
    meet(bank, other.bank);
    meet(irp, other.irp);
    meet(bsr, other.bsr);
  }
  // The address a pointer holds: the 14-bit core's FSR with the IRP bit
  // where it selects banks (`irpBanks`), an 18-series pointer's twelve bits.
  std::optional<long> Pointer(CoreWidth core, int n, bool irpBanks) const {
    if (core == CoreWidth::Bits14) {
      if (!low[0]) return std::nullopt;
      if (!irpBanks) return *low[0];
      if (!irp) return std::nullopt;
      return *irp << 8 | *low[0];
    }
    if (!low[n] || !high[n]) return std::nullopt;
    return (*high[n] & 0x0F) << 8 | (*low[n] & 0xFF);
  }
};

}  // namespace veldrano::compiler
