#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>

#include <string>

// The icons of listed applications and files, made on the main thread and kept: a desktop
// entry's own icon (a theme icon name or an image file), else the icon the desktop gives the
// file, else a plain file's.
class EntryIcons {
public:
    QIcon iconFor(const std::string &path, const QString &image);

private:
    QFileIconProvider provider_;
    QHash<QString, QIcon> cache_;
};
