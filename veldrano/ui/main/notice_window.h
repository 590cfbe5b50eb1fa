#pragma once
// The notice window: a light yellow panel with an icon, a text and a close
// image, opened through ShowHint.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace veldrano::ui {

class ClickImage;

class NoticeForm : public QWidget {
  Q_OBJECT
 public:
  explicit NoticeForm(QWidget* parent = nullptr);

  QLabel* icon = nullptr;
  QLabel* noticeText = nullptr;
  ClickImage* closeImage = nullptr;  // closes the window
};

class NoticeWindow {
 public:
  explicit NoticeWindow(QMdiArea& area) : area_(area) {}
  ~NoticeWindow();

  // Shows the window (loading it with text 524 when it is not open) and sets
  // its text: `text` when number < 1, else the text table's text `number`.
  void ShowHint(int16_t number, const std::string& text);
  void Close();

  bool Loaded() const { return !sub_.isNull(); }
  NoticeForm* Form() const { return form_; }

 private:
  QMdiArea& area_;
  QPointer<QMdiSubWindow> sub_;
  QPointer<NoticeForm> form_;
};

}  // namespace veldrano::ui
