#pragma once
// The progress window: what the run is doing, its counts, Cancel while it
// runs, and the result with OK and Help afterwards.
#include <string>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "bar_gauge.h"
#include "observed_run.h"

namespace halvoren::gui {

class TFormProgress : public QWidget {
  Q_OBJECT

 public:
  explicit TFormProgress(QWidget* parent = nullptr);

  void ClearCounts();
  void SetBarColor(const QColor& color);
  void SetOperation(const std::string& text);
  // Upper-cased; the same name again changes nothing.
  void SetCurrentFile(const std::string& name);
  // The same position again changes nothing.
  void SetProgress(int percent);
  void ShowCounts(const RunCounts& counts);
  void ShowFinishButtons();

  QLabel* CurrentOperation;
  QLabel* CurrentFile;
  BarGauge* ProgressBar;
  QLabel* NumErrors;
  QLabel* NumWarnings;
  QLabel* NumWarnMask;
  QLabel* NumMessages;
  QLabel* NumMessMask;
  QLabel* NumLines;
  QPushButton* OK;
  QPushButton* Help;
  QPushButton* Cancel;

 signals:
  void cancelClicked();
  void okClicked();
  void helpClicked();
  // The close box; the owner decides what it means.
  void closeRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::string lastFile_;
  int lastProgress_ = -1;
};

}  // namespace halvoren::gui
