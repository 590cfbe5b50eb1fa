#pragma once
// The two collapsible panels: xFrame (300-twip header, collapses to 315
// twips) and xFrameMod (350-twip header with hover and pressed looks, used as
// a panel-style push button).
#include "veldrano/ui/controls/panel_frame.h"

namespace veldrano::controls {

class xFrame : public PanelFrame {
  Q_OBJECT
 public:
  explicit xFrame(const QString& name, QWidget* parent = nullptr)
      : PanelFrame(PanelKind::Frame, name, parent) {}
};

class xFrameMod : public PanelFrame {
  Q_OBJECT
 public:
  explicit xFrameMod(const QString& name, QWidget* parent = nullptr)
      : PanelFrame(PanelKind::FrameMod, name, parent) {}
};

}  // namespace veldrano::controls
