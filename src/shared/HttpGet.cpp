/*
 * Runs one GET synchronously by spinning a private event loop that quits when the reply finishes,
 * when the deadline timer fires, or once more than maxBytes have been received. The reply is then
 * judged, its body kept only when complete and within the limit, and aborted before the manager
 * goes out of scope.
 */
#include "shared/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

HttpGet::Answer HttpGet::fetch(const QUrl &address, int timeoutMs, qint64 maxBytes)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    // Always goes to the network, never answering from a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > maxBytes)
            loop.quit();
    });
    deadline.start(timeoutMs);
    // A reply already finished would not signal again, so the loop would wait for the deadline.
    if (!reply->isFinished())
        loop.exec();

    Answer answer;
    // A reply stopped by the timer or the size limit is not finished, so its body stays empty.
    answer.finished = reply->isFinished() && reply->bytesAvailable() <= maxBytes;
    answer.error = reply->error();
    if (answer.finished)
        answer.body = reply->readAll();
    // Stops any transfer still running when the loop quit early.
    reply->abort();
    return answer;
}
