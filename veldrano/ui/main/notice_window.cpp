#include "veldrano/ui/main/notice_window.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/drawn_pictures.h"
#include "veldrano/ui/main/mdi_child.h"
#include "veldrano/ui/main/window_routines.h"

namespace veldrano::ui {

using controls::TwipsToPixels;

namespace {

void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// A number the text table lacks shows an empty text rather than failing.
std::string TextOrEmpty(int32_t number) {
  return HasText(number) ? LoadText(number) : std::string();
}

}  // namespace

NoticeForm::NoticeForm(QWidget* parent) : QWidget(parent) {
  setFixedSize(TwipsToPixels(4815), TwipsToPixels(1695));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(255, 255, 192));
  setPalette(palette);
  icon = new QLabel(this);
  icon->setPixmap(NoticePicture());
  PlaceTwips(icon, 120, 120, 240, 240);
  noticeText = new QLabel(this);
  noticeText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  noticeText->setWordWrap(true);
  noticeText->setFont(controls::MakeFont("MS Sans Serif", 8.25, true));
  PlaceTwips(noticeText, 480, 120, 3855, 1215);
  closeImage = new ClickImage(this);
  closeImage->setToolTip("Abort");
  closeImage->setPixmap(AbortPicture(false));
  PlaceTwips(closeImage, 2280, 1440, 240, 240);
}

NoticeWindow::~NoticeWindow() { Close(); }

void NoticeWindow::ShowHint(int16_t number, const std::string& text) {
  if (!Loaded()) {
    form_ = new NoticeForm;
    form_->noticeText->setText(FromCp1252(TextOrEmpty(524)));
    sub_ = AddFixedChild(area_, form_, FromCp1252(LoadText(259)));
    QObject::connect(form_->closeImage, &ClickImage::Clicked, form_, [this] { Close(); });
    sub_->show();
    CenterForm(*sub_, area_.viewport());
  }
  sub_->show();
  area_.setActiveSubWindow(sub_);
  form_->noticeText->setText(FromCp1252(number < 1 ? text : TextOrEmpty(number)));
}

void NoticeWindow::Close() {
  if (!Loaded()) return;
  QMdiSubWindow* sub = sub_;
  sub_.clear();
  form_.clear();
  sub->close();
}

}  // namespace veldrano::ui
