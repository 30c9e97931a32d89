#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace platform {

// A path kept as the file system's bytes, turned into text only to show or log it.
inline QString displayPath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Whether the path's bytes come back unchanged from its text: only then may the text stand
// for the path (in an argument list, or where a library looks the path up).
inline bool survivesAsText(const std::string &path)
{
    return QFile::encodeName(displayPath(path)) == QByteArray::fromStdString(path);
}

} // namespace platform
