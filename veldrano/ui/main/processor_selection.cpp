// The processor list, its selection and the status clock of the main window.
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QTime>
#include <algorithm>

#include "veldrano/base/clock.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_values.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/main/child_windows.h"
#include "veldrano/ui/main/interrupt_window_access.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/left_panel.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/pin_chart_window.h"
#include "veldrano/ui/main/processor_list.h"
#include "veldrano/ui/main/status_line.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/tool_chain.h"

namespace veldrano::ui {

namespace {

constexpr int kOutputWindow = 11;
constexpr int kPinChartWindow = 2;
constexpr int kInterruptWindow = 4;
constexpr int kPeripheralSheet = 30;

// The time in the locale's long form without a time-zone name.
QString LocaleTime(const QTime& time) {
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return QLocale::system().toString(time, format.trimmed());
}

}  // namespace

void MainWindow::LoadProcessorList() {
  QComboBox* combo = panel_->processorList;
  const QSignalBlocker quiet(combo);
  combo->clear();
  const ProcessorListing listing = ReadProcessorList(services_.programFolder);
  for (const std::string& name : listing.names) combo->addItem(FromCp1252(name));
  if (!listing.lastName.empty()) model_.DeviceName = listing.lastName;
}

void MainWindow::ChooseProcessor() {
  SetBusy(true);
  SetActivity(150);
  QCoreApplication::processEvents();
  QComboBox* combo = panel_->processorList;
  const std::string previous = model_.DeviceName;
  model_.DeviceName = ToCp1252(combo->currentText());
  // A name the device database does not list is refused before anything is
  // reset: the device loaded before stays, and so does everything shown of it.
  if (!NoProcessorChosen(model_) && combo->findText(combo->currentText(), Qt::MatchFixedString) < 0) {
    const std::string refused = model_.DeviceName;
    model_.DeviceName = previous;
    {
      const QSignalBlocker quiet(combo);
      combo->setEditText(FromCp1252(previous));
    }
    messages_->Show(refused + " not available", "", MessageIcon::Critical, MessageButtons::Ok);
    SetActivity(149);
    SetBusy(false);
    return;
  }
  ShowProcessorStatus(ProcessorStatusText(model_));
  std::fill(model_.InterruptEnabled.begin(), model_.InterruptEnabled.end(), int16_t{0});
  if (NoProcessorChosen(model_)) {
    // The activity cell keeps text 150.
    messages_->Show(LoadText(136), "", MessageIcon::None, MessageButtons::Ok);
    SetBusy(false);
    return;
  }
  if (model_.ToolOpenFlags[kOutputWindow]) tools_->Output().ClearCompilerList();
  if (model_.ToolOpenFlags[kPinChartWindow]) pinChart_->Close();
  ResetDeviceAndCompilerState(model_, *this);
  const bool loaded = LoadProjectDevice(model_, DeviceServices());
  if (!loaded) {
    messages_->Show(model_.DeviceName + " not available", "", MessageIcon::Critical, MessageButtons::Ok);
    SetBusy(false);
  }
  // Nothing shows the values of a device that did not load.
  if (loaded && model_.device.BankCount >= 0) {
    LoadProjectDeviceOrigins(model_, services_.programFolder);
    RefreshProjectWindows();
    if (model_.ToolOpenFlags[kPeripheralSheet]) RefreshPeripheralSheet();
    if (model_.ToolOpenFlags[kInterruptWindow] && services_.interrupts) {
      services_.interrupts->RefreshInterruptWindow();
    }
    // Without a source open, the processor and what its load sets are where
    // a new project starts from, not a change of one.
    if (!Editors().BasicEditorLoaded()) settingsInStep_ = SettingsValues(model_);
  }
  SetActivity(149);
  SetBusy(false);
}

void MainWindow::ClockTick() {
  try {
    const DateTime now = clock_->Now();
    const QString date = QLocale::system().toString(QDate(now.year, now.month, now.day), QLocale::ShortFormat);
    const QString time = LocaleTime(QTime(now.hour, now.minute, now.second));
    ShowProcessorStatus(statusClock_.Tick(model_, ToCp1252(date), ToCp1252(time)));
  } catch (const std::exception&) {
    // A tick that fails is passed over.
  }
}

}  // namespace veldrano::ui
