#pragma once
// The help pages in a window of the program, for a desktop that has no
// browser to show them.
#include <QTextBrowser>
#include <filesystem>

namespace veldrano::ui {

class HelpWindow : public QTextBrowser {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows `page`; its links lead to the pages beside it.
  void ShowPage(const std::filesystem::path& page);
};

}  // namespace veldrano::ui
