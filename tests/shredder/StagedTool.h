#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <string>

// A copy of a bundle tool that another user can run. The build tree may lie below a home
// only its owner enters (a clone in /root), so the tool, and the sanitizer suppression files
// its environment names, are copied into a temporary folder every user reaches. When the
// temporary folder itself is out of their reach, ready() is false and refusal() says why.
class StagedTool {
public:
    explicit StagedTool(const QString &name);

    bool ready() const { return refusal_.empty(); }
    const std::string &refusal() const { return refusal_; }
    const QString &program() const { return program_; }
    const QProcessEnvironment &environment() const { return environment_; }

private:
    QTemporaryDir dir_;
    QString program_;
    QProcessEnvironment environment_;
    std::string refusal_;
};
