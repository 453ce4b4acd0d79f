// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/DesktopKeyboardLayout.h"

#include "core/Trim.h"
#include "platform/linux/process/Spawn.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace sorrelwick {

namespace DesktopKeyboardLayout {

namespace {
// Trims, strips one pair of matching quotes, then keeps what precedes the first comma: "'de,us'"
// gives "de".
std::string firstItem(std::string_view list) {
    list = trim(list);
    if (list.size() >= 2 && (list.front() == '"' || list.front() == '\'') && list.back() == list.front())
        list = list.substr(1, list.size() - 2);
    return std::string(trim(list.substr(0, list.find(','))));
}

// Each "key<sep>value" line of a text, keys and values trimmed.
template <typename F>
void eachSetting(std::string_view text, char sep, F&& f) {
    // Splits on newlines, so a last line without one is still seen; lines without the separator
    // are skipped.
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        auto at = line.find(sep);
        if (at != std::string_view::npos) f(trim(line.substr(0, at)), line.substr(at + 1));
    }
}

// An empty layout or one opening with "(" gives no value; a variant opening with "(" becomes
// empty, so the layout stands alone.
std::optional<LayoutNames> named(std::string layout, std::string variant) {
    // localectl writes "(unset)" for a layout nobody chose.
    if (layout.empty() || layout.front() == '(') return std::nullopt;
    if (!variant.empty() && variant.front() == '(') variant.clear();
    return LayoutNames{std::move(layout), std::move(variant)};
}

std::optional<std::string> readText(const std::string& path) {
    // The whole file as text; no value when it cannot be opened.
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<std::string> toolOutput(const std::vector<std::string>& argv) {
    // The tool is looked up first and run by its found path; a missing tool, an abnormal end or a
    // nonzero exit give no value.
    auto tool = Spawn::findExecutable(argv[0]);
    if (!tool) return std::nullopt;
    auto args = argv;
    args[0] = *tool;
    auto r = Spawn::run(args, 2.0, true);
    if (!r || !r->exited || r->status != 0) return std::nullopt;
    return r->output;
}
} // namespace

std::optional<LayoutNames> fromGnomeSources(std::string_view value) {
    // Matches each ('type', 'id') pair; in [('ibus', 'mozc'), ('xkb', 'de+nodeadkeys')] the ibus
    // pair is skipped.
    static const std::regex source(R"(\(\s*'([^']*)'\s*,\s*'([^']*)'\s*\))");
    std::string text(value);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), source); it != std::sregex_iterator();
         ++it) {
        if ((*it)[1] != "xkb") continue;
        std::string id = (*it)[2];
        auto plus = id.find('+');
        // An id without '+' is a layout with no variant; "de+nodeadkeys" splits into "de" and
        // "nodeadkeys".
        if (plus == std::string::npos) return named(id, {});
        return named(id.substr(0, plus), id.substr(plus + 1));
    }
    return std::nullopt;
}

std::optional<LayoutNames> fromKdeConfig(std::string_view text) {
    std::string layout, variant;
    bool inLayout = false;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Each section header switches whether later keys count, so only keys under [Layout] are
        // read.
        if (line.starts_with('[')) {
            inLayout = line == "[Layout]";
            continue;
        }
        auto at = line.find('=');
        if (!inLayout || at == std::string_view::npos) continue;
        auto key = trim(line.substr(0, at));
        // A key seen again replaces the earlier value, so the last LayoutList line in [Layout]
        // wins.
        if (key == "LayoutList") layout = firstItem(line.substr(at + 1));
        if (key == "VariantList") variant = firstItem(line.substr(at + 1));
    }
    // Without a LayoutList the layout stays empty and no value is returned.
    return named(layout, variant);
}

std::optional<LayoutNames> fromLocalectl(std::string_view output) {
    std::string layout, variant;
    eachSetting(output, ':', [&](std::string_view key, std::string_view value) {
        // Matches lines such as "X11 Layout: de,us", which gives "de".
        if (key == "X11 Layout") layout = firstItem(value);
        if (key == "X11 Variant") variant = firstItem(value);
    });
    return named(layout, variant);
}

std::optional<LayoutNames> fromDefaultKeyboard(std::string_view text) {
    std::string layout, variant;
    eachSetting(text, '=', [&](std::string_view key, std::string_view value) {
        // XKBLAYOUT="de,us" gives "de" once firstItem strips the quotes and cuts at the comma.
        if (key == "XKBLAYOUT") layout = firstItem(value);
        if (key == "XKBVARIANT") variant = firstItem(value);
    });
    return named(layout, variant);
}

std::optional<LayoutNames> learn(const DesktopEnvironment& env) {
    // Sources are tried in order, GNOME's mru-sources then sources, KDE's kxkbrc, localectl,
    // /etc/default/keyboard; the first that names a layout wins and one that names nothing falls
    // through.
    if (env.shell == DesktopEnvironment::Shell::gnome) {
        for (const char* key : {"mru-sources", "sources"})
            if (auto out = toolOutput({"gsettings", "get", "org.gnome.desktop.input-sources", key}))
                if (auto names = fromGnomeSources(*out)) return names;
    }
    if (env.shell == DesktopEnvironment::Shell::kde) {
        std::string config;
        // XDG_CONFIG_HOME counts when set and non-empty, else $HOME/.config; with neither the KDE
        // file is not read.
        if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
            config = x;
        else if (const char* home = std::getenv("HOME"); home && *home)
            config = std::string(home) + "/.config";
        if (!config.empty())
            if (auto text = readText(config + "/kxkbrc"))
                if (auto names = fromKdeConfig(*text)) return names;
    }
    if (auto out = toolOutput({"localectl", "status"}))
        if (auto names = fromLocalectl(*out)) return names;
    if (auto text = readText("/etc/default/keyboard"))
        if (auto names = fromDefaultKeyboard(*text)) return names;
    return std::nullopt;
}

} // namespace DesktopKeyboardLayout

std::optional<LayoutKey> LearnedKeyLayout::find(char32_t character) {
    double now = scheduler_.uptime();
    // The first call, or one 3 seconds or more after the last look, learns again; calls in between
    // reuse the compiled layout.
    if (!learnedAt_ || now - *learnedAt_ >= relearnAfter) {
        learnedAt_ = now;
        auto names = learn_();
        // Compiles again when the names change, or when names exist but the last compile gave
        // nothing, so a failed compile is retried at the next look.
        if (names != names_ || (names && !layout_)) {
            names_ = names;
            layout_ = names ? XkbCommonKeyLayout::fromNames(*names) : nullptr;
        }
    }
    // No character is found while no layout is compiled.
    return layout_ ? layout_->find(character) : std::nullopt;
}

} // namespace sorrelwick
