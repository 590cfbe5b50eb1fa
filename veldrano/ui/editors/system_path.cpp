/*
 * Converts paths between byte strings and QString through QFile's file name encoding, in both
 * directions.
 */
#include "veldrano/ui/editors/system_path.h"

#include <QFile>

namespace veldrano::editors {

QString PathToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string PathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace veldrano::editors
