// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MemoryDefaultsStore.h"

namespace sorrelwick {

// Later registrations replace earlier ones key by key. Stored values are left alone, so
// registering never hides a value that was set.
void MemoryDefaultsStore::registerDefaults(const DefaultsDictionary& defaults) {
    for (const auto& [key, value] : defaults)
        registered_.insert_or_assign(key, value);
}

// Stored values win over registered defaults. A key in both answers with the stored value, and a
// key in neither gives no value.
std::optional<DefaultsValue> MemoryDefaultsStore::object(std::string_view key) const {
    if (auto it = stored_.find(key); it != stored_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return std::nullopt;
}

// Looks only at stored values, so a key with just a registered default counts as having none.
bool MemoryDefaultsStore::hasValue(std::string_view key) const {
    return stored_.find(key) != stored_.end();
}

void MemoryDefaultsStore::set(std::string_view key, DefaultsValue value) {
    stored_.insert_or_assign(std::string(key), std::move(value));
}

// Removing a key that is not stored does nothing. Once a key is removed, its registered default
// shows through again in object.
void MemoryDefaultsStore::remove(std::string_view key) {
    if (auto it = stored_.find(key); it != stored_.end()) stored_.erase(it);
}

} // namespace sorrelwick

namespace sorrelwick {

// Until the program installs the user's settings file, nothing is kept past the run.
template <>
DefaultsStore& Shared<DefaultsStore>::fallback() {
    static MemoryDefaultsStore inMemory;
    return inMemory;
}

} // namespace sorrelwick
