/*
 * Copies a bundled tool into a fresh temporary folder that other users can enter, so the tool can
 * be run as someone else. The constructor checks the folder in order: it must exist, be widened to
 * mode 0755 and be reachable from the root. It then copies and opens up the tool, and points each
 * sanitizer's suppressions option at a readable copy. The first failure writes refusal_ and
 * returns early, leaving program_ and environment_ as they were.
 */
#include "StagedTool.h"

#include "platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// Whether every folder from the root down to `path` lets others through.
bool othersReach(const QString &path)
{
    // Climbs from the absolute path through each parent, for example /tmp/x, then /tmp, then /,
    // and stops with true only once "/" itself has passed.
    for (QString at = QFileInfo(path).absoluteFilePath();; at = QFileInfo(at).path()) {
        struct stat st {};
        // A folder that cannot be stat'ed counts as unreachable, the same as one without execute
        // permission for others.
        if (stat(QFile::encodeName(at).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (at == "/")
            return true;
    }
}

} // namespace

StagedTool::StagedTool(const QString &name)
{
    // Mode 0755 lets other users list and enter the folder, and the ancestor walk then confirms
    // they can reach it at all.
    if (!dir_.isValid()
        || !QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                   | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup)
        || !othersReach(dir_.path())) {
        refusal_ = "no temporary folder that other users reach (" + QDir::tempPath().toStdString()
                   + "); set TMPDIR to one to run this test";
        return;
    }
    program_ = dir_.path() + "/" + name;
    // The tool gets 0755 so others can execute it, not just read it.
    if (!QFile::copy(platform::Bundle::toolPath(name), program_)
        || !QFile::setPermissions(program_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup)) {
        refusal_ = "the tool " + name.toStdString() + " could not be copied into " + dir_.path().toStdString();
        return;
    }
    // A sanitizer that cannot read the suppressions it is given ends the tool.
    environment_ = QProcessEnvironment::systemEnvironment();
    // Sanitizer options are colon-separated, so the path runs up to the next colon: in
    // "halt_on_error=1:suppressions=/a/b.supp" it captures "/a/b.supp". Only the first match in
    // each variable is rewritten.
    static const QRegularExpression suppressions("suppressions=([^:]+)");
    for (const char *variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        QString options = environment_.value(variable);
        const QRegularExpressionMatch match = suppressions.match(options);
        if (!match.hasMatch())
            continue;
        const QString copy = dir_.path() + "/" + variable + ".supp";
        QFile::copy(match.captured(1), copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);
        // QString::replace edits options in place, and the changed string is stored back under the
        // same variable.
        environment_.insert(variable, options.replace(match.capturedStart(1), match.capturedLength(1), copy));
    }
}
