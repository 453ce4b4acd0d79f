// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/Symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

#include <algorithm>
#include <array>

namespace sorrelwick {

namespace {

constexpr std::array<Symbols::Entry, 55> entries{{
    {"app.badge", u'\uF614', "\u25A1"},                     // application
    {"arrow.down", u'\uF045', "\u2193"},                    // arrow-down
    {"arrow.left", u'\uF04D', "\u2190"},                    // arrow-left
    {"arrow.right", u'\uF054', "\u2192"},                   // arrow-right
    {"arrow.up", u'\uF05D', "\u2191"},                      // arrow-up
    {"arrow.uturn.backward", u'\uF54D', "\u21B6"},          // undo-variant
    {"backward.fill", u'\uF45F', "\u00AB"},                 // rewind
    {"camera.viewfinder", u'\uF104', "\u25CE"},             // camera-iris
    {"checkmark.circle.fill", u'\uF5E0', "\u2714"},         // check-circle
    {"checkmark.seal.fill", u'\uF565', "\u2714"},           // verified
    {"circle.lefthalf.filled", u'\uF50E', "\u25D0"},        // theme-light-dark
    {"command", u'\uF30C', "\u2328"},                       // keyboard
    {"computermouse.fill", u'\uF37D', "\u25AF"},            // mouse
    {"crop", u'\uF19E', "\u2317"},                          // crop
    {"display", u'\uF379', "\u25AD"},                       // monitor
    {"doc.text", u'\uF219', "\u2261"},                      // file-document
    {"exclamationmark.circle", u'\uF5D6', "!"},             // alert-circle-outline
    {"exclamationmark.triangle.fill", u'\uF026', "\u26A0"}, // alert
    {"eye", u'\uF208', "\u25C9"},                           // eye
    {"forward.fill", u'\uF211', "\u00BB"},                  // fast-forward
    {"globe", u'\uF59F', "\u25CB"},                         // web
    {"goforward.10", u'\uF467', "\u21BB"},                  // rotate-right
    {"hand.raised.fill", u'\uF029', "\u270B"},              // alert-octagon
    {"hand.tap", u'\uF1B7', "\u261D"},                      // cursor-pointer
    {"light.beacon.max.fill", u'\uF4C9', "\u2600"},         // spotlight-beam
    {"light.beacon.min", u'\uF4C8', "\u263C"},              // spotlight
    {"light.max", u'\uF335', "\u2605"},                     // lightbulb
    {"light.min", u'\uF336', "\u2606"},                     // lightbulb-outline
    {"list.bullet", u'\uF279', "\u2261"},                   // format-list-bulleted
    {"lock.fill", u'\uF33E', "\u25A3"},                     // lock
    {"macwindow", u'\uF614', "\u25A1"},                     // application
    {"magnifyingglass", u'\uF349', "\u2315"},               // magnify
    {"menubar.dock.rectangle", u'\uF1C4', "\u25AD"},        // desktop-mac
    {"mic.fill", u'\uF36C', "\u25CF"},                      // microphone
    {"mic.slash.fill", u'\uF36D', "\u25CB"},                // microphone-off
    {"play.fill", u'\uF40A', "\u25B6"},                     // play
    {"playpause.fill", u'\uF40E', "\u25B6"},                // play-pause
    {"plus", u'\uF415', "+"},                               // plus
    {"plus.magnifyingglass", u'\uF34B', "\u2295"},          // magnify-plus
    {"rectangle.3.group", u'\uF56E', "\u25A6"},             // view-dashboard
    {"rectangle.fill", u'\uF293', "\u25A0"},                // fullscreen
    {"rectangle.lefthalf.filled", u'\uF61F', "\u25E7"},     // format-horizontal-align-left
    {"rectangle.righthalf.filled", u'\uF620', "\u25E8"},    // format-horizontal-align-right
    {"rectangle.split.3x1", u'\uF56D', "\u25A5"},           // view-column
    {"speaker.fill", u'\uF4C3', "\u266A"},                  // speaker
    {"speaker.slash.fill", u'\uF581', "\u00D7"},            // volume-off
    {"speaker.wave.1.fill", u'\uF57F', "\u266A"},           // volume-low
    {"speaker.wave.2.fill", u'\uF580', "\u266B"},           // volume-medium
    {"speaker.wave.3.fill", u'\uF57E', "\u266B"},           // volume-high
    {"square.on.square", u'\uF18F', "\u25A3"},              // content-copy
    {"square.stack.3d.up.fill", u'\uF328', "\u25A4"},       // layers
    {"sun.max.fill", u'\uF0E0', "\u2600"},                  // brightness-7
    {"sun.min.fill", u'\uF0DE', "\u263C"},                  // brightness-5
    {"wand.and.stars", u'\uF068', "\u2726"},                // auto-fix
    {"xmark.circle.fill", u'\uF159', "\u00D7"},             // close-circle
}};

QString loadedFamily;
bool tried = false; // loadFont was called: the first symbol drawn does not try again

/// The font is read on first use rather than at start: a program that only shows its tray icon
/// never pays for it.
void loadOnFirstUse() {
    if (!tried) Symbols::loadFont();
}

} // namespace

std::span<const Symbols::Entry> Symbols::table() {
    return entries;
}

const Symbols::Entry* Symbols::find(std::string_view name) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

bool Symbols::loadFont() {
    tried = true;
    if (hasFont()) return true;
    constexpr const char* relative =
        "fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf";
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString path = data + '/' + relative;
        if (QFile::exists(path) && loadFontFrom(path)) return true;
    }
    return loadFontFrom(QStringLiteral("/usr/share/") + relative);
}

bool Symbols::loadFontFrom(const QString& path) {
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return false;
    loadedFamily = families.front();
    return true;
}

void Symbols::unloadFont() {
    loadedFamily.clear();
}

bool Symbols::hasFont() {
    return !loadedFamily.isEmpty();
}

QString Symbols::text(std::string_view name) {
    loadOnFirstUse();
    const Entry* entry = find(name);
    if (!entry) return QStringLiteral("?");
    if (hasFont()) return QString(QChar(entry->glyph));
    return QString::fromUtf8(entry->fallback);
}

QFont Symbols::font(int pixelSize, QFont::Weight weight) {
    loadOnFirstUse();
    QFont font = hasFont() ? QFont(loadedFamily) : QGuiApplication::font();
    // The icons sit in a padded 24-unit grid: scaled up they match a text symbol of that size.
    font.setPixelSize(hasFont() ? (pixelSize * 13 + 5) / 10 : pixelSize);
    // The icon font has one weight; asking for another would make the engine fake a bold.
    if (!hasFont()) font.setWeight(weight);
    return font;
}

QIcon Symbols::icon(std::string_view name, int pixelSize, const QColor& color) {
    constexpr qreal scale = 2;
    QPixmap pixmap(QSize(pixelSize, pixelSize) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The icon font's glyphs are drawn at the square's size; `font` would enlarge them to match text.
    QFont f = font(pixelSize, QFont::Normal);
    if (hasFont()) f.setPixelSize(pixelSize);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRectF(0, 0, pixelSize, pixelSize), Qt::AlignCenter, text(name));
    p.end();
    return QIcon(pixmap);
}

} // namespace sorrelwick
