#pragma once
// The help pages in a window of the program, for a desktop that has no
// browser to show them: the page beside a side bar with the contents, a
// filtered keyword index and a full-text search over the pages.
#include <QWidget>
#include <filesystem>
#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;

namespace veldrano::ui {

// One page of the help folder as the side bar uses it.
struct HelpTopic {
  QString file;                // name inside the help folder
  QString title;               // the page's <title>
  QStringList keywords;        // its <meta name="keywords">
  QString text;                // its words, lower-cased, for the search
};

// The pages of a help folder (every .html file), sorted by title.
std::vector<HelpTopic> LoadHelpTopics(const std::filesystem::path& folder);
// The files of the topics that hold every word of `query` (case-blind),
// most hits first; empty for an empty query.
QStringList SearchHelpTopics(const std::vector<HelpTopic>& topics, const QString& query);

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows `page`; its links lead to the pages beside it, whose contents,
  // index and words fill the side bar.
  void ShowPage(const std::filesystem::path& page);

  QTextBrowser* Browser() const { return browser_; }
  QTabWidget* SideTabs() const { return tabs_; }
  QListWidget* ContentsList() const { return contents_; }
  QLineEdit* IndexFilter() const { return indexFilter_; }
  QListWidget* IndexList() const { return index_; }
  QLineEdit* SearchBox() const { return searchBox_; }
  QListWidget* SearchResults() const { return results_; }

  // Shows only the index entries that start with `text` (case-blind).
  void FilterIndex(const QString& text);
  // Lists the pages that hold every word of `query`.
  void Search(const QString& query);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LoadFolder(const std::filesystem::path& folder, const QString& mainPage);
  void OpenItem(QListWidgetItem* item);

  QTabWidget* tabs_;
  QListWidget* contents_;
  QLineEdit* indexFilter_;
  QListWidget* index_;
  QLineEdit* searchBox_;
  QListWidget* results_;
  QTextBrowser* browser_;
  std::filesystem::path folder_;
  std::vector<HelpTopic> topics_;
};

}  // namespace veldrano::ui
