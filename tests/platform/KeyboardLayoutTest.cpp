// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/VirtualScheduler.h"
#include "platform/linux/input/DesktopKeyboardLayout.h"
#include "platform/linux/input/XkbCommonKeyLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <linux/input-event-codes.h>

namespace sorrelwick {
namespace {

bool haveXkbData() {
    return std::filesystem::exists("/usr/share/X11/xkb/rules/evdev");
}

// Each case gives a layout with its variant, a character, and the key that types it with whether
// Shift is held; std::nullopt means no key types it at the base or Shift level. For example, on
// "fr" the 'a' is KEY_Q, the kernel key at the US Q position.
TEST(XkbCommonKeyLayout, FindsTheKeyThatTypesACharacter) {
    if (!haveXkbData()) GTEST_SKIP() << "xkb-data is needed (scripts/deps.sh installs it)";
    struct Case {
        LayoutNames names;
        char32_t character;
        std::optional<LayoutKey> key;
    };
    const Case cases[] = {
        {{"us", ""}, U'z', LayoutKey{KEY_Z, false}},
        {{"us", ""}, U'+', LayoutKey{KEY_EQUAL, true}},
        {{"us", ""}, U'-', LayoutKey{KEY_MINUS, false}},
        {{"fr", ""}, U'z', LayoutKey{KEY_W, false}},
        {{"fr", ""}, U'a', LayoutKey{KEY_Q, false}},
        {{"fr", ""}, U'+', LayoutKey{KEY_EQUAL, true}},
        {{"fr", ""}, U'-', LayoutKey{KEY_6, false}},
        {{"de", ""}, U'z', LayoutKey{KEY_Y, false}},
        {{"de", ""}, U'+', LayoutKey{KEY_RIGHTBRACE, false}},
        {{"de", ""}, U'-', LayoutKey{KEY_SLASH, false}},
        {{"de", "nodeadkeys"}, U'z', LayoutKey{KEY_Y, false}},
        // Upper case is the Shift level of the letter's key.
        {{"de", ""}, U'Z', LayoutKey{KEY_Y, true}},
        // Only the base and Shift levels count: @ is on AltGr+Q in German.
        {{"de", ""}, U'@', std::nullopt},
        // A Cyrillic layout has no Latin z; a US one no Cyrillic letter.
        {{"ru", ""}, U'z', std::nullopt},
        {{"us", ""}, U'\u044F', std::nullopt},
    };
    // A fresh layout is compiled for each case, and ASSERT stops at the first layout that fails to
    // compile. The message prints the layout, the variant and the hex code point, so a failure
    // names its case.
    for (const auto& c : cases) {
        auto layout = XkbCommonKeyLayout::fromNames(c.names);
        ASSERT_TRUE(layout) << c.names.layout;
        EXPECT_EQ(layout->find(c.character), c.key) << c.names.layout << "(" << c.names.variant << ") U+"
                                                    << std::hex << static_cast<unsigned>(c.character);
    }
}

// Both an unknown layout name and an empty one give no layout at all rather than some default
// layout.
TEST(XkbCommonKeyLayout, UnknownNamesGiveNoLayout) {
    if (!haveXkbData()) GTEST_SKIP() << "xkb-data is needed (scripts/deps.sh installs it)";
    EXPECT_FALSE(XkbCommonKeyLayout::fromNames({"no-such-layout", ""}));
    EXPECT_FALSE(XkbCommonKeyLayout::fromNames({"", ""}));
}

// Each parser takes the raw text of one desktop's setting and returns the first layout with its
// variant, or nullopt when no layout can be read from it.
TEST(DesktopKeyboardLayout, ReadsWhatEachDesktopReports) {
    using namespace DesktopKeyboardLayout;
    using N = std::optional<LayoutNames>;
    // GNOME: the first XKB source; input-method engines are skipped.
    EXPECT_EQ(fromGnomeSources("[('xkb', 'fr'), ('xkb', 'us')]\n"), N({"fr", ""}));
    // "de+nodeadkeys" splits at '+' into the layout and the variant, and the ibus entry before it
    // is passed over.
    EXPECT_EQ(fromGnomeSources("[('ibus', 'mozc-jp'), ('xkb', 'de+nodeadkeys')]"), N({"de", "nodeadkeys"}));
    // An empty typed GVariant array gives nothing, and so does empty input.
    EXPECT_EQ(fromGnomeSources("@a(ss) []\n"), std::nullopt);
    EXPECT_EQ(fromGnomeSources(""), std::nullopt);
    // KDE: the first of the lists in the [Layout] group only.
    EXPECT_EQ(fromKdeConfig("[Other]\nLayoutList=us\n[Layout]\nDisplayNames=,\nLayoutList=de,us\n"
                            "Use=true\nVariantList=nodeadkeys,\n"),
              N({"de", "nodeadkeys"}));
    // A [Layout] group with Use=false and no LayoutList gives nothing.
    EXPECT_EQ(fromKdeConfig("[Layout]\nUse=false\n"), std::nullopt);
    // localectl status, with its aligned labels.
    EXPECT_EQ(
        fromLocalectl("   System Locale: LANG=fr_FR.UTF-8\n       VC Keymap: fr\n      X11 Layout: fr,us\n"
                      "       X11 Model: pc105\n     X11 Variant: azerty,\n"),
        N({"fr", "azerty"}));
    // The case above takes the first entry of each comma list ("fr,us" and "azerty,"). Here an
    // "(unset)" X11 Layout gives no names at all.
    EXPECT_EQ(fromLocalectl(
                  "   System Locale: LANG=C.UTF-8\n       VC Keymap: (unset)\n      X11 Layout: (unset)\n"),
              std::nullopt);
    // /etc/default/keyboard, quoted or not.
    EXPECT_EQ(fromDefaultKeyboard("XKBMODEL=\"pc105\"\nXKBLAYOUT=\"de\"\nXKBVARIANT=\"\"\nXKBOPTIONS=\"\"\n"),
              N({"de", ""}));
    // Unquoted values are read the same as quoted ones.
    EXPECT_EQ(fromDefaultKeyboard("XKBLAYOUT=fr\n"), N({"fr", ""}));
    // Without an XKBLAYOUT line there is nothing to report, even if other keys are set.
    EXPECT_EQ(fromDefaultKeyboard("XKBMODEL=pc105\n"), std::nullopt);
}

// LearnedKeyLayout asks its callback for names and compiles them. It asks again only once
// relearnAfter has passed on the scheduler's virtual clock.
TEST(LearnedKeyLayout, FollowsALayoutSwitchAfterAWhile) {
    if (!haveXkbData()) GTEST_SKIP() << "xkb-data is needed (scripts/deps.sh installs it)";
    VirtualScheduler scheduler;
    std::optional<LayoutNames> reported = LayoutNames{"fr", ""};
    int asked = 0;
    // The callback counts its calls and returns whatever `reported` holds when it is called, so
    // the test can change the desktop's answer between lookups.
    LearnedKeyLayout layout(scheduler, [&] {
        ++asked;
        return reported;
    });
    EXPECT_EQ(layout.find(U'z'), (LayoutKey{KEY_W, false}));
    reported = LayoutNames{"de", ""};
    // At half the interval the lookup must still use French and must not call the callback, so
    // asked stays 1.
    scheduler.advance(LearnedKeyLayout::relearnAfter / 2);
    EXPECT_EQ(layout.find(U'z'), (LayoutKey{KEY_W, false})) << "asked again too soon";
    EXPECT_EQ(asked, 1);
    // The total is now 1.5 intervals since the first lookup, past relearnAfter, so this lookup
    // asks again and finds German, where z is KEY_Y.
    scheduler.advance(LearnedKeyLayout::relearnAfter);
    EXPECT_EQ(layout.find(U'z'), (LayoutKey{KEY_Y, false}));
    // Nothing reported, or a name that does not compile: no layout, so the caller goes by position.
    reported.reset();
    scheduler.advance(LearnedKeyLayout::relearnAfter);
    EXPECT_EQ(layout.find(U'z'), std::nullopt);
    // These names reach the compiler but give no layout, so find returns nullopt just as it does
    // when nothing is reported.
    reported = LayoutNames{"(unset)", ""};
    scheduler.advance(LearnedKeyLayout::relearnAfter);
    EXPECT_EQ(layout.find(U'z'), std::nullopt);
}

} // namespace
} // namespace sorrelwick
