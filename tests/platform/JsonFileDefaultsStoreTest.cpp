// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/store/JsonFileDefaultsStore.h"
#include "app/wiring/UserSettingsFile.h"
#include "core/VirtualScheduler.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"

#include "FileAccess.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorrelwick;
using sorrelwick::testing::ObeyFileModes;
using sorrelwick::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A file that cannot be opened reads as an empty string instead of
// failing.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates or truncates the file. It does not create folders, so callers make them first.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

DefaultsData bytes(std::string_view s) {
    return DefaultsData(s.begin(), s.end());
}

// The settings file sits in a "Sorrelwick" subfolder that does not exist yet. Tests that need it
// create it themselves, and the rest rely on the store's first save to make it.
class JsonFileStore : public ::testing::Test {
protected:
    TempDir folder;
    fs::path file = folder.path() / "Sorrelwick" / "settings.json";
    std::vector<std::string> messages;

    // Each call opens a fresh store on the same file, the way a restart would. Anything the store
    // reports is collected in `messages`.
    std::unique_ptr<JsonFileDefaultsStore> open() {
        return std::make_unique<JsonFileDefaultsStore>(
            file, [this](const std::string& m) { messages.push_back(m); });
    }
    // Names are sorted so comparisons do not depend on the order the directory lists them in.
    std::vector<fs::path> entries(const fs::path& dir) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

TEST_F(JsonFileStore, EveryKindOfValueReadsBackWithItsTypeAfterARestart) {
    // These values cover what plain JSON would mix up: whole double 2.0 against int, bool against
    // number, text "1" against a number, bytes against text, 2^53+1 (too large for a double to
    // hold exactly), and dictionaries whose keys look like the store's own tags.
    const DefaultsDictionary values{
        {"bool", true},
        {"falseBool", false},
        {"int", 20},
        {"bigInt", std::int64_t{9007199254740993}},
        {"negative", -3},
        {"wholeDouble", 2.0},
        {"double", 0.05},
        {"text", "dark"},
        {"digitsText", "1"},
        {"unicode", "Grüße ⌘"},
        {"data", bytes("{\"right\":\"volume\"}")},
        {"emptyData", DefaultsData{}},
        {"binary", DefaultsData{0, 255, 10, 13, 128}},
        {"oneByte", bytes("a")},
        {"twoBytes", bytes("ab")},
        {"array", DefaultsArray{1, "two", false, bytes("x")}},
        {"dictionary", DefaultsDictionary{{"topLeft", "mute"}, {"nested", DefaultsDictionary{{"n", 1.5}}}}},
        {"lookalike", DefaultsDictionary{{"$data", "not base64 !"}}},
        {"lookalike2", DefaultsDictionary{{"$dictionary", DefaultsDictionary{}}}},
        {"lookalike3", DefaultsDictionary{{"$bytes", "L2EuYXBw"}}},
    };
    {
        // The inner block destroys the first store before the second opens. This makes the reopen
        // a true restart with nothing carried over in memory.
        auto store = open();
        for (const auto& [key, value] : values)
            store->set(key, value);
    }
    auto reopened = open();
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(reopened->hasValue(key));
        EXPECT_EQ(reopened->object(key), value);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(JsonFileStore, WritesOnlyStoredKeysAsReadableJsonWithDataTagged) {
    auto store = open();
    // Registered defaults live in memory only. The file is first written by the set below, and the
    // folder is made then.
    store->registerDefaults({{"enabled", true}, {"eyeBreakMinutes", 20}});
    EXPECT_FALSE(fs::exists(file)) << "registering writes nothing";
    store->set("gestureMap", bytes("{}"));
    store->set("appearance", "dark");

    auto written = JsonFileDefaultsStore::decode(readFile(file));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, (DefaultsDictionary{{"gestureMap", bytes("{}")}, {"appearance", "dark"}}));
    // Data is written as an object tagged "$data" with base64 text, in indented form with a space
    // after each colon.
    EXPECT_NE(readFile(file).find("\"$data\": \"e30=\""), std::string::npos) << readFile(file);

    // A removal rewrites the file too. The entry check below shows the write went through a
    // temporary file that was renamed into place.
    store->remove("appearance");
    EXPECT_EQ(JsonFileDefaultsStore::decode(readFile(file)),
              (DefaultsDictionary{{"gestureMap", bytes("{}")}}));
    // Nothing but the file is left in the folder: the temporary file was renamed into place.
    EXPECT_EQ(entries(file.parent_path()), std::vector<fs::path>{"settings.json"});
}

// The file is written by hand to check what the reader accepts on its own terms, without any store
// having written it first.
TEST_F(JsonFileStore, ReadsAHandWrittenFile) {
    fs::create_directories(file.parent_path());
    writeFile(file, R"({"enabled": false, "eyeBreakMinutes": 30, "edgeWidth": 0.1, "note": null,
                       "gestureMap": "{\"right\":\"off\"}", "huge": 18446744073709551615,
                       "badData": {"$data": "***"}})");
    auto store = open();
    EXPECT_EQ(store->object("enabled"), DefaultsValue(false));
    EXPECT_EQ(store->object("eyeBreakMinutes"), DefaultsValue(30));
    EXPECT_EQ(store->object("edgeWidth"), DefaultsValue(0.1));
    // JSON null is treated as no value at all. hasValue is false and no report is made.
    EXPECT_FALSE(store->hasValue("note")) << "null holds no value";
    EXPECT_EQ(store->data("gestureMap"), bytes("{\"right\":\"off\"}")) << "text reads as its bytes";
    // 18446744073709551615 (2^64 − 1) fits no signed 64-bit integer, so it is read as the nearest
    // double.
    EXPECT_EQ(store->object("huge"), DefaultsValue(18446744073709551615.0));
    // A "$data" tag with invalid base64 is not an error. It reads back as the plain dictionary it
    // is.
    EXPECT_EQ(store->object("badData"), DefaultsValue(DefaultsDictionary{{"$data", "***"}}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(JsonFileStore, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // Besides broken syntax, a top-level array, string or number, an empty file and invalid UTF-8
    // all count as damage, because settings must be one JSON object.
    const std::pair<const char*, std::string> damaged[] = {
        {"not JSON", "enabled = false\n"},
        {"truncated", R"({"enabled": false, "eyeBreakMinutes": 3)"},
        {"array", "[1, 2, 3]"},
        {"string", "\"settings\""},
        {"number", "42"},
        {"empty", ""},
        {"invalid UTF-8", "{\"a\": \"\xff\xfe\"}"},
    };
    for (const auto& [name, content] : damaged) {
        SCOPED_TRACE(name);
        // Each case gets its own folder, so kept copies from earlier cases cannot satisfy later
        // checks.
        TempDir here;
        fs::path path = here.path() / "settings.json";
        writeFile(path, content);
        std::vector<std::string> reports;
        JsonFileDefaultsStore store(path, [&](const std::string& m) { reports.push_back(m); });

        EXPECT_FALSE(store.hasValue("enabled"));
        // The damaged file is kept in the same folder as settings.json.damaged-<suffix>, byte for
        // byte. The single report names that copy's path, and the store starts with no values.
        ASSERT_TRUE(store.damagedCopy());
        EXPECT_EQ(store.damagedCopy()->parent_path(), here.path());
        EXPECT_TRUE(store.damagedCopy()->filename().string().starts_with("settings.json.damaged-"));
        EXPECT_EQ(readFile(*store.damagedCopy()), content);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(store.damagedCopy()->string()), std::string::npos) << reports[0];

        // The first save writes a new file holding only what is in memory. It neither reports
        // again nor touches the kept copy.
        store.set("enabled", false);
        EXPECT_EQ(readFile(*store.damagedCopy()), content) << "the kept copy is never overwritten";
        EXPECT_EQ(JsonFileDefaultsStore::decode(readFile(path)), (DefaultsDictionary{{"enabled", false}}));
        EXPECT_EQ(reports.size(), 1u);
    }
}

// Example sizes: the deep object nests 400 000 / 4 = 100 000 levels of "{\"k\":" around a 1. The
// huge string is 5u << 20 = 5 242 880 bytes of 'x'. Each must be refused without the reader
// recursing or reading without limit.
TEST_F(JsonFileStore, FilesTooDeepOrTooLargeForSettingsAreKeptAsideWithoutCrashing) {
    // Valid JSON all the same: nesting deep enough to exhaust the stack of a recursive reader,
    // and a document far larger than any settings file, each under an otherwise usable file.
    const std::size_t depth = 400'000;
    const std::pair<const char*, std::string> documents[] = {
        {"deep array",
         "{\"enabled\": false, \"a\": " + std::string(depth, '[') + std::string(depth, ']') + "}"},
        {"deep object", "{\"enabled\": false, \"a\": " +
                            [&] {
                                std::string s;
                                for (std::size_t i = 0; i < depth / 4; ++i)
                                    s += "{\"k\":";
                                s += "1";
                                return s + std::string(depth / 4, '}');
                            }() +
                            "}"},
        {"huge", "{\"enabled\": false, \"a\": \"" + std::string(5u << 20, 'x') + "\"}"},
    };
    for (const auto& [name, content] : documents) {
        SCOPED_TRACE(name);
        TempDir here;
        fs::path path = here.path() / "settings.json";
        writeFile(path, content);
        std::vector<std::string> reports;
        JsonFileDefaultsStore store(path, [&](const std::string& m) { reports.push_back(m); });

        EXPECT_FALSE(store.hasValue("enabled"));
        ASSERT_TRUE(store.damagedCopy());
        // The kept copy must have the full size, which shows the store does not cut large or deep
        // files short when it sets them aside.
        EXPECT_EQ(fs::file_size(*store.damagedCopy()), content.size()) << "kept whole";
        EXPECT_EQ(reports.size(), 1u);
        store.set("enabled", true);
        EXPECT_EQ(JsonFileDefaultsStore::decode(readFile(path)), (DefaultsDictionary{{"enabled", true}}));
    }
}

TEST_F(JsonFileStore, OnlyValuesTheNextStartCanReadAreSaved) {
    // Nested dictionaries as deep as they may go, and one level deeper.
    auto nested = [](int levels) {
        // nested(n) wraps 1 in n dictionaries, each with an "other" key. Example: nested(2) is
        // {"k": {"k": 1, "other": 0}, "other": 1}.
        DefaultsValue v = 1;
        for (int i = 0; i < levels; ++i)
            v = DefaultsDictionary{{"k", std::move(v)}, {"other", i}};
        return v;
    };
    int levels = 0;
    // The loop probes for the store's depth limit. At each step it opens a store and sets
    // nested(levels + 1). It stops at the first depth the store refuses or reads back differently,
    // so `levels` ends as the deepest count accepted.
    for (; levels < 200; ++levels) {
        auto store = open();
        store->set("probe", nested(levels + 1));
        if (!store->hasValue("probe") || store->object("probe") != nested(levels + 1)) break;
    }
    ASSERT_GE(levels, 8) << "ordinary nesting is kept";
    ASSERT_LT(levels, 200) << "values too deep for the next start are refused";
    // Refusals during the probe may have been reported. Clearing them lets the check below count
    // only the report for `tooDeep`.
    messages.clear();
    {
        auto store = open();
        store->set("enabled", false);
        store->set("probe", nested(levels));
        // Refusing the too-deep value keeps it out of memory as well as off disk, with one report.
        // The keys already set are still saved.
        store->set("tooDeep", nested(levels + 1));
        EXPECT_FALSE(store->hasValue("tooDeep"));
        EXPECT_EQ(messages.size(), 1u);
    }
    auto reopened = open();
    // The reopened file holds no damage, so the refused value never reached disk to break the next
    // start.
    EXPECT_FALSE(reopened->damagedCopy());
    EXPECT_EQ(reopened->object("enabled"), DefaultsValue(false));
    EXPECT_EQ(reopened->object("probe"), nested(levels));
}

TEST_F(JsonFileStore, SecondDamagedFileInTheSameSecondGetsItsOwnName) {
    fs::create_directories(file.parent_path());
    // Store `a` is still open when `b` sets aside a second damaged file within the same second.
    // The two kept copies must not share a name.
    writeFile(file, "first");
    auto a = open();
    writeFile(file, "second");
    auto b = open();
    ASSERT_TRUE(a->damagedCopy() && b->damagedCopy());
    EXPECT_NE(*a->damagedCopy(), *b->damagedCopy());
    EXPECT_EQ(readFile(*a->damagedCopy()), "first");
    EXPECT_EQ(readFile(*b->damagedCopy()), "second");
}

namespace {

/// What is at a path, without following a link there: its type, a link's text, a device's
/// number, a file's bytes and a folder's entries with theirs.
std::string snapshotOf(const fs::path& p) {
    // lstat describes the path itself, so a link is recorded as a link with its text rather than
    // as its target. The inode is included so that a file replaced by one with the same bytes
    // still shows a difference.
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "nothing";
    std::ostringstream out;
    out << "mode " << std::oct << st.st_mode << std::dec << " inode " << st.st_ino;
    if (S_ISLNK(st.st_mode)) out << " -> " << fs::read_symlink(p).string();
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) out << " device " << st.st_rdev;
    if (S_ISREG(st.st_mode)) out << " bytes " << readFile(p);
    // Folders are listed recursively and sorted, so any entry added, removed or changed anywhere
    // inside them changes the snapshot.
    if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(p))
            names.push_back(e.path().filename().string() + ": " + snapshotOf(e.path()));
        std::sort(names.begin(), names.end());
        for (const auto& n : names)
            out << " [" << n << "]";
    }
    return out.str();
}

/// A Unix socket bound at `path`, listening until the object goes.
class BoundSocket {
public:
    // The path is copied with at most sizeof sun_path − 1 bytes, so the value-initialised address
    // always keeps a closing zero. ok_ is true only if socket, bind and listen all succeeded.
    explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        path.string().copy(addr.sun_path, sizeof addr.sun_path - 1);
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              ::listen(fd_, 1) == 0;
    }
    // Closing the descriptor stops the listening, but the socket file stays on disk until its
    // folder goes.
    ~BoundSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = false;
};

} // namespace

TEST_F(JsonFileStore, OnlyItsOwnRegularFileIsEverSetAsideOrReplaced) {
    // Whatever the settings path is or leads to, when it is not our own file or a link to a
    // settings document: left exactly as it is, said once, defaults in use, nothing written.
    struct Case {
        const char* name;
        // Makes what the path is or leads to; answers what to compare before and after.
        // None: the case cannot be made here.
        std::function<std::optional<std::vector<fs::path>>(const fs::path& settings,
                                                           const fs::path& elsewhere)>
            make;
        // A fragment that the single report for this case must contain, naming what the path
        // turned out to be.
        const char* said;
    };
    auto link = [](const fs::path& settings, const fs::path& to) { fs::create_symlink(to, settings); };
    // The socket lives outside the cases so it keeps listening while the store runs. It is reset
    // at the end of each iteration.
    std::optional<BoundSocket> socket;
    const std::vector<Case> cases{
        {"link to a FIFO",
         [&](const fs::path& s, const fs::path& e) {
             EXPECT_EQ(mkfifo((e / "pipe").c_str(), 0600), 0);
             link(s, e / "pipe");
             return std::vector<fs::path>{e / "pipe"};
         },
         "named pipe"},
        {"link to a character device",
         [&](const fs::path& s, const fs::path& e) {
             // A null device of the test's own: a store that went wrong must not take /dev/null
             // away from the machine. Without the right to make one, /dev is out of reach too.
             fs::path device = e / "null";
             // mknod needs privilege. As root, failure skips the case, so the machine's /dev/null
             // is never exposed to the store. As an ordinary user, the link goes to /dev/null
             // itself, which that user cannot remove or replace anyway.
             if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                 if (geteuid() == 0) return std::optional<std::vector<fs::path>>();
                 device = "/dev/null";
             }
             link(s, device);
             return std::optional(std::vector<fs::path>{device});
         },
         "character device"},
        {"link to a folder",
         [&](const fs::path& s, const fs::path& e) {
             fs::create_directories(e / "photos" / "2019");
             writeFile(e / "photos" / "2019" / "beach.jpg", "JFIF...");
             link(s, e / "photos");
             return std::vector<fs::path>{e / "photos"};
         },
         "a folder"},
        {"link to a socket",
         [&](const fs::path& s, const fs::path& e) {
             socket.emplace(e / "sock");
             EXPECT_TRUE(socket->ok());
             link(s, e / "sock");
             return std::vector<fs::path>{e / "sock"};
         },
         "a socket"},
        {"link to a document that is not settings",
         [&](const fs::path& s, const fs::path& e) {
             fs::create_directories(e / "Documents");
             writeFile(e / "Documents" / "thesis.txt", "Chapter 1\n\nIt was a dark and stormy night.\n");
             // The mode is pinned to owner read-write and read for group and others, so any chmod
             // by the store shows in the snapshot.
             fs::permissions(e / "Documents" / "thesis.txt", fs::perms::owner_read | fs::perms::owner_write |
                                                                 fs::perms::group_read |
                                                                 fs::perms::others_read);
             // The link is relative. From home/.config/Sorrelwick, "../../Documents/thesis.txt"
             // leads to home/Documents/thesis.txt.
             link(s, "../../Documents/thesis.txt");
             return std::vector<fs::path>{e / "Documents" / "thesis.txt", e / "Documents"};
         },
         "not a settings document"},
        {"link to JSON that is no object",
         [&](const fs::path& s, const fs::path& e) {
             writeFile(e / "list.json", "[1, 2, 3]\n");
             link(s, e / "list.json");
             return std::vector<fs::path>{e / "list.json"};
         },
         "not a settings document"},
        {"link that leads nowhere",
         [&](const fs::path& s, const fs::path& e) {
             // The link's target folder does not exist. Watching `dotfiles` proves the store does
             // not create folders where the link leads.
             link(s, e / "dotfiles" / "sorrelwick" / "settings.json");
             return std::vector<fs::path>{e / "dotfiles"};
         },
         "does not exist"},
        {"loop of links",
         [&](const fs::path& s, const fs::path& e) {
             // `back` points to the settings path, and the settings path points to `back`, so
             // resolving either never ends.
             fs::create_symlink(s, e / "back");
             link(s, e / "back");
             return std::vector<fs::path>{e / "back"};
         },
         "loop"},
        {"FIFO in the file's place",
         [&](const fs::path& s, const fs::path&) {
             EXPECT_EQ(mkfifo(s.c_str(), 0600), 0);
             return std::vector<fs::path>{};
         },
         "named pipe"},
        {"folder in the file's place",
         [&](const fs::path& s, const fs::path&) {
             fs::create_directories(s / "inside");
             writeFile(s / "inside" / "note", "mine");
             return std::vector<fs::path>{};
         },
         "a folder"},
    };
    // Each case runs in a fresh home, so one case cannot leave state that another relies on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        const fs::path config = home.path() / ".config" / "Sorrelwick";
        const fs::path settings = config / "settings.json";
        fs::create_directories(config);
        auto made = c.make(settings, home.path());
        // A case that cannot be set up here is printed and passed over instead of failing.
        if (!made) {
            std::cout << c.name << " cannot be made here; left out\n";
            continue;
        }
        std::vector<fs::path> watched = *made;
        watched.push_back(settings);
        watched.push_back(config);
        // Snapshots of every watched path, and of the whole home, are taken before the store runs.
        // Afterwards they must match exactly: same inodes, modes, bytes and entries.
        std::map<fs::path, std::string> before;
        for (const auto& p : watched)
            before[p] = snapshotOf(p);
        const std::string homeBefore = snapshotOf(home.path());

        std::vector<std::string> reports;
        {
            // In every case the store falls back to defaults. Values set during the run are served
            // from memory, no disk change is taken up, and flush writes nothing.
            JsonFileDefaultsStore store(settings, [&](const std::string& m) { reports.push_back(m); });
            store.registerDefaults({{"enabled", true}});
            EXPECT_EQ(store.object("enabled"), DefaultsValue(true)) << "the default";
            EXPECT_FALSE(store.hasValue("enabled"));
            EXPECT_FALSE(store.damagedCopy());
            store.set("enabled", false);
            store.set("eyeBreakMinutes", 30);
            EXPECT_EQ(store.object("eyeBreakMinutes"), DefaultsValue(30)) << "memory serves the run";
            EXPECT_FALSE(store.takeUpChanges());
            store.flush();
        }
        for (const auto& p : watched)
            EXPECT_EQ(snapshotOf(p), before[p]) << p;
        EXPECT_EQ(snapshotOf(home.path()), homeBefore) << "nothing made or moved anywhere";
        // Exactly one report, naming the settings path, what the path was, and that it is left as
        // it is.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(settings.string()), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find(c.said), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find("left as it is"), std::string::npos) << reports[0];
        // The listening socket is closed before this case's folder is removed.
        socket.reset();
    }
}

TEST_F(JsonFileStore, DamagedFileThatCannotBeMovedAsideIsNeverOverwritten) {
    // A name so long that the kept copy's name would be too long for the file system.
    fs::path path = folder.path() / (std::string(240, 's') + ".json");
    // The name is 240 + 5 = 245 characters. Adding ".damaged-" (9 more) and any suffix goes past
    // the usual limit of 255 bytes per name, so the damaged file cannot be set aside.
    writeFile(path, "{broken");
    JsonFileDefaultsStore store(path, [this](const std::string& m) { messages.push_back(m); });
    // Since the damaged file cannot be set aside, the store reports that nothing is saved. It
    // writes nothing for the rest of the run, so the damaged bytes survive untouched.
    EXPECT_FALSE(store.damagedCopy());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("nothing is saved"), std::string::npos) << messages[0];

    store.set("enabled", false);
    EXPECT_EQ(store.object("enabled"), DefaultsValue(false)) << "memory stays authoritative";
    EXPECT_EQ(readFile(path), "{broken");
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(JsonFileStore, UnwritableFolderKeepsValuesInMemoryAndReportsOnce) {
    // The folder's parent is a regular file, so neither the folder nor the file can be made.
    writeFile(folder.path() / "Sorrelwick", "in the way");
    // A regular file named "Sorrelwick" sits where the folder must go, so every save fails. Only
    // the first failure is reported, and memory keeps serving every set and remove.
    auto store = open();
    store->set("enabled", false);
    store->set("eyeBreakMinutes", 30);
    store->remove("enabled");
    store->set("enabled", true);
    EXPECT_EQ(store->object("eyeBreakMinutes"), DefaultsValue(30));
    EXPECT_EQ(store->object("enabled"), DefaultsValue(true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cannot save"), std::string::npos) << messages[0];
    // The file in the way is left as it was.
    EXPECT_EQ(readFile(folder.path() / "Sorrelwick"), "in the way");
}

TEST_F(JsonFileStore, ReadOnlyFolderForAnOrdinaryUser) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; covered by the folder-in-the-way case";
    fs::create_directories(file.parent_path());
    auto store = open();
    store->set("a", 1);
    // The first save succeeds, and then the folder becomes read-only for its owner. The saves of 2
    // and 3 fail with one report, so the file keeps 1 while memory holds 3.
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    store->set("a", 2);
    store->set("a", 3);
    fs::permissions(file.parent_path(), fs::perms::owner_all);
    EXPECT_EQ(store->object("a"), DefaultsValue(3));
    EXPECT_EQ(JsonFileDefaultsStore::decode(readFile(file)), (DefaultsDictionary{{"a", 1}}));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(JsonFileStore, ReplacesTheFileInsteadOfRewritingItInPlace) {
    auto store = open();
    store->set("a", 1);
    const std::string before = readFile(file);
    // A reader that opened the old file keeps reading the whole old document.
    int old = ::open(file.c_str(), O_RDONLY);
    // The old inode stays open through this descriptor, which shows whether the save wrote into it
    // or replaced it.
    ASSERT_GE(old, 0);
    struct stat oldStat {};
    fstat(old, &oldStat);
    // A 100 000-byte value makes the new document much longer than the old one. Any write in place
    // would change what the old descriptor reads.
    store->set("a", std::string(100000, 'x'));
    // The buffer is 16 bytes longer than the old document, so a file that had grown in place would
    // show extra bytes.
    std::string seen(before.size() + 16, '\0');
    ssize_t n = pread(old, seen.data(), seen.size(), 0);
    ::close(old);
    seen.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_EQ(seen, before);
    struct stat newStat {};
    ASSERT_EQ(stat(file.c_str(), &newStat), 0);
    EXPECT_NE(newStat.st_ino, oldStat.st_ino);
    // Besides a new inode, the replacement must be mode 0600, readable and writable by the owner
    // alone.
    EXPECT_EQ(newStat.st_mode & 0777, 0600u) << "settings are the user's own";
}

// The cases include a Latin-1 byte, a lone 0xFF, an overlong UTF-8 sequence and stray bytes inside
// arrays and dictionaries. None of them is valid UTF-8.
TEST_F(JsonFileStore, TextThatIsNotUtf8ReadsBackByteForByte) {
    // File names may hold any bytes; a restart must give back the very same ones.
    const DefaultsDictionary values{
        {"appPath", "/opt/caf\xe9/app"},
        {"lone", "\xff"},
        {"overlong", "\xc0\xaf"},
        {"inArray", DefaultsArray{"ok", "\x80x"}},
        {"inDictionary", DefaultsDictionary{{"path", "/tmp/\xfe"}, {"name", "café"}}},
        {"utf8", "/opt/café/app"},
    };
    {
        auto store = open();
        for (const auto& [key, value] : values)
            store->set(key, value);
    }
    const std::string text = readFile(file);
    EXPECT_TRUE(nlohmann::json::accept(text)) << "still plain JSON";
    // Text that is not valid UTF-8 is written as an object tagged "$bytes" holding base64,
    // indented two spaces as the store lays out its file.
    EXPECT_NE(text.find(R"("appPath": {
    "$bytes": "L29wdC9jYWbpL2FwcA=="
  })"),
              std::string::npos)
        << text;
    // Valid UTF-8 text is still written as a plain JSON string, not tagged.
    EXPECT_NE(text.find(R"("utf8": "/opt/café/app")"), std::string::npos) << "UTF-8 keeps its form";
    auto reopened = open();
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        EXPECT_EQ(reopened->object(key), value);
    }
    EXPECT_EQ(reopened->text("appPath"), "/opt/caf\xe9/app");
    EXPECT_TRUE(messages.empty());
}

TEST_F(JsonFileStore, AFileThatCannotBeReadNowIsLeftAsItIsAndNeverOverwritten) {
    // A good file met by a passing trouble: no permission (a slip of chmod), no descriptors
    // left, or an error while reading. Each is told once and changes nothing on disk this run.
    const std::string good = "{\n  \"enabled\": false,\n  \"eyeBreakMinutes\": 30\n}\n";
    // The shared checks: exactly one report naming the path, the error's text and "nothing is
    // saved", and no damaged copy or temporary file left beside the file.
    auto check = [&](const fs::path& path, const std::vector<std::string>& reports, const char* cause) {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(path.string()), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find(cause), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find("nothing is saved"), std::string::npos) << reports[0];
        EXPECT_EQ(entries(path.parent_path()), std::vector<fs::path>{path.filename()}) << "nothing set aside";
    };

    // This case runs in a lambda, so `return` skips only this case when file modes cannot be made
    // to fail here.
    [&] {
        SCOPED_TRACE("no permission");
        fs::create_directories(file.parent_path());
        writeFile(file, good);
        fs::permissions(file, fs::perms::none);
        std::vector<std::string> reports;
        std::optional<JsonFileDefaultsStore> store;
        {
            // Root opens files whatever their mode. While this object lives, the mode is meant to
            // be obeyed, and the probe checks that it is.
            ObeyFileModes asAUser; // as root any mode opens
            int probe = ::open(file.c_str(), O_RDONLY);
            if (probe >= 0) {
                ::close(probe);
                fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
                std::cout << "file modes are not obeyed here; the permission case is left out\n";
                return;
            }
            // The store is built inside the scope, so its first read fails with EACCES. The sets
            // and removes after the scope must still leave the file alone for the whole run.
            store.emplace(file, [&](const std::string& m) { reports.push_back(m); });
        }
        EXPECT_FALSE(store->damagedCopy());
        EXPECT_FALSE(store->hasValue("enabled"));
        // Writable again (and root anyway): the store still keeps its hands off the file.
        store->set("enabled", true);
        store->remove("enabled");
        store->set("eyeBreakMinutes", 5);
        EXPECT_EQ(store->object("eyeBreakMinutes"), DefaultsValue(5)) << "memory serves the run";
        // EACCES is matched through strerror, so the check follows the C library's wording.
        check(file, reports, std::strerror(EACCES));
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(readFile(file), good);
        EXPECT_EQ(open()->object("eyeBreakMinutes"), DefaultsValue(30)) << "read as before at the next start";
    }();
    {
        SCOPED_TRACE("out of file descriptors");
        writeFile(file, good);
        // In a child, whose descriptor table can be filled without harming this process.
        pid_t child = fork();
        // A child process is used because its descriptor table can be filled up without harming
        // this process. Each failed check exits with its own status, which the parent then reads.
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A limit of 64 descriptors, then opening /dev/null until the table is full. EMFILE
            // confirms that the store's own open will fail for lack of descriptors.
            rlimit limit{64, 64};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(10);
            while (::open("/dev/null", O_RDONLY) >= 0) {
            }
            if (errno != EMFILE) _exit(11);
            std::vector<std::string> reports;
            JsonFileDefaultsStore store(file, [&](const std::string& m) { reports.push_back(m); });
            store.set("enabled", true);
            store.set("eyeBreakMinutes", 5);
            if (store.damagedCopy() || reports.size() != 1) _exit(12);
            if (reports[0].find(std::strerror(EMFILE)) == std::string::npos) _exit(13);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Read from the child's exit status: 10 or 11 mean the setup failed, 12 and 13 are the
        // store's faults.
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "10 and 11: no setup; 12: set aside or not told once; 13: wrong cause";
        EXPECT_EQ(readFile(file), good);
        EXPECT_EQ(entries(file.parent_path()), std::vector<fs::path>{"settings.json"});
    }
    [&] {
        SCOPED_TRACE("read error");
        // Reading a process's memory at address 0 fails with an I/O error.
        char byte;
        // Reading offset 0 of /proc/self/mem fails with EIO, because no process maps address 0.
        // The case runs only when that really happens here.
        int mem = ::open("/proc/self/mem", O_RDONLY);
        bool fails = mem >= 0 && ::read(mem, &byte, 1) < 0 && errno == EIO;
        if (mem >= 0) ::close(mem);
        if (!fails) {
            std::cout << "no /proc/self/mem to fail reads; the read-error case is left out\n";
            return;
        }
        TempDir here;
        fs::path path = here.path() / "settings.json";
        // The settings path is a link to /proc/self/mem, so the store's read fails midway with
        // EIO. The link must still be there afterwards.
        fs::create_symlink("/proc/self/mem", path);
        std::vector<std::string> reports;
        JsonFileDefaultsStore store(path, [&](const std::string& m) { reports.push_back(m); });
        store.set("enabled", true);
        EXPECT_FALSE(store.damagedCopy());
        check(path, reports, std::strerror(EIO));
        EXPECT_TRUE(fs::is_symlink(path)) << "left where it was";
    }();
}

TEST_F(JsonFileStore, LoadingRemovesOnlyOurOwnStaleTemporaryFiles) {
    // What killed writers leave behind, next to look-alikes and a live writer's file.
    fs::path dir = file.parent_path();
    // A settings file that parses is present, so the only thing loading can change in the folder
    // is the temporary files.
    fs::create_directories(dir);
    writeFile(file, "{\"enabled\": false}");
    // Stale names are a dot, the file name, ".tmp-" and exactly six letters or digits. The kept
    // list pins that down: three characters, a dot inside, a trailing "~", another base name, no
    // leading dot, a folder and a link are all spared.
    const std::vector<fs::path> stale{".settings.json.tmp-Ab3xYz", ".settings.json.tmp-QQQQQQ",
                                      ".settings.json.tmp-000000"};
    const std::vector<fs::path> kept{
        ".settings.json.tmp-live01",  // being written by another copy right now
        ".settings.json.tmp-Ab3xYz~", // not our pattern
        ".settings.json.tmp-abc",
        ".settings.json.tmp-ab.def",
        ".other.json.tmp-Ab3xYz",
        "settings.json.tmp-Ab3xYz",
        "notes.txt",
        "settings.json",
        ".settings.json.tmp-folder", // no file
        ".settings.json.tmp-symlnk", // no file either
    };
    for (const auto& name : stale)
        writeFile(dir / name, "{\"half");
    // The exists check skips "settings.json", which is already in the kept list, so the real
    // settings are not overwritten with "x".
    for (const auto& name : kept)
        if (!fs::exists(dir / name)) writeFile(dir / name, "x");
    fs::remove(dir / ".settings.json.tmp-folder");
    fs::create_directory(dir / ".settings.json.tmp-folder");
    fs::remove(dir / ".settings.json.tmp-symlnk");
    fs::create_symlink("notes.txt", dir / ".settings.json.tmp-symlnk");
    // Everything but the live writer's file was last written an hour ago.
    timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    // Every entry except live01 gets times an hour old. AT_SYMLINK_NOFOLLOW ages the link itself,
    // so the link is spared for not being a regular file, not for being fresh. The live file is
    // spared only because it is recent.
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() == ".settings.json.tmp-live01") continue;
        ASSERT_EQ(utimensat(AT_FDCWD, entry.path().c_str(), hourAgo, AT_SYMLINK_NOFOLLOW), 0);
    }

    auto store = open();
    EXPECT_EQ(store->object("enabled"), DefaultsValue(false));
    std::vector<fs::path> expected = kept;
    std::sort(expected.begin(), expected.end());
    // The folder must hold exactly the kept names: each stale file removed, nothing else touched,
    // nothing reported.
    EXPECT_EQ(entries(dir), expected);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(readFile(dir / "notes.txt"), "x");
}

TEST_F(JsonFileStore, AReaderNeverSeesAHalfWrittenFileWhileAWriterIsKilled) {
    // Two versions of a large document; a forked writer alternates between them while this
    // process reads the file. After a fixed number of writes (however long they take) the writer,
    // still writing, is killed mid-stream.
    const std::string small(10, 'a');
    const std::string large(200000, 'b');
    // The writer signals after 200 writes and keeps writing, so the reader's last read happens
    // while writes are still in flight.
    constexpr int writes = 200;
    {
        auto store = open();
        store->set("payload", small);
    }
    int progress[2];
    ASSERT_EQ(pipe2(progress, O_CLOEXEC), 0);
    // Killed and reaped also when an assertion below ends the test early.
    struct Writer {
        // fork runs as the member's initializer. In the child, pid is 0, so the destructor there
        // does nothing. In the parent, it kills and reaps the writer even if an assertion returns
        // early.
        pid_t pid = fork();
        ~Writer() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    };
    // std::optional built in place lets reset() choose when the writer dies, after the reading is
    // done.
    std::optional<Writer> writer(std::in_place);
    ASSERT_GE(writer->pid, 0);
    if (writer->pid == 0) {
        ::close(progress[0]);
        JsonFileDefaultsStore child(file, [](const std::string&) {});
        // The child never leaves this loop and is killed from outside. i = 0 writes the large
        // version, and the two then alternate with each set saved at once.
        for (long i = 0;; ++i) {
            child.set("payload", i % 2 ? small : large);
            if (i + 1 == writes) {
                (void)!::write(progress[1], "w", 1);
                ::close(progress[1]);
            }
        }
    }
    ::close(progress[1]);
    auto writerDone = [&] {
        pollfd p{progress[0], POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    };
    // Every file seen, until the writer has written its share, is one whole version or the other.
    int reads = 0;
    // `changes` counts how often consecutive reads saw different versions. It is recorded only as
    // a measure and is not checked.
    int changes = 0;
    std::optional<std::string> last;
    for (bool done = false; !done; ++reads) {
        // `done` is sampled before the read, so after the writer signals, exactly one more full
        // read still takes place.
        done = writerDone();
        auto values = JsonFileDefaultsStore::decode(readFile(file));
        ASSERT_TRUE(values) << "read " << reads << " saw a partial file";
        auto payload = values->at("payload").stringValue();
        ASSERT_TRUE(payload == small || payload == large);
        changes += last && payload != last;
        last = payload;
    }
    char mark = 0;
    // The mark must be there. Otherwise the loop ended for another reason than the writer
    // finishing its share.
    EXPECT_EQ(::read(progress[0], &mark, 1), 1) << "the writer died before writing its share";
    ::close(progress[0]);
    RecordProperty("reads", reads);
    RecordProperty("changesSeen", changes);
    // SIGKILL most likely lands during a save, possibly leaving a temporary file behind. The
    // reopen checks the file is still one whole version.
    writer.reset();

    auto store = open();
    auto payload = store->text("payload");
    EXPECT_TRUE(payload == small || payload == large);
    EXPECT_TRUE(messages.empty());
    // Only the file and, at most, the killed writer's unfinished temporary file remain: it is too
    // fresh to tell from a live writer's.
    for (const auto& name : entries(file.parent_path()))
        EXPECT_TRUE(name == "settings.json" || name.string().starts_with(".settings.json.tmp-")) << name;
}

TEST(JsonFileStorePath, FollowsTheXdgConfigFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<fs::path> expected;
    };
    // The cases show XDG_CONFIG_HOME is used only when absolute. Otherwise home/.config is used.
    // An unset or empty home with no absolute XDG folder gives no path at all.
    const Case cases[] = {
        {"/cfg", "/home/u", fs::path("/cfg/Sorrelwick/settings.json")},
        {nullptr, "/home/u", fs::path("/home/u/.config/Sorrelwick/settings.json")},
        {"", "/home/u", fs::path("/home/u/.config/Sorrelwick/settings.json")},
        {"relative/cfg", "/home/u", fs::path("/home/u/.config/Sorrelwick/settings.json")},
        {"/cfg", nullptr, fs::path("/cfg/Sorrelwick/settings.json")},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonFileDefaultsStore::defaultPath(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(JsonFileStorePath, NoHomeMeansNothingIsSavedAndTheUserIsTold) {
    std::vector<std::string> messages;
    // An empty path stands for no known home. The store keeps values in memory and reports once.
    JsonFileDefaultsStore store(fs::path(), [&](const std::string& m) { messages.push_back(m); });
    store.set("a", true);
    EXPECT_TRUE(store.boolean("a"));
    EXPECT_EQ(messages.size(), 1u);
}

TEST(StandardDefaultsStore, IsTheInstalledStoreElseOneInMemory) {
    TempDir config;
    // setenv with overwrite 1 makes the standard store's path land in this test's temporary
    // folder.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    EXPECT_NE(dynamic_cast<MemoryDefaultsStore*>(&DefaultsStore::standard()), nullptr)
        << "nothing is written before the program installs the settings file";
    {
        // While a UserSettingsFile lives, the standard store is the JSON file store at the XDG
        // path. Before and after, it is a memory store.
        UserSettingsFile user;
        auto* file = dynamic_cast<JsonFileDefaultsStore*>(&DefaultsStore::standard());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->path(), config.path() / "Sorrelwick" / "settings.json");
    }
    EXPECT_NE(dynamic_cast<MemoryDefaultsStore*>(&DefaultsStore::standard()), nullptr);
}

TEST(SettingsFile, AMapWithAPathThatIsNotUtf8IsSavedAndReloadedEqual) {
    // The settings file itself, as the program uses it: write, start again, compare.
    TempDir folder;
    const auto file = folder.path() / "settings.json";
    // Preferences writes through the store given to it. Each block opens a new store and
    // Preferences, as a restart, and any report fails the test through ADD_FAILURE.
    NoPreferencesEffects effects;
    GestureAction app(ActionKind::openApp);
    app.appPath = "/opt/caf\xe9/app";
    GestureMap withApp;
    // The map holds an app action whose path contains a byte that is not valid UTF-8. It must
    // survive as "$bytes" through Preferences as well.
    withApp.setCorner(app, Corner::bottomLeft, false);
    {
        JsonFileDefaultsStore store(file, [](const std::string& m) { ADD_FAILURE() << m; });
        Preferences p(store, effects);
        p.setMap(withApp);
    }
    GestureMap edited = withApp;
    {
        JsonFileDefaultsStore store(file, [](const std::string& m) { ADD_FAILURE() << m; });
        Preferences p(store, effects);
        EXPECT_EQ(p.map(), withApp);
        ASSERT_EQ(p.map().corner(Corner::bottomLeft, false).appPath, "/opt/caf\xe9/app");
        // Later edits of the map persist too.
        edited.right = SlideTarget::brightness;
        edited.setCorner(app, Corner::topLeft, true);
        p.setMap(edited);
    }
    JsonFileDefaultsStore store(file, [](const std::string& m) { ADD_FAILURE() << m; });
    Preferences p(store, effects);
    EXPECT_EQ(p.map(), edited);
}

// The file is the user's too: keys we do not know, links, edits made while we run.
namespace {

nlohmann::json parsed(const fs::path& p) {
    // Parsing without exceptions means a file that is missing or broken gives nlohmann's discarded
    // value, which is not an object, instead of throwing.
    return nlohmann::json::parse(readFile(p), nullptr, false);
}

/// Counts the times the file at `p` is replaced (each save renames a new file over it). Read it
/// after each step: the kernel merges equal events left unread.
class ReplacementCounter {
public:
    // The watch is on the folder for IN_MOVED_TO, because a save renames a new file over the old
    // name. The descriptor is non-blocking, so count() returns once the queue is empty.
    explicit ReplacementCounter(const fs::path& p) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, p.parent_path().c_str(), IN_MOVED_TO);
    }
    ~ReplacementCounter() { ::close(fd_); }
    int count() {
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                // Each event is a header followed by `len` bytes of name. Only renames onto
                // "settings.json" are counted, which leaves out other names in the folder.
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len && std::string_view(e->name) == "settings.json") ++count_;
                p += sizeof(inotify_event) + e->len;
            }
        return count_;
    }

private:
    int fd_;
    int count_ = 0;
};

} // namespace

TEST_F(JsonFileStore, KeysItDoesNotKnowAreWrittenBackExactlyAsRead) {
    fs::create_directories(file.parent_path());
    // Unknown keys include null, 2^64 − 1 and 12345678901234567890 (unsigned in nlohmann), the
    // smallest int64, 2^53 + 1, nested nulls and a bad "$data" tag, all of which must survive
    // exactly.
    const std::string unknown = R"({
      "aNull": null,
      "huge": 18446744073709551615,
      "wide": 9007199254740993,
      "negative": -9223372036854775808,
      "fraction": 0.1,
      "nested": {"inner": null, "list": [1, null, 12345678901234567890, {"$data": "not base64!"}]},
      "$odd": {"$data": "AAEC"},
      "text": "caf\u00e9",
      "enabled": true
    })";
    writeFile(file, unknown);
    const nlohmann::json before = nlohmann::json::parse(unknown);
    {
        auto store = open();
        store->set("enabled", false);
        store->set("sensitivity", 1.5);
    }
    nlohmann::json after = parsed(file);
    ASSERT_TRUE(after.is_object()) << readFile(file);
    // Each unknown key is compared by value, by nlohmann's type and by its dumped text. Unsigned
    // against signed, or an integer turned into a double, would fail at least one of these.
    for (const auto& [key, value] : before.items()) {
        if (key == "enabled") continue;
        SCOPED_TRACE(key);
        ASSERT_TRUE(after.contains(key)) << readFile(file);
        EXPECT_EQ(after[key], value);
        EXPECT_EQ(after[key].type(), value.type());
        EXPECT_EQ(after[key].dump(), value.dump());
    }
    EXPECT_EQ(after["enabled"], false);
    EXPECT_EQ(after["sensitivity"], 1.5);
    EXPECT_TRUE(messages.empty());

    // A key removed on purpose goes, null or not.
    {
        // Removing a key deletes it from the file even when its value was null. Untouched keys
        // such as "nested" stay exactly as they were.
        auto store = open();
        store->remove("aNull");
        store->remove("huge");
    }
    after = parsed(file);
    EXPECT_FALSE(after.contains("aNull"));
    EXPECT_FALSE(after.contains("huge"));
    EXPECT_EQ(after["nested"], before["nested"]);
}

TEST_F(JsonFileStore, ASettingsFileThatIsALinkIsWrittenThroughToItsTarget) {
    const fs::path dotfiles = folder.path() / "dotfiles" / "sorrelwick";
    fs::create_directories(dotfiles);
    fs::create_directories(file.parent_path());
    writeFile(dotfiles / "settings.json", R"({"enabled": false, "mine": [1, 2]})");
    // The link is relative, from the settings folder to dotfiles/sorrelwick/settings.json. A save
    // must write the target and leave the link a link.
    fs::create_symlink("../dotfiles/sorrelwick/settings.json", file);
    {
        auto store = open();
        EXPECT_EQ(store->object("enabled"), DefaultsValue(false));
        store->set("showHUD", false);
    }
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(fs::read_symlink(file), "../dotfiles/sorrelwick/settings.json");
    auto target = parsed(dotfiles / "settings.json");
    EXPECT_EQ(target["showHUD"], false);
    EXPECT_EQ(target["mine"], nlohmann::json::parse("[1, 2]"));
    // No temporary file stays beside the link, so the write went through the target's side.
    EXPECT_TRUE(entries(file.parent_path()) == std::vector<fs::path>{"settings.json"});

    // A target that no longer parses is the user's to mend: left as it is, and not written to.
    writeFile(dotfiles / "settings.json", "{broken");
    {
        // A broken target is neither set aside nor written to, and no temporary file is left in
        // its folder.
        auto store = open();
        EXPECT_FALSE(store->damagedCopy());
        EXPECT_FALSE(store->hasValue("enabled"));
        store->set("enabled", true);
    }
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(readFile(dotfiles / "settings.json"), "{broken");
    EXPECT_EQ(entries(dotfiles), std::vector<fs::path>{"settings.json"});
}

TEST_F(JsonFileStore, ALinkThatStopsLeadingToSettingsWhileRunningIsLeftAsItIs) {
    // Written through while it leads to a settings document; then it is made to lead elsewhere.
    const fs::path dotfiles = folder.path() / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(file.parent_path());
    writeFile(dotfiles / "settings.json", R"({"enabled": false})");
    // The store is opened while the link leads to a valid settings document, so saves go through
    // to it.
    fs::create_symlink(dotfiles / "settings.json", file);
    auto store = open();
    store->set("showHUD", false);
    EXPECT_EQ(parsed(dotfiles / "settings.json")["showHUD"], false);

    const std::string notes = "not settings any more";
    writeFile(dotfiles / "notes.txt", notes);
    fs::remove(file);
    // Now the link leads to plain text. The store must not take it up, and must keep the values it
    // already holds.
    fs::create_symlink(dotfiles / "notes.txt", file);
    EXPECT_FALSE(store->takeUpChanges());
    EXPECT_EQ(store->object("enabled"), DefaultsValue(false)) << "the settings in use are kept";
    store->set("reverse", true);
    fs::remove(file);
    // Then the link leads into a folder that does not exist. Saving must not create that folder.
    fs::create_symlink(dotfiles / "gone" / "settings.json", file);
    store->set("reverse", false);
    store->flush();
    EXPECT_EQ(readFile(dotfiles / "notes.txt"), notes);
    EXPECT_FALSE(fs::exists(dotfiles / "gone")) << "no folders made where a link leads";
    EXPECT_EQ(entries(dotfiles), (std::vector<fs::path>{"notes.txt", "settings.json"}));
    // Both changes together bring exactly one report.
    ASSERT_EQ(messages.size(), 1u) << "said once";
    EXPECT_NE(messages[0].find("settings in use are kept"), std::string::npos) << messages[0];
}

TEST_F(JsonFileStore, AReadOnlyStoreNeverWritesNorMovesTheFile) {
    fs::create_directories(file.parent_path());
    for (const std::string& content : {std::string(R"({"enabled": false})"), std::string("{broken")}) {
        writeFile(file, content);
        // Options{false} opens the store without writing, for a valid file and a damaged one
        // alike. Sets are kept in memory only, flush writes nothing, and no copy is made.
        JsonFileDefaultsStore store(
            file, [&](const std::string& m) { messages.push_back(m); },
            JsonFileDefaultsStore::Options{false});
        store.set("showHUD", false);
        store.flush();
        EXPECT_FALSE(store.damagedCopy());
        EXPECT_EQ(readFile(file), content);
        EXPECT_EQ(store.object("showHUD"), DefaultsValue(false)) << "kept in memory for the run";
        EXPECT_TRUE(entries(file.parent_path()) == std::vector<fs::path>{"settings.json"});
    }
}

TEST_F(JsonFileStore, WritesAreGatheredAndFlushedAtOnceOnRequest) {
    VirtualScheduler scheduler;
    auto store = open();
    store->set("enabled", true);
    ASSERT_TRUE(fs::exists(file));
    // Counting starts after the first save, which was written at once because writes were not yet
    // gathered.
    ReplacementCounter replaced(file);
    store->gatherWritesOn(&scheduler);

    // Thirty keystrokes 50 ms apart: a handful of writes, not thirty.
    std::string typed;
    // Thirty sets, 50 ms of virtual time apart, last 1.5 s. The scheduler turns them into a few
    // saves instead of thirty.
    for (int i = 0; i < 30; ++i) {
        typed.push_back(static_cast<char>('a' + i % 26));
        store->set("website", typed);
        scheduler.advance(0.05);
        // The count is read after every step, because inotify merges identical events that are
        // still unread.
        replaced.count(); // read as they come: the kernel merges a run of equal events
    }
    // Waiting writeDelay more lets the last gathered save run, so the file ends with the full
    // typed text.
    scheduler.advance(JsonFileDefaultsStore::writeDelay);
    EXPECT_EQ(parsed(file)["website"], typed);
    const int writes = replaced.count();
    EXPECT_GE(writes, 2);
    EXPECT_LE(writes, 8) << "1.5 s of typing at most four writes a second, and the last";

    // The last key, then the quit: written at once, without waiting.
    store->set("website", typed + "!");
    // flush writes the pending value now. Advancing the scheduler afterwards finds nothing left,
    // and the count goes up by exactly one.
    EXPECT_TRUE(store->hasPendingWrite());
    store->flush();
    EXPECT_FALSE(store->hasPendingWrite());
    EXPECT_EQ(parsed(file)["website"], typed + "!");
    scheduler.advance(1.0);
    EXPECT_EQ(replaced.count(), writes + 1) << "nothing left to write later";

    // Closing the store writes what is pending too.
    store->set("website", "x");
    // Destroying the store writes what is still pending.
    store.reset();
    EXPECT_EQ(parsed(file)["website"], "x");
}

TEST_F(JsonFileStore, AnEditMadeOnDiskIsTakenUpAndNeverWrittenOver) {
    VirtualScheduler scheduler;
    auto store = open();
    store->gatherWritesOn(&scheduler);
    store->set("enabled", true);
    store->set("sensitivity", 1.0);
    store->flush();
    // Right after flush, the store's own save is recognised as its own, so there is nothing to
    // take up.
    EXPECT_FALSE(store->takeUpChanges()) << "our own write is no change";

    // The user edits several keys, one of them unknown to us, with an editor that writes in place.
    {
        nlohmann::json edited = parsed(file);
        edited["sensitivity"] = 2.5;
        edited["haptics"] = "strong";
        edited["myNote"] = nullptr;
        // This edit truncates and rewrites the same file, the way some editors save.
        std::ofstream(file, std::ios::trunc) << edited.dump(2);
    }
    EXPECT_TRUE(store->takeUpChanges());
    EXPECT_EQ(store->object("sensitivity"), DefaultsValue(2.5));
    EXPECT_EQ(store->object("haptics"), DefaultsValue("strong"));
    // A second call finds nothing new. Each disk change is taken up once only.
    EXPECT_FALSE(store->takeUpChanges()) << "taken up once";

    // A later change in the window keeps the edit, the unknown key included.
    store->set("enabled", false);
    scheduler.advance(1.0);
    auto now = parsed(file);
    EXPECT_EQ(now["enabled"], false);
    EXPECT_EQ(now["sensitivity"], 2.5);
    EXPECT_EQ(now["haptics"], "strong");
    ASSERT_TRUE(now.contains("myNote"));
    EXPECT_TRUE(now["myNote"].is_null());

    // An edit the program has not read yet when it writes (replaced by rename, as most editors
    // do) is read first: it survives, and the owner hears of it.
    int tookUp = 0;
    store->onTakenUp = [&] { ++tookUp; };
    {
        nlohmann::json edited = parsed(file);
        edited["eyeBreakMinutes"] = 45;
        writeFile(folder.path() / "edit.tmp", edited.dump());
        // This edit replaces the file by rename, and the store has not taken it up yet. The next
        // save reads it first, so the edit survives and onTakenUp fires once.
        fs::rename(folder.path() / "edit.tmp", file);
    }
    store->set("showHUD", false);
    store->flush();
    now = parsed(file);
    EXPECT_EQ(now["eyeBreakMinutes"], 45);
    EXPECT_EQ(now["showHUD"], false);
    EXPECT_EQ(store->object("eyeBreakMinutes"), DefaultsValue(45));
    EXPECT_EQ(tookUp, 1);

    // A change of ours not written yet wins over the disk for its key only.
    store->set("haptics", "light");
    {
        // Our unwritten "haptics" change meets a disk edit of the same key. Memory wins for that
        // key only, while "reverse" from disk is taken up.
        nlohmann::json edited = parsed(file);
        edited["haptics"] = "off";
        edited["reverse"] = true;
        std::ofstream(file, std::ios::trunc) << edited.dump();
    }
    EXPECT_TRUE(store->takeUpChanges());
    EXPECT_EQ(store->object("haptics"), DefaultsValue("light"));
    EXPECT_EQ(store->object("reverse"), DefaultsValue(true));
    store->flush();
    EXPECT_EQ(parsed(file)["haptics"], "light");
    EXPECT_EQ(parsed(file)["reverse"], true);
}

TEST_F(JsonFileStore, AnInvalidFileSavedWhileRunningIsKeptAsideAndNotOverwritten) {
    auto store = open();
    store->set("enabled", false);
    store->set("sensitivity", 1.25);
    // A half-written file appears while the store runs. It is set aside, reported once, and the
    // values in use are written again in full at once, before any further set.
    const std::string halfWritten = "{\"enabled\": true, \"sensit";
    writeFile(file, halfWritten);
    EXPECT_FALSE(store->takeUpChanges());
    ASSERT_TRUE(store->damagedCopy());
    EXPECT_EQ(readFile(*store->damagedCopy()), halfWritten);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("the settings in use are kept"), std::string::npos) << messages[0];
    // The values in use are written again in full at once; the kept copy is never touched.
    EXPECT_EQ(parsed(file)["enabled"], false);
    EXPECT_EQ(parsed(file)["sensitivity"], 1.25);
    // Later saves write only the settings file. The kept copy is never touched again.
    store->set("showHUD", true);
    EXPECT_EQ(readFile(*store->damagedCopy()), halfWritten);
    EXPECT_EQ(store->object("enabled"), DefaultsValue(false));
}

TEST_F(JsonFileStore, DeletingTheFileOrItsFolderLosesNothing) {
    auto store = open();
    store->set("enabled", false);
    store->set("sensitivity", 1.25);
    // A deleted file is no change to take up. The next save writes every value in memory again,
    // not just the new key.
    fs::remove(file);
    EXPECT_FALSE(store->takeUpChanges());
    store->set("showHUD", false);
    EXPECT_EQ(parsed(file),
              nlohmann::json::parse(R"({"enabled": false, "sensitivity": 1.25, "showHUD": false})"));
    // Once the whole folder is gone, the next save makes the folder again and writes the full
    // document.
    fs::remove_all(file.parent_path());
    store->drainChanges();
    EXPECT_FALSE(store->takeUpChanges());
    store->set("reverse", true);
    EXPECT_EQ(parsed(file),
              nlohmann::json::parse(
                  R"({"enabled": false, "sensitivity": 1.25, "showHUD": false, "reverse": true})"));
}

TEST_F(JsonFileStore, TheChangeDescriptorWakesForAnEditInTheFolder) {
    auto store = open();
    store->set("enabled", true);
    store->drainChanges();
    // The change descriptor is pollable. It must be quiet after drainChanges and become readable
    // within 5 s of a write in the folder.
    ASSERT_GE(store->changeDescriptor(), 0);
    pollfd p{store->changeDescriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    writeFile(file, R"({"enabled": false})");
    EXPECT_EQ(::poll(&p, 1, 5000), 1);
    // Draining clears the wakeup. Reading the new value is left to takeUpChanges.
    store->drainChanges();
    EXPECT_TRUE(store->takeUpChanges());
    EXPECT_EQ(store->object("enabled"), DefaultsValue(false));
}

TEST(SettingsFile, AHandEditIsAppliedAsIfMadeInTheWindowAndSurvivesALaterChange) {
    TempDir folder;
    const auto file = folder.path() / "settings.json";
    NoPreferencesEffects effects;
    JsonFileDefaultsStore store(file, [](const std::string& m) { ADD_FAILURE() << m; });
    Preferences p(store, effects);
    int announced = 0;
    // The connection lasts as long as `subscription`, and counts each willChange that Preferences
    // announces.
    auto subscription = p.willChange.connectScoped([&] { ++announced; });
    {
        nlohmann::json edited = parsed(file);
        edited["sensitivity"] = 1.75;
        edited["showHUD"] = false;
        edited["requiredModifier"] = "option";
        edited["myOwnNote"] = "keep me";
        writeFile(file, edited.dump(2));
    }
    // Taking up happens in two steps: the store reads the disk, then Preferences applies what
    // changed. Three known settings changed, so willChange is announced three times, and the
    // unknown note announces nothing.
    ASSERT_TRUE(store.takeUpChanges());
    p.takeUpStoredValues();
    EXPECT_EQ(p.sensitivity(), 1.75);
    EXPECT_FALSE(p.showHUD());
    EXPECT_EQ(p.requiredModifier(), RequiredModifier::option);
    EXPECT_EQ(announced, 3);

    // A later change made through the program keeps the hand edits and the unknown key in the
    // file.
    p.setEnabled(false);
    auto now = parsed(file);
    EXPECT_EQ(now["sensitivity"], 1.75);
    EXPECT_EQ(now["showHUD"], false);
    EXPECT_EQ(now["requiredModifier"], "option");
    EXPECT_EQ(now["myOwnNote"], "keep me");
    EXPECT_EQ(now["enabled"], false);
}
