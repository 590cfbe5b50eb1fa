/*
 * Makes, finds again, refreshes and closes three child windows of one MDI area. The longer Attach
 * builds the services from the main window and passes them to the shorter one, which stores the
 * area, services and message box; before that, the Show methods return without effect. Each Show
 * method makes a new body only when its accessor returns null, then brings the window to the
 * front. Refreshing, docking and closing use the same accessors, so they do nothing for a window
 * that is not loaded.
 */
#include "veldrano/ui/setup/setup_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/drawn_pictures.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/sheet/sheet_windows.h"

namespace veldrano::setup {

namespace {

// Design places in twips.
constexpr controls::DesignRect kPinPlace{60, 60};
constexpr controls::DesignRect kInterruptPlace{60, 60};
constexpr controls::DesignRect kKeypadPlace{15, 15};

// A child window of the MDI area around `body`, at `place`: its caption strip
// stands for the title bar. `activated` runs when the window becomes active
// or stops being so.
QMdiSubWindow* HostInArea(QMdiArea& area, QWidget* body, const controls::DesignRect& place,
                          controls::ChildFrame kind, std::function<void(bool active)> activated = {}) {
  QMdiSubWindow* frame = controls::AddChildWindow(area, body, place, kind);
  if (activated) {
    // The body is the connection's context object, so Qt drops the connection when the body is
    // destroyed and a callback holding its raw pointer cannot run after that.
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, body,
                     [activated](Qt::WindowStates before, Qt::WindowStates now) {
                       // The signal also reports minimizing and maximizing. Comparing both states
                       // lets through only a change of the active bit: maximizing an active window
                       // has it before and after, so neither call is made.
                       if ((now & Qt::WindowActive) && !(before & Qt::WindowActive)) activated(true);
                       if (!(now & Qt::WindowActive) && (before & Qt::WindowActive)) activated(false);
                     });
  }
  return frame;
}

// Needs a body whose direct parent is its QMdiSubWindow, as the cast result is used at once.
void BringToFront(QWidget* body) { controls::BringToFront(*qobject_cast<QMdiSubWindow*>(body->parentWidget())); }

}  // namespace

SetupWindows::SetupWindows(ProjectModel& model) : model_(model) {}

void SetupWindows::Attach(ui::MainWindow& window, editors::EditorChildWindows& editors, ui::SheetWindows& sheets) {
  InterruptWindowServices services;
  // The callbacks keep references to the window, the editors and the sheets, so those must outlive
  // every use of them.
  services.showNotice = [&window](int number) { window.ShowHint(static_cast<int16_t>(number), ""); };
  services.refillHandlerList = [&editors] {
    if (editors::BasicEditorWindow* basic = editors.OpenBasicEditorWindow()) basic->FillInterruptSubList();
  };
  services.picture = ui::ProgramIcon().pixmap(32, 32);
  Attach(*window.MdiArea(), std::move(services), window.Messages());
  // The colour is read at each call, not stored, so it follows the sheet; without a sheet the
  // result is an invalid QColor.
  sheetColour_ = [&sheets]() -> QColor {
    if (const ui::PeripheralSheet* sheet = sheets.Sheet()) return sheet->palette().color(QPalette::Window);
    return {};
  };
  sheets.AttachSetupWindows([this] { RefreshPinWindow(); }, [this] { ShowKeypadWindow(); }, this);
}

void SetupWindows::Attach(QMdiArea& area, InterruptWindowServices services, MessageBox& messages) {
  area_ = &area;
  services_ = std::move(services);
  messages_ = &messages;
}

InterruptWindow* SetupWindows::Interrupts() const {
  // The QPointer becomes null once the body is deleted; Unloaded() covers a body that still exists
  // but is finished. Both count as no window, so the next request makes a new one.
  return interrupts_ && !interrupts_->Unloaded() ? interrupts_.data() : nullptr;
}

PinWindow* SetupWindows::Pins() const { return pins_ && !pins_->Unloaded() ? pins_.data() : nullptr; }

KeypadWindow* SetupWindows::Keypad() const { return keypad_ && !keypad_->Unloaded() ? keypad_.data() : nullptr; }

void SetupWindows::ShowInterruptWindow() {
  if (area_ == nullptr) return;
  if (Interrupts() == nullptr) {
    interrupts_ = new InterruptWindow(model_, services_);
    InterruptWindow* body = interrupts_;
    QMdiSubWindow* frame = HostInArea(*area_, body, kInterruptPlace, controls::ChildFrame::Sizable, [body](bool active) {
      if (active) {
        body->Activate();
      } else {
        body->Deactivate();
      }
    });
    interrupts_->Load();
    frame->show();
  }
  BringToFront(interrupts_);
}

void SetupWindows::RefreshInterruptWindow() {
  if (InterruptWindow* window = Interrupts()) {
    window->FillLists();
    window->update();
  }
}

void SetupWindows::CloseInterruptWindow() {
  if (InterruptWindow* window = Interrupts()) window->parentWidget()->close();
}

void SetupWindows::ShowPinWindow() {
  if (area_ == nullptr || messages_ == nullptr) return;
  if (Pins() == nullptr) {
    pins_ = new PinWindow(model_, *messages_);
    QMdiSubWindow* frame = HostInArea(*area_, pins_, kPinPlace, controls::ChildFrame::Sizable);
    frame->show();
    pins_->Load();
  }
  BringToFront(pins_);
}

void SetupWindows::RefreshPinWindow() {
  // The model's open flag must be set as well; a loaded window alone is not refreshed.
  if (!model_.ToolOpenFlags[kPinWindow]) return;
  if (PinWindow* window = Pins()) {
    window->FillWindow();
    window->update();
  }
}

void SetupWindows::ShowKeypadWindow() {
  if (area_ == nullptr || messages_ == nullptr) return;
  if (Keypad() == nullptr) {
    KeypadWindowServices services;
    services.messages = messages_;
    services.sheetColour = sheetColour_;
    // The keypad window gets a pointer to this object's string, so the text outlasts each window,
    // and this object must outlive them.
    services.focusKey = &keypadFocusKey_;
    keypad_ = new KeypadWindow(model_, std::move(services));
    KeypadWindow* body = keypad_;
    // A fixed size, docked by the sheet; no title bar, no system menu.
    QMdiSubWindow* frame = HostInArea(*area_, body, kKeypadPlace, controls::ChildFrame::Fixed, [body](bool active) {
      // Unlike the interrupt window, losing the active state calls nothing here.
      if (active) body->Activate();
    });
    keypad_->Load();
    frame->show();
  }
  BringToFront(keypad_);
}

void SetupWindows::DockAt(const QPoint& topLeft, int width) {
  KeypadWindow* window = Keypad();
  if (window == nullptr) return;
  QWidget* frame = window->parentWidget();
  // The height stays as it is and only the width follows the caller.
  frame->setFixedSize(width, frame->height());
  frame->move(topLeft);
  frame->raise();
}

void SetupWindows::Close() {
  if (KeypadWindow* window = Keypad()) window->parentWidget()->close();
}

}  // namespace veldrano::setup
