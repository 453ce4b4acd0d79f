// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/GestureAction.h"
#include "core/Color.h"
#include "core/Geometry.h"
#include "engine/HUDKind.h"
#include "settings/PadZone.h"
#include "settings/SettingsTab.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorrelwick {

/// The pictures of `--snapshot <dir>`: what each shows, its size and background, and the order
/// in which the views and their windows are made.
struct SnapshotTable {
    enum class Content {
        window,       // a real window of the program, as the user sees it
        settings,     // the settings view on a tab and a selected zone
        editorCustom, // a column of action editors, one per `editorActions()`
        menuGestures, // the menu view with its gestures page forced
        menu,         // the menu view as the menu window shows it
        hud,          // the HUD view on a model of its own
    };
    enum class Background { windowOwn, window, hudGray };

    struct Picture {
        std::string_view name;
        Content content;
        /// Fixed size in points; none: the window's own, or the view's fitting size.
        std::optional<Size> size;
        Background background;
        SettingsTab tab = SettingsTab::gestures;
        PadZone selection = PadZone::right();
        std::optional<HUDKind> hud;
    };

    /// The standard gray at 35 % opacity, behind the HUD pictures.
    static constexpr Color hudGray{142.0 / 255, 142.0 / 255, 147.0 / 255, 0.35};
    static constexpr Size settingsSize{780, 640};
    static constexpr double editorWidth = 300;
    static constexpr double editorInset = 20;
    static constexpr double editorSpacing = 16;
    /// Time for the windows to lay out and draw before they are rendered.
    static constexpr double renderDelay = 1.0;

    /// The fourteen pictures in rendering order.
    static const std::vector<Picture>& pictures();
    /// Names of the pictures whose views are built, in building order (pictures 3 to 14).
    static const std::vector<std::string_view>& buildOrder();
    /// Names of the built pictures whose windows are made after all views are built, in that order;
    /// the menu's window is made right after its view.
    static const std::vector<std::string_view>& windowOrder();
    static const Picture* find(std::string_view name);

    /// The four actions the editor picture shows, in order.
    static std::vector<GestureAction> editorActions();

    /// Beyond this a picture costs gigabytes (64 made the 780-point settings picture 8 GB).
    static constexpr double maxScale = 4.0;
    /// The pixel scale "SNAPSHOT_SCALE" asks for: a decimal number greater than 0 and at most
    /// `maxScale`; none otherwise (missing, not a number, out of range), so the screen's own scale
    /// is used.
    static std::optional<double> scale(const char* variable);
    /// Pixels for a size in points at `scale`, each cut toward zero.
    static std::pair<int, int> pixelSize(Size points, double scale);
};

} // namespace sorrelwick
