#include "ui/overlays/Symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>

#include <algorithm>
#include <array>

namespace sorrelwick {

namespace {

constexpr std::array<Symbols::Entry, 24> entries{{
    {"arrow.uturn.backward", u'\uF54D', "\u21B6"},    // undo-variant
    {"backward.fill", u'\uF45F', "\u00AB"},           // rewind
    {"doc.text", u'\uF219', "\u2261"},                // file-document
    {"exclamationmark.circle", u'\uF5D6', "!"},       // alert-circle-outline
    {"eye", u'\uF208', "\u25C9"},                     // eye
    {"forward.fill", u'\uF211', "\u00BB"},            // fast-forward
    {"goforward.10", u'\uF467', "\u21BB"},            // rotate-right
    {"light.max", u'\uF335', "\u2605"},               // lightbulb
    {"light.min", u'\uF336', "\u2606"},               // lightbulb-outline
    {"mic.fill", u'\uF36C', "\u25CF"},                // microphone
    {"mic.slash.fill", u'\uF36D', "\u25CB"},          // microphone-off
    {"playpause.fill", u'\uF40E', "\u25B6"},          // play-pause
    {"plus", u'\uF415', "+"},                         // plus
    {"plus.magnifyingglass", u'\uF34B', "\u2295"},    // magnify-plus
    {"rectangle.split.3x1", u'\uF56D', "\u25A5"},     // view-column
    {"speaker.fill", u'\uF4C3', "\u266A"},            // speaker
    {"speaker.slash.fill", u'\uF581', "\u00D7"},      // volume-off
    {"speaker.wave.1.fill", u'\uF57F', "\u266A"},     // volume-low
    {"speaker.wave.2.fill", u'\uF580', "\u266B"},     // volume-medium
    {"speaker.wave.3.fill", u'\uF57E', "\u266B"},     // volume-high
    {"square.on.square", u'\uF18F', "\u25A3"},        // content-copy
    {"square.stack.3d.up.fill", u'\uF328', "\u25A4"}, // layers
    {"sun.max.fill", u'\uF0E0', "\u2600"},            // brightness-7
    {"sun.min.fill", u'\uF0DE', "\u263C"},            // brightness-5
}};

QString loadedFamily;

} // namespace

std::span<const Symbols::Entry> Symbols::table() {
    return entries;
}

const Symbols::Entry* Symbols::find(std::string_view name) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

bool Symbols::loadFont() {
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
    const Entry* entry = find(name);
    if (!entry) return QStringLiteral("?");
    if (hasFont()) return QString(QChar(entry->glyph));
    return QString::fromUtf8(entry->fallback);
}

QFont Symbols::font(int pixelSize, QFont::Weight weight) {
    QFont font = hasFont() ? QFont(loadedFamily) : QGuiApplication::font();
    // The icons sit in a padded 24-unit grid: scaled up they match a text symbol of that size.
    font.setPixelSize(hasFont() ? (pixelSize * 13 + 5) / 10 : pixelSize);
    // The icon font has one weight; asking for another would make the engine fake a bold.
    if (!hasFont()) font.setWeight(weight);
    return font;
}

} // namespace sorrelwick
