/*
 * Decides what the update window shows. versionChangeAt turns an empty address into NoUpdateList
 * and an unreachable site into NoNetwork. After that, fetchVersionList downloads and parses the
 * list, and whatIsNewVersionDiff compares its VersionCheck with the local one. Every failure after
 * the reachability test, from a refused scheme to an unreadable body, gives an invalid value,
 * which also ends as NoNetwork. getVersionChange supplies the configured address, the network
 * probe and the installed VersionCheck setting.
 */
#include "about/UpdateCheck.h"

#include "about/WebAddresses.h"
#include "platform/PropertyList.h"
#include "platform/SettingsList.h"
#include "shared/HttpGet.h"
#include "shared/NetworkProbe.h"

#include <QHostAddress>

namespace {

bool mayFetchFrom(const QUrl &address)
{
    // An https address also needs a host, so one with an empty host is refused.
    if (address.scheme() == QLatin1String("https"))
        return !address.host().isEmpty();
    // Plain http never leaves the machine, so nobody between can change the answer.
    const QString host = address.host();
    return address.scheme() == QLatin1String("http")
           && (host == QLatin1String("localhost") || QHostAddress(host).isLoopback());
}

} // namespace

UpdateAnswer UpdateCheck::getVersionChange()
{
    return versionChangeAt(
        WebAddresses::getUrl("IniURL"), [] { return NetworkProbe::isReachable(); },
        versionNumber(platform::SettingsList::value("VersionCheck")));
}

UpdateAnswer UpdateCheck::versionChangeAt(const QString &address, const std::function<bool()> &reachable,
                                          qint64 localVersion)
{
    // Builds for a distribution ship without an address: their updates come from its packages.
    if (address.isEmpty()) {
        UpdateAnswer answer;
        answer.panel = UpdateAnswer::NoUpdateList;
        return answer;
    }
    // A default-built answer is NoNetwork.
    if (!reachable())
        return {};
    return whatIsNewVersionDiff(fetchVersionList(QUrl(address)), localVersion);
}

QVariant UpdateCheck::fetchVersionList(const QUrl &address, int timeout)
{
    if (!mayFetchFrom(address))
        return {};
    // maxListBytes is passed as the limit on the body.
    const HttpGet::Answer answer = HttpGet::fetch(address, timeout, maxListBytes);
    if (!answer.finished || answer.error != QNetworkReply::NoError)
        return {};
    const QVariant list = platform::PropertyList::fromData(answer.body);
    // A body that parses but is not a dictionary, such as an array, is rejected.
    return list.typeId() == QMetaType::QVariantMap ? list : QVariant();
}

UpdateAnswer UpdateCheck::whatIsNewVersionDiff(const QVariant &remote, qint64 localVersion)
{
    UpdateAnswer answer;
    if (remote.typeId() != QMetaType::QVariantMap)
        return answer;
    const QVariantMap list = remote.toMap();
    // Equal numbers count as up to date: with a local 120, a remote 120 gives UpToDate and a
    // remote 121 gives NewVersion. A missing or unreadable remote number reads as 0, so it never
    // beats a local version of 0 or more.
    if (versionNumber(list.value("VersionCheck")) <= localVersion) {
        answer.panel = UpdateAnswer::UpToDate;
        return answer;
    }
    answer.panel = UpdateAnswer::NewVersion;
    // A Version that is not text leaves the name empty.
    answer.version =
        list.value("Version").typeId() == QMetaType::QString ? list.value("Version").toString() : QString();
    // The notes are numbered from 1; the first gap or a value that is not text ends them.
    for (int j = 1;; ++j) {
        // With keys "1", "2" and "4", only two notes are read.
        const QVariant note = list.value(QString::number(j));
        if (note.typeId() != QMetaType::QString)
            break;
        answer.notes.append(note.toString());
    }
    return answer;
}

qint64 UpdateCheck::versionNumber(const QVariant &value)
{
    // Both integer widths are accepted, since a parsed list may hold either.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // Surrounding spaces are allowed: " 42 " gives 42, while "4.2" fails and gives 0.
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? number : 0;
    }
    return 0;
}
