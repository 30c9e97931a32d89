/*
 * Builds a throwaway autostart setup for the startup-item tests. The constructor records three XDG
 * variables, points the data home and data dirs into the temporary tree, reports a GNOME session
 * and fills the folder set. The destructor puts each variable back as it was, or unsets it if it
 * was not set before. The path helpers map names onto the tree, `application` writes a minimal
 * desktop entry, and `execArguments` splits an Exec value into words.
 */
#include "AutostartFixture.h"

#include "startup/AutostartEntries.h"

#include <QDir>

namespace {

constexpr const char *variables[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"};

} // namespace

AutostartFixture::AutostartFixture()
{
    // Each variable's set flag is kept along with its value, so the destructor can tell an unset
    // variable from one that was set to an empty value.
    for (const char *name : variables)
        saved_[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(tree.path("data")));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(tree.path("system")));
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    // The user folder comes first, then the two system folders in this order; the third member is
    // left value-initialised.
    folders = {tree.path("config/autostart"), {tree.path("etc/xdg/autostart"), tree.path("usr/etc/xdg/autostart")}, {}};
}

StartupItemsDeps AutostartFixture::deps() const
{
    StartupItemsDeps deps;
    deps.folders = folders;
    return deps;
}

AutostartFixture::~AutostartFixture()
{
    for (const auto &[name, value] : saved_) {
        if (value.first)
            qputenv(name, value.second);
        else
            qunsetenv(name);
    }
}

std::string AutostartFixture::autostart(const std::string &name) const
{
    // An empty name gives the folder itself, with no trailing slash; "x.desktop" gives
    // config/autostart/x.desktop.
    return tree.path("config/autostart" + (name.empty() ? std::string() : '/' + name));
}

std::string AutostartFixture::systemAutostart(const std::string &name) const
{
    return tree.path("etc/xdg/autostart/" + name);
}

std::string AutostartFixture::application(const std::string &id, const std::string &name)
{
    // Name, Icon and the Exec command all take the given name, and the desktop-file id becomes the
    // file name under system/applications.
    return tree.file("system/applications/" + id,
                     "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name + " %U\nIcon=" + name + "\n");
}

QStringList AutostartFixture::entries() const
{
    // QDir::System is included so that entries which are not plain regular files are still
    // counted; any other extension is left out.
    return QDir(QString::fromStdString(autostart())).entryList({"*.desktop"}, QDir::Files | QDir::System, QDir::Name);
}

QStringList execArguments(const QString &exec)
{
    QStringList arguments;
    QString word;
    // `inWord` marks that a word has begun even if it is still empty, so `a "" b` yields three
    // arguments and the middle one is empty.
    bool quoted = false, inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // Inside quotes a backslash takes the next character literally; a backslash at the
            // very end is kept as it is.
            if (c == '\\' && i + 1 < exec.size())
                word += exec[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == ' ') {
            if (inWord)
                arguments << word;
            word.clear();
            inWord = false;
            continue;
        } else if (c == '"') {
            quoted = true;
        } else {
            word += c;
        }
        // Any other character, and an opening or closing quote, marks that a word has begun.
        inWord = true;
    }
    if (inWord)
        arguments << word;
    // `%%` is collapsed only after the split and only in each word; "100%%" becomes "100%", while
    // codes such as %U stay as they are.
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%%"), QLatin1String("%"));
    return arguments;
}
