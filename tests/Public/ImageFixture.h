#pragma once

#include "platform/Bundle.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A bundle whose images are solid rectangles of the colours a test names, so that the colour
// sampled from a grab tells which image was drawn. Puts the real bundle back when it goes.
class ImageFixture {
public:
    ImageFixture() { QDir(dir_.path()).mkpath("images"); platform::Bundle::setDirs(dir_.path(), {}); }
    ~ImageFixture() { platform::Bundle::setDirs({}, {}); }

    void add(const QString &name, const QColor &color, int width = 40, int height = 20)
    {
        QFile file(dir_.path() + "/images/" + name + ".svg");
        file.open(QIODevice::WriteOnly);
        file.write(QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                           "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>")
                       .arg(width)
                       .arg(height)
                       .arg(color.name())
                       .toUtf8());
        platform::Bundle::setDirs(dir_.path(), {});
    }

private:
    QTemporaryDir dir_;
};
