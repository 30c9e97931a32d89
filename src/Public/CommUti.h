#pragma once

#include "platform/FileRef.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// Stateless helpers every tool uses; no instances.
class CommUti {
public:
    CommUti() = delete;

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
    // size only), or the size of a file or link.
    static uint64_t sizeOfFileRef(const platform::FileRef &ref);
    static platform::FileRef fsref(const std::string &path);

    // --- Junk, trash and application folder lists ---

    // Appends the root folders of junk category `index` (0 System Junk ... 5 Xcode Junk)
    // that are not listed yet; any other index appends nothing.
    static void folderPath(int64_t index, std::vector<std::string> &paths);
    static void trashPaths(std::vector<std::string> &paths);
    static void cleanerxCode(std::vector<std::string> &paths);
    static std::string userName();
    static std::vector<std::string> applicationPaths();
    static std::vector<std::string> widgetPaths();
    static std::vector<std::string> pluginPaths();

    // --- System version, settings-list fonts and small helpers ---
};
