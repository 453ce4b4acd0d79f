// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"
#include "platform/linux/desktop/DesktopPlan.h"
#include "platform/linux/input/XkbCommonKeyLayout.h"

#include <functional>
#include <optional>
#include <string_view>

namespace sorrelwick {

/// The keyboard layout the desktop says is active, for sessions where no X server can be asked
/// (Wayland, the console): GNOME's input sources, KDE's keyboard settings, else the system's X11
/// layout (localectl, /etc/default/keyboard).
namespace DesktopKeyboardLayout {

/// A GNOME `sources` or `mru-sources` value such as [('xkb', 'de+nodeadkeys'), ('ibus', 'mozc')]:
/// the first XKB source (the current one in `mru-sources`).
std::optional<LayoutNames> fromGnomeSources(std::string_view value);
/// The text of KDE's kxkbrc: the first of LayoutList and VariantList.
std::optional<LayoutNames> fromKdeConfig(std::string_view text);
/// The output of `localectl status`: the first X11 Layout and Variant.
std::optional<LayoutNames> fromLocalectl(std::string_view output);
/// The text of /etc/default/keyboard: the first of XKBLAYOUT and XKBVARIANT.
std::optional<LayoutNames> fromDefaultKeyboard(std::string_view text);

/// Asks the desktop (running gsettings or localectl, reading the files); no value when nothing
/// names a layout.
std::optional<LayoutNames> learn(const DesktopEnvironment& env);

} // namespace DesktopKeyboardLayout

/// A layout learned from the desktop and compiled by xkbcommon, learned again when the last look
/// is older than `relearnAfter` so a layout switch is followed within seconds.
class LearnedKeyLayout final : public KeyLayout {
public:
    static constexpr double relearnAfter = 3.0;
    using Learn = std::function<std::optional<LayoutNames>()>;

    LearnedKeyLayout(Scheduler& scheduler, Learn learn) : scheduler_(scheduler), learn_(std::move(learn)) {}

    std::optional<LayoutKey> find(char32_t character) override;

private:
    Scheduler& scheduler_;
    Learn learn_;
    std::optional<double> learnedAt_;
    std::optional<LayoutNames> names_;
    std::unique_ptr<XkbCommonKeyLayout> layout_;
};

} // namespace sorrelwick
