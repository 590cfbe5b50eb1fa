#pragma once
// What the sheet's core works on: the project model, a query over the loaded
// device, and the host that carries out the window-side effects.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::sheet {

struct PageCatalogue;

// What the core asks of the windows: the sheet's own grid and page, other
// windows, notices, message boxes. The window implements it with Qt; tests
// record the calls.
class SheetHost {
 public:
  virtual ~SheetHost() = default;
  // Writes the Value cell of grid row `row` (row 1 shows the page's first row).
  virtual void SetValueCell(int row, const std::string& text) = 0;
  // Builds the page shown again, under the same title (after a stored edit).
  virtual void RebuildPage() = 0;
  // Rewrites the main window's build summary.
  virtual void RefreshBuildSummary() = 0;
  // The main window's refresh of the windows that show project data.
  virtual void RefreshProjectWindows() = 0;
  // Marks the BASIC editor window as filled, so that it does not refill
  // itself on its next activation.
  virtual void MarkBasicEditorFilled() = 0;
  // Refills the pin window's IN/OUT tree (called only while it is loaded).
  virtual void RefreshPinWindow() = 0;
  // Percent error of a USART baud rate at the oscillator frequency; the
  // USART page provides it.
  virtual double BaudErrorPercent(long baud) = 0;
  // The A/D page's write-back of its analog-pin check list after Enter on
  // the row `rowName`.
  virtual void WriteBackAnalogPins(const std::string& rowName) = 0;
  // Puts a designation into the main window's processor box and runs its
  // selection (device load, window reloads, the sheet's reload among them).
  virtual void SelectProcessor(const std::string& designation) = 0;
  // The notice window with string-table text `textNumber`.
  virtual void ShowNotice(int textNumber) = 0;
  // Unloads the keypad set-up window (called only while it is loaded).
  virtual void CloseKeypadWindow() = 0;
  virtual MessageBox& Messages() = 0;
};

// Questions about the loaded device, answered from the look-ups and the
// register-map cells of model.device. Names are compared without regard to case.
class DeviceQuery {
 public:
  explicit DeviceQuery(ProjectModel& model) : model_(model) {}

  bool HasRegister(std::string_view name) const;
  // A bit of any register, or a pin with that alternative function name.
  bool HasBit(std::string_view name) const;
  // Timer 0..4 present (register TMRn, TMRnL or TMRnH).
  bool HasTimer(int timer) const;
  // The register-map cell of bit `bit` of the register or bit found by the
  // last successful HasRegister/HasBit; nullptr when out of range.
  RegisterMapCell* FoundCell(int bit) const;
  // The cell of a named bit (HasBit), or nullptr when the device lacks it.
  RegisterMapCell* BitCell(std::string_view name) const;
  const FoundRegister& Found() const { return model_.device.FoundRegister; }

 private:
  ProjectModel& model_;
};

// The tuning slider's range and state: set up by the general page each time
// it adds its tuning row, kept between page builds.
struct TuningSliderRange {
  int maximum = 255;
  bool enabled = true;
};

// What the CCP page keeps between its builds: the PWM resolution of its last
// period calculation and the count resolution texts of timers 1 and 3.
struct CcpPageState {
  int16_t pwmResolution = 0;
  std::string timer1Count;
  std::string timer3Count;
};

// Where the sheet's whole state lives while the program runs.
struct WizardContext {
  WizardContext(ProjectModel& m, SheetHost& h, const PageCatalogue& p, std::filesystem::path folder = {})
      : model(m), host(h), pages(p), device(m), programFolder(std::move(folder)) {}

  ProjectModel& model;
  SheetHost& host;
  const PageCatalogue& pages;
  DeviceQuery device;
  std::filesystem::path programFolder;  // holds device/, DEV_ini/
  std::string currentPageKey;           // the page shown; kept after the window closes
  TuningSliderRange tuningSlider;
  CcpPageState ccpPage;
};

}  // namespace veldrano::sheet
