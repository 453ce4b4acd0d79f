// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sorrelwick {

/// A small observer list. Not thread-safe: connect, disconnect and emit on one thread.
/// Slots connected or disconnected while emitting take effect from the next emission.
template <class... Args>
class Signal {
    using Slots = std::vector<std::pair<std::size_t, std::function<void(Args...)>>>;

public:
    using Slot = std::function<void(Args...)>;
    using Connection = std::size_t;

    /// A connection that ends when this is destroyed. It may outlive its signal: an observer
    /// torn down after the object it watches then simply has nothing left to disconnect.
    class Scoped {
    public:
        Scoped() = default;
        Scoped(Scoped&& other) noexcept : slots_(std::move(other.slots_)), id_(std::exchange(other.id_, 0)) {}
        Scoped& operator=(Scoped&& other) noexcept {
            if (this != &other) {
                reset();
                slots_ = std::move(other.slots_);
                id_ = std::exchange(other.id_, 0);
            }
            return *this;
        }
        ~Scoped() { reset(); }

        void reset() {
            if (auto slots = slots_.lock()) erase(*slots, id_);
            slots_.reset();
            id_ = 0;
        }

    private:
        friend class Signal;
        Scoped(std::weak_ptr<Slots> slots, Connection id) : slots_(std::move(slots)), id_(id) {}

        std::weak_ptr<Slots> slots_;
        Connection id_ = 0;
    };

    Signal() = default;
    // A copy has the same slots but its own list; the original's scoped connections stay with it.
    Signal(const Signal& other) { *this = other; }
    Signal& operator=(const Signal& other) {
        if (this != &other) {
            slots_ = other.slots_ ? std::make_shared<Slots>(*other.slots_) : nullptr;
            lastId_ = other.lastId_;
        }
        return *this;
    }
    ~Signal() = default;

    Connection connect(Slot slot) {
        // Made on first use, so a signal nobody watches costs no allocation.
        if (!slots_) slots_ = std::make_shared<Slots>();
        slots_->emplace_back(++lastId_, std::move(slot));
        return lastId_;
    }

    Scoped connectScoped(Slot slot) {
        const Connection id = connect(std::move(slot));
        return Scoped(slots_, id);
    }

    void disconnect(Connection id) {
        if (slots_) erase(*slots_, id);
    }

    void emit(Args... args) const {
        if (!slots_) return;
        auto snapshot = *slots_;
        for (const auto& entry : snapshot)
            entry.second(args...);
    }
    void operator()(Args... args) const { emit(std::forward<Args>(args)...); }

    std::size_t size() const { return slots_ ? slots_->size() : 0; }

private:
    static void erase(Slots& slots, Connection id) {
        std::erase_if(slots, [id](const auto& entry) { return entry.first == id; });
    }

    std::shared_ptr<Slots> slots_;
    Connection lastId_ = 0;
};

} // namespace sorrelwick
