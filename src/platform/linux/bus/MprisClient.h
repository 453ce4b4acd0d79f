#pragma once

#include <string>
#include <string_view>

namespace sorrelwick {

/// Sends play/pause, next and previous straight to a media player over D-Bus (MPRIS), for when
/// no media key can be posted. Prefers a player that is playing, else the first one found.
class MprisClient {
public:
    static constexpr unsigned long long callTimeoutMicroseconds = 500'000;

    /// An empty address means the user's session bus.
    explicit MprisClient(std::string busAddress = {}) : address_(std::move(busAddress)) {}

    /// `method` is "PlayPause", "Next" or "Previous". False with `error` set when no player took it.
    bool send(std::string_view method, std::string* error = nullptr) const;

private:
    std::string address_;
};

} // namespace sorrelwick
