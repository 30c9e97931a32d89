#pragma once

#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A bundle of the test's own: images that are solid rectangles of the colours a test names
// (the colour sampled from a grab tells which image was drawn) and a settings list. Puts the
// real bundle back when it goes.
class BundleFixture {
public:
    BundleFixture() { QDir(dir_.path()).mkpath("images"); platform::Bundle::setDirs(dir_.path(), {}); }
    ~BundleFixture() { platform::Bundle::setDirs({}, {}); }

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

    void settings(const QVariantMap &values)
    {
        platform::PropertyList::write(dir_.path() + "/StringMessage.plist", values);
    }

private:
    QTemporaryDir dir_;
};
