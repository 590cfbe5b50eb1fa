/*
 * Turns an oscillator text and a PWM frequency into a period, prescaler and resolution. Inputs are
 * checked first, then the prescalers are tried from smallest to largest, and the resolution is
 * worked out from the one that fits. Failures leave through one helper, which shows the message
 * and keeps the period and prescaler reached so far.
 */
#include "veldrano/compiler/peripherals/pwm_timer2.h"

#include <cmath>
#include <limits>
#include <optional>

#include "veldrano/base/message_box.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kMessageText = 135;
constexpr int16_t kPrescalers[] = {1, 4, 16};
constexpr int16_t kNoPrescaler = 64;
constexpr int16_t kLargestPeriod = 255;

// The period at one prescaler; nullopt when the oscillator text is not a
// number, the timer clock product leaves 32 bits or the period leaves 16 bits.
std::optional<int16_t> PeriodAt(std::string_view oscillatorHz, int64_t frequency, int16_t prescaler) {
  const std::optional<double> oscillator = SettingNumberIfWhole(oscillatorHz);
  if (!oscillator) return std::nullopt;
  // Computed in 64 bits so the limit test sees the true product: 4 * 1 * 536870912 is one above
  // the 32-bit maximum.
  const int64_t product = int64_t{4} * prescaler * frequency;
  if (product > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return vb::CInt(*oscillator / static_cast<double>(product) - 1);
}

PwmTimer2 Refused(PwmTimer2 result, MessageBox& notifier) {
  notifier.Show(LoadText(kMessageText), "", MessageIcon::Critical, MessageButtons::Ok);
  result.resolution = 0;
  result.served = false;
  return result;
}

}  // namespace

int PwmTimer2MessageText() { return kMessageText; }

PwmTimer2 ComputePwmTimer2(std::string_view oscillatorHz, int64_t frequency, int16_t maxResolution,
                           MessageBox& notifier) {
  PwmTimer2 result;
  // Takes the leading number, so "4000000 Hz" passes here but fails in PeriodAt and ends with
  // prescaler 64.
  const double leading = SettingNumber(oscillatorHz);
  // The negated test also refuses a NaN.
  if (!(leading > 0) || frequency <= 0) return Refused(result, notifier);
  // The highest frequency: the instruction clock with period 0, prescaler 1.
  if (static_cast<double>(frequency) * 4 > leading) return Refused(result, notifier);

  result.prescaler = kNoPrescaler;
  for (int16_t prescaler : kPrescalers) {
    // Without a value the earlier period stays; it starts at 257, above the limit, so a failed try
    // cannot pass as a fit.
    if (std::optional<int16_t> period = PeriodAt(oscillatorHz, frequency, prescaler)) result.period = *period;
    if (result.period <= kLargestPeriod) {
      result.prescaler = prescaler;
      break;
    }
  }
  if (result.prescaler == kNoPrescaler) return Refused(result, notifier);

  // For 4000000 at 1000 with prescaler 4, log2(1000) is about 9.97, giving 10 bits.
  const double bits = std::log(leading / (static_cast<double>(result.prescaler) * static_cast<double>(frequency))) /
                      std::log(2.0);
  const int resolution = static_cast<int>(vb::RoundHalfEven(bits));
  if (maxResolution < resolution) {
    result.resolution = maxResolution;
  } else if (resolution < 1) {
    return Refused(result, notifier);
  } else {
    result.resolution = static_cast<int16_t>(resolution);
  }
  result.served = true;
  return result;
}

}  // namespace veldrano::compiler
