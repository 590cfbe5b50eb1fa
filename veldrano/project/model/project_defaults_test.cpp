/*
 * Checks which project values each setup function of the model writes and which it leaves alone.
 * The smaller tests start from a bare ProjectModel, so an expected value can only come from its
 * initialisers, the test or the function called. The two larger ones start from DistinctProject,
 * whose settings are already changed, so a setting that a reset skips shows up as a leftover. Each
 * test builds its own model, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/project/model/project_test_support.h"

namespace veldrano {
namespace {

TEST(ProjectDefaults, StartValuesAfterSetProjectDefaults) {
  ProjectModel m;
  SetProjectDefaults(m);
  EXPECT_EQ(m.OscillatorHz, "4000000");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(m.LcdLineAddress, (std::array<std::string, 5>{"0", "64", "39", "103", "10000"}));
  EXPECT_EQ(m.SSp.IC2devADDR, 10);
  EXPECT_EQ((std::array<int, 7>{m.SSp.WREN, m.SSp.WRDI, m.SSp.RDSR, m.SSp.WRSR, m.SSp.READ, m.SSp.WRITE,
                                m.SSp.BitAddr}),
            (std::array<int, 7>{6, 4, 5, 1, 3, 2, 16}));
  EXPECT_EQ(m.Rc5.Freq, "562");
  EXPECT_EQ(m.Rc5.Carrier, "36000");
  EXPECT_EQ(m.Rc5.StartBit, 1);
  EXPECT_EQ(m.ComparatorSettings.CONF, 7);
  EXPECT_EQ(m.FontIncludeFiles.Name[3], "System_CHAR_12_8");
  EXPECT_EQ(m.FontIncludeFiles.Width[2], 3);
  EXPECT_EQ(m.FontIncludeFiles.Height[0], 8);
  EXPECT_EQ(m.FontIncludeFiles.Width[4], 0);
  // No processor chosen yet: the serial number is "QOR" alone.
  EXPECT_EQ(m.UsbSettings.Serial_number, "QOR");
  EXPECT_FALSE(m.Calibration.Enabled);
  EXPECT_EQ(m.device.ConfigBitTable(0, 0, 0).ConfigVal, "");
}

TEST(ProjectDefaults, NoProcessorWhileTheNameIsEmptyOrThePrompt) {
  ProjectModel m;
  EXPECT_TRUE(NoProcessorChosen(m));
  // The prompt is fetched from the text table, so the check holds whatever wording text 500 has.
  m.DeviceName = LoadText(500);
  EXPECT_TRUE(NoProcessorChosen(m));
  m.DeviceName = "16fq84";
  EXPECT_FALSE(NoProcessorChosen(m));
}

TEST(ProjectDefaults, CurrentFontIsTheHighestBuiltInFontInUse) {
  ProjectModel m;
  // With no entry of GLcd.font set, this 7 has to survive the call, which shows that no fixed font
  // number is written.
  m.GlcdCurrentFont = 7;
  SetProjectDefaults(m);
  EXPECT_EQ(m.GlcdCurrentFont, 7) << "no font in use leaves it";
  m.GLcd.font[1] = true;
  m.GLcd.font[3] = true;
  m.GLcd.font[5] = true;  // not a built-in font
  SetProjectDefaults(m);
  EXPECT_EQ(m.GlcdCurrentFont, 3);
  // Every flag goes off before font 0 goes on, since a leftover font 3 would still win. The number
  // is 3 at this point, so the 0 must come from the next call.
  m.GLcd.font = {};
  m.GLcd.font[0] = true;
  SetProjectDefaults(m);
  EXPECT_EQ(m.GlcdCurrentFont, 0);
}

TEST(ProjectDefaults, UsbResetFollowsTheProcessor) {
  ProjectModel m;
  // Set before the reset, to show that entry 0 survives while entries 1 and up are overwritten
  // with 16.
  m.UsbSettings.BufferInput[0] = 77;
  m.DeviceName = "18fq50";
  ResetUsbSettings(m);
  const UsbSettings& u = m.UsbSettings;
  EXPECT_EQ(u.Serial_number, "QOR18fq50");
  EXPECT_FALSE(u.Enabled);
  EXPECT_TRUE(u.Speed);
  EXPECT_EQ(u.VendorID, 2341);
  EXPECT_EQ(u.ProductionID, 4761);
  EXPECT_EQ(u.Company_name, "Dravonell Tecnology inc.");
  EXPECT_EQ(u.Product_name, "Veldrano Human Interface Device");
  EXPECT_EQ(u.Endpoints, 2);
  EXPECT_EQ(u.Ep0_size, 8);
  EXPECT_EQ(u.ReportBufferFeature, 2);
  EXPECT_TRUE(u.Interrupt);
  EXPECT_EQ(u.BufferInput[0], 77) << "entry 0 is not touched";
  EXPECT_EQ(u.BufferOutput[0], 0);
  for (int i = 1; i < kUsbEndpoints; ++i) {
    EXPECT_EQ(u.BufferInput[i], 16);
    EXPECT_EQ(u.BufferOutput[i], 16);
  }
}

TEST(ProjectDefaults, NewProjectValuesAndWhatItKeeps) {
  ProjectModel m = testing::DistinctProject();
  // DistinctProject leaves the path, the saved mark, the tool flags and COB6[3] alone (it fills
  // COB6[0] to COB6[2]), so they get recognisable values here before the clear.
  m.ProjectPath = "/p/blink.MPT";
  m.DocumentSaved = true;
  m.ToolOpenFlags[3] = true;
  m.DisplaySettings.COB6[3] = "kept";
  m.ComparatorSettings.P10.Cpref2 = 4;
  m.FontIncludeFiles.Name[5] = "MyFont";
  m.FontIncludeFiles.IncludeFile[1] = "font1.inc";
  m.FontIncludeFiles.Loaded[1] = true;
  // Copies, not references: the clear works on m itself, and a reference would compare the model
  // with itself and pass whatever happened.
  const auto p12 = m.ComparatorSettings.p12;
  const auto fonts = m.GLcd.font;

  ClearProjectSettings(m);

  // Kept from the project that was open.
  EXPECT_EQ(m.DeviceName, "18fq50");
  EXPECT_EQ(m.ProjectPath, "/p/blink.MPT");
  EXPECT_TRUE(m.DocumentSaved);
  EXPECT_TRUE(m.ToolOpenFlags[3]);
  EXPECT_EQ(m.GLcd.font, fonts);
  EXPECT_EQ(m.ComparatorSettings.P10.Cpref2, 4);
  EXPECT_EQ(m.ComparatorSettings.p12[0].Cmpon, p12[0].Cmpon);
  EXPECT_EQ(m.ComparatorSettings.p12[1].Couten, p12[1].Couten);
  EXPECT_EQ(m.DisplaySettings.COB6[3], "kept");
  EXPECT_EQ(m.FontIncludeFiles.Name[5], "MyFont");
  EXPECT_EQ(m.FontIncludeFiles.IncludeFile[1], "font1.inc");
  EXPECT_TRUE(m.FontIncludeFiles.Loaded[1]);

  // New-project values that differ from the start values.
  EXPECT_TRUE(m.Calibration.Enabled);
  EXPECT_EQ(m.device.ConfigBitTable(20, 16, 0).ConfigVal, "0");
  EXPECT_EQ(m.device.ConfigBitTable(4, 11, 0).ConfigMark, 0);
  EXPECT_EQ(m.TimerSettings[9].Hz, "0");
  EXPECT_EQ(m.TimerSettings[9].Pre, 0);
  EXPECT_EQ(m.DisplaySettings.TEXT5, "500000");
  EXPECT_EQ(m.PinoutSettings.AppAnsel, "0");
  // A bare model and DistinctProject both hold 0 here, so the 1 must have been written by the
  // clear.
  EXPECT_EQ(m.LcdNBit, 1);
  EXPECT_EQ(m.VrefSettings.VDD, 5.0);
  EXPECT_TRUE(m.GLcd.BusyTest);
  EXPECT_EQ(m.Matrix.Qta, 1);
  // The serial number was "SN-1"; it is rebuilt from DeviceName, which the clear has to keep for
  // this to hold.
  EXPECT_EQ(m.UsbSettings.Serial_number, "QOR18fq50");

  // Cleared ones, and the defaults put back on top.
  EXPECT_EQ(m.OscillatorHz, "4000000");
  EXPECT_EQ(m.InterruptEnabled[1], 0);
  EXPECT_EQ(m.InterruptSubNames[1], "");
  EXPECT_EQ(m.PinDirection[0][1], 0);
  EXPECT_EQ(m.PinAssignment[3], "");
  EXPECT_EQ(m.GLcd.Bus, "");
  EXPECT_EQ(m.SSp.IC2Master, false);
  EXPECT_EQ(m.SSp.BitAddr, 16);
  EXPECT_EQ(m.SSp.IC2devADDR, 10);
  EXPECT_EQ(m.Rc5.Addr_len, 5);
  EXPECT_EQ(m.Rc5.Rx_port, "");
  EXPECT_EQ(m.ComparatorSettings.CONF, 7);
  EXPECT_EQ(m.ComparatorSettings.P10.Cmpon, 0);
  EXPECT_EQ(m.LcdLineAddress[4], "10000");
  EXPECT_EQ(m.UsbSettings.BufferInput[0], 0);
  EXPECT_EQ(m.UsbSettings.BufferInput[1], 16);
  EXPECT_EQ(m.UsbSettings.VendorID, 2341);
}

TEST(ProjectDefaults, ResetEmptiesDeviceAndCompilerState) {
  ProjectModel m = testing::DistinctProject();
  // Each entry sits between two newlines, so the empty form of the list is a single "\n" and not
  // an empty string; the checks after the reset expect exactly that.
  m.device.DeviceSymbolList = "\n0/5\nPORTA\n";
  m.device.RegisterMap(0, 5, 0).RegisterName = "PORTA";
  m.device.BankCount = 3;
  m.compiler.SourceLines[10000] = "end";
  m.compiler.ErrorCount = 4;
  m.compiler.LabelCounter = 99;
  m.compiler.SkipLabelNumber = 12;
  m.compiler.LibraryEmittedFlags[12] = true;
  m.compiler.BlockStacks.IfDepth = 2;
  m.compiler.BlockStacks.ForVariable[3].name = "i";
  m.compiler.FeatureUse.UsesWordVariables = true;
  m.compiler.BuildCancelled = true;
  m.compiler.ReservedNameList = "\nWREG1\n";
  m.FontIncludeFiles.Loaded[4] = true;
  m.GlcdCurrentFont = 7;  // a SETFONT of the last build
  // DistinctProject has fonts 0, 2, 5 and 10 on. Switching them off first leaves font 1 alone, so
  // the number expected after the reset is 1.
  m.GLcd.font = {};
  m.GLcd.font[1] = true;
  m.InterruptListChanged = true;
  m.Calibration.Enabled = false;

  MemoryProjectObserver observer;
  ResetDeviceAndCompilerState(m, observer);

  EXPECT_EQ(m.device.DeviceSymbolList, "\n");
  EXPECT_EQ(m.device.VariableSymbolList, "\n");
  EXPECT_EQ(m.device.PinFunctionNameList, "\n");
  EXPECT_EQ(m.compiler.ReservedNameList, "\n");
  EXPECT_EQ(m.device.RegisterMap(0, 5, 0).RegisterName, "");
  EXPECT_EQ(m.device.BankCount, 0);
  EXPECT_EQ(m.device.VddMin, "0.000");
  EXPECT_EQ(m.compiler.SourceLines[10000], "");
  EXPECT_EQ(m.compiler.ErrorCount, 0);
  EXPECT_EQ(m.compiler.LabelCounter, 0);
  EXPECT_EQ(m.compiler.SkipLabelNumber, 12) << "entry 0 keeps its value";
  EXPECT_FALSE(m.compiler.LibraryEmittedFlags[12]);
  EXPECT_EQ(m.compiler.BlockStacks.IfDepth, 0);
  EXPECT_EQ(m.compiler.BlockStacks.ForVariable[3].name, "");
  EXPECT_FALSE(m.compiler.FeatureUse.UsesWordVariables);
  EXPECT_FALSE(m.compiler.BuildCancelled);
  EXPECT_EQ(m.compiler.OpenSubIndex, kNoOpenSub);
  EXPECT_FALSE(m.FontIncludeFiles.Loaded[4]);
  EXPECT_EQ(m.GlcdCurrentFont, 1) << "back to the highest built-in font in use";
  EXPECT_FALSE(m.InterruptListChanged);
  // The four project settings the reset touches.
  EXPECT_EQ(m.PinDirection[0][1], 0);
  // This was (2 * 1) % 3 = 2 in DistinctProject and Cek6[0] was 1, so both zeros are the reset's
  // work.
  EXPECT_EQ(m.WeakPullUp[2][1], 0);
  EXPECT_EQ(m.KeypadSettings.Cek6[0], 0);
  EXPECT_TRUE(m.Calibration.Enabled);
  // Configuration choices and other settings stay.
  EXPECT_EQ(m.device.ConfigBitTable(1, 10, 0).ConfigVal, "V1_10");
  EXPECT_EQ(m.Rc5.Carrier, "38000");
  EXPECT_EQ(m.KeypadSettings.CommRet[0], "K0");
  EXPECT_EQ(observer.outputReloads, 0) << "a closed output window is not opened";

  m.ToolOpenFlags[kOutputWindow] = true;
  m.GLcd.font = {};
  // The same observer is used again, so its count goes from 0 to 1 now that the window is open.
  // The font number is still 1 from the first reset, so the 0 is newly written;
  // SetProjectDefaults, with no font in use, leaves the number alone.
  ResetDeviceAndCompilerState(m, observer);
  EXPECT_EQ(observer.outputReloads, 1);
  EXPECT_EQ(m.GlcdCurrentFont, 0) << "font 0 when no built-in font is in use";
}

}  // namespace
}  // namespace veldrano
