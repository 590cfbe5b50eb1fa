#pragma once
// The Font command's dialog.
#include <QFont>
#include <optional>

class QWidget;

namespace veldrano::ui {

// `font` with the name of its family's style that matches its slant and
// weight: the font dialog selects a style by name, and without one it may
// open on an oblique face, which OK would then hand back.
QFont WithMatchingStyleName(QFont font);

// The chosen font; nullopt for a cancel.
std::optional<QFont> ChooseFont(const QFont& current, QWidget* parent);

}  // namespace veldrano::ui
