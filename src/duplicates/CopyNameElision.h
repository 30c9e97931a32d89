#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

// How a copy's path reads in a name cell too narrow for it. Elided in the middle, copies of one
// group often read the same ("/home/alice/…s/report-v1.docx" for both Documents and Downloads);
// such copies give up the leading folders they share instead, so that where they differ stays
// in view ("…/Documents/report-v1.docx").
class CopyNameElision {
public:
    CopyNameElision() = delete;

    // The text of `path` in `width` pixels, among the paths of its group's copies (itself included).
    static QString shown(const QString &path, const QStringList &copies, const QFontMetrics &metrics, int width);
};
