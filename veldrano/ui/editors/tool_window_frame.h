#pragma once
// ToolWindowFrame: the painted caption strip that stands in for the title bar
// of the main window's tool windows: gradient, caption label (pressing it
// moves the window), close image and, in the editor variant, an icon and the
// maximise/restore and roll-up images with the window's restore size.
// The strip lives inside the window's body; the window it acts on is the MDI
// child holding that body (or the body's top-level window outside an MDI area).
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <vector>

#include "veldrano/ui/editors/frame_pictures.h"
#include "veldrano/ui/editors/image_button.h"

namespace veldrano::controls {
class cLogo;
}

namespace veldrano::editors {

enum class FrameVariant {
  Editor,  // strip inside a toolbar; icon, maximise/restore and roll-up images
  Top,     // strip across the top of the window; close image only
};

class ToolWindowFrame : public QWidget {
  Q_OBJECT
 public:
  ToolWindowFrame(FrameVariant variant, QWidget* body, QWidget* parent);
  ~ToolWindowFrame() override;

  FrameVariant Variant() const { return variant_; }
  QLabel* CaptionLabel() const { return label_; }
  QString Caption() const { return label_->text(); }
  void SetCaption(const QString& text) { label_->setText(text); }
  ImageButton* IconImage() const { return iconImage_; }
  ImageButton* CloseImage() const { return closeImage_; }
  ImageButton* MaximiseImage() const { return maximiseImage_; }  // maximise / restore (editor variant)
  ImageButton* RollUpImage() const { return rollUpImage_; }
  FramePicture ClosePicture() const { return closePicture_; }
  FramePicture MaximisePicture() const { return maximisePicture_; }
  FramePicture RollUpPicture() const { return rollUpPicture_; }

  // The window moved, resized, maximised and closed by the strip.
  QWidget* Host() const;

  // Strip layouts (the editor strip runs on every resize of the strip; a top
  // strip's window calls LayoutTopStrip from its own resize handling).
  void LayoutEditorStrip();
  void LayoutTopStrip(int closeRightTwips = -1);
  void PaintGradient();
  // Another widget that moves the window when pressed, as the caption label.
  void AddDragHandle(QWidget* handle);
  // A tool window of fixed size (twips): neither the user nor a caller can
  // change it; the window's resize handling calls this first.
  void FixHostSize(long widthTwips, long heightTwips);

  // Frame state of the editor variant, sizes in twips.
  bool RolledUp() const { return rolledUp_; }
  long SavedHeight() const { return savedHeight_; }
  long SavedWidth() const { return savedWidth_; }
  bool Maximised() const;
  // The window's resize handling: keeps the restore size in the normal state.
  void KeepRestoreSize();
  void ToggleMaximise();  // maximise image click
  void ToggleRollUp();    // roll-up image click
  void Maximise();        // caption double-click

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Show(ImageButton* image, FramePicture picture);
  void ResizeHost(long widthTwips, long heightTwips);

  FrameVariant variant_;
  QPointer<QWidget> body_;
  QLabel* label_ = nullptr;
  std::vector<QPointer<QWidget>> handles_;  // further drag handles
  ImageButton* iconImage_ = nullptr;
  ImageButton* closeImage_ = nullptr;
  ImageButton* maximiseImage_ = nullptr;
  ImageButton* rollUpImage_ = nullptr;
  FramePicture closePicture_ = FramePicture::CloseReleased;
  FramePicture maximisePicture_ = FramePicture::MaximiseReleased;
  FramePicture rollUpPicture_ = FramePicture::RollUpReleased;
  std::unique_ptr<controls::cLogo> logo_;

  long savedHeight_ = 0;
  long savedWidth_ = 0;
  bool rolledUp_ = false;

  bool dragging_ = false;
  QPoint dragStart_;
  QPoint hostStart_;
};

}  // namespace veldrano::editors
