/*
 * Handles pending Qt events other than user input in one call.
 */
#include "veldrano/ui/main/tool_wait.h"

#include <QCoreApplication>

namespace veldrano::ui {

void LetWindowsRepaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace veldrano::ui
