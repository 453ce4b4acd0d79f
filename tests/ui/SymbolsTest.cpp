#include "ui/overlays/Symbols.h"

#include "actions/SlideTarget.h"
#include "engine/VrekController.h"
#include "overlays/HUDModel.h"
#include "ui/overlays/BreakWindow.h"
#include "ui/overlays/HUDView.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace sorrelwick;

namespace {

/// Every symbol name the overlays can be asked to draw.
std::set<std::string> symbolsInUse() {
    std::set<std::string> names;
    for (EdgeControl control : {EdgeControl::volume, EdgeControl::brightness, EdgeControl::keyboard})
        for (float v : {0.0f, 0.001f, 0.2f, 0.34f, 0.5f, 0.67f, 1.0f})
            for (bool muted : {false, true})
                names.insert(std::string(LevelHUD::symbolFor(control, v, muted)));
    names.insert("light.min");
    names.insert("light.max");
    for (int i = 0; i < 10; ++i)
        names.insert(std::string(SlideTarget(static_cast<SlideTarget::Value>(i)).symbol()));
    names.insert(std::string(VrekController::warningSymbol));
    names.insert(std::string(BreakView::eyeSymbol));
    names.insert(std::get<HUDKind::Media>(HUDModel().kind().value()).symbol);
    // The orchestrator names its cards' symbols where it shows them.
    std::ifstream source(SORRELWICK_SOURCE_DIR "/src/engine/VrekController.cpp");
    std::stringstream text;
    text << source.rdbuf();
    const std::string code = text.str();
    const std::regex card(R"(media\("([a-z0-9.]+)\")");
    int found = 0;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), card); it != std::sregex_iterator();
         ++it, ++found)
        names.insert((*it)[1].str());
    EXPECT_GE(found, 5) << "the orchestrator's cards were not found in its source";
    return names;
}

} // namespace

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
        for (uint ucs4 : fallback.toUcs4())
            EXPECT_TRUE(plain.inFontUcs4(ucs4)) << name << ": its fallback would show as a box";
    }
}

TEST(Symbols, TableNamesAreUniqueAndEveryGlyphIsInTheIconFont) {
    std::set<std::string_view> seen;
    const QFontMetrics icons(Symbols::font(17, QFont::Normal));
    for (const Symbols::Entry& e : Symbols::table()) {
        EXPECT_TRUE(seen.insert(e.name).second) << e.name;
        EXPECT_TRUE(icons.inFont(QChar(e.glyph))) << e.name;
    }
}

TEST(Symbols, WithoutTheIconFontSymbolsReadAsTheirFallbacks) {
    ASSERT_TRUE(Symbols::hasFont());
    EXPECT_EQ(Symbols::text("eye"), QString(QChar(Symbols::find("eye")->glyph)));
    Symbols::unloadFont();
    EXPECT_EQ(Symbols::text("eye"), QString::fromUtf8(Symbols::find("eye")->fallback));
    EXPECT_EQ(Symbols::font(20, QFont::DemiBold).family(), QGuiApplication::font().family());
    EXPECT_FALSE(Symbols::loadFontFrom(QStringLiteral("/nonexistent/font.ttf")));
    EXPECT_FALSE(Symbols::hasFont());
    EXPECT_TRUE(Symbols::loadFont());
    EXPECT_EQ(Symbols::text("unknown.symbol"), "?");
}
