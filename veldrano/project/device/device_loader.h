#pragma once
// Reads the selected processor's block of device/QorDevice.dev into the
// device model.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "veldrano/project/device/device_records.h"

namespace veldrano {

class MessageBox;
class DiagnosticsSink;

// Told after every device block that was read (the editors rebuild their
// language definitions from the symbol lists).
class DeviceLoadObserver {
 public:
  virtual ~DeviceLoadObserver() = default;
  virtual void DeviceLoaded(const DeviceRecords& device) = 0;
};

// Project settings that the loader presets; the project settings override
// them afterwards.
struct DevicePresetTargets {
  PinDirectionTable* pinDirection = nullptr;  // PinDirection
  int16_t* indOldOpt = nullptr;               // PinoutSettings.IndOLDopt
  std::string* appAnsel = nullptr;            // PinoutSettings.AppAnsel
};

struct DeviceLoadServices {
  std::filesystem::path programFolder;
  MessageBox* messageBox = nullptr;
  DiagnosticsSink* diagnostics = nullptr;  // skipped records
  DeviceLoadObserver* observer = nullptr;
  // Enters the USB buffer-descriptor names when the device has UCFG.
  std::function<void(DeviceRecords&)> defineUsbBufferSymbols;
  std::string programTitle = "Veldrano";
};

// True when the block was read and the device has a register FSR, FSR0 or
// FSR0L; false otherwise (missing file or block, incompatible block, a register
// beyond bank 30). Callers run ResetDeviceAndCompilerState first.
bool LoadDevice(const std::string& deviceName, DeviceRecords& device, DevicePresetTargets presets,
                const DeviceLoadServices& services);

// Page and bank select instructions for a bank count or program-memory page count.
int16_t SelectInstructionsFor(int32_t count);

}  // namespace veldrano
