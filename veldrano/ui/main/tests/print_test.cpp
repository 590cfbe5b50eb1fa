// Print and Page Setup: the active editor's text to a PDF file through the
// print dialog, read back with pdftotext; nothing printed without an active
// editor; the page setup dialog's Cancel changes nothing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <sstream>

#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/left_panel.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/tests/app_test_support.h"
#include "veldrano/ui/main/tool_chain.h"

namespace veldrano::ui {
namespace {

using testing::AppFixture;

std::string Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return process.readAllStandardOutput().toStdString();
}

int PageCount(const std::filesystem::path& pdf) {
  const QString info = QString::fromStdString(Run("pdfinfo", {QString::fromStdString(pdf.string())}));
  const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
  return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

std::string PageText(const std::filesystem::path& pdf, int page) {
  const QString number = QString::number(page);
  return Run("pdftotext", {"-layout", "-f", number, "-l", number, QString::fromStdString(pdf.string()), "-"});
}

// Runs of blanks and tabs as one blank, ends trimmed: pdftotext lays text out
// with spaces of its own.
std::string Squeezed(const std::string& text) {
  return QString::fromStdString(text).simplified().toStdString();
}

// The line numbers that open the page's lines, in order.
std::vector<int> LineNumbers(const std::string& pageText) {
  std::vector<int> numbers;
  std::istringstream lines(pageText);
  static const QRegularExpression leading(R"(^\s*(\d+)(\s|$))");
  for (std::string line; std::getline(lines, line);) {
    const QRegularExpressionMatch m = leading.match(QString::fromStdString(line));
    if (m.hasMatch()) numbers.push_back(m.captured(1).toInt());
  }
  return numbers;
}

// What a printed editor must show: every page carries lines, the pages number
// the editor's lines as its gutter does (0..count - 1) in order with none lost
// or repeated, and the text holds the source's first and last lines.
void ExpectPrintedEditor(const std::filesystem::path& pdf, const editors::CodeEditor& editor, int minimumPages) {
  const int pages = PageCount(pdf);
  EXPECT_GE(pages, minimumPages) << pdf;
  std::vector<int> numbers;
  std::string all;
  for (int page = 1; page <= pages; ++page) {
    const std::string text = PageText(pdf, page);
    const std::vector<int> onPage = LineNumbers(text);
    EXPECT_FALSE(onPage.empty()) << "page " << page << " holds no line";
    numbers.insert(numbers.end(), onPage.begin(), onPage.end());
    all += Squeezed(text) + "\n";
  }
  // Blank lines at the end print as bare numbers: the last line checked is the last with text.
  int lastLine = editor.lines();
  while (lastLine > 1 && editor.text(lastLine - 1).trimmed().isEmpty()) --lastLine;
  ASSERT_GE(static_cast<int>(numbers.size()), lastLine);
  for (int i = 0; i < lastLine; ++i) ASSERT_EQ(numbers[static_cast<std::size_t>(i)], i) << "line " << i;
  const std::string first = Squeezed(editor.text(0).toStdString());
  const std::string last = Squeezed(editor.text(lastLine - 1).toStdString());
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(last.empty());
  EXPECT_NE(all.find(first), std::string::npos) << first;
  EXPECT_NE(all.find(last), std::string::npos) << last;
}

// A program long enough for two printed pages.
std::string LongProgram() {
  std::string text = "DIM n AS BYTE\n";
  for (int k = 1; k <= 90; ++k) text += "n = " + std::to_string(k) + "\n";
  return text + "n = 255\n";
}

struct PrintFixture : AppFixture {
  explicit PrintFixture(const std::string& name) : AppFixture(name) {}
  // The print dialog answered with a PDF file.
  void AnswerWithPdf(const std::filesystem::path& file) {
    printChooser = [this, file](QPrinter& printer) {
      ++dialogs;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(file.string()));
      return true;
    };
  }
  int dialogs = 0;
};

TEST(PrintTest, BothEditorsOfABuiltProjectPrintToPdfWithEveryLineNumbered) {
  PrintFixture f("print_built");
  f.window->Load();
  f.PickProcessor("16F877A");
  EXPECT_TRUE(f.window->Action("mnuFilePrint")->isEnabled());
  EXPECT_TRUE(f.window->Action("mnuFilePageSetup")->isEnabled());
  EXPECT_TRUE(f.window->Panel()->toolbarButtons[3]->Enabled());

  f.window->LoadNewDoc();
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  basic->editor->SetText(LongProgram());
  f.nextFile = (f.folder / "FIRST.MPT").string();
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  f.window->ToolbarClick(7);  // Build all
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  editors::AsmEditorWindow* assembler = f.editors->OpenAsmEditorWindow();
  ASSERT_NE(assembler, nullptr);
  ASSERT_GT(assembler->editor->lines(), 200);

  const std::filesystem::path basicPdf = f.folder / "basic.pdf";
  f.AnswerWithPdf(basicPdf);
  f.Activate(basic);
  f.window->ToolbarClick(3);  // the toolbar's Print
  EXPECT_EQ(f.dialogs, 1);
  ExpectPrintedEditor(basicPdf, *basic->editor, 2);

  const std::filesystem::path asmPdf = f.folder / "asm.pdf";
  f.AnswerWithPdf(asmPdf);
  f.Activate(assembler);
  f.window->Action("mnuFilePrint")->trigger();
  EXPECT_EQ(f.dialogs, 2);
  ExpectPrintedEditor(asmPdf, *assembler->editor, 3);
  // The gutter shows its own line texts again after the print.
  EXPECT_EQ(assembler->editor->marginType(0), QsciScintilla::TextMarginRightJustified);

  // The output window in front: no editor is active and nothing is printed.
  const std::filesystem::path nothing = f.folder / "nothing.pdf";
  f.AnswerWithPdf(nothing);
  f.window->ShowOutputWindow();
  QApplication::processEvents();
  ASSERT_EQ(f.bridge->ActiveEditorKind(), "");
  f.window->Action("mnuFilePrint")->trigger();
  f.window->ToolbarClick(3);
  EXPECT_EQ(f.dialogs, 2);
  EXPECT_FALSE(std::filesystem::exists(nothing));
  EXPECT_TRUE(f.messages.shown.empty());
}

TEST(PrintTest, CancelledPrintAndNoEditorPrintNothing) {
  PrintFixture f("print_cancel");
  f.window->Load();
  int asked = 0;
  f.printChooser = [&asked](QPrinter&) { return ++asked, false; };
  f.window->PrintCommand();  // no editor loaded
  EXPECT_EQ(asked, 0);
  f.window->LoadNewDoc();
  f.Activate(f.editors->OpenBasicEditorWindow());
  f.window->PrintCommand();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(f.messages.shown.empty());
}

// Qt's own dialogs, answered when they show.
TEST(PrintTest, WithoutPrinterTheDialogSaysSoAndOffersThePdfBesideTheSource) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  AppFixture f("print_dialog");
  f.window->Load();
  f.PickProcessor("16F628A");
  f.window->LoadNewDoc();
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  basic->editor->SetText("DIM n AS BYTE\nn = 7\n");
  f.nextFile = (f.folder / "FIRST.MPT").string();
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  f.Activate(basic);

  QString title;
  QString fileName;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    fileName = dialog->printer()->outputFileName();
    if (const char* picture = std::getenv("VELDRANO_PRINT_DIALOG_SHOT")) {
      QElapsedTimer shown;
      shown.start();
      while (shown.elapsed() < 1000) {
        QApplication::processEvents();
        QThread::msleep(20);
      }
      dialog->screen()->grabWindow(0).save(picture);
    }
    dialog->accept();
  });
  f.window->PrintCommand();
  const std::filesystem::path offered = f.folder / "FIRST-basic.pdf";
  EXPECT_EQ(title, "No printer found: print to a PDF file");
  EXPECT_EQ(fileName.toStdString(), offered.string());
  ASSERT_TRUE(std::filesystem::exists(offered));
  EXPECT_EQ(PageCount(offered), 1);
  EXPECT_NE(PageText(offered, 1).find("n = 7"), std::string::npos);

  // Page Setup: a Cancel is ignored.
  QString setupTitle;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    setupTitle = dialog->windowTitle();
    dialog->reject();
  });
  f.window->Action("mnuFilePageSetup")->trigger();
  EXPECT_EQ(setupTitle, "PageSetup");
  EXPECT_TRUE(f.messages.shown.empty());
}

}  // namespace
}  // namespace veldrano::ui
