// Start-up defaults, new-project values and the reset before a device load.
#include <algorithm>

#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano {
namespace {

template <typename T>
void Erase(std::vector<T>& v) {
  std::fill(v.begin(), v.end(), T{});
}

void ClearUsbSettings(UsbSettings& usb) {
  usb = UsbSettings{};
  usb.Serial_number = "0";
}

void ResetBlockStacks(BlockStacks& b) {
  Erase(b.ForVariable);
  Erase(b.ForLimit);
  Erase(b.ForStep);
  Erase(b.SelectSelector);
  Erase(b.SelectCaseOpen);
  Erase(b.SelectClosed);
  Erase(b.SelectCaseCount);
  Erase(b.IfLabels);
  Erase(b.ForWordVariable);
  Erase(b.ForClosed);
  Erase(b.DoClosed);
  b.IfDepth = 0;
  b.ForOpenCount = b.DoOpenCount = 0;
  b.ForCurrent = b.ForSerial = 0;
  b.DoCurrent = b.DoSerial = 0;
  b.SelectCurrent = b.SelectSerial = 0;
}

}  // namespace

bool NoProcessorChosen(const ProjectModel& model) {
  return model.DeviceName.empty() || model.DeviceName == LoadText(500);
}

void ResetUsbSettings(ProjectModel& model) {
  UsbSettings& usb = model.UsbSettings;
  usb.Enabled = 0;
  usb.Speed = -1;
  usb.VendorID = 2341;
  usb.ProductionID = 4761;
  usb.Company_name = "Dravonell Tecnology inc.";
  usb.Product_name = "Veldrano Human Interface Device";
  usb.ReleaseDevice = 1;
  usb.Serial_number = "QOR" + model.DeviceName;
  usb.lang = 1033;
  usb.Bus_power = 50;
  usb.Endpoints = 2;
  usb.Ep0_size = 8;
  usb.Polling_input = 10;
  usb.Polling_Output = 10;
  usb.ReportBufferInput = 16;
  usb.ReportBufferOutput = 16;
  usb.ReportBufferFeature = 2;
  usb.Interrupt = -1;
  for (int i = 1; i < kUsbEndpoints; ++i) {
    usb.BufferInput[i] = static_cast<uint8_t>(usb.ReportBufferInput);
    usb.BufferOutput[i] = static_cast<uint8_t>(usb.ReportBufferOutput);
  }
}

void SetProjectDefaults(ProjectModel& model) {
  model.OscillatorHz = "4000000";
  model.LcdLineAddress = {"0", "64", "39", "103", "10000"};

  SspSettings& ssp = model.SSp;
  ssp.IC2devADDR = 10;
  ssp.IC2chipEn = 0;
  ssp.WREN = 6;
  ssp.WRDI = 4;
  ssp.RDSR = 5;
  ssp.WRSR = 1;
  ssp.READ = 3;
  ssp.WRITE = 2;
  ssp.BitAddr = 16;

  for (CounterConfig& counter : model.CounterSettings) counter.BIT = 0;

  model.Rc5.Addr_len = 5;
  model.Rc5.Code_len = 6;
  model.Rc5.Freq = "562";
  model.Rc5.Carrier = "36000";
  model.Rc5.StartBit = 1;

  model.ComparatorSettings.CONF = 7;

  // The highest built-in font in use; unchanged when none is.
  for (int font = 3; font >= 0; --font) {
    if (model.GLcd.font[font] == -1) {
      model.GlcdCurrentFont = static_cast<int16_t>(font);
      break;
    }
  }

  static const char* const kFontNames[4] = {"System_CHAR_7_8", "System_CHAR_5_8", "System_CHAR_3_6",
                                            "System_CHAR_12_8"};
  static const uint8_t kFontWidths[4] = {7, 5, 3, 12};
  for (int font = 0; font < 4; ++font) {
    model.FontIncludeFiles.Name[font] = kFontNames[font];
    model.FontIncludeFiles.Width[font] = kFontWidths[font];
    model.FontIncludeFiles.Height[font] = 8;
  }

  ResetUsbSettings(model);
}

void ClearProjectSettings(ProjectModel& model) {
  model.OscillatorHz.clear();
  model.GeneralOptions = {};
  model.Calibration.Enabled = -1;

  for (int w = 0; w < kConfigWordLimit; ++w)
    for (int f = 0; f < kConfigFieldLimit; ++f) {
      ConfigBitCell& cell = model.device.ConfigBitTable(w, f, 0);
      cell.ConfigVal = "0";
      cell.ConfigMark = 0;
    }

  model.OWire = OWireSettings{};
  model.GP2 = Gp2Settings{};

  for (TimerConfig& timer : model.TimerSettings) {
    timer = TimerConfig{};
    timer.Hz = "0";
  }
  model.OscSettings = OscSettings{};

  model.AnyInterruptEnabled = 0;
  model.AnyLowPriority = 0;
  model.InterruptEnabled = {};
  model.InterruptLowPriority = {};
  model.InterruptFlagBits = {};
  model.InterruptSubNames = {};

  for (int i = 0; i < 3; ++i) model.DisplaySettings.COB6[i].clear();
  model.DisplaySettings.TEXT5 = "500000";
  model.DisplaySettings.DispEnable = 0;

  for (MotorSettings& motor : model.Mot) motor = MotorSettings{};

  model.PinoutSettings = PinoutSettings{};
  model.PinoutSettings.AppAnsel = "0";

  model.PinDirection = {};
  model.WeakPullUp = {};

  for (int i = 4; i < kPinAssignmentCount; ++i) model.PinAssignment[i].clear();
  model.KeypadSettings = KeypadSettings{};

  model.LcdSettings.Cek5 = {};
  for (int i = 0; i < 4; ++i) model.PinAssignment[i].clear();
  model.LcdSettings.Opt2 = {};
  model.LcdLineAddress[0] = "0";
  model.LcdLineAddress[1] = "64";
  model.LcdLineAddress[2] = "39";
  model.LcdLineAddress[3] = "103";
  model.LcdNBit = 1;
  model.LcdSettings.BusyTest = 0;

  model.Rc5 = Rc5Settings{};
  model.Mm53200Settings = Mm53200Settings{};
  model.Rs232Settings = Rs232Settings{};
  model.PwmSettings = PwmSettings{};
  for (CounterConfig& counter : model.CounterSettings) counter = CounterConfig{};

  model.VrefSettings = VrefSettings{};
  model.VrefSettings.VDD = 5;

  ComparatorSettings& comp = model.ComparatorSettings;
  comp.CONF = comp.CIS = comp.C1INV = comp.C2INV = comp.C2SYNC = 0;
  const uint8_t keptCpref2 = comp.P10.Cpref2;
  comp.P10 = ComparatorConfig{};
  comp.P10.Cpref2 = keptCpref2;

  model.SSp = SspSettings{};
  model.SSp.IC2devADDR = 10;

  const auto keptFonts = model.GLcd.font;
  model.GLcd = GlcdSettings{};
  model.GLcd.font = keptFonts;
  model.GLcd.BusyTest = -1;

  model.Matrix = MatrixSettings{};
  model.Matrix.Qta = 1;

  ClearUsbSettings(model.UsbSettings);

  SetProjectDefaults(model);
}

void ResetDeviceAndCompilerState(ProjectModel& model, ProjectObserver& observer) {
  CompilerRecords& c = model.compiler;
  ClearDeviceRecords(model.device);
  ResetBlockStacks(c.BlockStacks);
  Erase(c.LineTokens);
  Erase(c.OperandScratch);
  Erase(c.InterruptTable);
  Erase(c.SourceLines);
  model.PinDirection = {};
  model.WeakPullUp = {};
  c.TrisInitText = {};
  c.InterruptFlagCatalogue = {};
  model.KeypadSettings.Cek6 = {};
  model.FontIncludeFiles.Loaded = {};
  model.FontIncludeFiles.IncludeFile = {};
  c.GlcdPrintEmitted = {};
  c.GlcdBitmapNames = {};

  c.GlcdRoutineEmitted = {};
  Erase(c.LibraryLabelNumbers);

  c.OpenSubIndex = kNoOpenSub;
  c.AsmEditorChangeCount = 0;
  c.Gp2RoutineEmitted = 0;
  model.Calibration.Enabled = -1;
  c.FeatureUse.DecAscUsed = c.FeatureUse.DecBcdUsed = 0;
  model.InterruptListChanged = 0;

  std::fill(c.LibraryEmittedFlags.begin() + 1, c.LibraryEmittedFlags.end(), 0);
  c.FeatureUse.UsesWordVariables = c.FeatureUse.UsesLongVariables = c.FeatureUse.UsesArrays = 0;
  c.FeatureUse.MultiplyEmitted = c.FeatureUse.DivideEmitted = 0;
  c.BuildCancelled = 0;

  c.ReservedNameList = "\n";

  c.DataMemoryUsed = 0;
  c.TrackedBank = 0;
  c.PrepassErrorCount = 0;
  c.ErrorCount = c.MessageCount = 0;
  c.HandlerLatencyCycles = c.InterruptEntryCycles = 0;
  c.SelectOpenCount = 0;
  c.LabelCounter = 0;
  c.OnTimerPrescaler = 0;

  if (model.ToolOpenFlags[kOutputWindow] == -1) observer.ReloadOutputWindow();
}

}  // namespace veldrano
