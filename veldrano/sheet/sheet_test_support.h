#pragma once
// Test helpers of the sheet: a host that records what the core asked of the
// windows, and a project with a processor of the installed data loaded.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "veldrano/base/message_box.h"
#include "veldrano/project/device/device_test_support.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/project_observer.h"
#include "veldrano/sheet/page_catalogue.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet::testing {

using veldrano::testing::ScratchFolder;
using veldrano::testing::WriteText;

class RecordingHost final : public SheetHost {
 public:
  void SetValueCell(int row, const std::string& text) override { valueCells.emplace_back(row, text); }
  void RebuildPage() override { ++rebuilds; }
  void RefreshBuildSummary() override { ++summaryRefreshes; }
  void RefreshProjectWindows() override { ++projectRefreshes; }
  void MarkBasicEditorFilled() override { ++basicEditorMarks; }
  void RefreshPinWindow() override { ++pinWindowRefreshes; }
  double BaudErrorPercent(long baud) override {
    bauds.push_back(baud);
    return 0.16;
  }
  void WriteBackAnalogPins(const std::string& rowName) override { analogWriteBacks.push_back(rowName); }
  void SelectProcessor(const std::string& designation) override { selected.push_back(designation); }
  void ShowNotice(int textNumber) override { notices.push_back(textNumber); }
  void CloseKeypadWindow() override { ++keypadClosed; }
  MessageBox& Messages() override { return boxes; }

  std::vector<std::pair<int, std::string>> valueCells;
  int rebuilds = 0;
  int summaryRefreshes = 0;
  int projectRefreshes = 0;
  int basicEditorMarks = 0;
  int pinWindowRefreshes = 0;
  std::vector<long> bauds;
  std::vector<std::string> analogWriteBacks;
  std::vector<std::string> selected;
  std::vector<int> notices;
  int keypadClosed = 0;
  MemoryMessageBox boxes;
};

// A new project; with a designation, that processor loaded from the device
// database of `programFolder` (the installed data by default).
inline ProjectModel ProjectWith(const std::string& designation = "",
                                const std::filesystem::path& programFolder = VELDRANO_DATA_DIR) {
  ProjectModel model;
  ClearProjectSettings(model);
  if (designation.empty()) return model;
  NullProjectObserver observer;
  ResetDeviceAndCompilerState(model, observer);
  model.DeviceName = designation;
  MemoryMessageBox boxes;
  DeviceLoadServices services;
  services.programFolder = programFolder;
  services.messageBox = &boxes;
  LoadProjectDevice(model, services);
  return model;
}

// A project whose processor "16X1" is described by `records` alone (lines of
// the device database after its MicroProc line).
inline ProjectModel ProjectWithDevice(const std::string& scratchName, const std::string& records) {
  const std::filesystem::path folder = ScratchFolder("sheet_" + scratchName);
  WriteText(folder / "device" / "QorDevice.dev",
            "MicroProc@16X1\ngpr@127\nnumbanks@1\nsfr@FSR@04@rw\n" + records + "compatibility@True\n");
  return ProjectWith("16X1", folder);
}

// The Values of a page's rows.
inline std::vector<std::string> RowValues(const SheetPage& page) {
  std::vector<std::string> values;
  for (const SheetRow& row : page.rows) values.push_back(row.value);
  return values;
}
// The grid row (1 = the page's first row) of the first row named `name`; 0 for none.
inline int GridRowOf(const SheetPage& page, const std::string& name) {
  for (std::size_t r = 0; r < page.rows.size(); ++r)
    if (page.rows[r].name == name) return static_cast<int>(r) + 1;
  return 0;
}
// The first row named `name`, or nullptr.
inline const SheetRow* FindRow(const SheetPage& page, const std::string& name) {
  const int row = GridRowOf(page, name);
  return row == 0 ? nullptr : &page.rows[static_cast<std::size_t>(row - 1)];
}

// A sheet over `model` with a recording host.
struct Sheet {
  explicit Sheet(ProjectModel& model, const PageCatalogue& pages) : context(model, host, pages, VELDRANO_DATA_DIR) {}
  RecordingHost host;
  WizardContext context;
};

// Name -> value of a page's rows (the first row of a name).
inline std::map<std::string, std::string> Values(const SheetPage& page) {
  std::map<std::string, std::string> values;
  for (const SheetRow& row : page.rows) values.emplace(row.name, row.value);
  return values;
}

// The rows' names in order; with `headersByValue` a header row (no name)
// shows as its value in brackets.
inline std::vector<std::string> Names(const SheetPage& page, bool headersByValue = false) {
  std::vector<std::string> names;
  for (const SheetRow& row : page.rows)
    names.push_back(headersByValue && row.name.empty() ? "[" + row.value + "]" : row.name);
  return names;
}

}  // namespace veldrano::sheet::testing
