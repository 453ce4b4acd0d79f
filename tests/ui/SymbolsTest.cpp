// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/Symbols.h"

#include "actions/SlideTarget.h"
#include "engine/VrekController.h"
#include "model/GestureMap.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "overlays/HUDModel.h"
#include "platform/MemoryDefaultsStore.h"
#include "settings/ZoneModel.h"
#include "ui/overlays/BreakWindow.h"
#include "ui/overlays/HUDView.h"

#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace sorrelwick;

namespace {

/// Every symbol name the overlays can be asked to draw.
std::set<std::string> symbolsInUse() {
    // A set, so the many repeats from the loops below collapse into one entry per name.
    std::set<std::string> names;
    // Each of the three controls is asked at seven levels, muted and unmuted: 3 × 7 × 2 = 42 calls
    // to symbolFor, whatever names they share.
    for (EdgeControl control : {EdgeControl::volume, EdgeControl::brightness, EdgeControl::keyboard})
        for (float v : {0.0f, 0.001f, 0.2f, 0.34f, 0.5f, 0.67f, 1.0f})
            for (bool muted : {false, true})
                names.insert(std::string(LevelHUD::symbolFor(control, v, muted)));
    names.insert("light.min");
    names.insert("light.max");
    // The raw values 0 through 9 are cast straight to SlideTarget::Value, so only targets in that
    // range are reached here.
    for (int i = 0; i < 10; ++i)
        names.insert(std::string(SlideTarget(static_cast<SlideTarget::Value>(i)).symbol()));
    names.insert(std::string(VrekController::warningSymbol));
    names.insert(std::string(BreakView::eyeSymbol));
    // A default HUDModel has to hold a Media kind: if its optional is empty or holds another
    // alternative, value() or std::get throws and the test fails there.
    names.insert(std::get<HUDKind::Media>(HUDModel().kind().value()).symbol);
    // The orchestrator names its cards' symbols where it shows them.
    std::ifstream source(SORRELWICK_SOURCE_DIR "/src/engine/VrekController.cpp");
    std::stringstream text;
    text << source.rdbuf();
    const std::string code = text.str();
    // Captures the first quoted argument of each media("...") call, e.g. media("play.fill", ...)
    // yields play.fill; only lower-case letters, digits and dots are taken.
    const std::regex card(R"(media\("([a-z0-9.]+)\")");
    int found = 0;
    // found is raised in the same step as the iterator, so it ends as the number of matches.
    for (auto it = std::sregex_iterator(code.begin(), code.end(), card); it != std::sregex_iterator();
         ++it, ++found)
        names.insert((*it)[1].str());
    // Five or more matches show the pattern still finds the cards; a renamed call would otherwise
    // drop them without a word.
    EXPECT_GE(found, 5) << "the orchestrator's cards were not found in its source";
    return names;
}

/// Every symbol the zone descriptions give under `map`: the tiles', the summary's and the
/// inspector's, corner marks included.
void addZoneSymbols(const GestureMap& map, std::set<std::string>& names) {
    // Each call builds its own Preferences, so one map's setting does not carry over into the
    // next.
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences prefs(store, effects);
    prefs.setMap(map);
    // Every zone adds its own symbol, plus those of its marks that have one; marks without a
    // symbol are skipped.
    for (PadZone zone : PadZone::all()) {
        const ZoneInfo info = sorrelwick::info(prefs, zone);
        names.insert(info.symbol);
        for (const ZoneInfo::Mark& mark : info.marks)
            if (mark.symbol) names.insert(*mark.symbol);
    }
}

/// Every name that could be a symbol in the views' and their models' sources: quoted, lower-case,
/// dotted ("lock.fill"), other than file names and reverse-domain names.
std::set<std::string> dottedNamesInSources() {
    std::set<std::string> names;
    // A quoted lower-case word with one or more dotted parts: "lock.fill" and "a.b.c" match,
    // "lock" and "Lock.fill" do not.
    const std::regex quoted(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)+)")re");
    // Drops reverse-domain names such as "org.x.y" and file names ending in the listed extensions,
    // such as "icon.png".
    const std::regex notSymbol(R"(^(org|com|io|net)\..*|.*\.(png|json|desktop|html|ttf|css|conf|txt|svg)$)");
    for (const char* folder :
         {"ui", "menu", "settings", "overlays", "engine", "recogniser", "model", "actions"}) {
        QDirIterator files(QStringLiteral(SORRELWICK_SOURCE_DIR "/src/") + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // Symbols.cpp holds the table itself, so its quoted names would only be checked
            // against themselves.
            if (path.endsWith(QLatin1String("/Symbols.cpp"))) continue;
            QFile file(path);
            // Unreadable files are passed over quietly; a missing tree shows up in the size check
            // of the test instead.
            if (!file.open(QIODevice::ReadOnly)) continue;
            const std::string code = file.readAll().toStdString();
            for (auto it = std::sregex_iterator(code.begin(), code.end(), quoted);
                 it != std::sregex_iterator(); ++it) {
                const std::string name = (*it)[1].str();
                if (!std::regex_match(name, notSymbol)) names.insert(name);
            }
        }
    }
    return names;
}

} // namespace

TEST(Symbols, EveryNameTheProgramCanShowResolvesToAGlyphOfTheIconFont) {
    // Stops here when the font is missing, since every glyph check after it would fail too.
    ASSERT_TRUE(Symbols::hasFont()) << "the icon font is installed by scripts/deps.sh";
    std::set<std::string> names = symbolsInUse();
    for (ActionKind kind : ActionKind::allCases())
        names.insert(std::string(kind.symbol()));
    for (SlideTarget target : SlideTarget::allCases())
        names.insert(std::string(target.symbol()));
    for (PadEdge edge : PadEdge::allCases())
        names.insert(std::string(edge.inwardArrow()));

    // A map with every slide off and every gesture empty, next to one with every corner and inward
    // swipe set, so the zone descriptions are taken in their bare and their fullest states as well
    // as the default and each preset.
    GestureMap nothing;
    nothing.right = nothing.left = nothing.top = SlideTarget::off;
    nothing.swipeLeft = nothing.swipeRight = nothing.bottomDoubleTap = GestureAction();
    nothing.doubleTap.clear();
    nothing.tripleTap.clear();
    GestureMap everything;
    for (Corner corner : Corner::allCases()) {
        everything.setCorner(GestureAction(ActionKind::lockScreen), corner, false);
        everything.setCorner(GestureAction(ActionKind::openURL), corner, true);
    }
    for (PadEdge edge : PadEdge::allCases())
        everything.setSwipeIn(GestureAction(suggested(edge)), edge);
    everything.threeFingerTap = GestureAction(ActionKind::runShortcut);
    everything.bottomDoubleTap = GestureAction();
    for (const GestureMap& map : {GestureMap(), nothing, everything})
        addZoneSymbols(map, names);
    for (GestureMap::Preset preset : GestureMap::Preset::allCases())
        addZoneSymbols(preset.map(), names);

    // The names the views use themselves: the menu, the welcome window, the settings window's
    // header, banner, presets, inspector, status rows and pickers.
    for (const char* name :
         {"lock.fill", "exclamationmark.triangle.fill", "light.beacon.max.fill", "light.beacon.min", "eye",
          "play.fill", "checkmark.seal.fill", "hand.raised.fill", "wand.and.stars", "hand.tap",
          "checkmark.circle.fill", "plus", "xmark.circle.fill", "list.bullet", "arrow.right", "arrow.down",
          "playpause.fill", "light.max"})
        names.insert(name);
    const std::set<std::string> inSources = dottedNamesInSources();
    // Fewer than 30 names means the folders were not found, not that the views use few symbols.
    EXPECT_GE(inSources.size(), 30u) << "the sources were not found";
    names.insert(inSources.begin(), inSources.end());

    const QFontMetrics icons(Symbols::font(17, QFont::Normal));
    for (const std::string& name : names) {
        const Symbols::Entry* entry = Symbols::find(name);
        // ASSERT stops at the first name the table lacks, before its entry is dereferenced.
        ASSERT_NE(entry, nullptr) << '"' << name << "\" is missing from the table";
        EXPECT_TRUE(icons.inFontUcs4(entry->glyph)) << name;
    }
}

TEST(Symbols, AnIconIsTheGlyphInTheColourAskedFor) {
    // A 16-point icon asked for at device ratio 2.0 comes out as 32 × 32 pixels.
    const QImage image = Symbols::icon("lock.fill", 16, Qt::red).pixmap(QSize(16, 16), 2.0).toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only fully opaque pixels are checked: the glyph's antialiased edges blend with
            // transparency and are not pure red.
            if (c.alpha() == 255) {
                EXPECT_EQ(c, QColor(Qt::red));
                ++red;
            }
        }
    // More than 50 opaque pixels means something was drawn; fewer than all 1024 means it is a
    // shape, not a filled square.
    EXPECT_GT(red, 50) << "the glyph was not drawn";
    EXPECT_LT(red, 32 * 32) << "the glyph fills its whole square";
}

TEST(Symbols, EverySymbolInUseHasAGlyphAndAFallback) {
    ASSERT_TRUE(Symbols::hasFont()) << "the icon font is installed by scripts/deps.sh";
    const QFontMetrics icons(Symbols::font(17, QFont::DemiBold));
    const QFontMetrics plain(QGuiApplication::font());
    for (const std::string& name : symbolsInUse()) {
        const Symbols::Entry* entry = Symbols::find(name);
        ASSERT_NE(entry, nullptr) << name << " is missing from the table";
        EXPECT_TRUE(icons.inFont(QChar(entry->glyph))) << name;
        const QString fallback = QString::fromUtf8(entry->fallback);
        EXPECT_FALSE(fallback.isEmpty()) << name;
        // Each code point of the fallback has to be in the application's font, or it would be
        // drawn as a box.
        for (uint ucs4 : fallback.toUcs4())
            EXPECT_TRUE(plain.inFontUcs4(ucs4)) << name << ": its fallback would show as a box";
    }
}

TEST(Symbols, TableNamesAreUniqueAndEveryGlyphIsInTheIconFont) {
    std::set<std::string_view> seen;
    const QFontMetrics icons(Symbols::font(17, QFont::Normal));
    for (const Symbols::Entry& e : Symbols::table()) {
        // insert returns false in .second when the name is already in the set, flagging a
        // duplicate.
        EXPECT_TRUE(seen.insert(e.name).second) << e.name;
        EXPECT_TRUE(icons.inFont(QChar(e.glyph))) << e.name;
    }
}

TEST(Symbols, WithoutTheIconFontSymbolsReadAsTheirFallbacks) {
    ASSERT_TRUE(Symbols::hasFont());
    EXPECT_EQ(Symbols::text("eye"), QString(QChar(Symbols::find("eye")->glyph)));
    // Changes the font state shared by every test; loadFont at the end puts it back for those that
    // run after.
    Symbols::unloadFont();
    EXPECT_EQ(Symbols::text("eye"), QString::fromUtf8(Symbols::find("eye")->fallback));
    // With no icon font, font() hands back the application font's family, so fallbacks draw in
    // plain text.
    EXPECT_EQ(Symbols::font(20, QFont::DemiBold).family(), QGuiApplication::font().family());
    // A failed load from a path that does not exist leaves no font loaded, as hasFont then shows.
    EXPECT_FALSE(Symbols::loadFontFrom(QStringLiteral("/nonexistent/font.ttf")));
    EXPECT_FALSE(Symbols::hasFont());
    EXPECT_TRUE(Symbols::loadFont());
    // A name missing from the table reads as "?".
    EXPECT_EQ(Symbols::text("unknown.symbol"), "?");
}
