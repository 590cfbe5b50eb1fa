#include "veldrano/ui/editors/basic_editor_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "veldrano/base/path_text.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/editors/basic_line_format.h"
#include "veldrano/editors/editor_file.h"
#include "veldrano/editors/statement_hints.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/flat_control.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/editor_languages.h"
#include "veldrano/ui/editors/editor_settings_loader.h"
#include "veldrano/ui/editors/interrupt_handler_list.h"
#include "veldrano/ui/editors/system_path.h"
#include "veldrano/ui/editors/windows_1252.h"

namespace veldrano::editors {

using controls::TwipsToPixels;

namespace {

// Design texts of the status panels 1 to 3; panel 4 holds statement hints.
constexpr std::array<const char*, 4> kPanelTexts = {"Line:", "Col:", "Total lines:", ""};

}  // namespace

BasicEditorWindow::BasicEditorWindow(ProjectModel& model, MessageBox& messages, EditorWindowHooks hooks,
                                     QWidget* parent)
    : QWidget(parent), model_(model), messages_(messages), hooks_(std::move(hooks)) {
  setObjectName("form1");
  resize(TwipsToPixels(8850), TwipsToPixels(4815));
  toolbar = new EditorToolbar("Interrupt", true, this, this);
  editor = new CodeEditor(this);
  statusBar = new QStatusBar(this);
  statusBar->setSizeGripEnabled(true);
  for (std::size_t i = 0; i < panels.size(); ++i) {
    panels[i] = new QLabel(QString::fromLatin1(kPanelTexts[i]), statusBar);
    panels[i]->setMinimumWidth(i == 3 ? 200 : 90);
    statusBar->addWidget(panels[i], i == 3 ? 1 : 0);
  }
  panels[3]->hide();  // shown while it holds a statement hint

  connect(toolbar, &EditorToolbar::ButtonClicked, this, &BasicEditorWindow::ToolbarClick);
  IgnoreTypedCharacters(*toolbar->handlerList);
  connect(toolbar->handlerList, &QComboBox::activated, this,
          [this](int) { GotoOrInsertInterruptSub(*editor, EncodeWindows1252(toolbar->handlerList->currentText())); });
  connect(editor, &CodeEditor::CaretMoved, this, &BasicEditorWindow::ShowCaret);
  connect(editor, &CodeEditor::ContentEdited, this, [this] { model_.DocumentSaved = false; });
  connect(editor, &CodeEditor::MouseDown, this, [this](int button, int, int, int) {
    if (button == 2 && hooks_.popupEditMenu) hooks_.popupEditMenu();
  });
  connect(editor, &CodeEditor::KeyDown, this, &BasicEditorWindow::EditKeyDown);
  connect(editor, &CodeEditor::KeyUp, this, &BasicEditorWindow::EditKeyUp);
}

namespace {

// Virtual-key codes the line handling acts on.
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kSpace = 32;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;

bool IsLineKey(int keyCode) {
  static constexpr int kLineKeys[] = {kBackspace, kEnter, kUp, kRight, kDown};
  return std::find(std::begin(kLineKeys), std::end(kLineKeys), keyCode) != std::end(kLineKeys);
}

bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

void BasicEditorWindow::EditKeyDown(int keyCode, int) {
  const EditorSelectionInfo at = editor->EditorSelection(true);
  const long line = at.StartLineNo;
  TidyLine(keyCode, line, at.StartColNo);
  if (IsLineKey(keyCode)) {
    if (keyCode != kRight) ShowHint(std::nullopt);
    editor->EditorSetDivider(editor->EditorLineCount() - 1, false);  // the last line never keeps one
    const std::string text = editor->EditorGetLine(line);
    DrawSubDividers(line, text);
    // A line holding DIM registers the languages again, so that its names
    // are coloured; a held key (key-downs without a key-up) does it once.
    if (vb::UCase(text).find("DIM") != std::string::npos && keyReleased_) {
      editor->setUpdatesEnabled(false);  // no drawing while the definitions are rebuilt
      if (hooks_.registerLanguages) {
        hooks_.registerLanguages();
      } else {
        RegisterBasicLanguage(model_, *editor);
      }
    }
  }
  keyReleased_ = false;
  editor->setUpdatesEnabled(true);
  if (keyCode == kEnter) MoveDividerWithText();
}

void BasicEditorWindow::TidyLine(int keyCode, long line, long column) {
  LineFront front = LineFront::Keep;
  if (keyCode == kEnter) {
    // Only a line ended at its end; the control's Enter then opens the next.
    if (column < editor->EditorLineLength(line)) return;
    front = LineFront::Drop;
  } else if (keyCode != kUp && keyCode != kDown) {
    return;
  }
  // Split at the operators the compiler splits at, from the first line typed.
  const std::optional<std::string> tidy =
      FormatBasicLine(editor->EditorGetLine(line), front, compiler::kAsmOperatorList);
  if (!tidy) return;  // more words than the splitter keeps: left as typed
  editor->EditorReplaceLine(line, *tidy);
  const long length = editor->EditorLineLength(line);
  editor->EditorSetCaret(line, keyCode == kEnter ? length : std::min(column, length));
}

void BasicEditorWindow::DrawSubDividers(long line, const std::string& text) {
  if (Holds(text, "End") && Holds(text, "Sub")) {
    editor->EditorSetDivider(line, true);  // under the line that ends a SUB
    return;
  }
  if (Holds(text, "End") || !Holds(text, "Sub")) return;
  // A divider two lines up marks the block as done. Among the first two
  // lines there is no room for one: nothing is opened there.
  if (line < 2 || editor->EditorDivider(line - 2)) return;
  // A blank line already there (opened in an earlier session: dividers are
  // not saved) takes the divider above it, and the text stays as it is.
  if (editor->EditorGetLine(line - 1).find_first_not_of(" \t") == std::string::npos) {
    editor->EditorSetDivider(line - 2, true);
    return;
  }
  editor->EditorInsertLine(line, "");
  editor->EditorSetDivider(line - 1, true);
}

void BasicEditorWindow::MoveDividerWithText() {
  // Enter at the start of a line with a divider opens the blank line above
  // it here, so that the divider stays under the line's text.
  const EditorSelectionInfo at = editor->EditorSelection(true);
  if (at.StartColNo != 0 || !editor->EditorDivider(at.StartLineNo)) return;
  editor->EditorSetDivider(at.StartLineNo, false);
  editor->EditorInsertLine(at.StartLineNo, "");
  editor->EditorSetDivider(at.StartLineNo + 1, true);
  editor->EditorSetCaret(at.StartLineNo + 1, 0);
  editor->ConsumeKey();
}

void BasicEditorWindow::EditKeyUp(int keyCode, int) {
  if (keyCode == kSpace && !editor->EditorCurrentWord().empty()) {
    const std::string line = editor->EditorGetLine(editor->EditorSelection(true).StartLineNo);
    const std::optional<int> hint =
        StatementHint(editor->EditorCurrentWord(), line, model_.device.Features.HasCcp1);
    if (hint) ShowHint(LoadText(*hint));
  }
  // Only an edit of the text marks the source changed (ContentEdited): a key
  // that moves the caret, copies or asks for help leaves it as it was.
  keyReleased_ = true;
}

void BasicEditorWindow::ShowHint(const std::optional<std::string>& hint) {
  panels[3]->setText(hint ? DecodeWindows1252(*hint) : QString());
  panels[3]->setVisible(hint.has_value());
}

BasicEditorWindow::~BasicEditorWindow() = default;

void BasicEditorWindow::Load() {
  model_.ToolOpenFlags[kBasicEditorWindow] = true;
  LayOut();
  RegisterBasicLanguage(model_, *editor);
  FillWindow();
  flat_ = std::make_unique<controls::cFlatControl>();
  flat_->Attach(toolbar->handlerList);
  flat_->SetFlatStyle(2);
  toolbar->SetBackColor(hooks_.leftPanelColor ? hooks_.leftPanelColor() : QColor(0xEC, 0xE9, 0xD8));
}

void BasicEditorWindow::FillWindow() {
  filledFlag_ = true;
  LoadEditorSettings(model_, hooks_.programFolder, EditorTarget::Basic, *editor);
  FillInterruptSubList();
}

void BasicEditorWindow::FillInterruptSubList() {
  if (!model_.ToolOpenFlags[kBasicEditorWindow]) return;
  model_.InterruptListChanged = false;
  toolbar->handlerList->clear();
  for (const std::string& entry : InterruptSubEntries(model_)) toolbar->handlerList->addItem(DecodeWindows1252(entry));
}

void BasicEditorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void BasicEditorWindow::LayOut() {
  const int stripHeight = TwipsToPixels(EditorToolbar::StripHeightTwips());
  const int barHeight = statusBar->sizeHint().height();
  toolbar->setGeometry(0, 0, width(), stripHeight);
  // Rolled up, the window is little more than its strip: the status bar
  // goes rather than cover the strip and its images.
  statusBar->setVisible(height() >= stripHeight + barHeight);
  statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
  editor->setGeometry(0, stripHeight, width(), std::max(0, height() - barHeight - stripHeight));
  toolbar->raise();
  toolbar->frame->KeepRestoreSize();
}

void BasicEditorWindow::ToolbarClick(int index) {
  switch (index) {
    case 0:
      if (hooks_.showOptions) hooks_.showOptions("BAS");
      break;
    case 1: editor->EditorExecuteCommand(cmd::kBookmarkToggle); break;
    case 2: editor->EditorExecuteCommand(cmd::kBookmarkPrevious); break;
    case 3: editor->EditorExecuteCommand(cmd::kBookmarkNext); break;
    default: break;  // "Interrupt" carries no command
  }
}

void BasicEditorWindow::ShowCaret() {
  const EditorSelectionInfo s = editor->EditorSelection(true);
  panels[2]->setText(QStringLiteral("Total lines: %1").arg(editor->EditorLineCount()));
  panels[0]->setText(QStringLiteral("Lines: %1").arg(s.StartLineNo));
  panels[1]->setText(QStringLiteral("Cols: %1").arg(s.StartColNo));
}

bool BasicEditorWindow::OpenFile(const std::filesystem::path& path) {
  if (!editor->EditorOpenFile(path)) return false;
  ShowCaret();
  return true;
}

void BasicEditorWindow::SetPathLabel(const std::string& path) {
  toolbar->frame->SetCaption(PathToQt(path));
}

std::string BasicEditorWindow::PathLabel() const { return PathFromQt(toolbar->frame->Caption()); }

void BasicEditorWindow::SetActive(bool active) {
  activeFlag_ = active;
  if (active && !filledFlag_) FillWindow();
}

std::vector<std::string> BasicEditorWindow::Lines() const {
  std::vector<std::string> lines;
  const long count = editor->EditorLineCount();
  lines.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) lines.push_back(editor->EditorGetLine(i));
  return lines;
}

void BasicEditorWindow::ReadLines(const std::function<void(std::string_view)>& take) const {
  const long count = editor->EditorLineCount();
  for (long i = 0; i < count; ++i) take(editor->EditorGetLine(i));
}

SaveResult BasicEditorWindow::Save() {
  if (hooks_.saveDocument) return hooks_.saveDocument();
  const std::string path = PathLabel();
  if (path.empty()) return SaveResult::Cancelled;
  if (!editor->EditorSaveFile(path, true)) {
    messages_.Show(PathAsText(path) + " - the file could not be written.", "", MessageIcon::Critical,
                   MessageButtons::Ok);
    return SaveResult::Cancelled;
  }
  model_.DocumentSaved = true;
  return SaveResult::Saved;
}

bool BasicEditorWindow::AskToClose() {
  if (unloaded_) return true;
  if (!model_.DocumentSaved || (hooks_.settingsChanged && hooks_.settingsChanged())) {
    const std::string question = DocumentName(PathLabel()) + " " + LoadTextPlus100(48);
    const MessageAnswer answer = messages_.Show(question, "", MessageIcon::None, MessageButtons::YesNo);
    // Closed without an answer, the box leaves the source open as it is.
    // Yes writes the file the question names: the program's edits are asked about next.
    const auto saved = [this] { return hooks_.saveSource ? hooks_.saveSource() : Save(); };
    if (answer == MessageAnswer::Cancel || (answer == MessageAnswer::Yes && saved() != SaveResult::Saved)) {
      return false;
    }
  }
  if (hooks_.asmEditorMayClose && !hooks_.asmEditorMayClose()) return false;
  unloaded_ = true;
  flat_.reset();
  model_.ToolOpenFlags[kBasicEditorWindow] = false;
  model_.DocumentSaved = true;
  if (model_.ToolOpenFlags[kOutputWindow] && hooks_.closeOutputWindow) hooks_.closeOutputWindow();
  if (hooks_.closeAsmEditor) hooks_.closeAsmEditor();
  return true;
}

void BasicEditorWindow::closeEvent(QCloseEvent* event) {
  if (AskToClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace veldrano::editors
