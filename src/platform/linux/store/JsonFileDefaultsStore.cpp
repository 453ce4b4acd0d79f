// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/store/JsonFileDefaultsStore.h"

#include "platform/linux/store/AtomicFile.h"

#include "core/Base64.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "core/Utf8.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorrelwick {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr std::string_view dataTag = "$data";
constexpr std::string_view dictionaryTag = "$dictionary";
// Texts that are not UTF-8 (file names may hold any bytes); JSON strings cannot carry them.
constexpr std::string_view bytesTag = "$bytes";

// Far beyond anything this program writes (a few kilobytes, three levels deep). Larger or deeper
// documents are damage; refusing them keeps the reader's memory and stack bounded.
constexpr std::size_t maxFileSize = 4u << 20;
constexpr int maxDepth = 64;

// A temporary file untouched for this long belongs to no live writer.
constexpr long staleTemporarySeconds = 30;

struct TooDeep {};

Json toJson(const DefaultsValue& value);

Json toJson(const DefaultsDictionary& dictionary) {
    Json object = Json::object();
    for (const auto& [key, v] : dictionary)
        object[key] = toJson(v);
    // A lone "$..." member would read back as a tagged value: wrap it.
    if (dictionary.size() == 1 && dictionary.begin()->first.starts_with('$'))
        return Json{{std::string(dictionaryTag), std::move(object)}};
    return object;
}

Json toJson(const DefaultsValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, DefaultsData>) {
                return Json{{std::string(dataTag), base64Encode(v)}};
            } else if constexpr (std::is_same_v<T, DefaultsArray>) {
                Json array = Json::array();
                for (const auto& item : v)
                    array.push_back(toJson(item));
                return array;
            } else if constexpr (std::is_same_v<T, DefaultsDictionary>) {
                return toJson(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (isUtf8(v)) return Json(v);
                return Json{{std::string(bytesTag), base64Encode(v)}};
            } else {
                return Json(v);
            }
        },
        value.storage());
}

std::optional<DefaultsValue> fromJson(const Json& json, int depth);

DefaultsDictionary dictionaryFromJson(const Json& object, int depth) {
    DefaultsDictionary out;
    for (const auto& [key, member] : object.items())
        if (auto v = fromJson(member, depth + 1)) out.emplace(key, std::move(*v));
    return out;
}

/// Throws TooDeep below `maxDepth` levels.
std::optional<DefaultsValue> fromJson(const Json& json, int depth) {
    if (depth > maxDepth) throw TooDeep{};
    switch (json.type()) {
    case Json::value_t::boolean:
        return DefaultsValue(json.get<bool>());
    case Json::value_t::number_integer:
        return DefaultsValue(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        auto u = json.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return DefaultsValue(static_cast<std::int64_t>(u));
        return DefaultsValue(static_cast<double>(u));
    }
    case Json::value_t::number_float:
        return DefaultsValue(json.get<double>());
    case Json::value_t::string:
        return DefaultsValue(json.get<std::string>());
    case Json::value_t::array: {
        DefaultsArray array;
        for (const auto& item : json)
            if (auto v = fromJson(item, depth + 1)) array.push_back(std::move(*v));
        return DefaultsValue(std::move(array));
    }
    case Json::value_t::object: {
        if (json.size() == 1) {
            auto only = json.begin();
            if (only.key() == dataTag && only->is_string())
                if (auto bytes = base64Decode(only->get_ref<const std::string&>()))
                    return DefaultsValue(*bytes);
            if (only.key() == bytesTag && only->is_string())
                if (auto bytes = base64Decode(only->get_ref<const std::string&>()))
                    return DefaultsValue(std::string(bytes->begin(), bytes->end()));
            if (only.key() == dictionaryTag && only->is_object())
                return DefaultsValue(dictionaryFromJson(*only, depth + 1));
        }
        return DefaultsValue(dictionaryFromJson(json, depth));
    }
    default:
        return std::nullopt; // null (and non-finite doubles, which are written as null)
    }
}

/// Whether `value` nests at most `levels` containers deep (looks no deeper than that).
bool nestsWithin(const DefaultsValue& value, int levels) {
    if (levels < 0) return false;
    if (auto array = value.getIf<DefaultsArray>()) {
        for (const auto& item : *array)
            if (!nestsWithin(item, levels - 1)) return false;
    } else if (auto dictionary = value.getIf<DefaultsDictionary>()) {
        // A one-member dictionary may be written inside a wrapper object: one level more.
        for (const auto& [key, item] : *dictionary)
            if (!nestsWithin(item, levels - 2)) return false;
    }
    return true;
}

std::string errorText(int err) {
    return std::strerror(err);
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::string kindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISREG(mode)) return "a file";
    return "something other than a file";
}

/// Whether `name` is `prefix` followed by the six letters or digits that mkostemp puts there.
bool isTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

} // namespace

// What one reading of the file found.
struct JsonFileDefaultsStore::Read {
    /// damaged: our own file, not a document (set aside); foreign: something that is not our own
    /// file, or a link to something that is no document (left as it is); unreadable: a passing
    /// trouble (left as it is).
    enum class Kind { absent, document, damaged, foreign, unreadable } kind = Kind::absent;
    std::string reason;
    std::optional<Stamp> identity;
    DefaultsDictionary values;
    std::map<std::string, std::string, std::less<>> raw;
    /// The settings path is a symbolic link.
    bool linked = false;
};

namespace {

JsonFileDefaultsStore::Reporter orWarning(JsonFileDefaultsStore::Reporter report) {
    if (report) return report;
    return [](const std::string& message) { Log::warning(message); };
}

} // namespace

JsonFileDefaultsStore::JsonFileDefaultsStore(std::filesystem::path file, Reporter report)
    : JsonFileDefaultsStore(std::move(file), std::move(report), Options{}) {}

JsonFileDefaultsStore::JsonFileDefaultsStore(std::filesystem::path file, Reporter report, Options options)
    : file_(std::move(file)), report_(orWarning(std::move(report))), writable_(options.writable) {
    if (file_.empty() || !file_.has_filename()) {
        writable_ = false;
        report_("no home folder was found, so settings are not saved this run.");
        return;
    }
    load();
    if (writable_) {
        inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        watchFolders();
    }
}

JsonFileDefaultsStore::~JsonFileDefaultsStore() {
    *alive_ = false;
    flush();
    if (inotify_ >= 0) ::close(inotify_);
}

void JsonFileDefaultsStore::gatherWritesOn(Scheduler* scheduler) {
    scheduler_ = scheduler;
}

void JsonFileDefaultsStore::flush() {
    if (!dirty_.empty()) save();
}

void JsonFileDefaultsStore::changed(std::string key) {
    dirty_.insert(std::move(key));
    if (!scheduler_) {
        save();
        return;
    }
    if (saveScheduled_) return;
    saveScheduled_ = true;
    scheduler_->after(writeDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        saveScheduled_ = false;
        flush();
    });
}

void JsonFileDefaultsStore::registerDefaults(const DefaultsDictionary& defaults) {
    for (const auto& [key, value] : defaults)
        registered_.insert_or_assign(key, value);
}

std::optional<DefaultsValue> JsonFileDefaultsStore::object(std::string_view key) const {
    if (auto it = stored_.find(key); it != stored_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return std::nullopt;
}

bool JsonFileDefaultsStore::hasValue(std::string_view key) const {
    return stored_.find(key) != stored_.end();
}

void JsonFileDefaultsStore::set(std::string_view key, DefaultsValue value) {
    // The file would be refused at the next start, and every setting with it.
    if (!nestsWithin(value, maxDepth - 1)) {
        report_("the setting \"" + std::string(key) +
                "\" is nested too deeply to be saved; it was not changed.");
        return;
    }
    if (auto it = stored_.find(key); it != stored_.end() && it->second == value) return;
    stored_.insert_or_assign(std::string(key), std::move(value));
    changed(std::string(key));
}

void JsonFileDefaultsStore::remove(std::string_view key) {
    auto it = stored_.find(key);
    auto raw = raw_.find(key);
    if (it == stored_.end() && raw == raw_.end()) return;
    if (it != stored_.end()) stored_.erase(it);
    if (raw != raw_.end()) raw_.erase(raw);
    changed(std::string(key));
}

std::string JsonFileDefaultsStore::encode(const DefaultsDictionary& values) {
    Json document = Json::object();
    for (const auto& [key, value] : values)
        document[key] = toJson(value);
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::optional<DefaultsDictionary> JsonFileDefaultsStore::decode(std::string_view text) {
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    try {
        return dictionaryFromJson(document, 0);
    } catch (const TooDeep&) {
        return std::nullopt;
    }
}

std::optional<std::filesystem::path> JsonFileDefaultsStore::defaultPath(const char* xdgConfigHome,
                                                                        const char* home) {
    fs::path base;
    if (xdgConfigHome && *xdgConfigHome == '/') {
        base = xdgConfigHome;
    } else if (home && *home == '/') {
        base = fs::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    return base / "Sorrelwick" / "settings.json";
}

std::optional<std::filesystem::path> JsonFileDefaultsStore::defaultPath() {
    const char* home = std::getenv("HOME");
    std::string fromPasswd;
    if (!home || *home != '/') {
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::string buf(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
        passwd pw{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
            fromPasswd = found->pw_dir;
            home = fromPasswd.c_str();
        }
    }
    return defaultPath(std::getenv("XDG_CONFIG_HOME"), home);
}

JsonFileDefaultsStore::Read JsonFileDefaultsStore::readFile() const {
    // Another writer may replace the file between looking at it and opening it: look again.
    for (int attempt = 0;; ++attempt) {
        if (auto read = readOnce(); read || attempt == 2)
            return read ? std::move(*read)
                        : Read{Read::Kind::unreadable, "kept changing while being read", {}, {}, {}, false};
    }
}

std::optional<JsonFileDefaultsStore::Read> JsonFileDefaultsStore::readOnce() const {
    using Kind = Read::Kind;
    Read r;
    auto unreadable = [&](const char* what, int err) {
        r.kind = Kind::unreadable;
        r.reason = std::string(what) + " (" + errorText(err) + ")";
        return r;
    };
    // Looked at before it is opened: opening a device can do things, and a FIFO would block.
    struct stat st {};
    if (::lstat(file_.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return r; // nothing stored yet
        return unreadable("cannot be opened", errno);
    }
    r.linked = S_ISLNK(st.st_mode);
    if (r.linked && ::stat(file_.c_str(), &st) != 0) {
        const int err = errno;
        r.kind = Kind::foreign;
        if (err == ENOENT || err == ENOTDIR)
            r.reason = "is a link to " + target().string() + ", which does not exist";
        else if (err == ELOOP)
            r.reason = "is a link that leads round in a loop of links";
        else
            return unreadable("cannot be opened", err);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.kind = Kind::foreign;
        r.reason = r.linked ? "is a link to " + target().string() + ", which is " + kindOfFile(st.st_mode)
                            : "is " + kindOfFile(st.st_mode) + ", not a regular file";
        return r;
    }
    // Non-blocking all the same: a FIFO may have been put there since.
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (r.linked ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP || errno == ENXIO) return std::nullopt; // replaced meanwhile
        return unreadable("cannot be opened", errno);
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int err = errno;
        ::close(fd);
        return unreadable("cannot be read", err);
    }
    if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        ::close(fd);
        return std::nullopt;
    }
    r.identity = Stamp{opened.st_dev, opened.st_ino, opened.st_size,
                       opened.st_mtim.tv_sec * 1000000000LL + opened.st_mtim.tv_nsec};
    // Only our own file is ever set aside; a file a link leads to is the user's to mend.
    auto notADocument = [&](const std::string& why) {
        r.kind = r.linked ? Kind::foreign : Kind::damaged;
        r.reason = r.linked ? "is a link to " + target().string() + ", which " + why : why;
        return r;
    };
    if (static_cast<std::uintmax_t>(opened.st_size) > maxFileSize) {
        ::close(fd);
        return notADocument("is too large to be a settings document");
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(opened.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return unreadable("cannot be read", err);
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > maxFileSize) break; // grew while being read; decoding will refuse it
    }
    ::close(fd);
    Json document = text.size() > maxFileSize ? Json(nullptr) : Json::parse(text, nullptr, false);
    std::optional<DefaultsDictionary> values;
    if (!document.is_discarded() && document.is_object()) {
        try {
            values = dictionaryFromJson(document, 0);
        } catch (const TooDeep&) {
        }
    }
    if (!values) return notADocument("is not a settings document (a JSON object)");
    r.kind = Kind::document;
    r.values = std::move(*values);
    for (const auto& [key, member] : document.items())
        r.raw.emplace(key, member.dump(-1, ' ', false, Json::error_handler_t::replace));
    return r;
}

bool JsonFileDefaultsStore::accept(Read& read, bool atStart) {
    using Kind = Read::Kind;
    switch (read.kind) {
    case Kind::absent:
        known_.reset();
        return true;
    case Kind::unreadable:
        if (atStart) leaveAlone(read.reason, true);
        return false;
    case Kind::foreign:
        leaveAlone(read.reason, atStart);
        return false;
    case Kind::damaged:
        moveAside(read.reason, read.identity);
        return false;
    case Kind::document:
        break;
    }
    known_ = read.identity;
    raw_ = std::move(read.raw);
    readValues_ = read.values;
    // Changes not written yet stay as they are in memory.
    for (const auto& key : dirty_) {
        if (auto mine = stored_.find(key); mine != stored_.end())
            read.values.insert_or_assign(key, mine->second);
        else
            read.values.erase(key);
    }
    stored_ = std::move(read.values);
    return true;
}

void JsonFileDefaultsStore::load() {
    if (writable_) removeStaleTemporaries();
    // A damaged file that was replaced while being read is read again, not set aside.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Read read = readFile();
        if (read.kind != Read::Kind::damaged) {
            accept(read, true);
            return;
        }
        if (moveAside(read.reason, read.identity)) return;
    }
}

void JsonFileDefaultsStore::drainChanges() {
    if (inotify_ < 0) return;
    alignas(inotify_event) char buf[4096];
    while (::read(inotify_, buf, sizeof buf) > 0) {
    }
    // The folder may have been made again, or made for the first time.
    watchFolders();
}

void JsonFileDefaultsStore::watchFolders() {
    if (inotify_ < 0) return;
    constexpr std::uint32_t events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    for (const fs::path& f : {file_, target()}) {
        fs::path folder = f.parent_path();
        if (folder.empty()) folder = ".";
        ::inotify_add_watch(inotify_, folder.c_str(), events);
    }
}

std::optional<JsonFileDefaultsStore::Stamp> JsonFileDefaultsStore::stampOnDisk() const {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

bool JsonFileDefaultsStore::takeUpChanges() {
    if (!writable_) return false;
    const auto now = stampOnDisk();
    if (!now || now == known_) return false; // gone (written again in full later), or our own
    const DefaultsDictionary before = stored_;
    Read read = readFile();
    if (read.kind == Read::Kind::absent || read.kind == Read::Kind::unreadable) return false;
    if (read.kind == Read::Kind::foreign) {
        leaveAlone(read.reason, false);
        return false;
    }
    if (read.kind == Read::Kind::damaged) {
        // Replaced again meanwhile: the next change is read in turn.
        if (!moveAside(read.reason, read.identity)) return false;
        // Set aside: what the program holds is written again in full.
        for (const auto& [key, value] : stored_)
            dirty_.insert(key);
        flush();
        return false;
    }
    accept(read, false);
    return stored_ != before;
}

void JsonFileDefaultsStore::removeStaleTemporaries() {
    fs::path folder = file_.parent_path();
    if (folder.empty()) folder = ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    DIR* listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return;
    }
    const std::string prefix = AtomicFile::temporaryPrefix(file_);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (!isTemporaryName(name, prefix)) continue;
        struct stat st {};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // Another copy of the program may be writing that file right now (its fsync can take
        // seconds on a busy disk); taking it away would fail its save. A file nobody has written
        // to for a while was left by a writer that died.
        if (now.tv_sec - st.st_mtim.tv_sec < staleTemporarySeconds) continue;
        ::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(listing);
}

void JsonFileDefaultsStore::leaveAlone(const std::string& reason, bool atStart) {
    // Not ours to mend, or not known to be damaged: keep it, and never write over what was not read.
    if (!writable_ && !atStart) return;
    writable_ = false;
    report_("the settings file " + file_.string() + " " + reason + "; it is left as it is" +
            (atStart ? ", the default settings are used and nothing is saved this run."
                     : " and nothing more is saved this run (the settings in use are kept)."));
}

fs::path JsonFileDefaultsStore::target() const {
    // A settings file that is a link (as dotfile managers make) is written through to where it
    // points, so the link stays a link.
    fs::path p = file_;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

bool JsonFileDefaultsStore::moveAside(const std::string& reason, const std::optional<Stamp>& identity) {
    if (!writable_) return true;
    // Only ever our own regular file, never what a link leads to.
    const fs::path& from = file_;
    fs::path base = from;
    base += ".damaged-" + utcStamp();
    fs::path aside = base;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)) && n < 1000; ++n) {
        aside = base;
        aside += "-" + std::to_string(n);
    }
    // Only the very file that was read: another writer may have put a good one there since.
    struct stat st {};
    if (!identity || ::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_dev != identity->device || st.st_ino != identity->inode) {
        known_.reset();
        return false;
    }
    if (::rename(from.c_str(), aside.c_str()) == 0) {
        damagedCopy_ = aside;
        report_("the settings file " + file_.string() + " " + reason + "; it was kept as " + aside.string() +
                " and " +
                (known_ || !stored_.empty() ? "the settings in use are kept."
                                            : "the default settings are used."));
        known_.reset();
        return true;
    }
    int err = errno;
    // Never overwrite what we could not keep.
    writable_ = false;
    report_("the settings file " + file_.string() + " " + reason + " and could not be moved aside (" +
            errorText(err) + "); the default settings are used and nothing is saved this run.");
    return true;
}

std::string JsonFileDefaultsStore::document() const {
    Json document = Json::object();
    for (const auto& [key, value] : stored_) {
        auto raw = raw_.find(key);
        auto read = readValues_.find(key);
        // Unchanged since read: exactly as read, nulls and wide numbers included.
        if (raw != raw_.end() && read != readValues_.end() && read->second == value)
            document[key] = Json::parse(raw->second, nullptr, false);
        else
            document[key] = toJson(value);
    }
    for (const auto& [key, text] : raw_)
        if (!document.contains(key) && !readValues_.contains(key))
            document[key] = Json::parse(text, nullptr, false);
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

void JsonFileDefaultsStore::save() {
    if (!writable_) {
        dirty_.clear();
        return;
    }
    auto fail = [&](const std::string& what, int err) {
        if (reportedWriteFailure_) return;
        reportedWriteFailure_ = true;
        report_("cannot save the settings to " + file_.string() + " (" + what + ": " + errorText(err) +
                "); changes are kept until the program quits.");
    };

    // Never write over a change made on disk that was not read: take it up first (a damaged file
    // is set aside first; one that cannot be read now is not written over).
    bool tookUp = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto now = stampOnDisk();
        if (now && now == known_) break;
        // Also when nothing is there: a link that leads nowhere is not ours to fill.
        Read read = readFile();
        if (read.kind == Read::Kind::absent) break;
        if (read.kind == Read::Kind::unreadable) return; // kept pending; tried again at the next write
        if (read.kind == Read::Kind::foreign) {
            leaveAlone(read.reason, false);
            dirty_.clear();
            return;
        }
        if (read.kind == Read::Kind::document) {
            tookUp = true;
            accept(read, false);
            break;
        }
        if (read.kind != Read::Kind::damaged || moveAside(read.reason, read.identity)) break;
    }
    struct stat written {};
    const std::string text = document();
    if (auto failure = AtomicFile::replace(target(), text, std::nullopt, &written)) {
        fail(failure->step, failure->error);
    } else {
        known_ = Stamp{written.st_dev, written.st_ino, written.st_size,
                       written.st_mtim.tv_sec * 1000000000LL + written.st_mtim.tv_nsec};
        // What is on disk now is what was read.
        readValues_ = stored_;
        raw_.clear();
        Json parsed = Json::parse(text, nullptr, false);
        if (parsed.is_object())
            for (const auto& [key, member] : parsed.items())
                raw_.emplace(key, member.dump(-1, ' ', false, Json::error_handler_t::replace));
        watchFolders();
    }
    dirty_.clear();
    if (tookUp && onTakenUp) onTakenUp();
}

} // namespace sorrelwick
