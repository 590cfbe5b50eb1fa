/*
 * Prints a source editor, with the gutter's line numbers if they are shown, and offers a PDF file
 * when the system has no printer. Print prepares the printer, runs the dialog and then prints
 * either the editor itself or a hidden copy made by FillNumberedCopy. The copy carries the numbers
 * as ordinary styled text at the start of each line. One printer object serves all prints of an
 * EditorPrinting, so it carries its settings from one dialog to the next.
 */
#include "veldrano/ui/main/editor_printing.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <utility>

#include <QDir>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace veldrano::ui {

namespace {

bool PrinterFound() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

// The styles a page can show: the language's, the default and the gutter's.
constexpr int kCopiedStyles = 40;
// The style of the printed numbers: the text's font in the gutter's colours.
constexpr int kNumberStyle = 63;
// Numbers take a tab stop's width, so tabs in the text keep their columns.
constexpr int kNumberColumns = 8;

// Reads each attribute of `style` in one control and sets it for `as` in the other. The getters
// and setters come in pairs that take the style number first, so a value read can be passed on as
// it is.
void CopyStyle(QsciScintilla& from, QsciScintilla& to, int style, int as) {
  const auto s = static_cast<unsigned long>(style);
  const auto a = static_cast<unsigned long>(as);
  char font[256] = {};
  from.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, s, font);
  to.SendScintilla(QsciScintillaBase::SCI_STYLESETFONT, a, font);
  for (const auto [get, set] : {std::pair{QsciScintillaBase::SCI_STYLEGETSIZE, QsciScintillaBase::SCI_STYLESETSIZE},
                                {QsciScintillaBase::SCI_STYLEGETBOLD, QsciScintillaBase::SCI_STYLESETBOLD},
                                {QsciScintillaBase::SCI_STYLEGETITALIC, QsciScintillaBase::SCI_STYLESETITALIC},
                                {QsciScintillaBase::SCI_STYLEGETUNDERLINE, QsciScintillaBase::SCI_STYLESETUNDERLINE},
                                {QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::SCI_STYLESETFORE},
                                {QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::SCI_STYLESETBACK}}) {
    to.SendScintilla(set, a, from.SendScintilla(get, s));
  }
}

// The control prints numbers from 1 and no margin texts: the page is made
// from a copy whose lines open with the numbers the editor's gutter shows,
// the text in the editor's styles.
void FillNumberedCopy(QsciScintilla& editor, QsciScintilla& copy) {
  copy.setUtf8(editor.isUtf8());
  // The numbers become part of the text, so the copy's own margins would only take up width.
  for (int margin = 0; margin < copy.margins(); ++margin) copy.setMarginWidth(margin, 0);
  for (int style = 0; style < kCopiedStyles; ++style) CopyStyle(editor, copy, style, style);
  // Number 63 lies outside the copied styles 0 to 39, so the numbers' colours do not disturb the
  // text's.
  CopyStyle(editor, copy, QsciScintillaBase::STYLE_DEFAULT, kNumberStyle);
  copy.SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, kNumberStyle,
                     editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::STYLE_LINENUMBER));
  copy.SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, kNumberStyle,
                     editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_LINENUMBER));
  copy.setTabWidth(editor.tabWidth());

  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  // Scintilla styles text lazily, as it comes into view. Without this, parts never scrolled to
  // could print unstyled.
  editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, length);
  // Styled text is two bytes a byte of text: the byte, then its style.
  QByteArray numbered;
  // Two bytes for each byte of text and 16 for each line's number: 100 bytes in 3 lines reserve
  // 200 + 48 = 248.
  numbered.reserve(static_cast<qsizetype>(2 * length) + editor.lines() * 2 * kNumberColumns);
  auto number = [&numbered](int line) {
    const QByteArray digits = QByteArray::number(line).rightJustified(kNumberColumns - 2, ' ') + "  ";
    for (char c : digits) numbered.append(c).append(static_cast<char>(kNumberStyle));
  };
  // Counts from 0. A text that ends in a line break also gets a number on its empty last line.
  int line = 0;
  number(line);
  for (long at = 0; at < length; ++at) {
    const auto position = static_cast<unsigned long>(at);
    const auto byte = static_cast<char>(editor.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, position) & 0xFF);
    numbered.append(byte).append(static_cast<char>(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position)));
    if (byte == '\n') number(++line);
  }
  // The length counts text and style bytes together, and is given explicitly because style bytes
  // may be zero.
  copy.SendScintilla(QsciScintillaBase::SCI_ADDSTYLEDTEXT, static_cast<unsigned long>(numbered.size()),
                     numbered.constData());
}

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

// "/work/blink.bas" with kind "BAS" gives "/work/blink-basic.pdf"; a kind other than "ASM" counts
// as BASIC. The suffix keeps the pages of a source and its assembler program apart in one folder.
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
  // Must come before the dialog, so that it opens with the PDF file already set.
  if (!PrinterFound()) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(pdfFile.string()));
  }
  printer_->setDocName(QString::fromStdString(pdfFile.stem().string()));
  const bool accepted = dialog ? dialog(*printer_) : RunPrintDialog(*printer_, parent);
  if (!accepted) return false;
  // A first margin of width 0 means the gutter is hidden, so the editor is printed directly,
  // without numbers.
  if (editor.marginWidth(0) == 0) return printer_->printRange(&editor);
  QsciScintilla copy;
  FillNumberedCopy(editor, copy);
  return printer_->printRange(&copy);
}

void EditorPrinting::PageSetup(QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  QPageSetupDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("PageSetup"));
  dialog.exec();
}

}  // namespace veldrano::ui
