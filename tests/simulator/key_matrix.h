#pragma once
// A 4 x 4 key matrix: four output lines that the program drives and four
// input lines with pull-ups. A key held down joins its output line to its
// input line, so the input reads low while that output pin drives low.
#include <array>
#include <optional>
#include <string>

#include "peripheral.h"

namespace qorsim {

class KeyMatrix : public Peripheral {
 public:
  static constexpr int kLines = 4;

  // Pin names ("RB0") of output lines 0..3 and input lines 0..3.
  KeyMatrix(std::array<std::string, kLines> outputs, std::array<std::string, kLines> inputs)
      : outputNames_(std::move(outputs)), inputNames_(std::move(inputs)) {}

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void PinChanged(Simulator& sim, PinId pin, bool level) override;

  // Holds down the key of output line `output` and input line `input`;
  // one key at a time.
  void Press(Simulator& sim, int output, int input);
  void Release(Simulator& sim);

 private:
  void Settle(Simulator& sim);

  std::array<std::string, kLines> outputNames_, inputNames_;
  std::array<PinId, kLines> outputs_{}, inputs_{};
  struct Key {
    int output, input;
  };
  std::optional<Key> held_;
};

}  // namespace qorsim
