// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include <span>
#include <string_view>

namespace sorrelwick {

/// System symbol names, as the overlays name them, resolved to glyphs of the Material Design
/// Icons font from the distribution. Without that font a symbol reads as a short text fallback
/// drawn with the ordinary font, so it never shows as an empty box.
class Symbols {
public:
    struct Entry {
        std::string_view name;
        char16_t glyph;       // in the icon font
        const char* fallback; // UTF-8, in the ordinary font
    };

    static std::span<const Entry> table();
    static const Entry* find(std::string_view name);

    /// Loads the icon font from its package's place, once; false when it cannot be found. The
    /// first `text` or `font` does it when nobody has.
    static bool loadFont();
    /// Loads the icon font from `path`; false when that is not a usable font.
    static bool loadFontFrom(const QString& path);
    /// Forgets the loaded font, so symbols use their fallbacks.
    static void unloadFont();
    static bool hasFont();

    /// What to draw for `name`, in the font `font` gives.
    static QString text(std::string_view name);
    /// The font for symbols at `pixelSize`: the icon font when loaded, else the application's.
    static QFont font(int pixelSize, QFont::Weight weight);
    /// `name` drawn in `color` on a transparent square of `pixelSize`, sharp at twice that scale: for
    /// the places that take an icon, such as the entries of a pop-up.
    static QIcon icon(std::string_view name, int pixelSize, const QColor& color);
};

} // namespace sorrelwick
