#pragma once
// The build summary grid's contents: memory use, the compiler's and the
// assembler's counts, and the colours of the count cells.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::ui {

// The grid as the summary writes it (rows 0..2, columns 0..8).
class SummaryGrid {
 public:
  virtual ~SummaryGrid() = default;
  virtual void ClearCells() = 0;
  virtual void SetCell(int row, int column, const std::string& text) = 0;
  virtual std::string Cell(int row, int column) const = 0;
  // Back colour as 0x00BBGGRR and bold text.
  virtual void SetCellLook(int row, int column, uint32_t color, bool bold) = 0;
};

inline constexpr uint32_t kNoCountColor = 0x80FF80;
inline constexpr uint32_t kErrorCountColor = 0x8080FF;
inline constexpr uint32_t kMessageCountColor = 0x80FFFF;
inline constexpr uint32_t kWarningCountColor = 0xFFC0C0;
inline constexpr uint32_t kNoFigureColor = 0xFFFFFF;  // a count cell without a figure

// Share of `part` in `whole` in percent, to the nearest whole number (halves
// to the even neighbour); 0 when `whole` is 0.
long Percentage(double part, double whole);

// The lines of the error file the assembler list shows; a longer file ends
// the list with a line that tells how many more the file holds.
inline constexpr std::size_t kListedErrorLines = 1000;

// Rebuilds the grid. With a project open and its .ASM (`asmPath`) on disk,
// reads the listing and the error file beside it; the first lines of the
// error file go to `addAssemblerLine`, every error line is counted. The data
// memory shown is then the program's own, as its register block reserves it
// (the model's count takes it), so that it belongs to the same build as the
// program memory, also after an open that compiled nothing.
void LoadBuildSummary(ProjectModel& model, const std::filesystem::path& asmPath, SummaryGrid& grid,
                      const std::function<void(const std::string&)>& addAssemblerLine);

// Rewrites data memory and the compiler counts from the
// model, and the count cells' colours to match; `date` and `time` as the
// user's locale writes them. The assembler's figures and the program memory
// stay as the last build left them.
void RefreshBuildSummary(const ProjectModel& model, SummaryGrid& grid, const std::string& date,
                       const std::string& time);

// The device status text of RefreshBuildSummary alone: the figures of a build
// that stopped stay away.
void WriteDeviceStatus(const ProjectModel& model, SummaryGrid& grid, const std::string& date, const std::string& time);

// One of the error, message and warning cells.
bool IsCountCell(int row, int column);

// Colours the error, message and warning cells by their counts; a cell
// without a figure stays uncoloured.
void ColourCountCells(SummaryGrid& grid);

// A build that stopped: the headers and row labels without any figure, and
// count cells without colour, so that nothing reads as its result.
void ShowStoppedBuild(SummaryGrid& grid);

// A build whose compile ran to its end and whose assembly stopped: what the
// compiler reported (data memory, its counts) stays; the assembler's figures
// are away.
void ShowStoppedAssembly(const ProjectModel& model, SummaryGrid& grid);

}  // namespace veldrano::ui
