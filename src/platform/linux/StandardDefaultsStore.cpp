#include "platform/DefaultsStore.h"
#include "platform/linux/JsonFileDefaultsStore.h"

namespace sorrelwick {

template <>
DefaultsStore& Shared<DefaultsStore>::fallback() {
    static JsonFileDefaultsStore fallback(
        JsonFileDefaultsStore::defaultPath().value_or(std::filesystem::path()));
    return fallback;
}

} // namespace sorrelwick
