#pragma once
// The faces that the stored settings name, replaced by the faces we ship with.
#include <QFont>
#include <QString>

namespace veldrano::controls {

// The substitute face for a face name; other names are returned unchanged.
QString SubstituteFace(const QString& face);
// A font of the substitute face in the given point size.
QFont MakeFont(const QString& face, double pointSize, bool bold = false, bool italic = false,
               bool underline = false);

}  // namespace veldrano::controls
