#include "app/SystemServices.h"
#include "app/UserSettingsFile.h"
#include "core/Log.h"
#include "diagnostics/SelfTest.h"
#include "overlays/EyeBreak.h"
#include "platform/linux/input/LinuxIdleTime.h"

#include <string_view>

using namespace sorrelwick;

namespace {

bool hasArgument(int argc, char** argv, std::string_view wanted) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] == wanted) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Matched before anything else starts; the self-test wins over the probe.
    if (hasArgument(argc, argv, "--selftest")) {
        UserSettingsFile settings;
        auto idle = LinuxIdleTime::forThisSession();
        EyeBreak::setIdleTime(idle.get());
        bool passed = SelfTest::run();
        EyeBreak::setIdleTime(nullptr);
        return passed ? 0 : 1;
    }
    if (hasArgument(argc, argv, "--probe")) {
        Log::info("the probe is not available in this build yet");
        return 0;
    }
    UserSettingsFile settings;
    SystemServices services;
    Log::info("only --selftest is available in this build yet");
    return 0;
}
