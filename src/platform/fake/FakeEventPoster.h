// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventPoster.h"

#include <variant>
#include <vector>

namespace sorrelwick {

/// Records every event posted, in order.
class FakeEventPoster final : public EventPoster {
public:
    // Key and RecordedKey hold the same fields but are distinct variant alternatives, so a test
    // can tell a postKey call from a postRecordedKey call in `posted`.
    struct Key {
        std::uint16_t keyCode;
        bool down;
        std::uint64_t flags;
        friend bool operator==(const Key&, const Key&) = default;
    };
    /// A key of a recorded combination (postRecordedKey).
    struct RecordedKey {
        std::uint16_t keyCode;
        bool down;
        std::uint64_t flags;
        friend bool operator==(const RecordedKey&, const RecordedKey&) = default;
    };
    // Defaulted equality lets a test compare the whole `posted` sequence with expected events.
    struct Mouse {
        std::uint32_t type;
        Point location;
        std::uint32_t button;
        friend bool operator==(const Mouse&, const Mouse&) = default;
    };
    using Event = std::variant<Key, RecordedKey, Mouse, SystemDefinedEvent>;

    void postKey(std::uint16_t keyCode, bool down, std::uint64_t flags) override {
        posted.push_back(Key{keyCode, down, flags});
    }
    void postRecordedKey(std::uint16_t keyCode, bool down, std::uint64_t flags) override {
        posted.push_back(RecordedKey{keyCode, down, flags});
    }
    // Answers whatever the test stored in `pointer`; nothing else changes it.
    Point pointerLocation() override { return pointer; }
    void postMouse(std::uint32_t type, Point location, std::uint32_t button) override {
        posted.push_back(Mouse{type, location, button});
    }
    void postSystemDefined(const SystemDefinedEvent& event) override { posted.push_back(event); }

    Point pointer;
    // Each post appends one event, so order across all four kinds is kept; postSystemDefined
    // stores a copy of its event.
    std::vector<Event> posted;
};

} // namespace sorrelwick
