#pragma once
// The build summary's grid interface over the main window's summary bar.
#include "veldrano/toolchain/build_summary.h"

namespace veldrano::ui {

class SummaryBar;

class SummaryBarGrid final : public SummaryGrid {
 public:
  explicit SummaryBarGrid(SummaryBar& bar) : bar_(bar) {}
  void ClearCells() override;
  void SetCell(int row, int column, const std::string& text) override;
  std::string Cell(int row, int column) const override;
  void SetCellLook(int row, int column, uint32_t color, bool bold) override;

 private:
  SummaryBar& bar_;
};

}  // namespace veldrano::ui
