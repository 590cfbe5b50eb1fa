#include "timer1.h"

#include "simulator.h"

namespace qorsim {

void Timer1::Install() {
  control_ = &sim_.Mem(cells_.control);
  sim_.hooks_[cells_.low] = this;
  sim_.hooks_[cells_.high] = this;
}

void Timer1::ResetState() {
  setup_ = 0;
  prescale_ = 0;
  high_ = 0;
}

bool Timer1::Buffered() const { return read16_ && (sim_.Mem(cells_.control) & 0x80); }

void Timer1::Setup(uint8_t control) {
  const bool wasBuffered = read16_ && (setup_ & 0x80);
  setup_ = control;
  if (!wasBuffered && Buffered()) high_ = sim_.Mem(cells_.high);
  if (wasBuffered && !Buffered()) sim_.Mem(cells_.high) = high_;
}

void Timer1::Advance(int cycles) {
  prescale_ += static_cast<unsigned>(cycles);
  const unsigned shift = (setup_ >> 4) & 3;
  const unsigned steps = prescale_ >> shift;
  if (steps == 0) return;
  prescale_ &= (1u << shift) - 1;
  const bool buffered = read16_ && (setup_ & 0x80);
  uint8_t& highByte = buffered ? high_ : sim_.Mem(cells_.high);
  const unsigned value = ((highByte << 8) | sim_.Mem(cells_.low)) + steps;
  if (value > 0xFFFF) sim_.Mem(cells_.flags) |= 0x01;
  sim_.Mem(cells_.low) = static_cast<uint8_t>(value);
  highByte = static_cast<uint8_t>(value >> 8);
}

uint8_t Timer1::RegisterRead(Simulator&, uint32_t cell, uint8_t stored) {
  if (static_cast<int32_t>(cell) == cells_.low && Buffered()) sim_.Mem(cells_.high) = high_;
  return stored;
}

void Timer1::RegisterWritten(Simulator&, uint32_t cell, uint8_t) {
  prescale_ = 0;
  if (static_cast<int32_t>(cell) == cells_.low && Buffered()) high_ = sim_.Mem(cells_.high);
}

}  // namespace qorsim
