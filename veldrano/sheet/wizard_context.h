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

// Effects outside the sheet's grid: other windows, notices, message boxes.
// The window implements it with Qt; tests record the calls.
class SheetHost {
 public:
  virtual ~SheetHost() = default;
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
  const FoundRegister& Found() const { return model_.device.FoundRegister; }

 private:
  ProjectModel& model_;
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
};

}  // namespace veldrano::sheet
