// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"
#include "platform/HttpClient.h"

#include <memory>

class QNetworkAccessManager;

namespace sorrelwick {

/// HTTP through Qt Network, on the thread of the Qt event loop (the main thread). Requests still
/// open when the client goes are dropped without a completion.
class QtHttpClient final : public HttpClient {
public:
    /// `mainQueue` delivers the completions.
    explicit QtHttpClient(Scheduler& mainQueue);
    ~QtHttpClient() override;
    QtHttpClient(const QtHttpClient&) = delete;
    QtHttpClient& operator=(const QtHttpClient&) = delete;

    void post(const std::string& url, const std::string& contentType, std::optional<std::string> body,
              double timeoutSeconds, Completion done) override;

private:
    Scheduler& mainQueue_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace sorrelwick
