#pragma once
// What the main window asks of the windows that other parts of the program
// bring (editors, output window, set-up windows). Each call
// does nothing until the window that answers it is there.
#include <filesystem>
#include <string>

#include "veldrano/project/device/device_loader.h"

namespace veldrano::ui {

class ChildWindows : public DeviceLoadObserver {
 public:
  ~ChildWindows() override = default;

  // After a device block was read: the editors' languages.
  void DeviceLoaded(const DeviceRecords&) override {}

  // Assembler editor: its path label; loading a file (label list cleared,
  // first tab captioned with the file name); the device include's tab caption.
  virtual void SetAsmPathLabel(const std::string&) {}
  virtual void OpenAsmFile(const std::filesystem::path&) {}
  virtual void SetAsmIncludeTabCaption(const std::string&) {}

  // BASIC editor: loads a source, its path label, its layout and showing it.
  virtual void OpenBasicFile(const std::filesystem::path&) {}
  virtual void SetBasicPathLabel(const std::string&) {}
  virtual void ShowBasicEditor() {}

  // After a project or device change: the BASIC editor's settings, the pin
  // tree and the device view's register map, each while it is open.
  virtual void RefreshProjectViews() {}
};

}  // namespace veldrano::ui
