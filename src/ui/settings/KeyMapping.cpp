// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/KeyMapping.h"

#include <QKeySequence>
#include <QString>

#include <utility>

namespace sorrelwick::KeyMapping {
namespace {

using Row = std::pair<int, std::uint16_t>;

// The main block: letters, digits and punctuation, unshifted and shifted.
constexpr Row mainKeys[] = {
    {Qt::Key_A, 0},
    {Qt::Key_B, 11},
    {Qt::Key_C, 8},
    {Qt::Key_D, 2},
    {Qt::Key_E, 14},
    {Qt::Key_F, 3},
    {Qt::Key_G, 5},
    {Qt::Key_H, 4},
    {Qt::Key_I, 34},
    {Qt::Key_J, 38},
    {Qt::Key_K, 40},
    {Qt::Key_L, 37},
    {Qt::Key_M, 46},
    {Qt::Key_N, 45},
    {Qt::Key_O, 31},
    {Qt::Key_P, 35},
    {Qt::Key_Q, 12},
    {Qt::Key_R, 15},
    {Qt::Key_S, 1},
    {Qt::Key_T, 17},
    {Qt::Key_U, 32},
    {Qt::Key_V, 9},
    {Qt::Key_W, 13},
    {Qt::Key_X, 7},
    {Qt::Key_Y, 16},
    {Qt::Key_Z, 6},
    {Qt::Key_1, 18},
    {Qt::Key_2, 19},
    {Qt::Key_3, 20},
    {Qt::Key_4, 21},
    {Qt::Key_5, 23},
    {Qt::Key_6, 22},
    {Qt::Key_7, 26},
    {Qt::Key_8, 28},
    {Qt::Key_9, 25},
    {Qt::Key_0, 29},
    {Qt::Key_Exclam, 18},
    {Qt::Key_At, 19},
    {Qt::Key_NumberSign, 20},
    {Qt::Key_Dollar, 21},
    {Qt::Key_Percent, 23},
    {Qt::Key_AsciiCircum, 22},
    {Qt::Key_Ampersand, 26},
    {Qt::Key_Asterisk, 28},
    {Qt::Key_ParenLeft, 25},
    {Qt::Key_ParenRight, 29},
    {Qt::Key_Minus, 27},
    {Qt::Key_Underscore, 27},
    {Qt::Key_Equal, 24},
    {Qt::Key_Plus, 24},
    {Qt::Key_BracketLeft, 33},
    {Qt::Key_BraceLeft, 33},
    {Qt::Key_BracketRight, 30},
    {Qt::Key_BraceRight, 30},
    {Qt::Key_Semicolon, 41},
    {Qt::Key_Colon, 41},
    {Qt::Key_Apostrophe, 39},
    {Qt::Key_QuoteDbl, 39},
    {Qt::Key_Backslash, 42},
    {Qt::Key_Bar, 42},
    {Qt::Key_Comma, 43},
    {Qt::Key_Less, 43},
    {Qt::Key_Period, 47},
    {Qt::Key_Greater, 47},
    {Qt::Key_Slash, 44},
    {Qt::Key_Question, 44},
    {Qt::Key_QuoteLeft, 50},
    {Qt::Key_AsciiTilde, 50},
    // Editing and navigation; Shift+Tab arrives as Backtab.
    {Qt::Key_Return, 36},
    {Qt::Key_Enter, 36},
    {Qt::Key_Tab, 48},
    {Qt::Key_Backtab, 48},
    {Qt::Key_Space, 49},
    {Qt::Key_Backspace, 51},
    {Qt::Key_Escape, 53},
    {Qt::Key_Delete, 117},
    {Qt::Key_Insert, 114},
    {Qt::Key_Home, 115},
    {Qt::Key_End, 119},
    {Qt::Key_PageUp, 116},
    {Qt::Key_PageDown, 121},
    {Qt::Key_Left, 123},
    {Qt::Key_Right, 124},
    {Qt::Key_Down, 125},
    {Qt::Key_Up, 126},
    {Qt::Key_F1, 122},
    {Qt::Key_F2, 120},
    {Qt::Key_F3, 99},
    {Qt::Key_F4, 118},
    {Qt::Key_F5, 96},
    {Qt::Key_F6, 97},
    {Qt::Key_F7, 98},
    {Qt::Key_F8, 100},
    {Qt::Key_F9, 101},
    {Qt::Key_F10, 109},
    {Qt::Key_F11, 103},
    {Qt::Key_F12, 111},
    {Qt::Key_F13, 105},
    {Qt::Key_F14, 107},
    {Qt::Key_F15, 113},
    {Qt::Key_F16, 106},
    {Qt::Key_F17, 64},
    {Qt::Key_F18, 79},
    {Qt::Key_F19, 80},
    {Qt::Key_F20, 90},
};

// Looked up only for keys carrying the keypad flag, before the main table. A keypad key missing
// here still falls through to the main table: Key_Left with the keypad flag gets 123. Period and
// Comma share one code.
constexpr Row keypadKeys[] = {
    {Qt::Key_0, 82},        {Qt::Key_1, 83},     {Qt::Key_2, 84},      {Qt::Key_3, 85},
    {Qt::Key_4, 86},        {Qt::Key_5, 87},     {Qt::Key_6, 88},      {Qt::Key_7, 89},
    {Qt::Key_8, 91},        {Qt::Key_9, 92},     {Qt::Key_Period, 65}, {Qt::Key_Comma, 65},
    {Qt::Key_Asterisk, 67}, {Qt::Key_Plus, 69},  {Qt::Key_Slash, 75},  {Qt::Key_Enter, 76},
    {Qt::Key_Minus, 78},    {Qt::Key_Equal, 81}, {Qt::Key_Clear, 71},
};

// Scans in table order and returns the first match, so if a Qt key were listed twice, its later
// entry would never be reached.
template <std::size_t N>
std::optional<std::uint16_t> lookUp(const Row (&rows)[N], int qtKey) {
    for (const auto& [key, code] : rows)
        if (key == qtKey) return code;
    return std::nullopt;
}

// Only these four count as holding a combination. The keypad flag is not among them, so Escape
// carrying only that flag still counts as alone.
constexpr Qt::KeyboardModifiers held =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

// The flag picks the table: Key_5 gives 87 from the keypad but 23 from the main block, while
// Key_Tab gives 48 either way.
std::optional<std::uint16_t> keyCode(int qtKey, bool keypad) {
    if (keypad) {
        if (auto code = lookUp(keypadKeys, qtKey)) return code;
    }
    return lookUp(mainKeys, qtKey);
}

// Each of the four Qt modifiers sets its own bit, so Control+Shift sets controlFlag and shiftFlag.
// Any other modifier, such as the keypad flag, adds nothing.
std::uint64_t flags(Qt::KeyboardModifiers modifiers) {
    std::uint64_t f = 0;
    if (modifiers & Qt::ControlModifier) f |= KeyCombo::controlFlag;
    if (modifiers & Qt::AltModifier) f |= KeyCombo::optionFlag;
    if (modifiers & Qt::ShiftModifier) f |= KeyCombo::shiftFlag;
    if (modifiers & Qt::MetaModifier) f |= KeyCombo::commandFlag;
    return f;
}

// Lone modifier and lock keys give no key event, so pressing Shift on its way to Shift+A is not
// taken as a key.
bool isModifierKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

bool isEscapeAlone(int qtKey, Qt::KeyboardModifiers modifiers) {
    return qtKey == Qt::Key_Escape && !(modifiers & held);
}

// Returns nothing for modifier keys and for keys neither table lists. Key_At with Shift gives code
// 19, the shift flag and the characters "@". Key_A gives "a", lowered from its Qt code 0x41.
std::optional<KeyEvent> keyEvent(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (isModifierKey(qtKey)) return std::nullopt;
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const auto code = keyCode(qtKey, keypad);
    // A key in neither table, such as Key_F21, yields no event at all rather than one with a
    // made-up code.
    if (!code) return std::nullopt;
    KeyEvent event;
    event.keyCode = *code;
    // Space (0x20) is below the printable range, so it takes its name from QKeySequence rather
    // than from its character.
    event.modifierFlags = flags(modifiers);
    // A printable key's Qt code is its character; other keys go by Qt's own name ("F13", "Ins").
    if (qtKey >= 0x21 && qtKey <= 0xff)
        event.charactersIgnoringModifiers = QString(QChar(qtKey)).toLower().toStdString();
    else
        event.charactersIgnoringModifiers =
            QKeySequence(qtKey).toString(QKeySequence::PortableText).toStdString();
    return event;
}

} // namespace sorrelwick::KeyMapping
