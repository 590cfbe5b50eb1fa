#include "veldrano/ui/main/help_window.h"

#include <QUrl>

namespace veldrano::ui {

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
  setObjectName("HelpWindow");
  setWindowFlag(Qt::Window);
  setOpenExternalLinks(true);
  resize(760, 580);
  connect(this, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(documentTitle()); });
}

void HelpWindow::ShowPage(const std::filesystem::path& page) {
  setSearchPaths({QString::fromStdString(page.parent_path().string())});
  setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
  show();
  raise();
  activateWindow();
}

}  // namespace veldrano::ui
