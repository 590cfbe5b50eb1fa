#pragma once
// The build progress window: caption with percentage, progress bar, error and
// message counts, and an abort image. It is the core's progress sink: the
// compiler reports through it, lets events run and asks whether to stop.
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "veldrano/base/progress_sink.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace veldrano {
struct ProjectModel;
}
namespace veldrano::controls {
class XP_ProgressBar;
}

namespace veldrano::ui {

class ClickImage;

// The window itself; made afresh on every load, so each build starts from
// the design state.
class ProgressForm : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressForm(QWidget* parent = nullptr);

  QLabel* stepCaption = nullptr;     // step caption and percentage
  QLabel* titleLabel = nullptr;
  QLabel* errorCount = nullptr;
  QLabel* messageCount = nullptr;
  ClickImage* abortImage = nullptr;
  controls::XP_ProgressBar* Bar = nullptr;

  // The caption whole: a text wider than the label takes a smaller font.
  void SetStepCaption(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class ProgressWindow final : public ProgressSink {
 public:
  // `showOutputWindow` brings the output window forward after an abort.
  ProgressWindow(QMdiArea& area, ProjectModel& model, std::function<void()> showOutputWindow = {});
  ~ProgressWindow() override;

  // Loads the window when it is not loaded and shows it.
  void Show();
  // value of max with the caption; a value of 0 becomes 1 (also for the caller).
  void ShowProgress(int32_t& value, const std::string& caption, int32_t max);
  // Offers the abort image (the compile passes begin).
  void ShowAbortButton();
  // While an outside tool runs: the caption and the abort image, and until
  // Close no user input reaches any other window.
  void ShowWaiting(const std::string& caption);
  void Close();
  // The end of a compile: input that came in meanwhile is read first, so
  // a click on Abort is never lost with the window; then Close.
  void Finish();
  // What a click on the abort image does.
  void Abort();

  bool Loaded() const { return !sub_.isNull(); }
  ProgressForm* Form() const { return form_; }

  // ProgressSink. Events run at most once in kEventsIntervalMs.
  static constexpr int kEventsIntervalMs = 200;
  void Report(long value, long total, const std::string& caption) override;
  void ProcessEvents() override;
  bool Aborted() const override;

 private:
  QMdiArea& area_;
  ProjectModel& model_;
  std::function<void()> showOutputWindow_;
  QPointer<QMdiSubWindow> sub_;
  QPointer<ProgressForm> form_;
  // Keeps user input away from every window but this one (ShowWaiting).
  class InputGate;
  std::unique_ptr<InputGate> gate_;
  QElapsedTimer sinceEvents_;
};

}  // namespace veldrano::ui
