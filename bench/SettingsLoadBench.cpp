// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up cost of the settings: reading the settings file and building the settings object
// (typed reads, clamps and decoding the gesture map), from a typical file in a temporary folder.
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/linux/store/JsonFileDefaultsStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>

#include <stdlib.h>

using namespace sorrelwick;
namespace fs = std::filesystem;

namespace {

/// A user's file: every setting changed once, a customised map, and the other pieces' keys.
struct TypicalFile {
    fs::path folder;
    fs::path file;

    TypicalFile() {
        std::string tmpl = (fs::temp_directory_path() / "sorrelwick-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        file = folder / "settings.json";
        JsonFileDefaultsStore store(file);
        NoPreferencesEffects effects;
        Preferences p(store, effects);
        GestureMap map = GestureMap::Preset(GestureMap::Preset::windows).map();
        GestureAction shortcut(ActionKind::keyboardShortcut);
        shortcut.shortcut = KeyCombo(0, 0x100000, "⌘A");
        map.threeFingerTap = shortcut;
        GestureAction url(ActionKind::openURL);
        url.url = "example.org/some/page";
        map.setSwipeIn(url, PadEdge::left);
        map.top = SlideTarget::browserTabs;
        p.setMap(map);
        p.setEnabled(true);
        p.setEdgeWidth(0.07);
        p.setSensitivity(1.3);
        p.setActiveArea(ActiveArea::threeQuarters);
        p.setHaptics(HapticStrength::light);
        p.setAppearance(AppearanceMode::dark);
        p.setHasOnboarded(true);
        p.setEyeBreaks(true);
        p.setEyeBreakMinutes(25);
        p.setShareUsage(true);
        store.set("menuPage", 1);
        store.set("installID", "6F9619FF-8B86-D011-B42D-00C04FC964FF");
        store.set("lastPingDay", "2026-12-16");
    }
    ~TypicalFile() { fs::remove_all(folder); }
};

void BM_LoadSettingsAndMap(benchmark::State& state) {
    TypicalFile typical;
    NoPreferencesEffects effects;
    for (auto _ : state) {
        JsonFileDefaultsStore store(typical.file);
        Preferences p(store, effects);
        benchmark::DoNotOptimize(p.map());
    }
    state.counters["fileBytes"] = static_cast<double>(fs::file_size(typical.file));
}
BENCHMARK(BM_LoadSettingsAndMap)->Unit(benchmark::kMicrosecond);

void BM_DecodeMapOnly(benchmark::State& state) {
    GestureMap map = GestureMap::Preset(GestureMap::Preset::windows).map();
    std::string text = map.encoded();
    for (auto _ : state)
        benchmark::DoNotOptimize(GestureMap::decoded(text));
}
BENCHMARK(BM_DecodeMapOnly)->Unit(benchmark::kMicrosecond);

// One change written through (with fsync), as a slider drag in the settings window does.
void BM_WriteOneChange(benchmark::State& state) {
    TypicalFile typical;
    JsonFileDefaultsStore store(typical.file);
    double v = 0;
    for (auto _ : state)
        store.set("edgeWidth", v += 0.001);
}
BENCHMARK(BM_WriteOneChange)->Unit(benchmark::kMicrosecond);

} // namespace
