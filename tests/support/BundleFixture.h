#pragma once

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "support/Doubles.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A bundle of the test's own: images that are solid rectangles of the colours a test names
// (the colour sampled from a grab tells which image was drawn) and a settings list. Puts the
// real bundle back when it goes.
class BundleFixture {
public:
    BundleFixture() : previous_(platform::services().bundle)
    {
        QDir(dir_.path()).mkpath("images");
        platform::services().bundle = std::make_shared<FixedBundle>(dir_.path(), QString());
    }
    ~BundleFixture() { platform::services().bundle = previous_; }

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
    }

    void settings(const QVariantMap &values)
    {
        platform::PropertyList::write(dir_.path() + "/StringMessage.plist", values);
    }

private:
    QTemporaryDir dir_;
    std::shared_ptr<platform::Bundle> previous_;
};
