#pragma once
// A serial EEPROM on SPI (an 8 KB part with 32-byte pages and a 16-bit
// address). It latches its input on the rising clock edge and shifts its
// output on the falling one (SPI modes 0 and 3). Instructions, each framed
// by the chip select (low): READ 0x03 (address high byte first, then bytes
// while the clock runs), WRITE 0x02 (address, then up to a page of bytes,
// wrapping inside the page; written when the chip select rises after a whole
// byte), WREN 0x06 and WRDI 0x04 (the write enable latch, set or cleared when
// the chip select rises), RDSR 0x05 (the status byte, repeated) and WRSR 0x01
// (WPEN and the block protection bits BP1:BP0). A write or status write needs
// the latch and takes the write time; meanwhile the status shows WIP (bit 0)
// and every instruction but RDSR is ignored; the latch clears at its end.
// BP1:BP0 protect none, the upper quarter, the upper half or all of the
// array; a write into a protected block is refused.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "peripheral.h"
#include "spi_bus.h"

namespace qorsim {

class SpiEeprom : public Peripheral, public SpiTarget {
 public:
  static constexpr uint32_t kSize = 8192;
  static constexpr uint32_t kPage = 32;

  SpiEeprom(std::string chipSelect, uint64_t writeCycles, int spiMode = 0)
      : csName_(std::move(chipSelect)), writeCycles_(writeCycles), shifter_(spiMode) {
    memory_.fill(0xFF);
  }

  void Attached(Simulator& sim) override;
  void Step(Simulator& sim) override;
  void PinChanged(Simulator& sim, PinId pin, bool level) override;
  void Clock(Simulator& sim, bool level, bool mosi) override;
  std::optional<bool> Miso() const override;

  uint8_t At(uint32_t address) const { return memory_[address % kSize]; }
  void Set(uint32_t address, uint8_t value) { memory_[address % kSize] = value; }
  uint8_t Status() const;
  // Instruction bytes the chip accepted, in order.
  const std::vector<uint8_t>& Instructions() const { return instructions_; }
  // Writes refused: no write enable, or into a protected block.
  int Refused() const { return refused_; }
  // Address bytes of each READ and WRITE, in the order they came.
  const std::vector<std::vector<uint8_t>>& Addresses() const { return addresses_; }

 private:
  enum class Phase { Instruction, Address, ReadOut, WriteData, StatusOut, StatusIn, Ignore };
  void Byte(Simulator& sim, uint8_t byte);
  void Released(Simulator& sim);
  bool Busy(const Simulator& sim) const;
  bool Protected(uint32_t address) const;

  std::string csName_;
  PinId cs_;
  uint64_t writeCycles_;
  SpiShifter shifter_;
  std::array<uint8_t, kSize> memory_{};
  Phase phase_ = Phase::Instruction;
  uint8_t instruction_ = 0;
  std::vector<uint8_t> addressBytes_;
  uint32_t address_ = 0;
  std::vector<uint8_t> data_;
  bool driving_ = false;
  bool wel_ = false;
  uint8_t protection_ = 0;  // WPEN, BP1, BP0 as in the status byte
  uint64_t busyUntil_ = 0;
  bool busy_ = false;
  std::vector<uint8_t> instructions_;
  std::vector<std::vector<uint8_t>> addresses_;
  int refused_ = 0;
};

}  // namespace qorsim
