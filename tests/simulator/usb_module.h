#pragma once
// The USB module of the 18F2455/2550/4455/4550 seen from its registers and
// its buffer descriptors, with the bus side driven by a host model
// (usb_host.h). The module answers one transaction at a time:
// - Buffer descriptors: four bytes each (BDnSTAT, BDnCNT, BDnADRL, BDnADRH)
//   from 0x400; which descriptor an endpoint and direction use follows the
//   ping-pong mode of UCFG<1:0> (0 none, 1 EP0 OUT, 2 all, 3 all but EP0).
//   The buffer must lie in the USB RAM 0x400..0x7FF (SimError otherwise).
// - A token to an endpoint whose direction is not enabled in UEPn (EPOUTEN,
//   EPINEN; SETUP also needs EPCONDIS clear when both are on), to another
//   address than UADDR, while USBEN is clear or SUSPND set, gets no answer.
// - IN and OUT: STALL while UEPn.EPSTALL is set or the descriptor the token
//   would use is owned by the module with BSTALL (it keeps UOWN and its
//   bytes); a STALL from BSTALL sets EPSTALL. NAK while the firmware owns the
//   descriptor (UOWN clear), while PKTDIS is set or while the four-entry
//   USTAT queue is full. SETUP is never stalled: it is taken by an owned
//   descriptor (else no answer), sets PKTDIS and clears the endpoint's
//   EPSTALL, the stall of a control endpoint lasting until the next SETUP.
// - A completed transaction writes the buffer (OUT, SETUP) or reads it (IN,
//   sent as DATA0 or DATA1 by DTS), hands the descriptor back (UOWN clear,
//   PID in BDnSTAT<5:2>, the byte count in BC9:BC0; DTS is left as the
//   firmware wrote it; KEN keeps the descriptor untouched and owned; INCDIS
//   keeps the buffer address), queues a USTAT entry (ENDP, DIR, PPBI) and
//   moves the endpoint's ping-pong pointer.
// - With DTSEN an OUT whose DATA0/DATA1 differs from DTS is acknowledged
//   but dropped: nothing is written, the descriptor stays owned, no TRNIF.
// - UIR flags are cleared by the firmware, never set by it; TRNIF is set
//   while a USTAT entry waits: clearing it takes the entry, and the next one
//   shows five cycles later. UERRIF is UEIR & UEIE (read only). UEIR bits
//   are clear-only. USTAT and UCON.SE0 are read only; PPBRST holds every
//   ping-pong pointer at the even descriptor.
// - USBIF (PIR2<5>) is set before every instruction while UIR & UIE has a
//   bit set: a handler that clears it with a flag still pending runs again.
// - A bus reset sets URSTIF and clears UADDR and the ping-pong pointers;
//   SOF sets SOFIF and UFRMH:UFRML; an idle bus sets IDLEIF and the next
//   activity ACTVIF.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "peripheral.h"

namespace qorsim {

enum class UsbToken { kSetup, kOut, kIn };
// kNone: the device stayed silent (not addressed, endpoint off, no buffer for a SETUP).
enum class UsbHandshake { kAck, kNak, kStall, kNone };

// "SETUP", "ACK", ...
const char* UsbTokenName(UsbToken token);
const char* UsbHandshakeName(UsbHandshake handshake);

class UsbModule : public Peripheral {
 public:
  // What the device put on the bus for one token.
  struct Answer {
    UsbHandshake handshake = UsbHandshake::kNone;
    int toggle = -1;            // IN: 0 or 1 for DATA0/DATA1 sent; -1 when no data went out
    std::vector<uint8_t> data;  // IN: the bytes sent
    bool completed = false;     // the data packet went over (also without a handshake, EPHSHK clear)
    bool dropped = false;       // OUT: acknowledged but discarded (DTSEN and the other toggle)
    bool overrun = false;       // OUT: more bytes than BDnCNT; those beyond it were lost
    uint32_t descriptor = 0;    // address of the descriptor the token used (0: none)
    std::string why;            // why there was no ACK, or what went wrong
  };

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void Step(Simulator& sim) override;
  void RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) override;

  // The pull-up the device shows: UPUEN, or one fitted outside the chip.
  void SetExternalPullUp(bool fitted) { externalPullUp_ = fitted; }
  // USBEN is set and D+ (full speed) or D- (low speed) is pulled up.
  bool Connected() const;
  bool FullSpeed() const;  // UCFG.FSEN

  // Bus events.
  void BusReset();
  void StartOfFrame(uint16_t frame);
  void BusIdle();      // no traffic for 3 ms
  void BusActivity();  // resume signalling or any traffic after an idle bus
  void BusError(uint8_t ueirBits);

  // One transaction. SETUP and OUT carry the host's data packet, `toggle`
  // being its DATA0 (0) or DATA1 (1); IN takes neither.
  Answer Transaction(UsbToken token, int address, int endpoint, int toggle = 0,
                     const std::vector<uint8_t>& data = {});

  // Full address of the descriptor an endpoint and direction use now.
  uint32_t DescriptorAddress(int endpoint, bool in) const;

 private:
  struct Status {
    int endpoint = 0;
    bool in = false;
    int pingPong = 0;
  };
  // Why a token for this endpoint and direction gets no answer, or "".
  std::string Silent(UsbToken token, int address, int endpoint) const;
  // Why the token gets NAK, STALL or silence before any data moves, or "" (with kAck).
  std::string Refused(UsbToken token, int endpoint, uint32_t bd, UsbHandshake& handshake);
  bool PingPongs(int endpoint, bool in) const;
  int PingPong(int endpoint, bool in) const;
  void Complete(int endpoint, bool in, UsbToken token, uint32_t bd, uint16_t count);
  uint32_t BufferAddress(uint32_t bd, uint16_t count) const;
  void SetFlags(uint8_t uirBits);
  // Writes TRNIF, UERRIF and USTAT from the module's state and raises USBIF.
  void Refresh();
  uint8_t Reg(uint32_t address) const;
  void SetReg(uint32_t address, uint8_t value);

  Simulator* sim_ = nullptr;
  uint32_t uir_ = 0, uie_ = 0, ueir_ = 0, ueie_ = 0, ustat_ = 0, ucon_ = 0, uaddr_ = 0, ucfg_ = 0,
           uep0_ = 0, ufrml_ = 0, ufrmh_ = 0, pir2_ = 0;
  bool externalPullUp_ = false;
  std::deque<Status> queue_;  // USTAT entries, the shown one first
  bool shown_ = false;        // TRNIF and USTAT show queue_.front()
  uint64_t showAt_ = 0;       // earliest cycle for the next entry
  uint8_t lastStatus_ = 0;    // USTAT once its entry is taken
  uint8_t uirBefore_ = 0;     // UIR and UEIR before the instruction: their bits are clear-only
  uint8_t ueirBefore_ = 0;
  uint32_t pointers_ = 0;     // ping-pong pointer per endpoint and direction (bit 2n + in)
  bool idle_ = false;
};

}  // namespace qorsim
