/*
 * Sends pointer events to a FreeLink and checks the look, the signals and the opened addresses
 * that result. Every test builds its own LinkFixture, so no state passes from one to the next.
 * Mouse events go to the inner label while the signals are expected from the link itself, which
 * exercises the path between the two. The fixture's log collects signals and opened addresses in
 * one list, so their order can be compared.
 */
#include "veldrano/ui/controls/free_link.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/test_app.h"

namespace veldrano::controls {
namespace {

// Lets events and timers run for `ms` milliseconds.
void Wait(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs events until `done` holds, for at most two seconds (a busy machine may be slow).
template <typename Done>
bool WaitUntil(Done done) {
  // The condition is tested before any events run, so one that already holds returns at once.
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  // Asks again instead of returning false after the time limit, since the last round of events may
  // have made the condition true.
  return done();
}

// A link set up as the main window sets its links.
struct LinkFixture : testing::AppFirst {
  // AppFirst is a base class, so it is constructed before the link member; a QWidget cannot be
  // built until a QApplication exists.
  LinkFixture() : link("Label1") {
    link.SetAutoSize(true);
    // Both backgrounds are the same here, so hovering shows only in the text colour and the font.
    link.SetBackColor(0xE0E0E0);
    link.SetBackColorActive(0xE0E0E0);
    link.SetForeColor(0x404040);
    link.SetForeColorActive(0x008080);
    link.SetFont(MakeFont("MS Sans Serif", 8.25));
    link.SetFontActive(MakeFont("MS Sans Serif", 8.25, true, false, true));
    link.SetCaption("Analog to digital converter");
    // Replacing the opener keeps a click from starting the desktop's browser and makes the opened
    // address visible to the test.
    link.SetUrlOpener([this](const QString& url) { log.push_back("open " + url.toStdString()); });
    QObject::connect(&link, &FreeLink::Click, [this] { log.push_back("Click"); });
    QObject::connect(&link, &FreeLink::DblClick, [this] { log.push_back("DblClick"); });
  }
  QColor TextColour() const { return link.Label()->palette().color(QPalette::WindowText); }
  FreeLink link;
  std::vector<std::string> log;
};

TEST(FreeLink, ActiveLookOnEnterNormalLookOnLeave) {
  LinkFixture f;
  const QSize normal = f.link.size();
  EXPECT_EQ(f.TextColour(), QColor(0x40, 0x40, 0x40));
  testing::Enter(&f.link);
  EXPECT_TRUE(f.link.Active());
  EXPECT_EQ(f.TextColour(), QColor(0x80, 0x80, 0x00));  // 0x008080: red 0x80, green 0x80
  EXPECT_TRUE(f.link.Label()->font().bold());
  EXPECT_TRUE(f.link.Label()->font().underline());
  EXPECT_GT(f.link.width(), normal.width());  // AutoSize fits the bold text
  testing::Leave(&f.link);
  EXPECT_FALSE(f.link.Active());
  EXPECT_EQ(f.TextColour(), QColor(0x40, 0x40, 0x40));
  EXPECT_FALSE(f.link.Label()->font().bold());
  EXPECT_EQ(f.link.size(), normal);
}

TEST(FreeLink, ADisabledLinkKeepsItsOwnLookUnderThePointer) {
  LinkFixture f;
  f.link.SetEnabled(false);
  testing::Enter(&f.link);
  // Enter and mouse move can each bring on the active look, so both are tried on the disabled
  // link.
  testing::SendMouse(f.link.Label(), QEvent::MouseMove, {4, 3});
  EXPECT_FALSE(f.link.Active());
  EXPECT_FALSE(f.link.Label()->font().bold());
  // Enabled and disabled links look different.
  const QPalette palette = f.link.Label()->palette();
  EXPECT_NE(palette.color(QPalette::Disabled, QPalette::WindowText),
            palette.color(QPalette::Active, QPalette::WindowText));
}

TEST(FreeLink, TheActiveLookEndsWhenThePointerIsElsewhereWithoutALeave) {
  LinkFixture f;
  f.link.show();
  QCursor::setPos(f.link.mapToGlobal(QPoint(2, 2)));
  testing::SendMouse(f.link.Label(), QEvent::MouseMove, {2, 2});
  ASSERT_TRUE(f.link.Active());
  // Long enough for the hover timer to run while the cursor is still inside; the look must survive
  // that check.
  Wait(60);
  EXPECT_TRUE(f.link.Active());  // still over it
  // A menu took the mouse: no leave comes, the pointer is elsewhere.
  QCursor::setPos(f.link.mapToGlobal(QPoint(f.link.width() + 50, f.link.height() + 50)));
  // Only the cursor position changed and no leave event was sent, so the link has to notice by
  // itself. Polling avoids depending on the timer's exact interval.
  EXPECT_TRUE(WaitUntil([&] { return !f.link.Active(); }));
  EXPECT_FALSE(f.link.Label()->font().bold());
}

TEST(FreeLink, MouseMoveActivatesAndIsRaised) {
  LinkFixture f;
  std::vector<float> xs;
  QObject::connect(&f.link, &FreeLink::MouseMove, [&](MouseArgs a) { xs.push_back(a.X); });
  testing::SendMouse(f.link.Label(), QEvent::MouseMove, {4, 3});
  testing::SendMouse(f.link.Label(), QEvent::MouseMove, {5, 3});
  EXPECT_TRUE(f.link.Active());
  // Positions arrive in twips at 15 per pixel: 4 * 15 = 60 and 5 * 15 = 75. Two entries also show
  // that the move which activates the link is still raised.
  EXPECT_EQ(xs, (std::vector<float>{60, 75}));
}

TEST(FreeLink, ClickIsRaisedBeforeTheAddressIsOpened) {
  LinkFixture f;
  testing::Click(f.link.Label(), {3, 3});
  EXPECT_EQ(f.log, std::vector<std::string>{"Click"});  // no address: nothing opened
  f.link.SetHyperLink("https://example.org/");
  testing::Click(f.link.Label(), {3, 3});
  EXPECT_EQ(f.log, (std::vector<std::string>{"Click", "Click", "open https://example.org/"}));
  f.log.clear();
  // The address is still set, so a log with DblClick alone proves that this event neither raises
  // Click nor opens anything.
  testing::SendMouse(f.link.Label(), QEvent::MouseButtonDblClick, {3, 3});
  EXPECT_EQ(f.log, std::vector<std::string>{"DblClick"});
}

TEST(FreeLink, SixteenBitMembersRejectOverflow) {
  LinkFixture f;
  // An int16_t holds -32768 to 32767, so 99 is stored as it is, while 40000 and -40000 must throw
  // instead of wrapping.
  f.link.SetMousePointer(99);
  EXPECT_EQ(f.link.MousePointer(), 99);
  EXPECT_THROW(f.link.SetMousePointer(40000), std::overflow_error);
  EXPECT_THROW(f.link.SetAlignment(-40000), std::overflow_error);
  // A rejected value leaves the earlier one in place.
  EXPECT_EQ(f.link.MousePointer(), 99);
}

TEST(FreeLink, CaptionWithAutoSizeOffKeepsTheSize) {
  LinkFixture f;
  f.link.SetAutoSize(false);
  const QSize size = f.link.size();
  f.link.SetCaption("A much longer caption than before");
  EXPECT_EQ(f.link.size(), size);
  EXPECT_EQ(FreeLink::Description("HyperLink"), "Sets/Returns the URL used.");
}

}  // namespace
}  // namespace veldrano::controls
