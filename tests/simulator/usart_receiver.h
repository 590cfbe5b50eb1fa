#pragma once
// The receive side of the hardware USART, after the data sheets of the
// mid-range and 18-series parts: a byte is taken only while SPEN (RCSTA<7>)
// and CREN (RCSTA<4>) are set; received bytes wait in a two-deep FIFO behind
// RCREG. A byte that completes while both places hold unread bytes is lost
// and sets OERR (RCSTA<1>); from then on no byte is received until the
// program clears CREN, which clears OERR. The bytes already in the FIFO stay
// readable.
#include <cstdint>
#include <deque>

namespace qorsim {

class UsartReceiver {
 public:
  static constexpr uint8_t kSpen = 0x80, kCren = 0x10, kOerr = 0x02;  // RCSTA

  // A byte's stop bit arrives with RCSTA as the program left it.
  void Arrive(uint8_t byte, uint8_t rcsta);
  // RCSTA as the program left it: a cleared CREN ends the overrun.
  void Control(uint8_t rcsta);
  // RCREG read: the oldest waiting byte, if any.
  bool Take(uint8_t& byte);

  bool Waiting() const { return !fifo_.empty(); }
  bool Overrun() const { return overrun_; }
  // Bytes lost to an overrun or to a disabled receiver.
  int Lost() const { return lost_; }
  void Clear();

 private:
  static constexpr std::size_t kFifoDepth = 2;
  std::deque<uint8_t> fifo_;
  bool overrun_ = false;
  int lost_ = 0;
};

}  // namespace qorsim
