/*
 * Tests the GNOME quick toggles against the fake command runner's settings store. `gnomeDesktop`
 * seeds the keys that a fresh desktop has. Each test builds a fresh PanelScope, adjusts its store
 * and makes a QuickToggles from the scope's dependencies. It then calls `read` and `change` and
 * checks what the store holds afterwards. Further tests check each key the toggles write against
 * the schema XML files installed on the machine, and check the list parser on the shapes gsettings
 * prints.
 */
#include "PanelDoubles.h"
#include "tray/QuickToggles.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using T = QuickToggles;

// The keys of GNOME 43 to 46 the toggles use, in a settings store as a fresh desktop has them.
void gnomeDesktop(FakeCommandRunner &store, bool desktopIconsExtension = true, bool gtk4 = true)
{
    // "@as []" is the GVariant text of an empty string array, as gsettings prints an empty list.
    store.addKey("org.gnome.shell", "disabled-extensions", "@as []");
    // Leaving this key out makes the extension count as not installed, which the second test
    // relies on.
    if (desktopIconsExtension)
        store.addKey("org.gnome.shell.extensions.ding", "show-home", "true");
    store.addKey("org.gnome.desktop.interface", "color-scheme", "'default'");
    // Without the GTK 4 key, hidden files must still toggle through the GTK 3 key alone.
    if (gtk4)
        store.addKey("org.gtk.gtk4.Settings.FileChooser", "show-hidden", "false");
    store.addKey("org.gtk.Settings.FileChooser", "show-hidden", "false");
    store.addKey("org.gnome.desktop.notifications", "show-banners", "true");
}

// For each case, the toggle first reads the opposite of `on` and is enabled. The change does not
// fail, the store holds each expected value, and a fresh read agrees with what the change showed.
TEST(GnomeTogglesTest, EachToggleChangesTheKeyTheDesktopReadsAndShowsWhatItReadsBack)
{
    struct Change {
        const char *schema;
        const char *key;
        const char *value; // after the click
    };
    struct Case {
        const char *name;
        T::Toggle toggle;
        std::function<void(FakeCommandRunner &)> desktop;
        std::vector<Change> changes;
        bool on;
    };
    const auto plain = [](FakeCommandRunner &store) { gnomeDesktop(store); };
    const Case cases[] = {
        {"hide desktop icons",
         T::DesktopIcons,
         plain,
         {{"org.gnome.shell", "disabled-extensions", "['ding@rastersoft.com']"}},
         true},
        {"show them again, the user's own list kept",
         T::DesktopIcons,
         [](FakeCommandRunner &store) {
             gnomeDesktop(store);
             // addKey replaces the seeded empty list. The escaped quote in the user's own entry
             // checks that removing ding keeps that entry with its quoting intact.
             store.addKey("org.gnome.shell", "disabled-extensions", "['ding@rastersoft.com', 'it\\'s@mine']");
         },
         {{"org.gnome.shell", "disabled-extensions", "['it\\'s@mine']"}},
         false},
        {"dark mode", T::DarkMode, plain, {{"org.gnome.desktop.interface", "color-scheme", "'prefer-dark'"}}, true},
        {"hidden files in GTK 4 and GTK 3",
         T::HiddenFiles,
         plain,
         {{"org.gtk.gtk4.Settings.FileChooser", "show-hidden", "true"},
          {"org.gtk.Settings.FileChooser", "show-hidden", "true"}},
         true},
        {"hidden files with GTK 3 alone",
         T::HiddenFiles,
         [](FakeCommandRunner &store) { gnomeDesktop(store, true, false); },
         {{"org.gtk.Settings.FileChooser", "show-hidden", "true"}},
         true},
        {"do not disturb",
         T::DoNotDisturb,
         plain,
         {{"org.gnome.desktop.notifications", "show-banners", "false"}},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new scope for each case keeps one case's store and calls away from the next. The
        // desktop name has a prefix before GNOME.
        PanelScope scope("ubuntu:GNOME");
        c.desktop(*scope.commands);
        QuickToggles toggles(scope.deps());
        const T::State before = toggles.read(c.toggle);
        EXPECT_TRUE(before.enabled);
        EXPECT_EQ(before.on, !c.on);
        const T::Outcome outcome = toggles.change(c.toggle);
        EXPECT_FALSE(outcome.failed);
        EXPECT_EQ(outcome.shown.on, c.on);
        for (const Change &change : c.changes)
            EXPECT_EQ(scope.commands->value(change.schema, change.key), change.value) << change.schema;
        EXPECT_EQ(toggles.read(c.toggle).on, c.on);
    }
}

TEST(GnomeTogglesTest, WhatCannotWorkIsDisabledWithTheReasonAndARefusedWriteIsShownAsItIs)
{
    {
        PanelScope scope("GNOME");
        gnomeDesktop(*scope.commands, false);
        const T::State icons = QuickToggles(scope.deps()).read(T::DesktopIcons);
        EXPECT_FALSE(icons.enabled);
        EXPECT_EQ(icons.toolTip, "GNOME shows desktop icons only with the Desktop Icons NG extension, which is not "
                                 "installed");
        // The toggle is disabled before the extensions list is ever fetched.
        EXPECT_FALSE(scope.commands->lines().contains("gsettings get org.gnome.shell disabled-extensions"));
    }
    {
        PanelScope scope("GNOME");
        gnomeDesktop(*scope.commands);
        // A single quoted string where a list belongs disables the toggle rather than being
        // rewritten.
        scope.commands->addKey("org.gnome.shell", "disabled-extensions", "'ding@rastersoft.com'");
        const T::State icons = QuickToggles(scope.deps()).read(T::DesktopIcons);
        EXPECT_FALSE(icons.enabled);
        EXPECT_EQ(icons.toolTip, "Not available: org.gnome.shell disabled-extensions is not a list");
    }
    {
        // A locked-down key: the write is refused and the toggle shows what the desktop still has.
        PanelScope scope("GNOME");
        gnomeDesktop(*scope.commands);
        // The store refuses `set` for this key, so the change fails and the toggle reads back the
        // unchanged off state while staying enabled.
        scope.commands->readOnly = {"org.gnome.desktop.interface color-scheme"};
        const T::Outcome outcome = QuickToggles(scope.deps()).change(T::DarkMode);
        EXPECT_TRUE(outcome.failed);
        EXPECT_FALSE(outcome.shown.on);
        EXPECT_TRUE(outcome.shown.enabled);
    }
    {
        // One of the two file-chooser keys refused: the click failed, though one changed.
        PanelScope scope("GNOME");
        gnomeDesktop(*scope.commands);
        // Only the GTK 3 key is locked, yet the whole change counts as failed.
        scope.commands->readOnly = {"org.gtk.Settings.FileChooser show-hidden"};
        EXPECT_TRUE(QuickToggles(scope.deps()).change(T::HiddenFiles).failed);
    }
}

// The keys of every schema installed in `folder`, by schema id.
std::map<QString, std::set<QString>> installedSchemas(const QString &folder)
{
    // Parses each `*.gschema.xml` file in the folder. A `schema` element starts a new current id,
    // and each later `key` element is filed under it. Files that cannot be opened are skipped.
    std::map<QString, std::set<QString>> schemas;
    for (const QString &name : QDir(folder).entryList({"*.gschema.xml"}, QDir::Files)) {
        QFile file(folder + '/' + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        QString schema;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Indexing with [] creates an empty key set, so a schema with no keys still counts as
            // installed.
            if (xml.name() == QLatin1String("schema"))
                schemas[schema = xml.attributes().value("id").toString()];
            else if (xml.name() == QLatin1String("key") && !schema.isEmpty())
                schemas[schema].insert(xml.attributes().value("name").toString());
        }
    }
    return schemas;
}

// A key the toggles write must be one the desktop's schemas have: a key nobody declares
// would do nothing. Checked against the schemas installed
// here; a schema that is not installed cannot be checked.
TEST(GnomeTogglesTest, EveryKeyIsOneTheInstalledSchemasHave)
{
    // The result depends on the machine: the test skips when no schemas are installed there.
    const QString folder = "/usr/share/glib-2.0/schemas";
    const std::map<QString, std::set<QString>> schemas = installedSchemas(folder);
    if (schemas.empty())
        GTEST_SKIP() << "no GSettings schemas installed in " << folder.toStdString();
    // A key is dead only when its schema is installed and lacks it. A key in a schema that is not
    // installed is never dead, because it cannot be checked.
    const auto dead = [&](const QString &schema, const QString &key) {
        const auto found = schemas.find(schema);
        return found != schemas.end() && !found->second.count(key);
    };
    // Shows that `dead` can return true at all; otherwise the test could pass on a check that
    // never fails.
    if (schemas.count("org.gnome.desktop.interface")) {
        EXPECT_TRUE(dead("org.gnome.desktop.interface", "no-such-key")) << "the check finds a key that is not there";
    }

    int checked = 0;
    for (int toggle = 0; toggle < T::count; ++toggle) {
        for (const DesktopSetting &setting : T::desktopSettings("GNOME", T::Toggle(toggle))) {
            SCOPED_TRACE((setting.group() + ' ' + setting.key()).toStdString());
            EXPECT_FALSE(dead(setting.group(), setting.key()));
            // Counts only keys whose schema was found, so a run where nothing could be checked is
            // skipped rather than reported as passed.
            checked += schemas.count(setting.group()) ? 1 : 0;
        }
    }
    if (checked == 0)
        GTEST_SKIP() << "none of the toggles' schemas is installed";
}

TEST(GnomeTogglesTest, ListValuesRoundTripAsGsettingsPrintsThem)
{
    struct Case {
        const char *text;
        std::optional<QStringList> list;
    };
    // Both quote styles and an escaped quote parse. A missing closing quote, a value that is not a
    // list, and an unquoted word give no list.
    const Case cases[] = {
        {"@as []", QStringList{}},
        {"[]", QStringList{}},
        {"['a@b', 'c@d']", QStringList{"a@b", "c@d"}},
        {"[\"x\", 'it\\'s']", QStringList{"x", "it's"}},
        {"['unterminated]", std::nullopt},
        {"true", std::nullopt},
        {"[a]", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DesktopSetting::parseList(c.text), c.list);
        // Only lists that parse are written back out with listText and parsed again, which must
        // give the same list.
        if (c.list) {
            EXPECT_EQ(DesktopSetting::parseList(DesktopSetting::listText(*c.list)), c.list);
        }
    }
}

} // namespace
