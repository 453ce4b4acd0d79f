#include "platform/linux/JsonFileDefaultsStore.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorrelwick;
using sorrelwick::testing::TempDir;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

DefaultsData bytes(std::string_view s) {
    return DefaultsData(s.begin(), s.end());
}

class JsonFileStore : public ::testing::Test {
protected:
    TempDir folder;
    fs::path file = folder.path() / "Sorrelwick" / "settings.json";
    std::vector<std::string> messages;

    std::unique_ptr<JsonFileDefaultsStore> open() {
        return std::make_unique<JsonFileDefaultsStore>(
            file, [this](const std::string& m) { messages.push_back(m); });
    }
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
    };
    {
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
    store->registerDefaults({{"enabled", true}, {"eyeBreakMinutes", 20}});
    EXPECT_FALSE(fs::exists(file)) << "registering writes nothing";
    store->set("gestureMap", bytes("{}"));
    store->set("appearance", "dark");

    auto written = JsonFileDefaultsStore::decode(readFile(file));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, (DefaultsDictionary{{"gestureMap", bytes("{}")}, {"appearance", "dark"}}));
    EXPECT_NE(readFile(file).find("\"$data\": \"e30=\""), std::string::npos) << readFile(file);

    store->remove("appearance");
    EXPECT_EQ(JsonFileDefaultsStore::decode(readFile(file)),
              (DefaultsDictionary{{"gestureMap", bytes("{}")}}));
    // Nothing but the file is left in the folder: the temporary file was renamed into place.
    EXPECT_EQ(entries(file.parent_path()), std::vector<fs::path>{"settings.json"});
}

TEST_F(JsonFileStore, ReadsAHandWrittenFile) {
    fs::create_directories(file.parent_path());
    writeFile(file, R"({"enabled": false, "eyeBreakMinutes": 30, "edgeWidth": 0.1, "note": null,
                       "gestureMap": "{\"right\":\"off\"}", "huge": 18446744073709551615,
                       "badData": {"$data": "***"}})");
    auto store = open();
    EXPECT_EQ(store->object("enabled"), DefaultsValue(false));
    EXPECT_EQ(store->object("eyeBreakMinutes"), DefaultsValue(30));
    EXPECT_EQ(store->object("edgeWidth"), DefaultsValue(0.1));
    EXPECT_FALSE(store->hasValue("note")) << "null holds no value";
    EXPECT_EQ(store->data("gestureMap"), bytes("{\"right\":\"off\"}")) << "text reads as its bytes";
    EXPECT_EQ(store->object("huge"), DefaultsValue(18446744073709551615.0));
    EXPECT_EQ(store->object("badData"), DefaultsValue(DefaultsDictionary{{"$data", "***"}}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(JsonFileStore, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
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
        TempDir here;
        fs::path path = here.path() / "settings.json";
        writeFile(path, content);
        std::vector<std::string> reports;
        JsonFileDefaultsStore store(path, [&](const std::string& m) { reports.push_back(m); });

        EXPECT_FALSE(store.hasValue("enabled"));
        ASSERT_TRUE(store.damagedCopy());
        EXPECT_EQ(store.damagedCopy()->parent_path(), here.path());
        EXPECT_TRUE(store.damagedCopy()->filename().string().starts_with("settings.json.damaged-"));
        EXPECT_EQ(readFile(*store.damagedCopy()), content);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(store.damagedCopy()->string()), std::string::npos) << reports[0];

        store.set("enabled", false);
        EXPECT_EQ(readFile(*store.damagedCopy()), content) << "the kept copy is never overwritten";
        EXPECT_EQ(JsonFileDefaultsStore::decode(readFile(path)), (DefaultsDictionary{{"enabled", false}}));
        EXPECT_EQ(reports.size(), 1u);
    }
}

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
        EXPECT_EQ(fs::file_size(*store.damagedCopy()), content.size()) << "kept whole";
        EXPECT_EQ(reports.size(), 1u);
        store.set("enabled", true);
        EXPECT_EQ(JsonFileDefaultsStore::decode(readFile(path)), (DefaultsDictionary{{"enabled", true}}));
    }
}

TEST_F(JsonFileStore, OnlyValuesTheNextStartCanReadAreSaved) {
    // Nested dictionaries as deep as they may go, and one level deeper.
    auto nested = [](int levels) {
        DefaultsValue v = 1;
        for (int i = 0; i < levels; ++i)
            v = DefaultsDictionary{{"k", std::move(v)}, {"other", i}};
        return v;
    };
    int levels = 0;
    for (; levels < 200; ++levels) {
        auto store = open();
        store->set("probe", nested(levels + 1));
        if (!store->hasValue("probe") || store->object("probe") != nested(levels + 1)) break;
    }
    ASSERT_GE(levels, 8) << "ordinary nesting is kept";
    ASSERT_LT(levels, 200) << "values too deep for the next start are refused";
    messages.clear();
    {
        auto store = open();
        store->set("enabled", false);
        store->set("probe", nested(levels));
        store->set("tooDeep", nested(levels + 1));
        EXPECT_FALSE(store->hasValue("tooDeep"));
        EXPECT_EQ(messages.size(), 1u);
    }
    auto reopened = open();
    EXPECT_FALSE(reopened->damagedCopy());
    EXPECT_EQ(reopened->object("enabled"), DefaultsValue(false));
    EXPECT_EQ(reopened->object("probe"), nested(levels));
}

TEST_F(JsonFileStore, SecondDamagedFileInTheSameSecondGetsItsOwnName) {
    fs::create_directories(file.parent_path());
    writeFile(file, "first");
    auto a = open();
    writeFile(file, "second");
    auto b = open();
    ASSERT_TRUE(a->damagedCopy() && b->damagedCopy());
    EXPECT_NE(*a->damagedCopy(), *b->damagedCopy());
    EXPECT_EQ(readFile(*a->damagedCopy()), "first");
    EXPECT_EQ(readFile(*b->damagedCopy()), "second");
}

TEST_F(JsonFileStore, SomethingOtherThanAFileIsMovedAsideWithoutHanging) {
    // A folder and a FIFO in the file's place: reading either must neither fail the start nor block.
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "fifo" : "folder");
        TempDir here;
        fs::path path = here.path() / "settings.json";
        if (fifo)
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else
            fs::create_directory(path);
        JsonFileDefaultsStore store(path, [](const std::string&) {});
        ASSERT_TRUE(store.damagedCopy());
        EXPECT_EQ(fs::is_fifo(*store.damagedCopy()), fifo);
        store.set("k", 1);
        EXPECT_TRUE(fs::is_regular_file(path));
    }
}

TEST_F(JsonFileStore, DamagedFileThatCannotBeMovedAsideIsNeverOverwritten) {
    // A name so long that the kept copy's name would be too long for the file system.
    fs::path path = folder.path() / (std::string(240, 's') + ".json");
    writeFile(path, "{broken");
    JsonFileDefaultsStore store(path, [this](const std::string& m) { messages.push_back(m); });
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
    auto store = open();
    store->set("enabled", false);
    store->set("eyeBreakMinutes", 30);
    store->remove("enabled");
    store->set("enabled", true);
    EXPECT_EQ(store->object("eyeBreakMinutes"), DefaultsValue(30));
    EXPECT_EQ(store->object("enabled"), DefaultsValue(true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cannot save"), std::string::npos) << messages[0];
    EXPECT_EQ(readFile(folder.path() / "Sorrelwick"), "in the way");
}

TEST_F(JsonFileStore, ReadOnlyFolderForAnOrdinaryUser) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; covered by the folder-in-the-way case";
    fs::create_directories(file.parent_path());
    auto store = open();
    store->set("a", 1);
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
    ASSERT_GE(old, 0);
    struct stat oldStat {};
    fstat(old, &oldStat);
    store->set("a", std::string(100000, 'x'));
    std::string seen(before.size() + 16, '\0');
    ssize_t n = pread(old, seen.data(), seen.size(), 0);
    ::close(old);
    seen.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_EQ(seen, before);
    struct stat newStat {};
    ASSERT_EQ(stat(file.c_str(), &newStat), 0);
    EXPECT_NE(newStat.st_ino, oldStat.st_ino);
    EXPECT_EQ(newStat.st_mode & 0777, 0600u) << "settings are the user's own";
}

TEST_F(JsonFileStore, AReaderNeverSeesAHalfWrittenFileWhileAWriterIsKilled) {
    // Two versions of a large document; a forked writer alternates between them as fast as it
    // can while this process reads the file, then the writer is killed mid-stream.
    const std::string small(10, 'a');
    const std::string large(200000, 'b');
    {
        auto store = open();
        store->set("payload", small);
    }
    // Killed and reaped also when an assertion below ends the test early.
    struct Writer {
        pid_t pid = fork();
        ~Writer() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    };
    std::optional<Writer> writer(std::in_place);
    ASSERT_GE(writer->pid, 0);
    if (writer->pid == 0) {
        JsonFileDefaultsStore child(file, [](const std::string&) {});
        for (int i = 0; i < 20000; ++i)
            child.set("payload", i % 2 ? small : large);
        _exit(0);
    }
    // Read until the writer has visibly replaced the file many times (bounded in reads and time).
    int changes = 0;
    std::optional<std::string> last;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < 100000 && changes < 60 && std::chrono::steady_clock::now() < deadline; ++i) {
        auto values = JsonFileDefaultsStore::decode(readFile(file));
        ASSERT_TRUE(values) << "read " << i << " saw a partial file";
        auto payload = values->at("payload").stringValue();
        ASSERT_TRUE(payload == small || payload == large);
        changes += last && payload != last;
        last = payload;
    }
    EXPECT_GE(changes, 60) << "the writer hardly ran";
    writer.reset();

    auto store = open();
    auto payload = store->text("payload");
    EXPECT_TRUE(payload == small || payload == large);
    EXPECT_TRUE(messages.empty());
    // Only the file and, at most, the killed writer's unfinished temporary file remain.
    for (const auto& name : entries(file.parent_path()))
        EXPECT_TRUE(name == "settings.json" || name.string().starts_with(".settings.json.tmp-")) << name;
}

TEST(JsonFileStorePath, FollowsTheXdgConfigFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<fs::path> expected;
    };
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
    JsonFileDefaultsStore store(fs::path(), [&](const std::string& m) { messages.push_back(m); });
    store.set("a", true);
    EXPECT_TRUE(store.boolean("a"));
    EXPECT_EQ(messages.size(), 1u);
}

TEST(StandardDefaultsStore, IsTheInstalledStoreElseTheSettingsFileUnderTheConfigFolder) {
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    auto* fallback = dynamic_cast<JsonFileDefaultsStore*>(&DefaultsStore::standard());
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->path(), config.path() / "Sorrelwick" / "settings.json");

    JsonFileDefaultsStore other(config.path() / "other.json", [](const std::string&) {});
    DefaultsStore::setStandard(&other);
    EXPECT_EQ(&DefaultsStore::standard(), &other);
    DefaultsStore::setStandard(nullptr);
}
