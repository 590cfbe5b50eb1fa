// The interrupt window in the main window: opened from the left panel, its
// checks, the hint, the rebuild for a new processor, the BASIC editor's
// handler list that follows it, and the ticked interrupts saved and built.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/editors/interrupt_handler_list.h"
#include "veldrano/ui/main/editor_bridge.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/notice_window.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/processor_list.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/main/tests/test_support.h"
#include "veldrano/ui/setup/setup_windows.h"
#include "veldrano/ui/setup/tests/setup_test_app.h"

namespace veldrano::setup {
namespace {

// Finds a row by its full text, -1 when absent. The tests use the row as an index into the model's
// interrupt records too, since the list and the records share one order.
int Row(QListWidget* list, const QString& text) {
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->text() == text) return row;
  }
  return -1;
}

// A click on an item's check box, as the list reports it.
void Tick(QListWidget* list, int row, bool on) { list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }
bool Ticked(QListWidget* list, int row) { return list->item(row)->checkState() == Qt::Checked; }

// Sends one mouse event straight to the widget. With NoButton as the held state, as for a release,
// the event still names the left button as its cause but reports none as down. The global position
// is taken from where the widget is at that moment, so it shifts once the window has moved.
void Mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton held) {
  const Qt::MouseButton button = held == Qt::NoButton ? Qt::LeftButton : held;
  QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A move with no button down, as when the mouse only hovers; this is what drives the hint.
void MoveMouse(QWidget* target, QPoint pos) {
  QMouseEvent event(QEvent::MouseMove, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Reads the bytes unchanged. A file that can't be opened gives an empty string, so a search in the
// result fails instead of the read.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Joins the rows of the output window's first list, one per line, to explain a build that left no
// HEX file.
std::string CompilerList(ui::MainWindow& window) {
  QListWidget* list = window.Tools().Output().Form().lists[0];
  std::string text;
  for (int row = 0; row < list->count(); ++row) text += list->item(row)->text().toStdString() + "\n";
  return text;
}

// Follows one pair of partners through the window and compares the ticks shown with the model's
// records after each step, then covers the USB notice and the closing.
TEST(InterruptWindowTest, TheLinkOpensTheListsAndTicksFollowThePartnerRule) {
  SetupApp app("partners");
  // The processor is chosen before the window opens, so the lists are filled for it from the
  // start.
  app.PickProcessor("18F452");
  InterruptWindow* w = app.Open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(app.model->ToolOpenFlags[kInterruptWindow]);
  EXPECT_EQ(app.Open(), w);  // one window
  ASSERT_EQ(w->interruptList->count(), static_cast<int>(w->Items().size()));
  ASSERT_EQ(w->priorityList->count(), w->interruptList->count());
  EXPECT_EQ(w->headers[0]->text(), " Low Priority");
  EXPECT_EQ(w->headers[1]->text(), " Interrupt");

  const int on = Row(w->interruptList, "INT1IF  external interrupt Flag bit  On pin INT1");
  // Both the partner's row and the record indexes below are derived from this row, so the test
  // can't go on without it.
  ASSERT_GE(on, 0);
  const int off = on + 1;
  EXPECT_EQ(w->interruptList->item(off)->text(), "INT1IF  external interrupt Flag bit Off pin INT1");
  EXPECT_EQ(w->priorityList->item(on)->text(), "INT1IP");
  EXPECT_EQ(w->priorityList->item(off)->text(), "INT1IP");
  const auto at = [](int row) { return static_cast<std::size_t>(row); };
  EXPECT_EQ(app.model->InterruptSubNames[at(on)], "INT1IF  external interrupt Flag bit  On pin INT1");
  EXPECT_EQ(app.model->InterruptFlagBits[at(on)], "INT1IF");

  Tick(w->interruptList, on, true);
  Tick(w->priorityList, on, true);
  EXPECT_EQ(app.model->InterruptLowPriority[at(on)], 1);
  // Ticking the partner leaves exactly the clicked item ticked.
  Tick(w->interruptList, off, true);
  // The click changes one item, but the window has to carry the partner's cleared state back into
  // both lists, not just into the model.
  EXPECT_TRUE(Ticked(w->interruptList, off));
  EXPECT_FALSE(Ticked(w->interruptList, on));
  EXPECT_FALSE(Ticked(w->priorityList, on));
  EXPECT_EQ(app.model->InterruptEnabled[at(on)], 0);
  EXPECT_EQ(app.model->InterruptLowPriority[at(on)], 0);
  EXPECT_EQ(app.model->InterruptEnabled[at(off)], 1);
  EXPECT_TRUE(app.model->AnyInterruptEnabled);
  // Unticking an item clears its priority too.
  Tick(w->priorityList, off, true);
  EXPECT_TRUE(Ticked(w->priorityList, off));
  Tick(w->interruptList, off, false);
  EXPECT_FALSE(Ticked(w->priorityList, off));
  EXPECT_EQ(app.model->InterruptLowPriority[at(off)], 0);
  EXPECT_FALSE(app.model->AnyInterruptEnabled);
  // No notice window has been loaded by the ticks so far, because USB was off; this makes the
  // later check of the notice meaningful.
  EXPECT_FALSE(app.window->Notices().Loaded());

  // With USB in use a tick brings notice 524 and stays.
  app.model->UsbSettings.Enabled = true;
  Tick(w->interruptList, on, true);
  EXPECT_TRUE(Ticked(w->interruptList, on));
  ASSERT_TRUE(app.window->Notices().Loaded());
  EXPECT_EQ(app.window->Notices().Form()->noticeText->text().toStdString(), LoadText(524));
  Picture(*app.window, "interrupts_18F452.png");

  // The close image unloads it.
  w->parentWidget()->close();
  // Runs the events the close leaves pending before the flag and the window pointer are looked at.
  QApplication::processEvents();
  EXPECT_FALSE(app.model->ToolOpenFlags[kInterruptWindow]);
  EXPECT_EQ(app.setup->Interrupts(), nullptr);
}

TEST(InterruptWindowTest, OutsideTheEighteenSeriesAPriorityIsRefusedAndTheHintFollowsTheMouse) {
  SetupApp app("fourteen_bit");
  app.PickProcessor("16F877A");
  InterruptWindow* w = app.Open();
  ASSERT_NE(w, nullptr);
  // The extra height leaves blank space under the last row, which the hint check further down
  // needs.
  w->parentWidget()->resize(w->width(), 700);
  QApplication::processEvents();
  const int rbif = Row(w->interruptList, "RBIF    Port change interrupt");
  ASSERT_GE(rbif, 0);
  EXPECT_EQ(w->priorityList->item(rbif)->text(), "");
  Tick(w->interruptList, rbif, true);
  // The item is ticked, so only the missing priority bit can be the reason for the refusal; the
  // list must take the tick back as well.
  Tick(w->priorityList, rbif, true);
  EXPECT_FALSE(Ticked(w->priorityList, rbif));
  EXPECT_EQ(app.model->InterruptLowPriority[static_cast<std::size_t>(rbif)], 0);

  // Item rectangles are in the viewport's coordinates, and the viewport is also the widget that
  // receives the mouse, so the moves go there and not to the list.
  QWidget* viewport = w->interruptList->viewport();
  MoveMouse(viewport, w->interruptList->visualItemRect(w->interruptList->item(rbif)).center());
  EXPECT_EQ(w->headers[2]->text(), "RBIF    Port change interrupt");
  // Below the last item (the list is taller than its items here).
  const QRect last = w->interruptList->visualItemRect(w->interruptList->item(w->interruptList->count() - 1));
  // Stops the test if the point five pixels under the last row would fall outside the viewport,
  // where an empty hint would prove nothing.
  ASSERT_LT(last.bottom() + 5, viewport->height());
  MoveMouse(viewport, {5, last.bottom() + 5});
  EXPECT_EQ(w->headers[2]->text(), "");
  MoveMouse(viewport, w->interruptList->visualItemRect(w->interruptList->item(rbif)).center());
  Picture(*app.window, "interrupts_16F877A.png");

  // A press on the hint label moves the window, as one on the caption strip.
  QWidget* host = w->parentWidget();
  const QPoint start = host->pos();
  Mouse(w->headers[2], QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  Mouse(w->headers[2], QEvent::MouseMove, {45, 25}, Qt::LeftButton);
  Mouse(w->headers[2], QEvent::MouseButtonRelease, {45, 25}, Qt::NoButton);
  // The mouse went from (5, 5) to (45, 25), so the window moves by (40, 20). The release must add
  // nothing, although its global position was taken after the move.
  EXPECT_EQ(host->pos(), start + QPoint(40, 20));
}

// Over every device of the database: each item once, in the window and in the
// project's records, and the priority column only where the sources have
// priority bits (the 18-series).
TEST(InterruptWindowTest, EveryDeviceListsEachItemOnceAndShowsPrioritiesOnlyOnTheEighteenSeries) {
  const struct {
    const char* device;
    bool priorities;
  } devices[] = {
      {"10F200", false}, {"12F508", false}, {"12F675", false}, {"16F54", false},   {"16F628A", false},
      {"16F84A", false}, {"16F876A", false}, {"16F877A", false}, {"16F88", false}, {"18F2550", true},
      {"18F452", true},  {"18F4520", true},  {"18F4550", true},
  };
  std::vector<std::string> tabled;
  for (const auto& d : devices) tabled.emplace_back(d.device);
  std::vector<std::string> listed = ui::ReadProcessorList(t::DataFolder()).names;
  std::sort(tabled.begin(), tabled.end());
  std::sort(listed.begin(), listed.end());
  // Both name lists are sorted because only their contents count. A device added to the database
  // without a row in this table fails here, so its priority column can't go unchecked.
  EXPECT_EQ(tabled, listed) << "the table names every device of the database";

  SetupApp app("every_device");
  int listedSources = 0;
  for (const auto& d : devices) {
    SCOPED_TRACE(d.device);
    app.PickProcessor(d.device);
    // Confirms that the choice took effect; otherwise the lists of the previous device would be
    // checked under this name.
    ASSERT_EQ(app.model->DeviceName, d.device);
    InterruptWindow* w = app.Open();
    ASSERT_NE(w, nullptr);
    std::set<QString> shown;
    for (int row = 0; row < w->interruptList->count(); ++row) {
      const QString text = w->interruptList->item(row)->text();
      // An insert reports false for a text already in the set, which names the duplicate in the
      // failure.
      EXPECT_TRUE(shown.insert(text).second) << text.toStdString();
    }
    std::set<std::string> stored;
    for (const std::string& name : app.model->InterruptSubNames) {
      // Records past the end of the list are blank and would otherwise count as duplicates of each
      // other.
      if (!name.empty()) EXPECT_TRUE(stored.insert(name).second) << name;
    }
    // Neither set has lost a duplicate unnoticed, so equal sizes mean as many records as rows.
    EXPECT_EQ(stored.size(), shown.size());
    listedSources += w->interruptList->count();
    // isVisibleTo asks whether the list would show inside the window, so the answer doesn't depend
    // on the window being on screen.
    EXPECT_EQ(w->priorityList->isVisibleTo(w), d.priorities);
    EXPECT_EQ(w->headers[0]->isVisibleTo(w), d.priorities);
    // Without the column the interrupt list takes the window's width.
    EXPECT_EQ(w->interruptList->x() == 0, !d.priorities);
    EXPECT_EQ(w->interruptList->width() == w->width(), !d.priorities);
  }
  // With empty lists throughout, the loop above would pass without having compared a single item.
  EXPECT_GT(listedSources, 0);
}

TEST(InterruptWindowTest, ANewProcessorRebuildsTheListsAndTheSameOneKeepsThem) {
  SetupApp app("rebuild");
  app.PickProcessor("16F877A");
  InterruptWindow* w = app.Open();
  ASSERT_NE(w, nullptr);
  const int before = w->interruptList->count();
  app.PickProcessor("18F452");
  EXPECT_EQ(app.model->InterruptListDevice, "18F452");
  EXPECT_NE(w->interruptList->count(), before);
  EXPECT_GE(Row(w->interruptList, "INT1IF  external interrupt Flag bit  On pin INT1"), 0);
  EXPECT_EQ(w->priorityList->count(), w->interruptList->count());

  const int rbif = Row(w->interruptList, "RBIF    Port change interrupt");
  ASSERT_GE(rbif, 0);
  Tick(w->interruptList, rbif, true);
  // The pointer serves as a mark: a rebuilt list would hold new items, even with the same texts.
  QListWidgetItem* first = w->interruptList->item(0);
  w->interruptList->scrollToBottom();
  const int scrolled = w->interruptList->verticalScrollBar()->value();
  // The list has to be long enough to scroll, or the position would be 0 before and after and show
  // nothing.
  ASSERT_GT(scrolled, 0);
  EXPECT_EQ(w->priorityList->verticalScrollBar()->value(), scrolled);  // the lists scroll together
  app.PickProcessor("18F452");
  // The same items in the same place; the processor choice cleared the
  // interrupts, and the checks show it.
  EXPECT_EQ(w->interruptList->item(0), first);
  EXPECT_EQ(w->interruptList->verticalScrollBar()->value(), scrolled);
  // Keeping the items doesn't keep the ticks: the model was cleared, and the window has to match
  // it.
  EXPECT_EQ(app.model->InterruptEnabled[static_cast<std::size_t>(rbif)], 0);
  EXPECT_FALSE(Ticked(w->interruptList, rbif));

  // A new project empties the interrupt records; the open window lists the
  // sources again, unticked. The tick, made while no source is open, is
  // asked about first: No drops it.
  Tick(w->interruptList, rbif, true);
  const std::size_t asked = app.messages.shown.size();
  // The answer is queued before LoadNewDoc because the question comes up during that call.
  app.messages.answers.push_back(MessageAnswer::No);
  app.window->LoadNewDoc();
  EXPECT_EQ(app.messages.shown.size(), asked + 1);
  QApplication::processEvents();
  // The same window must still be open, since the row found earlier and the pointer are used again
  // below.
  ASSERT_EQ(app.setup->Interrupts(), w);
  EXPECT_EQ(app.model->InterruptSubNames[static_cast<std::size_t>(rbif)], "RBIF    Port change interrupt");
  EXPECT_EQ(app.model->InterruptEnabled[static_cast<std::size_t>(rbif)], 0);
  EXPECT_FALSE(Ticked(w->interruptList, rbif));
}

// The hint under the lists names an item of the processor they list: after
// a switch from 18F452 to 16F877A no 18F452 source stays in it.
TEST(InterruptWindowTest, TheHintFollowsTheProcessorSwitch) {
  SetupApp app("hint_after_switch");
  app.PickProcessor("18F452");
  InterruptWindow* w = app.Open();
  ASSERT_NE(w, nullptr);
  int tmr3 = -1;
  for (int row = 0; row < w->interruptList->count(); ++row) {
    // The trailing blank ends the flag name, so a longer name beginning with TMR3IF can't match.
    if (w->interruptList->item(row)->text().startsWith("TMR3IF ")) tmr3 = row;
  }
  ASSERT_GE(tmr3, 0);
  MoveMouse(w->interruptList->viewport(), w->interruptList->visualItemRect(w->interruptList->item(tmr3)).center());
  // Makes sure the hint really holds an 18F452 source before the switch; an empty one would let
  // the rest pass.
  ASSERT_EQ(w->headers[2]->text(), w->interruptList->item(tmr3)->text());

  // No mouse move follows the choice, so the hint has to be put right by the switch itself.
  app.PickProcessor("16F877A");
  ASSERT_EQ(app.setup->Interrupts(), w);
  const QString hint = w->headers[2]->text();
  // Either outcome is accepted: a cleared hint, or the text of an item the new list holds.
  EXPECT_TRUE(hint.isEmpty() || Row(w->interruptList, hint) >= 0) << hint.toStdString();
  EXPECT_FALSE(hint.startsWith("TMR3IF")) << hint.toStdString();
  Picture(*app.window, "interrupts_after_switch.png");
}

// Walks through the handler list's whole cycle: empty at first, filled when the interrupt window
// is left, inserting a SUB once, finding it the second time, and refilled only after a change.
TEST(InterruptWindowTest, TheHandlerListFollowsTheWindowAndInsertsAHandlerOnce) {
  SetupApp app("handlers");
  app.PickProcessor("16F877A");
  app.window->ToolbarClick(0);  // New: the BASIC editor
  editors::BasicEditorWindow* basic = app.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  basic->editor->SetText("DIM n AS BYTE\nn = .1\n");
  QComboBox* list = basic->toolbar->handlerList;
  EXPECT_EQ(list->count(), 0);

  InterruptWindow* w = app.Open();
  ASSERT_NE(w, nullptr);
  const int rbif = Row(w->interruptList, "RBIF    Port change interrupt");
  const int tmr1 = Row(w->interruptList, "TMR1IF  Overflow interrupt1");
  ASSERT_GE(rbif, 0);
  ASSERT_GE(tmr1, 0);
  Tick(w->interruptList, rbif, true);
  Tick(w->interruptList, tmr1, true);
  EXPECT_EQ(list->count(), 0);  // refilled only when the window is left
  app.Activate(basic);
  // The refill takes back the mark that the ticks set, so the next activation without a tick
  // leaves the list alone.
  EXPECT_FALSE(app.model->InterruptListChanged);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0), "Sub RBIF    Port change interrupt");
  EXPECT_EQ(list->itemText(1), "Sub TMR1IF  Overflow interrupt1");

  const long lines = basic->editor->EditorLineCount();
  list->setCurrentIndex(0);
  // Setting the index from code doesn't emit activated, so the user's choice has to be signalled
  // by hand.
  emit list->activated(0);
  // The count before the insert is also the index of the first new line. With 3 lines, the blank
  // line is 3, the SUB 4 and the END SUB 8, which makes six.
  ASSERT_EQ(basic->editor->EditorLineCount(), lines + 6);
  EXPECT_EQ(basic->editor->EditorGetLine(lines), "");
  EXPECT_EQ(basic->editor->EditorGetLine(lines + 1), "SUB RBIF    '  Port change interrupt");
  EXPECT_EQ(basic->editor->EditorGetLine(lines + 5), "END SUB");
  // After an insert the selection starts at the blank line above the SUB; a repeated choice goes
  // to the SUB line itself, one further down.
  EXPECT_EQ(basic->editor->EditorSelection().StartLineNo, lines);
  EXPECT_TRUE(basic->editor->EditorDivider(lines + 5));
  // A typed character chooses nothing.
  list->setCurrentIndex(1);
  // S begins each entry, so a combo box with its usual keyboard search could jump to another
  // handler here.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "S");
  QApplication::sendEvent(list, &key);
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_EQ(basic->editor->EditorLineCount(), lines + 6);
  list->setCurrentIndex(0);
  // Again: the caret goes to the handler; nothing is appended.
  basic->editor->EditorSetCaret(0, 0);
  emit list->activated(0);
  EXPECT_EQ(basic->editor->EditorLineCount(), lines + 6);
  EXPECT_EQ(basic->editor->EditorSelection().StartLineNo, lines + 1);

  // Unticking and leaving drops the entry; leaving without a change keeps the list.
  app.Activate(w);
  Tick(w->interruptList, tmr1, false);
  // Closing counts as leaving the window, just as activating the editor does.
  w->parentWidget()->close();
  QApplication::processEvents();
  ASSERT_EQ(list->count(), 1);
  // An entry no refill would produce. If it survives the next open and activate, leaving with 2
  // entries, the list was not rebuilt.
  list->addItem("kept until a change");
  app.Open();
  app.Activate(basic);
  EXPECT_EQ(list->count(), 2);
}

TEST(InterruptWindowTest, TheHandlerListLeavesOutInterruptOnChangePins) {
  ProjectModel model;
  model.InterruptSubNames[0] = "IOC2   Interrupt-on-Change GPIO Control bit2";
  model.InterruptSubNames[1] = "GPIF    Port change interrupt";
  model.InterruptSubNames[2] = "TMR1IF  Overflow interrupt1";
  // The first two are enabled and the rest are 0. IOC2 is therefore dropped for its kind, and
  // TMR1IF because it is not ticked.
  model.InterruptEnabled = {1, 1, 0};
  EXPECT_EQ(editors::InterruptSubEntries(model), std::vector<std::string>{"Sub GPIF    Port change interrupt"});
  EXPECT_EQ(editors::HandlerFlag("Sub"), "");
  EXPECT_EQ(editors::HandlerFlag("Sub GPIF    Port change interrupt"), "GPIF");
  // Of the four blanks after GPIF two stay in the comment, which is why the inserted SUB line has
  // two behind its apostrophe.
  EXPECT_EQ(editors::HandlerComment("Sub GPIF    Port change interrupt"), "  Port change interrupt");
  // Any case; the first line wins, a longer name too.
  const std::vector<std::string> lines = {"' sub gpif2 first", "SUB GPIF", "Sub GPIF"};
  EXPECT_EQ(editors::FindHandlerLine(lines, "GPIF"), 0);
  EXPECT_EQ(editors::FindHandlerLine(lines, "RBIF"), std::nullopt);
}

// Takes one tick all the way: into the settings file, into a handler in the BASIC source, through
// the build, and back into the window after reopening.
TEST(InterruptWindowTest, TickedInterruptsAreSavedAndTheProgramDispatchesToThem) {
  SetupApp app("build");
  app.PickProcessor("16F877A");
  app.window->ToolbarClick(0);
  editors::BasicEditorWindow* basic = app.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  basic->editor->SetText("DIM n AS BYTE\nn = .1\n");
  InterruptWindow* w = app.Open();
  ASSERT_NE(w, nullptr);
  const int rbif = Row(w->interruptList, "RBIF    Port change interrupt");
  ASSERT_GE(rbif, 0);
  Tick(w->interruptList, rbif, true);
  w->parentWidget()->close();
  QApplication::processEvents();
  QComboBox* list = basic->toolbar->handlerList;
  ASSERT_EQ(list->count(), 1);
  // Puts the SUB into the source; the program needs a handler for the call that the build
  // generates.
  emit list->activated(0);

  const std::filesystem::path project = app.folder / "IRQ.MPT";
  // The path has to be set before saving, as the document has no name yet.
  app.nextFile = project.string();
  ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);
  const std::string settings = ReadFile(app.folder / "IRQ.MPT.vdk");
  EXPECT_NE(settings.find("RBIF    Port change interrupt"), std::string::npos);

  app.window->ToolbarClick(7);  // Build all
  // Any message box shown since the start counts as a failure, and its text tells which step
  // raised it.
  for (const auto& box : app.messages.shown) ADD_FAILURE() << box.text;
  editors::AsmEditorWindow* asmEditor = app.editors->OpenAsmEditorWindow();
  ASSERT_NE(asmEditor, nullptr);
  const std::string program = asmEditor->editor->Text();
  // The handler is called when the port-change flag (INTCON bit 0) is set
  // and its enable bit (INTCON bit 3) is on.
  const std::size_t flag = program.find("        btfss   INTCON,0\n");
  const std::size_t enabled = program.find("        btfsc   INTCON,3\n        call    LABEL_RBIF\n");
  EXPECT_NE(flag, std::string::npos) << program;
  EXPECT_NE(enabled, std::string::npos) << program;
  // The flag is tested ahead of the enable bit; both searches have to succeed for this comparison
  // to mean anything.
  EXPECT_LT(flag, enabled);
  // The line break in front makes this the label at the start of a line, not the operand of the
  // call.
  EXPECT_NE(program.find("\nLABEL_RBIF"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(app.folder / "IRQ.HEX")) << CompilerList(*app.window);

  // Opened again, the project brings its interrupt back into the window.
  app.window->ReopenProject();
  QApplication::processEvents();
  // Reopening leaves the interrupt window closed, so the record checked next comes from the
  // project and not from a window still open.
  EXPECT_EQ(app.setup->Interrupts(), nullptr);
  EXPECT_EQ(app.model->InterruptEnabled[static_cast<std::size_t>(rbif)], 1);
  w = app.Open();
  ASSERT_NE(w, nullptr);
  // The window is newly opened here, so the tick can only come from the record the project
  // restored.
  EXPECT_TRUE(Ticked(w->interruptList, rbif));
}

}  // namespace
}  // namespace veldrano::setup
