// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace sorrelwick {

/// The diagnostic command-line modes. `run` is the unattended regression suite of `--selftest`:
/// scripted frames through fresh recognisers, one "PASS"/"FAIL" line per check, then a summary.
class SelfTest {
public:
    SelfTest() = delete;

    /// Prints one line per check and counts the failures.
    class Report {
    public:
        explicit Report(std::ostream& out) : out_(out) {}
        /// `detail` is computed only when the check failed.
        void check(std::string_view name, bool passed, const std::function<std::string()>& detail = {});
        int failures() const { return failures_; }

    private:
        std::ostream& out_;
        int failures_ = 0;
    };

    /// A check run after the recogniser checks, in the order given (the settings checks).
    using Check = std::function<void(Report&)>;

    /// Runs every check, writes the lines and the summary to `out`; true when none failed.
    static bool run(std::ostream& out, std::span<const Check> further = {});
    /// The whole suite on standard output: the recogniser checks, then the settings checks over
    /// the user's own settings (SettingsChecks.h).
    static bool run();

    /// The hardware and permission report of `--probe` on standard output, over the installed
    /// services; returns after about 1.5 s.
    static void probe();
    /// Starts the 18 s glow script of `--glow-test` on the main queue; `endProcess` runs at its end.
    static void glowTest(std::function<void()> endProcess);

    /// A number in the shortest text that reads back to the same value, for check details.
    static std::string decimal(double v);
};

} // namespace sorrelwick
