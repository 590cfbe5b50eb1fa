#pragma once
// The interrupts pins raise: an edge of an INT pin sets its flag when the
// edge-select bit asks for that edge; an input pin of a change port that
// differs from its level at the port's last read sets the change flag, and a
// clear of the flag does not hold until the program reads the port (the data
// sheets' mismatch). The flag is set at every cycle of the mismatch, or at
// the change and at each clear (ChangeFlag::AtChange).
#include <cstdint>
#include <vector>

#include "peripheral.h"
#include "sim_device.h"

namespace qorsim {

class PinModel;

class PinInterrupts {
 public:
  PinInterrupts(Simulator& sim, std::vector<EdgeInterrupt> edges, std::vector<ChangeInterrupt> changes);

  // Resolves the pin names; `pins` may be null (no ports: only DriveEdge reaches the edges).
  void Install(const PinModel* pins);
  // Level of the first edge interrupt's line when it has no pin (DriveIntPin).
  void DriveEdge(bool high);
  bool EdgeHasPin() const { return !edges_.empty() && edges_[0].pin.port >= 0; }
  PinId EdgePin() const { return edges_.empty() ? PinId{} : edges_[0].pin; }

  void LevelChanged(PinId pin, bool high);
  void SetChangeFlag(ChangeFlag kind) { changeFlag_ = kind; }
  void Check(int port);
  void PortRead(int port, uint8_t levels);
  void Settle(int port, uint8_t levels);  // levels set without edges (reset, test writes)
  // While a change mismatch lasts (Simulator::changeMismatch_) the simulator
  // calls Recheck before each step.
  void Recheck();

 private:
  struct Edge {
    EdgeInterrupt wiring;
    PinId pin;
    bool level = false;
  };
  struct Change {
    ChangeInterrupt wiring;
    int port = -1;
    uint8_t lastRead = 0;
    uint8_t differ = 0;  // the pins that differ from the last read
    bool mismatch = false;
  };
  void Flag(uint32_t address, uint8_t mask);
  bool Flagged(const Change& c) const;
  void SeeEdge(Edge& e, bool high);

  Simulator& sim_;
  const PinModel* pins_ = nullptr;
  std::vector<Edge> edges_;
  std::vector<Change> changes_;
  ChangeFlag changeFlag_ = ChangeFlag::WhileMismatch;
};

}  // namespace qorsim
