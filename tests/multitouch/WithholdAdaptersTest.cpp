// SPDX-License-Identifier: GPL-3.0-or-later
// The event tap and the pointer switch over the real multitouch module, where no pad can be held.

#include "core/Log.h"
#include "platform/MultitouchModule.h"
#include "platform/linux/input/LinuxEventTap.h"
#include "platform/linux/input/LinuxPointerAssociation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <string>
#include <vector>

using namespace sorrelwick;

namespace {

// Unlike the loader in the module tests, this one closes the library when the test ends.
struct Module {
    void* handle = dlopen(MT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ~Module() {
        if (handle) dlclose(handle);
    }
};

struct Lines {
    std::vector<std::string> lines;
    // Collects each log line, dropping its level, for as long as the Lines object lives.
    Log::ScopedSink sink{[this](Log::Level, std::string_view line) { lines.emplace_back(line); }};
};

TEST(WithholdModule, NothingToHoldIsToldApartFromBadArguments) {
    Module module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    auto start = reinterpret_cast<MTWithholdStartFn>(dlsym(module.handle, "MTWithholdStart"));
    auto stop = reinterpret_cast<MTWithholdStopFn>(dlsym(module.handle, "MTWithholdStop"));
    auto associate = reinterpret_cast<MTWithholdSetPointerAssociatedFn>(
        dlsym(module.handle, "MTWithholdSetPointerAssociated"));
    ASSERT_TRUE(start && stop && associate);
    // A null hooks pointer is a bad argument (EINVAL). Valid but empty hooks with no started pad
    // give ENXIO instead, so callers can tell the two apart.
    EXPECT_EQ(start(nullptr), EINVAL);
    const MTWithholdHooks hooks{};
    EXPECT_EQ(start(&hooks), ENXIO) << "no touchpad was started";
    // With nothing held, switching pointer association either way and stopping must still be
    // callable.
    associate(false);
    associate(true);
    stop();
}

TEST(LinuxEventTap, NotInstalledWhileNoPadRunsAndSaysSoOnce) {
    Module module;
    ASSERT_NE(module.handle, nullptr);
    Lines log;
    LinuxEventTap tap(module.handle);
    // The verdict says every frame passes, but create must still fail, because no pad is running.
    tap.setFrameVerdict([] { return FrameVerdict::pass; });
    using T = EventTap::EventType;
    // Three attempts, yet only one log line is expected, so repeated failures log once.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE(
            tap.create({T::leftMouseDown, T::leftMouseUp, T::leftMouseDragged}, [](T) { return false; }));
    ASSERT_EQ(log.lines.size(), 1u) << "the retries stay quiet";
    EXPECT_NE(log.lines[0].find("no touchpad is running"), std::string::npos) << log.lines[0];
}

TEST(LinuxEventTap, EveryRefusalHasItsOwnExplanation) {
    struct Case {
        int error;
        const char* says;
    };
    // Each refusal errno must map to text holding its own phrase. EIO has no text and gives null.
    for (const Case& c : {Case{EBUSY, "another program holds the touchpad"}, Case{ENXIO, "no touchpad"},
                          Case{ENOENT, "uinput is missing"}, Case{EACCES, "cannot be written"},
                          Case{ENOSYS, "cannot hold back"}}) {
        const char* text = LinuxEventTap::explain(c.error);
        ASSERT_NE(text, nullptr) << c.error;
        EXPECT_NE(std::string(text).find(c.says), std::string::npos) << text;
    }
    EXPECT_EQ(LinuxEventTap::explain(EIO), nullptr);

    // Without a module there is nothing to ask; that is said, not hidden.
    Lines log;
    // A tap built without a module handle must refuse and say so once in the log.
    LinuxEventTap tap(nullptr);
    EXPECT_FALSE(tap.create({}, [](EventTap::EventType) { return false; }));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("cannot hold back"), std::string::npos);
    LinuxPointerAssociation pointer(nullptr);
    // With a null module handle, this call must return without effect.
    pointer.associateMouseAndCursorPosition(false); // harmless without a module
}

} // namespace
