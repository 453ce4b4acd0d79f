#include "platform/DefaultsStore.h"
#include "platform/linux/JsonFileDefaultsStore.h"

#include <atomic>

namespace sorrelwick {

namespace {
std::atomic<DefaultsStore*> standardStore{nullptr};
}

DefaultsStore& DefaultsStore::standard() {
    if (DefaultsStore* s = standardStore.load()) return *s;
    static JsonFileDefaultsStore fallback(
        JsonFileDefaultsStore::defaultPath().value_or(std::filesystem::path()));
    DefaultsStore* expected = nullptr;
    standardStore.compare_exchange_strong(expected, &fallback);
    return *standardStore.load();
}

void DefaultsStore::setStandard(DefaultsStore* store) {
    standardStore.store(store);
}

} // namespace sorrelwick
