/*
 * Fills the build summary grid from the project model and from the files an assembler run leaves
 * beside the .ASM. LoadBuildSummary makes the full pass: it clears the grid, reads the files and
 * also updates the model's data memory count. RefreshBuildSummary rewrites what the model knows
 * and relies on the assembler's figures already standing in the grid. Row 1 holds data memory and
 * the assembler's counts, row 2 program memory and the compiler's. Colours are worked out from the
 * text of the cells, so ColourCountCells has to come after the figures; LoadBuildSummary does not
 * call it.
 */
#include "veldrano/toolchain/build_summary.h"

#include <algorithm>
#include <array>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/helpers/shared_routines.h"
#include "veldrano/toolchain/assembler_outputs.h"
#include "veldrano/toolchain/error_file_reader.h"
#include "veldrano/toolchain/listing_reader.h"
#include "veldrano/toolchain/register_block_reader.h"

namespace veldrano::ui {

namespace {

constexpr std::array<const char*, 9> kHeaders = {"Memory",   "Free",   "Used",     "%",       "Compiler",
                                                 "Errors",   "Messages", "Warnings", "Status"};

// The compiler's counts include the closing total lines.
std::string CompilerCount(std::int64_t count) { return std::to_string(count >= 1 ? count - 1 : count); }

// A count cell and the back colour it takes when its figure is above zero.
struct CountCell {
  int row, column;
  uint32_t color;
};
// IsCountCell, ColourCountCells and ShowStoppedBuild all walk this table, so a cell added here is
// recognised, coloured and reset alike.
constexpr std::array<CountCell, 6> kCountCells = {{{2, 5, kErrorCountColor},
                                                   {1, 5, kErrorCountColor},
                                                   {2, 6, kMessageCountColor},
                                                   {1, 6, kMessageCountColor},
                                                   {2, 7, kWarningCountColor},
                                                   {1, 7, kWarningCountColor}}};

void WriteLabels(SummaryGrid& grid) {
  for (int c = 0; c < static_cast<int>(kHeaders.size()); ++c) grid.SetCell(0, c, kHeaders[static_cast<std::size_t>(c)]);
  grid.SetCell(2, 0, "Program Memory Byte");
  grid.SetCell(1, 0, "Data Memory    Byte");
  grid.SetCell(1, 4, "Zelko");
  grid.SetCell(2, 4, "Veldrano");
}

void WriteDataMemory(const ProjectModel& model, SummaryGrid& grid) {
  const auto& device = model.device;
  // Taken in 64 bits and not held at zero: with 368 bytes in the device and 400 used, the cell
  // reads -32.
  grid.SetCell(1, 1, std::to_string(int64_t{device.DataMemoryTotal} - model.compiler.DataMemoryUsed));
  grid.SetCell(2, 1, std::to_string(device.ProgramMemoryBytes));
  grid.SetCell(1, 2, std::to_string(model.compiler.DataMemoryUsed));
}

// What the compiler reported: the data memory it gave to variables and its counts.
void WriteCompilerFigures(const ProjectModel& model, SummaryGrid& grid);

}  // namespace

long Percentage(double part, double whole) {
  // Guards the division. For the rounding, 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and
  // gives 38.
  if (whole == 0) return 0;
  return static_cast<long>(vb::RoundHalfEven(part * 100 / whole));
}

void LoadBuildSummary(ProjectModel& model, const std::filesystem::path& asmPath, SummaryGrid& grid,
                      const std::function<void(const std::string&)>& addAssemblerLine) {
  ListingSummary listing;
  std::int64_t assemblerErrors = 0;
  // These starting values stand when no project is open or the .ASM is not on disk: the grid then
  // shows zeros for the assembler and for the program memory used, not empty cells.
  bool imageMade = true;
  grid.ClearCells();

  std::error_code error;
  if (!model.ProjectPath.empty() && !asmPath.empty() && std::filesystem::is_regular_file(asmPath, error)) {
    listing = ReadListingFile(AssemblerOutputPath(asmPath, ".LST"));
    // An assembly that made no image (it failed, or the image is gone) has
    // no program size: its listing's figures are no program's.
    imageMade = std::filesystem::is_regular_file(AssemblerOutputPath(asmPath, ".HEX"), error);
    // Has to come before WriteDataMemory and the percentage below, which both read the model's
    // count. Without a reserved size in the .ASM, the count already in the model stays.
    if (const std::optional<int32_t> reserved = ReadReservedDataBytes(asmPath)) {
      model.compiler.DataMemoryUsed = *reserved;
    }
    const std::filesystem::path errorFile = AssemblerOutputPath(asmPath, ".ERR");
    if (const auto errors = ReadErrorFile(errorFile, kListedErrorLines)) {
      for (const std::string& line : errors->lines) addAssemblerLine(line);
      // With 1250 lines in the file, the first 1000 are passed on and the closing line speaks of
      // 250 more. The error count covers all 1250.
      if (errors->lineCount > errors->lines.size()) {
        addAssemblerLine("... " + std::to_string(errors->lineCount - errors->lines.size()) +
                         " more lines in " + errorFile.filename().string());
      }
      assemblerErrors = errors->errorCount;
    }
  }

  WriteLabels(grid);
  WriteDataMemory(model, grid);
  // Without an image this cell and its percentage stay empty, as ClearCells left them, so that a
  // failed assembly does not read as a program of size 0.
  if (imageMade) grid.SetCell(2, 2, listing.programUsed);
  grid.SetCell(1, 5, std::to_string(assemblerErrors));
  // A count of 4 is shown as 3, the total line taken off; 0 stays 0.
  grid.SetCell(2, 5, CompilerCount(model.compiler.ErrorCount));
  grid.SetCell(1, 6, listing.messages);
  grid.SetCell(2, 6, CompilerCount(model.compiler.MessageCount));
  grid.SetCell(1, 7, listing.warnings);
  grid.SetCell(2, 7, "0");

  const double total = model.device.DataMemoryTotal;
  grid.SetCell(1, 3, std::to_string(total > 0 ? Percentage(model.compiler.DataMemoryUsed, total) : 0));
  // The listing's figures are text, and the whole is their sum, not the device's size: 1024 used
  // and 3072 free give 25 percent. Without a listing both are 0, and the test of the sum gives 0.
  const double used = vb::Val(listing.programUsed);
  const double free = vb::Val(listing.programFree);
  if (imageMade) grid.SetCell(2, 3, std::to_string(used + free > 0 ? Percentage(used, free + used) : 0));
}

void WriteDeviceStatus(const ProjectModel& model, SummaryGrid& grid, const std::string& date, const std::string& time) {
  grid.SetCell(1, 8, "Qor" + model.DeviceName + " OSC=" + FormatFrequency(model.OscillatorHz) + "  " + date + "  " +
                         time);
}

void RefreshBuildSummary(const ProjectModel& model, SummaryGrid& grid, const std::string& date,
                       const std::string& time) {
  WriteDeviceStatus(model, grid, date, time);
  WriteCompilerFigures(model, grid);
  // Last, because it reads back the cells just written; the assembler's cells are coloured from
  // the text that the last load left.
  ColourCountCells(grid);
}

namespace {

// Leaves the assembler's counts and the program memory used alone, so it serves both a filled grid
// and one just cleared. Percentage itself answers 0 for a device without data memory.
void WriteCompilerFigures(const ProjectModel& model, SummaryGrid& grid) {
  WriteDataMemory(model, grid);
  grid.SetCell(2, 5, CompilerCount(model.compiler.ErrorCount));
  grid.SetCell(2, 6, CompilerCount(model.compiler.MessageCount));
  grid.SetCell(1, 3, std::to_string(Percentage(model.compiler.DataMemoryUsed, model.device.DataMemoryTotal)));
}

}  // namespace

bool IsCountCell(int row, int column) {
  return std::any_of(kCountCells.begin(), kCountCells.end(),
                     [&](const CountCell& cell) { return cell.row == row && cell.column == column; });
}

void ColourCountCells(SummaryGrid& grid) {
  for (const CountCell& cell : kCountCells) {
    // The text in the grid decides, since the assembler's counts are not kept in the model. "3"
    // gives the cell's own colour in bold, "0" the colour for no count, and an empty cell the
    // colour for no figure.
    const std::string figure = grid.Cell(cell.row, cell.column);
    const bool counted = vb::Val(figure) > 0;
    grid.SetCellLook(cell.row, cell.column,
                     counted ? cell.color : figure.empty() ? kNoFigureColor : kNoCountColor, counted);
  }
}

void ShowStoppedBuild(SummaryGrid& grid) {
  grid.ClearCells();
  WriteLabels(grid);
  // Set for each count cell so that no colour or bold text of an earlier result remains.
  for (const CountCell& cell : kCountCells) grid.SetCellLook(cell.row, cell.column, kNoFigureColor, false);
}

void ShowStoppedAssembly(const ProjectModel& model, SummaryGrid& grid) {
  // Must come first, as it clears the grid. The assembler's count cells then stay empty, and the
  // colouring at the end treats them as cells without a figure.
  ShowStoppedBuild(grid);
  WriteCompilerFigures(model, grid);
  grid.SetCell(2, 7, "0");
  ColourCountCells(grid);
}

}  // namespace veldrano::ui
