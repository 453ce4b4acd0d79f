// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "platform/DefaultsValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorrelwick {

/// The user defaults store: values kept under text keys across runs, each with its own type.
/// Registered defaults answer for keys that hold no value; they are never written and are
/// registered anew at each start. Used on the main thread.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    /// Adds or replaces registered defaults, key by key.
    virtual void registerDefaults(const DefaultsDictionary& defaults) = 0;
    /// The value stored under `key`, else its registered default, else no value.
    virtual std::optional<DefaultsValue> object(std::string_view key) const = 0;
    /// Whether a value is stored under `key`; registered defaults do not count.
    virtual bool hasValue(std::string_view key) const = 0;
    virtual void set(std::string_view key, DefaultsValue value) = 0;
    virtual void remove(std::string_view key) = 0;

    // Typed readers: `object(key)` converted as DefaultsValue does; a missing value reads as
    // false, 0 or no value.
    bool boolean(std::string_view key) const {
        auto v = object(key);
        return v && v->boolValue();
    }
    std::int64_t integer(std::string_view key) const {
        auto v = object(key);
        return v ? v->integerValue() : 0;
    }
    double floating(std::string_view key) const {
        auto v = object(key);
        return v ? v->doubleValue() : 0.0;
    }
    std::optional<std::string> text(std::string_view key) const {
        auto v = object(key);
        return v ? v->stringValue() : std::nullopt;
    }
    std::optional<DefaultsData> data(std::string_view key) const {
        auto v = object(key);
        return v ? v->dataValue() : std::nullopt;
    }

    /// The user's own store: the one the composition root installed (the settings file), else one in
    /// memory.
    static DefaultsStore& standard() { return Shared<DefaultsStore>::get(); }
    static void setStandard(DefaultsStore* store) { Shared<DefaultsStore>::install(store); }
};

/// A store in memory, defined beside MemoryDefaultsStore.
template <>
DefaultsStore& Shared<DefaultsStore>::fallback();

} // namespace sorrelwick
