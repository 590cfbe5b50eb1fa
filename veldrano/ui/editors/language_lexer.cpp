/*
 * Colours editor text by scanning it line by line and handing the resulting token classes to the
 * control as style numbers. The scanner's state after each line is kept in the control, so styling
 * can begin in the middle of the text and still know whether a block comment is open. Colours and
 * fonts come from the look source when one is set, otherwise from the base class.
 */
#include "veldrano/ui/editors/language_lexer.h"

#include <Qsci/qsciscintilla.h>

#include <array>

#include "veldrano/project/texts/text_table.h"

namespace veldrano::editors {
namespace {

// The names of the options dialog's entries, by token class.
constexpr std::array<const char*, kTokenClassCount> kStyleNames = {
    "Text",     "Numbers",        "Keywords",          "Operators",           "Scope Keywords", "Comments",
    "Strings",  "Tag Text",       "Work Registers",    "Special Registers",   "Reservate Registers",
    "Line Numbers"};

}  // namespace

// The name is loaded once and kept as a member because language() hands out a pointer into it.
LanguageLexer::LanguageLexer(QObject* parent) : QsciLexerCustom(parent), name_(LoadText(259)) {}

void LanguageLexer::SetDefinition(const LanguageDefinition& definition) {
  definition_ = definition;
  scanner_ = LanguageScanner(definition_);
  // Comes last, so that the restyling it starts already uses the new scanner.
  if (editor()) editor()->recolor();
}

QColor LanguageLexer::color(int style) const { return looks_ ? looks_(style).fore : QsciLexerCustom::color(style); }

QColor LanguageLexer::paper(int style) const { return looks_ ? looks_(style).back : QsciLexerCustom::paper(style); }

QFont LanguageLexer::font(int style) const { return looks_ ? looks_(style).font : QsciLexerCustom::font(style); }

// An empty name tells QScintilla that the style is not in use.
QString LanguageLexer::description(int style) const {
  // Line numbers have the control's own style.
  if (style < 0 || style >= static_cast<int>(TokenClass::LineNumber)) return {};
  return QString::fromLatin1(kStyleNames[static_cast<std::size_t>(style)]);
}

void LanguageLexer::styleText(int start, int end) {
  QsciScintilla* e = editor();
  if (!e || end <= start) return;
  const long firstLine = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  const long lastLine = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
  const long lineCount = e->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
  LineState state = LineState::Code;
  if (firstLine > 0) {
    state = static_cast<LineState>(
        e->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, static_cast<unsigned long>(firstLine - 1)));
  }
  // Styling starts at the line's first byte even when the request begins inside the line, because
  // the runs are measured from there and each setStyling call continues where the previous one
  // stopped.
  startStyling(static_cast<int>(e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                 static_cast<unsigned long>(firstLine))));
  for (long line = firstLine; line <= lastLine; ++line) {
    const auto l = static_cast<unsigned long>(line);
    const long lineStart = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, l);
    const long lineEnd = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, l);
    // The last line has no line end, so next equals lineEnd and nothing is styled after its runs.
    const long next = line + 1 < lineCount
                          ? e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, l + 1)
                          : lineEnd;
    const QByteArray bytes = e->bytes(static_cast<int>(lineStart), static_cast<int>(lineEnd));
    state = scanner_.ScanLine(std::string_view(bytes.constData(), static_cast<std::size_t>(lineEnd - lineStart)),
                              state, runs_);
    for (const StyledRun& run : runs_) setStyling(static_cast<int>(run.length), static_cast<int>(run.tokenClass));
    // Inside an open block comment the line end is styled as comment too, so the comment is not
    // broken between lines.
    const TokenClass lineEndClass = state == LineState::BlockComment ? TokenClass::Comment : TokenClass::Text;
    if (next > lineEnd) setStyling(static_cast<int>(next - lineEnd), static_cast<int>(lineEndClass));
    // The next line, or a later call that starts there, resumes from this value.
    e->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, l, static_cast<long>(state));
  }
}

}  // namespace veldrano::editors
