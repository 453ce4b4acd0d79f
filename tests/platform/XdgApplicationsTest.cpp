// SPDX-License-Identifier: GPL-3.0-or-later
// The installed applications as the desktop's menus list them, over a temporary tree of XDG data
// folders; and the parts of the desktop entry format they are read with.

#include "platform/linux/desktop/XdgApplications.h"
#include "platform/linux/desktop/DesktopEntry.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace sorrelwick;
using sorrelwick::testing::TempDir;

namespace {

// Builds the smallest entry the listing accepts as an application: the group header,
// Type=Application, the given Name and an Exec. `more` is appended after Exec, so its keys land in
// the same group unless it opens a new group header itself.
std::string entry(const std::string& name, const std::string& more = "") {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + more;
}

/// Name by path, for comparing lists in any order.
std::map<std::string, std::string> byPath(const std::vector<InstalledApplication>& apps) {
    // Keying by path turns the list into something EXPECT_EQ can compare in any order. A failed
    // emplace records a failure, so a path listed twice cannot quietly collapse into one map
    // entry.
    std::map<std::string, std::string> out;
    for (const InstalledApplication& app : apps)
        EXPECT_TRUE(out.emplace(app.path, app.name).second) << "listed twice: " << app.path;
    return out;
}

/// The user's data folder and two of the system's.
struct Tree {
    // dir is declared first so the three folders, built from dir.path(), see it constructed,
    // because members initialise in declaration order.
    TempDir dir;
    // user, local and system are handed to XdgApplications in this order, which is the precedence
    // order: an id found in an earlier folder shadows the same id in later ones.
    std::filesystem::path user = dir.path() / "home/.local/share";
    std::filesystem::path local = dir.path() / "usr/local/share";
    std::filesystem::path system = dir.path() / "usr/share";

    // Writes under data/applications and returns the absolute path as a string, the form
    // InstalledApplication::path is compared against. dir.write takes a path relative to the
    // temporary root, hence lexically_relative: user/"org.example.Editor.desktop" is written as
    // "home/.local/share/applications/org.example.Editor.desktop".
    std::string put(const std::filesystem::path& data, const std::string& relative, const std::string& text) {
        return dir.write((data / "applications" / relative).lexically_relative(dir.path()), text).string();
    }
    // Defaults to one desktop name and an empty locale, which the language test shows reads only
    // unlocalised keys. Passing {} for desktops stands for a session that names no desktop.
    XdgApplications apps(std::vector<std::string> desktops = {"XFCE"}, std::string locale = "") {
        return XdgApplications({{user, local, system}, std::move(desktops), std::move(locale)});
    }
};

// Sets a variable for the scope, or removes it when value is null, and restores the earlier state
// on destruction. The old value is copied into a string first, because setenv may invalidate the
// pointer getenv returned.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A variable that was absent before is unset again rather than set to empty. Nested objects
    // for the same name unwind correctly because block scope destroys them in reverse order.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // The caller's pointer is kept, not copied, so the name must outlive the object; string
    // literals do.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

// Shadowing by desktop file id across folders: the first folder holding an id wins even when its
// entry is hidden, not displayed or unreadable. A later folder's copy of that id is then never
// listed.
TEST(XdgApplications, AnIdSeenInAnEarlierFolderHidesTheSameIdLater) {
    Tree t;
    const std::string mine = t.put(t.user, "org.example.Editor.desktop", entry("My Editor"));
    t.put(t.system, "org.example.Editor.desktop", entry("Editor"));
    // The user deleted this one from the menus: the system's entry goes with it.
    t.put(t.user, "org.example.Viewer.desktop", entry("Viewer", "Hidden=true\n"));
    t.put(t.system, "org.example.Viewer.desktop", entry("Viewer"));
    // NoDisplay in the user's copy takes Mail out of the menus, so the local copy of Mail is not
    // listed either.
    t.put(t.user, "org.example.Mail.desktop", entry("Mail", "NoDisplay=true\n"));
    t.put(t.local, "org.example.Mail.desktop", entry("Mail"));
    // Notes first appears in the local folder, so its entry is listed ahead of the system's "Old
    // Notes".
    const std::string local = t.put(t.local, "org.example.Notes.desktop", entry("Notes"));
    t.put(t.system, "org.example.Notes.desktop", entry("Old Notes"));
    // A subfolder is part of the id: kde-calc.desktop here, a different id from calc.desktop.
    const std::string nested = t.put(t.system, "kde/calc.desktop", entry("KCalc"));
    const std::string plain = t.put(t.system, "calc.desktop", entry("Calculator"));
    // Text that is not an entry still claims its id. The nested kde/calc.desktop has the id
    // kde-calc.desktop and is therefore hidden, while calc.desktop has an id of its own and stays.
    t.put(t.user, "kde-calc.desktop", "not an entry at all\n");

    EXPECT_EQ(byPath(t.apps().list()), (std::map<std::string, std::string>{
                                           {mine, "My Editor"}, {local, "Notes"}, {plain, "Calculator"}}))
        << "kde-calc.desktop in the user's folder, though unreadable, still hides " << nested;
}

// Each case becomes a file named after its description, and the expected map is built from the
// listed flag, so a new case needs only one row.
TEST(XdgApplications, OnlyApplicationsMeantForThisDesktopWithTheirProgramsAreListed) {
    struct Case {
        const char* what;
        std::string more;
        bool listed;
    };
    // The session desktop here is XFCE, and OnlyShowIn and NotShowIn are semicolon lists matched
    // against it. A TryExec without a slash is looked up in PATH, which is why "sh" counts as
    // present.
    const Case cases[] = {
        {"plain", "", true},
        {"kept out of menus", "NoDisplay=true\n", false},
        {"shown after all", "NoDisplay=false\n", true},
        {"deleted", "Hidden=true\n", false},
        {"only for this desktop", "OnlyShowIn=GNOME;XFCE;\n", true},
        {"only for others", "OnlyShowIn=GNOME;KDE;\n", false},
        {"not for this desktop", "NotShowIn=XFCE\n", false},
        {"not for others", "NotShowIn=KDE;\n", true},
        {"program present", "TryExec=/bin/sh\n", true},
        {"program missing", "TryExec=/nonexistent/sorrelwick-test-program\n", false},
        {"program found in PATH", "TryExec=sh\n", true},
        {"keys of another group do not count", "[Desktop Action New]\nNoDisplay=true\n", true},
    };
    Tree t;
    std::map<std::string, std::string> expected;
    for (const Case& c : cases) {
        // Blanks in the file name are kept. The description serves as both the file name and the
        // Name, which is the pair byPath returns.
        const std::string path = t.put(t.system, std::string(c.what) + ".desktop", entry(c.what, c.more));
        if (c.listed) expected.emplace(path, c.what);
    }
    // The expected outcome for these extra files: Link and Directory types are not listed, an
    // entry without Name or without Type is left out, a file without .desktop is ignored, and a
    // folder named like an entry is skipped rather than read.
    t.put(t.system, "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
    t.put(t.system, "directory.desktop", "[Desktop Entry]\nType=Directory\nName=Games\n");
    t.put(t.system, "nameless.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
    t.put(t.system, "typeless.desktop", "[Desktop Entry]\nName=Typeless\nExec=true\n");
    t.put(t.system, "readme.txt", entry("Not an entry"));
    std::filesystem::create_directories(t.system / "applications/folder.desktop");
    EXPECT_EQ(byPath(t.apps().list()), expected);

    // Without a desktop of its own, entries meant only for some desktops are left out.
    expected.erase(t.system.string() + "/applications/only for this desktop.desktop");
    expected.emplace(t.system.string() + "/applications/not for this desktop.desktop",
                     "not for this desktop");
    EXPECT_EQ(byPath(t.apps({}).list()), expected);
}

// One file holds base and localised Name and Icon keys and is read under several locales. Each
// locale must pick the most specific key present and otherwise fall back to the unlocalised one.
TEST(XdgApplications, NamesAreReadInTheSessionsLanguage) {
    Tree t;
    // The \s escape at the start of the sr value must come out as a leading blank in the expected
    // name, which shows that localised values are unescaped too.
    const std::string path = t.put(
        t.system, "org.example.Clock.desktop",
        "[Desktop Entry]\nType=Application\nExec=clock\nName=Clock\nName[de]=Uhr\nName[de_AT]=Uhr (AT)\n"
        "Name[sr@latin]=Sat\nName[sr]=\\s\xd0\xa1\xd0\xb0\xd1\x82\nIcon=clock\nIcon[de]=uhr\n");
    struct Case {
        const char* locale;
        const char* name;
        const char* icon;
    };
    // Under the standard lookup order the expected values follow: the encoding is dropped, then
    // lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER and lang are tried. "de_AT.UTF-8@euro"
    // reaches Name[de_AT] ("Uhr (AT)"), but Icon has only [de], so the icon is "uhr".
    // "sr_RS@latin" finds Name[sr@latin], but no sr Icon exists, so it stays "clock". "", C and
    // POSIX read base keys only.
    for (const Case& c :
         {Case{"", "Clock", "clock"}, Case{"C", "Clock", "clock"}, Case{"POSIX", "Clock", "clock"},
          Case{"en_GB.UTF-8", "Clock", "clock"}, Case{"de_DE.UTF-8", "Uhr", "uhr"},
          Case{"de_AT.UTF-8", "Uhr (AT)", "uhr"}, Case{"de_AT.UTF-8@euro", "Uhr (AT)", "uhr"},
          Case{"de", "Uhr", "uhr"}, Case{"sr_RS@latin", "Sat", "clock"},
          Case{"sr_RS.UTF-8", " \xd0\xa1\xd0\xb0\xd1\x82", "clock"}}) {
        // The same assertions repeat in the loop, so each failure is labelled with its locale.
        SCOPED_TRACE(c.locale);
        const std::vector<InstalledApplication> apps = t.apps({}, c.locale).list();
        // ASSERT rather than EXPECT, because apps[0] is read next.
        ASSERT_EQ(apps.size(), 1u);
        EXPECT_EQ(apps[0], (InstalledApplication{path, c.name, c.icon}));
    }
}

// entry() describes a single file outside the data folders and ignores NoDisplay. It still returns
// nothing for a type other than Application, a name without .desktop, a missing file or a folder.
TEST(XdgApplications, AnEntryIsDescribedWhereverItLiesAndWhetherOrNotMenusShowIt) {
    Tree t;
    const std::string hidden =
        t.dir.write("elsewhere/tool.desktop", entry("Tool", "NoDisplay=true\nIcon=/opt/tool/tool.png\n"))
            .string();
    // The Icon value comes back exactly as written, here an absolute path.
    EXPECT_EQ(t.apps().entry(hidden), (InstalledApplication{hidden, "Tool", "/opt/tool/tool.png"}));
    const std::string link =
        t.dir.write("elsewhere/site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=x\n").string();
    EXPECT_EQ(t.apps().entry(link), std::nullopt);
    const std::string renamed = t.dir.write("elsewhere/tool.txt", entry("Tool")).string();
    EXPECT_EQ(t.apps().entry(renamed), std::nullopt) << "only a .desktop file is an entry";
    EXPECT_EQ(t.apps().entry((t.dir.path() / "elsewhere/gone.desktop").string()), std::nullopt);
    std::filesystem::create_directories(t.dir.path() / "elsewhere/dir.desktop");
    EXPECT_EQ(t.apps().entry((t.dir.path() / "elsewhere/dir.desktop").string()), std::nullopt);
}

// Session::current() builds data folders, desktops and locale from the environment. Every variable
// involved is pinned so the host's settings cannot leak in. The inner block restores the unset
// data variables before the second half sets them.
TEST(XdgApplications, TheSessionComesFromTheEnvironment) {
    ScopedEnv home("HOME", "/home/ann");
    // With LC_ALL unset, the expected locale is LC_MESSAGES, which outranks LANG.
    ScopedEnv lcAll("LC_ALL", nullptr);
    ScopedEnv lcMessages("LC_MESSAGES", "fr_FR.UTF-8");
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    {
        ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
        ScopedEnv dataDirs("XDG_DATA_DIRS", nullptr);
        const XdgApplications::Session s = XdgApplications::Session::current();
        // With both data variables unset, the defaults are HOME/.local/share followed by the two
        // system folders. Their trailing slashes are part of the expected paths, because path
        // equality compares them.
        EXPECT_EQ(s.dataFolders, (std::vector<std::filesystem::path>{"/home/ann/.local/share",
                                                                     "/usr/local/share/", "/usr/share/"}));
        // XDG_CURRENT_DESKTOP is split on colons and keeps its order.
        EXPECT_EQ(s.desktops, (std::vector<std::string>{"ubuntu", "GNOME"}));
        EXPECT_EQ(s.locale, "fr_FR.UTF-8");
    }
    // XDG base directories must be absolute: relative ones are left out.
    ScopedEnv dataHome("XDG_DATA_HOME", "relative/share");
    // The empty element between the two colons and the relative element are both dropped. The
    // relative XDG_DATA_HOME falls back to HOME/.local/share, and LC_ALL, now set, outranks
    // LC_MESSAGES.
    ScopedEnv dataDirs("XDG_DATA_DIRS", "/opt/share::relative:/usr/share");
    ScopedEnv all("LC_ALL", "pt_BR.UTF-8");
    const XdgApplications::Session s = XdgApplications::Session::current();
    EXPECT_EQ(s.dataFolders,
              (std::vector<std::filesystem::path>{"/home/ann/.local/share", "/opt/share", "/usr/share"}));
    EXPECT_EQ(s.locale, "pt_BR.UTF-8");
}

// listItems splits on unescaped semicolons, drops one trailing empty item and keeps empty items in
// the middle. "a\;b" is a literal semicolon, while "a\\;b" is a backslash followed by a separator.
TEST(DesktopEntryValues, ListsAndEscapes) {
    struct Case {
        const char* value;
        std::vector<std::string> items;
    };
    for (const Case& c : {Case{"", {}}, Case{"GNOME;", {"GNOME"}}, Case{"GNOME;KDE", {"GNOME", "KDE"}},
                          Case{"a\\;b;c;", {"a;b", "c"}}, Case{"a\\\\;b", {"a\\", "b"}},
                          Case{"with\\sblank;", {"with blank"}}, Case{";;x;", {"", "", "x"}}})
        EXPECT_EQ(DesktopEntry::listItems(c.value), c.items) << c.value;
    // An unknown escape such as \q is kept as written, backslash included.
    EXPECT_EQ(DesktopEntry::unescaped("a\\sb\\nc\\td\\\\e\\q"), "a b\nc\td\\e\\q");

    // group() reads only the [Desktop Entry] group. Comments and later groups are skipped, blanks
    // around key, equals sign and value are trimmed, and a repeated key keeps its last value.
    const DesktopEntry::Group group = DesktopEntry::group(
        "# comment\n[Desktop Entry]\nName = First\nName=Second\nName[de] = Zweite\n  Icon=x  \n"
        "[Desktop Action New]\nName=Action\n");
    EXPECT_EQ(group, (DesktopEntry::Group{{"Name", "Second"}, {"Name[de]", "Zweite"}, {"Icon", "x"}}));
    // de_CH has no key of its own, so the lookup falls back to Name[de]. A key with no value in
    // any language gives nullopt.
    EXPECT_EQ(DesktopEntry::localized(group, "Name", "de_CH.UTF-8"), "Zweite");
    EXPECT_EQ(DesktopEntry::localized(group, "Comment", "de"), std::nullopt);
}
