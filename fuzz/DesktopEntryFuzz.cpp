// Desktop entries come from any folder the user or a package can write: the applications
// folders (Quit APPs, the Uninstaller) and the autostart folder (Startup Items).
#include "platform/DesktopEntry.h"
#include "platform/ExecProgram.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto entry = platform::DesktopEntry::parse(text)) {
        for (const char *key : {"Type", "Name", "Exec", "TryExec", "Icon", "Hidden", "NoDisplay"})
            entry->value(QLatin1String(key));
        entry->boolean("Hidden");
        const std::string exec = entry->value("Exec").toStdString();
        platform::ExecProgram::split(exec);
        platform::ExecProgram::resolve(exec, "/nonexistent-home", {"/nonexistent-bin"});
    }

    // What Pumicor writes must read back as it was meant.
    const QString value = QString::fromUtf8(text);
    if (value.isEmpty())
        return 0;
    const QByteArray written =
        "[Desktop Entry]\nType=Application\nName=" + platform::DesktopEntry::escapeValue(value).toUtf8() + "\nExec="
        + platform::DesktopEntry::escapeValue(platform::DesktopEntry::quoteExecArgument(value)).toUtf8() + "\n";
    const auto back = platform::DesktopEntry::parse(written);
    if (!back || back->value("Name") != value)
        std::abort();
    return 0;
}
