#include "usart_receiver.h"

namespace qorsim {

void UsartReceiver::Arrive(uint8_t byte, uint8_t rcsta) {
  Control(rcsta);
  const bool enabled = (rcsta & kSpen) != 0 && (rcsta & kCren) != 0;
  if (!enabled || overrun_) {
    ++lost_;
    return;
  }
  if (fifo_.size() >= kFifoDepth) {
    overrun_ = true;
    ++lost_;
    return;
  }
  fifo_.push_back(byte);
}

void UsartReceiver::Control(uint8_t rcsta) {
  if ((rcsta & kCren) == 0) overrun_ = false;
}

bool UsartReceiver::Take(uint8_t& byte) {
  if (fifo_.empty()) return false;
  byte = fifo_.front();
  fifo_.pop_front();
  return true;
}

void UsartReceiver::Clear() {
  fifo_.clear();
  overrun_ = false;
  lost_ = 0;
}

}  // namespace qorsim
