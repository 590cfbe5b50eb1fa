/*
 * Edits the settings of the one editor that Load picked. Colour and style picks go into the
 * model's shared EditorColorTable as they are made, while the check boxes are read when Ok runs.
 * The two pages are children of the dialog laid over the tab widget, and TabSelected decides which
 * one shows. Load has to come before Ok, since it sets the target whose file Ok writes and fills
 * the table and boxes. Ok finishes through Cancel, which closes the host window.
 */
#include "veldrano/ui/editors/editor_options_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

#include "veldrano/base/message_box.h"
#include "veldrano/base/path_text.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/cut_text_tips.h"
#include "veldrano/ui/controls/flat_control.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/color_picker.h"
#include "veldrano/ui/editors/editor_settings_loader.h"
#include "veldrano/ui/editors/image_button.h"
#include "veldrano/ui/editors/tool_window_frame.h"

namespace veldrano::editors {

using controls::TwipsRect;
using controls::TwipsToPixels;

namespace {

// The window is pinned to this size (twips).
constexpr long kFixedWidth = 4815;
constexpr long kFixedHeight = 3825;
// Height of the caption strip, and also both sides of the square icon at its left end.
constexpr int kStripTwips = 255;

// The position in this list is the number kept in an entry's fnt, so picking "Italic" stores 2.
// Reordering the names would change the meaning of stored settings.
constexpr const char* kStyleNames[] = {"Normal", "Bold", "Italic", "Bold + Italic", "Underline"};

// A check box's value as stored: 0 off, 1 on, 2 greyed.
int16_t CheckValue(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}

// A value a box cannot take leaves it off.
void SetCheckValue(QCheckBox* box, int16_t value) {
  // The user can reach the greyed state only when the stored value was 2. With 0 or 1, clicks go
  // between off and on.
  box->setTristate(value == 2);
  box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

}  // namespace

EditorOptionsDialog::EditorOptionsDialog(ProjectModel& model, EditorOptionsServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
  setObjectName("frmOptions");
  resize(TwipsToPixels(kFixedWidth), TwipsToPixels(kFixedHeight));
  frame_ = new ToolWindowFrame(FrameVariant::Top, this, this);
  frame_->SetCaption("Options");
  icon_ = new ImageButton(frame_);
  icon_->setPixmap(DrawFramePicture(FramePicture::Icon));
  // Mouse events over the icon go to the frame beneath it, as if the icon were not there.
  icon_->setAttribute(Qt::WA_TransparentForMouseEvents);

  tabs = new QTabWidget(this);
  tabs->setGeometry(TwipsRect(120, 360, 4455, 2655));
  // Both tab pages are empty widgets. The real contents, colorsPage and generalPage, lie over the
  // tab widget as its siblings.
  tabs->addTab(new QWidget, "General Options");
  tabs->addTab(new QWidget, "Color Settings");

  // The page reaches the tab's inner edge; the list is as wide as its
  // longest entry, and the colour and font controls take the rest.
  colorsPage = new QWidget(this);
  colorsPage->setGeometry(TwipsRect(240, 720, 4215, 2175));
  colorsPage->setFocusPolicy(Qt::StrongFocus);
  entryList = new QListWidget(colorsPage);
  // Rows follow the order of ColorEntrySpecs, and the same row number indexes EditorColorTable, so
  // the list must not be sorted or filtered.
  for (const ColorEntrySpec& entry : ColorEntrySpecs()) entryList->addItem(QString::fromLatin1(entry.name));
  controls::ShowCutTextsOnHover(*entryList);
  // The longest text gets room for the frame on both sides, a scroll bar and 6 spare pixels, with
  // 2175 twips as the least width. Whatever the list gains, the column beside it loses.
  const int listWidth =
      std::max(TwipsToPixels(2175), entryList->sizeHintForColumn(0) + 2 * entryList->frameWidth() +
                                        entryList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6);
  entryList->setGeometry(0, TwipsToPixels(120), listWidth, TwipsToPixels(1815));
  const int columnLeft = listWidth + TwipsToPixels(105);
  const int columnWidth = colorsPage->width() - columnLeft;
  // Top and height are twips, while columnLeft and columnWidth are already pixels and must not be
  // converted again.
  auto place = [&](QWidget* control, long top, long height) {
    control->setGeometry(columnLeft, TwipsToPixels(top), columnWidth, TwipsToPixels(height));
  };
  colorLabel = new QLabel("Color:", colorsPage);
  place(colorLabel, 120, 240);
  foreColour = new ColorPicker(colorsPage);
  place(foreColour, 360, 375);
  backColorLabel = new QLabel("Back Color:", colorsPage);
  place(backColorLabel, 840, 240);
  backColour = new ColorPicker(colorsPage);
  place(backColour, 1080, 375);
  fontLabel = new QLabel("Font Options:", colorsPage);
  place(fontLabel, 1560, 240);
  fontList = new QComboBox(colorsPage);
  place(fontList, 1800, 315);
  for (const char* name : kStyleNames) fontList->addItem(name);

  generalPage = new QWidget(this);
  generalPage->setGeometry(TwipsRect(360, 720, 4095, 2175));
  generalPage->setFocusPolicy(Qt::StrongFocus);
  // Each pair holds the address of a member pointer, so the loop both creates the box and stores
  // it in its member. Rows are 360 twips apart: 120, 480, 840, 1200, 1560.
  const std::pair<QCheckBox**, const char*> boxes[] = {{&highlightLine, "Highlight Line"},
                                                      {&lineNumbers, "Line Numbering"},
                                                      {&leftMargin, "Left Margin"},
                                                      {&whiteSpaces, "Display White Spaces"},
                                                      {&selectionBounds, "Sel Bounds"}};
  int top = 120;
  for (const auto& [box, caption] : boxes) {
    *box = new QCheckBox(caption, generalPage);
    (*box)->setGeometry(TwipsRect(0, top, 3000, 255));
    top += 360;
  }

  okButton = new QPushButton("&Ok", this);
  okButton->setGeometry(TwipsRect(2280, 3240, 1095, 375));
  okButton->setDefault(true);
  cancelButton = new QPushButton("&Cancel", this);
  cancelButton->setGeometry(TwipsRect(3480, 3240, 1095, 375));

  colorsPage->hide();
  // The signals are connected after the controls are filled, so adding tabs and entries above runs
  // none of these slots. A click on the tab already in front emits just tabBarClicked, and a
  // change by keyboard or code just currentChanged. A click on the other tab runs TabSelected
  // twice, with the same outcome.
  connect(tabs, &QTabWidget::tabBarClicked, this, &EditorOptionsDialog::TabSelected);
  connect(tabs, &QTabWidget::currentChanged, this, &EditorOptionsDialog::TabSelected);
  connect(entryList, &QListWidget::currentRowChanged, this, &EditorOptionsDialog::EntrySelected);
  // Without a selected row SelectedEntry gives null and the pick is dropped.
  connect(foreColour, &ColorPicker::ColorChosen, this, [this](int32_t value) {
    if (EditorColorEntry* e = SelectedEntry()) e->fr = value;
  });
  connect(backColour, &ColorPicker::ColorChosen, this, [this](int32_t value) {
    if (EditorColorEntry* e = SelectedEntry()) e->bg = value;
  });
  // The activated signal comes from the user's picks alone. With currentIndexChanged, the
  // setCurrentIndex call in EntrySelected would write back into the table, even -1 for a style
  // outside the list.
  connect(fontList, &QComboBox::activated, this, [this](int index) {
    if (EditorColorEntry* e = SelectedEntry()) e->fnt = index;
  });
  connect(okButton, &QPushButton::clicked, this, &EditorOptionsDialog::Ok);
  connect(cancelButton, &QPushButton::clicked, this, &EditorOptionsDialog::Cancel);
}

// Defined here because the header only declares cFlatControl, and destroying the unique_ptr needs
// the complete type.
EditorOptionsDialog::~EditorOptionsDialog() = default;

void EditorOptionsDialog::Load(const std::string& editorKind) {
  target_ = TargetOfKind(editorKind);
  const std::filesystem::path file = SettingsFileForRead(SettingsFolder(services_.programFolder), target_);
  // The dialog leaves the font to the Font command.
  ReadEditorSettings(file, model_.EditorColorTable, model_.EditorViewOptions);
  // A second Load replaces the object of the first, and closeEvent releases the last one.
  flat_ = std::make_unique<controls::cFlatControl>();
  flat_->Attach(fontList);
  flat_->SetFlatStyle(2);
  const EditorViewOptions& o = model_.EditorViewOptions;
  SetCheckValue(leftMargin, o.leftmargin);
  SetCheckValue(lineNumbers, o.linenumber);
  SetCheckValue(whiteSpaces, o.whitespace);
  SetCheckValue(highlightLine, o.highlight);
  SetCheckValue(selectionBounds, o.selbounds);
}

void EditorOptionsDialog::SelectTab(int tab) {
  // Maps the 1-based tab constants to Qt's 0-based index: 2 becomes 1, and anything else selects
  // the general page. The direct call to TabSelected is needed because setCurrentIndex emits
  // nothing when that tab is already current.
  tabs->setCurrentIndex(tab == kColorSettingsTab ? 1 : 0);
  TabSelected(tabs->currentIndex());
}

void EditorOptionsDialog::TabSelected(int index) {
  const bool colors = index == 1;
  colorsPage->setVisible(colors);
  generalPage->setVisible(!colors);
  // Both pages have to lie above the tab widget, which would otherwise cover them. Their order
  // among themselves does not matter, as one of them is hidden.
  colorsPage->raise();
  generalPage->raise();
  (colors ? colorsPage : generalPage)->setFocus();
  if (colors) {
    // When row 0 is already current, setCurrentRow emits no signal, so EntrySelected is called
    // directly to refresh the controls from the table.
    entryList->setCurrentRow(0);
    EntrySelected(0);
  }
}

EditorColorEntry* EditorOptionsDialog::SelectedEntry() {
  const int row = entryList->currentRow();
  if (row < 0 || row >= kEditorColorEntryCount) return nullptr;
  return &model_.EditorColorTable[static_cast<std::size_t>(row)];
}

void EditorOptionsDialog::EntrySelected(int row) {
  if (row < 0 || row >= kEditorColorEntryCount) return;
  // Color shows the foreground picker alone and ColorBackAndStyle shows everything. Any other
  // value adds the back colour but no font style.
  const EntryFields fields = ColorEntrySpecs()[static_cast<std::size_t>(row)].fields;
  const bool back = fields != EntryFields::Color;
  const bool style = fields == EntryFields::ColorBackAndStyle;
  backColorLabel->setVisible(back);
  backColour->setVisible(back);
  fontLabel->setVisible(style);
  fontList->setVisible(style);
  const EditorColorEntry& entry = model_.EditorColorTable[static_cast<std::size_t>(row)];
  foreColour->SetValue(entry.fr);
  backColour->SetValue(entry.bg);
  // A stored style outside the list shows no selection.
  fontList->setCurrentIndex(entry.fnt >= 0 && entry.fnt < fontList->count() ? entry.fnt : -1);
}

// Collects the boxes into a fresh value. The model keeps its former options until Ok stores this
// one.
EditorViewOptions EditorOptionsDialog::CheckedOptions() const {
  EditorViewOptions o;
  o.highlight = CheckValue(highlightLine);
  o.linenumber = CheckValue(lineNumbers);
  o.leftmargin = CheckValue(leftMargin);
  o.whitespace = CheckValue(whiteSpaces);
  o.selbounds = CheckValue(selectionBounds);
  return o;
}

void EditorOptionsDialog::Ok() {
  const EditorViewOptions chosen = CheckedOptions();
  const std::filesystem::path file = SettingsFileForWrite(SettingsFolder(services_.programFolder), target_);
  // The write stands first in the condition so that it happens even without a message box. A
  // failure is reported but stops nothing: the choices still reach the model and the open editor,
  // and the dialog closes.
  if (!WriteEditorSettings(file, model_.EditorColorTable, chosen) && services_.messages) {
    services_.messages->Show(PathAsText(file.string()) + " - the editor settings could not be stored.", "",
                             MessageIcon::Critical, MessageButtons::Ok);
  }
  model_.EditorViewOptions = chosen;
  // A target window closed meanwhile only gets its file.
  if (CodeEditor* editor = services_.editorOf ? services_.editorOf(target_) : nullptr) {
    ApplyEditorColors(model_.EditorColorTable, *editor);
    // ApplyViewSwitches does not handle the line highlight, so switching it off is done here, with
    // -1 for no line.
    if (chosen.highlight == 0) editor->SetHighlightedLine(-1);
    ApplyViewSwitches(ChosenViewSwitches(chosen), *editor);
  }
  Cancel();
}

void EditorOptionsDialog::Cancel() {
  // The window to close is the frame's host, which need not be this widget. Without a host nothing
  // happens.
  if (QWidget* host = frame_->Host()) host->close();
}

void EditorOptionsDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Cancel();
    return;
  }
  // Qt gives Enter to a default button only in a QDialog, and this is a plain QWidget, so the key
  // is handled here.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Ok();
    return;
  }
  QWidget::keyPressEvent(event);
}

void EditorOptionsDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The size is imposed again on each resize, so a host that was stretched goes back to the fixed
  // measures.
  frame_->FixHostSize(kFixedWidth, kFixedHeight);
  frame_->setGeometry(0, 0, width(), TwipsToPixels(kStripTwips));
  frame_->LayoutTopStrip();
  icon_->setGeometry(TwipsRect(0, 0, kStripTwips, kStripTwips));
  icon_->raise();
}

void EditorOptionsDialog::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The sunken rule above the buttons.
  QPainter painter(this);
  const int left = TwipsToPixels(120);
  const int right = TwipsToPixels(4560);
  // A grey line with a white one 30 twips below it looks like a groove cut into the window.
  painter.setPen(QColor(0x80, 0x80, 0x80));
  painter.drawLine(left, TwipsToPixels(3090), right, TwipsToPixels(3090));
  painter.setPen(Qt::white);
  painter.drawLine(left, TwipsToPixels(3120), right, TwipsToPixels(3120));
}

void EditorOptionsDialog::closeEvent(QCloseEvent* event) {
  // Set at close because the object may live on until it is deleted, and Unloaded lets callers
  // tell the two apart. The flat control goes now, while the combo box it is attached to still
  // exists.
  unloaded_ = true;
  flat_.reset();
  QWidget::closeEvent(event);
}

}  // namespace veldrano::editors
