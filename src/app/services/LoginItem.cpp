// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/services/LoginItem.h"

#include "core/Log.h"

#include <string>

namespace sorrelwick {

namespace {

// Used until a real service is installed: it reports notFound, so isEnabled is false, and each
// change returns a reason that set logs.
class NoLoginItemService final : public LoginItemService {
public:
    Status status() const override { return Status::notFound; }
    std::optional<std::string> registerApp() override { return unavailable; }
    std::optional<std::string> unregisterApp() override { return unavailable; }

private:
    static constexpr const char* unavailable = "no login-item service in this run";
};

/// The reason may quote paths, which may hold line breaks; the log keeps it to one line.
std::string oneLine(std::string text) {
    // Line breaks become spaces rather than being removed, so the words on either side stay apart.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace

bool LoginItem::isEnabled() const {
    return service_.status() == LoginItemService::Status::enabled;
}

void LoginItem::set(bool on) {
    // A returned reason means the change failed; no value means it went through.
    std::optional<std::string> failure = on ? service_.registerApp() : service_.unregisterApp();
    if (failure) Log::error("open at login change failed: " + oneLine(std::move(*failure)));
}

template <>
LoginItem& Shared<LoginItem>::fallback() {
    // Both are function-local statics built on first use. The service is built first, so it
    // outlives the item that refers to it.
    static NoLoginItemService none;
    static LoginItem item(none);
    return item;
}

} // namespace sorrelwick
