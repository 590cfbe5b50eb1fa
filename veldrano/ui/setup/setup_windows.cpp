#include "veldrano/ui/setup/setup_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/drawn_pictures.h"
#include "veldrano/ui/main/main_window.h"

namespace veldrano::setup {

SetupWindows::SetupWindows(ProjectModel& model) : model_(model) {}

void SetupWindows::Attach(ui::MainWindow& window, editors::EditorChildWindows& editors) {
  InterruptWindowServices services;
  services.showNotice = [&window](int number) { window.ShowHint(static_cast<int16_t>(number), ""); };
  services.refillHandlerList = [&editors] {
    if (editors::BasicEditorWindow* basic = editors.OpenBasicEditorWindow()) basic->FillInterruptSubList();
  };
  services.picture = ui::ProgramIcon().pixmap(32, 32);
  Attach(*window.MdiArea(), std::move(services));
}

void SetupWindows::Attach(QMdiArea& area, InterruptWindowServices services) {
  area_ = &area;
  services_ = std::move(services);
}

InterruptWindow* SetupWindows::Interrupts() const {
  return interrupts_ && !interrupts_->Unloaded() ? interrupts_.data() : nullptr;
}

void SetupWindows::ShowInterruptWindow() {
  if (area_ == nullptr) return;
  if (Interrupts() == nullptr) {
    interrupts_ = new InterruptWindow(model_, services_);
    auto* frame = new QMdiSubWindow;
    frame->setWidget(interrupts_);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // No title bar: the window's caption strip stands for it.
    frame->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    area_->addSubWindow(frame);
    frame->resize(interrupts_->size());
    interrupts_->Load();
    InterruptWindow* body = interrupts_;
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, body,
                     [body](Qt::WindowStates before, Qt::WindowStates now) {
                       if ((now & Qt::WindowActive) && !(before & Qt::WindowActive)) body->Activate();
                       if (!(now & Qt::WindowActive) && (before & Qt::WindowActive)) body->Deactivate();
                     });
    frame->show();
  }
  QWidget* frame = interrupts_->parentWidget();
  frame->show();
  frame->raise();
  area_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame));
}

void SetupWindows::RefreshInterruptWindow() {
  if (InterruptWindow* window = Interrupts()) {
    window->Carica_Form4();
    window->update();
  }
}

void SetupWindows::CloseInterruptWindow() {
  if (InterruptWindow* window = Interrupts()) window->parentWidget()->close();
}

}  // namespace veldrano::setup
