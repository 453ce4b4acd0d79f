// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProcessLauncher.h"

#include <map>
#include <utility>

namespace sorrelwick {

/// Records every launch; `readOutput` answers from `outputs` (no entry: the tool cannot start).
class FakeProcessLauncher final : public ProcessLauncher {
public:
    // Equality lets a test compare `launched` or `read` with expected launches.
    struct Launch {
        std::string path;
        std::vector<std::string> args;
        friend bool operator==(const Launch&, const Launch&) = default;
    };

    // Recorded even when launchSucceeds is false.
    bool launch(const std::string& path, const std::vector<std::string>& args) override {
        launched.push_back({path, args});
        return launchSucceeds;
    }
    // Answered by path alone: args are recorded in `read` but ignored, so one `outputs` entry
    // answers every argument list for that path.
    std::optional<std::string> readOutput(const std::string& path,
                                          const std::vector<std::string>& args) override {
        read.push_back({path, args});
        auto it = outputs.find(path);
        if (it == outputs.end()) return std::nullopt;
        return it->second;
    }

    bool launchSucceeds = true;
    std::map<std::string, std::string> outputs;
    std::vector<Launch> launched;
    std::vector<Launch> read;
};

} // namespace sorrelwick
