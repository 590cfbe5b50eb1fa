// Start-up defaults, new-project values (both from the settings table) and
// the reset before a device load.
#include <algorithm>
#include <optional>

#include "veldrano/project/model/keypad_codes.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_schema.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano {
namespace {

// Puts every element back to its empty value but keeps the length, so code that indexes these
// tables stays within range after a reset. Calling clear() here would leave them with no elements.
template <typename T>
void Erase(std::vector<T>& v) {
  std::fill(v.begin(), v.end(), T{});
}

// Empties the per-block tables and sets the depths, counters and serials back to zero together; a
// counter left over from the last build would point into tables that have just been emptied.
void ResetBlockStacks(BlockStacks& b) {
  Erase(b.ForVariable);
  Erase(b.ForLimit);
  Erase(b.ForStep);
  Erase(b.SelectSelector);
  Erase(b.SelectCaseOpen);
  Erase(b.SelectClosed);
  Erase(b.SelectElseSeen);
  Erase(b.SelectCaseCount);
  Erase(b.IfLabels);
  Erase(b.ForWordVariable);
  Erase(b.ForClosed);
  Erase(b.DoClosed);
  Erase(b.ForRefused);
  Erase(b.DoRefused);
  Erase(b.IfRefused);
  Erase(b.SelectRefused);
  b.IfDepth = 0;
  b.ForOpenCount = b.DoOpenCount = 0;
  b.ForCurrent = b.ForSerial = 0;
  b.DoCurrent = b.DoSerial = 0;
  b.SelectCurrent = b.SelectSerial = 0;
  b.ForOrphans = b.IfOrphans = b.DoOrphans = 0;
  b.Nesting = {};
}

// The highest built-in font in use.
std::optional<int16_t> HighestBuiltInFontInUse(const ProjectModel& model) {
  // Searches downwards, so the first hit is the highest: with fonts 0 and 2 in use the result is
  // 2. With none in use the callers differ: SetProjectDefaults keeps the current font, the reset
  // before a build takes 0.
  for (int font = 3; font >= 0; --font)
    if (model.GLcd.font[font]) return static_cast<int16_t>(font);
  return std::nullopt;
}

}  // namespace

bool NoProcessorChosen(const ProjectModel& model) {
  // The name field can also hold display text 500 in place of a device name, and that counts as no
  // choice.
  return model.DeviceName.empty() || model.DeviceName == LoadText(500);
}

void ResetUsbSettings(ProjectModel& model) {
  settings::ApplyInitialValues(model, settings::When::StartUp, "USB");
  UsbSettings& usb = model.UsbSettings;
  // Uses the device name as it stands now, so 16fq84 gives QOR16fq84. A later change of the name
  // does not update it. It is set after the table values so that it has the last word.
  usb.Serial_number = "QOR" + model.DeviceName;
  usb.Endpoints = 2;
  usb.Ep0_size = 8;
  usb.ReportBufferFeature = 2;
}

void SetProjectDefaults(ProjectModel& model) {
  // Comes first because the font choice below reads the GLcd.font flags.
  settings::ApplyInitialValues(model, settings::When::StartUp);

  // Unchanged when no built-in font is in use.
  if (const std::optional<int16_t> font = HighestBuiltInFontInUse(model)) model.GlcdCurrentFont = *font;

  static const char* const kFontNames[4] = {"System_CHAR_7_8", "System_CHAR_5_8", "System_CHAR_3_6",
                                            "System_CHAR_12_8"};
  static const uint8_t kFontWidths[4] = {7, 5, 3, 12};
  // Name and width share an index: font 3 is System_CHAR_12_8, 12 wide and, like the others, 8
  // high.
  for (int font = 0; font < 4; ++font) {
    model.FontIncludeFiles.Name[font] = kFontNames[font];
    model.FontIncludeFiles.Width[font] = kFontWidths[font];
    model.FontIncludeFiles.Height[font] = 8;
  }

  ResetUsbSettings(model);
}

void ClearProjectSettings(ProjectModel& model) {
  settings::ApplyInitialValues(model, settings::When::NewProject);
  model.AnyInterruptEnabled = false;
  model.AnyLowPriority = false;
  model.LcdNBit = 1;
  // The codes the keypad window shows for its keys.
  std::copy(kDefaultKeyCodes.begin(), kDefaultKeyCodes.end(), model.KeypadSettings.CommRet.begin());
  // Runs last, so where a new-project value and a start-up value meet on one setting, the start-up
  // value stays.
  SetProjectDefaults(model);
}

void ClearBuildFigures(ProjectModel& model) {
  model.compiler.DataMemoryUsed = 0;
  model.compiler.ErrorCount = model.compiler.MessageCount = 0;
}

// Must run before the device load, not after it: it zeroes the device records and PinDirection,
// which the load then fills. DeviceName is left alone, as the load needs it.
void ResetDeviceAndCompilerState(ProjectModel& model, ProjectObserver& observer) {
  CompilerRecords& c = model.compiler;
  ClearDeviceRecords(model.device);
  ResetBlockStacks(c.BlockStacks);
  Erase(c.OperandScratch);
  Erase(c.InterruptTable);
  c.SourceLines.clear();
  model.PinDirection = {};
  model.WeakPullUp = {};
  c.InterruptFlagCatalogue = {};
  model.KeypadSettings.Cek6 = {};
  model.FontIncludeFiles.Loaded = {};
  model.FontIncludeFiles.IncludeFile = {};
  c.GlcdPrintEmitted = {};
  c.GlcdBitmaps.clear();
  // A build starts from the default font, whatever a SETFONT of the last one chose.
  model.GlcdCurrentFont = HighestBuiltInFontInUse(model).value_or(0);

  c.GlcdRoutineEmitted = {};
  Erase(c.LibraryLabelNumbers);

  c.OpenSubIndex = kNoOpenSub;
  c.RefusedSubsOpen = 0;
  c.AsmEditorChangeCount = 0;
  c.Gp2RoutineEmitted = false;
  c.MatrixBrightness = 0;
  // Unlike the flags around it, this one goes back to true.
  model.Calibration.Enabled = true;
  c.FeatureUse.DecAscUsed = c.FeatureUse.DecBcdUsed = false;
  model.InterruptListChanged = false;

  c.LibraryEmittedFlags = {};
  c.FeatureUse.UsesWordVariables = c.FeatureUse.UsesLongVariables = c.FeatureUse.UsesArrays = false;
  c.FeatureUse.DeclaresWideVariables = false;
  c.FeatureUse.MultiplyEmitted = c.FeatureUse.DivideEmitted = false;
  c.BuildCancelled = false;

  c.ReservedNameList = "\n";

  // Also available on its own, for clearing the figures without touching the device.
  ClearBuildFigures(model);
  c.TrackedBank = 0;
  c.PrepassErrorCount = 0;
  c.HandlerLatencyCycles = c.InterruptEntryCycles = 0;
  c.SelectOpenCount = 0;
  c.LabelCounter = 0;
  c.OnTimerPrescaler = 0;
  c.OnTimerWritten = false;
  c.PwmResolution = 0;

  // Placed last so that a reload happens with the state above already reset; a closed window is
  // left alone.
  if (model.ToolOpenFlags[kOutputWindow]) observer.ReloadOutputWindow();
}

}  // namespace veldrano
