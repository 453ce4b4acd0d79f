#pragma once

#include <string>

struct sd_bus;

namespace sorrelwick {

/// A connection to the system message bus (or to `address`, for tests), opened on first use and
/// again after it broke. Method calls wait at most `callTimeout`.
class SystemBus {
public:
    static constexpr double callTimeout = 0.5; // seconds

    explicit SystemBus(std::string address = {}) : address_(std::move(address)) {}
    ~SystemBus();
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    /// The open connection, or null (with a message on standard error the first time).
    sd_bus* get();
    /// Forgets a connection that failed, so the next call opens a new one.
    void reset();

private:
    std::string address_;
    sd_bus* bus_ = nullptr;
    bool warned_ = false;
};

} // namespace sorrelwick
