// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstalledApplications.h"

namespace sorrelwick {

namespace {

// An empty source of applications: its list has no entries, and it resolves no path to an entry,
// whatever the path.
class NoApplications final : public InstalledApplications {
public:
    std::vector<InstalledApplication> list() override { return {}; }
    std::optional<InstalledApplication> entry(const std::string&) override { return std::nullopt; }
};

} // namespace

template <>
InstalledApplications& Shared<InstalledApplications>::fallback() {
    // A function-local static, so the one empty instance is built on first use and every call
    // returns the same object.
    static NoApplications none;
    return none;
}

} // namespace sorrelwick
