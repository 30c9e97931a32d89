/*
 * Gathers the system-facing helpers: the system version, font names in the settings list, a
 * network probe, label rich text and pixmap scaling. The font writers and readers pair up through
 * the same key strings, using writeFont and readFontName. The network probe takes its address from
 * the "IniURL" of the settings list's "en" map and fetches it with HttpGet. The rich text builders
 * turn colours and fonts into inline CSS for a QLabel.
 */
#include "shared/CommonUtilities.h"

#include "shared/HttpGet.h"

#include "platform/FontName.h"
#include "platform/Log.h"
#include "platform/SettingsList.h"
#include "platform/SystemVersion.h"

#include <QFont>
#include <QPixmap>
#include <QTransform>
#include <QUrl>

#include <limits>

namespace {

constexpr int networkProbeTimeoutMs = 5000;

// The host of the update list, the one place the program fetches from; none when no update
// address is configured.
QUrl networkProbeAddress()
{
    // A missing map or key gives an empty URL with no host, hence no probe.
    const QUrl list(platform::SettingsList::read().value("en").toMap().value("IniURL").toString());
    if (list.host().isEmpty())
        return {};
    QUrl probe;
    probe.setScheme(list.scheme());
    probe.setHost(list.host());
    probe.setPort(list.port());
    probe.setPath("/");
    return probe;
}

void writeFont(const char *key, const QFont &font)
{
    platform::SettingsList::setValue(QLatin1String(key), platform::fontName(font));
}

QString readFontName(const char *key)
{
    const QVariant value = platform::SettingsList::value(QLatin1String(key));
    // A missing key or a value of another type gives a null text.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString cssColor(const QColor &color)
{
    // Channels are 0-255 and alpha has three decimals: opaque red gives "rgba(255,0,0,1.000)".
    return QString("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

QString cssFont(const QFont &font, qreal pixelSize)
{
    // Rich text takes whole pixels only: "20.0px" would be ignored.
    return QString("font-family:'%1'; font-size:%2px; font-weight:%3; font-style:%4")
        .arg(font.family().toHtmlEscaped())
        .arg(qRound(pixelSize))
        .arg(font.weight())
        .arg(font.italic() ? "italic" : "normal");
}

qreal pixelSizeOf(const QFont &font)
{
    // A pixel size is preferred. Otherwise the point size is used as a pixel count unchanged, and
    // 13 when neither is set.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() > 0 ? font.pointSizeF() : 13;
}

} // namespace

void CommonUtilities::getSystemVersionMajor(platform::SystemVersion &system, uint32_t *major, uint32_t *minor,
                                            uint32_t *bugFix)
{
    platform::SystemVersion::Numbers numbers;
    // Any nonzero error is logged and 10.0.0 is used instead.
    if (const long error = system.query(numbers); error != 0) {
        platform::log(QString("Unable to obtain system version: %1").arg(error));
        numbers = {10, 0, 0};
    }
    if (major)
        *major = numbers.major;
    if (minor)
        *minor = numbers.minor;
    if (bugFix)
        *bugFix = numbers.bugFix;
}

int32_t CommonUtilities::getSystemVersion(platform::SystemVersion &system)
{
    uint32_t major = 0, minor = 0;
    getSystemVersionMajor(system, &major, &minor, nullptr);
    // A minor below 10 is padded to two digits: 10.9 gives "1009" and 13.0 gives "1300". A minor
    // of 100 or more adds digits: 10.123 gives "10123".
    const QString text = QString::number(major) + (minor < 10 ? "0" : "") + QString::number(minor);
    platform::log("verSion----------" + text);
    return text.toInt();
}

void CommonUtilities::writLightFont(const QFont &font)
{
    writeFont("FontLight", font);
}

void CommonUtilities::writRegularFont(const QFont &font)
{
    writeFont("FontRegular", font);
}

void CommonUtilities::setBoldFont(const QFont &font)
{
    writeFont("FontBold", font);
}

QString CommonUtilities::getLightFontName()
{
    return readFontName("FontLight");
}

QString CommonUtilities::getRegularFontName()
{
    return readFontName("FontRegular");
}

QString CommonUtilities::getBoldFontName()
{
    return readFontName("FontBold");
}

bool CommonUtilities::isNetworkReachable()
{
    const QUrl address = networkProbeAddress();
    // Without a configured address this answers false without touching the network.
    return address.isValid() && isNetworkReachable(address, networkProbeTimeoutMs);
}

bool CommonUtilities::isNetworkReachable(const QUrl &address, int timeoutMs)
{
    // An answer counts even when it is an error page: the site was reached.
    const HttpGet::Answer answer = HttpGet::fetch(address, timeoutMs, std::numeric_limits<qint64>::max());
    // A finished request with an empty body still counts as unreachable.
    return answer.finished && !answer.body.isEmpty();
}

QString CommonUtilities::setStringFontWithMainStr(const QString &mainStr, const QColor &mainColor,
                                                  const QString &changeStr, const QColor &changeColor,
                                                  const QFont &font, const QFont &normalFont, float fontFloat)
{
    const QString normalStyle = "color:" + cssColor(mainColor) + "; " + cssFont(normalFont, pixelSizeOf(normalFont));
    // An empty `changeStr` counts as absent, since indexOf would find it at 0.
    const qsizetype at = changeStr.isEmpty() ? -1 : mainStr.indexOf(changeStr);
    if (at < 0) {
        platform::log(QStringLiteral("Failed _1: the emphasised text \"%1\" is not in \"%2\"").arg(changeStr, mainStr));
        return QString("<div style=\"white-space:pre-wrap; %1\">%2</div>").arg(normalStyle, mainStr.toHtmlEscaped());
    }
    const QString changeStyle = "color:" + cssColor(changeColor) + "; " + cssFont(font, fontFloat);
    // The text is split at the first occurrence into before, emphasised and after parts. cssFont
    // rounds `fontFloat` to whole pixels.
    return QString("<div align=\"center\" style=\"white-space:pre-wrap; %1\">%2<span style=\"%3\">%4</span>%5</div>")
        .arg(normalStyle, mainStr.left(at).toHtmlEscaped(), changeStyle, changeStr.toHtmlEscaped(),
             mainStr.mid(at + changeStr.size()).toHtmlEscaped());
}

QPixmap CommonUtilities::get120X120BigImage(QPixmap &image, bool flipFlag)
{
    // A null image is returned untouched.
    if (image.isNull())
        return image;
    const qreal ratio = image.devicePixelRatio();
    // The target is 120 x 120 logical pixels: at ratio 2 the bitmap becomes 240 x 240.
    QPixmap scaled = image.scaled(QSize(120, 120) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (flipFlag)
        scaled = scaled.transformed(QTransform::fromScale(1, -1));
    scaled.setDevicePixelRatio(ratio);
    // The caller's pixmap is replaced by the scaled one before the copy is returned.
    image = scaled;
    return scaled.copy();
}

QColor getColor(float red, float green, float blue, float alpha)
{
    // Each component is divided by 255 (255 gives 1.0), while alpha passes through as given.
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), alpha);
}
