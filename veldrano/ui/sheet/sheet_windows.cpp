/*
 * Keeps one peripheral sheet at a time in an MDI area and routes page requests to it. Attach has
 * to come first: it supplies the area and the callbacks, and until then OpenPage does nothing.
 * OpenPage builds the sheet in a child window when none is loaded, then raises it and shows the
 * page; Reload and Close act only on a sheet that Sheet() reports as loaded.
 */
#include "veldrano/ui/sheet/sheet_windows.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/tool_chain.h"

namespace veldrano::ui {

namespace {
constexpr int kSheetWindow = 30;  // ToolOpenFlags entry of the sheet
constexpr double kStartWidth = 9075;  // twips
}

SheetWindows::SheetWindows(ProjectModel& model, std::filesystem::path programFolder,
                           const sheet::PageCatalogue& pages)
    : model_(model), programFolder_(std::move(programFolder)), pages_(pages) {}

// The callbacks hold the window by reference, so it must outlive these services and the sheets
// that use them.
void SheetWindows::Attach(MainWindow& window) {
  SheetWindowServices services;
  services.messages = &window.Messages();
  services.selectProcessor = [&window](const std::string& designation) {
    window.ProcessorList()->setEditText(QString::fromLatin1(designation.c_str()));
    window.ChooseProcessor();
  };
  services.showNotice = [&window](int number) { window.ShowHint(static_cast<int16_t>(number), ""); };
  services.refreshBuildSummary = [&window] { window.Tools().RefreshBuildSummary(); };
  services.refreshProjectWindows = [&window] { window.RefreshProjectWindows(); };
  services.showPeripheralPicture = [&window](const std::string& caption) { window.ShowPeripheralPicture(caption); };
  Attach(*window.MdiArea(), std::move(services));
}

void SheetWindows::Attach(QMdiArea& area, SheetWindowServices services) {
  area_ = &area;
  // Replaces the whole set, including what AttachSetupWindows stored, so that call has to come
  // after this one.
  services_ = std::move(services);
}

void SheetWindows::AttachSetupWindows(std::function<void()> refreshPinWindow,
                                      std::function<void()> showKeypadWindow, KeypadDock* keypad) {
  services_.refreshPinWindow = std::move(refreshPinWindow);
  services_.showKeypadWindow = std::move(showKeypadWindow);
  services_.keypad = keypad;
}

void SheetWindows::OpenPage(const std::string& pageKey, const std::string& caption) {
  if (area_ == nullptr) return;
  // Asks Sheet() and not the bare pointer: a closed sheet still waiting for its deletion counts as
  // gone, and a new one is made.
  if (Sheet() == nullptr) {
    sheet_ = new PeripheralSheet(model_, pages_, programFolder_, services_);
    // At the top left, its height fitted to the page's rows later.
    sheet_->resize(sheet_->width(), sheet_->sizeHint().height());
    QMdiSubWindow* frame = controls::AddChildWindow(*area_, sheet_, {0, 0, kStartWidth, 0}, controls::ChildFrame::Sizable);
    // Both connections are made before the frame is shown, so the first activation already reaches
    // the sheet.
    QObject::connect(sheet_, &PeripheralSheet::CloseRequested, frame, &QWidget::close);
    QObject::connect(frame, &QMdiSubWindow::aboutToActivate, sheet_, &PeripheralSheet::Activated);
    frame->show();
  }
  auto* frame = qobject_cast<QMdiSubWindow*>(sheet_->parentWidget());
  controls::BringToFront(*frame);
  sheet_->ShowPage(pageKey, caption);
  // Comes last, because ShowPage may have changed the window's height to fit the page's rows.
  controls::KeepInWorkArea(*frame);
}

void SheetWindows::Reload() {
  if (PeripheralSheet* sheet = Sheet()) sheet->Reload();
}

void SheetWindows::Close() {
  if (PeripheralSheet* sheet = Sheet()) sheet->parentWidget()->close();
}

PeripheralSheet* SheetWindows::Sheet() const {
  // The QPointer turns null by itself once the sheet is deleted; the model's flag covers the time
  // between closing and deletion.
  return sheet_ && model_.ToolOpenFlags[kSheetWindow] ? sheet_.data() : nullptr;
}

}  // namespace veldrano::ui
