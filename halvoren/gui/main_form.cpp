/*
 * Builds the assembler's dialog and moves its state between the controls, a DialogSettings value,
 * the settings file and the command line. The constructor creates the controls with default
 * values; FormCreate then fills the processor list, and LoadSettings should follow it so that a
 * stored processor can match a list entry. Saving and building the command line both start from
 * Settings(), so they see the same state. The buttons don't run or close anything: they check the
 * input and emit signals for the owner to act on. Event filters check the processor box when it
 * loses focus and bring the framed window onto the screen.
 */
#include "main_form.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <QStyle>
#include <QVBoxLayout>

#include "command_line_builder.h"
#include "halvoren/devices/device_table.h"
#include "hint_router.h"
#include "logo_picture.h"
#include "product_texts.h"
#include "screen_place.h"

namespace halvoren::gui {
namespace {

constexpr int kClientWidth = 600;
constexpr int kClientHeight = 400;
// Counted in local 8-bit bytes, not characters. It bounds the source name passed beside the
// command line, not the command line itself.
constexpr std::size_t kSourceNameLimit = 255;

// These two overloads convert between Qt's text and the 8-bit strings of DialogSettings. Going
// through c_str() ends the text at the first zero byte.
QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

QCheckBox* NewCheck(const char* caption, const char* hint, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  HintRouter::SetHint(box, hint);
  return box;
}

QPushButton* NewButton(const char* caption, QStyle::StandardPixmap icon, const char* hint, QWidget* parent) {
  auto* button = new QPushButton(parent->style()->standardIcon(icon), QString::fromLatin1(caption), parent);
  // Dialog buttons are auto-default unless told otherwise, and would take over Enter when focused.
  // With this off, Assemble stays the one default button, so Enter while Browse has the focus
  // still presses Assemble.
  button->setAutoDefault(false);
  HintRouter::SetHint(button, hint);
  return button;
}

}  // namespace

TFormMain::TFormMain(MessageBoxes& boxes, QWidget* parent) : QDialog(parent), boxes_(boxes) {
  setObjectName("FormMain");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowIcon(ProgramIcon());
  setFixedSize(kClientWidth, kClientHeight);
  BuildControls();
  // Must follow BuildControls: the router attaches to the widgets that exist now, and HelpMessage
  // is set there. The form is its parent and deletes it.
  new HintRouter(this, HelpMessage);
  // An editable combo box takes the focus on behalf of its inner line edit, so watching the box
  // itself is enough to see the user leave it.
  Processor->installEventFilter(this);
  Assemble->setFocus();
}

void TFormMain::BuildControls() {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(8, 6, 8, 2);
  page->setSpacing(4);

  // Source file, Browse and the logo.
  auto* top = new QHBoxLayout;
  auto* source = new QVBoxLayout;
  source->setSpacing(2);
  source->addWidget(new QLabel("Source File Name:", this));
  auto* sourceRow = new QHBoxLayout;
  SourceFile = new QLineEdit(this);
  SourceFile->setObjectName("SourceFile");
  HintRouter::SetHint(SourceFile, "Enter your source file name.");
  Browse = NewButton("&Browse...", QStyle::SP_DirOpenIcon, "Look for a source file name.", this);
  Browse->setObjectName("Browse");
  sourceRow->addWidget(SourceFile, 1);
  sourceRow->addWidget(Browse);
  source->addLayout(sourceRow);
  top->addLayout(source, 1);
  top->addSpacing(24);
  auto* logo = new LogoPicture(48, this);
  logo->setObjectName("Logo");
  top->addWidget(logo, 0, Qt::AlignTop);
  page->addLayout(top);

  // The three override groups.
  auto* groups = new QHBoxLayout;
  // The position of a caption is the number kept in the settings, here Radix=2 for Decimal.
  // Reordering the captions of a group would change the meaning of stored files and of the
  // switches built from them.
  DefaultRadix = new RadioGroup("Radix:", {"Default", "Hexadecimal", "Decimal", "Octal"}, this);
  DefaultRadix->setObjectName("DefaultRadix");
  HintRouter::SetHint(DefaultRadix, "Override source file radix.");
  WarningLevel =
      new RadioGroup("Warning Level:", {"Default", "All Messages", "Warnings and Errors", "Errors Only"}, this);
  WarningLevel->setObjectName("WarningLevel");
  HintRouter::SetHint(WarningLevel, "Override source file warning level.");
  HexOutput = new RadioGroup("Hex Output", {"Default", "INHX8M", "INHX8S", "INHX32"}, this);
  HexOutput->setObjectName("HexOutput");
  HintRouter::SetHint(HexOutput, "Override source file hex format.");
  groups->addWidget(DefaultRadix);
  groups->addWidget(WarningLevel);
  groups->addWidget(HexOutput);
  page->addLayout(groups);

  // Generated files, macro expansion, processor and the single switches.
  auto* middle = new QHBoxLayout;
  auto* files = new QGroupBox("Generated Files:", this);
  auto* filesLayout = new QVBoxLayout(files);
  filesLayout->setContentsMargins(6, 2, 6, 2);
  filesLayout->setSpacing(0);
  ErrorFile = NewCheck("Error File", "Generate error file.", files);
  ListFile = NewCheck("List File", "Generate list file.", files);
  CrossReferenceFile = NewCheck("Cross Reference File", "Generate cross reference file.", files);
  // This choice also greys the Hex Output group, through ObjectFileClick.
  ObjectFile = NewCheck("Object File", "Generate object file for the linker in place of the hex file.", files);
  for (QCheckBox* box : {ErrorFile, ListFile, CrossReferenceFile, ObjectFile}) filesLayout->addWidget(box);
  ErrorFile->setObjectName("ErrorFile");
  ListFile->setObjectName("ListFile");
  CrossReferenceFile->setObjectName("CrossReferenceFile");
  ObjectFile->setObjectName("ObjectFile");
  middle->addWidget(files, 0, Qt::AlignTop);

  MacroExpansion = new RadioGroup("Macro Expansion:", {"Default", "On", "Off"}, this);
  MacroExpansion->setObjectName("MacroExpansion");
  HintRouter::SetHint(MacroExpansion, "Override source file macro expansion.");
  middle->addWidget(MacroExpansion, 0, Qt::AlignTop);

  auto* choices = new QGridLayout;
  choices->setVerticalSpacing(2);
  choices->addWidget(new QLabel("Processor:", this), 0, 0);
  Processor = new QComboBox(this);
  Processor->setObjectName("Processor");
  Processor->setEditable(true);
  // Text typed by the user must not become a list entry, or ProcessorExit would find it there and
  // accept it.
  Processor->setInsertPolicy(QComboBox::NoInsert);
  Processor->setMaxVisibleItems(9);
  // Has to stay item 0: ProcessorExit falls back to that index, and FormCreate appends the devices
  // behind it.
  Processor->addItem("Default");
  HintRouter::SetHint(Processor, "Override source file processor.");
  choices->addWidget(Processor, 1, 0);
  choices->addWidget(new QLabel("Tab Size:", this), 0, 1);
  TabSize = new QSpinBox(this);
  TabSize->setObjectName("TabSize");
  // The spin box clamps to this range, so a stored tab size of 50 shows, and is saved again, as
  // 20.
  TabSize->setRange(1, 20);
  TabSize->setValue(8);
  HintRouter::SetHint(TabSize, "Set list file tab size.");
  choices->addWidget(TabSize, 1, 1);
  CaseSensitive = NewCheck("Case Sensitive", "Enable/disable case sensitivity on symbols.", this);
  CaseSensitive->setObjectName("CaseSensitive");
  choices->addWidget(CaseSensitive, 2, 0, 1, 2);
  EnhancedMode = NewCheck("Extended Mode", "Enable enhanced mode for applicable processors.", this);
  EnhancedMode->setObjectName("EnhancedMode");
  choices->addWidget(EnhancedMode, 3, 0, 1, 2);
  choices->setRowStretch(4, 1);
  middle->addLayout(choices, 1);
  page->addLayout(middle);
  page->addStretch(1);

  auto* extra = new QHBoxLayout;
  extra->addWidget(new QLabel("Extra Options:", this));
  ExtraOptions = new QLineEdit(this);
  ExtraOptions->setObjectName("ExtraOptions");
  HintRouter::SetHint(ExtraOptions, "Additional assembly options.");
  extra->addWidget(ExtraOptions, 1);
  page->addLayout(extra);

  auto* buttons = new QHBoxLayout;
  SaveSettingsCheck = NewCheck("Save Settings on Exit", "Save current settings to TOVIN.INI after Assemble or Exit.", this);
  SaveSettingsCheck->setObjectName("SaveSettings");
  // Not part of DialogSettings, so this box starts checked whatever the settings file says.
  SaveSettingsCheck->setChecked(true);
  buttons->addWidget(SaveSettingsCheck);
  buttons->addStretch(1);
  Help = NewButton("&Help", QStyle::SP_DialogHelpButton, "Display help window.", this);
  Help->setObjectName("Help");
  Exit = NewButton("&Exit", QStyle::SP_DialogCancelButton, "Exit Zelko without assembling.", this);
  Exit->setObjectName("Exit");
  Assemble = NewButton("&Assemble", QStyle::SP_DialogYesButton, "Assemble source file and exit.", this);
  Assemble->setObjectName("Assemble");
  Assemble->setDefault(true);
  buttons->addWidget(Help);
  buttons->addWidget(Exit);
  buttons->addWidget(Assemble);
  page->addLayout(buttons);

  HelpMessage = new QLabel(this);
  HelpMessage->setObjectName("HelpMessage");
  HelpMessage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  HelpMessage->setFixedHeight(18);
  page->addSpacing(2);
  page->addWidget(HelpMessage);

  // Runs once the controls it touches exist and before the signals are connected. The colour of
  // the hex group is still set, since ApplySettings calls ObjectFileClick itself.
  ApplySettings(DialogSettings{});
  connect(Browse, &QPushButton::clicked, this, [this] { BrowseClick(); });
  connect(Assemble, &QPushButton::clicked, this, [this] { AssembleClick(); });
  connect(Exit, &QPushButton::clicked, this, [this] { ExitClick(); });
  connect(Help, &QPushButton::clicked, this, [this] { HelpClick(); });
  // Uses toggled rather than clicked, so that a change made by setChecked updates the colours too.
  connect(ObjectFile, &QCheckBox::toggled, this, [this] { ObjectFileClick(); });
}

// Call once: the devices are appended to the list, so a second call would enter them again.
void TFormMain::FormCreate() {
  setWindowTitle(QString::fromLatin1(CompanyCaption().c_str()));
  for (const std::string& name : ListedDevices()) Processor->addItem(QString::fromLatin1(name.c_str()));
}

// Reads the controls as they stand, including processor text that ProcessorExit has not checked
// yet.
DialogSettings TFormMain::Settings() const {
  DialogSettings s;
  s.sourceFile = Local(SourceFile->text());
  s.radix = DefaultRadix->ItemIndex();
  s.warningLevel = WarningLevel->ItemIndex();
  s.hexOutput = HexOutput->ItemIndex();
  s.errorFile = ErrorFile->isChecked();
  s.listFile = ListFile->isChecked();
  s.xrefFile = CrossReferenceFile->isChecked();
  s.objectFile = ObjectFile->isChecked();
  s.caseSensitive = CaseSensitive->isChecked();
  s.enhancedMode = EnhancedMode->isChecked();
  s.macroExpansion = MacroExpansion->ItemIndex();
  s.processor = Local(Processor->currentText());
  s.tabSize = TabSize->value();
  s.extraOptions = Local(ExtraOptions->text());
  // pos() is the corner of the window frame, the same point that move() sets in LoadSettings, so a
  // saved place doesn't drift by the frame's width.
  s.top = pos().y();
  s.left = pos().x();
  return s;
}

void TFormMain::ApplySettings(const DialogSettings& s) {
  SourceFile->setText(Local(s.sourceFile));
  DefaultRadix->SetItemIndex(s.radix);
  WarningLevel->SetItemIndex(s.warningLevel);
  HexOutput->SetItemIndex(s.hexOutput);
  ErrorFile->setChecked(s.errorFile);
  ListFile->setChecked(s.listFile);
  CrossReferenceFile->setChecked(s.xrefFile);
  ObjectFile->setChecked(s.objectFile);
  // toggled fires only on a change, so the colours are set here explicitly for the case where the
  // box already had the stored state.
  ObjectFileClick();
  CaseSensitive->setChecked(s.caseSensitive);
  EnhancedMode->setChecked(s.enhancedMode);
  MacroExpansion->SetItemIndex(s.macroExpansion);
  const QString processor = Local(s.processor);
  const int item = Processor->findText(processor, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Selecting an item replaces the edit text, so the stored text is written afterwards. A name not
  // in the list leaves the index alone but is still shown as stored.
  if (item >= 0) Processor->setCurrentIndex(item);
  Processor->setEditText(processor);
  TabSize->setValue(s.tabSize);
  ExtraOptions->setText(Local(s.extraOptions));
}

void TFormMain::LoadSettings(const std::filesystem::path& file) {
  const DialogSettings s = LoadDialogSettings(file);
  ApplySettings(s);
  // A top of -1 stands for no stored place, whatever left holds, and centres the window. In an
  // 800x800 work area at 0,0 the centre is 399,399, so the 600x400 form goes to 99,199.
  if (s.top == -1) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  } else {
    move(s.left, s.top);
    // The frame may not be known before the window is shown, so eventFilter repeats this after the
    // first exposure.
    KeepOnScreen(*this);
  }
}

// Doesn't look at SaveSettingsCheck; a caller that honours the box has to read it first.
bool TFormMain::SaveSettings(const std::filesystem::path& file) const {
  return SaveDialogSettings(file, Settings());
}

// The gui:: qualifier is needed: inside the class the plain name finds this member, which takes no
// argument.
std::string TFormMain::BuildCommandLine() const { return gui::BuildCommandLine(Settings()); }

// Emits nothing without a source name. On success the form stays open, and what happens next is up
// to the receiver of the signal.
void TFormMain::AssembleClick() {
  if (SourceFile->text().isEmpty()) {
    boxes_.ShowErrorBox("Must select file a name.");
    return;
  }
  std::string sourceName = Local(SourceFile->text());
  if (sourceName.size() > kSourceNameLimit) sourceName.resize(kSourceNameLimit);
  emit assembleRequested(BuildCommandLine(), sourceName);
}

void TFormMain::BrowseClick() {
  const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                    "Assembly Source (*.asm);;All Files (*.*)");
  // Cancelling the file dialog returns an empty string, and the name entered before is kept.
  if (!name.isEmpty()) SourceFile->setText(name);
}

void TFormMain::ExitClick() { emit exitRequested(); }

void TFormMain::HelpClick() { emit helpRequested(); }

// QDialog calls this for Escape and for the close box. The base version isn't called, so the
// dialog stays visible until the owner reacts to exitRequested.
void TFormMain::reject() { ExitClick(); }

// Turns the typed text into a list entry in three steps: an exact match, then "Default" in any
// case, then the upper-cased text against the devices. So "16f84a" becomes "16F84A" if that is
// listed, and "DeFault" selects item 0. Other text, empty text included, brings an error box and
// falls back to "Default".
void TFormMain::ProcessorExit() {
  const QString text = Processor->currentText();
  int item = Processor->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (item < 0) {
    const QString upper = text.toUpper();
    if (upper == Processor->itemText(0).toUpper()) {
      item = 0;
    } else {
      Processor->setEditText(upper);
      // Starts at 1 because item 0 was compared above. Only the typed text is upper-cased, so a
      // listed name containing small letters matches only when typed exactly.
      for (int i = 1; i < Processor->count() && item < 0; ++i)
        if (Processor->itemText(i) == upper) item = i;
    }
  }
  if (item < 0) {
    boxes_.ShowErrorBox("Illegal processor.  Select a processor from the list.");
    item = 0;
  }
  // setEditText alone doesn't move the current index, so both are set and agree from here on.
  Processor->setCurrentIndex(item);
  Processor->setEditText(Processor->itemText(item));
}

// Greys the group's text without disabling it, so a hex format can still be chosen and the choice
// is kept. The Disabled colours of the palette are left as they were.
void TFormMain::ObjectFileClick() {
  QPalette palette = HexOutput->palette();
  const QColor color = ObjectFile->isChecked() ? QColor(128, 128, 128) : QColor(Qt::black);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    palette.setColor(QPalette::Active, role, color), palette.setColor(QPalette::Inactive, role, color);
  HexOutput->setPalette(palette);
}

void TFormMain::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window manager has put its frame round the window by its exposure.
  if (QWindow* shown = windowHandle()) shown->installEventFilter(this);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  // An Expose event also comes when a window stops being visible, hence the isExposed test. The
  // filter is removed after the first real exposure, so the user can later drag the window partly
  // off the screen. A null window handle never equals the watched object.
  if (QWindow* shown = windowHandle(); watched == shown && event->type() == QEvent::Expose && shown->isExposed()) {
    shown->removeEventFilter(this);
    KeepOnScreen(*this);
  }
  // Leaving the box, not opening its list or leaving the window.
  if (watched == Processor && event->type() == QEvent::FocusOut) {
    // Opening the box's own list or switching to another window also takes the focus away.
    // Checking then would refuse a half-typed name while the user is still busy with it.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) ProcessorExit();
  }
  // The event is passed on, so the combo box still handles its own loss of focus.
  return QDialog::eventFilter(watched, event);
}

}  // namespace halvoren::gui
