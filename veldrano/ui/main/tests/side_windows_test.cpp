// Progress, notice and pin chart windows, and window centring.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/xp_progress_bar.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/notice_window.h"
#include "veldrano/ui/main/pin_chart_window.h"
#include "veldrano/ui/main/progress_window.h"
#include "veldrano/ui/main/show_peripheral_picture.h"
#include "veldrano/ui/main/tests/test_support.h"
#include "veldrano/ui/main/window_routines.h"
#include "veldrano/ui/editors/tool_window_frame.h"

namespace veldrano::ui {
namespace {

// A base rather than a call in the fixture's constructor: bases are built before members, and the
// `QMdiArea` member needs the application to exist already.
struct AppFirst {
  AppFirst() { testing::App(); }
};

class SideWindowTest : public ::testing::Test, AppFirst {
 protected:
  SideWindowTest() {
    area.resize(640, 480);
    area.show();
  }
  // Declared before `area` and so destroyed after it; the windows a test makes on the two are
  // locals and go before both.
  std::unique_ptr<ProjectModel> model = std::make_unique<ProjectModel>();
  QMdiArea area;
};

TEST_F(SideWindowTest, ProgressShowsCaptionPercentAndCounts) {
  int outputShown = 0;
  ProgressWindow progress(area, *model, [&] { ++outputShown; });
  int32_t value = 0;
  progress.ShowProgress(value, "Compiling", 100);
  EXPECT_EQ(value, 1) << "the caller's value becomes 1";
  ASSERT_TRUE(progress.Loaded());
  ProgressForm& form = *progress.Form();
  EXPECT_EQ(form.stepCaption->text(), "Compiling  1 %");
  EXPECT_EQ(form.errorCount->text(), "Errors: 0");
  EXPECT_EQ(form.Bar->Color(), 5471099u);
  EXPECT_FALSE(form.abortImage->isVisibleTo(&form)) << "abort is offered only during the passes";

  model->compiler.ErrorCount = 2;
  model->compiler.MessageCount = 3;
  progress.Report(3, 8, "Pass");
  // 3 of 8 is 37.5 %, shown rounded as 38.
  EXPECT_EQ(form.stepCaption->text(), "Pass  38 %");
  EXPECT_EQ(form.errorCount->text(), "Errors: 2");
  EXPECT_EQ(form.messageCount->text(), "Messages: 3");
  EXPECT_EQ(form.Bar->Max(), 8);
  EXPECT_EQ(form.Bar->Value(), 3);
  EXPECT_EQ(form.Bar->Color(), 192u) << "dark red after the first error";
  // The count goes back to 0 but the bar stays dark red; the abort test below shows that a new
  // load brings the first colour back.
  model->compiler.ErrorCount = 0;
  progress.Report(4, 8, "Pass");
  EXPECT_EQ(form.Bar->Color(), 192u) << "nothing sets it back while loaded";

  progress.Report(7, 0, "Empty");
  EXPECT_EQ(form.stepCaption->text(), "Empty  0 %") << "a total of 0 divides nothing";
}

// The longest step names show whole, percentage and all.
TEST_F(SideWindowTest, ProgressCaptionShowsTheWholeStepName) {
  ProgressWindow progress(area, *model);
  for (int text : {501, 502, 503, 505, 509}) {
    // One, two and three digits of percentage: with a total of 100 the value is the percentage, so
    // 100 gives the longest caption.
    for (long value : {1L, 10L, 100L}) {
      progress.Report(value, 100, LoadText(text) + (text == 505 ? "18F4550" : ""));
      const QLabel& caption = *progress.Form()->stepCaption;
      // Measured in the label's current font, so a caption that fits because its font was made
      // smaller passes.
      EXPECT_LE(QFontMetrics(caption.font()).horizontalAdvance(caption.text()), caption.contentsRect().width())
          << caption.text().toStdString();
    }
  }
  // A short caption keeps the design font.
  progress.Report(1, 2, "Pass");
  // The long captions before it must leave no smaller font behind.
  EXPECT_EQ(progress.Form()->stepCaption->font().pointSizeF(), 8.25);
}

// A click on Abort that came in while the compile worked lands before the
// window closes at the end of the compile.
TEST_F(SideWindowTest, AbortClickedJustBeforeTheEndIsNotLost) {
  ProgressWindow progress(area, *model);
  progress.Report(1, 10, "Pass");
  progress.ShowAbortButton();
  // The first call of a build runs events and starts the interval; the next one comes within it.
  progress.ProcessEvents();
  ClickImage* abort = progress.Form()->abortImage;
  // Queues the click as a timer event; it arrives when events run, not now.
  QTimer::singleShot(0, [abort] { emit abort->Clicked(); });
  progress.ProcessEvents();  // too soon after the last: the click waits
  EXPECT_FALSE(progress.Aborted());
  // Runs the waiting events before the window goes, and the abort is still known once the window
  // is unloaded.
  progress.Finish();
  EXPECT_TRUE(progress.Aborted());
  EXPECT_FALSE(progress.Loaded());
}

TEST_F(SideWindowTest, AbortStopsTheBuildAndTheNextLoadStartsAfresh) {
  int outputShown = 0;
  ProgressWindow progress(area, *model, [&] { ++outputShown; });
  model->compiler.ErrorCount = 1;
  progress.Report(1, 10, "Pass");
  progress.ShowAbortButton();
  EXPECT_TRUE(progress.Form()->abortImage->isVisibleTo(progress.Form()));
  EXPECT_FALSE(progress.Aborted());
  emit progress.Form()->abortImage->Clicked();
  QApplication::processEvents();
  EXPECT_TRUE(model->compiler.BuildCancelled);
  EXPECT_TRUE(progress.Aborted());
  EXPECT_FALSE(progress.Loaded()) << "the window closes";
  EXPECT_EQ(outputShown, 1) << "the output window comes forward";

  model->compiler.ErrorCount = 0;
  progress.Show();
  ASSERT_TRUE(progress.Loaded());
  EXPECT_EQ(progress.Form()->Bar->Color(), 5471099u);
  EXPECT_FALSE(progress.Form()->abortImage->isVisibleTo(progress.Form()));
}

TEST_F(SideWindowTest, EventsRunAFewTimesASecondAndAbortStillArrives) {
  ProgressWindow progress(area, *model);
  progress.Report(1, 10, "Pass");
  progress.ShowAbortButton();
  int ran = 0;
  QTimer::singleShot(0, [&] { ++ran; });
  progress.ProcessEvents();  // the first call of a build runs them
  EXPECT_EQ(ran, 1);
  ClickImage* abort = progress.Form()->abortImage;
  QTimer::singleShot(0, [&] {
    ++ran;
    emit abort->Clicked();
  });
  progress.Report(2, 10, "Pass");  // the bar follows every report
  EXPECT_EQ(progress.Form()->Bar->Value(), 2);
  progress.ProcessEvents();  // at once again: the compile goes on undisturbed
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(progress.Aborted());
  // Sleeping runs no events of this thread, so the click is still waiting; the 20 ms on top make
  // sure the interval has passed.
  QThread::msleep(ProgressWindow::kEventsIntervalMs + 20);
  progress.ProcessEvents();
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(progress.Aborted());
}

TEST_F(SideWindowTest, NoticeShowsTextByNumberOrGiven) {
  NoticeWindow notices(area);
  // A number other than 0 picks the text from the table and the given text is ignored; with 0 the
  // given text is shown.
  notices.ShowHint(524, "ignored");
  ASSERT_TRUE(notices.Loaded());
  const QString byNumber = notices.Form()->noticeText->text();
  EXPECT_EQ(byNumber, FromCp1252(LoadText(524)));
  notices.ShowHint(0, LoadText(524));
  EXPECT_EQ(notices.Form()->noticeText->text(), byNumber);
  notices.ShowHint(0, "");
  EXPECT_EQ(notices.Form()->noticeText->text(), "");
  notices.ShowHint(32000, "");
  EXPECT_EQ(notices.Form()->noticeText->text(), "") << "a number without text shows nothing, no failure";
  emit notices.Form()->closeImage->Clicked();
  QApplication::processEvents();
  EXPECT_FALSE(notices.Loaded());
}

TEST_F(SideWindowTest, PeripheralPictureInThePinChart) {
  PinChartWindow chart(area, *model);
  MemoryMessageBox messages;
  // No device is chosen yet: the call says so through the message box and leaves the chart
  // unopened.
  ShowPeripheralPicture("Pin Chart", *model, chart, messages, testing::DataFolder());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "To specify Device");
  EXPECT_FALSE(chart.Loaded());

  model->DeviceName = "16F877A";
  DeviceLoadServices services;
  services.programFolder = testing::DataFolder();
  ASSERT_TRUE(LoadProjectDevice(*model, services));
  ShowPeripheralPicture("Pin Chart", *model, chart, messages, testing::DataFolder());
  ASSERT_TRUE(chart.Loaded());
  // Flag 2 follows the chart window: set while it is open and cleared when it closes, here for
  // want of a picture and in the next test by its close image.
  EXPECT_TRUE(model->ToolOpenFlags[2]);
  EXPECT_EQ(chart.Form()->titleLabel->text(), "Pin Chart");
  EXPECT_FALSE(chart.Form()->picture->pixmap().isNull()) << "img/qor40pin.jpg is shown";

  ShowPeripheralPicture("Comparator", *model, chart, messages, testing::DataFolder());
  QApplication::processEvents();
  EXPECT_FALSE(chart.Loaded()) << "no picture: the window closes";
  EXPECT_FALSE(model->ToolOpenFlags[2]);
}

// A large picture scrolls under the strip, which stays; a small one sits in
// the top left corner on white; the area follows the window's size.
TEST_F(SideWindowTest, PinChartScrollsALargePictureUnderItsStrip) {
  const std::filesystem::path folder = testing::ScratchFolder("pin_chart_sizes");
  // Larger than the 640 x 480 area both ways, so both scroll bars have a range.
  QPixmap large(1600, 1200);
  large.fill(Qt::blue);
  QPixmap small(40, 30);
  small.fill(Qt::red);
  ASSERT_TRUE(large.save(QString::fromStdString((folder / "large.png").string())));
  ASSERT_TRUE(small.save(QString::fromStdString((folder / "small.png").string())));

  PinChartWindow chart(area, *model);
  chart.LoadPicture(folder / "large.png");
  chart.SetTitle("Pin Chart");
  chart.BringToFront();
  QApplication::processEvents();
  PinChartForm* form = chart.Form();
  const QRect strip = form->Frame()->geometry();
  EXPECT_EQ(strip.top(), 0);
  // `QRect::bottom` is the last row inside the rectangle: a strip 20 high at 0 ends at 19, and the
  // scroller would start at 20. The check against the form's height takes off 1 for the same
  // reason.
  EXPECT_EQ(form->scroller->y(), strip.bottom() + 1);
  EXPECT_EQ(form->scroller->width(), form->width());
  EXPECT_EQ(form->scroller->geometry().bottom(), form->height() - 1);
  QScrollBar* down = form->scroller->verticalScrollBar();
  // Asserted, as without a range the scrolling below would move nothing and the checks on it would
  // fail for the wrong reason.
  ASSERT_GT(down->maximum(), 0);
  down->setValue(down->maximum());
  form->scroller->horizontalScrollBar()->setValue(200);
  QApplication::processEvents();
  // The label's position is relative to the viewport, so scrolling down makes it negative.
  EXPECT_LT(form->picture->y(), 0) << "the picture moved up";
  EXPECT_EQ(form->Frame()->geometry(), strip) << "the strip stays";
  EXPECT_EQ(form->titleLabel->text(), "Pin Chart");
  if (const char* shots = std::getenv("VELDRANO_SCREENSHOTS")) {
    form->grab().save(QString::fromStdString((std::filesystem::path(shots) / "pin_chart_large.png").string()));
  }

  chart.LoadPicture(folder / "small.png");
  QApplication::processEvents();
  // The large picture was left scrolled down and to the right; none of that offset may remain for
  // the small one.
  EXPECT_EQ(form->picture->pos(), QPoint(0, 0));
  EXPECT_EQ(form->picture->size(), QSize(40, 30));
  // The grab takes the viewport alone. Point (5, 5) lies inside the 40 x 30 picture, the point
  // near the opposite corner outside it.
  const QImage shown = form->scroller->viewport()->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(Qt::red));
  EXPECT_EQ(QColor(shown.pixel(shown.width() - 5, shown.height() - 5)), QColor(Qt::white));
  if (const char* shots = std::getenv("VELDRANO_SCREENSHOTS")) {
    form->grab().save(QString::fromStdString((std::filesystem::path(shots) / "pin_chart_small.png").string()));
  }

  // The subwindow is resized, and the form inside follows. At 10 high there is less room than the
  // strip takes, and the scroller's height stops at 0 rather than going negative.
  form->parentWidget()->resize(300, 10);
  QApplication::processEvents();
  EXPECT_EQ(form->scroller->height(), 0) << "a window lower than its strip keeps a usable layout";
  emit form->Frame()->CloseImage()->Clicked();
  QApplication::processEvents();
  EXPECT_FALSE(chart.Loaded());
  EXPECT_FALSE(model->ToolOpenFlags[2]);
}

TEST_F(SideWindowTest, CenterFormOnTheReference) {
  QWidget reference;
  reference.resize(400, 300);
  // Declared after its parent and so destroyed first; the other way round the parent would delete
  // an object on the stack.
  QWidget child(&reference);
  child.resize(100, 50);
  CenterForm(child, &reference);
  // (400 - 100) / 2 = 150 and (300 - 50) / 2 = 125.
  EXPECT_EQ(child.pos(), QPoint(150, 125));
  child.resize(500, 350);
  CenterForm(child, &reference);
  // (400 - 500) / 2 = -50 and (300 - 350) / 2 = -25; the position isn't clamped to 0.
  EXPECT_EQ(child.pos(), QPoint(-50, -25)) << "larger than the reference: negative, applied as such";
}

}  // namespace
}  // namespace veldrano::ui
