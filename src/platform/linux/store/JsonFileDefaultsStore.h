// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DefaultsStore.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <sys/types.h>

namespace sorrelwick {

class Scheduler;

/// The user defaults store as a JSON document of our own: one object whose members are the
/// stored keys. Booleans, integers, doubles, UTF-8 texts, arrays and dictionaries are JSON's own
/// values; data is {"$data": "<base64>"} and a text that is not UTF-8 {"$bytes": "<base64>"}.
/// Every change rewrites the file atomically (temporary file in the same folder, flush, fsync,
/// rename), so a crash leaves the old or the new file. Loading removes the temporary files of
/// writers that died (".<name>.tmp-XXXXXX", untouched for 30 s) and nothing else.
///
/// Damage is our own regular file holding something that is not our document: not a JSON object,
/// or far larger or deeper than a settings document (over 4 MiB, or nested over 64 levels). Such a
/// file is moved aside as "<name>.damaged-<UTC time>" and the store starts empty; when it cannot be
/// moved aside, nothing is written this run so it is never overwritten. Nothing else is ever moved
/// or replaced: something other than a regular file in the file's place (a folder, a FIFO, a
/// device, a socket), or a symbolic link that leads to anything but a settings document (a file
/// that does not parse, a special file, nowhere, a loop), is left exactly as it is, and so is a
/// file that merely cannot be opened or read now (out of descriptors or memory, no permission, an
/// I/O error); nothing is written for the rest of the run then, and the defaults (or, found while
/// running, the settings in use) serve. Special files are looked at before they are opened, so a
/// FIFO cannot block the start. A failed write leaves the values in memory authoritative for the
/// run. Each kind of trouble is reported once.
///
/// The file is the user's too. Keys this program does not know are written back exactly as read
/// (nulls and numbers beyond 64 bits included); a file that is a symbolic link to a settings
/// document is written through to its target. A change made on disk is taken up before the next write
/// (`takeUpChanges`, which the owner calls when `changeDescriptor` wakes), so a write never replaces what was
/// not read. With a scheduler, writes are gathered: at most one per `writeDelay`; `flush` writes at once.
class JsonFileDefaultsStore final : public DefaultsStore {
public:
    using Reporter = std::function<void(const std::string& message)>;

    struct Options {
        /// False: the file is read but never written nor moved (another copy owns it).
        bool writable = true;
    };

    /// Loads `file` now. `report` receives the messages for the user (standard error by default).
    explicit JsonFileDefaultsStore(std::filesystem::path file, Reporter report = {});
    JsonFileDefaultsStore(std::filesystem::path file, Reporter report, Options options);
    ~JsonFileDefaultsStore() override;
    JsonFileDefaultsStore(const JsonFileDefaultsStore&) = delete;
    JsonFileDefaultsStore& operator=(const JsonFileDefaultsStore&) = delete;

    /// The longest a change waits to be written once writes are gathered.
    static constexpr double writeDelay = 0.25;
    /// Gathers writes on `scheduler` from now on (none: every change is written at once).
    void gatherWritesOn(Scheduler* scheduler);
    /// Writes what is pending now.
    void flush();
    bool hasPendingWrite() const { return !dirty_.empty(); }

    /// An inotify descriptor that becomes readable when something changes in the file's folder
    /// (-1 when there is none); `drainChanges` empties it.
    int changeDescriptor() const { return inotify_; }
    void drainChanges();
    /// Reads the file again when it is no longer what was last read or written. Values changed on
    /// disk replace those in memory, except changes not written yet; an invalid file is set aside
    /// as at start-up and the values in memory are written again. Answers whether any value changed.
    bool takeUpChanges();
    /// Called after a write took up changes found on disk first.
    std::function<void()> onTakenUp;

    void registerDefaults(const DefaultsDictionary& defaults) override;
    std::optional<DefaultsValue> object(std::string_view key) const override;
    bool hasValue(std::string_view key) const override;
    void set(std::string_view key, DefaultsValue value) override;
    void remove(std::string_view key) override;

    const std::filesystem::path& path() const { return file_; }
    /// Where a damaged file found at start-up was put, if one was.
    const std::optional<std::filesystem::path>& damagedCopy() const { return damagedCopy_; }

    /// "$XDG_CONFIG_HOME/Sorrelwick/settings.json", with "~/.config" when the variable is unset,
    /// empty or not absolute. No value when there is no home folder either.
    static std::optional<std::filesystem::path> defaultPath(const char* xdgConfigHome, const char* home);
    /// The same from this process's environment (and the password database for the home folder).
    static std::optional<std::filesystem::path> defaultPath();

    /// The document as written to the file; parses back with `decode`.
    static std::string encode(const DefaultsDictionary& values);
    /// The stored values of a document, or no value when it is not a JSON object or is nested
    /// too deeply.
    static std::optional<DefaultsDictionary> decode(std::string_view text);

private:
    /// What identifies the file's content as last seen: a replaced or edited file differs.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Read;

    void load();
    Read readFile() const;
    /// No value when the file changed between being looked at and being opened.
    std::optional<Read> readOnce() const;
    /// Takes `read` in as the file's content; false when it was not a document (and dealt with).
    bool accept(Read& read, bool atStart);
    void removeStaleTemporaries();
    /// False when the file there is no longer the one read (and is left alone).
    bool moveAside(const std::string& reason, const std::optional<Stamp>& identity);
    /// Stops writing for the rest of the run and says why (once).
    void leaveAlone(const std::string& reason, bool atStart);
    void changed(std::string key);
    void save();
    std::optional<Stamp> stampOnDisk() const;
    std::filesystem::path target() const;
    void watchFolders();
    std::string document() const;

    std::filesystem::path file_;
    Reporter report_;
    DefaultsDictionary registered_;
    DefaultsDictionary stored_;
    /// The file's members as read, and what they decoded to: a key whose value is unchanged is
    /// written back as it was read.
    std::map<std::string, std::string, std::less<>> raw_;
    DefaultsDictionary readValues_;
    std::set<std::string, std::less<>> dirty_;
    std::optional<Stamp> known_;
    std::optional<std::filesystem::path> damagedCopy_;
    bool writable_ = true;
    bool reportedWriteFailure_ = false;
    Scheduler* scheduler_ = nullptr;
    bool saveScheduled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int inotify_ = -1;
};

} // namespace sorrelwick
