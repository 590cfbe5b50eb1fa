#pragma once
// The A/D converter seen from its registers. A write of ADCON0 that sets
// GO/DONE while ADON is set starts a conversion of the channel that the CHS
// bits select; `ConversionCycles` later (12 TAD, 24 cycles by default: TAD
// of 2 cycles at Fosc/8) the result goes into ADRESH:ADRESL, justified by
// ADFM, GO/DONE clears and ADIF (PIR1<6>) is set. The converter answers with
// the value the test set for the channel (10 bits). GO/DONE set with ADON
// clear starts nothing. Bit places per device from the data sheets:
// - 16F87xA, 16F88, 18F452: CHS2:CHS0 = ADCON0<5:3>, GO = ADCON0<2>,
//   ADFM = ADCON1<7>;
// - 12F675: CHS1:CHS0 = ADCON0<3:2>, GO = ADCON0<1>, ADFM = ADCON0<7>;
// - 18F4520, 18F4550, 18F2550: CHS3:CHS0 = ADCON0<5:2>, GO = ADCON0<1>,
//   ADFM = ADCON2<7>.
// A channel's value can also be set by its pin, where the layout names the
// channels' pins: on the 12F675 AN0 to AN3 are GP0, GP1, GP2 and GP4.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "peripheral.h"
#include "sim_device.h"

namespace qorsim {

class AdcConverter : public Peripheral {
 public:
  struct Conversion {
    uint64_t start = 0;        // cycle of the instruction that set GO
    int channel = 0;
    uint64_t acquisition = 0;  // cycles since the last ADCON0 write before the start
    uint16_t value = 0;
  };

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void Step(Simulator& sim) override;
  void RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) override;

  // The 10-bit result of a channel (0 until set).
  void SetValue(int channel, uint16_t value) { values_[channel] = value & 0x3FF; }
  // The value on a pin ("GP4"), which the conversion of its channel gives.
  void SetPinValue(const std::string& pin, uint16_t value) { pinValues_[UpperName(pin)] = value & 0x3FF; }
  void SetConversionCycles(uint64_t cycles) { conversionCycles_ = cycles; }
  const std::vector<Conversion>& Conversions() const { return conversions_; }

 private:
  struct Layout {
    int channelShift = 3;
    uint8_t channelMask = 0x07;
    uint8_t go = 0x04;
    std::string adfmRegister = "ADCON1";
    std::vector<std::string> channelPins = {};  // by channel; empty: not modelled
  };
  static Layout LayoutFor(const std::string& device);
  void Finish(Simulator& sim);

  Layout layout_;
  uint32_t adcon0_ = 0, adfm_ = 0, adresh_ = 0, adresl_ = 0, pir1_ = 0;
  uint64_t conversionCycles_ = 24;
  std::map<int, uint16_t> values_;
  std::map<std::string, uint16_t> pinValues_;
  bool converting_ = false;
  uint64_t ends_ = 0;
  uint64_t lastSetup_ = 0;  // cycle of the last ADCON0 write that started nothing
  std::vector<Conversion> conversions_;
};

}  // namespace qorsim
