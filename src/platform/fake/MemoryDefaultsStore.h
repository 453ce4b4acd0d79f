#pragma once

#include "platform/DefaultsStore.h"

#include <string>
#include <vector>

namespace sorrelwick {

/// A user defaults store held in memory, for tests. Counts writes so tests can see what a
/// change sequence wrote.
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
    /// The keys of every `set`, in order.
    const std::vector<std::string>& writes() const { return writes_; }

private:
    DefaultsDictionary registered_;
    DefaultsDictionary stored_;
    std::vector<std::string> writes_;
};

} // namespace sorrelwick
