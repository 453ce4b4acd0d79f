// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recogniser/EdgeVocabulary.h"

#include <string>
#include <utility>
#include <variant>

namespace sorrelwick {

/// One request to the heads-up display, compared by value: a level meter, or a card with a
/// symbol, a title and an optional subtitle.
class HUDKind {
public:
    struct Level {
        EdgeControl control;
        float level;
        bool muted;
        bool fine;
        bool onRight; // a side meter at the right screen edge, else the left
        friend bool operator==(const Level&, const Level&) = default;
    };
    struct Media {
        std::string symbol; // a system symbol name
        std::string title;
        std::string subtitle; // empty: a one-line card
        friend bool operator==(const Media&, const Media&) = default;
    };
    using Value = std::variant<Level, Media>;

    static HUDKind level(EdgeControl control, float level, bool muted, bool fine, bool onRight) {
        return HUDKind(Level{control, level, muted, fine, onRight});
    }
    static HUDKind media(std::string symbol, std::string title, std::string subtitle) {
        return HUDKind(Media{std::move(symbol), std::move(title), std::move(subtitle)});
    }

    const Value& value() const { return value_; }
    template <class Case>
    const Case* as() const {
        return std::get_if<Case>(&value_);
    }

    friend bool operator==(const HUDKind&, const HUDKind&) = default;

private:
    explicit HUDKind(Value value) : value_(std::move(value)) {}

    Value value_;
};

} // namespace sorrelwick
