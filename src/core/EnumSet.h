// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>

namespace sorrelwick {

/// A set of cases of one small vocabulary enumeration, kept as bits: copying and testing it
/// never allocates, which the recogniser's per-frame path relies on. Iterates in case order.
template <class E>
class EnumSet {
    // Bit i stands for the case of index i, so every index must fit a 32-bit word.
    static_assert(E::count <= 32, "EnumSet holds at most 32 cases");

public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<E> cases) {
        for (E e : cases)
            insert(e);
    }

    // Inserts each case of E in turn, setting the low count bits.
    static constexpr EnumSet all() {
        EnumSet s;
        for (E e : E::allCases())
            s.insert(e);
        return s;
    }

    constexpr bool contains(E e) const { return (bits_ >> e.index()) & 1u; }
    constexpr void insert(E e) { bits_ |= (1u << e.index()); }
    constexpr void erase(E e) { bits_ &= ~(1u << e.index()); }
    constexpr bool empty() const { return bits_ == 0; }
    // The number of set bits: a set of two cases has size 2.
    constexpr int size() const { return std::popcount(bits_); }
    constexpr std::uint32_t bits() const { return bits_; }

    // Both combine raw words: 0b011 and 0b110 intersect to 0b010 and unite to 0b111.
    constexpr EnumSet intersected(EnumSet other) const { return fromBits(bits_ & other.bits_); }
    constexpr EnumSet united(EnumSet other) const { return fromBits(bits_ | other.bits_); }

    class iterator {
    public:
        using value_type = E;
        using difference_type = int;
        constexpr iterator() = default;
        constexpr explicit iterator(std::uint32_t rest) : rest_(rest) {}
        // The lowest set bit is the current case, so iteration runs from the smallest index up.
        constexpr E operator*() const { return E(static_cast<typename E::Value>(std::countr_zero(rest_))); }
        constexpr iterator& operator++() {
            // Clears the lowest set bit, so 0b1010 becomes 0b1000; once no bits remain the
            // iterator equals end(), whose word is zero.
            rest_ &= rest_ - 1;
            return *this;
        }
        constexpr iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        constexpr bool operator==(const iterator&) const = default;

    private:
        std::uint32_t rest_ = 0;
    };
    // Iterators compare by their remaining bits, so begin() of an empty set equals end().
    constexpr iterator begin() const { return iterator(bits_); }
    constexpr iterator end() const { return iterator(0); }

    friend constexpr bool operator==(EnumSet, EnumSet) = default;

private:
    // Builds from a raw word; intersected and united only pass words made from valid sets, so no
    // bit at or above count is ever set.
    static constexpr EnumSet fromBits(std::uint32_t b) {
        EnumSet s;
        s.bits_ = b;
        return s;
    }
    std::uint32_t bits_ = 0;
};

} // namespace sorrelwick
