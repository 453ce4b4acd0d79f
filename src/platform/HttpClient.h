// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sorrelwick {

/// How an HTTP request ended: the status code of the answer, or why no answer came.
struct HttpResult {
    /// No value when the request failed before an HTTP answer arrived.
    std::optional<int> status;
    /// Why it failed; empty when an answer arrived.
    std::string error;
};

/// Sends HTTP requests without waiting for them.
class HttpClient {
public:
    using Completion = std::function<void(const HttpResult&)>;

    virtual ~HttpClient() = default;

    /// POSTs `body` (none: an empty body) with the given "Content-Type" to `url` and returns at
    /// once. `done` runs exactly once, on the main queue (core Scheduler), when the answer has
    /// arrived, the request failed or `timeoutSeconds` passed without an answer.
    virtual void post(const std::string& url, const std::string& contentType, std::optional<std::string> body,
                      double timeoutSeconds, Completion done) = 0;
};

} // namespace sorrelwick
