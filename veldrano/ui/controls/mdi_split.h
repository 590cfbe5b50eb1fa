#pragma once
// cMDISplit: turns the inner edge of a panel aligned to one side of the main
// window into a splitter. Dragging it sizes the panel between MinSize and
// MaxSize while the MDI area beside it keeps at least SplitSize pixels.
// Full drag resizes the panel as the pointer moves; outline drag shows a
// checkered bar and resizes the panel when the button is released.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "veldrano/ui/controls/splitter_limits.h"

namespace veldrano::controls {

class cMDISplit : public QObject {
  Q_OBJECT

 public:
  explicit cMDISplit(QObject* parent = nullptr);
  ~cMDISplit() override;

  bool FullDrag() const { return FullDrag_; }
  void SetFullDrag(bool bState);
  int SplitSize() const { return limits_.SplitSize; }
  void SetSplitSize(int lSize) { limits_.SplitSize = lSize; }
  int MinSize() const { return limits_.MinSize; }
  void SetMinSize(int lMinSize) { limits_.MinSize = lMinSize; }
  int MaxSize() const { return limits_.MaxSize; }
  void SetMaxSize(int lMaxSize) { limits_.MaxSize = lMaxSize; }

  // Attaches to a panel aligned at `align` (SplitAlign) of its window; the
  // panel's width (left, right) or height (top, bottom) is what dragging sets.
  void Attach(QWidget* picThis, int align = kAlignLeft);
  void Detach();

  bool Dragging() const { return dragging_; }
  // The outline bar while dragging, in screen coordinates.
  Rect DragBar() const { return dragBar_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HookPanel(QWidget* panel, QWidget* form);
  int SplitterHitTest(QPoint global) const;
  void UpdateCursor(QPoint global);
  void BeginDrag(QPoint global);
  void DragMove(QPoint global);
  void EndDrag();
  void DrawDragBar();
  void SizeTo(QPoint global);
  void ResizePanel(const Rect& r);
  Rect PanelRect() const;
  std::optional<Rect> MdiClientRect() const;
  bool Horizontal() const { return align_ == kAlignLeft || align_ == kAlignRight; }

  QPointer<QWidget> panel_;
  QPointer<QWidget> form_;
  int align_ = 0;
  SplitLimits limits_;
  bool FullDrag_ = true;

  bool sizing_ = false;  // full drag under way
  QPoint pressPoint_;
  Rect pressRect_;

  bool dragging_ = false;  // outline drag under way
  Rect dragBar_;
  QPoint anchor_;
  QPointer<QWidget> barWidget_;
};

}  // namespace veldrano::controls
