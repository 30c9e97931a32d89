/*
 * Reads the profile folder names from the "info_cache" object inside "profile" in a Local State
 * JSON.
 */
#include "internet/LocalState.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace LocalState {

QStringList profileKeys(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.object().value("profile").toObject().value("info_cache").toObject().keys();
}

} // namespace LocalState
