#include "veldrano/ui/main/help_window.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QKeyEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "veldrano/ui/main/screen_fit.h"

namespace veldrano::ui {
namespace {

constexpr int kFileRole = Qt::UserRole;
// The size the window opens at on a screen that has room for it.
constexpr QSize kOpeningSize(920, 620);

QString ReadPage(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString FirstMatch(const QString& text, const QString& pattern) {
  const QRegularExpressionMatch m =
      QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption)
          .match(text);
  return m.hasMatch() ? m.captured(1) : QString();
}

QString PlainText(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

QListWidgetItem* TopicItem(const QString& caption, const QString& file, QListWidget* list) {
  auto* item = new QListWidgetItem(caption, list);
  item->setData(kFileRole, file);
  return item;
}

}  // namespace

std::vector<HelpTopic> LoadHelpTopics(const std::filesystem::path& folder) {
  std::vector<HelpTopic> topics;
  const QDir dir(QString::fromStdString(folder.string()));
  for (const QString& name : dir.entryList({"*.html"}, QDir::Files, QDir::Name)) {
    const QString html = ReadPage(dir.filePath(name));
    HelpTopic topic;
    topic.file = name;
    topic.title = PlainText(FirstMatch(html, "<title>(.*?)</title>")).trimmed();
    const QString keywords = FirstMatch(html, "<meta name=\"keywords\" content=\"(.*?)\"");
    for (const QString& k : PlainText(keywords).split(',', Qt::SkipEmptyParts)) topic.keywords << k.trimmed();
    topic.text = PlainText(html).toLower();
    topics.push_back(std::move(topic));
  }
  std::sort(topics.begin(), topics.end(),
            [](const HelpTopic& a, const HelpTopic& b) { return a.title.compare(b.title, Qt::CaseInsensitive) < 0; });
  return topics;
}

QStringList SearchHelpTopics(const std::vector<HelpTopic>& topics, const QString& query) {
  const QStringList words = query.toLower().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  // Each word counts once per hit, a word of the title ten times, the whole
  // query as written a hundred times.
  const QString phrase = words.join(' ');
  std::vector<std::pair<qsizetype, QString>> hits;
  for (const HelpTopic& topic : topics) {
    qsizetype count = words.size() > 1 ? topic.text.count(phrase) * 100 : 0;
    bool all = true;
    for (const QString& w : words) {
      const qsizetype n = topic.text.count(w) + topic.title.toLower().count(w) * 10;
      if (n == 0) {
        all = false;
        break;
      }
      count += n;
    }
    if (all) hits.emplace_back(count, topic.file);
  }
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QStringList files;
  for (const auto& h : hits) files << h.second;
  return files;
}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent),
      tabs_(new QTabWidget),
      contents_(new QListWidget),
      indexFilter_(new QLineEdit),
      index_(new QListWidget),
      searchBox_(new QLineEdit),
      results_(new QListWidget),
      browser_(new QTextBrowser) {
  setObjectName("HelpWindow");
  setWindowFlag(Qt::Window);
  browser_->setOpenExternalLinks(true);

  auto* indexPage = new QWidget;
  auto* indexLayout = new QVBoxLayout(indexPage);
  indexLayout->setContentsMargins(2, 2, 2, 2);
  indexFilter_->setPlaceholderText(tr("Type a keyword"));
  indexFilter_->setClearButtonEnabled(true);
  indexLayout->addWidget(indexFilter_);
  indexLayout->addWidget(index_);

  auto* searchPage = new QWidget;
  auto* searchLayout = new QVBoxLayout(searchPage);
  searchLayout->setContentsMargins(2, 2, 2, 2);
  searchBox_->setPlaceholderText(tr("Words to find"));
  searchBox_->setClearButtonEnabled(true);
  searchLayout->addWidget(searchBox_);
  searchLayout->addWidget(results_);

  tabs_->addTab(contents_, tr("Contents"));
  tabs_->addTab(indexPage, tr("Index"));
  tabs_->addTab(searchPage, tr("Search"));

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(tabs_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({270, 650});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
  resize(kOpeningSize);

  connect(browser_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(browser_->documentTitle()); });
  for (QListWidget* list : {contents_, index_, results_}) {
    connect(list, &QListWidget::itemActivated, this, &HelpWindow::OpenItem);
    connect(list, &QListWidget::itemClicked, this, &HelpWindow::OpenItem);
  }
  connect(indexFilter_, &QLineEdit::textChanged, this, &HelpWindow::FilterIndex);
  connect(indexFilter_, &QLineEdit::returnPressed, this, [this] {
    for (int i = 0; i < index_->count(); ++i)
      if (!index_->item(i)->isHidden()) return OpenItem(index_->item(i));
  });
  connect(searchBox_, &QLineEdit::returnPressed, this, [this] { Search(searchBox_->text()); });
}

void HelpWindow::LoadFolder(const std::filesystem::path& folder, const QString& mainPage) {
  folder_ = folder;
  topics_ = LoadHelpTopics(folder);
  contents_->clear();
  index_->clear();
  results_->clear();

  // The contents follow the links of the main page under its headings.
  QString html = ReadPage(QDir(QString::fromStdString(folder.string())).filePath(mainPage));
  html = html.mid(std::max<qsizetype>(0, html.indexOf("<h2>")));
  const QRegularExpression entries("<h2>(.*?)</h2>|<a href=\"([^\"#:]+\\.html)\">(.*?)</a>");
  for (auto it = entries.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (!m.captured(1).isEmpty()) {
      auto* heading = new QListWidgetItem(PlainText(m.captured(1)), contents_);
      QFont bold = heading->font();
      bold.setBold(true);
      heading->setFont(bold);
      heading->setFlags(Qt::ItemIsEnabled);
    } else {
      TopicItem("   " + PlainText(m.captured(3)), m.captured(2), contents_);
    }
  }

  std::vector<std::pair<QString, const HelpTopic*>> keywords;
  for (const HelpTopic& topic : topics_)
    for (const QString& k : topic.keywords) keywords.emplace_back(k, &topic);
  std::stable_sort(keywords.begin(), keywords.end(),
                   [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
  for (const auto& [keyword, topic] : keywords) {
    QListWidgetItem* item = TopicItem(keyword + "  -  " + topic->title, topic->file, index_);
    item->setData(Qt::UserRole + 1, keyword);
  }
}

void HelpWindow::FilterIndex(const QString& text) {
  const QString wanted = text.trimmed();
  QListWidgetItem* first = nullptr;
  for (int i = 0; i < index_->count(); ++i) {
    QListWidgetItem* item = index_->item(i);
    const bool shown = item->data(Qt::UserRole + 1).toString().startsWith(wanted, Qt::CaseInsensitive);
    item->setHidden(!shown);
    if (shown && !first) first = item;
  }
  if (first) index_->setCurrentItem(first);
}

void HelpWindow::Search(const QString& query) {
  results_->clear();
  for (const QString& file : SearchHelpTopics(topics_, query)) {
    const auto it = std::find_if(topics_.begin(), topics_.end(), [&](const HelpTopic& t) { return t.file == file; });
    TopicItem(it->title, file, results_);
  }
  if (results_->count() == 0) new QListWidgetItem(tr("Nothing found"), results_);
}

// Esc closes the window; its parts leave the key to it.
void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HelpWindow::OpenItem(QListWidgetItem* item) {
  const QString file = item ? item->data(kFileRole).toString() : QString();
  if (file.isEmpty()) return;
  browser_->setSource(QUrl::fromLocalFile(QDir(QString::fromStdString(folder_.string())).filePath(file)));
}

void HelpWindow::ShowPage(const std::filesystem::path& page) {
  if (page.parent_path() != folder_ || topics_.empty())
    LoadFolder(page.parent_path(), QString::fromStdString(page.filename().string()));
  browser_->setSearchPaths({QString::fromStdString(page.parent_path().string())});
  // The text browser takes the pages' style sheet only as its default one.
  browser_->document()->setDefaultStyleSheet(ReadPage(QDir(browser_->searchPaths().first()).filePath("style.css")));
  browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
  if (!isVisible()) {
    // It opens within the screen, in its middle.
    resize(SizeWithinScreen(*this, kOpeningSize));
    if (const QScreen* s = screen()) {
      QRect place(QPoint(), frameGeometry().size().expandedTo(size()));
      place.moveCenter(s->availableGeometry().center());
      move(place.topLeft());
    }
  }
  show();
  KeepFrameOnScreenWhenFramed(*this);
  raise();
  activateWindow();
}

}  // namespace veldrano::ui
