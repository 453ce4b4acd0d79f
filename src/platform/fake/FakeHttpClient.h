// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"
#include "platform/HttpClient.h"

#include <cstddef>
#include <vector>

namespace sorrelwick {

/// Records every request; the test answers them, and the answer reaches the caller on the main
/// queue it was given.
class FakeHttpClient final : public HttpClient {
public:
    struct Request {
        std::string url;
        std::string contentType;
        std::optional<std::string> body;
        double timeoutSeconds = 0;
        Completion done;
        bool answered = false;
    };

    explicit FakeHttpClient(Scheduler& mainQueue) : mainQueue_(mainQueue) {}

    void post(const std::string& url, const std::string& contentType, std::optional<std::string> body,
              double timeoutSeconds, Completion done) override {
        requests.push_back({url, contentType, std::move(body), timeoutSeconds, std::move(done)});
    }

    /// Answers request `index` with `result`, through the main queue.
    void answer(std::size_t index, HttpResult result) {
        Request& r = requests.at(index);
        r.answered = true;
        mainQueue_.async([done = r.done, result] { done(result); });
    }
    void answerStatus(std::size_t index, int status) { answer(index, {status, {}}); }

    std::vector<Request> requests;

private:
    Scheduler& mainQueue_;
};

} // namespace sorrelwick
