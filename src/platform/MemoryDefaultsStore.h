// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DefaultsStore.h"

namespace sorrelwick {

/// A user defaults store held in memory: what tests use, and the fallback until the program installs
/// the file-backed one.
class MemoryDefaultsStore final : public DefaultsStore {
public:
    MemoryDefaultsStore() = default;
    explicit MemoryDefaultsStore(DefaultsDictionary stored) : stored_(std::move(stored)) {}

    void registerDefaults(const DefaultsDictionary& defaults) override;
    std::optional<DefaultsValue> object(std::string_view key) const override;
    bool hasValue(std::string_view key) const override;
    void set(std::string_view key, DefaultsValue value) override;
    void remove(std::string_view key) override;

    /// What is stored (registered defaults excluded).
    const DefaultsDictionary& stored() const { return stored_; }
    const DefaultsDictionary& registered() const { return registered_; }

private:
    DefaultsDictionary registered_;
    DefaultsDictionary stored_;
};

} // namespace sorrelwick
