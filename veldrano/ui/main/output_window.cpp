/*
 * Builds the output window's form and governs its life in the MDI area. OutputWindow makes an
 * OutputForm on first use, keeps it hidden until it is shown, and drops its pointers when the form
 * emits Unloaded, so the next use starts with a new form and an empty log. List items keep their
 * text and, for compiler lines, an optional line number; a double click turns these back into a
 * position for EditorNavigator. A panel's expanded state and its size are set apart, so LayOut has
 * to follow each change of state.
 */
#include "veldrano/ui/main/output_window.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStringDecoder>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/caption_painter.h"
#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/drawn_pictures.h"
#include "veldrano/ui/main/editor_navigator.h"
#include "veldrano/toolchain/output_line_number.h"

namespace veldrano::ui {

using controls::PixelsToTwips;
using controls::TwipsToPixels;

namespace {

constexpr int kStripHeight = 255;  // twips
constexpr int kFormLeft = 60, kFormTop = 60, kFormWidth = 8895, kFormHeight = 4560;
constexpr controls::OleColor kStripColor = 0xFFC0C0;
constexpr controls::OleColor kListColor = controls::kButtonFace;

void PlaceTwips(QWidget* w, double left, double top, double width, double height) {
  w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// Sets both colour roles because plain widgets fill themselves with Window while lists and text
// boxes use Base; a plain child widget paints no background of its own unless autoFillBackground
// is on.
void Paint(QWidget* w, controls::OleColor back) {
  w->setAutoFillBackground(true);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, controls::ToQColor(back));
  palette.setColor(QPalette::Base, controls::ToQColor(back));
  w->setPalette(palette);
}

controls::xFrame* MakePanel(const QString& caption, QWidget* parent) {
  auto* panel = new controls::xFrame(caption, parent);
  panel->SetCaption(caption);
  panel->SetBorderColor(13619151);
  panel->SetButton(true);
  panel->SetButtonPin(true);
  panel->SetButtonColor(0);
  panel->SetButtonHighlightColor(11513775);
  panel->SetColorScheme(0);
  panel->SetDisplayPicture(true);
  panel->SetFont(controls::MakeFont("MS Sans Serif", 8.25));
  panel->SetGradientBottom(15724527);
  panel->SetHeaderGradientTop(16316664);
  panel->SetHeaderGradientBottom(13619151);
  return panel;
}

QListWidget* MakeList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setFont(controls::MakeFont("Courier New", 8.25));
  // A build can list thousands of lines: they are measured a batch at a
  // time while the window stays free, not all before it is drawn again.
  list->setLayoutMode(QListView::Batched);
  // At 200 items a round, 1,000 lines are laid out in five rounds.
  list->setBatchSize(200);
  Paint(list, kListColor);
  return list;
}

}  // namespace

OutputForm::OutputForm(EditorNavigator& editors, MessageBox& messages, QWidget* parent)
    : QWidget(parent), editors_(editors), messages_(messages), painter_(std::make_unique<controls::cLogo>()) {
  setObjectName("Form11");
  // Qt holds back the resize event of a widget that is not visible yet, so LayOut does not run
  // here, before the children it places exist.
  resize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));

  captionStrip = new QWidget(this);
  captionStrip->setObjectName("Picture2");
  Paint(captionStrip, kStripColor);
  captionLabel = new QLabel("Output", captionStrip);
  captionLabel->setObjectName("Label4");
  captionLabel->setAlignment(Qt::AlignCenter);
  captionLabel->setFont(controls::MakeFont("Courier New", 9, true));
  // The background stays transparent so that what painter_ draws on captionStrip shows behind the
  // text.
  captionLabel->setStyleSheet("color: white; background: transparent;");
  captionLabel->installEventFilter(this);
  noticeIcon = new QLabel(captionStrip);
  noticeIcon->setObjectName("Image1");
  noticeIcon->setPixmap(NoticePicture());
  closeImage = new ClickImage(captionStrip);
  closeImage->setObjectName("Image2");
  closeImage->setToolTip("Close");
  closeImage->setScaledContents(true);
  closeImage->setPixmap(AbortPicture(false));
  PlaceTwips(closeImage, 0, 0, 240, 240);
  connect(closeImage, &ClickImage::Pressed, this, [this] { closeImage->setPixmap(AbortPicture(true)); });
  connect(closeImage, &ClickImage::Released, this, [this] { closeImage->setPixmap(AbortPicture(false)); });
  // The parent is the MDI sub window once OutputWindow has placed the form; closing it also closes
  // the form inside, whose closeEvent emits Unloaded.
  connect(closeImage, &ClickImage::Clicked, this, [this] {
    if (QWidget* sub = parentWidget()) sub->close();
  });

  panels[0] = MakePanel(FromCp1252(LoadText(259) + " Errors and Messages"), this);
  panels[1] = MakePanel("ZELKO Warnings and Errors", this);
  panels[2] = MakePanel("BRENIK2 log", this);
  // Panels 0 and 1 hold a list, the third gets logView. The lambda captures i by value, so it
  // still knows its list after the loop has ended.
  for (int i = 0; i < 2; ++i) {
    lists[static_cast<std::size_t>(i)] = MakeList(panels[static_cast<std::size_t>(i)]);
    lists[static_cast<std::size_t>(i)]->setObjectName(QString("List1_%1").arg(i));
    connect(lists[static_cast<std::size_t>(i)], &QListWidget::itemDoubleClicked, this,
            [this, i](QListWidgetItem* item) { GoToListLine(i, lists[static_cast<std::size_t>(i)]->row(item)); });
  }
  sizeGrip = new QSizeGrip(this);
  logView = new QPlainTextEdit(panels[2]);
  logView->setObjectName("txtOutputs");
  logView->setFont(controls::MakeFont("Courier New", 8.25));
  logView->setLineWrapMode(QPlainTextEdit::NoWrap);
  logView->setReadOnly(true);
  Paint(logView, kListColor);
  connect(logView, &QPlainTextEdit::textChanged, this, [this] { logView->moveCursor(QTextCursor::End); });

  // Load: colours, collapsed panels, empty lists.
  const controls::OleColor back = parent ? controls::RgbColor(parent->palette().window().color().red(),
                                                              parent->palette().window().color().green(),
                                                              parent->palette().window().color().blue())
                                         : controls::kButtonFace;
  Paint(this, back);
  for (int i = 0; i < 3; ++i) {
    controls::xFrame* panel = panels[static_cast<std::size_t>(i)];
    panel->SetBackColor(back);
    // The design height is the one the panel opens to.
    panel->SetHeight(1500);
    // LayOut stretches expanded panels only, so a panel that starts collapsed keeps its collapsed
    // height until it is opened.
    panel->SetExpanded(false);
    connect(panel, &controls::PanelFrame::Click, this, [this, i] { PanelClicked(i); });
  }
  ClearLists();
  // Comes last because it places all the children made above.
  LayOut();
}

// Defined here, where cLogo is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
OutputForm::~OutputForm() = default;

void OutputForm::ClearLists() {
  lists[0]->clear();
  lists[1]->clear();
}

// Works in twips: first gives the free height to the expanded panels, then stacks all three and
// fits their contents. With two panels open, the first takes up the slack and the second then
// comes out at the height it already had, because its sum includes the first one's new height.
void OutputForm::LayOut() {
  const double innerHeight = PixelsToTwips(height());
  const double innerWidth = PixelsToTwips(width());
  // Each step that cannot be taken (a window too small) is passed over.
  for (int k = 0; k < 3; ++k) {
    controls::xFrame* panel = panels[static_cast<std::size_t>(k)];
    if (!panel->Expanded()) continue;
    double others = 0;
    for (int j = 0; j < 3; ++j) {
      if (j != k) others += panels[static_cast<std::size_t>(j)]->Height();
    }
    // With an inner height of 4560 and 600 for the other two panels, the open one gets 4560 - 600
    // - 255 = 3705. A negative result leaves the old height.
    const double h = innerHeight - others - kStripHeight;
    if (h >= 0) panel->SetHeight(h);
  }
  PlaceTwips(captionStrip, 0, 0, innerWidth, kStripHeight);
  const double stripWidth = PixelsToTwips(captionStrip->width());
  const int top = kStripHeight + 20;
  double y = top;
  for (controls::xFrame* panel : panels) {
    panel->Move(0, y, stripWidth, panel->Height());
    y += panel->Height();
  }
  for (int i = 0; i < 2; ++i) {
    controls::xFrame* panel = panels[static_cast<std::size_t>(i)];
    // A panel lower than 250 leaves its list's geometry as it was.
    const double h = panel->Height() - 250;
    if (h >= 0) PlaceTwips(lists[static_cast<std::size_t>(i)], 0, 350, panel->Width(), h);
  }
  if (const double h = panels[2]->Height() - 400; h >= 0) PlaceTwips(logView, 0, 350, panels[2]->Width(), h);
  PlaceTwips(captionLabel, 0, 0, innerWidth, kStripHeight);
  // Reads the label's width back, so the label must have been placed first.
  const double closeLeft = PixelsToTwips(captionLabel->width()) - PixelsToTwips(closeImage->width()) - 20;
  PlaceTwips(closeImage, closeLeft, 0, 255, 255);
  PlaceTwips(noticeIcon, 0, 0, 255, 255);
  // The label covers the whole strip, so the close image has to lie above it to get its clicks.
  closeImage->raise();
  sizeGrip->move(width() - sizeGrip->sizeHint().width(), height() - sizeGrip->sizeHint().height());
  sizeGrip->resize(sizeGrip->sizeHint());
  sizeGrip->raise();
  painter_->SetStartColor(0x004040);
  painter_->SetEndColor(0xE0E0E0);
  // Drawn again on each layout, after the strip has its new width.
  painter_->SetDrawingObject(captionStrip);
  painter_->SetCaption("");
  painter_->Draw();
}

// Collapses the other unpinned panels and leaves the state of panel `index` alone; the caller or
// the panel itself has set that. LayOut then shares out the height.
void OutputForm::PanelClicked(int index) {
  for (int i = 0; i < 3; ++i) {
    controls::xFrame* panel = panels[static_cast<std::size_t>(i)];
    if (i != index && !panel->FramePinned()) panel->SetExpanded(false);
  }
  LayOut();
}

void OutputForm::GoToListLine(int index, int row) {
  QListWidget* list = lists[static_cast<std::size_t>(index)];
  if (row < 0 || row >= list->count()) return;
  const QListWidgetItem* item = list->item(row);
  // Items added without a number give an invalid QVariant here, and GoToLine then reads the number
  // from the text.
  const QVariant number = item->data(Qt::UserRole);
  GoToLine(index, ToCp1252(item->text()),
           number.isValid() ? std::optional<long>(static_cast<long>(number.toLongLong())) : std::nullopt);
}

void OutputForm::GoToLine(int index, const std::string& line, std::optional<long> number) {
  try {
    if (index == kCompilerPanel) {
      const auto n = number ? std::optional<int32_t>(CompilerLineNumber(*number)) : CompilerLineNumber(line);
      // Valid numbers end at the line count less one and are passed on unchanged: with 100 lines,
      // 99 is the last accepted.
      if (!n || *n > editors_.BasicLineCount() - 1) return;
      editors_.GoToBasicLine(*n);
    } else {
      const auto n = AssemblerLineNumber(line);
      // Here numbers run up to the line count itself and are lowered by one for the navigator:
      // with 100 lines, 100 goes to 99.
      if (!n || *n > editors_.AsmLineCount()) return;
      editors_.GoToAsmLine(*n - 1);
    }
  } catch (const LineNumberError& error) {
    messages_.Show("Unexpected error - " + std::to_string(error.number()) + "\r\n\r\n" + error.what(), "Veldrano ",
                   MessageIcon::Exclamation, MessageButtons::Ok);
  }
}

// Keeps the text unchanged in log_ and shows a copy with plain line feeds. A "\r\n" split over two
// calls still gives one break, since the lone "\r" is dropped and the "\n" kept.
void OutputForm::AppendLog(const std::string& text) {
  log_ += text;
  // The box shows line breaks; a lone carriage return shows nothing.
  QString shown = FromCp1252(text);
  shown.replace("\r\n", "\n");
  shown.remove(QLatin1Char('\r'));
  // A cursor of its own appends at the end wherever the user's caret stands, and it can write
  // although the view is read-only for the user.
  QTextCursor end(logView->document());
  end.movePosition(QTextCursor::End);
  end.insertText(shown);
}

void OutputForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit Unloaded();
}

void OutputForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

bool OutputForm::eventFilter(QObject* watched, QEvent* event) {
  // Dragging the caption label moves the window.
  QWidget* window = parentWidget();
  if (watched == captionLabel && window) {
    if (event->type() == QEvent::MouseButtonPress) {
      dragging_ = true;
      // Keeping the distance between mouse and window makes the window follow without a jump. With
      // the window at (100, 80) and a press at (300, 200) it is (200, 120); a move to (310, 205)
      // puts the window at (110, 85).
      dragOffset_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - window->pos();
      return true;
    }
    if (event->type() == QEvent::MouseMove && dragging_) {
      window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) dragging_ = false;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the window's life ----

OutputWindow::OutputWindow(QMdiArea& area, ProjectModel& model, EditorNavigator& editors, MessageBox& messages)
    : area_(area), model_(model), editors_(editors), messages_(messages) {}

OutputWindow::~OutputWindow() { Unload(); }

// Returns the live form or builds a hidden one, so callers can fill the lists before the window is
// ever shown.
OutputForm& OutputWindow::Form() {
  if (!Loaded()) {
    auto* form = new OutputForm(editors_, messages_, area_.parentWidget());
    // The design size is the outer size of the window.
    QMdiSubWindow* sub = controls::AddChildWindow(area_, form, {kFormLeft, kFormTop, kFormWidth, kFormHeight},
                                                  controls::ChildFrame::Sizable);
    sub->hide();
    sub_ = sub;
    form_ = form;
    model_.ToolOpenFlags[kOutputWindow] = true;
    // A QPointer turns null only when its object is destroyed; clearing both on Unloaded makes
    // Loaded() false as soon as the form closes.
    QObject::connect(form, &OutputForm::Unloaded, [this] {
      sub_.clear();
      form_.clear();
      model_.ToolOpenFlags[kOutputWindow] = false;
    });
  }
  return *form_;
}

void OutputWindow::Show() {
  Form();
  sub_->show();
}

void OutputWindow::BringToFront() {
  Show();
  controls::BringToFront(*sub_);
}

// Does nothing when no window is loaded. The pointers and the flag are reset before close(), and
// the Unloaded handler that runs during it merely resets them again.
void OutputWindow::Unload() {
  if (!Loaded()) return;
  QMdiSubWindow* sub = sub_;
  sub_.clear();
  form_.clear();
  model_.ToolOpenFlags[kOutputWindow] = false;
  sub->close();
}

// Never creates the window, unlike ClearCompilerList, which goes through Form().
void OutputWindow::ClearLists() {
  if (Loaded()) form_->ClearLists();
}

// The list takes ownership of the item. The number travels in UserRole, where GoToListLine looks
// for it.
void OutputWindow::AddCompilerLine(const std::string& line, std::optional<long> number) {
  auto* item = new QListWidgetItem(FromCp1252(line));
  if (number) item->setData(Qt::UserRole, QVariant::fromValue(static_cast<qlonglong>(*number)));
  Form().lists[0]->addItem(item);
}

void OutputWindow::ClearCompilerList() { Form().lists[0]->clear(); }

namespace {

// The assembler writes the paths it was given as the system's bytes (UTF-8),
// its own texts and the source's in Windows-1252: a line that is whole UTF-8
// holds a path's letters.
QString AssemblerLineText(const std::string& line) {
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  // The bytes are decoded when the result becomes a QString, so hasError can be asked only after
  // this line. Stateless makes a sequence cut off at the end count as an error too.
  const QString text = utf8.decode(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
  return utf8.hasError() ? FromCp1252(line) : text;
}

}  // namespace

void OutputWindow::AddAssemblerLine(const std::string& line) { Form().lists[1]->addItem(AssemblerLineText(line)); }

// Expands the panel first and then takes the same path as a header click, so pinned panels stay
// open.
void OutputWindow::ShowPanel(int panel) {
  OutputForm& form = Form();
  Show();
  form.panels[static_cast<std::size_t>(panel)]->SetExpanded(true);
  form.PanelClicked(panel);
  BringToFront();
}

void OutputWindow::OpenLogPanel() {
  OutputForm& form = Form();
  Show();
  // When the log panel is already open, the window is only shown. Otherwise both list panels are
  // collapsed, pinned or not.
  if (!form.panels[kProgrammerPanel]->Expanded()) {
    form.panels[kCompilerPanel]->SetExpanded(false);
    form.panels[kAssemblerPanel]->SetExpanded(false);
    form.panels[kProgrammerPanel]->SetExpanded(true);
    form.LayOut();
    BringToFront();
  }
}

}  // namespace veldrano::ui
