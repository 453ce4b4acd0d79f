#pragma once

#include "platform/DefaultsStore.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sorrelwick {

/// The user defaults store as a JSON document of our own: one object whose members are the
/// stored keys. Booleans, integers, doubles, UTF-8 texts, arrays and dictionaries are JSON's own
/// values; data is {"$data": "<base64>"} and a text that is not UTF-8 {"$bytes": "<base64>"}.
/// Every change rewrites the file atomically (temporary file in the same folder, flush, fsync,
/// rename), so a crash leaves the old or the new file. Loading removes the temporary files of
/// writers that died (".<name>.tmp-XXXXXX", untouched for 30 s) and nothing else.
///
/// Damage is content that is not our document: not a regular file, not a JSON object, or far
/// larger or deeper than a settings document (over 4 MiB, or nested over 64 levels). Such a file
/// is moved aside as "<name>.damaged-<UTC time>" and the store starts empty; when it cannot be
/// moved aside, nothing is written this run so it is never overwritten. A file that merely cannot
/// be opened or read now (out of descriptors or memory, no permission, an I/O error) is left
/// where it is and nothing is written this run either; the defaults serve until the next start.
/// A failed write leaves the values in memory authoritative for the run. Each kind of trouble is
/// reported once.
class JsonFileDefaultsStore final : public DefaultsStore {
public:
    using Reporter = std::function<void(const std::string& message)>;

    /// Loads `file` now. `report` receives the messages for the user (standard error by default).
    explicit JsonFileDefaultsStore(std::filesystem::path file, Reporter report = {});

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
    void load();
    void removeStaleTemporaries();
    void moveAside(const std::string& reason);
    void leaveAlone(const std::string& reason);
    void save();

    std::filesystem::path file_;
    Reporter report_;
    DefaultsDictionary registered_;
    DefaultsDictionary stored_;
    std::optional<std::filesystem::path> damagedCopy_;
    bool writable_ = true;
    bool reportedWriteFailure_ = false;
};

} // namespace sorrelwick
