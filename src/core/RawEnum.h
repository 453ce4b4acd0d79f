// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace sorrelwick {

/// Base of the vocabulary enumerations: a value type over a nested unscoped `Value` enum whose
/// persisted raw values are the case names. A derived type declares
///     enum Value : std::uint8_t { ... };
///     static constexpr std::array<std::string_view, N> rawValues{...};
/// and a constexpr constructor from `Value`; it then reads like the enum (`SlideEdge::left`,
/// `switch (edge)`, `edge == SlideEdge::top`) and offers `rawValue`, `id`, `allCases`, `fromRaw`.
template <class Self, std::size_t N>
class RawEnum {
public:
    static constexpr std::size_t count = N;

    constexpr std::size_t index() const noexcept { return index_; }
    constexpr std::string_view rawValue() const noexcept { return Self::rawValues[index_]; }
    constexpr std::string_view id() const noexcept { return rawValue(); }

    static constexpr std::array<Self, N> allCases() noexcept {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<Self, N>{Self(static_cast<typename Self::Value>(I))...};
        }
        (std::make_index_sequence<N>{});
    }

    /// The case whose raw value equals `raw` exactly (case-sensitive), else no value.
    static constexpr std::optional<Self> fromRaw(std::string_view raw) noexcept {
        for (std::size_t i = 0; i < N; ++i)
            if (Self::rawValues[i] == raw) return Self(static_cast<typename Self::Value>(i));
        return std::nullopt;
    }

protected:
    constexpr explicit RawEnum(std::size_t index) noexcept : index_(static_cast<std::uint8_t>(index)) {}

private:
    std::uint8_t index_;
};

template <class T>
concept RawEnumeration = requires(T t) {
    { t.rawValue() } -> std::convertible_to<std::string_view>;
    { T::count } -> std::convertible_to<std::size_t>;
    { t.index() } -> std::convertible_to<std::size_t>;
};

} // namespace sorrelwick

template <sorrelwick::RawEnumeration T>
struct std::hash<T> {
    std::size_t operator()(const T& v) const noexcept { return std::hash<std::string_view>{}(v.rawValue()); }
};
