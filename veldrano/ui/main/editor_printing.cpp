#include "veldrano/ui/main/editor_printing.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace veldrano::ui {

namespace {

bool PrinterFound() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

}  // namespace

QString PrintDialogTitle(bool printerFound) {
  return printerFound ? QStringLiteral("Print") : QStringLiteral("No printer found: print to a PDF file");
}

bool RunPrintDialog(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  const bool printerFound = PrinterFound();
  dialog.setWindowTitle(PrintDialogTitle(printerFound));
  if (!printerFound) dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 200);
  return dialog.exec() == QDialog::Accepted;
}

std::filesystem::path OfferedPdfFile(const std::string& sourcePath, const std::string& editorKind) {
  const std::string suffix = editorKind == "ASM" ? "-asm.pdf" : "-basic.pdf";
  if (sourcePath.empty()) return std::filesystem::path(QDir::homePath().toStdString()) / ("untitled" + suffix);
  const std::filesystem::path source(sourcePath);
  return source.parent_path() / (source.stem().string() + suffix);
}

EditorPrinting::EditorPrinting() : printer_(std::make_unique<QsciPrinter>(QPrinter::HighResolution)) {}

EditorPrinting::~EditorPrinting() = default;

bool EditorPrinting::Print(QsciScintilla& editor, const std::filesystem::path& pdfFile, QWidget* parent,
                           const PrintDialogRunner& dialog) {
  if (!PrinterFound()) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(pdfFile.string()));
  }
  printer_->setDocName(QString::fromStdString(pdfFile.stem().string()));
  const bool accepted = dialog ? dialog(*printer_) : RunPrintDialog(*printer_, parent);
  if (!accepted) return false;
  // Printing draws a number margin only: a gutter of line texts prints as one
  // while the page is made.
  const QsciScintilla::MarginType gutter = editor.marginType(0);
  const bool numbered = editor.marginWidth(0) > 0;
  if (numbered) editor.setMarginType(0, QsciScintilla::NumberMargin);
  const bool printed = printer_->printRange(&editor);
  if (numbered) editor.setMarginType(0, gutter);
  return printed;
}

void EditorPrinting::PageSetup(QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  QPageSetupDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("PageSetup"));
  dialog.exec();
}

}  // namespace veldrano::ui
