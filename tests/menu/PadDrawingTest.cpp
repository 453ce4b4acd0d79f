// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/PadDrawing.h"

#include "actions/ZonePalette.h"
#include "model/GestureMap.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"
#include "recogniser/EdgeConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace sorrelwick;

namespace {

// One expected zone: its name, its rectangle as fractions of the pad, and its colour.
struct Expected {
    const char* name;
    double x, y, w, h;
    Color color;
};

// The sizes must match before the loop indexes both lists. ASSERT returns from this helper on a
// mismatch, so it never reads past the shorter list.
void expectZones(const std::vector<PadDrawing::Zone>& zones, const std::vector<Expected>& expected,
                 const char* what) {
    ASSERT_EQ(zones.size(), expected.size()) << what;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const auto& z = zones[i];
        const auto& e = expected[i];
        EXPECT_EQ(z.name, e.name) << what << " #" << i;
        // Rectangles come from floating-point arithmetic on the settings, so coordinates are
        // compared within 1e-6.
        EXPECT_NEAR(z.x, e.x, 1e-6) << what << " " << e.name;
        EXPECT_NEAR(z.y, e.y, 1e-6) << what << " " << e.name;
        EXPECT_NEAR(z.width, e.w, 1e-6) << what << " " << e.name;
        EXPECT_NEAR(z.height, e.h, 1e-6) << what << " " << e.name;
        EXPECT_EQ(z.color, e.color) << what << " " << e.name;
    }
}

} // namespace

TEST(PadDrawing, ZonesFollowTheSettingsAndTheMap) {
    struct Case {
        const char* what;
        std::function<void(Preferences&)> change;
        std::vector<Expected> zones;
    };
    const Color media = ZonePalette::media, corner = ZonePalette::corner;
    // Zones come in a fixed order: bottom, top, right, left, then corners. y runs downward, so a
    // 0.08-high bottom strip starts at 0.92. With edge width 0.2, side strips widen to 0.2 and top
    // and bottom strips grow to 0.25, while corners take the new width but keep their 0.15 height.
    // Half the active area moves side strips to the lower half.
    const std::vector<Case> cases = {
        {"defaults",
         [](Preferences&) {},
         {{"bottom", 0, 0.92, 1, 0.08, media},
          {"top", 0, 0, 1, 0.08, ZonePalette::keyboard},
          {"right", 0.95, 0, 0.05, 1, ZonePalette::volume},
          {"left", 0, 0, 0.05, 1, ZonePalette::brightness},
          {"topLeft", 0, 0, 0.08, 0.15, corner},
          {"topRight", 0.92, 0, 0.08, 0.15, corner}}},
        {"half the height active",
         [](Preferences& p) { p.setActiveArea(ActiveArea::half); },
         {{"bottom", 0, 0.92, 1, 0.08, media},
          {"top", 0, 0, 1, 0.08, ZonePalette::keyboard},
          {"right", 0.95, 0.5, 0.05, 0.5, ZonePalette::volume},
          {"left", 0, 0.5, 0.05, 0.5, ZonePalette::brightness},
          {"topLeft", 0, 0, 0.08, 0.15, corner},
          {"topRight", 0.92, 0, 0.08, 0.15, corner}}},
        {"edge width 0.2",
         [](Preferences& p) { p.setEdgeWidth(0.2); },
         {{"bottom", 0, 0.75, 1, 0.25, media},
          {"top", 0, 0, 1, 0.25, ZonePalette::keyboard},
          {"right", 0.8, 0, 0.2, 1, ZonePalette::volume},
          {"left", 0, 0, 0.2, 1, ZonePalette::brightness},
          {"topLeft", 0, 0, 0.2, 0.15, corner},
          {"topRight", 0.8, 0, 0.2, 0.15, corner}}},
        {"a stepper on the right, nothing on the left, no bottom, a bottom-right corner",
         [](Preferences& p) {
             // Zones are drawn only for what does something. Turning off the left edge and all
             // bottom actions removes those strips, the zoom stepper keeps the right strip in the
             // step colour, and only the corner with a triple tap remains.
             GestureMap m = p.map();
             m.right = SlideTarget::zoom;
             m.left = SlideTarget::off;
             m.swipeLeft = m.swipeRight = m.bottomDoubleTap = GestureAction();
             m.doubleTap.clear();
             m.tripleTap.clear();
             m.setCorner(GestureAction(ActionKind::lockScreen), Corner::bottomRight, true);
             p.setMap(m);
         },
         {{"top", 0, 0, 1, 0.08, ZonePalette::keyboard},
          {"right", 0.95, 0, 0.05, 1, ZonePalette::step},
          {"bottomRight", 0.92, 0.85, 0.08, 0.15, corner}}},
        {"gestures off", [](Preferences& p) { p.setEnabled(false); }, {}},
    };
    // Each case starts from a fresh memory store, so one case's change never leaks into the next.
    for (const Case& c : cases) {
        MemoryDefaultsStore store;
        NoPreferencesEffects effects;
        Preferences prefs(store, effects);
        c.change(prefs);
        // Zones depend only on the edge settings and the map. With gestures disabled, the list
        // comes back empty.
        expectZones(PadDrawing::zones(prefs.edgeConfig(), prefs.map()), c.zones, c.what);
    }
}
