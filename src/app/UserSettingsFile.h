#pragma once

#include "platform/DefaultsStore.h"
#include "platform/linux/store/JsonFileDefaultsStore.h"

namespace sorrelwick {

/// The user's settings file, installed as the standard store for as long as this object lives.
class UserSettingsFile {
public:
    UserSettingsFile() = default;
    UserSettingsFile(const UserSettingsFile&) = delete;
    UserSettingsFile& operator=(const UserSettingsFile&) = delete;

private:
    JsonFileDefaultsStore file_{JsonFileDefaultsStore::defaultPath().value_or(std::filesystem::path())};
    Shared<DefaultsStore>::Scope installed_{file_};
};

} // namespace sorrelwick
