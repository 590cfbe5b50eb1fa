#include "veldrano/ui/editors/basic_editor_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/flat_control.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/editor_languages.h"
#include "veldrano/ui/editors/editor_settings_loader.h"
#include "veldrano/ui/editors/interrupt_handler_list.h"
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
  Picture1 = new EditorToolbar("Interrupt", true, this, this);
  Edit1 = new CodeEditor(this);
  Stbar = new QStatusBar(this);
  Stbar->setSizeGripEnabled(true);
  for (std::size_t i = 0; i < panels.size(); ++i) {
    panels[i] = new QLabel(QString::fromLatin1(kPanelTexts[i]), Stbar);
    panels[i]->setMinimumWidth(i == 3 ? 200 : 90);
    Stbar->addWidget(panels[i], i == 3 ? 1 : 0);
  }

  connect(Picture1, &EditorToolbar::ButtonClicked, this, &BasicEditorWindow::ToolbarClick);
  IgnoreTypedCharacters(*Picture1->combosub);
  connect(Picture1->combosub, &QComboBox::activated, this,
          [this](int) { GotoOrInsertInterruptSub(*Edit1, EncodeWindows1252(Picture1->combosub->currentText())); });
  connect(Edit1, &CodeEditor::CaretMoved, this, &BasicEditorWindow::ShowCaret);
  connect(Edit1, &CodeEditor::ContentEdited, this, [this] { model_.DocumentSaved = 0; });
  connect(Edit1, &CodeEditor::MouseDown, this, [this](int button, int, int, int) {
    if (button == 2 && hooks_.popupEditMenu) hooks_.popupEditMenu();
  });
  connect(Edit1, &CodeEditor::KeyDown, this, &BasicEditorWindow::EditKeyDown);
  connect(Edit1, &CodeEditor::KeyUp, this, [this](int, int) { keyReleased_ = -1; });
}

void BasicEditorWindow::EditKeyDown(int keyCode, int) {
  // Backspace, Enter, Up, Right and Down on a line holding DIM register the
  // languages again, so that its names are coloured; a held key (repeated
  // key-downs without a key-up) does it once.
  static constexpr int kLineKeys[] = {8, 13, 38, 39, 40};
  if (std::find(std::begin(kLineKeys), std::end(kLineKeys), keyCode) != std::end(kLineKeys)) {
    const long line = Edit1->EditorSelection(true).StartLineNo;
    if (vb::UCase(Edit1->EditorGetLine(line)).find("DIM") != std::string::npos && keyReleased_ == -1) {
      if (hooks_.registerLanguages) {
        hooks_.registerLanguages();
      } else {
        RegisterBasicLanguage(model_, *Edit1);
      }
    }
  }
  keyReleased_ = 0;
}

BasicEditorWindow::~BasicEditorWindow() = default;

void BasicEditorWindow::Load() {
  model_.ToolOpenFlags[kBasicEditorWindow] = -1;
  Form_Resize();
  RegisterBasicLanguage(model_, *Edit1);
  Carica_Form1();
  flat_ = std::make_unique<controls::cFlatControl>();
  flat_->Attach(Picture1->combosub);
  flat_->SetFlatStyle(2);
  Picture1->SetBackColor(hooks_.leftPanelColor ? hooks_.leftPanelColor() : QColor(0xEC, 0xE9, 0xD8));
}

void BasicEditorWindow::Carica_Form1() {
  filledFlag_ = -1;
  LoadEditorSettings(model_, hooks_.programFolder, EditorTarget::Basic, *Edit1);
  FillInterruptSubList();
}

void BasicEditorWindow::FillInterruptSubList() {
  if (model_.ToolOpenFlags[kBasicEditorWindow] != -1) return;
  model_.InterruptListChanged = 0;
  Picture1->combosub->clear();
  for (const std::string& entry : InterruptSubEntries(model_)) Picture1->combosub->addItem(DecodeWindows1252(entry));
}

void BasicEditorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void BasicEditorWindow::Form_Resize() {
  const int stripHeight = TwipsToPixels(EditorToolbar::StripHeightTwips());
  const int barHeight = Stbar->sizeHint().height();
  Picture1->setGeometry(0, 0, width(), stripHeight);
  // Rolled up, the window is little more than its strip: the status bar
  // goes rather than cover the strip and its images.
  Stbar->setVisible(height() >= stripHeight + barHeight);
  Stbar->setGeometry(0, height() - barHeight, width(), barHeight);
  Edit1->setGeometry(0, stripHeight, width(), std::max(0, height() - barHeight - stripHeight));
  Picture1->raise();
  Picture1->Picture2->KeepRestoreSize();
}

void BasicEditorWindow::ToolbarClick(int index) {
  switch (index) {
    case 0:
      if (hooks_.showOptions) hooks_.showOptions("BAS");
      break;
    case 1: Edit1->EditorExecuteCommand(cmd::kBookmarkToggle); break;
    case 2: Edit1->EditorExecuteCommand(cmd::kBookmarkPrevious); break;
    case 3: Edit1->EditorExecuteCommand(cmd::kBookmarkNext); break;
    default: break;  // "Interrupt" carries no command
  }
}

void BasicEditorWindow::ShowCaret() {
  const EditorSelectionInfo s = Edit1->EditorSelection(true);
  panels[2]->setText(QStringLiteral("Total lines: %1").arg(Edit1->EditorLineCount()));
  panels[0]->setText(QStringLiteral("Lines: %1").arg(s.StartLineNo));
  panels[1]->setText(QStringLiteral("Cols: %1").arg(s.StartColNo));
}

bool BasicEditorWindow::OpenFile(const std::filesystem::path& path) {
  if (!Edit1->EditorOpenFile(path)) return false;
  ShowCaret();
  return true;
}

void BasicEditorWindow::SetPathLabel(const std::string& path) {
  Picture1->Picture2->SetCaption(DecodeWindows1252(path));
}

std::string BasicEditorWindow::PathLabel() const { return EncodeWindows1252(Picture1->Picture2->Caption()); }

void BasicEditorWindow::SetActive(bool active) {
  activeFlag_ = active ? -1 : 0;
  if (active && filledFlag_ == 0) Carica_Form1();
}

std::vector<std::string> BasicEditorWindow::Lines() const {
  std::vector<std::string> lines;
  const long count = Edit1->EditorLineCount();
  lines.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) lines.push_back(Edit1->EditorGetLine(i));
  return lines;
}

SaveResult BasicEditorWindow::Save() {
  if (hooks_.saveDocument) return hooks_.saveDocument();
  const std::string path = PathLabel();
  if (path.empty()) return SaveResult::Cancelled;
  if (!Edit1->EditorSaveFile(path, true)) {
    messages_.Show(path + " - the file could not be written.", "", MessageIcon::Critical, MessageButtons::Ok);
    return SaveResult::Cancelled;
  }
  model_.DocumentSaved = -1;
  return SaveResult::Saved;
}

bool BasicEditorWindow::Form_Unload() {
  if (unloaded_) return true;
  if (model_.DocumentSaved == 0) {
    const std::string question = PathLabel() + " " + LoadTextPlus100(48);
    if (messages_.Show(question, "", MessageIcon::None, MessageButtons::YesNo) == MessageAnswer::Yes &&
        Save() != SaveResult::Saved) {
      return false;
    }
  }
  unloaded_ = true;
  flat_.reset();
  model_.ToolOpenFlags[kBasicEditorWindow] = 0;
  model_.DocumentSaved = -1;
  if (model_.ToolOpenFlags[kOutputWindow] == -1 && hooks_.closeOutputWindow) hooks_.closeOutputWindow();
  if (hooks_.closeAsmEditor) hooks_.closeAsmEditor();
  return true;
}

void BasicEditorWindow::closeEvent(QCloseEvent* event) {
  if (Form_Unload()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace veldrano::editors
