#!/usr/bin/env python3
"""Writes a full desktop into a folder, generated, not copied from a machine: what the pages of
Pumicor read on a desktop with some 3,000 packages, every root of it below OUT_DIR.

At scale 1:
- system/var/lib/dpkg: 3,000 installed packages listing 300,000 files (100 each, with the
  folders they name, in some 25,000 folders that exist below system/; the files themselves
  are not written, as the listing reads only the lists and resolves the folders);
- 250 desktop entries: 150 of packages in system/usr/share/applications (some of them the
  system's own or hidden), 20 Flatpaks of the user's installation and 20 of the system's,
  10 Snaps, 15 AppImages and 15 programs of the home in ~/.local/share/applications, and 20
  launchers of web pages there that belong to nothing;
- a Firefox and a Chromium profile of about 1 GB each: real SQLite databases (100,000 history
  rows each, cookies, downloads, passwords) and cache folders of 25,000 files each that are
  sparse, since the scan only sizes them;
- 40 autostart entries: 10 of the user's, 30 of the system's (one of them switched off);
- proc/: 600 processes with stat, cmdline and cgroup (150 kernel threads, the session's
  services, 40 running applications with their helpers, launched as systemd scopes of the
  desktop, Flatpak and Snap instances with their .flatpak-info);
- ~/.cache: 200,000 sparse cache files in 2,000 folders, for the Junk scan, beside the
  browsers' caches and the Flatpaks' own.

Every count is multiplied by --scale (0.5 and 2 for the growth figures). Runs once per
folder: a complete fixture has a marker and is kept.

Usage: make-desktop.py OUT_DIR [--scale 1.0]
"""
import argparse
import os
import random
import shutil
import sqlite3
import sys
import zlib

USER = "u"


class Desktop:
    def __init__(self, root, scale):
        self.root = root
        self.scale = scale
        self.rng = random.Random(48)
        self.home = os.path.join(root, "home", USER)
        self.system = os.path.join(root, "system")
        self.made_folders = set()

    def n(self, count):
        return max(1, int(round(count * self.scale)))

    def folder(self, path):
        if path not in self.made_folders:
            os.makedirs(path, exist_ok=True)
            self.made_folders.add(path)
        return path

    def write(self, path, text, mode=None):
        self.folder(os.path.dirname(path))
        with open(path, "w" if isinstance(text, str) else "wb") as out:
            out.write(text)
        if mode is not None:
            os.chmod(path, mode)
        return path

    def sparse(self, path, size):
        self.folder(os.path.dirname(path))
        with open(path, "wb") as out:
            out.truncate(size)

    def link(self, path, target):
        self.folder(os.path.dirname(path))
        os.symlink(target, path)

    # ---- packages and their menu entries -------------------------------------------------

    def packages(self):
        count = self.n(3000)
        entries = self.n(150)
        dpkg = os.path.join(self.system, "var/lib/dpkg")
        status = []
        shared = ["/usr/bin", "/usr/share/man/man1", "/usr/share/locale/de/LC_MESSAGES",
                  "/usr/share/locale/fr/LC_MESSAGES", "/usr/share/icons/hicolor/48x48/apps"]
        for folder in shared + ["/usr/share/applications", "/usr/share/doc"]:
            self.folder(self.system + folder)
        for p in range(count):
            name = "firefox-esr" if p == 0 else "chromium" if p == 1 else "package%04d" % p
            # One package in forty is the system's own; its entries are never listed.
            system = p % 40 == 39
            status.append("Package: %s\nStatus: install ok installed\nPriority: %s\nSection: misc\n"
                          "Installed-Size: %d\nMaintainer: Bench <bench@example.org>\nArchitecture: amd64\n"
                          "Version: 1.%d-1\nDepends: libc6 (>= 2.34)\nDescription: package %d of the bench\n"
                          " A longer description that dpkg keeps on a continuation line.\n\n"
                          % (name, "important" if system else "optional", 100 + p, p, p))
            lines = ["/.", "/usr", "/usr/bin", "/usr/share", "/usr/share/doc", "/usr/share/doc/" + name]
            files = ["/usr/bin/" + name, "/usr/share/man/man1/%s.1.gz" % name,
                     "/usr/share/doc/%s/copyright" % name, "/usr/share/doc/%s/changelog.Debian.gz" % name,
                     "/usr/share/locale/de/LC_MESSAGES/%s.mo" % name, "/usr/share/locale/fr/LC_MESSAGES/%s.mo" % name]
            if p < entries:
                files.append("/usr/share/applications/%s.desktop" % self.entry_id(p))
                files.append("/usr/share/icons/hicolor/48x48/apps/%s.png" % name)
            # The rest of the package's 100 files in folders of its own, as libraries and data are.
            own = ["/usr/share/%s" % name, "/usr/share/%s/data" % name, "/usr/share/%s/data/images" % name,
                   "/usr/lib/x86_64-linux-gnu/%s" % name, "/usr/lib/x86_64-linux-gnu/%s/plugins" % name,
                   "/usr/share/%s/translations" % name]
            for folder in own:
                self.folder(self.system + folder)
                lines.append(folder)
            k = 0
            while len(files) < 100:
                files.append("%s/file%03d" % (own[k % len(own)], k))
                k += 1
            self.write(os.path.join(dpkg, "info", name + ".list"), "\n".join(lines + files) + "\n")
            self.write(os.path.join(dpkg, "info", name + ".md5sums"),
                       "".join("%032x  %s\n" % (zlib.crc32(f.encode()) * 2654435761, f[1:]) for f in files[:20]))
            if p < entries:
                self.package_entry(p, name, hidden=p % 30 == 29)
        self.write(os.path.join(dpkg, "status"), "".join(status))
        return count, count * 100

    @staticmethod
    def entry_id(p):
        return "firefox-esr" if p == 0 else "chromium" if p == 1 else "org.bench.App%04d" % p

    def package_entry(self, p, name, hidden):
        display = "Firefox ESR" if p == 0 else "Chromium" if p == 1 else "Application %d" % p
        body = ("[Desktop Entry]\nVersion=1.0\nType=Application\nName=%s\nName[de]=%s (de)\n"
                "GenericName=Tool\nComment=Does what application %d does\nExec=/usr/bin/%s %%U\n"
                "Icon=%s\nTerminal=false\nCategories=Utility;\nStartupWMClass=%s\n"
                % (display, display, p, name, name, name))
        if hidden:
            body += "NoDisplay=true\n"
        body += "\n[Desktop Action new-window]\nName=New Window\nExec=/usr/bin/%s --new-window\n" % name
        self.write(os.path.join(self.system, "usr/share/applications", self.entry_id(p) + ".desktop"), body)

    # ---- Flatpak, Snap, AppImage, local ----------------------------------------------------

    def flatpaks(self):
        count = self.n(20)
        for user in (True, False):
            installation = (os.path.join(self.home, ".local/share/flatpak") if user
                            else os.path.join(self.system, "var/lib/flatpak"))
            for i in range(count):
                app_id = "org.bench.%s%02d" % ("User" if user else "System", i)
                app = os.path.join(installation, "app", app_id)
                commit = "%064x" % (i * 7919 + (1 if user else 2))
                deploy = os.path.join(app, "x86_64/stable", commit)
                self.write(os.path.join(deploy, "metadata"), "[Application]\nname=%s\nruntime=org.bench.Platform/x86_64/1\n" % app_id)
                for f in range(20):
                    self.sparse(os.path.join(deploy, "files/lib/lib%02d.so" % f), 200000 + f * 1000)
                self.link(os.path.join(app, "x86_64/stable/active"), commit)
                self.link(os.path.join(app, "current"), "x86_64/stable")
                exported = os.path.join(deploy, "export/share/applications", app_id + ".desktop")
                self.write(exported, "[Desktop Entry]\nType=Application\nName=Flatpak %s\nExec=/usr/bin/flatpak run "
                           "--branch=stable --arch=x86_64 --command=app%02d %s\nIcon=%s\nX-Flatpak=%s\n"
                           % (app_id, i, app_id, app_id, app_id))
                self.link(os.path.join(installation, "exports/share/applications", app_id + ".desktop"),
                          "../../../app/%s/current/active/export/share/applications/%s.desktop" % (app_id, app_id))
                cache = os.path.join(self.home, ".var/app", app_id, "cache")
                for f in range(10):
                    self.sparse(os.path.join(cache, "fontconfig/cache%02d" % f), 30000)
        return 2 * count

    def snaps(self):
        count = self.n(10)
        folder = os.path.join(self.system, "var/lib/snapd/desktop/applications")
        for i in range(count):
            name = "benchsnap%02d" % i
            self.write(os.path.join(folder, "%s_%s.desktop" % (name, name)),
                       "[Desktop Entry]\nX-SnapInstanceName=%s\nType=Application\nName=Snap %d\n"
                       "Exec=env BAMF_DESKTOP_FILE_HINT=%s/%s_%s.desktop /snap/bin/%s %%U\nIcon=/snap/%s/1/icon.png\n"
                       % (name, i, folder, name, name, name, name))
            self.sparse(os.path.join(self.home, "snap", name, "common/.cache/data"), 100000)
        return count

    def home_entries(self):
        appimages, local, web = self.n(15), self.n(15), self.n(20)
        folder = os.path.join(self.home, ".local/share/applications")
        for i in range(appimages):
            program = os.path.join(self.home, "Applications", "Tool%02d-x86_64.AppImage" % i)
            self.sparse(program, 90_000_000)
            os.chmod(program, 0o755)
            self.write(os.path.join(folder, "appimagekit-tool%02d.desktop" % i),
                       "[Desktop Entry]\nType=Application\nName=AppImage Tool %d\nExec=\"%s\" %%U\nIcon=appimagekit-tool%02d\n"
                       % (i, program, i))
        for i in range(local):
            self.write(os.path.join(self.home, ".local/bin", "localtool%02d" % i), "#!/bin/sh\n", 0o755)
            self.write(os.path.join(folder, "localtool%02d.desktop" % i),
                       "[Desktop Entry]\nType=Application\nName=Local Tool %d\nExec=localtool%02d\n" % (i, i))
        for i in range(web):
            self.write(os.path.join(folder, "webapp%02d.desktop" % i),
                       "[Desktop Entry]\nType=Application\nName=Web Page %d\nExec=xdg-open https://example.org/%d\n"
                       % (i, i))
        return appimages + local + web

    # ---- browsers ------------------------------------------------------------------------

    def history_urls(self, count):
        return [("https://site%d.example.org/page/%d?q=%x" % (i % 5000, i, i * 2654435761 & 0xffffffff),
                 "Page %d of site %d" % (i, i % 5000)) for i in range(count)]

    def firefox(self):
        rows = self.n(100000)
        base = os.path.join(self.home, ".mozilla/firefox")
        profile = "x7k2m9qa.default-esr"
        self.write(os.path.join(base, "profiles.ini"),
                   "[Install3B6073811A6ABF12]\nDefault=%s\nLocked=1\n\n[Profile0]\nName=default-esr\nIsRelative=1\n"
                   "Path=%s\nDefault=1\n\n[General]\nStartWithLastProfile=1\nVersion=2\n" % (profile, profile))
        self.write(os.path.join(base, "installs.ini"), "[3B6073811A6ABF12]\nDefault=%s\nLocked=1\n" % profile)
        folder = self.folder(os.path.join(base, profile))
        db = sqlite3.connect(os.path.join(folder, "places.sqlite"))
        db.executescript(
            "create table moz_places (id integer primary key, url longvarchar, title longvarchar, rev_host longvarchar,"
            " visit_count integer default 0, hidden integer default 0, typed integer default 0, frecency integer,"
            " last_visit_date integer, guid text unique);"
            "create table moz_historyvisits (id integer primary key, from_visit integer, place_id integer,"
            " visit_date integer, visit_type integer, session integer);"
            "create index moz_historyvisits_placedateindex on moz_historyvisits (place_id, visit_date);"
            "create table moz_annos (id integer primary key, place_id integer, anno_attribute_id integer,"
            " content longvarchar, dateAdded integer);"
            "create table moz_keywords (id integer primary key autoincrement, keyword text unique, place_id integer);")
        places = rows // 3
        db.executemany("insert into moz_places (id, url, title, rev_host, visit_count, frecency, last_visit_date, guid)"
                       " values (?, ?, ?, ?, 3, 100, ?, ?)",
                       ((i + 1, url, title, url[8:].split("/")[0][::-1] + ".", 1700000000000000 + i, "g%010d" % i)
                        for i, (url, title) in enumerate(self.history_urls(places))))
        db.executemany("insert into moz_historyvisits (from_visit, place_id, visit_date, visit_type) values (?, ?, ?, 1)",
                       ((0, i % places + 1, 1700000000000000 + i) for i in range(rows)))
        db.executemany("insert into moz_annos (place_id, anno_attribute_id, content, dateAdded) values (?, 1, ?, 0)",
                       ((i + 1, "file:///home/u/Downloads/file%d" % i) for i in range(self.n(500))))
        db.executemany("insert into moz_keywords (keyword, place_id) values (?, ?)",
                       (("k%d" % i, i + 1) for i in range(20)))
        db.commit()
        db.close()
        self.cookies(os.path.join(folder, "cookies.sqlite"), "moz_cookies")
        self.sparse(os.path.join(folder, "sessionstore.jsonlz4"), 2_000_000)
        for name in ("recovery.jsonlz4", "recovery.baklz4", "previous.jsonlz4"):
            self.sparse(os.path.join(folder, "sessionstore-backups", name), 1_500_000)
        # The rest of a lived-in profile: storage of sites, extensions, favicons.
        for i in range(self.n(2000)):
            self.sparse(os.path.join(folder, "storage/default/https+++site%d.example.org/idb/%d.sqlite" % (i, i)), 40000)
        self.sparse(os.path.join(folder, "favicons.sqlite"), 5_000_000)
        cache = os.path.join(self.home, ".cache/mozilla/firefox", profile)
        self.cache_files(os.path.join(cache, "cache2/entries"), self.n(25000))
        for i in range(self.n(200)):
            self.sparse(os.path.join(cache, "startupCache/scriptCache%d.bin" % i), 50000)
        return rows

    def cookies(self, path, table):
        self.folder(os.path.dirname(path))
        db = sqlite3.connect(path)
        db.execute("create table %s (id integer primary key, host text, name text, value text, path text, expiry integer)"
                   % table)
        db.executemany("insert into %s (host, name, value, path, expiry) values (?, ?, ?, '/', 0)" % table,
                       ((".site%d.example.org" % i, "id", "%040x" % i) for i in range(self.n(3000))))
        db.commit()
        db.close()

    def chromium(self):
        rows = self.n(100000)
        base = os.path.join(self.home, ".config/chromium")
        profile = self.folder(os.path.join(base, "Default"))
        self.write(os.path.join(base, "Local State"), "{\"profile\": {\"last_used\": \"Default\"}}\n")
        db = sqlite3.connect(os.path.join(profile, "History"))
        db.executescript(
            "create table urls (id integer primary key autoincrement, url longvarchar, title longvarchar,"
            " visit_count integer default 0 not null, typed_count integer default 0 not null,"
            " last_visit_time integer not null, hidden integer default 0 not null);"
            "create index urls_url_index on urls (url);"
            "create table visits (id integer primary key, url integer not null, visit_time integer not null,"
            " from_visit integer, transition integer default 0 not null);"
            "create table downloads (id integer primary key, guid varchar not null, current_path longvarchar,"
            " target_path longvarchar, start_time integer, received_bytes integer, total_bytes integer, state integer);"
            "create table downloads_url_chains (id integer not null, chain_index integer not null, url longvarchar,"
            " primary key (id, chain_index));"
            "create table keyword_search_terms (keyword_id integer not null, url_id integer not null, term longvarchar);")
        db.executemany("insert into urls (url, title, visit_count, last_visit_time) values (?, ?, 2, ?)",
                       ((url, title, 13300000000000000 + i) for i, (url, title) in enumerate(self.history_urls(rows))))
        db.executemany("insert into visits (url, visit_time) values (?, ?)",
                       ((i + 1, 13300000000000000 + i) for i in range(rows)))
        downloads = self.n(500)
        db.executemany("insert into downloads (guid, current_path, target_path, start_time, received_bytes, total_bytes,"
                       " state) values (?, ?, ?, 0, 1000, 1000, 1)",
                       (("guid%d" % i, "/home/u/Downloads/f%d" % i, "/home/u/Downloads/f%d" % i) for i in range(downloads)))
        db.executemany("insert into downloads_url_chains (id, chain_index, url) values (?, 0, ?)",
                       ((i + 1, "https://example.org/f%d" % i) for i in range(downloads)))
        db.commit()
        db.close()
        self.cookies(os.path.join(profile, "Network/Cookies"), "cookies")
        db = sqlite3.connect(os.path.join(profile, "Login Data"))
        db.execute("create table logins (origin_url varchar not null, username_value varchar, password_value blob)")
        db.executemany("insert into logins values (?, 'me', x'00')", (("https://site%d.example.org/" % i,) for i in range(50)))
        db.commit()
        db.close()
        for i in range(10):
            self.sparse(os.path.join(profile, "Sessions/Session_1330000000%04d" % i), 300000)
            self.sparse(os.path.join(profile, "Sessions/Tabs_1330000000%04d" % i), 20000)
        for i in range(self.n(2000)):
            self.sparse(os.path.join(profile, "IndexedDB/https_site%d.example.org_0.indexeddb.leveldb/000003.log" % i),
                        40000)
        self.cache_files(os.path.join(self.home, ".cache/chromium/Default/Cache/Cache_Data"), self.n(25000))
        return rows

    def cache_files(self, folder, count):
        """A browser's disk cache: one folder of entries named by their hash, 5 to 75 KB each."""
        self.folder(folder)
        for i in range(count):
            with open(os.path.join(folder, "%016X" % (i * 0x9E3779B97F4A7C15 & 0xffffffffffffffff)), "wb") as out:
                out.truncate(5000 + (i * 2654435761 % 70000))

    # ---- autostart, processes, junk --------------------------------------------------------

    def autostart(self):
        user, system = self.n(10), self.n(30)
        for i in range(user):
            self.write(os.path.join(self.home, ".config/autostart", "usertool%02d.desktop" % i),
                       "[Desktop Entry]\nType=Application\nName=User Tool %d\nExec=/usr/bin/package%04d --tray\n"
                       "Icon=package%04d\nX-GNOME-Autostart-enabled=true\n" % (i, 100 + i, 100 + i))
        for i in range(system):
            extra = "X-GNOME-Autostart-enabled=false\n" if i == 0 else "OnlyShowIn=GNOME;KDE;XFCE;\n"
            self.write(os.path.join(self.system, "etc/xdg/autostart", "service%02d.desktop" % i),
                       "[Desktop Entry]\nType=Application\nName=Session Service %d\nComment=Starts with the session\n"
                       "Exec=/usr/libexec/service%02d\nIcon=service\nNoDisplay=true\n%s" % (i, i, extra))
        return user + system

    def proc(self):
        total = self.n(600)
        proc = self.folder(os.path.join(self.root, "proc"))
        slice_ = "0::/user.slice/user-1000.slice/user@1000.service/"
        pids = iter(range(2, 10 ** 7))
        written = [0]

        def process(ppid, comm, argv, cgroup, flatpak=None, state="S"):
            pid = next(pids)
            folder = os.path.join(proc, str(pid))
            os.mkdir(folder)
            with open(os.path.join(folder, "stat"), "w") as out:
                out.write("%d (%s) %s %d %d %d 0 -1 4194560 1000 0 0 0 50 20 0 0 20 0 4 0 %d 300000000 20000 "
                          "18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 0 17 3 0 0 0 0 0\n"
                          % (pid, comm[:15], state, ppid, pid, pid, 1000 + pid))
            with open(os.path.join(folder, "cmdline"), "w") as out:
                out.write("".join(a + "\0" for a in argv))
            with open(os.path.join(folder, "cgroup"), "w") as out:
                out.write(cgroup + "\n")
            with open(os.path.join(folder, "statm"), "w") as out:
                out.write("75000 20000 8000 10 0 30000 0\n")
            if flatpak:
                self.write(os.path.join(folder, "root/.flatpak-info"),
                           "[Application]\nname=%s\nruntime=runtime/org.bench.Platform/x86_64/1\n\n[Instance]\n"
                           "instance-id=%d\n" % (flatpak, pid))
            written[0] += 1
            return pid

        # What Quit APPs samples beside the list: processors and memory.
        self.write(os.path.join(proc, "stat"), "cpu  800000 1000 200000 9000000 5000 0 3000 0 0 0\n" + "".join(
            "cpu%d 100000 100 25000 1125000 600 0 400 0 0 0\n" % c for c in range(8)) + "btime 1765000000\n")
        self.write(os.path.join(proc, "meminfo"), "MemTotal:       16303516 kB\nMemFree:         4121332 kB\n"
                   "MemAvailable:    9812044 kB\nBuffers:          402112 kB\nCached:          5120332 kB\n"
                   "Active:          6012644 kB\nInactive:        4233120 kB\nUnevictable:       81232 kB\n")
        self.write(os.path.join(proc, "vmstat"), "pgpgin 4123412\npgpgout 2211345\npgfault 91231231\n")
        kernel = self.n(150)
        process(0, "systemd", ["/sbin/init"], "0::/init.scope")
        for i in range(kernel):
            process(2, "kworker/%d:%d" % (i % 8, i), [], "0::/")
        systemd = process(1, "systemd", ["/lib/systemd/systemd", "--user"], slice_ + "init.scope")
        services = ["pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon", "gvfsd", "gvfsd-fuse",
                    "at-spi-bus-launcher", "xdg-desktop-portal", "xdg-document-portal", "evolution-source-registry",
                    "goa-daemon", "tracker-miner-fs-3", "gsd-power", "gsd-media-keys", "gsd-color", "gsd-keyboard"]
        shell = process(systemd, "gnome-shell", ["/usr/bin/gnome-shell"], slice_ + "session.slice/org.gnome.Shell@x11.service")
        for i in range(self.n(60)):
            name = services[i % len(services)]
            process(systemd, name, ["/usr/libexec/" + name], slice_ + "session.slice/%s-%d.service" % (name, i))
        # 40 running applications: browsers with many helpers, Flatpaks, Snaps, programs of the menu.
        apps = self.n(40)
        for a in range(apps):
            if a == 0 or a == 1:
                name = "firefox-esr" if a == 0 else "chromium"
                helpers = 12 if a == 0 else 15
                scope = slice_ + "app.slice/app-gnome-%s-%d.scope" % (name, 5000 + a)
                main = process(shell, name[:15], ["/usr/lib/%s/%s" % (name, name)], scope)
                for h in range(helpers):
                    process(main, "Web Content" if a == 0 else "chromium", ["/usr/lib/%s/%s" % (name, name),
                            "-contentproc" if a == 0 else "--type=renderer", str(h)], scope)
            elif a % 7 == 3:
                app_id = "org.bench.User%02d" % (a % 20)
                scope = slice_ + "app.slice/app-flatpak-%s-%d.scope" % (app_id, 6000 + a)
                bwrap = process(shell, "bwrap", ["bwrap", "--args", "41", "app%02d" % (a % 20)], scope)
                for h in range(3):
                    process(bwrap, "app%02d" % (a % 20), ["/app/bin/app%02d" % (a % 20)], scope, flatpak=app_id)
            elif a % 11 == 5:
                name = "benchsnap%02d" % (a % 10)
                scope = slice_ + "app.slice/snap.%s.%s-%08x-1111-2222-3333-444455556666.scope" % (name, name, a)
                for h in range(2):
                    process(shell, name, ["/snap/%s/1/usr/bin/%s" % (name, name)], scope)
            else:
                p = 2 + a * 3
                name = "package%04d" % p
                scope = slice_ + "app.slice/app-gnome-org.bench.App%04d-%d.scope" % (p, 7000 + a)
                main = process(shell, name, ["/usr/bin/" + name], scope)
                for h in range(a % 5):
                    process(main, name, ["/usr/bin/" + name, "--helper"], scope)
        # Shells and their commands, started in a terminal: matched by program, or nothing.
        terminal = process(shell, "gnome-terminal-", ["/usr/libexec/gnome-terminal-server"],
                           slice_ + "app.slice/app-gnome-org.gnome.Terminal-1.scope")
        i = 0
        while written[0] < total:
            bash = process(terminal, "bash", ["bash"], slice_ + "app.slice/vte-spawn-%d.scope" % i)
            if written[0] < total:
                process(bash, "vim" if i % 2 else "less", ["vim" if i % 2 else "less", "file%d" % i],
                        slice_ + "app.slice/vte-spawn-%d.scope" % i)
            i += 1
        return written[0]

    def junk(self):
        folders, per_folder = self.n(2000), 100
        cache = os.path.join(self.home, ".cache")
        groups = 1 + folders // 100
        state = 12345
        for f in range(folders):
            folder = self.folder(os.path.join(cache, "group%d" % (f % groups), "folder%d" % f))
            for i in range(per_folder):
                state = (state * 6364136223846793005 + 1442695040888963407) & (2 ** 64 - 1)
                with open(os.path.join(folder, "file%d.cache" % i), "wb") as out:
                    out.truncate((state >> 33) % 200000)
        self.sparse(os.path.join(self.home, ".local/share/Trash/files/old.iso"), 700_000_000)
        self.write(os.path.join(self.home, ".local/share/Trash/info/old.iso.trashinfo"),
                   "[Trash Info]\nPath=/home/u/old.iso\nDeletionDate=2026-12-01T10:00:00\n")
        return folders * per_folder

    def make(self):
        counts = {}
        counts["packages"], counts["listed files"] = self.packages()
        counts["flatpaks"] = self.flatpaks()
        counts["snaps"] = self.snaps()
        counts["home entries"] = self.home_entries()
        counts["firefox history rows"] = self.firefox()
        counts["chromium history rows"] = self.chromium()
        counts["autostart entries"] = self.autostart()
        counts["processes"] = self.proc()
        counts["junk cache files"] = self.junk()
        for folder in ("Downloads", "Documents", ".config/pumicor", ".local/state", "Applications"):
            self.folder(os.path.join(self.home, folder))
        return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--scale", type=float, default=1.0)
    args = parser.parse_args()
    marker = os.path.join(args.out, ".complete")
    if os.path.exists(marker):
        sys.stdout.write(open(marker).read())
        return
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    counts = Desktop(os.path.abspath(args.out), args.scale).make()
    text = "".join("%s: %d\n" % item for item in counts.items())
    with open(marker, "w") as out:
        out.write(text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
