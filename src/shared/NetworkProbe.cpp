#include "shared/NetworkProbe.h"

#include "platform/SettingsList.h"
#include "shared/HttpGet.h"

#include <QUrl>

#include <limits>

namespace {

constexpr int networkProbeTimeoutMs = 5000;

// The host of the update list, the one place the program fetches from; none when no update
// address is configured.
QUrl networkProbeAddress()
{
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

} // namespace

bool NetworkProbe::isReachable()
{
    const QUrl address = networkProbeAddress();
    return address.isValid() && isReachable(address, networkProbeTimeoutMs);
}

bool NetworkProbe::isReachable(const QUrl &address, int timeoutMs)
{
    // An answer counts even when it is an error page: the site was reached.
    const HttpGet::Answer answer = HttpGet::fetch(address, timeoutMs, std::numeric_limits<qint64>::max());
    return answer.finished && !answer.body.isEmpty();
}
