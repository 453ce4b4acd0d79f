// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Shared.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace sorrelwick {
namespace {

// A plain type with an id, so the tests can tell the fallback (id 0) from installed instances.
struct Service {
    explicit Service(int id) : id(id) {}
    int id;
};

// A type of its own, so the test of the first use sees a fallback nothing has made yet.
struct CountedService {
    // Counts constructions in made, which the thread test reads to see how many fallbacks were
    // built.
    CountedService() { made.fetch_add(1); }
    static inline std::atomic<int> made{0};
};

} // namespace

// Gives Shared<Service> its fallback. The function-local static is built on the first call, and
// every later call returns that same object.
template <>
Service& Shared<Service>::fallback() {
    static Service none(0);
    return none;
}

// Same pattern for CountedService. Its constructor increments made, so the count shows how many
// times this static was built.
template <>
CountedService& Shared<CountedService>::fallback() {
    static CountedService none;
    return none;
}

namespace {

// Expects nothing installed at the start. install returns the pointer it replaces, with nullptr
// meaning none, and installing nullptr returns to the very same fallback object.
TEST(Shared, FallbackAnswersUntilAnInstanceIsInstalled) {
    ASSERT_EQ(Shared<Service>::installed(), nullptr);
    Service& fallback = Shared<Service>::get();
    EXPECT_EQ(fallback.id, 0);
    EXPECT_EQ(&Shared<Service>::get(), &fallback) << "made once";

    Service mine(1);
    EXPECT_EQ(Shared<Service>::install(&mine), nullptr);
    EXPECT_EQ(&Shared<Service>::get(), &mine);
    EXPECT_EQ(Shared<Service>::installed(), &mine);

    Service other(2);
    EXPECT_EQ(Shared<Service>::install(&other), &mine) << "hands back the one it replaced";
    EXPECT_EQ(Shared<Service>::get().id, 2);

    EXPECT_EQ(Shared<Service>::install(nullptr), &other);
    EXPECT_EQ(&Shared<Service>::get(), &fallback) << "uninstalling goes back to the same fallback";
}

// Each Scope installs its target for its lifetime and then puts back what was there before, so
// nested scopes unwind from 2 to 1 and then to nothing. Scope(nullptr) switches to the fallback
// while it lives.
TEST(Shared, ScopesPutBackWhatWasInstalledBefore) {
    Service outer(1), inner(2), base(3);
    {
        Shared<Service>::Scope a(outer);
        EXPECT_EQ(Shared<Service>::get().id, 1);
        {
            Shared<Service>::Scope b(inner);
            EXPECT_EQ(Shared<Service>::get().id, 2);
            {
                Shared<Service>::Scope none(nullptr);
                EXPECT_EQ(Shared<Service>::get().id, 0) << "a scope may hand back to the fallback";
            }
            EXPECT_EQ(Shared<Service>::get().id, 2);
        }
        EXPECT_EQ(Shared<Service>::get().id, 1);
    }
    EXPECT_EQ(Shared<Service>::installed(), nullptr);

    // Not only nothing: a scope restores an instance installed by hand, too.
    Shared<Service>::install(&base);
    {
        Shared<Service>::Scope a(outer);
        EXPECT_EQ(Shared<Service>::get().id, 1);
    }
    EXPECT_EQ(Shared<Service>::installed(), &base);
    // Uninstalls base so that nothing is left installed for later tests of Service.
    Shared<Service>::install(nullptr);
}

// made must still be 0 at the start, so no earlier code may have called get for CountedService.
// The threads spin on go so that their first get calls come together, and all eight must see one
// single instance.
TEST(Shared, TheFallbackIsMadeOnceWhenManyThreadsAskFirst) {
    ASSERT_EQ(CountedService::made.load(), 0);
    constexpr int threads = 8;
    std::vector<CountedService*> seen(threads);
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[static_cast<std::size_t>(i)] = &Shared<CountedService>::get();
        });
    }
    go.store(true);
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(CountedService::made.load(), 1);
    for (CountedService* s : seen)
        EXPECT_EQ(s, seen.front());
}

} // namespace
} // namespace sorrelwick
