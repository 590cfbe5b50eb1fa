#pragma once
// The in-memory project: every setting with its defaults, the device model of
// the chosen processor and the compiler's working state. One object, owned by
// the program and passed by reference.
#include <array>
#include <cstdint>
#include <string>

#include "veldrano/project/model/compiler_records.h"
#include "veldrano/project/model/editor_records.h"
#include "veldrano/project/device/device_records.h"
#include "veldrano/project/model/project_observer.h"
#include "veldrano/project/model/settings_records.h"

namespace veldrano {

inline constexpr int kToolWindowCount = 31;  // ToolOpenFlags(0..30)
inline constexpr int kOutputWindow = 11;     // MDI window number of the output window
inline constexpr int kHidTerminalWindow = 28;  // MDI window number of the HID terminal
inline constexpr int kDeviceViewWindow = 20;  // MDI window number of the device view
inline constexpr int kPinAssignmentCount = 12;

// WeakPullUp(port 0..16, bit 0..7).
using WeakPullUpTable = std::array<std::array<uint8_t, kBitLimit>, kPortLimit>;

struct ProjectModel {
  // Project-level values.
  std::string DeviceName;
  std::string OscillatorHz;
  std::string ProjectPath;
  bool DocumentSaved = false;
  std::array<bool, kToolWindowCount> ToolOpenFlags{};
  std::array<int16_t, 4> GeneralOptions{};
  CalibrationSettings Calibration;
  // The editors' settings as the last settings file read left them.
  ::veldrano::EditorColorTable EditorColorTable = DefaultEditorColors();
  ::veldrano::EditorViewOptions EditorViewOptions = kDefaultEditorViewOptions;

  // Interrupts, by list position.
  std::array<int16_t, kInterruptSources> InterruptEnabled{};
  std::array<int16_t, kInterruptSources> InterruptLowPriority{};
  std::array<std::string, kInterruptSources> InterruptFlagBits{};
  std::array<std::string, kInterruptSources> InterruptSubNames{};
  bool AnyInterruptEnabled = false;
  bool AnyLowPriority = false;
  bool InterruptListChanged = false;
  std::string InterruptListDevice;

  std::array<TimerConfig, kTimerCount> TimerSettings{};
  ::veldrano::OscSettings OscSettings;

  // Pins and ports.
  PinDirectionTable PinDirection{};
  WeakPullUpTable WeakPullUp{};
  // 0..3 the character LCD's RS, RW, E and data pins; 4..11 the keypad lines.
  std::array<std::string, kPinAssignmentCount> PinAssignment{};
  ::veldrano::PinoutSettings PinoutSettings;

  // Character LCD and keypad.
  ::veldrano::LcdSettings LcdSettings;
  std::array<std::string, 5> LcdLineAddress{};
  int16_t LcdNBit = 0;
  ::veldrano::KeypadSettings KeypadSettings;

  ::veldrano::DisplaySettings DisplaySettings;
  OWireSettings OWire;
  Gp2Settings GP2;
  std::array<MotorSettings, 3> Mot{};
  Rc5Settings Rc5;
  ::veldrano::Mm53200Settings Mm53200Settings;
  ::veldrano::Rs232Settings Rs232Settings;
  ::veldrano::VrefSettings VrefSettings;
  MatrixSettings Matrix;
  std::array<CounterConfig, 4> CounterSettings{};
  ::veldrano::PwmSettings PwmSettings;
  ::veldrano::ComparatorSettings ComparatorSettings;
  SspSettings SSp;
  GlcdSettings GLcd;
  int16_t GlcdCurrentFont = 0;
  FontIncludeFileTable FontIncludeFiles;
  ::veldrano::UsbSettings UsbSettings;

  // The chosen processor's device model; the configuration-word choices live
  // in device.ConfigBitTable(word, field, 0).
  DeviceRecords device;
  CompilerRecords compiler;
};

// Start-up defaults; also the last step of ClearProjectSettings.
void SetProjectDefaults(ProjectModel& model);

// New-project values of every settings record, then SetProjectDefaults.
void ClearProjectSettings(ProjectModel& model);

// Empties the device tables and the compiler's working state; asks the
// observer to reload the output window while that window is open.
void ResetDeviceAndCompilerState(ProjectModel& model, ProjectObserver& observer);

// The figures of the last build: the compiler's counts and the data memory
// given to variables.
void ClearBuildFigures(ProjectModel& model);

// Gives UsbSettings its defaults; Serial_number follows DeviceName.
void ResetUsbSettings(ProjectModel& model);

// True while no processor is chosen: DeviceName empty or text 500.
bool NoProcessorChosen(const ProjectModel& model);

}  // namespace veldrano
