#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

// A dictionary Pumicor keeps for the user in the config folder (the defaults, the changed
// settings). A file there that cannot be read as one (bad syntax, too deep, the wrong root
// type) is renamed to "<name>.bad-<date>" with one log line, so the program starts from its
// defaults and the next write never silently replaces what the user had.
class UserPropertyList {
public:
    enum class State {
        Read,     // the file was read (or there was none)
        SetAside, // a bad file was moved out of the way
        Stuck,    // a bad file could not be moved: it must not be written over
    };

    explicit UserPropertyList(QString path) : path_(std::move(path)) {}

    // The dictionary, empty when there is none or it was bad.
    QVariantMap read(State *state = nullptr) const;
    // Stores one value over what the file holds; false when it cannot be written, or when a
    // bad file there could not be set aside.
    bool setValue(const QString &key, const QVariant &value) const;

private:
    QString path_;
};

} // namespace platform
