#pragma once

#include "platform/FileRef.h"
#include "platform/StandardFolders.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QFont;
class QPixmap;
class QUrl;

namespace platform {
class MountTable;
class SystemVersion;
} // namespace platform

// Stateless helpers every tool uses; no instances.
class CommonUtilities {
public:
    CommonUtilities() = delete;

    // --- Size texts and folder sizing ---

    // Size texts count in 1000-based units and read the same under every locale.
    // "0.00 KB" for 0; KB up to 999,999 bytes, MB up to 999,999,999, GB above (never TB).
    static QString convertVolSpace(uint64_t bytes);
    // "%.0f byte" up to 999, then KB, MB, GB and TB.
    static QString longlongDiskSize(int64_t bytes);
    static QString longlongConvertVolSpace(int64_t bytes);
    // Reads a size text back. The number passes through single precision and the product
    // is truncated, so "0.29 KB" gives 289; anything that is not a size text gives 0.
    static uint64_t volSpaceFromString(const QString &text);
    // Total logical size of the files below a folder (links and folders count their own
    // size only), or the size of a file or link; read through a catalog the caller holds (a
    // worker copies it when it starts), and nothing counted on the pseudo file systems of
    // `mounts`.
    static uint64_t sizeOfFileRef(const platform::FileRef &ref, platform::Catalog &catalog,
                                  const platform::MountTable &mounts);
    // The same for one of many items of a scan: `counted` holds the files with several names
    // and the folders that earlier items of the scan counted, which count nothing here, and
    // gets this item's.
    static uint64_t sizeOfFileRef(const platform::FileRef &ref, platform::Catalog &catalog,
                                  const platform::MountTable &mounts, platform::IdentitySet &counted);
    static platform::FileRef fsref(const std::string &path);

    // --- Junk, trash and application folder lists ---

    // Appends the root folders of junk category `index` (0 System Junk ... 5 Xcode Junk)
    // that are not listed yet; any other index appends nothing.
    static void folderPath(int64_t index, std::vector<std::string> &paths);
    // The name of the application whose cache folder this is, for a folder of App Junk
    // (a Flatpak's "~/.var/app/<id>/cache", a Snap's "~/snap/<name>/common/.cache"): the
    // Name of its desktop entry, else its id or snap name; empty for any other folder.
    static QString appJunkOwner(const std::string &folder);
    static void trashPaths(std::vector<std::string> &paths);
    // The trash folders of trashPaths, each with who it was when its rules were checked.
    static std::vector<platform::TrashFolder> trashFolders();
    static void cleanerxCode(std::vector<std::string> &paths);
    static std::string userName();
    static std::vector<std::string> applicationPaths();

    // --- System version, settings-list fonts and small helpers ---

    // major * 100 + minor of what `system` says (10.9 gives 1009, 13.0 gives 1300); 1000 when
    // it cannot say.
    static int32_t getSystemVersion(platform::SystemVersion &system);
    // Fills the places given (each may be null); 10.0.0 when `system` cannot say.
    static void getSystemVersionMajor(platform::SystemVersion &system, uint32_t *major, uint32_t *minor,
                                      uint32_t *bugFix);

    // The program's three faces, kept by name in the settings list ("FontLight",
    // "FontRegular", "FontBold"); a write does nothing when there is no settings list.
    static void writLightFont(const QFont &font);
    static void writRegularFont(const QFont &font);
    static void setBoldFont(const QFont &font);
    // The stored name (platform::fontWithName turns it into a font), or a null text.
    static QString getLightFontName();
    static QString getRegularFontName();
    static QString getBoldFontName();

    // Whether the maker's site answers with any data within 5 seconds. Blocks the calling
    // thread (call it off the main thread); any thread with or without an event loop.
    static bool isNetworkReachable();
    static bool isNetworkReachable(const QUrl &address, int timeoutMs);

    // Rich text for a QLabel: `mainStr` in `mainColor` and `normalFont`, with the first
    // occurrence of `changeStr` in `changeColor` and `font`'s face at `fontFloat` pixels, the
    // paragraph centred. When `changeStr` does not occur, "Failed _1" is logged and the whole
    // text is in the main colour and normal font, not centred. Texts are escaped.
    static QString setStringFontWithMainStr(const QString &mainStr, const QColor &mainColor, const QString &changeStr,
                                            const QColor &changeColor, const QFont &font, const QFont &normalFont,
                                            float fontFloat);

    // Scales `image` itself to 120 x 120 (turned upside down when `flipFlag`) and answers a copy.
    static QPixmap get120X120BigImage(QPixmap &image, bool flipFlag);
};

// A colour from 0-255 device RGB components and an alpha from 0 to 1.
QColor getColor(float red, float green, float blue, float alpha);
