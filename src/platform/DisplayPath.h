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

} // namespace platform
