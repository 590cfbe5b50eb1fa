/*
 * Places forms on a reference widget or screen, and finds and opens the help page.
 */
#include "veldrano/ui/main/window_routines.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include "common/program_folder.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::ui {

void CenterForm(QWidget& form, const QWidget* reference) {
  QPoint origin;
  QSize area;
  if (reference) {
    area = reference->contentsRect().size();
    // Only a top-level form is positioned in screen coordinates; another one keeps the origin 0,0,
    // as move() then counts from its parent.
    if (form.isWindow()) origin = reference->mapToGlobal(reference->contentsRect().topLeft());
  } else {
    const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    area = screen->geometry().size();
    origin = screen->geometry().topLeft();
  }
  const QSize size = form.frameGeometry().size();
  // An area 800 wide and a form 1000 wide give an offset of -100.
  form.move(origin.x() + (area.width() - size.width()) / 2, origin.y() + (area.height() - size.height()) / 2);
  QCoreApplication::processEvents();
}

bool ShowHelpFile(const std::filesystem::path& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

std::filesystem::path HelpFilePath(const std::filesystem::path& programFolder) {
  const std::filesystem::path relative = std::filesystem::path("help") / (LoadText(259) + ".html");
  if (auto found = common::FindDataFile(programFolder, relative)) return *found;
  // Without a match the path beside the program comes back all the same, so a caller cannot take
  // it as proof that the file exists.
  return programFolder / relative;
}

}  // namespace veldrano::ui
