// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MemoryDefaultsStore.h"

#include <optional>
#include <string_view>
#include <utility>

namespace sorrelwick::testing {

/// A defaults store in memory that counts every read, so a test can tell that drawing reads no
/// setting from the store.
class CountingStore final : public DefaultsStore {
public:
    void registerDefaults(const DefaultsDictionary& defaults) override { inner_.registerDefaults(defaults); }
    std::optional<DefaultsValue> object(std::string_view key) const override {
        ++reads;
        return inner_.object(key);
    }
    bool hasValue(std::string_view key) const override {
        ++reads;
        return inner_.hasValue(key);
    }
    void set(std::string_view key, DefaultsValue value) override { inner_.set(key, std::move(value)); }
    void remove(std::string_view key) override { inner_.remove(key); }

    mutable int reads = 0;

private:
    MemoryDefaultsStore inner_;
};

} // namespace sorrelwick::testing
