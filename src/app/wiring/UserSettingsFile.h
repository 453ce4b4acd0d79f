// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DefaultsStore.h"
#include "platform/linux/store/JsonFileDefaultsStore.h"

namespace sorrelwick {

/// The user's settings file, installed as the standard store for as long as this object lives.
class UserSettingsFile {
public:
    /// `writable` false: read only (this process is not the running copy).
    explicit UserSettingsFile(bool writable = true)
        : file_(JsonFileDefaultsStore::defaultPath().value_or(std::filesystem::path()), {},
                JsonFileDefaultsStore::Options{writable}) {}
    UserSettingsFile(const UserSettingsFile&) = delete;
    UserSettingsFile& operator=(const UserSettingsFile&) = delete;

    JsonFileDefaultsStore& file() { return file_; }

private:
    JsonFileDefaultsStore file_;
    Shared<DefaultsStore>::Scope installed_{file_};
};

} // namespace sorrelwick
