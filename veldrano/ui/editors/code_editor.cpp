/*
 * Wraps a QScintilla control as a line-based editor whose callers pass Windows-1252 bytes while
 * the control holds UTF-8 with LF line ends, so texts are converted on the way in and out. Loads
 * go through SetText and Reset, which keep them out of the undo history and out of ContentEdited;
 * line edits go straight to the control and count as edits. Colours and font styles are stored in
 * arrays, and ApplyTextStyle followed by ApplyColors pushes them to the control after a change.
 * Bookmarks, dividers and the highlighted line are Scintilla markers, so they travel with their
 * lines. Key and mouse events are announced as signals before the control handles them.
 */
#include "veldrano/ui/editors/code_editor.h"

#include <Qsci/qsciscintillabase.h>

#include <QContextMenuEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <unordered_map>

#include "common/profile_file.h"
#include "veldrano/editors/editor_file.h"
#include "veldrano/editors/editor_settings.h"
#include "veldrano/ui/editors/editor_key_bindings.h"
#include "veldrano/ui/editors/language_lexer.h"
#include "veldrano/ui/editors/windows_1252.h"

namespace veldrano::editors {

namespace {

// Marker numbers double as bit positions in the mask that markersAtLine returns: bookmark is bit
// 0, divider bit 1, highlight bit 2, so a line with a bookmark and a highlight gives 1 + 4 = 5.
constexpr int kBookmarkMarker = 0;
constexpr int kDividerMarker = 1;
constexpr int kHighlightMarker = 2;
constexpr int kSymbolMargin = 1;

// Qt keys whose Windows virtual-key code differs from the Qt value.
const std::unordered_map<int, int>& VirtualKeys() {
  static const std::unordered_map<int, int> table = {
      {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},       {Qt::Key_Return, 13},  {Qt::Key_Enter, 13},
      {Qt::Key_Shift, 16},     {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},     {Qt::Key_Pause, 19},
      {Qt::Key_CapsLock, 20},  {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},   {Qt::Key_PageUp, 33},
      {Qt::Key_PageDown, 34},  {Qt::Key_End, 35},      {Qt::Key_Home, 36},    {Qt::Key_Left, 37},
      {Qt::Key_Up, 38},        {Qt::Key_Right, 39},    {Qt::Key_Down, 40},    {Qt::Key_Insert, 45},
      {Qt::Key_Delete, 46},    {Qt::Key_F1, 112},      {Qt::Key_F2, 113},     {Qt::Key_F3, 114},
      {Qt::Key_F4, 115},       {Qt::Key_F5, 116},      {Qt::Key_F6, 117},     {Qt::Key_F7, 118},
      {Qt::Key_F8, 119},       {Qt::Key_F9, 120},      {Qt::Key_F10, 121},    {Qt::Key_F11, 122},
      {Qt::Key_F12, 123},      {Qt::Key_Semicolon, 186}, {Qt::Key_Equal, 187}, {Qt::Key_Comma, 188},
      {Qt::Key_Minus, 189},    {Qt::Key_Period, 190},  {Qt::Key_Slash, 191},  {Qt::Key_Apostrophe, 222}};
  return table;
}

// Digits and capital letters have the same code in Qt and Windows, so they pass through unchanged.
// A key outside those ranges and the table gives 0, and KeyDown and KeyUp are still emitted with
// that 0.
int VirtualKeyOf(const QKeyEvent* event) {
  const int key = event->key();
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
  const auto& table = VirtualKeys();
  const auto found = table.find(key);
  return found == table.end() ? 0 : found->second;
}

// The values are bits and add up: Shift with Ctrl gives 3, Ctrl with Alt gives 6.
int ShiftState(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

// Red sits in the lowest byte, the reverse of the usual RRGGBB order: 255 is pure red and 0xFF0000
// is pure blue. The top byte is ignored.
QColor FromOle(int32_t ole) {
  const auto c = static_cast<uint32_t>(ole);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

CodeEditor::CodeEditor(QWidget* parent) : QsciScintilla(parent) {
  setUtf8(true);
  setEolMode(EolUnix);
  setWrapMode(WrapNone);
  setTabWidth(8);
  // A margin of the colour type takes its background from SCI_SETMARGINBACKN, which ApplyColors
  // sends for this margin.
  SendScintilla(SCI_SETMARGINTYPEN, kSymbolMargin, static_cast<long>(SC_MARGIN_COLOUR));
  setMarginSensitivity(kSymbolMargin, false);
  markerDefine(Rectangle, kBookmarkMarker);
  markerDefine(Invisible, kDividerMarker);  // registers the number; then the underline look
  SendScintilla(SCI_MARKERDEFINE, kDividerMarker, static_cast<long>(SC_MARK_UNDERLINE));
  markerDefine(Background, kHighlightMarker);
  // Only the bookmark is drawn in the symbol margin. The divider and highlight are left out of
  // both masks, as their looks belong to the text area.
  setMarginMarkerMask(kSymbolMargin, 1 << kBookmarkMarker);
  setMarginMarkerMask(0, 0);

  // The built-in scheme until a settings file is applied.
  for (const ColorAssignment& a : ColorAssignments(DefaultEditorColors())) {
    colors_[static_cast<std::size_t>(a.index)] = a.color;
  }
  font_ = QFont("DejaVu Sans Mono", 10);
  font_.setStyleHint(QFont::Monospace);
  // The text style must come before the colours, because ApplyColors copies the default style,
  // font included, to all other styles.
  ApplyTextStyle();
  ApplyColors();
  EditorLineNumbering(true);
  EditorLeftMargin(true);
  EditorGlobals::AdoptEditor(*this);

  // Connected last, so nothing done earlier in the constructor emits these signals. While
  // resetDepth_ is above 0 the change is a load: TextChanged still goes out, ContentEdited does
  // not.
  connect(this, &QsciScintilla::textChanged, this, [this] {
    emit TextChanged();
    if (resetDepth_ == 0) emit ContentEdited();
  });
  connect(this, &QsciScintilla::linesChanged, this, &CodeEditor::NumberLines);
  connect(this, &QsciScintilla::cursorPositionChanged, this, [this](int, int) { emit CaretMoved(); });
  connect(this, &QsciScintilla::selectionChanged, this, [this] { emit CaretMoved(); });
}

// The depth is a counter, so a reset nested in another leaves the outer one in force. The undo
// buffer is emptied after the change, as an undo could otherwise bring back the former text, and
// the document ends up unmodified.
template <typename F>
void CodeEditor::Reset(F&& change) {
  ++resetDepth_;
  change();
  NumberLines();
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  setModified(false);
  --resetDepth_;
}

long CodeEditor::EditorLineCount() const { return lines(); }

// Positions are byte offsets into the control's UTF-8 text, not character columns. An empty or
// reversed range gives an empty string.
QString CodeEditor::RangeText(long start, long end) const {
  // Read by length: the control's own text getters end at a NUL byte.
  if (end <= start) return {};
  // One byte more than the range, because SCI_GETTEXTRANGE writes a closing NUL; it is cut off
  // again before decoding.
  QByteArray bytes(static_cast<qsizetype>(end - start + 1), '\0');
  SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
  bytes.truncate(static_cast<qsizetype>(end - start));
  return QString::fromUtf8(bytes);
}

QString CodeEditor::WholeText() const { return RangeText(0, SendScintilla(SCI_GETLENGTH)); }

// A line outside the text reads as empty, just like a blank line, so a caller that must tell them
// apart checks EditorLineCount first.
std::string CodeEditor::EditorGetLine(long line) const {
  if (line < 0 || line >= lines()) return {};
  QString t = RangeText(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)),
                        SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
  while (t.endsWith(QLatin1Char('\r'))) t.chop(1);
  return EncodeWindows1252(t);
}

// Counts characters, not the UTF-8 bytes the control stores: a line holding one accented letter
// has length 1, though that letter takes two bytes inside.
long CodeEditor::EditorLineLength(long line) const {
  if (line < 0 || line >= lines()) return 0;
  return static_cast<long>(DecodeWindows1252(EditorGetLine(line)).size());
}

long CodeEditor::Position(long line, long column) const {
  return positionFromLineIndex(static_cast<int>(line), static_cast<int>(column));
}

void CodeEditor::EditorInsertLine(long line, const std::string& lineText) {
  const QString t = DecodeWindows1252(lineText);
  if (line < 0) line = 0;
  if (line < lines()) {
    insertAt(t + QLatin1Char('\n'), static_cast<int>(line), 0);
  } else {
    const QByteArray bytes = (QLatin1Char('\n') + t).toUtf8();
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
  }
}

void CodeEditor::EditorDeleteLine(long line) {
  const long count = lines();
  if (line < 0 || line >= count) return;
  long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  long end = 0;
  if (line < count - 1) {
    end = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
  } else {
    end = SendScintilla(SCI_GETLENGTH);
    if (line > 0) start = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line - 1));
  }
  if (end > start) SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(start), end - start);
}

// The target stops before the line end, so the line itself is never removed and its markers have
// nothing to move from. Going through the target also leaves the user's selection out of the
// operation.
void CodeEditor::EditorReplaceLine(long line, const std::string& lineText) {
  if (line < 0 || line >= lines() || EditorGetLine(line) == lineText) return;
  const QByteArray bytes = DecodeWindows1252(lineText).toUtf8();
  SendScintilla(SCI_SETTARGETSTART, SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
  SendScintilla(SCI_SETTARGETEND, SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
  SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

void CodeEditor::EditorAppendText(const std::string& appended) {
  const QByteArray bytes = FileBytesToEditorText(appended).toUtf8();
  if (bytes.isEmpty()) return;
  SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

std::string CodeEditor::Text() const { return EncodeWindows1252(WholeText()); }

void CodeEditor::SetText(const std::string& bytes) {
  // The text goes in with its length: a NUL byte in it is held, not an end.
  const QByteArray utf8 = FileBytesToEditorText(bytes).toUtf8();
  Reset([&] {
    // Scintilla ignores text changes while read-only, so a load into a read-only editor has to
    // lift the state for a moment and then put it back.
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    setReadOnly(readOnly);
  });
  // The editor now holds a text of its own, so EditorSaveFile no longer has to refuse the path
  // that failed to open.
  notLoaded_.clear();
}

// The last line gets a line end too, so {"a", "b"} becomes "a\nb\n", which the control counts as
// three lines, the third empty. An empty list gives an empty text.
void CodeEditor::ShowLines(const std::vector<std::string>& lineList) {
  std::string joined;
  std::size_t size = 0;
  for (const auto& l : lineList) size += l.size() + 1;
  joined.reserve(size);
  for (const auto& l : lineList) {
    joined += l;
    joined += '\n';
  }
  SetText(joined);
}

// A failed read leaves text, caret and modified state alone, but records the path so that a later
// save cannot put the old text over that file. The problem text is replaced on each open, whether
// it succeeds or not.
bool CodeEditor::EditorOpenFile(const std::filesystem::path& path) {
  EditorFileRead read = ReadEditorFile(path);
  openProblem_ = read.problem;
  if (!read.bytes) {
    notLoaded_ = path;
    return false;
  }
  SetText(*read.bytes);
  setCursorPosition(0, 0);
  if (filesOnDisk_) filesOnDisk_->Remember(path);
  return true;
}

bool CodeEditor::EditorSaveFile(const std::filesystem::path& path, bool overwrite) {
  // With an error_code, exists reports a failed check as false instead of throwing.
  std::error_code error;
  if (!overwrite && std::filesystem::exists(path, error)) return false;
  // What the editor shows is not that file's text: writing it there would lose the file.
  if (!notLoaded_.empty() && std::filesystem::path(path).lexically_normal() == notLoaded_.lexically_normal() &&
      std::filesystem::exists(path, error)) {
    // Paths are compared in normal form, so "src/./a.bas" matches "src/a.bas". If the file no
    // longer exists there is nothing to lose, and the save goes ahead.
    return false;
  }
  if (!common::WriteFileAtomically(path, EditorTextToFileBytes(WholeText()))) return false;
  if (filesOnDisk_) filesOnDisk_->Remember(path);
  // Reached only after the write succeeded; a failed save returns earlier and leaves the document
  // marked as modified.
  setModified(false);
  return true;
}

EditorSelectionInfo CodeEditor::EditorSelection(bool normalized) const {
  // Start is the caret; End the other end of the selection (the caret itself
  // without one). Normalised, Start is the earlier of the two.
  EditorSelectionInfo s;
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  s.StartLineNo = s.EndLineNo = line;
  s.StartColNo = s.EndColNo = index;
  int l1 = -1, i1 = -1, l2 = -1, i2 = -1;
  getSelection(&l1, &i1, &l2, &i2);
  // Without a selection getSelection gives -1 for all four values, and both ends stay at the
  // caret.
  if (l1 < 0) return s;
  // getSelection reports the earlier end first. For a selection from (2,3) to (5,1) with the caret
  // at the bottom, Start is (5,1) and End becomes (2,3); normalising then swaps them.
  if (line == l1 && index == i1) {
    s.EndLineNo = l2;
    s.EndColNo = i2;
  } else {
    s.EndLineNo = l1;
    s.EndColNo = i1;
  }
  if (normalized && (s.EndLineNo < s.StartLineNo || (s.EndLineNo == s.StartLineNo && s.EndColNo < s.StartColNo))) {
    std::swap(s.StartLineNo, s.EndLineNo);
    std::swap(s.StartColNo, s.EndColNo);
  }
  return s;
}

void CodeEditor::EditorSetCaret(long line, long column) {
  setCursorPosition(static_cast<int>(line), static_cast<int>(column));
}

void CodeEditor::EditorSelectLine(long line, bool makeVisible) {
  if (line < 0 || line >= lines()) return;
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
  const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  // The first argument is the anchor and the second the caret, so the line is selected backwards
  // and the caret ends at column 0.
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(end), start);
  if (makeVisible) ensureLineVisible(static_cast<int>(line));
}

// In "PRINT " with the caret at column 6 there is no word at the caret, but column 5 holds a
// blank, so the lookup is repeated at 5, the end of PRINT. Only one blank is stepped over; after
// two the result is empty.
std::string CodeEditor::EditorCurrentWord() const {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  QString word = wordAtLineIndex(line, index);
  if (word.isEmpty() && index > 0) {
    const QChar before = text(line).at(index - 1);
    if (before == QLatin1Char(' ') || before == QLatin1Char('\t')) word = wordAtLineIndex(line, index - 1);
  }
  return EncodeWindows1252(word);
}

long CodeEditor::EditorCurrentWordLength() const {
  return static_cast<long>(DecodeWindows1252(EditorCurrentWord()).size());
}

// True means that the number is known, not that something happened: a cancelled dialog and a
// search without a hit return true as well. Whether a search missed is read from FindMissed.
bool CodeEditor::EditorExecuteCommand(int command, std::optional<long> data) {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  switch (command) {
    case cmd::kSelectAll:
      selectAll(true);
      return true;
    case cmd::kGoToLine: {
      long target = 0;
      if (data) {
        target = *data;
      } else {
        bool ok = false;
        target = QInputDialog::getInt(this, tr("Go To Line"), tr("Line:"), line, 0, std::max(0, lines() - 1), 1, &ok);
        if (!ok) return true;
      }
      target = std::clamp<long>(target, 0, std::max(0, lines() - 1));
      setCursorPosition(static_cast<int>(target), 0);
      return true;
    }
    case cmd::kScrollToCaret:
      if (data) ensureLineVisible(static_cast<int>(*data));
      ensureCursorVisible();
      return true;
    case cmd::kFind: {
      // Cleared before the dialog opens, so cancelling does not leave the miss of an earlier
      // search standing.
      findMissed_ = false;
      bool ok = false;
      const QString what = QInputDialog::getText(this, tr("Find"), tr("Find what:"), QLineEdit::Normal,
                                                 hasSelectedText() ? selectedText() : findText_, &ok);
      if (!ok || what.isEmpty()) return true;
      findText_ = what;
      FindNext();
      return true;
    }
    case cmd::kFindNext:
      FindNext();
      return true;
    case cmd::kBookmarkToggle:
      EditorSetBookmark(line, !EditorBookmark(line));
      return true;
    case cmd::kBookmarkPrevious:
      GoToBookmark(false);
      return true;
    case cmd::kBookmarkNext:
      GoToBookmark(true);
      return true;
    default:
      return false;
  }
}

// Searches for plain text, ignoring case, also inside words, and wraps at the end. A hit is
// selected with the caret behind it, so starting from the caret makes the next call move on to the
// following hit. With no text to find it does nothing and reports no miss.
void CodeEditor::FindNext() {
  findMissed_ = false;
  if (findText_.isEmpty()) return;
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  findMissed_ = !findFirst(findText_, false, false, false, true, true, line, index, true);
}

// Starts one line beyond the caret, so a bookmark on the caret's own line does not hold it there,
// then wraps once. With bookmarks on 3 and 8 and the caret on 8, going forward finds nothing from
// 9 on, restarts at 0 and lands on 3.
void CodeEditor::GoToBookmark(bool forward) {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  const unsigned mask = 1u << kBookmarkMarker;
  int found = forward ? markerFindNext(line + 1, mask) : markerFindPrevious(line - 1, mask);
  if (found < 0) found = forward ? markerFindNext(0, mask) : markerFindPrevious(lines() - 1, mask);
  if (found < 0) return;
  setCursorPosition(found, 0);
  ensureLineVisible(found);
}

void CodeEditor::EditorSetBookmark(long line, bool on) {
  if (line < 0 || line >= lines()) return;
  if (on) {
    // Scintilla lets a line carry the same marker several times and removes one copy per delete.
    // Adding only when absent keeps a single copy, so one markerDelete clears it.
    if (!EditorBookmark(line)) markerAdd(static_cast<int>(line), kBookmarkMarker);
  } else {
    markerDelete(static_cast<int>(line), kBookmarkMarker);
  }
}

bool CodeEditor::EditorBookmark(long line) const {
  return (markersAtLine(static_cast<int>(line)) & (1u << kBookmarkMarker)) != 0;
}

void CodeEditor::EditorSetDivider(long line, bool on) {
  if (line < 0 || line >= lines()) return;
  if (on) {
    // Keeps one copy per line, as for bookmarks.
    if (!EditorDivider(line)) markerAdd(static_cast<int>(line), kDividerMarker);
  } else {
    markerDelete(static_cast<int>(line), kDividerMarker);
  }
}

bool CodeEditor::EditorDivider(long line) const {
  return (markersAtLine(static_cast<int>(line)) & (1u << kDividerMarker)) != 0;
}

void CodeEditor::SetHighlightedLine(long line) {
  // A compile moves the mark line by line: it is taken off the line it is
  // on, not searched for in the whole text.
  const bool onOldLine = highlighted_ >= 0 && highlighted_ < lines() &&
                         (markersAtLine(static_cast<int>(highlighted_)) & (1u << kHighlightMarker)) != 0;
  if (onOldLine) {
    markerDelete(static_cast<int>(highlighted_), kHighlightMarker);
  } else {
    markerDeleteAll(kHighlightMarker);
  }
  // A line outside the text, -1 included, just takes the mark off.
  highlighted_ = line >= 0 && line < lines() ? line : -1;
  if (highlighted_ >= 0) {
    markerAdd(static_cast<int>(highlighted_), kHighlightMarker);
    ensureLineVisible(static_cast<int>(highlighted_));
  }
}

void CodeEditor::EditorShowWhitespace(bool on) { setWhitespaceVisibility(on ? WsVisible : WsInvisible); }

// At width 0 the margin is hidden, and Scintilla then shows its bookmarks as a background colour
// across the line.
void CodeEditor::EditorLeftMargin(bool on) { setMarginWidth(kSymbolMargin, on ? 16 : 0); }

void CodeEditor::EditorSelBounds(bool on) { SendScintilla(SCI_SETSELEOLFILLED, on); }

void CodeEditor::EditorLineNumbering(bool on) {
  // The gutter counts lines from 0, as the status bar and the compiler's
  // messages do: its numbers are margin texts, not the control's own.
  lineNumbers_ = on;
  setMarginLineNumbers(0, false);
  // Both calls set the type of the same margin, so the text type has to come second to remain in
  // force. lineNumbers_ is set ahead of them because NumberLines and SizeGutter do nothing while
  // it is false.
  setMarginType(0, TextMarginRightJustified);
  if (!on) setMarginWidth(0, 0);
  clearMarginText();
  NumberLines();
}

void CodeEditor::NumberLines() {
  if (!lineNumbers_) return;
  // Margin texts move with their lines and go with deleted ones: after every
  // change of the line count each line is numbered afresh.
  const int count = lines();
  for (int line = 0; line < count; ++line) setMarginText(line, QString::number(line), STYLE_LINENUMBER);
  SizeGutter();
}

// Measured on a string of zeros in the line number style. Up to 10000 lines the largest number is
// 9999, giving four digits and the width of "00000"; with 10001 lines it becomes six zeros.
void CodeEditor::SizeGutter() {
  if (!lineNumbers_) return;
  // Four digits at least, so that a growing program does not move its text at
  // every tenth line; one digit more of room, as the control leaves a gap
  // after right-aligned margin text.
  const qsizetype digits = std::max<qsizetype>(4, QString::number(std::max(lines() - 1, 0)).size());
  const QByteArray widest(digits + 1, '0');
  const long width = SendScintilla(SCI_TEXTWIDTH, STYLE_LINENUMBER, widest.constData());
  if (width != marginWidth(0)) setMarginWidth(0, static_cast<int>(width));
}

void CodeEditor::EditorSetColor(int index, int32_t oleColor) {
  if (index < 0 || index >= color::kCount) return;
  colors_[static_cast<std::size_t>(index)] = oleColor;
  ApplyColors();
}

int32_t CodeEditor::EditorGetColor(int index) const {
  return index >= 0 && index < color::kCount ? colors_[static_cast<std::size_t>(index)] : 0;
}

// A style outside 1 to 4 is stored as 0, normal. Only the Text class shapes the default style, so
// only it needs ApplyTextStyle, and that has to run before ApplyColors.
void CodeEditor::EditorSetFontStyle(int tokenClass, int style) {
  if (tokenClass < 0 || tokenClass >= kTokenClassCount) return;
  fontStyles_[static_cast<std::size_t>(tokenClass)] = style >= 1 && style <= 4 ? style : 0;
  if (tokenClass == static_cast<int>(TokenClass::Text)) ApplyTextStyle();
  ApplyColors();
}

int CodeEditor::EditorGetFontStyle(int tokenClass) const {
  return tokenClass >= 0 && tokenClass < kTokenClassCount ? fontStyles_[static_cast<std::size_t>(tokenClass)] : 0;
}

void CodeEditor::SetEditorFont(const QFont& font) {
  font_ = font;
  ApplyTextStyle();
  ApplyColors();
}

// The lexer is made once, on the first call; later calls only exchange its definition. Its look
// source is set before the control takes it, so it can already answer from this editor's colours
// and fonts.
void CodeEditor::EditorSetLanguage(const LanguageDefinition& definition) {
  if (!lexer_) {
    lexer_ = new LanguageLexer(this);
    lexer_->SetLookSource([this](int style) { return LookOf(style); });
    setLexer(lexer_);
    // Taking a lexer resets every style: ours come back.
    ApplyTextStyle();
    ApplyColors();
  }
  lexer_->SetDefinition(definition);
}

const LanguageDefinition* CodeEditor::EditorLanguage() const { return lexer_ ? &lexer_->Definition() : nullptr; }

// A style number below LineNumber is also a token class number: class 3 is drawn in colour 10 on
// colour 11 with font style entry 3. Other styles take the Text class's font style, with kText on
// kWindow.
StyleLook CodeEditor::LookOf(int style) const {
  // The token classes the language colours have styles of their own; every
  // other style is drawn as the text around them.
  const bool classStyle = style >= 0 && style < static_cast<int>(TokenClass::LineNumber);
  const auto tokenClass = static_cast<TokenClass>(classStyle ? style : static_cast<int>(TokenClass::Text));
  const int fontStyle = fontStyles_[static_cast<std::size_t>(tokenClass)];
  StyleLook look;
  look.fore = FromOle(colors_[static_cast<std::size_t>(classStyle ? color::OfToken(tokenClass) : color::kText)]);
  look.back =
      FromOle(colors_[static_cast<std::size_t>(classStyle ? color::BackOfToken(tokenClass) : color::kWindow)]);
  look.font = font_;
  // Qt gives a point size of -1 for a font sized in pixels, which the control could not use.
  if (look.font.pointSize() <= 0) look.font.setPointSize(10);
  // The class style adds to the font's own: a bold base font stays bold in a class set to normal.
  look.font.setBold(font_.bold() || fontStyle == 1 || fontStyle == 3);
  look.font.setItalic(font_.italic() || fontStyle == 2 || fontStyle == 3);
  look.font.setUnderline(font_.underline() || fontStyle == 4);
  return look;
}

// Sets the default style only. The other styles get the font when ApplyColors copies it to them,
// so each caller runs ApplyColors next.
void CodeEditor::ApplyTextStyle() {
  const QFont font = LookOf(STYLE_DEFAULT).font;
  const QByteArray family = font.family().toUtf8();
  SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, family.constData());
  SendScintilla(SCI_STYLESETSIZE, STYLE_DEFAULT, static_cast<long>(font.pointSize()));
  SendScintilla(SCI_STYLESETBOLD, STYLE_DEFAULT, static_cast<long>(font.bold()));
  SendScintilla(SCI_STYLESETITALIC, STYLE_DEFAULT, static_cast<long>(font.italic()));
  SendScintilla(SCI_STYLESETUNDERLINE, STYLE_DEFAULT, static_cast<long>(font.underline()));
}

void CodeEditor::ApplyColors() {
  const StyleLook text = LookOf(STYLE_DEFAULT);
  if (!lexer_) {
    // Without a lexer the control redraws an enabled change in these.
    setColor(text.fore);
    setPaper(text.back);
  }
  SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, text.fore);
  SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, text.back);
  // Overwrites every style with the default one, so the token and line number styles must be set
  // after it. They inherit family and size here, which is why the loop sends only colours, bold,
  // italic and underline.
  SendScintilla(SCI_STYLECLEARALL);
  // The styles of the token classes the language colours.
  for (int c = 0; c < static_cast<int>(TokenClass::LineNumber); ++c) {
    const auto style = static_cast<unsigned long>(c);
    const StyleLook look = LookOf(c);
    SendScintilla(SCI_STYLESETFORE, style, look.fore);
    SendScintilla(SCI_STYLESETBACK, style, look.back);
    SendScintilla(SCI_STYLESETBOLD, style, static_cast<long>(look.font.bold()));
    SendScintilla(SCI_STYLESETITALIC, style, static_cast<long>(look.font.italic()));
    SendScintilla(SCI_STYLESETUNDERLINE, style, static_cast<long>(look.font.underline()));
  }
  auto ole = [this](int index) { return FromOle(colors_[static_cast<std::size_t>(index)]); };
  SendScintilla(SCI_STYLESETFORE, STYLE_LINENUMBER, ole(color::kLineNumber));
  SendScintilla(SCI_STYLESETBACK, STYLE_LINENUMBER, ole(color::kLineNumberBack));
  SizeGutter();  // the numbers take the text's font
  SendScintilla(SCI_SETMARGINBACKN, kSymbolMargin, ole(color::kLeftMargin));
  SendScintilla(SCI_SETCARETFORE, ole(color::kText));
  setMarkerForegroundColor(FromOle(colors_[color::kBookmark]), kBookmarkMarker);
  setMarkerBackgroundColor(FromOle(colors_[color::kBookmarkBack]), kBookmarkMarker);
  setMarkerBackgroundColor(FromOle(colors_[color::kDividerLines]), kDividerMarker);
  setMarkerBackgroundColor(FromOle(colors_[color::kHighlightedLine]), kHighlightMarker);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
  keyConsumed_ = false;
  // The handler has to run within this emit, through a direct connection, since the flag set by
  // ConsumeKey is looked at right after it. Clearing the flag beforehand drops a ConsumeKey call
  // made outside a key press.
  emit KeyDown(VirtualKeyOf(event), ShiftState(event->modifiers()));
  if (keyConsumed_) {
    keyConsumed_ = false;
    event->accept();
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void CodeEditor::keyReleaseEvent(QKeyEvent* event) {
  emit KeyUp(VirtualKeyOf(event), ShiftState(event->modifiers()));
  QsciScintilla::keyReleaseEvent(event);
}

void CodeEditor::mousePressEvent(QMouseEvent* event) {
  int button = 0;
  switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 4; break;
    default: break;
  }
  const QPoint p = event->position().toPoint();
  // Sent before the control handles the press, so a handler still sees the caret and selection as
  // they were. Other buttons are reported as 0.
  emit MouseDown(button, ShiftState(event->modifiers()), p.x(), p.y());
  QsciScintilla::mousePressEvent(event);
}

void CodeEditor::contextMenuEvent(QContextMenuEvent* event) {
  // The windows open the main window's Edit menu on a right press instead.
  event->accept();
}

}  // namespace veldrano::editors
