#pragma once
// The tool window of one kind that an MDI area holds and that is not closing.
#include <QMdiArea>
#include <QMdiSubWindow>

namespace veldrano::tools {

template <class Window>
Window* LoadedToolWindow(QMdiArea& area) {
  for (QMdiSubWindow* sub : area.subWindowList()) {
    auto* window = qobject_cast<Window*>(sub->widget());
    if (window && !window->Unloaded()) return window;
  }
  return nullptr;
}

}  // namespace veldrano::tools
