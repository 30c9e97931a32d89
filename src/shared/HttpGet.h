#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QUrl>

// One GET that blocks the calling thread (any thread: it runs its own event loop) until the
// answer is in, `timeoutMs` have passed or more than `maxBytes` have come.
class HttpGet {
public:
    struct Answer {
        bool finished = false; // the whole answer came within the limits
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray body; // empty unless finished
    };

    static Answer fetch(const QUrl &address, int timeoutMs, qint64 maxBytes);
};
