#pragma once

#include <QString>

// Drawing an image needs Qt Gui, which platform's core does not link: image() is built into
// the GUI library (BundleImage.cpp).
class QPixmap;
class QSize;

namespace platform {

// The application bundle: its folder of resources and its folder of helper programs. The
// static calls go to the bundle of the services.
class Bundle {
public:
    virtual ~Bundle() = default;
    virtual QString resources() const = 0;
    virtual QString tools() const = 0;

    static QString resourcesDir();
    static QString toolsDir();

    // Path of resource "name.type" in the bundle, or empty when it is not there.
    static QString resourcePath(const QString &name, const QString &type);
    // Path of a helper program, or empty when it is not there.
    static QString toolPath(const QString &name);

    // Image by the name the code uses ("btn_pri", "ic_junk@2x.png"), from images/<base>.svg.
    // A null pixmap when there is no such image. Main thread only. With a size, the vector
    // image is drawn to fit it (aspect kept) instead of scaling a small picture up.
    static QPixmap image(const QString &name);
    static QPixmap image(const QString &name, const QSize &size);
    static bool hasImage(const QString &name);
    // "ic_junk@2x.png" -> "ic_junk"
    static QString imageBaseName(const QString &name);
};

// Resources in share/pumicor and helper programs in libexec/pumicor, both beside the
// executable's bin/ folder (the build tree has the same layout).
class LinuxBundle : public Bundle {
public:
    QString resources() const override;
    QString tools() const override;
};

} // namespace platform
