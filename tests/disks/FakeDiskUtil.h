#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace platform {
class Bundle;
}

// A `diskutil` script in a bundle of its own, installed into the services for the object's
// life: "list" and "info" answer from the property lists the test sets, every other verb
// prints what the test sets and ends with its status. Every run's arguments are logged.
class FakeDiskUtil {
public:
    FakeDiskUtil();
    ~FakeDiskUtil();

    // A description as "info" prints it (and the listing repeats it).
    static QVariantMap volume(const QString &identifier, const QVariantMap &extra = {});

    // The "list" answer: one entry per disk, each with the keys given.
    void setDisks(const QVariantList &disks);
    void setInfo(const QString &identifier, const QVariantMap &info);
    // "info" on that device answers this much later.
    void delayInfo(const QString &identifier, double seconds);
    // Output and exit status of a verb other than list and info.
    void setAnswer(const QString &verb, int status, const QByteArray &out = {}, const QByteArray &err = {});
    // The verb waits, after its output, until release(verb) is called.
    void holdUntilReleased(const QString &verb);
    void release(const QString &verb);

    // Every run so far, oldest first.
    QList<QStringList> runs() const;
    // The runs of one verb.
    QList<QStringList> runsOf(const QString &verb) const;
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    std::shared_ptr<platform::Bundle> saved_;
};
