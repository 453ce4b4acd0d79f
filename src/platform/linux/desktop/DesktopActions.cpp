// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/DesktopActions.h"

#include "core/Log.h"
#include "platform/linux/process/Spawn.h"

namespace sorrelwick {

namespace {

// Seconds given to Spawn::run as its limit for the tools this file waits for: the readers and the
// colour-scheme setters.
constexpr double readTimeout = 2.0;

// Merges several lambdas into one visitor so std::visit picks the lambda matching each step's
// type; the deduction guide below lets it be built from lambdas whose types cannot be named.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

void complain(const std::string& what) {
    Log::warning(what);
}

// Replaces argv[0] with the path findExecutable resolved, so the program started is the one that
// was checked; the tool is started detached and not waited for, and false comes with a warning
// when it is missing or fails to start.
bool startTool(const std::vector<std::string>& argv) {
    auto path = Spawn::findExecutable(argv.front());
    if (!path) {
        complain("\"" + argv.front() + "\" is not installed; the action needs it");
        return false;
    }
    std::vector<std::string> args = argv;
    args.front() = *path;
    if (!Spawn::detached(args)) {
        complain("could not start \"" + *path + "\"");
        return false;
    }
    return true;
}

// Unlike startTool it waits up to readTimeout and yields output only when the tool exited with
// status 0; a missing tool is reported, but a tool that fails or times out just gives no value.
std::optional<std::string> readTool(std::vector<std::string> argv) {
    auto path = Spawn::findExecutable(argv.front());
    if (!path) {
        complain("\"" + argv.front() + "\" is not installed; the action needs it");
        return std::nullopt;
    }
    argv.front() = *path;
    auto r = Spawn::run(argv, readTimeout, true);
    if (!r || !r->exited || r->status != 0) return std::nullopt;
    return r->output;
}

} // namespace

void DesktopActions::perform(const Intent& intent) {
    // RunShortcut is served here before planning because planFor gives it no steps; a name the
    // folder cannot run is reported with the folder's path.
    if (const auto* run = std::get_if<DesktopIntent::RunShortcut>(&intent)) {
        if (!shortcuts_.run(run->name))
            complain("no Shortcut named \"" + run->name + "\" in " + shortcuts_.folder().string());
        return;
    }
    auto steps = planFor(intent, env_);
    // ListShortcuts also plans to nothing but is not an error, so it ends quietly in the loop
    // below; every other intent with an empty plan is reported.
    if (steps.empty() && !std::holds_alternative<DesktopIntent::ListShortcuts>(intent)) {
        complain("this desktop offers no way to do that action");
        return;
    }
    // Steps run in plan order, and a failing step only warns, so the steps after it still run.
    for (const auto& step : steps)
        execute(step);
}

void DesktopActions::execute(const Step& step) {
    std::visit(Overloaded{
                   [](const PlanStep::Command& c) { startTool(c.argv); },
                   [this](const PlanStep::KeyTap& t) {
                       if (!sink_) {
                           complain("no input device to press keys with");
                           return;
                       }
                       tapKeys(*sink_, t.keys);
                   },
                   [this](const PlanStep::SwitchDesktopX11& s) {
                       if (!x11_.switchDesktop(s.delta))
                           complain("the window manager does not switch desktops");
                   },
                   [this](const PlanStep::ToggleShowingDesktopX11&) {
                       if (!x11_.toggleShowingDesktop()) complain("cannot reach the X display");
                   },
                   [this](const PlanStep::ToggleColorScheme& t) { toggleColorScheme(t.kde); },
               },
               step);
}

void DesktopActions::toggleColorScheme(bool kde) {
    if (kde) {
        auto current =
            readTool({"kreadconfig5", "--file", "kdeglobals", "--group", "General", "--key", "ColorScheme"});
        if (!current) return;
        // Any scheme name containing "Dark" counts as dark and flips to "BreezeLight"; every other
        // name, light or custom, flips to "BreezeDark".
        bool dark = current->find("Dark") != std::string::npos;
        auto r = Spawn::findExecutable("plasma-apply-colorscheme");
        if (!r) return complain("\"plasma-apply-colorscheme\" is not installed; the action needs it");
        Spawn::run({*r, dark ? "BreezeLight" : "BreezeDark"}, readTimeout, false);
        return;
    }
    auto current = readTool({"gsettings", "get", "org.gnome.desktop.interface", "color-scheme"});
    if (!current) return;
    // A substring search, so quotes around the printed value do not matter; "prefer-dark" flips to
    // "default", and any other value, such as "default", flips to "prefer-dark".
    bool dark = current->find("prefer-dark") != std::string::npos;
    auto g = Spawn::findExecutable("gsettings");
    // readTool has already found gsettings; this lookup only supplies its path for the set call.
    if (!g) return;
    Spawn::run({*g, "set", "org.gnome.desktop.interface", "color-scheme", dark ? "default" : "prefer-dark"},
               readTimeout, false);
}

} // namespace sorrelwick
