#pragma once
// Printing a source editor's text through the platform's print dialog, in the
// editor's font and with its line numbers as the editor shows them, and the
// page setup dialog. Without any printer the dialog still offers the PDF file
// and its title says so.
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;
class QsciPrinter;
class QsciScintilla;

namespace veldrano::ui {

// The print dialog: true when the user chose to print; the printer holds the
// choice (printer or PDF file, pages, copies).
using PrintDialogRunner = std::function<bool(QPrinter& printer)>;

// The print dialog's title.
QString PrintDialogTitle(bool printerFound);

// Qt's print dialog over the printer, titled as above.
bool RunPrintDialog(QPrinter& printer, QWidget* parent);

// The PDF file offered when there is no printer: beside the source, named
// after it and the editor ("FIRST-basic.pdf"); in the home folder for an
// untitled source.
std::filesystem::path OfferedPdfFile(const std::string& sourcePath, const std::string& editorKind);

class EditorPrinting {
 public:
  EditorPrinting();
  ~EditorPrinting();

  // Asks with the print dialog (Qt's when `dialog` is empty) and prints the
  // editor's whole text; false when cancelled or when nothing could be printed.
  bool Print(QsciScintilla& editor, const std::filesystem::path& pdfFile, QWidget* parent,
             const PrintDialogRunner& dialog);

  // The platform's page setup dialog, titled "PageSetup"; its answer is not used.
  static void PageSetup(QWidget* parent);

 private:
  std::unique_ptr<QsciPrinter> printer_;  // keeps the user's choices between prints
};

}  // namespace veldrano::ui
