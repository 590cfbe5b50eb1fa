// The dialog: its controls, the command line they give, the settings file,
// the processor box and the hints.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>

#include "common/profile_file.h"
#include "halvoren/gui/gui_test_support.h"
#include "halvoren/gui/main_form.h"
#include "halvoren/devices/device_table.h"

namespace halvoren::gui {
namespace {

using testing::App;
using testing::ScratchFolder;

// Base classes are built before members, so what AppFirst sets up is in place before `form`, a
// widget, which Qt allows only once an application object exists. `boxes` stands before `form`
// because the form keeps a reference to it.
struct MainFormTest : ::testing::Test, testing::AppFirst {
  RecordingMessageBoxes boxes;
  TFormMain form{boxes};
  ScratchFolder dir;
};

// Groups left on "Default" and the "Default" processor add no switch; the check boxes and the tab
// size are written out. The trailing blank is part of the expected text, with the empty extra
// options after it.
TEST_F(MainFormTest, DefaultControlsGiveTheDefaultCommandLine) {
  form.SourceFile->setText("C:\\A\\T.ASM");
  EXPECT_EQ(form.BuildCommandLine(), "C:\\A\\T.ASM /c+ /y- /e+ /l+ /x- /o- /t8 ");
}

// Item numbers count from "Default" as 0, so warning item 3 gives /w2 and macro item 2 gives /m-.
// A click flips a check box: case sensitivity starts on and becomes /c-, the cross reference
// starts off and becomes /x+.
TEST_F(MainFormTest, ControlChoicesReachTheCommandLine) {
  form.SourceFile->setText("T.ASM");
  form.DefaultRadix->Item(2)->click();
  form.WarningLevel->Item(3)->click();
  form.HexOutput->Item(3)->click();
  form.MacroExpansion->Item(2)->click();
  form.CaseSensitive->click();
  form.CrossReferenceFile->click();
  form.TabSize->setValue(3);
  form.ExtraOptions->setText("/dA");
  EXPECT_EQ(form.BuildCommandLine(), "T.ASM /c- /y- /e+ /l+ /x+ /o- /rDec /w2 /aINHX32 /m- /t3 /dA");
}

TEST_F(MainFormTest, FormCreateListsTheDevicesAfterDefault) {
  form.FormCreate();
  const std::vector<std::string> devices = ListedDevices();
  // One more than the devices, for the "Default" entry that the constructor added.
  ASSERT_EQ(form.Processor->count(), static_cast<int>(devices.size()) + 1);
  EXPECT_EQ(form.Processor->itemText(0), "Default");
  for (std::size_t i = 0; i < devices.size(); ++i)
    EXPECT_EQ(form.Processor->itemText(static_cast<int>(i) + 1).toStdString(), devices[i]);
  // Compares just the first 12 characters, the program name and version with the blank after them;
  // the rest of the caption is not checked here.
  EXPECT_EQ(form.windowTitle().left(12), "Zelko v5.14 ");
  EXPECT_EQ(form.Processor->maxVisibleItems(), 9);
}

TEST_F(MainFormTest, SettingsFileFillsTheControlsAndIsWrittenBackTheSame) {
  form.FormCreate();
  const auto file = dir.Path() / "TOVIN.INI";
  dir.Write("TOVIN.INI",
            "[HALVOREN]\r\nSourceFile=/w/T.ASM\r\nRadix=1\r\nWarningLevel=2\r\nHexOutput=3\r\nErrorFile=OFF\r\n"
            "ListFile=ON\r\nXrefFile=ON\r\nObjectFile=ON\r\nCaseSensitive=on\r\nEnhancedMode=ON\r\n"
            "MacroExpansion=1\r\nProcessor=16F84A\r\nTabSize=5\r\nExtraOptions=/dZ\r\nTop=70\r\nLeft=90\r\n");
  form.LoadSettings(file);
  EXPECT_EQ(form.SourceFile->text(), "/w/T.ASM");
  EXPECT_EQ(form.DefaultRadix->ItemIndex(), 1);
  EXPECT_EQ(form.WarningLevel->ItemIndex(), 2);
  EXPECT_EQ(form.HexOutput->ItemIndex(), 3);
  EXPECT_FALSE(form.ErrorFile->isChecked());
  EXPECT_TRUE(form.ListFile->isChecked());
  EXPECT_TRUE(form.CrossReferenceFile->isChecked());
  EXPECT_TRUE(form.ObjectFile->isChecked());
  EXPECT_FALSE(form.CaseSensitive->isChecked());  // "on" is not "ON"
  EXPECT_TRUE(form.EnhancedMode->isChecked());
  EXPECT_EQ(form.MacroExpansion->ItemIndex(), 1);
  EXPECT_EQ(form.Processor->currentText(), "16F84A");
  EXPECT_EQ(form.TabSize->value(), 5);
  EXPECT_EQ(form.ExtraOptions->text(), "/dZ");
  // Left is x and Top is y. The match also shows that a place with room for the window is not
  // moved.
  EXPECT_EQ(form.pos(), QPoint(90, 70));

  const auto copy = dir.Path() / "COPY.INI";
  ASSERT_TRUE(form.SaveSettings(copy));
  // A second form reads the copy, so equal settings can't come from values still standing in the
  // first form's controls.
  TFormMain again(boxes);
  again.FormCreate();
  again.LoadSettings(copy);
  EXPECT_EQ(again.Settings(), form.Settings());
  // Compares the loaded values, not the bytes: "on" in the first file reads as off, and need not
  // be written back in that spelling.
  EXPECT_EQ(LoadDialogSettings(copy), LoadDialogSettings(file));
}

TEST_F(MainFormTest, MissingSettingsFileGivesDefaultsAndACentredWindow) {
  form.FormCreate();
  // Text set beforehand shows that loading a missing file resets the controls instead of leaving
  // them alone.
  form.SourceFile->setText("old");
  form.LoadSettings(dir.Path() / "TOVIN.INI");
  DialogSettings want;
  // Settings() reports the window's real position, so the expected defaults need it filled in
  // before comparing.
  want.top = form.pos().y();
  want.left = form.pos().x();
  EXPECT_EQ(form.Settings(), want);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(form.pos(), area.center() - QPoint(form.width() / 2, form.height() / 2));
}

// A stored place off the screen, or off a screen smaller than the one it
// was stored on (800x800 offscreen, 1024x768 under Xvfb), is moved on so the
// whole window, its Assemble and Exit buttons too, lies in the work area; a
// place on the screen is kept.
TEST_F(MainFormTest, StoredPlaceIsMovedOntoTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // For the 600x400 form on an 800x800 screen: 90,70 fits; 400,300 runs off the right edge at
  // 1000; the next two are wholly outside; -100,500 crosses the left and bottom edges; and 700,-50
  // the right and top ones.
  const QPoint places[] = {{90, 70}, {400, 300}, {5000, 4000}, {-3000, -200}, {-100, 500}, {700, -50}};
  for (const QPoint stored : places) {
    SCOPED_TRACE(::testing::Message() << "stored at " << stored.x() << "," << stored.y());
    // A fresh form for each place, so that the first showing and its one exposure check are gone
    // through every time.
    TFormMain shown(boxes);
    dir.Write("TOVIN.INI", "[HALVOREN]\r\nTop=" + std::to_string(stored.y()) + "\r\nLeft=" +
                               std::to_string(stored.x()) + "\r\n");
    shown.LoadSettings(dir.Path() / "TOVIN.INI");
    // The frame counts only from here on: the exposure is what makes the form correct its place a
    // second time, with the frame included.
    ASSERT_TRUE(testing::ShowExposed(shown));
    const QRect frame = shown.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height() << " on " << area.width() << "x" << area.height();
    for (const QPushButton* button : {shown.Assemble, shown.Exit})
      EXPECT_TRUE(area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    // Whether a place must be kept depends on the screen and the frame size, so it is worked out
    // here rather than listed with the places.
    if (area.contains(QRect(stored, frame.size()))) {
      EXPECT_EQ(shown.pos(), stored);
    }
  }
}

TEST_F(MainFormTest, ProcessorBoxAcceptsListedNamesInAnyCase) {
  form.FormCreate();
  const std::string device = ListedDevices().front();
  const QString lower = QString::fromStdString(device).toLower();
  struct Case {
    QString typed;
    QString want;
    bool refused;
  };
  // Taken in order on one form, so "default" has to move the selection back from the device chosen
  // before it. The empty text is refused like an unknown name because no list entry is empty.
  const Case cases[] = {{lower, QString::fromStdString(device), false},
                        {"default", "Default", false},
                        {"DeFault", "Default", false},
                        {QString::fromStdString(device), QString::fromStdString(device), false},
                        {"16X999", "Default", true},
                        {"", "Default", true}};
  for (const Case& c : cases) {
    boxes.errors.clear();
    form.Processor->setEditText(c.typed);
    form.ProcessorExit();
    EXPECT_EQ(form.Processor->currentText(), c.want) << c.typed.toStdString();
    // The index must agree with the text as well, since setting the edit text alone leaves the old
    // index in place.
    EXPECT_EQ(form.Processor->currentIndex(), form.Processor->findText(c.want));
    if (c.refused) {
      ASSERT_EQ(boxes.errors.size(), 1u) << c.typed.toStdString();
      EXPECT_EQ(boxes.errors[0], "Illegal processor.  Select a processor from the list.");
    } else {
      EXPECT_TRUE(boxes.errors.empty()) << c.typed.toStdString();
    }
  }
}

TEST_F(MainFormTest, LeavingTheProcessorBoxChecksItsText) {
  form.FormCreate();
  ASSERT_TRUE(testing::ShowExposed(form));
  // Focus events are delivered in the active window only, so without this the box would not gain
  // the focus, nor lose it later.
  QApplication::setActiveWindow(&form);
  form.Processor->setFocus();
  ASSERT_TRUE(form.Processor->hasFocus());
  form.Processor->setEditText("dEfAuLt");
  // A plain setFocus() carries neither the popup nor the active-window reason, so the form's
  // filter runs ProcessorExit.
  form.TabSize->setFocus();
  EXPECT_EQ(form.Processor->currentText(), "Default");
  EXPECT_TRUE(boxes.errors.empty());
}

// Without a name there is one error and no signal. With one, the path containing a blank is quoted
// in the command line, but the separate source name stays unquoted.
TEST_F(MainFormTest, AssembleNeedsASourceName) {
  std::vector<std::pair<std::string, std::string>> runs;
  QObject::connect(&form, &TFormMain::assembleRequested,
                   [&](const std::string& line, const std::string& source) { runs.emplace_back(line, source); });
  form.Assemble->click();
  EXPECT_TRUE(runs.empty());
  ASSERT_EQ(boxes.errors.size(), 1u);
  EXPECT_EQ(boxes.errors[0], "Must select file a name.");

  form.SourceFile->setText("/w/my file.asm");
  form.Assemble->click();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first, "\"/w/my file.asm\" /c+ /y- /e+ /l+ /x- /o- /t8 ");
  EXPECT_EQ(runs[0].second, "/w/my file.asm");
}

TEST_F(MainFormTest, ExitButtonEscapeAndCloseBoxAllAskToExit) {
  int exits = 0;
  QObject::connect(&form, &TFormMain::exitRequested, [&] { ++exits; });
  // QDialog turns close() into reject() only while it is visible. Exit and Escape merely emit the
  // signal and leave the form showing, so the close box still counts as the third request.
  form.show();
  form.Exit->click();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&form, &escape);
  form.close();
  EXPECT_EQ(exits, 3);
}

TEST_F(MainFormTest, ObjectFileGreysTheHexOutputGroup) {
  const QColor grey(128, 128, 128);
  EXPECT_NE(form.HexOutput->palette().color(QPalette::WindowText), grey);
  form.ObjectFile->click();
  EXPECT_EQ(form.HexOutput->palette().color(QPalette::WindowText), grey);
  // The radio buttons inherit the group's palette, so the grey reaches the entries and not just
  // the title.
  EXPECT_EQ(form.HexOutput->Item(1)->palette().color(QPalette::WindowText), grey);
  // Grey is only a colour here: the group must still accept a choice.
  EXPECT_TRUE(form.HexOutput->isEnabled());
  form.ObjectFile->click();
  EXPECT_EQ(form.HexOutput->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(MainFormTest, HintsFollowTheMouseIntoTheHelpPanel) {
  // The events are sent straight to the widget, so the filter has run and the label is set when
  // the call returns; the real mouse plays no part.
  auto enter = [](QWidget* w) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &event);
  };
  auto leave = [](QWidget* w) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
  };
  enter(form.Browse);
  EXPECT_EQ(form.HelpMessage->text(), "Look for a source file name.");
  enter(form.DefaultRadix);
  // The radio button shows the text set on its group, found by climbing to the parent.
  enter(form.DefaultRadix->Item(2));
  EXPECT_EQ(form.HelpMessage->text(), "Override source file radix.");
  // Leaving the button falls back to its parent's hint, which is the same text, so the label
  // doesn't go blank inside the group.
  leave(form.DefaultRadix->Item(2));
  EXPECT_EQ(form.HelpMessage->text(), "Override source file radix.");
  enter(form.SaveSettingsCheck);
  EXPECT_EQ(form.HelpMessage->text(), "Save current settings to TOVIN.INI after Assemble or Exit.");
  // Leaving the window itself has no parent to fall back on and clears the label.
  leave(&form);
  EXPECT_EQ(form.HelpMessage->text(), "");
  // Hints live in their own property, so no tool tip pops up beside the label.
  EXPECT_TRUE(form.Assemble->toolTip().isEmpty());
}

}  // namespace
}  // namespace halvoren::gui
