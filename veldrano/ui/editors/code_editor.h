#pragma once
// CodeEditor: the system's code-editor control over QScintilla. Lines and
// columns count from 0; texts crossing this interface are Windows-1252 bytes.
// Files are Windows-1252 with CR LF; inside, the editor keeps LF line ends.
#include <Qsci/qsciscintilla.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "veldrano/base/file_identity.h"
#include "veldrano/editors/language_definition.h"

namespace veldrano::editors {

class LanguageLexer;
struct StyleLook;

// Caret place reported by EditorSelection.
struct EditorSelectionInfo {
  long StartLineNo = 0;
  long StartColNo = 0;
  long EndLineNo = 0;
  long EndColNo = 0;
};

// Command numbers of EditorExecuteCommand.
namespace cmd {
inline constexpr int kSelectAll = 137;
inline constexpr int kGoToLine = 168;
inline constexpr int kFindNext = 176;
inline constexpr int kFind = 178;
inline constexpr int kBookmarkToggle = 204;
inline constexpr int kBookmarkPrevious = 205;
inline constexpr int kBookmarkNext = 206;
inline constexpr int kScrollToCaret = 116;
}  // namespace cmd

// Colour indexes of EditorSetColor (0..30).
namespace color {
inline constexpr int kWindow = 0;
inline constexpr int kLeftMargin = 1;
inline constexpr int kBookmark = 2;
inline constexpr int kBookmarkBack = 3;
inline constexpr int kText = 4;
inline constexpr int kTextBack = 5;
inline constexpr int kLineNumber = 26;
inline constexpr int kLineNumberBack = 27;
inline constexpr int kDividerLines = 28;
inline constexpr int kVerticalDividers = 29;
inline constexpr int kHighlightedLine = 30;
inline constexpr int kCount = 31;
// Token class c is drawn in colour 4 + 2c on colour 5 + 2c.
constexpr int OfToken(TokenClass c) { return 4 + 2 * static_cast<int>(c); }
constexpr int BackOfToken(TokenClass c) { return 5 + 2 * static_cast<int>(c); }
}  // namespace color

class CodeEditor : public QsciScintilla {
  Q_OBJECT
 public:
  explicit CodeEditor(QWidget* parent = nullptr);

  // Lines.
  long EditorLineCount() const;
  std::string EditorGetLine(long line) const;
  long EditorLineLength(long line) const;
  // Inserts a line before `line` (past the end: a new last line). One change.
  void EditorInsertLine(long line, const std::string& text);
  // Deletes the line with its line end; nothing outside the text. One change.
  void EditorDeleteLine(long line);
  // Replaces the text of a line in place: its markers stay. One change, none
  // when the text is the same.
  void EditorReplaceLine(long line, const std::string& text);
  // Appends text at the end; CR LF, CR and LF in it start new lines. One change.
  void EditorAppendText(const std::string& text);

  // Whole text, as bytes with LF line ends; setting it is a reset, not an edit.
  std::string Text() const;
  void SetText(const std::string& text);
  // Shows these lines, each ended (so a save gives each line with CR LF). A reset.
  void ShowLines(const std::vector<std::string>& lines);

  // Files. false when the file cannot be read or written; the text is then
  // unchanged (open) or the old file is kept (save). A file that could not be
  // opened is not written by a save until the editor takes a text of its own
  // (a load or a reset); OpenProblem says why the last open failed.
  bool EditorOpenFile(const std::filesystem::path& path);
  bool EditorSaveFile(const std::filesystem::path& path, bool overwrite = true);
  const std::string& OpenProblem() const { return openProblem_; }
  // Where the files this editor reads and writes are remembered as they were.
  void SetFilesOnDisk(FilesOnDisk* files) { filesOnDisk_ = files; }

  // Caret and words.
  EditorSelectionInfo EditorSelection(bool normalized = true) const;
  void EditorSetCaret(long line, long column);
  void EditorSelectLine(long line, bool makeVisible = true);
  // The word at the caret; with the caret right after the blank that follows
  // a word, that word.
  std::string EditorCurrentWord() const;
  long EditorCurrentWordLength() const;

  // Commands by number; false for a number this control does not know.
  // `data` is the line for 168 (none: ask for it).
  bool EditorExecuteCommand(int command, std::optional<long> data = std::nullopt);
  // Inside a KeyDown handler: the control does not apply the key.
  void ConsumeKey() { keyConsumed_ = true; }
  void EditorDelete() { removeSelectedText(); }
  void EditorUndo() { undo(); }
  void EditorRedo() { redo(); }
  void EditorCut() { cut(); }
  void EditorCopy() { copy(); }
  void EditorPaste() { paste(); }

  // Bookmarks.
  void EditorSetBookmark(long line, bool on);
  bool EditorBookmark(long line) const;

  // Dividers: a line drawn under a line.
  void EditorSetDivider(long line, bool on);
  bool EditorDivider(long line) const;

  // The marked line (-1: none).
  void SetHighlightedLine(long line);
  long HighlightedLine() const { return highlighted_; }

  // View switches.
  void EditorShowWhitespace(bool on);
  void EditorLeftMargin(bool on);
  void EditorSelBounds(bool on);
  void EditorLineNumbering(bool on);

  // Colours (OLE colours: red + 256 green + 65536 blue) and font styles
  // (0 normal, 1 bold, 2 italic, 3 bold + italic, 4 underline).
  void EditorSetColor(int index, int32_t oleColor);
  int32_t EditorGetColor(int index) const;
  void EditorSetFontStyle(int tokenClass, int style);
  int EditorGetFontStyle(int tokenClass) const;
  void SetEditorFont(const QFont& font);
  QFont EditorFont() const { return font_; }

  // The language the text is coloured by (the control's EditorLanguage); the
  // editor keeps its own copy. Null until one was set.
  void EditorSetLanguage(const LanguageDefinition& definition);
  const LanguageDefinition* EditorLanguage() const;

  // Text of the last find; 176 searches for it again.
  void SetFindText(const QString& text) { findText_ = text; }
  const QString& FindText() const { return findText_; }
  // The last search (178 or 176) found nothing.
  bool FindMissed() const { return findMissed_; }

 signals:
  // Every change of the text, resets and the program's own edits included.
  void TextChanged();
  // A change that is an edit of the document (not a load or reset).
  void ContentEdited();
  void CaretMoved();
  // Windows virtual-key code; shift state 1 Shift, 2 Ctrl, 4 Alt. A handler
  // that did the key's work itself calls ConsumeKey.
  void KeyDown(int keyCode, int shift);
  void KeyUp(int keyCode, int shift);
  // Button 1 left, 2 right, 4 middle; position in pixels.
  void MouseDown(int button, int shift, int x, int y);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Runs `change` as a reset: no ContentEdited, no undo history.
  template <typename F>
  void Reset(F&& change);
  // How a style is drawn by the colours and font styles set.
  StyleLook LookOf(int style) const;
  void ApplyColors();
  void ApplyTextStyle();
  void GoToBookmark(bool forward);
  void FindNext();
  long Position(long line, long column) const;
  // The text between two positions, NUL bytes included.
  QString RangeText(long start, long end) const;
  QString WholeText() const;
  // Writes the gutter's numbers.
  void NumberLines();
  // Makes the gutter wide enough for the largest number in its font.
  void SizeGutter();

  std::array<int32_t, color::kCount> colors_{};
  std::array<int, kTokenClassCount> fontStyles_{};
  LanguageLexer* lexer_ = nullptr;
  QFont font_;
  long highlighted_ = -1;
  int resetDepth_ = 0;
  QString findText_;
  std::string openProblem_;
  std::filesystem::path notLoaded_;
  FilesOnDisk* filesOnDisk_ = nullptr;
  bool findMissed_ = false;
  bool lineNumbers_ = false;
  bool keyConsumed_ = false;
};

}  // namespace veldrano::editors
