// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorrelwick {

class DefaultsValue;
using DefaultsData = std::vector<std::uint8_t>;
using DefaultsArray = std::vector<DefaultsValue>;
using DefaultsDictionary = std::map<std::string, DefaultsValue, std::less<>>;

/// One value of the user defaults store. It keeps the type it was stored with (a boolean stays a
/// boolean, data stays data), and converts on reading the way a user defaults store does.
class DefaultsValue {
public:
    using Storage = std::variant<bool, std::int64_t, double, std::string, DefaultsData, DefaultsArray,
                                 DefaultsDictionary>;

    DefaultsValue(bool v) : storage_(v) {}
    DefaultsValue(int v) : storage_(std::int64_t{v}) {}
    DefaultsValue(long v) : storage_(std::int64_t{v}) {}
    DefaultsValue(long long v) : storage_(static_cast<std::int64_t>(v)) {}
    DefaultsValue(double v) : storage_(v) {}
    DefaultsValue(std::string v) : storage_(std::move(v)) {}
    DefaultsValue(std::string_view v) : storage_(std::string(v)) {}
    DefaultsValue(const char* v) : storage_(std::string(v)) {}
    DefaultsValue(DefaultsData v) : storage_(std::move(v)) {}
    DefaultsValue(DefaultsArray v) : storage_(std::move(v)) {}
    DefaultsValue(DefaultsDictionary v) : storage_(std::move(v)) {}

    const Storage& storage() const { return storage_; }
    template <class T>
    const T* getIf() const {
        return std::get_if<T>(&storage_);
    }
    template <class T>
    bool holds() const {
        return std::holds_alternative<T>(storage_);
    }

    // The typed readers. A value they cannot convert gives false, 0 or no value.
    bool boolValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;
    std::optional<std::string> stringValue() const;
    std::optional<DefaultsData> dataValue() const;

    friend bool operator==(const DefaultsValue&, const DefaultsValue&) = default;

private:
    Storage storage_;
};

} // namespace sorrelwick
