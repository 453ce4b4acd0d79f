// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionJson.h"

#include "core/Base64.h"
#include "core/Utf8.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace sorrelwick {
namespace {

using nlohmann::json;

/// The member `key` of an object, or null when it is absent.
const json* member(const json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

template <class E>
std::optional<E> enumFromJson(const json& value) {
    if (!value.is_string()) return std::nullopt;
    return E::fromRaw(value.get_ref<const std::string&>());
}

/// A number with a whole value in 0...`max`, however it is written (12, 12.0, 1.2e1).
std::optional<std::uint64_t> wholeNumber(const json& value, std::uint64_t max) {
    std::uint64_t n;
    if (value.is_number_unsigned()) {
        n = value.get<std::uint64_t>();
    } else if (value.is_number_integer()) {
        std::int64_t signedValue = value.get<std::int64_t>();
        if (signedValue < 0) return std::nullopt;
        n = static_cast<std::uint64_t>(signedValue);
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        // 2^64 is the first double past the mask; NaN fails every comparison.
        constexpr double limit = 18446744073709551616.0;
        if (!(d >= 0 && d < limit) || std::trunc(d) != d) return std::nullopt;
        n = static_cast<std::uint64_t>(d);
    } else {
        return std::nullopt;
    }
    if (n > max) return std::nullopt;
    return n;
}

constexpr std::string_view bytesTag = "$bytes";

/// A string, or the {"$bytes": base64} form of a text that is not UTF-8.
std::optional<std::string> textFromJson(const json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    const json* encoded = member(value, bytesTag);
    if (!encoded || !encoded->is_string()) return std::nullopt;
    auto bytes = base64Decode(encoded->get_ref<const std::string&>());
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

/// An optional text parameter: absent or null is no value; `ok` turns false on anything else
/// that is not a text.
std::optional<std::string> optionalText(const json& object, std::string_view key, bool& ok) {
    const json* value = member(object, key);
    if (!value || value->is_null()) return std::nullopt;
    auto text = textFromJson(*value);
    if (!text) ok = false;
    return text;
}

} // namespace

json textJson(const std::string& text) {
    if (isUtf8(text)) return text;
    // An object where older readers expect a string: they drop the whole action, never
    // mistaking the bytes for some other path.
    return json{{std::string(bytesTag), base64Encode(text)}};
}

json toJson(ActionKind kind) {
    return std::string(kind.rawValue());
}

json toJson(SlideTarget target) {
    return std::string(target.rawValue());
}

json toJson(const KeyCombo& combo) {
    return json{{"keyCode", combo.keyCode}, {"flags", combo.flags}, {"display", textJson(combo.display)}};
}

json toJson(const GestureAction& action) {
    json object = json::object();
    object["kind"] = toJson(action.kind);
    if (action.shortcut) object["shortcut"] = toJson(*action.shortcut);
    if (action.appPath) object["appPath"] = textJson(*action.appPath);
    if (action.url) object["url"] = textJson(*action.url);
    if (action.shortcutName) object["shortcutName"] = textJson(*action.shortcutName);
    return object;
}

std::optional<ActionKind> actionKindFromJson(const json& value) noexcept {
    return enumFromJson<ActionKind>(value);
}

std::optional<SlideTarget> slideTargetFromJson(const json& value) noexcept {
    return enumFromJson<SlideTarget>(value);
}

std::optional<KeyCombo> keyComboFromJson(const json& object) noexcept {
    try {
        if (!object.is_object()) return std::nullopt;
        const json* keyCode = member(object, "keyCode");
        const json* flags = member(object, "flags");
        const json* display = member(object, "display");
        if (!keyCode || !flags || !display) return std::nullopt;
        auto code = wholeNumber(*keyCode, std::numeric_limits<std::uint16_t>::max());
        auto mask = wholeNumber(*flags, std::numeric_limits<std::uint64_t>::max());
        auto text = textFromJson(*display);
        if (!code || !mask || !text) return std::nullopt;
        return KeyCombo(static_cast<std::uint16_t>(*code), *mask, std::move(*text));
    } catch (...) {
        // Only allocation can throw here; a decoder reports failure, never an exception.
        return std::nullopt;
    }
}

std::optional<GestureAction> gestureActionFromJson(const json& object) noexcept {
    try {
        if (!object.is_object()) return std::nullopt;
        const json* kindValue = member(object, "kind");
        if (!kindValue) return std::nullopt;
        std::optional<ActionKind> kind = actionKindFromJson(*kindValue);
        if (!kind) return std::nullopt;

        GestureAction action(*kind);
        if (const json* shortcut = member(object, "shortcut"); shortcut && !shortcut->is_null()) {
            action.shortcut = keyComboFromJson(*shortcut);
            if (!action.shortcut) return std::nullopt;
        }
        bool ok = true;
        action.appPath = optionalText(object, "appPath", ok);
        action.url = optionalText(object, "url", ok);
        action.shortcutName = optionalText(object, "shortcutName", ok);
        if (!ok) return std::nullopt;
        return action;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace sorrelwick
