#include "internet/RunningBrowsers.h"

QString RunningBrowsers::note() const
{
    return QString("Please close your %1 browser to start clean!").arg(names);
}

void RunningBrowsers::add(const platform::RunningApplication &app)
{
    names = names.isEmpty() ? app.name : names + "," + app.name;
    apps.push_back(app);
}

RunningBrowsers RunningBrowsers::forScan(const std::vector<platform::RunningApplication> &running)
{
    RunningBrowsers found;
    for (const auto &app : running) {
        if (app.name.contains("Safari") || app.name == "Google Chrome" || app.name == "Opera" || app.name == "Firefox")
            found.add(app);
    }
    return found;
}

RunningBrowsers RunningBrowsers::forClean(const std::vector<platform::RunningApplication> &running,
                                          const BrowserList &browsers)
{
    RunningBrowsers found;
    for (const auto &app : running) {
        for (const auto &browser : browsers) {
            if (browser->name == app.name && browser->isSelect != 0)
                found.add(app);
        }
    }
    return found;
}
