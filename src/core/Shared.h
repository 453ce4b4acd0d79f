// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>

namespace sorrelwick {

/// The process's instance of a service: the one the composition root installed, else a fallback
/// made on first need. The service defines its fallback once, beside itself:
///
///     template <>
///     SystemVolume& Shared<SystemVolume>::fallback() {
///         static SystemVolume none(Unavailable::audio());
///         return none;
///     }
///
/// and declares that specialisation in its header, so every user of `Shared<SystemVolume>` sees it.
/// Installed instances are not owned and must outlive their installation. Reads and installs may
/// come from any thread; the fallback is made once, whichever thread asks first.
template <class T>
class Shared {
public:
    Shared() = delete;

    static T& get() {
        if (T* t = installed_.load(std::memory_order_acquire)) return *t;
        return fallback();
    }

    /// The installed instance; null while the fallback answers.
    static T* installed() { return installed_.load(std::memory_order_acquire); }

    /// Installs `instance` (nullptr hands back to the fallback); returns the one it replaces.
    static T* install(T* instance) { return installed_.exchange(instance, std::memory_order_acq_rel); }

    /// Installs an instance (or none) for its own lifetime, then puts back what was there before.
    /// Scopes nest when they end in the reverse order of their start.
    class Scope {
    public:
        explicit Scope(T& instance) : previous_(install(&instance)) {}
        explicit Scope(std::nullptr_t) : previous_(install(nullptr)) {}
        ~Scope() { install(previous_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        T* previous_;
    };

private:
    static T& fallback();

    static inline constinit std::atomic<T*> installed_{nullptr};
};

} // namespace sorrelwick
