#pragma once

#include <QByteArray>
#include <QStringList>

// The Chromium family's "Local State" file, a JSON object kept in the user-data folder.
namespace LocalState {

// The most of the file that is read; a real one is a few kilobytes to a few hundred.
constexpr qint64 maxBytes = 16 << 20;

// The keys of "profile"."info_cache": the folder names of the profiles the browser knows,
// sorted. Empty for text that is not such an object. The keys are names from a file: the
// caller proves each one before using it as a folder.
QStringList profileKeys(const QByteArray &json);

} // namespace LocalState
