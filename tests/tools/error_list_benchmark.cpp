// Times the output window's assembler list filled from an error file of
// 50 MB, or as many megabytes as asked, as Build all fills it after an
// assembly (not a test):
//   error_list_benchmark [megabytes]
// Prints the time, the lines listed and the errors counted.
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/toolchain/build_summary.h"
#include "veldrano/ui/main/editor_navigator.h"
#include "veldrano/ui/main/output_window.h"

namespace {

namespace fs = std::filesystem;

// Holds the summary's cells in memory, keyed by row and column, so the error count can be read
// back for the printed result without a grid on screen.
class CellGrid final : public veldrano::ui::SummaryGrid {
 public:
  void ClearCells() override { cells_.clear(); }
  void SetCell(int row, int column, const std::string& text) override { cells_[{row, column}] = text; }
  std::string Cell(int row, int column) const override {
    // Looking up with find leaves the map unchanged; a cell never set, or cleared since, reads as
    // an empty string.
    const auto it = cells_.find({row, column});
    return it == cells_.end() ? std::string() : it->second;
  }
  void SetCellLook(int, int, uint32_t, bool) override {}

 private:
  std::map<std::pair<int, int>, std::string> cells_;
};

}  // namespace

int main(int argc, char** argv) {
  // Set before the QApplication is built, since its constructor picks the platform plugin; a value
  // already in the environment is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long megabytes = argc > 1 ? std::stol(argv[1]) : 50;
  const fs::path work = fs::temp_directory_path() / ("veldrano_error_list_" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::ofstream(work / "DEMO.ASM") << "\tend\r\n";
  const std::string line = "Error[118]   " + (work / "DEMO.ASM").string() +
                           " 12 : Overwriting previous address contents (0000)\r\n";
  {
    // The inner scope closes the stream, so the whole error file is flushed before
    // LoadBuildSummary runs.
    std::ofstream err(work / "DEMO.ERR", std::ios::binary);
    // The shift by 20 turns megabytes into bytes: 50 gives 52,428,800. Lines are written whole, so
    // the file can pass that size by less than one line.
    for (std::size_t written = 0; written < static_cast<std::size_t>(megabytes) << 20; written += line.size()) err << line;
  }

  veldrano::ProjectModel model;
  model.ProjectPath = (work / "DEMO.MPT").string();
  QMdiArea area;
  area.resize(1024, 768);
  area.show();
  veldrano::ui::NoEditorNavigator editors;
  veldrano::MemoryMessageBox messages;
  veldrano::ui::OutputWindow output(area, model, editors, messages);
  CellGrid grid;

  const auto start = std::chrono::steady_clock::now();
  veldrano::ui::LoadBuildSummary(model, work / "DEMO.ASM", grid,
                                 [&output](const std::string& l) { output.AddAssemblerLine(l); });
  output.ShowPanel(veldrano::ui::kAssemblerPanel);
  // Pending events are handled inside the timed span, so the time covers what the filled list
  // leaves queued, such as its painting, as well as the filling.
  QApplication::processEvents();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::cout << megabytes << " MB error file: " << ms << " ms to show, "
            << output.Form().lists[veldrano::ui::kAssemblerPanel]->count() << " lines listed, " << grid.Cell(1, 5)
            << " errors counted\n";
  fs::remove_all(work);
  return 0;
}
