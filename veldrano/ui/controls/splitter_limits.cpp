/*
 * Works out, from rectangles and numbers alone, where a docked panel is gripped and how far its
 * inner edge may go. Nothing is kept between calls. ClampSizing corrects a proposed panel
 * rectangle, while TrackDragBar moves a bar whose side towards the MDI area stands for the panel's
 * new edge. Both apply MinSize and MaxSize first and the MDI limit last, so the MDI limit decides;
 * without an MDI rectangle it is skipped.
 */
#include "veldrano/ui/controls/splitter_limits.h"

namespace veldrano::controls {

Rect SplitterStrip(int align, const Rect& client, int splitSize) {
  // One edge is moved and the strip keeps the client's full length. A splitSize above the client's
  // extent is not capped, so the strip would then reach beyond it.
  Rect strip = client;
  switch (align) {
    case kAlignTop: strip.top = strip.bottom - splitSize; break;
    case kAlignBottom: strip.bottom = strip.top + splitSize; break;
    case kAlignLeft: strip.left = strip.right - splitSize; break;
    case kAlignRight: strip.right = strip.left + splitSize; break;
    default: break;
  }
  return strip;
}

int SplitterHitCode(int align) {
  switch (align) {
    case kAlignTop: return 15;
    case kAlignBottom: return 12;
    case kAlignLeft: return 11;
    case kAlignRight: return 10;
    default: return 0;
  }
}

Rect ClampSizing(int align, Rect r, const Rect& p, std::optional<Rect> mdi, const SplitLimits& l) {
  const bool horizontal = align == kAlignLeft || align == kAlignRight;
  // Past this test, the default branches below can only mean kAlignBottom.
  if (!horizontal && align != kAlignTop && align != kAlignBottom) return r;
  const int size = horizontal ? r.Width() : r.Height();
  // Moves the inner edge and leaves the docked one in place, so the panel stays at its side of the
  // form.
  const auto setSize = [&](int s) {
    switch (align) {
      case kAlignLeft: r.right = r.left + s; break;
      case kAlignRight: r.left = r.right - s; break;
      case kAlignTop: r.bottom = r.top + s; break;
      default: r.top = r.bottom - s; break;
    }
  };
  if (size < l.MinSize) setSize(l.MinSize);
  else if (size > l.MaxSize) setSize(l.MaxSize);
  if (mdi) {
    // What the MDI client would have left once the panel takes its new size. With 5 pixels, a
    // panel of 150 and a new width of 152, 5 + (150 - 152) = 3 is below a SplitSize of 4, so the
    // inner edge returns to the panel's present one.
    const int keeps = horizontal ? mdi->Width() + (p.Width() - r.Width())
                                 : mdi->Height() + (p.Height() - r.Height());
    if (keeps < l.SplitSize) {
      switch (align) {
        case kAlignLeft: r.right = p.right; break;
        case kAlignRight: r.left = p.left; break;
        case kAlignTop: r.bottom = p.bottom; break;
        default: r.top = p.top; break;
      }
    }
  }
  return r;
}

TrackedBar TrackDragBar(int align, const Rect& bar, int anchorX, int anchorY, int x, int y,
                        const Rect& p, std::optional<Rect> mdi, const SplitLimits& l) {
  TrackedBar out{bar, false};
  Rect& n = out.bar;
  const bool horizontal = align == kAlignLeft || align == kAlignRight;
  const int dx = horizontal ? x - anchorX : 0;
  const int dy = horizontal ? 0 : y - anchorY;
  // The shift is the whole way from the anchor, so `bar` must be the bar as it was at the press,
  // not its last tracked place.
  n = {n.left + dx, n.top + dy, n.right + dx, n.bottom + dy};
  switch (align) {
    case kAlignLeft: {
      const int extent = n.right - p.left;
      // The bar is rebuilt from its panel edge to stay SplitSize thick. With MaxSize at 0x7FFFFFFF
      // no extent is larger, so the sum with p.left that could overflow is not formed.
      if (extent < l.MinSize) { n.right = p.left + l.MinSize; n.left = n.right - l.SplitSize; out.clamped = true; }
      else if (extent > l.MaxSize) { n.right = p.left + l.MaxSize; n.left = n.right - l.SplitSize; out.clamped = true; }
      if (mdi && mdi->Width() + (p.right - n.right) < l.SplitSize) { n.left = bar.left; n.right = bar.right; out.clamped = true; }
      break;
    }
    case kAlignRight: {
      // Mirror of the left case: the bar's left side is the panel edge, so moving right makes the
      // panel smaller.
      const int extent = p.right - n.left;
      if (extent < l.MinSize) { n.left = p.right - l.MinSize; n.right = n.left + l.SplitSize; out.clamped = true; }
      else if (extent > l.MaxSize) { n.left = p.right - l.MaxSize; n.right = n.left + l.SplitSize; out.clamped = true; }
      if (mdi && mdi->Width() + (n.left - p.left) < l.SplitSize) { n.left = bar.left; n.right = bar.right; out.clamped = true; }
      break;
    }
    case kAlignTop: {
      const int extent = n.bottom - p.top;
      if (extent < l.MinSize) { n.bottom = p.top + l.MinSize; n.top = n.bottom - l.SplitSize; out.clamped = true; }
      else if (extent > l.MaxSize) { n.bottom = p.top + l.MaxSize; n.top = n.bottom - l.SplitSize; out.clamped = true; }
      if (mdi && mdi->Height() + (p.bottom - n.bottom) < l.SplitSize) { n.top = bar.top; n.bottom = bar.bottom; out.clamped = true; }
      break;
    }
    case kAlignBottom: {
      const int extent = p.bottom - n.top;
      if (extent < l.MinSize) { n.top = p.bottom - l.MinSize; n.bottom = n.top + l.SplitSize; out.clamped = true; }
      else if (extent > l.MaxSize) { n.top = p.bottom - l.MaxSize; n.bottom = n.top + l.SplitSize; out.clamped = true; }
      if (mdi && mdi->Height() + (n.top - p.top) < l.SplitSize) { n.top = bar.top; n.bottom = bar.bottom; out.clamped = true; }
      break;
    }
    // An unknown alignment counts as vertical above: the bar follows y with no limit and is not
    // reported as clamped.
    default:
      break;
  }
  return out;
}

}  // namespace veldrano::controls
