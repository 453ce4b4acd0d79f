#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace sorrelwick {

/// A small observer list. Not thread-safe: connect, disconnect and emit on one thread.
/// Slots connected or disconnected while emitting take effect from the next emission.
template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;
    using Connection = std::size_t;

    Connection connect(Slot slot) {
        slots_.emplace_back(++lastId_, std::move(slot));
        return lastId_;
    }

    void disconnect(Connection id) {
        std::erase_if(slots_, [id](const auto& entry) { return entry.first == id; });
    }

    void emit(Args... args) const {
        auto snapshot = slots_;
        for (const auto& entry : snapshot)
            entry.second(args...);
    }
    void operator()(Args... args) const { emit(std::forward<Args>(args)...); }

    std::size_t size() const { return slots_.size(); }

private:
    std::vector<std::pair<Connection, Slot>> slots_;
    Connection lastId_ = 0;
};

} // namespace sorrelwick
